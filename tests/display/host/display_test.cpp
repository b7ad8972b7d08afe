// The preview conduit in a running host: what it refuses, the distance line, its box, the channels
// it draws in, fills, arrows and their pipeline-only form without GL, text dots, light lines, and a
// scene against a golden draw log and a golden PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "display/displayables/light_line_state.h"
#include "display/host/display.h"
#include "display/host/host_drawing.h"
#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_uuid.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/golden_files.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using display_fixtures::Cubic;

ON_PolylineCurve PolylineCurve(std::initializer_list<ON_3dPoint> points) {
    ON_3dPointArray a;
    for (const ON_3dPoint& p : points) a.Append(p);
    return ON_PolylineCurve(a);
}

class PreviewConduit : public HostDisplayTest {};

TEST_F(PreviewConduit, RefusesMissingAndUnusableInput) {
    KAM_Display display;
    const ON_3dPoint nan(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    const ON_PolylineCurve one = PolylineCurve({{1, 1, 0}});
    EXPECT_EQ(display.AddPoint(nullptr), -1);
    EXPECT_EQ(display.AddPoint(&nan), -1);
    EXPECT_EQ(display.AddPolyline(nullptr), -1);
    EXPECT_EQ(display.AddPolyline(&one), -1);
    const ON_PolylineCurve withNan = PolylineCurve({{1, 1, 0}, nan, {2, 2, 0}});
    EXPECT_EQ(display.AddPolyline(&withNan), -1);
    EXPECT_EQ(display.AddCurve(nullptr), -1);
    EXPECT_EQ(display.AddSurface(nullptr), -1);
    EXPECT_EQ(display.AddLabel(nullptr, L"x"), -1);
    EXPECT_EQ(display.AddLabel(&nan, L"x"), -1);
    EXPECT_FALSE(display.RemoveSurface(0));
    EXPECT_FALSE(display.IsEnabled()) << "a refused addition enables nothing";
    const ON_3dPoint p(1, 2, 3);
    EXPECT_EQ(display.AddPoint(&p), 1);
    EXPECT_EQ(display.AddPoint(&p), 2);
    EXPECT_TRUE(display.IsEnabled());
    display.ClearAll();
    EXPECT_FALSE(display.IsEnabled());
    EXPECT_FALSE(display.m_box.IsValid());
}

TEST_F(PreviewConduit, DistanceLineLeavesItsStyleAndShowsItsText) {
    KAM_Display display;
    display.AddDistanceLine(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0), -1.0);
    ASSERT_EQ(display.m_labels.size(), 1u);
    EXPECT_EQ(display.m_labels[0].text, L"Distance between objects too large.");
    EXPECT_EQ(display.m_labels[0].colour, 0x0000FF);
    EXPECT_EQ(display.m_labelColour, 0x0000FF);
    EXPECT_EQ(display.m_polylineStyle.colour, 0x00FFFF);
    EXPECT_EQ(display.m_polylineStyle.width, 1);
    EXPECT_TRUE(display.m_polylineStyle.endPoints);
    display.AddDistanceLine(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0), 2.5);
    EXPECT_EQ(display.m_labels[1].text, L"2.500");
    display.AddDistanceLine(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0), 1e300);
    EXPECT_LE(display.m_labels[2].text.size(), 39u);
    ASSERT_EQ(display.m_polylines.size(), 3u);

    Redraw();
    const auto dots = Calls(display.SerialNumber(), "Top", "DrawDot");
    ASSERT_EQ(dots.size(), 3u);
    for (const CRhinoDrawRecord& d : dots) EXPECT_EQ(d.channel, 0x400u);
    EXPECT_EQ(Arg(dots[0], "text")->text, "Distance between objects too large.");
    EXPECT_EQ(Num(dots[0], "text_colour", 0), 255);  // red
}

TEST_F(PreviewConduit, FlatBoxesGrowByOneOnEverySide) {
    struct Case {
        const char* name;
        std::vector<ON_3dPoint> points;
        bool grows;
    };
    const Case cases[] = {
        {"flat in z", {{0, 0, 2}, {3, 1, 2}, {1, 4, 2}}, true},
        {"flat in x", {{5, 0, 0}, {5, 1, 1}, {5, 3, -1}}, true},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, false},
        {"solid", {{0, 0, 0}, {1, 2, 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Display display;
        ON_BoundingBox tight;
        for (const ON_3dPoint& p : c.points) {
            ASSERT_GT(display.AddPoint(&p), 0);
            tight.Union(p);
        }
        display.UpdateBoundingBox();
        const double grow = c.grows ? 1.0 : 0.0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(display.m_box.m_min[k], tight.m_min[k] - grow);
            EXPECT_DOUBLE_EQ(display.m_box.m_max[k], tight.m_max[k] + grow);
        }
        // Frozen, nothing is recomputed.
        display.m_frozen = true;
        display.m_box.Destroy();
        display.UpdateBoundingBox();
        EXPECT_FALSE(display.m_box.IsValid());
    }
}

TEST_F(PreviewConduit, BoundingBoxChannelHoldsTheDisplay) {
    KAM_Display display;
    const ON_3dPoint a(-30, -20, -5), b(40, 25, 7);
    ASSERT_GT(display.AddPoint(&a), 0);
    ASSERT_GT(display.AddPoint(&b), 0);
    Redraw();
    ASSERT_FALSE(RhinoDrawPasses().empty());
    const ON_BoundingBox& box = RhinoDrawPasses()[0].box;
    EXPECT_TRUE(box.IsPointIn(a) && box.IsPointIn(b));
    // Nothing is drawn in the bounding-box channel.
    for (const CRhinoDrawRecord& r : Calls(display.SerialNumber()))
        if (r.call.rfind("Draw", 0) == 0) EXPECT_NE(r.channel, 0x8u) << r.call;
}

TEST_F(PreviewConduit, ItemsGoToTheForegroundOnlyWithItsFlag) {
    for (bool foreground : {false, true}) {
        SCOPED_TRACE(foreground);
        KAM_Display display;
        display.m_foreground = foreground;
        const ON_3dPoint p(1, 1, 0);
        const ON_PolylineCurve line = PolylineCurve({{0, 0, 0}, {2, 0, 0}});
        ASSERT_GT(display.AddPoint(&p), 0);
        ASSERT_GT(display.AddPolyline(&line), 0);
        ASSERT_GT(display.AddCurve(Cubic(2).get()), 0);
        Redraw();
        std::set<unsigned int> channels;
        for (const char* call : {"DrawPoint", "DrawPolyline"})
            for (const CRhinoDrawRecord& r : Calls(display.SerialNumber(), "Top", call)) channels.insert(r.channel);
        const std::set<unsigned int> expected =
            foreground ? std::set<unsigned int>{0x800} : std::set<unsigned int>{0x80, 0x200};
        EXPECT_EQ(channels, expected);
    }
}

TEST_F(PreviewConduit, FilledPolylineShowsOnlyItsFill) {
    KAM_Display display;
    display.m_polylineStyle.fill = true;
    display.m_polylineStyle.endPoints = true;
    display.m_polylineStyle.arrowMode = KAM_Display::kArrowAtBothEnds;
    display.m_polylineStyle.colour = 0x00FF00;
    // A square with a square hole; the fill is drawn in 0x200 and again over the objects in 0x80.
    const ON_PolylineCurve square = PolylineCurve({{-4, -4, 0}, {4, -4, 0}, {4, 4, 0}, {-4, 4, 0}, {-4, -4, 0}});
    ASSERT_GT(display.AddPolyline(&square), 0);
    Redraw();
    for (const char* call : {"DrawPolyline", "DrawPoint", "DrawLine"})
        EXPECT_TRUE(Calls(display.SerialNumber(), "Top", call).empty()) << call;
    // Green inside, background outside.
    EXPECT_EQ(Pixel(Top(), int(Column(2)), int(Row(1))), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(Pixel(Top(), int(Column(6)), int(Row(1))), (std::array<int, 3>{190, 190, 190}));
}

TEST_F(PreviewConduit, CurvesOfDegreeOneAreTheirControlPolygon) {
    KAM_Display display;
    display.m_displayScale = 3;
    display.m_curveShowControlPoints = false;
    ASSERT_GT(
        display.AddCurve(display_fixtures::Linear(display_fixtures::Polyline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}})).get()),
        0);
    ASSERT_GT(display.AddCurve(Cubic(3).get()), 0);
    Redraw();
    const auto lines = Calls(display.SerialNumber(), "Top", "DrawPolyline");
    ASSERT_EQ(lines.size(), 4u);  // each curve once in 0x200 and once in 0x80
    // The linear curve: its three control points, blue, width 4 times the scale; the cubic sampled.
    EXPECT_EQ(Num(lines[0], "count"), 3);
    EXPECT_EQ(Num(lines[0], "thickness"), 12);
    EXPECT_EQ(Num(lines[0], "colour", 2), 255);
    EXPECT_GT(Num(lines[1], "count"), 6);
}

// Without GL the arrows are pipeline lines, balls host points of style 51 and tubes lines: the
// arrow at the start of a quarter arc ends at its first point and comes from 30 pixels along the
// direction into the curve (its tangent there); both arrows point outwards.
TEST_F(PreviewConduit, WithoutGlArrowsBallsAndTubesArePipelineCalls) {
    ASSERT_EQ(Run("@gl off\n"), kamhost::kExitOk);
    KAM_Display display;
    display.m_polylineStyle.arrowMode = KAM_Display::kArrowAtBothEnds;
    display.m_polylineStyle.vertices = true;
    display.m_polylineStyle.width = 3;
    const double s = std::sqrt(0.5);
    const ON_PolylineCurve arc = PolylineCurve({{5, 0, 0}, {5 * s, 5 * s, 0}, {0, 5, 0}});
    ASSERT_GT(display.AddPolyline(&arc), 0);
    Redraw();
    auto inChannel = [&](const char* call) {
        std::vector<CRhinoDrawRecord> out;
        for (const CRhinoDrawRecord& r : Calls(display.SerialNumber(), "Top", call))
            if (r.channel == 0x200) out.push_back(r);
        return out;
    };
    // Balls: one at each segment start and the last point, as plus-shaped host points.
    const auto points = inChannel("DrawPoint");
    ASSERT_EQ(points.size(), 3u);
    for (const CRhinoDrawRecord& p : points) EXPECT_EQ(Num(p, "style"), 51);
    // Tubes: two lines of the polyline's width; then per arrow 11 + 10 head lines and the shaft.
    const auto lines = inChannel("DrawLine");
    ASSERT_EQ(lines.size(), 2u + 2u * 22u);
    EXPECT_EQ(Num(lines[0], "thickness"), 3);
    const CRhinoDrawRecord& startShaft = lines[2 + 21];
    const CRhinoDrawRecord& endShaft = lines[2 + 22 + 21];
    // The shaft runs from the head's base to the tail; the tail lies 1.5 units (30 pixels) into the curve.
    EXPECT_NEAR(Num(startShaft, "to", 0), 5.0, 1e-9);
    EXPECT_NEAR(Num(startShaft, "to", 1), 1.5, 1e-9);
    EXPECT_NEAR(Num(endShaft, "to", 0), 1.5, 1e-9);
    EXPECT_NEAR(Num(endShaft, "to", 1), 5.0, 1e-9);
    // The head's base sits 21 pixels (3 heads of 7) behind the tip at the first point.
    EXPECT_NEAR(Num(startShaft, "from", 1), 1.05, 1e-9);
    EXPECT_NEAR(Num(lines[2], "from", 0), 5.0, 1e-9);  // head lines start at the tip
    EXPECT_NEAR(Num(lines[2], "from", 1), 0.0, 1e-9);
}

TEST_F(PreviewConduit, TextDotsBesideTheirPointUnlessCutOrBehindTheCamera) {
    KAM_Display display;
    const ON_3dPoint kept(1, 1, 0), cut(-3, 0, 0);
    ASSERT_GT(display.AddLabel(&kept, L"kept"), 0);
    ASSERT_GT(display.AddLabel(&cut, L"cut"), 0);
    // The clipping plane x >= -1 keeps the first label in every view and cuts the second.
    ON_UUID id;
    ON_CreateUuid(id);
    for (int v = 0; v < 4; ++v)
        ASSERT_TRUE(View(v).ActiveViewport().AddClippingPlane(id, ON_PlaneEquation(1, 0, 0, 1)));
    display.m_displayScale = 3;
    Redraw();
    const auto dots = Calls(display.SerialNumber(), "Top", "DrawDot");
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(Arg(dots[0], "text")->text, "kept");
    EXPECT_NEAR(Num(dots[0], "at", 0), Column(1) + 20, 1e-3);
    EXPECT_NEAR(Num(dots[0], "at", 1), Row(1) - 20, 1e-3);
    EXPECT_EQ(Num(dots[0], "font_height"), 18);
    EXPECT_EQ(Num(dots[0], "font_weight"), 700);
    EXPECT_EQ(Arg(dots[0], "font")->text, "Arial");
    const auto markers = Calls(display.SerialNumber(), "Top", "DrawPoint");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(Num(markers[0], "size"), 2);
    EXPECT_EQ(Num(markers[0], "style"), 100);
    // Behind the perspective camera: nothing.
    const ON_Viewport& vp = Perspective().ActiveViewport().VP();
    const ON_3dPoint behind = vp.CameraLocation() - 10.0 * vp.CameraDirection();
    KAM_Display back;
    ASSERT_GT(back.AddLabel(&behind, L"behind"), 0);
    Redraw();
    EXPECT_TRUE(Calls(back.SerialNumber(), "Perspective", "DrawDot").empty());
    EXPECT_FALSE(Calls(back.SerialNumber(), "Top", "DrawDot").empty());
    for (int v = 0; v < 4; ++v) (void)View(v).ActiveViewport().RemoveClippingPlane(id);
}

// Light lines on a shaded preview surface: stripes show (pixels change against the plain shading),
// a mesh without normals draws nothing, and neither leaves a GL error or an unbalanced stack (the
// fixture fails on display faults).
TEST_F(PreviewConduit, LightLinesStripeShadedSurfaces) {
    KAM_Display display;
    display.m_surfaceStyle.showControlPoints = false;
    auto patch = Patch(-2, -2);
    ASSERT_GT(display.AddSurface(patch.get()), 0);
    Redraw();
    std::vector<std::array<int, 3>> plain;
    for (int x = 0; x < 5; ++x) plain.push_back(Pixel(Top(), int(Column(-1.5 + 0.7 * x)), int(Row(0.3))));

    KAM_LightLineState& state = KAM_LightLineState::Get();
    const KAM_LightLineState saved = state;
    state.m_active = true;
    state.m_lightDirection[0] = 0.0, state.m_lightDirection[1] = 0.6, state.m_lightDirection[2] = 0.8;
    state.m_firstAxis[0] = 1.0, state.m_firstAxis[1] = 0.0, state.m_firstAxis[2] = 0.0;
    state.m_secondAxis[0] = 0.0, state.m_secondAxis[1] = 0.8, state.m_secondAxis[2] = -0.6;
    state.m_scale = 6.0;
    state.m_stripeKind = 2;
    for (int reflection : {0, 1}) {
        SCOPED_TRACE(reflection);
        state.m_reflection = reflection;
        Redraw();
        int changed = 0;
        for (int x = 0; x < 5; ++x)
            changed += Pixel(Top(), int(Column(-1.5 + 0.7 * x)), int(Row(0.3))) != plain[size_t(x)];
        EXPECT_GT(changed, 0);
    }
    // A mesh without normals: the stripe drawing leaves the pixels alone.
    ON_Mesh bare;
    for (const ON_3fPoint& p : {ON_3fPoint(6, 6, 0), ON_3fPoint(9, 6, 0), ON_3fPoint(9, 9, 0)}) bare.m_V.Append(p);
    ON_MeshFace f;
    f.vi[0] = 0, f.vi[1] = 1, f.vi[2] = f.vi[3] = 2;
    bare.m_F.Append(f);
    struct Probe : CRhinoDisplayConduit {
        Probe(const ON_Mesh& m) : CRhinoDisplayConduit(0x200), mesh(m) { (void)Enable(); }
        bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int, bool&) override {
            DrawLightLineMesh(KAM_LightLineState::Get(), &mesh, dp);
            DrawLightLineMesh(KAM_LightLineState::Get(), nullptr, dp);
            return true;
        }
        const ON_Mesh& mesh;
    } probe(bare);
    Redraw();
    EXPECT_EQ(Pixel(Top(), int(Column(8.5)), int(Row(6.5))), (std::array<int, 3>{190, 190, 190}));
    state = saved;
}

// The shaded colour is the colour scaled by |unit camera direction . normal|, the normal as given:
// read back from GL inside a conduit call of the Top view (camera down -z).
TEST_F(PreviewConduit, ShadedColourScalesByTheCosineToTheCamera) {
    struct Probe : CRhinoDisplayConduit {
        Probe() : CRhinoDisplayConduit(0x200) { (void)Enable(); }
        bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int, bool&) override {
            if (!seen.empty()) return true;  // the first view is enough
            for (const ON_3dVector& n : normals) {
                display.SetShadedColor(dp, 0x204060, n);
                float c[4];
                glGetFloatv(GL_CURRENT_COLOR, c);
                seen.push_back({c[0], c[1], c[2]});
            }
            return true;
        }
        KAM_Display display;
        std::vector<ON_3dVector> normals{{0, 0, 1}, {0, 0, -1}, {0.6, 0, 0.8}, {1, 0, 0}, {0, 0, 2}};
        std::vector<std::array<float, 3>> seen;
    } probe;
    Redraw();
    ASSERT_EQ(probe.seen.size(), probe.normals.size());
    // Red 0x60, green 0x40, blue 0x20 in the layout 0x00BBGGRR; dark enough that twice it is no clamp.
    const double rgb[3] = {96.0 / 255.0, 64.0 / 255.0, 32.0 / 255.0};
    const double scale[] = {1.0, 1.0, 0.8, 0.0, 2.0};
    for (size_t k = 0; k < probe.seen.size(); ++k)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(probe.seen[k][size_t(c)], rgb[c] * scale[k], 1e-6) << k;
}

// Adds to the brep a face on a copy of the surface bounded by its whole domain.
void AddWholeFace(ON_Brep& brep, const ON_Surface& surface) {
    const int si = brep.AddSurface(surface.DuplicateSurface());
    const int fi = brep.NewFace(si).m_face_index;
    const int li = brep.NewLoop(ON_BrepLoop::outer, brep.m_F[fi]).m_loop_index;
    const ON_Interval u = surface.Domain(0), v = surface.Domain(1);
    const std::vector<ON_Curve*> sides = on_mesh_fixtures::Rectangle2d(u[0], v[0], u[1], v[1]);
    const int first = brep.m_V.Count();
    for (ON_Curve* c : sides) brep.NewVertex(surface.PointAt(c->PointAtStart().x, c->PointAtStart().y), 1e-6);
    for (size_t k = 0; k < sides.size(); ++k) {
        ON_3dPointArray points;
        for (int i = 0; i <= 16; ++i) {
            const ON_3dPoint q = sides[k]->PointAt(sides[k]->Domain().ParameterAt(i / 16.0));
            points.Append(surface.PointAt(q.x, q.y));
        }
        const int c3i = brep.AddEdgeCurve(new ON_PolylineCurve(points));
        const int c2i = brep.AddTrimCurve(sides[k]);
        ON_BrepEdge& edge =
            brep.NewEdge(brep.m_V[first + int(k)], brep.m_V[first + int((k + 1) % 4)], c3i, nullptr, 1e-6);
        ON_BrepTrim& trim = brep.NewTrim(brep.m_E[edge.m_edge_index], false, brep.m_L[li], c2i);
        trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
    }
}

// A face of a brep of several shows its own border, not that of the brep's first face.
TEST_F(PreviewConduit, BrepFaceShowsItsOwnBorder) {
    ON_Brep brep;
    AddWholeFace(brep, *Patch(-10, -2));
    AddWholeFace(brep, *Patch(4, -2));
    KAM_Display display;
    display.m_surfaceStyle.showControlPoints = false;
    display.m_surfaceStyle.shaded = false;
    ASSERT_GT(display.AddSurface(&brep.m_F[1]), 0);
    EXPECT_TRUE(display.m_surfaces[0].isFace);
    ASSERT_TRUE(display.m_surfaces[0].brep);
    Redraw();
    const auto borders = Calls(display.SerialNumber(), "Top", "DrawPolyline");
    ASSERT_FALSE(borders.empty());
    for (const CRhinoDrawRecord& b : borders) {
        const CRhinoDrawArgument* points = Arg(b, "points");
        ASSERT_NE(points, nullptr);
        for (size_t i = 0; i < points->NumberCount(); i += 3) {
            EXPECT_GE(points->Numbers()[i], 4.0 - 1e-9);
            EXPECT_LE(points->Numbers()[i], 8.0 + 1e-9);
        }
    }
}

// A scene of every kind of item in the Top view: its calls against a golden draw log, its pixels
// against a golden PNG.
TEST_F(PreviewConduit, SceneMatchesTheGoldenDrawLogAndImage) {
    KAM_Display display;
    display.m_displayScale = 2;
    display.m_pointColour = 0x0000FF;
    display.m_pointSize = 6;
    const ON_3dPoint p(-12, 9, 0);
    ASSERT_GT(display.AddPoint(&p), 0);
    display.m_labelColour = 0x800000;
    ASSERT_GT(display.AddLabel(&p, L"P1"), 0);
    display.m_polylineStyle.colour = 0x00FFFF;
    display.m_polylineStyle.width = 2;
    display.m_polylineStyle.arrowMode = KAM_Display::kArrowAtBothEnds;
    display.m_polylineStyle.endPoints = true;
    const ON_PolylineCurve thick = PolylineCurve({{-16, -10, 0}, {-12, -6, 0}, {-8, -9, 0}, {-4, -5, 0}});
    ASSERT_GT(display.AddPolyline(&thick), 0);
    display.m_curveShowKnots = true;
    display.m_curveShowEndPoints = true;
    auto curve = Cubic(3);
    ON_Xform shift = ON_Xform::IdentityTransformation();
    shift[0][3] = 4.0, shift[1][3] = 4.0;
    ASSERT_TRUE(curve->Transform(shift));
    ASSERT_GT(display.AddCurve(curve.get()), 0);
    display.m_surfaceStyle.showSegments = true;
    display.m_surfaceStyle.showUV = true;
    auto patch = Patch(-4, -4);
    ASSERT_GT(display.AddSurface(patch.get()), 0);
    Redraw();
    ExpectMatchesGoldenText(LogText(Calls(display.SerialNumber())), kDisplayGolden, "preview_scene_top");
    ExpectMatchesGoldenImage(Top(), kDisplayGolden, "preview_scene_top");
}

// The span iso-curves of a surface: one at each inner knot, constant u first, every sample on the
// surface at its knot (checked against the surface itself by a search along the other parameter), and
// none at all for a surface that is no NURBS surface when only NURBS surfaces get them.
double DistanceToIso(const ON_Surface& surface, int constantDir, double c, const ON_3dPoint& p) {
    const ON_Interval d = surface.Domain(1 - constantDir);
    auto at = [&](double t) { return constantDir == 0 ? surface.PointAt(c, t) : surface.PointAt(t, c); };
    const int n = 400;
    int best = 0;
    for (int i = 1; i <= n; ++i)
        if (at(d.ParameterAt(double(i) / n)).DistanceTo(p) < at(d.ParameterAt(double(best) / n)).DistanceTo(p))
            best = i;
    double lo = d.ParameterAt(std::max(0, best - 1) / double(n)), hi = d.ParameterAt(std::min(n, best + 1) / double(n));
    for (int k = 0; k < 100; ++k) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (at(a).DistanceTo(p) < at(b).DistanceTo(p))
            hi = b;
        else
            lo = a;
    }
    return at(0.5 * (lo + hi)).DistanceTo(p);
}

TEST(HostDrawing, SpanIsoPolylinesLieOnTheSurfaceAtTheInnerKnots) {
    const std::unique_ptr<ON_NurbsSurface> dome = on_mesh_fixtures::Dome(3, 2);
    for (bool nurbsOnly : {false, true}) {
        const auto isos = SpanIsoPolylines(*dome, 40, nurbsOnly);
        ASSERT_EQ(isos.size(), 3u) << "two inner u knots, one inner v knot";
        double knotsU[4], knotsV[3];
        ASSERT_TRUE(dome->GetSpanVector(0, knotsU) && dome->GetSpanVector(1, knotsV));
        const struct {
            int dir;
            double knot;
        } expected[] = {{0, knotsU[1]}, {0, knotsU[2]}, {1, knotsV[1]}};
        for (size_t i = 0; i < isos.size(); ++i) {
            const ON_Polyline& line = isos[i]->m_pline;
            ASSERT_GE(line.Count(), 40);
            for (int k = 0; k < line.Count(); ++k)
                EXPECT_LT(DistanceToIso(*dome, expected[i].dir, expected[i].knot, line[k]), 1e-9)
                    << "iso " << i << " sample " << k;
            // The whole iso, end to end.
            const ON_Interval other = dome->Domain(1 - expected[i].dir);
            const ON_3dPoint start = expected[i].dir == 0 ? dome->PointAt(expected[i].knot, other[0])
                                                          : dome->PointAt(other[0], expected[i].knot);
            const ON_3dPoint end = expected[i].dir == 0 ? dome->PointAt(expected[i].knot, other[1])
                                                        : dome->PointAt(other[1], expected[i].knot);
            EXPECT_LT(line[0].DistanceTo(start), 1e-12);
            EXPECT_LT(line[line.Count() - 1].DistanceTo(end), 1e-12);
        }
    }
    // One span each way: no inner knot, no iso.
    EXPECT_TRUE(SpanIsoPolylines(*on_mesh_fixtures::Dome(1, 1), 40, false).empty());

    const std::unique_ptr<ON_RevSurface> turned = on_mesh_fixtures::Revolve(*Cubic(3));
    ASSERT_TRUE(turned);
    EXPECT_TRUE(SpanIsoPolylines(*turned, 40, true).empty()) << "no NURBS surface: none when only those get them";
    size_t inner = 0;
    for (int dir = 0; dir < 2; ++dir) inner += static_cast<size_t>(std::max(0, turned->SpanCount(dir) - 1));
    ASSERT_GT(inner, 0u);
    EXPECT_EQ(SpanIsoPolylines(*turned, 40, false).size(), inner);
}

}  // namespace
