// Benchmarks of KAM_WString formatting: analysis labels and adaptive decimals.
#include <benchmark/benchmark.h>

#include "core/wstring.h"

namespace {

// A label as the analysis displays make it.
void BM_WStringFormatLabel(benchmark::State& state) {
    KAM_WString label;
    int i = 0;
    for (auto _ : state) {
        label.Format(L"%s %d: %.4f (%S)", L"Curvature", ++i, 0.0125, "mm");
        benchmark::DoNotOptimize(label.GetBuffer());
    }
}
BENCHMARK(BM_WStringFormatLabel);

void BM_WStringAdaptiveDecimals(benchmark::State& state) {
    double x = 0.00001234;
    for (auto _ : state) {
        KAM_WString label(L"Min ", x, 4, 6);
        benchmark::DoNotOptimize(label.GetBuffer());
    }
}
BENCHMARK(BM_WStringAdaptiveDecimals);

}  // namespace
