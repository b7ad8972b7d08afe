// KAM_Surface: the interface of every parametric surface and its shared behaviour.
#pragma once

#include "core/array_holder.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/geometry.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface_derivatives.h"

class KAM_NurbsCurve3d;
class KAM_KnotVector;

// The interface of every parametric surface. A kind supplies its domains, Evaluate, the edits and
// IsoCurve; the evaluators, the normal, derivative records and boundary curves are shared here.
//
// Directions: 0 is u, 1 is v. Every evaluation takes one side flag per direction (0 from below, 1
// from above), passed to the kind unchanged. Evaluate of order n writes (n + 1)(n + 2) / 2 vectors
// of three doubles by total order k, and within one order by increasing power of v: the partial with
// j derivatives in v and k - j in u is vector j + k (k + 1) / 2 (S, Su, Sv, Suu, Suv, Svv, ...).
// Boundary sides: 0 at t0 of the v domain, 1 at t1 of the u domain, 2 at t1 of v, 3 at t0 of u, -1 none.
class KAM_Surface : public KAM_Geometry3d {
    KAM_DECLARE_KIND(KAM_Surface, "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Domains
    virtual bool IsClosed(int direction, double tolerance) const = 0;
    virtual bool IsPeriodic(int direction) const = 0;
    virtual KAM_Interval Domain(int direction) const = 0;
    // (u lower, v lower) and (u upper, v upper), whatever the order of the stored ends.
    virtual void ParameterBox(KAM_Point2d& lower, KAM_Point2d& upper) const;
    [[nodiscard]] virtual bool SetDomain(int direction, const KAM_Interval& domain) = 0;

    // Evaluation: false, with every output the unset point, when the evaluation fails.
    [[nodiscard]] virtual bool EvPoint(double u, double v, KAM_Point3d& s, int sideU, int sideV) const;
    virtual bool Ev1Der(double u, double v, KAM_Point3d& s, KAM_Point3d& su, KAM_Point3d& sv, int sideU,
                        int sideV) const;
    [[nodiscard]] virtual bool Ev2Der(double u, double v, KAM_Point3d& s, KAM_Point3d& su, KAM_Point3d& sv,
                                      KAM_Point3d& suu, KAM_Point3d& suv, KAM_Point3d& svv, int sideU, int sideV) const;
    // The unset point on failure.
    virtual KAM_Point3d PointAt(double u, double v, int sideU, int sideV) const;
    // Unit Su x Sv; the zero vector where that vanishes. Meant for parameters that evaluate.
    virtual KAM_Point3d NormalAt(double u, double v, int sideU, int sideV) const;
    // The record of order min(n, 4) from an evaluation of order n; the default record (order -1)
    // for n < 0 or a failed evaluation.
    virtual KAM_SurfaceDerivatives DerivativesAt(double u, double v, int n, int sideU, int sideV) const;
    [[nodiscard]] virtual bool Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const = 0;

    // Edits
    [[nodiscard]] virtual bool Reverse(int direction) = 0;
    virtual bool Trim(int direction, const KAM_Interval& domain, double tolerance) = 0;
    [[nodiscard]] virtual bool Transpose() = 0;

    // Curves. IsoCurve (d, w): the curve on which the parameter of direction d is w; it runs along
    // the other direction. A side outside 0 .. 3 other than -1 acts as side 2.
    [[nodiscard]] virtual bool BoundaryCurve(int side, KAM_Curve3d_ptr& out) const;
    virtual bool IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const = 0;
    // The NURBS forms are the NURBS layer's (kernel/nurbs/surface_nurbs_curves.cpp): a NURBS surface
    // gives its own, other kinds their iso curve converted. False, out untouched, when the iso curve
    // fails, its kind has no NURBS form or its conversion gives no curve.
    [[nodiscard]] bool BoundaryCurveAsNurbs(int side, KAM_Ptr<KAM_NurbsCurve3d>& out) const;
    bool IsoCurveAsNurbs(int direction, double parameter, KAM_Ptr<KAM_NurbsCurve3d>& out) const;

    // Comparison: whether two surfaces of one kind describe the same surface, by that kind's own
    // comparison with the tolerance. Surfaces of different kinds, and kinds without a comparison of
    // their own, are never the same.
    virtual bool IsSameSurface(const KAM_Surface& other, double tolerance) const;

    // What the lower layers ask of a kind they do not know; each kind answers for itself.
    // The curve whose parameter runs along direction d and whose spans are the surface's there (a
    // swept surface's profile, a sum surface's curves); null where no single curve carries it.
    virtual const KAM_Curve3d* CarrierCurve(int direction) const;
    // box[0] is the u interval, box[1] the v interval around (u, v) between the nearest creases;
    // by default each carrier curve's span, the whole domain elsewhere.
    virtual void SpanAtParameter(double u, double v, KAM_Interval box[2]) const;
    // Sample parameters of one direction over the interval (the domain when null), with the limits
    // of KAM_Curve3d::GetSampleParameters; by default the carrier curve's, else an even division.
    virtual void GetSampleParameters(int direction, KAM_Array<double>& out, const KAM_Interval* interval, int minimum,
                                     int perSpan, int maximum) const;
    // For a curve lying on the surface: the degrees of the surface's NURBS form, the knots of its
    // exact NURBS iso curves along direction d, and whether those are NURBS, for kinds that know them
    // without a conversion; false for the others.
    virtual bool IsoCurveDegrees(int& du, int& dv) const;
    virtual bool IsoCurveKnots(int direction, KAM_KnotVector& out) const;
    virtual bool HasNurbsIsoCurves(int direction) const;

private:
    // Direction and parameter of a boundary side; false for side -1.
    [[nodiscard]] bool BoundarySide(int side, int& direction, double& parameter) const;
};
KAM_DECLARE_PTR(KAM_Surface);

// The other surface as the kind and C++ type of `self`; null when it is not both, so that a stand-in
// answering the kind's name is refused.
template <class Kind>
const Kind* KAM_SameKindAs(const Kind& self, const KAM_Surface& other) {
    if (!self.IsKindOf(Kind::KindName()) || !other.IsKindOf(Kind::KindName())) return nullptr;
    return dynamic_cast<const Kind*>(&other);
}

// From a surface evaluation array S of order n + 1, writes the unit normal and its partials up to
// total order n into N in the same layout. False, N untouched, where |Su x Sv|^2 is not above the
// zero tolerance; true without writing for n < 0.
[[nodiscard]] bool SurfaceNormalDerivatives(const double* S, double* N, int n);
