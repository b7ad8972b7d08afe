// Static controls: text, images, and STN_CLICKED for a click on one with SS_NOTIFY.
#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_message.h"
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
    const bool owner_drawn = (r->style & SS_TYPEMASK) == SS_OWNERDRAW;
    switch (message) {
        case WM_CREATE:
            if (owner_drawn) {
                r->paints = true;
                (void)InvalidateRect(window, nullptr, TRUE);
            }
            return 0;
        case WM_PAINT: {
            if (!owner_drawn || !r->parent) return 0;
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_STATIC;
            item.CtlID = static_cast<UINT>(r->id);
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = window;
            const HDC dc = GetDC(window);
            item.hDC = dc;
            (void)GetClientRect(window, &item.rcItem);
            (void)SendMessageW(r->parent, WM_DRAWITEM, r->id, reinterpret_cast<LPARAM>(&item));
            (void)ReleaseDC(window, dc);
            return 0;
        }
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
