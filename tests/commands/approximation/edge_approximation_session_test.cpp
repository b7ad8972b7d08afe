// The Edge Approximation command in the host with the main plug-in, on the scene in scripts/: a naked
// quintic edge of a sheet is re-approximated on Apply and OK in one undo record that host undo
// reverts; the statistics fill at the pick; a single cubic span keeps OK and Apply disabled; Cancel
// and a document closed with the dialog open leave the brep as it was; an edge over a roof's ridge
// with a corner is committed with its edges following their trims. Results are read back from
// `@dump geometry` and `@dump dialog`.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/approximation/scripts";
const std::string kDialog = "@dlg \"Edge Approximation\" ";
// The framework names a run's undo record after its parameter list.
const std::string kExpectUndo = "@expect undo \"KAM_EdgeReApproximation_ParamList\"\n";

// A dumped curve (knots without the outer two, points [x, y] or [x, y, z]) and its de Boor evaluation.
struct Curve {
    int p = 0;
    std::vector<double> k;
    std::vector<std::array<double, 2>> pts;
    explicit Curve(const KAM_TestDump& c) : p(c["degree"]) {
        k.push_back(c["knots"].front());
        for (const KAM_TestDump& v : c["knots"]) k.push_back(v);
        k.push_back(c["knots"].back());
        for (const KAM_TestDump& q : c["points"]) pts.push_back({q[0].get<double>(), q[1].get<double>()});
    }
    double T0() const { return k[p]; }
    double T1() const { return k[k.size() - 1 - p]; }
    std::array<double, 2> At(double t) const {
        const int n = int(pts.size());
        int span = p;
        while (span < n - 1 && t >= k[span + 1]) ++span;
        std::array<double, 2> d[40];
        for (int j = 0; j <= p; ++j) d[j] = pts[span - p + j];
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const int i = span - p + j;
                const double den = k[i + p + 1 - r] - k[i];
                const double a = den > 0 ? (t - k[i]) / den : 0.0;
                for (int c = 0; c < 2; ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
            }
        return d[p];
    }
};

double Dist(const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// The largest distance of the old trim's points from the new trim (the sheet is flat, so the
// parameter plane is the space): 1000 samples against 400, refined by golden sections.
double Deviation(const Curve& old, const Curve& fresh) {
    const int m = 400;
    std::vector<double> ts;
    std::vector<std::array<double, 2>> samples;
    for (int i = 0; i <= m; ++i) {
        ts.push_back(fresh.T0() + (fresh.T1() - fresh.T0()) * i / m);
        samples.push_back(fresh.At(ts.back()));
    }
    double worst = 0;
    for (int i = 0; i <= 1000; ++i) {
        const std::array<double, 2> p = old.At(old.T0() + (old.T1() - old.T0()) * i / 1000);
        int best = 0;
        for (int j = 1; j <= m; ++j)
            if (Dist(p, samples[j]) < Dist(p, samples[best])) best = j;
        double a = ts[std::max(best - 1, 0)], b = ts[std::min(best + 1, m)];
        for (int it = 0; it < 50; ++it) {
            const double x1 = b - 0.618034 * (b - a), x2 = a + 0.618034 * (b - a);
            if (Dist(p, fresh.At(x1)) < Dist(p, fresh.At(x2)))
                b = x2;
            else
                a = x1;
        }
        worst = std::max(worst, std::min(Dist(p, samples[best]), Dist(p, fresh.At(0.5 * (a + b)))));
    }
    return worst;
}

// A dumped curve with its points cut down to the two coordinates given (the Curve above reads two).
KAM_TestDump Coordinates(const KAM_TestDump& curve, int a, int b) {
    KAM_TestDump c = curve;
    c["points"] = KAM_TestDump::Array();
    for (const KAM_TestDump& q : curve["points"]) {
        KAM_TestDump point = KAM_TestDump::Array();
        point.push_back(q[a]);
        point.push_back(q[b]);
        c["points"].push_back(point);
    }
    return c;
}

class EdgeApproximationSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }
    static const KAM_TestDump* Geometry(const KAM_TestDump& scene, const std::string& id) {
        for (const KAM_TestDump& o : scene["objects"])
            if (o["id"] == id) return &o["geometry"];
        return nullptr;
    }
    // The bottom trim of a brep, the sheet unless named (its first face's first trim).
    static KAM_TestDump BottomTrim(const KAM_TestDump& scene, const std::string& id = "sheet") {
        const KAM_TestDump* g = Geometry(scene, id);
        if (!g) return KAM_TestDump();
        const int curve = (*g)["faces"][0]["loops"][0]["trims"][0]["curve"];
        return (*g)["curves2d"][curve];
    }
    // A dumped window's field: its text, enabled flag, found by key or text.
    static const KAM_TestDump* Find(const KAM_TestDump& window, const std::string& key, const std::string& text) {
        if ((!key.empty() && window.value("key", "") == key) || (!text.empty() && window.value("text", "") == text))
            return &window;
        if (window.contains("children"))
            for (const KAM_TestDump& c : window["children"])
                if (const KAM_TestDump* f = Find(c, key, text)) return f;
        return nullptr;
    }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}};
};

TEST_F(EdgeApproximationSession, ApplyAndOkReplaceTheTrimInOneUndoRecord) {
    ASSERT_EQ(Run("@open edge_approximation_scene.json\n@dump geometry sheet before.json\nTQEdgeApproximation\n"
                  "@pick sheet.edge 0\n@dump dialog \"Edge Approximation\" picked.json\n" +
                  kDialog + "click \"Apply\"\n" + kDialog + "click \"Ok\"\n" + kExpectUndo +
                  "@dump geometry sheet after.json\n@undo\n@expect undo no\n@dump geometry sheet undone.json\n"),
              kamhost::kExitOk)
        << Window();
    // The pick filled the statistics of the old trim before any computation.
    const KAM_TestDump picked = Read("picked.json");
    const KAM_TestDump* degree = Find(picked, "ERA_OriginalDegree", "");
    const KAM_TestDump* spans = Find(picked, "ERA_OriginalSegmentCount", "");
    const KAM_TestDump* result = Find(picked, "ERA_ResultDegree", "");
    ASSERT_TRUE(degree && spans && result) << picked.dump();
    EXPECT_EQ((*degree)["text"], "5");
    EXPECT_EQ((*spans)["text"], "4");
    EXPECT_EQ((*result)["text"], "");
    const KAM_TestDump* apply = Find(picked, "", "Apply");
    ASSERT_TRUE(apply);
    EXPECT_TRUE((*apply)["enabled"].get<bool>());

    const KAM_TestDump old = BottomTrim(Read("before.json")), fresh = BottomTrim(Read("after.json"));
    ASSERT_FALSE(old.is_null());
    ASSERT_FALSE(fresh.is_null()) << Window();
    // A new curve of at most degree 4 (the default), within the default deviation 0.1, same ends.
    EXPECT_LE(fresh["degree"].get<int>(), 4);
    EXPECT_NE(fresh, old);
    const Curve o(old), f(fresh);
    EXPECT_LE(Deviation(o, f), 0.1);
    EXPECT_LT(Dist(o.At(o.T0()), f.At(f.T0())), 1e-9);
    EXPECT_LT(Dist(o.At(o.T1()), f.At(f.T1())), 1e-9);
    // The dumped brep is one the scene reader accepts: it passes IsValid.
    ASSERT_EQ(Run("@open " + folder.Sub("run") + "/after.json\n"), kamhost::kExitOk) << Window();
    // Undo brings the old trim back.
    EXPECT_EQ(BottomTrim(Read("undone.json")), old);
}

TEST_F(EdgeApproximationSession, NothingChangesWithoutOk) {
    struct Case {
        const char* name;
        std::string ending;
    };
    const Case cases[] = {
        {"Cancel after Apply", kDialog + "click \"Apply\"\n" + kDialog + "click \"Cancel\"\n"},
        {"document closed with the dialog open", kDialog + "click \"Apply\"\n@open edge_approximation_scene.json\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run("@open edge_approximation_scene.json\n@dump geometry sheet before.json\nTQEdgeApproximation\n"
                      "@pick sheet.edge 0\n" +
                      c.ending + "@dump geometry sheet after.json\n"),
                  kamhost::kExitOk)
            << Window();
        EXPECT_EQ(Read("before.json")["objects"], Read("after.json")["objects"]);
    }
    // The dialog is usable again afterwards.
    ASSERT_EQ(Run("TQEdgeApproximation\n@pick sheet.edge 0\n" + kDialog + "click \"Ok\"\n" + kExpectUndo),
              kamhost::kExitOk)
        << Window();
}

// An option changed after Apply computes nothing by itself; OK then computes once more before it
// commits, so the brep gets the new option's fit and not the applied one.
TEST_F(EdgeApproximationSession, AnOptionChangedAfterApplyIsComputedByOk) {
    ASSERT_EQ(Run("@open edge_approximation_scene.json\nTQEdgeApproximation\n@pick sheet.edge 0\n" + kDialog +
                  "click \"Apply\"\n@dump dialog \"Edge Approximation\" applied.json\n" + kDialog +
                  "set key:ERA_Degree 3\n@dump dialog \"Edge Approximation\" changed.json\n" + kDialog +
                  "click \"Ok\"\n@dump geometry sheet after.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump appliedDialog = Read("applied.json"), changedDialog = Read("changed.json");
    const KAM_TestDump* applied = Find(appliedDialog, "ERA_ResultDegree", "");
    const KAM_TestDump* changed = Find(changedDialog, "ERA_ResultDegree", "");
    ASSERT_TRUE(applied && changed);
    EXPECT_EQ((*applied)["text"], "4");
    EXPECT_EQ((*changed)["text"], "4");
    const KAM_TestDump fresh = BottomTrim(Read("after.json"));
    ASSERT_FALSE(fresh.is_null());
    EXPECT_EQ(fresh["degree"].get<int>(), 3);
}

// With the deviation analysis switched on, Apply draws the line at the largest deviation with its
// label; its options open on "Options".
TEST_F(EdgeApproximationSession, DeviationAnalysisShowsTheLargestDeviation) {
    ASSERT_EQ(Run("@open edge_approximation_scene.json\nTQEdgeApproximation\n@pick sheet.edge 0\n" + kDialog +
                  "check \"Deviation\" on\n" + kDialog + "click \"Apply\"\n@redraw\n@dump draw draw.json\n" + kDialog +
                  "click key:ERA_AnalysisOptionsButton\n@dump dialog \"Curve Deviation\" options.json\n" + kDialog +
                  "click \"Ok\"\n"),
              kamhost::kExitOk)
        << Window();
    const std::string draw = Read("draw.json").dump();
    EXPECT_NE(draw.find("Max 0."), std::string::npos) << draw.substr(0, 2000);
    EXPECT_TRUE(Read("options.json").value("visible", false));
}

// Stored settings out of every range, and bytes that are no settings at all: the fit runs with the
// settings clamped into the dialog's ranges.
TEST_F(EdgeApproximationSession, GarbageSettingsAreClampedIntoTheRanges) {
    const std::filesystem::path dir = std::filesystem::path(folder.Sub("run")) / "appdata/Norvel/PlyraPlugInForRhino";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "KAM_EdgeReApproximation_ParamList.ini")
        << "\x01\xff[settings]\nERA_Degree=0\nERA_MaxSegments=-4\nERA_DeviationTolerance=-1\n"
           "ERA_DiscretizationMode=9\n=\n[[[\nERA_Degree=banana\n";
    ASSERT_EQ(Run("@open edge_approximation_scene.json\nTQEdgeApproximation\n@pick sheet.edge 0\n" + kDialog +
                  "click \"Ok\"\n" + kExpectUndo + "@dump geometry sheet after.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump fresh = BottomTrim(Read("after.json"));
    ASSERT_FALSE(fresh.is_null());
    EXPECT_GE(fresh["degree"].get<int>(), 3);
    EXPECT_LE(fresh["degree"].get<int>(), 32);
}

TEST_F(EdgeApproximationSession, ASingleCubicSpanKeepsOkAndApplyDisabled) {
    ASSERT_EQ(Run("@open edge_approximation_scene.json\nTQEdgeApproximation\n@pick cubic.edge 0\n"
                  "@dump dialog \"Edge Approximation\" dialog.json\n" +
                  kDialog + "click \"Cancel\"\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump dialog = Read("dialog.json");
    for (const char* button : {"Ok", "Apply"}) {
        const KAM_TestDump* b = Find(dialog, "", button);
        ASSERT_TRUE(b) << button;
        EXPECT_FALSE((*b)["enabled"].get<bool>()) << button;
    }
    const KAM_TestDump* degree = Find(dialog, "ERA_OriginalDegree", "");
    ASSERT_TRUE(degree);
    EXPECT_EQ((*degree)["text"], "3");
}

// The roof's bottom edge crosses its ridge (a knot of the degree-1 surface) at a trim knot and has a
// corner further on: the new trim keeps a full-multiplicity knot at the crossing, and the committed
// brep's edges lie on their trims over the bent surface.
TEST_F(EdgeApproximationSession, AnEdgeOverARidgeWithACornerIsCommitted) {
    ASSERT_EQ(Run("@open edge_approximation_kink_scene.json\n@dump geometry roof before.json\nTQEdgeApproximation\n"
                  "@pick roof.edge 0\n" +
                  kDialog + "click \"Apply\"\n" + kDialog + "click \"Ok\"\n" + kExpectUndo +
                  "@dump geometry roof after.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump before = Read("before.json"), after = Read("after.json");
    const KAM_TestDump old = BottomTrim(before, "roof"), fresh = BottomTrim(after, "roof");
    ASSERT_FALSE(old.is_null());
    ASSERT_FALSE(fresh.is_null()) << Window();
    const Curve o(old), f(fresh);
    EXPECT_LE(Deviation(o, f), 1e-6);
    int atCrossing = 0;
    for (const KAM_TestDump& k : fresh["knots"]) atCrossing += std::fabs(k.get<double>() - 1.0) < 1e-12;
    EXPECT_GE(atCrossing, fresh["degree"].get<int>());
    // Every edge at the same share of its domain as its trim on the roof z = 0.6 min(u, 10 - u),
    // within the document's tolerance.
    const KAM_TestDump* g = Geometry(after, "roof");
    ASSERT_TRUE(g);
    for (const KAM_TestDump& t : (*g)["faces"][0]["loops"][0]["trims"]) {
        SCOPED_TRACE(t.dump());
        const KAM_TestDump& edge = (*g)["curves3d"][t["edge"].get<int>()];
        const Curve uv((*g)["curves2d"][t["curve"].get<int>()]), xy(Coordinates(edge, 0, 1)),
            z(Coordinates(edge, 2, 2));
        double worst = 0;
        for (int i = 0; i <= 1000; ++i) {
            const double share = i / 1000.0, along = t["reversed"].get<bool>() ? 1 - share : share;
            const std::array<double, 2> q = uv.At(uv.T0() + (uv.T1() - uv.T0()) * share);
            const double e = xy.T0() + (xy.T1() - xy.T0()) * along;
            const std::array<double, 2> p = xy.At(e);
            worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1], z.At(e)[0] - 0.6 * std::min(q[0], 10 - q[0])));
        }
        EXPECT_LE(worst, 0.001);
    }
    // The dumped brep passes the scene reader's IsValid.
    ASSERT_EQ(Run("@open " + folder.Sub("run") + "/after.json\n"), kamhost::kExitOk) << Window();
}

// At the default 6 local spans with 0.01 asked the new trim misses the old one (measured here on the
// flat sheet's trims); the script checks the line OK prints, and the printed deviation is the one
// measured.
TEST_F(EdgeApproximationSession, AMissedDeviationIsPrintedAtOk) {
    ASSERT_EQ(host.session->RunScriptFile(kScripts + "/ea_default_spans.kam"), kamhost::kExitOk) << Window();
    const KAM_TestDump old = BottomTrim(Read("before.json")), fresh = BottomTrim(Read("after.json"));
    ASSERT_FALSE(old.is_null() || fresh.is_null()) << Window();
    const double measured = Deviation(Curve(old), Curve(fresh));
    EXPECT_GT(measured, 0.01) << "the case misses what was asked";
    EXPECT_NEAR(PrintedNumber(Window(), "Edge Approximation: deviation "), measured, 0.05 * measured) << Window();
}

}  // namespace
