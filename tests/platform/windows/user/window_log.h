// A test window class that records the messages it gets, with what the tests ask about each (the
// sender's check state inside BN_CLICKED, the notification code of WM_COMMAND and WM_NOTIFY).
#pragma once

#include <string>
#include <vector>

#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"

namespace kam_test {

struct LoggedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT code = 0;              // WM_COMMAND: HIWORD(wParam); WM_NOTIFY: the header's code
    LRESULT sender_check = -1;  // BM_GETCHECK of the sender inside WM_COMMAND
};

struct WindowLog {
    std::vector<LoggedMessage> messages;
    LRESULT notify_answer = 0;  // what WM_NOTIFY answers (UDN_DELTAPOS: nonzero refuses)
    int nudge_delta = 0;        // added to an up-down's iDelta inside UDN_DELTAPOS

    // The messages of one kind, in order.
    std::vector<LoggedMessage> Of(UINT message) const {
        std::vector<LoggedMessage> out;
        for (const LoggedMessage& m : messages)
            if (m.message == message) out.push_back(m);
        return out;
    }
    // The codes of WM_COMMAND and WM_NOTIFY in order.
    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const LoggedMessage& m : messages)
            if (m.message == WM_COMMAND || m.message == WM_NOTIFY) out.push_back(m.code);
        return out;
    }
};

inline WindowLog& Log() {
    static WindowLog log;
    return log;
}

inline LRESULT CALLBACK LoggingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LoggedMessage m{hwnd, message, wParam, lParam};
    LRESULT answer = 0;
    if (message == WM_COMMAND) {
        m.code = HIWORD(wParam);
        m.sender_check = SendMessageW(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0);
    } else if (message == WM_NOTIFY) {
        NMHDR* h = reinterpret_cast<NMHDR*>(lParam);
        m.code = h->code;
        if (h->code == UDN_DELTAPOS) reinterpret_cast<NMUPDOWN*>(lParam)->iDelta += Log().nudge_delta;
        answer = Log().notify_answer;
    }
    Log().messages.push_back(m);
    if (message == WM_COMMAND || message == WM_NOTIFY) return answer;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A visible top-level logging window 400 x 300 at (100, 50); the log starts empty.
inline HWND MakeLoggingWindow(const wchar_t* caption = L"Log") {
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = LoggingProcedure;
        c.lpszClassName = L"KAM_TestLog";
        return RegisterClassW(&c) != 0;
    }();
    (void)registered;
    const HWND h = CreateWindowExW(0, L"KAM_TestLog", caption, WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
    Log().messages.clear();
    Log().notify_answer = 0;
    Log().nudge_delta = 0;
    return h;
}

inline HWND MakeChild(HWND parent, const wchar_t* cls, DWORD style, int id, const wchar_t* text = L"", int x = 0,
                      int y = 0, int w = 80, int h = 20) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

inline std::wstring TextOf(HWND h) {
    wchar_t buffer[512];
    const int n = GetWindowTextW(h, buffer, 512);
    return std::wstring(buffer, static_cast<size_t>(n));
}

}  // namespace kam_test
