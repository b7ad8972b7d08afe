// The Projection command in the host with the main plug-in, on a scene of a square at z = 0, a curve
// straight in plan climbing above it and a line beside it. Results are read back from `@dump geometry` and measured
// here: a curve projected along Z lies on the square and over the arc's own footprint (brute force).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/approximation/scripts";

struct P3 {
    double x, y, z;
};

// A NURBS curve of the scene format (weights optional), evaluated by de Boor on homogeneous points.
struct Curve {
    int degree = 0;
    std::vector<double> knots;                // without the two outer knots
    std::vector<std::vector<double>> points;  // x, y, z, w

    explicit Curve(const KAM_TestDump& g) {
        degree = g["degree"];
        for (const KAM_TestDump& k : g["knots"]) knots.push_back(k);
        for (const KAM_TestDump& p : g["points"])
            points.push_back({p[0], p[1], p[2], p.size() > 3 ? p[3].get<double>() : 1.0});
    }
    double Start() const { return knots.front(); }
    double End() const { return knots.back(); }
    P3 At(double t) const {
        std::vector<double> k{knots.front()};
        k.insert(k.end(), knots.begin(), knots.end());
        k.push_back(knots.back());
        const int p = degree, n = static_cast<int>(points.size());
        int span = p;
        while (span < n - 1 && t >= k[span + 1]) ++span;
        std::vector<std::vector<double>> d;
        for (int j = 0; j <= p; ++j) {
            const auto& q = points[span - p + j];
            d.push_back({q[0] * q[3], q[1] * q[3], q[2] * q[3], q[3]});
        }
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const int i = span - p + j;
                const double a = (t - k[i]) / (k[i + p + 1 - r] - k[i]);
                for (int c = 0; c < 4; ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
            }
        return {d[p][0] / d[p][3], d[p][1] / d[p][3], d[p][2] / d[p][3]};
    }
};

KAM_TestDump ReadJson(const std::string& path) {
    std::ifstream in(path);
    return KAM_TestDump::Parse(in);
}

class ProjectionSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new KAM_TestFolder;
        kamhost::Options options;
        options.run_dir = folder->Sub("run");
        options.echo = false;
        options.gl = false;
        options.plugins = {KAM_PLYRA_PLUGIN};
        session = new kamhost::Session(options);
        started = session->Start();
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
        delete folder;
        folder = nullptr;
    }
    void SetUp() override { ASSERT_EQ(started, kamhost::kExitOk) << session->CommandWindow(); }

    static int Run(const std::string& text) { return session->RunScriptText(text, "t.kam", kScripts); }
    static KAM_TestDump Read(const std::string& name) { return ReadJson(folder->Sub("run") + "/" + name); }
    static std::string Window() { return session->CommandWindow(); }

    static inline KAM_TestFolder* folder = nullptr;
    static inline kamhost::Session* session = nullptr;
    static inline int started = -1;
    // Results made so far in the host's run.
    static inline int s_made = 0;
};

TEST_F(ProjectionSession, AlongZOntoTheSquareInOneUndoRecord) {
    const std::string name = "new" + std::to_string(++s_made);
    ASSERT_EQ(Run(R"(@open projection_scene.json
TQProjection
@pick arc
@pick floor
@enter
@dlg "Projection" select key:PR_ProjectionMode "Z"
@dlg "Projection" click "Apply"
@dlg "Projection" click "Ok"
@expect undo "KAMProjection"
@expect objects 7
)"
                  "@dump geometry " +
                  name + R"( arc projected.json
@undo
@expect objects 6
@expect undo no
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump out = Read("projected.json");
    ASSERT_TRUE(out.ObjectGeometry(name) && out.ObjectGeometry("arc"));
    const Curve got(*out.ObjectGeometry(name)), arc(*out.ObjectGeometry("arc"));
    std::vector<P3> footprint;
    for (int i = 0; i <= 4000; ++i) footprint.push_back(arc.At(arc.Start() + (arc.End() - arc.Start()) * i / 4000.0));
    double worst = 0;
    for (int i = 0; i <= 300; ++i) {
        const P3 p = got.At(got.Start() + (got.End() - got.Start()) * i / 300.0);
        EXPECT_NEAR(p.z, 0.0, 0.01) << i;
        double best = 1e9;
        for (const P3& q : footprint) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
        worst = std::max(worst, best);
    }
    EXPECT_LT(worst, 0.01);
    const P3 a = got.At(got.Start()), b = got.At(got.End());
    EXPECT_LT(std::hypot(a.x - 0.5, a.y - 1.0), 0.01);
    EXPECT_LT(std::hypot(b.x - 3.5, b.y - 3.4), 0.01);
}

TEST_F(ProjectionSession, NothingHitWithKeepInputOffLeavesTheInput) {
    ASSERT_EQ(Run(R"(@open projection_scene.json
TQProjection
@pick beside
@pick floor
@enter
@dlg "Projection" select key:PR_ProjectionMode "Z"
@dlg "Projection" check "Keep Input" off
@dlg "Projection" click "Ok"
@expect objects 6
@expect undo no
@dump geometry beside kept.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump kept = Read("kept.json");
    ASSERT_TRUE(kept.ObjectGeometry("beside"));
}

// A polyline of four vertices: a polyline again, each vertex straight below its own.
TEST_F(ProjectionSession, PolylineStaysAPolyline) {
    const std::string name = "new" + std::to_string(++s_made);
    ASSERT_EQ(Run(R"(@open projection_scene.json
TQProjection
@pick zigzag
@pick floor
@enter
@dlg "Projection" check "Keep Input" on
@dlg "Projection" select key:PR_ProjectionMode "Z"
@dlg "Projection" click "Ok"
@expect objects 7
)"
                  "@dump geometry " +
                  name + R"( zigzag flat.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump out = Read("flat.json");
    ASSERT_TRUE(out.ObjectGeometry(name) && out.ObjectGeometry("zigzag"));
    const Curve got(*out.ObjectGeometry(name)), source(*out.ObjectGeometry("zigzag"));
    EXPECT_EQ(got.degree, 1);
    ASSERT_EQ(got.points.size(), source.points.size());
    for (size_t i = 0; i < got.points.size(); ++i) {
        EXPECT_NEAR(got.points[i][0], source.points[i][0], 1e-9) << i;
        EXPECT_NEAR(got.points[i][1], source.points[i][1], 1e-9) << i;
        EXPECT_NEAR(got.points[i][2], 0.0, 1e-9) << i;
    }
}

// The point (1, 2, 3) onto the plane z = x / 2 over [0, 8] x [0, 4]: its foot is (2, 2, 1), along Z it
// meets (1, 2, 0.5), along X (the Right view) (6, 2, 3).
TEST_F(ProjectionSession, DirectionModesOfAPoint) {
    const struct {
        const char* lines;
        P3 expected;
    } cases[] = {
        // "CPlane" cancelled with no direction falls back to "Normal".
        {"@dlg \"Projection\" select key:PR_ProjectionMode \"CPlane\"\n@dlg \"Selection\" click \"Cancel\"\n",
         {2, 2, 1}},
        {"@dlg \"Projection\" select key:PR_ProjectionMode \"Normal\"\n", {2, 2, 1}},
        {"@dlg \"Projection\" select key:PR_ProjectionMode \"Z\"\n", {1, 2, 0.5}},
        // "View" chosen while Top is active, applied in Right: the direction of the moment of Apply.
        {"@view Top\n@dlg \"Projection\" select key:PR_ProjectionMode \"View\"\n@view Right\n", {6, 2, 3}},
    };
    for (const auto& c : cases) {
        // Names of results are never given twice in the host's run.
        const std::string name = "new" + std::to_string(++s_made);
        ASSERT_EQ(Run(std::string(R"(@open projection_scene.json
TQProjection
@pick dot
@pick tilt
@enter
@dlg "Projection" check "Keep Input" on
)") + c.lines + R"(@dlg "Projection" click "Apply"
@dlg "Projection" click "Ok"
@expect objects 7
@dump geometry )" + name +
                      R"( point.json
)"),
                  kamhost::kExitOk)
            << c.lines << Window();
        const KAM_TestDump out = Read("point.json");
        const KAM_TestDump* g = out.ObjectGeometry(name);
        ASSERT_TRUE(g) << c.lines;
        const KAM_TestDump& p = (*g)["point"];
        EXPECT_NEAR(p[0].get<double>(), c.expected.x, 1e-6) << c.lines;
        EXPECT_NEAR(p[1].get<double>(), c.expected.y, 1e-6) << c.lines;
        EXPECT_NEAR(p[2].get<double>(), c.expected.z, 1e-6) << c.lines;
    }
}

// A curve beside its target: OK makes nothing, so the command does not end in success (the script
// checks the result and that nothing was added).
TEST_F(ProjectionSession, OkThatMakesNothingIsNoSuccess) {
    EXPECT_EQ(session->RunScriptFile(kScripts + "/projection_misses.kam"), kamhost::kExitOk) << Window();
}

}  // namespace
