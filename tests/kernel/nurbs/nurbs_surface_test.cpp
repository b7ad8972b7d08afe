// Tests of KAM_NurbsSurface evaluation against finite differences and exact cylinders; net edits.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"

#include "core/array.h"
#include "kernel/base/bspline_rules.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

const double U = KAM_UNSET_VALUE;

using kam_bspline::PartialIndex;
KAM_Point3d At(const double* values, int a, int b) {
    const double* p = values + 3 * PartialIndex(a, b);
    return {p[0], p[1], p[2]};
}

// Quarter of the unit cylinder x^2 + y^2 = 1, height 2: exact rational arc in u, a line in v.
KAM_NurbsSurface QuarterCylinder() {
    KAM_NurbsSurface s(2, 1, 3, 2, true);
    const double ku[] = {0, 0, 1, 1}, kv[] = {0, 1};
    EXPECT_TRUE(s.Knots(0).SetKnots(ku, 4));
    EXPECT_TRUE(s.Knots(1).SetKnots(kv, 2));
    const KAM_Point3d arc[3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const double w[3] = {1, std::sqrt(0.5), 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            EXPECT_TRUE(s.SetCV(i, j, arc[i] + KAM_Point3d(0, 0, 2.0 * j)));
            EXPECT_TRUE(s.SetWeight(i, j, w[i]));
        }
    EXPECT_TRUE(s.IsValid());
    return s;
}

// Each partial of order t + 1 against central differences of the partials of order t.
void ExpectPartialsMatchDifferences(const KAM_NurbsSurface& s, double u, double v, double tol) {
    constexpr int n = 4;
    const double h = 1e-5;
    double base[3 * 15], plus[3 * 15], minus[3 * 15];
    ASSERT_TRUE(s.Evaluate(u, v, base, n, 0, 0));
    for (int dir = 0; dir < 2; ++dir) {
        const double du = dir == 0 ? h : 0, dv = dir == 1 ? h : 0;
        ASSERT_TRUE(s.Evaluate(u + du, v + dv, plus, n - 1, 0, 0));
        ASSERT_TRUE(s.Evaluate(u - du, v - dv, minus, n - 1, 0, 0));
        for (int t = 0; t < n; ++t)
            for (int b = 0; b <= t; ++b) {
                const int a = t - b;
                const KAM_Point3d fd = (At(plus, a, b) - At(minus, a, b)) * (0.5 / h);
                const KAM_Point3d exact = dir == 0 ? At(base, a + 1, b) : At(base, a, b + 1);
                EXPECT_NEAR3D(fd, exact, tol * (1 + std::sqrt(exact.SquaredLength())))
                    << "direction " << dir << ", partial (" << a << ", " << b << ") at " << u << ", " << v;
            }
    }
}

TEST(NurbsSurfaceEvaluate, PartialsToOrderFourMatchFiniteDifferences) {
    const std::vector<double> ku = {0, 0, 0, 1, 2.5, 3, 3, 3}, kv = {-1, -1, 0.5, 2, 2};
    for (bool rational : {false, true}) {
        const KAM_NurbsSurface s = SmoothSurface(3, 2, ku, kv, rational);
        for (double u : {0.3, 1.7, 2.8})
            for (double v : {-0.6, 0.9, 1.8}) ExpectPartialsMatchDifferences(s, u, v, 1e-5);
    }
}

TEST(NurbsSurfaceEvaluate, RationalCylinderPatchIsExact) {
    const KAM_NurbsSurface s = QuarterCylinder();
    for (double u : {0.0, 0.13, 0.5, 0.77, 1.0})
        for (double v : {0.0, 0.4, 1.0}) {
            const KAM_Point3d p = s.PointAt(u, v, 0, 0);
            EXPECT_NEAR(p.x * p.x + p.y * p.y, 1.0, 1e-15);
            EXPECT_NEAR(p.z, 2 * v, 1e-15);
            // The normal is radial: Su runs counter-clockwise and Sv up, so it points out.
            const KAM_Point3d n = s.NormalAt(u, v, 0, 0);
            EXPECT_NEAR3D(n, KAM_Point3d(p.x, p.y, 0), 1e-14);
            // Principal curvatures 0 along the rulings and 1 around the circle.
            KAM_SurfaceDerivatives d = s.DerivativesAt(u, v, 2, 0, 0);
            ASSERT_EQ(d.order, 2);
            double k1 = 0, k2 = 0;
            ASSERT_TRUE(d.PrincipalCurvatures(k1, k2));
            EXPECT_NEAR(std::fabs(k1) + std::fabs(k2), 1.0, 1e-12);
            EXPECT_NEAR(k1 * k2, 0.0, 1e-12);
        }
    ExpectPartialsMatchDifferences(s, 0.35, 0.6, 1e-5);
}

using Complex = std::complex<long double>;

// d^n/dt^n of (p2 t^2 + p1 t + p0) / (w2 t^2 + w1 t + w0) for n >= 1, where the denominator has
// no real root: the quotient is a constant plus A / (t - r) + conj(A) / (t - conj(r)), whose
// derivatives are closed forms. Long double throughout.
long double QuadraticQuotientDerivative(const long double p[3], const long double w[3], long double t, int n) {
    const long double c = p[2] / w[2];
    const long double r1 = p[1] - c * w[1], r0 = p[0] - c * w[0];
    const Complex root((-w[1]) / (2 * w[2]), std::sqrt(4 * w[2] * w[0] - w[1] * w[1]) / (2 * w[2]));
    const Complex a = (r1 * root + r0) / (w[2] * (root - std::conj(root)));
    Complex term = a;
    const Complex inverse = 1.0L / (t - root);
    for (int k = 1; k <= n + 1; ++k) term *= inverse;
    for (int k = 1; k <= n; ++k) term *= -static_cast<long double>(k);
    return 2 * term.real();
}

// The quarter of the unit circle from (1, 0) to (0, 1) on [0, 1]: points (1, 0), (1, 1), (0, 1),
// weights 1, sqrt(1/2), 1. x = ((1-t)^2 + 2 w t (1-t)) / W and y = (2 w t (1-t) + t^2) / W with
// W = (1-t)^2 + 2 w t (1-t) + t^2.
struct QuarterCircleDerivative {
    long double x, y;
};
QuarterCircleDerivative ExactQuarterCircle(long double t, int n) {
    const long double h = std::sqrt(0.5L);
    const long double w[3] = {1, 2 * h - 2, 2 - 2 * h};
    const long double px[3] = {1, 2 * h - 2, 1 - 2 * h};
    const long double py[3] = {0, 2 * h, 1 - 2 * h};
    return {QuadraticQuotientDerivative(px, w, t, n), QuadraticQuotientDerivative(py, w, t, n)};
}

KAM_NurbsCurveBase QuarterCircleCurve() {
    KAM_NurbsCurveBase c(2, 2, 3, true);
    const double knots[] = {0, 0, 1, 1};
    EXPECT_TRUE(c.Knots().SetKnots(knots, 4));
    const double points[3][2] = {{1, 0}, {1, 1}, {0, 1}};
    const double weights[3] = {1, std::sqrt(0.5), 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.SetCV(i, points[i]));
        EXPECT_TRUE(c.SetWeight(i, weights[i]));
    }
    EXPECT_TRUE(c.IsValid());
    return c;
}

// Every order up to 33 of the cylinder's arc, past the end of the binomial table, agrees with the
// same arc as a curve and with the closed form. Tolerance: 1e-13 relative to the size of the derivative
// vector (orders near 33 grow like 33! / |t - r|^34 and the recurrence loses a few digits).
TEST(NurbsSurfaceEvaluate, RationalArcDerivativesPastTheBinomialTableAgreeWithTheCurve) {
    constexpr int kOrder = 33;
    constexpr double kRelative = 1e-13;
    KAM_NurbsCurveBase curve = QuarterCircleCurve();
    const KAM_NurbsSurface surface = QuarterCylinder();
    std::vector<double> c(2 * (kOrder + 1)), s(3 * kam_bspline::PartialCount(kOrder));
    for (double t : {0.0, 0.3, 0.5, 0.85, 1.0}) {
        ASSERT_TRUE(curve.Evaluate(t, c.data(), kOrder, 0)) << t;
        ASSERT_TRUE(surface.Evaluate(t, 0.4, s.data(), kOrder, 0, 0)) << t;
        for (int n = 1; n <= kOrder; ++n) {
            const QuarterCircleDerivative e = ExactQuarterCircle(t, n);
            const double scale = std::hypot(double(e.x), double(e.y));
            const double* onCurve = &c[2 * n];
            const double* onSurface = &s[3 * kam_bspline::PartialIndex(n, 0)];
            EXPECT_NEAR(onCurve[0], double(e.x), kRelative * scale) << "t " << t << " order " << n;
            EXPECT_NEAR(onCurve[1], double(e.y), kRelative * scale) << "t " << t << " order " << n;
            EXPECT_NEAR(onSurface[0], onCurve[0], kRelative * scale) << "t " << t << " order " << n;
            EXPECT_NEAR(onSurface[1], onCurve[1], kRelative * scale) << "t " << t << " order " << n;
            // The rulings are straight and the arc is flat: no height change, no mixed partials.
            EXPECT_NEAR(onSurface[2], 0.0, kRelative * scale) << "t " << t << " order " << n;
            const double* mixed = &s[3 * kam_bspline::PartialIndex(n - 1, 1)];
            EXPECT_NEAR(std::hypot(mixed[0], mixed[1]), 0.0, kRelative * scale) << "t " << t << " order " << n;
        }
    }
    // The value at t = 0.3 to the last digit (from the series in 60-digit arithmetic).
    ASSERT_TRUE(curve.Evaluate(0.3, c.data(), kOrder, 0));
    ASSERT_TRUE(surface.Evaluate(0.3, 0.4, s.data(), kOrder, 0, 0));
    EXPECT_NEAR(c[2 * 32], -6.465392292215476280e31, 1e-14 * 6.5e31);
    EXPECT_NEAR(c[2 * 33], -2.1907896671646865096e34, 1e-14 * 2.2e34);
    EXPECT_NEAR(s[3 * kam_bspline::PartialIndex(33, 0)], -2.1907896671646865096e34, 1e-14 * 2.2e34);
    // The batch evaluation of the same surface takes the same rule.
    KAM_Array<double> us, vs, batch;
    us.Append(0.3);
    vs.Append(0.4);
    KAM_Surface_ptr shared;
    shared = new KAM_NurbsSurface(surface);
    EvaluateSurfaceDerivatives(shared, us, vs, kOrder, batch);
    ASSERT_EQ(batch.GetCount(), 3 * kam_bspline::PartialCount(kOrder));
    for (int n = 32; n <= kOrder; ++n)
        for (int x = 0; x < 2; ++x) {
            const double single = s[3 * kam_bspline::PartialIndex(n, 0) + x];
            const double scale = std::hypot(c[2 * n], c[2 * n + 1]);
            EXPECT_NEAR(batch[3 * kam_bspline::PartialIndex(n, 0) + x], single, kRelative * scale) << "order " << n;
        }
}

TEST(NurbsSurfaceEvaluate, SidesAtFullMultiplicityKnotsGiveOneSidedLimits) {
    // u: two quadratic pieces on [0, 1] and [1, 3]; v: two linear pieces meeting at 1.
    KAM_NurbsSurface s(2, 1, 5, 3, false);
    const double ku[] = {0, 0, 1, 1, 3, 3}, kv[] = {0, 1, 2};
    ASSERT_TRUE(s.Knots(0).SetKnots(ku, 6));
    ASSERT_TRUE(s.Knots(1).SetKnots(kv, 3));
    const KAM_Point3d pu[5] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {2, 3, 0}, {2, 4, 4}};
    const KAM_Point3d pv[3] = {{0, 0, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) ASSERT_TRUE(s.SetCV(i, j, pu[i] + pv[j]));

    // Bezier end derivatives of the neighbouring pieces.
    const KAM_Point3d suBelow = 2.0 * (pu[2] - pu[1]) * (1.0 / 1.0);
    const KAM_Point3d suAbove = 2.0 * (pu[3] - pu[2]) * (1.0 / 2.0);
    const KAM_Point3d svBelow = pv[1] - pv[0], svAbove = pv[2] - pv[1];
    double e[18];
    struct Case {
        int sideU, sideV;
        KAM_Point3d su, sv;
    };
    for (const Case& c : {Case{0, 0, suBelow, svBelow}, Case{1, 0, suAbove, svBelow}, Case{0, 1, suBelow, svAbove},
                          Case{1, 1, suAbove, svAbove}}) {
        ASSERT_TRUE(s.Evaluate(1, 1, e, 2, c.sideU, c.sideV));
        EXPECT_NEAR3D(At(e, 0, 0), pu[2] + pv[1], 1e-15);
        EXPECT_NEAR3D(At(e, 1, 0), c.su, 1e-14) << c.sideU << c.sideV;
        EXPECT_NEAR3D(At(e, 0, 1), c.sv, 1e-14) << c.sideU << c.sideV;
        // And against one-sided differences from the side asked for, with a step beyond the snap.
        const double h = 1e-5, gu = c.sideU == 1 ? h : -h, gv = c.sideV == 1 ? h : -h;
        const KAM_Point3d p = s.PointAt(1, 1, c.sideU, c.sideV);
        EXPECT_NEAR3D((s.PointAt(1 + gu, 1, 0, 0) - p) * (1 / gu), c.su, 1e-4);
        EXPECT_NEAR3D((s.PointAt(1, 1 + gv, 0, 0) - p) * (1 / gv), c.sv, 1e-4);
    }
}

TEST(NurbsSurfaceEvaluate, SnapsWithinTheTolerance) {
    const KAM_NurbsSurface s = SmoothSurface(3, 2, {0, 0, 0, 1, 2.5, 3, 3, 3}, {-1, -1, 0.5, 2, 2}, false);
    const double t = s.Tolerance(0);
    double exact[9], near[9];
    struct Case {
        double u, snappedU;
    };
    // Within the tolerance of a domain end (also outside it) or of an interior knot: evaluated there.
    for (const Case& c : {Case{-0.5 * t, 0}, Case{3 + 0.5 * t, 3}, Case{1 + 0.5 * t, 1}, Case{2.5 - 0.5 * t, 2.5}}) {
        ASSERT_TRUE(s.Evaluate(c.snappedU, 0.5, exact, 1, 1, 0));
        ASSERT_TRUE(s.Evaluate(c.u, 0.5, near, 1, 1, 0)) << c.u;
        for (int k = 0; k < 9; ++k) EXPECT_EQ(near[k], exact[k]) << c.u;
    }
    EXPECT_FALSE(s.Evaluate(-3 * t, 0.5, near, 0, 0, 0));
    EXPECT_FALSE(s.Evaluate(0.5, 2 + 3 * t, near, 0, 0, 0));
}

// The bicubic point path decides the window, the domain ends and the spans from data kept per edit;
// order 3 takes the general path, whose Snap tests each parameter as it comes and whose point is
// the same sums. Both must agree in every bit and in success, in particular a few ulps either side
// of where a window test or a knot snap changes its answer, with either side, for counts up to and
// past the ones searched in pairs, u and v of different counts, runs of knots, unclamped ends, a
// tolerance of 0 and tolerances below the knots' spacing.
TEST(NurbsSurfaceEvaluate, BicubicPointSnapsAsTheGeneralPath) {
    struct Case {
        int cu, cv;
        bool clamped;
        int maxRun;
        double offset, tolerance;  // negative: the default tolerance
    };
    const Case cases[] = {{4, 4, true, 1, 0, -1},      {4, 9, true, 2, 0, -1},     {5, 12, false, 2, 0, -1},
                          {12, 12, true, 3, 0, 0},     {13, 7, true, 1, -2, 1e-3}, {28, 6, true, 2, 0, -1},
                          {29, 5, false, 3, 0, 1e-3},  {40, 40, true, 2, 0, -1},   {9, 10, true, 2, 1000, 0x1p-52},
                          {11, 8, false, 1, 1e6, 1e-9}};
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> step(0.3, 1.7), unit(0, 1);
    std::uniform_int_distribution<int> coin(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counts " << c.cu << " " << c.cv << " offset " << c.offset);
        KAM_NurbsSurface s(3, 3, c.cu, c.cv, false);
        for (int d = 0; d < 2; ++d) {
            const int count = d == 0 ? c.cu : c.cv;
            std::vector<double> k;
            double value = c.offset;
            for (int i = 0; i < 3; ++i) k.push_back(c.clamped ? value : (value += step(rng)));
            while (int(k.size()) < count - 1) {
                value += step(rng);
                const int run = 1 + int(rng() % unsigned(c.maxRun));
                for (int i = 0; i < run && int(k.size()) < count - 1; ++i) k.push_back(value);
            }
            value += step(rng);
            for (int i = 0; i < 3; ++i) k.push_back(c.clamped ? value : (value += step(rng)));
            ASSERT_TRUE(s.Knots(d).SetKnots(k.data(), int(k.size())));
            if (c.tolerance >= 0) s.SetTolerance(d, c.tolerance);
        }
        for (int i = 0; i < c.cu; ++i)
            for (int j = 0; j < c.cv; ++j)
                ASSERT_TRUE(s.SetCV(i, j, KAM_Point3d(unit(rng) * 6 - 3, unit(rng) * 6 - 3, unit(rng) * 6 - 3)));
        // Every knot of the domain, and it moved by the tolerance either way, each a few ulps about.
        std::vector<double> probes[2];
        for (int d = 0; d < 2; ++d) {
            const KAM_KnotVector& k = static_cast<const KAM_NurbsSurface&>(s).Knots(d);
            const double t = s.Tolerance(d);
            for (int i = 2; i < k.KnotCount() - 2; ++i)
                for (double centre : {k.Knots()[i], k.Knots()[i] + t, k.Knots()[i] - t, k.Knots()[i] + 0.5 * t}) {
                    double x = centre;
                    for (int n = 0; n < 3; ++n) x = std::nextafter(x, -HUGE_VAL);
                    for (int n = 0; n < 7; ++n, x = std::nextafter(x, HUGE_VAL)) probes[d].push_back(x);
                }
        }
        const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
        std::uniform_real_distribution<double> ru(du.Min() - 0.01, du.Max() + 0.01),
            rv(dv.Min() - 0.01, dv.Max() + 0.01);
        std::vector<std::pair<double, double>> at;
        for (int i = 0; i < 2000; ++i) at.push_back({ru(rng), rv(rng)});
        for (double u : probes[0]) at.push_back({u, rv(rng)});
        for (double v : probes[1]) at.push_back({ru(rng), v});
        for (int i = 0; i < 2000; ++i)
            at.push_back({probes[0][rng() % probes[0].size()], probes[1][rng() % probes[1].size()]});
        for (const auto& [u, v] : at) {
            const int sideU = coin(rng), sideV = coin(rng);
            double point[3] = {-7, -7, -7}, general[10 * 3];
            const bool ok = s.Evaluate(u, v, point, 0, sideU, sideV);
            ASSERT_EQ(ok, s.Evaluate(u, v, general, 3, sideU, sideV)) << u << " " << v;
            if (!ok) continue;
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(std::memcmp(point + x, general + x, sizeof(double)), 0)
                    << "coordinate " << x << " at (" << u << ", " << v << ") sides " << sideU << sideV;
        }
    }
}

TEST(NurbsSurfaceEvaluate, DerivativesAboveTheDegreeVanish) {
    const KAM_NurbsSurface s = SmoothSurface(1, 2, {0, 1, 2}, {0, 0, 1, 1}, false);
    double e[3 * 21];
    ASSERT_TRUE(s.Evaluate(0.6, 0.3, e, 5, 0, 0));
    for (int a = 0; a <= 5; ++a)
        for (int b = 0; a + b <= 5; ++b)
            if (a > 1 || b > 2) {
                EXPECT_EQ(At(e, a, b), KAM_Point3d(0, 0, 0)) << a << ", " << b;
            }
    EXPECT_NE(At(e, 1, 2), KAM_Point3d(0, 0, 0));
}

TEST(NurbsSurfaceEvaluate, BadInputFailsAndChangesNothing) {
    const KAM_NurbsSurface good = SmoothSurface(3, 2, {0, 0, 0, 1, 2.5, 3, 3, 3}, {-1, -1, 0.5, 2, 2}, true);
    KAM_NurbsSurface s(good);
    double e[18];
    struct Case {
        double u, v;
        int n;
    };
    for (const Case& c : {Case{NAN, 0, 1}, Case{1, NAN, 1}, Case{U, 0, 1}, Case{1, U, 0}, Case{-1, 0, 0}, Case{4, 0, 0},
                          Case{1, 2.5, 2}, Case{1, 0, -1}}) {
        EXPECT_FALSE(s.Evaluate(c.u, c.v, e, c.n, 0, 0)) << c.u << ", " << c.v << ", " << c.n;
        EXPECT_TRUE(s.IsEqual(good, 0));
    }
    EXPECT_FALSE(s.Evaluate(1, 0, nullptr, 1, 0, 0));
    EXPECT_EQ(s.PointAt(4, 0, 0, 0), KAM_UNSET_POINT);
    EXPECT_EQ(s.DerivativesAt(4, 0, 2, 0, 0).order, -1);

    // An empty surface and one whose knots were never set do not evaluate.
    const KAM_NurbsSurface empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.Evaluate(0, 0, e, 0, 0, 0));
    const KAM_NurbsSurface noKnots(2, 2, 3, 3, false);
    EXPECT_FALSE(noKnots.IsValid());
    EXPECT_FALSE(noKnots.Evaluate(0, 0, e, 0, 0, 0));

    // A zero weight at the evaluated point: the rational point does not exist.
    KAM_NurbsSurface zero = QuarterCylinder();
    const int last = zero.Count(0) - 1;
    double* w = const_cast<double*>(zero.Net()) + (int64_t(last) * zero.Count(1) + 0) * 4 + 3;
    *w = 0;
    EXPECT_FALSE(zero.Evaluate(1, 0, e, 0, 0, 0));
    KAM_Point3d p;
    EXPECT_FALSE(zero.GetCV(last, 0, p));
    EXPECT_FALSE(zero.SetWeight(last, 0, 2.0));
    KAM_BoundingBox box;
    EXPECT_FALSE(zero.GetBoundingBox(box));
}

TEST(NurbsSurfaceNet, ControlPointAndWeightEditsCheckTheirInput) {
    const KAM_NurbsSurface good = SmoothSurface(2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, true);
    KAM_NurbsSurface s(good);
    // Out of range, not finite, bad weights: false and nothing changes.
    EXPECT_FALSE(s.SetCV(-1, 0, {1, 1, 1}));
    EXPECT_FALSE(s.SetCV(0, 3, {1, 1, 1}));
    EXPECT_FALSE(s.SetCV(1, 1, {double(NAN), 1, 1}));
    EXPECT_FALSE(s.SetCV(1, 1, {1, double(INFINITY), 1}));
    for (double w : {0.0, -1.0, double(NAN), double(INFINITY)}) EXPECT_FALSE(s.SetWeight(1, 1, w)) << w;
    EXPECT_FALSE(s.SetWeight(3, 0, 1.0));
    EXPECT_FALSE(s.SetDegreesAndCounts(2, 0, 3, 3));
    EXPECT_FALSE(s.SetDegreesAndCounts(3, 2, 3, 3));
    EXPECT_FALSE(s.SetDegreesAndCounts(33, 2, 40, 3));
    EXPECT_TRUE(s.IsEqual(good, 0));
    EXPECT_EQ(s.Degree(0), 2);

    // A new weight keeps the Euclidean point; the surface point moves toward it.
    KAM_Point3d before, after;
    ASSERT_TRUE(s.GetCV(1, 1, before));
    const KAM_Point3d centre = s.PointAt(0.5, 0.5, 0, 0);
    ASSERT_TRUE(s.SetWeight(1, 1, 5.0));
    ASSERT_TRUE(s.GetCV(1, 1, after));
    EXPECT_NEAR3D(after, before, 1e-15);
    EXPECT_EQ(s.Weight(1, 1), 5.0);
    EXPECT_LT((s.PointAt(0.5, 0.5, 0, 0) - before).SquaredLength(), (centre - before).SquaredLength());

    // Weights do not exist on a non-rational surface.
    KAM_NurbsSurface plain = SmoothSurface(2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, false);
    EXPECT_FALSE(plain.SetWeight(0, 0, 2.0));
    EXPECT_EQ(plain.Weight(0, 0), 1.0);
    EXPECT_EQ(plain.Weight(5, 0), U);
}

TEST(NurbsSurfaceNet, SetRationalRoundTrips) {
    const KAM_NurbsSurface plain = SmoothSurface(3, 2, {0, 0, 0, 1, 2.5, 3, 3, 3}, {-1, -1, 0.5, 2, 2}, false);
    KAM_NurbsSurface s(plain);
    ASSERT_TRUE(s.SetRational(true));
    EXPECT_EQ(s.Stride(), 4);
    EXPECT_TRUE(s.IsValid());
    for (int i = 0; i < s.Count(0); ++i)
        for (int j = 0; j < s.Count(1); ++j) EXPECT_EQ(s.Weight(i, j), 1.0);
    // All weights 1: the same surface as the plain net.
    double a[3 * 10], b[3 * 10];
    ASSERT_TRUE(s.Evaluate(1.3, 0.2, a, 3, 0, 0));
    ASSERT_TRUE(plain.Evaluate(1.3, 0.2, b, 3, 0, 0));
    for (int k = 0; k < 30; ++k) EXPECT_NEAR(a[k], b[k], 1e-13) << k;
    ASSERT_TRUE(s.SetRational(false));
    EXPECT_EQ(s.Stride(), 3);
    EXPECT_TRUE(s.IsEqual(plain, 0));

    // A point of weight 0 has no Euclidean form: refused, the net as it was.
    KAM_NurbsSurface zero = QuarterCylinder();
    const_cast<double*>(zero.Net())[3] = 0;
    const KAM_NurbsSurface held(zero);
    EXPECT_FALSE(zero.SetRational(false));
    EXPECT_TRUE(zero.IsRational());
    EXPECT_TRUE(zero.IsEqual(held, 0));
}

TEST(NurbsSurfaceNet, StorageGrowthFillsNewCells) {
    KAM_NurbsSurface s(1, 1, 2, 2, true);
    ASSERT_EQ(s.Capacity(), 16);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(s.Net()[k], (k + 1) % 4 == 0 ? 1.0 : U) << k;
    ASSERT_TRUE(s.SetDegreesAndCounts(1, 1, 2, 3));
    EXPECT_EQ(s.Capacity(), 24);
    EXPECT_EQ(s.Knots(1).Count(), 3);
    EXPECT_EQ(s.Net()[23], 1.0);
    EXPECT_EQ(s.Net()[20], U);
    EXPECT_FALSE(s.ReserveCache(3, 10));
    EXPECT_TRUE(s.ReserveCache(2, 10));
}

TEST(NurbsSurfaceNet, Tolerances) {
    KAM_NurbsSurface s;
    EXPECT_EQ(s.Tolerance(0), 1.1920928955078125e-07);
    struct Case {
        double in, stored;
    };
    for (const Case& c : {Case{-1, 1.1920928955078125e-07}, Case{1, 0.001}, Case{1e-20, 2.220446049250313e-16},
                          Case{0, 0}, Case{1e-5, 1e-5}}) {
        s.SetTolerance(1, c.in);
        EXPECT_EQ(s.Tolerance(1), c.stored) << c.in;
    }
    EXPECT_EQ(s.Tolerance(0), 1.1920928955078125e-07);
}

TEST(NurbsSurfaceGeometry, CopiesAreDeepAndTransformsMapPoints) {
    const KAM_NurbsSurface original = SmoothSurface(3, 2, {0, 0, 0, 1, 2.5, 3, 3, 3}, {-1, -1, 0.5, 2, 2}, true);
    KAM_NurbsSurface copy(original);
    ASSERT_TRUE(copy.IsEqual(original, 0));
    ASSERT_TRUE(copy.SetCV(0, 0, {9, 9, 9}));
    EXPECT_FALSE(copy.IsEqual(original, 0));
    KAM_Point3d p;
    ASSERT_TRUE(original.GetCV(0, 0, p));
    EXPECT_NE(p, KAM_Point3d(9, 9, 9));
    const KAM_Geometry_ptr dup = original.Duplicate();
    ASSERT_TRUE(dup);
    EXPECT_TRUE(dup->IsKindOf("KAM_Surface"));
    EXPECT_TRUE(static_cast<const KAM_NurbsSurface*>(dup.Get())->IsEqual(original, 0));

    // Affine map: the surface point maps like the net, for the rational net too.
    KAM_Xform m;
    const double rows[3][4] = {{0, -1, 0, 2}, {1, 0, 0.5, -1}, {0, 0, 2, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = rows[r][c];
    auto apply = [&](const KAM_Point3d& q) {
        return KAM_Point3d(rows[0][0] * q.x + rows[0][1] * q.y + rows[0][2] * q.z + rows[0][3],
                           rows[1][0] * q.x + rows[1][1] * q.y + rows[1][2] * q.z + rows[1][3],
                           rows[2][0] * q.x + rows[2][1] * q.y + rows[2][2] * q.z + rows[2][3]);
    };
    KAM_NurbsSurface moved(original);
    ASSERT_TRUE(moved.Transform(m));
    for (double u : {0.1, 2.0})
        for (double v : {-0.5, 1.5})
            EXPECT_NEAR3D(moved.PointAt(u, v, 0, 0), apply(original.PointAt(u, v, 0, 0)), 1e-13);

    // A non-rational net ignores the fourth row.
    KAM_NurbsSurface plain = SmoothSurface(2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, false);
    const KAM_Point3d before = plain.PointAt(0.3, 0.6, 0, 0);
    m.m[3][0] = 5;
    m.m[3][3] = 7;
    ASSERT_TRUE(plain.Transform(m));
    EXPECT_NEAR3D(plain.PointAt(0.3, 0.6, 0, 0), apply(before), 1e-13);
    EXPECT_FALSE(KAM_NurbsSurface().Transform(m));
}

TEST(NurbsSurfaceGeometry, BoundingBoxHoldsTheSurface) {
    const KAM_NurbsSurface s = SmoothSurface(3, 2, {0, 0, 0, 1, 2.5, 3, 3, 3}, {-1, -1, 0.5, 2, 2}, true);
    KAM_BoundingBox box;
    ASSERT_TRUE(s.GetBoundingBox(box));
    for (double u = 0; u <= 3; u += 0.25)
        for (double v = -1; v <= 2; v += 0.25) {
            const KAM_Point3d p = s.PointAt(u, v, 0, 0);
            EXPECT_TRUE(p.x >= box.m_min.x && p.x <= box.m_max.x && p.y >= box.m_min.y && p.y <= box.m_max.y &&
                        p.z >= box.m_min.z && p.z <= box.m_max.z);
        }
    EXPECT_FALSE(KAM_NurbsSurface().GetBoundingBox(box));
}

TEST(NurbsSurfaceGeometry, DomainsFollowTheKnots) {
    KAM_NurbsSurface s = SmoothSurface(3, 2, {0, 0, 0, 1, 2.5, 3, 3, 3}, {-1, -1, 0.5, 2, 2}, false);
    const KAM_Point3d p = s.PointAt(1.5, 0.5, 0, 0);
    EXPECT_EQ(s.Domain(0), KAM_Interval(0, 3));
    EXPECT_EQ(s.Domain(1), KAM_Interval(-1, 2));
    ASSERT_TRUE(s.SetDomain(0, KAM_Interval(10, 16)));
    EXPECT_EQ(s.Domain(0), KAM_Interval(10, 16));
    EXPECT_NEAR3D(s.PointAt(13, 0.5, 0, 0), p, 1e-14);
    EXPECT_FALSE(KAM_NurbsSurface().Domain(0).IsSet());
    EXPECT_TRUE(s.IsKindOf("KAM_NurbsSurface"));
    EXPECT_TRUE(s.IsKindOf("KAM_Geometry3d"));
    EXPECT_EQ(s.GetClassId(), 201);
}

}  // namespace
