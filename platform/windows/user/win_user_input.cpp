// The host's and tests' hands on the windows: input through the queue, control actions at once.
#include "platform/windows/user/win_user_input.h"

#include <atomic>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"
#include "platform/windows/win_kernel_object.h"

using namespace kam_win;

namespace {

std::atomic<WinMessageFilter> g_filter{nullptr};
std::atomic<void*> g_context{nullptr};

void Pump() { (void)WinRunIdleStep(g_filter.load(), g_context.load()); }

bool IsClass(HWND window, const wchar_t* name) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    return r && r->class_name == name;
}

}  // namespace

void WinSetInputFilter(WinMessageFilter filter, void* context) {
    g_filter.store(filter);
    g_context.store(context);
}

bool WinCanUserAct(HWND window) {
    const std::shared_ptr<WindowRecord> r = OwnRecord(window);
    if (!r || !IsWindowVisible(window)) return false;
    for (std::shared_ptr<WindowRecord> p = r; p; p = OwnRecord(p->parent))
        if (p->style & WS_DISABLED) return false;
    return true;
}

bool WinUserClick(HWND window) {
    if (!WinCanUserAct(window)) return false;
    RECT rect{};
    (void)GetClientRect(window, &rect);
    const LPARAM at = MAKELPARAM(static_cast<uint32_t>(rect.right / 2), static_cast<uint32_t>(rect.bottom / 2));
    (void)PostMessageW(window, WM_LBUTTONDOWN, 0x0001, at);
    (void)PostMessageW(window, WM_LBUTTONUP, 0, at);
    Pump();
    return true;
}

bool WinUserType(HWND window, const std::wstring& text) {
    if (!WinCanUserAct(window)) return false;
    (void)SetFocus(window);
    for (wchar_t c : text) (void)PostMessageW(window, WM_CHAR, static_cast<WPARAM>(c), 1);
    Pump();
    return true;
}

bool WinUserKey(HWND window, int virtualKey) {
    if (!WinCanUserAct(window)) return false;
    (void)SetFocus(window);
    (void)PostMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
    (void)PostMessageW(window, WM_KEYUP, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(0xC0000001u));
    Pump();
    return true;
}

bool WinUserPickComboItem(HWND combo, int index) {
    if (!WinCanUserAct(combo) || !IsClass(combo, WC_COMBOBOXW)) return false;
    return ComboUserPick(*OwnRecord(combo), index);
}

bool WinUserDragTrackbar(HWND trackbar, const int* values, int count) {
    if (!WinCanUserAct(trackbar) || !IsClass(trackbar, TRACKBAR_CLASSW)) return false;
    (void)SetFocus(trackbar);
    return TrackbarUserDrag(*OwnRecord(trackbar), values, count, true);
}

bool WinUserHoldTrackbar(HWND trackbar, const int* values, int count) {
    if (!WinCanUserAct(trackbar) || !IsClass(trackbar, TRACKBAR_CLASSW) || !values || count <= 0) return false;
    (void)SetFocus(trackbar);
    return TrackbarUserDrag(*OwnRecord(trackbar), values, count, false);
}

bool WinUserReleaseTrackbar(HWND trackbar) {
    if (!WinCanUserAct(trackbar) || !IsClass(trackbar, TRACKBAR_CLASSW)) return false;
    return TrackbarUserDrag(*OwnRecord(trackbar), nullptr, 0, false);
}

bool WinUserSpin(HWND updown, int steps) {
    if (!WinCanUserAct(updown) || !IsClass(updown, UPDOWN_CLASSW)) return false;
    return UpDownUserSpin(*OwnRecord(updown), steps);
}

bool WinUserClose(HWND window) {
    if (!WinCanUserAct(window)) return false;
    (void)SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

std::wstring WinToolTipText(HWND window) {
    std::wstring text;
    return ToolTipTextFor(window, text) ? text : std::wstring();
}
