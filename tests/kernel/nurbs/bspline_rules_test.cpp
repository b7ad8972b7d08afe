// Tests of the shared B-spline rules: the basis triangle and its derivative recurrence, and the
// quotient rule as the rational curve and surface evaluators use it at high orders.
#include "kernel/nurbs/bspline_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "core/array.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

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

// The same arc swept along z by 2: u runs along the arc, v along the rulings.
KAM_NurbsSurface QuarterCircleExtruded() {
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

// Every order up to 33, past the end of the binomial table, agrees on the curve and on the
// surface and with the closed form. Tolerance: 1e-13 relative to the size of the derivative
// vector (orders near 33 grow like 33! / |t - r|^34 and the recurrence loses a few digits).
TEST(BsplineRules, RationalArcDerivativesPastTheBinomialTableAgreeOnCurveAndSurface) {
    constexpr int kOrder = 33;
    constexpr double kRelative = 1e-13;
    KAM_NurbsCurveBase curve = QuarterCircleCurve();
    const KAM_NurbsSurface surface = QuarterCircleExtruded();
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

// The triangle for a compile-time degree equals the one for the runtime degree, and every degree's
// row is a partition of unity; the derivative rows of the knot vector sum to zero.
TEST(BsplineRules, BasisTriangleRowsArePartitionsOfUnity) {
    std::mt19937 random(14);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 2000; ++trial) {
        const int d = 1 + trial % 9;
        // Knots with repeats and very short spans: each gap is 0, tiny or ordinary.
        std::vector<double> k(2 * d);
        double x = 0.0;
        for (double& knot : k) {
            const double pick = unit(random);
            x += pick < 0.2 ? 0.0 : pick < 0.3 ? 1e-9 * unit(random) : unit(random);
            knot = x;
        }
        const int s = d;  // span [k[d - 1], k[d]]
        if (!(k[s - 1] < k[s])) continue;
        const double t = k[s - 1] + (k[s] - k[s - 1]) * unit(random);
        const int w = d + 1;
        std::vector<double> fixed(w * w, -1.0), runtime(w * w, -1.0);
        kam_bspline::BasisTriangle<0>(k.data(), s, t, runtime.data(), d);
        switch (d) {
        case 1: kam_bspline::BasisTriangle<1>(k.data(), s, t, fixed.data(), d); break;
        case 2: kam_bspline::BasisTriangle<2>(k.data(), s, t, fixed.data(), d); break;
        case 3: kam_bspline::BasisTriangle<3>(k.data(), s, t, fixed.data(), d); break;
        case 4: kam_bspline::BasisTriangle<4>(k.data(), s, t, fixed.data(), d); break;
        case 5: kam_bspline::BasisTriangle<5>(k.data(), s, t, fixed.data(), d); break;
        default: fixed = runtime; break;
        }
        for (int j = 0; j <= d; ++j) {
            const double* row = runtime.data() + (d - j) * (w + 1);
            double sum = 0.0;
            for (int r = 0; r <= j; ++r) {
                ASSERT_EQ(row[r], fixed[(d - j) * (w + 1) + r]) << "degree " << d << " row " << j;
                EXPECT_GE(row[r], 0.0);
                sum += row[r];
            }
            ASSERT_NEAR(sum, 1.0, 1e-14) << "degree " << d << " row " << j << " t " << t;
        }
    }
}

// The surface's span kernels (degrees up to 5, both directions at once where the degrees agree)
// against the knot vectors' triangle and recurrence, contracted here with the net: random degrees,
// knots with repeats and short spans, polynomial and rational, partials up to total order 4.
TEST(BsplineRules, SurfaceSpanKernelsAgreeWithTheKnotVectorBasis) {
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto knotsOf = [&](int d, int count) {
        std::vector<double> k(d + count - 1);
        double x = 0.0;
        for (size_t i = 0; i < k.size(); ++i) {
            const double pick = unit(random);
            x += pick < 0.15 ? 0.0 : pick < 0.25 ? 1e-3 * unit(random) : 0.2 + unit(random);
            k[i] = x;
        }
        for (int i = 0; i < d - 1; ++i) k[i] = k[d - 1];              // clamped ends
        for (size_t i = count; i < k.size(); ++i) k[i] = k[count - 1];
        return k;
    };
    constexpr int kOrder = 4;
    int compared = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int du = 1 + trial % 5, dv = 1 + (trial / 5) % 5;
        const bool rational = trial % 3 == 0;
        const int cu = du + 1 + int(4 * unit(random)), cv = dv + 1 + int(4 * unit(random));
        const std::vector<double> ku = knotsOf(du, cu), kv = knotsOf(dv, cv);
        KAM_NurbsSurface s(du, dv, cu, cv, rational);
        // A repeat run may exceed the degree; such lists are refused and skipped.
        if (!s.Knots(0).SetKnots(ku.data(), int(ku.size())) || !s.Knots(1).SetKnots(kv.data(), int(kv.size())))
            continue;
        for (int i = 0; i < cu; ++i)
            for (int j = 0; j < cv; ++j) {
                ASSERT_TRUE(s.SetCV(i, j, KAM_Point3d(unit(random), unit(random), unit(random))));
                if (rational) {
                    ASSERT_TRUE(s.SetWeight(i, j, 0.5 + unit(random)));
                }
            }
        ASSERT_TRUE(s.IsValid());
        const KAM_Interval domU = s.Domain(0), domV = s.Domain(1);
        const double u = domU.t0 + (domU.t1 - domU.t0) * unit(random);
        const double v = domV.t0 + (domV.t1 - domV.t0) * unit(random);
        std::vector<double> out(3 * kam_bspline::PartialCount(kOrder));
        if (!s.Evaluate(u, v, out.data(), kOrder, 0, 0)) continue;  // snapped off a short span
        // The reference: basis tables of each direction, contracted with the homogeneous net.
        KAM_KnotVector knotsU = s.Knots(0), knotsV = s.Knots(1);
        std::vector<double> tu((du + 1) * (du + 1)), tv((dv + 1) * (dv + 1));
        int su = 0, sv = 0;
        double uu = u, vv = v;
        ASSERT_TRUE(knotsU.EvaluateBasis(uu, su, tu.data(), 0));
        ASSERT_TRUE(knotsV.EvaluateBasis(vv, sv, tv.data(), 0));
        ASSERT_TRUE(knotsU.EvaluateBasisDerivatives(std::min(du, kOrder), su, tu.data()));
        ASSERT_TRUE(knotsV.EvaluateBasisDerivatives(std::min(dv, kOrder), sv, tv.data()));
        std::vector<double> h(4 * kam_bspline::PartialCount(kOrder), 0.0);
        for (int total = 0; total <= kOrder; ++total)
            for (int b = 0; b <= total; ++b) {
                const int a = total - b;
                if (a > du || b > dv) continue;
                double* o = &h[4 * kam_bspline::PartialIndex(a, b)];
                for (int i = 0; i <= du; ++i)
                    for (int j = 0; j <= dv; ++j) {
                        KAM_Point3d p;
                        ASSERT_TRUE(s.GetCV(su - du + i, sv - dv + j, p));
                        const double wt = s.Weight(su - du + i, sv - dv + j);
                        const double f = tu[a * (du + 1) + i] * tv[b * (dv + 1) + j];
                        o[0] += f * wt * p.x;
                        o[1] += f * wt * p.y;
                        o[2] += f * wt * p.z;
                        o[3] += f * wt;
                    }
            }
        std::vector<double> expected(3 * kam_bspline::PartialCount(kOrder));
        if (rational) {
            ASSERT_TRUE(kam_bspline::QuotientRule(3, true, kOrder, h.data(), expected.data()));
        } else {
            for (int k = 0; k < kam_bspline::PartialCount(kOrder); ++k)
                for (int x = 0; x < 3; ++x) expected[3 * k + x] = h[4 * k + x];
        }
        double scale = 1.0;
        for (double e : expected) scale = std::max(scale, std::fabs(e));
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_NEAR(out[k], expected[k], 1e-11 * scale)
                << "trial " << trial << " degrees " << du << " " << dv << " slot " << k;
        ++compared;
    }
    EXPECT_GT(compared, 1500);  // the refused knot lists leave most trials
}

}  // namespace
