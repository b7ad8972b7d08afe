// The classic section end to end in the headless host: a rational sphere of radius 2 cut at z = 1
// by the analysis test plug-in's section command; the drawn circle of radius sqrt(3) where its closed
// form puts it in the Top view, and nothing drawn inside it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

constexpr double kW = 0.70710678118654752;
// The unit circle's nine control points (x, y, weight) as a closed rational quadratic of four spans.
const double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                            {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};

std::string Number(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// u turns about the z axis, v runs from the south pole to the north pole along a half circle.
std::string SphereJson(double r) {
    static const int kProfile[5] = {6, 7, 0, 1, 2};
    std::string s =
        "{\"type\": \"nurbs_surface\", \"degree\": [2, 2], \"knots\": [[0, 0, 1, 1, 2, 2, 3, 3, 4, 4], "
        "[0, 0, 1, 1, 2, 2]], \"points\": [";
    for (int i = 0; i < 9; ++i) {
        s += i ? ", [" : "[";
        for (int j = 0; j < 5; ++j) {
            const double* p = kUnit[kProfile[j]];
            const double rho = r * p[0], z = r * p[1];
            s += (j ? ", [" : "[") + Number(rho * kUnit[i][0]) + ", " + Number(rho * kUnit[i][1]) + ", " + Number(z) +
                 ", " + Number(kUnit[i][2] * p[2]) + "]";
        }
        s += "]";
    }
    return s + "]}";
}

// Top: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up.

using Image = KAM_SnapshotImage;

}  // namespace

TEST(ClassicSectionSession, TheSphereSectionIsDrawnOnItsCircle) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.gl = true;
    options.plugins = {KAM_ANALYSIS_PLUGIN};
    kamhost::Session session(options);
    std::filesystem::create_directories(folder.Sub("scenes"));
    {
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": 0.01, \"layers\": [{\"name\": \"S\"}],"
                 " \"objects\": [{\"id\": \"sphere\", \"layer\": \"S\", \"geometry\": "
              << SphereJson(2.0) << "}]}\n";
    }
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    ASSERT_EQ(session.RunScriptText("@open scene.json\n"
                                    "@snapshot Top before.png\n"
                                    "@select sphere\n"
                                    "TestClassicSection\n"
                                    "@select\n"
                                    "@snapshot Top after.png\n"
                                    "TestClassicSectionEnd\n"
                                    "@snapshot Top ended.png\n",
                                    "t.kam", folder.Sub("scenes")),
              kamhost::kExitOk)
        << session.CommandWindow();
    const std::string window = session.CommandWindow();
    EXPECT_NE(window.find("classic section entries 1 curves "), std::string::npos) << window;
    EXPECT_EQ(window.find("classic section entries 1 curves 0 "), std::string::npos) << window;

    const Image before(folder.Sub("run") + "/before.png"), after(folder.Sub("run") + "/after.png"),
        ended(folder.Sub("run") + "/ended.png");
    ASSERT_TRUE(before.data && after.data && ended.data);
    // The circle of radius sqrt(R^2 - h^2) = sqrt(3), away from the sphere's iso-curves at the axes.
    const double r = std::sqrt(3.0);
    for (const double degrees : {30.0, 60.0, 120.0, 210.0, 300.0}) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        EXPECT_TRUE(after.RedNear(r * std::cos(a), r * std::sin(a))) << degrees;
        EXPECT_FALSE(before.RedNear(r * std::cos(a), r * std::sin(a))) << degrees;
        // The ended analysis takes its display with it.
        EXPECT_FALSE(ended.RedNear(r * std::cos(a), r * std::sin(a))) << degrees;
        // Nothing red between the circle and the centre.
        EXPECT_FALSE(after.RedNear(0.5 * r * std::cos(a), 0.5 * r * std::sin(a))) << degrees;
    }
}
