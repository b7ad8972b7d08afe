// Tests of KAM_FilletSurfaceCreator::Create: the quarter cylinder between perpendicular planes, the
// closed fillet around a cylinder, trimmed faces that stop at the fillet, and refused settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/strips/face.h"
#include "kernel/base/line.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/creators/fillet_surface_creator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/face_classification.h"
#include "tests/support/fillet_fixtures.h"
#include "tests/support/nurbs_builders.h"

namespace {

using fillet_fixtures::One;
using fillet_fixtures::Parallelogram;

// The floor z = 0 and the wall x = 0 over [0, L] along y, as faces with their natural boundary.
KAM_FilletSurfaceCreator_ptr RightAngle(double L, double r) {
    KAM_FilletSurfaceCreator_ptr c = KAM_FilletSurfaceCreator_ptr::Adopt(new KAM_FilletSurfaceCreator());
    c->SetFaces(0, One(KAM_Geometry3d_ptr(
                       KAM_Face_ptr::Adopt(new KAM_Face(Parallelogram({0, 0, 0}, {L, 0, 0}, {0, L, 0}), 1e-6)))));
    c->SetFaces(1, One(KAM_Geometry3d_ptr(Parallelogram({0, 0, 0}, {0, L, 0}, {0, 0, L}))));
    KAM_Point3d points[2] = {{0.3 * L, 0.5 * L, 0}, {0, 0.5 * L, 0.3 * L}}, vectors[2];
    c->ComputeStartPoints(points, vectors);
    c->m_radius = r;
    c->m_filletType = 3;
    return c;
}

TEST(FilletCreation, PerpendicularPlanesGiveAQuarterCylinder) {
    const double L = 10.0, r = 2.0;
    for (int continuity : {1, 2}) {
        SCOPED_TRACE(continuity);
        KAM_FilletSurfaceCreator_ptr c = RightAngle(L, r);
        c->m_continuity = continuity;
        ASSERT_TRUE(c->Create());
        const KAM_ArrayHolder<KAM_Surface_ptr> results = c->ResultSurfaces();
        ASSERT_EQ(results.GetCount(), 1);
        const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(results[0]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Knots(0).Degree(), continuity + 1);
        EXPECT_EQ(s->Knots(0).Count(), continuity + 2);
        EXPECT_EQ(s->Knots(1).Count(), 3);
        // Every point lies on the cylinder of radius r about the line x = z = r, within the quadrant.
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
                const KAM_Point3d p = s->PointAt(du.ParameterAt(i / 20.0), dv.ParameterAt(j / 20.0), 0, 0);
                EXPECT_NEAR(std::hypot(p.x - r, p.z - r), r, 1e-9);
                EXPECT_LE(p.x, r + 1e-9);
                EXPECT_LE(p.z, r + 1e-9);
            }
        EXPECT_NEAR(c->m_maxDeviation[0], 0.0, 1e-9);
        EXPECT_NEAR(c->m_maxDeviation[1], 0.0, 1e-9);
        const KAM_NurbsCurve3d_ptr spine = c->SpineCurve();
        ASSERT_FALSE(spine.IsEmpty());
        for (int i = 0; i <= 10; ++i) {
            const KAM_Point3d q = spine->PointAt(spine->Domain().ParameterAt(i / 10.0), 0);
            EXPECT_NEAR(q.x, r, 1e-6);
            EXPECT_NEAR(q.z, r, 1e-6);
        }
    }
}

TEST(FilletCreation, TrimmedFacesStopAtTheFillet) {
    const double L = 10.0, r = 2.0;
    KAM_FilletSurfaceCreator_ptr c = RightAngle(L, r);
    c->m_trim[0] = c->m_trim[1] = true;
    const KAM_Geometry3d_ptr floor = c->m_inputs[0][0], wall = c->m_inputs[1][0];
    ASSERT_TRUE(c->Create());
    // The inputs stay; the trimmed lists hold new faces.
    EXPECT_EQ(c->m_inputs[0][0].Get(), floor.Get());
    EXPECT_EQ(c->m_inputs[1][0].Get(), wall.Get());
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        ASSERT_EQ(c->m_trimmedFaces[side].GetCount(), 1);
        const KAM_Face* face = KAM_KindCast<KAM_Face>(c->m_trimmedFaces[side][0]);
        ASSERT_NE(face, nullptr);
        EXPECT_NE(static_cast<const void*>(face), static_cast<const void*>(side == 0 ? floor.Get() : wall.Get()));
        // Floor: u runs along x; wall: v runs along z. The part within r of the edge is gone.
        const double cut = r / L;
        for (int i = 0; i <= 40; ++i)
            for (int j = 1; j < 40; ++j) {
                const double across = i / 40.0, along = j / 40.0;
                if (std::fabs(across - cut) < 0.02) continue;
                const KAM_Point2d uv = side == 0 ? KAM_Point2d(across, along) : KAM_Point2d(along, across);
                unsigned char onBoundary = 0;
                const int code = ClassifyPointsInFace(*face, uv, onBoundary, 1e-6);
                EXPECT_EQ(code, across < cut ? 0 : -1) << across << " " << along;
            }
    }
}

TEST(FilletCreation, CylinderOnAPlaneGivesAClosedFillet) {
    const double R = 3.0, r = 1.0;
    const KAM_NurbsCurve3d_ptr profile = Nurbs(1, {0, 4}, {{R, 0, 0}, {R, 0, 4}});
    const KAM_Surface_ptr cylinder = KAM_Surface_ptr::Adopt(
        new KAM_RevolutionSurface(KAM_Curve3d_ptr(profile), KAM_Line({0, 0, 0}, {0, 0, 1}), 0.0, 2 * KAM_PI));
    KAM_FilletSurfaceCreator creator;
    creator.SetFaces(0, One(KAM_Geometry3d_ptr(Parallelogram({-10, -10, 0}, {20, 0, 0}, {0, 20, 0}))));
    creator.SetFaces(1, One(KAM_Geometry3d_ptr(cylinder)));
    KAM_Point3d points[2] = {{0, R + 1, 0}, {0, R, 1}}, vectors[2];
    creator.ComputeStartPoints(points, vectors);
    creator.m_radius = r;
    creator.m_filletType = 3;
    ASSERT_TRUE(creator.Create());
    EXPECT_TRUE(creator.m_closed);
    const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(creator.ResultSurfaces()[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->Knots(0).PeriodicContinuity(), 1);
    const KAM_NurbsCurve3d_ptr spine = creator.SpineCurve();
    ASSERT_FALSE(spine.IsEmpty());
    EXPECT_LE(Distance3d(spine->PointAt(spine->Domain().t0, 0), spine->PointAt(spine->Domain().t1, 0)), 1e-9);
    // The edges lie on their faces: v = 0 on the plane, v = 1 on the cylinder, within the fit's
    // accuracy, and so does the reported deviation.
    const KAM_Interval du = s->Domain(0);
    for (int i = 0; i <= 200; ++i) {
        const double u = du.ParameterAt(i / 200.0);
        EXPECT_NEAR(s->PointAt(u, 0.0, 0, 0).z, 0.0, 1e-2);
        const KAM_Point3d q = s->PointAt(u, 1.0, 0, 0);
        EXPECT_NEAR(std::hypot(q.x, q.y), R, 1e-2);
    }
    EXPECT_LE(creator.m_maxDeviation[0], 1e-2);
    EXPECT_LE(creator.m_maxDeviation[1], 1e-2);
    // Matched, the closed edges are aligned to strips over their faces: no farther from them.
    const double before = std::max(creator.m_maxDeviation[0], creator.m_maxDeviation[1]);
    creator.m_match[0] = creator.m_match[1] = true;
    creator.m_joinTolerance = 0.0;
    ASSERT_TRUE(creator.Create());
    // The reported deviations are never below what the edges measure against the exact faces.
    const KAM_NurbsSurface* m = KAM_KindCast<KAM_NurbsSurface>(creator.ResultSurfaces()[0]);
    ASSERT_NE(m, nullptr);
    double floorGap = 0.0, wallGap = 0.0;
    for (int i = 0; i <= 2000; ++i) {
        const double u = m->Domain(0).ParameterAt(i / 2000.0);
        floorGap = std::max(floorGap, std::fabs(m->PointAt(u, 0.0, 0, 0).z));
        const KAM_Point3d q = m->PointAt(u, 1.0, 0, 0);
        wallGap = std::max(wallGap, std::fabs(std::hypot(q.x, q.y) - R));
    }
    EXPECT_GE(creator.m_maxDeviation[0], floorGap - 1e-12);
    EXPECT_GE(creator.m_maxDeviation[1], wallGap - 1e-12);
    // Alignment refits the edges: no farther than a twentieth more than the unaligned ones.
    EXPECT_LE(std::max(creator.m_maxDeviation[0], creator.m_maxDeviation[1]), 1.05 * before + 1e-9);
}

// The floor and a wall that waves in x along 40 units of y.
KAM_FilletSurfaceCreator_ptr WavyWall(double r) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= 8; ++i) breaks.Append(5.0 * i);
    const KAM_KnotVector along(3, breaks, false), up(1, KAM_Interval(0.0, 1.0));
    KAM_NurbsSurface_ptr wall = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(along, up, false));
    for (int i = 0; i < along.Count(); ++i) {
        const double y = along.GrevilleAbscissa(i);
        for (int j = 0; j < 2; ++j) EXPECT_TRUE(wall->SetCV(i, j, KAM_Point3d(1.5 * std::sin(y / 4.0), y, 12.0 * j)));
    }
    KAM_FilletSurfaceCreator_ptr c = KAM_FilletSurfaceCreator_ptr::Adopt(new KAM_FilletSurfaceCreator());
    c->SetFaces(0, One(KAM_Geometry3d_ptr(Parallelogram({-10, 0, 0}, {25, 0, 0}, {0, 40, 0}))));
    c->SetFaces(1, One(KAM_Geometry3d_ptr(wall)));
    KAM_Point3d points[2] = {{5, 20, 0}, {0, 20, 5}}, vectors[2];
    c->ComputeStartPoints(points, vectors);
    c->m_radius = r;
    c->m_filletType = 3;
    return c;
}

TEST(FilletCreation, MatchingBringsTheEdgesOntoTheFaces) {
    KAM_FilletSurfaceCreator_ptr plain = WavyWall(2.0);
    ASSERT_TRUE(plain->Create());
    const double before = std::max(plain->m_maxDeviation[0], plain->m_maxDeviation[1]);
    struct Case {
        const char* name;
        double join;
    };
    const Case cases[] = {{"one aligned pass", 0.0}, {"refined to the join tolerance", 1e-4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_FilletSurfaceCreator_ptr c = WavyWall(2.0);
        c->m_match[0] = c->m_match[1] = true;
        c->m_joinTolerance = k.join;
        c->m_maxSpineSpans = 100;  // the command's budget: the fillet needs more spans than its stations
        ASSERT_TRUE(c->Create());
        const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(c->ResultSurfaces()[0]);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 2; ++i) {
            EXPECT_LE(c->m_maxDeviation[i], std::max(before, 1e-9));
            if (k.join > 0.0) {
                EXPECT_TRUE(c->m_maxDeviation[i] <= k.join || s->Knots(0).SpanCount() >= c->m_maxSpineSpans);
                EXPECT_LE(s->Knots(0).SpanCount(), c->m_maxSpineSpans);
            }
        }
    }
}

TEST(FilletCreation, EnlargementAddsBreakPointsOneRadiusApart) {
    const double L = 20.0, r = 2.0;
    KAM_FilletSurfaceCreator_ptr c = RightAngle(L, r);
    c->m_continuity = 2;
    c->m_match[0] = true;
    c->m_enlargeMin[0] = true;
    c->m_joinTolerance = 0.0;
    // The march ends on the faces' ends, where no enlargement applies: start from stations inside.
    c->ComputeFillet();
    ASSERT_EQ(c->m_stationParams.GetCount(), 2);
    for (int i = 0; i < 2; ++i) c->m_contactOnBoundary[i][0] = c->m_contactOnBoundary[i][1] = 0;
    ASSERT_TRUE(c->Create());
    const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(c->ResultSurfaces()[0]);
    ASSERT_NE(s, nullptr);
    const KAM_KnotVector& k = s->Knots(0);
    const double s0 = c->m_stationParams[0];
    for (double expected : {s0 + r, s0 + 2 * r, s0 + 3 * r}) {
        bool found = false;
        for (int i = 0; i < k.KnotCount(); ++i) found = found || std::fabs(k.Knot(i) - expected) < 1e-9;
        EXPECT_TRUE(found) << expected;
    }
}

TEST(FilletCreation, RefusedSettingsMakeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double r;
        int type, continuity;
    };
    const Case cases[] = {{"radius unset", KAM_UNSET_VALUE, 3, 1},
                          {"radius 0", 0.0, 3, 1},
                          {"radius negative", -2.0, 3, 1},
                          {"radius NaN", nan, 3, 1},
                          {"radius larger than the floor", 50.0, 3, 1},
                          {"type 9", 2.0, 9, 1},
                          {"type -1", 2.0, -1, 1},
                          {"continuity -1", 2.0, 3, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_FilletSurfaceCreator_ptr c = RightAngle(10.0, k.r);
        c->m_filletType = k.type;
        c->m_continuity = k.continuity;
        c->m_trim[0] = true;
        const KAM_Geometry3d_ptr floor = c->m_inputs[0][0];
        EXPECT_FALSE(c->Create());
        EXPECT_EQ(c->ResultSurfaces().GetCount(), 0);
        EXPECT_EQ(c->m_trimmedFaces[0].GetCount(), 0);
        EXPECT_TRUE(c->SpineCurve().IsEmpty());
        EXPECT_EQ(c->m_inputs[0][0].Get(), floor.Get());
    }
    // A side without faces.
    KAM_FilletSurfaceCreator empty;
    empty.SetFaces(0, One(KAM_Geometry3d_ptr(Parallelogram({0, 0, 0}, {1, 0, 0}, {0, 1, 0}))));
    empty.m_radius = 0.1;
    EXPECT_FALSE(empty.Create());
}

}  // namespace
