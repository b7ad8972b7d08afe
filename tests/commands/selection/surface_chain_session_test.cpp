// The Surface Chain Selection command in the host with the main plug-in, on a 3 x 2 grid of flat 2 x 2
// patches (every shared side tangent), a patch creased 30 degrees off the grid's east side and one far
// away: the chain of the picked corner patch is the test's own answer (the patches reached through
// shared sides whose normals turn by at most the tangency angle), its highlight is found at the
// patches' pixels, the dialog's buttons follow the states, and only a run ended with OK stores its
// criteria.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/selection/scripts";

// The widget of that text or key in a dialog dump.
const KAM_TestDump* Find(const KAM_TestDump& w, const std::string& text) {
    if (w.value("text", std::string()) == text || w.value("key", std::string()) == text) return &w;
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const KAM_TestDump* f = Find(c, text)) return f;
    return nullptr;
}
bool Enabled(const KAM_TestDump& dialog, const std::string& text) {
    const KAM_TestDump* w = Find(dialog, text);
    return w && w->value("enabled", false);
}
bool Checked(const KAM_TestDump& dialog, const std::string& text) {
    const KAM_TestDump* w = Find(dialog, text);
    if (!w || !w->contains("checked")) return false;
    const KAM_TestDump& c = (*w)["checked"];
    return c.is_boolean() ? c.get<bool>() : c.get<int>() != 0;
}

struct Patch {
    std::string id;
    std::array<std::array<double, 3>, 4> corners;  // p00, p10, p01, p11
};

// The scene's patches as the file holds them.
std::vector<Patch> Patches() {
    std::ifstream in(kScripts + "/chain_grid.json");
    const KAM_TestDump scene = KAM_TestDump::Parse(in);
    std::vector<Patch> out;
    for (const KAM_TestDump& o : scene["objects"]) {
        const KAM_TestDump& p = o["geometry"]["points"];
        Patch patch{o["id"].get<std::string>(), {}};
        const KAM_TestDump* at[4] = {&p[0][0], &p[1][0], &p[0][1], &p[1][1]};
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 3; ++c) patch.corners[size_t(k)][size_t(c)] = (*at[k])[size_t(c)].get<double>();
        out.push_back(patch);
    }
    return out;
}

using Point = std::array<double, 3>;
Point Sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point Cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point Unit(const Point& a) {
    const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return {a[0] / l, a[1] / l, a[2] / l};
}

// The chain by the test's own measure: planar patches are neighbours when they share a side (two
// corners in common); a side passes when their normals differ by at most the angle (any angle
// without tangency). Breadth first from the seed.
std::set<std::string> ExpectedChain(const std::vector<Patch>& patches, const std::string& seed, double maxAngle) {
    auto normal = [](const Patch& p) {
        return Unit(Cross(Sub(p.corners[1], p.corners[0]), Sub(p.corners[2], p.corners[0])));
    };
    auto shared = [](const Patch& a, const Patch& b) {
        int n = 0;
        for (const Point& p : a.corners)
            for (const Point& q : b.corners)
                n += std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1e-9 ? 1 : 0;
        return n >= 2;
    };
    std::set<std::string> chain{seed};
    std::vector<const Patch*> todo;
    for (const Patch& p : patches)
        if (p.id == seed) todo.push_back(&p);
    while (!todo.empty()) {
        const Patch* a = todo.back();
        todo.pop_back();
        for (const Patch& b : patches) {
            if (chain.count(b.id) || !shared(*a, b)) continue;
            const Point na = normal(*a), nb = normal(b);
            const double d = std::fabs(na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2]);
            if (std::acos(std::min(1.0, d)) > maxAngle + 1e-12) continue;
            chain.insert(b.id);
            todo.push_back(&b);
        }
    }
    return chain;
}

std::set<std::string> Selected(const KAM_TestDump& doc) {
    std::set<std::string> out;
    for (const KAM_TestDump& o : doc["objects"])
        if (o.contains("selected") && o["selected"].get<int>() != 0) out.insert(o["name"].get<std::string>());
    return out;
}

TEST(SurfaceChainSession, TangencyChainIsSelectedHighlightedAndItsCriteriaKept) {
    const std::vector<Patch> patches = Patches();
    const std::set<std::string> tangent = ExpectedChain(patches, "p00", 10 * M_PI / 180);
    const std::set<std::string> positional = ExpectedChain(patches, "p00", M_PI);
    ASSERT_EQ(tangent.size(), 6u);
    ASSERT_EQ(positional.size(), 7u);

    KAM_TestFolder folder;
    KAM_TestHostSession s(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run(R"(@open chain_grid.json
@zoom Top extents
TQSurfaceChainSelection
@dump dialog "Surface Chain Selection" start.json
@pick p00
@dump dialog "Surface Chain Selection" picked.json
@dlg "Surface Chain Selection" check "Tangency" on
@dlg "Surface Chain Selection" set key:TSS_InputTangency 10
@dlg "Surface Chain Selection" click "Apply"
@dump dialog "Surface Chain Selection" applied.json
@snapshot Top chain.png
@dump doc before_ok.json
@dlg "Surface Chain Selection" click "Ok"
@dump doc ok.json
)",
                    kScripts),
              kamhost::kExitOk)
        << s.Window();
    const KAM_TestDump start = s.Read("start.json"), picked = s.Read("picked.json"), applied = s.Read("applied.json");
    EXPECT_FALSE(Enabled(start, "Ok"));
    EXPECT_FALSE(Enabled(start, "Apply"));
    EXPECT_TRUE(Enabled(start, "Cancel"));
    EXPECT_FALSE(Enabled(picked, "Ok"));
    EXPECT_TRUE(Enabled(picked, "Apply"));
    EXPECT_TRUE(Enabled(applied, "Ok"));
    EXPECT_FALSE(Enabled(applied, "Apply"));
    EXPECT_EQ(Find(start, "Undo"), nullptr) << "no undo for a selection";
    EXPECT_FALSE(Enabled(start, "TSS_CheckPosition")) << "position is always tested";
    EXPECT_TRUE(Enabled(applied, "TSS_InputTangency"));

    EXPECT_TRUE(Selected(s.Read("before_ok.json")).empty()) << "nothing is selected before OK";
    EXPECT_EQ(Selected(s.Read("ok.json")), tangent);

    // The highlight at the patches' pixels: a chain member's outline in the result colour (blue, width
    // 2) along its east side and its face shaded with the white-specular highlight material straight
    // on (white); the others keep the document's grey shading and black wires.
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load((s.run + "/chain.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    auto at = [&](int x, int y) {
        const unsigned char* c = pixels + (size_t(y) * size_t(w) + size_t(x)) * 3;
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    // Zoom extents of the visible boxes: x 0..22, y 0..4, filling 90 % across the limiting side.
    const double scale = 0.9 * std::min(w / 22.0, h / 4.0), cx = 11.0, cy = 2.0;
    auto pixel = [&](double x, double y) {
        return std::array<int, 2>{int(std::lround(w / 2.0 + (x - cx) * scale)),
                                  int(std::lround(h / 2.0 - (y - cy) * scale))};
    };
    for (const Patch& p : patches) {
        double x = 0, y = 0, east = -1e9;
        for (const Point& c : p.corners) {
            x += c[0] / 4;
            y += c[1] / 4;
            east = std::max(east, c[0]);
        }
        const auto [px, py] = pixel(x, y);
        ASSERT_TRUE(px >= 1 && px < w - 1 && py >= 0 && py < h) << p.id;
        const std::array<int, 3> centre = at(px, py);
        const bool white = centre[0] > 240 && centre[1] > 240 && centre[2] > 240;
        const auto [ex, ey] = pixel(east, y);
        bool blueSide = false;
        for (int d = -1; d <= 1; ++d) {
            const std::array<int, 3> c = at(ex + d, ey);
            blueSide = blueSide || (c[2] > 200 && c[0] < 60 && c[1] < 60);
        }
        const bool member = tangent.count(p.id) == 1;
        EXPECT_EQ(white, member) << p.id << " centre " << centre[0] << " " << centre[1] << " " << centre[2];
        EXPECT_EQ(blueSide, member) << p.id << " east side at " << ex << "," << ey;
    }
    stbi_image_free(pixels);

    // The next run shows the stored criteria; a run ended with Cancel stores nothing.
    ASSERT_EQ(s.Run(R"(TQSurfaceChainSelection
@dump dialog "Surface Chain Selection" second.json
@dlg "Surface Chain Selection" check "Tangency" off
@dlg "Surface Chain Selection" click "Cancel"
TQSurfaceChainSelection
@dump dialog "Surface Chain Selection" third.json
@pick p00
@dlg "Surface Chain Selection" check "Tangency" off
@dlg "Surface Chain Selection" click "Apply"
@dlg "Surface Chain Selection" click "Ok"
@dump doc positional.json
)",
                    kScripts),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(Checked(s.Read("second.json"), "Tangency"));
    EXPECT_TRUE(Checked(s.Read("third.json"), "Tangency")) << "Cancel kept nothing";
    std::set<std::string> all = positional;
    EXPECT_EQ(Selected(s.Read("positional.json")), all) << "the earlier selection stays, the crease joins";
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// An open document going while the dialog is open ends the run; nothing is left that reads freed objects.
TEST(SurfaceChainSession, OpeningADocumentDuringARunEndsIt) {
    KAM_TestFolder folder;
    KAM_TestHostSession s(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run(R"(@open chain_grid.json
TQSurfaceChainSelection
@pick p00
@dlg "Surface Chain Selection" click "Apply"
@open chain_grid.json
@expect objects 8
TQSurfaceChainSelection
@pick p10
@dlg "Surface Chain Selection" click "Apply"
@dlg "Surface Chain Selection" click "Ok"
@expect selected p00
)",
                    kScripts),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The transcript's cursor records, each script line that ran marked as "| LINE".
std::vector<std::string> CursorTrail(const std::string& run) {
    std::ifstream in(run + "/transcript.jsonl", std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        const KAM_TestDump j = KAM_TestDump::Parse(line);
        if (!j.is_object()) continue;
        const std::string kind = j.value("kind", "");
        if (kind == "cursor") out.push_back(j.value("cursor", "?"));
        if (kind == "line" || kind == "answer") out.push_back("| " + j.value("text", ""));
    }
    return out;
}

// The wait cursor while the candidates are collected (start), while the chain grows (Apply) and
// while it is selected (OK), the arrow back before the next line each time. The Escape key held
// down through Apply changes nothing: the growth runs to its end, nothing is selected before OK,
// and Cancel leaves the document as it was.
TEST(SurfaceChainSession, WaitCursorForEachLongStepAndEscapeDuringTheGrowth) {
    KAM_TestFolder folder;
    KAM_TestHostSession s(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run(R"(@open chain_grid.json
@dump doc before.json
TQSurfaceChainSelection
@pick p00
@key down escape
@dlg "Surface Chain Selection" click "Apply"
@key up escape
@dump doc applied.json
@dlg "Surface Chain Selection" click "Cancel"
@dump doc cancelled.json
TQSurfaceChainSelection
@pick p00
@dlg "Surface Chain Selection" click "Apply"
@dlg "Surface Chain Selection" click "Ok"
)",
                    kScripts),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
    EXPECT_TRUE(Selected(s.Read("applied.json")).empty());
    EXPECT_EQ(s.Read("cancelled.json")["objects"], s.Read("before.json")["objects"]);

    const std::vector<std::string> trail = CursorTrail(s.run);
    std::string dump;
    for (const std::string& t : trail) dump += t + "\n";
    // The cursors set while each line ran.
    std::map<std::string, std::vector<std::vector<std::string>>> byLine;
    std::vector<std::string>* current = nullptr;
    for (const std::string& t : trail) {
        if (t.rfind("| ", 0) == 0) {
            byLine[t.substr(2)].emplace_back();
            current = &byLine[t.substr(2)].back();
        } else if (current) {
            current->push_back(t);
        }
    }
    const std::vector<std::string> waitThenArrow{"wait", "arrow"};
    ASSERT_EQ(byLine["TQSurfaceChainSelection"].size(), 2u) << dump;
    for (const auto& run : byLine["TQSurfaceChainSelection"]) EXPECT_EQ(run, waitThenArrow) << dump;
    ASSERT_EQ(byLine["@dlg \"Surface Chain Selection\" click \"Apply\""].size(), 2u) << dump;
    for (const auto& run : byLine["@dlg \"Surface Chain Selection\" click \"Apply\""])
        EXPECT_EQ(run, waitThenArrow) << dump;
    ASSERT_EQ(byLine["@dlg \"Surface Chain Selection\" click \"Ok\""].size(), 1u) << dump;
    EXPECT_EQ(byLine["@dlg \"Surface Chain Selection\" click \"Ok\""][0], waitThenArrow) << dump;
}

}  // namespace
