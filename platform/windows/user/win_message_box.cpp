// Message boxes: the host's answer, checked against the box's buttons, or the default button.
#include "platform/windows/user/win_message_box.h"

#include <atomic>
#include <mutex>

#include "platform/windows/user/window_record.h"
#include "platform/windows/win_thread.h"

namespace {

// The answerer, its context and the thread that set it, which answers every box.
std::mutex g_lock;
WinMessageBoxAnswerer g_answerer = nullptr;
void* g_context = nullptr;
DWORD g_thread = 0;

}  // namespace

int WinMessageBoxButtons(UINT type, int* buttons) {
    int b[3] = {IDOK, 0, 0};
    int n = 1;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            b[0] = IDOK;
            b[1] = IDCANCEL;
            n = 2;
            break;
        case MB_ABORTRETRYIGNORE:
            b[0] = IDABORT;
            b[1] = IDRETRY;
            b[2] = IDIGNORE;
            n = 3;
            break;
        case MB_YESNOCANCEL:
            b[0] = IDYES;
            b[1] = IDNO;
            b[2] = IDCANCEL;
            n = 3;
            break;
        case MB_YESNO:
            b[0] = IDYES;
            b[1] = IDNO;
            n = 2;
            break;
        case MB_RETRYCANCEL:
            b[0] = IDRETRY;
            b[1] = IDCANCEL;
            n = 2;
            break;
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
    std::lock_guard<std::mutex> hold(g_lock);
    g_answerer = answerer;
    g_context = context;
    g_thread = answerer ? GetCurrentThreadId() : 0;
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    WinMessageBoxAnswerer answerer = nullptr;
    void* context = nullptr;
    DWORD thread = 0;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        answerer = g_answerer;
        context = g_context;
        thread = g_thread;
    }
    if (!answerer) return WinMessageBoxDefault(type);
    // A worker's box is answered on the answerer's thread, as a person answers it there; the worker
    // waits. A thread that has ended gives the default.
    const std::wstring shown = text ? text : L"", title = caption ? caption : L"Error";
    const int answer = static_cast<int>(kam_win::OnThread(
        thread, WinMessageBoxDefault(type), [&]() -> LRESULT { return answerer(shown, title, type, context); },
        "a message box"));
    int buttons[3];
    const int n = WinMessageBoxButtons(type, buttons);
    for (int k = 0; k < n; ++k)
        if (buttons[k] == answer) return answer;
    return WinMessageBoxDefault(type);
}
