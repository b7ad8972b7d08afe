// Curve end alignment steps of orders 0 to 4 and ApplyCurveEndRows.
#include "kernel/fitting/curve_end_alignment.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/fitting/alignment_rows.h"
#include "kernel/strips/control_point_relaxation.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// The zero of squared lengths and length ratios in the steps.
constexpr double kEpsilon = KAM_DOUBLE_EPSILON;
// Between these angles (85 and 95 degrees) a leg counts as perpendicular to the target direction:
// projecting it would collapse it, so it is turned onto the direction instead.
constexpr double kNearlyPerpendicularBelow = 1.48352986419518;
constexpr double kNearlyPerpendicularAbove = 1.6580627893946132;

bool Finite(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

KAM_Point3d Unit(const KAM_Point3d& v) {
    const double length = v.Length();
    return length > 0.0 ? (1.0 / length) * v : v;
}

int PointIndex(int end, int row, int n) { return end == 0 ? row : n - 1 - row; }

// Per step of order k, the row counts of both ends and the rows read from the points.
struct EndRows {
    int count[2] = {0, 0};
    KAM_Point3d rows[2][kMaxCurveEndRows];
};

// A plane end's rows per order: steps 2 and 4 have no plane rule.
constexpr int kPlaneRowCount[kMaxCurveEndRows] = {1, 2, 0, 4, 0};

bool InputsFit(const KAM_ObjectArray<KAM_Point3d>& points, const KAM_KnotVector& knots,
               const KAM_Plane* const planes[2], double factor) {
    if (!std::isfinite(factor) || points.GetCount() < 2 || knots.Count() != points.GetCount() || knots.KnotCount() == 0)
        return false;
    for (int e = 0; e < 2; ++e)
        if (planes && planes[e] && !planes[e]->IsValid()) return false;
    return true;
}

const KAM_Plane* PlaneOf(const KAM_Plane* const planes[2], int end) { return planes ? planes[end] : nullptr; }

EndRows ReadRows(int order, const KAM_ObjectArray<KAM_Point3d>& points, const KAM_KnotVector& knots,
                 const KAM_CurveDerivatives targets[2], const KAM_Plane* const planes[2]) {
    EndRows r;
    const int n = points.GetCount();
    for (int e = 0; e < 2; ++e) {
        int count = PlaneOf(planes, e) ? kPlaneRowCount[order] : std::max(0, std::min(targets[e].order + 1, order + 1));
        count = std::min(count, n);
        if (order >= 1) count = std::min(count, knots.Degree() + 1);
        r.count[e] = count;
    }
    if (order >= 1)
        while (r.count[0] + r.count[1] > n) {
            r.count[0] = std::max(0, r.count[0] - 1);
            r.count[1] = std::max(0, r.count[1] - 1);
        }
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k < r.count[e]; ++k) r.rows[e][k] = points[PointIndex(e, k, n)];
    return r;
}

bool Degenerate(const KAM_CurveDerivatives& target) { return KAM_IsUnset(target.ParameterDerivativeFor(target.d1)); }

// The current end of the curve as a record of order k (point at the origin) from rows 0 .. k, and
// the coefficients of Delta_1 .. Delta_k in its k-th derivative.
bool EndRecord(int end, int k, const KAM_Point3d* rows, const KAM_Array<double>& weights, const KAM_KnotVector& knots,
               KAM_CurveDerivatives& record, double coefficients[4]) {
    const int n = knots.Count(), p = knots.Degree();
    double w[kMaxCurveEndRows] = {1, 1, 1, 1, 1};
    for (int i = 0; i <= k; ++i) {
        w[i] = weights[PointIndex(end, i, n)];
        if (!(w[i] > 0.0) || !std::isfinite(w[i])) return false;
    }
    double f[4] = {0, 0, 0, 0};
    if (!EndKnotFactors(end, knots, k, f)) return false;
    KAM_Point3d delta[kMaxCurveEndRows];
    for (int i = 1; i <= k; ++i) delta[i] = rows[i] - rows[0];
    record = KAM_CurveDerivatives(KAM_Point3d(0, 0, 0), p * f[0] * (w[1] / w[0]) * delta[1]);
    coefficients[0] = p * f[0] * (w[1] / w[0]);
    double c[4];
    if (k >= 2) {
        (void)SecondDerivativeEndCoefficients(p, f, w, c);  // the ratio is already in the coefficients
        record.d2 = c[0] * delta[1] + c[1] * delta[2];
        record.order = 2;
        std::copy(c, c + 2, coefficients);
    }
    if (k >= 3) {
        (void)ThirdDerivativeEndCoefficients(p, f, w, c);
        record.d3 = c[0] * delta[1] + c[1] * delta[2] + c[2] * delta[3];
        record.order = 3;
        std::copy(c, c + 3, coefficients);
    }
    if (k >= 4) {
        (void)FourthDerivativeEndCoefficients(p, f, w, c);
        record.d4 = c[0] * delta[1] + c[1] * delta[2] + c[2] * delta[3] + c[3] * delta[4];
        record.order = 4;
        std::copy(c, c + 4, coefficients);
    }
    return true;
}

// Row k that gives the end the k-th derivative `desired`, the rows below it held.
KAM_Point3d SolveRow(int k, const KAM_Point3d* rows, const double coefficients[4], const KAM_Point3d& desired) {
    KAM_Point3d rest = desired;
    for (int i = 1; i < k; ++i) rest -= coefficients[i - 1] * (rows[i] - rows[0]);
    return rows[0] + (1.0 / coefficients[k - 1]) * rest;
}

// The tangential part s T.D1 of a desired derivative gets L times the distance between the curve's
// derivative and the rest X of the desired one, keeping its sign; no change where either is zero.
double ScaleTangentialPart(double s, double factor, const KAM_Point3d& curveDerivative, const KAM_Point3d& rest,
                           const KAM_Point3d& targetD1) {
    if (factor == 0.0) return s;  // exact: 0 asks for the natural length
    const double v = (curveDerivative - rest).SquaredLength();
    if (!(v > kEpsilon)) return s;
    const double q = (s * targetD1).SquaredLength() / v;
    if (!(q > kEpsilon)) return s;
    return s * factor / std::sqrt(q);
}

// Steps 2 to 4 at a target end: the end's derivative of order k made equal to the target's,
// reparametrized towards the curve's own record, with the tangential part scaled by the factor.
bool TargetRow(int end, int k, EndRows& r, const KAM_Array<double>& weights, const KAM_KnotVector& knots,
               const KAM_CurveDerivatives& target, double factor) {
    KAM_CurveDerivatives record;
    double coefficients[4];
    KAM_Point3d* rows = r.rows[end];
    if (Degenerate(target) || !EndRecord(end, k, rows, weights, knots, record, coefficients)) return false;
    KAM_ReparametrizationDerivatives s = target.ReparametrizationTo(record);
    if (s.order < k || KAM_IsUnset(s.d1)) return false;
    const double s1 = s.d1, s2 = s.d2, s3 = s.d3;
    if (k == 2) {
        s.d2 = ScaleTangentialPart(s.d2, factor, record.d2, (s1 * s1) * target.d2, target.d1);
    } else if (k == 3) {
        const KAM_Point3d rest = (3.0 * s1 * s2) * target.d2 + (s1 * s1 * s1) * target.d3;
        s.d3 = ScaleTangentialPart(s.d3, factor, record.d3, rest, target.d1);
    } else {
        const KAM_Point3d rest = (4.0 * s1 * s3 + 3.0 * s2 * s2) * target.d2 + (6.0 * s1 * s1 * s2) * target.d3 +
                                 (s1 * s1 * s1 * s1) * target.d4;
        s.d4 = ScaleTangentialPart(s.d4, factor, record.d4, rest, target.d1);
    }
    const KAM_CurveDerivatives t = target.Reparametrized(s);
    if (t.order < k) return false;
    const KAM_Point3d desired = k == 2 ? t.d2 : k == 3 ? t.d3 : t.d4;
    rows[k] = SolveRow(k, rows, coefficients, desired);
    return Finite(rows[k]);
}

// Step 3 at a plane end: the curve continues as its own mirror image to third order when, by arc
// length, its third derivative lies along the tangent (the normal of the plane): no change of
// curvature and no torsion. By the curve's own parameter that leaves D3 its part along D1 and sets
// the rest to 3 (D1 . D2) K, K the curvature vector; so D3 . K = 3 (D1 . D2) |K|^2, and the part
// along the binormal (the torsion) is gone too. The fourth order then needs nothing more: the mirror
// image has the same second derivative of curvature and, at zero torsion, the same torsion rate.
bool PlaneRow3(int end, EndRows& r, const KAM_Array<double>& weights, const KAM_KnotVector& knots) {
    KAM_CurveDerivatives record;
    double coefficients[4];
    KAM_Point3d* rows = r.rows[end];
    if (!EndRecord(end, 3, rows, weights, knots, record, coefficients)) return false;
    KAM_Point3d d3 = record.d3;
    const KAM_Point3d K = record.CurvatureVector();
    const double speed2 = record.d1.SquaredLength();
    if (Finite(K) && !KAM_IsUnset(K.x) && speed2 > kEpsilon)
        d3 = (DotProduct3d(d3, record.d1) / speed2) * record.d1 + (3.0 * DotProduct3d(record.d1, record.d2)) * K;
    rows[3] = SolveRow(3, rows, coefficients, d3);
    return Finite(rows[3]);
}

bool HigherOrderStep(int k, KAM_ObjectArray<KAM_Point3d>& points, const KAM_Array<double>& weights,
                     const KAM_KnotVector& knots, const KAM_CurveDerivatives targets[2],
                     const KAM_Plane* const planes[2], double factor, const double curvatureFactors[2]) {
    if (!InputsFit(points, knots, planes, factor) || weights.GetCount() != points.GetCount() || !targets) return false;
    EndRows r = ReadRows(k, points, knots, targets, planes);
    for (int e = 0; e < 2; ++e) {
        if (r.count[e] != k + 1) continue;
        const double L = curvatureFactors ? curvatureFactors[e] : 0.0;
        if (!std::isfinite(L)) return false;
        const bool ok =
            PlaneOf(planes, e) ? PlaneRow3(e, r, weights, knots) : TargetRow(e, k, r, weights, knots, targets[e], L);
        if (!ok) return false;
    }
    return ApplyCurveEndRows(r.count[0], r.count[1], r.rows, points, knots, factor);
}

}  // namespace

bool AlignCurveEndOrder0(KAM_ObjectArray<KAM_Point3d>& points, const KAM_KnotVector& knots,
                         const KAM_CurveDerivatives targets[2], const KAM_Plane* const planes[2], double factor) {
    if (!InputsFit(points, knots, planes, factor) || !targets) return false;
    EndRows r = ReadRows(0, points, knots, targets, planes);
    for (int e = 0; e < 2; ++e) {
        if (r.count[e] != 1) continue;
        const KAM_Plane* plane = PlaneOf(planes, e);
        if (plane) {
            KAM_Point3d projected;
            (void)plane->ClosestPointTo(r.rows[e][0], projected);  // always answers true
            r.rows[e][0] = projected;
        } else {
            r.rows[e][0] = targets[e].point;
        }
    }
    return ApplyCurveEndRows(r.count[0], r.count[1], r.rows, points, knots, factor);
}

bool AlignCurveEndOrder1(KAM_ObjectArray<KAM_Point3d>& points, const KAM_KnotVector& knots,
                         const KAM_CurveDerivatives targets[2], const KAM_Plane* const planes[2], double factor,
                         const double tangentFactors[2]) {
    if (!InputsFit(points, knots, planes, factor) || !targets) return false;
    EndRows r = ReadRows(1, points, knots, targets, planes);
    for (int e = 0; e < 2; ++e) {
        if (r.count[e] != 2) continue;
        const KAM_Plane* plane = PlaneOf(planes, e);
        if (!plane && Degenerate(targets[e])) return false;
        const KAM_Point3d w = r.rows[e][1] - r.rows[e][0];
        const double B = w.SquaredLength();
        const KAM_Point3d C = plane ? plane->zAxis : targets[e].d1;
        const double cc = C.SquaredLength();
        double G = tangentFactors ? tangentFactors[e] : 0.0;
        if (!std::isfinite(G)) return false;
        KAM_Point3d leg;
        if (B <= kEpsilon) {
            leg = Unit(C);
        } else {
            bool scaled = G != 0.0;  // exact: 0 keeps the leg's length along the direction
            if (!scaled) {
                const double theta = AngleBetween3d(C, w);
                if (theta < kNearlyPerpendicularBelow || theta > kNearlyPerpendicularAbove) {
                    leg = cc > kEpsilon ? (DotProduct3d(w, C) / cc) * C : Unit(C);
                } else {
                    scaled = true;
                    G = 1.0;
                }
            }
            if (scaled) leg = cc / B > kEpsilon ? (G / std::sqrt(cc / B)) * C : Unit(C);
        }
        r.rows[e][1] = r.rows[e][0] + leg;
        if (!Finite(r.rows[e][1])) return false;
    }
    return ApplyCurveEndRows(r.count[0], r.count[1], r.rows, points, knots, factor);
}

bool AlignCurveEndOrder2(KAM_ObjectArray<KAM_Point3d>& points, const KAM_Array<double>& weights,
                         const KAM_KnotVector& knots, const KAM_CurveDerivatives targets[2],
                         const KAM_Plane* const planes[2], double factor, const double curvatureFactors[2]) {
    return HigherOrderStep(2, points, weights, knots, targets, planes, factor, curvatureFactors);
}

bool AlignCurveEndOrder3(KAM_ObjectArray<KAM_Point3d>& points, const KAM_Array<double>& weights,
                         const KAM_KnotVector& knots, const KAM_CurveDerivatives targets[2],
                         const KAM_Plane* const planes[2], double factor, const double curvatureFactors[2]) {
    return HigherOrderStep(3, points, weights, knots, targets, planes, factor, curvatureFactors);
}

bool AlignCurveEndOrder4(KAM_ObjectArray<KAM_Point3d>& points, const KAM_Array<double>& weights,
                         const KAM_KnotVector& knots, const KAM_CurveDerivatives targets[2],
                         const KAM_Plane* const planes[2], double factor, const double curvatureFactors[2]) {
    return HigherOrderStep(4, points, weights, knots, targets, planes, factor, curvatureFactors);
}

bool ApplyCurveEndRows(int startCount, int endCount, const KAM_Point3d rows[2][kMaxCurveEndRows],
                       KAM_ObjectArray<KAM_Point3d>& points, const KAM_KnotVector& knots, double factor) {
    const int n = points.GetCount();
    const int counts[2] = {startCount, endCount};
    if (!std::isfinite(factor) || !rows) return false;
    for (int e = 0; e < 2; ++e) {
        if (counts[e] < 0 || counts[e] > std::min(n, kMaxCurveEndRows)) return false;
        for (int k = 0; k < counts[e]; ++k)
            if (!Finite(rows[e][k])) return false;
    }
    if (startCount + endCount > n) return false;
    // Exact: 0 asks for the rows alone. Rows that cover every point leave nothing to spread.
    if (factor == 0.0 || startCount + endCount == n) {
        for (int e = 0; e < 2; ++e)
            for (int k = 0; k < counts[e]; ++k) points[PointIndex(e, k, n)] = rows[e][k];
        return true;
    }
    if (knots.Count() != n) return false;
    // The displacement curve: the rows' changes at the ends, the rest relaxed from them.
    KAM_NurbsCurve3d_ptr displacement = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(knots, false));
    for (int i = 0; i < n; ++i)
        if (!displacement->SetCV(i, KAM_Point3d(0, 0, 0))) return false;
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k < counts[e]; ++k) {
            const int i = PointIndex(e, k, n);
            if (!displacement->SetCV(i, rows[e][k] - points[i])) return false;
        }
    if (!RelaxInteriorControlPoints(displacement, startCount, endCount)) return false;
    KAM_Point3d moved;
    for (int i = startCount; i < n - endCount; ++i)
        if (!displacement->GetCV(i, moved) || !Finite(moved)) return false;
    for (int i = startCount; i < n - endCount; ++i) {
        (void)displacement->GetCV(i, moved);  // checked above
        points[i] += factor * moved;
    }
    // The rows land exactly where the step put them, also where the relaxation kept fewer of them.
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k < counts[e]; ++k) points[PointIndex(e, k, n)] = rows[e][k];
    return true;
}
