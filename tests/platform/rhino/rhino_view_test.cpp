// The standard views and their viewports: world to screen to world round trips, frustum lines
// through projected points, pixel scales, the closed form of a parallel view, and screen y down.
#include "platform/rhino/rhino_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_event_watcher.h"

namespace {

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { RhinoAddStandardViews(RhinoApp()); }
    void TearDown() override { RhinoApp().RemoveAllViews(); }
};

// A random point inside the view's frustum, from its screen port and a depth between near and far.
ON_3dPoint PointInFrustum(const ON_Viewport& vp, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double sx = 800.0 * unit(rng);
    const double sy = 600.0 * unit(rng);
    const double depth = unit(rng);
    ON_Line line;
    EXPECT_TRUE(vp.GetFrustumLine(sx, sy, line));
    return line.PointAt(depth);
}

TEST_F(ViewTest, EveryViewRoundTripsAndItsFrustumLinesPassThroughTheirPoints) {
    std::mt19937 rng(7);
    ASSERT_EQ(RhinoApp().ViewCount(), 4);
    for (int v = 0; v < 4; ++v) {
        const CRhinoView& view = *RhinoApp().View(v);
        SCOPED_TRACE(ON_String(view.Viewport().Name().Array()).Array());
        const ON_Viewport& vp = view.Viewport().VP();
        ASSERT_TRUE(vp.IsValid());
        ON_Xform w2s, s2w, w2c, c2k, k2s;
        ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::screen_cs, w2s));
        ASSERT_TRUE(vp.GetXform(ON::screen_cs, ON::world_cs, s2w));
        ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::camera_cs, w2c));
        ASSERT_TRUE(vp.GetXform(ON::camera_cs, ON::clip_cs, c2k));
        ASSERT_TRUE(vp.GetXform(ON::clip_cs, ON::screen_cs, k2s));
        for (int i = 0; i < 500; ++i) {
            const ON_3dPoint p = PointInFrustum(vp, rng);
            const ON_3dPoint s = w2s * p;
            const double size = 1.0 + p.DistanceTo(vp.CameraLocation());
            EXPECT_LE((s2w * s).DistanceTo(p), 1e-9 * size);
            // The chain of the three steps is the one transform.
            EXPECT_LE((k2s * (c2k * (w2c * p))).DistanceTo(s), 1e-7);
            // Inside the frustum: inside the port, depth in 0..1.
            EXPECT_GE(s.x, -1e-9);
            EXPECT_LE(s.x, 800 + 1e-9);
            EXPECT_GE(s.y, -1e-9);
            EXPECT_LE(s.y, 600 + 1e-9);
            EXPECT_GE(s.z, -1e-9);
            EXPECT_LE(s.z, 1 + 1e-9);
            ON_Line line;
            ASSERT_TRUE(vp.GetFrustumLine(s.x, s.y, line));
            EXPECT_LE(line.DistanceTo(p), 1e-9 * size);
            // Pixel scale against a finite step across the view at the same depth.
            ON_3dPoint o;
            ON_3dVector x, y, z;
            ASSERT_TRUE(vp.GetCameraFrame(o, x, y, z));
            double scale = 0;
            ASSERT_TRUE(vp.GetWorldToScreenScale(p, &scale));
            const double h = 1e-3 * size;
            EXPECT_NEAR((w2s * (p + h * x)).DistanceTo(s) / h, scale, 1e-6 * scale);
            // Screen y points down: up in the camera is up the screen.
            EXPECT_LT((w2s * (p + h * y)).y, s.y);
        }
    }
}

TEST_F(ViewTest, NearRectanglesLieOnTheScreenCornersAndAnglesAreTheFrustums) {
    std::vector<ON_UUID> ids;
    for (int v = 0; v < 4; ++v) {
        const ON_Viewport& vp = RhinoApp().View(v)->Viewport().VP();
        SCOPED_TRACE(v);
        ON_3dPoint ll, lr, ul, ur;
        ASSERT_TRUE(vp.GetNearRect(ll, lr, ul, ur));
        // Each corner goes to its corner of the 800 x 600 port (y down) at screen depth 0.
        ON_Xform w2s;
        ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::screen_cs, w2s));
        const struct {
            const ON_3dPoint& p;
            double x, y;
        } corners[] = {{ll, 0, 600}, {lr, 800, 600}, {ul, 0, 0}, {ur, 800, 0}};
        for (const auto& c : corners) {
            const ON_3dPoint s = w2s * c.p;
            EXPECT_NEAR(s.x, c.x, 1e-9);
            EXPECT_NEAR(s.y, c.y, 1e-9);
            EXPECT_NEAR(s.z, 0.0, 1e-12);
        }
        // A rectangle: opposite sides equal, a right angle at the lower left, facing the camera.
        EXPECT_NEAR((lr - ll).Length(), (ur - ul).Length(), 1e-12);
        EXPECT_NEAR((lr - ll) * (ul - ll), 0.0, 1e-9);
        EXPECT_NEAR((lr - ll) * vp.CameraDirection(), 0.0, 1e-9);
        double diagonal = 0, vertical = 0, horizontal = 0, smallest = 0;
        ASSERT_TRUE(vp.GetCameraAngle(&diagonal, &vertical, &horizontal));
        ASSERT_TRUE(vp.GetCameraAngle(&smallest));
        // From the camera, half the near rectangle's height, width and diagonal.
        const ON_3dPoint eye = vp.CameraLocation();
        const ON_3dPoint centre = ll + (ur - ll) * 0.5;
        const double near_distance = (centre - eye).Length();
        const auto relative = [](double a, double b) { return std::fabs(a - b) / std::fabs(b); };
        EXPECT_LT(relative(std::tan(vertical), 0.5 * (ul - ll).Length() / near_distance), 1e-12);
        EXPECT_LT(relative(std::tan(horizontal), 0.5 * (lr - ll).Length() / near_distance), 1e-12);
        EXPECT_LT(relative(std::tan(diagonal), 0.5 * (ur - ll).Length() / near_distance), 1e-12);
        EXPECT_EQ(smallest, vertical);  // the views are wider than high
        if (vp.IsPerspectiveProjection()) EXPECT_NEAR(2.0 * vertical * 180.0 / ON_PI, 35.0, 1e-9);
        ids.push_back(vp.ViewportId());
        EXPECT_NE(vp.ViewportId(), ON_nil_uuid);
    }
    for (size_t a = 0; a < ids.size(); ++a)
        for (size_t b = a + 1; b < ids.size(); ++b) EXPECT_NE(ids[a], ids[b]);
    // A copy keeps its id; a new viewport has none.
    const ON_Viewport copy = RhinoApp().View(3)->Viewport().VP();
    EXPECT_EQ(copy.ViewportId(), ids[3]);
    EXPECT_EQ(ON_Viewport().ViewportId(), ON_nil_uuid);
}

TEST_F(ViewTest, TheTopViewIsTheClosedFormOfItsFrustum) {
    const ON_Viewport& vp = RhinoApp().View(0)->Viewport().VP();
    ASSERT_TRUE(vp.IsParallelProjection());
    ON_Xform w2s;
    ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::screen_cs, w2s));
    // 40 x 30 units on 800 x 600 pixels: 20 pixels a unit, the world origin at the port's centre.
    struct Case {
        ON_3dPoint world;
        double sx, sy;
    };
    const Case cases[] = {{{0, 0, 0}, 400, 300},
                          {{1, 0, 7}, 420, 300},
                          {{0, 1, -3}, 400, 280},
                          {{-20, 15, 0}, 0, 0},
                          {{20, -15, 0}, 800, 600}};
    for (const Case& c : cases) {
        const ON_3dPoint s = w2s * c.world;
        EXPECT_NEAR(s.x, c.sx, 1e-12);
        EXPECT_NEAR(s.y, c.sy, 1e-12);
    }
    double scale = 0;
    ASSERT_TRUE(vp.GetWorldToScreenScale(ON_3dPoint(5, 5, 5), &scale));
    EXPECT_NEAR(scale, 20.0, 1e-12);
    ON_Line line;
    ASSERT_TRUE(vp.GetFrustumLine(400, 300, line));
    EXPECT_NEAR(line.from.x, 0, 1e-12);
    EXPECT_NEAR(line.from.y, 0, 1e-12);
    EXPECT_GT(line.from.z, line.to.z) << "from the near plane, looking down";
}

TEST_F(ViewTest, PerspectiveShrinksWithDepthAndRefusesPointsBehindTheCamera) {
    const ON_Viewport& vp = RhinoApp().View(3)->Viewport().VP();
    ASSERT_TRUE(vp.IsPerspectiveProjection());
    EXPECT_EQ(RhinoApp().ActiveView(), RhinoApp().View(3));
    ON_3dVector d = vp.CameraDirection();
    ASSERT_TRUE(d.Unitize());
    const ON_3dPoint eye = vp.CameraLocation();
    double near_scale = 0, far_scale = 0, behind = -1;
    ASSERT_TRUE(vp.GetWorldToScreenScale(eye + 10.0 * d, &near_scale));
    ASSERT_TRUE(vp.GetWorldToScreenScale(eye + 40.0 * d, &far_scale));
    EXPECT_NEAR(near_scale / far_scale, 4.0, 1e-9) << "pixels per unit fall as one over depth";
    EXPECT_FALSE(vp.GetWorldToScreenScale(eye - 1.0 * d, &behind));
    EXPECT_EQ(behind, -1);
}

TEST_F(ViewTest, InvalidViewportsAreRefused) {
    ON_Viewport vp;
    ASSERT_TRUE(vp.IsValid());
    EXPECT_FALSE(vp.SetCameraDirection(ON_3dVector(0, 0, 0)));
    EXPECT_FALSE(vp.SetFrustum(1, -1, -1, 1, 1, 2));
    ASSERT_TRUE(vp.SetProjection(ON::perspective_view));
    EXPECT_FALSE(vp.SetFrustum(-1, 1, -1, 1, 0, 2)) << "a perspective near plane must lie ahead";
    EXPECT_FALSE(vp.SetScreenPort(0, 0, 600, 0));
    ASSERT_TRUE(vp.SetCameraUp(ON_3dVector(0, 0, 1)));  // parallel to the direction
    EXPECT_FALSE(vp.IsValid());
    ON_Xform x;
    EXPECT_FALSE(vp.GetXform(ON::world_cs, ON::screen_cs, x));
    EXPECT_TRUE(x.IsIdentity());
    CRhinoViewport viewport;
    EXPECT_FALSE(viewport.SetVP(vp));
}

TEST_F(ViewTest, ViewsKnowTheirPlaceOnTheScreenPlanesAndClipping) {
    struct Case {
        int view;
        const wchar_t* name;
        int left, top;
        ON_3dVector cplane_normal;
    };
    const Case cases[] = {{0, L"Top", 40, 60, {0, 0, 1}},
                          {1, L"Front", 840, 60, {0, -1, 0}},
                          {2, L"Right", 40, 660, {1, 0, 0}},
                          {3, L"Perspective", 840, 660, {0, 0, 1}}};
    for (const Case& c : cases) {
        const CRhinoView& view = *RhinoApp().View(c.view);
        EXPECT_EQ(view.Viewport().Name(), c.name);
        int x = 100, y = 100;
        view.ScreenToClient(x, y);
        EXPECT_EQ(x, 100 - c.left);
        EXPECT_EQ(y, 100 - c.top);
        const ON_3dVector n = view.Viewport().ConstructionPlane().m_plane.Normal();
        EXPECT_NEAR((n - c.cplane_normal).Length(), 0.0, 1e-15) << ON_String(c.name).Array();
    }
    CRhinoViewport& vp = RhinoApp().View(0)->Viewport();
    EXPECT_EQ(vp.ClippingPlaneCount(), 0);
    ON_UUID id;
    ASSERT_TRUE(ON_CreateUuid(id));
    ASSERT_TRUE(vp.AddClippingPlane(id, ON_PlaneEquation(0, 0, 1, -2)));
    ASSERT_TRUE(vp.AddClippingPlane(id, ON_PlaneEquation(0, 0, 1, -3)));
    ASSERT_EQ(vp.ClippingPlaneCount(), 1) << "the same id replaces its plane";
    EXPECT_EQ(vp.ClippingPlane(0)->d, -3);
    EXPECT_TRUE(vp.RemoveClippingPlane(id));
    EXPECT_FALSE(vp.RemoveClippingPlane(id));
}

// The side planes are signed distances: against the screen position of random points (inside the
// port exactly when all four are positive, beyond the far plane too), zero on the frustum lines of
// the port's edges, and unit normals.
TEST_F(ViewTest, FrustumSidePlanesAreSignedDistancesToThePortEdges) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> across(-200.0, 1000.0), depth(-0.5, 3.0);
    for (int v = 0; v < 4; ++v) {
        const ON_Viewport& vp = RhinoApp().View(v)->Viewport().VP();
        SCOPED_TRACE(v);
        ON_PlaneEquation side[4];
        ASSERT_TRUE(vp.GetFrustumBottomPlaneEquation(side[0]));
        ASSERT_TRUE(vp.GetFrustumTopPlaneEquation(side[1]));
        ASSERT_TRUE(vp.GetFrustumLeftPlaneEquation(side[2]));
        ASSERT_TRUE(vp.GetFrustumRightPlaneEquation(side[3]));
        for (const ON_PlaneEquation& e : side) EXPECT_NEAR(std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z), 1.0, 1e-14);
        ON_Xform w2s;
        ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::screen_cs, w2s));
        for (int i = 0; i < 300; ++i) {
            const double sx = across(rng), sy = across(rng) * 0.75;
            ON_Line line;
            ASSERT_TRUE(vp.GetFrustumLine(sx, sy, line));
            const ON_3dPoint p = line.PointAt(depth(rng));
            if (vp.IsPerspectiveProjection() && (p - vp.CameraLocation()) * vp.CameraDirection() <= 0) continue;
            const bool inside = sx > 0 && sx < 800 && sy > 0 && sy < 600;
            bool all = true;
            for (const ON_PlaneEquation& e : side) all = all && e.ValueAt(p) > 0;
            EXPECT_EQ(all, inside) << sx << " " << sy;
        }
        // Points on the lines through the port's edges lie on their planes (bottom is y = 600).
        const double edge[4][2] = {{400, 600}, {400, 0}, {0, 300}, {800, 300}};
        for (int k = 0; k < 4; ++k) {
            ON_Line line;
            ASSERT_TRUE(vp.GetFrustumLine(edge[k][0], edge[k][1], line));
            for (double t : {0.0, 0.5, 2.0})
                EXPECT_NEAR(side[k].ValueAt(line.PointAt(t)), 0.0, 1e-9 * (1 + line.Length() * t));
        }
    }
    ON_Viewport invalid;
    ASSERT_TRUE(invalid.SetCameraUp(invalid.CameraDirection()));  // no camera frame
    ON_PlaneEquation untouched(1, 2, 3, 4);
    EXPECT_FALSE(invalid.GetFrustumLeftPlaneEquation(untouched));
    EXPECT_EQ(untouched.d, 4);
}

TEST_F(ViewTest, ClientToScreenPortAddsThePortsCorner) {
    CRhinoViewport& viewport = RhinoApp().View(0)->Viewport();
    ON_2dPoint p(10.5, 20);
    EXPECT_TRUE(viewport.ClientToScreenPort(p));
    EXPECT_EQ(p.x, 10.5);  // the standard port starts at the client's corner
    EXPECT_EQ(p.y, 20);
    ON_Viewport shifted = viewport.VP();
    ASSERT_TRUE(shifted.SetScreenPort(5, 805, 607, 7));
    ASSERT_TRUE(viewport.SetVP(shifted));
    EXPECT_TRUE(viewport.ClientToScreenPort(p));
    EXPECT_EQ(p.x, 15.5);
    EXPECT_EQ(p.y, 27);
}

}  // namespace

namespace {

// Pushed planes come back in reverse order; a pop with nothing pushed changes nothing.
TEST_F(ViewTest, ConstructionPlanesPushAndPopInOrder) {
    CRhinoViewport& vp = RhinoApp().View(0)->ActiveViewport();
    const ON_3dmConstructionPlane original = vp.ConstructionPlane();
    EXPECT_FALSE(vp.PopConstructionPlane());
    ON_3dmConstructionPlane a, b;
    a.m_plane = ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 0));
    a.m_name = L"A";
    b.m_plane = ON_Plane(ON_3dPoint(0, 0, 5), ON_3dVector(1, 0, 0));
    b.m_name = L"B";
    vp.PushConstructionPlane(a);
    vp.PushConstructionPlane(b);
    EXPECT_EQ(vp.PushedConstructionPlaneCount(), 2);
    EXPECT_EQ(vp.ConstructionPlane().m_name, ON_wString(L"B"));
    ASSERT_TRUE(vp.PopConstructionPlane());
    EXPECT_EQ(vp.ConstructionPlane().m_name, ON_wString(L"A"));
    EXPECT_EQ(vp.ConstructionPlane().m_plane.origin, ON_3dPoint(1, 2, 3));
    ASSERT_TRUE(vp.PopConstructionPlane());
    EXPECT_EQ(vp.ConstructionPlane().m_name, original.m_name);
    EXPECT_EQ(vp.ConstructionPlane().m_plane.origin, original.m_plane.origin);
    EXPECT_FALSE(vp.PopConstructionPlane());
    EXPECT_EQ(vp.PushedConstructionPlaneCount(), 0);
}

}  // namespace
