// Tests of KAM_CurveOnStrip against exact polynomial compositions, reversal, knots and shared maps.
#include "kernel/strips/curve_on_strip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/strips/cylinder_strip.h"
#include "tests/kernel/strips/power_polynomial.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::Dist;
using query_test::MakeCurve1d;
using query_test::MakeCurve3d;

using power_polynomial::Compose;
using power_polynomial::CubicBezier;
using power_polynomial::Derivative;
using power_polynomial::Poly;

const std::vector<KAM_Point3d> kCubic = {{0, 0, 0}, {1, 2, -1}, {3, -1, 2}, {4, 1, 0.5}};

KAM_Strip_ptr CylinderOver(const KAM_Curve3d_ptr& curve) {
    return KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(curve, KAM_Point3d(0.2, 0.1, 1.0)));
}

// A curve with a double knot at s = 1 (a C0 corner there) and a simple knot at s = 2, on [0, 3].
KAM_Curve3d_ptr KinkedQuadratic() {
    return MakeCurve3d(2, {0, 0, 1, 1, 2, 3, 3}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 2}, {4, 1, 1}, {5, 0, 0}});
}

TEST(CurveOnStrip, DerivativesMatchTheExactComposition) {
    const std::vector<Poly> base = CubicBezier(kCubic);
    struct Case {
        const char* name;
        double b0, b1, b2;
    };
    for (const Case& c :
         {Case{"identity", 0.0, 0.5, 1.0}, Case{"increasing", 0.1, 0.3, 0.9}, Case{"decreasing", 0.95, 0.6, 0.05}}) {
        SCOPED_TRACE(c.name);
        KAM_CurveOnStrip strip(MakeCurve1d(2, {0, 0, 1, 1}, {c.b0, c.b1, c.b2}),
                               CylinderOver(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic)));
        ASSERT_TRUE(strip.IsValid());
        const Poly map{c.b0, 2 * (c.b1 - c.b0), c.b0 - 2 * c.b1 + c.b2};
        for (double t : {0.0, 0.27, 0.5, 0.81, 1.0}) {
            double v[3 * 5];
            ASSERT_TRUE(strip.Evaluate(t, v, 4, 0));
            for (int k = 0; k <= 4; ++k)
                for (int axis = 0; axis < 3; ++axis) {
                    const double exact = Derivative(Compose(base[axis], map), k, t);
                    EXPECT_NEAR(v[3 * k + axis], exact, 1e-11 * (1.0 + std::fabs(exact)))
                        << "t = " << t << ", order " << k << ", axis " << axis;
                }
        }
    }
}

TEST(CurveOnStrip, RecordsAreTheUnderlyingStripsAtTheMappedParameter) {
    const KAM_Strip_ptr base = CylinderOver(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic));
    KAM_CurveOnStrip strip(MakeCurve1d(2, {0, 0, 2, 2}, {0.1, 0.3, 0.9}), base);
    for (double t : {0.0, 0.7, 2.0}) {
        const double s = strip.ParameterMap()->PointAt(t, 0);
        const double u = t / 2;
        EXPECT_NEAR(s, 0.1 * (1 - u) * (1 - u) + 0.6 * u * (1 - u) + 0.9 * u * u, 1e-15);
        EXPECT_TRUE(strip.StripDerivativesAt(t, 3, 0) == base->StripDerivativesAt(s, 3, 0));
        EXPECT_TRUE(strip.SurfaceDerivativesAt(t, 2, 1) == base->SurfaceDerivativesAt(s, 2, 1));
    }
    EXPECT_EQ(strip.StripDerivativesAt(0.5, -1, 0).order, -1);
}

TEST(CurveOnStrip, DecreasingMapReversesSidesKnotsAndDiscontinuities) {
    const KAM_Strip_ptr base = CylinderOver(KinkedQuadratic());
    // s = 3 - t on [0, 3].
    KAM_CurveOnStrip reversed(MakeCurve1d(1, {0, 3}, {3, 0}), base);
    ASSERT_TRUE(reversed.IsValid());
    for (double t : {0.4, 1.0, 2.0, 2.5}) {
        for (int side : {0, 1}) {
            double a[3 * 3], b[3 * 3];
            ASSERT_TRUE(reversed.Evaluate(t, a, 2, side));
            ASSERT_TRUE(base->Evaluate(3 - t, b, 2, side == 1 ? 0 : 1));
            for (int k = 0; k <= 2; ++k)
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_NEAR(a[3 * k + axis], (k == 1 ? -1.0 : 1.0) * b[3 * k + axis], 1e-12)
                        << "t = " << t << ", side " << side << ", order " << k;
        }
    }
    // Knots {0, 0, 1, 1, 2, 3, 3} in s become {0, 0, 1, 2, 2, 3, 3} in t: the double knot survives.
    const KAM_KnotVector knots = reversed.GetKnotVector();
    const std::vector<double> expected{0, 0, 1, 2, 2, 3, 3};
    ASSERT_EQ(knots.KnotCount(), int(expected.size()));
    for (int i = 0; i < knots.KnotCount(); ++i) EXPECT_NEAR(knots.Knot(i), expected[i], 1e-9) << "knot " << i;

    KAM_Array<double> breaks;
    ASSERT_TRUE(reversed.GetDiscontinuities(breaks, 1, true, false));
    ASSERT_EQ(breaks.GetCount(), 1);
    EXPECT_NEAR(breaks[0], 2.0, 1e-9);
}

TEST(CurveOnStrip, KnotsOfARestrictedImageKeepTheirMultiplicity) {
    const KAM_Strip_ptr base = CylinderOver(KinkedQuadratic());
    // s = 0.5 + t on [0, 2]: the image [0.5, 2.5] cuts both end spans.
    struct Case {
        const char* name;
        KAM_Curve1d_ptr inverse;
    };
    for (const Case& c :
         {Case{"closest-value search", KAM_Curve1d_ptr()}, Case{"inverse map", MakeCurve1d(1, {0.5, 2.5}, {0, 2})}}) {
        SCOPED_TRACE(c.name);
        KAM_CurveOnStrip strip(MakeCurve1d(1, {0, 2}, {0.5, 2.5}), c.inverse, base);
        const KAM_KnotVector knots = strip.GetKnotVector();
        const std::vector<double> expected{0, 0, 0.5, 0.5, 1.5, 2, 2};
        ASSERT_EQ(knots.KnotCount(), int(expected.size()));
        for (int i = 0; i < knots.KnotCount(); ++i) EXPECT_NEAR(knots.Knot(i), expected[i], 1e-9) << "knot " << i;
        EXPECT_NEAR(strip.CarryBack(2.0), 1.5, 1e-9);
    }
}

TEST(CurveOnStrip, CopiesShareTheMapAndEditsDropTheInverse) {
    const KAM_Strip_ptr base = CylinderOver(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic));
    KAM_CurveOnStrip_ptr strip = KAM_CurveOnStrip_ptr::Adopt(
        new KAM_CurveOnStrip(MakeCurve1d(1, {0, 1}, {0, 1}), MakeCurve1d(1, {0, 1}, {0, 1}), base));
    const KAM_CurveOnStrip_ptr copy(strip->Duplicate());
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->SetDomain(KAM_Interval(2, 4)));
    EXPECT_EQ(strip->Domain(), KAM_Interval(2, 4));
    EXPECT_TRUE(copy->InverseMap().IsEmpty());
    EXPECT_TRUE(strip->InverseMap());  // the inverse is the copy's own reference
    // The seam of a reparametrised strip does not move, and saying otherwise would be false.
    EXPECT_FALSE(strip->ChangeSeam(3.0, false, 0.1));
}

TEST(CurveOnStrip, BadMapsAndParametersFail) {
    const KAM_Strip_ptr base = CylinderOver(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double v[6];
    KAM_CurveOnStrip leaving(MakeCurve1d(1, {0, 1}, {0.5, 1.5}), base);
    EXPECT_FALSE(leaving.IsValid());
    EXPECT_FALSE(leaving.Evaluate(0.9, v, 1, 0));
    EXPECT_FALSE(leaving.Domain().IsSet());
    EXPECT_TRUE(leaving.GetKnotVector().KnotCount() == 0);
    KAM_CurveOnStrip noStrip(MakeCurve1d(1, {0, 1}, {0, 1}), KAM_Strip_ptr());
    EXPECT_FALSE(noStrip.IsValid());
    EXPECT_EQ(noStrip.StripDerivativesAt(0.5, 1, 0).order, -1);
    KAM_CurveOnStrip good(MakeCurve1d(1, {0, 1}, {0, 1}), base);
    EXPECT_FALSE(good.Evaluate(nan, v, 1, 0));
    EXPECT_FALSE(good.Evaluate(0.5, v, -1, 0));
}

}  // namespace

namespace {

TEST(CurveOnStrip, NurbsMapEditsSpeedMatchingAndExtension) {
    const KAM_Strip_ptr base = CylinderOver(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic));
    // A map with a kink at t = 1: slope 0.25 below, 0.75 above.
    KAM_CurveOnStrip strip(MakeCurve1d(1, {0, 1, 2}, {0, 0.25, 1}), MakeCurve1d(1, {0, 0.25, 1}, {0, 1, 2}), base);
    ASSERT_TRUE(strip.IsValid());
    const KAM_Point3d at = strip.PointAt(1.5, 0);
    KAM_Array<double> before, after;
    ASSERT_TRUE(strip.MatchSpeedAtKinks(&before, &after));
    EXPECT_TRUE(strip.InverseMap().IsEmpty());
    ASSERT_EQ(after.GetCount(), 3);
    const double kink = after[1];
    EXPECT_NEAR(strip.DerivativeAt(kink, 0).Length(), strip.DerivativeAt(kink, 1).Length(), 1e-12);
    // The same points: the map's image and its value at the kink stay.
    EXPECT_NEAR(strip.ParameterMap()->PointAt(kink, 0), 0.25, 1e-12);
    EXPECT_LE(Dist(strip.PointAt(strip.CarryBack(0.625), 0), at), 1e-9);

    // Extension grows the map, and the underlying strip with it.
    KAM_CurveOnStrip straight(MakeCurve1d(1, {0, 1}, {0, 1}), base);
    ASSERT_TRUE(straight.Extend(KAM_Interval(-0.5, 1.5)));
    EXPECT_EQ(straight.Domain(), KAM_Interval(-0.5, 1.5));
    EXPECT_EQ(base->Domain(), KAM_Interval(-0.5, 1.5));
    EXPECT_LE(Dist(straight.PointAt(1.4, 0), base->PointAt(1.4, 0)), 1e-12);
    EXPECT_FALSE(straight.Extend(KAM_Interval(0.0, 1.0)));  // must hold the domain
}

}  // namespace
