// KAM_Curve2d: the interface of parameter-plane curves; their tessellation and straight stretches.
#pragma once

#include "core/array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/curve_derivatives2d.h"

class KAM_NurbsCurve2d;
class KAM_PolylineCurve2d;
struct KAM_TessellationSettings;
KAM_DECLARE_PTR(KAM_NurbsCurve2d);

// The interface of curves in a surface's parameter plane. A kind supplies Domain, SetDomain,
// Evaluate, Reverse, Trim and ToNurbsCurve; the evaluation conveniences are shared, built on
// Evaluate. Side flag: 1 takes the limit from above, any other value from below.
// Evaluate writes n + 1 vectors of two doubles: the point, then the derivatives 1 to n.
class KAM_Curve2d : public KAM_Geometry2d {
    KAM_DECLARE_KIND(KAM_Curve2d, "KAM_Geometry2d", "KAM_Geometry", "KAM_Serializable")
public:
    // Queries
    // The ends lie within the tolerance; false when an end cannot be evaluated.
    virtual bool IsClosed(double tolerance) const;
    virtual bool IsPeriodic() const { return false; }
    virtual bool IsLinear(double distanceTolerance, double angleTolerance) const;
    virtual KAM_Interval Domain() const = 0;
    [[nodiscard]] virtual bool SetDomain(const KAM_Interval& domain) = 0;

    // Evaluation: false, with every output the unset point, when the evaluation fails.
    [[nodiscard]] virtual bool EvPoint(double t, KAM_Point2d& point, int side) const;
    virtual bool Ev1Der(double t, KAM_Point2d& point, KAM_Point2d& d1, int side) const;
    [[nodiscard]] virtual bool Ev2Der(double t, KAM_Point2d& point, KAM_Point2d& d1, KAM_Point2d& d2, int side) const;
    // The unset point on failure.
    virtual KAM_Point2d PointAt(double t, int side) const;
    // The smaller domain end from above, the larger from below.
    virtual KAM_Point2d PointAtStart() const;
    virtual KAM_Point2d PointAtEnd() const;
    // On failure the invalid record's values: (1, 0) for both, (0, 0) for the second derivative.
    virtual KAM_Point2d DerivativeAt(double t, int side) const;
    virtual KAM_Point2d TangentAt(double t, int side) const;  // unset for a vanishing derivative
    virtual KAM_Point2d SecondDerivativeAt(double t, int side) const;
    // The unset point, and the unset value, when the evaluation fails.
    virtual KAM_Point2d CurvatureVectorAt(double t, int side) const;
    virtual double CurvatureAt(double t, int side) const;
    // The record of order min(n, 4) with a zero cached tangent; the invalid record for n < 0 or a
    // failed evaluation.
    virtual KAM_CurveDerivatives2d DerivativesAt(double t, int n, int side) const;
    // Writes the point and derivatives 1 to n into values (2 (n + 1) doubles); false on failure.
    [[nodiscard]] virtual bool Evaluate(double t, double* values, int n, int side) const = 0;

    // Edits
    [[nodiscard]] virtual bool Reverse() = 0;
    virtual bool Trim(const KAM_Interval& domain, double tolerance) = 0;
    // The curve as a new NURBS curve; empty when it cannot be converted.
    virtual KAM_NurbsCurve2d_ptr ToNurbsCurve() const = 0;
};
KAM_DECLARE_PTR(KAM_Curve2d);

// A polyline curve through samples of the curve: n equal parameter steps (samples closer than the
// minimum length to the last kept one are skipped, the domain end always ends it), then segments
// refined by the maximum length, chord and angle criteria. False for n < 1, an invalid curve or a
// failed sample, with the vertices appended so far.
[[nodiscard]] bool TessellateCurve2d(const KAM_Curve2d& curve, const KAM_TessellationSettings& settings,
                                     KAM_PolylineCurve2d& out);
// Inserts k samples into segment i when it fails a criterion; tangents holds one unit tangent per
// vertex when the angle criterion is on. True when points were inserted.
[[nodiscard]] bool RefineTessellationSegment2d(const KAM_Curve2d& curve, int i,
                                               const KAM_TessellationSettings& settings, KAM_PolylineCurve2d& out,
                                               KAM_Array<KAM_Point2d>& tangents);
// The parameter length over which a NURBS plane curve stays straight from t on (backward: down to
// t), span by span of its Bezier form, joints included when the tangent keeps its direction. The
// interval receives the straight piece; 0 with the interval unset when the curve is invalid or not
// NURBS, or t lies within 2^-23 of a knot without being one.
double LinearStretch2d(const KAM_Curve2d& curve, KAM_Interval& interval, bool backward, double t,
                       double distanceTolerance, double angleTolerance);
