// Tests of the stand-in's mutex: recursive ownership, exclusion and waits on several objects.
#include "platform/windows/win_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/windows/win_thread.h"

namespace {

// Runs f on another thread and waits for it.
template <class F>
auto OnOtherThread(F f) {
    auto task = std::async(std::launch::async, f);
    return task.get();
}

TEST(WinMutex, RecursiveOwnershipAndReleaseByNonOwner) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_FALSE(ReleaseMutex(mutex));  // nobody owns it yet

    ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // the owner takes it again

    // Another thread neither gets it nor may release it.
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 5); }), WAIT_TIMEOUT);
    EXPECT_FALSE(OnOtherThread([&] { return ReleaseMutex(mutex); }));

    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);  // still held once
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));

    // Now free: another thread takes it and gives it back.
    EXPECT_TRUE(OnOtherThread([&] { return WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0 && ReleaseMutex(mutex); }));
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
}

TEST(WinMutex, CreationVariants) {
    HANDLE owned = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(owned, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(owned));
    EXPECT_FALSE(ReleaseMutex(owned));
    EXPECT_TRUE(CloseHandle(owned));

    EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"KAM_Shared"), nullptr);
    // A mutex is not a thread.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(mutex, &code));
    EXPECT_FALSE(SetThreadPriority(mutex, THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST(WinMutex, ExcludesOtherThreads) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    int counter = 0;  // guarded by the mutex only
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return;
                const int seen = counter;
                if (i % 500 == 0) Sleep(0);
                counter = seen + 1;
                ReleaseMutex(mutex);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(counter, 4 * 2000);
    EXPECT_TRUE(CloseHandle(mutex));
}

DWORD WaitForPromise(void* p) {
    static_cast<std::shared_future<void>*>(p)->wait();
    return 0;
}

TEST(WinMutex, WaitAllTakesNothingUntilEveryObjectIsSignalled) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    HANDLE thread = CreateThread(nullptr, 0, &WaitForPromise, &opened, 0, nullptr);
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(thread, nullptr);
    HANDLE both[] = {mutex, thread};

    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    // The mutex was not taken by the failed wait: another thread gets it.
    EXPECT_TRUE(OnOtherThread([&] { return WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0 && ReleaseMutex(mutex); }));
    // Wait-any takes the free mutex.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));

    open.set_value();
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST(WinMutex, AnOwnerThatEndsAbandonsTheMutex) {
    HANDLE first = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE second = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Joined, so the owner has ended in full before the waits below.
    std::thread owner([&] {
        EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);  // twice: abandonment drops both
        EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    });
    owner.join();

    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_FALSE(ReleaseMutex(first));                        // owned once, not three times
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);  // abandoned only once
    EXPECT_TRUE(ReleaseMutex(first));

    const HANDLE both[] = {first, second};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(first));
    // Another thread takes the first and ends: both are abandoned, and a wait on all takes both.
    std::thread holder([&] { EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0); });
    holder.join();
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_ABANDONED_0);
    // Both owned now: another thread times out on either.
    std::thread other([&] { EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT); });
    other.join();
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_TRUE(ReleaseMutex(second));
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
}

TEST(WinMutex, AWaiterWakesWhenTheOwnerEnds) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    std::atomic<bool> owned{false};
    std::atomic<bool> leave{false};
    std::thread owner([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        owned = true;
        while (!leave) Sleep(1);
    });
    while (!owned) Sleep(1);
    std::thread waiter([&] { EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED_0 + 0); });
    leave = true;
    owner.join();
    waiter.join();
    EXPECT_TRUE(CloseHandle(mutex));
}

}  // namespace
