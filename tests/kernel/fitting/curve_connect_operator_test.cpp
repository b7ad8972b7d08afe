// Tests of KAM_CurveConnectOperator: chains of shuffled pieces, corners, joints and joins that fail.
#include "kernel/fitting/curve_connect_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/composite_strip.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/cylinder_strip.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::Dist;
using query_test::MakeCurve3d;

KAM_Curve3d_ptr Segment(const KAM_Point3d& a, const KAM_Point3d& b) { return MakeCurve3d(1, {0, 1}, {a, b}); }

// The largest distance from samples of `from` to the nearest of the curves `to`.
double OneSidedDistance(const KAM_Curve3d_ptr& from, const std::vector<KAM_Curve3d_ptr>& to, int samples) {
    double worst = 0.0;
    const KAM_Interval d = from->Domain();
    for (int i = 0; i <= samples; ++i) {
        const KAM_Point3d p = from->PointAt(d.ParameterAt(double(i) / samples), 0);
        double nearest = 1e300;
        for (const KAM_Curve3d_ptr& curve : to) {
            KAM_Point3d q;
            double distance = 0.0;
            ClosestPointOnCurve(p, curve, q, nullptr, &distance);
            nearest = std::min(nearest, distance);
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

double Hausdorff(const KAM_Curve3d_ptr& joined, const std::vector<KAM_Curve3d_ptr>& pieces, int samples) {
    double worst = OneSidedDistance(joined, pieces, samples);
    for (const KAM_Curve3d_ptr& piece : pieces) worst = std::max(worst, OneSidedDistance(piece, {joined}, samples / 4));
    return worst;
}

std::vector<KAM_Curve3d_ptr> Members(const KAM_ArrayHolder<KAM_Curve3d_ptr>& chain) {
    std::vector<KAM_Curve3d_ptr> out;
    for (const KAM_Curve3d_ptr& c : *chain) out.push_back(c);
    return out;
}

// A smooth random cubic with `spans` simple knots, cut into k pieces at random interior parameters.
std::vector<KAM_Curve3d_ptr> CutSmoothCurve(std::mt19937& rng, int k, KAM_NurbsCurve3d_ptr& whole) {
    whole = query_test::RandomCurve3d(rng, 3, 6, false);
    const KAM_Interval d = whole->Domain();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> cuts{d.Min(), d.Max()};
    while (int(cuts.size()) < k + 1) {
        const double t = d.ParameterAt(0.05 + 0.9 * unit(rng));
        bool apart = true;
        for (double c : cuts) apart = apart && std::fabs(c - t) > 0.02 * d.Length();
        if (apart) cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<KAM_Curve3d_ptr> pieces;
    for (int i = 0; i < k; ++i) {
        KAM_Curve3d_ptr piece(whole->Duplicate());
        EXPECT_TRUE(piece->Trim(KAM_Interval(cuts[i], cuts[i + 1]), -1.0));
        pieces.push_back(piece);
    }
    return pieces;
}

TEST(CurveConnect, ShuffledReversedPiecesJoinIntoTheWholeCurve) {
    for (int seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        const int k = 2 + seed % 7;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << k << " pieces");
        KAM_NurbsCurve3d_ptr whole;
        std::vector<KAM_Curve3d_ptr> pieces = CutSmoothCurve(rng, k, whole);
        std::shuffle(pieces.begin(), pieces.end(), rng);
        std::bernoulli_distribution coin(0.5);
        KAM_CurveConnectOperator op;
        for (const KAM_Curve3d_ptr& piece : pieces) {
            const bool reverse = coin(rng);
            if (reverse) {
                ASSERT_TRUE(piece->Reverse());
            }
            op.m_inputCurves.Append(piece);
        }
        ASSERT_TRUE(op.Connect());
        ASSERT_EQ(op.m_curveChains.GetCount(), 1);
        ASSERT_EQ(op.m_connectedCurves.GetCount(), 1);
        const KAM_ObjectArray<KAM_Curve3d_ptr>& chain = *op.m_curveChains[0];
        ASSERT_EQ(chain.GetCount(), k);
        const KAM_Curve3d_ptr joined = op.ConnectedCurve();
        EXPECT_LT(Hausdorff(joined, {KAM_Curve3d_ptr(whole)}, 120), 1e-9);
        // k - 1 joints: the members tile the joined domain, each oriented along the chain and
        // carrying the domain of its piece, where it evaluates like the joined curve.
        EXPECT_DOUBLE_EQ(chain[0]->Domain().Min(), joined->Domain().Min());
        EXPECT_DOUBLE_EQ(chain[k - 1]->Domain().Max(), joined->Domain().Max());
        for (int i = 0; i < k; ++i) {
            if (i + 1 < k) {
                EXPECT_DOUBLE_EQ(chain[i]->Domain().Max(), chain[i + 1]->Domain().Min());
            }
            const KAM_Interval d = chain[i]->Domain();
            for (double f : {0.0, 0.3, 1.0}) {
                const double t = d.ParameterAt(f);
                EXPECT_LE(Dist(chain[i]->PointAt(t, f < 1 ? 1 : 0), joined->PointAt(t, f < 1 ? 1 : 0)), 1e-9);
            }
        }
    }
}

TEST(CurveConnect, ClosedSquareChainsByTheAngleTolerance) {
    struct Case {
        const char* name;
        double angle;
        int chains;
    };
    for (const Case& c : {Case{"5 degrees", 0.08726646259971647, 4}, Case{"180 degrees", KAM_PI, 1}}) {
        SCOPED_TRACE(c.name);
        KAM_CurveConnectOperator op;
        op.m_chainAngleTolerance = c.angle;
        const KAM_Point3d corners[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
        // Every other side given the wrong way round.
        for (int i = 0; i < 4; ++i)
            op.m_inputCurves.Append(i % 2 ? Segment(corners[i + 1], corners[i]) : Segment(corners[i], corners[i + 1]));
        ASSERT_TRUE(op.Connect());
        EXPECT_EQ(op.m_curveChains.GetCount(), c.chains);
        EXPECT_EQ(op.m_connectedCurves.GetCount(), c.chains);
        if (c.chains == 1) {
            EXPECT_TRUE(op.ConnectedCurve()->IsClosed(1e-12));
            EXPECT_EQ(op.m_curveChains[0]->GetCount(), 4);
        }
    }
}

TEST(CurveConnect, StripChainJointsOpenAndClosed) {
    struct Case {
        const char* name;
        std::vector<KAM_Point3d> corners;
        double angle;
        int joints;
    };
    const Case cases[] = {
        {"open, nearly straight", {{0, 0, 0}, {1, 0, 0}, {2, 0.05, 0}, {3, 0.05, 0}}, 0.08726646259971647, 2},
        {"closed triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, KAM_PI, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveConnectOperator op;
        op.m_chainAngleTolerance = c.angle;
        for (int i = 0; i + 1 < int(c.corners.size()); ++i)
            op.m_inputStrips.Append(
                KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(Segment(c.corners[i], c.corners[i + 1]), {0, 0, 1})));
        ASSERT_TRUE(op.Connect());
        ASSERT_EQ(op.m_stripChains.GetCount(), 1);
        KAM_ArrayHolder<KAM_Point3d> points;
        KAM_Array<double> angles, parameters;
        EXPECT_EQ(op.GetJointPoints(points), c.joints);
        EXPECT_EQ(op.GetJointAngles(angles), c.joints);
        EXPECT_EQ(op.GetJointParameters(parameters), c.joints);
        const KAM_Strip_ptr strip = op.Strip(0);
        ASSERT_TRUE(strip);
        EXPECT_TRUE(KAM_KindCast<KAM_CompositeStrip>(strip));
        for (int j = 0; j < c.joints; ++j) {
            // The joints are corners of the input, reached by the connected strip at their parameters.
            double nearest = 1e300;
            for (const KAM_Point3d& corner : c.corners) nearest = std::min(nearest, Dist(corner, points[j]));
            EXPECT_LE(nearest, 1e-12);
            EXPECT_LE(Dist(strip->PointAt(parameters[j], 0), points[j]), 1e-9);
            EXPECT_GE(angles[j], 0.0);
            EXPECT_LE(angles[j], KAM_PI);
        }
        if (c.joints == 3) {
            // The tangents turn by more than a right angle at each corner of the triangle.
            for (double a : {angles[0], angles[1], angles[2]}) EXPECT_GT(a, KAM_PI / 2 - 1e-9);
        }
        EXPECT_TRUE(op.Strip(-1).IsEmpty());
        EXPECT_TRUE(op.Strip(1).IsEmpty());
    }
}

TEST(CurveConnect, SingleInputsListsAndReuse) {
    KAM_CurveConnectOperator op;
    EXPECT_FALSE(op.Connect());  // nothing to connect
    KAM_ArrayHolder<KAM_Point3d> points;
    EXPECT_EQ(op.GetJointPoints(points), KAM_CurveConnectOperator::kNoStripChain);

    const KAM_Curve3d_ptr curve = Segment({0, 0, 0}, {1, 0, 0});
    op.m_joinChains = false;
    op.m_inputCurves.Append(curve);
    op.m_inputStrips.Append(KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(Segment({5, 0, 0}, {6, 0, 0}), {0, 0, 1})));
    ASSERT_TRUE(op.Connect());
    ASSERT_EQ(op.m_connectedCurves.GetCount(), 1);
    EXPECT_NE(op.ConnectedCurve().RawObject(), curve.RawObject());  // a duplicate
    EXPECT_EQ((*op.m_curveChains[0])[0].RawObject(), curve.RawObject());
    EXPECT_TRUE(op.m_stripChains.IsEmpty());  // strips are ignored while there are curves

    // A reused operator: nothing of the first run survives.
    op.m_inputCurves.Clear();
    ASSERT_TRUE(op.Connect());
    EXPECT_TRUE(op.m_curveChains.IsEmpty());
    EXPECT_EQ(op.m_stripChains.GetCount(), 1);
    EXPECT_EQ(op.m_connectedStrips.GetCount(), 1);
}

TEST(CurveConnect, AMemberThatCannotBeJoinedStartsItsOwnChain) {
    // A closed quadratic loop starting where the open segment ends: chained with an angle
    // tolerance of pi, but a closed curve cannot be joined to another one.
    const KAM_Curve3d_ptr open = Segment({-1, 0, 0}, {0, 0, 0});
    const KAM_Curve3d_ptr loop = MakeCurve3d(2, {0, 0, 1, 2, 2}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {0, 0, 0}});
    ASSERT_TRUE(loop->IsClosed(1e-12));
    const KAM_Interval loopDomain = loop->Domain();
    KAM_CurveConnectOperator op;
    op.m_chainAngleTolerance = KAM_PI;
    op.m_inputCurves.Append(loop);
    op.m_inputCurves.Append(open);
    ASSERT_TRUE(op.Connect());
    // Every input is in exactly one chain, and every chain's join covers its members.
    int members = 0;
    ASSERT_EQ(op.m_connectedCurves.GetCount(), op.m_curveChains.GetCount());
    for (int i = 0; i < op.m_curveChains.GetCount(); ++i) {
        members += op.m_curveChains[i]->GetCount();
        EXPECT_LT(Hausdorff(op.m_connectedCurves[i], Members(op.m_curveChains[i]), 60), 1e-9) << "chain " << i;
    }
    EXPECT_EQ(members, 2);
    // The loop may be reversed to run along the chain, but keeps its parameter length.
    EXPECT_DOUBLE_EQ(loop->Domain().Length(), loopDomain.Length());
}

TEST(CurveConnect, DegenerateInputsNeitherVanishNorCorruptAJoin) {
    const double nan = std::nan("");
    const KAM_Curve3d_ptr withNaN = Segment({2, 0, 0}, {nan, 0, 0});
    const KAM_Curve3d_ptr zeroLength = MakeCurve3d(1, {0, 1}, {{1, 0, 0}, {1, 0, 0}});
    KAM_CurveConnectOperator op;
    op.m_inputCurves.Append(Segment({0, 0, 0}, {1, 0, 0}));
    op.m_inputCurves.Append(zeroLength);
    op.m_inputCurves.Append(Segment({1, 0, 0}, {2, 0, 0}));
    op.m_inputCurves.Append(withNaN);
    op.m_inputCurves.Append(KAM_Curve3d_ptr());
    ASSERT_TRUE(op.Connect());
    ASSERT_EQ(op.m_connectedCurves.GetCount(), op.m_curveChains.GetCount());
    int members = 0;
    for (int i = 0; i < op.m_curveChains.GetCount(); ++i) {
        const std::vector<KAM_Curve3d_ptr> chain = Members(op.m_curveChains[i]);
        members += int(chain.size());
        if (std::find(chain.begin(), chain.end(), withNaN) != chain.end()) continue;
        EXPECT_LT(Hausdorff(op.m_connectedCurves[i], chain, 40), 1e-9) << "chain " << i;
    }
    EXPECT_EQ(members, 4);  // the empty slot is in no chain
    EXPECT_EQ(zeroLength->Domain(), KAM_Interval(0, 1));
}

TEST(CurveConnect, PolylinesJoinAsAPolylineAndMixedChainsAsAComposite) {
    KAM_ObjectArray<KAM_Point3d> a, b;
    a.Append({0, 0, 0});
    a.Append({1, 0, 0});
    b.Append({1, 0, 0});
    b.Append({2, 0.01, 0});
    const KAM_Curve3d_ptr pa = KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(a));
    const KAM_Curve3d_ptr pb = KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(b));
    struct Case {
        const char* name;
        KAM_Curve3d_ptr second;
        const char* kind;
    };
    for (const Case& c : {Case{"polylines", pb, "KAM_PolylineCurve3d"},
                          Case{"mixed", Segment({1, 0, 0}, {2, 0.01, 0}), "KAM_CompositeCurve3d"}}) {
        SCOPED_TRACE(c.name);
        KAM_CurveConnectOperator op;
        op.m_inputCurves.Append(KAM_Curve3d_ptr(pa->Duplicate()));
        op.m_inputCurves.Append(c.second);
        ASSERT_TRUE(op.Connect());
        ASSERT_EQ(op.m_connectedCurves.GetCount(), 1);
        EXPECT_STREQ(op.ConnectedCurve()->GetClassName(), c.kind);
        EXPECT_LT(Hausdorff(op.ConnectedCurve(), Members(op.m_curveChains[0]), 40), 1e-9);
    }
}

// Strips over a plane along one iso line, picked out of order and one of them backwards: the chain
// is joined into one curve-over-surface strip. Next to a curve strip the iso frame turns to the
// perpendicular one.
TEST(CurveConnect, CurveOverSurfaceStripsChainIntoOneStrip) {
    const KAM_Surface_ptr plane(query_geometry::MakeSurface(
        1, 1, {0, 4}, {0, 4}, [](int i, int j) { return KAM_Point3d(4.0 * i, 4.0 * j, 0); }));
    auto over = [&](const KAM_Point3d& a, const KAM_Point3d& b) {
        return KAM_Strip_ptr::Adopt(
            new KAM_CurveOverSurfaceStrip(Segment(a, b), plane, nullptr, KAM_UNSET_VALUE, 10.0));
    };
    const std::vector<KAM_Point3d> corners{{0.5, 1.5, 1}, {1.5, 1.5, 1}, {2.5, 1.5, 1}, {3.5, 1.5, 1}};
    KAM_CurveConnectOperator op;
    op.m_inputStrips.Append(over(corners[2], corners[1]));
    op.m_inputStrips.Append(over(corners[0], corners[1]));
    op.m_inputStrips.Append(over(corners[2], corners[3]));
    ASSERT_TRUE(op.Connect());
    ASSERT_EQ(op.m_stripChains.GetCount(), 1);
    ASSERT_EQ(op.m_stripChains[0]->GetCount(), 3);
    const KAM_Strip_ptr strip = op.Strip(0);
    ASSERT_TRUE(strip);
    const KAM_CurveOverSurfaceStrip* merged = KAM_KindCast<KAM_CurveOverSurfaceStrip>(strip);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->IsoDirection(), 0);
    EXPECT_FALSE(merged->ForcePerpendicularCross());
    KAM_ArrayHolder<KAM_Point3d> points;
    KAM_Array<double> parameters;
    ASSERT_EQ(op.GetJointPoints(points), 2);
    ASSERT_EQ(op.GetJointParameters(parameters), 2);
    for (int j = 0; j < 2; ++j) {
        // The joint points are the picked curves' corners; the strip runs through their foot points.
        const KAM_Point3d foot(points[j].x, points[j].y, 0);
        EXPECT_LE(Dist(strip->PointAt(parameters[j], 0), foot), 1e-9);
        EXPECT_LE(Dist(strip->PointAt(parameters[j], 1), foot), 1e-9);
    }
    const KAM_Interval d = strip->Domain();
    const double ends =
        Dist(strip->PointAt(d.Min(), 0), {0.5, 1.5, 0}) + Dist(strip->PointAt(d.Max(), 0), {3.5, 1.5, 0});
    const double swapped =
        Dist(strip->PointAt(d.Min(), 0), {3.5, 1.5, 0}) + Dist(strip->PointAt(d.Max(), 0), {0.5, 1.5, 0});
    EXPECT_LE(std::min(ends, swapped), 1e-9);

    // The curve strip starts at the foot point where the strip over the plane ends.
    KAM_CurveConnectOperator mixed;
    mixed.m_inputStrips.Append(over(corners[0], corners[1]));
    mixed.m_inputStrips.Append(KAM_Strip_ptr::Adopt(new KAM_CurveStrip(Segment({1.5, 1.5, 0}, {2.5, 1.5, 0}))));
    ASSERT_TRUE(mixed.Connect());
    const KAM_CompositeStrip* composite = KAM_KindCast<KAM_CompositeStrip>(mixed.Strip(0));
    ASSERT_TRUE(composite);
    ASSERT_EQ(composite->MemberCount(), 2);
    const KAM_CurveOverSurfaceStrip* first = KAM_KindCast<KAM_CurveOverSurfaceStrip>(composite->Member(0));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->ForcePerpendicularCross());
}

// A strip over a plane that its curve never comes near is invalid and answers the origin as its
// point, where a curve strip ends: it is no member of that strip's join, yet stays in a chain.
TEST(CurveConnect, AnInvalidStripNeitherVanishesNorJoins) {
    const KAM_Surface_ptr plane(query_geometry::MakeSurface(
        1, 1, {0, 4}, {0, 4}, [](int i, int j) { return KAM_Point3d(4.0 * i, 4.0 * j, 0); }));
    const KAM_Strip_ptr invalid = KAM_Strip_ptr::Adopt(
        new KAM_CurveOverSurfaceStrip(Segment({0.5, 0.5, 50}, {1.5, 0.5, 50}), plane, nullptr, KAM_UNSET_VALUE, 1.0));
    ASSERT_FALSE(invalid->IsValid());
    const KAM_Strip_ptr plain = KAM_Strip_ptr::Adopt(new KAM_CurveStrip(Segment({-1, 0, 0}, {0, 0, 0})));
    KAM_CurveConnectOperator op;
    op.m_chainAngleTolerance = KAM_PI;
    op.m_inputStrips.Append(plain);
    op.m_inputStrips.Append(invalid);
    (void)op.Connect();  // whether a chain counts here is not the point
    int members = 0;
    for (int i = 0; i < op.m_stripChains.GetCount(); ++i) members += op.m_stripChains[i]->GetCount();
    EXPECT_EQ(members, 2);
    EXPECT_EQ(plain->Domain(), KAM_Interval(0, 1));
    for (int i = 0; i < op.m_connectedStrips.GetCount(); ++i) {
        const KAM_Strip_ptr& joined = op.m_connectedStrips[i];
        if (!joined || !joined->IsValid()) continue;
        // A valid join is the curve strip alone.
        EXPECT_EQ(joined->Domain().Length(), 1.0);
        EXPECT_LE(Dist(joined->PointAt(joined->Domain().Max(), 0), {0, 0, 0}), 1e-12);
    }
}

}  // namespace

namespace {

// Two rails along x crossed by two rungs along y, all straight and jittered in the xy plane.
struct HashPattern {
    KAM_Point3d from[4], to[4];  // rails 0 and 1, rungs 2 and 3
    KAM_Point3d crossings[4];
};

KAM_Point3d CrossingXY(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c, const KAM_Point3d& d) {
    const double ux = b.x - a.x, uy = b.y - a.y, vx = d.x - c.x, vy = d.y - c.y;
    const double s = ((c.x - a.x) * vy - (c.y - a.y) * vx) / (ux * vy - uy * vx);
    return {a.x + s * ux, a.y + s * uy, 0.0};
}

HashPattern RandomHash(std::mt19937& rng) {
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    double j[8];
    for (double& v : j) v = jitter(rng);
    HashPattern h;
    h.from[0] = {-1.0, j[0], 0.0};
    h.to[0] = {3.0, j[1], 0.0};
    h.from[1] = {3.0, 1.0 + j[2], 0.0};  // against the first rail
    h.to[1] = {-1.0, 1.0 + j[3], 0.0};
    h.from[2] = {j[4], -1.0, 0.0};
    h.to[2] = {j[5], 2.0, 0.0};
    h.from[3] = {2.0 + j[6], 2.0, 0.0};
    h.to[3] = {2.0 + j[7], -1.0, 0.0};
    int k = 0;
    for (int rail = 0; rail < 2; ++rail)
        for (int rung = 2; rung < 4; ++rung)
            h.crossings[k++] = CrossingXY(h.from[rail], h.to[rail], h.from[rung], h.to[rung]);
    return h;
}

// The loop runs round the middle cell: every member goes from one crossing to a neighbouring one
// along a straight side, each member starting where the one before ends, every crossing visited once.
template <class T>
void ExpectMiddleCell(const KAM_ObjectArray<T>& loop, const HashPattern& h) {
    ASSERT_EQ(loop.GetCount(), 4);
    bool visited[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(loop[i]);
        const KAM_Point3d s = loop[i]->PointAtStart(), e = loop[i]->PointAtEnd();
        EXPECT_LE(Dist(e, loop[(i + 1) % 4]->PointAtStart()), 1e-7);
        int at = -1;
        for (int k = 0; k < 4; ++k)
            if (Dist(s, h.crossings[k]) <= 1e-7) at = k;
        ASSERT_GE(at, 0);
        EXPECT_FALSE(visited[at]);
        visited[at] = true;
        // Straight: the middle lies halfway between the ends.
        const KAM_Interval d = loop[i]->Domain();
        EXPECT_LE(Dist(loop[i]->PointAt(d.ParameterAt(0.5), 0), 0.5 * (s + e)), 1e-9);
        EXPECT_GT(Dist(s, e), 0.5);
    }
}

TEST(CurveConnect, LoopModeCutsCrossingChainsIntoTheMiddleCell) {
    std::mt19937 rng(1801);
    for (bool strips : {false, true}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(::testing::Message() << (strips ? "strips" : "curves") << " trial " << trial);
            const HashPattern h = RandomHash(rng);
            KAM_CurveConnectOperator op;
            for (int i = 0; i < 4; ++i) {
                const KAM_Curve3d_ptr side = Segment(h.from[i], h.to[i]);
                if (strips)
                    op.m_inputStrips.Append(KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(side, {0, 0, 1})));
                else
                    op.m_inputCurves.Append(side);
            }
            // Without the loop mode: four chains of one member each and no loops.
            ASSERT_TRUE(op.Connect());
            EXPECT_TRUE(op.m_curveLoops.IsEmpty());
            EXPECT_TRUE(op.m_stripLoops.IsEmpty());
            const int connected = strips ? op.m_connectedStrips.GetCount() : op.m_connectedCurves.GetCount();
            ASSERT_EQ(connected, 4);

            op.m_findLoops = true;
            ASSERT_TRUE(op.Connect());
            ASSERT_EQ(strips ? op.m_connectedStrips.GetCount() : op.m_connectedCurves.GetCount(), 4);
            if (strips) {
                EXPECT_TRUE(op.m_curveLoops.IsEmpty());
                ASSERT_EQ(op.m_stripLoops.GetCount(), 1);
                ExpectMiddleCell(*op.m_stripLoops[0], h);
            } else {
                EXPECT_TRUE(op.m_stripLoops.IsEmpty());
                ASSERT_EQ(op.m_curveLoops.GetCount(), 1);
                ExpectMiddleCell(*op.m_curveLoops[0], h);
            }
            // The connected results keep their whole sides (in chain order, not input order): the
            // loop pieces are trimmed copies.
            std::vector<double> sides, whole;
            for (int i = 0; i < 4; ++i) {
                sides.push_back(Dist(h.from[i], h.to[i]));
                const KAM_Point3d s =
                    strips ? op.m_connectedStrips[i]->PointAtStart() : op.m_connectedCurves[i]->PointAtStart();
                const KAM_Point3d e =
                    strips ? op.m_connectedStrips[i]->PointAtEnd() : op.m_connectedCurves[i]->PointAtEnd();
                whole.push_back(Dist(s, e));
            }
            std::sort(sides.begin(), sides.end());
            std::sort(whole.begin(), whole.end());
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(whole[i], sides[i], 1e-9);
        }
    }
}

TEST(CurveConnect, LoopModeSplitsASingleInputAtItsCorners) {
    struct Case {
        const char* name;
        bool strip;
        double bendDegrees;
        int members;
    };
    const Case cases[] = {{"curve, sharp corner", false, 30.0, 2},
                          {"curve, slight bend", false, 2.0, 1},
                          {"strip, sharp corner", true, 30.0, 2},
                          {"strip, slight bend", true, 2.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double a = c.bendDegrees * KAM_PI / 180.0;
        const KAM_Point3d corner(0, 0, 0), start(-1, 0, 0), end(std::cos(a), std::sin(a), 0);
        for (bool findLoops : {false, true}) {
            KAM_CurveConnectOperator op;
            op.m_findLoops = findLoops;
            const KAM_Curve3d_ptr bent = MakeCurve3d(1, {0, 1, 2}, {start, corner, end});
            if (c.strip)
                op.m_inputStrips.Append(KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(bent, {0, 0, 1})));
            else
                op.m_inputCurves.Append(bent);
            ASSERT_TRUE(op.Connect());
            if (!findLoops) {
                EXPECT_TRUE(op.m_curveLoops.IsEmpty());
                EXPECT_TRUE(op.m_stripLoops.IsEmpty());
                continue;
            }
            std::vector<KAM_Point3d> starts, ends;
            if (c.strip) {
                ASSERT_EQ(op.m_stripLoops.GetCount(), 1);
                for (const KAM_Strip_ptr& m : *op.m_stripLoops[0]) {
                    ASSERT_TRUE(m);
                    starts.push_back(m->PointAtStart());
                    ends.push_back(m->PointAtEnd());
                }
            } else {
                ASSERT_EQ(op.m_curveLoops.GetCount(), 1);
                for (const KAM_Curve3d_ptr& m : *op.m_curveLoops[0]) {
                    ASSERT_TRUE(m);
                    starts.push_back(m->PointAtStart());
                    ends.push_back(m->PointAtEnd());
                }
            }
            ASSERT_EQ(int(starts.size()), c.members);
            EXPECT_LE(Dist(starts.front(), start), 1e-9);
            EXPECT_LE(Dist(ends.back(), end), 1e-9);
            if (c.members == 2) {
                EXPECT_LE(Dist(ends[0], corner), 1e-9);
                EXPECT_LE(Dist(starts[1], corner), 1e-9);
            }
        }
    }
}

}  // namespace
