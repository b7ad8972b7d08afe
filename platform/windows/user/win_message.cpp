// Sending, posting, queues, timers and the send watchdog of the window manager.
#include "platform/windows/user/win_message.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/windows/user/win_window.h"
#include "platform/windows/user/window_record.h"
#include "platform/windows/win_kernel_object.h"
#include "platform/windows/win_keyboard.h"
#include "platform/windows/win_time.h"

namespace kam_win {
namespace {

struct ThreadState;

// A send waiting for the owner thread: a message, or a call to run on the window (OnWindowThread).
struct PendingSend {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    const std::function<LRESULT(WindowRecord&)>* call = nullptr;
    const std::function<LRESULT()>* thread_call = nullptr;  // a call for the thread itself (OnThread)
    const char* what = nullptr;                             // what the thread call answers
    LRESULT fallback = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadState> sender;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC procedure;
    DWORD due;
};

struct ThreadState {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<PendingSend>> sends;
    std::vector<Timer> timers;
    UINT_PTR next_thread_timer = 1;
    // Own thread only.
    HWND focus = nullptr;
    int depth = 0;
};

// Windows' smallest timer interval: a shorter one would be due again at once.
constexpr UINT kMinimumTimerElapse = 10;
// One idle step stops after this many dispatches, so that a handler that posts to itself forever
// cannot hang the host.
constexpr int kMaxIdleDispatches = 100000;

std::mutex g_states_lock;
std::map<DWORD, std::shared_ptr<ThreadState>>& States() {
    static std::map<DWORD, std::shared_ptr<ThreadState>> states;
    return states;
}
std::atomic<DWORD> g_watchdog{kSendWatchdogMilliseconds};

std::shared_ptr<ThreadState> StateOf(DWORD thread) {
    std::lock_guard<std::mutex> hold(g_states_lock);
    std::shared_ptr<ThreadState>& s = States()[thread];
    if (!s) s = std::make_shared<ThreadState>();
    return s;
}
std::shared_ptr<ThreadState> Me() { return StateOf(CurrentThreadId()); }

bool IsDue(DWORD now, DWORD due) { return static_cast<int32_t>(now - due) >= 0; }

bool Passes(const MSG& m, HWND window, UINT minimum, UINT maximum) {
    if (window == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (window && m.hwnd != window) {
        return false;
    }
    if (minimum == 0 && maximum == 0) return true;
    return m.message >= minimum && m.message <= maximum;
}

LRESULT Deliver(ThreadState& me, WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
    if (me.depth >= kMaxSendDepth) return 0;
    const WNDPROC procedure = record.proc;
    if (!procedure) return 0;
    ++me.depth;
    const LRESULT r = procedure(record.handle, message, wParam, lParam);
    --me.depth;
    return r;
}

void Complete(const std::shared_ptr<PendingSend>& p, LRESULT result) {
    std::lock_guard<std::mutex> hold(p->sender->lock);
    p->result = result;
    p->done = true;
    p->sender->changed.notify_all();
}

void ServeSends(ThreadState& me) {
    for (;;) {
        std::shared_ptr<PendingSend> p;
        {
            std::lock_guard<std::mutex> hold(me.lock);
            if (me.sends.empty()) return;
            p = me.sends.front();
            me.sends.pop_front();
        }
        LRESULT r = p->fallback;
        if (p->thread_call) {
            r = (*p->thread_call)();
        } else if (const std::shared_ptr<WindowRecord> record = OwnRecord(p->hwnd)) {
            r = p->call ? (*p->call)(*record) : Deliver(me, *record, p->message, p->wParam, p->lParam);
        }
        Complete(p, r);
    }
}

// Queues the send to the owner and blocks, serving the sends made to this thread, until it is done.
LRESULT SendAcross(DWORD owner, const std::shared_ptr<PendingSend>& p) {
    if (!IsThreadAlive(owner)) return p->fallback;
    const std::shared_ptr<ThreadState> me = Me();
    p->sender = me;
    const std::shared_ptr<ThreadState> target = StateOf(owner);
    {
        std::lock_guard<std::mutex> hold(target->lock);
        target->sends.push_back(p);
        target->changed.notify_all();
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        ServeSends(*me);
        std::unique_lock<std::mutex> hold(me->lock);
        if (p->done) return p->result;
        if (!me->sends.empty()) continue;
        me->changed.wait_for(hold, std::chrono::milliseconds(20));
        if (p->done) return p->result;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited.count() >= static_cast<long long>(g_watchdog.load())) {
            if (p->what)
                std::fprintf(stderr,
                             "kam_win: SendMessage deadlock: thread %u has waited %lld ms for thread %u to answer %s\n",
                             static_cast<unsigned>(CurrentThreadId()), static_cast<long long>(waited.count()),
                             static_cast<unsigned>(owner), p->what);
            else
                std::fprintf(stderr,
                             "kam_win: SendMessage deadlock: thread %u has waited %lld ms for thread %u to serve "
                             "message 0x%04X to window %p\n",
                             static_cast<unsigned>(CurrentThreadId()), static_cast<long long>(waited.count()),
                             static_cast<unsigned>(owner), static_cast<unsigned>(p->message),
                             static_cast<void*>(p->hwnd));
            std::fflush(stderr);
            std::abort();
        }
    }
}

}  // namespace

HWND& ThreadFocus() { return Me()->focus; }

void ForgetWindowMessages(HWND window) {
    const std::shared_ptr<ThreadState> me = Me();
    std::lock_guard<std::mutex> hold(me->lock);
    for (auto it = me->posted.begin(); it != me->posted.end();) it = it->hwnd == window ? me->posted.erase(it) : it + 1;
    for (auto it = me->timers.begin(); it != me->timers.end();) it = it->hwnd == window ? me->timers.erase(it) : it + 1;
}

LRESULT OnWindowThread(HWND window, LRESULT fallback, const std::function<LRESULT(WindowRecord&)>& call) {
    const std::shared_ptr<WindowRecord> record = FindWindowRecord(window);
    if (!record) return fallback;
    if (record->thread == CurrentThreadId()) return call(*record);
    auto p = std::make_shared<PendingSend>();
    p->hwnd = window;
    p->call = &call;
    p->fallback = fallback;
    return SendAcross(record->thread, p);
}

LRESULT OnThread(DWORD thread, LRESULT fallback, const std::function<LRESULT()>& call, const char* what) {
    if (thread == 0 || thread == CurrentThreadId()) return call();
    auto p = std::make_shared<PendingSend>();
    p->thread_call = &call;
    p->what = what;
    p->fallback = fallback;
    return SendAcross(thread, p);
}

}  // namespace kam_win

using namespace kam_win;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<WindowRecord> record = FindWindowRecord(window);
    if (!record) return 0;
    if (record->thread == CurrentThreadId()) return Deliver(*Me(), *record, message, wParam, lParam);
    auto p = std::make_shared<PendingSend>();
    p->hwnd = window;
    p->message = message;
    p->wParam = wParam;
    p->lParam = lParam;
    return SendAcross(record->thread, p);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD thread = CurrentThreadId();
    if (window) {
        const std::shared_ptr<WindowRecord> record = FindWindowRecord(window);
        if (!record) return FALSE;
        thread = record->thread;
    }
    const std::shared_ptr<ThreadState> target = StateOf(thread);
    std::lock_guard<std::mutex> hold(target->lock);
    target->posted.push_back(MSG{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
    target->changed.notify_all();
    return TRUE;
}

void PostQuitMessage(int exitCode) { (void)PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

BOOL PeekMessageW(MSG* msg, HWND window, UINT minimum, UINT maximum, UINT remove) {
    const std::shared_ptr<ThreadState> me = Me();
    ServeSends(*me);
    std::lock_guard<std::mutex> hold(me->lock);
    for (auto it = me->posted.begin(); it != me->posted.end(); ++it) {
        if (!Passes(*it, window, minimum, maximum)) continue;
        if (msg) *msg = *it;
        if (remove & PM_REMOVE) me->posted.erase(it);
        return TRUE;
    }
    const DWORD now = GetTickCount();
    for (Timer& t : me->timers) {
        const MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.procedure), now, POINT{0, 0}};
        if (!IsDue(now, t.due) || !Passes(m, window, minimum, maximum)) continue;
        if (msg) *msg = m;
        if (remove & PM_REMOVE) t.due = now + t.elapse;  // the next one only after a full interval
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    const int key = static_cast<int>(msg->wParam);
    if (key == VK_F1) return PostMessageW(msg->hwnd, WM_KEYF1, 0, 0);
    wchar_t c = 0;
    if (key >= 'A' && key <= 'Z')
        c = WinIsKeyDown(VK_SHIFT) ? wchar_t(key) : wchar_t(key - 'A' + 'a');
    else if (key >= '0' && key <= '9')
        c = wchar_t(key);
    else if (key == VK_SPACE)
        c = L' ';
    else if (key == VK_BACK)
        c = L'\b';
    else if (key == VK_RETURN)
        c = L'\r';
    if (!c) return FALSE;
    return PostMessageW(msg->hwnd, WM_CHAR, static_cast<WPARAM>(c), msg->lParam);
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    const std::shared_ptr<ThreadState> me = Me();
    if (msg->message == WM_TIMER && msg->lParam) {
        bool set = false;
        {
            std::lock_guard<std::mutex> hold(me->lock);
            for (const Timer& t : me->timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam) set = true;
        }
        if (set) reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    const std::shared_ptr<WindowRecord> record = OwnRecord(msg->hwnd);
    if (!record) return 0;
    return Deliver(*me, *record, msg->message, msg->wParam, msg->lParam);
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) return 0;
    static std::mutex lock;
    static std::map<std::wstring, UINT> registered;
    std::lock_guard<std::mutex> hold(lock);
    const std::wstring key = LowerAscii(name);
    const auto it = registered.find(key);
    if (it != registered.end()) return it->second;
    const UINT next = 0xC000 + static_cast<UINT>(registered.size());
    if (next > 0xFFFF) return 0;
    registered[key] = next;
    return next;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    DWORD thread = CurrentThreadId();
    if (window) {
        const std::shared_ptr<WindowRecord> record = FindWindowRecord(window);
        if (!record) return 0;
        thread = record->thread;
    }
    const std::shared_ptr<ThreadState> s = StateOf(thread);
    std::lock_guard<std::mutex> hold(s->lock);
    if (!window) id = s->next_thread_timer++;
    const UINT interval = elapse < kMinimumTimerElapse ? kMinimumTimerElapse : elapse;
    const DWORD due = GetTickCount() + interval;
    for (Timer& t : s->timers) {
        if (t.hwnd == window && t.id == id) {
            t = Timer{window, id, interval, procedure, due};
            return id ? id : 1;
        }
    }
    s->timers.push_back(Timer{window, id, interval, procedure, due});
    return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    DWORD thread = CurrentThreadId();
    if (window) {
        const std::shared_ptr<WindowRecord> record = FindWindowRecord(window);
        if (!record) return FALSE;
        thread = record->thread;
    }
    const std::shared_ptr<ThreadState> s = StateOf(thread);
    std::lock_guard<std::mutex> hold(s->lock);
    for (auto it = s->timers.begin(); it != s->timers.end(); ++it) {
        if (it->hwnd == window && it->id == id) {
            s->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

int WinRunIdleStep(WinMessageFilter filter, void* context) {
    int dispatched = 0;
    MSG m;
    while (dispatched < kMaxIdleDispatches && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++dispatched;
        if (m.message == WM_QUIT) continue;
        if (filter && filter(m, context)) continue;
        (void)TranslateMessage(&m);
        (void)DispatchMessageW(&m);
    }
    // What was invalidated paints once the queue is empty, as Windows sends WM_PAINT last.
    (void)kam_win::PaintInvalidWindows();
    return dispatched;
}

int WinTimerCount() {
    const std::shared_ptr<ThreadState> me = Me();
    std::lock_guard<std::mutex> hold(me->lock);
    return static_cast<int>(me->timers.size());
}

void WinSetSendWatchdogForTests(DWORD milliseconds) {
    g_watchdog.store(milliseconds ? milliseconds : kSendWatchdogMilliseconds);
}
