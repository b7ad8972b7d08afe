// Closest points on 1D, 2D and 3D curves: sample seed and Newton refinement; plane-curve extrema and boxes.
#include "kernel/queries/closest_point_on_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "core/object_array.h"
#include "core/thread_owned.h"
#include "kernel/base/newton.h"
#include "kernel/nurbs/cubic_span_table.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/curve_query_ops.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/stored_key.h"

using kam_core::ThreadOwned;

namespace {

using namespace kam_query;

// Sample polylines of the three dimensions.
void Scan(const KAM_Point3d& p, const KAM_Point3d* v, int n, KAM_Point3d& q, double& s, double& d) {
    ClosestPointOnPolyline3d(p, v, n, q, &s, &d);
}
void Scan(const KAM_Point2d& p, const KAM_Point2d* v, int n, KAM_Point2d& q, double& s, double& d) {
    ClosestPointOnPolyline2d(p, v, n, q, &s, &d);
}
void Scan(double y, const double* v, int n, double& q, double& s, double& d) {
    double best = v[0], at = 0.0, e = std::fabs(y - v[0]);
    for (int i = 1; i < n; ++i) {
        double foot = 0.0, f = 0.0, di = 0.0;
        ClosestPointOnSegment1d(y, v[i - 1], v[i], foot, &f, &di);
        if (di < e) e = di, best = foot, at = (i - 1) + f;
    }
    q = best, s = at, d = e;
}
double SegmentDistance(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b) {
    KAM_Point3d q;
    double d = 0.0;
    ClosestPointOnSegment3d(p, a, b, q, nullptr, &d);
    return d;
}
double SegmentDistance(const KAM_Point2d& p, const KAM_Point2d& a, const KAM_Point2d& b) {
    KAM_Point2d q;
    double d = 0.0;
    ClosestPointOnSegment2d(p, a, b, q, nullptr, &d);
    return d;
}
double SegmentDistance(double y, double a, double b) {
    double q = 0.0, d = 0.0;
    ClosestPointOnSegment1d(y, a, b, q, nullptr, &d);
    return d;
}

const KAM_NurbsCurveBase* EngineOf(const KAM_Curve3d& curve) {
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&curve);
    return nurbs ? &nurbs->Engine() : nullptr;
}
const KAM_NurbsCurveBase* EngineOf(const KAM_Curve2d& curve) {
    const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(&curve);
    return nurbs ? &nurbs->Engine() : nullptr;
}

// How far the arc of a NURBS curve between the sample parameters a < b (points A and B) can be
// from the chord AB. In each span it crosses the arc lies in the convex hull of the span's control
// points, and more tightly of its Bezier points (polar values at a and b); the distance to a
// segment is convex, so the farthest of those points bounds it. Infinite when a weight is not
// positive or a polar value does not evaluate.
template <class P>
double ArcReach(const KAM_NurbsCurveBase& engine, double a, double b, const P& A, const P& B, bool tight) {
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    constexpr int kMaxStride = 4;
    constexpr int kMaxDegree = 32;
    const int degree = engine.Degree(), count = engine.Count(), dimension = engine.Dimension();
    const int stride = engine.Stride();
    const double* knots = engine.Knots().Knots();
    const double* values = engine.Values();
    if (!knots || !values || degree < 1 || degree > kMaxDegree || stride > kMaxStride ||
        dimension != int(sizeof(P) / sizeof(double)))
        return kUnbounded;
    double arguments[kMaxDegree], polar[kMaxStride];
    double reach = 0.0;
    auto include = [&](const double* h) {
        const double w = engine.IsRational() ? h[dimension] : 1.0;
        if (!(w > 0.0)) return false;
        P point{};
        for (int c = 0; c < dimension; ++c) point[c] = h[c] / w;
        reach = std::max(reach, ChordDistance(point, A, B));
        return true;
    };
    // Span s covers knots[s - 1] .. knots[s], for s = degree .. count - 1, with control points
    // s - degree .. s.
    int s = int(std::upper_bound(knots + degree, knots + count, a) - knots);
    for (s = std::max(s, degree); s < count && knots[s - 1] < b; ++s) {
        const double lo = std::max(a, knots[s - 1]), hi = std::min(b, knots[s]);
        if (!(lo < hi)) continue;
        for (int j = 0; j <= degree; ++j) {
            if (!tight) {
                if (!include(values + size_t(s - degree + j) * size_t(stride))) return kUnbounded;
                continue;
            }
            for (int m = 0; m < degree; ++m) arguments[m] = m < degree - j ? lo : hi;
            if (!KAM_NurbsCurveBase::EvaluateBlossom(engine, arguments, s, polar) || !include(polar)) return kUnbounded;
        }
    }
    return reach;
}

// The ends of the smooth pieces of a curve, walked from the domain's start by the span rule (at a
// discontinuity, the piece above it); 0 when they do not fit or the walk does not advance.
template <class Curve>
int SmoothPieceEnds(const Curve& curve, double* ends, int capacity) {
    const KAM_Interval domain = curve.Domain();
    if (!domain.IsSet() || capacity < 2) return 0;
    double t = domain.Min();
    int n = 0;
    ends[n++] = t;
    while (t < domain.Max()) {
        KAM_Interval piece;
        CurveSpanAtParameter(curve, t, piece);
        if (n == capacity || !piece.IsSet() || piece.Min() != t || !(piece.Max() > t)) return 0;
        t = piece.Max();
        ends[n++] = t;
    }
    return t == domain.Max() ? n : 0;
}

// The evaluation interface with the smooth pieces looked up in a list of their ends, by the span
// rule of CurveSpanAtParameter.
template <class Base>
struct PiecedOps : Base {
    const double* ends = nullptr;
    int endCount = 0;
    // A polynomial space cubic is evaluated straight from its span table where t lies inside a
    // span, farther from both its knots than the engine's snap distance: there the engine takes
    // the same row and arithmetic, so the values are its own, without its calls and copies.
    // Elsewhere (near a knot, a row not yet filled) the curve evaluates as usual.
    const KAM_CubicSpanTable* table = nullptr;
    const double* knots = nullptr;
    int count = 0;  // control points: spans 3 .. count - 1 end at knots[span]
    double snap = 0.0;
    mutable int span = 0;  // the last span evaluated: refinements mostly stay in it
    [[nodiscard]] bool Ev2(double t, typename Base::P& c, typename Base::P& c1, typename Base::P& c2, int side) const {
        if constexpr (std::is_same_v<typename Base::P, KAM_Point3d>) {
            if (table) {
                // Twice the snap distance, so that rounding of the engine's own comparisons cannot
                // put t in another span or onto a knot.
                auto inside = [&](int s) { return t - knots[s - 1] > 2.0 * snap && knots[s] - t > 2.0 * snap; };
                int s = span;
                if (!inside(s)) s = int(std::upper_bound(knots + 3, knots + count - 1, t) - knots);
                if (inside(s) && table->RowFilled(s - 3)) {
                    span = s;
                    double v[9];
                    table->Evaluate<3>(s - 3, t, 2, v);
                    c = KAM_Point3d(v[0], v[1], v[2]), c1 = KAM_Point3d(v[3], v[4], v[5]),
                    c2 = KAM_Point3d(v[6], v[7], v[8]);
                    return true;
                }
            }
        }
        return Base::Ev2(t, c, c1, c2, side);
    }
    void Span(double t, KAM_Interval& w) const {
        if (endCount < 2) return Base::Span(t, w);
        if (!(t >= ends[0] && t <= ends[endCount - 1])) {
            w = KAM_Interval();
            return;
        }
        const int k = std::clamp(int(std::upper_bound(ends, ends + endCount, t) - ends) - 1, 0, endCount - 2);
        w = KAM_Interval(ends[k], ends[k + 1]);
    }
};

// Whether the curve between the ends of sample segment i, whose chord lies at distance `here`, may
// come nearer than `best`: by a stored bound on how far it strays from the chord, or one from the
// control points of the NURBS form, or for other kinds four chord lengths, a rule of thumb (one
// chord length missed minima where the curve turns sharply).
template <class P>
struct SegmentReach {
    const double* stored = nullptr;
    const KAM_NurbsCurveBase* engine = nullptr;
    // Kept Bezier pieces: segment i owns pieces starts[i] .. starts[i + 1] - 1.
    const int* starts = nullptr;
    const double* pieces = nullptr;
    double fine = KAM_UNSET_VALUE;  // the refinement's point tolerance, when kept
    const std::vector<KAM_CurveSampleCache::SegmentNode>* tree = nullptr;  // kept boxes, when any
    const double* pieceReach = nullptr;                                    // per kept piece, when kept
    const double* inverseChord2 = nullptr;                                 // per segment, kept with the boxes
    bool MayBeNearer(const KAM_Array<double>& params, const P* points, int i, double here, double best) const {
        if (stored) return here - stored[i] < best;
        if constexpr (!std::is_same_v<P, double>) {
            if (engine)
                return here - ArcReach(*engine, params[i], params[i + 1], points[i], points[i + 1], false) < best;
        }
        return here - 4.0 * Norm(points[i + 1] - points[i]) < best;
    }
};

// Whether t lies beyond every knot's held stretch, where the evaluation from either side is one.
inline bool AwayFromKnots(const KAM_NurbsCurveBase& engine, double t) {
    const double* knots = engine.Knots().Knots();
    const int count = engine.Knots().KnotCount();
    if (!knots || count == 0) return false;
    const double* above = std::upper_bound(knots, knots + count, t);
    return (above == knots + count || !NearHeldStretch(t, *above)) &&
           (above == knots || !NearHeldStretch(t, above[-1]));
}

// Calls f(lo, hi, points) for each piece of the arc [a, b] of a NURBS curve in a span, with its
// degree + 1 homogeneous Bezier points (polar values at lo and hi); false when a polar value does
// not evaluate or the degree or point size is beyond what fits on the stack.
template <class F>
bool ForEachBezierPiece(const KAM_NurbsCurveBase& engine, double a, double b, F&& f) {
    constexpr int kMaxDegree = 32;
    constexpr int kMaxStride = 4;
    const int degree = engine.Degree(), count = engine.Count(), stride = engine.Stride();
    const double* knots = engine.Knots().Knots();
    if (!knots || degree < 1 || degree > kMaxDegree || stride > kMaxStride) return false;
    double arguments[kMaxDegree], h[(kMaxDegree + 1) * kMaxStride];
    int s = int(std::upper_bound(knots + degree, knots + count, a) - knots);
    for (s = std::max(s, degree); s < count && knots[s - 1] < b; ++s) {
        const double lo = std::max(a, knots[s - 1]), hi = std::min(b, knots[s]);
        if (!(lo < hi)) continue;
        for (int j = 0; j <= degree; ++j) {
            for (int m = 0; m < degree; ++m) arguments[m] = m < degree - j ? lo : hi;
            if (!KAM_NurbsCurveBase::EvaluateBlossom(engine, arguments, s, h + j * stride)) return false;
        }
        f(lo, hi, static_cast<const double*>(h));
    }
    return true;
}

// How far the Bezier points e[0..degree] of a piece lie from its chord, which bounds how far the
// piece strays from it.
template <class P>
double BezierReach(const P* e, int degree) {
    double reach = 0.0;
    for (int j = 0; j <= degree; ++j) reach = std::max(reach, ChordDistance(e[j], e[0], e[degree]));
    return reach;
}

// The search of NURBS arcs in Bezier form: an arc is passed over when its Bezier points keep it
// farther than the best answer, refined inside its own parameter range when the squared distance
// is convex there (a single minimum), and otherwise halved.
template <class Ops, class P>
struct ArcSearch {
    static constexpr int kMaxDegree = 32;
    static constexpr int kMaxStride = 4;
    // Halvings of a sample segment before its pieces are refined as they stand: a 256th of it.
    static constexpr int kMaxDepth = 8;
    const Ops& ops;
    const KAM_NurbsCurveBase& engine;
    const P& p;
    double pointTolerance;
    Result& result;
    P& best;
    // Whether the best answer is the minimum reached by a refinement strictly inside a piece where
    // the distance is convex (a refinement from elsewhere may have stopped short of a minimum).
    bool refinedInside = false;
    // Whether the best answer came from the query's first refinement, stopped strictly inside its
    // window; a piece that holds it takes it as its minimum once a Newton step there is negligible
    // (a refinement that stalled on a flat stretch is refined again from the chord).
    bool seeded = false;
    // The first refinement's answer with its derivatives, when known.
    const CurvePoint<P>* seedAt = nullptr;
    int degree = engine.Degree(), dimension = engine.Dimension(), stride = engine.Stride();
    bool rational = engine.IsRational();

    bool Usable() const {
        return degree >= 1 && degree <= kMaxDegree && stride <= kMaxStride && engine.Knots().Knots() &&
               dimension == int(sizeof(P) / sizeof(double));
    }
    // The point's own size, which Usable() holds the engine's dimension to: fixed-length copies.
    static constexpr int kDimension = int(sizeof(P) / sizeof(double));
    bool Euclidean(const double* h, P& e) const {
        if (!rational) {
            for (int c = 0; c < kDimension; ++c) e[c] = h[c];
            return true;
        }
        const double w = h[kDimension];
        if (!(w > 0.0)) return false;
        for (int c = 0; c < kDimension; ++c) e[c] = h[c] / w;
        return true;
    }
    void Refine(double lo, double hi, const P& A, const P& B, bool convex = false) {
        P foot{};
        double f = 0.0;
        if constexpr (std::is_same_v<P, KAM_Point2d>) {
            ClosestPointOnSegment2d(p, A, B, foot, &f, nullptr);
        } else {
            ClosestPointOnSegment3d(p, A, B, foot, &f, nullptr);
        }
        KAM_Interval window(lo, hi);
        P q{};
        double t = KAM_UNSET_VALUE;
        if (!kam_query::Refine(ops, p, lo + f * (hi - lo), window, pointTolerance, q, t, true)) return;
        double d = Norm(p - q);
        Past(lo, hi, q, t, d);
        if (!(d >= result.distance))
            result.distance = d, result.t = t, best = q, refinedInside = convex && lo < t && t < hi;
    }
    void RefineFrom(double lo, double hi, double seed, bool convex = false) {
        KAM_Interval window(lo, hi);
        P q{};
        double t = KAM_UNSET_VALUE;
        if (!kam_query::Refine(ops, p, seed, window, pointTolerance, q, t, true)) return;
        double d = Norm(p - q);
        Past(lo, hi, q, t, d);
        if (!(d >= result.distance))
            result.distance = d, result.t = t, best = q, refinedInside = convex && lo < t && t < hi;
    }
    // A refinement that ran into a knot's held stretch stops beside it, short of a nearer point past it.
    void Past(double lo, double hi, P& q, double& t, double& d) const {
        if (NearHeldStretch(t, lo) || NearHeldStretch(t, hi)) RetryPastHeldKnots(ops, p, pointTolerance, q, t, d);
    }
    void Take(double t, const P& q) {
        const double d = Norm(p - q);
        if (!(d >= result.distance)) result.distance = d, result.t = t, best = q, refinedInside = false;
    }
    // The arc over [lo, hi] with homogeneous Bezier points h.
    // A kept piece may come with its reach (how far its Bezier points lie from its chord).
    void Bezier(double lo, double hi, const double* h, int depth, const double* kept = nullptr) {
        // Point arrays are zeroed on entry: cubics and below keep them short.
        if (degree <= 3) return BezierUpTo<4>(lo, hi, h, depth, kept);
        BezierUpTo<kMaxDegree + 1>(lo, hi, h, depth, kept);
    }
    template <int N>
    void BezierUpTo(double lo, double hi, const double* h, int depth, const double* kept) {
        P e[N];
        for (int j = 0; j <= degree; ++j)
            if (!Euclidean(h + j * stride, e[j])) return Refine(lo, hi, e[0], e[0]);
        const P& A = e[0];
        const P& B = e[degree];
        const double reach = kept ? *kept : BezierReach(e, degree);
        if (!(ChordDistance(p, A, B) - reach < result.distance)) return;
        if (!rational && Convex<N>(e)) {
            // One minimum: at an end where the distance grows into the piece, else inside it, where
            // a refined answer already is that minimum.
            if (Dot(A - p, e[1] - A) >= 0.0) return Take(lo, A);
            if (Dot(B - p, B - e[degree - 1]) <= 0.0) return Take(hi, B);
            if (refinedInside && lo < result.t && result.t < hi) return;
            if (seeded && lo < result.t && result.t < hi) {
                seeded = false;
                if (Settled(lo, hi)) {
                    refinedInside = true;
                    return;
                }
            }
            return Refine(lo, hi, A, B, true);
        }
        if (depth == kMaxDepth) {
            // Where the distance is not known to be convex, from the middle as well: a far point
            // sees flat stretches where a refinement from the chord's foot stalls at an end.
            Refine(lo, hi, A, B);
            return RefineFrom(lo, hi, 0.5 * (lo + hi));
        }
        double left[(kMaxDegree + 1) * kMaxStride], right[(kMaxDegree + 1) * kMaxStride];
        Halve(h, left, right);
        const double mid = 0.5 * (lo + hi);
        Bezier(lo, mid, left, depth + 1);
        Bezier(mid, hi, right, depth + 1);
    }
    // Whether the Newton step on half the squared distance at the best answer is below a billionth
    // of [lo, hi], where the distance is convex: the answer is then the piece's minimum.
    bool Settled(double lo, double hi) const {
        P c{}, c1{}, c2{};
        if (seedAt && seedAt->Serves(result.t, 0)) {
            c = seedAt->c, c1 = seedAt->c1, c2 = seedAt->c2;
        } else if (!ops.Ev2(result.t, c, c1, c2, 0)) {
            return false;
        }
        const P d = p - c;
        const double e = Dot(c1, c1) - Dot(d, c2);
        return e > 0.0 && std::fabs(Dot(d, c1)) <= 1e-9 * (hi - lo) * e;
    }
    // The squared distance is convex where C' . C' + (C - P) . C'' > 0. C' lies in the hull of the
    // first differences of the Bezier points (times d over the parameter length), C'' in that of
    // the second differences (times d (d - 1) over its square) and C - P in that of the points
    // less P; a bilinear form over two hulls is least at a pair of their vertices, so the least
    // such products bound both terms from below.
    template <int N>
    bool Convex(const P* e) const {
        P first[N - 1], second[N - 1];
        for (int j = 0; j < degree; ++j) first[j] = e[j + 1] - e[j];
        for (int j = 0; j + 1 < degree; ++j) second[j] = first[j + 1] - first[j];
        double speed = std::numeric_limits<double>::infinity(), bend = 0.0;
        for (int j = 0; j < degree; ++j)
            for (int k = j; k < degree; ++k) speed = std::min(speed, Dot(first[j], first[k]));
        if (!(speed > 0.0)) return false;
        if (degree > 1) {
            bend = std::numeric_limits<double>::infinity();
            for (int j = 0; j <= degree; ++j)
                for (int k = 0; k + 1 < degree; ++k) bend = std::min(bend, Dot(e[j] - p, second[k]));
        }
        return degree * speed + (degree - 1) * bend > 0.0;
    }
    // De Casteljau at the middle; the common point sizes at a fixed stride.
    void Halve(const double* h, double* left, double* right) const {
        if (stride == 3) return HalveAt<3>(h, left, right);
        if (stride == 4) return HalveAt<4>(h, left, right);
        HalveAt<0>(h, left, right);
    }
    // S is the stride, 0 for the engine's own.
    template <int S>
    void HalveAt(const double* h, double* left, double* right) const {
        const int w = S > 0 ? S : stride;
        double work[(kMaxDegree + 1) * kMaxStride];
        std::copy(h, h + (degree + 1) * w, work);
        for (int c = 0; c < w; ++c) left[c] = work[c], right[degree * w + c] = work[degree * w + c];
        for (int level = 1; level <= degree; ++level) {
            for (int j = 0; j + level <= degree; ++j)
                for (int c = 0; c < w; ++c) work[j * w + c] = 0.5 * (work[j * w + c] + work[(j + 1) * w + c]);
            for (int c = 0; c < w; ++c) {
                left[level * w + c] = work[c];
                right[(degree - level) * w + c] = work[(degree - level) * w + c];
            }
        }
    }
    // Sample segment [a, b]: its pieces in the spans it crosses, in Bezier form from polar values,
    // or as the caller keeps them (parameter range and degree + 1 homogeneous points each).
    void Segment(double a, double b, const double* kept, int keptCount, const double* keptReach = nullptr) {
        if (kept) {
            const int size = 2 + (degree + 1) * stride;
            for (int k = 0; k < keptCount; ++k)
                Bezier(kept[k * size], kept[k * size + 1], kept + k * size + 2, 0, keptReach ? keptReach + k : nullptr);
            return;
        }
        (void)ForEachBezierPiece(engine, a, b, [&](double lo, double hi, const double* h) { Bezier(lo, hi, h, 0); });
    }
};

// The squared distance from p to the box [lo, hi]: no point inside the box is nearer.
inline double BoxDistance2(const KAM_Point3d& p, const KAM_Point3d& lo, const KAM_Point3d& hi) {
    // Pairwise maxima, which compile to selects: the walks test many boxes, unpredictably.
    const double ex = std::max(std::max(lo.x - p.x, p.x - hi.x), 0.0);
    const double ey = std::max(std::max(lo.y - p.y, p.y - hi.y), 0.0);
    const double ez = std::max(std::max(lo.z - p.z, p.z - hi.z), 0.0);
    return ex * ex + ey * ey + ez * ez;
}

// A chord whose ends' box lies farther than the nearest chord by more than this share (of the
// squares, for rounding) cannot be the nearest.
constexpr double kChordBoxSlack = 1e-12;
// Deeper than any hierarchy over an int's count of segments.
constexpr int kMaxTreeDepth = 64;

// The nearest chord to p through the boxes (the first of equals), passing over nodes whose
// samples' box lies farther than the nearest so far; chords are projected on with their kept
// reciprocal squared lengths.
inline int NearestChordInTree(const std::vector<KAM_CurveSampleCache::SegmentNode>& tree, const KAM_Point3d& p,
                              const KAM_Point3d* points, const double* inverseChord2) {
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity(), best2 = best;
    int stack[kMaxTreeDepth];
    double lower[kMaxTreeDepth];
    int top = 0;
    stack[top] = 0, lower[top++] = 0.0;
    while (top > 0) {
        --top;
        if (lower[top] > best2) continue;
        const KAM_CurveSampleCache::SegmentNode& node = tree[size_t(stack[top])];
        if (node.right < 0) {
            for (int i = node.first; i < node.end; ++i) {
                // The chord lies in the box of its ends.
                const KAM_Point3d &a = points[i], &b = points[i + 1];
                const KAM_Point3d lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
                const KAM_Point3d hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
                if (BoxDistance2(p, lo, hi) > best2 * (1.0 + kChordBoxSlack)) continue;
                // The root only of a chord that may be the nearest.
                const double d2 = ChordDistance2(p, a, b, inverseChord2[i]);
                if (d2 > best2 * (1.0 + kChordBoxSlack)) continue;
                const double d = std::sqrt(d2);
                if (d < best || (d == best && i < nearest)) best = d, best2 = d * d, nearest = i;
            }
            continue;
        }
        const int a = stack[top] + 1, b = node.right;
        const double da = BoxDistance2(p, tree[size_t(a)].chordMin, tree[size_t(a)].chordMax);
        const double db = BoxDistance2(p, tree[size_t(b)].chordMin, tree[size_t(b)].chordMax);
        // The nearer child on top, so that the other is more often passed over.
        if (db < da) {
            stack[top] = a, lower[top++] = da;
            stack[top] = b, lower[top++] = db;
        } else {
            stack[top] = b, lower[top++] = db;
            stack[top] = a, lower[top++] = da;
        }
    }
    return nearest;
}

// The full query on sample parameters and points.
template <class Ops, class P>
void ClosestOnSamples(const Ops& ops, const P& p, const KAM_Array<double>& params, const P* points, int n,
                      const SegmentReach<P>& reach, P& q, double* tOut, double* distance) {
    auto unset = [&]() {
        SetUnset(q);
        if (tOut) *tOut = KAM_UNSET_VALUE;
        if (distance) *distance = KAM_UNSET_VALUE;
    };
    if (n <= 0 || params.GetCount() != n) return unset();
    P seed{};
    double s = 0.0, seedDistance = 0.0;
    // NURBS curves: the distance to each chord once, for the seed and again for the search below.
    std::vector<double>& chordDistances = ThreadOwned<std::vector<double>>();
    bool chordsKept = false;
    bool treeKept = false;
    if constexpr (std::is_same_v<P, KAM_Point3d>) {
        if (reach.tree && !reach.tree->empty() && reach.inverseChord2 && n >= 2) {
            const int nearest = NearestChordInTree(*reach.tree, p, points, reach.inverseChord2);
            const P ab = points[nearest + 1] - points[nearest];
            const double l2 = Dot(ab, ab);
            const double f = l2 > 0.0 ? std::clamp(Dot(p - points[nearest], ab) / l2, 0.0, 1.0) : 0.0;
            s = nearest + f;
            chordsKept = treeKept = true;
        }
    }
    if constexpr (!std::is_same_v<P, double>) {
        if (reach.engine && n >= 2 && !treeKept) {
            chordDistances.resize(size_t(n - 1));
            int nearest = 0;
            for (int i = 0; i + 1 < n; ++i) {
                const double d = ChordDistance(p, points[i], points[i + 1]);
                chordDistances[size_t(i)] = d;
                if (d < chordDistances[size_t(nearest)]) nearest = i;
            }
            const P ab = points[nearest + 1] - points[nearest];
            const double l2 = Dot(ab, ab);
            const double f = l2 > 0.0 ? std::clamp(Dot(p - points[nearest], ab) / l2, 0.0, 1.0) : 0.0;
            s = nearest + f;
            chordsKept = true;
        }
    }
    if (!chordsKept) Scan(p, points, n, seed, s, seedDistance);
    const double t = ParameterAtSamplePosition(params, s);
    if (!KAM_IsSet(t)) return unset();
    const double* par = params.GetData();
    Result result;
    P best{};
    SetUnset(best);
    bool atCorner = false;
    // The seed's evaluation, kept for the first refinement when it serves both sides.
    CurvePoint<P> seedAt;
    if (par[0] < t && t < par[n - 1]) {
        // A kink, or a foot point the samples hit: the distance grows on both sides. A local minimum
        // only: the other stretches are still searched. Away from the knots both sides are one.
        P c{}, d0{}, d1{}, c2{};
        const bool oneSide = reach.engine && AwayFromKnots(*reach.engine, t);
        bool evaluated = ops.Ev2(t, c, d0, c2, 0);
        if (evaluated && oneSide) {
            d1 = d0;
            seedAt.t = t, seedAt.side = -1, seedAt.c = c, seedAt.c1 = d0, seedAt.c2 = c2;
        } else if (evaluated) {
            P unused{};
            evaluated = ops.Ev2(t, unused, d1, unused, 1);
        }
        if (evaluated) {
            const P d = p - c;
            if (Dot(d, d0) >= -kCornerTolerance && Dot(d, d1) <= kCornerTolerance) {
                best = c, atCorner = true;
                result.t = t, result.distance = result.start = Norm(p - c);
            }
        }
    }
    const double fine = std::is_same_v<P, double> ? PointTolerance(ops)
                        : KAM_IsSet(reach.fine)   ? reach.fine
                                                  : FinePointTolerance(points, n);
    // The first refinement's answer with its derivatives, for the Bezier search's test of it.
    CurvePoint<P> firstAt;
    // NURBS curves are searched piece by piece below (ArcSearch), whatever the first refinement gives.
    bool searchFollows = false;
    if constexpr (!std::is_same_v<P, double>) {
        searchFollows = reach.engine && ArcSearch<Ops, P>{ops, *reach.engine, p, 0.0, result, best}.Usable();
    }
    const KAM_Interval first = ParameterWindowAtSample(params, s, 1);
    if (!atCorner) RefineInPieces(ops, p, t, first, fine, best, result, &seedAt, &firstAt, searchFollows);
    // Other stretches of the polyline that could hide a nearer point: every segment closer than the
    // best answer plus the bound on how far the curve strays from its chord. NURBS curves are
    // searched in Bezier form (ArcSearch). Other kinds: a segment is covered only by a minimum
    // reached downhill inside the segment itself: one in a neighbour says nothing about a second
    // minimum here, where a winding curve comes back.
    constexpr int kMaxRefined = 256;
    double refined[kMaxRefined];
    int refinedCount = 0;
    // Whether that refinement descended to a point strictly inside its window: most often the
    // minimum of the piece that holds it, which the Bezier search then need not refine again.
    bool settled = false;
    {
        const bool descended = KAM_IsSet(result.t) && result.distance <= result.start;
        settled = descended && !atCorner && first.Min() < result.t && result.t < first.Max();
        if (descended &&
            ((first.Min() < result.t && result.t < first.Max()) || result.t == par[0] || result.t == par[n - 1]))
            refined[refinedCount++] = result.t;
    }
    // The curve's ends are minima of their own that a refinement from inside can settle beside; they
    // cover no stretch, which may still hold a nearer point inside.
    for (const int end : {0, n - 1}) {
        const double e = Norm(p - points[end]);
        if (!(e >= result.distance))
            result.t = par[end], result.distance = result.start = e, best = points[end], settled = false;
    }
    bool searched = false;
    if constexpr (!std::is_same_v<P, double>) {
        if (reach.engine) {
            ArcSearch<Ops, P> search{ops, *reach.engine, p, fine, result, best};
            search.seeded = settled;
            search.seedAt = &firstAt;
            searched = search.Usable();
            auto segment = [&](int i, double here) {
                // The stored bound inline: the commonest test of the walk.
                if (KAM_IsSet(result.distance) &&
                    !(reach.stored ? here - reach.stored[i] < result.distance
                                   : reach.MayBeNearer(params, points, i, here, result.distance)))
                    return;
                if (reach.pieces) {
                    const int size = 2 + (search.degree + 1) * search.stride;
                    search.Segment(par[i], par[i + 1], reach.pieces + size_t(reach.starts[i]) * size_t(size),
                                   reach.starts[i + 1] - reach.starts[i],
                                   reach.pieceReach ? reach.pieceReach + reach.starts[i] : nullptr);
                } else {
                    search.Segment(par[i], par[i + 1], nullptr, 0);
                }
            };
            if (searched && treeKept) {
                if constexpr (std::is_same_v<P, KAM_Point3d>) {
                    // In the scan's order, passing over nodes whose curve lies no nearer than the best:
                    // nothing there could replace it, so the answer is the scan's.
                    const std::vector<KAM_CurveSampleCache::SegmentNode>& tree = *reach.tree;
                    int stack[kMaxTreeDepth];
                    int top = 0;
                    stack[top++] = 0;
                    while (top > 0) {
                        const int k = stack[--top];
                        const KAM_CurveSampleCache::SegmentNode& node = tree[size_t(k)];
                        const double limit = result.distance;
                        if (!(BoxDistance2(p, node.arcMin, node.arcMax) < limit * limit)) continue;
                        if (node.right >= 0) {
                            // The first child on top: segments in the scan's order.
                            stack[top++] = node.right;
                            stack[top++] = k + 1;
                            continue;
                        }
                        for (int i = node.first; i < node.end; ++i) {
                            const double here2 = ChordDistance2(p, points[i], points[i + 1], reach.inverseChord2[i]);
                            // Plainly beyond the best and its stored bound: passed over on the
                            // squares, as the test on the distances would.
                            if (reach.stored && KAM_IsSet(result.distance)) {
                                const double far = result.distance + reach.stored[i];
                                if (here2 > far * far * (1.0 + kChordBoxSlack)) continue;
                            }
                            segment(i, std::sqrt(here2));
                        }
                    }
                }
            } else if (searched) {
                for (int i = 0; i + 1 < n; ++i)
                    segment(i, chordsKept ? chordDistances[size_t(i)] : ChordDistance(p, points[i], points[i + 1]));
            }
        }
    }
    for (int i = 0; !searched && i + 1 < n && refinedCount < kMaxRefined; ++i) {
        const double here = SegmentDistance(p, points[i], points[i + 1]);
        if (KAM_IsSet(result.distance) && !reach.MayBeNearer(params, points, i, here, result.distance)) continue;
        bool covered = false;
        for (int r = 0; r < refinedCount && !covered; ++r) covered = par[i] <= refined[r] && refined[r] <= par[i + 1];
        if (covered) continue;
        P foot{};
        double f = 0.0;
        if constexpr (std::is_same_v<P, double>) {
            ClosestPointOnSegment1d(p, points[i], points[i + 1], foot, &f, nullptr);
        } else if constexpr (std::is_same_v<P, KAM_Point2d>) {
            ClosestPointOnSegment2d(p, points[i], points[i + 1], foot, &f, nullptr);
        } else {
            ClosestPointOnSegment3d(p, points[i], points[i + 1], foot, &f, nullptr);
        }
        const double position = i + f;
        const double segmentSeed = ParameterAtSamplePosition(params, position);
        const KAM_Interval window = ParameterWindowAtSample(params, position, 1);
        Result local;
        P candidate{};
        RefineInPieces(ops, p, segmentSeed, window, fine, candidate, local);
        if (!KAM_IsSet(local.t)) continue;
        // Only a minimum reached downhill inside its window (or at the curve's end) covers the stretch
        // around it; one stopped by the window leaves the next segment to its own refinement.
        const bool inside = window.Min() < local.t && local.t < window.Max();
        const bool descended = local.distance <= local.start;
        if (descended && (inside || local.t == par[0] || local.t == par[n - 1])) refined[refinedCount++] = local.t;
        if (!(local.distance >= result.distance)) result = local, best = candidate;
    }
    if (!KAM_IsSet(result.t)) return unset();
    q = best;
    if (tOut) *tOut = result.t;
    if (distance) *distance = result.distance;
}

}  // namespace

void RefineClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d& curve, double t0, KAM_Interval& window,
                               KAM_Point3d& q, double* t, double* distance, int* endFlag) {
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(t0)))
        return RefineClosestPointOnCurve(p, KAM_Curve3d_ptr(), t0, window, q, t, distance, endFlag);
    RefineQuery(Ops3d{curve}, p, t0, window, q, t, distance, endFlag);
}

void RefineClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d_ptr& curve, double t0, KAM_Interval& window,
                               KAM_Point3d& q, double* t, double* distance, int* endFlag) {
    if (curve) return RefineClosestPointOnCurve(p, *curve, t0, window, q, t, distance, endFlag);
    q = KAM_UNSET_POINT;
    if (t) *t = KAM_UNSET_VALUE;
    if (distance) *distance = KAM_UNSET_VALUE;
    if (endFlag) *endFlag = -1;
}

void RefineClosestPointOnCurve2d(const KAM_Point2d& p, const KAM_Curve2d& curve, double t0, KAM_Interval& window,
                                 KAM_Point2d& q, double* t, double* distance, int* endFlag) {
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(t0)))
        return RefineClosestPointOnCurve2d(p, KAM_Curve2d_ptr(), t0, window, q, t, distance, endFlag);
    RefineQuery(Ops2d{curve}, p, t0, window, q, t, distance, endFlag);
}

void RefineClosestPointOnCurve2d(const KAM_Point2d& p, const KAM_Curve2d_ptr& curve, double t0, KAM_Interval& window,
                                 KAM_Point2d& q, double* t, double* distance, int* endFlag) {
    if (curve) return RefineClosestPointOnCurve2d(p, *curve, t0, window, q, t, distance, endFlag);
    SetUnset(q);
    if (t) *t = KAM_UNSET_VALUE;
    if (distance) *distance = KAM_UNSET_VALUE;
    if (endFlag) *endFlag = -1;
}

void RefineClosestPointOnCurve1d(double y, const KAM_Curve1d& curve, double t0, KAM_Interval& window, double& value,
                                 double* t) {
    if (!(std::isfinite(y) && std::isfinite(t0)))
        return RefineClosestPointOnCurve1d(y, KAM_Curve1d_ptr(), t0, window, value, t);
    RefineQuery(Ops1d{curve}, y, t0, window, value, t, nullptr, nullptr);
}

void RefineClosestPointOnCurve1d(double y, const KAM_Curve1d_ptr& curve, double t0, KAM_Interval& window, double& value,
                                 double* t) {
    if (curve) return RefineClosestPointOnCurve1d(y, *curve, t0, window, value, t);
    value = KAM_UNSET_VALUE;
    if (t) *t = KAM_UNSET_VALUE;
}

namespace {

// Smooth pieces of the curves met in practice fit on the stack; more leave the lookup to the curve.
constexpr int kMaxPieceEnds = 64;

// The query on freshly taken samples: smooth pieces listed once, segment bounds as they are needed.
template <class Ops, class Curve, class P>
void ClosestOnFreshSamples(const Curve& curve, const P& p, const KAM_Array<double>& params, const P* points, int n,
                           P& q, double* t, double* distance) {
    double ends[kMaxPieceEnds];
    PiecedOps<Ops> ops{{curve}, ends, SmoothPieceEnds(curve, ends, kMaxPieceEnds)};
    SegmentReach<P> reach;
    reach.engine = EngineOf(curve);
    ClosestOnSamples(ops, p, params, points, n, reach, q, t, distance);
}

}  // namespace

void KAM_CurveSampleCache::Clear() {
    m_curve = nullptr;
    m_engine = nullptr;
    m_generation = 0;
    m_reusable = false;
    m_data.clear();
    m_parameters.SetCount(0);
    m_points.SetCount(0);
    m_reach.clear();
    m_pieceEnds.clear();
    m_pieceStarts.clear();
    m_pieces.clear();
    m_tree.clear();
    m_inverseChord2.clear();
    m_pieceReach.clear();
    m_fine = KAM_UNSET_VALUE;
}

namespace {

// The degrees of kept pieces whose reach is kept too (the Bezier search's own limit).
constexpr int kMaxPieceDegree = 32;
// Segments per leaf of the boxes' hierarchy.
constexpr int kLeafSegments = 4;
// The arc boxes grow by this share of their coordinates' size, so that a point evaluated on the
// curve, rounded off its hull, still lies inside.
constexpr double kBoxPad = 1e-12;

// The node over segments first .. end - 1 and those below it, appended to tree; false when a
// piece's weight is not positive (its Bezier points then bound nothing).
bool BuildSegmentTree(const KAM_Point3d* points, const std::vector<int>& starts, const std::vector<double>& pieces,
                      int degree, int stride, bool rational, int first, int end,
                      std::vector<KAM_CurveSampleCache::SegmentNode>& tree) {
    const int k = int(tree.size());
    tree.emplace_back();
    KAM_CurveSampleCache::SegmentNode node;
    node.first = first, node.end = end;
    if (end - first > kLeafSegments) {
        const int middle = first + (end - first) / 2;
        if (!BuildSegmentTree(points, starts, pieces, degree, stride, rational, first, middle, tree)) return false;
        node.right = int(tree.size());
        if (!BuildSegmentTree(points, starts, pieces, degree, stride, rational, middle, end, tree)) return false;
        const KAM_CurveSampleCache::SegmentNode &a = tree[size_t(k) + 1], &b = tree[size_t(node.right)];
        for (int c = 0; c < 3; ++c) {
            node.chordMin[c] = std::min(a.chordMin[c], b.chordMin[c]),
            node.chordMax[c] = std::max(a.chordMax[c], b.chordMax[c]);
            node.arcMin[c] = std::min(a.arcMin[c], b.arcMin[c]), node.arcMax[c] = std::max(a.arcMax[c], b.arcMax[c]);
        }
        tree[size_t(k)] = node;
        return true;
    }
    node.chordMin = node.chordMax = points[first];
    const double inf = std::numeric_limits<double>::infinity();
    node.arcMin = KAM_Point3d(inf, inf, inf), node.arcMax = KAM_Point3d(-inf, -inf, -inf);
    for (int i = first; i <= end; ++i)
        for (int c = 0; c < 3; ++c)
            node.chordMin[c] = std::min(node.chordMin[c], points[i][c]),
            node.chordMax[c] = std::max(node.chordMax[c], points[i][c]);
    const size_t size = size_t(2 + (degree + 1) * stride);
    for (size_t piece = size_t(starts[size_t(first)]); piece < size_t(starts[size_t(end)]); ++piece) {
        const double* h = pieces.data() + piece * size + 2;
        for (int j = 0; j <= degree; ++j) {
            const double w = rational ? h[j * stride + 3] : 1.0;
            if (!(w > 0.0)) return false;
            for (int c = 0; c < 3; ++c) {
                const double x = h[j * stride + c] / w;
                node.arcMin[c] = std::min(node.arcMin[c], x), node.arcMax[c] = std::max(node.arcMax[c], x);
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        const double pad = kBoxPad * std::max({1.0, std::fabs(node.arcMin[c]), std::fabs(node.arcMax[c])});
        node.arcMin[c] -= pad, node.arcMax[c] += pad;
        // The chords too, so that the nearest chord found through the boxes is the scan's.
        const double chordPad = kBoxPad * std::max({1.0, std::fabs(node.chordMin[c]), std::fabs(node.chordMax[c])});
        node.chordMin[c] -= chordPad, node.chordMax[c] += chordPad;
    }
    // Not finite (a piece's point overflowing): no box holds it.
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(node.arcMin[c]) || !std::isfinite(node.arcMax[c]) || !std::isfinite(node.chordMin[c]) ||
            !std::isfinite(node.chordMax[c]))
            return false;
    tree[size_t(k)] = node;
    return true;
}

// Everything that decides the shape of a NURBS curve, laid out flat for comparison.
void Describe(const KAM_NurbsCurveBase& e, std::vector<double>& out) {
    out.clear();
    kam_query::AppendEngineKey(e, out);
}

}  // namespace

bool KAM_CurveSampleCache::Matches(const KAM_Curve3d_ptr& curve, const KAM_NurbsCurveBase* e) const {
    if (!m_reusable || m_curve != curve.Get()) return false;
    if (!e) return false;
    // The same engine, not edited since (its generation grows with every edit, from a base no
    // other engine shares): the data need not be compared, which costs as much as the curve is long.
    if (e == m_engine && e->Generation() == m_generation) return true;
    // Compared in place, in the order Describe lays the data out.
    kam_query::StoredKey stored(m_data);
    return stored.SameEngine(*e) && stored.AtEnd();
}

bool KAM_CurveSampleCache::Update(const KAM_Curve3d_ptr& curve) { return curve && UpdateFor(curve, EngineOf(*curve)); }

bool KAM_CurveSampleCache::UpdateFor(const KAM_Curve3d_ptr& curve, const KAM_NurbsCurveBase* engine) {
    if (!curve) return false;
    // Samples are kept only of valid curves, and they match only the same data.
    if (Matches(curve, engine)) return true;
    if (!curve->IsValid()) return false;
    Clear();
    SampleCurve3d(curve, m_parameters, m_points);
    const int n = m_points.GetCount();
    if (n == 0 || m_parameters.GetCount() != n) {
        Clear();
        return false;
    }
    m_pieceEnds.resize(kMaxPieceEnds);
    int pieces = SmoothPieceEnds(*curve, m_pieceEnds.data(), kMaxPieceEnds);
    // NURBS curves of many pieces: walked again with room for a piece per span.
    if (pieces == 0 && engine) {
        m_pieceEnds.resize(size_t(engine->Knots().KnotCount()) + 2);
        pieces = SmoothPieceEnds(*curve, m_pieceEnds.data(), int(m_pieceEnds.size()));
    }
    m_pieceEnds.resize(size_t(pieces));
    if (engine) {
        m_fine = FinePointTolerance(m_points.GetData(), n);
        m_pieceStarts.assign(1, 0);
        bool kept = true;
        for (int i = 0; i + 1 < n && kept; ++i) {
            kept = ForEachBezierPiece(
                *engine, m_parameters[i], m_parameters[i + 1], [&](double lo, double hi, const double* h) {
                    m_pieces.push_back(lo);
                    m_pieces.push_back(hi);
                    m_pieces.insert(m_pieces.end(), h, h + (engine->Degree() + 1) * engine->Stride());
                });
            m_pieceStarts.push_back(int(m_pieces.size() / size_t(2 + (engine->Degree() + 1) * engine->Stride())));
        }
        if (!kept) m_pieceStarts.clear(), m_pieces.clear();
        // Each piece's reach, when all of its weights are positive (else the search finds none).
        const int degree = engine->Degree(), stride = engine->Stride(), dimension = engine->Dimension();
        const size_t size = size_t(2 + (degree + 1) * stride), count = kept ? m_pieces.size() / size : 0;
        for (size_t k = 0; k < count && dimension == 3 && degree <= kMaxPieceDegree; ++k) {
            KAM_Point3d e[kMaxPieceDegree + 1];
            const double* h = m_pieces.data() + k * size + 2;
            bool positive = true;
            for (int j = 0; j <= degree; ++j) {
                const double w = engine->IsRational() ? h[j * stride + 3] : 1.0;
                positive = positive && w > 0.0;
                e[j] = positive ? KAM_Point3d(h[j * stride] / w, h[j * stride + 1] / w, h[j * stride + 2] / w)
                                : KAM_Point3d();
            }
            if (!positive) {
                m_pieceReach.clear();
                break;
            }
            m_pieceReach.push_back(BezierReach(e, degree));
        }
        if (kept && engine->Dimension() == 3 && n >= 2 &&
            !BuildSegmentTree(m_points.GetData(), m_pieceStarts, m_pieces, engine->Degree(), engine->Stride(),
                              engine->IsRational(), 0, n - 1, m_tree))
            m_tree.clear();
        if (!m_tree.empty()) {
            m_inverseChord2.resize(size_t(n - 1));
            for (int i = 0; i + 1 < n; ++i) {
                const double l2 = (m_points[i + 1] - m_points[i]).SquaredLength();
                // A chord too short for its reciprocal counts as its start point.
                const double inverse = l2 > 0.0 ? 1.0 / l2 : 0.0;
                m_inverseChord2[size_t(i)] = std::isfinite(inverse) ? inverse : 0.0;
            }
        }
        m_reach.resize(size_t(n - 1));
        for (int i = 0; i + 1 < n; ++i)
            m_reach[size_t(i)] =
                ArcReach(*engine, m_parameters[i], m_parameters[i + 1], m_points[i], m_points[i + 1], true);
        m_curve = curve.Get();
        m_engine = engine;
        m_generation = engine->Generation();
        m_reusable = true;
        Describe(*engine, m_data);
    }
    return true;
}

void ClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d_ptr& curve, KAM_Point3d& q, double* t,
                         double* distance, KAM_CurveSampleCache* cache) {
    // The validity of a NURBS curve is the cache's test (Update), made once for the data it keeps.
    const KAM_NurbsCurveBase* engine = curve ? EngineOf(*curve) : nullptr;
    if (!curve || (!engine && !curve->IsValid()) || !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) {
        q = KAM_UNSET_POINT;
        if (t) *t = KAM_UNSET_VALUE;
        if (distance) *distance = KAM_UNSET_VALUE;
        return;
    }
    // NURBS curves are usually queried many times over between edits: their samples are kept for
    // the thread that queried last.
    if (!cache && engine) cache = &ThreadOwned<KAM_CurveSampleCache>();
    if (!cache) {
        KAM_Array<double> params;
        KAM_ObjectArray<KAM_Point3d> points;
        SampleCurve3d(curve, params, points);
        return ClosestOnFreshSamples<Ops3d>(*curve, p, params, points.GetData(), points.GetCount(), q, t, distance);
    }
    if (!cache->UpdateFor(curve, engine)) {
        q = KAM_UNSET_POINT;
        if (t) *t = KAM_UNSET_VALUE;
        if (distance) *distance = KAM_UNSET_VALUE;
        return;
    }
    const std::vector<double>& ends = cache->PieceEnds();
    PiecedOps<Ops3d> ops{{*curve}, ends.data(), int(ends.size())};
    if (engine && engine->Degree() == 3 && !engine->IsRational() && engine->Dimension() == 3 &&
        engine->Knots().KnotCount() == engine->Count() + 2 && engine->Count() >= 4 && engine->Tolerance() >= 0.0) {
        ops.table = engine->SpanTable(3);
        ops.knots = engine->Knots().Knots(), ops.count = engine->Count(), ops.snap = engine->Tolerance(), ops.span = 3;
        if (!ops.knots) ops.table = nullptr;
    }
    SegmentReach<KAM_Point3d> reach;
    reach.engine = engine;
    if (!cache->Reach().empty()) reach.stored = cache->Reach().data();
    if (!cache->PieceStarts().empty())
        reach.starts = cache->PieceStarts().data(), reach.pieces = cache->Pieces().data();
    reach.fine = cache->FineTolerance();
    reach.tree = &cache->Tree();
    if (cache->InverseChordSquares().size() + 1 == size_t(cache->Points().GetCount()))
        reach.inverseChord2 = cache->InverseChordSquares().data();
    if (!cache->PieceReach().empty()) reach.pieceReach = cache->PieceReach().data();

    ClosestOnSamples(ops, p, cache->Parameters(), cache->Points().GetData(), cache->Points().GetCount(), reach, q, t,
                     distance);
}

void ClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d& curve, KAM_Point3d& q, double* t, double* distance) {
    ClosestPointOnCurve(p, KAM_Curve3d_ptr(const_cast<KAM_Curve3d*>(&curve)), q, t, distance);
}

void ClosestPointOnCurve2d(const KAM_Point2d& p, const KAM_Curve2d_ptr& curve, KAM_Point2d& q, double* t,
                           double* distance) {
    if (!curve || !curve->IsValid() || !(std::isfinite(p.x) && std::isfinite(p.y))) {
        SetUnset(q);
        if (t) *t = KAM_UNSET_VALUE;
        if (distance) *distance = KAM_UNSET_VALUE;
        return;
    }
    KAM_Array<double> params;
    KAM_ObjectArray<KAM_Point2d> points;
    SampleCurve2d(curve, params, points, 30, 0, 0);
    ClosestOnFreshSamples<Ops2d>(*curve, p, params, points.GetData(), points.GetCount(), q, t, distance);
}

void ClosestPointOnCurve2d(const KAM_Point2d& p, const KAM_Curve2d& curve, KAM_Point2d& q, double* t,
                           double* distance) {
    ClosestPointOnCurve2d(p, KAM_Curve2d_ptr(const_cast<KAM_Curve2d*>(&curve)), q, t, distance);
}

void ClosestPointOnCurve1d(double y, const KAM_Curve1d_ptr& curve, double& value, double* t) {
    if (!curve || !curve->IsValid() || !std::isfinite(y)) {
        value = KAM_UNSET_VALUE;
        if (t) *t = KAM_UNSET_VALUE;
        return;
    }
    KAM_Array<double> params, values;
    SampleCurve1d(curve, params, values);
    ClosestOnSamples(Ops1d{*curve}, y, params, values.GetData(), values.GetCount(), SegmentReach<double>(), value, t,
                     nullptr);
}

void ClosestPointOnCurve1d(double y, const KAM_Curve1d& curve, double& value, double* t) {
    ClosestPointOnCurve1d(y, KAM_Curve1d_ptr(const_cast<KAM_Curve1d*>(&curve)), value, t);
}

double CurveCoordinateExtremum2d(const KAM_Curve2d& curve, double t0, KAM_Interval& window, double tolerance, int c) {
    if (!curve.IsValid() || !std::isfinite(t0) || (c != 0 && c != 1)) return KAM_UNSET_VALUE;
    if (!WindowHolds(window, t0)) CurveSpanAtParameter(curve, t0, window);
    const double w = window.Length();
    const double parameterTolerance = KAM_IsSet(w) ? KAM_QUERY_PARAMETER_FRACTION * w : 0.0;
    struct Iterate {
        KAM_Point2d p, d1, d2;
    } at;
    if (!curve.Ev2Der(t0, at.p, at.d1, at.d2, 0)) return KAM_UNSET_VALUE;
    double t = t0;
    // Where the coordinate's derivative vanishes the start is the answer: one evaluation there, no
    // clamping into the window.
    kam_newton::Refine1d(
        window, KAM_QUERY_MAX_STEPS, tolerance, parameterTolerance, t, at,
        [&](double x, const Iterate& it, double& next) {
            const double a = it.d1[c], b = it.d2[c];
            if (!(std::fabs(a) > 0.0)) return kam_newton::Proposal::kLastStep;
            next = std::fabs(b) > 0.0 ? x - a / b : 2.0 * x - t0;
            return kam_newton::Proposal::kStep;
        },
        [&](double x, Iterate& it) { return curve.Ev2Der(x, it.p, it.d1, it.d2, 0); },
        [](const Iterate& from, const Iterate& to) { return std::sqrt((to.p - from.p).SquaredLength()); });
    return at.p[c];
}

bool CurveBoundingBox2d(const KAM_Curve2d_ptr& curve, KAM_BoundingBox2d& box) {
    box = KAM_BoundingBox2d();
    if (!curve || !curve->IsValid()) return false;
    KAM_Array<double> params;
    KAM_ObjectArray<KAM_Point2d> points;
    SampleCurve2d(curve, params, points, 30, 3, 400);
    const int n = points.GetCount();
    if (n == 0 || params.GetCount() != n) return true;
    int lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        for (int i = 1; i < n; ++i) {
            if (points[i][c] < points[lo[c]][c])
                lo[c] = i;
            else if (points[i][c] > points[hi[c]][c])
                hi[c] = i;
        }
    }
    box.Union(KAM_Point2d(points[lo[0]].x, points[lo[1]].y));
    box.Union(KAM_Point2d(points[hi[0]].x, points[hi[1]].y));
    const double tolerance[2] = {KAM_QUERY_PARAMETER_FRACTION * (box.m_max.x - box.m_min.x),
                                 KAM_QUERY_PARAMETER_FRACTION * (box.m_max.y - box.m_min.y)};
    double refined[2][2];  // [coordinate][0 minimum, 1 maximum]
    for (int c = 0; c < 2; ++c) {
        for (int m = 0; m < 2; ++m) {
            const int i = m == 0 ? lo[c] : hi[c];
            double value = points[i][c];
            bool skip = false;
            if (i == 0) {
                const double slope = curve->DerivativeAt(params[i], 1)[c];
                skip = m == 0 ? slope > 0.0 : slope < 0.0;
            } else if (i == n - 1) {
                const double slope = curve->DerivativeAt(params[i], 0)[c];
                skip = m == 0 ? slope < 0.0 : slope > 0.0;
            }
            if (!skip) {
                KAM_Interval window = ParameterWindowAtSampleIndex(params, i);
                const double e = CurveCoordinateExtremum2d(*curve, params[i], window, tolerance[c], c);
                // A refinement that wanders off is no better than the sample it started from.
                if (KAM_IsSet(e) && (m == 0 ? e < value : e > value)) value = e;
            }
            refined[c][m] = value;
        }
    }
    box.Union(KAM_Point2d(refined[0][0], refined[1][0]));
    box.Union(KAM_Point2d(refined[0][1], refined[1][1]));
    return true;
}

bool CurveBoundingBox2d(const KAM_Curve2d& curve, KAM_BoundingBox2d& box) {
    return CurveBoundingBox2d(KAM_Curve2d_ptr(const_cast<KAM_Curve2d*>(&curve)), box);
}
