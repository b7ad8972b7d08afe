// Multi-blend creator: holes cut from known surfaces dispatched by side count and closing angle,
// the per-hole entries consumed only by closed holes, seams of a filled corner hole, the strip
// preparations' split placement, and refused input.
#include "kernel/creators/multi_blend_creator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/nurbs/arc_length.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_on_strip.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/patch_seams.h"

namespace {

using namespace hole_fixtures;

std::vector<KAM_Point2d> Polygon(int n, const KAM_Point2d& c, double r, double phase = 0.3) {
    std::vector<KAM_Point2d> p;
    for (int k = 0; k < n; ++k) {
        const double a = phase + 2.0 * KAM_PI * k / n;
        p.push_back(KAM_Point2d(c.x + r * std::cos(a), c.y + r * std::sin(a)));
    }
    return p;
}

// Two cubic arcs round c between c -/+ (a, 0), counter-clockwise; `smooth` makes them leave the
// corners vertically so the loop closes without a corner.
KAM_StripChain LensHole(const KAM_Surface_ptr& surface, const KAM_Point2d& c, double a, double h, bool smooth) {
    const KAM_Point2d c0(c.x - a, c.y), c1(c.x + a, c.y);
    const double in = smooth ? 0.0 : 0.45 * a;
    const std::vector<KAM_Point2d> lower = {c0, {c0.x + in, c.y - h}, {c1.x - in, c.y - h}, c1};
    const std::vector<KAM_Point2d> upper = {c1, {c1.x - in, c.y + h}, {c0.x + in, c.y + h}, c0};
    KAM_StripChain chain;
    for (const auto* side : {&lower, &upper}) {
        const KAM_Array<KAM_Point2d> cvs = List<KAM_Point2d>(*side);
        chain.Append(StripOnSurface(
            surface, KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(3, {0, 0, 0, 1, 1, 1}), &cvs, nullptr))));
    }
    return chain;
}

void AddStrips(KAM_MultiBlendCreator& creator, const KAM_StripChain& strips) {
    for (int i = 0; i < strips.GetCount(); ++i) creator.m_inputStrips.Append(strips[i]);
}

KAM_Point3d PointAt(const KAM_Surface& s, double fu, double fv) {
    double v[3];
    EXPECT_TRUE(s.Evaluate(s.Domain(0).ParameterAt(fu), s.Domain(1).ParameterAt(fv), v, 0, 0, 0));
    return KAM_Point3d(v[0], v[1], v[2]);
}

enum class Kind { kNone, kClosedLoop, kSplitTriangle, kTwoSided, kThreeSided, kFourSided, kMultiSided };

// The routine a row names, as the creator records it.
using Routine = KAM_MultiBlendCreator::Routine;
Routine RoutineOf(Kind kind) {
    switch (kind) {
        case Kind::kClosedLoop: return Routine::kClosedLoop;
        case Kind::kSplitTriangle: return Routine::kSplitTriangle;
        case Kind::kTwoSided: return Routine::kTwoSided;
        case Kind::kThreeSided: return Routine::kThreeSided;
        case Kind::kFourSided: return Routine::kFourSided;
        case Kind::kMultiSided:
        case Kind::kNone: break;
    }
    return Routine::kMultiSided;
}

// A fresh copy of the hole for each case.
using HoleMaker = KAM_StripChain (*)();
KAM_NurbsSurface_ptr TheSphere() {
    static const KAM_NurbsSurface_ptr sphere = Sphere();
    return sphere;
}
KAM_StripChain OneSmooth() {
    KAM_StripChain c;
    c.Append(EllipseHole(KAM_Surface_ptr(TheSphere()), {0.5, 0.5}, 0.3, 0.2));
    return c;
}
KAM_StripChain OneCornered() {
    KAM_StripChain c;
    // A convex corner: the strip turns towards the hole there.
    c.Append(DropHole(KAM_Surface_ptr(TheSphere()), {0.5, 0.5}, 0.3, -60.0));
    return c;
}
KAM_StripChain Lens() { return LensHole(KAM_Surface_ptr(TheSphere()), {0.5, 0.5}, 0.3, 0.2, false); }
KAM_StripChain SmoothLens() { return LensHole(KAM_Surface_ptr(TheSphere()), {0.5, 0.5}, 0.3, 0.2, true); }
KAM_StripChain Triangle() { return PolygonHole(KAM_Surface_ptr(TheSphere()), Polygon(3, {0.5, 0.5}, 0.3)); }
KAM_StripChain Quad() { return PolygonHole(KAM_Surface_ptr(TheSphere()), Polygon(4, {0.5, 0.5}, 0.3)); }
KAM_StripChain Pentagon() { return PolygonHole(KAM_Surface_ptr(TheSphere()), Polygon(5, {0.5, 0.5}, 0.3)); }
// The quad asked for tangency only: at curvature its single patch misses by 5 % and is refused.
KAM_StripChain TangentQuad() {
    KAM_StripChain quad = Quad();
    for (int i = 0; i < quad.GetCount(); ++i) quad[i]->SetActiveOrder(1);
    return quad;
}
KAM_StripChain OpenQuad() {
    KAM_StripChain quad = Quad();
    KAM_StripChain open;
    for (int i = 0; i < 3; ++i) open.Append(quad[i]);
    return open;
}

TEST(MultiBlendCreator, DispatchBySideCountAndClosingAngle) {
    struct Case {
        const char* name;
        HoleMaker hole;
        bool single;
        int seam;
        Kind kind;
        int surfaces, stars;
    };
    const Case cases[] = {
        {"one smooth strip", OneSmooth, true, 1, Kind::kClosedLoop, 5, 4},
        {"one cornered strip", OneCornered, true, 1, Kind::kSplitTriangle, 7, 1},
        {"two strips with corners", Lens, true, 1, Kind::kTwoSided, 4, 2},
        {"two strips closing smoothly", SmoothLens, true, 1, Kind::kNone, 0, 0},
        {"three, single", Triangle, true, 1, Kind::kThreeSided, 3, 1},
        {"three, not single, seam 1", Triangle, false, 1, Kind::kMultiSided, 3, 1},
        {"three, not single, seam 0", Triangle, false, 0, Kind::kMultiSided, 0, 0},
        {"three, not single, seam 2", Triangle, false, 2, Kind::kThreeSided, 3, 1},
        {"four, single", Quad, true, 1, Kind::kFourSided, 1, 0},
        {"four, not single", Quad, false, 1, Kind::kMultiSided, 4, 1},
        {"five", Pentagon, true, 2, Kind::kMultiSided, 5, 1},
        {"open chain", OpenQuad, true, 1, Kind::kNone, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_MultiBlendCreator creator;
        const KAM_StripChain hole = k.hole();
        AddStrips(creator, hole);
        creator.m_singleFlag = k.single;
        creator.m_seamContinuity = k.seam;
        // The split-loop patches miss the normal curvature across a cornered strip and refuse it
        // at curvature continuity; tangency is what this hole can be filled with. So for the
        // single three- and four-sided patches, which miss it by 4 to 5 % on the sphere.
        if (k.kind == Kind::kSplitTriangle || k.kind == Kind::kThreeSided || k.kind == Kind::kFourSided)
            for (int i = 0; i < hole.GetCount(); ++i) creator.m_edgeContinuities.Append(1);
        const bool made = creator.Create();
        EXPECT_EQ(made, k.surfaces > 0);
        EXPECT_EQ(creator.m_resultSurfaces.GetCount(), k.surfaces);
        EXPECT_EQ(creator.m_starPoints.GetCount(), k.stars);
        EXPECT_EQ(creator.m_starNormals.GetCount(), k.stars);
        // The routine the row names ran, once, whether or not it made surfaces; kNone: none ran.
        if (k.kind == Kind::kNone) {
            EXPECT_EQ(creator.m_routinesCalled.GetCount(), 0);
        } else {
            ASSERT_EQ(creator.m_routinesCalled.GetCount(), 1);
            EXPECT_EQ(creator.m_routinesCalled[0], RoutineOf(k.kind));
        }
        if (k.surfaces == 0 || creator.m_resultSurfaces.GetCount() != k.surfaces) continue;
        // Star entries: the lower corners of the first patches, with unit normals.
        for (int s = 0; s < k.stars; ++s) {
            const KAM_Surface& patch = *creator.m_resultSurfaces[s];
            EXPECT_LT((PointAt(patch, 0, 0) - creator.m_starPoints[s]).Length(), 1e-12);
            EXPECT_NEAR(creator.m_starNormals[s].Length(), 1.0, 1e-12);
            Partials p;
            ASSERT_TRUE(EvaluatePartials(patch, patch.Domain(0).Min(), patch.Domain(1).Min(), p));
            EXPECT_GT(DotProduct3d(UnitNormal(p), creator.m_starNormals[s]), 1.0 - 1e-9);
        }
    }
}

// A hole far from the others: three sides of a quad, open.
KAM_StripChain FarOpenChain() {
    KAM_StripChain quad = PolygonHole(KAM_Surface_ptr(Bicubic()), Polygon(4, {1.5, 1.5}, 0.6));
    KAM_StripChain open;
    for (int i = 0; i < 3; ++i) open.Append(quad[i]);
    return open;
}

TEST(MultiBlendCreator, OnlyClosedHolesTakeContinuityAndStarEntries) {
    // Both input orders, so that the open chain is met before the closed hole once.
    for (bool openFirst : {true, false}) {
        SCOPED_TRACE(openFirst ? "open chain first" : "open chain last");
        const KAM_StripChain open = FarOpenChain();
        const KAM_StripChain quad = Quad();
        const KAM_StripChain pentagon = Pentagon();
        for (int i = 0; i < quad.GetCount(); ++i) quad[i]->SetActiveOrder(1);
        KAM_MultiBlendCreator creator;
        creator.m_singleFlag = true;
        if (openFirst) AddStrips(creator, open);
        AddStrips(creator, quad);
        if (!openFirst) AddStrips(creator, open);
        // Above the strips' available order 4: held at 4.
        creator.m_edgeContinuities = List<int>({0, 9, 2});
        // Two edges at curvature: the single patch misses the sphere's curvature across them by
        // more than 2 % and the hole, the only one, is reported unfilled.
        EXPECT_FALSE(creator.Create());
        EXPECT_EQ(creator.m_resultSurfaces.GetCount(), 0);
        ASSERT_EQ(creator.m_holesBuilt.GetCount(), 1);
        EXPECT_FALSE(creator.m_holesBuilt[0]);
        std::vector<int> orders;
        for (int i = 0; i < quad.GetCount(); ++i) orders.push_back(quad[i]->ActiveOrder());
        std::sort(orders.begin(), orders.end());
        EXPECT_EQ(orders, (std::vector<int>{0, 1, 2, 4}));
        for (int i = 0; i < open.GetCount(); ++i) EXPECT_EQ(open[i]->ActiveOrder(), open[i]->Order());

        // A given star point reaches the star hole, not the open chain.
        KAM_MultiBlendCreator star;
        const KAM_StripChain open2 = FarOpenChain();
        if (openFirst) AddStrips(star, open2);
        AddStrips(star, pentagon);
        if (!openFirst) AddStrips(star, open2);
        Partials centre;
        ASSERT_TRUE(EvaluatePartials(*TheSphere(), 0.5, 0.5, centre));
        const KAM_Point3d given = centre.s + 0.01 * UnitNormal(centre);
        star.m_starPositionsIn.Append(given);
        ASSERT_TRUE(star.Create());
        ASSERT_EQ(star.StarPoints().GetCount(), 1);
        EXPECT_LT((star.StarPoints()[0] - given).Length(), 1e-9);
        EXPECT_EQ(star.ResultSurfaces().GetCount(), 5);
        EXPECT_EQ(star.StarNormals().GetCount(), 1);
    }
}

TEST(MultiBlendCreator, FailedHoleIsSkippedAndTheOthersKept) {
    // A star hole whose routine refuses its non-finite star point, and a four-sided hole beside it
    // that takes no star entry: only the four-sided patch comes out, with no star entry.
    KAM_MultiBlendCreator creator;
    AddStrips(creator, PolygonHole(KAM_Surface_ptr(Bicubic()), Polygon(5, {1.5, 1.5}, 0.6)));
    AddStrips(creator, TangentQuad());
    const double nan = std::nan("");
    creator.m_starPositionsIn.Append(KAM_Point3d(nan, nan, nan));
    for (int run = 0; run < 2; ++run) {
        // Every run starts from empty outputs.
        ASSERT_TRUE(creator.Create());
        EXPECT_EQ(creator.m_resultSurfaces.GetCount(), 1);
        EXPECT_EQ(creator.m_starPoints.GetCount(), 0);
        EXPECT_EQ(creator.m_starNormals.GetCount(), 0);
        // Each hole attempted is recorded beside its routine: the star not built, the quad built.
        ASSERT_EQ(creator.m_holesBuilt.GetCount(), creator.m_routinesCalled.GetCount());
        ASSERT_EQ(creator.m_holesBuilt.GetCount(), 2);
        int built = 0;
        for (int h = 0; h < 2; ++h) {
            const bool star = creator.m_routinesCalled[h] == KAM_MultiBlendCreator::Routine::kMultiSided;
            EXPECT_EQ(creator.m_holesBuilt[h], !star) << h;
            built += creator.m_holesBuilt[h] ? 1 : 0;
        }
        EXPECT_EQ(built, 1);
    }
}

TEST(MultiBlendCreator, BadInputMakesNoPatch) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<KAM_StripChain> holes;
        double gap;
        int degree;
        KAM_Point3d star;
    };
    const Case cases[] = {
        {"no strips", {}, 0.01, 0, KAM_UNSET_POINT},
        {"strips that do not chain", {FarOpenChain(), OpenQuad()}, 0.01, 0, KAM_UNSET_POINT},
        {"gap tolerance NaN", {Pentagon()}, nan, 0, KAM_UNSET_POINT},
        {"star position NaN", {Pentagon()}, 0.01, 0, KAM_Point3d(nan, 0, 0)},
        {"degree above 32", {Quad(), Pentagon(), Lens(), OneSmooth(), Triangle()}, 0.01, 40, KAM_UNSET_POINT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_MultiBlendCreator creator;
        for (const KAM_StripChain& hole : k.holes) AddStrips(creator, hole);
        creator.m_gapTolerance = k.gap;
        creator.m_degreeU = k.degree;
        creator.m_degreeV = k.degree;
        if (k.star != KAM_UNSET_POINT) creator.m_starPositionsIn.Append(k.star);
        EXPECT_FALSE(creator.Create());
        EXPECT_EQ(creator.m_resultSurfaces.GetCount(), 0);
        EXPECT_EQ(creator.m_starPoints.GetCount(), 0);
        EXPECT_EQ(creator.m_starNormals.GetCount(), 0);
    }
}

double AngleDegrees(KAM_Point3d a, const KAM_Point3d& b) {
    if (DotProduct3d(a, b) < 0.0) a = -a;
    return std::atan2(Length(CrossProduct3d(a, b)), DotProduct3d(a, b)) * 180.0 / KAM_PI;
}

// Parameters of station s along edge e (numbered as MeasureSeam numbers them).
KAM_Point2d EdgeParameters(const KAM_Surface& patch, int edge, double s) {
    const KAM_Interval du = patch.Domain(0), dv = patch.Domain(1);
    switch (edge) {
        case 0: return KAM_Point2d(du.ParameterAt(s), dv.Min());
        case 1: return KAM_Point2d(du.Max(), dv.ParameterAt(s));
        case 2: return KAM_Point2d(du.ParameterAt(s), dv.Max());
        default: return KAM_Point2d(du.Min(), dv.ParameterAt(s));
    }
}

// The largest distance of a patch's edges from the nearest of the strips, against dense polylines
// of the strips (1/4000 of each domain, whose chords stay within about 1e-8 of the curves).
double GapToStrips(const KAM_Surface& patch, const KAM_StripChain& strips) {
    std::vector<std::vector<KAM_Point3d>> lines;
    for (int k = 0; k < strips.GetCount(); ++k) {
        const KAM_Interval d = strips[k]->Domain();
        std::vector<KAM_Point3d> line;
        for (int i = 0; i <= 4000; ++i) line.push_back(strips[k]->PointAt(d.ParameterAt(i / 4000.0), 0));
        lines.push_back(line);
    }
    double worst = 0.0;
    for (int edge = 0; edge < 4; ++edge)
        for (int q = 0; q < 60; ++q) {
            const KAM_Point2d uv = EdgeParameters(patch, edge, (q + 0.5) / 60.0);
            const KAM_Point3d p = patch.PointAt(uv.x, uv.y, 0, 0);
            double nearest = 1e300;
            for (const std::vector<KAM_Point3d>& line : lines)
                for (std::size_t i = 1; i < line.size(); ++i) {
                    const KAM_Point3d a = line[i - 1], ab = line[i] - a;
                    const double t = std::clamp(DotProduct3d(p - a, ab) / DotProduct3d(ab, ab), 0.0, 1.0);
                    nearest = std::min(nearest, Length(a + t * ab - p));
                }
            worst = std::max(worst, nearest);
        }
    return worst;
}

// A gap tolerance tighter than the routines' own is measured again at a tenth of it: with that
// tenth three times the patch's gap to its strips (by this test's measure) the hole is filled; at a
// tenth of the gap it is left out, and with it the only hole, so nothing is made.
TEST(MultiBlendCreator, TighterGapToleranceIsMeasuredAgainAtATenth) {
    KAM_MultiBlendCreator loose;
    AddStrips(loose, TangentQuad());
    ASSERT_TRUE(loose.Create());
    ASSERT_EQ(loose.m_resultSurfaces.GetCount(), 1);
    const double gap = GapToStrips(*loose.m_resultSurfaces[0], Quad());
    // Both tolerances below lie under the routines' own tenth of 0.01, so the creator measures.
    ASSERT_GT(gap, 1e-8);
    ASSERT_LT(gap, 3e-5);
    struct Case {
        double tenthOverGap;
        bool filled;
    };
    for (const Case c : {Case{3.0, true}, Case{0.1, false}}) {
        SCOPED_TRACE(c.tenthOverGap);
        KAM_MultiBlendCreator creator;
        AddStrips(creator, TangentQuad());
        creator.m_gapTolerance = 10.0 * c.tenthOverGap * gap;
        EXPECT_EQ(creator.Create(), c.filled);
        ASSERT_EQ(creator.m_routinesCalled.GetCount(), 1);
        EXPECT_EQ(creator.m_routinesCalled[0], Routine::kFourSided);
        ASSERT_EQ(creator.m_resultSurfaces.GetCount(), c.filled ? 1 : 0);
        EXPECT_EQ(creator.m_starPoints.GetCount(), 0);
        if (c.filled) {
            EXPECT_LE(GapToStrips(*creator.m_resultSurfaces[0], Quad()), 0.1 * creator.m_gapTolerance);
        }
    }
}

// A circle of the parameter plane on a torus patch is about 3:1 in space; the creator fills it with
// the closed-loop patch, whose five surfaces meet the torus and each other within 0.5 degree
// without folding (they used to turn over against each other across their seams).
TEST(MultiBlendCreator, ElongatedCircleHoleIsFilledWithTangentSeams) {
    const KAM_NurbsSurface_ptr torus = SweptTorus(6, 2, 60);
    KAM_MultiBlendCreator creator;
    creator.m_inputStrips.Append(EllipseHole(KAM_Surface_ptr(torus), {0.5, 0.5}, 0.25, 0.25));
    ASSERT_TRUE(creator.Create());
    ASSERT_EQ(creator.m_resultSurfaces.GetCount(), 5);
    ASSERT_EQ(creator.m_starPoints.GetCount(), 4);
    const KAM_ObjectArray<KAM_Surface_ptr>& r = creator.m_resultSurfaces;
    static const bool centreReversed[4] = {false, false, true, true};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(MeasureSeam(*r[k], 1, *torus, 41).maxAngleDegrees, 0.5);
        EXPECT_LT(MeasureSeam(*r[k], 1, *torus, 41).maxGap, 1e-3);
        EXPECT_LT(patch_seams::MeasureBetween(*r[k], 0, *r[(k + 3) % 4], 2, false, 41).maxAngleDegrees, 0.5);
        EXPECT_LT(patch_seams::MeasureBetween(*r[k], 3, *r[4], k, centreReversed[k], 41).maxAngleDegrees, 0.5);
        EXPECT_LT((creator.m_starPoints[k] - r[k]->PointAt(0, 0, 0, 0)).Length(), 1e-12);
    }
    for (int k = 0; k < 5; ++k) EXPECT_LT(patch_seams::LargestTurnDegrees(*r[k], 20), 45.0) << k;
}

TEST(MultiBlendCreator, CornerHoleOfThreeStripsIsFilledWithTangentSeams) {
    // Three boundary strips cut round a corner-like triangle from the torus and the bicubic, given
    // out of order and one of them reversed: one hole, its patches meeting the surrounding surface
    // and each other with a common tangent plane.
    struct Surrounding {
        const char* name;
        KAM_NurbsSurface_ptr surface;
        KAM_Point2d centre;
        double radius;
    };
    const Surrounding surroundings[] = {
        {"torus", Torus(), {0.5, 0.5}, 0.3},
        {"bicubic", Bicubic(), {1.5, 1.5}, 0.7},
    };
    for (const Surrounding& sr : surroundings) {
        for (bool single : {true, false}) {
            SCOPED_TRACE(::testing::Message() << sr.name << (single ? " single" : " star"));
            const KAM_StripChain hole = PolygonHole(KAM_Surface_ptr(sr.surface), Polygon(3, sr.centre, sr.radius, 0.7));
            ASSERT_TRUE(hole[1]->Reverse());
            KAM_MultiBlendCreator creator;
            for (int i : {1, 2, 0}) creator.m_inputStrips.Append(hole[i]);
            creator.m_singleFlag = single;
            creator.m_edgeContinuities = List<int>({1, 1, 1});
            ASSERT_TRUE(creator.Create());
            const KAM_ArrayHolder<KAM_Surface_ptr> patches = creator.ResultSurfaces();
            ASSERT_EQ(patches.GetCount(), 3);
            ASSERT_EQ(creator.StarPoints().GetCount(), 1);
            // Every patch edge sampled densely once (201 points a side, with their normals): each
            // inner edge's stations look up their neighbour among these.
            struct EdgeSample {
                int patch;
                KAM_Point3d point, normal;
            };
            std::vector<EdgeSample> edgeSamples;
            for (int j = 0; j < 3; ++j)
                for (int e = 0; e < 4; ++e)
                    for (int r = 0; r <= 200; ++r) {
                        const KAM_Point2d w = EdgeParameters(*patches[j], e, r / 200.0);
                        Partials o;
                        ASSERT_TRUE(EvaluatePartials(*patches[j], w.x, w.y, o));
                        edgeSamples.push_back({j, o.s, UnitNormal(o)});
                    }
            int boundaryEdges = 0;
            double seamAngle = 0.0, innerAngle = 0.0, gap = 0.0;
            for (int i = 0; i < 3; ++i) {
                const KAM_Surface& patch = *patches[i];
                for (int edge = 0; edge < 4; ++edge) {
                    // An edge on the hole's boundary lies on one of the strips.
                    double farthest = 0.0;
                    for (int q = 0; q <= 10; ++q) {
                        const KAM_Point2d uv = EdgeParameters(patch, edge, q / 10.0);
                        Partials p;
                        ASSERT_TRUE(EvaluatePartials(patch, uv.x, uv.y, p));
                        double nearest = 1e300;
                        for (int k = 0; k < 3; ++k) {
                            KAM_Point3d c;
                            double d = 1e300;
                            ClosestPointOnCurve(p.s, KAM_Curve3d_ptr(hole[k]), c, nullptr, &d);
                            nearest = std::min(nearest, d);
                        }
                        farthest = std::max(farthest, nearest);
                    }
                    if (farthest < 1e-3) {
                        ++boundaryEdges;
                        const SeamMeasure m = MeasureSeam(patch, edge, *sr.surface, 20);
                        seamAngle = std::max(seamAngle, m.maxAngleDegrees);
                        gap = std::max(gap, m.maxGap);
                        continue;
                    }
                    // An inner edge: the neighbour holding the same points has the same normal.
                    for (int q = 1; q < 6; ++q) {
                        const KAM_Point2d uv = EdgeParameters(patch, edge, q / 6.0);
                        Partials p;
                        ASSERT_TRUE(EvaluatePartials(patch, uv.x, uv.y, p));
                        double best = 1e300;
                        KAM_Point3d other;
                        for (const EdgeSample& o : edgeSamples) {
                            if (o.patch == i) continue;
                            const double d = Length(o.point - p.s);
                            if (d < best) {
                                best = d;
                                other = o.normal;
                            }
                        }
                        ASSERT_LT(best, 1e-2) << "patch " << i << " edge " << edge;
                        innerAngle = std::max(innerAngle, AngleDegrees(UnitNormal(p), other));
                    }
                }
            }
            // Each side of the triangle is covered by two patch edges.
            EXPECT_EQ(boundaryEdges, 6);
            EXPECT_LT(gap, 1e-3);
            EXPECT_LT(seamAngle, 0.5);
            EXPECT_LT(innerAngle, 1.0);
        }
    }
}

TEST(MultiBlendCreator, MultiSidedPreparationHoldsTheSplitInsideTheMiddleEighty) {
    const KAM_StripChain hole = Quad();
    KAM_ArrayHolder<KAM_Strip_ptr> strips = hole;
    // Given fractions per strip (negative: not given) and the split fraction expected.
    const double given[4] = {0.5, 0.05, -1.0, 0.3};
    const double expected[4] = {0.5, 0.1, 0.5, 0.3};
    KAM_ArrayHolder<KAM_Point3d> positions;
    for (int i = 0; i < 4; ++i)
        positions.Append(given[i] < 0 ? KAM_UNSET_POINT : hole[i]->PointAt(hole[i]->Domain().ParameterAt(given[i]), 0));
    int splitIndex = 0, definitionIndex = 0;
    const KAM_Array<int> definitions;
    PrepareMultiSidedStrips(strips, positions, splitIndex, definitions, definitionIndex);
    EXPECT_EQ(splitIndex, 4);
    EXPECT_EQ(definitionIndex, 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const KAM_Interval d = hole[i]->Domain();
        const bool moved = std::fabs(expected[i] - 0.5) > 1e-6;
        EXPECT_EQ(strips[i].Get() != hole[i].Get(), moved);
        if (!moved) continue;
        const KAM_CurveOnStrip* on = KAM_KindCast<KAM_CurveOnStrip>(strips[i]);
        ASSERT_NE(on, nullptr);
        // The new strip's middle is the old strip's split point, and its ends stay.
        EXPECT_NEAR(on->ParameterMap()->PointAt(d.Mid(), 0), d.ParameterAt(expected[i]), 1e-7);
        EXPECT_LT((strips[i]->PointAt(d.Mid(), 0) - hole[i]->PointAt(d.ParameterAt(expected[i]), 0)).Length(), 1e-7);
        EXPECT_LT((strips[i]->PointAtStart() - hole[i]->PointAtStart()).Length(), 1e-12);
        EXPECT_LT((strips[i]->PointAtEnd() - hole[i]->PointAtEnd()).Length(), 1e-12);
        EXPECT_NEAR(on->InverseMap()->PointAt(d.ParameterAt(expected[i]), 0), d.Mid(), 1e-7);
        EXPECT_EQ(strips[i]->ActiveOrder(), hole[i]->ActiveOrder());
    }
}

TEST(MultiBlendCreator, TwoSidedPreparationClampsTheThirds) {
    struct Case {
        double f0, f1;  // given fractions
        double w0, w1;  // held fractions; (1/3, 2/3): left unchanged
    };
    const Case cases[] = {
        {1.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0},
        {0.3, 0.7, 0.3, 0.7},
        {0.1, 0.9, 0.20001, 0.79999},
        {0.5, 0.5, 0.45, 0.55},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.f0 << " " << k.f1);
        const KAM_StripChain hole = Lens();
        KAM_ArrayHolder<KAM_Strip_ptr> strips = hole;
        const KAM_Interval d = hole[0]->Domain();
        KAM_ArrayHolder<KAM_Point3d> positions;
        positions.Append(hole[0]->PointAt(d.ParameterAt(k.f0), 0));
        positions.Append(hole[0]->PointAt(d.ParameterAt(k.f1), 0));
        int splitIndex = 0, definitionIndex = 0;
        PrepareTwoSidedStrips(strips, positions, splitIndex, KAM_Array<int>(), definitionIndex);
        EXPECT_EQ(splitIndex, 4);
        EXPECT_EQ(definitionIndex, 2);
        EXPECT_EQ(strips[1].Get(), hole[1].Get());  // nothing given for it
        const bool moved = std::fabs(k.w0 - 1.0 / 3.0) > 1e-9;
        EXPECT_EQ(strips[0].Get() != hole[0].Get(), moved);
        if (!moved) continue;
        const KAM_CurveOnStrip* on = KAM_KindCast<KAM_CurveOnStrip>(strips[0]);
        ASSERT_NE(on, nullptr);
        EXPECT_NEAR(on->ParameterMap()->PointAt(d.ParameterAt(1.0 / 3.0), 0), d.ParameterAt(k.w0), 1e-7);
        EXPECT_NEAR(on->ParameterMap()->PointAt(d.ParameterAt(2.0 / 3.0), 0), d.ParameterAt(k.w1), 1e-7);
    }
}

TEST(MultiBlendCreator, LoopPreparationsMoveOnlyWhatIsGiven) {
    // Closed loop: equal seam speeds and quarter points where they are leave the strip; a moved
    // half point gives a map through it.
    {
        KAM_Strip_ptr strip = EllipseHole(KAM_Surface_ptr(TheSphere()), {0.5, 0.5}, 0.3, 0.2);
        const KAM_Strip_ptr original = strip;
        const KAM_Interval d = strip->Domain();
        KAM_ArrayHolder<KAM_Point3d> positions;
        positions.Append(KAM_UNSET_POINT);
        for (double f : {0.25, 0.5, 0.75}) positions.Append(strip->PointAt(d.ParameterAt(f), 0));
        int splitIndex = 0, definitionIndex = 0;
        PrepareClosedLoopStrips(strip, positions, splitIndex, KAM_Array<int>(), definitionIndex);
        EXPECT_EQ(strip.Get(), original.Get());
        EXPECT_EQ(splitIndex, 4);
        EXPECT_EQ(definitionIndex, 1);
        positions[2] = original->PointAt(d.ParameterAt(0.4), 0);
        splitIndex = 0;
        PrepareClosedLoopStrips(strip, positions, splitIndex, KAM_Array<int>(), definitionIndex);
        const KAM_CurveOnStrip* on = KAM_KindCast<KAM_CurveOnStrip>(strip);
        ASSERT_NE(on, nullptr);
        EXPECT_NEAR(on->ParameterMap()->PointAt(d.Mid(), 0), d.ParameterAt(0.4), 1e-6);
        EXPECT_NEAR(on->ParameterMap()->PointAt(d.ParameterAt(0.25), 0), d.ParameterAt(0.25), 1e-6);
    }
    // Split loop: a first quarter point given at 2 % is held at 10 %.
    {
        KAM_Strip_ptr strip = OneCornered()[0];
        const KAM_Strip_ptr original = strip;
        const KAM_Interval d = strip->Domain();
        KAM_ArrayHolder<KAM_Point3d> positions;
        positions.Append(strip->PointAt(d.ParameterAt(0.02), 0));
        int splitIndex = 0, definitionIndex = 0;
        PrepareSplitLoopStrips(strip, positions, splitIndex, KAM_Array<int>(), definitionIndex);
        EXPECT_EQ(splitIndex, 3);
        EXPECT_EQ(definitionIndex, 1);
        const KAM_CurveOnStrip* on = KAM_KindCast<KAM_CurveOnStrip>(strip);
        ASSERT_NE(on, nullptr);
        EXPECT_NEAR(on->ParameterMap()->PointAt(d.ParameterAt(0.25), 0), d.ParameterAt(0.1), 1e-6);
        EXPECT_NEAR(on->ParameterMap()->PointAt(d.Mid(), 0), d.Mid(), 1e-6);
        EXPECT_LT((strip->PointAtEnd() - original->PointAtEnd()).Length(), 1e-12);
    }
}

// The ellipse hole of the fixtures with its last arc given twice the parameter length, so that
// the loop closes smoothly but its speed at the seam halves from one side to the other.
KAM_Strip_ptr UnevenEllipseHole() {
    const double h = std::sqrt(0.5);
    const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    KAM_Array<KAM_Point2d> cvs;
    KAM_Array<double> w;
    for (int i = 0; i < 9; ++i) {
        cvs.Append(KAM_Point2d(0.5 + 0.3 * px[i], 0.5 + 0.2 * py[i]));
        w.Append(i % 2 == 1 ? h : 1.0);
    }
    return StripOnSurface(KAM_Surface_ptr(TheSphere()), KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(
                                                            Knots(2, {0, 0, 1, 1, 2, 2, 3, 3, 5, 5}), &cvs, &w)));
}

TEST(MultiBlendCreator, ClosedLoopPreparationBalancesTheSeamSpeeds) {
    for (bool movedHalf : {false, true}) {
        SCOPED_TRACE(movedHalf ? "half point moved" : "no split points");
        KAM_Strip_ptr strip = UnevenEllipseHole();
        const KAM_Strip_ptr original = strip;
        const KAM_Interval d = strip->Domain();
        const double s0 = original->DerivativeAt(d.t0, 1).Length(), s1 = original->DerivativeAt(d.t1, 0).Length();
        ASSERT_GT(s0, 1.5 * s1);
        KAM_ArrayHolder<KAM_Point3d> positions;
        const KAM_Point3d half = original->PointAt(d.ParameterAt(0.4), 0);
        if (movedHalf) {
            for (int k = 0; k < 4; ++k) positions.Append(KAM_UNSET_POINT);
            positions[2] = half;
        }
        int splitIndex = 0, definitionIndex = 0;
        PrepareClosedLoopStrips(strip, positions, splitIndex, KAM_Array<int>(), definitionIndex);
        ASSERT_NE(strip.Get(), original.Get());
        const KAM_Interval nd = strip->Domain();
        const double n0 = strip->DerivativeAt(nd.t0, 1).Length(), n1 = strip->DerivativeAt(nd.t1, 0).Length();
        // Both sides of the seam move at the mean speed; without split points exactly sqrt(s0 s1).
        EXPECT_NEAR(n0, n1, 1e-9 * n0);
        if (!movedHalf) {
            EXPECT_NEAR(n0, std::sqrt(s0 * s1), 1e-9 * n0);
        } else {
            EXPECT_LT((strip->PointAt(nd.Mid(), 0) - half).Length(), 1e-7);
        }
        EXPECT_LT((strip->PointAtStart() - original->PointAtStart()).Length(), 1e-12);
        EXPECT_LT((strip->PointAtEnd() - original->PointAtEnd()).Length(), 1e-12);
    }
}

TEST(MultiBlendCreator, ArcLengthSplitHalvesTheStripLength) {
    // Sides of a hole in the wavy bicubic, whose speed varies along them: with definition 1 the
    // middle of each prepared strip halves its length; definition 0 leaves every strip.
    const KAM_StripChain hole = PolygonHole(KAM_Surface_ptr(Bicubic()), Polygon(4, {1.5, 1.5}, 1.2, 0.2));
    KAM_ArrayHolder<KAM_Strip_ptr> strips = hole;
    int splitIndex = 0, definitionIndex = 0;
    PrepareMultiSidedStrips(strips, KAM_ArrayHolder<KAM_Point3d>(), splitIndex, List<int>({1, 1, 1, 0}),
                            definitionIndex);
    int moved = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const KAM_Interval d = strips[i]->Domain();
        const KAM_Interval first(d.t0, d.Mid()), second(d.Mid(), d.t1);
        const double a = CurveLength3d(KAM_Curve3d_ptr(strips[i]), &first);
        const double b = CurveLength3d(KAM_Curve3d_ptr(strips[i]), &second);
        if (i < 3) {
            EXPECT_NEAR(a, b, 2e-3);
        }
        if (strips[i].Get() != hole[i].Get()) ++moved;
    }
    EXPECT_EQ(strips[3].Get(), hole[3].Get());
    EXPECT_GE(moved, 1);
}

}  // namespace
