// The surface matching analysis end to end in the headless host with the main plug-in and the
// matching test plug-in: a plane and a cylinder of radius 2 tangent to it along x in [0, 4], y = z = 0,
// their edges picked, the analysis calculated and drawn, moved with the cylinder and switched off
// through the analysis manager; the plane against a flap at 30 degrees. The Front view shows world
// (x, z) at pixel (400 + 20 x, 300 - 20 z).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

const std::string kScenes = std::string(KAM_SOURCE_DIR) + "/tests/analysis/matching";

struct MatchingSession {
    MatchingSession() : run(folder.Sub("run")) {
        session = KAM_TestHostSession::NewSession(run, {KAM_PLYRA_PLUGIN, KAM_MATCHING_PLUGIN}, true);
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", kScenes); }
    std::string Window() const { return session->CommandWindow(); }
    bool Printed(const std::string& text) const { return Window().find(text) != std::string::npos; }
    KAM_TestFolder folder;
    std::string run;
    std::unique_ptr<kamhost::Session> session;
};

using Image = KAM_SnapshotImage;

constexpr std::array<int, 3> kEdgeLine{200, 100, 255};
constexpr std::array<int, 3> kReferenceLine{200, 100, 0};
constexpr std::array<int, 3> kOrderGraph{0, 0, 255};
constexpr std::array<int, 3> kHairLine{255, 0, 0};

int Column(double x) { return static_cast<int>(std::lround(400.0 + 20.0 * x)); }
int Row(double z) { return static_cast<int>(std::lround(300.0 - 20.0 * z)); }

const char kPick[] = "@pick plane.edge 2\n@pick cylinder.edge 0\n@enter\n";

}  // namespace

TEST(SurfaceMatchingSession, CurvatureGraphOfATangentCylinderFollowsItAndGoesWhenSwitchedOff) {
    MatchingSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string("@open plane_cylinder.json\nTestSurfaceMatchingCurvature\n") + kPick +
                    "TestMatchingState\n@snapshot Front curvature.png\n"
                    "@move cylinder 0,0,0.01\nTestMatchingState\n"
                    "TestMatchingOff\nTestMatchingState\n@snapshot Front off.png\n"),
              kamhost::kExitOk)
        << s.Window();
    // The G2 measure of a plane against a cylinder of curvature k = 1/2 across the edge, as the
    // diagnoses define it: (k - 1e-4) / (k + 1e-4) at every sample.
    const double k = 0.5;
    const double g2 = (k - 1e-4) / (k + 1e-4);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "active 1 drawn 53 pos 0.000000000 0.000000000 tang 0.000000000 0.000000000 curv %.9f %.9f", g2, g2);
    EXPECT_TRUE(s.Printed(expected)) << s.Window();
    std::snprintf(expected, sizeof expected, "\"C: Max %.4f\"", g2);
    EXPECT_TRUE(s.Printed(expected)) << s.Window();
    std::snprintf(expected, sizeof expected, "\"C: Min %.4f\"", g2);
    EXPECT_TRUE(s.Printed(expected)) << s.Window();
    // Moved up by 0.01, the cylinder's edge is 0.01 from the plane's at every sample.
    EXPECT_TRUE(s.Printed("active 1 drawn 53 pos 0.010000000 0.010000000")) << s.Window();
    EXPECT_TRUE(s.Printed("active 0 drawn 0")) << s.Window();

    // The graph stands g2 x 2 (the remembered scale of mode 8) above the edge along the plane's
    // normal +z; the hair lines join them; the reference line lies on the edge line.
    const Image on(s.run + "/curvature.png");
    ASSERT_NE(on.data, nullptr);
    const int top = Row(2.0 * g2);
    for (double x : {0.5, 1.5, 2.5, 3.5}) {
        EXPECT_TRUE(on.ColumnNear(Column(x), top, kOrderGraph)) << x;
        EXPECT_TRUE(on.ColumnNear(Column(x), Row(0.0), kReferenceLine)) << x;
    }
    // Sample i of 50 sits at x = 4 i / 49: its hair line runs up the middle.
    for (int i : {5, 24, 40}) EXPECT_TRUE(on.ColumnNear(Column(4.0 * i / 49.0), Row(g2), kHairLine, 40)) << i;
    // Below the edge and above the graph only the view's background, as in the corner.
    const std::array<int, 3> background = on.At(10, 10);
    EXPECT_TRUE(on.ColumnNear(Column(2.0), Row(-1.0), background, 0));
    EXPECT_TRUE(on.ColumnNear(Column(2.0), Row(3.0), background, 0));

    const Image off(s.run + "/off.png");
    ASSERT_NE(off.data, nullptr);
    for (double x : {0.5, 2.5}) {
        EXPECT_FALSE(off.ColumnNear(Column(x), top, kOrderGraph)) << x;
        EXPECT_FALSE(off.ColumnNear(Column(x), Row(g2), kHairLine, 40)) << x;
    }
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(SurfaceMatchingSession, PositionGraphOfASeparatedPairShowsTheEdgeLineAndTheGap) {
    MatchingSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run(std::string("@open plane_cylinder.json\n@move cylinder 0,0,0.5\nTestSurfaceMatching\n") + kPick +
                    "TestMatchingState\n@snapshot Front position.png\n"),
              kamhost::kExitOk)
        << s.Window();
    // The brute-force gap: the moved edge runs 0.5 above the plane's.
    EXPECT_TRUE(s.Printed("pos 0.500000000 0.500000000")) << s.Window();
    EXPECT_TRUE(s.Printed("\"P: Max 0.5000\"")) << s.Window();
    EXPECT_TRUE(s.Printed("\"P: Min 0.5000\"")) << s.Window();
    const Image image(s.run + "/position.png");
    ASSERT_NE(image.data, nullptr);
    // Between two samples' hair lines the edge line shows; the graph (scale 1) runs along the
    // reference edge at z = 0.5.
    for (int i : {3, 20, 33}) {
        const int between = Column(4.0 * (i + 0.5) / 49.0);
        EXPECT_TRUE(image.ColumnNear(between, Row(0.0), kEdgeLine)) << i;
        EXPECT_TRUE(image.ColumnNear(between, Row(0.5), kReferenceLine)) << i;
    }
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

// The plane against a flap leaving its edge at 30 degrees, (0, y cos 30, y sin 30): the angle
// between the normals (0, 0, 1) and (0, -sin 30, cos 30) at every sample.
TEST(SurfaceMatchingSession, TangencyGraphOfACreaseStandsAtTheAngleTimesTheScale) {
    MatchingSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open plane_crease.json\nTestSurfaceMatchingTangency\n@pick plane.edge 2\n@pick flap.edge 0\n"
                    "@enter\nTestMatchingState\n@snapshot Front crease.png\n"),
              kamhost::kExitOk)
        << s.Window();
    const double n0[3] = {0, 0, 1}, n1[3] = {0, -0.5, std::sqrt(3.0) / 2};
    const double angle = std::acos(n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2]);
    const double degrees = angle * 180.0 / 3.141592653589793;
    char expected[160];
    std::snprintf(expected, sizeof expected, "pos 0.000000000 0.000000000 tang %.9f %.9f", degrees, degrees);
    EXPECT_TRUE(s.Printed(expected)) << s.Window();
    const Image image(s.run + "/crease.png");
    ASSERT_NE(image.data, nullptr);
    // The graph stands the angle (radians) x 3, the remembered scale of tangency, above the edge;
    // the hair lines run up to it; above it only the background.
    const double top = angle * 3.0;
    for (double x : {0.5, 1.5, 2.5, 3.5}) EXPECT_TRUE(image.ColumnNear(Column(x), Row(top), kOrderGraph)) << x;
    for (int i : {5, 24, 40})
        EXPECT_TRUE(image.ColumnNear(Column(4.0 * i / 49.0), Row(0.5 * (1.0 + top)), kHairLine, 40)) << i;
    EXPECT_TRUE(image.ColumnNear(Column(2.0), Row(top + 0.5), image.At(10, 10), 0));
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

// Two lines meeting at the origin at 30 degrees, in the Top view: world (x, y) at pixel
// (400 + 20 x, 300 - 20 y).
TEST(CurveMatchingSession, TangencyOfACreaseDrawsBothDirectionsAndTheAngleArc) {
    MatchingSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open crease_lines.json\nTestCurveMatching\n@pick a\n@pick b\nTestMatchingState\n"
                    "@snapshot Top crease.png\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("curve matching active 1 drawn 5 pos 0.000000000 tang 30.000000000")) << s.Window();
    EXPECT_TRUE(s.Printed("labels \"T: 30.0000\"")) << s.Window();
    const Image image(s.run + "/crease.png");
    ASSERT_NE(image.data, nullptr);
    const double pi = 3.141592653589793, scale = 3.0;  // the remembered scale of tangency
    auto pixel = [](double x, double y) { return std::array<int, 2>{Column(x), Row(y)}; };
    // Beyond the curves' own ends: the matched direction u = (-1, 0) and the reference's v.
    const auto u = pixel(-0.85 * scale, 0.0);
    EXPECT_TRUE(image.ColumnNear(u[0], u[1], kEdgeLine, 12));
    const auto v = pixel(0.85 * scale * std::cos(pi / 6), 0.85 * scale * std::sin(pi / 6));
    EXPECT_TRUE(image.ColumnNear(v[0], v[1], kReferenceLine, 12));
    // The arc's middle: h = s / 2 from the middle of the end points towards the middle of A and B.
    const double h = scale / 2;
    const double lx = 0.5 * (-h + h * std::cos(pi / 6)), ly = 0.5 * h * std::sin(pi / 6);
    const double l = std::hypot(lx, ly);
    const double cx = h * lx / l, cy = h * ly / l;
    // The middle carries the label; test the arc halfway between A and C on the circle through A,
    // C and B (its centre by the perpendicular bisectors).
    const double ax = -h, ay = 0.0, bx = h * std::cos(pi / 6), by = h * std::sin(pi / 6);
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double ox =
        ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
    const double oy =
        ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
    const double radius = std::hypot(ax - ox, ay - oy);
    const double mx = 0.5 * (ax + cx) - ox, my = 0.5 * (ay + cy) - oy, ml = std::hypot(mx, my);
    const auto quarter = pixel(ox + radius * mx / ml, oy + radius * my / ml);
    EXPECT_TRUE(image.ColumnNear(quarter[0], quarter[1], kHairLine, 40));
    const auto below = pixel(0.0, -1.0);
    EXPECT_TRUE(image.ColumnNear(below[0], below[1], image.At(10, 10), 0));
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}
