// The Surface Split command in the host with the main plug-in, on a wavy bicubic over [0, 10]^2 with
// a polyline across it: the limiting curve picked, then the surface inside the part to keep; Apply
// previews, OK commits one undo record. The parts are read back with `@dump geometry` and measured
// by the test's own evaluation: each new edge against the curve at 200 samples, the two edges on
// each other, both parts on the target; the wait cursor always gives way to the arrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/host_session.h"
#include "tests/support/scene_nurbs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace scene_nurbs;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/patches/scripts";

class SurfaceSplitSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }
    std::vector<std::string> Cursors() {
        EXPECT_EQ(host.session->Finish(), kamhost::kExitOk);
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

// The side of the part nearest the curve (the smallest largest distance of 201 points) and that
// distance.
double NewEdge(const Surface& part, const std::vector<V3>& curve, std::vector<V3>& edge) {
    double best = 1e300;
    for (int side = 0; side < 4; ++side) {
        std::vector<V3> points;
        double worst = 0.0;
        for (int k = 0; k <= 200; ++k) {
            const double s = k / 200.0;
            const V3 p = side == 0   ? part.AtF(0, s)
                         : side == 1 ? part.AtF(s, 1)
                         : side == 2 ? part.AtF(1, s)
                                     : part.AtF(s, 0);
            points.push_back(p);
            worst = std::max(worst, ToPolyline(p, curve));
        }
        if (worst < best) {
            best = worst;
            edge = points;
        }
    }
    return best;
}

// Distance to the target, a height field over its box with x and y nearly 10 u and 10 v: seeded
// below the point and refined by Gauss-Newton steps on the fractions (central differences).
double ToSurface(const V3& p, const Surface& s) {
    double bu = std::clamp(p.x / 10.0, 0.0, 1.0), bv = std::clamp(p.y / 10.0, 0.0, 1.0);
    const double best = Norm(s.AtF(bu, bv) - p);
    for (int it = 0; it < 20; ++it) {
        const double h = 1e-6;
        const V3 q = s.AtF(bu, bv);
        const V3 su = (1.0 / (2 * h)) * (s.AtF(std::min(1.0, bu + h), bv) - s.AtF(std::max(0.0, bu - h), bv));
        const V3 sv = (1.0 / (2 * h)) * (s.AtF(bu, std::min(1.0, bv + h)) - s.AtF(bu, std::max(0.0, bv - h)));
        const V3 r = p - q;
        const double a = Dot(su, su), b = Dot(su, sv), c = Dot(sv, sv), det = a * c - b * b;
        if (std::fabs(det) < 1e-30) break;
        const double du = (c * Dot(r, su) - b * Dot(r, sv)) / det, dv = (a * Dot(r, sv) - b * Dot(r, su)) / det;
        bu = std::clamp(bu + du, 0.0, 1.0);
        bv = std::clamp(bv + dv, 0.0, 1.0);
    }
    return std::min(best, Norm(s.AtF(bu, bv) - p));
}

// Both parts measured against the curve, each other and the target.
void ExpectSplit(const Surface& wavy, const std::vector<V3>& curve, const Surface& a, const Surface& b,
                 double maxDeviation) {
    std::vector<V3> ea, eb;
    EXPECT_LE(NewEdge(a, curve, ea), maxDeviation);
    EXPECT_LE(NewEdge(b, curve, eb), maxDeviation);
    double apart = 0.0;
    for (const V3& p : ea) apart = std::max(apart, ToPolyline(p, eb));
    EXPECT_LE(apart, maxDeviation);
    double off = 0.0;
    for (const Surface* part : {&a, &b})
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j) off = std::max(off, ToSurface(part->AtF(i / 6.0, j / 6.0), wavy));
    EXPECT_LE(off, 0.03);
}

std::vector<V3> Polyline(const KAM_TestDump& g) {
    std::vector<V3> out;
    for (const KAM_TestDump& p : g["points"])
        out.push_back({p[0].get<double>(), p[1].get<double>(), p[2].get<double>()});
    return out;
}

const KAM_TestDump& SurfaceOf(const KAM_TestDump& g) { return g.contains("surfaces") ? g["surfaces"][0] : g; }

// A dumped window's field found by key or by text (or by tip, for the icon buttons).
const KAM_TestDump* Find(const KAM_TestDump& window, const std::string& key, const std::string& text) {
    if ((!key.empty() && window.value("key", "") == key) ||
        (!text.empty() && (window.value("text", "") == text || window.value("tip", "") == text)))
        return &window;
    if (window.contains("children"))
        for (const KAM_TestDump& c : window["children"])
            if (const KAM_TestDump* f = Find(c, key, text)) return f;
    return nullptr;
}

bool Enabled(const KAM_TestDump& window, const std::string& key, const std::string& text = "") {
    const KAM_TestDump* w = Find(window, key, text);
    EXPECT_TRUE(w) << key << text;
    return w && w->value("enabled", false);
}

}  // namespace

TEST_F(SurfaceSplitSession, SplitAlongACurveMeasuredUndoneRedoneAndTheSettingsComeBack) {
    ASSERT_EQ(Run(R"(@open surface_split_scene.json
TQSurfaceSplit
@pick cut
@pick wavy at 5,8,0
@dlg "Surface Split" set key:PatchTrimMaxEdgeDeviation 0.05
@dlg "Surface Split" click "Apply"
@dump doc applied.json
@dlg "Surface Split" click "Ok"
@expect objects 6
@expect undo "KAMSurfaceSplit"
@dump geometry wavy cut new1 new2 split.json
@undo
@expect objects 4
@redo
@expect objects 6
TQSurfaceSplit
@dump dialog "Surface Split" second.json
@dlg "Surface Split" click "Cancel"
@expect objects 6
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump scene = Read("split.json");
    for (const char* id : {"wavy", "cut", "new1", "new2"}) ASSERT_TRUE(Object(scene, id)) << id << Window();
    const Surface wavy(SurfaceOf(*Object(scene, "wavy")));
    const Surface a(SurfaceOf(*Object(scene, "new1"))), b(SurfaceOf(*Object(scene, "new2")));
    ExpectSplit(wavy, Polyline(*Object(scene, "cut")), a, b, 0.05);
    // Apply previews the parts; the document takes them only at OK.
    EXPECT_EQ(Read("applied.json")["objects"].size(), 4u) << Window();
    // The second run shows the stored deviation.
    const KAM_TestDump second = Read("second.json");
    const KAM_TestDump* shown = Widget(second, "PatchTrimMaxEdgeDeviation");
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::stod((*shown)["text"].get<std::string>()), 0.05);
    const std::vector<std::string> cursors = Cursors();
    int waits = 0;
    for (size_t i = 0; i < cursors.size(); ++i) {
        if (cursors[i] != "wait") continue;
        ++waits;
        ASSERT_LT(i + 1, cursors.size()) << "the run ends on the wait cursor";
        EXPECT_EQ(cursors[i + 1], "arrow") << "cursor " << i;
    }
    EXPECT_GE(waits, 1);
}

// One selection leaves OK and Apply off; the analyses wait for a result; picking the limit stores a
// step of its own (Undo comes on) without computing; settings changed after Apply compute nothing
// until OK, which then computes with them.
TEST_F(SurfaceSplitSession, EnableStatesStepsAndComputationOnlyAtApplyOrOk) {
    ASSERT_EQ(Run(R"(@open surface_split_scene.json
TQSurfaceSplit
@pick cut
@dump dialog "Surface Split" limit.json
@pick wavy at 5,8,0
@dump dialog "Surface Split" both.json
@dlg "Surface Split" click "Apply"
@dump dialog "Surface Split" applied.json
@dlg "Surface Split" set key:PatchTrimMaxDegree 6
@dlg "Surface Split" set key:PatchTrimMaxEdgeDeviation 0.001
@dlg "Surface Split" click "Keep Both Surfaces"
@dlg "Surface Split" click "Ok"
@expect objects 5
@dump geometry new1 kept.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump limit = Read("limit.json"), both = Read("both.json"), applied = Read("applied.json");
    EXPECT_FALSE(Enabled(limit, "", "Ok"));
    EXPECT_FALSE(Enabled(limit, "", "Apply"));
    EXPECT_TRUE(Enabled(limit, "", "Undo")) << "picking the limit is a step";
    EXPECT_TRUE(Enabled(both, "", "Ok"));
    EXPECT_TRUE(Enabled(both, "", "Apply"));
    for (const char* key : {"DeviationFromCurvesSwitch", "DeviationFromCurvesShowButton",
                            "DeviationFromReferenceSwitch", "DeviationFromReferenceShowButton"}) {
        EXPECT_FALSE(Enabled(limit, key)) << key;
        EXPECT_FALSE(Enabled(both, key)) << key;
        EXPECT_TRUE(Enabled(applied, key)) << key;
    }
    // Apply computed once; the changes after it nothing; OK once more, at the new settings: one part,
    // the one holding the pick, raised across until its edge meets the curve within 0.001.
    const std::vector<std::string> cursors = Cursors();
    EXPECT_EQ(std::count(cursors.begin(), cursors.end(), std::string("wait")), 2);
    const KAM_TestDump kept = Read("kept.json");
    ASSERT_TRUE(Object(kept, "new1")) << Window();
    const Surface part(SurfaceOf(*Object(kept, "new1")));
    EXPECT_GT(part.du, 3);
    EXPECT_LE(part.du, 6);
    double nearest = 1e300;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) nearest = std::min(nearest, Norm(part.AtF(i / 40.0, j / 40.0) - V3{5, 8, 0}));
    EXPECT_LT(nearest, 2.0) << "the kept part holds the pick at (5, 8)";
}

// With 0.01 asked the parts miss it: the script checks that OK prints a line. Here the new edges are
// measured against the curve and the parts against the target (13 x 13 points each): the edges must
// miss, and each measure's line must be printed with the value measured when it misses by more than
// a tenth, and must not be when it meets the tolerance by as much.
TEST_F(SurfaceSplitSession, PartsOffWhatWasAskedArePrintedAtOk) {
    ASSERT_EQ(host.session->RunScriptFile(kScripts + "/split_misses.kam"), kamhost::kExitOk) << Window();
    const KAM_TestDump scene = Read("split.json");
    for (const char* id : {"wavy", "cut", "new1", "new2"}) ASSERT_TRUE(Object(scene, id)) << id << Window();
    const Surface wavy(SurfaceOf(*Object(scene, "wavy")));
    const std::vector<V3> curve = Polyline(*Object(scene, "cut"));
    double edge = 0.0, off = 0.0;
    for (const char* id : {"new1", "new2"}) {
        const Surface part(SurfaceOf(*Object(scene, id)));
        std::vector<V3> points;
        edge = std::max(edge, NewEdge(part, curve, points));
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j) off = std::max(off, ToSurface(part.AtF(i / 12.0, j / 12.0), wavy));
    }
    EXPECT_GT(edge, 0.01) << "the case misses what was asked";
    for (const auto& [text, measured] : {std::pair{std::string("Surface Split: edge deviation "), edge},
                                         std::pair{std::string("Surface Split: distance to the target "), off}}) {
        SCOPED_TRACE(text);
        const double printed = PrintedNumber(Window(), text);
        if (measured > 0.011)
            EXPECT_NEAR(printed, measured, 0.1 * measured) << Window();
        else if (measured < 0.009)
            EXPECT_TRUE(std::isnan(printed)) << Window();
    }
}
