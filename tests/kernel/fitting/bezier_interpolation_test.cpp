// Tests of the Bezier interpolation through 2 to 6 equally spaced points.
#include "kernel/fitting/bezier_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

template <class P>
P DeCasteljau(std::vector<P> q, double t) {
    for (size_t level = 1; level < q.size(); ++level)
        for (size_t i = 0; i + level < q.size(); ++i) q[i] = (1.0 - t) * q[i] + t * q[i + 1];
    return q[0];
}

// The curve of the control points passes through every point at its equally spaced parameter.
TEST(BezierInterpolation, PassesThroughPointsAtEqualSpacing) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> coord(-4.0, 4.0);
    for (int k = 2; k <= 6; ++k) {
        SCOPED_TRACE(k);
        KAM_ArrayHolder<KAM_Point3d> q, out;
        KAM_ArrayHolder<KAM_Point2d> q2, out2;
        for (int i = 0; i < k; ++i) {
            q.Append({coord(rng), coord(rng), coord(rng)});
            q2.Append({coord(rng), coord(rng)});
            out2.Append({0.0, 0.0});
        }
        out.Append({5, 5, 5});
        ASSERT_TRUE(FitBezierThroughPoints(q, out));
        ASSERT_TRUE(BezierFromInterpolationPoints2d(q2, out2));
        std::vector<KAM_Point3d> cv(out->GetData(), out->GetData() + k);
        std::vector<KAM_Point2d> cv2(out2->GetData(), out2->GetData() + k);
        for (int i = 0; i < k; ++i) {
            const double t = double(i) / (k - 1);
            const KAM_Point3d p = DeCasteljau(cv, t);
            const KAM_Point2d p2 = DeCasteljau(cv2, t);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], q[i][c], 1e-12);
            for (int c = 0; c < 2; ++c) EXPECT_NEAR(p2[c], q2[i][c], 1e-12);
        }
    }
}

TEST(BezierInterpolation, UniformLineGivesItsOwnPoints) {
    KAM_ArrayHolder<KAM_Point3d> q, out;
    for (int i = 0; i < 4; ++i) q.Append({double(i), 0.0, 0.0});
    ASSERT_TRUE(FitBezierThroughPoints(q, out));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i].x, i, 1e-14);
        EXPECT_EQ(out[i].y, 0.0);
    }
}

TEST(BezierInterpolation, RefusesCountsOutsideTwoToSix) {
    for (const int k : {0, 1, 7}) {
        SCOPED_TRACE(k);
        KAM_ArrayHolder<KAM_Point3d> q, out;
        for (int i = 0; i < k; ++i) q.Append({double(i), 1.0, 2.0});
        out.Append({8, 8, 8});
        EXPECT_FALSE(FitBezierThroughPoints(q, out));
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_EQ(out[0].x, 8.0);
    }
    KAM_ArrayHolder<KAM_Point3d> q, out;
    for (int i = 0; i < 4; ++i) q.Append({double(i), 1.0, 2.0});
    for (int i = 0; i < 3; ++i) out.Append({0, 0, 0});
    EXPECT_FALSE(BezierFromInterpolationPoints(q, out));
}

}  // namespace
