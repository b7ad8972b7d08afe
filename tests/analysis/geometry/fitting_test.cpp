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
    // Fitted at arc-length parameters with fairing, the single span does not reproduce the cubic; it
    // stays closer to the samples than their chord does.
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
                const ON_3dPoint expected = P00 * ((1 - x) * (1 - y)) + P10 * (x * (1 - y)) + P11 * (x * y) + P01 * ((1 - x) * y);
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
