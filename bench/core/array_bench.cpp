// Benchmarks of KAM_Array and KAM_ObjectArray growth: appending with and without a reserve.
#include <benchmark/benchmark.h>

#include "core/array.h"
#include "core/object_array.h"
#include "core/string.h"

namespace {

// Linear growth by the grow step: appending n doubles to a default array.
void BM_ArrayAppendDoubles(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        KAM_Array<double> a;
        for (int i = 0; i < n; ++i) a.Append(i * 0.5);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrayAppendDoubles)->Range(16, 4096);

// The same with the capacity reserved up front, as the kernel does where it knows the count.
void BM_ArrayAppendReserved(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        KAM_Array<double> a(n);
        for (int i = 0; i < n; ++i) a.Append(i * 0.5);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrayAppendReserved)->Range(16, 4096);

// Object arrays construct their whole capacity and copy-assign on growth.
void BM_ObjectArrayAppendTexts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const KAM_String text("KAM_ProgressInfoEvent");
    for (auto _ : state) {
        KAM_ObjectArray<KAM_String> a;
        for (int i = 0; i < n; ++i) a.Append(text);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ObjectArrayAppendTexts)->Range(16, 1024);

}  // namespace
