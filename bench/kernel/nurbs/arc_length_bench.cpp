// Benchmarks of curve length and arc-length parameters on a 100-span cubic, counting evaluations.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// A cubic NURBS curve that counts the speed evaluations made on it.
class CountingCurve : public KAM_NurbsCurve3d {
public:
    using KAM_NurbsCurve3d::KAM_NurbsCurve3d;
    KAM_Point3d DerivativeAt(double t, int side) const override {
        ++m_evaluations;
        return KAM_NurbsCurve3d::DerivativeAt(t, side);
    }
    mutable long long m_evaluations = 0;
};

// A wavy space curve of 100 uniform cubic spans.
KAM_Ptr<CountingCurve> WavyCubic(int spans) {
    const int count = spans + 3;
    KAM_Ptr<CountingCurve> c = KAM_Ptr<CountingCurve>::Adopt(new CountingCurve(3, count, false));
    for (int i = 0; i < count + 2; ++i)
        // Fixture data the benchmark builds itself.
        (void)c->Engine().Knots().SetKnot(i, std::clamp(double(i - 2), 0.0, double(spans)));
    for (int i = 0; i < count; ++i)
        // Fixture data the benchmark builds itself.
        (void)c->SetCV(i, KAM_Point3d(i, std::sin(0.7 * i) * 2.0, std::cos(1.3 * i)));
    return c;
}

void BM_ArcLengthCubic100Spans(benchmark::State& state) {
    KAM_Ptr<CountingCurve> curve = WavyCubic(100);
    const KAM_Curve3d_ptr asCurve(curve.Get());
    double length = 0.0;
    for (auto _ : state) {
        length = CurveLength3d(asCurve);
        benchmark::DoNotOptimize(length);
    }
    // Speeds of NURBS curves come from the span polynomials, not through DerivativeAt.
    state.counters["general_speed_evaluations_per_call"] =
        benchmark::Counter(double(curve->m_evaluations) / double(state.iterations()));
    state.counters["length"] = length;
}
BENCHMARK(BM_ArcLengthCubic100Spans);

void BM_ArcLengthParametersCubic100Spans(benchmark::State& state) {
    KAM_Ptr<CountingCurve> curve = WavyCubic(100);
    const KAM_Curve3d_ptr asCurve(curve.Get());
    KAM_Array<double> fractions, parameters;
    for (int i = 1; i < 100; ++i) fractions.Append(i / 100.0);
    const double tolerance = 1e-10 * CurveLength3d(asCurve);
    curve->m_evaluations = 0;
    for (auto _ : state) {
        // Timed for its outputs, which the loop consumes.
        (void)ArcLengthParameters3d(KAM_ARC_LENGTH, asCurve, fractions, parameters, nullptr, tolerance);
        benchmark::DoNotOptimize(parameters.GetData());
    }
    state.counters["speed_evaluations_per_call"] =
        benchmark::Counter(double(curve->m_evaluations) / double(state.iterations()));
}
BENCHMARK(BM_ArcLengthParametersCubic100Spans);

}  // namespace
