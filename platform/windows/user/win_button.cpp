// Buttons (push, check, radio, three-state, group box) and the dialog helpers for their check state.
#include <algorithm>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"

namespace kam_win {
namespace {

struct ButtonState : ControlState {
    WPARAM check = BST_UNCHECKED;
    bool pressed = false;
    LPARAM bitmap = 0;
    LPARAM icon = 0;
};

DWORD Kind(const WindowRecord& r) { return r.style & BS_TYPEMASK; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

// The group of a radio button: from the nearest sibling at or before it that has WS_GROUP up to the
// next one that has it.
void UncheckGroup(WindowRecord& self) {
    const std::shared_ptr<WindowRecord> parent = OwnRecord(self.parent);
    if (!parent) return;
    const std::vector<HWND> siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), self.handle);
    if (at == siblings.end()) return;
    size_t first = static_cast<size_t>(at - siblings.begin());
    while (first > 0) {
        const std::shared_ptr<WindowRecord> s = OwnRecord(siblings[first]);
        if (s && (s->style & WS_GROUP)) break;
        --first;
    }
    for (size_t k = first; k < siblings.size(); ++k) {
        const std::shared_ptr<WindowRecord> s = OwnRecord(siblings[k]);
        if (!s) continue;
        if (k > first && (s->style & WS_GROUP)) break;
        if (s.get() != &self && s->class_name == L"Button" && IsRadio(Kind(*s)))
            ControlOf<ButtonState>(*s).check = BST_UNCHECKED;
    }
}

void Click(WindowRecord& r) {
    if (r.style & WS_DISABLED) return;
    ButtonState& b = ControlOf<ButtonState>(r);
    switch (Kind(r)) {
        case BS_GROUPBOX: return;
        case BS_AUTOCHECKBOX: b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
        case BS_AUTO3STATE: b.check = (b.check + 1) % 3; break;
        case BS_AUTORADIOBUTTON:
            UncheckGroup(r);
            b.check = BST_CHECKED;
            break;
        default: break;  // push buttons and the non-auto kinds only notify
    }
    (void)NotifyParentCommand(r, BN_CLICKED);
}

// The press of a click: the button takes the focus first, as a real one does, so that the window
// losing it (an edit checking its text) acts before the click. A group box takes no clicks.
void Press(HWND window) {
    {
        const std::shared_ptr<WindowRecord> r = OwnRecord(window);
        if (!r || (r->style & WS_DISABLED) || Kind(*r) == BS_GROUPBOX) return;
    }
    (void)SetFocus(window);
    if (const std::shared_ptr<WindowRecord> r = OwnRecord(window))
        ControlOf<ButtonState>(*r).pressed = true;  // still there
}

}  // namespace

LRESULT CALLBACK ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r) return 0;
    ButtonState& b = ControlOf<ButtonState>(*r);
    switch (message) {
        case WM_LBUTTONDOWN:
            b.pressed = false;
            Press(window);
            return 0;
        case WM_LBUTTONUP:
            if (!b.pressed) return 0;
            b.pressed = false;
            Click(*r);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) b.pressed = !(r->style & WS_DISABLED);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && b.pressed) {
                b.pressed = false;
                Click(*r);
            }
            return 0;
        case BM_CLICK:
            Press(window);
            if (!b.pressed) return 0;
            b.pressed = false;
            Click(*r);
            return 0;
        case BM_GETCHECK: return static_cast<LRESULT>(b.check);
        case BM_SETCHECK: {
            const DWORD kind = Kind(*r);
            const bool three = kind == BS_3STATE || kind == BS_AUTO3STATE;
            b.check = wParam == BST_INDETERMINATE && !three ? BST_CHECKED : std::min<WPARAM>(wParam, BST_INDETERMINATE);
            return 0;
        }
        case BM_GETSTATE:
            return static_cast<LRESULT>(b.check | (b.pressed ? 0x4 : 0) | (ThreadFocus() == window ? 0x8 : 0));
        case BM_SETIMAGE: {
            LPARAM& slot = wParam == IMAGE_ICON ? b.icon : b.bitmap;
            const LPARAM old = slot;
            slot = lParam;
            return old;
        }
        case BM_GETIMAGE: return wParam == IMAGE_ICON ? b.icon : b.bitmap;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace kam_win

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    bool any = false;
    for (int id = first; id <= last; ++id) {
        const HWND b = GetDlgItem(dialog, id);
        if (!b) continue;
        any = true;
        (void)SendMessageW(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return any ? TRUE : FALSE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    const HWND b = GetDlgItem(dialog, id);
    if (!b) return FALSE;
    (void)SendMessageW(b, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}
