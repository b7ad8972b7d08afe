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
#include "tests/support/analysis_scenes.h"
#include "tests/support/host_session.h"
#include "tests/support/snapshot_image.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace kam_analysis_scenes;

struct CloseSession {
    CloseSession() {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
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

// Each case a test of its own: a session of eight managed analyses and a cancelled command.
void EndsCleanlyAfterCancelled(const char* name, const std::string& command) {
    CloseSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n" + kShadedDeviation + Combs(7) + command), kamhost::kExitOk) << name << "\n"
                                                                                                     << s.Window();
    EXPECT_NE(s.Window().find("TQShadedDeviationAnalysis ended: success"), std::string::npos) << name;
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << name << "\n" << s.Window();
}

// The first document's analyses: a shaded deviation and a shaded curvature; with `all` a deviation,
// four combs and a cancelled Surface Blend too, otherwise a draft angle (the costliest kind, so the
// two tests split the kinds between them); then the scene opened again.
std::string FirstDocumentThenOpenAgain(bool all) {
    return "@open scene.json\n" + kShadedDeviation +
           "TQShadedCurvatureAnalysis\n@pick tilted\n@enter\n@dlg \"Shaded Curvature Analysis\" click \"Ok\"\n" +
           (all ? "TQDeviationAnalysis\n@pick plane\n@pick tilted\n@enter\n@dlg \"Deviation Analysis\" click \"Ok\"\n" +
                      Combs(4) + "@snapshot Top first.png\nTQSurfaceBlend\n@dlg \"Surface Blend\" click \"Cancel\"\n"
                : std::string("TQDraftAngleAnalysis\n@pick sphere\n@enter\n@dlg \"Draft Angle Analysis\" click \"Ok\"\n"
                              "@snapshot Top first.png\n")) +
           "@open scene.json\n";
}

}  // namespace

TEST(AnalysesAtCloseSession, TheSessionEndsCleanlyAfterFilletSurfaceWithInstantAnalysesWasCancelled) {
    EndsCleanlyAfterCancelled("Fillet Surface", "TQFilletSurface\n@dlg \"Fillet Surface\" click \"Cancel\"\n");
}

TEST(AnalysesAtCloseSession, TheSessionEndsCleanlyAfterSurfaceBlendWithInstantAnalysesWasCancelled) {
    EndsCleanlyAfterCancelled("Surface Blend", "TQSurfaceBlend\n@dlg \"Surface Blend\" click \"Cancel\"\n");
}

// Top: the plane about the origin over the wider tilted one, the sphere about (10, 0), the circles
// along y = 8.
TEST(AnalysesAtCloseSession, ASecondDocumentStartsWithoutTheAnalysesOfTheFirst) {
    CloseSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run(FirstDocumentThenOpenAgain(true) + "@snapshot Top second.png\n"), kamhost::kExitOk) << s.Window();
    const KAM_SnapshotImage first(s.Path("first.png")), second(s.Path("second.png"));
    ASSERT_TRUE(first.Loaded() && second.Loaded());
    EXPECT_TRUE(Coloured(first.AtWorld(0, 0))) << "the shaded deviation";
    EXPECT_TRUE(Coloured(first.AtWorld(-5, 0))) << "the shaded curvature";
    EXPECT_TRUE(CountPixels(first, KAM_SnapshotImage::IsRed) > 0) << "the combs";
    EXPECT_FALSE(CountPixels(second, Coloured) > 0) << "the new document draws no analysis of the old one";
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(AnalysesAtCloseSession, ASecondDocumentTakesAnAnalysisOfItsOwnAndNoneOfTheFirst) {
    CloseSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run(FirstDocumentThenOpenAgain(false) + kShadedDeviation + "@snapshot Top third.png\n"),
              kamhost::kExitOk)
        << s.Window();
    const KAM_SnapshotImage first(s.Path("first.png")), third(s.Path("third.png"));
    ASSERT_TRUE(first.Loaded() && third.Loaded());
    EXPECT_TRUE(Coloured(first.AtWorld(10.5, 1))) << "the draft angle";
    EXPECT_TRUE(Coloured(first.AtWorld(-5, 0))) << "the shaded curvature";
    EXPECT_TRUE(Coloured(third.AtWorld(0, 0))) << "its own shaded deviation";
    EXPECT_TRUE(Grey(third.AtWorld(10.5, 1)) && Grey(third.AtWorld(-5, 0)))
        << "the other analyses stayed with the first document";
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
