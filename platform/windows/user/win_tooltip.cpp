// Tooltip controls: tools by window or by rectangle with readable texts; nothing pops up.
#include <algorithm>
#include <cwchar>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"
#include "platform/windows/win_kernel_object.h"

namespace kam_win {
namespace {

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{0, 0, 0, 0};
    std::wstring text;
};

struct ToolTipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;
};

// A text given as a resource id or the callback mark reads as empty.
std::wstring TextOf(const TOOLINFOW& info) {
    if (!info.lpszText || IS_INTRESOURCE(info.lpszText) || info.lpszText == reinterpret_cast<LPWSTR>(-1)) return L"";
    return info.lpszText;
}

Tool* Match(ToolTipState& s, const TOOLINFOW& info) {
    for (Tool& t : s.tools)
        if (t.hwnd == info.hwnd && t.id == info.uId) return &t;
    return nullptr;
}

}  // namespace

bool ToolTipTextFor(HWND tool_window, std::wstring& text) {
    for (const std::shared_ptr<WindowRecord>& r : AllWindowRecords()) {
        if (r->class_name != TOOLTIPS_CLASSW || r->thread != CurrentThreadId()) continue;
        for (const Tool& t : ControlOf<ToolTipState>(*r).tools) {
            const HWND stands_for = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
            if (stands_for == tool_window) {
                text = t.text;
                return true;
            }
        }
    }
    return false;
}

LRESULT CALLBACK ToolTipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    ToolTipState& s = ControlOf<ToolTipState>(*r);
    const TOOLINFOW* info = reinterpret_cast<const TOOLINFOW*>(lParam);
    switch (message) {
        case TTM_ADDTOOLW: {
            if (!info) return FALSE;
            Tool t{info->uFlags, info->hwnd, info->uId, info->rect, TextOf(*info)};
            if (Tool* old = Match(s, *info))
                *old = t;
            else
                s.tools.push_back(t);
            return TRUE;
        }
        case TTM_DELTOOLW:
            if (info)
                s.tools.erase(
                    std::remove_if(s.tools.begin(), s.tools.end(),
                                   [info](const Tool& t) { return t.hwnd == info->hwnd && t.id == info->uId; }),
                    s.tools.end());
            return 0;
        case TTM_UPDATETIPTEXTW:
            if (info)
                if (Tool* t = Match(s, *info)) t->text = TextOf(*info);
            return 0;
        case TTM_GETTEXTW: {
            if (!info || !info->lpszText) return 0;
            const Tool* t = Match(s, *info);
            const size_t room = wParam ? static_cast<size_t>(wParam) : static_cast<size_t>(kToolTipTextLimit);
            const std::wstring text = t ? t->text : L"";
            const size_t n = std::min(room - 1, text.size());
            std::wmemcpy(info->lpszText, text.data(), n);
            info->lpszText[n] = L'\0';
            return 0;
        }
        case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s.tools.size());
        case TTM_ACTIVATE: s.active = wParam != 0; return 0;
        case TTM_RELAYEVENT: return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace kam_win
