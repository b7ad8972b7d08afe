// Tests of KAM_FilletSurfaceCreator's face input, start points and ball solver: wedges against the
// closed form, random wedges against the contact conditions, parallel faces, bad input.
#include "kernel/creators/fillet_surface_creator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "kernel/strips/face.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_closest_point.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/fillet_fixtures.h"
#include "tests/support/nurbs_builders.h"

namespace {

using fillet_fixtures::One;
using fillet_fixtures::Parallelogram;

// Two faces of length `length` along y meeting at the y axis with the interior angle alpha between
// them: side 0 in z = 0 toward +x, side 1 turned by alpha about y. Both normals point into the wedge.
struct Wedge {
    KAM_Surface_ptr faces[2];
    double alpha;
    double size;
};

Wedge MakeWedge(double alpha, double size) {
    const double c = std::cos(alpha), s = std::sin(alpha);
    Wedge w;
    w.alpha = alpha;
    w.size = size;
    w.faces[0] = Parallelogram({0, 0, 0}, {size, 0, 0}, {0, size, 0});
    w.faces[1] = Parallelogram({0, 0, 0}, {0, size, 0}, {size * c, 0, size * s});
    return w;
}

// The ball solver's state for contacts at the given points of the two faces.
struct Ball {
    bool keep[2] = {false, false};
    int face[2] = {0, 0};
    KAM_Point2d uv[2];
    KAM_Point3d points[2], normals[2];
    bool flip[2] = {false, false};
    bool onBoundary[2] = {false, false};
    KAM_Point3d centre = KAM_UNSET_POINT, direction = KAM_UNSET_POINT;
};

Ball StartBall(const KAM_FilletSurfaceCreator& creator, const KAM_Point3d near[2]) {
    Ball b;
    for (int i = 0; i < 2; ++i) {
        const KAM_Surface_ptr& s = creator.m_surfaces[i][0];
        double distance = 0.0;
        int flags[2];
        ClosestPointOnSurface(near[i], s, b.points[i], &b.uv[i], &distance, flags);
        b.normals[i] = s->NormalAt(b.uv[i].x, b.uv[i].y, 0, 0);
    }
    return b;
}

bool Solve(KAM_FilletSurfaceCreator& creator, Ball& b, double r) {
    return creator.ProjectToFaces(r, b.keep, b.face, b.uv, b.points, b.normals, b.flip, b.onBoundary, b.centre,
                                  b.direction, KAM_FilletSurfaceCreator::kNoEdgeSide,
                                  KAM_FilletSurfaceCreator::kOuterLoop);
}

// The rolling-ball conditions, measured from the outputs alone: each contact lies on its face at
// distance r from the centre, along the face's normal there.
void ExpectBallTouches(const KAM_FilletSurfaceCreator& creator, const Ball& b, double r) {
    for (int i = 0; i < 2; ++i) {
        const KAM_Surface_ptr& s = creator.m_surfaces[i][b.face[i]];
        const KAM_Point3d onFace = s->PointAt(b.uv[i].x, b.uv[i].y, 0, 0);
        EXPECT_LE(Distance3d(onFace, b.points[i]), 1e-9);
        const KAM_Point3d radius = b.centre - b.points[i];
        EXPECT_NEAR(radius.Length(), r, 1e-3 * r);
        // Parallel: |radius x unit normal| is r sin(angle).
        EXPECT_LE(CrossProduct3d(radius, s->NormalAt(b.uv[i].x, b.uv[i].y, 0, 0)).Length(), 1e-3 * r);
    }
}

TEST(FilletSurfaceCreator, BallInAWedgeMatchesTheClosedForm) {
    struct Case {
        const char* name;
        double alphaDegrees, r, size;
    };
    const Case cases[] = {{"right angle", 90, 2, 10},
                          {"acute", 50, 1.5, 10},
                          {"obtuse", 135, 3, 10},
                          {"small model", 90, 0.002, 0.01},
                          {"large model", 70, 200, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Wedge w = MakeWedge(c.alphaDegrees * KAM_PI / 180, c.size);
        KAM_FilletSurfaceCreator creator;
        creator.SetFaces(0, One(w.faces[0]));
        creator.SetFaces(1, One(w.faces[1]));
        const double s = c.size;
        const KAM_Point3d near[2] = {{0.3 * s, 0.5 * s, 0},
                                     KAM_Point3d(0.3 * s * std::cos(w.alpha), 0.5 * s, 0.3 * s * std::sin(w.alpha))};
        Ball b = StartBall(creator, near);
        ASSERT_TRUE(Solve(creator, b, c.r));
        ExpectBallTouches(creator, b, c.r);
        // On the bisector, r / sin(alpha / 2) from the edge, at the y of the start points.
        const double d = c.r / std::sin(0.5 * w.alpha);
        const KAM_Point3d expected(d * std::cos(0.5 * w.alpha), 0.5 * s, d * std::sin(0.5 * w.alpha));
        EXPECT_LE(Distance3d(b.centre, expected), 1e-3 * c.r);
        EXPECT_FALSE(b.onBoundary[0] || b.onBoundary[1]);
        // The direction runs along the edge.
        EXPECT_LE(std::fabs(b.direction.x) + std::fabs(b.direction.z), 1e-9 * b.direction.Length());
    }
}

TEST(FilletSurfaceCreator, RandomWedgesMeetTheContactConditions) {
    std::mt19937 random(20231);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int converged = 0;
    const int trials = 1000;
    for (int n = 0; n < trials; ++n) {
        const double alpha = (40.0 + 100.0 * unit(random)) * KAM_PI / 180;
        const double scale = std::pow(10.0, -2.0 + 4.0 * unit(random));
        const double r = scale * (0.05 + 0.15 * unit(random));
        const double a0 = 0.1 + 0.5 * unit(random);
        const double a1 = 0.1 + 0.5 * unit(random);
        const double y0 = 0.3 + 0.4 * unit(random);
        const double y1 = 0.3 + 0.4 * unit(random);
        const Wedge w = MakeWedge(alpha, scale);
        KAM_FilletSurfaceCreator creator;
        creator.SetFaces(0, One(w.faces[0]));
        creator.SetFaces(1, One(w.faces[1]));
        const KAM_Point3d near[2] = {{a0 * scale, y0 * scale, 0},
                                     {a1 * scale * std::cos(alpha), y1 * scale, a1 * scale * std::sin(alpha)}};
        Ball b = StartBall(creator, near);
        SCOPED_TRACE(n);
        if (!Solve(creator, b, r)) continue;
        ++converged;
        ExpectBallTouches(creator, b, r);
        const double d = r / std::sin(0.5 * alpha);
        EXPECT_NEAR(b.centre.x, d * std::cos(0.5 * alpha), 1e-3 * r);
        EXPECT_NEAR(b.centre.z, d * std::sin(0.5 * alpha), 1e-3 * r);
    }
    EXPECT_EQ(converged, trials);
}

TEST(FilletSurfaceCreator, ParallelFacesEndWithoutHanging) {
    // A slot between two facing planes, and two tangent-continuous planes side by side.
    const double r = 2.0;
    struct Case {
        const char* name;
        double gap;
        bool expected;
    };
    const Case slots[] = {{"gap 2r + 1", 2 * r + 1, false}, {"gap 2r - 1", 2 * r - 1, false}, {"gap 2r", 2 * r, true}};
    for (const Case& c : slots) {
        SCOPED_TRACE(c.name);
        KAM_FilletSurfaceCreator creator;
        creator.SetFaces(0, One(Parallelogram({0, 0, 0}, {10, 0, 0}, {0, 10, 0})));
        creator.SetFaces(1, One(Parallelogram({0, 0, c.gap}, {0, 10, 0}, {10, 0, 0})));
        const KAM_Point3d near[2] = {{4, 5, 0}, {6, 5, c.gap}};
        Ball b = StartBall(creator, near);
        EXPECT_EQ(Solve(creator, b, r), c.expected);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(std::isfinite(b.points[i].x) && std::isfinite(b.points[i].y) && std::isfinite(b.points[i].z));
            EXPECT_GT(b.normals[i].Length(), 0.5);
        }
        EXPECT_TRUE(std::isfinite(b.centre.x) && std::isfinite(b.centre.z));
        EXPECT_GT(b.direction.Length(), 0.0);
        if (c.expected) ExpectBallTouches(creator, b, r);
    }
    KAM_FilletSurfaceCreator creator;
    creator.SetFaces(0, One(Parallelogram({0, 0, 0}, {5, 0, 0}, {0, 10, 0})));
    creator.SetFaces(1, One(Parallelogram({5, 0, 0}, {5, 0, 0}, {0, 10, 0})));
    const KAM_Point3d near[2] = {{3, 5, 0}, {7, 5, 0}};
    Ball b = StartBall(creator, near);
    const bool ok = Solve(creator, b, r);
    EXPECT_TRUE(std::isfinite(b.centre.x) && std::isfinite(b.centre.y) && std::isfinite(b.centre.z));
    if (ok) ExpectBallTouches(creator, b, r);
}

TEST(FilletSurfaceCreator, BadBallInputIsRefusedUnchanged) {
    const Wedge w = MakeWedge(KAM_PI / 2, 10);
    KAM_FilletSurfaceCreator creator;
    creator.SetFaces(0, One(w.faces[0]));
    creator.SetFaces(1, One(w.faces[1]));
    const KAM_Point3d near[2] = {{3, 5, 0}, {0, 5, 3}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double r;
        int face;
        double x;
    };
    const Case cases[] = {{"radius NaN", nan, 0, 3},     {"radius 0", 0.0, 0, 3},
                          {"radius negative", -1, 0, 3}, {"radius unset", KAM_UNSET_VALUE, 0, 3},
                          {"face outside", 2, 1, 3},     {"point NaN", 2, 0, nan}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ball b = StartBall(creator, near);
        b.face[0] = c.face;
        b.points[0].x = c.x;
        const Ball before = b;
        EXPECT_FALSE(Solve(creator, b, c.r));
        EXPECT_EQ(b.face[0], before.face[0]);
        EXPECT_TRUE(b.centre.x == before.centre.x || (std::isnan(b.centre.x) && std::isnan(before.centre.x)));
    }
}

TEST(FilletSurfaceCreator, StartPointsScaleWithTheModel) {
    // The same right-angled wedge in metres, in millimetres and as a large part: the start data
    // scale with it, and a trial ball is placed at every size.
    struct Result {
        KAM_Point3d points[2], vectors[2];
    };
    auto run = [](double size) {
        const Wedge w = MakeWedge(KAM_PI / 2, size);
        KAM_FilletSurfaceCreator creator;
        creator.SetFaces(0, One(w.faces[0]));
        creator.SetFaces(1, One(w.faces[1]));
        Result out;
        out.points[0] = KAM_Point3d(0.2 * size, 0.5 * size, 0.01 * size);
        out.points[1] = KAM_Point3d(0.01 * size, 0.5 * size, 0.2 * size);
        creator.ComputeStartPoints(out.points, out.vectors);
        EXPECT_FALSE(creator.m_invert[0] || creator.m_invert[1]);
        return out;
    };
    const Result unit = run(1.0);
    for (double size : {0.01, 10.0, 1000.0}) {
        SCOPED_TRACE(size);
        const Result scaled = run(size);
        for (int i = 0; i < 2; ++i) {
            EXPECT_LE(Distance3d(scaled.points[i], size * unit.points[i]), 1e-9 * size);
            EXPECT_LE(Distance3d(scaled.vectors[i], size * unit.vectors[i]), 1e-6 * size);
        }
    }
    // The projected points, each vector toward the other face's side with the length 4/3 of the
    // first trial radius |P0 - P1| / sqrt(2), which the two contacts at that distance admit.
    EXPECT_LE(Distance3d(unit.points[0], {0.2, 0.5, 0}), 1e-9);
    EXPECT_LE(Distance3d(unit.points[1], {0, 0.5, 0.2}), 1e-9);
    EXPECT_GT(unit.vectors[0].z, 0.0);
    EXPECT_GT(unit.vectors[1].x, 0.0);
    const double trial = Distance3d(unit.points[0], unit.points[1]) / std::sqrt(2.0);
    EXPECT_NEAR(unit.vectors[0].Length(), 4.0 / 3.0 * trial, 1e-6);
}

TEST(FilletSurfaceCreator, TrimmedFaceClampsTheContactAndTheBallSwitchesFace) {
    // Side 0: the floor over x in [0, 20] trimmed along the slanted line x = 10 - 0.4 y, and a plain
    // floor piece over x in [8, 14]; side 1: a wall at x = 12 facing -x. A ball of radius 2 touches
    // the floor at x = 10, outside the trimmed face but on the plain piece.
    const KAM_Surface_ptr big = Parallelogram({0, 0, 0}, {20, 0, 0}, {0, 10, 0});
    KAM_Face_ptr trimmed = KAM_Face_ptr::Adopt(new KAM_Face(big, 1e-6));
    ASSERT_TRUE(trimmed->SetOuterLoop(face_fixtures::PolygonTrims({{0, 0}, {0.5, 0}, {0.3, 1}, {0, 1}})));
    KAM_ArrayHolder<KAM_Geometry3d_ptr> floor;
    floor.Append(KAM_Geometry3d_ptr(trimmed));
    floor.Append(KAM_Geometry3d_ptr(Parallelogram({8, 0, 0}, {6, 0, 0}, {0, 10, 0})));
    KAM_FilletSurfaceCreator creator;
    creator.SetFaces(0, floor);
    creator.SetFaces(1, One(Parallelogram({12, 0, 0}, {0, 0, 10}, {0, 10, 0})));
    ASSERT_FALSE(creator.m_trimPolygons[0][0].IsEmpty());
    ASSERT_FALSE(creator.m_boundaryCurves[0][0].IsEmpty());
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Ball b;
        const KAM_Point3d near[2] = {{5, 5, 0}, {12, 5, 3}};
        for (int i = 0; i < 2; ++i) {
            double distance = 0.0;
            int flags[2];
            ClosestPointOnSurface(near[i], creator.m_surfaces[i][0], b.points[i], &b.uv[i], &distance, flags);
            b.normals[i] = creator.m_surfaces[i][0]->NormalAt(b.uv[i].x, b.uv[i].y, 0, 0);
        }
        b.keep[0] = keep;
        const bool converged = Solve(creator, b, 2.0);
        if (!keep) {
            ASSERT_TRUE(converged);
            EXPECT_EQ(b.face[0], 1);
            ExpectBallTouches(creator, b, 2.0);
            EXPECT_NEAR(b.points[0].x, 10.0, 1e-3);
            EXPECT_NEAR(b.centre.z, 2.0, 1e-3);
        } else {
            // Held on the trimmed face: the contact stays on its trim line.
            EXPECT_FALSE(converged);
            EXPECT_EQ(b.face[0], 0);
            EXPECT_TRUE(b.onBoundary[0]);
            EXPECT_NEAR(b.points[0].x, 10.0 - 0.4 * b.points[0].y, 1e-6);
        }
    }
    // A reference point on the trim line itself is projected like any other.
    KAM_Point3d point(8.0, 5.0, 0.0), vector;
    creator.GetReferencePoint(0, point, vector);
    EXPECT_LE(Distance3d(point, {8, 5, 0}), 1e-9);
    EXPECT_TRUE(vector.IsSet());
}

TEST(FilletSurfaceCreator, FaceInputKeepsTheSideListsParallel) {
    const Wedge w = MakeWedge(KAM_PI / 2, 10);
    KAM_ArrayHolder<KAM_Geometry3d_ptr> mixed;
    mixed.Append(KAM_Geometry3d_ptr(w.faces[0]));
    mixed.Append(KAM_Geometry3d_ptr(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 1, 1}})));
    mixed.Append(KAM_Geometry3d_ptr(KAM_Face_ptr::Adopt(new KAM_Face(w.faces[1], 1e-6))));
    KAM_FilletSurfaceCreator creator;
    creator.SetFaces(0, mixed);
    EXPECT_EQ(creator.m_inputs[0].GetCount(), 2);
    EXPECT_EQ(creator.m_surfaces[0].GetCount(), 2);
    EXPECT_EQ(creator.m_trimPolygons[0].GetCount(), 2);
    EXPECT_EQ(creator.m_boundaryCurves[0].GetCount(), 2);
    // A face with its natural boundary has no trim polygon.
    EXPECT_TRUE(creator.m_trimPolygons[0][1].IsEmpty());
    // A side without surfaces answers unset points; the other side is prepared on demand.
    KAM_Point3d point = KAM_UNSET_POINT, vector;
    creator.GetReferencePoint(1, point, vector);
    EXPECT_FALSE(point.IsSet() || vector.IsSet());
    KAM_Point3d points[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT}, vectors[2];
    creator.ComputeStartPoints(points, vectors);
    EXPECT_FALSE(points[0].IsSet() || points[1].IsSet() || vectors[0].IsSet());
    point = KAM_Point3d(2, 3, 1);
    creator.GetReferencePoint(0, point, vector);
    EXPECT_LE(Distance3d(point, {2, 3, 0}), 1e-9);
    EXPECT_EQ(creator.m_startFace[0], 0);
    // Side indices outside 0 and 1 change nothing.
    creator.SetFaces(2, mixed);
    creator.PrepareSide(-1);
}

}  // namespace
