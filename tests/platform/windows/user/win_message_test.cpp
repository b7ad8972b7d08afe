// Messages: queues and filters, sends across threads served on the owner, the watchdog, timers on
// the virtual clock, nesting limits.
#include "platform/windows/user/win_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/windows/user/win_window.h"
#include "platform/windows/win_kernel_object.h"
#include "platform/windows/win_thread.h"
#include "platform/windows/win_time.h"
#include "tests/platform/windows/user/window_log.h"

using namespace kam_test;

namespace {

// Records the thread each message was handled on.
std::atomic<DWORD> g_handled_on{0};
LRESULT CALLBACK ThreadRecordingProcedure(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 1) {
        g_handled_on = GetCurrentThreadId();
        return static_cast<LRESULT>(w * 2);
    }
    return DefWindowProcW(h, m, w, l);
}

HWND MakeThreadWindow() {
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = ThreadRecordingProcedure;
        c.lpszClassName = L"KAM_TestThread";
        return RegisterClassW(&c) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, L"KAM_TestThread", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

struct VirtualClock {
    VirtualClock() { WinUseVirtualClock(1000); }
    ~VirtualClock() { WinUseWallClock(); }
};

}  // namespace

TEST(WinMessage, PostedMessagesPeekedByWindowAndRangeInOrder) {
    const HWND a = MakeLoggingWindow(), b = MakeLoggingWindow();
    PostMessageW(a, WM_USER + 1, 1, 0);
    PostMessageW(b, WM_USER + 2, 2, 0);
    PostMessageW(a, WM_USER + 3, 3, 0);
    PostMessageW(nullptr, WM_USER + 4, 4, 0);
    MSG m{};
    struct Case {
        const char* name;
        HWND window;
        UINT lo, hi;
        UINT remove;
        bool found;
        WPARAM w;
    };
    const Case cases[] = {
        {"peek without removing", a, 0, 0, PM_NOREMOVE, true, 1},
        {"by window", a, 0, 0, PM_REMOVE, true, 1},
        {"by window, next", a, 0, 0, PM_REMOVE, true, 3},
        {"none left for the window", a, 0, 0, PM_REMOVE, false, 0},
        {"range excludes", nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE, false, 0},
        {"thread messages only", reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE, true, 4},
        {"any", nullptr, 0, 0, PM_REMOVE, true, 2},
        {"empty", nullptr, 0, 0, PM_REMOVE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PeekMessageW(&m, c.window, c.lo, c.hi, c.remove) != 0, c.found);
        if (c.found) EXPECT_EQ(m.wParam, c.w);
    }
    // Messages posted to a window die with it.
    PostMessageW(a, WM_USER, 0, 0);
    DestroyWindow(a);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(b);
}

TEST(WinMessage, RegisteredMessagesIgnoreCase) {
    const UINT a = RegisterWindowMessageW(L"KAM_OptionsList");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(L"kam_optionslist"), a);
    EXPECT_NE(RegisterWindowMessageW(L"KAM_Other"), a);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
}

TEST(WinMessage, AWorkersSendIsServedOnTheOwnerThreadInPeekNotInWaits) {
    const HWND w = MakeThreadWindow();
    const DWORD ui = GetCurrentThreadId();
    g_handled_on = 0;
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = SendMessageW(w, WM_USER + 1, 21, 0);
        done = true;
    });
    // Sleeping does not serve it...
    Sleep(50);
    EXPECT_FALSE(done.load()) << "the send waits for the owner";
    // ...peeking does.
    while (!done.load()) {
        MSG m;
        (void)PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(1);
    }
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(g_handled_on.load(), ui);
    // Reads from the worker are served on the owner too.
    SetWindowTextW(w, L"owner's");
    std::wstring read;
    std::atomic<bool> read_done{false};
    std::thread reader([&] {
        read = TextOf(w);
        read_done = true;
    });
    while (!read_done.load()) {
        (void)WinRunIdleStep();
        Sleep(1);
    }
    reader.join();
    EXPECT_EQ(read, L"owner's");
    DestroyWindow(w);
}

TEST(WinMessage, ABlockedSenderServesSendsToItsOwnWindows) {
    // The UI thread sends to a worker's window; the worker's handler sends back to a UI window.
    const HWND ui_window = MakeThreadWindow();
    std::atomic<HWND> worker_window{nullptr};
    std::atomic<bool> stop{false};
    static std::atomic<HWND> back;
    back = ui_window;
    WNDCLASSW c{};
    c.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 7) return SendMessageW(back.load(), WM_USER + 1, wp, 0) + 1;
        return DefWindowProcW(h, m, wp, lp);
    };
    c.lpszClassName = L"KAM_TestBounce";
    RegisterClassW(&c);
    std::thread worker([&] {
        worker_window =
            CreateWindowExW(0, L"KAM_TestBounce", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        while (!stop.load()) {
            (void)WinRunIdleStep();
            Sleep(1);
        }
        DestroyWindow(worker_window.load());
    });
    while (!worker_window.load()) Sleep(1);
    g_handled_on = 0;
    EXPECT_EQ(SendMessageW(worker_window.load(), WM_USER + 7, 5, 0), 11);
    EXPECT_EQ(g_handled_on.load(), GetCurrentThreadId());
    stop = true;
    worker.join();
    DestroyWindow(ui_window);
}

TEST(WinMessageDeathTest, APlannedDeadlockTripsTheWatchdog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            WinSetSendWatchdogForTests(200);
            const HWND w = MakeThreadWindow();
            // The UI thread joins the worker, which sends to the UI thread's window: neither moves.
            std::thread worker([w] { (void)SendMessageW(w, WM_USER + 1, 1, 0); });
            worker.join();
        },
        "SendMessage deadlock");
}

TEST(WinMessage, TimersFireOnlyOnTheVirtualClockOneAtATime) {
    VirtualClock clock;
    const HWND w = MakeLoggingWindow();
    ASSERT_EQ(SetTimer(w, 11112, 200, nullptr), 11112u);
    ASSERT_EQ(SetTimer(w, 11113, 50, nullptr), 11113u);
    struct Step {
        const char* name;
        DWORD advance;
        std::vector<WPARAM> fired;
    };
    const Step steps[] = {
        {"no time passed", 0, {}},
        {"49 ms", 49, {}},
        {"50 ms: the short one", 1, {11113}},
        {"1000 ms: each once, not once per interval", 1000, {11112, 11113}},
        {"nothing again without time", 0, {}},
        {"50 ms more", 50, {11113}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        WinAdvanceVirtualClock(s.advance);
        Log().messages.clear();
        (void)WinRunIdleStep();
        std::vector<WPARAM> fired;
        for (const LoggedMessage& m : Log().Of(WM_TIMER)) fired.push_back(m.wParam);
        EXPECT_EQ(fired, s.fired);
    }
    // A queued message goes first: WM_TIMER is made only when the queue is empty.
    WinAdvanceVirtualClock(500);
    PostMessageW(w, WM_USER, 0, 0);
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_TRUE(KillTimer(w, 11112));
    EXPECT_FALSE(KillTimer(w, 11112));
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 11113)) << "timers die with their window";
    // Timer procedures are called by DispatchMessage.
    static int calls = 0;
    calls = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    WinAdvanceVirtualClock(10);
    (void)WinRunIdleStep();
    EXPECT_EQ(calls, 1);
    KillTimer(nullptr, id);
}

TEST(WinMessage, ReentrantSendsStopAtTheDepthLimit) {
    static int depth = 0, deepest = 0;
    depth = deepest = 0;
    WNDCLASSW c{};
    c.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m != WM_USER) return DefWindowProcW(h, m, wp, lp);
        ++depth;
        deepest = std::max(deepest, depth);
        const LRESULT r = SendMessageW(h, WM_USER, 0, 0) + 1;  // re-enters the same window forever
        --depth;
        return r;
    };
    c.lpszClassName = L"KAM_TestReenter";
    RegisterClassW(&c);
    const HWND w =
        CreateWindowExW(0, L"KAM_TestReenter", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), kMaxSendDepth);
    EXPECT_EQ(deepest, kMaxSendDepth);
    DestroyWindow(w);
}
