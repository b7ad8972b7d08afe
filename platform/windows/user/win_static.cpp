// Static controls: text, images, and STN_CLICKED for a click on one with SS_NOTIFY.
#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"

namespace kam_win {
namespace {

struct StaticState : ControlState {
    LPARAM bitmap = 0;
    LPARAM icon = 0;
    bool pressed = false;
};

}  // namespace

LRESULT CALLBACK StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    StaticState& s = ControlOf<StaticState>(*r);
    switch (message) {
        case WM_LBUTTONDOWN: s.pressed = (r->style & SS_NOTIFY) && !(r->style & WS_DISABLED); return 0;
        case WM_LBUTTONUP:
            if (s.pressed) {
                s.pressed = false;
                (void)NotifyParentCommand(*r, STN_CLICKED);
            }
            return 0;
        case STM_SETIMAGE: {
            LPARAM& slot = wParam == IMAGE_ICON ? s.icon : s.bitmap;
            const LPARAM old = slot;
            slot = lParam;
            return old;
        }
        case STM_GETIMAGE: return wParam == IMAGE_ICON ? s.icon : s.bitmap;
        case STM_SETICON: {
            const LPARAM old = s.icon;
            s.icon = static_cast<LPARAM>(wParam);
            return old;
        }
        case STM_GETICON: return s.icon;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace kam_win
