// Running a slow test's table of cases: on a few worker threads, and at full size only when
// KAM_TEST_LONG=1 is set (`make test-long`).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sched.h>

namespace kam_test {

// True when the full case sets run (KAM_TEST_LONG=1); otherwise a test runs its named sample.
inline bool LongRun() {
    const char* v = std::getenv("KAM_TEST_LONG");
    return v && std::strcmp(v, "1") == 0;
}

// CPUs this process may run on. hardware_concurrency() counts the machine's, which ignores
// taskset and a CI runner's cpuset, so a two-core job would start four busy threads.
inline int UsableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// How many workers a case table gets: KAM_TEST_THREADS when set, else one per usable CPU, at
// most four.
inline int CaseThreads() {
    if (const char* v = std::getenv("KAM_TEST_THREADS")) return std::max(1, std::atoi(v));
    return std::clamp(UsableCpus(), 1, 4);
}

// Calls run(i) for every i in [0, count), each once, on CaseThreads() threads; returns when all
// are done. GoogleTest's EXPECT_ and ADD_FAILURE are safe on any thread (an ASSERT_ ends only its
// own case), so run(i) checks as it would on the main thread; it must touch no shared state but
// its own slot of a result table.
template <class Run>
void ForEachCase(int count, Run run) {
    const int workers = std::min(CaseThreads(), std::max(count, 1));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) run(i);
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < workers; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

}  // namespace kam_test
