// Tests of the stand-in's threads: exit codes, priorities, bad handles and multiple waits.
#include "platform/windows/win_thread.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// A thread that runs until its gate opens, then ends with the given code.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    DWORD code = 0;
    std::atomic<DWORD> seenId{0};
};

DWORD WaitAtGate(void* p) {
    Gate* gate = static_cast<Gate*>(p);
    gate->seenId = GetCurrentThreadId();
    gate->opened.wait();
    return gate->code;
}

TEST(WinThread, ExitCodeIsStillActiveUntilTheThreadEnds) {
    Gate gate;
    gate.code = 42;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &WaitAtGate, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(thread, 5), WAIT_TIMEOUT);

    gate.open.set_value();
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(gate.seenId.load(), id);
    EXPECT_NE(GetCurrentThreadId(), id);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
}

// A per-thread object of the body that is still busy when the body has returned.
std::atomic<bool> g_perThreadObjectGone{false};
struct SlowToGo {
    ~SlowToGo() {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        g_perThreadObjectGone = true;
    }
};
thread_local SlowToGo t_slowToGo;

DWORD MakesAPerThreadObject(void*) {
    (void)&t_slowToGo;  // made on first use, in this thread
    return 7;
}

TEST(WinThread, TheHandleIsSignalledAfterTheBodysPerThreadObjects) {
    // A signalled handle means the thread is over: nothing of its body runs any more, so the process may
    // end at once.
    for (int run = 0; run < 3; ++run) {
        g_perThreadObjectGone = false;
        HANDLE thread = CreateThread(nullptr, 0, &MakesAPerThreadObject, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(g_perThreadObjectGone.load());
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, 7u);
        EXPECT_TRUE(CloseHandle(thread));
    }
}

// Runs the program with the argument that many times, up to 32 at once, each ended run replaced by
// the next (under ThreadSanitizer a run mostly waits, in its pause at exit while another thread still
// ends, and uses about 20 MB); the runs that did not exit with 0 (or that could not start), by number.
std::vector<int> FailedRuns(const char* program, const std::string& argument, int runs) {
    constexpr size_t kAtOnce = 32;
    const std::string name = program;
    char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    std::vector<int> failed;
    std::vector<std::pair<int, pid_t>> running;
    int next = 0;
    while (next < runs || !running.empty()) {
        while (next < runs && running.size() < kAtOnce) {
            pid_t pid = 0;
            if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0)
                running.emplace_back(next, pid);
            else
                failed.push_back(next);
            ++next;
        }
        bool reaped = false;
        for (size_t i = 0; i < running.size();) {
            int status = 0;
            const pid_t got = ::waitpid(running[i].second, &status, WNOHANG);
            if (got == 0) {
                ++i;
                continue;
            }
            if (got != running[i].second || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failed.push_back(running[i].first);
            running.erase(running.begin() + std::ptrdiff_t(i));
            reaped = true;
        }
        if (!reaped && !running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::sort(failed.begin(), failed.end());
    return failed;
}

TEST(WinThreadExit, ReturningFromMainRightAfterAThreadEndsIsClean) {
    // Under the sanitizers a race or a use of a destroyed table at exit fails the run.
    struct Case {
        const char* name;
        const char* threads;
        int runs;
    };
    const Case cases[] = {{"one thread", "1", 100}, {"many threads one after another", "20", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailedRuns(KAM_THREAD_EXIT_PROBE, c.threads, c.runs), std::vector<int>{});
    }
}

TEST(WinThread, PriorityLevels) {
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, &WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    struct Case {
        int priority;
        bool accepted;
    };
    const Case cases[] = {{THREAD_PRIORITY_BELOW_NORMAL, true},
                          {THREAD_PRIORITY_IDLE, true},
                          {THREAD_PRIORITY_TIME_CRITICAL, true},
                          {THREAD_PRIORITY_LOWEST, true},
                          {3, false},
                          {-3, false},
                          {THREAD_PRIORITY_ERROR_RETURN, false},
                          {THREAD_PRIORITY_HIGHEST, true}};
    int expected = THREAD_PRIORITY_NORMAL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(SetThreadPriority(thread, c.priority) != FALSE, c.accepted);
        if (c.accepted) expected = c.priority;
        EXPECT_EQ(GetThreadPriority(thread), expected);
    }
    gate.open.set_value();
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(WinThread, ClosedAndForeignHandlesFail) {
    Gate gate;
    gate.open.set_value();
    HANDLE thread = CreateThread(nullptr, 0, &WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(CloseHandle(thread));

    HANDLE bogus = reinterpret_cast<HANDLE>(0x7);
    for (HANDLE h : {thread, bogus, static_cast<HANDLE>(nullptr)}) {
        DWORD code = 1234;
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_FALSE(GetExitCodeThread(h, &code));
        EXPECT_EQ(code, 1234u);
        EXPECT_FALSE(SetThreadPriority(h, THREAD_PRIORITY_NORMAL));
        EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_ERROR_RETURN);
        EXPECT_EQ(GetThreadId(h), 0u);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    }
    // The stand-in offers no suspended start.
    EXPECT_EQ(CreateThread(nullptr, 0, &WaitAtGate, &gate, CREATE_SUSPENDED, nullptr), nullptr);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(WinThread, WaitForMultipleObjectsAnyAndAll) {
    std::vector<Gate> gates(MAXIMUM_WAIT_OBJECTS);
    std::vector<HANDLE> threads;
    for (Gate& g : gates) {
        threads.push_back(CreateThread(nullptr, 0, &WaitAtGate, &g, 0, nullptr));
        ASSERT_NE(threads.back(), nullptr);
    }
    const DWORD n = MAXIMUM_WAIT_OBJECTS;
    EXPECT_EQ(WaitForMultipleObjects(n, threads.data(), TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(n, threads.data(), FALSE, 0), WAIT_TIMEOUT);

    // Wait-any answers the lowest signalled index.
    gates[37].open.set_value();
    EXPECT_EQ(WaitForMultipleObjects(n, threads.data(), FALSE, INFINITE), WAIT_OBJECT_0 + 37);
    gates[5].open.set_value();
    ASSERT_EQ(WaitForSingleObject(threads[5], INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(n, threads.data(), FALSE, INFINITE), WAIT_OBJECT_0 + 5);
    EXPECT_EQ(WaitForMultipleObjects(n, threads.data(), TRUE, 0), WAIT_TIMEOUT);

    for (std::size_t i = 0; i < gates.size(); ++i)
        if (i != 5 && i != 37) gates[i].open.set_value();
    EXPECT_EQ(WaitForMultipleObjects(n, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);

    // Counts outside 1..64, and a handle given twice, are refused.
    std::vector<HANDLE> tooMany(threads);
    tooMany.push_back(threads[0]);
    EXPECT_EQ(WaitForMultipleObjects(n + 1, tooMany.data(), TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, threads.data(), TRUE, 0), WAIT_FAILED);
    HANDLE twice[] = {threads[1], threads[1]};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_FAILED);

    for (HANDLE h : threads) EXPECT_TRUE(CloseHandle(h));
}

// The test hook lets the first n creations through and refuses the rest until it is turned off.
TEST(WinThread, CreationFailureHook) {
    for (int allowed : {0, 1, 3}) {
        WinFailCreateThreadAfter(allowed);
        std::vector<Gate> gates(5);
        std::vector<HANDLE> made;
        for (int i = 0; i < int(gates.size()); ++i) {
            HANDLE h = CreateThread(nullptr, 0, &WaitAtGate, &gates[i], 0, nullptr);
            EXPECT_EQ(h != nullptr, i < allowed) << allowed << " " << i;
            if (h) made.push_back(h);
        }
        EXPECT_EQ(int(made.size()), allowed);
        WinFailCreateThreadAfter(-1);
        Gate extra;
        HANDLE h = CreateThread(nullptr, 0, &WaitAtGate, &extra, 0, nullptr);
        EXPECT_NE(h, nullptr) << "the hook is off again";
        extra.open.set_value();
        for (Gate& g : gates) g.open.set_value();
        if (h) made.push_back(h);
        for (HANDLE t : made) {
            EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
            EXPECT_TRUE(CloseHandle(t));
        }
    }
}

}  // namespace
