// Analyses at the close of their document, in the headless host with the main plug-in: more managed
// analyses than the manager's first storage holds (a shaded deviation among curvature combs), then a
// modelling command with instant analyses of its own started and cancelled; the session ends cleanly
// (under the sanitizers any analysis still holding an object of the closed document would end it).
// A second document opened after analyses of every shaded kind starts with none of them drawn, and
// takes a new analysis of its own.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/snapshot_image.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kW = 0.70710678118654752;
const double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                            {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};

std::string CircleJson(double r, double cx, double cy) {
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1, 2, 2, 3, 3, 4, 4], "points": [)";
    for (int i = 0; i < 9; ++i)
        s << (i ? ", [" : "[") << cx + r * kUnit[i][0] << ", " << cy + r * kUnit[i][1] << ", 0, " << kUnit[i][2] << "]";
    s << "]}";
    return s.str();
}

// The rational sphere of radius r about (cx, 0, 0).
std::string SphereJson(double r, double cx) {
    const double meridian[5][3] = {{0, -1, 1}, {1, -1, kW}, {1, 0, 1}, {1, 1, kW}, {0, 1, 1}};
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1, 2, 2, 3, 3, 4, 4], [0, 0, 1, 1, 2, 2]], )"
      << R"("points": [)";
    for (int i = 0; i < 9; ++i) {
        s << (i ? ", [" : "[");
        for (int j = 0; j < 5; ++j) {
            const double radius = r * meridian[j][0];
            s << (j ? ", [" : "[") << cx + radius * kUnit[i][0] << ", " << radius * kUnit[i][1] << ", "
              << r * meridian[j][1] << ", " << kUnit[i][2] * meridian[j][2] << "]";
        }
        s << "]";
    }
    s << "]}";
    return s.str();
}

constexpr const char* kPlaneJson =
    R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [)"
    R"([[-4, -2, 0], [-4, 2, 0]], [[4, -2, 0], [4, 2, 0]]]})";
constexpr const char* kTiltedJson =
    R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [)"
    R"([[-6, -3, -0.4], [-6, 3, -0.4]], [[6, -3, -1.6], [6, 3, -1.6]]]})";

struct CloseSession {
    CloseSession() {
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.plugins = {KAM_PLYRA_PLUGIN};
        session = std::make_unique<kamhost::Session>(options);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)"
              << R"({"id": "plane", "geometry": )" << kPlaneJson << "}, "
              << R"({"id": "tilted", "geometry": )" << kTiltedJson << "}, "
              << R"({"id": "sphere", "geometry": )" << SphereJson(2.0, 10.0) << "}";
        for (int i = 0; i < 8; ++i)
            scene << R"(, {"id": "c)" << i << R"(", "geometry": )" << CircleJson(1.0, -12.0 + 3 * i, 8.0) << "}";
        scene << "]}\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    std::string Path(const char* name) { return folder.Sub("run") + "/" + name; }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

const std::string kShadedDeviation =
    "TQShadedDeviationAnalysis\n@pick plane\n@enter\n@pick tilted\n@dlg \"Shaded Deviation Analysis\" click \"Ok\"\n";

std::string Combs(int count) {
    std::string script;
    for (int i = 0; i < count; ++i)
        script +=
            "TQCurvatureAnalysis\n@pick c" + std::to_string(i) + "\n@enter\n@dlg \"Curvature Analysis\" click \"Ok\"\n";
    return script;
}

bool Grey(const std::array<int, 3>& p) { return p[0] >= 0 && p[0] == p[1] && p[1] == p[2]; }
bool Coloured(const std::array<int, 3>& p) { return p[0] >= 0 && !Grey(p); }

// Whether any pixel of the picture passes.
bool Anywhere(const KAM_SnapshotImage& image, const KAM_SnapshotImage::Test& test) {
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x)
            if (test(image.At(x, y))) return true;
    return false;
}

}  // namespace

TEST(AnalysesAtCloseSession, TheSessionEndsCleanlyAfterACommandWithInstantAnalysesWasCancelled) {
    const struct {
        const char* name;
        std::string command;
    } cases[] = {
        {"Fillet Surface", "TQFilletSurface\n@dlg \"Fillet Surface\" click \"Cancel\"\n"},
        {"Surface Blend", "TQSurfaceBlend\n@dlg \"Surface Blend\" click \"Cancel\"\n"},
    };
    for (const auto& c : cases) {
        CloseSession s;
        ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
        ASSERT_EQ(s.Run("@open scene.json\n" + kShadedDeviation + Combs(7) + c.command), kamhost::kExitOk)
            << c.name << "\n"
            << s.Window();
        EXPECT_NE(s.Window().find("TQShadedDeviationAnalysis ended: success"), std::string::npos) << c.name;
        EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << c.name << "\n" << s.Window();
    }
}

TEST(AnalysesAtCloseSession, ASecondDocumentStartsWithoutTheAnalysesOfTheFirst) {
    CloseSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(
        s.Run("@open scene.json\n" + kShadedDeviation +
              "TQShadedCurvatureAnalysis\n@pick tilted\n@enter\n@dlg \"Shaded Curvature Analysis\" click \"Ok\"\n"
              "TQDraftAngleAnalysis\n@pick sphere\n@enter\n@dlg \"Draft Angle Analysis\" click \"Ok\"\n"
              "TQDeviationAnalysis\n@pick plane\n@pick tilted\n@enter\n@dlg \"Deviation Analysis\" click \"Ok\"\n" +
              Combs(4) +
              "@snapshot Top first.png\n"
              "TQSurfaceBlend\n@dlg \"Surface Blend\" click \"Cancel\"\n"
              "@open scene.json\n"
              "@snapshot Top second.png\n" +
              kShadedDeviation + "@snapshot Top third.png\n"),
        kamhost::kExitOk)
        << s.Window();
    // Top: the plane about the origin over the wider tilted one, the sphere about (10, 0), the circles
    // along y = 8.
    const KAM_SnapshotImage first(s.Path("first.png")), second(s.Path("second.png")), third(s.Path("third.png"));
    ASSERT_TRUE(first.Loaded() && second.Loaded() && third.Loaded());
    EXPECT_TRUE(Coloured(first.AtWorld(0, 0))) << "the shaded deviation";
    EXPECT_TRUE(Coloured(first.AtWorld(10.5, 1))) << "the draft angle";
    EXPECT_TRUE(Coloured(first.AtWorld(-5, 0))) << "the shaded curvature";
    EXPECT_TRUE(Anywhere(first, KAM_SnapshotImage::IsRed)) << "the combs";
    EXPECT_FALSE(Anywhere(second, Coloured)) << "the new document draws no analysis of the old one";
    EXPECT_TRUE(Coloured(third.AtWorld(0, 0))) << "its own shaded deviation";
    EXPECT_TRUE(Grey(third.AtWorld(10.5, 1)) && Grey(third.AtWorld(-5, 0)))
        << "the other analyses stayed with the first document";
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
