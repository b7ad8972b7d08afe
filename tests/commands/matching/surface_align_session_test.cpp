// The Surface Align command in the host with the main plug-in, on a patch framed by four exact pieces of
// one height field (`scripts/make_scene.py`): picking the patch fills the four references from its
// neighbours, the dialog sets the continuity, OK replaces the patch in one undo record. The result is
// read back from `@dump geometry` and measured by the test at stations between the knots against the
// scene's neighbours; undo, save and reopen, Cancel and the stored settings are checked too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "analysis/matching/surface_matching_analysis_definition_impl.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "platform/windows/user/win_menu.h"
#include "tests/commands/matching/surface_align_fixtures.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace surface_align_fixture;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/matching/scripts";
// The working tolerance at the scene's absolute tolerance 0.01, and the margin at the test's stations.
constexpr double kT = 0.005;
constexpr double kMargin = 1.5;

KAM_TestDump ReadJson(const std::string& path) {
    std::ifstream in(path);
    return KAM_TestDump::Parse(in);
}

// A non-rational nurbs_surface of a scene or dump.
std::unique_ptr<ON_NurbsSurface> SurfaceOf(const KAM_TestDump* g) {
    if (!g || (*g)["type"] != "nurbs_surface") return nullptr;
    const int du = (*g)["degree"][0], dv = (*g)["degree"][1];
    const KAM_TestDump& points = (*g)["points"];
    const int nu = int(points.size()), nv = int(points[0].size());
    auto s = std::make_unique<ON_NurbsSurface>(3, false, du + 1, dv + 1, nu, nv);
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < int((*g)["knots"][d].size()); ++i)
            (void)s->SetKnot(d, i, (*g)["knots"][d][i].get<double>());
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            (void)s->SetCV(i, j,
                           ON_3dPoint(points[i][j][0].get<double>(), points[i][j][1].get<double>(),
                                      points[i][j][2].get<double>()));
    EXPECT_TRUE(s->IsValid());
    return s;
}

// The widget of a dialog dump bound to key.

const char* const kNeighbours[4] = {"below", "right", "above", "left"};

class SurfaceAlignSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new KAM_TestFolder;
        Start();
    }
    static void Start() {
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
    static std::unique_ptr<ON_NurbsSurface> SceneSurface(const std::string& id) {
        static const KAM_TestDump scene = ReadJson(kScripts + "/align_scene.json");
        return SurfaceOf(scene.ObjectGeometry(id));
    }
    // Every side of the dumped centre against its neighbour at continuity c, by the test's stations.
    static void ExpectSeams(const KAM_TestDump& dump, int c) {
        const auto centre = SurfaceOf(dump.ObjectGeometry("centre"));
        ASSERT_TRUE(centre);
        for (int s = 0; s < 4; ++s) {
            const auto neighbour = SceneSurface(kNeighbours[s]);
            const StationSeam m = MeasureAtStations(*centre, s, *neighbour, NeighbourSide(s));
            SCOPED_TRACE("side " + std::to_string(s));
            EXPECT_GE(m.stations, 9);
            EXPECT_LE(m.gap, kMargin * kT);
            if (c >= 1) EXPECT_LE(m.angle, kMargin * kT);
            if (c >= 2) EXPECT_LE(m.curvature, kMargin * 10 * kT);
        }
    }
    static void ExpectSameNet(const KAM_TestDump& dump, const std::string& id) {
        const auto a = SurfaceOf(dump.ObjectGeometry(id)), b = SceneSurface(id);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->CVCount(0), b->CVCount(0));
        ASSERT_EQ(a->CVCount(1), b->CVCount(1));
        for (int i = 0; i < a->CVCount(0); ++i)
            for (int j = 0; j < a->CVCount(1); ++j) {
                ON_3dPoint p, q;
                (void)a->GetCV(i, j, p);
                (void)b->GetCV(i, j, q);
                EXPECT_EQ(p.DistanceTo(q), 0.0) << i << "," << j;
            }
    }

    static inline KAM_TestFolder* folder = nullptr;
    static inline kamhost::Session* session = nullptr;
    static inline int started = -1;
};

// Picking fills the four references from the neighbours (all Tangency), the combo boxes set Curvature,
// OK aligns once and commits; undo restores the scene's net, redo the result, which survives a save and
// a reopen.
TEST_F(SurfaceAlignSession, FourNeighboursAlignAtTheDialogsContinuityInOneUndoRecord) {
    ASSERT_EQ(Run(R"(@open align_scene.json
TQSurfaceAlign
@pick centre
@dump dialog "Surface Align" picked.json
@dlg "Surface Align" select key:SA_AlignMode1 #4
@dlg "Surface Align" select key:SA_AlignMode2 #4
@dlg "Surface Align" select key:SA_AlignMode3 #4
@dlg "Surface Align" select key:SA_AlignMode4 #4
@dlg "Surface Align" click "Ok"
@dump geometry centre aligned.json
@expect undo yes
@undo
@dump geometry centre undone.json
@expect redo yes
@redo
@save aligned.k3dm
@open aligned.k3dm
@dump geometry centre reopened.json
)"),
              kamhost::kExitOk)
        << Window();
    // The four modes as the references left them: every neighbour's edge carries its derivatives.
    const KAM_TestDump picked = Read("picked.json");
    for (int s = 0; s < 4; ++s) {
        const KAM_TestDump* combo = picked.FindKey("SA_AlignMode" + std::to_string(s + 1));
        ASSERT_TRUE(combo) << s;
        EXPECT_EQ((*combo)["text"], "Tangency (G\u00b9)") << s;
    }
    {
        SCOPED_TRACE("aligned");
        ExpectSeams(Read("aligned.json"), 2);
    }
    {
        SCOPED_TRACE("undone");
        ExpectSameNet(Read("undone.json"), "centre");
        // The measure sees the scene's lift and crease on the restored patch.
        const auto centre = SurfaceOf(Read("undone.json").ObjectGeometry("centre"));
        ASSERT_TRUE(centre);
        const StationSeam m = MeasureAtStations(*centre, 0, *SceneSurface("below"), 2);
        EXPECT_GE(m.gap, 0.02);
        EXPECT_GE(m.angle, 0.1);
    }
    {
        SCOPED_TRACE("reopened");
        ExpectSeams(Read("reopened.json"), 2);
    }
}

// Apply computes, Cancel restores: the patch keeps the scene's net.
TEST_F(SurfaceAlignSession, CancelAfterApplyLeavesThePatch) {
    ASSERT_EQ(Run(R"(@open align_scene.json
TQSurfaceAlign
@pick centre
@dlg "Surface Align" select key:SA_AlignMode2 #3
@dlg "Surface Align" click "Apply"
@dlg "Surface Align" click "Cancel"
@dump geometry centre cancelled.json
@expect undo no
)"),
              kamhost::kExitOk)
        << Window();
    ExpectSameNet(Read("cancelled.json"), "centre");
}

// The align modes are stored in "KAMSurfaceAlign" on OK and come back in the next host (Tangency is
// stored again at the end, for the cases after this one).
TEST_F(SurfaceAlignSession, AlignModesComeBackAfterTheHostRestarts) {
    ASSERT_EQ(Run(R"(@open align_scene.json
TQSurfaceAlign
@pick centre
@dlg "Surface Align" select key:SA_AlignMode3 #2
@dlg "Surface Align" click "Ok"
)"),
              kamhost::kExitOk)
        << Window();
    delete session;
    Start();
    ASSERT_EQ(started, kamhost::kExitOk);
    ASSERT_EQ(Run(R"(@open align_scene.json
TQSurfaceAlign
@dump dialog "Surface Align" restarted.json
@pick centre
@dlg "Surface Align" select key:SA_AlignMode3 #3
@dlg "Surface Align" click "Ok"
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump restarted = Read("restarted.json");
    const KAM_TestDump* combo = restarted.FindKey("SA_AlignMode3");
    ASSERT_TRUE(combo);
    EXPECT_EQ((*combo)["text"], "Position (G\u00b0)");
}

// "Advanced" shows its window and never hides it; unticking "Deviation" hides an open deviation window
// and ticking it again does not show it; the matching "Options" opens the window of every edge whose
// analysis is on.
TEST_F(SurfaceAlignSession, SubDialogsShowAndHideAsTheirButtonsSay) {
    ASSERT_EQ(Run(R"(@open align_scene.json
TQSurfaceAlign
@pick centre
@dump dialog "Surface Align Advanced" advanced0.json
@dlg "Surface Align" click "Advanced"
@dump dialog "Surface Align Advanced" advanced1.json
@dlg "Surface Align" click "Advanced"
@dump dialog "Surface Align Advanced" advanced2.json
@dlg "Surface Align" check key:DeviationActivityFlag on
@dlg "Surface Align" click key:DeviationShowButton
@dump dialog "Surface Deviation Instant Analysis" deviation1.json
@dlg "Surface Align" check key:DeviationActivityFlag off
@dump dialog "Surface Deviation Instant Analysis" deviation2.json
@dlg "Surface Align" check key:DeviationActivityFlag on
@dump dialog "Surface Deviation Instant Analysis" deviation3.json
@dump dialog "Surface Matching Edge 2 Instant Analysis" matching0.json
@dlg "Surface Align" check key:SA_MatchingAnalysisActivityFlag on
@dlg "Surface Align" click key:SA_MatchingAnalysisOptionsButton
@dump dialog "Surface Matching Edge 2 Instant Analysis" matching1.json
@dlg "Surface Align" click "Cancel"
@dump dialog "Surface Matching Edge 2 Instant Analysis" matching2.json
)"),
              kamhost::kExitOk)
        << Window();
    const auto visible = [](const KAM_TestDump& d) { return d.value("visible", false); };
    EXPECT_FALSE(visible(Read("advanced0.json")));
    EXPECT_TRUE(visible(Read("advanced1.json")));
    EXPECT_TRUE(visible(Read("advanced2.json")));
    EXPECT_TRUE(visible(Read("deviation1.json")));
    EXPECT_FALSE(visible(Read("deviation2.json")));
    EXPECT_FALSE(visible(Read("deviation3.json")));
    EXPECT_FALSE(visible(Read("matching0.json")));
    EXPECT_TRUE(visible(Read("matching1.json")));
    EXPECT_FALSE(visible(Read("matching2.json"))) << "the run's end hides its sub-dialogs";
}

// The menu's row starts the same command; G1 from the references' Tangency, measured as above.
TEST_F(SurfaceAlignSession, TheMenuRowRunsTheCommand) {
    ASSERT_EQ(Run(R"(@open align_scene.json
@menu "TQ Plyra Modeling > Surface Functions > Surface Align"
@pick centre
@dlg "Surface Align" click "Ok"
@dump geometry centre menu.json
)"),
              kamhost::kExitOk)
        << Window();
    ExpectSeams(Read("menu.json"), 1);
}

// Escape in the surface pick, another document opened under the running command: nothing reaches a
// document and the run ends with the closed one. A settings file that is none keeps the defaults
// (every side at Tangency).
TEST_F(SurfaceAlignSession, EscapeAnotherDocumentAndGarbageSettingsLeaveTheDocumentSound) {
    const std::filesystem::path settings(folder->Sub("run") +
                                         "/appdata/Norvel/PlyraPlugInForRhino/KAMSurfaceAlign.ini");
    std::filesystem::create_directories(settings.parent_path());
    {
        std::ofstream out(settings);
        out << "\x01\xff[settings\nSA_AlignMode0=banana\n=\n[[[\n";
    }
    ASSERT_EQ(Run(R"(@open align_scene.json
TQSurfaceAlign
@key press escape
@key up escape
@dlg "Surface Align" click "Cancel"
@expect undo no
@dump geometry centre escaped.json
TQSurfaceAlign
@pick centre
@open align_scene.json
@dump dialog "Surface Align" reopened_dialog.json
@expect undo no
@dump geometry centre reopened.json
TQSurfaceAlign
@pick centre
@dlg "Surface Align" click "Ok"
@dump geometry centre garbage.json
)"),
              kamhost::kExitOk)
        << Window();
    ExpectSameNet(Read("escaped.json"), "centre");
    ExpectSameNet(Read("reopened.json"), "centre");
    EXPECT_FALSE(Read("reopened_dialog.json").value("visible", true));
    ExpectSeams(Read("garbage.json"), 1);
}

// A side of a surface (0 v-min, 1 u-max, 2 v-max, 3 u-min) as a free curve on a copy of it, for the
// analysis computed by the test.
KAM_FeatureList SideOnSurface(const ON_NurbsSurface& s, int side) {
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    const bool alongV = side % 2 == 1;
    const double c = side == 0 ? dv[0] : side == 1 ? du[1] : side == 2 ? dv[1] : du[0];
    auto* c2 = alongV ? new ON_LineCurve(ON_3dPoint(c, dv[0], 0), ON_3dPoint(c, dv[1], 0))
                      : new ON_LineCurve(ON_3dPoint(du[0], c, 0), ON_3dPoint(du[1], c, 0));
    (void)c2->ChangeDimension(2);
    const ON_Interval along = alongV ? dv : du;
    (void)c2->SetDomain(along[0], along[1]);
    auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
    EXPECT_TRUE(
        object->GiveONGeometry(new ON_CurveOnSurface(c2, s.IsoCurve(alongV ? 1 : 0, c), new ON_NurbsSurface(s))));
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr(object));
    return list;
}

std::string Narrow(const KAM_WString& w) {
    std::string out;
    for (const wchar_t* p = w.GetBuffer(); p && *p; ++p) out.push_back(static_cast<char>(*p));
    return out;
}

// The label texts the analysis's own display holds after its computation.
std::vector<std::string> ComputedLabels(const KAM_SurfaceMatchingAnalysisDefinitionImpl& impl) {
    std::vector<std::string> out;
    const auto add = [&out](const KAM_Displayable* d) {
        if (const auto* l = KAM_KindCast<const KAM_DisplayableLine>(d))
            for (int i = 0; i < l->GetLabelCount(); ++i) out.push_back(Narrow(l->GetLabel(i)->m_text));
    };
    for (const auto& [id, d] : impl.GetDisplay()->GetContainer()->GetDisplayables()) {
        add(d.Get());
        if (const auto* c = KAM_KindCast<const KAM_DisplayableComposite>(d.Get()))
            for (int i = 0; i < c->GetChildCount(); ++i) add(c->GetChild(i).Get());
    }
    return out;
}

// The labels the last pass of the Top view drew.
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

// What each side's instant matching analysis shows during the run is the surface matching diagnosis
// of the committed result's side against the side's reference, computed here by the analysis's own
// code (the pick's first step passes the surface through; Apply computes): the tangency of every
// side, then side 2's curvature after its own dialog switched to it.
TEST_F(SurfaceAlignSession, InstantMatchingValuesEqualTheDiagnosisOfTheResult) {
    ASSERT_EQ(Run(R"kam(@open align_scene.json
@view Top
TQSurfaceAlign
@pick centre
@dlg "Surface Align" click "Apply"
@dlg "Surface Align" check key:SA_MatchingAnalysisActivityFlag on
)kam"),
              kamhost::kExitOk)
        << Window();
    // Each dump in a script of its own: without a log it holds the last pass of each view, the one read.
    ASSERT_EQ(Run("@dump draw values_tangency.json\n"), kamhost::kExitOk) << Window();
    ASSERT_EQ(Run(R"kam(@dlg "Surface Align" click key:SA_MatchingAnalysisOptionsButton
@dlg "Surface Matching Edge 2 Instant Analysis" click "Curvature (G²)"
)kam"),
              kamhost::kExitOk)
        << Window();
    ASSERT_EQ(Run("@dump draw values_curvature.json\n"), kamhost::kExitOk) << Window();
    ASSERT_EQ(Run("@dlg \"Surface Align\" click \"Ok\"\n@dump geometry centre values_result.json\n"), kamhost::kExitOk)
        << Window();
    const auto centre = SurfaceOf(Read("values_result.json").ObjectGeometry("centre"));
    ASSERT_TRUE(centre);
    const std::vector<std::string> tangency = Dots(Read("values_tangency.json"));
    const std::vector<std::string> curvature = Dots(Read("values_curvature.json"));
    for (int s = 0; s < 4; ++s) {
        for (const int mode : {kMatchingTangency, kMatchingCurvature}) {
            if (mode == kMatchingCurvature && s != 1) continue;
            SCOPED_TRACE("side " + std::to_string(s) + " mode " + std::to_string(mode));
            KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
            impl.m_orderMask = mode;
            impl.m_showMinimum = false;
            const auto neighbour = SceneSurface(kNeighbours[s]);
            ASSERT_TRUE(impl.Calculate(SideOnSurface(*centre, s), SideOnSurface(*neighbour, NeighbourSide(s)), 0));
            const std::vector<std::string> expected = ComputedLabels(impl);
            ASSERT_FALSE(expected.empty());
            const std::vector<std::string>& shown = mode == kMatchingTangency ? tangency : curvature;
            for (const std::string& label : expected)
                EXPECT_NE(std::find(shown.begin(), shown.end(), label), shown.end())
                    << label << " among " << ::testing::PrintToString(shown);
            if (mode == kMatchingTangency) EXPECT_LT(impl.m_tangencyMaximum, kMargin * kT);
        }
    }
}

// The ids of the radio entries of the last popup menu, by text.
std::map<std::wstring, UINT> RadioIds() {
    std::map<std::wstring, UINT> out;
    for (const WinMenuItem& item : WinLastPopupMenu())
        if (item.type & MFT_RADIOCHECK) out[item.text] = item.id;
    return out;
}

// Each run makes the tools and their menus anew with the same radio ids: the menu of side 1's middle
// tool sets its mode in the second run as in the first.
TEST_F(SurfaceAlignSession, ASecondRunMakesTheToolMenusWithTheSameIds) {
    // Top view, 20 pixels a unit about (400, 300): side 1's middle tool sits at (1.5, 0).
    std::map<std::wstring, UINT> ids[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string n = std::to_string(run);
        ASSERT_EQ(Run("@open align_scene.json\n@view Top\nTQSurfaceAlign\n@pick centre\n"
                      "@mouse move 300 200\n@mouse move 430 300\n@mouse rdown 430 300\n"
                      "@popup \"Curvature (G\u00b2)\"\n@mouse rup 430 300\n"),
                  kamhost::kExitOk)
            << Window();
        ASSERT_TRUE(WinLastPopupPathFound());
        ids[run] = RadioIds();
        ASSERT_EQ(
            Run("@dump dialog \"Surface Align\" menu_dialog" + n + ".json\n@dlg \"Surface Align\" click \"Cancel\"\n"),
            kamhost::kExitOk)
            << Window();
        const KAM_TestDump dialog = Read("menu_dialog" + n + ".json");
        const KAM_TestDump* combo = dialog.FindKey("SA_AlignMode1");
        ASSERT_TRUE(combo);
        EXPECT_EQ((*combo)["text"], "Curvature (G\u00b2)");
    }
    EXPECT_EQ(ids[0].size(), 6u);
    EXPECT_EQ(ids[0], ids[1]);
}

// OK on sides that cannot be had (an aligned side beside a kept one): nothing is made, the run fails
// and the command window names the cause (the script's own expectations).
TEST_F(SurfaceAlignSession, OkThatCannotAlignFailsWithItsCause) {
    std::ifstream in(kScripts + "/align_checks.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
}

// The same sides applied first: OK, which runs no step after it, must not commit the copy of the
// input the failed Apply left (the script's own expectations).
TEST_F(SurfaceAlignSession, ApplyThatCannotAlignThenOkCommitsNothing) {
    std::ifstream in(kScripts + "/align_apply_then_ok.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
}

// All four sides at curvature: the side that misses it near a corner, by the host's checker, is
// named in the command window, and the others meet G2 (the script's own expectations).
TEST_F(SurfaceAlignSession, FourSidesAtCurvatureNameTheSideThatMissesIt) {
    std::ifstream in(kScripts + "/align_four_g2.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
}

// Curvature on a side whose neighbour is a torus piece, rational along the side: OK meets G2 by the
// host's checker (the script's own expectations), and the command window holds no miss for it.
TEST_F(SurfaceAlignSession, CurvatureToATorusSideIsMetAndSaysNothing) {
    std::ifstream in(kScripts + "/align_torus_g2.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    const std::size_t before = Window().size();
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
    EXPECT_EQ(Window().find("was asked", before), std::string::npos) << Window().substr(before);
}

}  // namespace
