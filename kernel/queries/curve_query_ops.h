// The curve queries' shared template over 1D, 2D and 3D: vector helpers and Newton refinement.
#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/curve1d.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/queries/query_conventions.h"

// Shared machinery of the curve queries, one template over the three curve dimensions: vector
// helpers, the evaluation interface and the Newton refinement of the nearest point.
namespace kam_query {

inline double Dot(const KAM_Point3d& a, const KAM_Point3d& b) { return DotProduct3d(a, b); }
inline double Dot(const KAM_Point2d& a, const KAM_Point2d& b) { return DotProduct2d(a, b); }
inline double Dot(double a, double b) { return a * b; }
inline double Norm(const KAM_Point3d& v) { return std::sqrt(v.SquaredLength()); }
inline double Norm(const KAM_Point2d& v) { return std::sqrt(v.SquaredLength()); }
inline double Norm(double v) { return std::fabs(v); }
// Squared lengths, for comparisons that need no square root.
inline double Norm2(const KAM_Point3d& v) { return v.SquaredLength(); }
inline double Norm2(const KAM_Point2d& v) { return v.SquaredLength(); }
inline double Norm2(double v) { return v * v; }
inline bool IsSetPoint(const KAM_Point3d& v) { return v.IsSet(); }
inline bool IsSetPoint(const KAM_Point2d& v) { return v.IsSet(); }
inline bool IsSetPoint(double v) { return KAM_IsSet(v); }
inline void SetUnset(KAM_Point3d& v) { v = KAM_UNSET_POINT; }
inline void SetUnset(KAM_Point2d& v) { v = KAM_Point2d(KAM_UNSET_VALUE, KAM_UNSET_VALUE); }
inline void SetUnset(double& v) { v = KAM_UNSET_VALUE; }

// The offset of x from its foot on the segment ab, inline for inner loops: the foot clamped to
// the segment, a segment of one point giving the offset from it.
template <class P>
inline P ChordOffset(const P& x, const P& a, const P& b) {
    const P ab = b - a, ax = x - a;
    const double l2 = Dot(ab, ab);
    double f = l2 > 0.0 ? Dot(ax, ab) / l2 : 0.0;
    f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
    return ax - f * ab;
}
// The distance from x to the segment ab, and its square (whose root is the distance exactly).
template <class P>
inline double ChordDistance(const P& x, const P& a, const P& b) {
    return Norm(ChordOffset(x, a, b));
}
template <class P>
inline double ChordDistance2(const P& x, const P& a, const P& b) {
    return Norm2(ChordOffset(x, a, b));
}

// The squared distance to the segment ab given the reciprocal of its squared length (0 when a = b).
template <class P>
inline double ChordDistance2(const P& x, const P& a, const P& b, double inverseLength2) {
    const P ab = b - a, ax = x - a;
    double f = Dot(ax, ab) * inverseLength2;
    f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
    return Norm2(ax - f * ab);
}

// Whether some segment of the polyline v (n points) lies within `limit` of x, searched outward
// from segment `from`, where a neighbouring point's foot was.
template <class P>
bool PolylineWithin(const P& x, const P* v, int n, int from, double limit) {
    if (n == 1) return Norm(x - v[0]) <= limit;
    const int last = n - 2;
    from = std::clamp(from, 0, std::max(last, 0));
    for (int step = 0; from - step >= 0 || from + step <= last; ++step) {
        if (from + step <= last && ChordDistance(x, v[from + step], v[from + step + 1]) <= limit) return true;
        if (step > 0 && from - step >= 0 && ChordDistance(x, v[from - step], v[from - step + 1]) <= limit) return true;
    }
    return false;
}

// The derivative of the squared distance counts as vanishing below the kernel's zero tolerance.
constexpr double kCornerTolerance = KAM_ZERO_TOLERANCE;

// One evaluation interface over the three curve dimensions.
template <class Curve, class Point>
struct CurveOps {
    using P = Point;
    const Curve& curve;
    [[nodiscard]] bool Ev2(double t, P& c, P& c1, P& c2, int side) const { return curve.Ev2Der(t, c, c1, c2, side); }
    void Span(double t, KAM_Interval& w) const { CurveSpanAtParameter(curve, t, w); }
    KAM_Interval Domain() const { return curve.Domain(); }
};
using Ops3d = CurveOps<KAM_Curve3d, KAM_Point3d>;
using Ops2d = CurveOps<KAM_Curve2d, KAM_Point2d>;
using Ops1d = CurveOps<KAM_Curve1d, double>;

// A curve point with its first two derivatives at t, evaluated from `side` (-1: t is away from
// every knot, where both sides agree).
template <class P>
struct CurvePoint {
    double t = KAM_UNSET_VALUE;
    int side = -1;
    P c{}, c1{}, c2{};
    bool Serves(double at, int from) const { return t == at && (side < 0 || side == from); }
};

struct Result {
    double t = KAM_UNSET_VALUE;
    double distance = KAM_UNSET_VALUE;
    double start = KAM_UNSET_VALUE;  // the distance at the seed, where a refinement records it
};

// Newton steps on half the squared distance, clamped into the window, with the standard stopping
// rule. Returns false when not even the start evaluates. A fine refinement also tries the Newton
// step where the standard rule would take the slower Gauss-Newton step (a flat minimum, far from the
// centre of curvature), keeping it only when it brings the point nearer. Every step is taken only
// when it brings the point nearer, halved back toward the iterate until it does, so the answer is
// never farther than the start. startDistance, when given, receives the distance at the start.
// A caller that has evaluated the start already passes it (used when it serves t0 from its side);
// `last`, when given, receives the answer's point and derivatives.
template <class Ops>
[[nodiscard]] bool Refine(const Ops& ops, const typename Ops::P& p, double t0, KAM_Interval& window,
                          double pointTolerance, typename Ops::P& q, double& tOut, bool fine = false,
                          double* startDistance = nullptr, const CurvePoint<typename Ops::P>* start = nullptr,
                          CurvePoint<typename Ops::P>* last = nullptr) {
    using P = typename Ops::P;
    if (!WindowHolds(window, t0)) ops.Span(t0, window);
    const double w = window.Length();
    const double parameterTolerance = KAM_IsSet(w) ? KAM_QUERY_PARAMETER_FRACTION * w : 0.0;
    double t = t0;
    P c{}, c1{}, c2{};
    if (!KAM_IsSet(t) || !window.IsSet()) return false;
    // The window holds still from here: its ends once, the clamp and side rules inline.
    const double lo = window.Min(), hi = window.Max();
    auto clamp = [lo, hi](double& x) {
        if (KAM_IsUnset(x)) return;
        x = x < lo ? lo : (x > hi ? hi : x);
    };
    auto side = [lo](double x) { return x <= lo ? 1 : 0; };
    if (start && start->Serves(t, side(t))) {
        c = start->c, c1 = start->c1, c2 = start->c2;
    } else if (!ops.Ev2(t, c, c1, c2, side(t))) {
        return false;
    }
    // Distances are compared squared; the tolerance on the point's motion likewise.
    double here = Norm2(p - c);
    if (startDistance) *startDistance = std::sqrt(here);
    const double moveTolerance = pointTolerance * pointTolerance;
    // Enough halvings to bring a step across the whole window below the parameter tolerance.
    constexpr int kMaxHalvings = 40;
    for (int step = 1; step <= KAM_QUERY_MAX_STEPS; ++step) {
        const P d = p - c;
        const double g = Dot(c1, c1), e = g - Dot(d, c2), dd = Dot(d, c1);
        double next = t;
        P n{}, n1{}, n2{};
        bool evaluated = false;
        if (e > 0.0 && g > 0.0 && e > 0.5 * g) {
            next = t + dd / e;
        } else if (g > 0.0) {
            if (fine && e > 0.0) {
                next = t + dd / e;
                clamp(next);
                evaluated = !std::isnan(next) && ops.Ev2(next, n, n1, n2, side(next)) && Norm2(p - n) < here;
            }
            if (!evaluated) next = t + dd / g;
        }
        if (next != t) clamp(next);
        if (std::isnan(next)) break;
        if (!evaluated && !ops.Ev2(next, n, n1, n2, side(next))) break;
        double there = Norm2(p - n);
        for (int half = 0; !(there < here); ++half) {
            // A step already within the stopping rule ends the refinement where it is.
            if (half == kMaxHalvings || Norm2(n - c) <= moveTolerance || std::fabs(next - t) <= parameterTolerance)
                break;
            const double shorter = t + 0.5 * (next - t);
            P m{}, m1{}, m2{};
            if (!ops.Ev2(shorter, m, m1, m2, side(shorter))) break;
            next = shorter, n = m, n1 = m1, n2 = m2, there = Norm2(p - m);
        }
        if (!(there < here)) break;
        const double moved = Norm2(n - c);
        const double stepLength = std::fabs(next - t);
        t = next, c = n, c1 = n1, c2 = n2, here = there;
        if (moved <= moveTolerance || stepLength <= parameterTolerance) break;
    }
    q = c;
    tOut = t;
    if (last) last->t = t, last->side = side(t), last->c = c, last->c1 = c1, last->c2 = c2;
    return true;
}

template <class Ops>
double PointTolerance(const Ops&) {
    return KAM_QUERY_POINT_TOLERANCE;
}
template <>
inline double PointTolerance(const Ops1d& ops) {
    return KAM_QUERY_PARAMETER_FRACTION * std::fabs(ops.curve.PointAtEnd() - ops.curve.PointAtStart());
}

template <class Ops, class P>
void RefineQuery(const Ops& ops, const P& p, double t0, KAM_Interval& window, P& q, double* t, double* distance,
                 int* endFlag) {
    double tr = KAM_UNSET_VALUE;
    if (!ops.curve.IsValid() || !Refine(ops, p, t0, window, PointTolerance(ops), q, tr)) {
        SetUnset(q);
        if (t) *t = KAM_UNSET_VALUE;
        if (distance) *distance = KAM_UNSET_VALUE;
        if (endFlag) *endFlag = KAM_NOT_DOMAIN_END;
        return;
    }
    if (t) *t = tr;
    if (distance) *distance = Norm(p - q);
    if (endFlag) *endFlag = DomainEndFlag(ops.Domain(), tr);
}

// The evaluator holds parameters within about 2^-23 of a knot (absolute, or relative to the knot)
// at the knot, so the points of a fast span jump beside it, and a refinement that meets the held
// stretch stops there. A foot this many stretches from a knot is tried again from just past the
// stretch on either side, at these multiples of it.
inline constexpr double kHeldStretch = 1.0 / 8388608.0;
inline constexpr double kHeldReach = 64.0;
inline constexpr double kHeldPast[] = {1.001, 1.01, 1.1, 2.0};

// Whether t lies within reach of the held stretch of a knot at k.
inline bool NearHeldStretch(double t, double k) {
    return std::fabs(t - k) <= kHeldReach * std::max(1.0, std::fabs(k)) * kHeldStretch;
}

// A nearer foot than q (at parameter b, distance d from p) just past the held stretch of a knot of
// b's span, on either side, refined to `tolerance`; q is replaced only by a nearer evaluated point.
template <class Ops, class P>
void RetryPastHeldKnots(const Ops& ops, const P& p, double tolerance, P& q, double& b, double& d) {
    KAM_Interval span;
    ops.Span(b, span);
    const KAM_Interval domain = ops.Domain();
    if (!KAM_IsSet(span.Length()) || !KAM_IsSet(domain.Length())) return;
    for (const double k : {span.Min(), span.Max()}) {
        if (!NearHeldStretch(b, k)) continue;
        const double scale = std::max(1.0, std::fabs(k)) * kHeldStretch;
        for (const double side : {-1.0, 1.0}) {
            double start = KAM_UNSET_VALUE, nearest = d;
            for (const double base : {kHeldStretch, scale})
                for (const double past : kHeldPast) {
                    const double t = k + side * past * base;
                    if (!(t > domain.Min() && t < domain.Max())) continue;
                    P y{}, y1{}, y2{};
                    if (!ops.Ev2(t, y, y1, y2, 0)) continue;
                    const double e = Norm(p - y);
                    if (e < nearest) nearest = e, start = t;
                    if (e < d) q = y, b = t, d = e;
                }
            if (!KAM_IsSet(start)) continue;
            KAM_Interval beside;
            ops.Span(start, beside);
            KAM_Interval window = side > 0.0 ? KAM_Interval(start, std::max(start, beside.Max()))
                                             : KAM_Interval(std::min(start, beside.Min()), start);
            P r{};
            double at = start;
            if (Refine(ops, p, start, window, tolerance, r, at, true) && Norm(p - r) < d)
                q = r, b = at, d = Norm(p - r);
        }
    }
}

// The refinement inside the smooth piece of the window that holds the seed; when it stops on a
// discontinuity inside the window, the piece beyond it is refined from there as well.
// The seed's evaluation, when the caller has it, serves the first refinement; bestAt, when given,
// receives the best answer's point and derivatives as the refinement left them (unset t when the
// answer came otherwise). When a search of every piece follows (`searched`), a refinement that
// stops on a piece's end exactly is not tried past it: it did not stop beside a held stretch, and
// what lies beyond is the search's.
template <class Ops, class P>
void RefineInPieces(const Ops& ops, const P& p, double t0, const KAM_Interval& window, double pointTolerance, P& best,
                    Result& result, const CurvePoint<P>* seedAt = nullptr, CurvePoint<P>* bestAt = nullptr,
                    bool searched = false) {
    auto attempt = [&](double start, KAM_Interval piece) {
        P q{};
        double t = KAM_UNSET_VALUE, seed = KAM_UNSET_VALUE;
        const KAM_Interval ends = piece;
        CurvePoint<P> last;
        if (!Refine(ops, p, start, piece, pointTolerance, q, t, true, &seed, seedAt, bestAt ? &last : nullptr))
            return piece;
        if (!KAM_IsSet(result.start)) result.start = seed;
        double d = Norm(p - q);
        const bool onEnd = searched && (t == ends.Min() || t == ends.Max());
        if (!onEnd && (NearHeldStretch(t, ends.Min()) || NearHeldStretch(t, ends.Max())))
            RetryPastHeldKnots(ops, p, pointTolerance, q, t, d);
        if (!(d >= result.distance)) {
            result.distance = d, result.t = t, best = q;
            if (bestAt) *bestAt = last;
        }
        return piece;
    };
    KAM_Interval span;
    ops.Span(t0, span);
    const KAM_Interval piece(std::max(span.Min(), window.Min()), std::min(span.Max(), window.Max()));
    if (!span.IsSet() || !(piece.t0 <= piece.t1)) {
        attempt(t0, window);
        return;
    }
    attempt(t0, piece);
    const double lo = window.Min(), hi = window.Max();
    if (piece.t0 > lo && result.t == piece.t0) {
        KAM_Interval below;
        ops.Span(0.5 * (lo + piece.t0), below);
        attempt(piece.t0, KAM_Interval(std::max(lo, below.Min()), piece.t0));
    }
    if (piece.t1 < hi && result.t == piece.t1) {
        KAM_Interval above;
        ops.Span(0.5 * (piece.t1 + hi), above);
        attempt(piece.t1, KAM_Interval(piece.t1, std::min(hi, above.Max())));
    }
}

// The full queries refine further than the standard point tolerance, down to this fraction of the
// extent of the samples, so that their answers are the minima to rounding, not to the 0.001 step.
inline constexpr double kFinePointFraction = 1e-10;

template <class P>
double SampleExtent(const P* points, int n) {
    if (n <= 0) return 0.0;
    P lo = points[0], hi = points[0];
    for (int i = 1; i < n; ++i) {
        if constexpr (std::is_same_v<P, double>) {
            lo = std::min(lo, points[i]), hi = std::max(hi, points[i]);
        } else {
            for (int c = 0; c < int(sizeof(P) / sizeof(double)); ++c)
                lo[c] = std::min(lo[c], points[i][c]), hi[c] = std::max(hi[c], points[i][c]);
        }
    }
    return Norm(hi - lo);
}

template <class P>
double FinePointTolerance(const P* points, int n) {
    return std::min(KAM_QUERY_POINT_TOLERANCE, kFinePointFraction * SampleExtent(points, n));
}

}  // namespace kam_query
