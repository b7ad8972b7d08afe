// The deviation analysis end to end in the headless host with the analysis test plug-in: a plane
// against its offset by 0.5, the preview following the dialog, OK, a host move of the offset and its
// undo, and the teeth's pixels in the Front view where the closed form puts them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

// A bilinear plane over [-4, 4] x [-3, 3] at height z.
std::string PlaneJson(double z) {
    const std::string h = std::to_string(z);
    return "{\"type\": \"nurbs_surface\", \"degree\": [1, 1], \"knots\": [[0, 1], [0, 1]], \"points\": "
           "[[[-4, -3, " +
           h + ", 1], [-4, 3, " + h + ", 1]], [[4, -3, " + h + ", 1], [4, 3, " + h + ", 1]]]}";
}

// Front: 20 pixels a unit, x right and z up from the middle of the 800 x 600 picture.

using Image = KAM_SnapshotImage;

bool Red(const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

struct DeviationSession {
    DeviationSession() {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_ANALYSIS_PLUGIN}, true);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": 0.01, \"layers\": [{\"name\": \"S\"}],"
                 " \"objects\": [{\"id\": \"plane\", \"layer\": \"S\", \"geometry\": "
              << PlaneJson(0.0) << "}, {\"id\": \"offset\", \"layer\": \"S\", \"geometry\": " << PlaneJson(0.5)
              << "}]}\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    bool Printed(const std::string& text) const { return Window().find(text) != std::string::npos; }
    std::string Png(const char* name) { return folder.Sub("run") + "/" + name; }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

}  // namespace

TEST(DeviationAnalysisSession, PlaneAgainstItsOffsetThroughDialogOkMoveAndUndo) {
    DeviationSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "@select plane offset\n"
                    "TestDeviationAnalysis\n"
                    "TestCurvatureState\n"
                    "@dlg \"Deviation test\" set key:DeviationNbOfPoints 40\n"
                    "TestCurvatureState\n"
                    "@snapshot Front a.png\n"
                    "@dlg \"Deviation test\" click \"Ok\"\n"
                    "@move offset 0,0,0.25\n"
                    "TestCurvatureState\n"
                    "@snapshot Front b.png\n"
                    "@undo\n"
                    "TestCurvatureState\n"
                    "@save s.k3dm\n"
                    "@open s.k3dm\n"
                    "TestCurvatureState\n"
                    "@snapshot Front c.png\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    EXPECT_TRUE(std::regex_search(w, std::regex("deviation run [0-9]+ started"))) << w;
    // Ten iso-lines of 20 samples, then of 40 after the dialog's change; both labels the offset.
    EXPECT_TRUE(s.Printed("\"Deviation_1\" temporary 0 active 1 scale 1 graphs 10 teeth 200")) << w;
    EXPECT_TRUE(s.Printed("\"Deviation_1\" temporary 0 active 1 scale 1 graphs 10 teeth 400")) << w;
    EXPECT_TRUE(s.Printed("label \"Min 0.5000\"")) << w;
    EXPECT_TRUE(s.Printed("label \"Max 0.5000\"")) << w;
    // The move lifts the offset by 0.25 and the analysis follows; the undo brings back 0.5.
    const auto moved = w.find("label \"Max 0.7500\"");
    ASSERT_NE(moved, std::string::npos) << w;
    EXPECT_NE(w.find("label \"Max 0.5000\"", moved), std::string::npos) << w;

    // The reopened document lists the analysis again, calculated with its stored 40 points, and
    // starts the labels' command.
    const auto reopened = w.find("Command: @open s.k3dm");
    ASSERT_NE(reopened, std::string::npos) << w;
    const std::string after = w.substr(reopened);
    EXPECT_TRUE(std::regex_search(after, std::regex("curvature state listed 1, run none, background [0-9]+, events "
                                                    "(\\(-1,4\\) )+\\(0,1\\) \\(0,6\\)")))
        << after;
    EXPECT_NE(after.find("\"Deviation_1\" temporary 0 active 1 scale 1 graphs 10 teeth 400"), std::string::npos)
        << after;
    EXPECT_NE(after.find("label \"Max 0.5000\""), std::string::npos) << after;
    EXPECT_NE(after.find("TQAnalysisBackground ended: success"), std::string::npos) << after;

    // The lines run along y at x = -4 + 8 i / 9: in Front each is one tooth from z = 0 to the offset,
    // with nothing red between two lines.
    Image a(s.Png("a.png")), b(s.Png("b.png")), c(s.Png("c.png"));
    ASSERT_TRUE(a.data && b.data && c.data);
    for (int i = 0; i < 10; ++i) {
        const double x = -4.0 + 8.0 * i / 9;
        EXPECT_TRUE(a.Near(x, 0.25, Red)) << i;
        EXPECT_FALSE(a.Near(x, 0.65, Red)) << i;
        EXPECT_TRUE(b.Near(x, 0.6, Red)) << i;  // up to 0.75 after the move
        EXPECT_TRUE(c.Near(x, 0.25, Red)) << i;
        if (i < 9) EXPECT_FALSE(a.Near(x + 4.0 / 9, 0.25, Red)) << i;
    }
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}
