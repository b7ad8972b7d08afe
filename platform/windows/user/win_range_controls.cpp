// The controls of a position in a range: trackbar (with buddies and the drag's scroll codes),
// up-down (UDN_DELTAPOS, which the parent may refuse) and progress bar.
#include <algorithm>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"

namespace kam_win {
namespace {

struct RangeState : ControlState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int line = 1;
    int page = 20;
    int step = 10;
    HWND buddy_left = nullptr;  // trackbars; an up-down keeps its buddy here
    HWND buddy_right = nullptr;
};

int Clamp(const RangeState& s, long long v) {
    return static_cast<int>(std::clamp<long long>(v, s.minimum, std::max(s.minimum, s.maximum)));
}

void SetRange(RangeState& s, int minimum, int maximum) {
    s.minimum = minimum;
    s.maximum = std::max(minimum, maximum);
}

void Scroll(const WindowRecord& r, bool vertical, UINT code, int position) {
    if (!r.parent) return;
    (void)SendMessageW(r.parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<uint32_t>(position)),
                       reinterpret_cast<LPARAM>(r.handle));
}

bool TrackbarKey(WindowRecord& r, RangeState& s, WPARAM key) {
    UINT code = 0;
    long long to = s.position;
    switch (key) {
        case VK_LEFT:
        case VK_UP:
            code = TB_LINEUP;
            to -= s.line;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = TB_LINEDOWN;
            to += s.line;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP;
            to -= s.page;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN;
            to += s.page;
            break;
        case VK_HOME:
            code = TB_TOP;
            to = s.minimum;
            break;
        case VK_END:
            code = TB_BOTTOM;
            to = s.maximum;
            break;
        default: return false;
    }
    s.position = Clamp(s, to);
    Scroll(r, (r.style & TBS_VERT) != 0, code, s.position);
    return true;
}

}  // namespace

bool TrackbarUserDrag(WindowRecord& r, const int* values, int count, bool release) {
    if (!release && count == 0) {
        Scroll(r, (r.style & TBS_VERT) != 0, TB_ENDTRACK, 0);
        return true;
    }
    if (!values || count <= 0) return false;
    RangeState& s = ControlOf<RangeState>(r);
    const bool vertical = (r.style & TBS_VERT) != 0;
    for (int k = 0; k < count; ++k) {
        s.position = Clamp(s, values[k]);
        Scroll(r, vertical, TB_THUMBTRACK, s.position);
    }
    if (release) Scroll(r, vertical, TB_ENDTRACK, 0);
    return true;
}

bool UpDownUserSpin(WindowRecord& r, int steps) {
    if (steps == 0) return false;
    RangeState& s = ControlOf<RangeState>(r);
    const bool horizontal = (r.style & UDS_HORZ) != 0;
    const int one = steps > 0 ? 1 : -1;
    for (int k = 0; k != steps; k += one) {
        NMUPDOWN n{};
        n.iPos = s.position;
        n.iDelta = one;
        if (NotifyParent(r, n.hdr, UDN_DELTAPOS) != 0) continue;  // refused
        s.position = Clamp(s, static_cast<long long>(n.iPos) + n.iDelta);
        Scroll(r, !horizontal, SB_THUMBPOSITION, s.position);
    }
    Scroll(r, !horizontal, SB_ENDSCROLL, s.position);
    return true;
}

LRESULT CALLBACK TrackbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    RangeState& s = ControlOf<RangeState>(*r);
    switch (message) {
        case TBM_GETPOS: return s.position;
        case TBM_GETRANGEMIN: return s.minimum;
        case TBM_GETRANGEMAX: return s.maximum;
        case TBM_SETPOS: s.position = Clamp(s, static_cast<int32_t>(lParam)); return 0;
        case TBM_SETRANGE:
            SetRange(s, static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))),
                     static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam))));
            s.position = Clamp(s, s.position);
            return 0;
        case TBM_SETRANGEMIN:
            SetRange(s, static_cast<int32_t>(lParam), s.maximum);
            s.position = Clamp(s, s.position);
            return 0;
        case TBM_SETRANGEMAX:
            SetRange(s, s.minimum, static_cast<int32_t>(lParam));
            s.position = Clamp(s, s.position);
            return 0;
        case TBM_SETLINESIZE: {
            const int old = s.line;
            s.line = static_cast<int32_t>(lParam);
            return old;
        }
        case TBM_SETPAGESIZE: {
            const int old = s.page;
            s.page = static_cast<int32_t>(lParam);
            return old;
        }
        case TBM_SETBUDDY: {
            HWND& slot = wParam ? s.buddy_left : s.buddy_right;
            const HWND old = slot;
            slot = reinterpret_cast<HWND>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case TBM_GETBUDDY: return reinterpret_cast<LRESULT>(wParam ? s.buddy_left : s.buddy_right);
        case WM_KEYDOWN: (void)TrackbarKey(*r, s, wParam); return 0;
        case WM_KEYUP:
            if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
                wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
                Scroll(*r, (r->style & TBS_VERT) != 0, TB_ENDTRACK, 0);
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK UpDownProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    RangeState& s = ControlOf<RangeState>(*r);
    switch (message) {
        case UDM_SETRANGE32: SetRange(s, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam)); return 0;
        case UDM_GETRANGE32:
            if (wParam) *reinterpret_cast<int*>(wParam) = s.minimum;
            if (lParam) *reinterpret_cast<int*>(lParam) = s.maximum;
            return 0;
        case UDM_SETPOS32: {
            const int old = s.position;
            s.position = Clamp(s, static_cast<int32_t>(lParam));
            return old;
        }
        case UDM_GETPOS32:
            if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
            return s.position;
        case UDM_SETBUDDY: {
            const HWND old = s.buddy_left;
            s.buddy_left = reinterpret_cast<HWND>(wParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s.buddy_left);
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    RangeState& s = ControlOf<RangeState>(*r);
    const LRESULT packed = MAKELRESULT(static_cast<uint32_t>(s.minimum), static_cast<uint32_t>(s.maximum));
    switch (message) {
        case PBM_SETRANGE:
            SetRange(s, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
            s.position = Clamp(s, s.position);
            return packed;
        case PBM_SETRANGE32:
            SetRange(s, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
            s.position = Clamp(s, s.position);
            return packed;
        case PBM_GETRANGE: return wParam ? s.minimum : s.maximum;
        case PBM_SETPOS: {
            const int old = s.position;
            s.position = Clamp(s, static_cast<int32_t>(wParam));
            return old;
        }
        case PBM_DELTAPOS: {
            const int old = s.position;
            s.position = Clamp(s, static_cast<long long>(old) + static_cast<int32_t>(wParam));
            return old;
        }
        case PBM_SETSTEP: {
            const int old = s.step;
            s.step = static_cast<int32_t>(wParam);
            return old;
        }
        case PBM_STEPIT: {
            const int old = s.position;
            const long long next = static_cast<long long>(old) + s.step;
            s.position = next > s.maximum ? s.minimum : Clamp(s, next);  // past the end it starts over
            return old;
        }
        case PBM_GETPOS: return s.position;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace kam_win
