// Surface Matching in the host with the main plug-in, on two bicubic patches 0.02 apart with a crease
// of 20 degrees. Results are read back from `@dump geometry` and their seam measured by the test's own
// check on the host stand-in's evaluation; the document after undo or cancel is compared with the
// scene value by value.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "tests/support/continuity_checker.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/matching/scripts";
const std::string kSettings = "/appdata/Norvel/PlyraPlugInForRhino/KAMSurfaceMatching.ini";
// The scene's absolute tolerance is 0.01: the working tolerance is 0.005, and a result is held to
// 1.5 times the alignment's own bounds at the test's stations.
constexpr double kWorking = 0.005;
const continuity::Tolerances kBounds{1.5 * kWorking, 1.5 * kWorking, 1.5 * 10 * kWorking};

json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

const json* Object(const json& scene, const std::string& id) {
    if (!scene.is_object() || !scene.contains("objects")) return nullptr;
    for (const json& o : scene["objects"])
        if (o["id"] == id) return &o["geometry"];
    return nullptr;
}

std::unique_ptr<ON_NurbsSurface> SurfaceOf(const json& g) {
    const int du = g["degree"][0], dv = g["degree"][1];
    const int nu = static_cast<int>(g["points"].size()), nv = static_cast<int>(g["points"][0].size());
    const bool rational = g["points"][0][0].size() > 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, rational, du + 1, dv + 1, nu, nv);
    for (int d = 0; d < 2; ++d)
        for (size_t i = 0; i < g["knots"][d].size(); ++i) (void)s->SetKnot(d, static_cast<int>(i), g["knots"][d][i]);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const json& p = g["points"][i][j];
            const double w = rational ? p[3].get<double>() : 1.0;
            if (rational)
                (void)s->SetCV(i, j, ON_4dPoint(p[0].get<double>() * w, p[1].get<double>() * w, p[2].get<double>() * w, w));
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

const json* Widget(const json& w, const std::string& text) {
    if (w.value("text", std::string()) == text || w.value("key", std::string()) == text) return &w;
    if (w.contains("children"))
        for (const json& c : w["children"])
            if (const json* f = Widget(c, text)) return f;
    return nullptr;
}

bool Enabled(const json& dialog, const std::string& text) {
    const json* w = Widget(dialog, text);
    EXPECT_TRUE(w) << text;
    return w && (*w)["enabled"].get<bool>();
}

// The id of the dialog's button of that text (the continuity radios share their texts with the
// combo box's items, so scripts reach them by id).
int ButtonId(const json& w, const std::string& text) {
    if (w.value("class", std::string()) == "Button" && w.value("text", std::string()) == text) return w["id"];
    if (w.contains("children"))
        for (const json& c : w["children"])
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
    static json Read(const std::string& name) { return ReadJson(folder->Sub("run") + "/" + name); }
    static std::string Window() { return session->CommandWindow(); }
    static json Scene() { return ReadJson(kScripts + "/two_patches.json"); }
    static void WriteSettings(const std::string& text) {
        std::ofstream out(folder->Sub("run") + kSettings);
        out << text;
    }
    static std::string Settings() {
        std::ifstream in(folder->Sub("run") + kSettings);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every control point of the dumped object equals the scene's.
    static void ExpectAsScene(const json& dump, const std::string& id) {
        const json scene = Scene();
        const json* a = Object(dump, id);
        const json* b = Object(scene, id);
        ASSERT_TRUE(a && b) << id;
        EXPECT_EQ((*a)["points"], (*b)["points"]) << id;
        EXPECT_EQ((*a)["knots"], (*b)["knots"]) << id;
    }

    static inline KAM_TestFolder* folder = nullptr;
    static inline kamhost::Session* session = nullptr;
    static inline int started = -1;
};

TEST_F(SurfaceMatchingSession, EachContinuityCommitsOneMatchedSurfaceThatUndoRestores) {
    for (int c = 0; c < 4; ++c) {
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
        const json result = Read("result" + n + ".json");
        const json* matched = Object(result, "matching");
        const json* reference = Object(result, "reference");
        ASSERT_TRUE(matched && reference);
        const auto a = SurfaceOf(*matched), b = SurfaceOf(*reference);
        const continuity::SurfaceSeamReport r = Seam(*a, *b);
        ASSERT_TRUE(r.valid) << r.failure;
        EXPECT_EQ(continuity::Verdict(r, c, kBounds), "");
        std::printf("[session seam] %s: gap %.3g angle %.3g curvature %.3g g3 %.3g\n", kRadios[c], r.gap.value,
                    r.angle.value, r.curvature.value, r.g3.value);
        // Only the matched patch changed; undo brings the scene back, and the saved result reads back.
        ExpectAsScene(result, "reference");
        const json undone = Read("undone" + n + ".json");
        ExpectAsScene(undone, "matching");
        ExpectAsScene(undone, "reference");
        const json reopenedDump = Read("reopened" + n + ".json");
        const json* reopened = Object(reopenedDump, "matching");
        ASSERT_TRUE(reopened);
        EXPECT_EQ((*reopened)["points"], (*matched)["points"]);
        // The position-only continuity leaves nothing to keep at the edge.
        const json dialog = Read("dialog" + std::to_string(c) + ".json");
        EXPECT_EQ(Enabled(dialog, "Keep Position"), c >= 1);
    }
    // The run's settings were stored on OK.
    EXPECT_NE(Settings().find("SM_Continuity=3"), std::string::npos) << Settings();
}

TEST_F(SurfaceMatchingSession, CancelLeavesTheDocumentAsItWas) {
    ASSERT_EQ(Run(R"kam(@open two_patches.json
TQSurfaceMatching
@pick matching.edge 1
@dlg "Surface Matching" check "Flow (G³)" on
@dlg "Surface Matching" click "Cancel"
@expect undo no
@dump geometry matching reference cancelled.json
)kam"),
              kamhost::kExitOk)
        << Window();
    const json cancelled = Read("cancelled.json");
    ExpectAsScene(cancelled, "matching");
    ExpectAsScene(cancelled, "reference");
}

TEST_F(SurfaceMatchingSession, StoredContinuityFiveRunsAsFourAndGarbageKeepsTheDefaults) {
    struct Case {
        const char* name;
        const char* settings;
        int order;  // what the seam must meet (the check goes to flow)
    };
    const Case cases[] = {{"five", "[settings]\nSM_Continuity=5\n", 3},
                          {"garbage", "\x01\x02 not a settings file [[[\n=\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.settings);
        const std::string out = std::string("settings_") + c.name + ".json";
        ASSERT_EQ(Run("@open two_patches.json\nTQSurfaceMatching\n@pick matching.edge 1\n"
                      "@dlg \"Surface Matching\" click \"Ok\"\n@dump geometry matching reference " +
                      out + "\n"),
                  kamhost::kExitOk)
            << Window();
        const json result = Read(out);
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

TEST_F(SurfaceMatchingSession, AFreeCurveReferenceAsksOnlyForPosition) {
    WriteSettings("[settings]\nSM_Continuity=2\n");
    ASSERT_EQ(Run(R"kam(@open two_patches.json
TQSurfaceMatching
@pick matching.edge 1
@dlg "Surface Matching" click "Reference Edge(s)"
@pick rail
@enter
@dump dialog "Surface Matching" curve_dialog.json
@dlg "Surface Matching" click "Ok"
@dump geometry matching rail curve_result.json
)kam"),
              kamhost::kExitOk)
        << Window();
    const json dialog = Read("curve_dialog.json");
    for (const char* disabled : {"Keep Position", "Curvature (G²)"}) EXPECT_FALSE(Enabled(dialog, disabled)) << disabled;
    const json result = Read("curve_result.json");
    ASSERT_TRUE(Object(result, "matching"));
    const auto a = SurfaceOf(*Object(result, "matching"));
    // The rail, sampled densely by its own control polygon's cubic, against the matched edge: every
    // edge station lies on the rail within the bound.
    const json& rail = *Object(result, "rail");
    auto curve = std::make_unique<ON_NurbsCurve>(3, false, 4, static_cast<int>(rail["points"].size()));
    for (size_t i = 0; i < rail["knots"].size(); ++i) (void)curve->SetKnot(static_cast<int>(i), rail["knots"][i]);
    for (size_t i = 0; i < rail["points"].size(); ++i)
        (void)curve->SetCV(static_cast<int>(i), ON_3dPoint(rail["points"][i][0], rail["points"][i][1], rail["points"][i][2]));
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

}  // namespace
