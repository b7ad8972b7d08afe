// The result check's wording and miss decision, and the degeneracy test on nets whose degeneracy is
// known by construction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/commands/degeneracy_test.h"
#include "framework/commands/result_check.h"
#include "tests/support/nurbs_builders.h"

namespace {

using Item = KAM_ResultCheck::Item;

Item Tolerance(double achieved, double asked) {
    Item item;
    item.kind = Item::kTolerance;
    item.measure = L"deviation";
    item.achieved = achieved;
    item.asked = asked;
    return item;
}

Item Continuity(int achieved, int asked) {
    Item item;
    item.kind = Item::kContinuity;
    item.where = L"end 2";
    item.achieved = achieved;
    item.asked = asked;
    return item;
}

TEST(ResultCheck, AMissIsAnAchievedValueOverTheAskedOneOrALowerOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Item item;
        bool misses;
    };
    const Case cases[] = {
        {"deviation under the tolerance", Tolerance(0.004, 0.01), false},
        {"deviation at the tolerance", Tolerance(0.01, 0.01), false},
        {"over by rounding only", Tolerance(0.01 * (1.0 + 1e-12), 0.01), false},
        {"over by a millionth", Tolerance(0.01 * (1.0 + 1e-6), 0.01), true},
        {"far over", Tolerance(0.0955, 0.01), true},
        {"an achieved value that is no number", Tolerance(nan, 0.01), true},
        {"an infinite deviation", Tolerance(inf, 0.01), true},
        {"no tolerance asked (0)", Tolerance(5.0, 0.0), false},
        {"no tolerance asked (not a number)", Tolerance(5.0, nan), false},
        {"the order asked", Continuity(2, 2), false},
        {"an order over the asked one", Continuity(3, 2), false},
        {"an order under", Continuity(0, 1), true},
        {"not even G0", Continuity(-1, 0), true},
    };
    for (const Case& c : cases) EXPECT_EQ(KAM_ResultCheck::Misses(c.item), c.misses) << c.name;
}

TEST(ResultCheck, OneWordingForMissesAndFailures) {
    Item blend = Continuity(0, 1);
    blend.detail = L"tangents 180\u00b0 apart";
    Item gap = Continuity(-1, 2);
    gap.where = L"side 1";
    gap.detail = L"gap 0.3";
    Item whole = Continuity(1, 2);
    whole.where.clear();
    Item failure;
    failure.kind = Item::kFailure;
    failure.measure = L"the result has zero area";
    Item bare;
    bare.kind = Item::kFailure;
    Item placed = Tolerance(0.0195, 0.01);
    placed.measure = L"distance";
    placed.where = L"part 2";
    struct Case {
        std::wstring command;
        Item item;
        std::wstring line;
    };
    const Case cases[] = {
        {L"Curve Blend", blend, L"Curve Blend: end 2 meets G0 (tangents 180\u00b0 apart), G1 was asked"},
        {L"Surface Blend", gap, L"Surface Blend: side 1 does not meet G0 (gap 0.3), G2 was asked"},
        {L"Surface Align", whole, L"Surface Align: the result meets G1, G2 was asked"},
        {L"Curve Approximation", Tolerance(0.0955, 0.01), L"Curve Approximation: deviation 0.0955, 0.01 was asked"},
        {L"Helix Surface", Tolerance(0.0758821, 0.005), L"Helix Surface: deviation 0.0759, 0.005 was asked"},
        // Digits are added until the two values read apart.
        {L"Surface Approximation", Tolerance(0.0100004, 0.01),
         L"Surface Approximation: deviation 0.0100004, 0.01 was asked"},
        {L"Surface Split", placed, L"Surface Split: part 2 distance 0.0195, 0.01 was asked"},
        {L"Curve Approximation", Tolerance(std::nan(""), 0.01),
         L"Curve Approximation: deviation no number, 0.01 was asked"},
        {L"Flange", failure, L"Flange: nothing made, the result has zero area"},
        {L"Fillet Surface", bare, L"Fillet Surface: nothing made"},
        {L"", bare, L"nothing made"},
    };
    for (const Case& c : cases) EXPECT_EQ(KAM_ResultCheck::Wording(c.command, c.item), c.line);
}

TEST(ResultCheck, LinesListTheMissesInOrderThenTheFirstFailure) {
    KAM_ResultCheck check;
    check.SetCommandName(L"Surface Matching");
    check.AddContinuity(L"edge 1", 2, 2);
    check.AddContinuity(L"edge 2", 1, 2);
    check.AddTolerance(L"gap", 0.05, 0.01);
    check.AddTolerance(L"gap", 0.001, 0.01, L"edge 3");
    EXPECT_FALSE(check.HasFailure());
    EXPECT_EQ(check.Lines(), (std::vector<std::wstring>{L"Surface Matching: edge 2 meets G1, G2 was asked",
                                                        L"Surface Matching: gap 0.05, 0.01 was asked"}));
    check.Fail(L"the reference curve has zero length");
    check.Fail(L"a later cause");
    ASSERT_TRUE(check.HasFailure());
    EXPECT_EQ(check.Lines().back(), L"Surface Matching: nothing made, the reference curve has zero length");
    check.Reset();
    EXPECT_TRUE(check.Lines().empty());
    EXPECT_FALSE(check.HasFailure());
    EXPECT_EQ(check.GetCommandName(), L"Surface Matching");
}

// A degree (3, 3) single-span patch over [0, 1]^2 with the net point (i, j) from the function.
KAM_NurbsSurface Patch(const std::function<KAM_Point3d(int, int)>& net) {
    const std::vector<double> k = ClampedKnots(3, 1);
    KAM_NurbsSurface s(3, 3, 4, 4, false);
    EXPECT_TRUE(s.Knots(0).SetKnots(k.data(), int(k.size())));
    EXPECT_TRUE(s.Knots(1).SetKnots(k.data(), int(k.size())));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(s.SetCV(i, j, net(i, j)));
    return s;
}

// A vertical strip, degree 1 along a chain of three points whose middle one is a knot: a kink there.
KAM_NurbsSurface KinkedStrip(double turnDegrees) {
    const double a = turnDegrees * 3.141592653589793 / 180.0;
    const KAM_Point3d chain[3] = {{0, 0, 0}, {10, 0, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a), 0}};
    const std::vector<double> ku = {0, 1, 2}, kv = {0, 1};
    KAM_NurbsSurface s(1, 1, 3, 2, false);
    EXPECT_TRUE(s.Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s.Knots(1).SetKnots(kv.data(), int(kv.size())));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_TRUE(s.SetCV(i, j, chain[i] + KAM_Point3d(0, 0, 3.0 * j)));
    return s;
}

TEST(DegeneracyTest, SurfacesNamedByTheirDegeneracy) {
    // x of a net row that runs forward, back past its start and forward again: the patch folds over
    // itself in the plane, its normal going from +z to -z.
    const double folded[4] = {0.0, 3.0, -1.0, 2.0};
    const double tilt = 0.3;  // the folded plane tilted about x, so that no axis is special
    auto tilted = [tilt](double x, double y) { return KAM_Point3d(x, y * std::cos(tilt), y * std::sin(tilt)); };
    struct Case {
        const char* name;
        KAM_NurbsSurface surface;
        int checks;
        int expected;
    };
    const Case cases[] = {
        {"a plane", Patch([](int i, int j) { return KAM_Point3d(i, j, 0.0); }), KAM_DegeneracyTest::kAll,
         KAM_DegeneracyTest::kNone},
        {"a saddle", Patch([](int i, int j) { return KAM_Point3d(i, j, 0.3 * (i - 1.5) * (j - 1.5)); }),
         KAM_DegeneracyTest::kAll, KAM_DegeneracyTest::kNone},
        {"a rational three-span surface", SmoothSurface(3, 3, ClampedKnots(3, 3), ClampedKnots(3, 2), true),
         KAM_DegeneracyTest::kAll, KAM_DegeneracyTest::kNone},
        {"a strip five tolerances wide", Patch([](int i, int j) { return KAM_Point3d(i, 0.05 * j / 3.0, 0.0); }),
         KAM_DegeneracyTest::kAll, KAM_DegeneracyTest::kNone},
        {"four collinear corners", Patch([](int i, int j) { return KAM_Point3d(i + j, 2.0 * (i + j), 0.0); }),
         KAM_DegeneracyTest::kAll, KAM_DegeneracyTest::kZeroArea},
        {"four equal points", Patch([](int, int) { return KAM_Point3d(1.0, 2.0, 3.0); }), KAM_DegeneracyTest::kAll,
         KAM_DegeneracyTest::kZeroArea},
        {"a strip half a tolerance wide", Patch([](int i, int j) { return KAM_Point3d(i, 0.005 * j / 3.0, 0.0); }),
         KAM_DegeneracyTest::kAll, KAM_DegeneracyTest::kZeroArea},
        {"a side collapsed to a point",
         Patch([](int i, int j) { return i == 0 ? KAM_Point3d(0.0, 1.5, 0.0) : KAM_Point3d(i, j, 0.0); }),
         KAM_DegeneracyTest::kAll, KAM_DegeneracyTest::kCollapsedEdge},
        {"the same side, its edge not checked",
         Patch([](int i, int j) { return i == 0 ? KAM_Point3d(0.0, 1.5, 0.0) : KAM_Point3d(i, j, 0.0); }),
         KAM_DegeneracyTest::kAll & ~KAM_DegeneracyTest::kCollapsedEdge, KAM_DegeneracyTest::kCoincidentPoints},
        {"a pole, only folds checked",
         Patch([](int i, int j) { return i == 0 ? KAM_Point3d(0.0, 1.5, 0.0) : KAM_Point3d(i, j, 0.0); }),
         KAM_DegeneracyTest::kFold, KAM_DegeneracyTest::kNone},
        {"two equal inner control points",
         Patch([](int i, int j) { return KAM_Point3d(i == 2 && j == 1 ? 1.0 : i, j, 0.0); }), KAM_DegeneracyTest::kAll,
         KAM_DegeneracyTest::kCoincidentPoints},
        // A crease at a knot is a kink, not a fold, however sharp.
        {"a strip kinked by 100 degrees", KinkedStrip(100.0), KAM_DegeneracyTest::kAll, KAM_DegeneracyTest::kNone},
        {"a strip kinked by 170 degrees", KinkedStrip(170.0), KAM_DegeneracyTest::kAll, KAM_DegeneracyTest::kNone},
        {"a fold along u", Patch([&](int i, int j) { return tilted(folded[i], j); }), KAM_DegeneracyTest::kAll,
         KAM_DegeneracyTest::kFold},
        {"a fold along v", Patch([&](int i, int j) { return tilted(i, folded[j]); }), KAM_DegeneracyTest::kAll,
         KAM_DegeneracyTest::kFold},
    };
    for (const Case& c : cases) EXPECT_EQ(KAM_DegeneracyTest::Find(c.surface, 0.01, c.checks), c.expected) << c.name;
}

TEST(DegeneracyTest, CurvesWithCoincidentControlPointsAndTheRefusal) {
    const std::vector<double> k = ClampedKnots(3, 1);
    const KAM_NurbsCurve3d_ptr sound = Nurbs(3, k, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}});
    const KAM_NurbsCurve3d_ptr start = Nurbs(3, k, {{0, 0, 0}, {0, 0, 0}, {2, 1, 0}, {3, 0, 0}});
    const KAM_NurbsCurve3d_ptr point = Nurbs(3, k, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    const KAM_NurbsCurve3d_ptr end = Nurbs(3, k, {{0, 0, 0}, {1, 1, 0}, {3, 1e-9, 0}, {3, 0, 0}});
    EXPECT_EQ(KAM_DegeneracyTest::Find(*sound, 1e-6), KAM_DegeneracyTest::kNone);
    EXPECT_EQ(KAM_DegeneracyTest::Find(*start, 1e-6), KAM_DegeneracyTest::kCoincidentPoints);
    EXPECT_EQ(KAM_DegeneracyTest::Find(*point, 1e-6), KAM_DegeneracyTest::kCoincidentPoints);
    EXPECT_EQ(KAM_DegeneracyTest::Find(*point, 1e-6, KAM_DegeneracyTest::kZeroLength), KAM_DegeneracyTest::kZeroLength);
    EXPECT_EQ(KAM_DegeneracyTest::Find(*start, 1e-6, KAM_DegeneracyTest::kZeroLength), KAM_DegeneracyTest::kNone);
    EXPECT_EQ(KAM_DegeneracyTest::Find(*end, 1e-6), KAM_DegeneracyTest::kCoincidentPoints);
    EXPECT_EQ(KAM_DegeneracyTest::Find(*end, 1e-6, KAM_DegeneracyTest::kZeroArea), KAM_DegeneracyTest::kNone);

    KAM_ResultCheck check;
    check.SetCommandName(L"Curve Blend");
    EXPECT_FALSE(KAM_DegeneracyTest::Refuse(*sound, 1e-6, check));
    EXPECT_FALSE(check.HasFailure());
    EXPECT_TRUE(KAM_DegeneracyTest::Refuse(*start, 1e-6, check));
    EXPECT_EQ(check.Lines(), std::vector<std::wstring>{
                                 L"Curve Blend: nothing made, consecutive control points of the result coincide"});
    for (int kind : {KAM_DegeneracyTest::kZeroArea, KAM_DegeneracyTest::kCollapsedEdge,
                     KAM_DegeneracyTest::kCoincidentPoints, KAM_DegeneracyTest::kFold, KAM_DegeneracyTest::kZeroLength})
        EXPECT_NE(std::wstring(KAM_DegeneracyTest::Cause(kind)), L"") << kind;
    EXPECT_EQ(std::wstring(KAM_DegeneracyTest::Cause(KAM_DegeneracyTest::kNone)), L"");
}

}  // namespace
