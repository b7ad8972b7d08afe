// The core's scalar double throughput and latency, multiplies and adds kept apart as the project
// compiles them (no contraction), so that evaluation can be measured against the machine's limit in
// the same run. items_per_second is flops per second; time per item is the cost of one flop.
// Multiplies and adds of one point as the code does them: the random cubic point (BM_CubicPointRandom)
// 25, its span search 6 and the Horner steps of its span table 19; the random bicubic point
// (BM_BicubicPointRandom) 168, its span searches 2 (window, ends and counts compare the parameters
// with bounds kept per edit; only the snap test adds the tolerance), both bases 58 and the net 108.
#include <benchmark/benchmark.h>

namespace {

constexpr int kSteps = 256;

// One step of a chain: a multiply and an add, x -> x a + b, which stays near b / (1 - a).
inline void Step(double& x, double a, double b) { x = x * a + b; }

// Twelve independent chains: with five cycles of latency a step, enough in flight to fill four pipes,
// and with the two constants they fit the sixteen vector registers of the baseline target, so that
// nothing spills. The empty asm pins each chain to its own scalar register so that the compiler
// cannot pack chains into vectors.
void BM_ScalarFlopsIndependent(benchmark::State& state) {
    const double a = 0.999999, b = 1e-6;
    double x0 = 1, x1 = 1, x2 = 1, x3 = 1, x4 = 1, x5 = 1, x6 = 1, x7 = 1, x8 = 1, x9 = 1, x10 = 1, x11 = 1;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            Step(x0, a, b);
            Step(x1, a, b);
            Step(x2, a, b);
            Step(x3, a, b);
            Step(x4, a, b);
            Step(x5, a, b);
            Step(x6, a, b);
            Step(x7, a, b);
            Step(x8, a, b);
            Step(x9, a, b);
            Step(x10, a, b);
            Step(x11, a, b);
            asm("" : "+x"(x0), "+x"(x1), "+x"(x2), "+x"(x3), "+x"(x4), "+x"(x5));
            asm("" : "+x"(x6), "+x"(x7), "+x"(x8), "+x"(x9), "+x"(x10), "+x"(x11));
        }
    }
    const double sum = x0 + x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9 + x10 + x11;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps * 12 * 2);
}
BENCHMARK(BM_ScalarFlopsIndependent);

// One chain: each flop waits for the one before, so a flop costs the mean of the two latencies.
void BM_ScalarFlopsDependent(benchmark::State& state) {
    const double a = 0.999999, b = 1e-6;
    double x = 1;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            Step(x, a, b);
            asm("" : "+x"(x));
        }
    }
    benchmark::DoNotOptimize(x);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps * 2);
}
BENCHMARK(BM_ScalarFlopsDependent);

}  // namespace
