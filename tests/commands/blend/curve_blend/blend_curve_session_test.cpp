// TQCurveBlend in the host with the main plug-in: picks, a continuity and a trim from the dialog,
// Apply and OK measured on the dumped geometry with the checker's exact derivatives, one undo record,
// undo and Cancel, and the settings of the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <stb_image.h>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/host/session.h"
#include "tests/support/continuity_checker.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

using continuity::CheckCurveSeam;
using continuity::End;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/blend/curve_blend/scripts";
const std::string kSettings = "/appdata/Norvel/PlyraPlugInForRhino/KAMCurveBlend.ini";

struct CurveBlendSession : KAM_TestHostSession {
    explicit CurveBlendSession(const std::string& runDir, bool gl = false)
        : KAM_TestHostSession(runDir, {KAM_PLYRA_PLUGIN}, gl) {
        EXPECT_EQ(session->Start(), kamhost::kExitOk) << Window();
    }
    int RunFile(const std::string& name) { return KAM_TestHostSession::RunFile(kScripts, name); }
    static KAM_TestDump ReadPath(const std::string& path) {
        std::ifstream in(path);
        return KAM_TestDump::Parse(in);
    }
};

KAM_TestDump WidgetWhere(const KAM_TestDump& n, const std::function<bool(const KAM_TestDump&)>& match) {
    if (match(n)) return n;
    if (n.contains("children"))
        for (const KAM_TestDump& c : n["children"]) {
            const KAM_TestDump found = WidgetWhere(c, match);
            if (!found.is_null()) return found;
        }
    return KAM_TestDump();
}
KAM_TestDump Widget(const KAM_TestDump& dump, const std::string& name) {
    return WidgetWhere(dump, [&](const KAM_TestDump& n) {
        return (n.contains("key") && n["key"] == name) || (!n.contains("key") && n.value("text", "") == name);
    });
}
KAM_TestDump WidgetById(const KAM_TestDump& dump, int id) {
    return WidgetWhere(dump, [&](const KAM_TestDump& n) { return n.value("id", -1) == id; });
}
std::string Text(const KAM_TestDump& dump, const std::string& name) { return Widget(dump, name).value("text", "?"); }
bool Enabled(const KAM_TestDump& dump, const std::string& name) { return Widget(dump, name).value("enabled", false); }

// The continuity radio buttons, first made in a run: end 1 from 10017, end 2 from 10040.
int CheckedContinuity(const KAM_TestDump& dump, int end) {
    for (int v = 0; v < 4; ++v)
        if (WidgetById(dump, (end == 0 ? 10017 : 10040) + v).value("checked", 0) == 1) return v;
    return -1;
}

std::unique_ptr<ON_NurbsCurve> CurveOf(const KAM_TestDump& scene, const std::string& id) {
    for (const KAM_TestDump& o : scene["objects"]) {
        if (o["id"] != id) continue;
        const KAM_TestDump& g = o["geometry"];
        const int degree = g["degree"], n = static_cast<int>(g["points"].size());
        auto c = std::make_unique<ON_NurbsCurve>(3, false, degree + 1, n);
        for (size_t k = 0; k < g["knots"].size(); ++k) (void)c->SetKnot(static_cast<int>(k), g["knots"][k]);
        for (int i = 0; i < n; ++i) {
            const KAM_TestDump& p = g["points"][i];
            (void)c->SetCV(i, ON_3dPoint(p[0], p[1], p[2]));
        }
        return c;
    }
    return nullptr;
}

ON_3dPoint PointAt(const ON_Curve& c, double t) { return c.PointAt(t); }

// Empty when the seam from a into b meets the order: gap 1e-9, tangent angle and relative
// differences of the higher arc-length derivatives 1e-7.
std::string Meets(const ON_Curve& a, End ea, const ON_Curve& b, End eb, int order) {
    const continuity::CurveSeamReport r = CheckCurveSeam(a, ea, b, eb);
    if (!r.valid) return "no seam: " + r.failure;
    if (r.gap > 1e-9) return "gap " + std::to_string(r.gap);
    const double v[4] = {r.angle, r.curvature, r.third, r.fourth};
    for (int k = 1; k <= order; ++k)
        if (v[k - 1] > 1e-7) return "order " + std::to_string(k) + ": " + std::to_string(v[k - 1]);
    return "";
}

// The objects of a document dump without their selection state.
KAM_TestDump Objects(const KAM_TestDump& doc) {
    KAM_TestDump out = doc["objects"];
    for (KAM_TestDump& o : out) o.erase("selected");
    return out;
}

std::string IdOf(const KAM_TestDump& doc, const std::string& name) {
    for (const KAM_TestDump& o : doc["objects"])
        if (o.value("name", "") == name) return o["id"];
    return "";
}

TEST(CurveBlendSession, TheCommandEndToEnd) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("curve_blend_command.kam"), kamhost::kExitOk) << s.Window();
    EXPECT_NE(s.Window().find("Select reference 2"), std::string::npos);

    // Both picked: Ok and Apply on, tangency at both ends, the ratios wait for curvature.
    const KAM_TestDump picked = s.Read("picked.json");
    ASSERT_FALSE(picked.is_discarded());
    EXPECT_TRUE(Enabled(picked, "Ok"));
    EXPECT_TRUE(Enabled(picked, "Apply"));
    EXPECT_EQ(CheckedContinuity(picked, 0), 1);
    EXPECT_EQ(CheckedContinuity(picked, 1), 1);
    EXPECT_FALSE(Enabled(picked, "CB_LengthRatioEdge0"));
    EXPECT_FALSE(Enabled(picked, "CB_AngleFlag0")) << "no surface edge";
    // Curvature at end 1 opens its length ratio; the trim box is on and Join stays off.
    const KAM_TestDump waiting = s.Read("waiting.json");
    EXPECT_EQ(CheckedContinuity(waiting, 0), 2);
    EXPECT_TRUE(Enabled(waiting, "CB_LengthRatioEdge0"));
    EXPECT_EQ(Widget(waiting, "CB_TrimRefCurve0").value("checked", -1), 1);
    EXPECT_EQ(Widget(waiting, "CB_MergeCurves0").value("checked", -1), 0);

    // OK: one record; a is replaced by its kept piece with its id, the blend is new.
    const KAM_TestDump before = s.Read("before.json"), committed = s.Read("committed.json");
    ASSERT_FALSE(committed.is_discarded());
    EXPECT_EQ(committed["undo_record"], "KAMCurveBlend");
    EXPECT_EQ(IdOf(committed, "a"), IdOf(before, "a"));
    EXPECT_EQ(IdOf(committed, "b"), IdOf(before, "b"));

    const KAM_TestDump scene = CurveBlendSession::ReadPath(kScripts + "/curve_blend_scene.json");
    const KAM_TestDump geometry = s.Read("committed_geometry.json");
    ASSERT_FALSE(geometry.is_discarded());
    const auto a0 = CurveOf(scene, "a"), b0 = CurveOf(scene, "b");
    const auto a = CurveOf(geometry, "a"), b = CurveOf(geometry, "b"), blend = CurveOf(geometry, "new1");
    ASSERT_TRUE(a0 && b0 && a && b && blend);
    // Degree D0.order + D1.order + 1 = 2 + 1 + 1.
    EXPECT_EQ(blend->Degree(), 4);
    // The kept piece is a's own curve on [t0, t], t where the middle pick put the end.
    const ON_Interval kept = a->Domain(), whole = a0->Domain();
    EXPECT_EQ(kept[0], whole[0]);
    const double q = (kept[1] - whole[0]) / (whole[1] - whole[0]);
    EXPECT_GT(q, 0.2);
    EXPECT_LT(q, 0.8);
    for (int k = 0; k <= 10; ++k) {
        const double t = kept[0] + (kept[1] - kept[0]) * k / 10.0;
        EXPECT_LT(PointAt(*a, t).DistanceTo(PointAt(*a0, t)), 1e-9) << t;
    }
    // b is whole: the pick near its start put the end on it.
    EXPECT_EQ(Objects(before)[1]["box"], Objects(committed)[1]["box"]);
    EXPECT_LT(PointAt(*blend, blend->Domain()[1]).DistanceTo(PointAt(*b0, b0->Domain()[0])), 1e-9);
    // The seams by the exact arc-length derivatives: G2 into the kept piece, G1 into b.
    EXPECT_EQ(Meets(*a, End::end, *blend, End::start, 2), "");
    EXPECT_EQ(Meets(*blend, End::end, *b, End::start, 1), "");

    // Undo restores the objects exactly; a cancelled run changes nothing.
    const KAM_TestDump undone = s.Read("undone.json"), cancelled = s.Read("cancelled.json");
    EXPECT_EQ(before["objects"], undone["objects"]);
    EXPECT_EQ(Objects(undone), Objects(cancelled));
}

TEST(CurveBlendSession, SettingsOfTheNextRun) {
    KAM_TestFolder folder;
    const std::string run = folder.Sub("run");
    {
        CurveBlendSession s(run);
        ASSERT_EQ(s.RunFile("curve_blend_settings_save.kam"), kamhost::kExitOk) << s.Window();
        // The lock copies end 1's factor to end 2.
        EXPECT_EQ(Text(s.Read("saved.json"), "CB_ScaleFactorEdge1"), "1.5");
    }
    std::ifstream ini(run + kSettings);
    const std::string stored((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    for (const char* line :
         {"CB_ContinuityEdge0=2", "CB_ContinuityEdge1=3", "CB_ScaleFactorCoupling=1", "CB_LengthRatioCoupling=1"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << "\n" << stored;
    EXPECT_EQ(stored.find("CB_ScaleFactorEdge"), std::string::npos) << stored;
    {
        CurveBlendSession s(run);
        ASSERT_EQ(s.RunFile("curve_blend_settings.kam"), kamhost::kExitOk) << s.Window();
        const KAM_TestDump state = s.Read("state.json");
        EXPECT_EQ(CheckedContinuity(state, 0), 2);
        EXPECT_EQ(CheckedContinuity(state, 1), 3);
        EXPECT_EQ(Text(state, "CB_ScaleFactorEdge0"), "1.0");
        EXPECT_EQ(Text(state, "CB_ScaleFactorEdge1"), "1.0");
        // The stored orders are the ones met: G2 into a, G3 into b.
        const KAM_TestDump geometry = s.Read("geometry.json");
        const auto a = CurveOf(geometry, "a"), b = CurveOf(geometry, "b"), blend = CurveOf(geometry, "new1");
        ASSERT_TRUE(a && b && blend);
        EXPECT_EQ(blend->Degree(), 6);  // 2 + 3 + 1
        // Nothing trimmed: the blend leaves a at the picked point inside it.
        double t = 0;
        ASSERT_TRUE(a->GetClosestPoint(PointAt(*blend, blend->Domain()[0]), &t));
        ON_3dVector da[5], db[5];
        ASSERT_TRUE(continuity::ArcLengthDerivatives(*a, t, 0, da));
        ASSERT_TRUE(continuity::ArcLengthDerivatives(*blend, blend->Domain()[0], 1, db));
        EXPECT_LT((da[0] - db[0]).Length(), 1e-9);
        EXPECT_LT((da[1] - db[1]).Length(), 1e-7);
        EXPECT_LT((da[2] - db[2]).Length(), 1e-7 * std::max(1.0, da[2].Length()));
        const continuity::CurveSeamReport r = CheckCurveSeam(*blend, End::end, *b, End::start);
        ASSERT_TRUE(r.valid) << r.failure;
        EXPECT_LT(r.gap, 1e-9);
        EXPECT_LT(std::max({r.angle, r.curvature, r.third}), 1e-7);
    }
}

// Stored orders outside the table: 7 is read as 4 (degree 4 + 0 + 1, G4 into a at the picked point),
// -3 as 0 (the blend only reaches b); no radio button shows either.
TEST(CurveBlendSession, StoredOrdersOutsideTheTableAreClamped) {
    KAM_TestFolder folder;
    const std::string run = folder.Sub("run");
    const std::string ini = run + kSettings;
    std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
    std::ofstream(ini) << "[settings]\nCB_ContinuityEdge0=7\nCB_ContinuityEdge1=-3\n";
    CurveBlendSession s(run);
    ASSERT_EQ(s.RunFile("curve_blend_settings.kam"), kamhost::kExitOk) << s.Window();
    const KAM_TestDump state = s.Read("state.json");
    EXPECT_EQ(CheckedContinuity(state, 0), -1);
    EXPECT_EQ(CheckedContinuity(state, 1), -1);
    const KAM_TestDump geometry = s.Read("geometry.json");
    const auto a = CurveOf(geometry, "a"), b = CurveOf(geometry, "b"), blend = CurveOf(geometry, "new1");
    ASSERT_TRUE(a && b && blend);
    EXPECT_EQ(blend->Degree(), 5);
    double t = 0;
    ASSERT_TRUE(a->GetClosestPoint(blend->PointAt(blend->Domain()[0]), &t));
    ON_3dVector da[5], db[5];
    ASSERT_TRUE(continuity::ArcLengthDerivatives(*a, t, 0, da));
    ASSERT_TRUE(continuity::ArcLengthDerivatives(*blend, blend->Domain()[0], 1, db));
    EXPECT_LT((da[0] - db[0]).Length(), 1e-9);
    for (int k = 1; k <= 4; ++k)
        EXPECT_LT((da[k] - db[k]).Length(), 1e-7 * std::max({1.0, da[k].Length(), db[k].Length()}))
            << k << ": " << da[k].Length() << " " << db[k].Length();
    EXPECT_LT(blend->PointAt(blend->Domain()[1]).DistanceTo(b->PointAt(b->Domain()[0])), 1e-9);
}

// A surface is refused as a reference; both ends on one point build no curve, and OK commits nothing.
// OK says where a blend misses the continuity asked of an end, and the test's own measure of the
// dumped seams agrees: on "back", picked near its start and running back toward a, the blend leaves
// the end along the curve (tangents 180 degrees apart); a blend from a curve of zero length is refused.
TEST(CurveBlendSession, OkSaysWhereTheBlendMissesTheAskedContinuity) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("curve_blend_checks.kam"), kamhost::kExitOk) << s.Window();
    const KAM_TestDump back = s.Read("back_blend.json");
    const std::unique_ptr<ON_NurbsCurve> curve = CurveOf(back, "back"), blend = CurveOf(back, "new1");
    ASSERT_TRUE(curve && blend);
    const continuity::CurveSeamReport r = CheckCurveSeam(*blend, End::end, *curve, End::start);
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_LT(r.gap, 1e-9);
    EXPECT_NEAR(r.angle, 3.141592653589793, 1e-6);
    // The same on a line, and at end 1 on a picked near its start.
    const KAM_TestDump line = s.Read("line_blend.json");
    const std::unique_ptr<ON_NurbsCurve> straight = CurveOf(line, "line"), toLine = CurveOf(line, "new2");
    ASSERT_TRUE(straight && toLine);
    const continuity::CurveSeamReport l = CheckCurveSeam(*toLine, End::end, *straight, End::start);
    ASSERT_TRUE(l.valid) << l.failure;
    EXPECT_NEAR(l.angle, 3.141592653589793, 1e-6);
    const KAM_TestDump start = s.Read("start_blend.json");
    const std::unique_ptr<ON_NurbsCurve> a = CurveOf(start, "a"), fromStart = CurveOf(start, "new3");
    ASSERT_TRUE(a && fromStart);
    ON_NurbsCurve reversed(*fromStart);
    ASSERT_TRUE(reversed.Reverse());
    const continuity::CurveSeamReport e = CheckCurveSeam(reversed, End::end, *a, End::start);
    ASSERT_TRUE(e.valid) << e.failure;
    EXPECT_NEAR(e.angle, 3.141592653589793, 1e-6);
    EXPECT_NE(s.Window().find("Curve Blend: end 1 meets G0 (tangents 180\u00b0 apart), G1 was asked"),
              std::string::npos);
}

TEST(CurveBlendSession, BadInputCommitsNothing) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("curve_blend_bad_input.kam"), kamhost::kExitOk) << s.Window();
    EXPECT_NE(s.Window().find("Select reference 1: @pick patch\nThat object is not the kind of object asked for."),
              std::string::npos)
        << s.Window();
    const KAM_TestDump before = s.Read("before.json"), after = s.Read("after.json");
    ASSERT_FALSE(after.is_discarded());
    EXPECT_EQ(Objects(before), Objects(after));
    EXPECT_TRUE(after["undo_record"].is_null());
}

TEST(CurveBlendSession, OneWindowForEveryRun) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("curve_blend_runs.kam"), kamhost::kExitOk) << s.Window();
    // A second start ends the open run with OK and starts nothing; a cancelled run leaves the objects.
    const KAM_TestDump second = s.Read("second.json"), cancelled = s.Read("cancelled.json");
    ASSERT_FALSE(second.is_discarded());
    EXPECT_EQ(second["objects"].size(), 5u);
    EXPECT_EQ(Objects(second), Objects(cancelled));
    // The menu starts the command in the same window: its radio buttons keep their ids, and the end
    // tool's menu (made again for this run, its title from the tool) sets end 1's continuity.
    EXPECT_NE(s.Window().find("RunScript: ! TQCurveBlend"), std::string::npos) << s.Window();
    const KAM_TestDump menuRun = s.Read("menu_run.json");
    EXPECT_TRUE(menuRun.value("visible", false));
    EXPECT_EQ(CheckedContinuity(menuRun, 0), 2);
    EXPECT_EQ(CheckedContinuity(menuRun, 1), 1);
    const KAM_TestDump geometry = s.Read("menu_geometry.json");
    const auto blend = CurveOf(geometry, "new2");
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->Degree(), 4);
    s.session.reset();  // the transcript is whole once the session ends
    std::ifstream transcript(s.run + "/transcript.jsonl");
    std::string line;
    bool popup = false;
    while (std::getline(transcript, line)) {
        const KAM_TestDump r = KAM_TestDump::Parse(line);
        if (r.is_discarded() || r.value("kind", "") != "popup") continue;
        popup = true;
        ASSERT_GE(r["items"].size(), 6u);
        EXPECT_EQ(r["items"][0], "End 1");
        EXPECT_EQ(r["items"][4], "Curvature (G²)");
    }
    EXPECT_TRUE(popup);
}

// The curvature comb in the Top view (20 pixels a unit, the origin at (400, 300)): red teeth over
// the kept piece of a (x < -6), the blend and b while the analysis is on, none before.
TEST(CurveBlendSession, CurvatureAnalysisFollowsItsBoxes) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"), true);
    ASSERT_EQ(s.RunFile("curve_blend_analysis.kam"), kamhost::kExitOk) << s.Window();
    const auto button = [&](const std::string& file, const std::string& key) { return Widget(s.Read(file), key); };
    EXPECT_FALSE(button("fresh.json", "CurvatureShowButton").value("enabled", true));
    EXPECT_TRUE(button("on.json", "CurvatureShowButton").value("enabled", false));
    EXPECT_TRUE(button("on.json", "CurvatureAdjustScale").value("enabled", false));
    // Checking the box does not show the options; "Options" does; the two boxes follow each other.
    EXPECT_FALSE(s.Read("checked.json").value("visible", true));
    EXPECT_TRUE(s.Read("shown.json").value("visible", false));
    EXPECT_EQ(button("shown.json", "CurvatureActivityFlag").value("checked", -1), 1);
    EXPECT_EQ(button("show_off.json", "CurvatureActivityFlag").value("checked", -1), 0);
    EXPECT_FALSE(button("show_off.json", "CurvatureShowButton").value("enabled", true));
    EXPECT_FALSE(s.Read("hidden.json").value("visible", true));

    const auto reds = [&](const std::string& file, int x0, int x1, int y0, int y1) {
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load((s.run + "/" + file).c_str(), &w, &h, &n, 3);
        EXPECT_NE(pixels, nullptr) << file;
        if (!pixels) return -1;
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 3;
                if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++count;
            }
        stbi_image_free(pixels);
        return count;
    };
    const std::array<int, 4> regions[] = {{160, 320, 15, 250}, {300, 470, 255, 300}, {440, 600, 150, 290}};
    for (const auto& r : regions) {
        EXPECT_GT(reds("on.png", r[0], r[1], r[2], r[3]), 100) << r[0] << " " << r[2];
        EXPECT_EQ(reds("off.png", r[0], r[1], r[2], r[3]), 0) << r[0] << " " << r[2];
    }
}

// A Control tip drag of end 1's tool in the Top view: end 1's factor follows the tip, end 2's scales
// by the same ratio and is clamped on its own; the committed blend still leaves both ends tangent.
TEST(CurveBlendSession, ControlTipDragScalesBothEnds) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("curve_blend_drag.kam"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(Text(s.Read("start.json"), "CB_ScaleFactorEdge0"), "1.0");
    EXPECT_EQ(Text(s.Read("start.json"), "CB_ScaleFactorEdge1"), "2.0");
    const KAM_TestDump dragged = s.Read("dragged.json");
    const double f0 = std::stod(Text(dragged, "CB_ScaleFactorEdge0"));
    EXPECT_GT(f0, 1.2);
    EXPECT_LT(f0, 1.6);
    EXPECT_EQ(Text(dragged, "CB_ScaleFactorEdge1"), "2.5") << "2 x " << f0 << " clamped";
    const KAM_TestDump geometry = s.Read("dragged_geometry.json");
    const auto a = CurveOf(geometry, "a"), b = CurveOf(geometry, "b"), blend = CurveOf(geometry, "new1");
    ASSERT_TRUE(a && b && blend);
    double t = 0;
    ASSERT_TRUE(a->GetClosestPoint(blend->PointAt(blend->Domain()[0]), &t));
    ON_3dVector da[5], db[5];
    ASSERT_TRUE(continuity::ArcLengthDerivatives(*a, t, 0, da));
    ASSERT_TRUE(continuity::ArcLengthDerivatives(*blend, blend->Domain()[0], 1, db));
    EXPECT_LT((da[0] - db[0]).Length(), 1e-9);
    EXPECT_LT((da[1] - db[1]).Length(), 1e-7);
    EXPECT_EQ(Meets(*blend, End::end, *b, End::start, 1), "");
}

TEST(CurveBlendSession, TheReferenceButtonPicksAnEndAgain) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("curve_blend_latch.kam"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(Widget(s.Read("pressed.json"), "StartReferenceSelection1").value("checked", -1), 1);
    const KAM_TestDump released = s.Read("released.json");
    EXPECT_EQ(Widget(released, "StartReferenceSelection1").value("checked", -1), 0);
    // A point at end 2: its factor and continuity are off.
    EXPECT_FALSE(Enabled(released, "CB_ScaleFactorEdge1"));
    EXPECT_TRUE(Enabled(released, "CB_ScaleFactorEdge0"));
    const KAM_TestDump geometry = s.Read("geometry.json");
    const auto a = CurveOf(geometry, "a"), blend = CurveOf(geometry, "new1");
    ASSERT_TRUE(a && blend);
    EXPECT_EQ(blend->Degree(), 2);  // 1 + 0 + 1
    EXPECT_LT(blend->PointAt(blend->Domain()[1]).DistanceTo(ON_3dPoint(0, 4, 1)), 1e-12);
    double t = 0;
    ASSERT_TRUE(a->GetClosestPoint(blend->PointAt(blend->Domain()[0]), &t));
    ON_3dVector da[5], db[5];
    ASSERT_TRUE(continuity::ArcLengthDerivatives(*a, t, 0, da));
    ASSERT_TRUE(continuity::ArcLengthDerivatives(*blend, blend->Domain()[0], 1, db));
    EXPECT_LT((da[0] - db[0]).Length(), 1e-9);
    EXPECT_LT((da[1] - db[1]).Length(), 1e-7);
}

// An outside Move of b during the run: the external update keeps the end at b's start, and the
// committed blend meets the moved b there.
TEST(CurveBlendSession, AnOutsideMoveIsFollowed) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("curve_blend_external.kam"), kamhost::kExitOk) << s.Window();
    const KAM_TestDump geometry = s.Read("geometry.json");
    const auto b = CurveOf(geometry, "b"), blend = CurveOf(geometry, "new1");
    ASSERT_TRUE(b && blend);
    EXPECT_LT(b->PointAt(b->Domain()[0]).DistanceTo(ON_3dPoint(2, 1, 0.5)), 1e-12) << "b moved by (0, 2, 0)";
    EXPECT_EQ(Meets(*blend, End::end, *b, End::start, 1), "");
}

// An outside Delete of b during the run: end 2 is empty, Ok and Apply go off, and Cancel changes
// nothing the Delete did not.
TEST(CurveBlendSession, AnOutsideDeleteLeavesNothingToCommit) {
    KAM_TestFolder folder;
    CurveBlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("curve_blend_delete.kam"), kamhost::kExitOk) << s.Window();
    const KAM_TestDump state = s.Read("state.json");
    EXPECT_FALSE(Enabled(state, "Ok"));
    EXPECT_FALSE(Enabled(state, "Apply"));
    const KAM_TestDump deleted = s.Read("deleted.json"), cancelled = s.Read("cancelled.json");
    ASSERT_FALSE(cancelled.is_discarded());
    EXPECT_EQ(deleted["objects"].size(), 3u);
    EXPECT_EQ(Objects(deleted), Objects(cancelled));
    EXPECT_EQ(cancelled["undo_record"], "Delete");
}

}  // namespace
