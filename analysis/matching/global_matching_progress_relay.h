// KAM_GlobalMatchingProgressRelay: brings the changes of a pairing's progress record to the
// user-interface thread. The worker publishes while it holds the record's mutex, so off that thread
// the relay only notes the record as it is (read under the mutex the worker holds) and posts a
// message to a hidden window of its own; the handler then runs on the thread that made the relay,
// once per change and in order.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "core/thread_progress_info.h"
#include "platform/windows/user/win_user_types.h"

class KAM_GlobalMatchingProgressRelay {
public:
    // One change: its event code and the record as it was then.
    struct Change {
        int code = 0;
        int state = 0;
        std::wstring text;
        double value = 0.0;
    };
    using Handler = std::function<void(const Change& change)>;
    static constexpr UINT kStateMessage = WM_APP + 0x391;

    explicit KAM_GlobalMatchingProgressRelay(Handler handler);
    // Detaches; pending posts are dropped with the window.
    ~KAM_GlobalMatchingProgressRelay();
    KAM_GlobalMatchingProgressRelay(const KAM_GlobalMatchingProgressRelay&) = delete;
    KAM_GlobalMatchingProgressRelay& operator=(const KAM_GlobalMatchingProgressRelay&) = delete;

    // Subscribes to the record's events (not while a worker publishes to it).
    void Attach(const KAM_ThreadProgressInfo_ptr& record);
    void Detach();

    // The event handler of the record: on the user-interface thread it handles at once, elsewhere it posts.
    void OnProgressEvent(int code);
    int GetHandledCount() const { return m_handled; }

private:
    class Subscriber;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    Change Read(int code) const;
    void HandlePending();

    Handler m_handler;
    KAM_ThreadProgressInfo_ptr m_record;
    KAM_EventSubscriber_ptr m_subscriber;
    DWORD m_uiThread = 0;
    HWND m_window = nullptr;
    int m_handled = 0;
    std::mutex m_pendingLock;
    std::deque<Change> m_pending;
};
