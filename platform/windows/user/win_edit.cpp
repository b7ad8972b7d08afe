// Edit controls: text, selection, typed characters and backspace, the limit, and exactly one
// EN_CHANGE per change of the text (SetWindowText included, even with the same text).
#include <algorithm>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"

namespace kam_win {
namespace {

struct EditState : ControlState {
    size_t start = 0;  // selection, start <= end
    size_t end = 0;
    size_t limit = kEditDefaultLimit;
};

void Clamp(WindowRecord& r, EditState& e) {
    e.end = std::min(e.end, r.text.size());
    e.start = std::min(e.start, e.end);
}

// Replaces the selection; false (and nothing changes) when the result would pass the limit.
bool Replace(WindowRecord& r, EditState& e, const std::wstring& with) {
    Clamp(r, e);
    if (r.text.size() - (e.end - e.start) + with.size() > e.limit) {
        (void)NotifyParentCommand(r, EN_MAXTEXT);
        return false;
    }
    r.text.replace(e.start, e.end - e.start, with);
    e.start = e.end = e.start + with.size();
    return true;
}

bool Typed(WindowRecord& r, EditState& e, wchar_t c) {
    if (r.style & ES_READONLY) return false;
    Clamp(r, e);
    if (c == L'\b') {
        if (e.start == e.end) {
            if (e.start == 0) return false;
            --e.start;
        }
        return Replace(r, e, L"");
    }
    if (c < 0x20 || c == 0x7F) return false;  // other control characters type nothing
    if ((r.style & ES_NUMBER) && (c < L'0' || c > L'9')) return false;
    return Replace(r, e, std::wstring(1, c));
}

}  // namespace

LRESULT CALLBACK EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    EditState& e = ControlOf<EditState>(*r);
    switch (message) {
        case WM_SETTEXT: {
            std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            if (text.size() > e.limit) text.resize(e.limit);
            r->text = text;
            e.start = e.end = 0;
            (void)NotifyParentCommand(*r, EN_CHANGE);
            return TRUE;
        }
        case WM_CHAR:
            if (Typed(*r, e, static_cast<wchar_t>(wParam))) (void)NotifyParentCommand(*r, EN_CHANGE);
            return 0;
        case WM_KEYDOWN:
            Clamp(*r, e);
            if (wParam == VK_DELETE && !(r->style & ES_READONLY)) {
                if (e.start == e.end && e.end < r->text.size()) ++e.end;
                if (e.start != e.end && Replace(*r, e, L"")) (void)NotifyParentCommand(*r, EN_CHANGE);
            } else if (wParam == VK_LEFT) {
                e.start = e.end = e.start == e.end && e.start > 0 ? e.start - 1 : e.start;
            } else if (wParam == VK_RIGHT) {
                e.start = e.end = e.start == e.end && e.end < r->text.size() ? e.end + 1 : e.end;
            } else if (wParam == VK_HOME) {
                e.start = e.end = 0;
            } else if (wParam == VK_END) {
                e.start = e.end = r->text.size();
            }
            return 0;
        case EM_SETSEL: {
            const long long s = static_cast<int32_t>(wParam), t = static_cast<int32_t>(lParam);
            const size_t n = r->text.size();
            if (s < 0) {
                e.start = e.end = std::min(e.end, n);
                return 0;
            }
            const size_t a = std::min(static_cast<size_t>(s), n);
            const size_t b = t < 0 ? n : std::min(static_cast<size_t>(t), n);
            e.start = std::min(a, b);
            e.end = std::max(a, b);
            return 0;
        }
        case EM_GETSEL:
            Clamp(*r, e);
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(e.start);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e.end);
            return e.end > 0xFFFF ? -1 : MAKELRESULT(static_cast<uint32_t>(e.start), static_cast<uint32_t>(e.end));
        case EM_REPLACESEL: {
            const std::wstring with = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            Clamp(*r, e);
            if (with.empty() && e.start == e.end) return 0;
            if (Replace(*r, e, with)) (void)NotifyParentCommand(*r, EN_CHANGE);
            return 0;
        }
        case EM_SETLIMITTEXT:
            e.limit = wParam ? static_cast<size_t>(wParam) : static_cast<size_t>(kEditDefaultLimit);
            return 0;
        case EM_GETLIMITTEXT: return static_cast<LRESULT>(e.limit);
        case EM_SCROLLCARET: return TRUE;
        case WM_SETFOCUS: (void)NotifyParentCommand(*r, EN_SETFOCUS); return 0;
        case WM_KILLFOCUS: (void)NotifyParentCommand(*r, EN_KILLFOCUS); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace kam_win
