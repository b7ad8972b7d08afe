// The getters' loop over the script source, and the option and integer answers.
#include "platform/rhino/rhino_get.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view_input.h"
#include "platform/windows/win_keyboard.h"

namespace {
CRhinoScriptSource*& Source() {
    static CRhinoScriptSource* source = nullptr;  // set and read on the UI thread only
    return source;
}

// The gets whose loops are running, innermost last.
std::vector<CRhinoGet*>& OpenGets() {
    static std::vector<CRhinoGet*> gets;  // UI thread only
    return gets;
}

bool g_escape_held = false;  // UI thread only

// Virtual keys the base get answers.
constexpr int kEnterKey = 0x0D;

bool SameWord(const std::wstring& a, const ON_wString& b) { return !b.IsEmpty() && b.CompareNoCase(a.c_str()) == 0; }
}  // namespace

void CRhinoGet::SetScriptSource(CRhinoScriptSource* source) { Source() = source; }

bool CRhinoGet::CancelInnermostGet() {
    if (OpenGets().empty()) return false;
    OpenGets().back()->m_cancel_pending = true;
    return true;
}

bool CRhinoGet::InnermostCancelPending() { return !OpenGets().empty() && OpenGets().back()->m_cancel_pending; }

int CRhinoGet::OpenGetCount() { return static_cast<int>(OpenGets().size()); }

bool CRhinoGet::DeliverViewInput(const CRhinoViewInput& input) {
    if (OpenGets().empty()) return false;
    CRhinoGet& get = *OpenGets().back();
    if (get.m_cancel_pending || get.m_input_result != no_result) return false;  // it is ending already
    result r = no_result;
    if (!get.OnViewInput(input, r) || r == no_result) return false;
    get.m_input_result = r;
    return true;
}

bool CRhinoGet::InnermostAnswered() { return !OpenGets().empty() && OpenGets().back()->m_input_result != no_result; }

bool CRhinoGet::PostCustomWindowsMessage(unsigned int message) {
    if (OpenGets().empty()) return false;
    CRhinoGet& get = *OpenGets().back();
    if (get.m_cancel_pending || get.m_input_result != no_result) return false;
    result r = no_result;
    if (!get.OnCustomMessage(message, r) || r == no_result) return false;
    get.m_input_result = r;
    return true;
}

bool CRhinoGet::TakeEscapeHeld() {
    const bool held = g_escape_held;
    g_escape_held = false;
    return held;
}

bool CRhinoGet::InterpretPick(const CRhinoScriptAnswer&, result&, std::wstring& refusal) {
    refusal = L"A pick does not answer this prompt.";
    return false;
}

bool CRhinoGet::OnViewInput(const CRhinoViewInput& input, result& r) {
    if (input.m_message != CRhinoViewInput::key_down) return false;
    if (input.m_virtual_key == VK_ESCAPE)
        r = cancel;
    else if (input.m_virtual_key == kEnterKey)
        r = nothing;
    return r != no_result;
}

bool CRhinoGet::OnCustomMessage(unsigned int, result&) { return false; }

int CRhinoGet::AddCommandOption(const ON_wString& english_name, const ON_wString& local_name) {
    if (english_name.IsEmpty()) return 0;
    CRhinoCommandOption o;
    o.m_english_name = english_name;
    o.m_local_name = local_name.IsEmpty() ? english_name : local_name;
    o.m_option_index = OptionCount() + 1;
    m_options.push_back(o);
    return o.m_option_index;
}

const CRhinoCommandOption* CRhinoGet::Option() const {
    return m_result == option && m_chosen >= 0 ? &m_options[static_cast<size_t>(m_chosen)] : nullptr;
}

ON_wString CRhinoGet::PromptText() const {
    std::wstring text = m_prompt.Std();
    if (!m_options.empty()) {
        text += L" (";
        for (const CRhinoCommandOption& o : m_options) text += L" " + o.m_local_name.Std() + L" ";
        text += L")";
    }
    if (!m_prompt_default.IsEmpty()) text += L" <" + m_prompt_default.Std() + L">";
    return ON_wString(text);
}

bool CRhinoGet::MatchOption(const std::wstring& word) {
    // A leading _ asks for the English name, as it does for command names.
    const bool english_only = !word.empty() && word[0] == L'_';
    const std::wstring name = english_only ? word.substr(1) : word;
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (SameWord(name, m_options[i].m_english_name) ||
            (!english_only && SameWord(name, m_options[i].m_local_name))) {
            m_chosen = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

CRhinoGet::result CRhinoGet::Run() {
    m_result = no_result;
    m_input_result = no_result;
    m_chosen = -1;
    m_cancel_pending = false;
    struct Open {
        CRhinoGet* get;
        explicit Open(CRhinoGet* g) : get(g) { OpenGets().push_back(g); }
        ~Open() { OpenGets().erase(std::find(OpenGets().begin(), OpenGets().end(), get)); }
    } open(this);
    RhinoApp().Print(L"%s: ", PromptText().Array());
    while (true) {
        CRhinoScriptSource* source = Source();
        if (m_cancel_pending) return m_result = cancel;
        if (m_input_result != no_result) return m_result = m_input_result;
        CRhinoScriptAnswer answer;
        // The script ended inside the get, or a line read inside it cancelled or answered it.
        const bool read = source && source->NextAnswer(answer);
        if (m_cancel_pending) return m_result = cancel;
        if (m_input_result != no_result) return m_result = m_input_result;
        if (!read) return m_result = cancel;
        const std::vector<std::wstring>& tokens = answer.tokens;
        if (!answer.IsPick() && tokens.size() == 1 && ON_wString(L"escape").CompareNoCase(tokens[0].c_str()) == 0) {
            WinSetKeyDown(VK_ESCAPE, true);  // as a person's key stays down a moment after the get
            g_escape_held = true;
            return m_result = cancel;
        }
        result r = no_result;
        std::wstring refusal;
        if (answer.IsPick() ? InterpretPick(answer, r, refusal) : Interpret(tokens, r, refusal)) return m_result = r;
        if (!refusal.empty()) RhinoApp().Print(L"%s\n", refusal.c_str());
        RhinoApp().Print(L"%s: ", PromptText().Array());
    }
}

bool CRhinoGetOption::Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) {
    if (tokens.size() == 1 && ON_wString(L"enter").CompareNoCase(tokens[0].c_str()) == 0) {
        r = nothing;
        return true;
    }
    if (tokens.size() == 1 && MatchOption(tokens[0])) {
        r = option;
        return true;
    }
    refusal = L"Unknown command option.";
    return false;
}

bool CRhinoGetInteger::Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) {
    if (tokens.size() != 1) {
        refusal = L"Type one whole number.";
        return false;
    }
    const std::wstring& w = tokens[0];
    if (ON_wString(L"enter").CompareNoCase(w.c_str()) == 0) {
        if (m_has_default) m_number = m_default;
        r = m_has_default ? number : nothing;
        return true;
    }
    if (MatchOption(w)) {
        r = option;
        return true;
    }
    wchar_t* end = nullptr;
    errno = 0;
    const long long value = std::wcstoll(w.c_str(), &end, 10);
    if (w.empty() || *end != L'\0' || errno != 0 || value < INT_MIN || value > INT_MAX) {
        refusal = L"Type a whole number.";
        return false;
    }
    const int n = static_cast<int>(value);
    const bool low = m_has_lower && (m_lower_strict ? n <= m_lower : n < m_lower);
    const bool high = m_has_upper && (m_upper_strict ? n >= m_upper : n > m_upper);
    if (low || high) {
        refusal = L"The number is out of range.";
        return false;
    }
    m_number = n;
    r = number;
    return true;
}
