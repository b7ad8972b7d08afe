// The view services and drawing primitives of the tool displays in a running host: the graphical
// environment over the four standard views as one table, no active view, and the primitives'
// pipeline calls (`@gl off`) and GL primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/temp_folder.h"
#include "ui/tools/draw_primitives.h"
#include "ui/tools/rhino_graphical_environment.h"
#include "ui/tools/view_services.h"

namespace {

class Hosted : public ::testing::Test {
protected:
    void SetUp() override {
        kamhost::Options options;
        options.run_dir = m_folder.Sub("run");
        options.echo = false;
        options.gl = true;
        options.draw_log = true;
        m_session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(m_session->Start(), kamhost::kExitOk);
    }
    void TearDown() override { (void)m_session->Finish(); }
    int Run(const std::string& script) { return m_session->RunScriptText(script, "t.kam", m_folder.Sub("")); }

    KAM_TestFolder m_folder;
    std::unique_ptr<kamhost::Session> m_session;
};

TEST_F(Hosted, TheEnvironmentRoundTripsScalesAndTestsTheSidesInEveryView) {
    KAM_RhinoGraphicalEnvironment env;
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> px(30.0, 770.0), py(30.0, 570.0), depth(0.2, 0.8);
    ASSERT_EQ(RhinoApp().ViewCount(), 4);
    for (int v = 0; v < 4; ++v) {
        CRhinoView& view = *RhinoApp().View(v);
        SCOPED_TRACE(ON_String(view.ActiveViewport().Name().Array()).Array());
        RhinoApp().SetActiveView(&view);
        const ON_Viewport& vp = view.ActiveViewport().VP();
        for (int i = 0; i < 50; ++i) {
            ON_Line line;
            ASSERT_TRUE(vp.GetFrustumLine(px(rng), py(rng), line));
            const ON_3dPoint p = line.PointAt(depth(rng));
            const double world[3] = {p.x, p.y, p.z};
            // World to desktop to world: within the truncation's pixel at the point's depth.
            double desktop[2], back[3];
            ASSERT_TRUE(env.WorldToScreen(world, desktop));
            ASSERT_TRUE(env.ScreenToWorldAtDepth(desktop, world, back));
            const double pixel = env.PixelSizeAt(world);
            EXPECT_LE(ON_3dPoint(back[0], back[1], back[2]).DistanceTo(p), 1.5 * pixel);
            // The result keeps the depth: in the plane through p across the camera direction.
            ON_3dVector d = vp.CameraDirection();
            ASSERT_TRUE(d.Unitize());
            EXPECT_NEAR((ON_3dPoint(back[0], back[1], back[2]) - p) * d, 0.0,
                        1e-9 * (1 + p.DistanceTo(ON_3dPoint(0, 0, 0))));
            // n pixels in world units times the viewport's own scale is n.
            double scale = 0;
            ASSERT_TRUE(vp.GetWorldToScreenScale(p, &scale));
            EXPECT_NEAR(PixelsToWorld(vp, 7.0, p) * scale, 7.0, 1e-9);
            EXPECT_NEAR(pixel * scale, 1.0, 1e-12);
            EXPECT_TRUE(env.IsPointInView(world));
            // The pick ray through the point's own view pixel passes through it.
            float client[2], near_point[3];
            const float wf[3] = {float(p.x), float(p.y), float(p.z)};
            ASSERT_TRUE(env.WorldToClient(wf, client));
            ASSERT_TRUE(env.ClosestPointOnPickRay(client, wf, near_point));
            EXPECT_LE(ON_3dPoint(near_point[0], near_point[1], near_point[2]).DistanceTo(p),
                      1e-3 * (1 + scale * 0) + 2 * pixel);
        }
        // Pixels truncate toward zero.
        const float a[2] = {10.9f, 20.9f}, b[2] = {10.0f, 20.0f};
        float da[2], db[2];
        ASSERT_TRUE(env.ClientToScreen(a, da));
        ASSERT_TRUE(env.ClientToScreen(b, db));
        EXPECT_EQ(da[0], db[0]);
        EXPECT_EQ(da[1], db[1]);
        float ca[2];
        ASSERT_TRUE(env.ScreenToClient(da, ca));
        EXPECT_EQ(ca[0], 10.0f);
        EXPECT_EQ(ca[1], 20.0f);
        // Beyond the far plane but inside the sides: in view.
        ON_Line centre;
        ASSERT_TRUE(vp.GetFrustumLine(400, 300, centre));
        const ON_3dPoint far_out = centre.PointAt(3.0);
        const double far_world[3] = {far_out.x, far_out.y, far_out.z};
        EXPECT_TRUE(env.IsPointInView(far_world));
    }
    // Exactly on a side plane of the Top view (x = -20): not in view.
    RhinoApp().SetActiveView(RhinoApp().View(0));
    ON_PlaneEquation left;
    ASSERT_TRUE(RhinoApp().View(0)->ActiveViewport().VP().GetFrustumLeftPlaneEquation(left));
    const ON_3dPoint on_side(-left.d / left.x, 1.0, 0.0);
    ASSERT_EQ(left.ValueAt(on_side), 0.0);
    const double side[3] = {on_side.x, on_side.y, on_side.z};
    EXPECT_FALSE(env.IsPointInView(side));
    // Without an active view: every bool false, points unchanged, no pixel size.
    RhinoApp().SetActiveView(nullptr);
    const double p[3] = {1, 2, 3}, screen[2] = {100, 100};
    double out[3] = {9, 9, 9}, desk[2] = {7, 7};
    EXPECT_FALSE(env.ScreenToWorldAtDepth(screen, p, out));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
    EXPECT_FALSE(env.WorldToScreen(p, desk));
    EXPECT_EQ(desk[0], 7);
    EXPECT_FALSE(env.IsPointInView(p));
    EXPECT_EQ(env.PixelSizeAt(p), 0.0);
    const float f2[2] = {1, 2}, f3[3] = {1, 2, 3};
    float o2[2], o3[3];
    EXPECT_FALSE(env.ClosestPointOnPickRay(f2, f3, o3));
    EXPECT_FALSE(env.WorldToClient(f3, o2));
    EXPECT_FALSE(env.ClientToScreen(f2, o2));
    EXPECT_FALSE(env.ScreenToClient(f2, o2));
    RhinoApp().SetActiveView(RhinoApp().View(0));
}

// A conduit that runs a drawing in the foreground channel.
class Drawer : public CRhinoDisplayConduit {
public:
    explicit Drawer(std::function<void(CRhinoDisplayPipeline&)> draw)
        : CRhinoDisplayConduit(0x800), m_draw(std::move(draw)) {
        (void)Enable();
    }
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int, bool&) override {
        m_draw(dp);
        return true;
    }

private:
    std::function<void(CRhinoDisplayPipeline&)> m_draw;
};

std::vector<std::pair<unsigned int, int>> g_primitives;
void Observe(unsigned int mode, int vertices) { g_primitives.emplace_back(mode, vertices); }

std::vector<CRhinoDrawRecord> Conduit(int serial) {
    std::vector<CRhinoDrawRecord> out;
    for (const CRhinoDrawRecord& r : RhinoDrawLog())
        if (r.conduit == serial && r.stage == "channel") out.push_back(r);
    return out;
}

double Arg(const CRhinoDrawRecord& r, const char* name, int i = 0) {
    for (const CRhinoDrawArgument& a : r.args)
        if (a.name == name) return a.Numbers()[i];
    return NAN;
}

TEST_F(Hosted, PrimitivesDrawTheirFallbacksAndTheirGlPrimitives) {
    CRhinoView& top = *RhinoApp().View(0);
    RhinoApp().SetActiveView(&top);
    int width = -1, clipped = -1, forced = -1;
    double shade[3] = {0, 0, 0};
    bool gl = false;
    Drawer drawer([&](CRhinoDisplayPipeline& dp) {
        gl = KAM_ToolDrawsWithGl(dp);
        DrawConeAt(dp, ON_3dPoint(1, 1, 0), ON_3dVector(1, 0, 0), ON_Color(255, 0, 0), 1.0);
        DrawSphere(dp, ON_3dPoint(2, 0, 0), 8, ON_Color(0, 255, 0));
        DrawInfiniteLine(dp, ON_3dPoint(0, 1, 0), ON_3dVector(2, 0, 0), ON_Color(0, 0, 255));
        width = DrawTextAtWorldPoint(dp, L"label", ON_3dPoint(0, 0, 0), false);
        clipped = DrawTextAtWorldPoint(dp, L"label", ON_3dPoint(0, 0, 5), false);
        forced = DrawTextAtWorldPoint(dp, L"label", ON_3dPoint(0, 0, 5), true);
        ShadeColour(dp, ON_Color(255, 128, 0), ON_3dVector(0.6, 0, 0.8), shade);
    });
    // A clipping plane that keeps z < 1.
    ON_UUID id;
    ASSERT_TRUE(ON_CreateUuid(id));
    ASSERT_TRUE(top.ActiveViewport().AddClippingPlane(id, ON_PlaneEquation(0, 0, -1, 1)));
    ASSERT_EQ(Run("@gl off\n"), kamhost::kExitOk);
    RhinoResetDisplayLog();
    RhinoDrawView(top);
    ASSERT_FALSE(gl);
    const std::vector<CRhinoDrawRecord> calls = Conduit(drawer.SerialNumber());
    int thick = 0, thin = 0, points = 0, strings = 0;
    for (const CRhinoDrawRecord& r : calls) {
        if (r.call == "DrawLine" && Arg(r, "thickness") == 2) ++thick;
        if (r.call == "DrawLine" && Arg(r, "thickness") == 1) ++thin;
        if (r.call == "DrawPoint") {
            ++points;
            EXPECT_EQ(Arg(r, "style"), 51);
            EXPECT_EQ(Arg(r, "size"), 8);
        }
        if (r.call == "DrawString") ++strings;
    }
    EXPECT_EQ(thick, 11) << "the cone's lines from the tip";
    EXPECT_EQ(thin, 10 + 1) << "its base circle and the infinite line";
    EXPECT_EQ(points, 1) << "the sphere's fallback marker";
    EXPECT_EQ(strings, 2) << "the text in front of the plane and the one drawn always";
    // The infinite line is not unitized: 1000 times (2, 0, 0) each way.
    const auto infinite = std::find_if(calls.begin(), calls.end(), [](const CRhinoDrawRecord& r) {
        return r.call == "DrawLine" && Arg(r, "colour", 2) == 255;
    });
    ASSERT_NE(infinite, calls.end());
    EXPECT_EQ(Arg(*infinite, "from", 0), -2000);
    EXPECT_EQ(Arg(*infinite, "to", 0), 2000);
    EXPECT_EQ(width, 5 * 6);
    EXPECT_EQ(clipped, 0);
    EXPECT_EQ(forced, 5 * 6);
    // The Top view looks down -z: the normal's z counts.
    EXPECT_NEAR(shade[0], 0.8, 1e-12);
    EXPECT_NEAR(shade[1], 128 / 255.0 * 0.8, 1e-12);
    EXPECT_EQ(shade[2], 0.0);
    // With GL: the cone is a fan of 12 vertices and a strip of 22; the sphere 10 strips of 22.
    ASSERT_EQ(Run("@gl on\n"), kamhost::kExitOk);
    KAM_SetToolGlObserver(&Observe);
    g_primitives.clear();
    RhinoResetDisplayLog();
    RhinoDrawView(top);
    KAM_SetToolGlObserver(nullptr);
    ASSERT_TRUE(gl);
    ASSERT_EQ(g_primitives.size(), 12u);
    EXPECT_EQ(g_primitives[0], std::make_pair(unsigned(GL_TRIANGLE_FAN), 12));
    EXPECT_EQ(g_primitives[1], std::make_pair(unsigned(GL_QUAD_STRIP), 22));
    for (size_t i = 2; i < 12; ++i) EXPECT_EQ(g_primitives[i], std::make_pair(unsigned(GL_QUAD_STRIP), 22));
    EXPECT_TRUE(RhinoDisplayFaults().empty());
    EXPECT_TRUE(top.ActiveViewport().RemoveClippingPlane(id));
}

}  // namespace
