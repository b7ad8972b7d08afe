// Tests of MaxDeviationBetweenCurves: offset copies, concentric arcs, overshoots and shorter curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "kernel/nurbs/sampling.h"
#include "kernel/queries/curve_deviation.h"
#include "kernel/queries/curve_query_ops.h"
#include "tests/support/case_runner.h"
#include "tests/support/query_test_util.h"

using namespace query_test;

namespace {

constexpr double U = KAM_UNSET_VALUE;

struct Samples {
    KAM_Array<double> p;
    KAM_ObjectArray<KAM_Point3d> P;
};

Samples Sample(const KAM_Curve3d_ptr& c) {
    Samples s;
    SampleCurve3d(c, s.p, s.P);
    return s;
}

// A wiggly cubic in the plane z = 0 and the same curve shifted by h along z: the gap is h
// everywhere, facing straight across.
KAM_NurbsCurve3d_ptr Wiggle(double z) {
    return MakeCurve3d(
        3, ClampedKnots(3, 6),
        {{0, 0, z}, {1, 1, z}, {2, -1, z}, {3, 1.5, z}, {4, 0, z}, {5, -1, z}, {6, 1, z}, {7, 2, z}, {8, 0, z}});
}

}  // namespace

TEST(MaxDeviationBetweenCurves, OffsetCopiesAndIdenticalCurves) {
    for (double h : {0.0, 1e-4, 0.05, 0.7}) {
        SCOPED_TRACE(h);
        const KAM_Curve3d_ptr A(Wiggle(0)), B(Wiggle(h));
        const Samples sa = Sample(A), sb = Sample(B);
        KAM_Point3d pa, pb;
        double a = U, b = U;
        EXPECT_NEAR(MaxDeviationBetweenCurves3d(*A, *B, sa.p, sb.p, sa.P, sb.P, &pa, &pb, &a, &b), h, 1e-9);
        EXPECT_NEAR3D(pb - pa, KAM_Point3d(0, 0, h), 1e-6);
        EXPECT_NEAR3D(A->PointAt(a, 0), pa, 1e-12);
        EXPECT_NEAR(MaxDeviationBetweenCurves(A, B), h, 1e-9);
        EXPECT_NEAR(MaxDeviationBetweenCurvesByDomainMap3d(*A, *B, sa.p, sb.p, sa.P, sb.P, &pa, &pb, &a, &b), h, 1e-9);
        // Both curves on one parameter list.
        EXPECT_NEAR(MaxDeviationBetweenCurvesOnCommonParameters3d(*A, *B, sa.p, sa.P, sb.P, &pa, &pb, &a, &b), h, 1e-9);
    }
}

TEST(MaxDeviationBetweenCurves, ConcentricArcsInThePlane) {
    // Quarter circles of radius 2 and 2 + h: the gap is h along every radius.
    const double c = std::sqrt(0.5), h = 0.3;
    auto arc = [&](double r) {
        KAM_Array<KAM_Point2d> pts;
        KAM_Array<double> w;
        pts.Append({r, 0}), pts.Append({r, r}), pts.Append({0, r});
        w.Append(1), w.Append(c), w.Append(1);
        KAM_NurbsCurve2d_ptr curve;
        curve = new KAM_NurbsCurve2d(Knots(2, {0, 0, 1, 1}), &pts, &w);
        return curve;
    };
    const KAM_Curve2d_ptr A(arc(2)), B(arc(2 + h));
    KAM_Array<double> pa, pb;
    KAM_ObjectArray<KAM_Point2d> PA, PB;
    SampleCurve2d(A, pa, PA, 30, 0, 0);
    SampleCurve2d(B, pb, PB, 30, 0, 0);
    KAM_Point2d qa, qb;
    double a = U, b = U;
    EXPECT_NEAR(MaxDeviationBetweenCurves2d(*A, *B, pa, pb, PA, PB, &qa, &qb, &a, &b), h, 1e-9);
    EXPECT_NEAR(std::sqrt(qb.SquaredLength()) - std::sqrt(qa.SquaredLength()), h, 1e-9);
    EXPECT_NEAR(MaxDeviationBetweenCurvesByDomainMap2d(*A, *B, pa, pb, PA, PB, &qa, &qb, &a, &b), h, 1e-9);
    EXPECT_NEAR(MaxDeviationBetweenCurvesOnCommonParameters2d(*A, *B, pa, PA, PB, &qa, &qb, &a, &b), h, 1e-9);
}

TEST(MaxDeviationBetweenCurves, OvershootBetweenSamples) {
    // B follows the x axis except for a narrow quadratic bump of height 0.2 centred at x = 4.3,
    // which no sample of B hits at its top: the joint refinement finds the top.
    std::vector<KAM_Point3d> p;
    std::vector<double> k = {0, 0};
    for (int i = 0; i <= 20; ++i) p.push_back({0.5 * i, 0, 0});
    p[8] = {4.0, 0, 0}, p[9] = {4.3, 0.4, 0}, p[10] = {4.6, 0, 0};
    for (int i = 1; i < 19; ++i) k.push_back(i);
    k.push_back(19), k.push_back(19);
    const KAM_Curve3d_ptr B(MakeCurve3d(2, k, p));
    const KAM_Curve3d_ptr A(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {10, 0, 0}}));
    // The brute-force top of the bump.
    double top = 0;
    ASSERT_TRUE(B->IsValid());
    for (int i = 0; i <= 200000; ++i) top = std::max(top, B->PointAt(19.0 * i / 200000, 0).y);
    const Samples sa = Sample(A), sb = Sample(B);
    KAM_Point3d pa, pb;
    double a = U, b = U;
    EXPECT_NEAR(MaxDeviationBetweenCurves3d(*A, *B, sa.p, sb.p, sa.P, sb.P, &pa, &pb, &a, &b), top, 1e-8);
    EXPECT_NEAR(pb.y, top, 1e-8);
    EXPECT_NEAR(pa.x, pb.x, 1e-6);
}

TEST(MaxDeviationBetweenCurves, ShorterCurveAlongALongerOne) {
    const KAM_Curve3d_ptr A(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {10, 0, 0}}));
    const KAM_Curve3d_ptr B(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{3, 0.1, 0}, {4, 0.1, 0}, {5, 0.1, 0}, {6, 0.1, 0}}));
    const Samples sa = Sample(A), sb = Sample(B);
    KAM_Point3d pa, pb;
    double a = U, b = U;
    // Unconstrained: A's far end lies 4 beyond B's end.
    EXPECT_NEAR(MaxDeviationBetweenCurves3d(*A, *B, sa.p, sb.p, sa.P, sb.P, &pa, &pb, &a, &b),
                Dist({10, 0, 0}, {6, 0.1, 0}), 1e-9);
    EXPECT_EQ(pa, KAM_Point3d(10, 0, 0));
    EXPECT_NEAR3D(pb, KAM_Point3d(6, 0.1, 0), 1e-12);
}

TEST(MaxDeviationBetweenCurves, LineOnTheMiddleOfAFold) {
    // Every point of the line is as far from both branches of the fold, so the nearest point jumps
    // between them all along; the largest gap runs from the fold's outer corner to the line's end.
    const KAM_Curve3d_ptr A(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {9, 0, 0}}));
    const KAM_Curve3d_ptr B(MakeCurve3d(1, {0, 10, 12, 22}, {{0, 1, 0}, {10, 1, 0}, {10, -1, 0}, {0, -1, 0}}));
    const Samples sa = Sample(A), sb = Sample(B);
    KAM_Point3d pa, pb;
    double a = U, b = U;
    EXPECT_NEAR(MaxDeviationBetweenCurves3d(*A, *B, sa.p, sb.p, sa.P, sb.P, &pa, &pb, &a, &b), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR3D(pa, KAM_Point3d(9, 0, 0), 1e-9);
    EXPECT_NEAR(std::fabs(pb.y), 1.0, 1e-9);
    EXPECT_NEAR(pb.x, 10.0, 1e-9);
}

TEST(MaxDeviationBetweenCurves, BadInput) {
    const KAM_Curve3d_ptr A(Wiggle(0));
    const KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    const Samples sa = Sample(A);
    KAM_Point3d pa, pb;
    double a = 0, b = 0;
    EXPECT_EQ(MaxDeviationBetweenCurves3d(*A, *invalid, sa.p, sa.p, sa.P, sa.P, &pa, &pb, &a, &b), U);
    EXPECT_FALSE(pa.IsSet());
    EXPECT_FALSE(pb.IsSet());
    EXPECT_EQ(a, U);
    EXPECT_EQ(MaxDeviationBetweenCurves(A, KAM_Curve3d_ptr()), U);
    // Empty samples: nothing to seed on.
    EXPECT_EQ(MaxDeviationBetweenCurves3d(*A, *A, KAM_Array<double>(), sa.p, KAM_ObjectArray<KAM_Point3d>(), sa.P, &pa,
                                          &pb, &a, &b),
              U);
    // A seed outside the domain: no answer.
    KAM_Interval wa, wb;
    EXPECT_EQ(RefineDeviationPointsBetweenCurves3d(*A, *A, 99.0, 1.0, wa, wb, &pa, &pb, &a, &b), U);
}

namespace {

// An independent reference: each curve densely sampled, every knot span alike (so that corners
// are hit and short spans are not passed over), the nearest point of the other curve from its nearest samples polished
// by golden-section search, and the largest such distance polished the same way.
template <class Point>
struct DenseCurve {
    std::function<Point(double)> at;
    std::vector<double> t;
    std::vector<Point> p;
    double chord = 0.0;  // the longest chord between neighbouring samples
    double sag = 0.0;    // a bound on how far the curve strays from its chords
    double speed = 0.0;  // the fastest chord over its parameter step
    // The curve evaluates a parameter within `snap` of a knot at the knot: it holds still there,
    // and a search across that edge sees a jump. knot[i]: sample i is a knot.
    double snap = 0.0;
    std::vector<bool> knot;
    // The points Nearest scans inside each piece, the same for every point it is asked about: filled
    // on first use (a curve's samples are used by one thread).
    mutable std::vector<std::vector<Point>> scanned;
    const Point* ScanPoints(int i, int count) const {
        if (scanned.size() < t.size()) scanned.resize(t.size());
        std::vector<Point>& points = scanned[size_t(i)];
        if (points.empty())
            for (int j = 0; j <= count; ++j)
                points.push_back(at(t[size_t(i)] + (t[size_t(i) + 1] - t[size_t(i)]) * j / count));
        return points.data();
    }
};

template <class F>
double Golden(F f, double a, double b, double& at, int iterations = 48) {
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = b - r * (b - a), x2 = a + r * (b - a), f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < iterations; ++i) {
        if (f1 < f2)
            b = x2, x2 = x1, f2 = f1, x1 = b - r * (b - a), f1 = f(x1);
        else
            a = x1, x1 = x2, f1 = f2, x2 = a + r * (b - a), f2 = f(x2);
    }
    at = f1 < f2 ? x1 : x2;
    return std::min(f1, f2);
}

template <class Point>
DenseCurve<Point> Densify(std::function<Point(double)> at, const KAM_Interval& domain, const std::vector<double>& knots,
                          int n) {
    DenseCurve<Point> c{std::move(at), {}, {}, 0.0, 0.0, 0.0, 0.0, {}, {}};
    std::vector<double> breaks = {domain.Min(), domain.Max()};
    for (double k : knots)
        if (k > domain.Min() && k < domain.Max()) breaks.push_back(k);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    for (size_t j = 0; j + 1 < breaks.size(); ++j)
        for (int i = 0; i < n; ++i) {
            c.t.push_back(breaks[j] + (breaks[j + 1] - breaks[j]) * i / n);
            c.knot.push_back(i == 0);
        }
    c.t.push_back(breaks.back());
    c.knot.push_back(true);
    for (double s : c.t) c.p.push_back(c.at(s));
    for (size_t i = 1; i < c.p.size(); ++i) {
        c.chord = std::max(c.chord, Dist(c.p[i], c.p[i - 1]));
        c.speed = std::max(c.speed, Dist(c.p[i], c.p[i - 1]) / (c.t[i] - c.t[i - 1]));
    }
    // How far a piece strays from its chord, from its midpoint, with a margin of four.
    for (size_t i = 1; i < c.p.size(); ++i)
        c.sag = std::max(c.sag, 4.0 * kam_query::ChordDistance(c.at(0.5 * (c.t[i - 1] + c.t[i])), c.p[i - 1], c.p[i]));
    return c;
}

// Sub-samples of a piece scanned for local minima of the distance, each searched on its own: a
// piece may hold a tight loop or a near cusp, where the distance has two dips close together and
// one golden-section search settles in the wrong one.
constexpr int kPieceScan = 16;

// The global nearest distance from x to the curve: every piece between neighbouring samples whose
// chord comes within twice the sag bound of the nearest chord is searched (sample distances alone
// miss the foot inside a sharp wedge). Near a knot the curve as it evaluates leaves its chord: it
// holds still over the snap distance and then jumps by up to its speed times that distance, which
// widens the margin. By the same margin no point of a piece lies nearer than its chord less the sag
// and the jump: the pieces are searched nearest chord first, and a search over pieces that cannot
// come below the best distance found is passed over (the answer is the same).
template <class Point>
double Nearest(const DenseCurve<Point>& c, const Point& x) {
    const int n = int(c.p.size());
    std::vector<double> d(n - 1);
    double least = 1e300;
    for (int i = 0; i + 1 < n; ++i) least = std::min(least, d[i] = kam_query::ChordDistance(x, c.p[i], c.p[i + 1]));
    const double hole = 4.0 * c.speed * c.snap;
    const double margin = c.sag + hole + 1e-12;
    std::vector<int> order;
    for (int i = 0; i + 1 < n; ++i)
        if (!(d[i] > least + 2.0 * (c.sag + hole) + 1e-12)) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return d[a] < d[b] || (d[a] == d[b] && a < b); });
    double best = 1e300;
    auto distance = [&](double u) { return Dist(c.at(u), x); };
    for (const int i : order) {
        double s = 0;
        // Over the chord and its neighbours: a foot near a sample may lie on either side of it.
        const double lo = c.t[std::max(i - 1, 0)], hi = c.t[std::min(i + 2, n - 1)];
        const double wide = std::min({d[size_t(std::max(i - 1, 0))], d[size_t(i)], d[size_t(std::min(i + 1, n - 2))]});
        if (wide - margin < best) best = std::min(best, Golden(distance, lo, hi, s, 40));
        const bool near = d[size_t(i)] - margin < best;
        if (near) best = std::min(best, Golden(distance, c.t[i], c.t[i + 1], s, 40));
        double scan[kPieceScan + 1];
        const Point* scanPoints = c.ScanPoints(i, kPieceScan);
        for (int j = 0; j <= kPieceScan; ++j) scan[j] = Dist(scanPoints[j], x);
        for (int j = 0; j <= kPieceScan; ++j) {
            best = std::min(best, scan[j]);
            if (!near || (j > 0 && scan[j] > scan[j - 1]) || (j < kPieceScan && scan[j] > scan[j + 1])) continue;
            const double step = (c.t[i + 1] - c.t[i]) / kPieceScan;
            const double a = c.t[i] + step * std::max(j - 1, 0), b = c.t[i] + step * std::min(j + 1, kPieceScan);
            best = std::min(best, Golden(distance, a, b, s, 40));
        }
        // The same inside the held stretches at knot ends, which the searches above may straddle.
        if (near && c.snap > 0.0 && (c.knot[i] || c.knot[i + 1])) {
            const double guard = 1.000001 * c.snap;
            const double a = c.t[i] + (c.knot[i] ? guard : 0.0), b = c.t[i + 1] - (c.knot[i + 1] ? guard : 0.0);
            if (a < b) best = std::min(best, Golden(distance, a, b, s, 60));
        }
        best = std::min({best, Dist(c.p[i], x), Dist(c.p[i + 1], x)});
    }
    return best;
}

// The largest distance from a point of `from` to `to`; thorough (slower) also searches each piece
// beside a peak's sample on its own.
template <class Point>
double OneSidedGap(const DenseCurve<Point>& from, const DenseCurve<Point>& to, bool thorough) {
    const int n = int(from.p.size());
    std::vector<double> g(n);
    double top = 0.0;
    for (int i = 0; i < n; ++i) top = std::max(top, g[i] = Nearest(to, from.p[i]));
    double best = top;
    // The peaks highest first, so that the bound below passes over more of the lower ones.
    std::vector<int> peaks;
    for (int i = 0; i < n; ++i)
        if (!(g[i] < top - from.chord || (i > 0 && g[i] < g[i - 1]) || (i + 1 < n && g[i] < g[i + 1])))
            peaks.push_back(i);
    std::sort(peaks.begin(), peaks.end(), [&](int a, int b) { return g[a] > g[b] || (g[a] == g[b] && a < b); });
    for (const int i : peaks) {
        // The gap moves no faster than the point: over the pieces beside the sample it stays within
        // their chords and sag of g[i]. Where that cannot beat the best by more than rounding (a
        // curve shrunk to a point, where every sample ties as a peak), the search is passed over.
        const double reach =
            std::max(i > 0 ? Dist(from.p[i], from.p[i - 1]) : 0.0, i + 1 < n ? Dist(from.p[i], from.p[i + 1]) : 0.0) +
            from.sag;
        if (g[i] + reach <= best + 1e-12) continue;
        double s = 0;
        const double lo = from.t[std::max(0, i - 1)], hi = from.t[std::min(n - 1, i + 1)];
        best = std::max(best, -Golden([&](double u) { return -Nearest(to, from.at(u)); }, lo, hi, s, 40));
        if (!thorough) continue;
        // Where the nearest point jumps, the gap has a corner, and one search over both pieces
        // may settle on the lower side of it.
        for (const auto& [l, h] : {std::pair{lo, from.t[i]}, std::pair{from.t[i], hi}})
            best = std::max(best, -Golden([&](double u) { return -Nearest(to, from.at(u)); }, l, h, s, 40));
    }
    return best;
}

struct Shape {
    int degree = 3;
    std::vector<double> knots;
    std::vector<KAM_Point3d> points;
    std::vector<double> weights;  // empty: polynomial
};

// Clamped knots over random spans, some of them very short, with interior runs up to the degree
// (corners at full multiplicity, C1-only joins one below).
std::vector<double> RandomClampedKnots(std::mt19937& rng, int degree, int spans, bool shortSpans) {
    std::uniform_real_distribution<double> step(0.25, 1.5), unit(0, 1);
    std::uniform_int_distribution<int> run(1, degree);
    std::vector<double> k(degree, 0.0);
    double value = 0.0;
    for (int i = 1; i < spans; ++i) {
        const double shortSpan = unit(rng);
        value += shortSpans && shortSpan < 0.1 ? 1e-3 : step(rng);
        const int m = run(rng);
        for (int j = 0; j < m; ++j) k.push_back(value);
    }
    value += step(rng);
    for (int i = 0; i < degree; ++i) k.push_back(value);
    return k;
}

KAM_Point3d RandomPoint(std::mt19937& rng, double scale) {
    std::uniform_real_distribution<double> u(-scale, scale);
    const double x = u(rng);
    const double y = u(rng);
    const double z = u(rng);
    return {x, y, z};
}

Shape RandomShape(std::mt19937& rng, bool planar, bool shortSpans) {
    std::uniform_int_distribution<int> degree(1, 5), spans(1, 7);
    std::uniform_real_distribution<double> unit(0, 1), weight(0.5, 2.0);
    Shape s;
    s.degree = degree(rng);
    const int spanCount = spans(rng);
    s.knots = RandomClampedKnots(rng, s.degree, spanCount, shortSpans);
    const int count = int(s.knots.size()) - s.degree + 1;
    // Drifting along x, or folding back and forth inside a box.
    const bool fold = unit(rng) < 0.3;
    for (int i = 0; i < count; ++i) {
        KAM_Point3d p = RandomPoint(rng, fold ? 2.0 : 1.0);
        if (!fold) p.x += 0.7 * i;
        if (planar) p.z = 0;
        s.points.push_back(p);
    }
    if (unit(rng) < 0.25)
        for (int i = 0; i < count; ++i) s.weights.push_back(weight(rng));
    return s;
}

// A cubic fitted loosely through points of `a` at its own Greville abscissae, ends kept: the kind
// of pair an approximation produces, with many near-equal peaks of the gap.
Shape FittedTo(std::mt19937& rng, const Shape& a, const std::function<KAM_Point3d(double)>& at, bool planar) {
    std::uniform_int_distribution<int> spans(2, 10), degree(2, 5);
    std::uniform_real_distribution<double> unit(0, 1);
    Shape s;
    s.degree = degree(rng);
    const int n = spans(rng);
    const double lo = a.knots.front(), hi = a.knots.back();
    s.knots.assign(s.degree, lo);
    for (int i = 1; i < n; ++i) s.knots.push_back(lo + (hi - lo) * i / n);
    for (int i = 0; i < s.degree; ++i) s.knots.push_back(hi);
    const int count = int(s.knots.size()) - s.degree + 1;
    const double noise = unit(rng) < 0.5 ? 1e-3 : 0.03;
    for (int i = 0; i < count; ++i) {
        double g = 0;
        for (int j = 0; j < s.degree; ++j) g += s.knots[i + j];
        KAM_Point3d p = at(g / s.degree);
        if (i > 0 && i + 1 < count) p = p + RandomPoint(rng, noise);
        if (planar) p.z = 0;
        s.points.push_back(p);
    }
    return s;
}

KAM_NurbsCurve3d_ptr Build3d(const Shape& s) {
    return MakeCurve3d(s.degree, s.knots, s.points, s.weights.empty() ? nullptr : &s.weights);
}

KAM_NurbsCurve2d_ptr Build2d(const Shape& s) {
    KAM_Array<KAM_Point2d> pts;
    KAM_Array<double> w;
    for (const KAM_Point3d& p : s.points) pts.Append(KAM_Point2d(p.x, p.y));
    for (double x : s.weights) w.Append(x);
    KAM_NurbsCurve2d_ptr c;
    c = new KAM_NurbsCurve2d(Knots(s.degree, s.knots), &pts, s.weights.empty() ? nullptr : &w);
    return c;
}

enum class PairKind { kFitted, kPerturbed, kIndependent, kNear, kEndBeyond, kClosed };

struct RandomPair {
    Shape a, b;
    PairKind kind;
};

// Ordinary kinds (fits, perturbed and nearly coincident copies, an end of one curve beyond the
// other, closed curves), and with awkward set also independent curves and very short spans.
RandomPair MakePair(std::mt19937& rng, bool planar, bool awkward) {
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_real_distribution<double> unit(0, 1);
    RandomPair pr;
    pr.kind = PairKind(kind(rng));
    if (!awkward && pr.kind == PairKind::kIndependent) pr.kind = PairKind::kPerturbed;
    pr.a = RandomShape(rng, planar, awkward);
    if (pr.kind == PairKind::kClosed) {
        pr.a.weights.clear();
        pr.a.points.back() = pr.a.points.front();
    }
    if (pr.kind == PairKind::kFitted) {
        const KAM_Curve3d_ptr a(Build3d(pr.a));
        pr.b = FittedTo(
            rng, pr.a, [&](double t) { return a->PointAt(t, 0); }, planar);
    } else if (pr.kind == PairKind::kIndependent) {
        pr.b = RandomShape(rng, planar, awkward);
    } else {
        pr.b = pr.a;
        const double exponent = unit(rng);
        const double size = pr.kind == PairKind::kNear ? std::pow(10.0, -4.0 - 2.0 * exponent) : 0.05;
        // Ends kept, so that the gap near them does not come from a foot on an end.
        for (size_t i = 1; i + 1 < pr.b.points.size(); ++i) {
            KAM_Point3d& p = pr.b.points[i];
            p = p + RandomPoint(rng, size);
            if (planar) p.z = 0;
        }
        if (pr.kind == PairKind::kEndBeyond) {
            KAM_Point3d& p = pr.b.points.back();
            p = p + RandomPoint(rng, 0.5);
            if (planar) p.z = 0;
        }
    }
    return pr;
}

// Seeded random pairs in space and in the plane against the dense reference: the reported
// deviation equals the two-sided Hausdorff distance (1e-6 of the size, at least of 1), and its
// points lie on their curves at their parameters, the reported distance apart. The reference is
// the larger of the dense search and the gap at the answer's own points: either is at most the
// true largest gap, and an answer above the gap at its own point is above the true largest.
// One pair against the dense reference: the answer, the reference and the pair's tolerance.
struct PairOutcome {
    double value = U, reference = U, tolerance = U;
};

template <bool Planar>
PairOutcome MeasurePair(const RandomPair& pr, bool awkward) {
    PairOutcome out;
    const KAM_Curve3d_ptr A3(Build3d(pr.a)), B3(Build3d(pr.b));
    EXPECT_TRUE(A3->IsValid() && B3->IsValid());
    if (!A3->IsValid() || !B3->IsValid()) return out;
    DenseCurve<KAM_Point3d> da =
        Densify<KAM_Point3d>([&](double t) { return A3->PointAt(t, 0); }, A3->Domain(), pr.a.knots, 24);
    DenseCurve<KAM_Point3d> db =
        Densify<KAM_Point3d>([&](double t) { return B3->PointAt(t, 0); }, B3->Domain(), pr.b.knots, 24);
    da.snap = Build3d(pr.a)->Engine().Tolerance(), db.snap = Build3d(pr.b)->Engine().Tolerance();
    const double dense = std::max(OneSidedGap(da, db, awkward), OneSidedGap(db, da, awkward));
    KAM_BoundingBox box;
    for (const KAM_Point3d& p : da.p) box.Union(p);
    for (const KAM_Point3d& p : db.p) box.Union(p);
    out.tolerance = 1e-6 * std::max(Dist(box.m_min, box.m_max), 1.0);
    double witness = 0.0;
    if constexpr (Planar) {
        const KAM_Curve2d_ptr A(Build2d(pr.a)), B(Build2d(pr.b));
        KAM_Array<double> pa, pb;
        KAM_ObjectArray<KAM_Point2d> PA, PB;
        SampleCurve2d(A, pa, PA, 30, 0, 0);
        SampleCurve2d(B, pb, PB, 30, 0, 0);
        KAM_Point2d qa, qb;
        double a = U, b = U;
        out.value = MaxDeviationBetweenCurves2d(*A, *B, pa, pb, PA, PB, &qa, &qb, &a, &b);
        witness = std::max(Nearest(db, KAM_Point3d(qa.x, qa.y, 0)), Nearest(da, KAM_Point3d(qb.x, qb.y, 0)));
        EXPECT_NEAR(Dist(qa, qb), out.value, 1e-12);
        EXPECT_NEAR(Dist(A->PointAt(a, 0), qa), 0.0, 1e-12);
        EXPECT_NEAR(Dist(B->PointAt(b, 0), qb), 0.0, 1e-12);
    } else {
        KAM_Array<double> pa, pb;
        KAM_ObjectArray<KAM_Point3d> PA, PB;
        SampleCurve3d(A3, pa, PA);
        SampleCurve3d(B3, pb, PB);
        KAM_Point3d qa, qb;
        double a = U, b = U;
        out.value = MaxDeviationBetweenCurves3d(*A3, *B3, pa, pb, PA, PB, &qa, &qb, &a, &b);
        witness = std::max(Nearest(db, qa), Nearest(da, qb));
        EXPECT_NEAR(Dist(qa, qb), out.value, 1e-12);
        EXPECT_NEAR(Dist(A3->PointAt(a, 0), qa), 0.0, 1e-12);
        EXPECT_NEAR(Dist(B3->PointAt(b, 0), qb), 0.0, 1e-12);
        EXPECT_EQ(MaxDeviationBetweenCurves(A3, B3), out.value);
    }
    // The answer's own point is one more sample of the largest gap: its gap to the other curve
    // is at most the true largest, so an answer above it is above the true largest.
    out.reference = std::max(dense, witness);
    return out;
}

// A set of pairs drawn in order from its seed, of which those in [first, last] (all when last is
// negative) are measured, or only the listed ones when `only` is not empty.
struct PairSet {
    bool planar, awkward;
    int first, last;
    std::vector<RandomPair> drawn;
    std::vector<PairOutcome> outcomes;
    std::vector<int> only;
    std::vector<int> Measured() const {
        if (!only.empty()) return only;
        std::vector<int> all;
        for (int i = first; i <= last; ++i) all.push_back(i);
        return all;
    }
};

PairSet DrawPairs(unsigned seed, int pairs, bool planar, bool awkward, int first = 0, int last = -1) {
    PairSet set{planar, awkward, first, last < 0 || last >= pairs ? pairs - 1 : last, {}, {}, {}};
    std::mt19937 rng(seed);
    for (int i = 0; i < pairs; ++i) set.drawn.push_back(MakePair(rng, planar, awkward));
    set.outcomes.resize(set.drawn.size());
    return set;
}

void ReportPairs(const PairSet& set) {
    const int first = set.first, last = set.last;
    int wrong = 0, low = 0;
    double worst = 0.0;
    for (const int i : set.Measured()) {
        const RandomPair& pr = set.drawn[i];
        const PairOutcome& o = set.outcomes[i];
        const double value = o.value, reference = o.reference, tolerance = o.tolerance;
        const double error = std::fabs(value - reference);
        worst = std::max(worst, error / tolerance);
        if (!(error <= tolerance) && wrong++ < 8)
            ADD_FAILURE() << "pair " << i << " of kind " << int(pr.kind) << ": " << value << ", reference "
                          << reference;
        // Never below the largest gap: the approximation operators report their tolerance from it.
        if (!(value >= reference - 1e-3 * tolerance) && low++ < 8)
            ADD_FAILURE() << "low: pair " << i << " of kind " << int(pr.kind) << ": " << value << ", reference "
                          << reference << " (" << (reference - value) / tolerance << " tolerances)";
    }
    EXPECT_EQ(wrong, 0) << "of pairs " << first << " to " << last << "; worst error " << worst << " tolerances";
    EXPECT_EQ(low, 0) << "of pairs " << first << " to " << last
                      << " below the reference by more than 1e-9 of their size";
}

// The chosen pairs of every set measured together on worker threads (one pool, so that a set's
// slowest pair overlaps the others' pairs), then each set reported.
void CheckPairSets(std::vector<PairSet> sets) {
    struct Job {
        size_t set;
        int pair;
    };
    std::vector<Job> jobs;
    for (size_t s = 0; s < sets.size(); ++s)
        for (const int i : sets[s].Measured()) jobs.push_back({s, i});
    kam_test::ForEachCase(int(jobs.size()), [&](int k) {
        PairSet& set = sets[jobs[size_t(k)].set];
        const int i = jobs[size_t(k)].pair;
        set.outcomes[size_t(i)] = set.planar ? MeasurePair<true>(set.drawn[size_t(i)], set.awkward)
                                             : MeasurePair<false>(set.drawn[size_t(i)], set.awkward);
    });
    for (const PairSet& set : sets) {
        SCOPED_TRACE(set.planar ? "in the plane" : "in space");
        ReportPairs(set);
    }
}

template <bool Planar>
void CheckRandomPairs(unsigned seed, int pairs, bool awkward, int first = 0, int last = -1) {
    std::vector<PairSet> sets;
    sets.push_back(DrawPairs(seed, pairs, Planar, awkward, first, last));
    CheckPairSets(std::move(sets));
}

}  // namespace

// All 70 pairs of each seed with KAM_TEST_LONG=1; otherwise pairs 0, 3, 7, 10, 11, 12, 13, 14 and
// 30 of seed 20261216 (in space) and 0, 1, 3, 5, 6, 11, 13, 18, 24 and 25 of seed 9137 (in the
// plane): every kind of pair in each.
TEST(MaxDeviationBetweenCurves, RandomPairsAgainstDenseReference) {
    const bool all = kam_test::LongRun();
    std::vector<PairSet> sets;
    sets.push_back(DrawPairs(20261216u, 70, false, false));
    sets.push_back(DrawPairs(9137u, 70, true, false));
    if (!all) {
        sets[0].only = {0, 3, 7, 10, 11, 12, 13, 14, 30};
        sets[1].only = {0, 1, 3, 5, 6, 11, 13, 18, 24, 25};
    }
    CheckPairSets(std::move(sets));
}

// The same on many more pairs, too slow for every run: by hand with --gtest_also_run_disabled_tests.
TEST(MaxDeviationBetweenCurves, DISABLED_ManyRandomPairsAgainstDenseReference) {
    CheckRandomPairs<false>(20261216u, 600, false);
    CheckRandomPairs<true>(9137u, 600, false);
}

// Independent curves, spans of 1e-3 that the samples do not resolve (a fold or a turn inside one),
// and feet that jump between branches of a fold.
// All 30 pairs of each seed with KAM_TEST_LONG=1; otherwise pairs 2, 5, 6, 7, 15 and 22 of seed 8
// (in space) and 10, 18, 19, 20 and 24 of seed 1008 (in the plane): between them every kind of pair,
// passing over the pairs whose references cost most.
TEST(MaxDeviationBetweenCurves, AwkwardRandomPairsAgainstDenseReference) {
    const bool all = kam_test::LongRun();
    std::vector<PairSet> sets;
    sets.push_back(DrawPairs(8u, 30, false, true));
    sets.push_back(DrawPairs(1008u, 30, true, true));
    if (!all) {
        sets[0].only = {2, 5, 6, 7, 15, 22};
        sets[1].only = {10, 18, 19, 20, 24};
    }
    CheckPairSets(std::move(sets));
}

// Near copies on one knot vector, where the gap is at most the largest distance between points of
// one parameter (sampled densely, so a bound from above up to the sampling) and at least the
// dense reference: a quadratic turning tightly inside a span, where the distance to it has two
// dips close together, and a polyline whose gap peaks just outside a knot's held stretch.
TEST(MaxDeviationBetweenCurves, NearCopiesAtTightTurnsAndHeldKnots) {
    struct Row {
        const char* name;
        int degree;
        std::vector<double> knots;
        std::vector<KAM_Point3d> a, b;
    };
    const std::vector<Row> rows = {
        {"tight turn inside a span",
         2,
         {0, 0, 1.4076026718387997, 1.4076026718387997, 1.768871715457041, 2.9383304391351013, 2.9383304391351013},
         {{1.8586501116537733, 0.22129266768074407, 0},
          {0.13161714402045899, 1.4639223505358863, 0},
          {0.6645992311833151, -0.31491053804891034, 0},
          {1.9538888443584002, 0.52052992558098854, 0},
          {-0.98814250363084377, -1.3716103649945464, 0},
          {-0.8312200839275139, 0.37485512006005939, 0}},
         {{1.8586501116537733, 0.22129266768074407, 0},
          {0.13161316311495797, 1.4639227024224561, 0},
          {0.66460120129265654, -0.31490931672811323, 0},
          {1.953890003591495, 0.5205285691666206, 0},
          {-0.98814235457775912, -1.3716074218310048, 0},
          {-0.8312200839275139, 0.37485512006005939, 0}}},
        {"polyline peaking beside a held knot",
         1,
         {0, 1.4194389636727933, 1.8846393515085911, 2.7053250787978875, 3.4117158384880248},
         {{-1.6781485904084619, -1.1827112857704938, 0},
          {0.42490764678950921, -0.56186675382049778, 0},
          {-1.3277762987244188, -0.95365919780900454, 0},
          {1.4871769312717209, 0.12910579096438601, 0},
          {1.2878668636813222, 1.5470945075405944, 0}},
         {{-1.6781485904084619, -1.1827112857704938, 0},
          {0.42490776534679492, -0.56186646923703176, 0},
          {-1.3277764696825187, -0.95365919893684181, 0},
          {1.4871767107504894, 0.12910531581107129, 0},
          {1.2878668636813222, 1.5470945075405944, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shape sa, sb;
        sa.degree = sb.degree = row.degree;
        sa.knots = sb.knots = row.knots;
        sa.points = row.a, sb.points = row.b;
        const KAM_Curve3d_ptr A(Build3d(sa)), B(Build3d(sb));
        ASSERT_TRUE(A->IsValid() && B->IsValid());
        const KAM_Interval domain = A->Domain();
        // Dense in parameter, and beside every knot's held stretch, where the points jump.
        const double snap = Build3d(sa)->Engine().Tolerance();
        std::vector<double> at;
        for (int j = 0; j <= 400000; ++j) at.push_back(domain.ParameterAt(j / 400000.0));
        for (const double k : row.knots)
            for (const double f : {-1.0, 1.0})
                for (const double e : {0.999, 1.0, 1.001, 1.01})
                    at.push_back(std::clamp(k + f * e * snap, domain.Min(), domain.Max()));
        double above = 0.0;
        for (const double t : at) above = std::max(above, Dist(A->PointAt(t, 0), B->PointAt(t, 0)));
        DenseCurve<KAM_Point3d> da =
            Densify<KAM_Point3d>([&](double t) { return A->PointAt(t, 0); }, domain, row.knots, 24);
        DenseCurve<KAM_Point3d> db =
            Densify<KAM_Point3d>([&](double t) { return B->PointAt(t, 0); }, domain, row.knots, 24);
        da.snap = db.snap = snap;
        const double below = std::max(OneSidedGap(da, db, true), OneSidedGap(db, da, true));
        // The reference itself must respect the bound from above.
        const double size = 4.0, slack = 1e-9 * size;
        EXPECT_LE(below, above + slack);
        KAM_Array<double> pa, pb;
        KAM_ObjectArray<KAM_Point3d> PA, PB;
        SampleCurve3d(A, pa, PA);
        SampleCurve3d(B, pb, PB);
        const double value = MaxDeviationBetweenCurves3d(*A, *B, pa, pb, PA, PB, nullptr, nullptr, nullptr, nullptr);
        EXPECT_GE(value, below - slack);
        EXPECT_LE(value, above + slack);
        const KAM_Curve2d_ptr A2(Build2d(sa)), B2(Build2d(sb));
        KAM_Array<double> qa, qb;
        KAM_ObjectArray<KAM_Point2d> QA, QB;
        SampleCurve2d(A2, qa, QA, 30, 0, 0);
        SampleCurve2d(B2, qb, QB, 30, 0, 0);
        const double planar = MaxDeviationBetweenCurves2d(*A2, *B2, qa, qb, QA, QB, nullptr, nullptr, nullptr, nullptr);
        EXPECT_GE(planar, below - slack);
        EXPECT_LE(planar, above + slack);
    }
}

// Closed quartic copies with a corner (a knot of multiplicity 3): the largest gap lies just past
// the corner, between the dense reference's samples at 24 a span, which settle 0.9 % of the gap
// below it. At 96 a span the reference finds it, and the answer is that gap, which its own point
// has to the other curve.
TEST(MaxDeviationBetweenCurves, PeakJustPastACorner) {
    Shape sa, sb;
    sa.degree = sb.degree = 4;
    sa.knots = sb.knots = {0,
                           0,
                           0,
                           0,
                           1.2356250986635617,
                           1.7629403388480172,
                           1.7629403388480172,
                           1.7629403388480172,
                           2.4045306155191315,
                           2.4045306155191315,
                           2.4045306155191315,
                           2.4045306155191315};
    sa.points = {{-0.43599411445220149, -0.26436296451379016, 0.43705278360692845},
                 {1.0920173904804273, 0.99653166086803724, -0.22445299838920185},
                 {2.2790607318401301, -0.5576461926352807, -0.85331583952429979},
                 {1.1524208662577058, 0.55557924293812566, 0.83027756298358413},
                 {3.11609824788064, -0.11783302084627212, 0.30759292654869608},
                 {3.7145308755157433, -0.47223762867301089, 0.91367373929186835},
                 {4.1563493770989757, 0.34902706639278724, -0.93758341650741484},
                 {3.971346664539213, 0.47012960376708945, -0.74471872019370844},
                 {-0.43599411445220149, -0.26436296451379016, 0.43705278360692845}};
    sb.points = {{-0.43599411445220149, -0.26436296451379016, 0.43705278360692845},
                 {1.0507455098800298, 1.010714157115735, -0.23417354097221049},
                 {2.2423382975691908, -0.58719353295085952, -0.86365903439758285},
                 {1.1130278936505142, 0.54204747063025616, 0.78266934615573946},
                 {3.1151216783808033, -0.08050972434352488, 0.28683216912978127},
                 {3.7559401098307599, -0.45912737862837938, 0.91219137876440126},
                 {4.1902894955732695, 0.38988687830791413, -0.97739955875234841},
                 {3.9249401274889708, 0.4328714149629585, -0.71851437946624597},
                 {-0.43599411445220149, -0.26436296451379016, 0.43705278360692845}};
    const KAM_Curve3d_ptr A(Build3d(sa)), B(Build3d(sb));
    ASSERT_TRUE(A->IsValid() && B->IsValid());
    DenseCurve<KAM_Point3d> da =
        Densify<KAM_Point3d>([&](double t) { return A->PointAt(t, 0); }, A->Domain(), sa.knots, 96);
    DenseCurve<KAM_Point3d> db =
        Densify<KAM_Point3d>([&](double t) { return B->PointAt(t, 0); }, B->Domain(), sb.knots, 96);
    da.snap = db.snap = Build3d(sa)->Engine().Tolerance();
    const double reference = std::max(OneSidedGap(da, db, true), OneSidedGap(db, da, true));
    KAM_Array<double> pa, pb;
    KAM_ObjectArray<KAM_Point3d> PA, PB;
    SampleCurve3d(A, pa, PA);
    SampleCurve3d(B, pb, PB);
    KAM_Point3d qa, qb;
    double a = U, b = U;
    const double value = MaxDeviationBetweenCurves3d(*A, *B, pa, pb, PA, PB, &qa, &qb, &a, &b);
    const double tolerance = 1e-9;
    EXPECT_NEAR(value, reference, tolerance);
    EXPECT_NEAR(value, std::max(Nearest(db, qa), Nearest(da, qb)), tolerance);
}

// Near copies of polylines with spans 1e-3 long, from the seeded runs (each row on a worker thread): the global
// closest-point query, which checks a gap that would raise the answer, settled on a foot beside a knot's held stretch,
// farther than the point past it, and the answer came out above the largest gap.
TEST(MaxDeviationBetweenCurves, NearPolylinesWithShortSpansBesideHeldKnots) {
    struct Row {
        const char* name;
        bool planar;
        std::vector<double> knots;
        std::vector<KAM_Point3d> a, b;
    };
    const std::vector<Row> rows = {
        {"in space, seed 33 pair 663",
         false,
         {0, 1.3839047661987913, 2.3705836726845524, 2.3715836726845523, 2.992506282079797, 3.7172115516620563},
         {{-0.031925870718716776, -0.2160082607970274, -0.97943357989030289},
          {0.31143372007497316, 0.095216423746200318, -0.16880168839762955},
          {2.321504861805888, -0.99724039844071399, 0.97511665149900173},
          {1.2440114048025701, -0.97484400149480432, 0.39911767039493706},
          {2.193248988944708, 0.2901303981423089, 0.92137664568141386},
          {4.0828240011200592, 0.84771703143905031, 0.27842163808840281}},
         {{-0.031925870718716776, -0.2160082607970274, -0.97943357989030289},
          {0.31143506416502276, 0.095218948654473029, -0.16880025909179042},
          {2.3215051733961034, -0.99724309269734235, 0.97511439946425449},
          {1.2440103098754989, -0.97484216348699793, 0.39911915520471547},
          {2.1932490295956151, 0.29012828670588342, 0.92137638800925115},
          {4.0828240011200592, 0.84771703143905031, 0.27842163808840281}}},
        {"in the plane, seed 34 pair 852",
         true,
         {0, 0.40900986070621054, 0.41000986070621054, 1.205263002432077},
         {{-0.012424448331997295, 0.12021081314403315, 0},
          {-0.028764029359354959, 0.46947050662394441, 0},
          {2.2955072572746582, -0.27044579314721973, 0},
          {2.535166425753129, -0.32099296982440551, 0}},
         {{-0.012424448331997295, 0.12021081314403315, 0},
          {-0.028755925884977822, 0.46947894315817812, 0},
          {2.2955105732918732, -0.2704511210850592, 0},
          {2.535166425753129, -0.32099296982440551, 0}}},
        {"in the plane, seed 34 pair 901",
         true,
         {0, 0.96376721803449839, 0.96476721803449839, 0.96576721803449839, 1.8627025274533233, 1.8637025274533232,
          2.9300269248331814},
         {{0.81580268342762219, 1.9033793038357443, 0},
          {0.54046023591285408, -1.8003126460649654, 0},
          {-0.99692004916533272, 1.3196608685211006, 0},
          {1.4043953297829042, 0.86265351100169418, 0},
          {1.5944174328039855, 0.019687330255622193, 0},
          {-1.6668598723128543, 1.391729300607647, 0},
          {-1.3140183196848856, -1.1546896614312621, 0}},
         {{0.81580268342762219, 1.9033793038357443, 0},
          {0.54045972258069364, -1.8003125044864576, 0},
          {-0.99692153090138003, 1.3196614547340761, 0},
          {1.4043934670116291, 0.86265501927081811, 0},
          {1.5944165638359189, 0.019685987626445488, 0},
          {-1.666861580685377, 1.3917298092035986, 0},
          {-1.3140183196848856, -1.1546896614312621, 0}}},
    };
    kam_test::ForEachCase(int(rows.size()), [&](int r) {
        const Row& row = rows[size_t(r)];
        SCOPED_TRACE(row.name);
        RandomPair pr;
        pr.kind = PairKind::kNear;
        pr.a.degree = pr.b.degree = 1;
        pr.a.knots = pr.b.knots = row.knots;
        pr.a.points = row.a, pr.b.points = row.b;
        const PairOutcome o = row.planar ? MeasurePair<true>(pr, false) : MeasurePair<false>(pr, false);
        EXPECT_NEAR(o.value, o.reference, o.tolerance);
        EXPECT_GE(o.value, o.reference - 1e-3 * o.tolerance);
    });
}

// Ten thousand pairs, ordinary and awkward, in space and in the plane; by hand as above.
TEST(MaxDeviationBetweenCurves, DISABLED_TenThousandPairsAgainstDenseReference) {
    CheckRandomPairs<false>(31u, 2500, false);
    CheckRandomPairs<true>(32u, 2500, false);
    CheckRandomPairs<false>(33u, 2500, true);
    CheckRandomPairs<true>(34u, 2500, true);
}

// The same on many more pairs, too slow for every run: by hand with --gtest_also_run_disabled_tests.
// Of 6,000 pairs over ten seeds three were still reported wrong, two of them where the reference
// itself misses (its 24 samples a span are too few for a long fast span).
TEST(MaxDeviationBetweenCurves, DISABLED_ManyAwkwardRandomPairsAgainstDenseReference) {
    CheckRandomPairs<false>(777u, 300, true);
    CheckRandomPairs<true>(4242u, 300, true);
}
