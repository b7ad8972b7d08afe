// The Multi Blend operator over host objects: the chain and hole analysis (corner counts, split
// points by parameter, arc length, the speed law and free points, continuity rules), the lists it
// hands the creator laid out in the creator's reading order when open and tangentially closing
// chains come first, star points given back past a three-sided filling, the gap line, and the
// answers to bad input. Positions are checked against closed forms of the scenes' curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/opennurbs/on_line_curve.h"
#include "tests/commands/patches/multi_blend_fixtures.h"

namespace {

using namespace multi_blend_fixture;

ON_3dPoint Mid(const ON_3dPoint& a, const ON_3dPoint& b) { return 0.5 * (a + b); }

// Index of the polygon side whose middle is nearest the point.
int SideOf(const std::vector<ON_3dPoint>& polygon, const KAM_Point3d& p) {
    int best = -1;
    double d = 1e300;
    for (int k = 0; k < static_cast<int>(polygon.size()); ++k) {
        const double e = Distance(p, Mid(polygon[k], polygon[(k + 1) % polygon.size()]));
        if (e < d) d = e, best = k;
    }
    return best;
}

// True when every point of the list lies within tol of one of the expected, each used once.
bool SameSet(std::vector<ON_3dPoint> expected, const std::vector<KAM_Point3d>& got, double tol) {
    if (expected.size() != got.size()) return false;
    for (const KAM_Point3d& p : got) {
        auto it =
            std::find_if(expected.begin(), expected.end(), [&](const ON_3dPoint& q) { return Distance(p, q) < tol; });
        if (it == expected.end()) return false;
        expected.erase(it);
    }
    return true;
}

ON_3dPoint At(const ON_Curve& c, double f) {
    const ON_Interval d = c.Domain();
    return c.PointAt(d.ParameterAt(f));
}

std::vector<KAM_Point3d> Points(const KAM_Array<KAM_Point3d>& a) {
    std::vector<KAM_Point3d> v;
    for (int i = 0; i < a.GetCount(); ++i) v.push_back(a[i]);
    return v;
}

class MultiBlendOperator : public MultiBlendTest {};

TEST_F(MultiBlendOperator, HolesGetTheirCornerCountsAndSplitPointsAtTheFractionsOfTheirKind) {
    // Five flap edges: one point per side at its middle, by parameter.
    {
        const auto pentagon = Polygon(5, 0, 0, 2);
        AddFlaps(pentagon);
        Select();
        const KAM_MultiBlendChainLists l = Analyse();
        ASSERT_EQ(l.cornerCounts.GetCount(), 1);
        EXPECT_EQ(l.cornerCounts[0], 5);
        ASSERT_EQ(l.splitPoints.GetCount(), 5);
        std::vector<ON_3dPoint> middles;
        for (int k = 0; k < 5; ++k) middles.push_back(Mid(pentagon[k], pentagon[(k + 1) % 5]));
        EXPECT_TRUE(SameSet(middles, Points(l.splitPoints), 1e-9));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(l.holeIndices[i], 0);
            EXPECT_EQ(l.edgeIndices[i], i);
            EXPECT_EQ(l.sideIndices[i], i);
            EXPECT_EQ(l.toolIndices[i], 0);
        }
        // Snap points: both ends of every side.
        EXPECT_EQ(l.snapPoints.GetCount(), 10);
    }
    edges.Empty();
    // One closed smooth edge (the ring's rim): four points at the quarters of its domain, the
    // circle's axis points, starting at the seam.
    {
        AddRing(20, 0, 2);
        Select();
        const KAM_MultiBlendChainLists l = Analyse();
        ASSERT_EQ(l.cornerCounts.GetCount(), 1);
        EXPECT_EQ(l.cornerCounts[0], 0);
        ASSERT_EQ(l.splitPoints.GetCount(), 4);
        EXPECT_TRUE(SameSet({ON_3dPoint(22, 0, 0), ON_3dPoint(20, 2, 0), ON_3dPoint(18, 0, 0), ON_3dPoint(20, -2, 0)},
                            Points(l.splitPoints), 1e-9));
        EXPECT_LT(Distance(l.splitPoints[0], ON_3dPoint(22, 0, 0)), 1e-9);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(l.toolIndices[i], i);
    }
    edges.Empty();
    // Two free arcs closing with corners: 1/3 and 2/3 of each; one closed free curve with a corner:
    // the quarters. Both sets are the same whichever way the chain runs.
    {
        const auto upper = Spline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, 3);
        const auto lower = Spline({{4, 0, 0}, {3, -1, 0}, {1, -1.5, 0}, {0, 0, 0}}, 3);
        AddCurve(*upper);
        AddCurve(*lower);
        Select();
        const KAM_MultiBlendChainLists l = Analyse();
        ASSERT_EQ(l.cornerCounts.GetCount(), 1);
        EXPECT_EQ(l.cornerCounts[0], 2);
        ASSERT_EQ(l.splitPoints.GetCount(), 4);
        EXPECT_TRUE(SameSet({At(*upper, 1.0 / 3), At(*upper, 2.0 / 3), At(*lower, 1.0 / 3), At(*lower, 2.0 / 3)},
                            Points(l.splitPoints), 1e-9));
        // Free curves carry position only.
        for (int e = 0; e < 2; ++e) {
            EXPECT_EQ(l.maxContinuities[e], 0);
            EXPECT_EQ(l.edgeContinuities[e], 0);
        }
    }
    edges.Empty();
    {
        const auto drop = Spline({{0, 0, 0}, {1, 1, 0}, {0, 3, 0}, {-1, 1, 0}, {0, 0, 0}}, 3);
        AddCurve(*drop);
        Select();
        const KAM_MultiBlendChainLists l = Analyse();
        ASSERT_EQ(l.cornerCounts.GetCount(), 1);
        EXPECT_EQ(l.cornerCounts[0], 1);
        EXPECT_TRUE(SameSet({At(*drop, 0.25), At(*drop, 0.5), At(*drop, 0.75)}, Points(l.splitPoints), 1e-9));
    }
}

TEST_F(MultiBlendOperator, ArcLengthPutsTheMiddleHalfWayAlongAnUnevenlyParametrisedSide) {
    // A pentagon of free curves whose first side is a straight cubic with its control points bunched
    // at the start: by parameter its middle lies off the geometric one.
    const auto pentagon = Polygon(5, 0, 0, 3);
    const ON_3dPoint a = pentagon[0], b = pentagon[1];
    const auto uneven = Spline({a, a + 0.05 * (b - a), a + 0.1 * (b - a), b}, 3);
    AddCurve(*uneven);
    for (int k = 1; k < 5; ++k) AddCurve(ON_LineCurve(pentagon[k], pentagon[(k + 1) % 5]));
    Select();
    for (int definition : {0, 1}) {
        SCOPED_TRACE(definition);
        Value("MB_GlobalSplitPositionDefinition")->SetIntValue(definition, false);
        const KAM_MultiBlendChainLists l = Analyse();
        ASSERT_EQ(l.splitPoints.GetCount(), 5);
        int side0 = -1;
        for (int i = 0; i < 5; ++i)
            if (SideOf(pentagon, l.splitPoints[i]) == 0) side0 = i;
        ASSERT_GE(side0, 0);
        const ON_3dPoint expected = definition == 0 ? At(*uneven, 0.5) : Mid(a, b);
        EXPECT_LT(Distance(l.splitPoints[side0], expected), 2e-3);
        if (definition == 0) EXPECT_GT(Distance(l.splitPoints[side0], Mid(a, b)), 0.5);
    }
}

TEST_F(MultiBlendOperator, OneSmoothClosedEdgeWithUnequalEndSpeedsIsReSpacedByTheRationalLaw) {
    // A closed cubic, smooth at its closure, leaving its start three times faster than it arrives.
    const ON_3dPoint s(0, 0, 0);
    const auto loop =
        Spline({s, s + ON_3dVector(3, 0, 0), {4, 3, 0}, {0, 4, 0}, {-3, 2, 0}, s - ON_3dVector(1, 0, 0), s}, 3);
    ON_3dVector d0 = loop->DerivativeAt(loop->Domain().Min()), d1 = loop->DerivativeAt(loop->Domain().Max());
    ASSERT_GT(d0.Length(), 1.02 * d1.Length());
    AddCurve(*loop);
    Select();
    const KAM_MultiBlendChainLists l = Analyse();
    ASSERT_EQ(l.cornerCounts.GetCount(), 1);
    ASSERT_EQ(l.cornerCounts[0], 0);
    ASSERT_EQ(l.splitPoints.GetCount(), 4);
    // f -> w1 f / (w0 (1 - f) + w1 f), w = sqrt of the end speeds of the chain's own direction.
    auto expected = [&](bool reversed) {
        const double w0 = std::sqrt((reversed ? d1 : d0).Length()), w1 = std::sqrt((reversed ? d0 : d1).Length());
        std::vector<ON_3dPoint> p;
        for (double f : {0.0, 0.25, 0.5, 0.75}) {
            const double g = w1 * f / (w0 * (1 - f) + w1 * f);
            p.push_back(At(*loop, reversed ? 1 - g : g));
        }
        return p;
    };
    const std::vector<KAM_Point3d> got = Points(l.splitPoints);
    EXPECT_TRUE(SameSet(expected(false), got, 1e-9) || SameSet(expected(true), got, 1e-9));
    // Not the plain quarters.
    EXPECT_FALSE(SameSet({At(*loop, 0), At(*loop, 0.25), At(*loop, 0.5), At(*loop, 0.75)}, got, 1e-6));
}

TEST_F(MultiBlendOperator, EdgeContinuitiesFollowOrderTangentPlanesAndPreviousValues) {
    // Flap 0 tilted out of the plane: its normals at its corners leave the neighbouring sides'
    // directions, so it can carry no more than position there; the other sides keep their order.
    const auto pentagon = Polygon(5, 0, 0, 2);
    AddFlaps(pentagon, {0.8});
    Select();
    Value("MB_GlobalEdgeContinuity")->SetIntValue(2, false);
    KAM_MultiBlendChainLists l = Analyse();
    ASSERT_EQ(l.edgeContinuities.GetCount(), 5);
    for (int e = 0; e < 5; ++e) {
        const int side = SideOf(pentagon, l.splitPoints[e]);
        SCOPED_TRACE(side);
        EXPECT_EQ(l.maxContinuities[e], 2);
        EXPECT_EQ(l.maxSuitableContinuities[e], side == 0 ? 0 : 2);
        EXPECT_EQ(l.edgeContinuities[e], side == 0 ? 0 : 2);
    }
    // Previous values are kept, capped by the order: 0 stays 0, 2 stays 2 even where the tangent
    // planes disagree (the user chose it).
    KAM_MultiBlendChainLists again;
    for (int e = 0; e < 5; ++e) again.edgeContinuities.Append(e % 2 == 0 ? 0 : 2);
    op->BuildEdgeChains(again);
    for (int e = 0; e < 5; ++e) EXPECT_EQ(again.edgeContinuities[e], e % 2 == 0 ? 0 : 2);
    // On free curves the order 0 caps a previous 2.
    edges.Empty();
    for (int k = 0; k < 5; ++k) AddCurve(ON_LineCurve(pentagon[k], pentagon[(k + 1) % 5]));
    Select();
    KAM_MultiBlendChainLists free;
    for (int e = 0; e < 5; ++e) free.edgeContinuities.Append(2);
    op->BuildEdgeChains(free);
    for (int e = 0; e < 5; ++e) EXPECT_EQ(free.edgeContinuities[e], 0);
}

TEST_F(MultiBlendOperator, AFreeSplitPointDraggedOffItsEdgeReturnsToItsClosestPoint) {
    const auto pentagon = Polygon(5, 0, 0, 2);
    AddFlaps(pentagon);
    Select();
    KAM_MultiBlendChainLists l = Analyse();
    ASSERT_EQ(l.splitPoints.GetCount(), 5);
    KAM_MultiBlendChainLists moved;
    const ON_3dVector off(0.3, -0.2, 0.5);
    for (int e = 0; e < 5; ++e) {
        moved.splitDefinitions.Append(KAM_MultiBlendOperator::kSplitFree);
        moved.splitPoints.Append(l.splitPoints[e] + KAM_Point3d(off.x, off.y, off.z));
    }
    op->BuildEdgeChains(moved);
    ASSERT_EQ(moved.splitPoints.GetCount(), 5);
    for (int e = 0; e < 5; ++e) {
        const int k = SideOf(pentagon, l.splitPoints[e]);
        const ON_3dPoint a = pentagon[k], b = pentagon[(k + 1) % 5];
        const ON_3dPoint p(l.splitPoints[e].x + off.x, l.splitPoints[e].y + off.y, l.splitPoints[e].z + off.z);
        const ON_3dVector ab = b - a;
        const ON_3dPoint foot = a + ((p - a) * ab / (ab * ab)) * ab;
        EXPECT_LT(Distance(moved.splitPoints[e], foot), 1e-6) << e;
        EXPECT_EQ(moved.splitDefinitions[e], KAM_MultiBlendOperator::kSplitFree);
    }
}

// An open chain and a chain of three arcs closing tangentially come before the hole (whichever order
// the chaining finds): the per-hole and per-edge lists hold the hole alone, and what the creator
// reads per chain (invert flags) and per closed chain (continuities) is laid out for every chain.
TEST_F(MultiBlendOperator, ChainsThatAreNoHolesTakeTheirPlacesInWhatTheCreatorReads) {
    // The chaining starts from the last edge picked, so the ring picked first is the last chain.
    AddRing(0, 0, 2);
    AddCurve(ON_LineCurve(ON_3dPoint(-20, 0, 0), ON_3dPoint(-12, 3, 0)));
    const auto circle = Circle(0, 30, 3);
    for (int k = 0; k < 3; ++k) {
        ON_Curve* arc = circle->DuplicateCurve();
        ASSERT_TRUE(arc->Trim(ON_Interval(4.0 * k / 3, 4.0 * (k + 1) / 3)));
        AddCurve(*arc);
        delete arc;
    }
    Select();
    ASSERT_EQ(Compute(), kStepDone);
    const KAM_Array<int> corners = Value("MB_CornerCount")->GetIntListValue();
    ASSERT_EQ(corners.GetCount(), 1);
    EXPECT_EQ(corners[0], 0);
    const KAM_Array<int> holes = Value("MB_HoleIndex")->GetIntListValue();
    ASSERT_EQ(holes.GetCount(), 1);
    EXPECT_EQ(holes[0], 0);
    EXPECT_EQ(op->GetUnfilledHoles().GetCount(), 0);

    KAM_Array<bool> invert;
    invert.Append(true);
    Value("MB_InvertFlags")->SetBoolListValue(invert, false);
    KAM_MultiBlendCreator creator;
    ASSERT_TRUE(op->PrepareCreator(creator, 0));
    // Three chains: one flag each, the hole's alone set.
    ASSERT_EQ(creator.m_invertFlags.GetCount(), 3);
    int set = 0;
    for (int c = 0; c < 3; ++c) set += creator.m_invertFlags[c] ? 1 : 0;
    EXPECT_EQ(set, 1);
    // Two closed chains: the three arcs at position, then or before the ring at tangency.
    const KAM_Array<int>& continuities = creator.m_edgeContinuities;
    ASSERT_EQ(continuities.GetCount(), 4);
    const bool ringFirst = continuities[0] == 1;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(continuities[i], i == (ringFirst ? 0 : 3) ? 1 : 0) << i;
    // The creator then reads the hole's own flag: with it cleared again the rim is filled as before.
    invert[0] = false;
    Value("MB_InvertFlags")->SetBoolListValue(invert, false);
    EXPECT_EQ(Compute(0), kStepDone);
    EXPECT_EQ(op->GetUnfilledHoles().GetCount(), 0);
}

// A three-sided hole, whose filling reports a star point it never takes back, before a five-sided
// one: with free star points the five-sided star stays where it was put.
TEST_F(MultiBlendOperator, AGivenStarReachesItsFillingPastAThreeSidedOne) {
    // The chaining starts from the last edge picked: the triangle's chain comes first.
    AddFlaps(Polygon(5, 12, 0, 2));
    AddFlaps(Polygon(3, 0, 0, 2));
    Select();
    ASSERT_EQ(Compute(), kStepDone);
    ASSERT_EQ(Value("MB_CornerCount")->GetIntListValue()[0], 3);
    KAM_Array<KAM_Point3d> stars;
    ASSERT_TRUE(Value("MB_StarPosition")->GetPointListValue(stars));
    ASSERT_EQ(stars.GetCount(), 2);
    const KAM_Array<int> counts = Value("MB_StarCounts")->GetIntListValue();
    ASSERT_EQ(counts.GetCount(), 2);
    EXPECT_EQ(counts[0] + counts[1], 2);
    const int five = Distance(stars[0], ON_3dPoint(12, 0, 0)) < Distance(stars[1], ON_3dPoint(12, 0, 0)) ? 0 : 1;
    const KAM_Point3d q(12.4, 0.3, 0.0);
    stars[five] = q;
    Value("MB_StarPosition")->SetPointListValue(stars, false);
    Value("MB_GlobalStarPositionDefinition")->SetIntValue(1, false);
    ASSERT_EQ(Compute(0), kStepDone);
    // Every patch of the five-sided hole starts at the given star.
    int atStar = 0;
    for (int i = 0; i < op->GetOutputFeatures().GetCount(); ++i) {
        const ON_Surface* s = Result(i);
        ASSERT_TRUE(s);
        const ON_3dPoint corner = s->PointAt(s->Domain(0).Min(), s->Domain(1).Min());
        if (Distance(q, corner) < 1e-9) ++atStar;
    }
    EXPECT_EQ(atStar, 5);
}

TEST_F(MultiBlendOperator, OpenEdgesShowTheirSmallestGapUntilTheToleranceJoinsThem) {
    AddCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(10, 0, 0)));
    AddCurve(ON_LineCurve(ON_3dPoint(10.5, 0, 0), ON_3dPoint(20.5, 0, 0)));
    Select();
    EXPECT_EQ(Compute(), kStepNothingDone);
    EXPECT_TRUE(op->HasGapLine());
    EXPECT_EQ(Value("MB_CornerCount")->GetIntListValue().GetCount(), 0);
    EXPECT_EQ(std::wstring(KAM_MultiBlendOperator::GapLabel(0.5).c_str()), L"P: 0.500000");
    EXPECT_EQ(op->GetGapParameter()->m_color, 0x007F00);
    EXPECT_EQ(op->GetGapParameter()->m_width, 3);
    // Raising the tolerance alone changes nothing; the next analysis joins the two and drops the line.
    Value("MB_GapTolerance")->SetDoubleValue(0.6, false);
    EXPECT_TRUE(op->HasGapLine());
    (void)Analyse();
    EXPECT_FALSE(op->HasGapLine());
}

struct Printed {
    std::wstring text;
    static void Handler(void* self, const wchar_t* line) { static_cast<Printed*>(self)->text += line; }
};

TEST_F(MultiBlendOperator, BadInputBuildsNothingAndNamesTheHolesLeftUnfilled) {
    // Nothing selected.
    EXPECT_EQ(Compute(), kStepNothingDone);
    EXPECT_EQ(Analyse().cornerCounts.GetCount(), 0);
    // Degrees no patch routine takes, as a hand-edited settings file may hold; then a seam
    // continuity of 5: the hole is reported and nothing built.
    AddFlaps(Polygon(5, 0, 0, 2));
    Select();
    Printed printed;
    RhinoApp().SetPrintHandler(&Printed::Handler, &printed);
    Value("MB_DegreeFlag")->SetBoolValue(true, false);
    Value("MB_DegreeU")->SetIntValue(99, false);
    Value("MB_DegreeV")->SetIntValue(99, false);
    EXPECT_EQ(Compute(), kStepNothingDone);
    ASSERT_EQ(op->GetUnfilledHoles().GetCount(), 1);
    EXPECT_EQ(op->GetUnfilledHoles()[0], 0);
    EXPECT_NE(printed.text.find(L"Hole 1 could not be filled.\n"), std::wstring::npos)
        << std::string(printed.text.begin(), printed.text.end());
    KAM_Array<KAM_Point3d> stars;
    (void)Value("MB_StarPosition")->GetPointListValue(stars);
    EXPECT_EQ(stars.GetCount(), 0);
    Value("MB_DegreeFlag")->SetBoolValue(false, false);
    Value("MB_GlobalSeamContinuity")->SetIntValue(5, false);
    EXPECT_EQ(Compute(0), kStepNothingDone);
    EXPECT_EQ(op->GetUnfilledHoles().GetCount(), 1);
    // Back to a sound seam: filled, nothing printed for it.
    Value("MB_GlobalSeamContinuity")->SetIntValue(1, false);
    printed.text.clear();
    EXPECT_EQ(Compute(0), kStepDone);
    EXPECT_TRUE(printed.text.empty());
    RhinoApp().SetPrintHandler(nullptr, nullptr);
}

TEST_F(MultiBlendOperator, TheCurvatureFlagChangesNoPatch) {
    AddFlaps(Polygon(5, 0, 0, 2), {0.3, 0.0, -0.2});
    Select();
    std::vector<std::vector<ON_4dPoint>> before;
    for (bool flag : {false, true}) {
        Value("MB_CurvatureFlag")->SetBoolValue(flag, false);
        ASSERT_EQ(Compute(), kStepDone);
        std::vector<std::vector<ON_4dPoint>> now;
        for (int i = 0; i < op->GetOutputFeatures().GetCount(); ++i) {
            const auto* n = ON_NurbsSurface::Cast(Result(i));
            ASSERT_TRUE(n);
            now.emplace_back();
            for (int a = 0; a < n->CVCount(0); ++a)
                for (int b = 0; b < n->CVCount(1); ++b) {
                    ON_4dPoint cv;
                    (void)n->GetCV(a, b, cv);
                    now.back().push_back(cv);
                }
        }
        if (!flag) {
            before = now;
            continue;
        }
        ASSERT_EQ(now.size(), before.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            ASSERT_EQ(now[i].size(), before[i].size());
            for (std::size_t k = 0; k < now[i].size(); ++k) {
                EXPECT_EQ(now[i][k].x, before[i][k].x);
                EXPECT_EQ(now[i][k].y, before[i][k].y);
                EXPECT_EQ(now[i][k].z, before[i][k].z);
            }
        }
    }
}

// The largest angle (radians) between the normals of side `side` of a patch and of the flap whose
// south edge (a straight segment) is nearest, at 21 stations along the side; `gap` the largest
// distance to that edge.
double SideAngleToFlaps(const ON_Surface& patch, int side, const std::vector<std::unique_ptr<ON_NurbsSurface>>& flaps,
                        double* gap) {
    const int along = side % 2;
    const ON_Interval d = patch.Domain(along), across = patch.Domain(1 - along);
    const double at = side == 1 || side == 2 ? across[1] : across[0];
    double worst = 0.0;
    *gap = 0.0;
    for (int k = 0; k <= 20; ++k) {
        const double t = d.ParameterAt((k + 0.5) / 21.0);
        ON_3dPoint p;
        ON_3dVector su, sv;
        if (!patch.Ev1Der(along == 0 ? t : at, along == 0 ? at : t, p, su, sv)) return 1e9;
        ON_3dVector n = ON_CrossProduct(su, sv);
        n.Unitize();
        double best = 1e300, angle = 0.0;
        for (const auto& f : flaps) {
            ON_3dPoint a, b;
            (void)f->EvPoint(0, 0, a);
            (void)f->EvPoint(1, 0, b);
            const double x = std::clamp((p - a) * (b - a) / ((b - a) * (b - a)), 0.0, 1.0);
            ON_3dPoint q;
            ON_3dVector fu, fv;
            (void)f->Ev1Der(x, 0.0, q, fu, fv);
            if (q.DistanceTo(p) >= best) continue;
            best = q.DistanceTo(p);
            ON_3dVector m = ON_CrossProduct(fu, fv);
            m.Unitize();
            angle = std::acos(std::min(1.0, std::fabs(n * m)));
        }
        worst = std::max(worst, angle);
        *gap = std::max(*gap, best);
    }
    return worst;
}

// Every edge of a filled hole is recorded at the continuity asked of it, measured on the patch sides
// along it: on a flat pentagon of flaps the star meets every side exactly (here by the flaps' own
// normals at the patches' side points), so each records what was asked and OK prints nothing; so
// does the rim of a flat ring, one closed rational edge. An
// edge asked to meet its tilted flap at tangency, whose neighbours do not fit it, leaves the hole
// unfilled, and no edge of it is recorded.
TEST_F(MultiBlendOperator, EachEdgeOfAFilledHoleRecordsItsAskedContinuity) {
    const std::vector<ON_3dPoint> polygon = Polygon(5, 0, 0, 2);
    AddFlaps(polygon);
    std::vector<std::unique_ptr<ON_NurbsSurface>> flaps;
    for (int k = 0; k < 5; ++k) flaps.push_back(Flap(polygon[k], polygon[(k + 1) % 5], ON_3dPoint(0, 0, 0)));
    Select();
    for (int c : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "G" << c);
        KAM_Array<int> asked;
        for (int k = 0; k < 5; ++k) asked.Append(c);
        Value("MB_EdgeContinuity")->SetIntListValue(asked, false);
        op->GetResultCheck().Reset();
        ASSERT_EQ(Compute(), kStepDone);
        const auto& items = op->GetResultCheck().GetItems();
        ASSERT_EQ(items.size(), 5u);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(items[k].where, L"hole 1 side " + std::to_wstring(k + 1));
            EXPECT_EQ(items[k].asked, c);
            EXPECT_EQ(items[k].achieved, c);
        }
        EXPECT_TRUE(op->GetResultCheck().Lines().empty());
        int along = 0;
        for (int i = 0; i < op->GetOutputFeatures().GetCount(); ++i)
            for (int side = 0; side < 4; ++side) {
                double gap = 0.0;
                const double angle = SideAngleToFlaps(*Result(i), side, flaps, &gap);
                if (gap > 1e-6) continue;
                ++along;
                EXPECT_LE(angle, 1e-9) << "patch " << i << " side " << side;
            }
        EXPECT_EQ(along, 10) << "two half sides of each edge";
    }
    // One closed rational edge, the rim of a flat ring: one patch side runs along all of it.
    for (int c : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "ring, G" << c);
        edges.Empty();
        AddRing(0, 0, 2);
        Select();
        Value("MB_EdgeContinuity")->SetIntListValue(KAM_Array<int>(), false);
        Value("MB_GlobalEdgeContinuity")->SetIntValue(c, false);
        op->GetResultCheck().Reset();
        ASSERT_EQ(Compute(), kStepDone);
        const auto& items = op->GetResultCheck().GetItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].where, L"hole 1 side 1");
        EXPECT_EQ(items[0].asked, c);
        EXPECT_EQ(items[0].achieved, c);
    }
    edges.Empty();
    AddFlaps(polygon, {0.3, 0.0, -0.2});
    Select();
    KAM_Array<int> asked;
    for (int k = 0; k < 5; ++k) asked.Append(1);
    Value("MB_EdgeContinuity")->SetIntListValue(asked, false);
    op->GetResultCheck().Reset();
    EXPECT_EQ(Compute(), kStepNothingDone);
    EXPECT_TRUE(op->GetResultCheck().GetItems().empty());
    EXPECT_TRUE(op->GetResultCheck().HasFailure());
}

}  // namespace
