// CRhinoGet and the option and integer getters, answered from the script: a get runs a loop that
// takes answers from the host's script source until one is accepted, the get is cancelled, or the
// script ends (which cancels it). A refused answer is printed and keeps the get open.
//
// Answers: an option's English or local name (case ignored) chooses it; a whole number answers an
// integer get within its limits; "enter" gives nothing (an integer get with a default answers the
// default as a number); "escape" cancels and leaves the Escape key down until the host reads its
// next line. View input reaches the innermost open get once pre-translation has let it through: the
// Escape key cancels it, Enter gives nothing; the object and point getters take picks and clicks.
#pragma once

#include <string>
#include <vector>

#include "platform/opennurbs/on_defines.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_string.h"

class CRhinoObject;
class CRhinoViewInput;

// One answer: tokens (words as written, quotes removed), or a pick of a document object.
class KAM_PLATFORM_API CRhinoScriptAnswer {
public:
    std::vector<std::wstring> tokens;
    const CRhinoObject* pick_object = nullptr;  // a pick when set
    ON_COMPONENT_INDEX pick_component;          // within the object's brep; invalid_type for the whole
    bool pick_has_point = false;                // picked at a world point
    ON_3dPoint pick_point;

    bool IsPick() const { return pick_object != nullptr; }
};

// Where gets read their answers; the headless host installs one over its script.
class KAM_PLATFORM_API CRhinoScriptSource {
public:
    virtual ~CRhinoScriptSource() = default;
    // The next answer; false when the script has ended, or when input or a cancel has ended the
    // innermost get meanwhile. Lines that are not answers run inside the call, before it returns.
    virtual bool NextAnswer(CRhinoScriptAnswer& answer) = 0;
};

class KAM_PLATFORM_API CRhinoCommandOption {
public:
    ON_wString m_english_name;
    ON_wString m_local_name;
    int m_option_index = 0;  // 1 for the first option added
};

class KAM_PLATFORM_API CRhinoGet {
public:
    // Results: option, point, rectangle and object take the host's values; the others are ours and
    // are used by name.
    enum result : int {
        no_result = 0,
        cancel = 1,
        nothing = 2,
        option = 3,
        number = 4,
        custom_message = 5,
        point = 8,
        rectangle = 11,
        object = 12
    };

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
    // Host side: view input that pre-translation let through goes to the innermost open get; true when
    // it answered or cancelled that get (which returns at its next loop turn).
    static bool DeliverViewInput(const CRhinoViewInput& input);
    // Whether input has answered the innermost open get and it has not returned yet.
    static bool InnermostAnswered();
    // A posted window message for the innermost open get; true when that get takes it as its answer
    // (the point getter takes kCustomGetMessage, as result custom_message).
    static bool PostCustomWindowsMessage(unsigned int message);
    // Host side: true once after an "escape" answer pressed the Escape key, which the host releases
    // when it reads its next line.
    static bool TakeEscapeHeld();

protected:
    // Runs the loop; Interpret answers whether the tokens answer this get (and sets what they give),
    // false to refuse them with a message (or, with no message, to take them and stay open).
    result Run();
    // A result reached without the loop (preselection).
    result SetResult(result r) { return m_result = r; }
    virtual bool Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) = 0;
    // A pick answer; refused unless the get takes objects or points.
    virtual bool InterpretPick(const CRhinoScriptAnswer& pick, result& r, std::wstring& refusal);
    // View input for this get (innermost and open); true when it answers the get with r. The base
    // takes Escape (cancel) and Enter (nothing) key presses.
    virtual bool OnViewInput(const CRhinoViewInput& input, result& r);
    virtual bool OnCustomMessage(unsigned int message, result& r);  // the base takes none
    bool MatchOption(const std::wstring& word);                     // sets the chosen option

private:
    ON_wString m_prompt;
    ON_wString m_prompt_default;
    std::vector<CRhinoCommandOption> m_options;
    int m_chosen = -1;
    result m_result = no_result;
    result m_input_result = no_result;  // what view input or a message answered, for the next loop turn
    bool m_cancel_pending = false;
};

// The window message that ends a point get (result custom_message).
constexpr unsigned int kCustomGetMessage = 0xC0C0;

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
    void SetDefaultInteger(int value) {
        m_default = value;
        m_has_default = true;
    }
    void SetLowerLimit(int lower, bool strictly_greater = false) {
        m_lower = lower;
        m_has_lower = true;
        m_lower_strict = strictly_greater;
    }
    void SetUpperLimit(int upper, bool strictly_less = false) {
        m_upper = upper;
        m_has_upper = true;
        m_upper_strict = strictly_less;
    }

protected:
    bool Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) override;

private:
    int m_number = 0;
    int m_default = 0;
    bool m_has_default = false;
    int m_lower = 0, m_upper = 0;
    bool m_has_lower = false, m_has_upper = false, m_lower_strict = false, m_upper_strict = false;
};
