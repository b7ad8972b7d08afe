// The point tool end to end in the headless host with the tools test plug-in: hover, press, drag and
// release through `@mouse`, the forced transaction modes and steps of the run, the drawing in the
// draw log (`@gl off`) and in snapshot pixels (GL), a fixed point, the context menu through
// `@popup`, and the pipeline's two unnamed states.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <stb_image.h>

#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

struct ToolsSession : KAM_TestHostSession {
    ToolsSession(const std::string& runDir, bool gl) : KAM_TestHostSession(runDir, {KAM_UI_TOOLS_PLUGIN}, gl, true) {}
    // The channel calls of the tool's conduit in the Top view's last pass.
    std::vector<KAM_TestDump> Calls(const std::string& dump, const std::string& call) const {
        return LastPassCalls(dump, "Top", call);
    }
    // The point tool's markers: the light tool's ball is drawn with markers of 10 and 7 pixels.
    std::vector<KAM_TestDump> PointMarkers(const std::string& dump) const {
        std::vector<KAM_TestDump> out;
        for (const KAM_TestDump& c : Calls(dump, "DrawPoint"))
            if (c["args"]["size"] != 10 && c["args"]["size"] != 7) out.push_back(c);
        return out;
    }
};

// Top view: 20 pixels a unit, the origin at (400, 300), y up. The tool starts at (1, 1, 0): (420, 280).
const char kStart[] = "TestToolsRun\n@view Top\n";

TEST(PointToolSession, HoverPressDragAndReleaseDriveOneDynamicTransaction) {
    KAM_TestFolder folder;
    ToolsSession s(folder.Sub("run"), false);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string(kStart) + "TestToolsState\n"
                                          "@redraw\n@dump draw idle.json\n"
                                          "@mouse move 423 282\n"  // hot, 3 px right and 2 down of the point
                                          "@redraw\n@dump draw hot.json\n"
                                          "TestToolsState\n"
                                          "@mouse down 423 282\n"
                                          "@mouse move 423 282\n"  // the first step keeps the grab offset: no jump
                                          "TestToolsState\n"
                                          "@mouse move 463 242\n"  // 2 units right, 2 up
                                          "@redraw\n@dump draw drag.json\n"
                                          "@mouse up 463 242\n"
                                          "TestToolsState\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("tools run started")) << s.Window();
    EXPECT_TRUE(s.Printed("tools state position 1.000000 1.000000 0.000000, handle 1, selected 0")) << s.Window();
    EXPECT_TRUE(s.Printed("tools state position 1.000000 1.000000 0.000000, handle 3, selected 1")) << s.Window();
    EXPECT_TRUE(s.Printed("tools state position 1.000000 1.000000 0.000000, handle 5, selected 1")) << s.Window();
    EXPECT_TRUE(s.Printed("tools state position 3.000000 3.000000 0.000000, handle 3, selected 1")) << s.Window();
    // The modes the handle forced as the control saw them at each announcement: hot 7, the press 2
    // (after StartDynamic opened the transaction), the moves 3, and after EndDynamic the framework's
    // 7 again; the operator ran the two steps and the dynamic end, all in one transaction beside the
    // run's first; the events as the command sees them.
    EXPECT_TRUE(
        s.Printed("transactions 2; record 3.000000 3.000000 0.000000; steps 3 3 4; forced 7 2 3 3 7; events "
                  "20000000 30000000 10000000 10000000 20000000;"))
        << s.Window();
    // The marker by state: 8 px yellow idle, 8 px orange hot, a red cross of 32 px while dragged.
    const auto idle = s.PointMarkers("idle.json");
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0]["args"]["size"], 8);
    EXPECT_EQ(idle[0]["args"]["style"], 51);
    EXPECT_EQ(idle[0]["args"]["colour"], KAM_TestDump::Parse("[255, 255, 0]"));
    const auto hot = s.PointMarkers("hot.json");
    ASSERT_EQ(hot.size(), 1u);
    EXPECT_EQ(hot[0]["args"]["colour"], KAM_TestDump::Parse("[255, 165, 0]"));
    EXPECT_EQ(hot[0]["args"]["point"], KAM_TestDump::Parse("[1, 1, 0]"));
    std::vector<KAM_TestDump> cross;
    for (const KAM_TestDump& c : s.Calls("drag.json", "DrawLine"))
        if (c["args"]["thickness"] == 1 && c["args"]["colour"] == KAM_TestDump::Parse("[255, 0, 0]"))
            cross.push_back(c);
    ASSERT_EQ(cross.size(), 3u);
    for (const KAM_TestDump& line : cross) EXPECT_EQ(line["args"]["colour"], KAM_TestDump::Parse("[255, 0, 0]"));
    // 32 pixels are 1.6 units in the Top view: the x arm from 3 - 1.6 to 3 + 1.6.
    EXPECT_NEAR(cross[0]["args"]["from"][0].get<double>(), 1.4, 1e-9);
    EXPECT_NEAR(cross[0]["args"]["to"][0].get<double>(), 4.6, 1e-9);
}

TEST(PointToolSession, AFixedPointTurnsHotButNeverMovesAndTheUnnamedStatesHideTheMarker) {
    KAM_TestFolder folder;
    ToolsSession s(folder.Sub("run"), false);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string(kStart) + "TestToolsFixPoint\n"
                                          "@drag 0:420,280 10:440,300 20:460,320\n"
                                          "TestToolsState\n"
                                          "TestToolsStatesZero\n@redraw\n@dump draw zero.json\n"
                                          "TestToolsStatesUnset\n@redraw\n@dump draw unset.json\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("tools state position 1.000000 1.000000 0.000000")) << s.Window();
    EXPECT_TRUE(s.Printed("steps ;")) << "no dynamic transaction for a fixed point: " << s.Window();
    EXPECT_TRUE(s.PointMarkers("zero.json").empty());
    EXPECT_EQ(s.PointMarkers("unset.json").size(), 1u);
}

TEST(PointToolSession, TheHotHandleShowsOrangeAtItsPixelWithGl) {
    KAM_TestFolder folder;
    ToolsSession s(folder.Sub("run"), true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string(kStart) + "@mouse move 421 281\n@snapshot Top hot.png\n"), kamhost::kExitOk)
        << s.Window();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load((s.run + "/hot.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    auto at = [&](int x, int y) {
        const unsigned char* p =
            pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The sphere's middle faces the camera: orange shaded by nearly 1 (the pole's neighbours lean
    // away); 6 pixels off lies outside its 4-pixel radius.
    auto orange = [](const std::array<int, 3>& p) {
        return p[0] > 230 && std::fabs(double(p[1]) / p[0] - 165.0 / 255.0) < 0.02 && p[2] <= 3;
    };
    EXPECT_TRUE(orange(at(420, 280))) << at(420, 280)[0] << " " << at(420, 280)[1] << " " << at(420, 280)[2];
    EXPECT_FALSE(orange(at(426, 280)));
    EXPECT_FALSE(orange(at(420, 274)));
    stbi_image_free(pixels);
}

TEST(PointToolSession, TheContextMenuEntryReachesTheToolsComponentWithItsUniqueId) {
    KAM_TestFolder folder;
    ToolsSession s(folder.Sub("run"), false);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string(kStart) + "@mouse move 420 280\n"
                                          "@mouse rdown 420 280\n@popup \"Reset\"\n"
                                          "@mouse rup 420 280\n"
                                          "TestToolsState\n"
                                          "@mouse move 420 280\n@mouse move 421 280\n"
                                          "@mouse rdown 421 280\n@popup dismiss\n"
                                          "@mouse rup 421 280\n"
                                          "TestToolsState\n"),
              kamhost::kExitOk)
        << s.Window();
    // One entry reached the hook (the dismissed menu chose nothing), with the point tool's unique id
    // in the code field.
    EXPECT_TRUE(s.Printed("hooks entry for the point tool;;")) << s.Window();
}

// The dialog closed in the middle of a drag: the tools leave the registry, the run ends and nothing
// is left behind.
TEST(PointToolSession, ClosingTheDialogDuringADragReleasesTheTools) {
    KAM_TestFolder folder;
    ToolsSession s(folder.Sub("run"), false);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string(kStart) + "@mouse move 420 280\n@mouse down 420 280\n@mouse move 440 260\n"
                                          "@dlg \"Tools Test\" click \"Cancel\"\n"
                                          "@mouse move 460 240\n@mouse up 460 240\n"
                                          "TestToolsState\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("tools state none;")) << s.Window();
    EXPECT_TRUE(s.Printed("registry 0\n")) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The sun of a light along world x sits 0.45 x 600 = 270 pixels right of the Top view's centre;
// hovering turns its arrow orange, dragging it red; dragging it to the top of the trackball turns the
// light to world y, a unit vector, and moves nothing else.
TEST(LightToolSession, TheSunSitsAtTheFractionOfThePortAndDraggingTurnsOnlyTheDirection) {
    KAM_TestFolder folder;
    ToolsSession s(folder.Sub("run"), false);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string(kStart) + "@redraw\n@dump draw idle.json\n"
                                          "@mouse move 668 301\n@redraw\n@dump draw hot.json\n"
                                          "TestToolsState\n"
                                          "@mouse down 668 301\n@mouse move 668 301\n@mouse move 400 30\n"
                                          "@redraw\n@dump draw drag.json\n"
                                          "@mouse up 400 30\n"
                                          "TestToolsState\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("light 1.000000 0.000000 0.000000, sun 3")) << s.Window();
    EXPECT_TRUE(
        s.Printed("position 1.000000 1.000000 0.000000, handle 1, selected 0, light 0.000000 1.000000 0.000000, sun 3"))
        << s.Window();
    // The light ball: the fallback markers of 10 and 7 pixels at the sun, 270 pixels (13.5 units) out.
    auto balls = [&](const std::string& dump) {
        std::vector<KAM_TestDump> out;
        for (const KAM_TestDump& c : s.Calls(dump, "DrawPoint"))
            if (c["args"]["size"] == 10 || c["args"]["size"] == 7) out.push_back(c);
        return out;
    };
    const auto idle = balls("idle.json");
    ASSERT_EQ(idle.size(), 2u);
    EXPECT_NEAR(idle[0]["args"]["point"][0].get<double>(), 13.5, 1e-9);
    EXPECT_NEAR(idle[0]["args"]["point"][1].get<double>(), 0.0, 1e-9);
    EXPECT_EQ(idle[0]["args"]["colour"], KAM_TestDump::Parse("[255, 255, 255]"));
    EXPECT_EQ(idle[1]["args"]["colour"], KAM_TestDump::Parse("[255, 0, 0]"));
    // The arrow's shaft (a line of 4 pixels without GL): yellow idle, orange hot, red dragged; 70
    // pixels long with the head, pointing at the target.
    auto shaft = [&](const std::string& dump) {
        for (const KAM_TestDump& c : s.Calls(dump, "DrawLine"))
            if (c["args"]["thickness"] == 4) return c;
        return KAM_TestDump();
    };
    EXPECT_EQ(shaft("idle.json")["args"]["colour"], KAM_TestDump::Parse("[255, 255, 0]"));
    EXPECT_EQ(shaft("hot.json")["args"]["colour"], KAM_TestDump::Parse("[255, 165, 0]"));
    const KAM_TestDump dragged = shaft("drag.json");
    EXPECT_EQ(dragged["args"]["colour"], KAM_TestDump::Parse("[255, 0, 0]"));
    EXPECT_NEAR(dragged["args"]["from"][1].get<double>(), 13.5 + 1.75, 1e-9);
}

// The plane tool, shown with world XY through (-5, -5, 0), (300, 400) in the Top view: its origin
// sphere and axis arrows of 75 pixels (3.75 units) in the draw log, yellow idle; hovering the x axis
// turns its arrow orange and draws its line; dragging the origin 40 pixels right moves the plane 2
// units along x in one dynamic transaction, the axes unchanged.
TEST(PlaneToolSession, TheOriginDragsThePlaneAndTheHoveredAxisTurnsOrange) {
    KAM_TestFolder folder;
    ToolsSession s(folder.Sub("run"), false);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string(kStart) + "@redraw\n@dump draw hidden.json\nTestToolsShowPlane\nTestToolsPlaneState\n"
                                          "@redraw\n@dump draw idle.json\n"
                                          "@mouse move 350 400\n@redraw\n@dump draw hot.json\nTestToolsPlaneState\n"
                                          // Leaving the axis is one event; the next one finds the origin.
                                          "@mouse move 300 400\n@mouse move 300 400\nTestToolsPlaneState\n"
                                          // The first step of the drag only measures the grab offset.
                                          "@mouse down 300 400\n@mouse move 300 400\n@mouse move 340 400\n"
                                          "@redraw\n@dump draw drag.json\nTestToolsPlaneState\n"
                                          "@mouse up 340 400\nTestToolsPlaneState\nTestToolsState\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string axes = ", x 1.000000 0.000000 0.000000, z 0.000000 0.000000 1.000000, handles ";
    EXPECT_TRUE(s.Printed("plane -5.000000 -5.000000 0.000000" + axes + "1 1 1 1 0\n")) << s.Window();
    EXPECT_TRUE(s.Printed("plane -5.000000 -5.000000 0.000000" + axes + "1 3 1 1 0\n")) << s.Window();
    EXPECT_TRUE(s.Printed("plane -5.000000 -5.000000 0.000000" + axes + "3 1 1 1 0\n")) << s.Window();
    EXPECT_TRUE(s.Printed("plane -3.000000 -5.000000 0.000000" + axes + "5 1 1 1 0\n")) << s.Window();
    EXPECT_TRUE(s.Printed("plane -3.000000 -5.000000 0.000000" + axes + "3 1 1 1 0\n")) << s.Window();
    EXPECT_TRUE(s.Printed(" 3 3 4; forced")) << s.Window();
    // The origin sphere (a marker of 5 pixels without GL) and the shafts (lines of 4 pixels) from the
    // origin.
    auto sphere = [&](const std::string& dump) {
        for (const KAM_TestDump& c : s.Calls(dump, "DrawPoint"))
            if (c["args"]["size"] == 5) return c;
        return KAM_TestDump();
    };
    auto shafts = [&](const std::string& dump, double x0) {
        std::vector<KAM_TestDump> out;
        for (const KAM_TestDump& c : s.Calls(dump, "DrawLine"))
            if (c["args"]["thickness"] == 4 && std::fabs(c["args"]["from"][0].get<double>() - x0) < 1e-9 &&
                std::fabs(c["args"]["from"][1].get<double>() + 5) < 1e-9)
                out.push_back(c);
        return out;
    };
    EXPECT_TRUE(sphere("hidden.json").is_null());
    EXPECT_TRUE(shafts("hidden.json", -5).empty());
    const KAM_TestDump idleSphere = sphere("idle.json");
    ASSERT_FALSE(idleSphere.is_null());
    EXPECT_EQ(idleSphere["args"]["point"], KAM_TestDump::Parse("[-5, -5, 0]"));
    EXPECT_EQ(idleSphere["args"]["colour"], KAM_TestDump::Parse("[255, 255, 0]"));
    const auto idle = shafts("idle.json", -5);
    ASSERT_EQ(idle.size(), 3u);
    EXPECT_NEAR(idle[0]["args"]["to"][0].get<double>(), -5 + 3.75 - 1.05, 1e-9);
    for (const KAM_TestDump& c : idle) EXPECT_EQ(c["args"]["colour"], KAM_TestDump::Parse("[255, 255, 0]"));
    const auto hot = shafts("hot.json", -5);
    ASSERT_EQ(hot.size(), 3u);
    EXPECT_EQ(hot[0]["args"]["colour"], KAM_TestDump::Parse("[255, 165, 0]"));
    EXPECT_EQ(hot[1]["args"]["colour"], KAM_TestDump::Parse("[255, 255, 0]"));
    const KAM_TestDump dragSphere = sphere("drag.json");
    ASSERT_FALSE(dragSphere.is_null());
    EXPECT_EQ(dragSphere["args"]["point"], KAM_TestDump::Parse("[-3, -5, 0]"));
    EXPECT_EQ(dragSphere["args"]["colour"], KAM_TestDump::Parse("[255, 0, 0]"));
    EXPECT_EQ(shafts("drag.json", -3).size(), 3u);
}

// The vector tool, shown from (5, 5, 0) (500, 200) along (4, 0, 0) with the length label: a yellow
// 4-pixel base marker, the cone head from 28 pixels (1.4 units) short of the tip, the direction
// symbol and the click marker; hovering the tip turns its head orange and adds the white line and
// the length dot beyond the tip; dragging the tip 40 pixels right and 20 down lengthens the arrow to
// 6 along x in one dynamic transaction.
TEST(VectorToolSession, TheTipLengthensTheArrowAndShowsItsLength) {
    KAM_TestFolder folder;
    ToolsSession s(folder.Sub("run"), false);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string(kStart) +
                    "TestToolsShowVector\nTestToolsVectorState\n@redraw\n@dump draw idle.json\n"
                    // The tip is hit around the middle of its head, (566, 200).
                    "@mouse move 566 200\n@redraw\n@dump draw hot.json\nTestToolsVectorState\n"
                    "@mouse down 566 200\n@mouse move 566 200\n@mouse move 606 220\nTestToolsVectorState\n"
                    "@mouse up 606 220\nTestToolsVectorState\nTestToolsState\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("vector 5.000000 5.000000 0.000000, direction 4.000000 0.000000 0.000000, handles 1 1 1 1\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("vector 5.000000 5.000000 0.000000, direction 4.000000 0.000000 0.000000, handles 1 3 1 1\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("vector 5.000000 5.000000 0.000000, direction 6.000000 0.000000 0.000000, handles 1 5 1 1\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("vector 5.000000 5.000000 0.000000, direction 6.000000 0.000000 0.000000, handles 1 1 1 1\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed(" 3 3 4; forced")) << s.Window();
    auto linesFrom = [&](const std::string& dump, double x, double y) {
        std::vector<KAM_TestDump> out;
        for (const KAM_TestDump& c : s.Calls(dump, "DrawLine"))
            if (std::fabs(c["args"]["from"][0].get<double>() - x) < 1e-9 &&
                std::fabs(c["args"]["from"][1].get<double>() - y) < 1e-9)
                out.push_back(c);
        return out;
    };
    bool base = false;
    for (const KAM_TestDump& c : s.Calls("idle.json", "DrawPoint"))
        if (c["args"]["point"] == KAM_TestDump::Parse("[5, 5, 0]")) {
            base = true;
            EXPECT_EQ(c["args"]["size"], 4);
            EXPECT_EQ(c["args"]["colour"], KAM_TestDump::Parse("[255, 255, 0]"));
        }
    EXPECT_TRUE(base);
    const auto idleHead = linesFrom("idle.json", 7.6, 5);
    ASSERT_FALSE(idleHead.empty());
    for (const KAM_TestDump& c : idleHead) EXPECT_EQ(c["args"]["colour"], KAM_TestDump::Parse("[255, 255, 0]"));
    EXPECT_TRUE(linesFrom("idle.json", -995, 5).empty());
    EXPECT_TRUE(s.Calls("idle.json", "DrawDot").empty());
    const auto hotHead = linesFrom("hot.json", 7.6, 5);
    ASSERT_FALSE(hotHead.empty());
    for (const KAM_TestDump& c : hotHead) EXPECT_EQ(c["args"]["colour"], KAM_TestDump::Parse("[255, 165, 0]"));
    const auto line = linesFrom("hot.json", -995, 5);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0]["args"]["colour"], KAM_TestDump::Parse("[255, 255, 255]"));
    const auto dots = s.Calls("hot.json", "DrawDot");
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0]["args"]["text"], "4");
    EXPECT_GT(dots[0]["args"]["point"][0].get<double>(), 9.0);
    EXPECT_EQ(dots[0]["args"]["point"][1], 5);
}

}  // namespace
