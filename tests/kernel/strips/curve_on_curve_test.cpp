// Tests of KAM_CurveOnCurve3d against exact polynomial compositions, reversal and shared members.
#include "kernel/strips/curve_on_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"
#include "tests/kernel/strips/power_polynomial.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::MakeCurve1d;
using query_test::MakeCurve3d;

using power_polynomial::Compose;
using power_polynomial::CubicBezier;
using power_polynomial::Derivative;
using power_polynomial::Poly;

// The power form of a quadratic Bezier function with values b0, b1, b2 on [0, 1].
Poly QuadraticBezier(double b0, double b1, double b2) { return {b0, 2 * (b1 - b0), b0 - 2 * b1 + b2}; }

const std::vector<KAM_Point3d> kCubic = {{0, 0, 0}, {1, 2, -1}, {3, -1, 2}, {4, 1, 0.5}};

TEST(CurveOnCurve, DerivativesMatchTheExactComposition) {
    const std::vector<Poly> base = CubicBezier(kCubic);
    struct Case {
        const char* name;
        double b0, b1, b2;
    };
    // The map's image stays inside the base curve's domain [0, 1].
    for (const Case& c :
         {Case{"increasing", 0.1, 0.3, 0.9}, Case{"decreasing", 0.95, 0.6, 0.05}, Case{"turning", 0.2, 0.9, 0.3}}) {
        SCOPED_TRACE(c.name);
        KAM_CurveOnCurve3d curve(MakeCurve1d(2, {0, 0, 1, 1}, {c.b0, c.b1, c.b2}),
                                 MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic));
        ASSERT_TRUE(curve.IsValid());
        const Poly map = QuadraticBezier(c.b0, c.b1, c.b2);
        std::vector<Poly> exact;
        for (const Poly& p : base) exact.push_back(Compose(p, map));
        for (double t : {0.0, 0.27, 0.5, 0.81, 1.0}) {
            double v[3 * 5];
            ASSERT_TRUE(curve.Evaluate(t, v, 4, 0));
            for (int k = 0; k <= 4; ++k) {
                const double scale = 1.0 + std::fabs(Derivative(exact[0], k, t));
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_NEAR(v[3 * k + axis], Derivative(exact[axis], k, t), 1e-11 * scale)
                        << "t = " << t << ", order " << k << ", axis " << axis;
            }
        }
    }
}

TEST(CurveOnCurve, HighOrdersLeaveTheStackAndStayExact) {
    // The map's fourth and higher derivatives vanish, the cubic's from order 4: every derivative of
    // order 7 and above of the composition is zero, the sixth is 6! times the top coefficient.
    const std::vector<Poly> base = CubicBezier(kCubic);
    KAM_CurveOnCurve3d curve(MakeCurve1d(2, {0, 0, 1, 1}, {0.1, 0.3, 0.9}), MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic));
    const int n = KAM_CurveOnCurve3d::kStackOrder + 3;
    std::vector<double> v(3 * (n + 1));
    ASSERT_TRUE(curve.Evaluate(0.4, v.data(), n, 0));
    const Poly exact = Compose(base[1], QuadraticBezier(0.1, 0.3, 0.9));
    for (int k = 0; k <= n; ++k) EXPECT_NEAR(v[3 * k + 1], Derivative(exact, k, 0.4), 1e-9) << "order " << k;
}

TEST(CurveOnCurve, DecreasingMapNegatesOddDerivativesAndFlipsTheSide) {
    // A base curve with a corner at s = 1: the two one-sided tangents differ there.
    KAM_Curve3d_ptr base = MakeCurve3d(2, {0, 0, 1, 1, 2, 2}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 2}, {4, 1, 1}});
    // s = 2 - t on [0, 2]: reversed run along the same points.
    KAM_CurveOnCurve3d reversed(MakeCurve1d(1, {0, 2}, {2, 0}), base);
    ASSERT_TRUE(reversed.IsValid());
    for (double t : {0.3, 1.0, 1.6}) {
        for (int side : {0, 1}) {
            double a[3 * 4], b[3 * 4];
            ASSERT_TRUE(reversed.Evaluate(t, a, 3, side));
            ASSERT_TRUE(base->Evaluate(2 - t, b, 3, side == 1 ? 0 : 1));
            for (int k = 0; k <= 3; ++k) {
                const double sign = k % 2 == 1 ? -1.0 : 1.0;
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_NEAR(a[3 * k + axis], sign * b[3 * k + axis], 1e-12)
                        << "t = " << t << ", side " << side << ", order " << k;
            }
        }
    }
    // At the corner, the limit from above along t is the base curve's limit from below along s.
    KAM_Point3d p, fromAbove, fromBelow;
    ASSERT_TRUE(reversed.Ev1Der(1.0, p, fromAbove, 1));
    ASSERT_TRUE(reversed.Ev1Der(1.0, p, fromBelow, 0));
    EXPECT_GT((fromAbove - fromBelow).SquaredLength(), 1.0);
}

TEST(CurveOnCurve, InvalidMembersAndMapsLeavingTheBaseDomain) {
    KAM_Curve3d_ptr base = MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic);
    const double margin = KAM_ZERO_TOLERANCE;  // times the base domain length 1
    struct Case {
        const char* name;
        KAM_Curve1d_ptr map;
        KAM_Curve3d_ptr curve;
        bool valid;
    };
    const Case cases[] = {
        {"no map", KAM_Curve1d_ptr(), base, false},
        {"no base curve", MakeCurve1d(1, {0, 1}, {0, 1}), KAM_Curve3d_ptr(), false},
        {"identity", MakeCurve1d(1, {0, 1}, {0, 1}), base, true},
        {"end just inside the margin", MakeCurve1d(1, {0, 1}, {0, 1 + 0.5 * margin}), base, true},
        {"end beyond the margin", MakeCurve1d(1, {0, 1}, {0, 1 + 4 * margin}), base, false},
        {"start below the domain", MakeCurve1d(1, {0, 1}, {-0.01, 1}), base, false},
        {"reversed image", MakeCurve1d(1, {0, 1}, {1, 0}), base, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveOnCurve3d curve(c.map, c.curve);
        EXPECT_EQ(curve.IsValid(), c.valid);
        double v[6];
        EXPECT_EQ(curve.Evaluate(0.5, v, 1, 0), c.valid);
        if (!c.map) {
            EXPECT_FALSE(curve.Domain().IsSet());
            EXPECT_FALSE(curve.SetDomain({0, 1}));
            EXPECT_FALSE(curve.Reverse());
        }
        if (!c.curve) {
            KAM_BoundingBox box;
            EXPECT_FALSE(curve.GetBoundingBox(box));
            EXPECT_FALSE(curve.Transform(KAM_Xform()));
        }
    }
    KAM_CurveOnCurve3d identity(MakeCurve1d(1, {0, 1}, {0, 1}), base);
    double v[3];
    EXPECT_FALSE(identity.Evaluate(0.5, v, -1, 0));
    EXPECT_FALSE(identity.Evaluate(0.5, nullptr, 1, 0));
}

TEST(CurveOnCurve, CopiesShareTheMapAndTheBaseCurve) {
    KAM_Curve3d_ptr base = MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, kCubic);
    KAM_CurveOnCurve3d_ptr a;
    a = new KAM_CurveOnCurve3d(MakeCurve1d(1, {0, 1}, {0.2, 0.8}), base);
    KAM_CurveOnCurve3d_ptr b(a->Duplicate());
    ASSERT_TRUE(b);
    EXPECT_EQ(a->ParameterMap().RawObject(), b->ParameterMap().RawObject());
    EXPECT_EQ(a->BaseCurve().RawObject(), base.RawObject());

    // Reversing one reverses the other: b now starts where a ended.
    const KAM_Point3d end = a->PointAtEnd();
    ASSERT_TRUE(a->Reverse());
    EXPECT_NEAR3D(b->PointAtStart(), end, 1e-12);

    // Trimming acts on the map; the points keep their place.
    const KAM_Interval d = b->Domain();
    const KAM_Point3d mid = b->PointAt(d.Mid(), 0);
    const KAM_Interval inner(d.ParameterAt(0.25), d.ParameterAt(0.75));
    ASSERT_TRUE(b->Trim(inner, 0.0));
    EXPECT_NEAR3D(a->PointAt(inner.Mid(), 0), mid, 1e-12);
    EXPECT_EQ(a->Domain(), inner);

    // Transform moves the shared base curve.
    KAM_Xform shift;
    shift.Rotation({0, 0, 0}, {0, 0, 1}, 0.0, 1.0, 2.0);
    const KAM_Point3d before = base->PointAt(0.3, 0);
    ASSERT_TRUE(a->Transform(shift));
    EXPECT_NEAR3D(base->PointAt(0.3, 0), before + KAM_Point3d(0, 0, 2), 1e-12);
}

}  // namespace
