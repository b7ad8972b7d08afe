// Tests of MaxDeviationBetweenCurves: offset copies, concentric arcs, overshoots and shorter curves.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/sampling.h"
#include "kernel/queries/curve_deviation.h"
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
    return MakeCurve3d(3, ClampedKnots(3, 6),
                       {{0, 0, z}, {1, 1, z}, {2, -1, z}, {3, 1.5, z}, {4, 0, z}, {5, -1, z}, {6, 1, z}, {7, 2, z},
                        {8, 0, z}});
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
    EXPECT_EQ(MaxDeviationBetweenCurves3d(*A, *A, KAM_Array<double>(), sa.p, KAM_ObjectArray<KAM_Point3d>(), sa.P,
                                          &pa, &pb, &a, &b),
              U);
    // A seed outside the domain: no answer.
    KAM_Interval wa, wb;
    EXPECT_EQ(RefineDeviationPointsBetweenCurves3d(*A, *A, 99.0, 1.0, wa, wb, &pa, &pb, &a, &b), U);
}
