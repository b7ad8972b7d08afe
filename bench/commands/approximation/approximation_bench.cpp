// What the approximation steps compute, without the host: the Curve Approximation step on a chain
// of fifty cubic spans (defaults: degrees 1 to 3, deviation 0.1), and one Surface Approximation
// fit at degrees (3, 3) of a wavy quartic patch.
#include <benchmark/benchmark.h>

#include <cmath>

#include "commands/approximation/curve_approximation_operator.h"
#include "commands/approximation/surface_approximation_operator.h"
#include "document/wrappers/feature_converter.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

void InstallConverter() {
    static const bool done = [] {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        return true;
    }();
    (void)done;
}

KAM_NurbsCurve3d_ptr Chain(int spans) {
    const int count = spans + 3;
    KAM_KnotVector k;
    k.SetDegree(3);
    k.SetCount(count);
    (void)k.Allocate();
    (void)k.SetUniformKnots(KAM_Interval(0.0, double(spans)));
    KAM_Array<KAM_Point3d> points;
    for (int i = 0; i < count; ++i) points.Append(KAM_Point3d(i, 2 * std::sin(0.7 * i), std::cos(0.3 * i)));
    return KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(k, &points, nullptr));
}

template <class Operator>
void AddInput(Operator& op, const char* key, const KAM_Geometry_ptr& geometry) {
    KAM_ParameterBase_ptr p;
    if (op.GetParameterList()->FindParameter(key, p, true))
        (void)KAM_ObjListParameter_ptr(p)->AddObject(CreateFeatureFromGeometry(geometry), false);
}

void BM_CurveApproximationChain(benchmark::State& state) {
    InstallConverter();
    auto op = KAM_CurveApproximationOperator_ptr::Adopt(new KAM_CurveApproximationOperator);
    op->DefineParameters();
    AddInput(*op, "CurveSelection", KAM_Geometry_ptr(Chain(static_cast<int>(state.range(0)))));
    for (auto _ : state) benchmark::DoNotOptimize(op->Execute(0));
}
BENCHMARK(BM_CurveApproximationChain)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SurfaceApproximation33(benchmark::State& state) {
    InstallConverter();
    auto s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(4, 4, 5, 5, false));
    for (int d = 0; d < 2; ++d) {
        const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        (void)s->Knots(d).SetKnots(k, 8);
    }
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            (void)s->SetCV(i, j, KAM_Point3d(2.5 * i, 2.5 * j, 4 * std::sin(1.5 * i) * std::cos(1.25 * j)));
    auto op = KAM_SurfaceApproximationOperator_ptr::Adopt(new KAM_SurfaceApproximationOperator);
    op->DefineParameters();
    AddInput(*op, "SrfApproxCurveSelection", KAM_Geometry_ptr(s));
    for (auto _ : state) benchmark::DoNotOptimize(op->Execute(0));
}
BENCHMARK(BM_SurfaceApproximation33)->Unit(benchmark::kMillisecond);

}  // namespace
