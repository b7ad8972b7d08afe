// Tests of the strip cross functions against finite differences of the virtual surface; creases, joins.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/strips/strip_cross_derivatives.h"
#include "tests/kernel/strips/frame_strip_fixture.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

std::vector<double> KnotsOfFunction(const KAM_Strip& strip) {
    const KAM_NurbsCurve2d_ptr f = strip.CrossFunction(1);
    std::vector<double> out;
    if (!f) return out;
    KAM_Array<double> k;
    f->Engine().Knots().GetKnots(k);
    return std::vector<double>(k.begin(), k.end());
}

// The virtual surface Sigma(r, s) = F(phi(r, s)) that the strip describes, rebuilt from its frame
// and its cached cross functions, for finite differences.
KAM_Point3d Sigma(const FrameStrip& strip, double r, double s, int side) {
    KAM_Point2d phi(0.0, s);
    const double factor[4] = {r, r * r / 2, r * r * r / 6, r * r * r * r / 24};
    for (int k = 1; k <= 4; ++k) phi += factor[k - 1] * strip.CrossFunction(k)->PointAt(s, side);
    return strip.FrameAt(s, side).At(phi.x, phi.y);
}

KAM_Point3d CrossCurveDifference(const TestPolynomial& f, double t, int order, double h) {
    auto g = [&](double a) { return f.At(a, t); };
    if (order == 1) return (1 / (2 * h)) * (g(h) - g(-h));
    return (1 / (h * h)) * (g(h) - 2 * g(0) + g(-h));
}

}  // namespace

// Without samples or breaks the cross curve is the frame's across iso-curve, and the virtual
// surface is the frame itself.
TEST(StripCrossDerivatives, WithoutSamplesTheCrossCurveIsTheFramesAcrossLine) {
    FrameStrip strip(CurvedFrame());
    for (double t : {0.0, 0.3, 0.77, 1.0}) {
        const KAM_CurveDerivatives c = strip.CrossDerivatives(t, 4, 1);
        ASSERT_EQ(c.order, 4);
        EXPECT_NEAR3D(c.point, strip.left.At(0, t), 1e-14);
        EXPECT_NEAR3D(c.d1, CrossCurveDifference(strip.left, t, 1, 1e-5), 1e-8);
        EXPECT_NEAR3D(c.d2, CrossCurveDifference(strip.left, t, 2, 1e-4), 1e-6);
        EXPECT_NEAR3D(c.d3, strip.left.PartialOnCurve(3, 0, t), 1e-12);
        EXPECT_NEAR3D(c.d4, strip.left.PartialOnCurve(4, 0, t), 1e-12);

        const KAM_SurfaceDerivatives s = strip.SurfaceDerivatives(t, 4, 1);
        const KAM_SurfaceDerivatives frame = strip.StripDerivativesAt(t, 4, 1);
        ASSERT_EQ(s.order, 4);
        for (int total = 1; total <= 4; ++total)
            for (int j = 0; j <= total; ++j)
                EXPECT_NEAR3D(*const_cast<KAM_SurfaceDerivatives&>(s).Partial(total - j, j),
                              *const_cast<KAM_SurfaceDerivatives&>(frame).Partial(total - j, j), 1e-12)
                    << t << " " << total - j << " " << j;
    }
    for (int k = 1; k <= 4; ++k) {
        const KAM_NurbsCurve2d_ptr f = strip.CrossFunction(k);
        ASSERT_TRUE(f);
        for (int i = 0; i < f->Count(); ++i) {
            KAM_Point2d p;
            ASSERT_TRUE(f->GetCV(i, p));
            EXPECT_EQ(p, k == 1 ? KAM_Point2d(1, 0) : KAM_Point2d(0, 0));
        }
    }
}

// The virtual surface's partials against finite differences of F(c(s) + r f1 + ...), with samples
// that make the cross functions vary along the strip.
TEST(StripCrossDerivatives, VirtualSurfaceMatchesFiniteDifferencesAndTheCrossRecords) {
    FrameStrip strip(CurvedFrame());
    const KAM_SurfaceDerivatives f0 = strip.StripDerivativesAt(0.0, 2, 1);
    strip.SetSample(KAM_CurveDerivatives(f0.point, f0.su + 0.4 * f0.sv, f0.suu + 0.3 * f0.sv), 0.0);
    const KAM_SurfaceDerivatives f5 = strip.StripDerivativesAt(0.5, 2, 1);
    strip.SetSample(KAM_CurveDerivatives(f5.point, 2.0 * f5.su - 0.5 * f5.sv, f5.suu), 0.5);
    ASSERT_EQ(strip.SampleCount(), 2);

    for (double t : {0.1, 0.25, 0.4, 0.65, 0.9}) {
        const KAM_SurfaceDerivatives s = strip.SurfaceDerivatives(t, 4, 1);
        ASSERT_EQ(s.order, 4);
        const double h = 1e-4;
        auto at = [&](double r, double u) { return Sigma(strip, r, u, 1); };
        // Inside a span the functions are linear, so differences across and along are exact up to
        // the frame's own truncation.
        const KAM_Point3d sr = (1 / (2 * h)) * (at(h, t) - at(-h, t));
        const KAM_Point3d ss = (1 / (2 * h)) * (at(0, t + h) - at(0, t - h));
        const KAM_Point3d srr = (1 / (h * h)) * (at(h, t) - 2 * at(0, t) + at(-h, t));
        const KAM_Point3d srs = (1 / (4 * h * h)) * (at(h, t + h) - at(h, t - h) - at(-h, t + h) + at(-h, t - h));
        const KAM_Point3d sss = (1 / (h * h)) * (at(0, t + h) - 2 * at(0, t) + at(0, t - h));
        EXPECT_NEAR3D(s.su, sr, 1e-7) << t;
        EXPECT_NEAR3D(s.sv, ss, 1e-7) << t;
        EXPECT_NEAR3D(s.suu, srr, 1e-5) << t;
        EXPECT_NEAR3D(s.suv, srs, 1e-5) << t;
        EXPECT_NEAR3D(s.svv, sss, 1e-5) << t;
        const double g = 1e-2;
        const KAM_Point3d srrs = (1 / (2 * g * g * g)) * (at(g, t + g) - 2 * at(0, t + g) + at(-g, t + g) -
                                                          at(g, t - g) + 2 * at(0, t - g) - at(-g, t - g));
        EXPECT_NEAR3D(s.suuv, srrs, 1e-3) << t;

        // Its across partials are the cross derivatives; its along partials the strip curve's.
        const KAM_CurveDerivatives c = strip.CrossDerivatives(t, 4, 1);
        const KAM_CurveDerivatives curve = strip.DerivativesAt(t, 4, 1);
        EXPECT_NEAR3D(s.su, c.d1, 1e-12);
        EXPECT_NEAR3D(s.suu, c.d2, 1e-12);
        EXPECT_NEAR3D(s.suuu, c.d3, 1e-12);
        EXPECT_NEAR3D(s.suuuu, c.d4, 1e-12);
        EXPECT_NEAR3D(s.sv, curve.d1, 1e-12);
        EXPECT_NEAR3D(s.svv, curve.d2, 1e-12);
        EXPECT_NEAR3D(s.svvv, curve.d3, 1e-12);
    }
}

TEST(StripCrossDerivatives, SamplesBecomeEntriesOfTheFunctionKnots) {
    const KAM_CurveDerivatives across(KAM_Point3d(), KAM_Point3d(0, 1, 0));
    struct Case {
        const char* name;
        bool breakAt03;
        std::vector<double> samples;
        std::vector<double> knots;
    } cases[] = {
        {"none", false, {}, {0, 1}},
        {"one inside", false, {0.5}, {0, 0.5, 0.5, 1}},
        {"near the start joins it", false, {0.00005}, {0, 1}},
        {"at the break joins it", true, {0.3}, {0, 0.3, 0.3, 1}},
        {"two around a break", true, {0.2, 0.6}, {0, 0.2, 0.2, 0.3, 0.3, 0.6, 0.6, 1}},
    };
    for (const Case& c : cases) {
        FrameStrip strip(CurvedFrame());
        if (c.breakAt03) strip.knots = Knots(3, {0, 0, 0, 0.3, 0.3, 0.3, 1, 1, 1});
        for (double t : c.samples) strip.SetSample(across, t);
        strip.BuildCrossFunctions();
        EXPECT_EQ(KnotsOfFunction(strip), c.knots) << c.name;
        ASSERT_TRUE(strip.CrossFunction(4)) << c.name;
        EXPECT_EQ(strip.CrossFunction(4)->Count(), int(c.knots.size())) << c.name;
    }
}

// A break where both one-sided frames agree is no break; one where they differ is.
TEST(StripCrossDerivatives, SmoothKnotsWithEqualFramesAreDropped) {
    FrameStrip strip(CurvedFrame());
    strip.knots = Knots(3, {0, 0, 0, 0.4, 1, 1, 1});
    strip.BuildCrossFunctions();
    EXPECT_EQ(KnotsOfFunction(strip), (std::vector<double>{0, 1}));
    strip.right.c[0][2][0] = 0.3;  // the second across derivative jumps above 0.4
    strip.breakAt = 0.4;
    strip.BuildCrossFunctions();
    EXPECT_EQ(KnotsOfFunction(strip), (std::vector<double>{0, 0.4, 0.4, 1}));
}

TEST(StripCrossDerivatives, SampleDirectionRules) {
    FrameStrip strip(CurvedFrame());
    const KAM_SurfaceDerivatives f = strip.StripDerivativesAt(0.0, 2, 1);
    // Pointing to the left: run backwards, D1 and D3 negated, D2 kept.
    const KAM_Point3d d2 = f.suu + 0.3 * f.sv;
    strip.SetSample(KAM_CurveDerivatives(f.point, -f.su, d2, KAM_Point3d(0, 0, 1)), 0.0);
    const KAM_CurveDerivatives c = strip.CrossDerivatives(0.0, 3, 1);
    EXPECT_NEAR3D(c.d1, f.su, 1e-12);
    EXPECT_NEAR3D(c.d2, d2, 1e-12);

    // Tangential within 0.1 degree: ignored, the frame's own direction is used.
    FrameStrip tangential(CurvedFrame());
    const KAM_Point3d t = tangential.DerivativeAt(0.0, 1);
    tangential.SetSample(KAM_CurveDerivatives(f.point, t + 1e-4 * f.su), 0.0);
    EXPECT_NEAR3D(tangential.CrossDerivatives(0.0, 1, 1).d1, f.su, 1e-12);
}

// The normaliser: at an interior sample the across component of f1 is 1 on an open strip's first
// span, and the direction is the sample's.
TEST(StripCrossDerivatives, InteriorSampleKeepsItsDirectionWithUnitAcrossComponent) {
    FrameStrip strip(CurvedFrame());
    const KAM_SurfaceDerivatives f = strip.StripDerivativesAt(0.5, 1, 1);
    const KAM_Point3d wanted = 3.0 * f.su + 1.0 * f.sv;
    strip.SetSample(KAM_CurveDerivatives(f.point, wanted), 0.5);
    for (int side : {0, 1}) {
        const KAM_CurveDerivatives c = strip.CrossDerivatives(0.5, 1, side);
        EXPECT_TRUE(AreParallel3d(c.d1, wanted, 1e-9)) << side;
        EXPECT_GT(DotProduct3d(c.d1, wanted), 0.0);
        EXPECT_NEAR(strip.CrossFunction(1)->PointAt(0.5, side).x, 1.0, 1e-12);
    }
}

// A crease of 10 degrees across the strip: both sides leave along the crease line with one speed.
TEST(StripCrossDerivatives, CreaseMakesBothSidesLeaveAlongTheCreaseLine) {
    TestPolynomial plane;
    plane.c[0][0][1] = 1.0;
    plane.c[1][1][0] = 1.0;
    FrameStrip strip(plane);
    const double slope = std::tan(10.0 * KAM_PI / 180.0);
    strip.right.c[2][0][1] = slope;
    strip.right.c[2][0][0] = -0.5 * slope;
    strip.breakAt = 0.5;
    strip.knots = Knots(1, {0, 0.5, 1});
    const KAM_CurveDerivatives below = strip.CrossDerivatives(0.5, 2, 0);
    const KAM_CurveDerivatives above = strip.CrossDerivatives(0.5, 2, 1);
    KAM_SurfaceDerivatives l = strip.StripDerivativesAt(0.5, 1, 0), r = strip.StripDerivativesAt(0.5, 1, 1);
    l.ComputeNormal();
    r.ComputeNormal();
    const KAM_Point3d crease = CrossProduct3d(l.normal, r.normal);
    EXPECT_TRUE(AreParallel3d(below.d1, crease, 1e-9));
    EXPECT_NEAR3D(below.d1, above.d1, 1e-12);
    EXPECT_NEAR(strip.CrossFunction(1)->PointAt(0.5, 0).x, 1.0, 1e-12);
    EXPECT_NEAR3D(above.d2, KAM_Point3d(), 1e-12);
}

// A break where only the higher across derivatives differ: the averaged join makes the cross curve
// the same from both sides, with a non-zero f2 there.
TEST(StripCrossDerivatives, AveragedJoinMatchesTheCrossCurvesOfBothSides) {
    FrameStrip strip(CurvedFrame());
    strip.right.c[0][2][0] = 0.3;
    strip.breakAt = 0.5;
    strip.knots = Knots(3, {0, 0, 0, 0.5, 1, 1, 1});
    const KAM_CurveDerivatives below = strip.CrossDerivatives(0.5, 2, 0);
    const KAM_CurveDerivatives above = strip.CrossDerivatives(0.5, 2, 1);
    EXPECT_NEAR3D(below.d1, above.d1, 1e-12);
    // Each side keeps its own normal curvature; the tangential parts are the averaged ones.
    KAM_SurfaceDerivatives frame = strip.StripDerivativesAt(0.5, 1, 0);
    frame.ComputeNormal();
    const KAM_Point3d& n = frame.normal;
    EXPECT_NEAR3D(below.d2 - DotProduct3d(below.d2, n) * n, above.d2 - DotProduct3d(above.d2, n) * n, 1e-12);
    EXPECT_GT(strip.CrossFunction(2)->PointAt(0.5, 0).SquaredLength(), 1e-4);
    EXPECT_GT(strip.CrossFunction(2)->PointAt(0.5, 1).SquaredLength(), 1e-4);
}

TEST(StripCrossDerivatives, OrdersAndBuildingOnDemand) {
    FrameStrip strip(CurvedFrame());
    const KAM_CurveDerivatives zero = strip.CrossDerivatives(0.3, 0, 1);
    EXPECT_EQ(zero.order, 0);
    EXPECT_FALSE(strip.CrossFunction(1));
    EXPECT_EQ(strip.SurfaceDerivatives(0.3, 0, 1).order, 0);
    EXPECT_FALSE(strip.CrossFunction(1));

    const KAM_CurveDerivatives six = strip.CrossDerivatives(0.3, 6, 1);
    const KAM_CurveDerivatives four = strip.CrossDerivatives(0.3, 4, 1);
    EXPECT_EQ(six.order, 4);
    EXPECT_EQ(six.d4, four.d4);
    EXPECT_TRUE(strip.CrossFunction(1));
    // Default order: the strip's.
    EXPECT_EQ(strip.CrossDerivatives(0.3, -1, 1).order, 4);

    FrameStrip invalid(CurvedFrame(), -1);
    EXPECT_EQ(invalid.CrossDerivatives(0.3, -1, 1).order, -1);
    EXPECT_EQ(invalid.SurfaceDerivatives(0.3, -1, 1).order, -1);
}

// Degenerate inputs answer without crashing: a curve collapsed to a point, an unset or empty
// domain, NaN parameters and samples.
TEST(StripCrossDerivatives, DegenerateInputsDoNotBreakTheBuild) {
    TestPolynomial pole;  // F(a, b) = (a, a b, a^2): the curve a = 0 is one point
    pole.c[0][1][0] = 1.0;
    pole.c[1][1][1] = 1.0;
    pole.c[2][2][0] = 1.0;
    FrameStrip collapsed(pole);
    for (double t : {0.0, 0.5, 1.0}) {
        // Leaves the point along the frame's across partial (the strip counts as closed).
        const KAM_CurveDerivatives c = collapsed.CrossDerivatives(t, 2, 1);
        const KAM_Point3d across(1, t, 0);
        EXPECT_TRUE(AreParallel3d(c.d1, across, 1e-9)) << t;
        EXPECT_GT(DotProduct3d(c.d1, across), 0.0) << t;
        EXPECT_TRUE(std::isfinite(c.d2.z)) << t;
    }

    FrameStrip empty(CurvedFrame());
    empty.domain = KAM_Interval(0.5, 0.5);
    EXPECT_NEAR3D(empty.CrossDerivatives(0.5, 1, 1).d1, empty.StripDerivativesAt(0.5, 1, 1).su, 1e-12);
    EXPECT_EQ(empty.SurfaceDerivatives(0.5, 2, 1).order, 2);
    FrameStrip unset(CurvedFrame());
    unset.domain = KAM_Interval();
    EXPECT_EQ(unset.CrossDerivatives(0.5, 2, 1).order, 2);

    FrameStrip nan(CurvedFrame());
    const double q = std::nan("");
    nan.SetSample(KAM_CurveDerivatives(KAM_Point3d(q, q, q), KAM_Point3d(q, 0, 0)), 0.5);
    const KAM_CurveDerivatives c = nan.CrossDerivatives(0.25, 2, 1);
    EXPECT_TRUE(std::isfinite(c.d1.x) && std::isfinite(c.d2.z));
    nan.CrossDerivatives(q, 4, 1);
    nan.SurfaceDerivatives(q, 4, 1);
}
