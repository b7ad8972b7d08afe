// Oversketching polylines: when a stroke is spliced in (two of its start, middle and end near the
// existing vertices), where it goes (the middle, the beginning, the end, turned to run the same way),
// and the depth a stroke is given along the view direction.
#include "analysis/geometry/oversketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/support/case_runner.h"

namespace {

// The existing polyline: x = 0, 1, ..., 10 on y = 0.
ON_PolylineCurve Existing() {
    ON_3dPointArray p;
    for (int i = 0; i <= 10; ++i) p.Append(ON_3dPoint(i, 0, 0));
    return ON_PolylineCurve(p);
}

// Five points from (x0, y0) to (x1, y1) with the middle one lifted by bump.
ON_PolylineCurve StrokeOf(double x0, double y0, double x1, double y1, double bump = 0, double z = 0) {
    ON_3dPointArray p;
    for (int i = 0; i <= 4; ++i) {
        const double s = i / 4.0;
        p.Append(ON_3dPoint(x0 + s * (x1 - x0), y0 + s * (y1 - y0) + (i == 2 ? bump : 0), z));
    }
    return ON_PolylineCurve(p);
}

std::vector<double> Xs(const ON_PolylineCurve& c) {
    std::vector<double> out;
    for (int i = 0; i < c.PointCount(); ++i) out.push_back(c.m_pline[i].x);
    return out;
}

TEST(MergeOversketchPolyline, TwoOfStartMiddleAndEndMustBeNear) {
    const ON_PolylineCurve existing = Existing();
    const double tol = 0.3;
    const struct {
        const char* name;
        ON_PolylineCurve stroke;
        bool merged;
    } cases[] = {
        {"all three near", StrokeOf(3.1, 0.1, 7.1, 0.1), true},
        {"start and middle", StrokeOf(3, 0.2, 7, 1.0, -0.6), true},
        {"middle and end", StrokeOf(3, 1.0, 7, 0.2, -0.6), true},
        {"start and end, middle far", StrokeOf(3, 0, 7, 0, 2.0), true},
        {"start only", StrokeOf(3, 0, 7, 4), false},
        {"end only", StrokeOf(3, 4, 7, 0), false},
        {"middle only", StrokeOf(3, 2, 7, 2, -2), false},
        {"none", StrokeOf(3, 5, 7, 5), false},
        {"exactly at the tolerance", StrokeOf(3, 0.3, 7, 0.3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_PolylineCurve> out(MergeOversketchPolyline(&existing, &c.stroke, tol));
        EXPECT_EQ(out != nullptr, c.merged);
    }
    EXPECT_EQ(MergeOversketchPolyline(nullptr, &cases[0].stroke, tol), nullptr);
    EXPECT_EQ(MergeOversketchPolyline(&existing, nullptr, tol), nullptr);
    // A negative tolerance takes nothing.
    EXPECT_EQ(MergeOversketchPolyline(&existing, &cases[0].stroke, -1), nullptr);
}

TEST(MergeOversketchPolyline, WhereTheStrokeGoes) {
    const ON_PolylineCurve existing = Existing();
    const struct {
        const char* name;
        ON_PolylineCurve stroke;
        std::vector<double> xs;
    } cases[] = {
        // Vertices up to the one nearest the start, the stroke, from the one nearest the end on.
        {"middle", StrokeOf(3.1, 0.1, 6.9, 0.1), {0, 1, 2, 3, 3.1, 4.05, 5.0, 5.95, 6.9, 7, 8, 9, 10}},
        {"middle drawn backwards", StrokeOf(6.9, 0.1, 3.1, 0.1), {0, 1, 2, 3, 3.1, 4.05, 5.0, 5.95, 6.9, 7, 8, 9, 10}},
        // Reaching the first vertex: the stroke replaces the beginning.
        {"start", StrokeOf(-1, 0.1, 3, 0.1), {-1, 0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10}},
        // Reaching the last vertex: the end.
        {"end", StrokeOf(7, 0.1, 11, 0.1), {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_PolylineCurve> out(MergeOversketchPolyline(&existing, &c.stroke, 0.3));
        ASSERT_TRUE(out);
        const std::vector<double> xs = Xs(*out);
        ASSERT_EQ(xs.size(), c.xs.size());
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-12) << i;
    }
}

TEST(OversketchPolyline, TheStrokeTakesTheExistingDepthAlongTheView) {
    ON_3dPointArray p;
    for (int i = 0; i <= 10; ++i) p.Append(ON_3dPoint(i, 0, 0.1 * i * i));
    const ON_PolylineCurve existing(p);
    // Drawn at height 50 above the middle, seen from above.
    const ON_PolylineCurve stroke = StrokeOf(3, 0.1, 7, 0.1, 0, 50);
    std::unique_ptr<ON_PolylineCurve> out(OversketchPolyline(&existing, &stroke, ON_3dVector(0, 0, -1), 0.3));
    ASSERT_TRUE(out);
    // Each stroke point lies under itself at the depth of the vertex nearest its line of sight.
    for (int i = 0; i < out->PointCount(); ++i) {
        const ON_3dPoint& q = out->m_pline[i];
        const double nearestX = std::floor(q.x + 0.5);
        EXPECT_NEAR(q.z, 0.1 * nearestX * nearestX, 1e-9) << i;
    }
    EXPECT_EQ(out->PointCount(), 4 + 5 + 4);
    // The same stroke without the depth is too far to merge.
    EXPECT_EQ(MergeOversketchPolyline(&existing, &stroke, 0.3), nullptr);
    const ON_3dVector shortDirection(0, 0, 1e-6);
    EXPECT_EQ(OversketchPolyline(&existing, &stroke, shortDirection, 0.3), nullptr);
    EXPECT_EQ(OversketchPolyline(&existing, nullptr, ON_3dVector(0, 0, 1), 0.3), nullptr);
    EXPECT_EQ(OversketchPolyline(nullptr, &stroke, ON_3dVector(0, 0, 1), 0.3), nullptr);
}

}  // namespace

namespace {

// Independent brute force: the curve at 1500 parameters against the polyline's segments, and
// points every tenth of each segment against the curve (its dense samples, then golden sections).
double PointToSegment(const ON_3dPoint& q, const ON_3dPoint& a, const ON_3dPoint& b) {
    const ON_3dVector ab = b - a;
    const double len2 = ab * ab;
    const double s = len2 > 0 ? std::clamp(((q - a) * ab) / len2, 0.0, 1.0) : 0.0;
    return q.DistanceTo(a + s * ab);
}

double PointToCurve(const ON_NurbsCurve& c, const std::vector<double>& ts, const std::vector<ON_3dPoint>& ps,
                    const ON_3dPoint& q, int steps = 60) {
    size_t at = 0;
    for (size_t i = 1; i < ps.size(); ++i)
        if (ps[i].DistanceTo(q) < ps[at].DistanceTo(q)) at = i;
    double lo = ts[at > 0 ? at - 1 : 0], hi = ts[std::min(at + 1, ts.size() - 1)];
    for (int k = 0; k < steps; ++k) {
        const double m1 = lo + (hi - lo) * 0.381966, m2 = lo + (hi - lo) * 0.618034;
        if (c.PointAt(m1).DistanceTo(q) < c.PointAt(m2).DistanceTo(q))
            hi = m2;
        else
            lo = m1;
    }
    return std::min(ps[at].DistanceTo(q), c.PointAt(0.5 * (lo + hi)).DistanceTo(q));
}

double TwoSided(const ON_NurbsCurve& c, const ON_PolylineCurve& line) {
    const ON_Interval d = c.Domain();
    std::vector<double> ts;
    std::vector<ON_3dPoint> ps;
    for (int i = 0; i <= 1500; ++i) {
        ts.push_back(d.ParameterAt(i / 1500.0));
        ps.push_back(c.PointAt(ts.back()));
    }
    double worst = 0;
    for (const ON_3dPoint& q : ps) {
        double best = 1e300;
        for (int i = 0; i + 1 < line.PointCount(); ++i)
            best = std::min(best, PointToSegment(q, line.m_pline[i], line.m_pline[i + 1]));
        worst = std::max(worst, best);
    }
    for (int i = 0; i + 1 < line.PointCount(); ++i)
        for (int k = 0; k <= 10; ++k) {
            const ON_3dPoint q = line.m_pline[i] + (k / 10.0) * (line.m_pline[i + 1] - line.m_pline[i]);
            worst = std::max(worst, PointToCurve(c, ts, ps, q));
        }
    return worst;
}

// A line of 30 vertices over [0, 20] with a stroke of 20 samples spliced over [x0, x1]: a bump of
// the given height, the shape a hand makes when it bends away from the curve it oversketches.
ON_PolylineCurve BumpSplice(double x0, double x1, double height, double wobble, std::mt19937& rng) {
    std::uniform_real_distribution<double> jitter(-wobble, wobble);
    ON_3dPointArray p;
    for (int i = 0; i < 30; ++i) {
        const double x = 20.0 * i / 29;
        if (x < x0) p.Append(ON_3dPoint(x, 0, 0));
    }
    for (int i = 0; i < 20; ++i) {
        const double s = i / 19.0, x = x0 + s * (x1 - x0);
        const double y = height * std::sin(3.14159265358979 * s) + (i > 0 && i < 19 ? jitter(rng) : 0.0);
        p.Append(ON_3dPoint(x, y, 0));
    }
    for (int i = 0; i < 30; ++i) {
        const double x = 20.0 * i / 29;
        if (x > x1) p.Append(ON_3dPoint(x, 0, 0));
    }
    return ON_PolylineCurve(p);
}

}  // namespace

TEST(RefitOversketchPolyline, FollowsAStrokeBendingAwayWithinTheToleranceBothWays) {
    std::mt19937 rng(98);
    std::uniform_real_distribution<double> start(1.0, 8.0), length(3.0, 10.0), height(0.05, 1.5);
    struct Case {
        double x0, x1, height, wobble;
        int degree;
    };
    std::vector<Case> cases = {
        {6, 14, 0.75, 0, 9},     // the bump a session draws over a line's middle
        {6, 14, 0.75, 0, 3},     // at the lowest usual degree
        {0.0, 8, 1.2, 0, 7},     // from the start on: the stroke replaces the beginning
        {12, 20.0, 0.3, 0, 5},   // to the end
        {9, 10.5, 1.0, 0, 9},    // short and steep: nearly corners
        {4, 16, 0.05, 0.02, 9},  // low with hand jitter
    };
    for (int i = 0; i < 5; ++i) {
        const double a = start(rng);
        cases.push_back({a, std::min(19.0, a + length(rng)), height(rng), 0.03, 3 + i % 7});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stroke " << c.x0 << ".." << c.x1 << " height " << c.height << " degree "
                                        << c.degree);
        const ON_PolylineCurve merged = BumpSplice(c.x0, c.x1, c.height, c.wobble, rng);
        const std::unique_ptr<ON_NurbsCurve> fit(RefitOversketchPolyline(&merged, 0.01, c.degree));
        ASSERT_TRUE(fit);
        EXPECT_LE(fit->Degree(), c.degree);
        const double deviation = TwoSided(*fit, merged);
        EXPECT_LE(deviation, 0.01);
        EXPECT_LE(fit->PointAtStart().DistanceTo(merged.m_pline[0]), 1e-9);
        EXPECT_LE(fit->PointAtEnd().DistanceTo(merged.m_pline[merged.PointCount() - 1]), 1e-9);
        // The library's measure agrees with the brute force.
        EXPECT_NEAR(CurvePolylineDeviation(*fit, merged), deviation, 1e-3);
    }
}

TEST(RefitOversketchPolyline, AStrokeOneSpanCarriesStaysOneSpanAndBadInputIsRefused) {
    // A gentle arc: the tolerance-driven single span is enough.
    ON_3dPointArray arc;
    for (int i = 0; i <= 40; ++i) {
        const double a = 0.5 * i / 40;
        arc.Append(ON_3dPoint(10 * std::sin(a), 10 * (1 - std::cos(a)), 0));
    }
    const ON_PolylineCurve gentle(arc);
    const std::unique_ptr<ON_NurbsCurve> fit(RefitOversketchPolyline(&gentle, 0.01, 7));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->CVCount(), fit->Degree() + 1);
    EXPECT_LE(TwoSided(*fit, gentle), 0.01);

    ON_3dPointArray one;
    one.Append(ON_3dPoint(1, 2, 3));
    const ON_PolylineCurve single(one);
    EXPECT_EQ(RefitOversketchPolyline(nullptr, 0.01, 3), nullptr);
    EXPECT_EQ(RefitOversketchPolyline(&single, 0.01, 3), nullptr);
    EXPECT_EQ(RefitOversketchPolyline(&gentle, 0.0, 3), nullptr);
    EXPECT_EQ(RefitOversketchPolyline(&gentle, 0.01, 0), nullptr);
    EXPECT_EQ(RefitOversketchPolyline(&gentle, 0.01, 33), nullptr);
}

// A finer brute force of the test's own: the curve's 600 samples against the segments and points
// every 12th of each segment against the curve, as above, then every local peak of either side at
// half its side's largest sample or more refined by golden sections, so that a narrow peak between
// samples counts.
double TwoSidedRefined(const ON_NurbsCurve& c, const ON_PolylineCurve& line) {
    const ON_Interval d = c.Domain();
    const int n = 600;
    std::vector<double> ts;
    std::vector<ON_3dPoint> ps;
    for (int i = 0; i <= n; ++i) {
        ts.push_back(d.ParameterAt(double(i) / n));
        ps.push_back(c.PointAt(ts.back()));
    }
    auto toLine = [&](const ON_3dPoint& q) {
        double best = 1e300;
        for (int i = 0; i + 1 < line.PointCount(); ++i)
            best = std::min(best, PointToSegment(q, line.m_pline[i], line.m_pline[i + 1]));
        return best;
    };
    auto golden = [](auto f, double lo, double hi) {
        double best = std::max(f(lo), f(hi));
        for (int k = 0; k < 25; ++k) {
            const double m1 = lo + (hi - lo) * 0.381966, m2 = lo + (hi - lo) * 0.618034;
            const double f1 = f(m1), f2 = f(m2);
            best = std::max({best, f1, f2});
            if (f1 > f2)
                hi = m2;
            else
                lo = m1;
        }
        return best;
    };
    std::vector<double> v;
    for (const ON_3dPoint& q : ps) v.push_back(toLine(q));
    double worst = *std::max_element(v.begin(), v.end());
    const double curveFloor = 0.5 * worst;
    for (int i = 0; i <= n; ++i) {
        if (v[size_t(i)] < curveFloor) continue;
        if ((i > 0 && v[size_t(i)] < v[size_t(i - 1)]) || (i < n && v[size_t(i)] < v[size_t(i + 1)])) continue;
        worst = std::max(worst, golden([&](double t) { return toLine(c.PointAt(t)); }, ts[size_t(std::max(i - 1, 0))],
                                       ts[size_t(std::min(i + 1, n))]));
    }
    const int m = 12;
    std::vector<std::vector<double>> ws;
    double lineWorst = 0;
    for (int i = 0; i + 1 < line.PointCount(); ++i) {
        const ON_3dPoint a = line.m_pline[i], b = line.m_pline[i + 1];
        ws.emplace_back();
        for (int k = 0; k <= m; ++k) ws.back().push_back(PointToCurve(c, ts, ps, a + (double(k) / m) * (b - a), 30));
        lineWorst = std::max(lineWorst, *std::max_element(ws.back().begin(), ws.back().end()));
    }
    worst = std::max(worst, lineWorst);
    for (int i = 0; i + 1 < line.PointCount(); ++i) {
        const ON_3dPoint a = line.m_pline[i], b = line.m_pline[i + 1];
        auto at = [&](double s) { return PointToCurve(c, ts, ps, a + s * (b - a), 30); };
        const std::vector<double>& w = ws[size_t(i)];
        for (int k = 0; k <= m; ++k) {
            if (w[size_t(k)] < 0.5 * lineWorst) continue;
            if ((k > 0 && w[size_t(k)] < w[size_t(k - 1)]) || (k < m && w[size_t(k)] < w[size_t(k + 1)])) continue;
            worst = std::max(worst, golden(at, double(std::max(k - 1, 0)) / m, double(std::min(k + 1, m)) / m));
        }
    }
    return worst;
}

TEST(RefitOversketchPolyline, SeededStrokesMeetTheirToleranceByBruteForce) {
    // Neighbours of the bending stroke: other places, heights, degrees and tolerances, strokes lifted
    // out of the plane, the merged line run backwards, and hand jitter up to ten times the tolerance.
    // A smooth stroke is followed within the sketch command's tolerance and above; a jittered one, or
    // the corners where a stroke leaves the line at a tight tolerance, may be beyond any fit of 256
    // spans, but the library's measure must tell: a fit it finds within is within.
    // Seeds 0 to 3 under make test, 0 to 39 with KAM_TEST_LONG=1.
    const int count = kam_test::LongRun() ? 40 : 4;
    for (int seed = 0; seed < count; ++seed) {
        std::mt19937 rng(unsigned(7001 + seed));
        std::uniform_real_distribution<double> start(0.0, 12.0), length(1.0, 8.0), height(-1.5, 1.5), lift(-0.5, 0.5);
        const double tols[] = {0.003, 0.01, 0.03};
        const double tol = tols[seed % 3];
        const bool smooth = seed % 2 == 0;
        const double x0 = start(rng), x1 = std::min(20.0, x0 + length(rng)), h = height(rng);
        const double w = smooth ? 0.0 : std::uniform_real_distribution<double>(0.0, 10 * tol)(rng);
        const int degree = 1 + int(rng() % 9);
        ON_PolylineCurve merged = BumpSplice(x0, x1, h, w, rng);
        const double z = seed % 4 < 2 ? lift(rng) : 0.0;
        for (int i = 0; i < merged.PointCount(); ++i) {
            ON_3dPoint& p = merged.m_pline[i];
            if (p.x > x0 && p.x < x1) p.z = z * std::sin(3.14159265358979 * (p.x - x0) / (x1 - x0));
        }
        if (seed % 3 == 1) (void)merged.Reverse();
        SCOPED_TRACE(testing::Message() << "seed " << seed << " stroke " << x0 << ".." << x1 << " height " << h
                                        << " lift " << z << " wobble " << w << " degree " << degree << " tol " << tol);
        const std::unique_ptr<ON_NurbsCurve> fit(RefitOversketchPolyline(&merged, tol, degree));
        ASSERT_TRUE(fit);
        const double reference = TwoSidedRefined(*fit, merged), measured = CurvePolylineDeviation(*fit, merged);
        if (smooth && tol >= 0.01) EXPECT_LE(reference, tol);
        if (measured <= tol) EXPECT_LE(reference, tol);
        EXPECT_NEAR(measured, reference, 1e-3 * tol + 1e-3 * reference);
    }
}
