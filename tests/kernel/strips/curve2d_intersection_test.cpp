// Tests of the crossings of two parameter-plane NURBS curves: closed cases, degenerate pairs and a
// brute-force reference on random curves.
#include "kernel/strips/curve2d_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <numeric>
#include <random>
#include <vector>

#include "tests/support/case_runner.h"
#include "tests/support/face_fixtures.h"

using namespace face_fixtures;

namespace {

struct Crossings {
    KAM_Array<KAM_Point2d> points;
    KAM_Array<double> a, b;
    int status = -1;
};

Crossings Intersect(const KAM_NurbsCurve2d& a, const KAM_NurbsCurve2d& b) {
    Crossings c;
    c.status = IntersectNurbsCurves2d(a, b, c.points, c.a, c.b);
    EXPECT_EQ(c.points.GetCount(), c.a.GetCount());
    EXPECT_EQ(c.points.GetCount(), c.b.GetCount());
    return c;
}

TEST(Curve2dIntersection, SegmentsOfTheChords) {
    struct Case {
        const char* name;
        KAM_Point2d a0, a1, b0, b1;
        bool linesOnly;
        int result;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, false, KAM_CROSSING_FOUND},
        {"lines cross beyond the segments", {0, 0}, {1, 1}, {3, 0}, {4, -1}, false, 0},
        {"the same lines only", {0, 0}, {1, 1}, {3, 0}, {4, -1}, true, KAM_CROSSING_FOUND},
        {"parallel, offset", {0, 0}, {1, 1}, {0, 0.5}, {1, 1.5}, false, KAM_CROSSING_PARALLEL_EQUAL_SLOPES},
        {"collinear overlap", {0, 0}, {2, 1}, {1, 0.5}, {3, 1.5}, false, KAM_CROSSING_PARALLEL_EQUAL_SLOPES},
        {"collinear apart", {0, 0}, {2, 1}, {3, 1.5}, {5, 2.5}, false, 0},
        {"vertical overlap", {0, 0}, {0, 2}, {0, 1}, {0, 3}, false, KAM_CROSSING_PARALLEL_EQUAL_SLOPES},
        {"touching at an end within the margin",
         {0, 0},
         {1, 0},
         {1 + 5e-6, -1},
         {1 + 5e-6, 1},
         false,
         KAM_CROSSING_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Point2d p{7, 7};
        EXPECT_EQ(IntersectSegments2d(c.a0, c.a1, c.b0, c.b1, c.linesOnly, p), c.result);
    }
    KAM_Point2d p;
    ASSERT_EQ(IntersectSegments2d({0, 0}, {2, 2}, {0, 2}, {2, 0}, false, p), KAM_CROSSING_FOUND);
    EXPECT_NEAR(p.x, 1, 1e-15);
    EXPECT_NEAR(p.y, 1, 1e-15);
}

TEST(Curve2dIntersection, LinesDisjointCurvesOverlapsAndTouches) {
    // Two short lines: one crossing with exact parameters.
    KAM_NurbsCurve2d_ptr a = Nurbs(1, {{0, 0}, {0.0008, 0.0004}}, 0, 1);
    KAM_NurbsCurve2d_ptr b = Nurbs(1, {{0, 0.0004}, {0.0008, 0}}, 2, 3);
    Crossings c = Intersect(*a, *b);
    EXPECT_EQ(c.status, KAM_CROSSING_FOUND);
    ASSERT_EQ(c.points.GetCount(), 1);
    EXPECT_NEAR(c.a[0], 0.5, 1e-12);
    EXPECT_NEAR(c.b[0], 2.5, 1e-12);
    EXPECT_NEAR(c.points[0].x, 0.0004, 1e-15);

    // Long crossing cubics: the inputs keep their knots.
    KAM_NurbsCurve2d_ptr s = Nurbs(3, {{0, 0}, {1, 2}, {2, -2}, {3, 1}, {4, 0}}, 0, 1);
    KAM_NurbsCurve2d_ptr line = Nurbs(1, {{-1, 0.1}, {5, 0.1}}, 0, 1);
    const int knotsBefore = s->Engine().Knots().KnotCount();
    c = Intersect(*s, *line);
    EXPECT_EQ(c.status, KAM_CROSSING_FOUND);
    EXPECT_EQ(c.points.GetCount(), 4);  // up, down, up and down through y = 0.1
    EXPECT_EQ(s->Engine().Knots().KnotCount(), knotsBefore);
    for (int i = 0; i < c.points.GetCount(); ++i) {
        EXPECT_NEAR(c.points[i].y, 0.1, 1e-10);
        EXPECT_LE(Distance(s->PointAt(c.a[i], 0), line->PointAt(c.b[i], 0)), 1e-10);
    }

    // Disjoint control boxes.
    KAM_NurbsCurve2d_ptr far = Nurbs(2, {{10, 10}, {11, 12}, {12, 10}}, 0, 1);
    c = Intersect(*s, *far);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.points.GetCount(), 0);

    // Overlapping collinear lines: parallel flat pairs and no crossing point.
    KAM_NurbsCurve2d_ptr l1 = Nurbs(1, {{0, 0}, {2, 1}}, 0, 1);
    KAM_NurbsCurve2d_ptr l2 = Nurbs(1, {{1, 0.5}, {3, 1.5}}, 0, 1);
    c = Intersect(*l1, *l2);
    EXPECT_EQ(c.points.GetCount(), 0);
    EXPECT_EQ(c.status & KAM_CROSSING_PARALLEL, KAM_CROSSING_PARALLEL);

    // A parabola touching a line: the touch stays in the output, marked as a failed refinement.
    KAM_NurbsCurve2d_ptr parabola = Nurbs(2, {{-1, 1}, {0, -1}, {1, 1}}, 0, 1);
    KAM_NurbsCurve2d_ptr tangent = Nurbs(1, {{-2, 0}, {2, 0}}, 0, 1);
    c = Intersect(*parabola, *tangent);
    ASSERT_EQ(c.points.GetCount(), 1);
    EXPECT_EQ(c.status, KAM_CROSSING_FAILED);
    EXPECT_NEAR(c.points[0].x, 0, 1e-3);
    EXPECT_NEAR(c.points[0].y, 0, 1e-6);

    // Non-NURBS-valid input answers the failure with empty outputs.
    KAM_NurbsCurve2d empty;
    c = Intersect(empty, *s);
    EXPECT_EQ(c.status, KAM_CROSSING_FAILED);
    EXPECT_EQ(c.points.GetCount(), 0);
}

// The reference's own evaluation of a curve from the numbers it was built of: de Boor on the
// homogeneous points, independent of the curve classes and far cheaper per point.
struct PlainCurve {
    int degree = 3;
    std::vector<double> knots;  // full: the first and last repeated once more than the class keeps
    std::vector<double> x, y, w;
    double Min() const { return knots[std::size_t(degree)]; }
    double Max() const { return knots[knots.size() - 1 - std::size_t(degree)]; }
    KAM_Point2d At(double t) const {
        const int d = degree, n = int(x.size());
        const double* k = knots.data();
        const double *px = x.data(), *py = y.data(), *pw = w.empty() ? nullptr : w.data();
        int span = d;
        while (span < n - 1 && !(t < k[span + 1])) ++span;
        double hx[8], hy[8], hw[8];
        for (int j = 0; j <= d; ++j) {
            const int i = span - d + j;
            hw[j] = pw ? pw[i] : 1.0;
            hx[j] = px[i] * hw[j], hy[j] = py[i] * hw[j];
        }
        for (int r = 1; r <= d; ++r)
            for (int j = d; j >= r; --j) {
                const int i = span - d + j;
                const double lo = k[i], hi = k[i + d - r + 1];
                const double a = (t - lo) / (hi - lo);
                hx[j] = (1 - a) * hx[j - 1] + a * hx[j];
                hy[j] = (1 - a) * hy[j - 1] + a * hy[j];
                hw[j] = (1 - a) * hw[j - 1] + a * hw[j];
            }
        return {hx[d] / hw[d], hy[d] / hw[d]};
    }
};

PlainCurve Plain(int degree, const std::vector<double>& knots, const KAM_Array<KAM_Point2d>& cvs,
                 const KAM_Array<double>* weights) {
    PlainCurve c;
    c.degree = degree;
    c.knots.push_back(knots.front());
    c.knots.insert(c.knots.end(), knots.begin(), knots.end());
    c.knots.push_back(knots.back());
    for (int i = 0; i < cvs.GetCount(); ++i) {
        c.x.push_back(cvs[i].x), c.y.push_back(cvs[i].y);
        if (weights) c.w.push_back((*weights)[i]);
    }
    return c;
}

// A clamped uniform cubic over [0, 1] whose x coordinate is its parameter (control x at the Greville
// abscissae), so that it is the graph of a function.
KAM_NurbsCurve2d_ptr Graph(std::mt19937& rng, int spans, PlainCurve& plain) {
    const int degree = 3, n = spans + degree;
    std::vector<double> knots;
    for (int i = 0; i < degree + n - 1; ++i) knots.push_back(double(std::clamp(i - degree + 1, 0, spans)) / spans);
    KAM_Array<KAM_Point2d> cvs;
    std::uniform_real_distribution<double> y(-1.0, 1.0);
    for (int i = 0; i < n; ++i) {
        double g = 0;
        for (int k = 0; k < degree; ++k) g += knots[std::size_t(i + k)];
        const double yi = y(rng);
        cvs.Append({g / degree, yi});
    }
    plain = Plain(degree, knots, cvs, nullptr);
    KAM_KnotVector kv = Knots(degree, knots);
    return KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(kv, &cvs, nullptr));
}

KAM_NurbsCurve2d_ptr Wiggle(std::mt19937& rng, int spans, bool rational, PlainCurve& plain) {
    const int degree = 3, n = spans + degree;
    std::vector<double> knots;
    for (int i = 0; i < degree + n - 1; ++i) knots.push_back(double(std::clamp(i - degree + 1, 0, spans)));
    KAM_Array<KAM_Point2d> cvs;
    KAM_Array<double> weights;
    std::uniform_real_distribution<double> x(-0.2, 1.2), y(-1.2, 1.2), w(0.5, 2.0);
    for (int i = 0; i < n; ++i) {
        const double xi = x(rng);
        const double yi = y(rng);
        const double wi = w(rng);
        cvs.Append({xi, yi});
        weights.Append(wi);
    }
    plain = Plain(degree, knots, cvs, rational ? &weights : nullptr);
    KAM_KnotVector kv = Knots(degree, knots);
    return KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(kv, &cvs, rational ? &weights : nullptr));
}

// The reference: sign changes of h(s) = B(s).y - A(B(s).x).y over a dense grid of s, bisected, on
// the curves' own de Boor evaluation.
// False when h comes near zero without changing sign (a near touch the grid cannot settle).
bool ReferenceCrossings(const PlainCurve& graph, const PlainCurve& b, std::vector<double>& roots) {
    const KAM_Interval d(b.Min(), b.Max());
    auto h = [&](double s, bool& inside) {
        const KAM_Point2d q = b.At(s);
        inside = q.x >= 0 && q.x <= 1;
        return q.y - graph.At(std::clamp(q.x, 0.0, 1.0)).y;
    };
    constexpr int kSteps = 8000;
    bool inPrev = false;
    double sPrev = d.t0, hPrev = h(sPrev, inPrev);
    if (inPrev && std::fabs(hPrev) < 1e-6) return false;
    for (int k = 1; k <= kSteps; ++k) {
        const double s = d.t0 + (d.t1 - d.t0) * k / kSteps;
        bool in = false;
        const double hs = h(s, in);
        if (in && std::fabs(hs) < 1e-6) return false;
        if (in && inPrev && (hs < 0) != (hPrev < 0)) {
            double lo = sPrev, hi = s, hlo = hPrev;
            for (int it = 0; it < 100 && hi - lo > 1e-15; ++it) {
                const double mid = 0.5 * (lo + hi);
                bool dummy = false;
                const double hm = h(mid, dummy);
                if ((hm < 0) == (hlo < 0))
                    lo = mid, hlo = hm;
                else
                    hi = mid;
            }
            roots.push_back(0.5 * (lo + hi));
        } else if (in != inPrev) {
            // Crossing the strip's edge x = 0 or x = 1 near a root is too close to call.
            if (std::fabs(hs) < 1e-3 || std::fabs(hPrev) < 1e-3) return false;
        }
        sPrev = s, hPrev = hs, inPrev = in;
    }
    return true;
}

// The pairs are drawn in order from the seed, then each is checked on a worker thread. All 200 with
// KAM_TEST_LONG=1; otherwise those with k % 4 of 0 or 3 (every span count of both curves, rational or
// not) and pairs 74 and 166, where one crossing is found twice by neighbouring pieces.
TEST(Curve2dIntersection, AgreesWithBruteForceOnRandomCurves) {
    const bool all = kam_test::LongRun();
    auto sampled = [](int k) { return k % 4 == 0 || k % 4 == 3 || k == 74 || k == 166; };
    std::mt19937 rng(4113);
    struct Pair {
        KAM_NurbsCurve2d_ptr a, b;
        PlainCurve plainA, plainB;
    };
    std::vector<Pair> pairs;
    for (int k = 0; k < 200; ++k) {
        const int spansA = 2 + k % 10;
        const int spansB = 1 + k % 7;
        Pair pair;
        pair.a = Graph(rng, spansA, pair.plainA);
        pair.b = Wiggle(rng, spansB, k % 3 == 0, pair.plainB);
        pairs.push_back(std::move(pair));
    }
    // Per pair: compared (the reference settled it) and its crossings.
    std::vector<int> compared(pairs.size(), 0), crossings(pairs.size(), 0);
    kam_test::ForEachCase(int(pairs.size()), [&](int k) {
        if (!all && !sampled(k)) return;
        SCOPED_TRACE(k);
        const KAM_NurbsCurve2d_ptr& a = pairs[std::size_t(k)].a;
        const KAM_NurbsCurve2d_ptr& b = pairs[std::size_t(k)].b;
        ASSERT_TRUE(a->IsValid());
        ASSERT_TRUE(b->IsValid());
        std::vector<double> roots;
        if (!ReferenceCrossings(pairs[std::size_t(k)].plainA, pairs[std::size_t(k)].plainB, roots)) return;
        compared[std::size_t(k)] = 1;
        crossings[std::size_t(k)] = int(roots.size());
        const Crossings c = Intersect(*a, *b);
        EXPECT_EQ(c.status, roots.empty() ? c.status & ~KAM_CROSSING_FOUND : c.status | KAM_CROSSING_FOUND);
        EXPECT_EQ(c.status & KAM_CROSSING_FAILED, 0);
        ASSERT_EQ(c.points.GetCount(), int(roots.size()));
        std::vector<bool> used(roots.size(), false);
        for (int i = 0; i < c.points.GetCount(); ++i) {
            EXPECT_LE(Distance(a->PointAt(c.a[i], 0), b->PointAt(c.b[i], 0)), 1e-10) << i;
            std::size_t best = 0;
            for (std::size_t j = 1; j < roots.size(); ++j)
                if (std::fabs(roots[j] - c.b[i]) < std::fabs(roots[best] - c.b[i])) best = j;
            EXPECT_FALSE(used[best]) << "duplicate " << i;
            used[best] = true;
            EXPECT_NEAR(c.b[i], roots[best], 1e-9) << i;
            EXPECT_NEAR(c.a[i], b->PointAt(roots[best], 0).x, 1e-9) << i;
        }
    });
    // Most pairs are settled by the reference and cross: at least 130 of the 200 and 200 crossings,
    // and as large a share of the sample.
    int drawn = 0;
    for (int k = 0; k < int(pairs.size()); ++k) drawn += all || sampled(k) ? 1 : 0;
    EXPECT_GT(std::accumulate(compared.begin(), compared.end(), 0) * 200, 130 * drawn);
    EXPECT_GT(std::accumulate(crossings.begin(), crossings.end(), 0) * 200, 200 * drawn);
}

TEST(Curve2dIntersection, ALoopAgainstItselfEnds) {
    // Small, so that the overlap's pieces stay few: each flat piece meets its neighbours.
    KAM_NurbsCurve2d_ptr loop =
        Nurbs(3, {{0, 0}, {0.02, -0.01}, {0.03, 0.01}, {0.01, 0.03}, {-0.01, 0.01}, {0, 0}}, 0, 1);
    const Crossings c = Intersect(*loop, *loop);
    EXPECT_TRUE(c.status == KAM_CROSSING_FAILED || (c.status & KAM_CROSSING_PARALLEL) != 0) << c.status;
    for (int i = 0; i < c.points.GetCount(); ++i)
        EXPECT_LE(Distance(loop->PointAt(c.a[i], 0), loop->PointAt(c.b[i], 0)), 1e-6) << i;
}

}  // namespace
