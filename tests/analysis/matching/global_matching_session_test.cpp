// The global matching end to end in the headless host with the main plug-in and the matching test
// plug-in: a base patch with a raised neighbour (a gap of 0.05), a flap at 30 degrees (a crease) and a
// continuation in its plane, paired on the worker while the script goes on; a stop during the edge
// phase; a document closed and the plug-in unloaded while a long run works.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScenes = std::string(KAM_SOURCE_DIR) + "/tests/analysis/matching";
constexpr double kPi = 3.14159265358979323846;

struct GlobalSession {
    GlobalSession() : run(folder.Sub("run")) {
        session = KAM_TestHostSession::NewSession(run, {KAM_PLYRA_PLUGIN, KAM_MATCHING_PLUGIN}, true);
    }
    int Run(const std::string& script, const std::string& dir = kScenes) {
        return session->RunScriptText(script, "t.kam", dir);
    }
    std::string Window() const { return session->CommandWindow(); }
    bool Printed(const std::string& text) const { return Window().find(text) != std::string::npos; }
    KAM_TestFolder folder;
    std::string run;
    std::unique_ptr<kamhost::Session> session;
};

struct PairLine {
    int index, cls;
    double x, y, z, g0, g1, g2;
};

std::vector<PairLine> Pairs(const std::string& window) {
    std::vector<PairLine> out;
    const std::regex line(R"(pair (\d+) class (-?\d+) at (\S+) (\S+) (\S+) g0 (\S+) g1 (\S+) g2 (\S+))");
    for (std::sregex_iterator it(window.begin(), window.end(), line), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]),
                       std::stod(m[6]), std::stod(m[7]), std::stod(m[8])});
    }
    return out;
}

// An n x n grid of unit patches as a scene file in the folder.
std::string WriteGrid(const std::string& dir, int n) {
    std::ostringstream s;
    s << R"({"format": "kamscene", "version": 1, "tolerance": 0.001, "layers": [{"name": "Surfaces"}], "objects": [)";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i || j) s << ",";
            s << R"({"id": "p)" << i << "_" << j << R"(", "layer": "Surfaces", "geometry": {"type": "nurbs_surface",)"
              << R"( "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [[[)" << i << "," << j << ",0],[" << i
              << "," << j + 1 << ",0]],[[" << i + 1 << "," << j << ",0],[" << i + 1 << "," << j + 1 << ",0]]]}}";
        }
    s << "]}";
    std::ofstream(dir + "/grid.json") << s.str();
    return "grid.json";
}

}  // namespace

TEST(GlobalMatchingSession, AGapACreaseAndASmoothEdgeAreFoundOnTheWorkerAndClassed) {
    GlobalSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    // The command returns at once; the objects query is served while the worker may still run.
    ASSERT_EQ(s.Run("@open gap_crease_smooth.json\nTestGlobalMatching\n@expect objects 4\nTestGlobalMatchingWait\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("global matching started"));
    EXPECT_TRUE(
        s.Printed("phases / Analyzing Surface Neighborhood / Analyzing Edge Neighborhood / Removing Surplus "
                  "Edge Pairs / Adding Inner Edge Pairs / Calculating Matching Data"))
        << s.Window();
    EXPECT_TRUE(s.Printed("progress never went back"));
    EXPECT_TRUE(s.Printed("Finished / 2 Defects Of 3 Matched Edges")) << s.Window();
    const std::vector<PairLine> pairs = Pairs(s.Window());
    ASSERT_EQ(pairs.size(), 3u) << s.Window();
    int seen = 0;
    for (const PairLine& p : pairs) {
        SCOPED_TRACE(p.index);
        if (std::fabs(p.x - 1.0) < 1e-6) {  // the raised neighbour: G0 is the gap, class G0
            EXPECT_NEAR(p.g0, 0.05, 1e-9);
            EXPECT_EQ(p.cls, 1);
            seen |= 1;
        } else if (std::fabs(p.y - 1.0) < 1e-6) {  // the flap: no gap, G1 the flap's angle, class G1
            EXPECT_NEAR(p.g0, 0.0, 1e-9);
            EXPECT_NEAR(p.g1, 30.0 * kPi / 180.0, 1e-6);
            EXPECT_EQ(p.cls, 2);
            seen |= 2;
        } else {  // the continuation: G0, G1 and G2 vanish
            EXPECT_NEAR(p.y, 0.0, 1e-6);
            EXPECT_NEAR(p.g0, 0.0, 1e-9);
            EXPECT_NEAR(p.g1, 0.0, 1e-9);
            EXPECT_NEAR(p.g2, 0.0, 1e-9);
            EXPECT_EQ(p.cls, 0);
            seen |= 4;
        }
    }
    EXPECT_EQ(seen, 7);
}

TEST(GlobalMatchingSession, AStopInTheEdgePhaseEndsStoppedAndAClosedDocumentJoinsTheWorker) {
    GlobalSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    const std::string grid = WriteGrid(s.run, 30);
    ASSERT_EQ(s.Run("@open " + grid + "\nTestGlobalMatching\nTestGlobalMatchingStop\nTestGlobalMatchingWait\n", s.run),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("global matching stopped with")) << s.Window();
    EXPECT_FALSE(s.Printed("Calculating Matching Data")) << "no phase after the stop";
    // A new run, then the document closed under it and the plug-in unloaded at exit while one runs.
    ASSERT_EQ(s.Run("TestGlobalMatching\n@open gap_crease_smooth.json\nTestGlobalMatching\n"), kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(GlobalMatchingSession, AnEmptyDocumentFinishesAtOnceWithNoPairs) {
    GlobalSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("TestGlobalMatching\nTestGlobalMatchingWait\n"), kamhost::kExitOk) << s.Window();
    EXPECT_TRUE(s.Printed("Finished / 0 Defects Of 0 Matched Edges")) << s.Window();
    EXPECT_TRUE(Pairs(s.Window()).empty());
}
