// Tests of the fillet march and cross-sections: a quarter cylinder between perpendicular planes, a
// closed spine around a cylinder on a plane, exact arcs, and bad radii.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <limits>
#include <vector>

#include "kernel/base/line.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/creators/fillet_surface_creator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/fillet_fixtures.h"
#include "tests/support/nurbs_builders.h"

namespace {

using fillet_fixtures::One;
using fillet_fixtures::Parallelogram;

// Side 0 the floor z = 0, side 1 the wall x = 0, both of length L along y; start points near the
// common edge at mid length.
KAM_FilletSurfaceCreator_ptr RightAngle(double L, double r) {
    KAM_FilletSurfaceCreator_ptr c = KAM_FilletSurfaceCreator_ptr::Adopt(new KAM_FilletSurfaceCreator());
    c->SetFaces(0, One(Parallelogram({0, 0, 0}, {L, 0, 0}, {0, L, 0})));
    c->SetFaces(1, One(Parallelogram({0, 0, 0}, {0, L, 0}, {0, 0, L})));
    KAM_Point3d points[2] = {{0.3 * L, 0.5 * L, 0}, {0, 0.5 * L, 0.3 * L}}, vectors[2];
    c->ComputeStartPoints(points, vectors);
    c->m_radius = r;
    return c;
}

// Every station meets the rolling-ball conditions, measured from the lists alone.
void ExpectStationsTouch(const KAM_FilletSurfaceCreator& c) {
    const double r = c.m_radius;
    const int n = c.m_stationParams.GetCount();
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        for (int i = 0; i < 2; ++i) {
            const KAM_Surface_ptr& s = c.m_surfaces[i][c.m_contactFace[i][k]];
            const KAM_Point2d uv = c.m_contactUV[i][k];
            EXPECT_LE(Distance3d(s->PointAt(uv.x, uv.y, 0, 0), c.m_contactPoints[i][k]), 1e-6 * r);
            const KAM_Point3d radius = c.m_spinePoints[k] - c.m_contactPoints[i][k];
            EXPECT_NEAR(radius.Length(), r, 1e-3);
            EXPECT_LE(CrossProduct3d(radius, s->NormalAt(uv.x, uv.y, 0, 0)).Length(), 1e-3 * r);
        }
        if (k > 0) {
            EXPECT_GT(c.m_stationParams[k], c.m_stationParams[k - 1]);
        }
    }
}

// The rational quadratic of a type 3 or 8 section at t.
KAM_Point3d RationalQuadratic(const KAM_ArrayHolder<KAM_Point3d>& p, const KAM_Array<double>& w, double t) {
    const double b0 = (1 - t) * (1 - t) * w[0], b1 = 2 * t * (1 - t) * w[1], b2 = t * t * w[2];
    return (1.0 / (b0 + b1 + b2)) * (b0 * p[0] + b1 * p[1] + b2 * p[2]);
}

TEST(FilletComputation, PerpendicularPlanesGiveAQuarterCylinder) {
    const double L = 10.0, r = 2.0;
    KAM_FilletSurfaceCreator_ptr c = RightAngle(L, r);
    c->ComputeFillet();
    // The interior stations are predicted exactly by their neighbours: only the two ends stay,
    // where a contact reaches the end of its face.
    ASSERT_EQ(c->m_stationParams.GetCount(), 2);
    EXPECT_FALSE(c->m_closed);
    ExpectStationsTouch(*c);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(c->m_spinePoints[k].x, r, 1e-3);
        EXPECT_NEAR(c->m_spinePoints[k].z, r, 1e-3);
    }
    EXPECT_NEAR(std::fabs(c->m_spinePoints[1].y - c->m_spinePoints[0].y), L, 1e-3);
    EXPECT_NEAR(c->m_stationParams[1] - c->m_stationParams[0], Distance3d(c->m_spinePoints[0], c->m_spinePoints[1]),
                1e-9);

    // Sections along the spine: type 3 is the exact circular arc about the centre, type 2 puts
    // every inner point on the circle.
    for (double s : {0.0, 2.5, 5.0, 10.0}) {
        SCOPED_TRACE(s);
        KAM_Point3d C, D, P[2], N[2];
        KAM_Point2d uv[2];
        KAM_Surface_ptr surfaces[2];
        ASSERT_TRUE(c->StationAt(s, C, D, uv, P, N, surfaces));
        c->m_filletType = 3;
        KAM_ArrayHolder<KAM_Point3d> points;
        KAM_Array<double> weights;
        c->BuildCrossSection(C, D, uv, P, surfaces, List({0.0, 0.5, 1.0}), points, weights);
        ASSERT_EQ(points.GetCount(), 3);
        ASSERT_EQ(weights.GetCount(), 3);
        EXPECT_NEAR(weights[1], 0.7071067811865476, 1e-12);
        // The middle point is the corner of the two contact tangents: here on the edge line.
        EXPECT_NEAR(points[1].x, 0.0, 1e-6);
        EXPECT_NEAR(points[1].z, 0.0, 1e-6);
        for (int i = 0; i <= 100; ++i)
            EXPECT_NEAR(Distance3d(RationalQuadratic(points, weights, i / 100.0), C), r, 1e-9);
        c->m_filletType = 2;
        KAM_Array<double> params;
        for (int i = 0; i <= 7; ++i) params.Append(i / 7.0);
        c->BuildCrossSection(C, D, uv, P, surfaces, params, points, weights);
        ASSERT_EQ(points.GetCount(), 8);
        EXPECT_LE(Distance3d(points[0], P[0]), 1e-12);
        EXPECT_LE(Distance3d(points[7], P[1]), 1e-12);
        for (int i = 1; i < 7; ++i) EXPECT_NEAR(Distance3d(points[i], C), r, 1e-9);
        c->BuildCrossSection(C, D, uv, P, surfaces, List({0.0, 0.5, 1.0}), points, weights);
        const KAM_Point3d bisector = (P[0] - C) + (P[1] - C);
        EXPECT_LE(CrossProduct3d(points[1] - C, bisector).Length(), 1e-9);
    }
}

TEST(FilletComputation, EveryTypeEndsAtTheContacts) {
    KAM_FilletSurfaceCreator_ptr c = RightAngle(10.0, 2.0);
    c->ComputeFillet();
    ASSERT_GE(c->m_stationParams.GetCount(), 2);
    KAM_Point3d C, D, P[2], N[2];
    KAM_Point2d uv[2];
    KAM_Surface_ptr surfaces[2];
    ASSERT_TRUE(c->StationAt(4.0, C, D, uv, P, N, surfaces));
    struct Case {
        int type;
        int count;
    };
    const Case cases[] = {{0, 2}, {1, 3}, {3, 3}, {4, 4}, {5, 4}, {6, 6}, {7, 5}, {8, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        c->m_filletType = k.type;
        KAM_Array<double> params;
        for (int i = 0; i < k.count; ++i) params.Append(double(i) / (k.count - 1));
        KAM_ArrayHolder<KAM_Point3d> points;
        KAM_Array<double> weights;
        c->BuildCrossSection(C, D, uv, P, surfaces, params, points, weights);
        ASSERT_EQ(points.GetCount(), k.count);
        EXPECT_LE(Distance3d(points[0], P[0]), 1e-9);
        EXPECT_LE(Distance3d(points[k.count - 1], P[1]), 1e-9);
        // The end legs lie in the faces: tangent to the fillet's neighbours.
        if (k.type >= 3) {
            EXPECT_NEAR(DotProduct3d(points[1] - points[0], N[0]), 0.0, 1e-9);
            EXPECT_NEAR(DotProduct3d(points[k.count - 2] - points[k.count - 1], N[1]), 0.0, 1e-9);
        }
    }
    // A type outside 0 .. 8 writes no point.
    for (int type : {-1, 9}) {
        c->m_filletType = type;
        KAM_ArrayHolder<KAM_Point3d> points;
        KAM_Array<double> weights;
        weights.Append(5.0);
        c->BuildCrossSection(C, D, uv, P, surfaces, List({0.0, 1.0}), points, weights);
        EXPECT_EQ(weights.GetCount(), 1);
    }
}

TEST(FilletComputation, CylinderOnAPlaneGivesAClosedSpine) {
    const double R = 3.0, r = 1.0;
    const KAM_NurbsCurve3d_ptr profile = Nurbs(1, {0, 4}, {{R, 0, 0}, {R, 0, 4}});
    const KAM_Surface_ptr cylinder = KAM_Surface_ptr::Adopt(
        new KAM_RevolutionSurface(KAM_Curve3d_ptr(profile), KAM_Line({0, 0, 0}, {0, 0, 1}), 0.0, 2 * KAM_PI));
    KAM_FilletSurfaceCreator creator;
    creator.SetFaces(0, One(Parallelogram({-10, -10, 0}, {20, 0, 0}, {0, 20, 0})));
    creator.SetFaces(1, One(cylinder));
    KAM_Point3d points[2] = {{0, R + 1, 0}, {0, R, 1}}, vectors[2];
    creator.ComputeStartPoints(points, vectors);
    creator.m_radius = r;
    creator.ComputeFillet();
    const int n = creator.m_stationParams.GetCount();
    ASSERT_GE(n, 4);
    EXPECT_TRUE(creator.m_closed);
    ExpectStationsTouch(creator);
    EXPECT_LE(Distance3d(creator.m_spinePoints[0], creator.m_spinePoints[n - 1]), 1e-9);
    for (int k = 0; k < n; ++k) {
        const KAM_Point3d& C = creator.m_spinePoints[k];
        EXPECT_NEAR(std::hypot(C.x, C.y), R + r, 1e-3);
        EXPECT_NEAR(C.z, r, 1e-3);
    }
    // The spine goes once around.
    EXPECT_NEAR(creator.m_stationParams[n - 1] - creator.m_stationParams[0], 2 * KAM_PI * (R + r), 0.05 * (R + r));
}

TEST(FilletComputation, BallRollsAlongACurvedWall) {
    // A wall waving in x along 40 units of y on the floor z = 0: every station, and every ball
    // between stations, touches both.
    const double r = 2.0;
    KAM_Array<double> breaks;
    for (int i = 0; i <= 8; ++i) breaks.Append(5.0 * i);
    const KAM_KnotVector along(3, breaks, false), up(1, KAM_Interval(0.0, 1.0));
    KAM_NurbsSurface_ptr wall = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(along, up, false));
    for (int i = 0; i < along.Count(); ++i) {
        const double y = along.GrevilleAbscissa(i);
        for (int j = 0; j < 2; ++j) ASSERT_TRUE(wall->SetCV(i, j, KAM_Point3d(1.5 * std::sin(y / 4.0), y, 12.0 * j)));
    }
    KAM_FilletSurfaceCreator creator;
    creator.SetFaces(0, One(Parallelogram({-10, 0, 0}, {25, 0, 0}, {0, 40, 0})));
    creator.SetFaces(1, One(KAM_Surface_ptr(wall)));
    KAM_Point3d points[2] = {{5, 20, 0}, {0, 20, 5}}, vectors[2];
    creator.ComputeStartPoints(points, vectors);
    creator.m_radius = r;
    creator.ComputeFillet();
    const int n = creator.m_stationParams.GetCount();
    ASSERT_GE(n, 5);
    EXPECT_FALSE(creator.m_closed);
    ExpectStationsTouch(creator);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(creator.m_spinePoints[k].z, r, 1e-3);
    const double s0 = creator.m_stationParams[0], s1 = creator.m_stationParams[n - 1];
    for (int i = 0; i <= 50; ++i) {
        KAM_Point3d C, D, P[2], N[2];
        KAM_Point2d uv[2];
        KAM_Surface_ptr surfaces[2];
        ASSERT_TRUE(creator.StationAt(s0 + (s1 - s0) * i / 50.0, C, D, uv, P, N, surfaces));
        for (int side = 0; side < 2; ++side) {
            EXPECT_NEAR(Distance3d(C, P[side]), r, 1e-3);
            EXPECT_LE(CrossProduct3d(C - P[side], surfaces[side]->NormalAt(uv[side].x, uv[side].y, 0, 0)).Length(),
                      1e-3 * r);
        }
    }
}

TEST(FilletComputation, EdgeStationWhereAContactChangesFace) {
    // The floor in two faces meeting at y = edge, the wall x = 0 in one; at 4 a march step lands
    // exactly on the edge.
    for (double edge : {4.3, 4.0}) {
        SCOPED_TRACE(edge);
        const double r = 1.0;
        KAM_ArrayHolder<KAM_Geometry3d_ptr> floor;
        floor.Append(KAM_Geometry3d_ptr(Parallelogram({0, 0, 0}, {6, 0, 0}, {0, edge, 0})));
        floor.Append(KAM_Geometry3d_ptr(Parallelogram({0, edge, 0}, {6, 0, 0}, {0, 10 - edge, 0})));
        KAM_FilletSurfaceCreator creator;
        creator.SetFaces(0, floor);
        creator.SetFaces(1, One(Parallelogram({0, 0, 0}, {0, 10, 0}, {0, 0, 6})));
        KAM_Point3d points[2] = {{2, 2, 0}, {0, 2, 2}}, vectors[2];
        creator.ComputeStartPoints(points, vectors);
        creator.m_radius = r;
        creator.ComputeFillet();
        const int n = creator.m_stationParams.GetCount();
        ASSERT_GE(n, 3);
        ExpectStationsTouch(creator);
        int edges = 0;
        for (int k = 1; k + 1 < n; ++k) {
            if (!creator.m_contactOnBoundary[0][k]) continue;
            ++edges;
            EXPECT_NEAR(creator.m_contactPoints[0][k].y, edge, 1e-3);
            EXPECT_GT(creator.m_stationParams[k], creator.m_stationParams[k - 1]);
            EXPECT_LT(creator.m_stationParams[k], creator.m_stationParams[k + 1]);
        }
        EXPECT_EQ(edges, 1);
        EXPECT_NE(creator.m_contactFace[0][0], creator.m_contactFace[0][n - 1]);
        EXPECT_NEAR(std::fabs(creator.m_spinePoints[n - 1].y - creator.m_spinePoints[0].y), 10.0, 1e-3);
    }
}

TEST(FilletComputation, BadRadiusMakesNoStation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double r;
    };
    const Case cases[] = {
        {"unset", KAM_UNSET_VALUE}, {"zero", 0.0}, {"negative", -2.0}, {"NaN", nan}, {"wider than the slot", 3.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A slot of width 4 between two facing planes.
        KAM_FilletSurfaceCreator creator;
        creator.SetFaces(0, One(Parallelogram({0, 0, 0}, {10, 0, 0}, {0, 10, 0})));
        creator.SetFaces(1, One(Parallelogram({0, 0, 4}, {0, 10, 0}, {10, 0, 0})));
        KAM_Point3d points[2] = {{5, 5, 0}, {5, 5, 4}}, vectors[2];
        creator.ComputeStartPoints(points, vectors);
        creator.m_radius = k.r;
        creator.ComputeFillet();
        EXPECT_EQ(creator.m_stationParams.GetCount(), 0);
        EXPECT_EQ(creator.m_spinePoints.GetCount(), 0);
        KAM_Point3d C, D, P[2], N[2];
        KAM_Point2d uv[2];
        KAM_Surface_ptr surfaces[2];
        EXPECT_FALSE(creator.StationAt(1.0, C, D, uv, P, N, surfaces));
    }
}

// The faces of side 0 that the contacts visit, in station order, each listed once per visit.
std::vector<int> VisitedFaces(const KAM_FilletSurfaceCreator& c, int side) {
    std::vector<int> faces;
    for (int k = 0; k < c.m_stationParams.GetCount(); ++k)
        if (faces.empty() || faces.back() != c.m_contactFace[side][k]) faces.push_back(c.m_contactFace[side][k]);
    return faces;
}

TEST(FilletComputation, SliverFaceNarrowerThanAStepIsCrossed) {
    // The floor in three faces: y up to `edge`, a sliver of width 0.4 (face 2) and the rest; the
    // march step of 1 steps over the sliver. At 4 a step lands exactly on the first edge. Started
    // on either side, the march crosses the sliver forward or backward.
    for (double start : {2.0, 8.0})
        for (double edge : {4.3, 4.0}) {
            SCOPED_TRACE(edge);
            SCOPED_TRACE(start);
            const double r = 2.0, w = 0.4;
            KAM_ArrayHolder<KAM_Geometry3d_ptr> floor;
            floor.Append(KAM_Geometry3d_ptr(Parallelogram({0, 0, 0}, {6, 0, 0}, {0, edge, 0})));
            floor.Append(KAM_Geometry3d_ptr(Parallelogram({0, edge + w, 0}, {6, 0, 0}, {0, 10 - edge - w, 0})));
            floor.Append(KAM_Geometry3d_ptr(Parallelogram({0, edge, 0}, {6, 0, 0}, {0, w, 0})));
            KAM_FilletSurfaceCreator creator;
            creator.SetFaces(0, floor);
            creator.SetFaces(1, One(Parallelogram({0, 0, 0}, {0, 10, 0}, {0, 0, 6})));
            KAM_Point3d points[2] = {{2, start, 0}, {0, start, 2}}, vectors[2];
            creator.ComputeStartPoints(points, vectors);
            creator.m_radius = r;
            creator.ComputeFillet();
            const int n = creator.m_stationParams.GetCount();
            ASSERT_GE(n, 4);
            ExpectStationsTouch(creator);
            // The contact runs over all three faces in order, each contact inside its face's strip.
            const double from[3] = {0.0, edge + w, edge}, to[3] = {edge, 10.0, edge + w};
            std::vector<int> faces = VisitedFaces(creator, 0);
            if (creator.m_spinePoints[n - 1].y < creator.m_spinePoints[0].y) std::reverse(faces.begin(), faces.end());
            EXPECT_EQ(faces, (std::vector<int>{0, 2, 1}));
            int edges = 0;
            for (int k = 0; k < n; ++k) {
                SCOPED_TRACE(k);
                const int f = creator.m_contactFace[0][k];
                const double y = creator.m_contactPoints[0][k].y;
                EXPECT_GE(y, from[f] - 1e-9);
                EXPECT_LE(y, to[f] + 1e-9);
                if (k == 0 || k == n - 1 || !creator.m_contactOnBoundary[0][k]) continue;
                ++edges;
                EXPECT_TRUE(std::fabs(y - edge) < 1e-3 || std::fabs(y - edge - w) < 1e-3);
            }
            EXPECT_EQ(edges, 2);
            // The fillet goes on past the sliver to the far end.
            EXPECT_NEAR(std::fabs(creator.m_spinePoints[n - 1].y - creator.m_spinePoints[0].y), 10.0, 1e-3);
        }
}

// A cylinder of radius R on the floor, its wall in two faces with a gap of the given arc length on
// the contact circle after the angle `split`.
void SplitCylinderOnAFloor(KAM_FilletSurfaceCreator& creator, double R, double r, double split, double arc) {
    const KAM_NurbsCurve3d_ptr profile = Nurbs(1, {0, 4}, {{R, 0, 0}, {R, 0, 4}});
    const KAM_Line axis({0, 0, 0}, {0, 0, 1});
    KAM_ArrayHolder<KAM_Geometry3d_ptr> wall;
    wall.Append(KAM_Geometry3d_ptr(
        KAM_Surface_ptr::Adopt(new KAM_RevolutionSurface(KAM_Curve3d_ptr(profile), axis, 0.0, split))));
    wall.Append(KAM_Geometry3d_ptr(KAM_Surface_ptr::Adopt(
        new KAM_RevolutionSurface(KAM_Curve3d_ptr(profile), axis, split + arc / R, 2 * KAM_PI))));
    creator.SetFaces(0, One(Parallelogram({-10, -10, 0}, {20, 0, 0}, {0, 20, 0})));
    creator.SetFaces(1, wall);
    KAM_Point3d points[2] = {{0, R + 1, 0}, {0, R, 1}}, vectors[2];
    creator.ComputeStartPoints(points, vectors);
    creator.m_radius = r;
}

TEST(FilletComputation, ContactsStayOnTheirFacesAcrossAGap) {
    // Balls respaced between edge stations may end on another face than the station they replace:
    // such a station keeps its ball, so that every contact lies on the face it names.
    for (double arc : {0.05, 0.2, 0.4}) {
        for (double split : {0.5 * KAM_PI, 1.3, KAM_PI}) {
            SCOPED_TRACE(arc);
            SCOPED_TRACE(split);
            KAM_FilletSurfaceCreator creator;
            SplitCylinderOnAFloor(creator, 3.0, 1.0, split, arc);
            creator.ComputeFillet();
            ASSERT_GE(creator.m_stationParams.GetCount(), 4);
            ExpectStationsTouch(creator);
        }
    }
}

// A stadium on the floor, the ball rolling around its outside from y = 0 on the wall x = a: side 1
// the wall x = a up to y = end (face 0), the half cylinder about (0, L) (face 1), the wall x = -a
// (face 2), the half cylinder about (0, -L) (face 3) and a narrow wall x = a over [s0, L] (face 4),
// so that a gap of s0 - end lies between faces 0 and 4.
void StadiumWithAGap(KAM_FilletSurfaceCreator& creator, double a, double L, double end, double s0, double r) {
    const double H = 4.0;
    const KAM_NurbsCurve3d_ptr front = Nurbs(1, {0, H}, {{a, L, 0}, {a, L, H}});
    const KAM_NurbsCurve3d_ptr back = Nurbs(1, {0, H}, {{-a, -L, 0}, {-a, -L, H}});
    KAM_ArrayHolder<KAM_Geometry3d_ptr> walls;
    walls.Append(KAM_Geometry3d_ptr(Parallelogram({a, -L, 0}, {0, end + L, 0}, {0, 0, H})));
    walls.Append(KAM_Geometry3d_ptr(KAM_Surface_ptr::Adopt(
        new KAM_RevolutionSurface(KAM_Curve3d_ptr(front), KAM_Line({0, L, 0}, {0, 0, 1}), 0.0, KAM_PI))));
    walls.Append(KAM_Geometry3d_ptr(Parallelogram({-a, L, 0}, {0, -2 * L, 0}, {0, 0, H})));
    walls.Append(KAM_Geometry3d_ptr(KAM_Surface_ptr::Adopt(
        new KAM_RevolutionSurface(KAM_Curve3d_ptr(back), KAM_Line({0, -L, 0}, {0, 0, 1}), 0.0, KAM_PI))));
    walls.Append(KAM_Geometry3d_ptr(Parallelogram({a, s0, 0}, {0, L - s0, 0}, {0, 0, H})));
    creator.SetFaces(0, One(Parallelogram({-20, -20, 0}, {40, 0, 0}, {0, 40, 0})));
    creator.SetFaces(1, walls);
    KAM_Point3d points[2] = {{a + r, 0, 0}, {a, 0, r}}, vectors[2];
    creator.ComputeStartPoints(points, vectors);
    creator.m_radius = r;
}

TEST(FilletComputation, ClosedMarchOpensAtAGap) {
    // The march closes around the stadium; the contact on the walls cannot continue across the
    // gap, so the loop is opened there and its first ball solved again on its face.
    const double a = 3.0, r = 1.0;
    struct Case {
        double end, s0, L;
    };
    const Case cases[] = {{1.9, 2.0, 2.1}, {1.8, 2.0, 2.3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.end);
        KAM_FilletSurfaceCreator creator;
        StadiumWithAGap(creator, a, k.L, k.end, k.s0, r);
        creator.ComputeFillet();
        const int n = creator.m_stationParams.GetCount();
        ASSERT_GE(n, 4);
        EXPECT_FALSE(creator.m_closed);
        ExpectStationsTouch(creator);
        // The ends face each other across the gap region, the first ball on the edge of its face.
        const KAM_Point3d first = creator.m_contactPoints[1][0], last = creator.m_contactPoints[1][n - 1];
        EXPECT_TRUE(creator.m_contactOnBoundary[1][0]);
        EXPECT_NEAR(first.x, a, 1e-3);
        EXPECT_NEAR(last.x, a, 1e-3);
        EXPECT_GE(first.y, k.s0 - 1e-3);
        EXPECT_LE(first.y, k.L + 1e-3);
        EXPECT_GE(last.y, k.end - 1e-3);
        EXPECT_LE(last.y, first.y + 1e-3);
        const int f = creator.m_contactFace[1][0];
        const KAM_Surface& face = *creator.m_surfaces[1][f];
        const KAM_Point2d uv = creator.m_contactUV[1][0];
        const KAM_Interval du = face.Domain(0);
        EXPECT_TRUE(std::fabs(uv.x - du.Min()) < 1e-9 || std::fabs(uv.x - du.Max()) < 1e-9);
        // The open fillet runs once around: the spine between its ends is the centre path of the
        // stadium, 2 pi (a + r) + 4 L, less what the gap region cuts out.
        double length = 0.0;
        for (int q = 1; q < n; ++q) length += Distance3d(creator.m_spinePoints[q], creator.m_spinePoints[q - 1]);
        const double loop = 2 * KAM_PI * (a + r) + 4 * k.L;
        EXPECT_GT(length, loop - (k.L - k.end) - 0.5);
        EXPECT_LT(length, loop);
    }
}

// A march opened at a gap of side 1's wall, with `along` the position of a wall point along the wall
// near the gap (not a number away from it) and [lo, hi] the gap: the ends touch the gap's two edges,
// no contact lies in the gap and no step between stations spans it.
void ExpectOpenAtTheGap(const KAM_FilletSurfaceCreator& c, const std::function<double(const KAM_Point3d&)>& along,
                        double lo, double hi) {
    const double r = c.m_radius;
    const int n = c.m_stationParams.GetCount();
    ASSERT_GE(n, 4);
    EXPECT_FALSE(c.m_closed);
    ExpectStationsTouch(c);
    double ends[2] = {along(c.m_contactPoints[1][0]), along(c.m_contactPoints[1][n - 1])};
    if (ends[0] > ends[1]) std::swap(ends[0], ends[1]);
    EXPECT_NEAR(ends[0], lo, 0.02 * r);
    EXPECT_NEAR(ends[1], hi, 0.02 * r);
    const double middle = 0.5 * (lo + hi);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        const double x = along(c.m_contactPoints[1][k]);
        if (!std::isfinite(x)) continue;
        EXPECT_FALSE(x > lo + 1e-3 && x < hi - 1e-3) << x;
        if (k == 0) continue;
        const double w = along(c.m_contactPoints[1][k - 1]);
        // A jump of many steps is where `along` wraps, far from the gap.
        if (std::isfinite(w) && std::fabs(x - w) < 5.0 * r) {
            EXPECT_FALSE((w - middle) * (x - middle) < 0.0) << w << " to " << x;
        }
    }
}

// Arc length on a cylinder wall of radius R about the z axis, from the angle opposite `split`.
std::function<double(const KAM_Point3d&)> AlongWall(double R, double split) {
    return [R, split](const KAM_Point3d& p) {
        double t = std::atan2(p.y, p.x);
        while (t < split - KAM_PI) t += 2 * KAM_PI;
        while (t > split + KAM_PI) t -= 2 * KAM_PI;
        return R * t;
    };
}

TEST(FilletComputation, ClosedMarchOpensAtTheGapItself) {
    // The wall of a cylinder split by a gap: the fillet runs round from one edge of the gap to the
    // other, whichever way the march crossed it.
    const double R = 3.0, r = 1.0;
    for (double arc : {0.05, 0.2, 0.45}) {
        // At 0.1 the first face is narrower than a step, just after the seam of the second.
        for (double split : {0.5 * KAM_PI, 1.3, KAM_PI, 0.1}) {
            SCOPED_TRACE(arc);
            SCOPED_TRACE(split);
            KAM_FilletSurfaceCreator creator;
            SplitCylinderOnAFloor(creator, R, r, split, arc);
            creator.ComputeFillet();
            ExpectOpenAtTheGap(creator, AlongWall(R, split), R * split, R * split + arc);
        }
    }
    // The stadium's straight wall with a gap of 0.2 before the narrow face ahead of the half
    // cylinder: the narrow face stays in the fillet.
    const double a = 3.0, L = 2.3, end = 1.8, s0 = 2.0;
    KAM_FilletSurfaceCreator creator;
    StadiumWithAGap(creator, a, L, end, s0, r);
    creator.ComputeFillet();
    const auto along = [&](const KAM_Point3d& p) {
        return std::fabs(p.x - a) < 1e-6 && p.y > -L && p.y < L + 1e-6 ? p.y : std::numeric_limits<double>::quiet_NaN();
    };
    ExpectOpenAtTheGap(creator, along, end, s0);
    bool narrow = false;
    for (int k = 0; k < creator.m_stationParams.GetCount(); ++k) narrow = narrow || creator.m_contactFace[1][k] == 4;
    EXPECT_TRUE(narrow);
}

TEST(FilletComputation, OpenMarchEndsAtTheGap) {
    // The floor in two faces with a gap across the fillet's path: the fillet stops at an edge of
    // the gap instead of spanning it, started on either side.
    const double r = 2.0, edge = 4.3;
    for (double w : {0.1, 0.4}) {
        for (double start : {2.0, 8.0}) {
            SCOPED_TRACE(w);
            SCOPED_TRACE(start);
            KAM_ArrayHolder<KAM_Geometry3d_ptr> floor;
            floor.Append(KAM_Geometry3d_ptr(Parallelogram({0, 0, 0}, {6, 0, 0}, {0, edge, 0})));
            floor.Append(KAM_Geometry3d_ptr(Parallelogram({0, edge + w, 0}, {6, 0, 0}, {0, 10 - edge - w, 0})));
            KAM_FilletSurfaceCreator creator;
            creator.SetFaces(0, floor);
            creator.SetFaces(1, One(Parallelogram({0, 0, 0}, {0, 10, 0}, {0, 0, 6})));
            KAM_Point3d points[2] = {{2, start, 0}, {0, start, 2}}, vectors[2];
            creator.ComputeStartPoints(points, vectors);
            creator.m_radius = r;
            creator.ComputeFillet();
            const int n = creator.m_stationParams.GetCount();
            ASSERT_GE(n, 2);
            EXPECT_FALSE(creator.m_closed);
            ExpectStationsTouch(creator);
            double ends[2] = {creator.m_contactPoints[0][0].y, creator.m_contactPoints[0][n - 1].y};
            if (ends[0] > ends[1]) std::swap(ends[0], ends[1]);
            // One end at a far end of the floor, the other at the gap's edge on the same side.
            if (ends[1] < edge + 0.5 * w) {
                EXPECT_NEAR(ends[0], 0.0, 1e-3);
                EXPECT_NEAR(ends[1], edge, 0.02 * r);
            } else {
                EXPECT_NEAR(ends[0], edge + w, 0.02 * r);
                EXPECT_NEAR(ends[1], 10.0, 1e-3);
            }
        }
    }
}

TEST(FilletComputation, RandomGapsInACylinderWall) {
    // Seeded gaps of random position and width in walls of random radius, for balls of random
    // radius: the wall in two faces, and in one face that does not close.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> U(0.0, 1.0);
    {
        // Found by the draws: a face narrower than a step just after the other face's end, crossed
        // with the gap by one step that leaves and lands on the other face.
        const double R = 2.11, r = 0.772, split = 0.0736, arc = 0.1087;
        KAM_FilletSurfaceCreator creator;
        SplitCylinderOnAFloor(creator, R, r, split, arc);
        creator.ComputeFillet();
        ExpectOpenAtTheGap(creator, AlongWall(R, split), R * split, R * split + arc);
    }
    // Drawn in order from the seed, then each fillet computed and checked on worker threads.
    struct Gap {
        bool twoFaces;
        double R, r, arc, split;
    };
    std::vector<Gap> gaps;
    for (int i = 0; i < 120; ++i) {
        const bool twoFaces = i % 3 != 0;
        const double R = 2.0 + 3.0 * U(rng);
        const double r = 0.5 + U(rng);
        const double arc = 0.05 + 0.4 * U(rng);
        // One face leaves the start point at a quarter turn on the wall.
        const double split =
            twoFaces ? 0.05 + (2 * KAM_PI - 0.6) * U(rng) : 0.5 * KAM_PI + 0.3 + (2 * KAM_PI - 0.8) * U(rng);
        gaps.push_back({twoFaces, R, r, arc, split});
    }
    // All 120 with KAM_TEST_LONG=1; otherwise a fixed sample of them: every fourth, and the gaps
    // that a gap threshold of 0.05 or 0.1 of the radius (in place of 0.02) lets a step span: 5, 15,
    // 16, 30, 52, 53, 56, 60, 63, 80, 94, 95, 96, 104, 109 and 114.
    const std::vector<int> spanned = {5, 15, 16, 30, 52, 53, 56, 60, 63, 80, 94, 95, 96, 104, 109, 114};
    std::vector<int> picked;
    for (int i = 0; i < int(gaps.size()); ++i)
        if (kam_test::LongRun() || i % 4 == 0 || std::count(spanned.begin(), spanned.end(), i) > 0) picked.push_back(i);
    kam_test::ForEachCase(int(picked.size()), [&](int n) {
        const int i = picked[size_t(n)];
        const bool twoFaces = gaps[size_t(i)].twoFaces;
        const double R = gaps[size_t(i)].R, r = gaps[size_t(i)].r, arc = gaps[size_t(i)].arc,
                     split = gaps[size_t(i)].split;
        SCOPED_TRACE(i);
        KAM_FilletSurfaceCreator creator;
        if (twoFaces) {
            SplitCylinderOnAFloor(creator, R, r, split, arc);
        } else {
            const KAM_NurbsCurve3d_ptr profile = Nurbs(1, {0, 4}, {{R, 0, 0}, {R, 0, 4}});
            const KAM_Line axis({0, 0, 0}, {0, 0, 1});
            creator.SetFaces(0, One(Parallelogram({-10, -10, 0}, {20, 0, 0}, {0, 20, 0})));
            creator.SetFaces(1, One(KAM_Surface_ptr::Adopt(new KAM_RevolutionSurface(
                                    KAM_Curve3d_ptr(profile), axis, split + arc / R - 2 * KAM_PI, split))));
            KAM_Point3d points[2] = {{0, R + 1, 0}, {0, R, 1}}, vectors[2];
            creator.ComputeStartPoints(points, vectors);
            creator.m_radius = r;
        }
        creator.ComputeFillet();
        ExpectOpenAtTheGap(creator, AlongWall(R, split), R * split, R * split + arc);
    });
}

TEST(FilletComputation, StadiumOpensAtItsGapFromEitherSide) {
    // Gaps of several widths before the narrow face, for balls larger and smaller than the narrow
    // face, started on the wall before the gap or on the opposite wall: the narrow face stays.
    const double a = 3.0, L = 2.3, s0 = 2.0;
    const auto along = [&](const KAM_Point3d& p) {
        return std::fabs(p.x - a) < 1e-6 && p.y > -L && p.y < L + 1e-6 ? p.y : std::numeric_limits<double>::quiet_NaN();
    };
    struct Case {
        double r, g, side;
    };
    std::vector<Case> cases;
    for (double r : {0.5, 1.5})
        for (double g : {0.05, 0.3, 0.45})
            for (double side : {1.0, -1.0}) cases.push_back({r, g, side});
    // Each case builds its own faces and fillet: the table runs on worker threads.
    kam_test::ForEachCase(int(cases.size()), [&](int i) {
        const auto [r, g, side] = cases[size_t(i)];
        SCOPED_TRACE(r);
        SCOPED_TRACE(g);
        SCOPED_TRACE(side);
        KAM_FilletSurfaceCreator creator;
        StadiumWithAGap(creator, a, L, s0 - g, s0, r);
        KAM_Point3d points[2] = {{side * (a + r), 0, 0}, {side * a, 0, r}}, vectors[2];
        creator.ComputeStartPoints(points, vectors);
        creator.ComputeFillet();
        ExpectOpenAtTheGap(creator, along, s0 - g, s0);
        bool narrow = false;
        for (int k = 0; k < creator.m_stationParams.GetCount(); ++k)
            narrow = narrow || creator.m_contactFace[1][k] == 4;
        EXPECT_TRUE(narrow);
    });
}

}  // namespace
