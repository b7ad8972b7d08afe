// Fitting on host geometry: polyline fits, the tolerance-driven refit, four-point patches, degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "analysis/geometry/fitting.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// The largest distance from the polyline's vertices to the curve, by dense sampling refined with the
// curve's own closest point: the test's own measure.
double MaxVertexDeviation(const ON_PolylineCurve& polyline, const ON_Curve& curve) {
    const ON_Interval d = curve.Domain();
    double worst = 0.0;
    for (int i = 0; i < polyline.PointCount(); ++i) {
        const ON_3dPoint& p = polyline.m_pline[i];
        double best = INFINITY, best_t = d[0];
        for (int k = 0; k <= 2000; ++k) {
            const double t = d.ParameterAt(k / 2000.0);
            const double e = p.DistanceTo(curve.PointAt(t));
            if (e < best) best = e, best_t = t;
        }
        // Golden-section refinement around the best sample.
        double a = std::fmax(d[0], best_t - d.Length() / 2000.0), b = std::fmin(d[1], best_t + d.Length() / 2000.0);
        for (int it = 0; it < 80; ++it) {
            const double m1 = a + 0.382 * (b - a), m2 = a + 0.618 * (b - a);
            if (p.DistanceTo(curve.PointAt(m1)) < p.DistanceTo(curve.PointAt(m2))) {
                b = m2;
            } else {
                a = m1;
            }
        }
        best = std::fmin(best, p.DistanceTo(curve.PointAt(0.5 * (a + b))));
        worst = std::fmax(worst, best);
    }
    return worst;
}

ON_NurbsCurve Cubic(const ON_3dPoint (&cv)[4]) {
    ON_NurbsCurve c(3, false, 4, 4);
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 4; ++i) (void)c.SetCV(i, cv[i]);
    return c;
}

ON_PolylineCurve Samples(const ON_Curve& c, int n) {
    ON_3dPointArray pts;
    for (int i = 0; i < n; ++i) pts.Append(c.PointAt(c.Domain().ParameterAt(static_cast<double>(i) / (n - 1))));
    return ON_PolylineCurve(pts);
}

}  // namespace

TEST(Fitting, PolylineFitOfDegreeOneIsTheChord) {
    const ON_3dPoint cv[4] = {{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}};
    const ON_PolylineCurve samples = Samples(Cubic(cv), 50);
    std::unique_ptr<ON_NurbsCurve> line(ApproximatePolylineByNurbs(&samples, 1));
    ASSERT_TRUE(line);
    ASSERT_EQ(line->CVCount(), 2);
    EXPECT_LE(line->PointAtStart().DistanceTo(cv[0]), 1e-9);
    EXPECT_LE(line->PointAtEnd().DistanceTo(cv[3]), 1e-9);
    EXPECT_EQ(ApproximatePolylineByNurbs(nullptr, 3), nullptr);
    EXPECT_EQ(ApproximatePolylineByNurbs(&samples, 0), nullptr);
    EXPECT_EQ(ApproximatePolylineByNurbs(&samples, 33), nullptr);
}

TEST(Fitting, PolylineFitOfACubicsSamplesKeepsItsShape) {
    const ON_3dPoint cv[4] = {{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}};
    const ON_NurbsCurve cubic = Cubic(cv);
    const ON_PolylineCurve samples = Samples(cubic, 200);
    std::unique_ptr<ON_NurbsCurve> fit(ApproximatePolylineByNurbs(&samples, 3));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->Degree(), 3);
    EXPECT_EQ(fit->CVCount(), 4);
    EXPECT_LE(fit->PointAtStart().DistanceTo(cv[0]), 1e-9);
    EXPECT_LE(fit->PointAtEnd().DistanceTo(cv[3]), 1e-9);
    // The single span is fitted to six samples of the polyline placed by arc length, with bending and
    // jerk weights of 0.1 against unit-weight samples: it does not reproduce the cubic (about 0.38
    // off; 0.03 without the fairing, 4e-5 without it at the polyline's own parameters), but it stays
    // closer to the samples than their chord does.
    std::unique_ptr<ON_NurbsCurve> chord(ApproximatePolylineByNurbs(&samples, 1));
    ASSERT_TRUE(chord);
    EXPECT_LT(MaxVertexDeviation(samples, *fit), MaxVertexDeviation(samples, *chord));
}

TEST(Fitting, RefitMeetsTheToleranceWhenItCan) {
    std::mt19937 rng(1071);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const ON_3dPoint cv[4] = {{0, 0, 0}, {1, u(rng), u(rng)}, {2, u(rng), u(rng)}, {3, 0, 0}};
        const ON_PolylineCurve samples = Samples(Cubic(cv), 30);
        const double tol = 0.01;
        std::unique_ptr<ON_NurbsCurve> fit(RefitCurveWithinTolerance(&samples, tol, 6));
        ASSERT_TRUE(fit);
        EXPECT_LE(fit->Degree(), 6);
        if (fit->Degree() < 6) EXPECT_LE(MaxVertexDeviation(samples, *fit), tol + 1e-9);
    }
    // Two points: the straight line, no refinement.
    ON_3dPointArray two;
    two.Append(ON_3dPoint(0, 0, 0));
    two.Append(ON_3dPoint(1, 1, 0));
    const ON_PolylineCurve line(two);
    std::unique_ptr<ON_NurbsCurve> straight(RefitCurveWithinTolerance(&line, 0.0, 3));
    ASSERT_TRUE(straight);
    EXPECT_EQ(straight->Degree(), 1);
    // A tolerance no curve meets: the degree-m curve.
    const ON_3dPoint zig[4] = {{0, 0, 0}, {1, 3, 0}, {2, -3, 0}, {3, 0, 0}};
    const ON_PolylineCurve wavy = Samples(Cubic(zig), 12);
    std::unique_ptr<ON_NurbsCurve> capped(RefitCurveWithinTolerance(&wavy, 0.0, 2));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->Degree(), 2);
    // Refused: coincident ends with two points, bad limits.
    ON_3dPointArray closed;
    closed.Append(ON_3dPoint(0, 0, 0));
    closed.Append(ON_3dPoint(0, 0, 0));
    const ON_PolylineCurve loop(closed);
    EXPECT_EQ(RefitCurveWithinTolerance(&loop, 0.1, 3), nullptr);
    EXPECT_EQ(RefitCurveWithinTolerance(&line, -1.0, 3), nullptr);
    EXPECT_EQ(RefitCurveWithinTolerance(&line, 0.1, 0), nullptr);
}

TEST(Fitting, FourPointPatchIsTheBilinearPatchAtAnyDegree) {
    const ON_3dPoint P00(0, 0, 0), P10(2, 0, 1), P11(2, 3, 0), P01(0, 3, 2);
    EXPECT_EQ(MakeFourPointSurface(P00, P10, P11, P01, 1, 0), nullptr);
    EXPECT_EQ(MakeFourPointSurface(P00, P10, P11, P01, 33, 1), nullptr);
    for (auto [du, dv] : {std::pair{1, 1}, {3, 2}, {5, 5}}) {
        SCOPED_TRACE(du * 10 + dv);
        std::unique_ptr<ON_NurbsSurface> s(MakeFourPointSurface(P00, P10, P11, P01, du, dv));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Degree(0), du);
        EXPECT_EQ(s->Degree(1), dv);
        const ON_Interval a = s->Domain(0), b = s->Domain(1);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                const double x = i / 4.0, y = j / 4.0;
                const ON_3dPoint expected =
                    P00 * ((1 - x) * (1 - y)) + P10 * (x * (1 - y)) + P11 * (x * y) + P01 * ((1 - x) * y);
                EXPECT_LE(s->PointAt(a.ParameterAt(x), b.ParameterAt(y)).DistanceTo(expected), 1e-12);
            }
    }
}

TEST(Fitting, DegreeChangesAndMatching) {
    const ON_3dPoint cv[4] = {{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}};
    const ON_NurbsCurve cubic = Cubic(cv);
    std::unique_ptr<ON_NurbsCurve> same(ChangeCurveDegree(&cubic, 3));
    ASSERT_TRUE(same);
    std::unique_ptr<ON_NurbsCurve> higher(ChangeCurveDegree(&cubic, 5));
    ASSERT_TRUE(higher);
    EXPECT_EQ(higher->Degree(), 5);
    for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        EXPECT_EQ(same->PointAt(t), cubic.PointAt(t));
        EXPECT_LE(higher->PointAt(t).DistanceTo(cubic.PointAt(t)), 1e-12);
    }
    EXPECT_EQ(ChangeCurveDegree(nullptr, 3), nullptr);
    EXPECT_EQ(ChangeCurveDegree(&cubic, 0), nullptr);

    // B runs the other way and has degree 2: it is reversed and raised.
    ON_NurbsCurve A = cubic;
    ON_NurbsCurve B(3, false, 3, 3);
    (void)B.MakeClampedUniformKnotVector(1.0);
    (void)B.SetCV(0, ON_3dPoint(4, 5, 0));
    (void)B.SetCV(1, ON_3dPoint(2, 6, 0));
    (void)B.SetCV(2, ON_3dPoint(0, 5, 0));
    const int changed = MatchCurveDegrees(A, B, 1);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(A.Degree(), 3);
    EXPECT_EQ(B.Degree(), 3);
    EXPECT_LE(B.PointAtStart().DistanceTo(ON_3dPoint(0, 5, 0)), 1e-12);
    ON_NurbsCurve invalid;
    EXPECT_EQ(MatchCurveDegrees(A, invalid, 1), 0);
}

namespace {

// A clamped uniform net of (du + 1 + su - 1) x (dv + 1 + sv - 1) control points over a gently curved
// sheet, with a seeded wobble of the given amplitude on every control point's height.
ON_NurbsSurface Sheet(int du, int dv, int su, int sv, double wobble, unsigned seed, bool rational = false) {
    const int nu = du + su, nv = dv + sv;
    ON_NurbsSurface s(3, rational, du + 1, dv + 1, nu, nv);
    (void)s.MakeClampedUniformKnotVector(0, 1.0);
    (void)s.MakeClampedUniformKnotVector(1, 1.0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> r(-1.0, 1.0);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double x = 4.0 * i / (nu - 1), y = 3.0 * j / (nv - 1);
            const ON_3dPoint p(x, y, 0.2 * x * x - 0.1 * x * y + 0.15 * y * y + wobble * r(rng));
            if (rational) {
                const double w = 1.0 + 0.3 * ((i + j) % 2);
                (void)s.SetCV(i, j, ON_4dPoint(p.x * w, p.y * w, p.z * w, w));
            } else {
                (void)s.SetCV(i, j, p);
            }
        }
    return s;
}

// The largest distance between the two surfaces at equal normalised parameters over a dense grid.
double GridDistance(const ON_Surface& a, const ON_Surface& b, int n = 60) {
    double worst = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double x = static_cast<double>(i) / n, y = static_cast<double>(j) / n;
            const ON_3dPoint p = a.PointAt(a.Domain(0).ParameterAt(x), a.Domain(1).ParameterAt(y));
            const ON_3dPoint q = b.PointAt(b.Domain(0).ParameterAt(x), b.Domain(1).ParameterAt(y));
            worst = std::fmax(worst, p.DistanceTo(q));
        }
    return worst;
}

// The thin-plate energy: the mean of |Suu|^2 + 2 |Suv|^2 + |Svv|^2 over a dense grid, from the
// surface's second partials.
double BendingEnergy(const ON_Surface& s, int n = 40) {
    double sum = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double v[18];
            const double u = s.Domain(0).ParameterAt(static_cast<double>(i) / n);
            const double w = s.Domain(1).ParameterAt(static_cast<double>(j) / n);
            if (!s.Evaluate(u, w, 2, 3, v)) return INFINITY;
            auto sq = [&](int k) {
                return v[3 * k] * v[3 * k] + v[3 * k + 1] * v[3 * k + 1] + v[3 * k + 2] * v[3 * k + 2];
            };
            sum += sq(3) + 2.0 * sq(4) + sq(5);
        }
    return sum / ((n + 1) * (n + 1));
}

bool SameKnots(const ON_NurbsSurface& a, const ON_NurbsSurface& b) {
    for (int dir = 0; dir < 2; ++dir) {
        if (a.Order(dir) != b.Order(dir) || a.CVCount(dir) != b.CVCount(dir)) return false;
        for (int k = 0; k < a.KnotCount(dir); ++k)
            if (std::fabs(a.Knot(dir, k) - b.Knot(dir, k)) > 1e-12) return false;
    }
    return true;
}

}  // namespace

TEST(Fitting, SurfaceDegreeChangesKeepTheShape) {
    const ON_NurbsSurface cubic = Sheet(3, 2, 2, 3, 0.05, 11);
    // The same degrees: an identical duplicate.
    std::unique_ptr<ON_NurbsSurface> same(ChangeSurfaceDegree(&cubic, 3, 2));
    ASSERT_TRUE(same);
    EXPECT_TRUE(SameKnots(*same, cubic));
    EXPECT_EQ(GridDistance(*same, cubic), 0.0);
    // Raised: exact.
    std::unique_ptr<ON_NurbsSurface> raised(ChangeSurfaceDegree(&cubic, 5, 4));
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->Degree(0), 5);
    EXPECT_EQ(raised->Degree(1), 4);
    EXPECT_LE(GridDistance(*raised, cubic), 1e-12);
    // Lowered where the lower degrees hold the shape exactly (the raised form back, a quadratic by
    // linear sheet raised and lowered, one direction up while the other comes back down): within the
    // refit's tolerance 0.02. Genuine reductions keep the corners, which clamped fits interpolate.
    const ON_NurbsSurface low = Sheet(2, 1, 3, 2, 0.05, 13);
    std::unique_ptr<ON_NurbsSurface> low_raised(ChangeSurfaceDegree(&low, 4, 3));
    ASSERT_TRUE(low_raised);
    ASSERT_LE(GridDistance(*low_raised, low), 1e-12);
    const ON_NurbsSurface quintic = Sheet(5, 5, 1, 2, 0.05, 12);
    struct Case {
        const ON_NurbsSurface* from;
        const ON_NurbsSurface* shape;
        int du, dv;
        double tolerance;
    };
    for (const Case& c : {Case{raised.get(), &cubic, 3, 2, 0.02}, Case{low_raised.get(), &low, 2, 1, 0.02},
                          Case{raised.get(), &cubic, 6, 2, 0.02}, Case{&quintic, nullptr, 3, 3, 0.0},
                          Case{&cubic, nullptr, 4, 1, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.du << "," << c.dv);
        std::unique_ptr<ON_NurbsSurface> changed(ChangeSurfaceDegree(c.from, c.du, c.dv));
        ASSERT_TRUE(changed);
        EXPECT_TRUE(changed->IsValid());
        EXPECT_EQ(changed->Degree(0), c.du);
        EXPECT_EQ(changed->Degree(1), c.dv);
        if (c.shape) EXPECT_LE(GridDistance(*changed, *c.shape), c.tolerance);
        for (const double x : {0.0, 1.0})
            for (const double y : {0.0, 1.0}) {
                const ON_3dPoint a =
                    changed->PointAt(changed->Domain(0).ParameterAt(x), changed->Domain(1).ParameterAt(y));
                const ON_3dPoint b =
                    c.from->PointAt(c.from->Domain(0).ParameterAt(x), c.from->Domain(1).ParameterAt(y));
                EXPECT_LE(a.DistanceTo(b), 1e-9);
            }
    }
    // Refused: null, degrees out of range, an invalid surface, a surface whose knots are all equal.
    EXPECT_EQ(ChangeSurfaceDegree(nullptr, 3, 3), nullptr);
    for (auto [du, dv] : {std::pair{0, 3}, {3, 0}, {-1, 2}, {33, 3}, {3, 33}})
        EXPECT_EQ(ChangeSurfaceDegree(&cubic, du, dv), nullptr);
    const ON_NurbsSurface empty;
    EXPECT_EQ(ChangeSurfaceDegree(&empty, 3, 3), nullptr);
    EXPECT_EQ(ChangeSurfaceDegree(&empty, 2, 2), nullptr);
    ON_NurbsSurface collapsed = cubic;
    for (int k = 0; k < collapsed.KnotCount(0); ++k) (void)collapsed.SetKnot(0, k, 0.5);
    EXPECT_EQ(ChangeSurfaceDegree(&collapsed, 2, 2), nullptr);
    EXPECT_EQ(ChangeSurfaceDegree(&collapsed, 3, 2), nullptr);
}

TEST(Fitting, SurfaceSmoothingFairsOnTheSameKnots) {
    const ON_NurbsSurface smooth = Sheet(3, 3, 4, 4, 0.0, 21);
    const ON_NurbsSurface noisy = Sheet(3, 3, 4, 4, 0.08, 21);
    const double noise = GridDistance(noisy, smooth);
    ASSERT_GT(noise, 0.01);
    // Weight 0 still refits, and on its own knots reproduces the surface.
    std::unique_ptr<ON_NurbsSurface> refit(SmoothSurface(&noisy, false, 0.0));
    ASSERT_TRUE(refit);
    EXPECT_TRUE(SameKnots(*refit, noisy));
    EXPECT_LE(GridDistance(*refit, noisy), 1e-9);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        double last = BendingEnergy(noisy), moved = 0.0;
        for (const double w : {0.05, 0.2, 1.0}) {
            SCOPED_TRACE(w);
            std::unique_ptr<ON_NurbsSurface> faired(SmoothSurface(&noisy, keep, w));
            ASSERT_TRUE(faired);
            EXPECT_TRUE(SameKnots(*faired, noisy));
            // Fairer and farther from the input with every larger weight; a light weight stays within
            // the wobble's reach of the input.
            const double energy = BendingEnergy(*faired), distance = GridDistance(*faired, noisy);
            EXPECT_LT(energy, last);
            EXPECT_GT(distance, moved);
            last = energy;
            moved = distance;
            if (w < 0.1) EXPECT_LE(distance, 2.0 * noise);
            if (keep) {
                for (int i = 0; i < noisy.CVCount(0); ++i)
                    for (int j = 0; j < noisy.CVCount(1); ++j) {
                        if (i != 0 && j != 0 && i + 1 != noisy.CVCount(0) && j + 1 != noisy.CVCount(1)) continue;
                        ON_3dPoint a, b;
                        ASSERT_TRUE(faired->GetCV(i, j, a));
                        ASSERT_TRUE(noisy.GetCV(i, j, b));
                        EXPECT_LE(a.DistanceTo(b), 1e-9) << i << "," << j;
                    }
            }
        }
    }
    // A rational surface keeps its form and, at weight 0, its shape.
    const ON_NurbsSurface rational = Sheet(2, 3, 3, 2, 0.05, 22, true);
    std::unique_ptr<ON_NurbsSurface> kept(SmoothSurface(&rational, true, 0.0));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->IsRational());
    EXPECT_LE(GridDistance(*kept, rational), 1e-9);
    // Refused: null, weights outside [0, 1], an invalid surface, collapsed knots.
    EXPECT_EQ(SmoothSurface(nullptr, false, 0.5), nullptr);
    for (const double w : {-0.1, 1.5, std::nan(""), HUGE_VAL}) EXPECT_EQ(SmoothSurface(&noisy, false, w), nullptr);
    const ON_NurbsSurface empty;
    EXPECT_EQ(SmoothSurface(&empty, true, 0.5), nullptr);
    ON_NurbsSurface collapsed = noisy;
    for (int k = 0; k < collapsed.KnotCount(1); ++k) (void)collapsed.SetKnot(1, k, 2.0);
    EXPECT_EQ(SmoothSurface(&collapsed, false, 0.5), nullptr);
}
