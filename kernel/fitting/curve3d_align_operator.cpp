// KAM_Curve3dAlignOperator: preparation of the working curve and the calls of the end alignment steps.
#include "kernel/fitting/curve3d_align_operator.h"

#include <algorithm>

#include "kernel/fitting/curve_end_alignment.h"
#include "kernel/nurbs/nurbs_curve3d.h"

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
    m_result = work;
    return true;
}
