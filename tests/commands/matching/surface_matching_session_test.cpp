// Surface Matching in the host with the main plug-in, on two bicubic patches 0.02 apart with a crease
// of 20 degrees. Results are read back from `@dump geometry` and their seam measured by the test's own
// check on the host stand-in's evaluation; the document after undo or cancel is compared with the
// scene value by value.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/matching/surface_matching_analysis_definition_impl.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "platform/windows/user/win_menu.h"
#include "tests/support/continuity_checker.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/matching/scripts";
const std::string kSettings = "/appdata/Norvel/PlyraPlugInForRhino/KAMSurfaceMatching.ini";
// The scene's absolute tolerance is 0.01: the working tolerance is 0.005, and a result is held to
// 1.5 times the alignment's own bounds at the test's stations.
constexpr double kWorking = 0.005;
const continuity::Tolerances kBounds{1.5 * kWorking, 1.5 * kWorking, 1.5 * 10 * kWorking};

KAM_TestDump ReadJson(const std::string& path) {
    std::ifstream in(path);
    return KAM_TestDump::Parse(in);
}

const KAM_TestDump* Object(const KAM_TestDump& scene, const std::string& id) {
    if (!scene.is_object() || !scene.contains("objects")) return nullptr;
    for (const KAM_TestDump& o : scene["objects"])
        if (o["id"] == id) return &o["geometry"];
    return nullptr;
}

std::unique_ptr<ON_NurbsSurface> SurfaceOf(const KAM_TestDump& g) {
    const int du = g["degree"][0], dv = g["degree"][1];
    const int nu = static_cast<int>(g["points"].size()), nv = static_cast<int>(g["points"][0].size());
    const bool rational = g["points"][0][0].size() > 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, rational, du + 1, dv + 1, nu, nv);
    for (int d = 0; d < 2; ++d)
        for (size_t i = 0; i < g["knots"][d].size(); ++i) (void)s->SetKnot(d, static_cast<int>(i), g["knots"][d][i]);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const KAM_TestDump& p = g["points"][i][j];
            const double w = rational ? p[3].get<double>() : 1.0;
            if (rational)
                (void)s->SetCV(i, j,
                               ON_4dPoint(p[0].get<double>() * w, p[1].get<double>() * w, p[2].get<double>() * w, w));
            else
                (void)s->SetCV(i, j, ON_3dPoint(p[0], p[1], p[2]));
        }
    return s;
}

std::unique_ptr<ON_Curve> Line2d(double u0, double v0, double u1, double v1) {
    auto c = std::make_unique<ON_LineCurve>(ON_3dPoint(u0, v0, 0), ON_3dPoint(u1, v1, 0));
    EXPECT_TRUE(c->ChangeDimension(2));
    return c;
}

// The u-max side of the matched patch against the u-min side of the reference.
continuity::SurfaceSeamReport Seam(const ON_Surface& a, const ON_Surface& b) {
    const auto ca = Line2d(a.Domain(0)[1], a.Domain(1)[0], a.Domain(0)[1], a.Domain(1)[1]);
    const auto cb = Line2d(b.Domain(0)[0], b.Domain(1)[0], b.Domain(0)[0], b.Domain(1)[1]);
    return continuity::CheckSurfaceSeam({&a, ca.get()}, {&b, cb.get()});
}

const KAM_TestDump* Widget(const KAM_TestDump& w, const std::string& text) {
    if (w.value("text", std::string()) == text || w.value("key", std::string()) == text) return &w;
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const KAM_TestDump* f = Widget(c, text)) return f;
    return nullptr;
}

bool Enabled(const KAM_TestDump& dialog, const std::string& text) {
    const KAM_TestDump* w = Widget(dialog, text);
    EXPECT_TRUE(w) << text;
    return w && (*w)["enabled"].get<bool>();
}

// The id of the dialog's button of that text (the continuity radios share their texts with the
// combo box's items, so scripts reach them by id).
int ButtonId(const KAM_TestDump& w, const std::string& text) {
    if (w.value("class", std::string()) == "Button" && w.value("text", std::string()) == text) return w["id"];
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const int id = ButtonId(c, text)) return id;
    return 0;
}

const char* const kRadios[4] = {"Position (G°)", "Tangency (G¹)", "Curvature (G²)", "Flow (G³)"};

class SurfaceMatchingSession : public ::testing::Test {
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
    static KAM_TestDump Scene() { return ReadJson(kScripts + "/two_patches.json"); }
    static void WriteSettings(const std::string& text) {
        const std::filesystem::path path(folder->Sub("run") + kSettings);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path);
        out << text;
        ASSERT_TRUE(out.good()) << path;
    }
    static std::string Settings() {
        std::ifstream in(folder->Sub("run") + kSettings);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every control point of the dumped object equals the scene's.
    static void ExpectAsScene(const KAM_TestDump& dump, const std::string& id) {
        const KAM_TestDump scene = Scene();
        const KAM_TestDump* a = Object(dump, id);
        const KAM_TestDump* b = Object(scene, id);
        ASSERT_TRUE(a && b) << id;
        EXPECT_EQ((*a)["points"], (*b)["points"]) << id;
        EXPECT_EQ((*a)["knots"], (*b)["knots"]) << id;
    }

    static inline KAM_TestFolder* folder = nullptr;
    static inline kamhost::Session* session = nullptr;
    static inline int started = -1;
};

class SurfaceMatchingContinuity : public SurfaceMatchingSession, public ::testing::WithParamInterface<int> {};

TEST_P(SurfaceMatchingContinuity, CommitsOneMatchedSurfaceThatUndoRestores) {
    {
        const int c = GetParam();
        SCOPED_TRACE(kRadios[c]);
        const std::string n = std::to_string(c);
        ASSERT_EQ(Run("@open two_patches.json\n"
                      "TQSurfaceMatching\n"
                      "@pick matching.edge 1\n"
                      "@dump dialog \"Surface Matching\" ids.json\n"),
                  kamhost::kExitOk)
            << Window();
        const int radio = ButtonId(Read("ids.json"), kRadios[c]);
        ASSERT_NE(radio, 0);
        ASSERT_EQ(Run("@dlg \"Surface Matching\" check #" + std::to_string(radio) +
                      " on\n"
                      "@dump dialog \"Surface Matching\" dialog" +
                      n +
                      ".json\n"
                      "@dlg \"Surface Matching\" click \"Ok\"\n"
                      "@expect undo \"KAMSurfaceMatching\"\n"
                      "@dump geometry matching reference result" +
                      n +
                      ".json\n"
                      "@save result" +
                      n +
                      ".k3dm\n"
                      "@undo\n"
                      "@dump geometry matching reference undone" +
                      n +
                      ".json\n"
                      "@open result" +
                      n +
                      ".k3dm\n"
                      "@dump geometry matching reopened" +
                      n + ".json\n"),
                  kamhost::kExitOk)
            << Window();
        const KAM_TestDump result = Read("result" + n + ".json");
        const KAM_TestDump* matched = Object(result, "matching");
        const KAM_TestDump* reference = Object(result, "reference");
        ASSERT_TRUE(matched && reference);
        const auto a = SurfaceOf(*matched), b = SurfaceOf(*reference);
        const continuity::SurfaceSeamReport r = Seam(*a, *b);
        ASSERT_TRUE(r.valid) << r.failure;
        EXPECT_EQ(continuity::Verdict(r, c, kBounds), "");
        std::printf("[session seam] %s: gap %.3g angle %.3g curvature %.3g g3 %.3g\n", kRadios[c], r.gap.value,
                    r.angle.value, r.curvature.value, r.g3.value);
        // Only the matched patch changed; undo brings the scene back, and the saved result reads back.
        ExpectAsScene(result, "reference");
        const KAM_TestDump undone = Read("undone" + n + ".json");
        ExpectAsScene(undone, "matching");
        ExpectAsScene(undone, "reference");
        const KAM_TestDump reopenedDump = Read("reopened" + n + ".json");
        const KAM_TestDump* reopened = Object(reopenedDump, "matching");
        ASSERT_TRUE(reopened);
        EXPECT_EQ((*reopened)["points"], (*matched)["points"]);
        // The position-only continuity leaves nothing to keep at the edge.
        const KAM_TestDump dialog = Read("dialog" + std::to_string(c) + ".json");
        EXPECT_EQ(Enabled(dialog, "Keep Position"), c >= 1);
    }
    // The run's settings were stored on OK.
    EXPECT_NE(Settings().find("SM_Continuity=" + std::to_string(GetParam())), std::string::npos) << Settings();
}
INSTANTIATE_TEST_SUITE_P(PositionTangencyCurvatureFlow, SurfaceMatchingContinuity, ::testing::Range(0, 4));

TEST_F(SurfaceMatchingSession, CancelLeavesTheDocumentAsItWas) {
    // Started from the menu this time.
    ASSERT_EQ(Run(R"kam(@open two_patches.json
@menu "TQ Plyra Modeling > Surface Functions > Surface Matching"
@pick matching.edge 1
@dlg "Surface Matching" check "Flow (G³)" on
@dlg "Surface Matching" click "Cancel"
@expect undo no
@dump geometry matching reference cancelled.json
)kam"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump cancelled = Read("cancelled.json");
    ExpectAsScene(cancelled, "matching");
    ExpectAsScene(cancelled, "reference");
}

struct SettingsCase {
    const char* name;
    const char* settings;
    int order;  // what the seam must meet (the check goes to flow)
};
const SettingsCase kSettingsCases[] = {{"five", "[settings]\nSM_Continuity=5\n", 3},
                                       {"garbage", "\x01\x02 not a settings file [[[\n=\n", 1}};

class SurfaceMatchingSettings : public SurfaceMatchingSession, public ::testing::WithParamInterface<SettingsCase> {};

// A stored 5 runs as 4; a file that is no settings file keeps the defaults (tangency).
TEST_P(SurfaceMatchingSettings, AreReadWhenTheRunStarts) {
    {
        const SettingsCase& c = GetParam();
        SCOPED_TRACE(c.name);
        WriteSettings(c.settings);
        const std::string out = std::string("settings_") + c.name + ".json";
        ASSERT_EQ(Run("@open two_patches.json\nTQSurfaceMatching\n@pick matching.edge 1\n"
                      "@dlg \"Surface Matching\" click \"Ok\"\n@dump geometry matching reference " +
                      out + "\n"),
                  kamhost::kExitOk)
            << Window();
        const KAM_TestDump result = Read(out);
        ASSERT_TRUE(Object(result, "matching"));
        const auto a = SurfaceOf(*Object(result, "matching")), b = SurfaceOf(*Object(result, "reference"));
        const continuity::SurfaceSeamReport r = Seam(*a, *b);
        EXPECT_EQ(continuity::Verdict(r, c.order, kBounds), "");
        if (c.order == 3) {
            // Order 4 raises the degree across: more than the cubic's four rows.
            EXPECT_GT((*Object(result, "matching"))["degree"][0].get<int>(), 3);
        }
    }
}
INSTANTIATE_TEST_SUITE_P(StoredFiles, SurfaceMatchingSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SurfaceMatchingSession, AFreeCurveReferenceAsksOnlyForPosition) {
    WriteSettings("[settings]\nSM_Continuity=2\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
TQSurfaceMatching
@pick matching.edge 1
@dlg "Surface Matching" click "Reference Edge(s)"
@pick rail
@enter
@dump dialog "Surface Matching" curve_dialog.json
@dump dialog "Surface Matching Instant Analysis" curve_instant.json
@dlg "Surface Matching" click "Ok"
@dump geometry matching rail curve_result.json
)kam"),
              kamhost::kExitOk)
        << Window();
    // Against a free curve only the gap is diagnosed, whatever continuity is stored.
    const KAM_TestDump instant = Read("curve_instant.json");
    const KAM_TestDump* position = Widget(instant, "Position (G°)");
    ASSERT_TRUE(position);
    EXPECT_EQ((*position)["checked"], 1);
    const KAM_TestDump dialog = Read("curve_dialog.json");
    for (const char* disabled : {"Keep Position", "Curvature (G²)"})
        EXPECT_FALSE(Enabled(dialog, disabled)) << disabled;
    const KAM_TestDump result = Read("curve_result.json");
    ASSERT_TRUE(Object(result, "matching"));
    const auto a = SurfaceOf(*Object(result, "matching"));
    // The rail, sampled densely by its own control polygon's cubic, against the matched edge: every
    // edge station lies on the rail within the bound.
    const KAM_TestDump& rail = *Object(result, "rail");
    auto curve = std::make_unique<ON_NurbsCurve>(3, false, 4, static_cast<int>(rail["points"].size()));
    for (size_t i = 0; i < rail["knots"].size(); ++i) (void)curve->SetKnot(static_cast<int>(i), rail["knots"][i]);
    for (size_t i = 0; i < rail["points"].size(); ++i)
        (void)curve->SetCV(static_cast<int>(i),
                           ON_3dPoint(rail["points"][i][0], rail["points"][i][1], rail["points"][i][2]));
    std::vector<ON_3dPoint> samples;
    for (int k = 0; k <= 4000; ++k) samples.push_back(curve->PointAt(curve->Domain().ParameterAt(k / 4000.0)));
    double worst = 0.0;
    for (int s = 1; s < 60; ++s) {
        const ON_3dPoint p = a->PointAt(a->Domain(0)[1], a->Domain(1).ParameterAt(s / 60.0));
        double nearest = 1e300;
        for (const ON_3dPoint& q : samples) nearest = std::min(nearest, p.DistanceTo(q));
        worst = std::max(worst, nearest);
    }
    EXPECT_LE(worst, 1.5 * kWorking);
}

TEST_F(SurfaceMatchingSession, DraggingTheStartToolMatchesFromItsPositionOn) {
    // Top view: 20 pixels a unit, the origin at (400, 300); the start tool sits at the reference's
    // start (3.02, 0). A hover makes it hot; the drag's first step keeps the grab offset, so the
    // tool moves 10 pixels, half a unit along the reference.
    WriteSettings("[settings]\nSM_Continuity=1\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
@view Top
TQSurfaceMatching
@pick matching.edge 1
@mouse move 460 300
@drag 0:460,300 10:460,290 20:460,280
@dump dialog "Surface Matching" dragged.json
@dlg "Surface Matching" click "Ok"
@dump geometry matching reference drag_result.json
)kam"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump dialog = Read("dragged.json");
    const KAM_TestDump* partial = Widget(dialog, "SM_PartialFlag");
    ASSERT_TRUE(partial);
    EXPECT_EQ((*partial)["checked"], 1);
    const KAM_TestDump result = Read("drag_result.json");
    const auto a = SurfaceOf(*Object(result, "matching")), b = SurfaceOf(*Object(result, "reference"));
    const ON_3dPoint start = a->PointAt(a->Domain(0)[1], a->Domain(1)[0]);
    const ON_3dPoint end = a->PointAt(a->Domain(0)[1], a->Domain(1)[1]);
    EXPECT_NEAR(start.y, 0.5, 0.05);
    EXPECT_NEAR(end.y, 4.0, 1.5 * kWorking);
    // Tangency holds against the part of the reference from the dragged position on, to its end.
    double lo = 0.0, hi = 1.0;
    for (int k = 0; k < 60; ++k) {
        const double m = (lo + hi) / 2;
        (b->PointAt(b->Domain(0)[0], b->Domain(1).ParameterAt(m)).y < start.y ? lo : hi) = m;
    }
    const double from = b->Domain(1).ParameterAt((lo + hi) / 2);
    const auto ca = Line2d(a->Domain(0)[1], a->Domain(1)[0], a->Domain(0)[1], a->Domain(1)[1]);
    const auto cb = Line2d(b->Domain(0)[0], from, b->Domain(0)[0], b->Domain(1)[1]);
    const continuity::SurfaceSeamReport r = continuity::CheckSurfaceSeam({a.get(), ca.get()}, {b.get(), cb.get()});
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_EQ(continuity::Verdict(r, 1, kBounds), "");
}

TEST_F(SurfaceMatchingSession, AverageModeMovesBothPatchesToMeet) {
    WriteSettings("[settings]\nSM_Continuity=1\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
TQSurfaceMatching
@pick matching.edge 1
@dump dialog "Surface Matching" before_average.json
@dlg "Surface Matching" check "Average" on
@dump dialog "Surface Matching" average.json
@dlg "Surface Matching" click "Ok"
@expect undo "KAMSurfaceMatching"
@dump geometry matching reference average_result.json
@undo
@dump geometry matching reference average_undone.json
)kam"),
              kamhost::kExitOk)
        << Window();
    // With one reference surface Average is offered; on, it takes Partial away.
    EXPECT_TRUE(Enabled(Read("before_average.json"), "Average"));
    EXPECT_FALSE(Enabled(Read("average.json"), "Partial"));
    const KAM_TestDump result = Read("average_result.json");
    const auto a = SurfaceOf(*Object(result, "matching")), b = SurfaceOf(*Object(result, "reference"));
    const continuity::SurfaceSeamReport r = Seam(*a, *b);
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_EQ(continuity::Verdict(r, 1, kBounds), "");
    // Both moved, and one undo brings both back.
    const KAM_TestDump scene = Scene();
    EXPECT_NE((*Object(result, "reference"))["points"], (*Object(scene, "reference"))["points"]);
    EXPECT_NE((*Object(result, "matching"))["points"], (*Object(scene, "matching"))["points"]);
    const KAM_TestDump undone = Read("average_undone.json");
    ExpectAsScene(undone, "matching");
    ExpectAsScene(undone, "reference");
}

TEST_F(SurfaceMatchingSession, SubDialogsAppearOnlyWhenAskedFor) {
    WriteSettings("[settings]\nSM_Continuity=1\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
TQSurfaceMatching
@pick matching.edge 1
@dump dialog "Surface Matching" sub_ids.json
@dump dialog "Surface Matching Advanced" advanced_hidden.json
@dlg "Surface Matching" click "Advanced"
@dlg "Surface Matching" click "Advanced"
@dump dialog "Surface Matching Advanced" advanced.json
@dlg "Surface Matching" check "Matching" on
@dlg "Surface Matching" click key:AnalysisShowButton
@dump dialog "Surface Matching Instant Analysis" instant.json
)kam"),
              kamhost::kExitOk)
        << Window();
    EXPECT_FALSE(Read("advanced_hidden.json")["visible"].get<bool>());
    // Advanced shows its window and a second click keeps it; its widgets bind to the end parameters.
    const KAM_TestDump advanced = Read("advanced.json");
    EXPECT_TRUE(advanced["visible"].get<bool>());
    EXPECT_TRUE(Widget(advanced, "SM_PartialMinFlag"));
    // The instant analysis diagnoses the continuity asked for: tangency, then flow.
    const KAM_TestDump instant = Read("instant.json");
    EXPECT_TRUE(instant["visible"].get<bool>());
    ASSERT_TRUE(Widget(instant, "Tangency (G¹)"));
    EXPECT_EQ((*Widget(instant, "Tangency (G¹)"))["checked"], 1);
    const int flow = ButtonId(Read("sub_ids.json"), "Flow (G³)");
    ASSERT_EQ(Run("@dlg \"Surface Matching\" check #" + std::to_string(flow) +
                  " on\n@dump dialog \"Surface Matching Instant Analysis\" instant_flow.json\n"
                  "@dlg \"Surface Matching\" check \"Matching\" off\n"
                  "@dump dialog \"Surface Matching Instant Analysis\" unticked.json\n"
                  "@dlg \"Surface Matching\" check \"Matching\" on\n"
                  "@dump dialog \"Surface Matching Instant Analysis\" ticked.json\n"
                  "@dlg \"Surface Matching\" click \"Cancel\"\n"
                  "@dump dialog \"Surface Matching Advanced\" closed.json\n"),
              kamhost::kExitOk)
        << Window();
    EXPECT_EQ((*Widget(Read("instant_flow.json"), "Flow (G³)"))["checked"], 1);
    // Unticking Matching hid the open analysis window, and ticking it again does not show it.
    EXPECT_FALSE(Read("unticked.json")["visible"].get<bool>());
    EXPECT_FALSE(Read("ticked.json")["visible"].get<bool>());
    // Closing the run hides the sub-dialogs with it.
    EXPECT_FALSE(Read("closed.json")["visible"].get<bool>());
}

TEST_F(SurfaceMatchingSession, ASecondStartFinishesTheRunningOneWithOk) {
    WriteSettings("[settings]\nSM_Continuity=2\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
TQSurfaceMatching
@pick matching.edge 1
TQSurfaceMatching
@expect undo "KAMSurfaceMatching"
@dump geometry matching reference second.json
)kam"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump result = Read("second.json");
    const auto a = SurfaceOf(*Object(result, "matching")), b = SurfaceOf(*Object(result, "reference"));
    EXPECT_EQ(continuity::Verdict(Seam(*a, *b), 2, kBounds), "");
    // Nothing was started: no selection asks for an edge.
    EXPECT_NE(Run("@pick matching.edge 1\n"), kamhost::kExitOk);
}

// The labels the last pass of the Top view drew ("T: Max 21.7", "Max 0.0000", ...).
std::vector<std::string> Dots(const KAM_TestDump& dump) {
    std::vector<std::string> out;
    int last = -1;
    for (const KAM_TestDump& c : dump["calls"])
        if (c.value("view", std::string()) == "Top") last = std::max(last, c["pass"].get<int>());
    for (const KAM_TestDump& c : dump["calls"])
        if (c.value("view", std::string()) == "Top" && c["pass"] == last && c["call"] == "DrawDot")
            out.push_back(c["args"]["text"]);
    return out;
}

double ValueAfter(const std::vector<std::string>& dots, const std::string& prefix) {
    for (const std::string& d : dots)
        if (d.rfind(prefix, 0) == 0) return std::stod(d.substr(prefix.size()));
    return -1.0;
}

TEST_F(SurfaceMatchingSession, InstantAnalysesFollowEveryStepAndLeaveWithTheRun) {
    WriteSettings("[settings]\nSM_Continuity=1\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
@view Top
TQSurfaceMatching
@pick matching.edge 1
@dump dialog "Surface Matching" analysis_ids.json
@dlg "Surface Matching" check "Matching" on
@dlg "Surface Matching" check "Deviation" on
)kam"),
              kamhost::kExitOk)
        << Window();
    // Each dump in a script of its own, so that the log holds only the redraw whose last pass is read.
    ASSERT_EQ(Run("@redraw\n@dump draw shown.json\n"), kamhost::kExitOk) << Window();
    // The first step shows the input: the matching analysis measures the crease the test measures.
    const std::vector<std::string> shown = Dots(Read("shown.json"));
    const double crease = ValueAfter(shown, "T: Max ");
    const KAM_TestDump scene = Scene();
    const auto a = SurfaceOf(*Object(scene, "matching")), b = SurfaceOf(*Object(scene, "reference"));
    const double measured = Seam(*a, *b).angle.value * 180.0 / 3.14159265358979323846;
    EXPECT_NEAR(crease, measured, 0.02 * measured) << ::testing::PrintToString(shown);
    // The deviation analysis of the matching surface against the document: it is the surface itself.
    EXPECT_GE(ValueAfter(shown, "Max "), 0.0) << ::testing::PrintToString(shown);

    const int curvature = ButtonId(Read("analysis_ids.json"), "Curvature (G²)");
    ASSERT_EQ(Run("@dlg \"Surface Matching\" check #" + std::to_string(curvature) + " on\n"), kamhost::kExitOk)
        << Window();
    ASSERT_EQ(Run("@redraw\n@dump draw stepped.json\n"), kamhost::kExitOk) << Window();
    ASSERT_EQ(Run("@dlg \"Surface Matching\" click \"Cancel\"\n"), kamhost::kExitOk) << Window();
    ASSERT_EQ(Run("@redraw\n@dump draw closed.json\n"), kamhost::kExitOk) << Window();
    // After the step the analysis diagnoses curvature of the result, which meets it.
    const std::vector<std::string> stepped = Dots(Read("stepped.json"));
    const double curvatureValue = ValueAfter(stepped, "C: Max ");
    EXPECT_GE(curvatureValue, 0.0) << ::testing::PrintToString(stepped);
    EXPECT_LT(curvatureValue, 1.0) << ::testing::PrintToString(stepped);
    // The run's analyses leave with it.
    EXPECT_TRUE(Dots(Read("closed.json")).empty());
}

// A surface running 0.02 under the matching edge and on across it (its middle iso-line lies under the
// edge): picked as reference surface, the edge is matched to it along its foot curve.
TEST_F(SurfaceMatchingSession, AReferenceSurfaceUnderTheEdgeIsMatchedOnIt) {
    WriteSettings("[settings]\nSM_Continuity=2\n");
    ASSERT_EQ(Run(R"kam(@open surface_under_edge.json
TQSurfaceMatching
@pick matching.edge 1
@dlg "Surface Matching" click "Reference Surface(s)"
@pick under
@enter
@dlg "Surface Matching" click "Ok"
@expect undo yes
@dump geometry matching under under_result.json
)kam"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump result = Read("under_result.json");
    ASSERT_TRUE(Object(result, "matching") && Object(result, "under"));
    const auto a = SurfaceOf(*Object(result, "matching")), b = SurfaceOf(*Object(result, "under"));
    const auto edge = Line2d(a->Domain(0)[1], a->Domain(1)[0], a->Domain(0)[1], a->Domain(1)[1]);
    const auto foot = Line2d(0.5, b->Domain(1)[0], 0.5, b->Domain(1)[1]);
    const continuity::SurfaceSeamReport r = continuity::CheckSurfaceSeam({a.get(), edge.get()}, {b.get(), foot.get()});
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_EQ(continuity::Verdict(r, 2, kBounds), "");
    // The input was 0.02 above it.
    const KAM_TestDump scene = ReadJson(kScripts + "/surface_under_edge.json");
    const auto before = SurfaceOf(*Object(scene, "matching"));
    EXPECT_GT(continuity::CheckSurfaceSeam({before.get(), edge.get()}, {b.get(), foot.get()}).gap.value, 0.019);
    EXPECT_EQ((*Object(result, "under"))["points"], (*Object(scene, "under"))["points"]);
}

// Escape in a pick ends that pick only; the run's dialog stays until it is cancelled, and nothing
// reaches the document. Another document opened under the running command takes nothing of it.
TEST_F(SurfaceMatchingSession, EscapeInAPickAndAnotherDocumentLeaveTheDocumentsAlone) {
    WriteSettings("[settings]\nSM_Continuity=2\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
TQSurfaceMatching
@key press escape
@key up escape
@dlg "Surface Matching" click "Cancel"
@expect undo no
@dump geometry matching reference escaped_first.json
TQSurfaceMatching
@pick matching.edge 1
@dlg "Surface Matching" click "Reference Edge(s)"
@key press escape
@key up escape
@dlg "Surface Matching" click "Cancel"
@expect undo no
@dump geometry matching reference escaped_second.json
TQSurfaceMatching
@pick matching.edge 1
@open two_patches.json
@dump dialog "Surface Matching" reopened_dialog.json
@expect undo no
@dump geometry matching reference reopened.json
)kam"),
              kamhost::kExitOk)
        << Window();
    for (const char* name : {"escaped_first.json", "escaped_second.json", "reopened.json"}) {
        SCOPED_TRACE(name);
        const KAM_TestDump dump = Read(name);
        ExpectAsScene(dump, "matching");
        ExpectAsScene(dump, "reference");
    }
    // The closed document ended the run.
    EXPECT_FALSE(Read("reopened_dialog.json").value("visible", true));
}

// A reference surface that lies beside the edge (0.02 beyond it) has no strip under it: the edge has
// no reference, OK and Apply stay disabled, and Cancel leaves the document as it was.
TEST_F(SurfaceMatchingSession, AReferenceSurfaceBesideTheEdgeOffersNoStep) {
    ASSERT_EQ(Run(R"kam(@open two_patches.json
TQSurfaceMatching
@pick matching.edge 1
@dlg "Surface Matching" click "Reference Surface(s)"
@pick reference
@enter
@dump dialog "Surface Matching" beside.json
@dlg "Surface Matching" click "Cancel"
@expect undo no
@dump geometry matching reference beside_result.json
)kam"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump dialog = Read("beside.json");
    EXPECT_FALSE(Enabled(dialog, "Ok"));
    EXPECT_FALSE(Enabled(dialog, "Apply"));
    const KAM_TestDump result = Read("beside_result.json");
    ExpectAsScene(result, "matching");
    ExpectAsScene(result, "reference");
}

// A side of a surface (1 u-max, 3 u-min) as a free curve on a copy of it, for the analysis computed
// by the test.
KAM_FeatureList SideOnSurface(const ON_NurbsSurface& s, int side) {
    const double u = side == 1 ? s.Domain(0)[1] : s.Domain(0)[0];
    auto* copy = new ON_NurbsSurface(s);
    auto* c2 = new ON_LineCurve(ON_3dPoint(u, s.Domain(1)[0], 0), ON_3dPoint(u, s.Domain(1)[1], 0));
    (void)c2->ChangeDimension(2);
    (void)c2->SetDomain(s.Domain(1)[0], s.Domain(1)[1]);
    auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
    EXPECT_TRUE(object->GiveONGeometry(new ON_CurveOnSurface(c2, s.IsoCurve(1, u), copy)));
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr(object));
    return list;
}

// The label texts the analysis's own display holds after its computation.
std::vector<std::string> ComputedLabels(const KAM_SurfaceMatchingAnalysisDefinitionImpl& impl) {
    std::vector<std::string> out;
    const auto add = [&out](const KAM_Displayable* d) {
        if (const auto* l = KAM_KindCast<const KAM_DisplayableLine>(d))
            for (int i = 0; i < l->GetLabelCount(); ++i) {
                std::string text;
                for (const wchar_t* p = l->GetLabel(i)->m_text.GetBuffer(); p && *p; ++p)
                    text.push_back(static_cast<char>(*p));
                out.push_back(text);
            }
    };
    for (const auto& [id, d] : impl.GetDisplay()->GetContainer()->GetDisplayables()) {
        add(d.Get());
        if (const auto* c = KAM_KindCast<const KAM_DisplayableComposite>(d.Get()))
            for (int i = 0; i < c->GetChildCount(); ++i) add(c->GetChild(i).Get());
    }
    return out;
}

// What the instant analysis shows during the run is the surface matching diagnosis of the committed
// result against the reference, computed here by the analysis's own code: for a tangency step (the
// pick's first step passes the input through; Apply computes), its tangency and (switched in its own
// dialog) its curvature.
TEST_F(SurfaceMatchingSession, InstantMatchingValuesEqualTheDiagnosisOfTheResult) {
    WriteSettings("[settings]\nSM_Continuity=1\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
@view Top
TQSurfaceMatching
@pick matching.edge 1
@dlg "Surface Matching" click "Apply"
@dlg "Surface Matching" check "Matching" on
)kam"),
              kamhost::kExitOk)
        << Window();
    // Each dump in a script of its own, so that the log holds only the redraw whose last pass is read.
    ASSERT_EQ(Run("@redraw\n@dump draw values_tangency.json\n"), kamhost::kExitOk) << Window();
    ASSERT_EQ(Run(R"kam(@dlg "Surface Matching" click key:AnalysisShowButton
@dlg "Surface Matching Instant Analysis" click "Curvature (G²)"
)kam"),
              kamhost::kExitOk)
        << Window();
    ASSERT_EQ(Run("@redraw\n@dump draw values_curvature.json\n"), kamhost::kExitOk) << Window();
    ASSERT_EQ(Run("@dlg \"Surface Matching\" click \"Ok\"\n@dump geometry matching reference values_result.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump result = Read("values_result.json");
    ASSERT_TRUE(Object(result, "matching") && Object(result, "reference"));
    const auto a = SurfaceOf(*Object(result, "matching")), b = SurfaceOf(*Object(result, "reference"));
    const struct {
        const char* dump;
        int mode;
    } rows[] = {{"values_tangency.json", kMatchingTangency}, {"values_curvature.json", kMatchingCurvature}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dump);
        KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
        impl.m_orderMask = row.mode;
        impl.m_showMinimum = false;
        ASSERT_TRUE(impl.Calculate(SideOnSurface(*a, 1), SideOnSurface(*b, 3), 0));
        const std::vector<std::string> expected = ComputedLabels(impl);
        ASSERT_FALSE(expected.empty());
        const std::vector<std::string> shown = Dots(Read(row.dump));
        for (const std::string& label : expected)
            EXPECT_NE(std::find(shown.begin(), shown.end(), label), shown.end())
                << label << " among " << ::testing::PrintToString(shown);
        // The step met tangency: what is left to see is small in angle and not in curvature.
        if (row.mode == kMatchingTangency) EXPECT_LT(impl.m_tangencyMaximum, 1.5 * kWorking);
        if (row.mode == kMatchingCurvature) EXPECT_GT(impl.m_curvatureMaximum, 1e-3);
    }
}

// The checked state of the dialog's button of that text; -1 without one.
int ButtonChecked(const KAM_TestDump& w, const std::string& text) {
    if (w.value("class", std::string()) == "Button" && w.value("text", std::string()) == text)
        return w.value("checked", -1);
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const int checked = ButtonChecked(c, text); checked != -1) return checked;
    return -1;
}

// The ids of the radio entries of the last popup menu, by text.
std::map<std::wstring, UINT> RadioIds() {
    std::map<std::wstring, UINT> out;
    for (const WinMenuItem& item : WinLastPopupMenu())
        if (item.type & MFT_RADIOCHECK) out[item.text] = item.id;
    return out;
}

// Each run makes its tools and their menus anew with the same radio ids: the middle tool's menu sets
// the continuity in the second run as in the first, and its "Options" entry opens the instant
// analysis window (the only one it opens).
TEST_F(SurfaceMatchingSession, ASecondRunMakesTheToolMenusWithTheSameIds) {
    WriteSettings("[settings]\nSM_Continuity=1\n");
    // Top view, 20 pixels a unit about (400, 300): the middle tool sits at the edge's middle (3, 2).
    const std::string menu = "@mouse move 300 300\n@mouse move 460 260\n@mouse rdown 460 260\n";
    std::map<std::wstring, UINT> ids[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string n = std::to_string(run);
        ASSERT_EQ(Run("@open two_patches.json\n@view Top\nTQSurfaceMatching\n@pick matching.edge 1\n" + menu +
                      "@popup \"Curvature (G²)\"\n@mouse rup 460 260\n"),
                  kamhost::kExitOk)
            << Window();
        ASSERT_TRUE(WinLastPopupPathFound());
        ids[run] = RadioIds();
        ASSERT_EQ(Run("@dump dialog \"Surface Matching\" menu_dialog" + n + ".json\n" +
                      "@dlg \"Surface Matching\" check \"Matching\" on\n" + menu +
                      "@popup \"Analysis > Options\"\n@mouse rup 460 260\n"
                      "@dump dialog \"Surface Matching Instant Analysis\" menu_instant" +
                      n + ".json\n@dump dialog \"Surface Deviation Instant Analysis\" menu_deviation" + n +
                      ".json\n@dlg \"Surface Matching\" click \"Ok\"\n@dump geometry matching reference menu_result" +
                      n + ".json\n"),
                  kamhost::kExitOk)
            << Window();
        EXPECT_TRUE(WinLastPopupPathFound());
        EXPECT_EQ(ButtonChecked(Read("menu_dialog" + n + ".json"), "Curvature (G²)"), 1);
        EXPECT_TRUE(Read("menu_instant" + n + ".json").value("visible", false));
        EXPECT_FALSE(Read("menu_deviation" + n + ".json").value("visible", true));
        const KAM_TestDump result = Read("menu_result" + n + ".json");
        const auto a = SurfaceOf(*Object(result, "matching")), b = SurfaceOf(*Object(result, "reference"));
        EXPECT_EQ(continuity::Verdict(Seam(*a, *b), 2, kBounds), "");
    }
    EXPECT_EQ(ids[0].size(), 4u);
    EXPECT_EQ(ids[0], ids[1]);
}

// Escape in the middle of a drag of the start tool: the drag ends, the run stays until it is
// cancelled, and nothing reaches the document.
TEST_F(SurfaceMatchingSession, EscapeInADragLeavesTheDocumentAlone) {
    WriteSettings("[settings]\nSM_Continuity=1\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
@view Top
TQSurfaceMatching
@pick matching.edge 1
@mouse move 460 300
@mouse down 460 300
@mouse move 460 290
@key press escape
@key up escape
@mouse move 460 280
@mouse up 460 280
@dump dialog "Surface Matching" drag_escaped_dialog.json
@dlg "Surface Matching" click "Cancel"
@expect undo no
@dump geometry matching reference drag_escaped.json
)kam"),
              kamhost::kExitOk)
        << Window();
    EXPECT_TRUE(Read("drag_escaped_dialog.json").value("visible", false));
    const KAM_TestDump dump = Read("drag_escaped.json");
    ExpectAsScene(dump, "matching");
    ExpectAsScene(dump, "reference");
}

// OK on a matching that cannot be had: "Keep Position" with the reference 0.05 away, and a reference
// curve of zero length that would pull the edge onto a point. Nothing is made, the run fails and the
// command window names the cause (the script's own expectations).
TEST_F(SurfaceMatchingSession, OkThatCannotMatchFailsWithItsCause) {
    std::ifstream in(kScripts + "/matching_checks.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
}

// The same "Keep Position" matching applied first: OK, which runs no step after it, must not commit
// the copy of the input the failed Apply left (the script's own expectations).
TEST_F(SurfaceMatchingSession, ApplyThatCannotMatchThenOkCommitsNothing) {
    std::ifstream in(kScripts + "/matching_apply_then_ok.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
}

}  // namespace
