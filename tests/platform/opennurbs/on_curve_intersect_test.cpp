// Curve intersections and the closest point of curves in a parameter plane: a table of closed forms,
// a ray against a plane curve counted against a dense polyline, and seeded random plane cubics whose
// events are checked on both curves and against a brute-force polyline search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/opennurbs/on_curve_proxy.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/support/case_runner.h"

namespace {

using on_test::RandomCurve;

ON_LineCurve Line2d(double x0, double y0, double x1, double y1, double t0, double t1) {
    ON_LineCurve c(ON_Line(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0)), t0, t1);
    EXPECT_TRUE(c.ChangeDimension(2));
    return c;
}

double Gap(const ON_Curve& a, double s, const ON_Curve& b, double t) { return a.PointAt(s).DistanceTo(b.PointAt(t)); }

TEST(OnCurveIntersect, ClosedFormTable) {
    struct Case {
        const char* name;
        std::unique_ptr<ON_Curve> a, b;
        double tolerance;
        // Expected events: type, m_a[0..1], m_b[0..1], within the parameter tolerance.
        std::vector<ON_X_EVENT> expected;
        double parameter_tolerance;
    };
    auto point = [](double a, double b) {
        ON_X_EVENT e;
        e.m_type = ON_X_EVENT::ccx_point;
        e.m_a[0] = e.m_a[1] = a;
        e.m_b[0] = e.m_b[1] = b;
        return e;
    };
    auto overlap = [](double a0, double a1, double b0, double b1) {
        ON_X_EVENT e;
        e.m_type = ON_X_EVENT::ccx_overlap;
        e.m_a[0] = a0;
        e.m_a[1] = a1;
        e.m_b[0] = b0;
        e.m_b[1] = b1;
        return e;
    };
    std::vector<Case> cases;
    // (0,0)-(4,2) over [1, 3] and (0,2)-(4,0) over [-1, 1] cross at their middles.
    cases.push_back({"crossing 2D lines",
                     std::make_unique<ON_LineCurve>(Line2d(0, 0, 4, 2, 1, 3)),
                     std::make_unique<ON_LineCurve>(Line2d(0, 2, 4, 0, -1, 1)),
                     1e-6,
                     {point(2.0, 0.0)},
                     1e-12});
    // y = 1 touches the unit circle at angle pi/2; the tangency fixes the parameters only to about
    // the square root of the rounding.
    {
        auto circle = std::make_unique<ON_ArcCurve>(ON_Circle(ON_3dPoint(0, 0, 0), 1.0));
        EXPECT_TRUE(circle->ChangeDimension(2));
        cases.push_back({"line tangent to a circle",
                         std::make_unique<ON_LineCurve>(Line2d(-2, 1, 2, 1, 0, 4)),
                         std::move(circle),
                         1e-6,
                         {point(2.0, 0.5 * ON_PI)},
                         1e-5});
    }
    // (0,0)-(4,0) and (6,0)-(2,0), both over [0, 4]: they share x in [2, 4], B running backwards.
    cases.push_back({"collinear overlapping segments",
                     std::make_unique<ON_LineCurve>(Line2d(0, 0, 4, 0, 0, 4)),
                     std::make_unique<ON_LineCurve>(Line2d(6, 0, 2, 0, 0, 4)),
                     1e-6,
                     {overlap(2, 4, 4, 2)},
                     1e-9});
    // The same circle shifted by 1.5: crossings at angles +-acos(0.75) on A, pi -+ acos(0.75) on B.
    {
        const double c = std::acos(0.75);
        auto a = std::make_unique<ON_ArcCurve>(ON_Circle(ON_3dPoint(0, 0, 0), 1.0));
        auto b = std::make_unique<ON_ArcCurve>(ON_Circle(ON_3dPoint(1.5, 0, 0), 1.0));
        cases.push_back({"two circles",
                         std::move(a),
                         std::move(b),
                         1e-8,
                         {point(c, ON_PI - c), point(2 * ON_PI - c, ON_PI + c)},
                         1e-9});
    }
    cases.push_back({"no intersection",
                     std::make_unique<ON_LineCurve>(Line2d(0, 0, 4, 0, 0, 1)),
                     std::make_unique<ON_ArcCurve>(ON_Circle(ON_3dPoint(2, 3, 0), 1.0)),
                     1e-3,
                     {},
                     0.0});
    // Skew lines in space 0.1 apart: a point event only when the tolerance reaches the gap.
    cases.push_back({"skew lines beyond the tolerance",
                     std::make_unique<ON_LineCurve>(ON_3dPoint(-1, 0, 0), ON_3dPoint(1, 0, 0)),
                     std::make_unique<ON_LineCurve>(ON_3dPoint(0, -1, 0.1), ON_3dPoint(0, 1, 0.1)),
                     0.05,
                     {},
                     0.0});
    cases.push_back({"skew lines within the tolerance",
                     std::make_unique<ON_LineCurve>(ON_3dPoint(-1, 0, 0), ON_3dPoint(1, 0, 0)),
                     std::make_unique<ON_LineCurve>(ON_3dPoint(0, -1, 0.1), ON_3dPoint(0, 1, 0.1)),
                     0.2,
                     {point(1, 1)},
                     1e-9});
    // A plane curve against a line in space that pierces its plane at the curve's point.
    {
        std::mt19937 rng(38);
        auto a = std::make_unique<ON_NurbsCurve>(RandomCurve(rng, 2, true, 4, {1, 2, 1}));
        const double t = a->Domain().ParameterAt(0.37);
        const ON_3dPoint p = a->PointAt(t);
        auto b = std::make_unique<ON_LineCurve>(ON_3dPoint(p.x - 1, p.y + 2, -1), ON_3dPoint(p.x + 1, p.y - 2, 1));
        const double b_mid = b->Domain().Mid();
        cases.push_back(
            {"plane curve against a line in space", std::move(a), std::move(b), 1e-9, {point(t, b_mid)}, 1e-8});
    }

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_SimpleArray<ON_X_EVENT> x;
        x.AppendNew();  // events are appended after what the array holds
        const int n = c.a->IntersectCurve(c.b.get(), x, c.tolerance, 0.0);
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        ASSERT_EQ(x.Count(), n + 1);
        EXPECT_EQ(x[0].m_type, ON_X_EVENT::no_x_event);
        for (int i = 0; i < n; ++i) {
            const ON_X_EVENT& e = x[i + 1];
            const ON_X_EVENT& want = c.expected[static_cast<size_t>(i)];
            EXPECT_EQ(e.m_type, want.m_type);
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(e.m_a[k], want.m_a[k], c.parameter_tolerance);
                EXPECT_NEAR(e.m_b[k], want.m_b[k], c.parameter_tolerance);
                EXPECT_LE(Gap(*c.a, e.m_a[k], *c.b, e.m_b[k]), c.tolerance);
                EXPECT_LE(e.m_A[k].DistanceTo(c.a->PointAt(e.m_a[k])), 1e-9);
                EXPECT_LE(e.m_B[k].DistanceTo(c.b->PointAt(e.m_b[k])), 1e-9);
            }
        }
        // Swapped, the same places with the roles of the parameters exchanged.
        ON_SimpleArray<ON_X_EVENT> y;
        ASSERT_EQ(c.b->IntersectCurve(c.a.get(), y, c.tolerance, 0.0), n);
        for (int i = 0; i < n; ++i) {
            bool met = false;
            for (int j = 0; j < n; ++j)
                met =
                    met || (std::fabs(std::fmin(y[j].m_b[0], y[j].m_b[1]) - x[i + 1].m_a[0]) <= c.parameter_tolerance &&
                            y[j].m_type == x[i + 1].m_type);
            EXPECT_TRUE(met) << "event " << i;
        }
    }
}

TEST(OnCurveIntersect, RefusesWhatItCannotMeet) {
    ON_LineCurve a = Line2d(0, 0, 1, 1, 0, 1);
    ON_SimpleArray<ON_X_EVENT> x;
    EXPECT_EQ(a.IntersectCurve(nullptr, x), 0);
    ON_NurbsCurve empty;
    EXPECT_EQ(a.IntersectCurve(&empty, x), 0);
    EXPECT_EQ(empty.IntersectCurve(&a, x), 0);
    ON_LineCurve b = Line2d(0, 1, 1, 0, 0, 1);
    const ON_Interval decreasing(1.0, 0.0);
    EXPECT_EQ(a.IntersectCurve(&b, x, 0.0, 0.0, &decreasing), 0);
    EXPECT_EQ(x.Count(), 0);
    // A sub-domain that leaves the crossing out, and one that holds it.
    const ON_Interval before(0.0, 0.4), around(0.4, 0.6);
    EXPECT_EQ(a.IntersectCurve(&b, x, 1e-9, 0.0, &before), 0);
    ASSERT_EQ(a.IntersectCurve(&b, x, 1e-9, 0.0, &around), 1);
    EXPECT_NEAR(x[0].m_a[0], 0.5, 1e-12);
    // A tolerance of 0 is the default one: a gap of half of it is met.
    ON_LineCurve c = Line2d(0.5, 0.5 + 0.5 * ON_X_EVENT::kDefaultIntersectionTolerance, 2, 3, 0, 1);
    ON_LineCurve d = Line2d(0.5, 0.5 + 2 * ON_X_EVENT::kDefaultIntersectionTolerance, 2, 3, 0, 1);
    x.Empty();
    EXPECT_EQ(a.IntersectCurve(&c, x), 1);
    EXPECT_EQ(a.IntersectCurve(&d, x), 0);
}

// Brute force: crossings of two polylines through the curves at even parameters, each with the
// parameters interpolated on both curves.
struct Crossing {
    double a, b;
};

struct Polyline {
    std::vector<ON_3dPoint> p;
    std::vector<double> t;
    std::vector<ON_BoundingBox> chunk;  // boxes of runs of kChunk segments
    static constexpr int kChunk = 16;
};

Polyline Sample(const ON_Curve& c, int n) {
    Polyline out;
    const ON_Interval d = c.Domain();
    for (int i = 0; i <= n; ++i) {
        out.t.push_back(d.ParameterAt(static_cast<double>(i) / n));
        out.p.push_back(c.PointAt(out.t.back()));
    }
    for (int s = 0; s < n; s += Polyline::kChunk) {
        ON_BoundingBox box;
        for (int i = s; i <= std::min(s + Polyline::kChunk, n); ++i) box.Union(out.p[static_cast<size_t>(i)]);
        out.chunk.push_back(box);
    }
    return out;
}

std::vector<Crossing> PolylineCrossings(const Polyline& a, const Polyline& b) {
    std::vector<Crossing> out;
    const int na = static_cast<int>(a.p.size()) - 1, nb = static_cast<int>(b.p.size()) - 1;
    for (size_t ca = 0; ca < a.chunk.size(); ++ca)
        for (size_t cb = 0; cb < b.chunk.size(); ++cb) {
            if (a.chunk[ca].IsDisjoint(b.chunk[cb])) continue;
            for (int i = static_cast<int>(ca) * Polyline::kChunk;
                 i < std::min(na, static_cast<int>(ca + 1) * Polyline::kChunk); ++i)
                for (int j = static_cast<int>(cb) * Polyline::kChunk;
                     j < std::min(nb, static_cast<int>(cb + 1) * Polyline::kChunk); ++j) {
                    const ON_3dPoint& p0 = a.p[static_cast<size_t>(i)];
                    const ON_3dPoint& p1 = a.p[static_cast<size_t>(i + 1)];
                    const ON_3dPoint& q0 = b.p[static_cast<size_t>(j)];
                    const ON_3dPoint& q1 = b.p[static_cast<size_t>(j + 1)];
                    const double ux = p1.x - p0.x, uy = p1.y - p0.y, vx = q1.x - q0.x, vy = q1.y - q0.y;
                    const double den = ux * vy - uy * vx;
                    if (den == 0.0) continue;
                    const double wx = q0.x - p0.x, wy = q0.y - p0.y;
                    const double s = (wx * vy - wy * vx) / den, t = (wx * uy - wy * ux) / den;
                    if (s < 0.0 || s >= 1.0 || t < 0.0 || t >= 1.0) continue;
                    const double ta = a.t[static_cast<size_t>(i)] +
                                      s * (a.t[static_cast<size_t>(i + 1)] - a.t[static_cast<size_t>(i)]);
                    const double tb = b.t[static_cast<size_t>(j)] +
                                      t * (b.t[static_cast<size_t>(j + 1)] - b.t[static_cast<size_t>(j)]);
                    out.push_back({ta, tb});
                }
        }
    return out;
}

// The smallest gap between the curves over parameter windows, by a dense grid.
double GridGap(const ON_Curve& a, const ON_Interval& wa, const ON_Curve& b, const ON_Interval& wb, int n) {
    std::vector<ON_3dPoint> pb;
    for (int j = 0; j <= n; ++j) pb.push_back(b.PointAt(wb.ParameterAt(static_cast<double>(j) / n)));
    double best = INFINITY;
    for (int i = 0; i <= n; ++i) {
        const ON_3dPoint p = a.PointAt(wa.ParameterAt(static_cast<double>(i) / n));
        for (const ON_3dPoint& q : pb) best = std::fmin(best, p.DistanceTo(q));
    }
    return best;
}

// A curve densely sampled over its whole domain once, for many distance queries, with the
// sampling's own bound: half the largest step between samples.
struct DenseSamples {
    std::vector<ON_3dPoint> q;
    double slack = 0.0;
};

DenseSamples SampleDensely(const ON_Curve& c, int n) {
    DenseSamples out;
    const ON_Interval w = c.Domain();
    double step = 0.0;
    ON_3dPoint last = c.PointAt(w[0]);
    for (int i = 0; i <= n; ++i) {
        out.q.push_back(c.PointAt(w.ParameterAt(static_cast<double>(i) / n)));
        step = std::fmax(step, out.q.back().DistanceTo(last));
        last = out.q.back();
    }
    out.slack = 0.5 * step;
    return out;
}

// The smallest distance from p to the samples.
double SampledDistance(const DenseSamples& samples, const ON_3dPoint& p) {
    double best = INFINITY;
    for (const ON_3dPoint& q : samples.q) best = std::fmin(best, q.DistanceTo(p));
    return best;
}

// Every event lies on both curves (an overlap all along), and every crossing of the dense polylines
// that is a true meeting within the tolerance lies at an event. Answers the count of failures.
std::vector<std::string> CheckPair(const ON_Curve& a, const ON_Curve& b, double tol,
                                   const ON_SimpleArray<ON_X_EVENT>& x) {
    std::vector<std::string> failures;
    auto fail = [&failures](const std::string& what) { failures.push_back(what); };
    for (int i = 0; i < x.Count(); ++i) {
        const ON_X_EVENT& e = x[i];
        const std::string at = "event " + std::to_string(i) + ": ";
        if (i > 0 && e.m_a[0] < x[i - 1].m_a[0]) fail(at + "out of order");
        if (!e.IsPointEvent() && !e.IsOverlapEvent()) fail(at + "no type");
        for (int k = 0; k < 2; ++k)
            if (!(Gap(a, e.m_a[k], b, e.m_b[k]) <= tol * (1 + 1e-9)))
                fail(at + "end " + std::to_string(k) + " gap " + std::to_string(Gap(a, e.m_a[k], b, e.m_b[k])));
        if (e.IsOverlapEvent()) {
            if (!(e.m_a[0] < e.m_a[1])) fail(at + "overlap does not increase");
            // B's part sampled once for the nine points of A: the same measure as SampledDistance.
            const ON_Interval w(std::fmin(e.m_b[0], e.m_b[1]), std::fmax(e.m_b[0], e.m_b[1]));
            constexpr int kDense = 4000;
            std::vector<ON_3dPoint> q;
            double step = 0.0;
            for (int j = 0; j <= kDense; ++j) {
                q.push_back(b.PointAt(w.ParameterAt(static_cast<double>(j) / kDense)));
                if (j > 0) step = std::fmax(step, q[static_cast<size_t>(j)].DistanceTo(q[static_cast<size_t>(j - 1)]));
            }
            for (int k = 1; k < 10; ++k) {
                const ON_3dPoint p = a.PointAt(e.m_a[0] + 0.1 * k * (e.m_a[1] - e.m_a[0]));
                double d = INFINITY;
                for (const ON_3dPoint& on_b : q) d = std::fmin(d, on_b.DistanceTo(p));
                if (!(d <= tol * (1 + 1e-9) + 0.5 * step))
                    fail(at + "apart inside the overlap by " + std::to_string(d));
            }
        }
    }
    const int n = 600;
    const Polyline pa = Sample(a, n), pb = Sample(b, n);
    const double wa = 3.0 * a.Domain().Length() / n, wb = 3.0 * b.Domain().Length() / n;
    for (const Crossing& c : PolylineCrossings(pa, pb)) {
        bool covered = false;
        for (int i = 0; i < x.Count() && !covered; ++i) {
            const ON_X_EVENT& e = x[i];
            const double b_lo = std::fmin(e.m_b[0], e.m_b[1]), b_hi = std::fmax(e.m_b[0], e.m_b[1]);
            covered = c.a >= e.m_a[0] - wa && c.a <= e.m_a[1] + wa && c.b >= b_lo - wb && c.b <= b_hi + wb;
        }
        if (covered) continue;
        // A polyline can cross where the curves pass just apart: only a true meeting counts.
        const ON_Interval da = a.Domain(), db = b.Domain();
        const ON_Interval ga(std::fmax(da[0], c.a - wa), std::fmin(da[1], c.a + wa));
        const ON_Interval gb(std::fmax(db[0], c.b - wb), std::fmin(db[1], c.b + wb));
        if (GridGap(a, ga, b, gb, 200) <= 0.5 * tol)
            fail("missed crossing at " + std::to_string(c.a) + ", " + std::to_string(c.b));
    }
    return failures;
}

ON_NurbsCurve Mapped(const ON_NurbsCurve& c, double m00, double m01, double m10, double m11, const ON_3dPoint& shift) {
    ON_NurbsCurve out = c;
    for (int i = 0; i < out.CVCount(); ++i) {
        ON_4dPoint cv;
        EXPECT_TRUE(out.GetCV(i, cv));
        const double x = m00 * cv.x + m01 * cv.y + shift.x * cv.w, y = m10 * cv.x + m11 * cv.y + shift.y * cv.w;
        EXPECT_TRUE(out.SetCV(i, ON_4dPoint(x, y, 0.0, cv.w)));
    }
    return out;
}

std::vector<int> SomeKnots(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(1, 7), mult(1, 10);
    std::vector<int> m(static_cast<size_t>(count(rng)), 1);
    for (int& k : m)
        if (mult(rng) == 1) k = 2;
    return m;
}

// One drawn pair of the random run below, and what its check found.
struct RandomPair {
    int family = 0;
    double tol = 0.0, t0 = 0.0;
    ON_NurbsCurve a, b;
    ON_Interval part;
    int events = 0, overlaps = 0;
    std::vector<std::string> failures;
};

// The pairs of seed 3801 checked without KAM_TEST_LONG=1: 0 to 23 (each of the 24 combinations of
// family, tolerance and rationality once), and those that faults of the search fail where all others
// pass: 191, 242, 502, 742, 762, 1114, 1510 and 1687 (the ends of nearly parallel pieces seeding only
// below a smaller angle), 873, 978 and 1114 (such pieces halved to a coarser flatness), 105, 575,
// 813, 1253, 1450, 1929 and 2025 (one point compared between two places to tell an overlap).
constexpr int kSamplePairs[] = {0,   1,   2,   3,   4,   5,   6,    7,    8,    9,    10,   11,   12,  13,
                                14,  15,  16,  17,  18,  19,  20,   21,   22,   23,   105,  191,  242, 502,
                                575, 742, 762, 813, 873, 978, 1114, 1253, 1450, 1510, 1687, 1929, 2025};

// The pairs are drawn in order from the seed, then intersected and checked on worker threads: all
// 2,100 with KAM_TEST_LONG=1, otherwise the sample above.
TEST(OnCurveIntersect, RandomPlaneCubicsMeetWhereTheDensePolylinesCross) {
    std::mt19937 rng(3801);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double tolerances[] = {1e-6, 1e-4, 1e-3};
    const char* families[] = {"independent", "small angle", "mirrored touch", "sub-curve"};
    std::vector<RandomPair> pairs(2100);
    for (int pair = 0; pair < int(pairs.size()); ++pair) {
        RandomPair& r = pairs[size_t(pair)];
        const int family = r.family = pair % 4;
        r.tol = tolerances[(pair / 4) % 3];
        const bool rational = (pair / 12) % 2 == 1;
        const ON_NurbsCurve& a = r.a = RandomCurve(rng, 2, rational, 4, SomeKnots(rng));
        ON_NurbsCurve& b = r.b;
        ON_Interval& part = r.part;
        const double t0 = r.t0 = a.Domain().ParameterAt(0.05 + 0.9 * unit(rng));
        const ON_3dPoint p = a.PointAt(t0);
        const ON_3dVector tangent = a.TangentAt(t0);
        if (family == 0) {
            b = RandomCurve(rng, 2, !rational, 4, SomeKnots(rng));
        } else if (family == 1) {
            // Rotated about a point of A by a small angle: a crossing there at that angle.
            const double angle = (unit(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -3.0 + 2.0 * unit(rng));
            const double c = std::cos(angle), s = std::sin(angle);
            b = Mapped(a, c, -s, s, c, ON_3dPoint(p.x - c * p.x + s * p.y, p.y - s * p.x - c * p.y, 0));
        } else if (family == 2) {
            // Mirrored in A's tangent line at p and shifted across it: two crossings close together
            // or a narrow miss, by the shift's side.
            const double tx = tangent.x, ty = tangent.y;
            const double m00 = tx * tx - ty * ty, m01 = 2 * tx * ty, m11 = -m00;
            const double shift = (unit(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -7.0 + 5.0 * unit(rng));
            const ON_3dPoint moved(p.x - m00 * p.x - m01 * p.y - ty * shift, p.y - m01 * p.x - m11 * p.y + tx * shift,
                                   0);
            b = Mapped(a, m00, m01, m01, m11, moved);
        } else {
            // A part of A, reversed half of the time: one overlap over it.
            const double u0 = unit(rng), u1 = unit(rng);
            b = a;
            part = ON_Interval(a.Domain().ParameterAt(std::fmin(u0, u1) * 0.5),
                               a.Domain().ParameterAt(0.5 + 0.5 * std::fmax(u0, u1)));
            ASSERT_TRUE(b.Trim(part));
            if ((pair / 4) % 2 == 1) {
                ASSERT_TRUE(b.Reverse());
            }
        }
    }
    std::vector<int> run(std::begin(kSamplePairs), std::end(kSamplePairs));
    if (kam_test::LongRun()) {
        run.resize(pairs.size());
        for (size_t i = 0; i < run.size(); ++i) run[i] = int(i);
    }
    const int measured = int(run.size());
    kam_test::ForEachCase(measured, [&](int slot) {
        RandomPair& r = pairs[size_t(run[size_t(slot)])];
        const ON_NurbsCurve &a = r.a, &b = r.b;
        ON_SimpleArray<ON_X_EVENT> x;
        r.events = a.IntersectCurve(&b, x, r.tol, 0.0);
        const std::vector<std::string> f = CheckPair(a, b, r.tol, x);
        for (int i = 0; i < x.Count(); ++i) r.overlaps += x[i].IsOverlapEvent() ? 1 : 0;
        if (r.family == 1) {
            // The crossing made at t0 is found at t0 on both.
            bool found = false;
            for (int i = 0; i < x.Count(); ++i)
                found = found || (x[i].m_a[0] - 1e-6 <= r.t0 && r.t0 <= x[i].m_a[1] + 1e-6);
            if (!found) r.failures.push_back("no event at the crossing made at " + std::to_string(r.t0));
        }
        if (r.family == 3) {
            // The part lies in overlap events all along (in one or in a few that meet).
            int uncovered = 0;
            for (int k = 0; k <= 50; ++k) {
                const double s = r.part.ParameterAt(k / 50.0);
                bool in = false;
                for (int i = 0; i < x.Count(); ++i)
                    in = in || (x[i].IsOverlapEvent() && x[i].m_a[0] - 1e-9 <= s && s <= x[i].m_a[1] + 1e-9);
                uncovered += in ? 0 : 1;
            }
            if (uncovered)
                r.failures.push_back(std::to_string(uncovered) + " of 51 points of the part outside every overlap");
        }
        if (!f.empty() || !r.failures.empty()) {
            r.failures.insert(r.failures.end(), f.begin(), f.end());
            for (int i = 0; i < x.Count(); ++i)
                r.failures.push_back("event type " + std::to_string(x[i].m_type) + " a " + std::to_string(x[i].m_a[0]) +
                                     " .. " + std::to_string(x[i].m_a[1]) + " b " + std::to_string(x[i].m_b[0]) +
                                     " .. " + std::to_string(x[i].m_b[1]));
        }
    });
    int failures = 0, events = 0, overlaps = 0;
    for (const int pair : run) {
        const RandomPair& r = pairs[size_t(pair)];
        events += r.events;
        overlaps += r.overlaps;
        if (r.failures.empty() || ++failures > 10) continue;
        std::string report;
        for (const std::string& line : r.failures) report += "\n  " + line;
        ADD_FAILURE() << "pair " << pair << " (" << families[r.family] << ", tol " << r.tol << ")" << report;
    }
    EXPECT_EQ(failures, 0) << "of " << measured << " pairs";
    // The families make events of both kinds (over 1,000 and 15 of the 2,100 pairs).
    EXPECT_GT(events, 1000 * measured / 2100);
    EXPECT_GT(overlaps, 15 * measured / 2100);
}

// A line across a closed plane loop several spans long: its crossings against those of a dense
// polyline, on heights where the loop has no turning point near the ray.
TEST(OnCurveIntersect, RayCrossingsMatchADensePolyline) {
    // A wavy closed loop: r = 1 + 0.3 sin(5 angle), interpolated by 24 CVs of a periodic cubic.
    const int n = 24, order = 4;
    ON_NurbsCurve loop(2, false, order, n + order - 1);
    ASSERT_TRUE(loop.MakePeriodicUniformKnotVector(1.0));
    for (int i = 0; i < n + order - 1; ++i) {
        const double ang = 2 * ON_PI * (i % n) / n;
        const double r = 1 + 0.3 * std::sin(5 * ang);
        ASSERT_TRUE(loop.SetCV(i, ON_3dPoint(r * std::cos(ang), r * std::sin(ang), 0)));
    }
    ASSERT_TRUE(loop.IsValid());
    ASSERT_EQ(loop.SpanCount(), n);
    const Polyline dense = Sample(loop, 20000);
    int tested = 0;
    for (int k = 0; k < 61; ++k) {
        const double h = -1.2 + 2.4 * k / 60.0;
        bool near_turn = false;
        int brute = 0;
        for (size_t i = 0; i + 1 < dense.p.size(); ++i) {
            const double y0 = dense.p[i].y - h, y1 = dense.p[i + 1].y - h;
            if ((y0 < 0) != (y1 < 0)) ++brute;
            if (i > 0) {
                const double yp = dense.p[i - 1].y - h;
                const bool turn = (y0 - yp) * (y1 - y0) <= 0.0;
                if (turn && std::fabs(y0) < 1e-3) near_turn = true;
            }
        }
        if (near_turn) continue;
        ++tested;
        SCOPED_TRACE(h);
        ON_LineCurve ray(ON_3dPoint(-3, h, 0), ON_3dPoint(3, h, 0));  // in space, as the face queries make it
        ON_SimpleArray<ON_X_EVENT> x;
        EXPECT_EQ(ray.IntersectCurve(&loop, x, 1e-6, 0.0), brute);
        for (int i = 0; i < x.Count(); ++i) {
            EXPECT_EQ(x[i].m_type, ON_X_EVENT::ccx_point);
            EXPECT_LE(Gap(ray, x[i].m_a[0], loop, x[i].m_b[0]), 1e-6);
        }
    }
    EXPECT_GT(tested, 40);
}

// The closest point of curves in a parameter plane, as trims are: the point is found to a dense
// sampling's accuracy, and the maximum distance is honoured on both sides of the true distance.
TEST(OnCurveIntersect, ClosestPointOfPlaneCurvesHonoursTheMaximumDistance) {
    std::mt19937 rng(1955);
    std::vector<std::unique_ptr<ON_Curve>> curves;
    curves.push_back(std::make_unique<ON_NurbsCurve>(RandomCurve(rng, 2, false, 4, {1, 1, 2, 1})));
    curves.push_back(std::make_unique<ON_NurbsCurve>(RandomCurve(rng, 2, true, 3, {1, 1})));
    curves.push_back(std::make_unique<ON_LineCurve>(Line2d(0.2, -0.3, 0.9, 0.4, 2.0, 5.0)));
    ON_3dPointArray pts;
    for (int i = 0; i < 6; ++i) pts.Append(ON_3dPoint(0.3 * i, (i % 2) * 0.5, 0));
    curves.push_back(std::make_unique<ON_PolylineCurve>(pts));
    EXPECT_TRUE(curves.back()->ChangeDimension(2));
    // A trim-like view: part of the first curve, reversed, on a domain of its own.
    const ON_Interval whole = curves[0]->Domain();
    auto proxy =
        std::make_unique<ON_CurveProxy>(curves[0].get(), ON_Interval(whole.ParameterAt(0.1), whole.ParameterAt(0.8)));
    EXPECT_TRUE(proxy->Reverse());
    EXPECT_TRUE(proxy->SetDomain(-3.0, -1.0));
    curves.push_back(std::move(proxy));
    std::uniform_real_distribution<double> coord(-1.2, 1.2);
    for (const auto& curve : curves) {
        const ON_Curve& c = *curve;
        ASSERT_EQ(c.Dimension(), 2);
        const DenseSamples samples = SampleDensely(c, 20000);
        for (int k = 0; k < 40; ++k) {
            const double px = coord(rng);
            const double py = coord(rng);
            const ON_3dPoint p(px, py, 0);
            const double slack = samples.slack;
            const double dense = SampledDistance(samples, p);
            double t = ON_UNSET_VALUE;
            ASSERT_TRUE(c.GetClosestPoint(p, &t));
            ASSERT_TRUE(c.Domain().Includes(t));
            const double d = c.PointAt(t).DistanceTo(p);
            EXPECT_LE(d, dense + 1e-12);
            EXPECT_GE(d, dense - slack - 1e-12);
            double u = 7.0;
            EXPECT_TRUE(c.GetClosestPoint(p, &u, 1.001 * d + 1e-12));
            EXPECT_NEAR(u, t, 1e-9 * c.Domain().Length());
            if (d > 1e-6) {
                u = 7.0;
                EXPECT_FALSE(c.GetClosestPoint(p, &u, 0.999 * d));
                EXPECT_EQ(u, 7.0);
            }
        }
    }
}

// Callers sort events with comparisons that are no order, such as one that calls every pair equal
// unless both are points: the sort stays within the array, keeps every element, and orders the
// points among themselves when they are all there is.
int PointsByParameter(const ON_X_EVENT* p, const ON_X_EVENT* q) {
    if (!p->IsPointEvent() || !q->IsPointEvent()) return 0;
    return p->m_a[0] < q->m_a[0] ? -1 : p->m_a[0] > q->m_a[0] ? 1 : 0;
}

TEST(OnCurveIntersect, EventsSortByAComparisonThatIsNoOrder) {
    std::mt19937 rng(57);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const bool mixed : {true, false}) {
        ON_SimpleArray<ON_X_EVENT> x;
        std::vector<double> given;
        for (int i = 0; i < 3000; ++i) {
            ON_X_EVENT e;
            e.m_type = mixed && i % 3 == 0 ? ON_X_EVENT::ccx_overlap : ON_X_EVENT::ccx_point;
            e.m_a[0] = e.m_a[1] = unit(rng);
            x.Append(e);
            given.push_back(e.m_a[0]);
        }
        ASSERT_TRUE(x.QuickSort(PointsByParameter));
        ASSERT_EQ(x.Count(), 3000);
        std::vector<double> after;
        for (int i = 0; i < x.Count(); ++i) after.push_back(x[i].m_a[0]);
        if (!mixed) {
            EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
        }
        std::sort(given.begin(), given.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, given) << "the same elements";
    }
}

}  // namespace
