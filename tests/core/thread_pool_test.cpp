// Tests of the cached worker count and the fork-join thread pool: every item once, worker counts,
// list order on one worker, and runs whose thread creations fail.
#include "core/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/windows/win_system_info.h"
#include "platform/windows/win_thread.h"

namespace {

using KAM::Concurrency::ThreadPool;

TEST(CachedWorkerCount, CappedAtThirtyTwoAndFilledOnce) {
    struct Case {
        int processors;
        int expected;
    };
    for (const Case c : {Case{64, 32}, Case{33, 32}, Case{32, 32}, Case{4, 4}, Case{1, 1}}) {
        WinResetSystemProbes(c.processors);
        KAM::Concurrency::CachedWorkerCount.store(0);
        EXPECT_EQ(KAM::Concurrency::FillCachedWorkerCount(), c.expected) << c.processors;
        EXPECT_EQ(KAM::Concurrency::CachedWorkerCount.load(), c.expected);
        // A later change of the machine's processors does not change the filled count.
        WinResetSystemProbes(c.processors == 1 ? 2 : 1);
        EXPECT_EQ(KAM::Concurrency::FillCachedWorkerCount(), c.expected) << c.processors;
    }
    WinResetSystemProbes(4);
    KAM::Concurrency::CachedWorkerCount.store(0);
}

// What the items of one run record: how often each ran, on which thread, in which order, and the
// largest number running at once.
struct Record {
    explicit Record(int n) : runs(static_cast<std::size_t>(n)) {}
    std::vector<std::atomic<int>> runs;
    std::mutex lock;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0}, mostRunning{0};
    // Items hold until this many run at once (or a time-out), so that every worker shows up.
    int gather = 0;
    std::atomic<bool> gathered{false};
};

class CountingItem : public ThreadPool::WorkItem {
public:
    CountingItem(Record& record, int index) : m_record(record), m_index(index) {}
    void Run() override {
        Record& r = m_record;
        r.runs[static_cast<std::size_t>(m_index)].fetch_add(1);
        {
            const std::lock_guard<std::mutex> hold(r.lock);
            r.order.push_back(m_index);
            r.threads.insert(std::this_thread::get_id());
        }
        if (r.gather == 0) return;
        const int now = r.running.fetch_add(1) + 1;
        int most = r.mostRunning.load();
        while (now > most && !r.mostRunning.compare_exchange_weak(most, now)) {}
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!r.gathered.load() && r.running.load() < r.gather && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        r.gathered.store(true);
        // Long enough for a surplus worker, had there been one, to overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        r.running.fetch_sub(1);
    }

private:
    Record& m_record;
    int m_index;
};

// Runs n counting items through a pool of the given thread count and deletes them after the run, as
// the pool's users do.
void RunItems(Record& record, int n, int threads) {
    ThreadPool::WorkList items;
    for (int i = 0; i < n; ++i) items.Append(new CountingItem(record, i));
    ThreadPool pool;
    pool.threadCount = threads;
    pool.Run(items);
    for (ThreadPool::WorkItem* item : items) delete item;
}

void ExpectEachOnce(const Record& r, const char* what) {
    for (std::size_t i = 0; i < r.runs.size(); ++i) EXPECT_EQ(r.runs[i].load(), 1) << what << " item " << i;
}

TEST(ThreadPool, EveryItemOnceOnTheCachedWorkerCount) {
    struct Case {
        int processors, workers, items;
    };
    for (const Case c : {Case{1, 1, 40}, Case{4, 4, 200}, Case{16, 16, 200}, Case{64, 32, 200}, Case{16, 16, 3}}) {
        WinResetSystemProbes(c.processors);
        KAM::Concurrency::CachedWorkerCount.store(0);
        ASSERT_EQ(KAM::Concurrency::FillCachedWorkerCount(), c.workers);
        Record record(c.items);
        record.gather = std::min(c.workers, c.items);
        RunItems(record, c.items, KAM::Concurrency::CachedWorkerCount.load());
        ExpectEachOnce(record, "run");
        // The run started exactly the cached count of workers: that many items ran at once, no more.
        EXPECT_EQ(record.mostRunning.load(), record.gather) << c.processors << " processors";
        EXPECT_EQ(record.threads.count(std::this_thread::get_id()), 0u) << "workers ran the items";
        // The count stays when the machine changes under it.
        WinResetSystemProbes(c.processors == 1 ? 8 : 1);
        EXPECT_EQ(KAM::Concurrency::FillCachedWorkerCount(), c.workers);
    }
    WinResetSystemProbes(4);
    KAM::Concurrency::CachedWorkerCount.store(0);
}

TEST(ThreadPool, ManySmallItemsEachRunOnce) {
    Record record(20000);
    RunItems(record, 20000, 8);
    ExpectEachOnce(record, "many");
    EXPECT_EQ(record.order.size(), 20000u);
}

TEST(ThreadPool, EmptyListReturns) {
    for (int threads : {1, 4, 32}) {
        Record record(0);
        RunItems(record, 0, threads);
        EXPECT_TRUE(record.order.empty());
    }
}

TEST(ThreadPool, OneWorkerRunsTheItemsInListOrder) {
    Record record(50);
    RunItems(record, 50, 1);
    ExpectEachOnce(record, "one worker");
    ASSERT_EQ(record.order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(record.order[static_cast<std::size_t>(i)], i);
    ASSERT_EQ(record.threads.size(), 1u);
    EXPECT_NE(*record.threads.begin(), std::this_thread::get_id());
}

// When thread creations fail, the workers that started drain the list; when none started, the
// calling thread runs every item in order rather than leaving them all undone.
TEST(ThreadPool, FailedThreadCreationsStillRunEveryItem) {
    struct Case {
        int threads, creationsAllowed;
        bool onCaller;
    };
    for (const Case c : {Case{8, 1, false}, Case{8, 3, false}, Case{8, 0, true}, Case{1, 0, true}, Case{0, 0, true}}) {
        Record record(120);
        WinFailCreateThreadAfter(c.creationsAllowed);
        RunItems(record, 120, c.threads);
        WinFailCreateThreadAfter(-1);
        ExpectEachOnce(record, "hooked");
        EXPECT_LE(record.threads.size(), std::size_t(std::max(1, c.creationsAllowed)));
        EXPECT_EQ(record.threads.count(std::this_thread::get_id()), c.onCaller ? 1u : 0u)
            << c.threads << " threads, " << c.creationsAllowed << " made";
        if (c.onCaller)
            for (int i = 0; i < 120; ++i) EXPECT_EQ(record.order[static_cast<std::size_t>(i)], i);
    }
}

// Counts outside what one wait takes are brought into range instead of failing the wait.
TEST(ThreadPool, ThreadCountsOutsideTheWaitLimit) {
    for (int threads : {-3, 0, 100}) {
        Record record(300);
        record.gather = threads > 0 ? 64 : 1;
        RunItems(record, 300, threads);
        ExpectEachOnce(record, "clamped");
        EXPECT_EQ(record.mostRunning.load(), record.gather) << threads;
    }
}

}  // namespace
