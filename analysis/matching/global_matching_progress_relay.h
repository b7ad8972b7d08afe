// KAM_GlobalMatchingProgressRelay: brings the state changes of a pairing's progress record to the
// user-interface thread. The worker publishes while it holds the record's mutex, so off that thread
// the relay only posts a message to a hidden window of its own; the handler then runs on the thread
// that made the relay and reads the record under its mutex.
#pragma once

#include <functional>

#include "core/thread_progress_info.h"
#include "platform/windows/user/win_user_types.h"

class KAM_GlobalMatchingProgressRelay {
public:
    // The handler receives the record's state, read on the user-interface thread.
    using Handler = std::function<void(int state)>;
    static constexpr UINT kStateMessage = WM_APP + 0x391;

    explicit KAM_GlobalMatchingProgressRelay(Handler handler);
    // Detaches; pending posts are dropped with the window.
    ~KAM_GlobalMatchingProgressRelay();
    KAM_GlobalMatchingProgressRelay(const KAM_GlobalMatchingProgressRelay&) = delete;
    KAM_GlobalMatchingProgressRelay& operator=(const KAM_GlobalMatchingProgressRelay&) = delete;

    // Subscribes to the record's state events (not while a worker publishes to it).
    void Attach(const KAM_ThreadProgressInfo_ptr& record);
    void Detach();

    // The event handler of the record: on the user-interface thread it handles at once, elsewhere it posts.
    void OnProgressEvent(int code);
    int GetHandledCount() const { return m_handled; }

private:
    class Subscriber;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Handle();

    Handler m_handler;
    KAM_ThreadProgressInfo_ptr m_record;
    KAM_EventSubscriber_ptr m_subscriber;
    DWORD m_uiThread = 0;
    HWND m_window = nullptr;
    int m_handled = 0;
};
