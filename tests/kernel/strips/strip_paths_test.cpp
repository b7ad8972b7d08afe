// Tests of strips in sampling, arc length and as the profile of a revolution surface.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/line.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/revolution_surface.h"
#include "tests/kernel/strips/frame_strip_fixture.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

// Strips met by the sampling, arc length and special surface code.

namespace {

std::vector<double> Vec(const KAM_Array<double>& a) { return std::vector<double>(a.begin(), a.end()); }

KAM_NurbsCurve3d_ptr Cubic() {
    return Nurbs(3, {0, 0, 0, 0.4, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 2}, {4, 1, 1}});
}

}  // namespace

TEST(StripPaths, SamplingFollowsTheStripsKnots) {
    // A curve strip with a NURBS form samples like its curve.
    const KAM_NurbsCurve3d_ptr cubic = Cubic();
    const KAM_Curve3d_ptr strip = KAM_Curve3d_ptr::Adopt(new KAM_CurveStrip(KAM_Curve3d_ptr(cubic)));
    KAM_Array<double> p1, p2;
    KAM_ObjectArray<KAM_Point3d> q1, q2;
    SampleCurve3d(KAM_Curve3d_ptr(cubic), p1, q1);
    SampleCurve3d(strip, p2, q2);
    ASSERT_GE(p2.GetCount(), 30);
    EXPECT_EQ(Vec(p1), Vec(p2));
    for (int i = 0; i < q2.GetCount(); ++i) EXPECT_NEAR3D(q1[i], q2[i], 1e-14);
    const KAM_Interval half(0.2, 0.7);
    GetCurve3dSampleParameters(KAM_Curve3d_ptr(cubic), p1, &half, 0, 2, 0);
    GetCurve3dSampleParameters(strip, p2, &half, 0, 2, 0);
    EXPECT_EQ(Vec(p1), Vec(p2));

    // A strip whose knots only say where it may break is sampled more densely, on its own points.
    FrameStrip* frame = new FrameStrip(CurvedFrame());
    frame->knots = Knots(3, {0, 0, 0, 0.5, 1, 1, 1});
    const KAM_Curve3d_ptr framed = KAM_Curve3d_ptr::Adopt(frame);
    KAM_Array<double> expected, got;
    frame->knots.GetSampleParameters(expected, nullptr, 0, 3, 0);
    GetCurve3dSampleParameters(framed, got, nullptr, 0, 0, 0);
    EXPECT_EQ(Vec(got), Vec(expected));
    KAM_Array<double> params;
    KAM_ObjectArray<KAM_Point3d> points;
    SampleCurve3d(framed, params, points);
    ASSERT_GE(params.GetCount(), 30);
    for (int i = 0; i < params.GetCount(); ++i) EXPECT_NEAR3D(points[i], framed->PointAt(params[i], 0), 1e-14);

    // Without any knots the domain is divided.
    frame->knots = KAM_KnotVector();
    GetCurve3dSampleParameters(framed, got, nullptr, 5, 0, 0);
    EXPECT_EQ(Vec(got), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
}

TEST(StripPaths, ArcLengthOfStrips) {
    // A degree-1 strip is piecewise linear: its length is the polygon's.
    const KAM_Curve3d_ptr polygon = KAM_Curve3d_ptr::Adopt(
        new KAM_CurveStrip(KAM_Curve3d_ptr(Nurbs(1, {0, 1, 3}, {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}))));
    EXPECT_TRUE(IsPiecewiseLinear3d(polygon));
    EXPECT_DOUBLE_EQ(CurveLength3d(polygon), 17.0);
    KAM_Array<KAM_Point3d> vertices;
    ASSERT_TRUE(PiecewiseLinearVertices3d(polygon, vertices, nullptr));
    ASSERT_EQ(vertices.GetCount(), 3);
    EXPECT_EQ(vertices[2], KAM_Point3d(3, 4, 12));

    // A curved strip measures like its curve; a polyline strip has no NURBS form but is measured.
    const KAM_NurbsCurve3d_ptr cubic = Cubic();
    const KAM_Curve3d_ptr strip = KAM_Curve3d_ptr::Adopt(new KAM_CurveStrip(KAM_Curve3d_ptr(cubic)));
    EXPECT_FALSE(IsPiecewiseLinear3d(strip));
    EXPECT_NEAR(CurveLength3d(strip), CurveLength3d(KAM_Curve3d_ptr(cubic)), 1e-12);
    const KAM_Interval part(0.1, 0.6);
    EXPECT_NEAR(CurveLength3d(strip, &part), CurveLength3d(KAM_Curve3d_ptr(cubic), &part), 1e-12);
}

TEST(StripPaths, RevolutionSurfaceWithAStripProfile) {
    // Profile in the xz plane with a kink at 1, swept a quarter turn about z.
    KAM_CurveStrip_ptr profile = KAM_CurveStrip_ptr::Adopt(
        new KAM_CurveStrip(KAM_Curve3d_ptr(Nurbs(1, {0, 1, 2}, {{1, 0, 0}, {2, 0, 1}, {2, 0, 5}}))));
    KAM_Line axis;
    axis.origin = KAM_Point3d(0, 0, 0);
    axis.direction = KAM_Point3d(0, 0, 1);
    KAM_RevolutionSurface surface(KAM_Curve3d_ptr(profile), axis, 0.0, 0.5 * KAM_PI);
    ASSERT_TRUE(surface.IsValid());
    const KAM_NurbsSurface_ptr nurbs = surface.ToNurbsSurface();
    ASSERT_TRUE(nurbs);
    // The exact form runs the angle rationally: the same circles, reached at other parameters.
    for (double u : {0.0, 0.3, 1.2})
        for (double v : {0.0, 0.5, 1.5, 2.0}) {
            const KAM_Point3d a = nurbs->PointAt(u, v, 0, 0), b = surface.PointAt(u, v, 0, 0);
            EXPECT_NEAR(std::hypot(a.x, a.y), std::hypot(b.x, b.y), 1e-12) << u << " " << v;
            EXPECT_NEAR(a.z, b.z, 1e-12) << u << " " << v;
        }
    EXPECT_NEAR3D(nurbs->PointAt(0.5 * KAM_PI, 2.0, 0, 0), KAM_Point3d(0, 2, 5), 1e-12);

    // Speed matching of the profile direction goes to the strip, which carries its samples.
    profile->SetSample(KAM_CurveDerivatives(profile->PointAt(1.5, 1), KAM_Point3d(1, 0, 0)), 1.5);
    KAM_Array<double> before, after;
    ASSERT_TRUE(surface.SpeedRatiosAtKinks(surface.ProfileDirection(), &before, &after));
    EXPECT_GE(before.GetCount(), 3);
    EXPECT_NEAR3D(profile->PointAt(profile->SampleParameters()[0], 1), profile->Samples()[0].point, 1e-12);
}
