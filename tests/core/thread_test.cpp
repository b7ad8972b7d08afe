// Tests of KAM_Thread: stopping with and without waiting, restarting.
#include "core/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/windows/win_thread.h"

namespace {

// Steps until asked to stop; counts its runs and steps.
class CountingThread : public KAM_Thread {
public:
    explicit CountingThread(int priority = -1) { m_priority = priority; }
    int Run() override {
        ++runs;
        while (!IsStopRequested()) {
            ++steps;
            Sleep(0);
        }
        return 7;
    }
    std::atomic<int> runs{0};
    std::atomic<int> steps{0};
};

// Ends at once.
class OneShotThread : public KAM_Thread {
public:
    int Run() override {
        ++runs;
        sawStop = IsStopRequested();
        return 1;
    }
    std::atomic<int> runs{0};
    std::atomic<bool> sawStop{true};
};

TEST(Thread, StopWithAndWithoutWait) {
    CountingThread worker;
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetHandle(), nullptr);
    HANDLE handle = worker.Start();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(worker.GetHandle(), handle);
    EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_TRUE(worker.IsRunning());

    // Without wait only the flag is set: the handle stays and the body sees the request.
    worker.Stop(false);
    EXPECT_TRUE(worker.IsStopRequested());
    EXPECT_EQ(worker.GetHandle(), handle);
    ASSERT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(worker.IsRunning());
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, 0u);  // Run's result is ignored

    // A new start clears the request; stop with wait returns after the end and drops the handle.
    ASSERT_NE(worker.Start(), nullptr);
    EXPECT_FALSE(worker.IsStopRequested());
    while (worker.steps.load() == 0) Sleep(0);
    worker.Stop(true);
    EXPECT_EQ(worker.GetHandle(), nullptr);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.runs.load(), 2);
}

TEST(Thread, StartWhileRunningStartsNoSecondBody) {
    CountingThread worker(THREAD_PRIORITY_HIGHEST);
    HANDLE first = worker.Start();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetThreadPriority(first), THREAD_PRIORITY_HIGHEST);
    EXPECT_EQ(worker.Start(), first);
    worker.Stop(true);
    EXPECT_EQ(worker.runs.load(), 1);
}

TEST(Thread, RestartAfterTheBodyReturned) {
    OneShotThread worker;
    worker.Stop(true);  // no thread: returns at once
    EXPECT_TRUE(worker.IsStopRequested());
    for (int i = 0; i < 3; ++i) {
        HANDLE h = worker.Start();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
        EXPECT_FALSE(worker.IsRunning());
        EXPECT_FALSE(worker.sawStop.load());
    }
    EXPECT_EQ(worker.runs.load(), 3);
    // The destructor closes the last handle of the ended thread.
}

// Reads its own handle first thing, as bodies that wait on or name their thread do.
class HandleReadingThread : public KAM_Thread {
public:
    int Run() override {
        seen = GetHandle();
        return 0;
    }
    std::atomic<HANDLE> seen{nullptr};
};

TEST(Thread, RunSeesTheHandleStartReturned) {
    // Many starts, so that a body that runs before Start stores the handle shows up (and a race
    // detector sees the unordered write and read).
    HandleReadingThread worker;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        worker.seen = nullptr;
        HANDLE h = worker.Start();
        ASSERT_NE(h, nullptr);
        worker.Stop(true);
        EXPECT_EQ(worker.seen.load(), h);
    }
}

}  // namespace
