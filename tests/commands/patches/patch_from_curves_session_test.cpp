// Surface from Curves in the host with the main plug-in: two crossing lines give the square of
// their translates in one undo record, with the wait cursor replaced by the arrow; curves that cross
// nowhere give nothing and say so; the settings of one run come back in the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/host_session.h"
#include "tests/support/scene_nurbs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace scene_nurbs;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/patches/scripts";

class SurfaceFromCurvesSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }
    std::vector<std::string> Cursors() {
        std::ifstream in(folder.Sub("run") + "/transcript.jsonl", std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const KAM_TestDump record = KAM_TestDump::Parse(line);
            if (record.is_object() && record.value("kind", std::string()) == "cursor")
                out.push_back(record.value("cursor", std::string()));
        }
        return out;
    }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}};
};

TEST_F(SurfaceFromCurvesSession, TwoCrossingLinesGiveTheSquareInOneUndoRecord) {
    ASSERT_EQ(Run(R"(@open crossing_lines.json
TQSurfaceFromCurves
@pick a
@pick b
@enter
@dlg "Surface from Curves" click "Ok"
@expect objects 6
@dump geometry new1 square.json
@undo
@expect objects 5
@expect undo no
@redo
@expect objects 6
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump square = Read("square.json");
    const KAM_TestDump* object = Object(square, "new1");
    ASSERT_TRUE(object) << Window();
    const Surface s(*object);
    // Every edge station on the square's border, every interior point inside it, all in z = 0.
    double border = 0, height = 0;
    for (int i = 0; i <= 40; ++i) {
        const double f = i / 40.0;
        for (const V3& p : {s.AtF(f, 0), s.AtF(f, 1), s.AtF(0, f), s.AtF(1, f)}) {
            border = std::max(border, std::fabs(std::max(std::fabs(p.x), std::fabs(p.y)) - 1.0));
            height = std::max(height, std::fabs(p.z));
        }
        for (int j = 1; j < 40; ++j) {
            const V3 p = s.AtF(f, j / 40.0);
            EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.y)), 1.0 + 1e-9);
            height = std::max(height, std::fabs(p.z));
        }
    }
    EXPECT_LT(border, 1e-9);
    EXPECT_LT(height, 1e-12);
    // The four corners are the square's.
    for (const V3& c : {V3{-1, -1, 0}, V3{1, -1, 0}, V3{1, 1, 0}, V3{-1, 1, 0}}) {
        double best = 1e300;
        for (const V3& p : {s.AtF(0, 0), s.AtF(1, 0), s.AtF(1, 1), s.AtF(0, 1)}) best = std::min(best, Norm(p - c));
        EXPECT_LT(best, 1e-9);
    }
    ASSERT_EQ(host.session->Finish(), kamhost::kExitOk);  // the transcript is complete once the session ends
    const std::vector<std::string> cursors = Cursors();
    int waits = 0;
    for (size_t i = 0; i < cursors.size(); ++i) {
        if (cursors[i] != "wait") continue;
        ++waits;
        ASSERT_LT(i + 1, cursors.size()) << "the run ends on the wait cursor";
        EXPECT_EQ(cursors[i + 1], "arrow") << "cursor " << i;
    }
    EXPECT_GE(waits, 1) << "the computation shows the wait cursor";
}

TEST_F(SurfaceFromCurvesSession, CurvesThatCrossNowhereMakeNothingAndSaySo) {
    ASSERT_EQ(Run(R"(@open crossing_lines.json
TQSurfaceFromCurves
@pick parallel
@pick side
@pick far
@enter
@dlg "Surface from Curves" click "Apply"
@dlg "Surface from Curves" click "Cancel"
@expect objects 5
)"),
              kamhost::kExitOk)
        << Window();
    EXPECT_NE(Window().find("Surface creation not successful. Please check your input geometry and tolerance."),
              std::string::npos)
        << Window();
}

TEST_F(SurfaceFromCurvesSession, TheSettingsOfOneRunComeBackInTheNext) {
    ASSERT_EQ(Run(R"(@open crossing_lines.json
TQSurfaceFromCurves
@pick a
@pick b
@enter
@dlg "Surface from Curves" set key:PatchCurvesEdgeTolerance 0.5
@dlg "Surface from Curves" set key:PatchCurvesMinimumDegree_U 2
@dlg "Surface from Curves" click "Ok"
@expect objects 6
@dump geometry new1 first.json
TQSurfaceFromCurves
@dump dialog "Surface from Curves" second.json
@dlg "Surface from Curves" click "Cancel"
@expect objects 6
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump first = Read("first.json");
    ASSERT_TRUE(Object(first, "new1")) << Window();
    const KAM_TestDump second = Read("second.json");
    const KAM_TestDump* tolerance = Widget(second, "PatchCurvesEdgeTolerance");
    const KAM_TestDump* degree = Widget(second, "PatchCurvesMinimumDegree_U");
    ASSERT_TRUE(tolerance && degree) << second.dump();
    EXPECT_EQ(std::stod((*tolerance)["text"].get<std::string>()), 0.5);
    EXPECT_EQ((*degree)["text"], "2");
}

TEST_F(SurfaceFromCurvesSession, TheFourthCurveEndsThePickAndTheFrameIsFilled) {
    ASSERT_EQ(Run(R"(@open frame_lines.json
TQSurfaceFromCurves
@pick s
@pick w
@pick e
@pick n
@dlg "Surface from Curves" click "Ok"
@expect objects 6
@dump geometry new1 frame.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump frame = Read("frame.json");
    const KAM_TestDump* object = Object(frame, "new1");
    ASSERT_TRUE(object) << Window();
    const Surface s(*object);
    // The rectangle [0, 4] x [0, 2]: each edge station on its border.
    double border = 0;
    for (int i = 0; i <= 40; ++i) {
        const double f = i / 40.0;
        for (const V3& p : {s.AtF(f, 0), s.AtF(f, 1), s.AtF(0, f), s.AtF(1, f)}) {
            const double dx = std::min(std::fabs(p.x), std::fabs(p.x - 4)),
                         dy = std::min(std::fabs(p.y), std::fabs(p.y - 2));
            border = std::max(border, std::min(dx, dy) + std::fabs(p.z));
        }
    }
    EXPECT_LT(border, 1e-9);
}

TEST_F(SurfaceFromCurvesSession, AFifthCurveCannotBePicked) {
    EXPECT_NE(Run("@open frame_lines.json\nTQSurfaceFromCurves\n@pick s\n@pick w\n@pick e\n@pick n\n@pick extra\n"),
              kamhost::kExitOk);
    EXPECT_NE(Window().find("no get is open to answer"), std::string::npos) << Window();
}

// The settings file edited by hand to a degree the dialog never offers: the step makes nothing.
TEST_F(SurfaceFromCurvesSession, ADegreeOutsideTheRangeFromTheSettingsFileMakesNothing) {
    ASSERT_EQ(Run("@open crossing_lines.json\nTQSurfaceFromCurves\n@pick a\n@pick b\n@enter\n"
                  "@dlg \"Surface from Curves\" click \"Ok\"\n@expect objects 6\n"),
              kamhost::kExitOk)
        << Window();
    const std::string file = folder.Sub("run") + "/appdata/Norvel/PlyraPlugInForRhino/KAMSurfaceFromCurves.ini";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string key = "PatchCurvesMinimumDegree_U=3";
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, key.size(), "PatchCurvesMinimumDegree_U=12");
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_EQ(Run("TQSurfaceFromCurves\n@pick a\n@pick b\n@enter\n@dlg \"Surface from Curves\" click \"Apply\"\n"
                  "@dlg \"Surface from Curves\" click \"Cancel\"\n@expect objects 6\n"),
              kamhost::kExitOk)
        << Window();
    EXPECT_NE(Window().find("Surface creation not successful."), std::string::npos) << Window();
}

// A document opened while the command runs: during the pick a script error, with only the dialog
// open the run is cancelled; nothing is committed either way.
TEST_F(SurfaceFromCurvesSession, OpeningADocumentDuringTheRunCommitsNothing) {
    EXPECT_NE(Run("@open crossing_lines.json\nTQSurfaceFromCurves\n@pick a\n@open crossing_lines.json\n"),
              kamhost::kExitOk);
    ASSERT_EQ(Run("@open crossing_lines.json\n@expect objects 5\nTQSurfaceFromCurves\n@pick a\n@pick b\n@enter\n"
                  "@open crossing_lines.json\n@expect objects 5\n@expect undo no\n"),
              kamhost::kExitOk)
        << Window();
}

// Four cubic boundaries of 22 spans: at minimum degree 3 and at 9 the surface misses its boundary
// curves. The script checks the line OK prints; here each curve's points are measured against the
// nearest side of the surface, the case must be a miss of half the document's tolerance, and the
// printed distance must be the one measured. Each script runs in a session of its own, outside the
// fixture: a process holds the plug-in in one session at a time. A test per script: each runs a
// whole fit in the sanitizer build.
class SurfaceFromCurvesResultSession : public ::testing::TestWithParam<const char*> {};

TEST_P(SurfaceFromCurvesResultSession, CurvesMissedArePrintedAtOk) {
    const std::string script = GetParam();
    KAM_TestFolder own;
    KAM_TestHostSession host(own.Sub("run"), {KAM_PLYRA_PLUGIN});
    ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window();
    ASSERT_EQ(host.session->RunScriptFile(kScripts + "/" + script), kamhost::kExitOk) << host.Window();
    const KAM_TestDump input = host.Read("input.json"), output = host.Read("result.json");
    ASSERT_TRUE(Object(output, "new1")) << host.Window();
    const Surface s(*Object(output, "new1"));
    std::vector<std::vector<V3>> sides(4);
    for (int k = 0; k <= 2000; ++k) {
        const double f = k / 2000.0;
        sides[0].push_back(s.AtF(f, 0));
        sides[1].push_back(s.AtF(1, f));
        sides[2].push_back(s.AtF(f, 1));
        sides[3].push_back(s.AtF(0, f));
    }
    double worst = 0;
    for (const char* id : {"s22", "e22", "n22", "w22"}) {
        ASSERT_TRUE(Object(input, id)) << id;
        double best = 1e300;
        for (const std::vector<V3>& side : sides)
            best = std::min(best, Deviation(Curve(*Object(input, id)).Samples(400), side));
        worst = std::max(worst, best);
    }
    EXPECT_GT(worst, 0.001) << "the case misses what was asked";
    EXPECT_NEAR(PrintedNumber(host.Window(), "Surface from Curves: distance to the curves "), worst, 0.1 * worst)
        << host.Window();
}

INSTANTIATE_TEST_SUITE_P(Degrees, SurfaceFromCurvesResultSession,
                         ::testing::Values("sfc_frame22_degree3.kam", "sfc_frame22_degree9.kam"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(12, 7);
                         });

// A boundary that crosses itself folds the patch: OK refuses it (the script checks the result, the
// line and that nothing was added).
TEST_F(SurfaceFromCurvesSession, AFoldedPatchIsRefused) {
    EXPECT_EQ(host.session->RunScriptFile(kScripts + "/sfc_fold.kam"), kamhost::kExitOk) << Window();
}

}  // namespace
