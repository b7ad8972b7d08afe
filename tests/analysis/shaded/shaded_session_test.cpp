// The shaded curvature computation in the headless host with OSMesa: the paraboloid patch
// z = (x^2 + y^2) / 2 over [-2, 2]^2 (an exact biquadratic), Gaussian type 0 = 1 / (1 + x^2 + y^2),
// seen from the top. Pixels at the apex and at (1, 0) carry the ramp colour of the closed-form value
// times |camera . normal| = 1 / sqrt(1 + x^2 + y^2); a range change recolours without recomputing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "analysis/shaded/shaded_curvature_display.h"
#include "platform/rhino/host/session.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

#include <stb_image.h>

namespace {

constexpr const char* kScene = R"({"format": "kamscene", "version": 1, "objects": [
{"id": "patch", "geometry": {"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1], [0, 0, 1, 1]],
 "points": [[[-2, -2, 4], [-2, 0, 0], [-2, 2, 4]], [[0, -2, 0], [0, 0, -4], [0, 2, 0]], [[2, -2, 4], [2, 0, 0], [2, 2, 4]]]}}
]})";

struct ShadedSession {
    ShadedSession(const std::string& run, const std::string& scripts) : run(run), scripts(scripts) {
        session = KAM_TestHostSession::NewSession(run, {KAM_SHADED_PLUGIN}, true);
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", scripts); }
    std::string Window() const { return session->CommandWindow(); }
    std::string run, scripts;
    std::unique_ptr<kamhost::Session> session;
};

// The colour the gradient ramp's linear texture gives at coordinate s, times the grey level.
std::array<double, 3> RampColour(double s, double grey) {
    KAM_ShadedCurvatureDisplay display;
    int count = 0;
    const unsigned char* ramp = display.GetColorRamp(count);
    const double x = std::clamp(s * count - 0.5, 0.0, count - 1.0);
    const int i = std::min(static_cast<int>(x), count - 2);
    const double f = x - i;
    std::array<double, 3> c;
    for (int k = 0; k < 3; ++k) c[k] = grey * ((1 - f) * ramp[3 * i + k] + f * ramp[3 * (i + 1) + k]);
    return c;
}

struct Image {
    explicit Image(const std::string& file) { pixels = stbi_load(file.c_str(), &w, &h, &n, 3); }
    ~Image() { stbi_image_free(pixels); }
    std::array<int, 3> At(int x, int y) const {
        const unsigned char* p =
            pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0, n = 0;
};

void ExpectNear(const std::array<int, 3>& got, const std::array<double, 3>& want, double tolerance, const char* what) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], tolerance)
            << what << " channel " << k << ": " << got[0] << " " << got[1] << " " << got[2];
}

TEST(ShadedCurvatureSession, ParaboloidColoursAtKnownPixels) {
    KAM_TestFolder folder;
    ShadedSession s(folder.Sub("run"), folder.Sub("scripts"));
    {
        std::filesystem::create_directories(s.scripts);
        std::ofstream out(s.scripts + "/paraboloid.json");
        out << kScene;
    }
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open paraboloid.json\n@select patch\nTestShadedCurvature\n@snapshot Top before.png\n"
                    "TestShadedCurvatureRange\n@snapshot Top after.png\nTestShadedCurvatureEnd\n"
                    "@snapshot Top plain.png\n"),
              kamhost::kExitOk)
        << s.Window();
    // The range found: 1/9 at the corners and nearly 1 at the mesh vertices next to the apex; computed
    // once.
    EXPECT_NE(s.Window().find("shaded computed: meshes 1, calculations 1, min 0.111111, max 0.99"), std::string::npos)
        << s.Window();
    EXPECT_NE(s.Window().find("shaded recoloured: meshes 1, calculations 1"), std::string::npos) << s.Window();

    // Top view: 20 pixels a unit about (400, 300). Within 12 a channel (texture filtering, the mesh's
    // interpolation of the values and normals).
    const int apexX = 400, apexY = 300, oneX = 420, oneY = 300;
    const double lo = 1.0 / 9.0, hi = 1.0;
    {
        const Image before(s.run + "/before.png");
        ASSERT_NE(before.pixels, nullptr);
        ExpectNear(before.At(apexX, apexY), RampColour(0.99, 1.0), 12, "apex, found range");
        ExpectNear(before.At(oneX, oneY), RampColour((0.5 - lo) / (hi - lo), 1 / std::sqrt(2.0)), 12, "(1, 0)");
    }
    {
        const Image after(s.run + "/after.png");
        ASSERT_NE(after.pixels, nullptr);
        ExpectNear(after.At(apexX, apexY), RampColour(0.99, 1.0), 12, "apex, range [0.5, 1]: red");
        ExpectNear(after.At(oneX, oneY), RampColour(0.01, 1 / std::sqrt(2.0)), 12, "(1, 0) at the lower end: blue");
    }
    {
        // The analysis gone, the objects drawn with their own material again.
        const Image plain(s.run + "/plain.png");
        ASSERT_NE(plain.pixels, nullptr);
        const std::array<int, 3> p = plain.At(oneX, oneY);
        EXPECT_EQ(p[0], p[2]) << "grey, not blue: " << p[0] << " " << p[1] << " " << p[2];
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk);
}

// A coloured object deleted, then a recomputation: the mode lets go of the deleted object, nothing is
// left to colour, and the undo brings the object back uncoloured until the next computation.
TEST(ShadedCurvatureSession, DeletedObjectThenRecomputation) {
    KAM_TestFolder folder;
    ShadedSession s(folder.Sub("run"), folder.Sub("scripts"));
    {
        std::filesystem::create_directories(s.scripts);
        std::ofstream out(s.scripts + "/paraboloid.json");
        out << kScene;
    }
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open paraboloid.json\n@select patch\nTestShadedCurvature\n@delete patch\nTestShadedCurvature\n"
                    "@undo\n@redraw\n@select patch\nTestShadedCurvature\nTestShadedCurvatureEnd\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    const size_t first = w.find("shaded computed: meshes 1, calculations 1");
    const size_t second = w.find("shaded computed: meshes 0, calculations 2");
    const size_t third = w.find("shaded computed: meshes 1, calculations 3");
    EXPECT_NE(first, std::string::npos) << w;
    EXPECT_NE(second, std::string::npos) << w;
    EXPECT_NE(third, std::string::npos) << w;
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk);
}

// Three flat patches under D = x and a 3 degree draft, seen from the top: tilted 10 degrees toward +x
// (N . D = sin 10: good, green), level (N . D = 0: critical, yellow), tilted away (bad, red), each at
// |camera . normal| = cos 10 of its colour. Then the construction plane, and the normal of a 45 degree
// patch, whose projected midpoint is dark blue.
constexpr const char* kDraftScene = R"({"format": "kamscene", "version": 1, "objects": [
{"id": "good", "geometry": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
 "points": [[[-8, -1.5, 0], [-8, 1.5, 0]], [[-5, -1.5, -0.5289809421], [-5, 1.5, -0.5289809421]]]}},
{"id": "level", "geometry": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
 "points": [[[-1.5, -1.5, 0], [-1.5, 1.5, 0]], [[1.5, -1.5, 0], [1.5, 1.5, 0]]]}},
{"id": "bad", "geometry": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
 "points": [[[5, -1.5, 0], [5, 1.5, 0]], [[8, -1.5, 0.5289809421], [8, 1.5, 0.5289809421]]]}},
{"id": "tilt", "geometry": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
 "points": [[[-1.5, 4, 0], [-1.5, 7, 0]], [[1.5, 4, 3], [1.5, 7, 3]]]}}
]})";

TEST(DraftAngleSession, ClassColoursPlaneAndInspectionNormal) {
    KAM_TestFolder folder;
    ShadedSession s(folder.Sub("run"), folder.Sub("scripts"));
    {
        std::filesystem::create_directories(s.scripts);
        std::ofstream out(s.scripts + "/draft.json");
        out << kDraftScene;
    }
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open draft.json\n@select good level bad\nTestDraftAngle\n@snapshot Top draft.png\n"
                    "TestDraftAngleCPlane\n@expect cplane \"DAA-CPlane 01\"\nTestDraftAngleEnd\n"
                    "@select tilt\nTestSurfaceInspection\n@snapshot Top normal.png\n"),
              kamhost::kExitOk)
        << s.Window();
    // Equal areas: a third each.
    EXPECT_NE(s.Window().find("draft computed: entries 3, bad 33."), std::string::npos) << s.Window();
    EXPECT_NE(s.Window().find("CPlane 'DAA-CPlane 01' has been successfully created."), std::string::npos)
        << s.Window();
    const double grey = std::cos(10 * 3.141592653589793 / 180);
    {
        const Image draft(s.run + "/draft.png");
        ASSERT_NE(draft.pixels, nullptr);
        // Top view: 20 pixels a unit about (400, 300).
        ExpectNear(draft.At(270, 300), {0, 255 * grey, 0}, 6, "good, green");
        ExpectNear(draft.At(400, 300), {255, 255, 0}, 6, "critical, yellow");
        ExpectNear(draft.At(530, 300), {255 * grey, 0, 0}, 6, "bad, red");
    }
    {
        // Surface point (0, 5.5, 1.5), unit normal (-1, 0, 1) / sqrt 2, line of length 2: its middle
        // projects to x = -1 / sqrt 2.
        const Image normal(s.run + "/normal.png");
        ASSERT_NE(normal.pixels, nullptr);
        const int x = static_cast<int>(std::lround(400 - 20 / std::sqrt(2.0))), y = 300 - 110;
        ExpectNear(normal.At(x, y), {0, 0, 127}, 8, "normal line, dark blue");
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk);
}

}  // namespace
