// Message boxes: the host's answer, checked against the box's buttons, or the default button.
#include "platform/windows/user/win_message_box.h"

#include <atomic>

namespace {

std::atomic<WinMessageBoxAnswerer> g_answerer{nullptr};
std::atomic<void*> g_context{nullptr};

}  // namespace

int WinMessageBoxButtons(UINT type, int* buttons) {
    int b[3] = {IDOK, 0, 0};
    int n = 1;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: b[0] = IDOK; b[1] = IDCANCEL; n = 2; break;
    case MB_ABORTRETRYIGNORE: b[0] = IDABORT; b[1] = IDRETRY; b[2] = IDIGNORE; n = 3; break;
    case MB_YESNOCANCEL: b[0] = IDYES; b[1] = IDNO; b[2] = IDCANCEL; n = 3; break;
    case MB_YESNO: b[0] = IDYES; b[1] = IDNO; n = 2; break;
    case MB_RETRYCANCEL: b[0] = IDRETRY; b[1] = IDCANCEL; n = 2; break;
    default: break;
    }
    if (buttons)
        for (int k = 0; k < n; ++k) buttons[k] = b[k];
    return n;
}

int WinMessageBoxDefault(UINT type) {
    int buttons[3];
    const int n = WinMessageBoxButtons(type, buttons);
    const int which = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : 0;
    return buttons[which < n ? which : 0];
}

void WinSetMessageBoxAnswerer(WinMessageBoxAnswerer answerer, void* context) {
    g_answerer.store(answerer);
    g_context.store(context);
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    const WinMessageBoxAnswerer answerer = g_answerer.load();
    if (!answerer) return WinMessageBoxDefault(type);
    const int answer = answerer(text ? text : L"", caption ? caption : L"Error", type, g_context.load());
    int buttons[3];
    const int n = WinMessageBoxButtons(type, buttons);
    for (int k = 0; k < n; ++k)
        if (buttons[k] == answer) return answer;
    return WinMessageBoxDefault(type);
}
