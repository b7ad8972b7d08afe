// The case-table runner: its worker count follows the CPUs the process may use.
#include "tests/support/case_runner.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs CaseThreads() on a thread pinned to the first `cpus` CPUs this process may use; the
// affinity of one thread is its own, so the rest of the test program is untouched.
int CaseThreadsPinnedTo(int cpus) {
    int result = -1;
    std::thread t([&] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        int taken = 0;
        for (int c = 0; c < CPU_SETSIZE && taken < cpus; ++c)
            if (CPU_ISSET(c, &allowed)) {
                CPU_SET(c, &pinned);
                ++taken;
            }
        if (taken < cpus || sched_setaffinity(0, sizeof pinned, &pinned) != 0) return;
        result = kam_test::CaseThreads();
    });
    t.join();
    return result;
}

// Unsets KAM_TEST_THREADS for one test and restores it after.
class WithoutThreadOverride {
public:
    WithoutThreadOverride() {
        if (const char* v = std::getenv("KAM_TEST_THREADS")) saved_ = v;
        unsetenv("KAM_TEST_THREADS");
    }
    ~WithoutThreadOverride() {
        if (saved_) setenv("KAM_TEST_THREADS", saved_->c_str(), 1);
    }

private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST(CaseRunner, WorkersFollowTheCpusTheProcessMayUseUpToFour) {
    WithoutThreadOverride no_override;
    const int usable = kam_test::UsableCpus();
    for (int cpus : {1, 2, 3, 4, 6}) {
        if (cpus > usable) break;
        EXPECT_EQ(CaseThreadsPinnedTo(cpus), std::min(cpus, 4)) << cpus << " CPUs";
    }
    EXPECT_EQ(kam_test::CaseThreads(), std::min(usable, 4));
}

TEST(CaseRunner, OverrideAndEveryCaseOnce) {
    WithoutThreadOverride no_override;
    setenv("KAM_TEST_THREADS", "3", 1);
    EXPECT_EQ(CaseThreadsPinnedTo(1), 3);
    setenv("KAM_TEST_THREADS", "0", 1);
    EXPECT_EQ(kam_test::CaseThreads(), 1);
    unsetenv("KAM_TEST_THREADS");

    for (int count : {0, 1, 7, 100}) {
        std::vector<int> runs(std::size_t(count), 0);
        kam_test::ForEachCase(count, [&](int i) { ++runs[std::size_t(i)]; });
        EXPECT_EQ(runs, std::vector<int>(std::size_t(count), 1)) << count << " cases";
    }
}
