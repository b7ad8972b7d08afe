// KAM_Curve2dApproxOperator: least-squares fit of a plane curve on a given knot vector.
#pragma once

#include "core/base_unknown.h"
#include "kernel/base/interval.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/knot_vector.h"

// Fits a non-rational plane NURBS curve on a given knot vector to a plane curve by least squares,
// piece by piece between the knot vector's C0 break points. The samples are taken at the knot
// vector's fit parameters, or redistributed by arc length or curvature-weighted arc length. The
// operator has no tolerance of its own: its user chooses and refines the knot vector. Fields are
// written directly between runs.
class KAM_Curve2dApproxOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Curve2dApproxOperator)
public:
    // Sampling modes
    static constexpr int kSampleByParameter = 0;
    static constexpr int kSampleByArcLength = 1;
    static constexpr int kSampleByCurvatureWeightedLength = 2;

    KAM_Curve2dApproxOperator();

    // Holds a new reference to the curve.
    void SetCurve(const KAM_Curve2d_ptr& curve);
    // The interval field when both ends are set, else the input's domain (unset without input).
    KAM_Interval EffectiveInterval() const;
    // True when the operator holds a result afterwards. A run that fails (no input, a knot vector
    // without spans, an interval the input cannot be evaluated over, a failed fit) or whose result
    // would be two coincident control points keeps the earlier result.
    [[nodiscard]] bool Approximate();
    // New reference; empty when there is none.
    KAM_Curve2d_ptr ResultCurve() const { return m_result; }

    // Fields
    KAM_Curve2d_ptr m_input;
    KAM_Interval m_interval;  // unset: the input's domain
    // Knots of the result, mapped onto the working interval for each run.
    KAM_KnotVector m_knots;
    // The input is closed with parallel end tangents: a single piece gets the knots' seam
    // continuity.
    bool m_closed = false;
    int m_samplingMode = kSampleByParameter;
    // Bending, jerk and harmonic fairing weights of the fit.
    double m_fairingWeights[3] = {0.0, 0.0, 0.0};
    // Where the input's knot vector is the working one, joints where the input is tangent
    // continuous get collinear legs again.
    bool m_jointTangents = false;
    // When neither is set, a closed input's result gets one averaged end point.
    bool m_closureOffAtStart = false;
    bool m_closureOffAtEnd = false;
    // Impose the input's tangent direction at the start of the first piece and the end of the last.
    bool m_startTangent = false;
    bool m_endTangent = false;
    // Read by the user: whether to measure the result afterwards.
    bool m_measureDeviation = false;
    KAM_Curve2d_ptr m_result;
};
KAM_DECLARE_PTR(KAM_Curve2dApproxOperator);
