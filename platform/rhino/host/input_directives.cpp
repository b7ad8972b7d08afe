// The view input directives, the key name table and the delivery of queued input.
#include "platform/rhino/host/input_directives.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/user/win_cursor.h"
#include "platform/windows/win_keyboard.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_time.h"

namespace kamhost {
namespace {

// A stamp beyond a day is a typing error, not a stroke.
constexpr double kMaxStampMs = 86400000.0;

struct KeyName {
    const char* name;
    int key;
};
const KeyName kKeys[] = {
    {"escape", VK_ESCAPE},   {"esc", VK_ESCAPE},     {"enter", 0x0D},
    {"return", 0x0D},        {"tab", 0x09},          {"space", 0x20},
    {"backspace", 0x08},     {"delete", 0x2E},       {"shift", VK_SHIFT},
    {"lshift", VK_LSHIFT},   {"rshift", VK_RSHIFT},  {"ctrl", VK_CONTROL},
    {"control", VK_CONTROL}, {"lctrl", VK_LCONTROL}, {"rctrl", VK_RCONTROL},
    {"alt", VK_MENU},        {"menu", VK_MENU},      {"lalt", VK_LMENU},
    {"ralt", VK_RMENU},      {"left", 0x25},         {"up", 0x26},
    {"right", 0x27},         {"down", 0x28},
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool WholeNumber(const ScriptToken& t, double low, double high) {
    return t.kind == ScriptToken::Kind::number && t.number == std::floor(t.number) && t.number >= low &&
           t.number <= high;
}

// The active view and its size; null when there is none.
CRhinoView* ActiveView(std::string& error) {
    CRhinoView* view = RhinoApp().ActiveView();
    if (!view) error = "there is no active view";
    return view;
}

// A view by its viewport's name, ASCII case aside; null when none is called that.
CRhinoView* NamedView(const std::string& name, std::string& error) {
    const ON_wString wide(WinNativeToPath(name));
    for (int i = 0; i < RhinoApp().ViewCount(); ++i)
        if (RhinoApp().View(i)->ActiveViewport().Name().CompareNoCase(wide) == 0) return RhinoApp().View(i);
    error = "there is no view " + name;
    return nullptr;
}

bool InsideView(const CRhinoView& view, double x, double y) {
    return x >= 0 && y >= 0 && x < view.ClientWidth() && y < view.ClientHeight() && x == std::floor(x) &&
           y == std::floor(y);
}

}  // namespace

int VirtualKeyFromName(const std::string& typed) {
    const std::string name = Lower(typed);
    for (const KeyName& k : kKeys)
        if (name == k.name) return k.key;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));  // 'A'..'Z' and '0'..'9' are their own codes
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1)) return 0x70 + n - 1;  // VK_F1 ...
    }
    return 0;
}

bool InputDirectives::Run(const std::string& name, const std::vector<ScriptToken>& t, std::string& error) {
    error.clear();
    if (name == "mouse") return Mouse(t, error), true;
    if (name == "drag" || name == "stroke") return Path(name == "drag", t, error), true;
    if (name == "key") return Key(t, error), true;
    return false;
}

bool InputDirectives::Mouse(const std::vector<ScriptToken>& t, std::string& error) {
    static const std::pair<const char*, unsigned int> kinds[] = {
        {"down", CRhinoViewInput::left_button_down},   {"up", CRhinoViewInput::left_button_up},
        {"move", CRhinoViewInput::mouse_move},         {"dblclk", CRhinoViewInput::left_button_double_click},
        {"rdown", CRhinoViewInput::right_button_down}, {"rup", CRhinoViewInput::right_button_up}};
    const auto* kind =
        t.empty() || t[0].kind != ScriptToken::Kind::word
            ? std::end(kinds)
            : std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return t[0].text == k.first; });
    if (t.size() != 3 || kind == std::end(kinds))
        return error = "@mouse takes down|up|move|dblclk|rdown|rup X Y", false;
    CRhinoView* view = ActiveView(error);
    if (!view) return false;
    if (!WholeNumber(t[1], 0, view->ClientWidth() - 1) || !WholeNumber(t[2], 0, view->ClientHeight() - 1))
        return error = "@mouse: the point is not a pixel of the active view (0..799 0..599)", false;
    Input in;
    in.message.m_view = view;
    in.message.m_message = kind->second;
    if (kind->second == CRhinoViewInput::left_button_down || kind->second == CRhinoViewInput::left_button_double_click)
        in.message.m_flags = CRhinoViewInput::left_button;
    if (kind->second == CRhinoViewInput::right_button_down) in.message.m_flags = CRhinoViewInput::right_button;
    in.message.m_screen_x = static_cast<int>(t[1].number);
    in.message.m_screen_y = static_cast<int>(t[2].number);
    view->ClientToScreen(in.message.m_screen_x, in.message.m_screen_y);
    m_queue.push_back(in);
    return true;
}

bool InputDirectives::Path(bool drag, const std::vector<ScriptToken>& t, std::string& error) {
    const char* what = drag ? "@drag" : "@stroke";
    // @drag may name the view it is dragged in, before its points; else the active view.
    const bool named = drag && !t.empty() && t[0].kind == ScriptToken::Kind::word;
    if (t.size() < (drag ? 2u : 1u) + (named ? 1u : 0u))
        return error = std::string(what) + " takes " + (drag ? "two or more" : "one or more") + " points T:X,Y" +
                       (drag ? ", after the view's name if it names one" : ""),
               false;
    CRhinoView* view = named ? NamedView(t[0].text, error) : ActiveView(error);
    if (!view) return false;
    const std::string pixels = named ? "a pixel of " + t[0].text : std::string("a pixel of the active view");
    std::vector<Input> path;
    double last = 0.0;
    for (size_t i = named ? 1 : 0; i < t.size(); ++i) {
        const ScriptToken& p = t[i];
        if (p.kind != ScriptToken::Kind::stamped)
            return error = std::string(what) + ": \"" + p.text + "\" is not a point T:X,Y", false;
        if (p.number < 0 || p.number > kMaxStampMs || p.number != std::floor(p.number))
            return error = std::string(what) + ": the time stamp of \"" + p.text + "\" is not milliseconds 0 to a day",
                   false;
        if (p.number < last)
            return error = std::string(what) + ": the time stamps decrease at \"" + p.text + "\"", false;
        if (!InsideView(*view, p.point.x, p.point.y))
            return error = std::string(what) + ": \"" + p.text + "\" is not " + pixels, false;
        Input in;
        in.message.m_view = view;
        in.message.m_message = CRhinoViewInput::mouse_move;
        in.message.m_flags = drag ? CRhinoViewInput::left_button : 0u;
        in.message.m_screen_x = static_cast<int>(p.point.x);
        in.message.m_screen_y = static_cast<int>(p.point.y);
        view->ClientToScreen(in.message.m_screen_x, in.message.m_screen_y);
        in.advance = static_cast<DWORD>(p.number - last);
        last = p.number;
        if (drag && i == (named ? 1u : 0u)) in.message.m_message = CRhinoViewInput::left_button_down;
        path.push_back(in);
    }
    if (drag) {
        Input up = path.back();
        up.advance = 0;
        up.message.m_message = CRhinoViewInput::left_button_up;
        up.message.m_flags = 0;
        path.push_back(up);
    }
    m_queue.insert(m_queue.end(), path.begin(), path.end());
    return true;
}

bool InputDirectives::Key(const std::vector<ScriptToken>& t, std::string& error) {
    if (t.size() != 2 || t[0].kind != ScriptToken::Kind::word ||
        (t[0].text != "down" && t[0].text != "up" && t[0].text != "press"))
        return error = "@key takes down|up|press K", false;
    const int key = t[1].kind == ScriptToken::Kind::word || t[1].kind == ScriptToken::Kind::number
                        ? VirtualKeyFromName(t[1].text)
                        : 0;
    if (key == 0) return error = "@key: no key is called \"" + t[1].text + "\"", false;
    Input in;
    in.message.m_view = RhinoApp().ActiveView();
    in.message.m_virtual_key = key;
    if (t[0].text != "up") {
        in.message.m_message = CRhinoViewInput::key_down;
        m_queue.push_back(in);
    }
    if (t[0].text != "down") {
        in.message.m_message = CRhinoViewInput::key_up;
        m_queue.push_back(in);
    }
    return true;
}

void InputDirectives::Drain(WinMessageFilter filter, void* context) {
    // Key messages carry the cursor's position: the last mouse message's, or where the program set it.
    while (!m_queue.empty()) {
        if (CRhinoGet::InnermostAnswered() || CRhinoGet::InnermostCancelPending()) return;  // that get returns first
        Input in = m_queue.front();
        m_queue.pop_front();
        if (in.advance > 0) WinAdvanceVirtualClock(in.advance);
        CRhinoViewInput& m = in.message;
        if (m.m_message == CRhinoViewInput::key_down || m.m_message == CRhinoViewInput::key_up) {
            WinSetKeyDown(m.m_virtual_key, m.m_message == CRhinoViewInput::key_down);
            POINT at{0, 0};
            (void)GetCursorPos(&at);  // where the last mouse message, or the program, put it
            m.m_screen_x = at.x;
            m.m_screen_y = at.y;
        } else {
            (void)SetCursorPos(m.m_screen_x, m.m_screen_y);
            if (GetAsyncKeyState(VK_SHIFT) & 0x8000) m.m_flags |= CRhinoViewInput::shift_key;
            if (GetAsyncKeyState(VK_CONTROL) & 0x8000) m.m_flags |= CRhinoViewInput::control_key;
        }
        if (filter && m.m_view && m.m_view->GetSafeHwnd()) {
            const bool key = m.m_message == CRhinoViewInput::key_down || m.m_message == CRhinoViewInput::key_up;
            int x = m.m_screen_x, y = m.m_screen_y;
            m.m_view->ScreenToClient(x, y);
            MSG msg{m.m_view->GetSafeHwnd(),
                    m.m_message,
                    key ? static_cast<WPARAM>(m.m_virtual_key) : static_cast<WPARAM>(m.m_flags),
                    key ? LPARAM{1} : MAKELPARAM(static_cast<uint32_t>(x) & 0xFFFF, static_cast<uint32_t>(y) & 0xFFFF),
                    GetTickCount(),
                    {m.m_screen_x, m.m_screen_y}};
            if (filter(msg, context)) continue;
        }
        if (RhinoPreTranslate(m)) continue;
        (void)CRhinoGet::DeliverViewInput(m);
    }
}

void InputDirectives::Reset() {
    m_queue.clear();
    (void)SetCursorPos(0, 0);
    WinReleaseAllKeys();
}

}  // namespace kamhost
