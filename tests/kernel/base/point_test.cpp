// Tests of the kernel constants, KAM_Point3d, KAM_Point2d, their text form and KAM_FloatBoundingBox.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "core/string.h"
#include "kernel/base/float_bounding_box.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

static_assert(std::is_trivially_copyable_v<KAM_Point3d>);
static_assert(std::is_trivially_copyable_v<KAM_Point2d>);
static_assert(std::is_trivially_copyable_v<KAM_FloatBoundingBox>);
static_assert(sizeof(KAM_Point3d) == 3 * sizeof(double));

TEST(KernelConstants, ExactValues) {
    EXPECT_EQ(KAM_UNSET_VALUE, 1.23432101234321e308);
    // Slightly above 2^-26, not equal to it.
    EXPECT_GT(KAM_ZERO_TOLERANCE, std::ldexp(1.0, -26));
    EXPECT_EQ(KAM_ZERO_TOLERANCE, 1.490116119385e-8);
    EXPECT_EQ(KAM_PARAMETER_TOLERANCE, std::ldexp(1.0, -23));
    EXPECT_EQ(KAM_DOUBLE_EPSILON, std::ldexp(1.0, -52));
    EXPECT_EQ(KAM_DOUBLE_EPSILON, std::numeric_limits<double>::epsilon());
    // The derived angles keep the values once written out by hand.
    EXPECT_EQ(KAM_HALF_PI, 1.5707963267948966);
    EXPECT_EQ(KAM_TWO_PI, 6.283185307179586);
    EXPECT_EQ(KAM_TENTH_DEGREE, 0.0017453292519943296);
    EXPECT_NEAR(KAM_ANGLE_TOLERANCE, KAM_TENTH_DEGREE, 1e-12);
    EXPECT_TRUE(KAM_IsUnset(KAM_UNSET_VALUE));
    EXPECT_FALSE(KAM_IsUnset(std::nextafter(KAM_UNSET_VALUE, 0.0)));
    EXPECT_FALSE(KAM_IsUnset(kNaN));
    EXPECT_FALSE(KAM_UNSET_POINT.IsSet());
    EXPECT_EQ(KAM_WORLD_ORIGIN, KAM_Point3d());
}

// Each reading of a tolerance argument, at the boundaries of its range and beyond.
TEST(KernelConstants, ToleranceRules) {
    using Zero = KAM_ToleranceRule::Zero;
    const KAM_ToleranceRule exact{0.5, 0.01, 2.0};
    const KAM_ToleranceRule zeroDefault{0.5, 0.01, 2.0, Zero::kDefault};
    const KAM_ToleranceRule zeroHeld{0.5, 0.01, 2.0, Zero::kHeld};
    const KAM_ToleranceRule nanDefault{0.5, 0.01, 2.0, Zero::kExact, true};
    struct Case {
        const char* name;
        double in, exact, zeroDefault, zeroHeld, nanDefault;
    };
    const Case cases[] = {
        {"negative", -1.0, 0.5, 0.5, 0.5, 0.5},
        {"negative infinity", -kInf, 0.5, 0.5, 0.5, 0.5},
        {"smallest negative", -std::numeric_limits<double>::denorm_min(), 0.5, 0.5, 0.5, 0.5},
        {"zero", 0.0, 0.0, 0.5, 0.01, 0.0},
        {"negative zero", -0.0, 0.0, 0.5, 0.01, 0.0},
        {"below the range", 1e-300, 0.01, 0.01, 0.01, 0.01},
        {"at the smallest", 0.01, 0.01, 0.01, 0.01, 0.01},
        {"inside", 0.3, 0.3, 0.3, 0.3, 0.3},
        {"at the largest", 2.0, 2.0, 2.0, 2.0, 2.0},
        {"above the range", 2.0000001, 2.0, 2.0, 2.0, 2.0},
        {"infinity", kInf, 2.0, 2.0, 2.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exact.Apply(c.in), c.exact);
        EXPECT_EQ(zeroDefault.Apply(c.in), c.zeroDefault);
        EXPECT_EQ(zeroHeld.Apply(c.in), c.zeroHeld);
        EXPECT_EQ(nanDefault.Apply(c.in), c.nanDefault);
    }
    EXPECT_TRUE(std::isnan(exact.Apply(kNaN)));
    EXPECT_TRUE(std::isnan(zeroDefault.Apply(kNaN)));
    EXPECT_TRUE(std::isnan(zeroHeld.Apply(kNaN)));
    EXPECT_EQ(nanDefault.Apply(kNaN), 0.5);
    // The shared rules keep the values their users document.
    EXPECT_EQ(KAM_DEFAULT_TOLERANCE_RULE.Apply(-1.0), std::ldexp(1.0, -23));
    EXPECT_EQ(KAM_DEFAULT_TOLERANCE_RULE.Apply(1e-20), std::ldexp(1.0, -52));
    EXPECT_EQ(KAM_DEFAULT_TOLERANCE_RULE.Apply(1.0), 0.001);
    EXPECT_EQ(KAM_EDIT_TOLERANCE_RULE.Apply(1.0), 0.01);
    EXPECT_EQ(KAM_STRAIGHTNESS_ANGLE_RULE.Apply(-1.0), 1e-4);
    EXPECT_EQ(KAM_STRAIGHTNESS_ANGLE_RULE.Apply(1.0), 0.1);
}

TEST(Point3d, IndexIsNeverRefused) {
    KAM_Point3d p(1, 2, 3);
    const int signedIdx[] = {-5, -1, 0, 1, 2, 3, 100};
    const double signedWant[] = {1, 1, 1, 2, 3, 3, 3};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p[signedIdx[i]], signedWant[i]) << signedIdx[i];
    const unsigned unsignedIdx[] = {0u, 1u, 2u, 7u, 0xffffffffu};
    const double unsignedWant[] = {1, 2, 3, 3, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[unsignedIdx[i]], unsignedWant[i]) << unsignedIdx[i];
    p[-3] = 9;
    p[std::size_t{8}] = 7;
    EXPECT_EQ(p, KAM_Point3d(9, 2, 7));
    KAM_Point3d n(kNaN, 0, 0);
    EXPECT_NE(n, n);
}

TEST(Point3d, LengthAndUnitize) {
    struct Case {
        const char* name;
        KAM_Point3d v;
        double length;
        bool changes;
    };
    const Case cases[] = {
        {"unit axis", {0, 0, 1}, 1, false},
        {"3-4-12", {3, 4, 12}, 13, true},
        {"zero", {0, 0, 0}, 0, false},
        {"NaN coordinate", {kNaN, 1, 0}, 0, false},
        {"huge (sum overflows)", {3e200, 4e200, 0}, 5e200, true},
        {"tiny (sum underflows)", {3e-200, 0, 4e-200}, 5e-200, true},
        {"subnormal", {0, 5e-320, 0}, 5e-320, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.v.Length(), c.length, 1e-15 * c.length);
        KAM_Point3d u = c.v;
        const double before = u.UnitizeAndGetLength();
        EXPECT_NEAR(before, c.length, 1e-15 * c.length);
        if (c.changes) {
            EXPECT_NEAR(u.x * u.x + u.y * u.y + u.z * u.z, 1.0, 4e-16);
            EXPECT_NEAR(DotProduct3d(u, c.v) / c.length, 1.0, 1e-15);
        } else if (c.length == 0) {
            EXPECT_EQ(u.y, c.v.y);
            EXPECT_EQ(u.z, c.v.z);
        }
    }
    KAM_Point3d inf(kInf, 0, 0);
    EXPECT_EQ(inf.Length(), kInf);
    // An infinite vector has no direction; the result must not pass for a unit vector.
    inf.Normalize();
    EXPECT_FALSE(std::isfinite(inf.x));
    EXPECT_EQ(Distance3d({1, 2, 3}, {4, 6, 3}), 5);
}

TEST(Point3d, AnglesAtTheCutoffs) {
    const double pi = 3.141592653589793, halfPi = 1.5707963267948966;
    EXPECT_EQ(AngleBetween3d({1, 0, 0}, {-1, 0, 0}), pi);
    EXPECT_EQ(AngleBetween3d({0.3, 0.7, 0.1}, {0.3, 0.7, 0.1}), 0.0);
    EXPECT_EQ(AngleBetween3d({1, 0, 0}, {0, 1, 0}), halfPi);
    EXPECT_EQ(AngleBetween3d({0, 0, 0}, {0, 1, 0}), 0.0);
    EXPECT_EQ(AngleBetween3d({kNaN, 0, 0}, {0, 1, 0}), 0.0);
    EXPECT_NEAR(AngleBetween3d({1, 0, 0}, {1, 1, 0}), pi / 4, 1e-15);
    EXPECT_NEAR(AngleBetween3d({1e200, 0, 0}, {1e200, 1e200, 0}), pi / 4, 1e-15);
    EXPECT_NEAR(AngleBetween3d({1e-200, 0, 0}, {-1e-200, 1e-200, 0}), 3 * pi / 4, 1e-15);

    // Cosine 1 - 2^-53: the space version calls it parallel, the plane version does not.
    const double theta = std::acos(1.0 - std::ldexp(1.0, -53));
    KAM_Point2d a2(1, 0), b2(std::cos(theta), std::sin(theta));
    EXPECT_GT(AngleBetween2d(a2, b2), 0.0);
    EXPECT_EQ(AngleBetween3d({1, 0, 0}, {b2.x, b2.y, 0}), 0.0);
    EXPECT_EQ(AngleBetween2d({1, 0}, {-1, 0}), pi);
    EXPECT_EQ(AngleBetween2d({0, 0}, {-1, 0}), 0.0);
}

TEST(Point3d, ParallelAndOrthogonal) {
    struct Case {
        const char* name;
        KAM_Point3d a, b;
        double tol;
        bool parallel, orthogonal;
    };
    const double deg = 3.141592653589793 / 180;
    const Case cases[] = {
        {"anti-parallel, zero tolerance", {1, 0, 0}, {-2, 0, 0}, 0.0, true, false},
        {"anti-parallel, wide tolerance", {1, 0, 0}, {-2, 0, 0}, 0.5, true, false},
        {"zero vector", {0, 0, 0}, {1, 0, 0}, 1.0, false, false},
        {"NaN", {kNaN, 0, 0}, {1, 0, 0}, 1.0, false, false},
        {"axes", {1, 0, 0}, {0, 0, 3}, 0.0, false, true},
        {"2 degrees apart, 3 allowed", {1, 0, 0}, {std::cos(2 * deg), std::sin(2 * deg), 0}, 3 * deg, true, false},
        {"2 degrees apart, 1 allowed", {1, 0, 0}, {std::cos(2 * deg), std::sin(2 * deg), 0}, 1 * deg, false, false},
        {"88 degrees, 3 allowed", {1, 0, 0}, {std::cos(88 * deg), std::sin(88 * deg), 0}, 3 * deg, false, true},
        {"178 degrees, 3 allowed", {1, 0, 0}, {std::cos(178 * deg), std::sin(178 * deg), 0}, 3 * deg, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AreParallel3d(c.a, c.b, c.tol), c.parallel);
        EXPECT_EQ(AreOrthogonal3d(c.a, c.b, c.tol), c.orthogonal);
        // The plane version agrees for vectors in the xy plane.
        if (c.a.z == 0 && c.b.z == 0) {
            EXPECT_EQ(AreParallel2d({c.a.x, c.a.y}, {c.b.x, c.b.y}, c.tol), c.parallel);
        }
    }
}

TEST(Point3d, PerpendicularVectorChoiceAndSigns) {
    struct Case {
        KAM_Point3d v, want;
    };
    const Case cases[] = {
        {{1, 2, 3}, {0, 3, -2}}, {{3, 1, 2}, {2, 0, -3}}, {{3, 2, 1}, {2, -3, 0}},   {{1, 1, 1}, {0, 1, -1}},
        {{0, 0, 0}, {0, 0, 0}},  {{0, 0, 5}, {0, 5, 0}},  {{-4, 1, -2}, {-2, 0, 4}},
    };
    for (const Case& c : cases) {
        const KAM_Point3d p = PerpendicularVector3d(c.v);
        EXPECT_EQ(p, c.want) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_EQ(DotProduct3d(p, c.v), 0.0);
    }
}

TEST(Point3d, TripleProductIsTheOrientedVolume) {
    const KAM_Point3d a(1, 2, 0.5), b(-1, 0.3, 2), w(0.7, -2, 1);
    EXPECT_NEAR(TripleProduct3d(a, b, w), DotProduct3d(a, CrossProduct3d(b, w)), 1e-14);
    EXPECT_NEAR(TripleProduct3d(a, b, w), -TripleProduct3d(b, a, w), 1e-14);
    EXPECT_EQ(TripleProduct3d({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0);
}

TEST(Point2d, IndexAndSignedAngle) {
    KAM_Point2d p(4, 5);
    EXPECT_EQ(p[-1], 4);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[1], 5);
    EXPECT_EQ(p[9], 5);
    EXPECT_EQ(p[9u], 5);
    p[3] = 6;
    EXPECT_EQ(p.y, 6);

    const double pi = 3.141592653589793;
    EXPECT_EQ(SignedAngle2d({1, 0}, {0, 1}), pi / 2);
    EXPECT_EQ(SignedAngle2d({1, 0}, {0, -1}), -pi / 2);
    // The supplement of the true angle 3pi/4.
    EXPECT_NEAR(SignedAngle2d({1, 0}, {-1, 1}), pi / 4, 1e-15);
    EXPECT_EQ(SignedAngle2d({0, 0}, {0, 1}), 0.0);

    KAM_Point2d z;
    z.Normalize();
    EXPECT_EQ(z, KAM_Point2d());
    KAM_Point2d big(3e300, -4e300);
    EXPECT_NEAR(big.UnitizeAndGetLength(), 5e300, 1e286);
    EXPECT_NEAR(big.x, 0.6, 1e-15);
    EXPECT_NEAR(big.y, -0.8, 1e-15);
}

TEST(PointText, DumpNumberRule) {
    struct Case {
        KAM_Point3d p;
        const char* want;
    };
    const Case cases[] = {
        {{1, 0.5, 1e-11}, "( 1.000000, 0.500000, 0.000000 )"},
        {{2e13, -3, 0}, "( 2e+13, -3.000000, 0.000000 )"},
        {{-1e-11, 1e12, -2.5e15}, "( 0.000000, 1000000000000.000000, -2.5e+15 )"},
    };
    for (const Case& c : cases) {
        KAM_String text("p = ");
        AppendPoint3dText(c.p, text);
        EXPECT_EQ(std::string(text.c_str()), std::string("p = ") + c.want);
    }
    KAM_String text;
    AppendPoint2dText({0.25, -1e-12}, text);
    EXPECT_STREQ(text.c_str(), "( 0.250000, 0.000000 )");
    AppendPoint2dText({3e20, 1}, text);
    EXPECT_STREQ(text.c_str(), "( 0.250000, 0.000000 )( 3e+20, 1.000000 )");
}

TEST(FloatBoundingBox, UnionGrowsWithoutReset) {
    KAM_FloatBoundingBox box;
    const float pts[] = {1, 2, 3, -1, 5, 0, 0.5f, 0.5f, 9};
    box.Union(0, pts);
    box.Union(3, nullptr);
    EXPECT_GT(box.m_min[0], box.m_max[0]);  // still empty
    box.Union(3, pts);
    EXPECT_EQ(box.m_min[0], -1);
    EXPECT_EQ(box.m_min[1], 0.5f);
    EXPECT_EQ(box.m_min[2], 0);
    EXPECT_EQ(box.m_max[0], 1);
    EXPECT_EQ(box.m_max[1], 5);
    EXPECT_EQ(box.m_max[2], 9);
    const float more[] = {2, 0, 4, std::numeric_limits<float>::quiet_NaN(), 1, 1};
    box.Union(2, more);
    EXPECT_EQ(box.m_max[0], 2);
    EXPECT_EQ(box.m_min[1], 0);
    EXPECT_EQ(box.m_min[0], -1);  // NaN ignored
}

}  // namespace
