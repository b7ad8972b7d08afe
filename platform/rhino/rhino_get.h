// CRhinoGet and the option and integer getters, answered from the script: a get runs a loop that
// takes answers from the host's script source until one is accepted, the get is cancelled, or the
// script ends (which cancels it). A refused answer is printed and keeps the get open.
//
// Answers: an option's English or local name (case ignored) chooses it; a whole number answers an
// integer get within its limits; "enter" gives nothing (an integer get with a default answers the
// default as a number); "escape" cancels.
#pragma once

#include <string>
#include <vector>

#include "platform/opennurbs/on_string.h"

// Where gets read their answers; the headless host installs one over its script.
class KAM_PLATFORM_API CRhinoScriptSource {
public:
    virtual ~CRhinoScriptSource() = default;
    // The next answer's tokens (words as written, quotes removed); false when the script has ended.
    // Lines that are not answers run inside the call, before it returns.
    virtual bool NextAnswer(std::vector<std::wstring>& tokens) = 0;
};

class KAM_PLATFORM_API CRhinoCommandOption {
public:
    ON_wString m_english_name;
    ON_wString m_local_name;
    int m_option_index = 0;   // 1 for the first option added
};

class KAM_PLATFORM_API CRhinoGet {
public:
    // Results: option, point, rectangle and object take the host's values; the others are ours and
    // are used by name.
    enum result : int { no_result = 0, cancel = 1, nothing = 2, option = 3, number = 4, point = 8, rectangle = 11,
                        object = 12 };

    CRhinoGet() = default;
    CRhinoGet(const CRhinoGet&) = delete;
    CRhinoGet& operator=(const CRhinoGet&) = delete;
    virtual ~CRhinoGet() = default;

    void SetCommandPrompt(const wchar_t* prompt) { m_prompt = ON_wString(prompt); }
    void SetCommandPromptDefault(const wchar_t* text) { m_prompt_default = ON_wString(text); }
    // The new option's index (1-based); 0 for an empty English name.
    int AddCommandOption(const ON_wString& english_name, const ON_wString& local_name = ON_wString());
    void ClearCommandOptions() { m_options.clear(); }
    int OptionCount() const { return static_cast<int>(m_options.size()); }
    // The chosen option after an option result; null otherwise.
    const CRhinoCommandOption* Option() const;
    result Result() const { return m_result; }
    // The prompt as the command window shows it: "Prompt ( Opt1  Opt2 ) <default>".
    ON_wString PromptText() const;

    // Host side: the source every get reads from; null cancels every get at once.
    static void SetScriptSource(CRhinoScriptSource* source);
    // Host side: the innermost open get returns cancel at its next loop turn (a `!`); false when no
    // get is open. Gets outside it are untouched.
    static bool CancelInnermostGet();
    static bool InnermostCancelPending();
    static int OpenGetCount();

protected:
    // Runs the loop; Interpret answers whether the tokens answer this get (and sets what they give),
    // false to refuse them with a message.
    result Run();
    virtual bool Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) = 0;
    bool MatchOption(const std::wstring& word);   // sets the chosen option

private:
    ON_wString m_prompt;
    ON_wString m_prompt_default;
    std::vector<CRhinoCommandOption> m_options;
    int m_chosen = -1;
    result m_result = no_result;
    bool m_cancel_pending = false;
};

class KAM_PLATFORM_API CRhinoGetOption : public CRhinoGet {
public:
    result GetOption() { return Run(); }

protected:
    bool Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) override;
};

class KAM_PLATFORM_API CRhinoGetInteger : public CRhinoGet {
public:
    result GetNumber() { return Run(); }
    int Number() const { return m_number; }
    void SetDefaultInteger(int value) { m_default = value; m_has_default = true; }
    void SetLowerLimit(int lower, bool strictly_greater = false) { m_lower = lower; m_has_lower = true; m_lower_strict = strictly_greater; }
    void SetUpperLimit(int upper, bool strictly_less = false) { m_upper = upper; m_has_upper = true; m_upper_strict = strictly_less; }

protected:
    bool Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) override;

private:
    int m_number = 0;
    int m_default = 0;
    bool m_has_default = false;
    int m_lower = 0, m_upper = 0;
    bool m_has_lower = false, m_has_upper = false, m_lower_strict = false, m_upper_strict = false;
};
