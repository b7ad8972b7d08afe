// The Surface on Mesh command in the host with the main plug-in, on a triangulated saddle
// z = 0.1 (x^2 - y^2): the region grown from a picked point is the test's own region of the face under
// it, the extrapolated surface OK adds lies within the fit's 0.1 of every vertex of that region
// (distances by brute force over the surface read back from `@dump geometry`) and near the region
// only; undo takes it away, a saved and reopened document keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <fstream>
#include <memory>
#include <map>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/scene_reader.h"
#include "platform/rhino/host/session.h"
#include "tests/commands/selection/mesh_fixtures.h"
#include "tests/commands/selection/surface_fit_measure.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/scene_nurbs.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace region_fixtures;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/selection/scripts";
constexpr double kDegree = kPi / 180.0;
constexpr double kFitTolerance = 0.1 + 1e-9;

kamhost::Scene ReadSceneFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    kamhost::Scene scene;
    std::string error;
    EXPECT_TRUE(kamhost::ReadScene(text.str(), path, scene, error)) << error;
    return scene;
}

const ON_Surface* SurfaceOf(const kamhost::Scene& scene) {
    if (scene.objects.size() != 1) return nullptr;
    return dynamic_cast<const ON_Surface*>(scene.objects[0].geometry.get());
}

int FaceNear(const ON_Mesh& m, double x, double y) {
    int best = -1;
    double d = 1e300;
    for (int f = 0; f < m.FaceCount(); ++f) {
        double cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k) {
            cx += Corner(m, f, k).x / 3;
            cy += Corner(m, f, k).y / 3;
        }
        const double e = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (e < d) {
            d = e;
            best = f;
        }
    }
    return best;
}

// The widget of that text or key in a dialog dump.
const KAM_TestDump* Find(const KAM_TestDump& w, const std::string& text) {
    if (w.value("text", std::string()) == text || w.value("key", std::string()) == text) return &w;
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const KAM_TestDump* f = Find(c, text)) return f;
    return nullptr;
}

TEST(SurfaceOnMeshSession, OkAddsAnExtrapolatedSurfaceWithinTheToleranceOfTheGrownRegion) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.gl = false;
    options.strict = true;
    options.plugins = {KAM_PLYRA_PLUGIN};
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    ASSERT_EQ(session.RunScriptFile(kScripts + "/surface_on_mesh.kam"), kamhost::kExitOk) << session.CommandWindow();

    // The test's region: faces reached from the one under the picked point within 12 degrees.
    const kamhost::Scene input = ReadSceneFile(kScripts + "/saddle_mesh.json");
    const auto* mesh = dynamic_cast<const ON_Mesh*>(input.objects.at(0).geometry.get());
    ASSERT_NE(mesh, nullptr);
    const std::set<int> region = ReferenceRegion(*mesh, FaceNear(*mesh, 0.6, 0.3), 8 * kDegree);
    ASSERT_GT(region.size(), 20u);
    ASSERT_LT(region.size(), static_cast<size_t>(mesh->FaceCount()) / 2);  // a part, not the whole
    std::set<int> vertices;
    ON_BoundingBox box;
    for (int f : region)
        for (int k = 0; k < 3; ++k) {
            vertices.insert(mesh->m_F[f].vi[k]);
            box.Set(ON_3dPoint(mesh->m_V[mesh->m_F[f].vi[k]]), true);
        }

    const kamhost::Scene fitted = ReadSceneFile(options.run_dir + "/surface.json");
    const ON_Surface* srf = SurfaceOf(fitted);
    ASSERT_NE(srf, nullptr);
    double worst = 0.0;
    for (int v : vertices)
        worst = std::max(worst, fit_measure::DistanceToSurface(*srf, ON_3dPoint(mesh->m_V[v])).distance);
    EXPECT_LE(worst, kFitTolerance);
    // Fitted to the region alone: extrapolated to the region's box, the surface stays near it (a fit
    // of the whole mesh would reach the corners at +-2).
    constexpr double kMargin = 0.5;
    const ON_Interval ds = srf->Domain(0), dt = srf->Domain(1);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            const ON_3dPoint p = srf->PointAt(ds.ParameterAt(i / 20.0), dt.ParameterAt(j / 20.0));
            EXPECT_TRUE(p.x > box.m_min.x - kMargin && p.x < box.m_max.x + kMargin && p.y > box.m_min.y - kMargin &&
                        p.y < box.m_max.y + kMargin)
                << p.x << " " << p.y;
        }

    // The reopened document holds the mesh and a surface object with the same box as before the save.
    auto surfaceBox = [&](const char* name) {
        std::ifstream in(fs::path(options.run_dir) / name);
        const KAM_TestDump doc = KAM_TestDump::Parse(in);
        KAM_TestDump box = KAM_TestDump::Array();
        int surfaces = 0;
        if (!doc.is_discarded())
            for (const KAM_TestDump& o : doc["objects"])
                if (o.value("class", std::string()) == "CRhinoSurfaceObject") {
                    ++surfaces;
                    box = o["box"];
                }
        EXPECT_EQ(surfaces, 1) << name;
        return box;
    };
    const KAM_TestDump before = surfaceBox("saved_doc.json"), after = surfaceBox("reopened_doc.json");
    ASSERT_EQ(before.size(), 2u);  // min and max corners
    EXPECT_EQ(before, after);

    // With a mesh picked the dialog offered OK.
    std::ifstream in(fs::path(options.run_dir) / "dialog.json");
    const KAM_TestDump dialog = KAM_TestDump::Parse(in);
    ASSERT_FALSE(dialog.is_discarded());
    const KAM_TestDump* ok = Find(dialog, "Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE((*ok)["enabled"].get<bool>());

    // The wait cursor while the region grows (the point pick) and while the fit runs (OK), the arrow
    // back before the next line.
    ASSERT_EQ(session.Finish(), kamhost::kExitOk) << session.CommandWindow();
    std::ifstream transcript(fs::path(options.run_dir) / "transcript.jsonl", std::ios::binary);
    std::map<std::string, std::vector<std::string>> cursors;
    std::string line, current;
    while (std::getline(transcript, line)) {
        const KAM_TestDump j = KAM_TestDump::Parse(line);
        if (!j.is_object()) continue;
        const std::string kind = j.value("kind", "");
        if (kind == "line" || kind == "answer") current = j.value("text", "");
        if (kind == "cursor") cursors[current].push_back(j.value("cursor", "?"));
    }
    const std::vector<std::string> waitThenArrow{"wait", "arrow"};
    EXPECT_EQ(cursors["@pick saddle at 0.6,0.3,0.027"], waitThenArrow);
    EXPECT_EQ(cursors["@dlg \"Surface on Mesh\" click \"Ok\""], waitThenArrow);
}

// The distance of p to the triangle a, b, c: the foot inside, else the nearest point of a side.
double PointTriangleDistance(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    auto segment = [&p](const ON_3dPoint& u, const ON_3dPoint& v) {
        const ON_3dVector d = v - u;
        const double l2 = d * d;
        const double t = l2 > 0 ? std::clamp(((p - u) * d) / l2, 0.0, 1.0) : 0.0;
        return p.DistanceTo(u + d * t);
    };
    ON_3dVector n = ON_CrossProduct(b - a, c - a);
    if (n.Unitize()) {
        const double h = (p - a) * n;
        const ON_3dPoint q = p - n * h;
        const double wa = (ON_CrossProduct(b - q, c - q) * n), wb = (ON_CrossProduct(c - q, a - q) * n),
                     wc = (ON_CrossProduct(a - q, b - q) * n);
        if (wa >= 0 && wb >= 0 && wc >= 0) return std::fabs(h);
    }
    return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

// With "Deviation" on, Apply measures the fitted surface against the grown region: the run's instant
// analysis draws "Max " with the largest deviation of its samples, which no point of the surface
// exceeds (the test's own brute force over 41 x 41 surface points against every region triangle;
// OK commits the surface of that Apply).
// It is no deviation the fit promised: the label says what was reached.
TEST(SurfaceOnMeshSession, TheDeviationAnalysisShowsWhatTheFitReached) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.gl = false;
    options.draw_log = true;
    options.plugins = {KAM_PLYRA_PLUGIN};
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    ASSERT_EQ(session.RunScriptText(R"(@open saddle_mesh.json
TQSurfaceOnMesh
@pick saddle
@dlg "Surface on Mesh" set key:SubmeshCreation_AddAngleTol 8
@pick saddle at 0.6,0.3,0.027
@dlg "Surface on Mesh" check "Deviation" on
@dlg "Surface on Mesh" click "Apply"
@dump draw applied.json
@dlg "Surface on Mesh" check "Deviation" off
@dump draw off.json
@dlg "Surface on Mesh" check "Deviation" on
@dump draw on.json
@dlg "Surface on Mesh" click "Ok"
@dump draw closed.json
@dump geometry new1 surface.json
)",
                                    "t.kam", kScripts),
              kamhost::kExitOk)
        << session.CommandWindow();
    ASSERT_EQ(session.Finish(), kamhost::kExitOk) << session.CommandWindow();

    auto maxLabels = [&](const char* file) {
        std::ifstream in(fs::path(options.run_dir) / file);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<double> values;
        const std::string all = text.str();
        for (size_t at = all.find("Max "); at != std::string::npos; at = all.find("Max ", at + 4))
            values.push_back(std::atof(all.c_str() + at + 4));
        return values;
    };
    const std::vector<double> shown = maxLabels("applied.json");
    ASSERT_FALSE(shown.empty()) << "no deviation label after Apply";
    const double label = shown.back();

    const kamhost::Scene input = ReadSceneFile(kScripts + "/saddle_mesh.json");
    const auto* mesh = dynamic_cast<const ON_Mesh*>(input.objects.at(0).geometry.get());
    ASSERT_NE(mesh, nullptr);
    const std::set<int> region = ReferenceRegion(*mesh, FaceNear(*mesh, 0.6, 0.3), 8 * kDegree);
    const kamhost::Scene fitted = ReadSceneFile(options.run_dir + "/surface.json");
    const ON_Surface* srf = SurfaceOf(fitted);
    ASSERT_NE(srf, nullptr);
    double worst = 0.0;
    const ON_Interval ds = srf->Domain(0), dt = srf->Domain(1);
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const ON_3dPoint p = srf->PointAt(ds.ParameterAt(i / 40.0), dt.ParameterAt(j / 40.0));
            double nearest = 1e300;
            for (int f : region)
                nearest = std::min(nearest, PointTriangleDistance(p, ON_3dPoint(mesh->m_V[mesh->m_F[f].vi[0]]),
                                                                  ON_3dPoint(mesh->m_V[mesh->m_F[f].vi[1]]),
                                                                  ON_3dPoint(mesh->m_V[mesh->m_F[f].vi[2]])));
            worst = std::max(worst, nearest);
        }
    EXPECT_GT(label, 0.0);
    EXPECT_LE(label, worst + 1e-4) << "the label is a deviation of the surface from the region";
    EXPECT_GE(label, 0.25 * worst) << "the label is of the same surface";
    EXPECT_TRUE(maxLabels("off.json").empty()) << "switched off, nothing is drawn";
    EXPECT_EQ(maxLabels("on.json"), shown) << "switched on again, the same step measured again";
    EXPECT_TRUE(maxLabels("closed.json").empty()) << "the analysis leaves with the run";
}

// At its default settings on a paraboloid mesh, which a patch of degree 2 represents exactly, the
// surface misses the mesh by more than the half of the document's tolerance that is asked. The script
// checks the line OK prints; here every vertex is measured against the surface (seeded on a grid,
// refined by Gauss-Newton steps), the case must be a miss, and the printed distance must be the one
// measured.
TEST(SurfaceOnMeshSession, AFitOffTheMeshIsPrintedAtOk) {
    KAM_TestFolder folder;
    KAM_TestHostSession host(folder.Sub("run"), {KAM_PLYRA_PLUGIN});
    ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window();
    ASSERT_EQ(host.session->RunScriptFile(kScripts + "/surface_on_paraboloid.kam"), kamhost::kExitOk) << host.Window();
    const KAM_TestDump meshScene = host.Read("mesh.json"), surfaceScene = host.Read("surface.json");
    const KAM_TestDump* mesh = scene_nurbs::Object(meshScene, "paraboloid");
    const KAM_TestDump* surface = scene_nurbs::Object(surfaceScene, "new1");
    ASSERT_TRUE(mesh && surface) << host.Window();
    const scene_nurbs::Surface fitted(surface->contains("surfaces") ? (*surface)["surfaces"][0] : *surface);
    double worst = 0;
    for (const KAM_TestDump& v : (*mesh)["vertices"])
        worst = std::max(worst, scene_nurbs::DistanceToSurface(
                                    {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}, fitted, 16));
    EXPECT_GT(worst, 0.005) << "the case misses what was asked";
    EXPECT_NEAR(PrintedNumber(host.Window(), "Surface on Mesh: distance to the mesh "), worst, 0.1 * worst)
        << host.Window();
}

}  // namespace

namespace {

// Each keyed widget of a dialog dump.
std::map<std::string, KAM_TestDump> WidgetsByKey(const KAM_TestDump& dump) {
    std::map<std::string, KAM_TestDump> out;
    std::function<void(const KAM_TestDump&)> walk = [&](const KAM_TestDump& n) {
        if (n.contains("key") && n["key"].is_string()) out[n["key"]] = n;
        if (n.contains("children"))
            for (const KAM_TestDump& c : n["children"]) walk(c);
    };
    walk(dump);
    return out;
}

KAM_TestDump ReadJson(const std::string& path) {
    std::ifstream in(path);
    return KAM_TestDump::Parse(in);
}

struct Hair {
    ON_3dPoint from, to;
};

// The deviation graph's hairs in the Top view: the lines drawn by the analysis' conduit, in order.
std::vector<Hair> HairsOf(const KAM_TestDump& draw) {
    std::vector<Hair> out;
    if (!draw.contains("calls")) return out;
    for (const KAM_TestDump& c : draw["calls"]) {
        if (c.value("call", "") != "DrawLine" || c.value("view", "") != "Top" || c.value("stage", "") != "channel")
            continue;
        const KAM_TestDump& a = c["args"];
        out.push_back(
            {ON_3dPoint(a["from"][0], a["from"][1], a["from"][2]), ON_3dPoint(a["to"][0], a["to"][1], a["to"][2])});
    }
    return out;
}

std::vector<std::string> MaxLabelsOf(const KAM_TestDump& draw) {
    std::vector<std::string> out;
    if (!draw.contains("calls")) return out;
    for (const KAM_TestDump& c : draw["calls"])
        if (c.value("call", "") == "DrawDot") {
            const std::string text = c["args"].value("text", "");
            if (text.rfind("Max ", 0) == 0) out.push_back(text);
        }
    return out;
}

// The deviation's "Options" button, enabled only while the analysis is on, shows the option dialog
// "Surface Deviation Instant Analysis" (hidden until then). Its Show box is the main dialog's
// "Deviation" box (one key); a scaling factor set there reaches the analysis (every hair of the graph
// three times as long from the same foot, the measured maximum unchanged); unticking Show there
// clears the analysis, unticks "Deviation", disables "Options" and hides the option dialog; unticking
// "Deviation" in the main dialog hides it too.
TEST(SurfaceOnMeshSession, TheDeviationOptionsDialogSharesTheAnalysisKeys) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.gl = false;
    options.draw_log = true;
    options.plugins = {KAM_PLYRA_PLUGIN};
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    ASSERT_EQ(session.RunScriptText(R"(@open saddle_mesh.json
TQSurfaceOnMesh
@pick saddle
@dlg "Surface on Mesh" set key:SubmeshCreation_AddAngleTol 8
@pick saddle at 0.6,0.3,0.027
@dump dialog "Surface on Mesh" main_off.json
@dump dialog "Surface Deviation Instant Analysis" sub_start.json
@dlg "Surface on Mesh" check "Deviation" on
@dlg "Surface on Mesh" click "Apply"
@dump dialog "Surface on Mesh" main_on.json
@dlg "Surface on Mesh" click key:QuickSrfDeviationFromReferenceShowButton
@dump dialog "Surface Deviation Instant Analysis" sub_shown.json
@dump draw scale1.json
@dlg "Surface Deviation Instant Analysis" set key:DeviationScalingFactor 3
@dump draw scale3.json
@dlg "Surface Deviation Instant Analysis" check "Show" off
@dump dialog "Surface Deviation Instant Analysis" sub_hidden.json
@dump dialog "Surface on Mesh" main_after.json
@dump draw shown_off.json
@dlg "Surface on Mesh" check "Deviation" on
@dlg "Surface on Mesh" click key:QuickSrfDeviationFromReferenceShowButton
@dump dialog "Surface Deviation Instant Analysis" sub_again.json
@dlg "Surface on Mesh" check "Deviation" off
@dump dialog "Surface Deviation Instant Analysis" sub_main_off.json
@dlg "Surface on Mesh" click "Cancel"
)",
                                    "t.kam", kScripts),
              kamhost::kExitOk)
        << session.CommandWindow();
    ASSERT_EQ(session.Finish(), kamhost::kExitOk) << session.CommandWindow();
    const std::string dir = options.run_dir + "/";
    const char* const kButton = "QuickSrfDeviationFromReferenceShowButton";
    const char* const kDeviationActivityFlag = "DeviationActivityFlag";

    const auto mainOff = WidgetsByKey(ReadJson(dir + "main_off.json"));
    ASSERT_TRUE(mainOff.count(kButton));
    EXPECT_EQ(mainOff.at(kButton).value("text", ""), "Options");
    EXPECT_FALSE(mainOff.at(kButton).value("enabled", true)) << "no active analysis, no options";
    EXPECT_EQ(mainOff.at(kDeviationActivityFlag).value("checked", -1), 0);
    const KAM_TestDump subStart = ReadJson(dir + "sub_start.json");
    EXPECT_EQ(subStart.value("title", ""), "Surface Deviation Instant Analysis");
    EXPECT_FALSE(subStart.value("visible", true)) << "created hidden with the command's dialog";
    const auto subWidgets = WidgetsByKey(subStart);
    for (const char* key :
         {"DeviationActivityFlag", "DeviationScalingFactor", "DeviationNbOfPoints", "DeviationNbOfGraphs"})
        EXPECT_TRUE(subWidgets.count(key)) << key << ": the surface form, no key suffix";

    const auto mainOn = WidgetsByKey(ReadJson(dir + "main_on.json"));
    EXPECT_TRUE(mainOn.at(kButton).value("enabled", false));
    const KAM_TestDump shown = ReadJson(dir + "sub_shown.json");
    EXPECT_TRUE(shown.value("visible", false)) << "Options shows the option dialog";
    EXPECT_EQ(WidgetsByKey(shown).at(kDeviationActivityFlag).value("checked", -1), 1) << "one key with Deviation";

    const KAM_TestDump draw1 = ReadJson(dir + "scale1.json"), draw3 = ReadJson(dir + "scale3.json");
    const std::vector<Hair> h1 = HairsOf(draw1), h3 = HairsOf(draw3);
    ASSERT_FALSE(h1.empty());
    ASSERT_EQ(h1.size(), h3.size());
    int measured = 0;
    for (size_t i = 0; i < h1.size(); ++i) {
        EXPECT_LT(h1[i].from.DistanceTo(h3[i].from), 1e-7) << "hair " << i << " keeps its foot";
        const double l1 = h1[i].from.DistanceTo(h1[i].to), l3 = h3[i].from.DistanceTo(h3[i].to);
        if (l1 < 1e-6) continue;
        ++measured;
        EXPECT_NEAR(l3 / l1, 3.0, 1e-6) << "hair " << i;
    }
    EXPECT_GT(measured, 0);
    EXPECT_FALSE(MaxLabelsOf(draw1).empty());
    EXPECT_EQ(MaxLabelsOf(draw3), MaxLabelsOf(draw1)) << "the scale draws, it does not measure";

    const KAM_TestDump hidden = ReadJson(dir + "sub_hidden.json");
    EXPECT_FALSE(hidden.value("visible", true)) << "Show unticked hides the option dialog";
    const auto mainAfter = WidgetsByKey(ReadJson(dir + "main_after.json"));
    EXPECT_EQ(mainAfter.at(kDeviationActivityFlag).value("checked", -1), 0);
    EXPECT_FALSE(mainAfter.at(kButton).value("enabled", true));
    const KAM_TestDump off = ReadJson(dir + "shown_off.json");
    EXPECT_TRUE(HairsOf(off).empty());
    EXPECT_TRUE(MaxLabelsOf(off).empty());

    EXPECT_TRUE(ReadJson(dir + "sub_again.json").value("visible", false));
    EXPECT_FALSE(ReadJson(dir + "sub_main_off.json").value("visible", true)) << "Deviation unticked hides it";
}

}  // namespace
