// Tests of KAM_BoundingBox and KAM_BoundingBox2d: union, emptiness, inclusion and the plane test.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>

#include "kernel/base/bounding_box.h"
#include "kernel/base/plane.h"

namespace {

static_assert(std::is_trivially_copyable_v<KAM_BoundingBox>);
static_assert(std::is_trivially_copyable_v<KAM_BoundingBox2d>);
static_assert(sizeof(KAM_BoundingBox) == 6 * sizeof(double));
static_assert(sizeof(KAM_BoundingBox2d) == 4 * sizeof(double));

const double U = KAM_UNSET_VALUE;

KAM_BoundingBox UnitBox() { return KAM_BoundingBox({0, 0, 0}, {1, 1, 1}); }

KAM_Plane PlaneFromNormal(const KAM_Point3d& origin, const KAM_Point3d& normal) {
    KAM_Plane p;
    EXPECT_TRUE(p.CreateFromNormal(origin, normal));
    return p;
}

TEST(BoundingBox, UnionGrowsCoordinateByCoordinate) {
    KAM_BoundingBox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(box.Union({1, 2, 3}));
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.m_min, KAM_Point3d(1, 2, 3));
    EXPECT_EQ(box.m_max, KAM_Point3d(1, 2, 3));
    EXPECT_FALSE(box.Union({1, 2, 3}));

    struct Case {
        const char* name;
        KAM_Point3d p;
        bool changed;
        KAM_Point3d min, max;
    };
    const Case cases[] = {
        {"below in x only", {-1, 2, 3}, true, {-1, 2, 3}, {1, 2, 3}},
        {"above in z only", {0, 2, 9}, true, {-1, 2, 3}, {1, 2, 9}},
        {"unset y is skipped", {5, U, 7}, true, {-1, 2, 3}, {5, 2, 9}},
        {"all unset", {U, U, U}, false, {-1, 2, 3}, {5, 2, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box.Union(c.p), c.changed);
        EXPECT_EQ(box.m_min, c.min);
        EXPECT_EQ(box.m_max, c.max);
    }
}

TEST(BoundingBox, UnionWithPartlyUnsetPointOnEmptyBox) {
    KAM_BoundingBox box;
    EXPECT_TRUE(box.Union({5, U, 7}));
    EXPECT_EQ(box.m_min, KAM_Point3d(5, U, 7));
    EXPECT_EQ(box.m_max, KAM_Point3d(5, KAM_NEGATIVE_UNSET_VALUE, 7));
    EXPECT_TRUE(box.IsEmpty()) << "y never received a value";
}

TEST(BoundingBox, Emptiness) {
    struct Case {
        const char* name;
        KAM_BoundingBox box;
        bool empty;
    };
    const Case cases[] = {
        {"default", KAM_BoundingBox(), true},
        {"single point", KAM_BoundingBox({1, 1, 1}, {1, 1, 1}), false},
        {"max x below min x", KAM_BoundingBox({2, 0, 0}, {1, 1, 1}), true},
        {"max z below min z", KAM_BoundingBox({0, 0, 2}, {1, 1, 1}), true},
        {"unset max y", KAM_BoundingBox({0, 0, 0}, {1, U, 1}), true},
        {"unset min z", KAM_BoundingBox({0, 0, U}, {1, 1, 1}), true},
        {"negative unset minimum is a value", KAM_BoundingBox({KAM_NEGATIVE_UNSET_VALUE, 0, 0}, {1, 1, 1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.IsEmpty(), c.empty);
    }
}

TEST(BoundingBox, IntersectsPlaneCases) {
    KAM_Plane invalid;
    invalid.d = U;
    const double r3 = 1.0 / std::sqrt(3.0);
    struct Case {
        const char* name;
        KAM_BoundingBox box;
        KAM_Plane plane;
        bool hit;
    };
    const Case cases[] = {
        {"touching the top face", UnitBox(), PlaneFromNormal({0, 0, 1}, {0, 0, 1}), true},
        {"through the middle", UnitBox(), PlaneFromNormal({0, 0, 0.5}, {0, 0, 1}), true},
        {"above the box", UnitBox(), PlaneFromNormal({0, 0, 1.5}, {0, 0, 1}), false},
        {"below, flipped normal", UnitBox(), PlaneFromNormal({0, 0, -0.5}, {0, 0, -1}), false},
        {"diagonal through a corner", UnitBox(), PlaneFromNormal({1, 1, 1}, {r3, r3, r3}), true},
        {"diagonal past the corner", UnitBox(), PlaneFromNormal({1.01, 1, 1}, {r3, r3, r3}), false},
        {"unset coordinate", KAM_BoundingBox({0, 0, 0}, {1, U, 1}), PlaneFromNormal({0, 0, 0.5}, {0, 0, 1}), false},
        {"inverted box", KAM_BoundingBox({0, 0, 2}, {1, 1, 1}), PlaneFromNormal({0, 0, 1.5}, {0, 0, 1}), false},
        {"invalid plane", UnitBox(), invalid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.IntersectsPlane(c.plane), c.hit);
    }
}

// The plane meets a box exactly when its corners are not all strictly on one side.
TEST(BoundingBox, IntersectsPlaneAgreesWithCornerSigns) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int i = 0; i < 2000; ++i) {
        KAM_BoundingBox box;
        box.Union({u(rng), u(rng), u(rng)});
        box.Union({u(rng), u(rng), u(rng)});
        KAM_Point3d n(u(rng), u(rng), u(rng));
        if (n.SquaredLength() < 0.01) continue;
        const KAM_Plane plane = PlaneFromNormal({u(rng), u(rng), u(rng)}, n);
        double lo = INFINITY, hi = -INFINITY;
        for (int k = 0; k < 8; ++k) {
            const KAM_Point3d corner(k & 1 ? box.m_max.x : box.m_min.x, k & 2 ? box.m_max.y : box.m_min.y,
                                     k & 4 ? box.m_max.z : box.m_min.z);
            const double s = plane.DistanceTo(corner);
            lo = std::fmin(lo, s);
            hi = std::fmax(hi, s);
        }
        if (std::fabs(lo) < 1e-9 || std::fabs(hi) < 1e-9) continue;  // a touching corner is decided by rounding
        EXPECT_EQ(box.IntersectsPlane(plane), lo < 0 && hi > 0) << i;
    }
}

TEST(BoundingBox2d, UnionAndInterval) {
    KAM_BoundingBox2d box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(box.Union({1, 2}));
    EXPECT_EQ(box.m_min, KAM_Point2d(1, 2));
    EXPECT_EQ(box.m_max, KAM_Point2d(1, 2));
    EXPECT_FALSE(box.Union({1, 2}));
    EXPECT_TRUE(box.Union({U, -4})) << "unset u is skipped";
    EXPECT_EQ(box.m_min, KAM_Point2d(1, -4));
    EXPECT_TRUE(box.Union({3, U}));
    EXPECT_EQ(box.Interval(0), KAM_Interval(1, 3));
    EXPECT_EQ(box.Interval(-1), KAM_Interval(1, 3));
    EXPECT_EQ(box.Interval(1), KAM_Interval(-4, 2));
    EXPECT_EQ(box.Interval(7), KAM_Interval(-4, 2));
}

TEST(BoundingBox2d, IncludesAndIntersects) {
    const KAM_BoundingBox2d unit({0, 0}, {1, 1});
    struct Case {
        const char* name;
        KAM_BoundingBox2d other;
        bool includes, intersects;
    };
    const Case cases[] = {
        {"itself", unit, true, true},
        {"inner", KAM_BoundingBox2d({0.25, 0.25}, {0.5, 1}), true, true},
        {"touching at the right side", KAM_BoundingBox2d({1, 0}, {2, 1}), false, true},
        {"touching at a corner", KAM_BoundingBox2d({1, 1}, {2, 2}), false, true},
        {"overlapping", KAM_BoundingBox2d({0.5, -1}, {2, 0.5}), false, true},
        {"apart in u", KAM_BoundingBox2d({1.1, 0}, {2, 1}), false, false},
        {"apart in v", KAM_BoundingBox2d({0, -2}, {1, -0.1}), false, false},
        {"empty", KAM_BoundingBox2d(), false, false},
        {"unset corner", KAM_BoundingBox2d({0.5, U}, {0.6, 0.6}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unit.Includes(c.other), c.includes);
        EXPECT_EQ(unit.Intersects(c.other), c.intersects);
        EXPECT_EQ(c.other.Intersects(unit), c.intersects) << "symmetric";
    }
    EXPECT_FALSE(KAM_BoundingBox2d().Includes(unit)) << "an empty box includes nothing";
}

}  // namespace
