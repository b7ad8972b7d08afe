// What a Curve Matching step computes, without the host, on a 10-span cubic matched to a 10-span
// cubic reference: the target record at the meeting point, the alignment of the matched end at the
// continuity asked, and in average mode the second pass on the reference and the join of the two.
// The drag step first finds the meeting point on the reference nearest the dragged tool base.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/base/curve_derivatives.h"
#include "kernel/fitting/curve3d_align_operator.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"

namespace {

KAM_NurbsCurve3d_ptr Wavy(int spans, double x0, double x1, double phase) {
    const int count = spans + 3;
    KAM_KnotVector K;
    K.SetDegree(3);
    K.SetCount(count);
    (void)K.Allocate();
    (void)K.SetUniformKnots(KAM_Interval(0.0, 1.0));
    KAM_Array<KAM_Point3d> points;
    for (int i = 0; i < count; ++i) {
        const double f = double(i) / (count - 1);
        points.Append(KAM_Point3d(x0 + (x1 - x0) * f, std::sin(5 * f + phase), 0.3 * std::cos(3 * f + phase)));
    }
    return KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(K, &points, nullptr));
}

struct Fixture {
    KAM_NurbsCurve3d_ptr curve = Wavy(10, -10, -0.5, 0.0);
    KAM_NurbsCurve3d_ptr reference = Wavy(10, 10, 0.5, 1.0);
};

// One step: the matched end 1 of the curve meets the reference at t; in average mode both move to
// the record midway and are joined.
bool Step(const Fixture& f, double t, int continuity, bool average) {
    KAM_CurveDerivatives target = f.reference->DerivativesAt(t, 4, 0);
    const KAM_Interval domain = f.curve->Domain();
    if (average) {
        KAM_CurveDerivatives own = f.curve->DerivativesAt(domain.t1, 4, 0);
        if (DotProduct3d(own.d1, target.d1) < 0) {
            own.d1 = -1.0 * own.d1;
            own.d3 = -1.0 * own.d3;
        }
        target = AverageCurveDerivatives(target, own, 1);
    }
    KAM_Curve3dAlignOperator align;
    align.m_curve = f.curve;
    align.m_adaptDegree = true;
    align.m_continuity[1] = continuity;
    align.m_scaleFactors[0][1] = 1.0;
    align.m_targetDerivatives[1] = target;
    if (!align.Align()) return false;
    if (!average) return true;
    const KAM_Curve3d_ptr matched = align.ResultCurve();
    align.m_curve = f.reference;
    align.m_targetDerivatives[1] = target;
    align.m_scaleFactors[0][1] = -1.0;
    if (!align.Align()) return false;
    KAM_CurveConnectOperator connect;
    connect.m_chainAngleTolerance = 3.141592653589793;
    connect.m_inputCurves.Append(align.ResultCurve());
    connect.m_inputCurves.Append(matched);
    return connect.Connect();
}

void BM_CurveMatchingStep(benchmark::State& state) {
    const Fixture f;
    const int continuity = static_cast<int>(state.range(0));
    int made = 0;
    for (auto _ : state) made += Step(f, f.reference->Domain().t1, continuity, false) ? 1 : 0;
    if (made == 0) state.SkipWithError("no step succeeded");
}
BENCHMARK(BM_CurveMatchingStep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_CurveMatchingAverageAndJoin(benchmark::State& state) {
    const Fixture f;
    const int continuity = static_cast<int>(state.range(0));
    int made = 0;
    for (auto _ : state) made += Step(f, f.reference->Domain().t1, continuity, true) ? 1 : 0;
    if (made == 0) state.SkipWithError("no step succeeded");
}
BENCHMARK(BM_CurveMatchingAverageAndJoin)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The end-tool drag: the meeting point nearest the dragged base, then the step there.
void BM_CurveMatchingDragStep(benchmark::State& state) {
    const Fixture f;
    const int continuity = static_cast<int>(state.range(0));
    const KAM_Point3d base = f.reference->PointAt(0.37, 0) + KAM_Point3d(0.01, 0.02, 0);
    int made = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double t = 0;
        ClosestPointOnCurve(base, *f.reference, q, &t, nullptr);
        made += Step(f, t, continuity, false) ? 1 : 0;
    }
    if (made == 0) state.SkipWithError("no step succeeded");
}
BENCHMARK(BM_CurveMatchingDragStep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
