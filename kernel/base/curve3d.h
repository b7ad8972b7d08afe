// KAM_Curve3d: the interface of every space curve and its shared behaviour.
#pragma once

#include "core/array.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/base/geometry.h"
#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"

struct KAM_TessellationSettings;
class KAM_PolylineCurve3d;
class KAM_NurbsCurve3d;
class KAM_KnotVector;

// The interface of every space curve. A kind supplies Domain, SetDomain, Evaluate, Reverse and Trim;
// everything else here is shared behaviour built on them, which a kind may replace.
//
// Side flag of every evaluation: 0 from below (at a knot, the piece that ends there), 1 from above
// (the piece that starts there). The shared code evaluates a domain's start with 1 and its end with 0.
// Evaluate writes n + 1 vectors of three doubles: the point, then the derivatives 1 to n.
class KAM_Curve3d : public KAM_Geometry3d {
    KAM_DECLARE_KIND(KAM_Curve3d, "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Queries
    // The ends lie within the tolerance (its absolute value); false when an end cannot be evaluated.
    virtual bool IsClosed(double tolerance) const;
    virtual bool IsPeriodic() const { return false; }
    virtual bool IsLinear(double distanceTolerance, double angleTolerance) const;
    virtual KAM_Interval Domain() const = 0;
    [[nodiscard]] virtual bool SetDomain(const KAM_Interval& domain) = 0;

    // Evaluation: false, with every output the unset point, when the evaluation fails.
    [[nodiscard]] virtual bool EvPoint(double t, KAM_Point3d& point, int side) const;
    virtual bool Ev1Der(double t, KAM_Point3d& point, KAM_Point3d& d1, int side) const;
    [[nodiscard]] virtual bool Ev2Der(double t, KAM_Point3d& point, KAM_Point3d& d1, KAM_Point3d& d2, int side) const;
    // The unset point on failure.
    virtual KAM_Point3d PointAt(double t, int side) const;
    virtual KAM_Point3d PointAtStart() const;
    virtual KAM_Point3d PointAtEnd() const;
    // On failure the default derivative record's values: (1, 0, 0), (1, 0, 0) and (0, 0, 0).
    virtual KAM_Point3d DerivativeAt(double t, int side) const;
    virtual KAM_Point3d TangentAt(double t, int side) const;  // unset for a vanishing derivative
    virtual KAM_Point3d SecondDerivativeAt(double t, int side) const;
    // The unset point, and the unset value, when the evaluation fails.
    virtual KAM_Point3d CurvatureVectorAt(double t, int side) const;
    virtual double CurvatureAt(double t, int side) const;
    // The record of order min(n, 4); the default record (order -1) for n < 0 or a failed evaluation.
    virtual KAM_CurveDerivatives DerivativesAt(double t, int n, int side) const;
    // Writes the point and derivatives 1 to n into values (3 (n + 1) doubles); false on failure.
    [[nodiscard]] virtual bool Evaluate(double t, double* values, int n, int side) const = 0;

    // Edits
    [[nodiscard]] virtual bool Reverse() = 0;
    virtual bool Trim(const KAM_Interval& domain, double tolerance) = 0;
    // Trims first to [a, t] and second to [t, b]; this curve is not changed. The caller hands in two
    // separate copies of it. False, without trimming, unless a < t < b with all three set, or when a
    // copy is missing or both are one object.
    [[nodiscard]] virtual bool Split(double t, KAM_Curve3d* first, KAM_Curve3d* second, double tolerance) const;

    // Tessellation into a polyline curve within the settings' limits.
    [[nodiscard]] virtual bool Tessellate(const KAM_TessellationSettings& settings, KAM_PolylineCurve3d& out,
                                          const KAM_Interval* subDomain) const;
    // Refines segment j of out in place; tangents holds one unit tangent per vertex of out.
    [[nodiscard]] virtual bool RefineTessellationSegment(int j, const KAM_TessellationSettings& settings,
                                                         KAM_PolylineCurve3d& out,
                                                         KAM_Array<KAM_Point3d>& tangents) const;

    // What the lower layers ask of a kind they do not know; each kind answers for itself.
    // The smooth span around t, between the nearest discontinuities (the stretch above t at one);
    // the whole domain for kinds smooth throughout.
    virtual void SpanAtParameter(double t, KAM_Interval& window) const;
    // Sample parameters over the interval (the domain when null): at least `minimum` values, perSpan
    // per span, at most `maximum` (0 for no limit). Kinds without spans divide the interval evenly.
    virtual void GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum, int perSpan,
                                     int maximum) const;
    // Whether a kind above the NURBS layer holds an exact NURBS form (a strip with one), and that
    // curve; false and empty for the others, NURBS curves included, which the NURBS layer converts
    // itself.
    virtual bool HasNurbsForm() const { return false; }
    virtual KAM_Ptr<KAM_NurbsCurve3d> GetNurbsCurve() const;
    // The knots that say where a kind that is not itself NURBS may break (a strip's knot vector);
    // false, out untouched, for kinds that give none.
    virtual bool BreakKnots(KAM_KnotVector& out) const;
};
KAM_DECLARE_PTR(KAM_Curve3d);
