// Tests of the curve end alignment steps: which rows each step writes, the tangent rule, plane ends,
// and ApplyCurveEndRows.
#include "kernel/fitting/curve_end_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/base/plane.h"
#include "kernel/nurbs/knot_vector.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

struct Fixture {
    KAM_KnotVector knots;
    KAM_ObjectArray<KAM_Point3d> points;
    KAM_Array<double> weights;
};

Fixture RandomFixture(std::mt19937& rng, int degree, int count, bool rational) {
    Fixture f;
    std::unique_ptr<KAM_NurbsCurveBase> engine = kam_test::RandomEngineCurve(rng, degree, count, rational, true, 1);
    f.knots = engine->Knots();
    for (int i = 0; i < count; ++i) {
        double xyz[3];
        EXPECT_TRUE(engine->GetCV(i, xyz));
        f.points.Append(KAM_Point3d(xyz[0], xyz[1], xyz[2]));
        f.weights.Append(engine->Weight(i));
    }
    return f;
}

KAM_CurveDerivatives RandomTarget(std::mt19937& rng) {
    std::uniform_real_distribution<double> c(-3, 3);
    KAM_Point3d v[5];
    for (KAM_Point3d& p : v) {
        const double x = c(rng);
        const double y = c(rng);
        const double z = c(rng);
        p = KAM_Point3d(x, y, z);
    }
    return KAM_CurveDerivatives(v[0], v[1], v[2], v[3], v[4]);
}

bool RunStep(int k, Fixture& f, const KAM_CurveDerivatives targets[2], const KAM_Plane* const planes[2], double factor,
             const double endFactors[2]) {
    switch (k) {
        case 0: return AlignCurveEndOrder0(f.points, f.knots, targets, planes, factor);
        case 1: return AlignCurveEndOrder1(f.points, f.knots, targets, planes, factor, endFactors);
        case 2: return AlignCurveEndOrder2(f.points, f.weights, f.knots, targets, planes, factor, endFactors);
        case 3: return AlignCurveEndOrder3(f.points, f.weights, f.knots, targets, planes, factor, endFactors);
        default: return AlignCurveEndOrder4(f.points, f.weights, f.knots, targets, planes, factor, endFactors);
    }
}

// With factor 0 the step of order k writes row k of each constrained end and nothing else.
TEST(CurveEndAlignment, EachStepWritesOnlyTheRowOfItsOrder) {
    std::mt19937 rng(6205);
    const double zero[2] = {0, 0};
    const KAM_Plane* noPlanes[2] = {nullptr, nullptr};
    for (int end = 0; end < 2; ++end)
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(testing::Message() << "end " << end << " trial " << trial);
            Fixture f = RandomFixture(rng, 4 + trial % 3, 9, trial % 2 == 0);
            KAM_CurveDerivatives targets[2];
            targets[end] = RandomTarget(rng);
            for (int k = 0; k <= 4; ++k) {
                const KAM_ObjectArray<KAM_Point3d> before = f.points;
                ASSERT_TRUE(RunStep(k, f, targets, noPlanes, 0.0, zero)) << "step " << k;
                const int row = end == 0 ? k : f.points.GetCount() - 1 - k;
                for (int i = 0; i < f.points.GetCount(); ++i)
                    if (i != row) {
                        EXPECT_EQ(f.points[i], before[i]) << "step " << k << " point " << i;
                    }
            }
        }
}

// Plane ends after steps 0 and 1: on the plane, the leg along the normal, its sense following the
// former leg unless that leg was nearly perpendicular to the normal.
TEST(CurveEndAlignment, PlaneEndLiesOnThePlaneWithItsLegAlongTheNormal) {
    KAM_Plane plane;
    ASSERT_TRUE(plane.CreateFromNormal(KAM_Point3d(0, 0, 1), KAM_Point3d(0, 0, 1)));
    struct Case {
        const char* name;
        double degrees;
        double sense;
        double length;
    };
    const double r = 2.0;
    const double pi = 3.141592653589793;
    const Case cases[] = {{"30 degrees: projected", 30, 1, r * std::cos(30 * pi / 180)},
                          {"150 degrees: projected, against the normal", 150, -1, r * std::cos(30 * pi / 180)},
                          {"84 degrees: projected", 84, 1, r * std::cos(84 * pi / 180)},
                          {"88 degrees: turned onto the normal", 88, 1, r},
                          {"92 degrees: turned onto the normal", 92, 1, r}};
    const double zero[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.knots = Knots(3, ClampedKnots(3, 3));
        const double a = c.degrees * pi / 180;
        const KAM_Point3d start(0.5, -0.25, 1.0);
        f.points.Append(start);
        f.points.Append(start + KAM_Point3d(r * std::sin(a), 0, r * std::cos(a)));
        for (int i = 2; i < 6; ++i) f.points.Append(KAM_Point3d(i, 0.3 * i, 5));
        KAM_CurveDerivatives targets[2];
        const KAM_Plane* planes[2] = {&plane, nullptr};
        ASSERT_TRUE(AlignCurveEndOrder0(f.points, f.knots, targets, planes, 0.0));
        ASSERT_TRUE(AlignCurveEndOrder1(f.points, f.knots, targets, planes, 0.0, zero));
        EXPECT_NEAR(plane.DistanceTo(f.points[0]), 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(f.points[0].x, start.x);
        EXPECT_DOUBLE_EQ(f.points[0].y, start.y);
        const KAM_Point3d leg = f.points[1] - f.points[0];
        EXPECT_NEAR(leg.x, 0.0, 1e-15);
        EXPECT_NEAR(leg.y, 0.0, 1e-15);
        EXPECT_NEAR(leg.z, c.sense * c.length, 1e-12);
        for (int i = 2; i < 6; ++i) EXPECT_EQ(f.points[i], KAM_Point3d(i, 0.3 * i, 5));
    }
}

// The tangent rule at a target end: a collapsed leg, a length factor, and too few points.
TEST(CurveEndAlignment, TangentStepLegs) {
    const KAM_Point3d direction(0, 3, 4);  // length 5
    struct Case {
        const char* name;
        KAM_Point3d leg;
        double factor;
        KAM_Point3d expected;
    };
    const Case cases[] = {
        {"collapsed leg: unit length along the target", {0, 0, 0}, 0, {0, 0.6, 0.8}},
        {"factor 2: twice the former length along the target", {1, 0, 0}, 2, {0, 1.2, 1.6}},
        {"factor -1: the former length against the target", {0, 0, 2}, -1, {0, -1.2, -1.6}},
        {"factor 0: the projection keeps sense and length along the target", {0, -3, -4}, 0, {0, -3, -4}},
        {"factor 0, leg at right angles: the former length along the target", {2, 0, 0}, 0, {0, 1.2, 1.6}},
        {"factor 0, leg 3 degrees off the right angle: the same",
         {2 * std::cos(0.05235987755982988), -0.6 * 2 * std::sin(0.05235987755982988),
          -0.8 * 2 * std::sin(0.05235987755982988)},
         0,
         {0, 1.2, 1.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.knots = Knots(3, ClampedKnots(3, 2));
        f.points.Append(KAM_Point3d(1, 1, 1));
        f.points.Append(KAM_Point3d(1, 1, 1) + c.leg);
        f.points.Append(KAM_Point3d(2, 0, 0));
        f.points.Append(KAM_Point3d(3, 0, 0));
        f.points.Append(KAM_Point3d(4, 0, 0));
        KAM_CurveDerivatives targets[2];
        targets[0] = KAM_CurveDerivatives(KAM_Point3d(1, 1, 1), direction);
        const KAM_Plane* planes[2] = {nullptr, nullptr};
        const double factors[2] = {c.factor, 0};
        ASSERT_TRUE(AlignCurveEndOrder1(f.points, f.knots, targets, planes, 0.0, factors));
        const KAM_Point3d leg = f.points[1] - f.points[0];
        EXPECT_NEAR((leg - c.expected).Length(), 0.0, 1e-14);
    }
    {
        SCOPED_TRACE("three points, both ends at order 1: no tangent row fits");
        Fixture f;
        f.knots = Knots(2, ClampedKnots(2, 1));
        f.points.Append(KAM_Point3d(0, 0, 0));
        f.points.Append(KAM_Point3d(1, 1, 0));
        f.points.Append(KAM_Point3d(2, 0, 0));
        const KAM_ObjectArray<KAM_Point3d> before = f.points;
        KAM_CurveDerivatives targets[2] = {KAM_CurveDerivatives(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)),
                                           KAM_CurveDerivatives(KAM_Point3d(2, 0, 0), KAM_Point3d(0, 0, 1))};
        const KAM_Plane* planes[2] = {nullptr, nullptr};
        const double zero[2] = {0, 0};
        ASSERT_TRUE(AlignCurveEndOrder1(f.points, f.knots, targets, planes, 0.0, zero));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.points[i], before[i]);
    }
}

// Steps 2 and 4 have no plane rule; step 3 makes the curvature stationary at the plane.
TEST(CurveEndAlignment, PlaneEndsAndTheHigherSteps) {
    std::mt19937 rng(31);
    KAM_Plane plane;
    ASSERT_TRUE(plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(1, 2, 3)));
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        Fixture f = RandomFixture(rng, 5, 12, trial % 2 == 1);
        KAM_CurveDerivatives targets[2];
        targets[1] = RandomTarget(rng);
        const KAM_Plane* planes[2] = {&plane, nullptr};
        const double zero[2] = {0, 0};
        for (int k = 0; k <= 4; ++k) {
            const KAM_ObjectArray<KAM_Point3d> before = f.points;
            ASSERT_TRUE(RunStep(k, f, targets, planes, 0.0, zero));
            if (k == 2 || k == 4) {
                for (int i = 0; i < 6; ++i) EXPECT_EQ(f.points[i], before[i]) << "step " << k << " point " << i;
            }
        }
        // Curvature rate at the start of the curve from its control points: K . K' = 0 by arc length
        // is (d3 . K) = 3 (d1 . d2) |K|^2 in any parameter.
        KAM_NurbsCurveBase engine(3, 5, 12, true);
        engine.Knots() = f.knots;
        for (int i = 0; i < 12; ++i) {
            const double xyz[3] = {f.points[i].x, f.points[i].y, f.points[i].z};
            ASSERT_TRUE(engine.SetWeight(i, f.weights[i]));
            ASSERT_TRUE(engine.SetCV(i, xyz));
        }
        double v[15];
        ASSERT_TRUE(engine.Evaluate(engine.Domain().Min(), v, 4, 1));
        KAM_CurveDerivatives own(KAM_Point3d(v[0], v[1], v[2]), KAM_Point3d(v[3], v[4], v[5]),
                                 KAM_Point3d(v[6], v[7], v[8]), KAM_Point3d(v[9], v[10], v[11]));
        const KAM_Point3d K = own.CurvatureVector();
        const double lhs = DotProduct3d(own.d3, K), rhs = 3 * DotProduct3d(own.d1, own.d2) * K.SquaredLength();
        EXPECT_NEAR(lhs, rhs, 1e-8 * (1 + std::fabs(lhs) + std::fabs(rhs)));
        EXPECT_NEAR(plane.DistanceTo(f.points[0]), 0.0, 1e-12);
    }
}

// With a spread and a constraint only at the start, the rows of the steps move in full, the last
// control point stays, and the interior moves by the factor times the relaxed displacement.
TEST(CurveEndAlignment, SpreadMovesTheInteriorByTheFactor) {
    std::mt19937 rng(77);
    const KAM_Plane* noPlanes[2] = {nullptr, nullptr};
    const double zero[2] = {0, 0};
    for (int k = 0; k <= 4; ++k)
        for (int trial = 0; trial < 5; ++trial) {
            SCOPED_TRACE(testing::Message() << "step " << k << " trial " << trial);
            Fixture base = RandomFixture(rng, 5, 11, trial % 2 == 0);
            KAM_CurveDerivatives targets[2];
            targets[0] = RandomTarget(rng);
            Fixture exact = base, full = base, half = base;
            ASSERT_TRUE(RunStep(k, exact, targets, noPlanes, 0.0, zero));
            ASSERT_TRUE(RunStep(k, full, targets, noPlanes, 1.0, zero));
            ASSERT_TRUE(RunStep(k, half, targets, noPlanes, 0.5, zero));
            const int n = base.points.GetCount();
            for (int i = 0; i <= k; ++i) {
                EXPECT_EQ(full.points[i], exact.points[i]);
                EXPECT_EQ(half.points[i], exact.points[i]);
            }
            EXPECT_EQ(half.points[n - 1], base.points[n - 1]);
            for (int i = k + 1; i < n; ++i) {
                const KAM_Point3d moved = full.points[i] - base.points[i];
                const KAM_Point3d halfMoved = half.points[i] - base.points[i];
                EXPECT_LE((halfMoved - 0.5 * moved).Length(), 1e-12 * (1 + moved.Length())) << "point " << i;
            }
        }
}

TEST(CurveEndAlignment, ApplyCurveEndRowsRefusals) {
    std::mt19937_64 rng(3);
    KAM_Point3d rows[2][kMaxCurveEndRows];
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k < kMaxCurveEndRows; ++k) rows[e][k] = KAM_Point3d(10 + e, k, 7);
    const KAM_KnotVector clamped = Knots(3, ClampedKnots(3, 3));
    const KAM_KnotVector open = kam_test::JitteredKnots(3, 3, -1, false, 0.1, rng);
    ASSERT_EQ(open.Count(), 6);
    ASSERT_FALSE(open.IsClamped(0));
    auto fresh = [] {
        KAM_ObjectArray<KAM_Point3d> p;
        for (int i = 0; i < 6; ++i) p.Append(KAM_Point3d(i, 0, 0));
        return p;
    };
    struct Case {
        const char* name;
        int r0, r1;
        const KAM_KnotVector* knots;
        double factor;
        bool ok;
    };
    const Case cases[] = {
        {"spread on knots clamped at neither end", 2, 0, &open, 0.5, false},
        {"rows covering every point need no relaxation", 3, 3, &open, 0.5, true},
        {"negative count", -1, 0, &clamped, 0.0, false},
        {"counts past the points", 4, 3, &clamped, 0.0, false},
        {"count past the row table", 6, 0, &clamped, 0.0, false},
        {"factor not finite", 1, 1, &clamped, std::nan(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ObjectArray<KAM_Point3d> p = fresh();
        EXPECT_EQ(ApplyCurveEndRows(c.r0, c.r1, rows, p, *c.knots, c.factor), c.ok);
        const KAM_ObjectArray<KAM_Point3d> untouched = fresh();
        for (int i = 0; i < 6; ++i) {
            if (!c.ok) {
                EXPECT_EQ(p[i], untouched[i]);
            } else {
                const KAM_Point3d want = i < c.r0 ? rows[0][i] : rows[1][5 - i];
                EXPECT_EQ(p[i], want);
            }
        }
    }
    KAM_Point3d bad[2][kMaxCurveEndRows];
    bad[0][0] = KAM_Point3d(std::nan(""), 0, 0);
    KAM_ObjectArray<KAM_Point3d> p = fresh();
    EXPECT_FALSE(ApplyCurveEndRows(1, 0, bad, p, clamped, 0.0));
    EXPECT_EQ(p[0], KAM_Point3d(0, 0, 0));
}

}  // namespace
