// KAM_Curve3dAlignOperator: aligns both ends of a NURBS space curve to target derivatives or planes.
#pragma once

#include <memory>

#include "core/base_unknown.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/base/plane.h"

// Deforms a copy of a NURBS space curve so that its start and end meet their targets with position,
// tangent, curvature and the third and fourth derivatives (continuity 0 to 4). A target is a
// derivative record or a symmetry plane. The copy is clamped at the constrained ends and, when asked,
// raised in degree; the curve alignment steps then move the end control points and, with a blend
// factor, spread the change over the curve. Fields are written directly before Align.
class KAM_Curve3dAlignOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Curve3dAlignOperator)
public:
    KAM_Curve3dAlignOperator();
    ~KAM_Curve3dAlignOperator() override;

    // Stores a copy of the plane as the end's target (0 start, 1 end) and clears the end's record,
    // so that a plane and a record never meet on one end. Another end changes nothing.
    void SetTargetPlane(int end, const KAM_Plane& plane);
    // Aligns a copy of m_curve, which stays as it is, and so do the targets. True with m_result set
    // to the aligned curve; false, with m_result empty, when m_curve holds no NURBS curve, a
    // continuity lies outside -1..4, a target cannot be met (a degenerate first derivative, a value
    // that is not finite), or a step fails (a blend factor on a curve whose ends are not both clamped).
    [[nodiscard]] bool Align();
    // New reference; empty when there is none.
    KAM_Curve3d_ptr ResultCurve() const { return m_result; }

    // Fields
    KAM_Curve3d_ptr m_curve;                      // must hold a KAM_NurbsCurve3d
    KAM_CurveDerivatives m_targetDerivatives[2];  // start, end; order -1: no target
    std::unique_ptr<KAM_Plane> m_targetPlanes[2];
    int m_continuity[2] = {-1, -1};  // -1 free, 0 .. 4
    // 0: only the end control points move. Otherwise the change is spread over the curve by this
    // factor, and an end with a continuity but no target is held as it is.
    double m_blendFactor = 0.0;
    // Per order 1 .. 4 (index order - 1), start and end: the length factors of the end derivatives,
    // 0 keeping the natural length.
    double m_scaleFactors[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    bool m_adaptDegree = false;  // raise the degree until both end constraints fit
    KAM_Curve3d_ptr m_result;
};
KAM_DECLARE_PTR(KAM_Curve3dAlignOperator);
