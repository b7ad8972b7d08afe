// Scalar NURBS laws through samples and the reparametrization laws of an interval onto itself.
#pragma once

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/nurbs/curve1d.h"

// Scalar laws through samples (P0 < P1 < .. < Pn-1, V0 .. Vn-1) and reparametrization laws of an
// interval onto itself. Each writes a new KAM_NurbsCurve1d into `law`, releasing what it held.
//
// The sample checks, common to all interpolations: equal counts, at least two samples, parameters
// finite and strictly increasing, values finite and set. Bad samples answer false and leave `law`
// untouched.

// The degree-1 law through the samples.
[[nodiscard]] bool InterpolateLawCurve(const KAM_Array<double>& parameters, const KAM_Array<double>& values,
                                       KAM_Curve1d_ptr& law);

// The C1 quadratic spline with a knot at every sample; periodic asks for equal end slopes (and may
// insert one midpoint sample to make that solvable). The law is written whenever it could be built;
// the answer says whether its control values are monotone. False, law untouched, for bad samples or
// a periodic system that cannot be solved.
[[nodiscard]] bool InterpolateLawQuadratic(const KAM_Array<double>& parameters, const KAM_Array<double>& values,
                                           bool periodic, KAM_Curve1d_ptr& law);

// The C1 cubic spline with a double knot at every interior sample and slopes limited to 1.5 times
// either neighbouring secant slope, so that monotone samples give a monotone law. True unless the
// samples are bad.
[[nodiscard]] bool InterpolateLawCubic(const KAM_Array<double>& parameters, const KAM_Array<double>& values,
                                       bool periodic, KAM_Curve1d_ptr& law);

// Two samples: the line. Otherwise the quadratic, replaced by the cubic when the quadratic is not
// monotone or cubicOnly is set.
[[nodiscard]] bool InterpolateLaw(const KAM_Array<double>& parameters, const KAM_Array<double>& values, bool periodic,
                                  bool cubicOnly, KAM_Curve1d_ptr& law);

// A law through the samples with corners at the breaks: the interior samples whose mark reaches the
// threshold. Each piece between breaks is interpolated on its own (not periodic), and the pieces
// meet with C0 continuity. Periodic data describe one period whose values advance by Vn-1 - V0:
// the law is then smooth across the seam. Without breaks: InterpolateLaw; every sample a break:
// the degree-1 law. False, law untouched, for bad samples, a mark count that is not the sample
// count, or a piece that cannot be built.
[[nodiscard]] bool FitLawCurve(const KAM_Array<double>& parameters, const KAM_Array<int>& marks, int threshold,
                               const KAM_Array<double>& values, bool periodic, bool cubicOnly, KAM_Curve1d_ptr& law);

// Reparametrization laws f of [t0, t1] onto itself, f(t0) = t0 and f(t1) = t1: rational single-span
// curves, monotone while their weights are positive. False, law untouched, unless t0 < t1 and the
// other conditions hold.
// Speeds s0, s1 > 0 at the ends of a curve become sqrt(s0 s1) at both ends of the curve composed with f.
[[nodiscard]] bool CreateSpeedBalancingLaw(const KAM_Interval& interval, double s0, double s1, KAM_Curve1d_ptr& law);
// f((t0 + t1) / 2) = m, t0 < m < t1.
[[nodiscard]] bool CreateMidpointLaw(const KAM_Interval& interval, double m, KAM_Curve1d_ptr& law);
// f at the one-third and two-third points gives a and b, t0 < a < b < t1. A weight that comes out
// zero or negative stays 1.0 and the law then only approaches the two points; still true.
[[nodiscard]] bool CreateThirdPointsLaw(const KAM_Interval& interval, double a, double b, KAM_Curve1d_ptr& law);
