// Benchmarks of the thread pool: a run's fixed cost (its threads are made per run) and 256 equal items
// of about 1 ms of arithmetic each on 1 to 8 workers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/thread_pool.h"

namespace {

using KAM::Concurrency::ThreadPool;

// A fixed amount of arithmetic, not a wait: a worker held off a core takes longer, as real work does.
double Work(long steps) {
    double x = 0.5;
    for (long i = 0; i < steps; ++i) x = std::sin(x) + 0.5;
    return x;
}

// The steps that take about 1 ms on this machine, measured once on one thread.
long StepsPerMillisecond() {
    static const long steps = [] {
        const long probe = 200000;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Work(probe));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return static_cast<long>(probe / std::max(ms, 1e-3));
    }();
    return steps;
}

class ArithmeticItem : public ThreadPool::WorkItem {
public:
    explicit ArithmeticItem(long steps) : m_steps(steps) {}
    void Run() override { result = Work(m_steps); }
    double result = 0;

private:
    long m_steps;
};

void RunPool(benchmark::State& state, int items, long steps) {
    ThreadPool pool;
    pool.threadCount = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ThreadPool::WorkList list;
        for (int i = 0; i < items; ++i) list.Append(new ArithmeticItem(steps));
        pool.Run(list);
        for (ThreadPool::WorkItem* item : list) delete item;
    }
    state.counters["hardware threads"] = double(std::thread::hardware_concurrency());
}

// 256 items of about 1 ms: ideal times are 256 ms on one worker and 32 ms on eight.
void BM_ThreadPoolMillisecondItems(benchmark::State& state) { RunPool(state, 256, StepsPerMillisecond()); }
BENCHMARK(BM_ThreadPoolMillisecondItems)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// An empty list: what a run costs whatever its items (making, starting and joining its threads).
void BM_ThreadPoolEmptyRun(benchmark::State& state) { RunPool(state, 0, 0); }
BENCHMARK(BM_ThreadPoolEmptyRun)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
