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
    [[nodiscard]] virtual bool Ev2Der(double u, double v, KAM_Point3d& s, KAM_Point3d& su, KAM_Point3d& sv, KAM_Point3d& suu,
                        KAM_Point3d& suv, KAM_Point3d& svv, int sideU, int sideV) const;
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
    [[nodiscard]] virtual bool BoundaryCurveAsNurbs(int side, KAM_Ptr<KAM_NurbsCurve3d>& out) const;
    // False, out untouched, when the iso curve fails, its kind has no NURBS form or its conversion
    // gives no curve.
    virtual bool IsoCurveAsNurbs(int direction, double parameter, KAM_Ptr<KAM_NurbsCurve3d>& out) const;

    // Comparison (surface_comparison.cpp): whether two surfaces of one kind describe the same
    // surface, by that kind's own comparison with the tolerance. Surfaces of different kinds, and
    // kinds without a comparison of their own, are never the same.
    bool IsSameSurface(const KAM_Surface& other, double tolerance) const;

private:
    // Direction and parameter of a boundary side; false for side -1.
    [[nodiscard]] bool BoundarySide(int side, int& direction, double& parameter) const;
};
KAM_DECLARE_PTR(KAM_Surface);

// From a surface evaluation array S of order n + 1, writes the unit normal and its partials up to
// total order n into N in the same layout. False, N untouched, where |Su x Sv|^2 is not above the
// zero tolerance; true without writing for n < 0.
[[nodiscard]] bool SurfaceNormalDerivatives(const double* S, double* N, int n);
