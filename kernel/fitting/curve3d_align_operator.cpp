// KAM_Curve3dAlignOperator: preparation of the working curve and the calls of the end alignment steps.
#include "kernel/fitting/curve3d_align_operator.h"

#include <algorithm>
#include <cmath>

#include "kernel/fitting/curve_end_alignment.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// The rows are solved exactly: anything beyond rounding is a miss.
constexpr double kMeasureTolerance = 1e-9;

// Whether the k-th unit-speed derivatives a and b agree, relative to the larger of them and to the
// largest term of their conversion from the curve's own parameter (|d_j| / |d1|^j), at least 1.
bool Agree(const KAM_Point3d& a, const KAM_Point3d& b, double scale) {
    const double allowed = kMeasureTolerance * std::max({scale, a.Length(), b.Length()});
    return (a - b).Length() <= allowed;
}

// The end record of the result (parameter growing into the curve or not, either way) against the
// end's target record up to `order`: position relative to `size`, then the derivatives by arc length.
bool EndMeetsRecord(KAM_CurveDerivatives own, KAM_CurveDerivatives target, int order, double size) {
    if (own.order < order || target.order < order) return false;
    if (!((own.point - target.point).Length() <= kMeasureTolerance * size)) return false;
    if (order < 1) return true;
    const KAM_Point3d raw[4] = {own.d1, own.d2, own.d3, own.d4};
    const double speed = own.d1.Length();
    if (!(speed > 0.0)) return false;
    // Targets may run either way along the curve.
    if (DotProduct3d(own.d1, target.d1) < 0.0) target.Reverse();
    own.ToArcLength();
    target.ToArcLength();
    const KAM_Point3d a[4] = {own.d1, own.d2, own.d3, own.d4}, b[4] = {target.d1, target.d2, target.d3, target.d4};
    double scale = 1.0;
    for (int k = 1; k <= order; ++k) {
        scale = std::max(scale, raw[k - 1].Length() / std::pow(speed, k));
        if (!Agree(a[k - 1], b[k - 1], scale)) return false;
    }
    return true;
}

// The end against its mirror image in the plane: on the plane, and the k-th derivative by arc length
// equal to (-1)^k times its reflection (odd orders along the normal, even ones in the plane).
bool EndMeetsPlane(KAM_CurveDerivatives own, const KAM_Plane& plane, int order, double size) {
    if (own.order < order) return false;
    const double d = plane.DistanceTo(own.point);
    if (!(std::fabs(d) <= kMeasureTolerance * size)) return false;
    if (order < 1) return true;
    const KAM_Point3d raw[4] = {own.d1, own.d2, own.d3, own.d4};
    const double speed = own.d1.Length();
    if (!(speed > 0.0)) return false;
    own.ToArcLength();
    const KAM_Point3d a[4] = {own.d1, own.d2, own.d3, own.d4};
    const KAM_Point3d& n = plane.zAxis;
    double scale = 1.0;
    for (int k = 1; k <= order; ++k) {
        scale = std::max(scale, raw[k - 1].Length() / std::pow(speed, k));
        const KAM_Point3d reflected = a[k - 1] - (2.0 * DotProduct3d(a[k - 1], n)) * n;
        if (!Agree(a[k - 1], k % 2 == 1 ? -1.0 * reflected : reflected, scale)) return false;
    }
    return true;
}

}  // namespace

KAM_Curve3dAlignOperator::KAM_Curve3dAlignOperator() = default;
KAM_Curve3dAlignOperator::~KAM_Curve3dAlignOperator() = default;

void KAM_Curve3dAlignOperator::SetTargetPlane(int end, const KAM_Plane& plane) {
    if (end != 0 && end != 1) return;
    m_targetPlanes[end] = std::make_unique<KAM_Plane>(plane);
    m_targetDerivatives[end].order = -1;
}

bool KAM_Curve3dAlignOperator::Align() {
    m_result.Reset();
    const KAM_NurbsCurve3d* input = KAM_KindCast<KAM_NurbsCurve3d>(m_curve);
    if (!input || !input->IsValid()) return false;
    for (int c : m_continuity)
        if (c < -1 || c > 4) return false;
    KAM_NurbsCurve3d_ptr work = CopyNurbsCurve3d(*input);
    KAM_CurveDerivatives targets[2] = {m_targetDerivatives[0], m_targetDerivatives[1]};
    const KAM_Plane* planes[2] = {m_targetPlanes[0].get(), m_targetPlanes[1].get()};
    const KAM_Interval domain = work->Domain();
    int c[2] = {m_continuity[0], m_continuity[1]};
    int maxOrder = -1;
    for (int i = 0; i < 2; ++i) {
        if (planes[i]) {
            maxOrder = std::max(maxOrder, c[i]);
        } else {
            // With a spread, an end asked to keep a continuity but given no target holds its own state.
            if (c[i] >= 0 && targets[i].order < 0 && m_blendFactor != 0.0)
                targets[i] = work->DerivativesAt(i == 0 ? domain.Min() : domain.Max(), c[i], 0);
            if (targets[i].order < 0) continue;
            if (c[i] < targets[i].order)
                targets[i].order = std::min(c[i], 4);
            else
                c[i] = targets[i].order;
            maxOrder = std::max(maxOrder, c[i]);
        }
        if (c[i] >= 0 && !work->Engine().Knots().IsClamped(i)) (void)work->Engine().ClampEnd(i);  // checked below
        if (c[i] >= 0 && !work->Engine().Knots().IsClamped(i)) return false;
    }
    if (m_adaptDegree) {
        const bool constrained = c[0] >= 0 || c[1] >= 0;
        const int need = std::max(c[0], c[1]) + (m_blendFactor != 0.0 && constrained ? 1 : 0);
        const int degree = work->Degree();
        const int raise = std::max({c[0] + c[1] + 2 - work->Count(), need - degree, 0});
        if (raise > 0 && !work->Engine().IncreaseDegree(degree + raise)) return false;
    }
    KAM_Array<double> weights;
    work->Engine().GetWeights(weights);
    KAM_ObjectArray<KAM_Point3d> points(work->Count());
    for (int i = 0; i < work->Count(); ++i) {
        KAM_Point3d p;
        if (!work->GetCV(i, p)) return false;
        points.Append(p);
    }
    const KAM_KnotVector& knots = work->Engine().Knots();
    // A plane end takes part only up to its own continuity.
    auto planesUpTo = [&](int order, const KAM_Plane* out[2]) {
        for (int i = 0; i < 2; ++i) out[i] = planes[i] && c[i] >= order ? planes[i] : nullptr;
    };
    const KAM_Plane* stepPlanes[2];
    bool ok = true;
    if (ok && maxOrder >= 0) {
        planesUpTo(0, stepPlanes);
        ok = AlignCurveEndOrder0(points, knots, targets, stepPlanes, m_blendFactor);
    }
    if (ok && maxOrder >= 1) {
        planesUpTo(1, stepPlanes);
        ok = AlignCurveEndOrder1(points, knots, targets, stepPlanes, m_blendFactor, m_scaleFactors[0]);
    }
    if (ok && maxOrder >= 2) {
        planesUpTo(2, stepPlanes);
        ok = AlignCurveEndOrder2(points, weights, knots, targets, stepPlanes, m_blendFactor, m_scaleFactors[1]);
    }
    if (ok && maxOrder >= 3) {
        planesUpTo(3, stepPlanes);
        ok = AlignCurveEndOrder3(points, weights, knots, targets, stepPlanes, m_blendFactor, m_scaleFactors[2]);
    }
    if (ok && maxOrder >= 4) {
        planesUpTo(4, stepPlanes);
        ok = AlignCurveEndOrder4(points, weights, knots, targets, stepPlanes, m_blendFactor, m_scaleFactors[3]);
    }
    if (!ok || points.GetCount() != work->Count()) return false;
    for (int i = 0; i < work->Count(); ++i)
        if (!work->SetCV(i, points[i])) return false;
    // A constrained end that misses its target (too few control points for both ends' rows, say) is
    // no alignment. Free ends, and ends that hold no target, are not measured.
    double size = 1.0;
    for (int i = 0; i < points.GetCount(); ++i)
        size = std::max({size, std::fabs(points[i].x), std::fabs(points[i].y), std::fabs(points[i].z)});
    for (int i = 0; i < 2; ++i) {
        if (c[i] < 0 || (!planes[i] && targets[i].order < 0)) continue;
        const KAM_CurveDerivatives own = work->DerivativesAt(i == 0 ? domain.Min() : domain.Max(), c[i], 0);
        const bool met =
            planes[i] ? EndMeetsPlane(own, *planes[i], c[i], size) : EndMeetsRecord(own, targets[i], c[i], size);
        if (!met) return false;
    }
    m_result = work;
    return true;
}
