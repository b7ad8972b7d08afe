// Message boxes and popup menus opened on a worker thread: the thread that set the answerer answers
// them when it next serves sends, while the worker waits; a thread that has ended leaves the default,
// and the answering thread blocked on the worker trips the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_message_box.h"
#include "platform/windows/win_thread.h"
#include "platform/windows/win_time.h"

namespace {

std::atomic<DWORD> g_answered_on{0};
std::atomic<int> g_asked{0};

int AnswerNo(const std::wstring&, const std::wstring&, UINT, void*) {
    g_answered_on = GetCurrentThreadId();
    ++g_asked;
    return IDNO;
}

std::vector<std::wstring> AnswerSecond(const std::vector<WinMenuItem>&, void*) {
    g_answered_on = GetCurrentThreadId();
    ++g_asked;
    return {L"Second"};
}

// Runs ask on a worker: it must still wait after 50 ms without an idle step here, and be answered
// at this thread's idle steps. Answers what the worker got.
int AskFromAWorker(const std::function<int()>& ask) {
    g_answered_on = 0;
    g_asked = 0;
    std::atomic<int> got{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        got = ask();
        done = true;
    });
    Sleep(50);
    EXPECT_FALSE(done.load()) << "the worker waits for the answering thread";
    EXPECT_EQ(g_asked.load(), 0) << "not answered on the worker";
    while (!done.load()) {
        (void)WinRunIdleStep();
        Sleep(1);
    }
    worker.join();
    EXPECT_EQ(g_asked.load(), 1);
    EXPECT_EQ(g_answered_on.load(), GetCurrentThreadId());
    return got.load();
}

HMENU TwoItems() {
    const HMENU menu = CreatePopupMenu();
    (void)AppendMenuW(menu, MF_STRING, 41, L"First");
    (void)AppendMenuW(menu, MF_STRING, 42, L"Second");
    return menu;
}

}  // namespace

TEST(WinModalThreads, AWorkersBoxAndPopupAreAnsweredOnTheAnsweringThread) {
    WinSetMessageBoxAnswerer(&AnswerNo, nullptr);
    WinSetPopupAnswerer(&AnswerSecond, nullptr);
    EXPECT_EQ(AskFromAWorker([] { return MessageBoxW(nullptr, L"Go on?", L"Worker", MB_YESNO); }), IDNO);
    const HMENU menu = TwoItems();
    EXPECT_EQ(AskFromAWorker(
                  [menu] { return static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr)); }),
              42);
    // On the answering thread itself the answer comes at once.
    g_answered_on = 0;
    EXPECT_EQ(MessageBoxW(nullptr, L"Here?", L"UI", MB_YESNO), IDNO);
    EXPECT_EQ(g_answered_on.load(), GetCurrentThreadId());
    (void)DestroyMenu(menu);
    WinSetMessageBoxAnswerer(nullptr, nullptr);
    WinSetPopupAnswerer(nullptr, nullptr);
}

TEST(WinModalThreads, AnAnsweringThreadThatHasEndedLeavesTheDefault) {
    const HMENU menu = TwoItems();
    std::thread([] {
        WinSetMessageBoxAnswerer(&AnswerNo, nullptr);
        WinSetPopupAnswerer(&AnswerSecond, nullptr);
    }).join();
    g_asked = 0;
    EXPECT_EQ(MessageBoxW(nullptr, L"Go on?", L"Orphan", MB_YESNO | MB_DEFBUTTON2), IDNO) << "the default";
    EXPECT_EQ(MessageBoxW(nullptr, L"Go on?", L"Orphan", MB_YESNO), IDYES) << "the default";
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0) << "dismissed";
    EXPECT_EQ(g_asked.load(), 0);
    (void)DestroyMenu(menu);
    WinSetMessageBoxAnswerer(nullptr, nullptr);
    WinSetPopupAnswerer(nullptr, nullptr);
}

TEST(WinModalThreadsDeathTest, TheAnsweringThreadBlockedOnTheWorkerTripsTheWatchdog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            WinSetSendWatchdogForTests(200);
            WinSetMessageBoxAnswerer(&AnswerNo, nullptr);
            // The answering thread joins the worker, which waits for its answer: neither moves.
            std::thread worker([] { (void)MessageBoxW(nullptr, L"Stuck?", L"Worker", MB_YESNO); });
            worker.join();
        },
        "waited [0-9]+ ms for thread [0-9]+ to answer a message box");
}
