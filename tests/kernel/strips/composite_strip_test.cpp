// Tests of KAM_CompositeStrip: member lookup at joints, joins, flips, seams, trims and conversions.
#include "kernel/strips/composite_strip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/cylinder_strip.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::Dist;
using query_test::MakeCurve3d;

KAM_Curve3d_ptr Segment(const KAM_Point3d& a, const KAM_Point3d& b, double t0 = 0.0, double t1 = 1.0) {
    return MakeCurve3d(1, {t0, t1}, {a, b});
}

KAM_Strip_ptr Cylinder(const KAM_Curve3d_ptr& curve, const KAM_Point3d& d) {
    return KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(curve, d));
}

KAM_Strip_ptr Plain(const KAM_Curve3d_ptr& curve) { return KAM_Strip_ptr::Adopt(new KAM_CurveStrip(curve)); }

KAM_CompositeStrip_ptr Chain(const KAM_Strip_ptr& first) {
    return KAM_CompositeStrip_ptr::Adopt(new KAM_CompositeStrip(first));
}

// Two cylinder strips along x, the second turning up at the joint (1, 0, 0), cross direction y.
KAM_CompositeStrip_ptr BentPair(const KAM_Point3d& secondDirection) {
    KAM_CompositeStrip_ptr c = Chain(Cylinder(Segment({0, 0, 0}, {1, 0, 0}), {0, 1, 0}));
    EXPECT_TRUE(c->AddStrips(Cylinder(Segment({1, 0, 0}, {2, 0, 1}), secondDirection), false, 0.0));
    return c;
}

TEST(CompositeStrip, JointsEvaluateFromBothSidesAndFlipsReverseTheCross) {
    const KAM_CompositeStrip_ptr c = BentPair({0, -1, 0});
    ASSERT_EQ(c->MemberCount(), 2);
    EXPECT_FALSE(c->IsFlipped(0));
    EXPECT_TRUE(c->IsFlipped(1));  // its normal runs against the first member's
    EXPECT_EQ(c->Domain(), KAM_Interval(0.0, 2.0));
    EXPECT_EQ(c->Member(1)->Domain(), KAM_Interval(1.0, 2.0));
    // Side 0 at the joint: the member before it; side 1: the member after it.
    EXPECT_LE(Dist(c->DerivativeAt(1.0, 0), {1, 0, 0}), 1e-12);
    EXPECT_LE(Dist(c->DerivativeAt(1.0, 1), {1, 0, 1}), 1e-12);
    const KAM_SurfaceDerivatives before = c->StripDerivativesAt(1.0, 1, 0), after = c->StripDerivativesAt(1.0, 1, 1);
    EXPECT_LE(Dist(before.su, {0, 1, 0}), 1e-12);
    EXPECT_LE(Dist(after.su, {0, 1, 0}), 1e-12);  // the flipped member's -y reversed
    EXPECT_LE(Dist(c->Member(1)->StripDerivativesAt(1.0, 1, 1).su, {0, -1, 0}), 1e-12);
    // The surface record is the member's with u and v exchanged.
    const KAM_SurfaceDerivatives surface = c->SurfaceDerivativesAt(1.5, 1, 0);
    EXPECT_LE(Dist(surface.su, {1, 0, 1}), 1e-12);
    EXPECT_LE(Dist(surface.sv, {0, -1, 0}), 1e-12);
    // Beyond every member by more than the zero tolerance.
    EXPECT_EQ(c->PointAt(2.0 + 1e-6, 0), KAM_Point3d(0, 0, 0));
    EXPECT_EQ(c->StripDerivativesAt(-1e-6, 1, 1).order, -1);
}

TEST(CompositeStrip, AddStripsToleranceCases) {
    struct Case {
        const char* name;
        double gap, tolerance;
        bool joined;
        double kept;
    };
    const Case cases[] = {{"touching", 0.0, 0.0, true, 0.001},
                          {"gap 0.0011, default tolerance", 0.0011, 0.0, false, 0.001},
                          {"gap 0.0011, tolerance 0.002", 0.0011, 0.002, true, 0.002},
                          {"tolerance below the default stays the default", 0.0005, 0.0001, true, 0.001},
                          {"NaN tolerance", 0.0005, std::nan(""), true, 0.001}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_CompositeStrip_ptr c = Chain(Cylinder(Segment({0, 0, 0}, {1, 0, 0}), {0, 1, 0}));
        const KAM_Strip_ptr next = Cylinder(Segment({1, k.gap, 0}, {2, 0, 0}, 5.0, 6.5), {0, 1, 0});
        EXPECT_EQ(c->AddStrips(next, false, k.tolerance), k.joined);
        EXPECT_EQ(c->MemberCount(), k.joined ? 2 : 1);
        EXPECT_DOUBLE_EQ(c->JoiningTolerance(), k.kept);
        if (k.joined)
            EXPECT_EQ(next->Domain(), KAM_Interval(1.0, 2.5));
        else
            EXPECT_EQ(next->Domain(), KAM_Interval(5.0, 6.5));
    }
}

TEST(CompositeStrip, NormalsTurnedAboutTheTangentDropTheOrder) {
    struct Case {
        const char* name;
        KAM_Point3d secondDirection;
        KAM_Point3d secondEnd;
        int order;
    };
    const double a = 2.0 * KAM_PI / 180.0;
    const Case cases[] = {
        {"same frame", {0, 1, 0}, {2, 0, 0}, 4},
        {"cross turned 2 degrees about the tangent", {0, std::cos(a), std::sin(a)}, {2, 0, 0}, 0},
        {"cross turned 0.5 degrees about the tangent", {0, std::cos(a / 4), std::sin(a / 4)}, {2, 0, 0}, 4},
        {"tangent turned 2 degrees about the cross direction", {0, 1, 0}, {1 + std::cos(a), 0, std::sin(a)}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_CompositeStrip_ptr c = Chain(Cylinder(Segment({0, 0, 0}, {1, 0, 0}), {0, 1, 0}));
        ASSERT_TRUE(c->AddStrips(Cylinder(Segment({1, 0, 0}, k.secondEnd), k.secondDirection), false, 0.0));
        EXPECT_EQ(c->Order(), k.order);
        EXPECT_FALSE(c->IsFlipped(1));
    }
}

TEST(CompositeStrip, AddingACompositeFlipsEachOfItsMembers) {
    KAM_CompositeStrip_ptr tail = Chain(Cylinder(Segment({1, 0, 0}, {2, 0, 0}), {0, -1, 0}));
    ASSERT_TRUE(tail->AddStrips(Cylinder(Segment({2, 0, 0}, {3, 0, 0}), {0, 1, 0}), false, 0.0));
    ASSERT_TRUE(tail->IsFlipped(1));
    KAM_CompositeStrip_ptr c = Chain(Cylinder(Segment({0, 0, 0}, {1, 0, 0}), {0, 1, 0}));
    ASSERT_TRUE(c->AddStrips(KAM_Strip_ptr(tail), false, 0.0));
    ASSERT_EQ(c->MemberCount(), 3);
    EXPECT_TRUE(c->IsFlipped(1));
    EXPECT_FALSE(c->IsFlipped(2));
    // Prepending keeps the chain order.
    KAM_CompositeStrip_ptr front = Chain(Cylinder(Segment({3, 0, 0}, {4, 0, 0}), {0, 1, 0}));
    ASSERT_TRUE(front->AddStrips(KAM_Strip_ptr(c), true, 0.0));
    ASSERT_EQ(front->MemberCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(Dist(front->Member(i)->PointAtStart(), {double(i), 0, 0}), 1e-12) << "member " << i;
    EXPECT_EQ(front->Domain(), KAM_Interval(-3.0, 1.0));
}

TEST(CompositeStrip, InvalidStripsAreNotMembers) {
    EXPECT_FALSE(Chain(KAM_Strip_ptr())->IsValid());
    EXPECT_FALSE(Chain(Cylinder(KAM_Curve3d_ptr(), {0, 1, 0}))->IsValid());
    KAM_CompositeStrip_ptr c = Chain(Cylinder(Segment({0, 0, 0}, {1, 0, 0}), {0, 1, 0}));
    EXPECT_FALSE(c->AddStrips(Cylinder(Segment({1, 0, 0}, {2, 0, 0}), {0, 0, 0}), false, 0.0));
    EXPECT_FALSE(c->AddStrips(KAM_Strip_ptr(), false, 0.0));
    EXPECT_FALSE(c->AddStrips(KAM_Strip_ptr(c), false, 0.0));
    EXPECT_EQ(c->MemberCount(), 1);
}

TEST(CompositeStrip, TransformKeepsTheJoiningTolerancePositive) {
    struct Case {
        const char* name;
        KAM_Xform xform;
        double factor;
    };
    KAM_Xform minusIdentity, halfTurn, scale;
    minusIdentity.Scale(KAM_Point3d(0, 0, 0), -1.0);
    halfTurn.Rotation(KAM_Point3d(0, 0, 0), KAM_Point3d(1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0), KAM_PI);
    scale.Scale(KAM_Point3d(1, 2, 3), 3.0);
    for (const Case& k : {Case{"point reflection", minusIdentity, 1.0},
                          Case{"half turn about (1, -1, 0)", halfTurn, 1.0}, Case{"scale 3", scale, 3.0}}) {
        SCOPED_TRACE(k.name);
        // A closed triangle of plain curves.
        KAM_CompositeStrip_ptr c = Chain(Plain(Segment({0, 0, 0}, {1, 0, 0})));
        ASSERT_TRUE(c->AddStrips(Plain(Segment({1, 0, 0}, {0, 1, 0})), false, 0.0));
        ASSERT_TRUE(c->AddStrips(Plain(Segment({0, 1, 0}, {0.0005, 0, 0})), false, 0.0));
        ASSERT_TRUE(c->Transform(k.xform));
        EXPECT_NEAR(c->JoiningTolerance(), 0.001 * k.factor, 1e-15);
        EXPECT_TRUE(c->IsClosed(c->JoiningTolerance()));
        EXPECT_TRUE(c->ChangeSeam(1.0, false, 0.1));
    }
}

// Hausdorff distance of dense samples of a to the curve b and back, each sample projected exactly.
double Hausdorff(const KAM_Curve3d_ptr& a, const KAM_Curve3d_ptr& b) {
    double worst = 0.0;
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        const KAM_Interval d = from->Domain();
        for (int i = 0; i <= 400; ++i) {
            const KAM_Point3d p = from->PointAt(d.ParameterAt(i / 400.0), 0);
            KAM_Point3d q;
            double distance = 0.0;
            ClosestPointOnCurve(p, to, q, nullptr, &distance);
            worst = std::max(worst, distance);
        }
    }
    return worst;
}

// A closed chain of four cubic pieces round a wavy quadrilateral, as plain curve strips.
KAM_CompositeStrip_ptr WavyLoop() {
    const KAM_Point3d corners[5] = {{0, 0, 0}, {3, 0, 0.5}, {3, 2, 0}, {0, 2, -0.5}, {0, 0, 0}};
    KAM_CompositeStrip_ptr c;
    for (int i = 0; i < 4; ++i) {
        const KAM_Point3d a = corners[i], b = corners[i + 1];
        const KAM_Point3d bulge{0.3 * (b.y - a.y), -0.3 * (b.x - a.x), 0.2};
        const KAM_Strip_ptr piece =
            Plain(MakeCurve3d(3, {0, 0, 0, 0.5, 1, 1, 1},
                              {a, a + (b - a) * 0.25 + bulge, a + (b - a) * 0.5, a + (b - a) * 0.75 - bulge, b}));
        if (i == 0)
            c = Chain(piece);
        else
            EXPECT_TRUE(c->AddStrips(piece, false, 0.0));
    }
    return c;
}

TEST(CompositeStrip, ChangeSeamKeepsThePointSet) {
    struct Case {
        const char* name;
        double t;
        bool snap;
        double fraction;
        int members;
    };
    const Case cases[] = {{"at a joint", 2.0, false, 0.1, 4},
                          {"inside a knot span", 1.3, false, 0.1, 5},
                          {"near a knot: split there", 1.47, false, 0.1, 5},
                          {"snapped to the nearest knot", 2.6, true, 0.1, 5},
                          {"snapped onto a joint", 2.1, true, 0.1, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const KAM_CompositeStrip_ptr before = WavyLoop();
        KAM_CompositeStrip_ptr after = WavyLoop();
        ASSERT_TRUE(after->ChangeSeam(k.t, k.snap, k.fraction));
        EXPECT_EQ(after->MemberCount(), k.members);
        EXPECT_LT(Hausdorff(KAM_Curve3d_ptr(before), KAM_Curve3d_ptr(after)), 1e-9);
        // The members still tile the domain.
        for (int i = 0; i + 1 < after->MemberCount(); ++i)
            EXPECT_DOUBLE_EQ(after->Member(i)->Domain().Max(), after->Member(i + 1)->Domain().Min());
    }
    // Where the seam lands: a split at the knot 1.5, not at 1.47.
    KAM_CompositeStrip_ptr snapped = WavyLoop();
    ASSERT_TRUE(snapped->ChangeSeam(1.47, false, 0.1));
    EXPECT_LE(Dist(snapped->PointAtStart(), WavyLoop()->PointAt(1.5, 0)), 1e-12);
    // Open chains and parameters outside the domain refuse.
    KAM_CompositeStrip_ptr open = BentPair({0, 1, 0});
    EXPECT_FALSE(open->ChangeSeam(1.0, false, 0.1));
    EXPECT_FALSE(WavyLoop()->ChangeSeam(4.5, false, 0.1));
    EXPECT_FALSE(WavyLoop()->ChangeSeam(std::nan(""), false, 0.1));
}

TEST(CompositeStrip, TrimInsideOneMemberLeavesThatMember) {
    KAM_CompositeStrip_ptr c = WavyLoop();
    ASSERT_TRUE(c->Trim(KAM_Interval(1.2, 1.7), -1.0));
    ASSERT_EQ(c->MemberCount(), 1);
    EXPECT_EQ(c->Domain(), KAM_Interval(1.2, 1.7));
    EXPECT_LE(Dist(c->PointAt(1.4, 0), WavyLoop()->PointAt(1.4, 0)), 1e-12);
    KAM_CompositeStrip_ptr across = WavyLoop();
    ASSERT_TRUE(across->Trim(KAM_Interval(0.5, 2.5), -1.0));
    EXPECT_EQ(across->MemberCount(), 3);
    EXPECT_EQ(across->Domain(), KAM_Interval(0.5, 2.5));
}

TEST(CompositeStrip, PrepareJoinsPlainNurbsMembersIntoOneCurveStrip) {
    KAM_CompositeStrip_ptr c = Chain(Plain(Segment({0, 0, 0}, {1, 0, 0})));
    ASSERT_TRUE(c->AddStrips(Plain(MakeCurve3d(2, {0, 0, 2, 2}, {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}})), false, 0.0));
    ASSERT_TRUE(c->AddStrips(Plain(Segment({3, 0, 1}, {3, 0, 4})), false, 0.0));
    ASSERT_EQ(c->Order(), 0);
    const KAM_CompositeStrip_ptr reference(c->Duplicate());
    ASSERT_TRUE(c->Prepare());
    ASSERT_EQ(c->MemberCount(), 1);
    EXPECT_TRUE(KAM_KindCast<KAM_CurveStrip>(c->Member(0)));
    EXPECT_LT(Hausdorff(KAM_Curve3d_ptr(reference), KAM_Curve3d_ptr(c)), 1e-9);
}

TEST(CompositeStrip, KnotVectorRaisesDegreesAndKeepsTheJointMultiplicity) {
    KAM_CompositeStrip_ptr c =
        Chain(Plain(MakeCurve3d(2, {0, 0, 0.5, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 1}})));
    ASSERT_TRUE(c->AddStrips(Plain(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{3, 0, 1}, {4, 0, 2}, {5, 1, 2}, {6, 0, 0}})),
                             false, 0.0));
    const KAM_KnotVector knots = c->GetKnotVector();
    ASSERT_EQ(knots.Degree(), 3);
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    ASSERT_TRUE(knots.GetDistinctKnots(values, multiplicities));
    const std::vector<double> expectedValues{0, 0.5, 1, 2};
    const std::vector<int> expectedCounts{3, 2, 3, 3};
    ASSERT_EQ(values.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(values[i], expectedValues[i]);
        EXPECT_EQ(multiplicities[i], expectedCounts[i]);
    }
}

TEST(CompositeStrip, ConvertCurveEndsContinuesTheSurfaceStripsCross) {
    // The strip of the v-minimum edge of a bicubic, with plain curves before and after it.
    const std::vector<double> k = ClampedKnots(3, 2);
    const KAM_Surface_ptr surface = KAM_Surface_ptr::Adopt(new KAM_NurbsSurface(SmoothSurface(3, 3, k, k, false)));
    const KAM_Strip_ptr edge = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(0, surface));
    ASSERT_TRUE(edge->IsValid());
    const KAM_Point3d a = edge->PointAtStart(), b = edge->PointAtEnd();
    KAM_CompositeStrip_ptr c = Chain(Plain(Segment(a - KAM_Point3d(1, 0, 0), a)));
    ASSERT_TRUE(c->AddStrips(edge, false, 0.0));
    ASSERT_TRUE(c->AddStrips(Plain(Segment(b, b + KAM_Point3d(1, 0.5, 0))), false, 0.0));
    ASSERT_EQ(c->Order(), 0);
    ASSERT_TRUE(c->ConvertCurveEnds());
    ASSERT_EQ(c->MemberCount(), 3);
    const KAM_CylinderStrip* first = KAM_KindCast<KAM_CylinderStrip>(c->Member(0));
    const KAM_CylinderStrip* last = KAM_KindCast<KAM_CylinderStrip>(c->Member(2));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(c->Order(), 4);
    const KAM_Interval d = c->Member(1)->Domain();
    EXPECT_LE(Dist(first->Direction(), c->Member(1)->StripDerivativesAt(d.Min(), 1, 1).su), 1e-12);
    EXPECT_LE(Dist(last->Direction(), c->Member(1)->StripDerivativesAt(d.Max(), 1, 0).su), 1e-12);
    // Nothing left to convert.
    EXPECT_FALSE(c->ConvertCurveEnds());
}

}  // namespace

namespace {

TEST(CompositeStrip, MatchSpeedAtKinksMakesTheSpeedContinuousAtJoints) {
    KAM_CompositeStrip_ptr c = Chain(Plain(Segment({0, 0, 0}, {1, 0, 0})));
    ASSERT_TRUE(c->AddStrips(Plain(Segment({1, 0, 0}, {3, 0, 0})), false, 0.0));
    ASSERT_TRUE(c->AddStrips(Plain(Segment({3, 0, 0}, {3, 0.5, 0})), false, 0.0));
    ASSERT_NEAR(c->DerivativeAt(1.0, 1).Length(), 2.0, 1e-12);
    KAM_Array<double> before, after;
    ASSERT_TRUE(c->MatchSpeedAtKinks(&before, &after));
    const std::vector<double> expectedOld{0, 1, 2, 3}, expectedNew{0, 1, 3, 3.5};
    ASSERT_EQ(before.GetCount(), 4);
    ASSERT_EQ(after.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(before[i], expectedOld[i], 1e-12);
        EXPECT_NEAR(after[i], expectedNew[i], 1e-12);
    }
    for (double joint : {1.0, 3.0})
        EXPECT_NEAR(c->DerivativeAt(joint, 0).Length(), c->DerivativeAt(joint, 1).Length(), 1e-12) << joint;
    EXPECT_LE(Dist(c->PointAt(2.0, 0), {2, 0, 0}), 1e-12);
    EXPECT_EQ(c->Domain(), KAM_Interval(0.0, 3.5));
}

}  // namespace

namespace {

// A chain of trimmed pieces of one curve evaluates as the uncut curve: the pieces keep their
// parameter lengths and the chain starts where the curve does, so both share parameters.
TEST(CompositeStrip, PiecesOfOneCurveEvaluateAsTheUncutCurve) {
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        const KAM_NurbsCurve3d_ptr whole = query_test::RandomCurve3d(rng, 3, 5, seed % 3 == 0);
        const KAM_Interval d = whole->Domain();
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<double> cuts{d.Min()};
        const int pieces = 2 + seed % 4;
        for (int i = 1; i < pieces; ++i) cuts.push_back(d.ParameterAt(double(i) / pieces));
        cuts.push_back(d.Max());
        KAM_CompositeStrip_ptr chain;
        for (int i = 0; i < pieces; ++i) {
            KAM_Curve3d_ptr piece(whole->Duplicate());
            ASSERT_TRUE(piece->Trim(KAM_Interval(cuts[i], cuts[i + 1]), -1.0));
            const KAM_Strip_ptr strip = Cylinder(piece, {0.1, 0.2, 1.0});
            if (i == 0) {
                chain = Chain(strip);
            } else {
                ASSERT_TRUE(chain->AddStrips(strip, false, 0.0));
            }
        }
        ASSERT_EQ(chain->MemberCount(), pieces);
        std::vector<double> ts = cuts;  // the joints, and random parameters
        for (int i = 0; i < 60; ++i) ts.push_back(d.ParameterAt(unit(rng)));
        for (double t : ts) {
            for (int side : {0, 1}) {
                double a[12], b[12];
                ASSERT_TRUE(chain->Evaluate(t, a, 3, side)) << t;
                ASSERT_TRUE(whole->Evaluate(t, b, 3, side));
                for (int k = 0; k < 12; ++k) EXPECT_NEAR(a[k], b[k], 1e-9 * (1 + std::fabs(b[k]))) << t << " " << k;
                EXPECT_LE(Dist(chain->StripDerivativesAt(t, 1, side).su, {0.1, 0.2, 1.0}), 1e-15);
            }
        }
        // Reversed, the chain runs through the same points backwards.
        ASSERT_TRUE(chain->Reverse());
        for (int i = 0; i < 20; ++i) {
            const double t = d.ParameterAt(unit(rng));
            double a[6], b[6];
            ASSERT_TRUE(chain->Evaluate(-t, a, 1, 0));
            ASSERT_TRUE(whole->Evaluate(t, b, 1, 1));
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(a[k], b[k], 1e-9);
                EXPECT_NEAR(a[3 + k], -b[3 + k], 1e-9);
            }
        }
    }
}

// S(u, v) = (u, v, 0) over [0, 4]^2, and strips of segments one unit above it.
KAM_Surface_ptr FlatSurface() {
    return KAM_Surface_ptr(query_geometry::MakeSurface(1, 1, {0, 4}, {0, 4},
                                                       [](int i, int j) { return KAM_Point3d(4.0 * i, 4.0 * j, 0); }));
}

KAM_Strip_ptr Over(const KAM_Surface_ptr& surface, const KAM_Point3d& a, const KAM_Point3d& b) {
    return KAM_Strip_ptr::Adopt(new KAM_CurveOverSurfaceStrip(Segment(a, b), surface, nullptr, KAM_UNSET_VALUE, 10.0));
}

KAM_Point3d Unit(KAM_Point3d p) {
    p.Normalize();
    return p;
}

// An iso line along u meets one along v: each side of the joint is its own member's foot curve and
// iso frame, and the two do not merge because their iso directions differ.
TEST(CompositeStrip, CurveOverSurfaceMembersEvaluateAtJointsFromBothSides) {
    const KAM_Surface_ptr plane = FlatSurface();
    KAM_CompositeStrip_ptr c = Chain(Over(plane, {0.5, 1.5, 1}, {2, 1.5, 1}));
    ASSERT_TRUE(c->AddStrips(Over(plane, {2, 1.5, 1}, {2, 3.5, 1}), false, 1e-6));
    ASSERT_EQ(c->MemberCount(), 2);
    EXPECT_FALSE(c->IsFlipped(1));
    const double joint = c->Member(1)->Domain().Min();
    EXPECT_EQ(joint, c->Member(0)->Domain().Max());
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        EXPECT_LE(Dist(c->PointAt(joint, side), {2, 1.5, 0}), 1e-9);
        const KAM_SurfaceDerivatives frame = c->StripDerivativesAt(joint, 1, side);
        ASSERT_EQ(frame.order, 1);
        EXPECT_LE(Dist(frame.point, {2, 1.5, 0}), 1e-9);
        // Across the iso line: -v before the joint, +u after it; both frames keep the surface's side.
        EXPECT_LE(Dist(frame.su, side == 0 ? KAM_Point3d(0, -1, 0) : KAM_Point3d(1, 0, 0)), 1e-12);
        EXPECT_GT(CrossProduct3d(frame.su, frame.sv).z, 0.0);
    }
    EXPECT_LE(Dist(Unit(c->DerivativeAt(joint, 0)), {1, 0, 0}), 1e-12);
    EXPECT_LE(Dist(Unit(c->DerivativeAt(joint, 1)), {0, 1, 0}), 1e-12);
    ASSERT_TRUE(c->Prepare());
    EXPECT_EQ(c->MemberCount(), 2);
}

// Prepare merges neighbouring curve-over-surface members whose iso directions agree or where one
// has none, and the merged strip runs through the same points.
TEST(CompositeStrip, PrepareMergesCurveOverSurfaceMembersOfOneIsoDirection) {
    struct Case {
        const char* name;
        KAM_Point3d a, b, c;
        int members;
    };
    const Case cases[] = {{"both along u", {0.5, 1.5, 1}, {2, 1.5, 1}, {3.5, 1.5, 1}, 1},
                          {"along u, then oblique", {0.5, 1.5, 1}, {2, 1.5, 1}, {3.5, 3, 1}, 1},
                          {"along u, then along v", {0.5, 1.5, 1}, {2, 1.5, 1}, {2, 3.5, 1}, 2}};
    const KAM_Surface_ptr plane = FlatSurface();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_CompositeStrip_ptr c = Chain(Over(plane, k.a, k.b));
        ASSERT_TRUE(c->AddStrips(Over(plane, k.b, k.c), false, 1e-6));
        ASSERT_EQ(c->MemberCount(), 2);
        const KAM_CompositeStrip_ptr reference(c->Duplicate());
        ASSERT_TRUE(c->Prepare());
        ASSERT_EQ(c->MemberCount(), k.members);
        EXPECT_TRUE(KAM_KindCast<KAM_CurveOverSurfaceStrip>(c->Member(0)));
        // The join matches the speeds at the joint, so only the point set is kept.
        EXPECT_LT(Hausdorff(KAM_Curve3d_ptr(reference), KAM_Curve3d_ptr(c)), 1e-9);
    }
}

// A curve-over-surface member along an iso line has a cross direction of its own; next to a member
// without one every such member turns to the perpendicular frame, otherwise none changes.
TEST(CompositeStrip, UnifyCrossDirectionsCountsCurveOverSurfaceMembers) {
    struct Case {
        const char* name;
        KAM_Point3d over0, over1;  // the curve-over-surface member
        bool plainNext;            // a curve strip from its foot point follows, else an iso strip
        bool perpendicular;
    };
    const Case cases[] = {{"iso next to a curve strip", {0.5, 1.5, 1}, {2, 1.5, 1}, true, true},
                          {"oblique next to a curve strip", {0.5, 0.5, 1}, {2, 1.5, 1}, true, false},
                          {"iso next to iso", {0.5, 1.5, 1}, {2, 1.5, 1}, false, false}};
    const KAM_Surface_ptr plane = FlatSurface();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_CompositeStrip_ptr c = Chain(Over(plane, k.over0, k.over1));
        const KAM_Strip_ptr next =
            k.plainNext ? Plain(Segment({k.over1.x, k.over1.y, 0}, {3, 3, 0})) : Over(plane, k.over1, {2, 3.5, 1});
        ASSERT_TRUE(c->AddStrips(next, false, 1e-6));
        ASSERT_EQ(c->MemberCount(), 2);
        c->UnifyCrossDirections();
        const KAM_CurveOverSurfaceStrip* first = KAM_KindCast<KAM_CurveOverSurfaceStrip>(c->Member(0));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->ForcePerpendicularCross(), k.perpendicular);
        if (k.perpendicular) {
            // The perpendicular frame has a unit along partial, the iso frame the curve's speed.
            const KAM_SurfaceDerivatives frame = c->StripDerivativesAt(0.5, 1, 0);
            ASSERT_EQ(frame.order, 1);
            EXPECT_NEAR(std::sqrt(frame.sv.SquaredLength()), 1.0, 1e-12);
            EXPECT_NEAR(DotProduct3d(frame.su, frame.sv), 0.0, 1e-12);
        }
    }
}

}  // namespace
