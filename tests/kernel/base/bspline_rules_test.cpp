// Tests of the shared B-spline rules: the basis triangle and its derivative recurrence, against each
// other and against the surface's span kernels.
#include "kernel/base/bspline_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// The triangle for a compile-time degree equals the one for the runtime degree, and every degree's
// row is a partition of unity, on knots with repeats and very short spans.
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
        for (int i = 0; i < d - 1; ++i) k[i] = k[d - 1];  // clamped ends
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
