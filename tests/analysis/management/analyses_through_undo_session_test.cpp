// Analyses through the host's undo and redo, in the headless host with the main plug-in: the analysed
// object deleted, the delete undone, redone and undone again. The analysis draws again whenever the
// object is back (the same picture as before the delete) and nothing while it is gone, for the
// curvature comb, the shaded curvature, the deviation and the shaded deviation. The scenes hold grey
// objects only, so that any coloured pixel of the Top view is an analysis.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/analysis_scenes.h"
#include "tests/support/snapshot_image.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace kam_analysis_scenes;

// The analyses, each run in a session of its own (a test each: a session draws its views five times).
struct UndoCase {
    const char* name;
    std::string objects;
    std::string command;
    const char* deleted;
};

std::vector<UndoCase> UndoCases() {
    return {
        {"curvature", R"({"id": "circle", "geometry": )" + kam_analysis_scenes::CircleJson(2.0) + "}",
         "TQCurvatureAnalysis\n@pick circle\n@enter\n@dlg \"Curvature Analysis\" click \"Ok\"\n", "circle"},
        {"shaded_curvature", R"({"id": "patch", "geometry": )" + std::string(kPatchJson) + "}",
         "TQShadedCurvatureAnalysis\n@pick patch\n@enter\n@dlg \"Shaded Curvature Analysis\" click \"Ok\"\n", "patch"},
        {"deviation",
         R"({"id": "plane", "geometry": )" + std::string(kPlaneJson) + R"(}, {"id": "tilted", "geometry": )" +
             kTiltedJson + "}",
         "TQDeviationAnalysis\n@pick plane\n@pick tilted\n@enter\n@dlg \"Deviation Analysis\" click \"Ok\"\n", "plane"},
        {"shaded_deviation",
         R"({"id": "plane", "geometry": )" + std::string(kPlaneJson) + R"(}, {"id": "tilted", "geometry": )" +
             kTiltedJson + "}",
         "TQShadedDeviationAnalysis\n@pick plane\n@enter\n@pick tilted\n@dlg \"Shaded Deviation Analysis\" click "
         "\"Ok\"\n",
         "plane"},
    };
}

class AnalysesThroughUndoSession : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(AnalysesThroughUndoSession, TheAnalysedObjectBackFromAnUndoneDeleteIsAnalysedAgain) {
    const UndoCase c = UndoCases()[static_cast<size_t>(GetParam())];
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.plugins = {KAM_PLYRA_PLUGIN};
    kamhost::Session session(options);
    std::filesystem::create_directories(folder.Sub("scenes"));
    std::ofstream(folder.Sub("scenes") + "/scene.json")
        << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)" << c.objects << "]}\n";
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    const std::string d = std::string("@delete ") + c.deleted + "\n";
    // Nothing selected: the highlight would be coloured.
    ASSERT_EQ(session.RunScriptText("@open scene.json\n" + c.command + "@select\n@snapshot Top shown.png\n" + d +
                                        "@snapshot Top deleted.png\n@undo\n@snapshot Top undone.png\n@redo\n"
                                        "@snapshot Top redone.png\n@undo\n@snapshot Top again.png\n",
                                    "t.kam", folder.Sub("scenes")),
              kamhost::kExitOk)
        << c.name << "\n"
        << session.CommandWindow();
    auto coloured = [&](const char* file) {
        const KAM_SnapshotImage image(folder.Sub("run") + "/" + file);
        EXPECT_TRUE(image.Loaded()) << file;
        return CountPixels(image, Coloured);
    };
    const int shown = coloured("shown.png");
    EXPECT_GT(shown, 200) << c.name << ": the analysis draws";
    EXPECT_EQ(coloured("deleted.png"), 0) << c.name << ": nothing without the object";
    EXPECT_EQ(coloured("redone.png"), 0) << c.name << ": nothing after the delete is redone";
    for (const char* back : {"undone.png", "again.png"}) {
        const int n = coloured(back);
        EXPECT_LE(std::abs(n - shown), shown / 50)
            << c.name << ": " << back << " draws the analysis as before, " << n << " coloured pixels against " << shown;
    }
    EXPECT_EQ(session.Finish(), kamhost::kExitOk) << c.name << "\n" << session.CommandWindow();
}

INSTANTIATE_TEST_SUITE_P(Analyses, AnalysesThroughUndoSession, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(UndoCases()[static_cast<size_t>(info.param)].name);
                         });
