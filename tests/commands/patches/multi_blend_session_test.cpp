// Multi Blend in the host with the main plug-in, on a wavy bicubic with a regular five-sided hole
// (scripts/pentagon_hole.json, made by scripts/make_scene.py). The hole is filled at curvature
// continuity, its star point is dragged in the Top view, and the committed patches are measured by
// `@expect continuity` against the hidden copy of the face whose hole sides are split at their
// middles (where the star's patches meet the sides) and against each other. Which patch edge meets
// which is found here from the dumped geometry by the test's own evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/patches/scripts";
constexpr double kPi = 3.141592653589793;

struct V3 {
    double x, y, z;
};
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Norm(const V3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

struct H4 {
    double x, y, z, w;
};

// De Boor on the scene's knots (which lack the two outer ones).
H4 DeBoor(int p, const std::vector<double>& sceneKnots, const std::vector<H4>& points, double t) {
    std::vector<double> k;
    k.push_back(sceneKnots.front());
    k.insert(k.end(), sceneKnots.begin(), sceneKnots.end());
    k.push_back(sceneKnots.back());
    const int n = static_cast<int>(points.size());
    int span = p;
    while (span < n - 1 && t >= k[span + 1]) ++span;
    std::vector<H4> d(points.begin() + (span - p), points.begin() + (span + 1));
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = span - p + j;
            const double a = (t - k[i]) / (k[i + p + 1 - r] - k[i]);
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
                    (1 - a) * d[j - 1].z + a * d[j].z, (1 - a) * d[j - 1].w + a * d[j].w};
        }
    return d[p];
}

H4 Homogeneous(const KAM_TestDump& p) {
    const double w = p.size() > 3 ? p[3].get<double>() : 1.0;
    return {p[0].get<double>() * w, p[1].get<double>() * w, p[2].get<double>() * w, w};
}

struct Surface {
    int du = 0, dv = 0;
    std::vector<double> ku, kv;
    std::vector<std::vector<H4>> rows;
    explicit Surface(const KAM_TestDump& g) {
        du = g["degree"][0];
        dv = g["degree"][1];
        for (const KAM_TestDump& k : g["knots"][0]) ku.push_back(k);
        for (const KAM_TestDump& k : g["knots"][1]) kv.push_back(k);
        for (const KAM_TestDump& row : g["points"]) {
            rows.emplace_back();
            for (const KAM_TestDump& p : row) rows.back().push_back(Homogeneous(p));
        }
    }
    V3 At(double fu, double fv) const {
        const double u = ku.front() + (ku.back() - ku.front()) * fu, v = kv.front() + (kv.back() - kv.front()) * fv;
        std::vector<H4> column;
        for (const auto& row : rows) column.push_back(DeBoor(dv, kv, row, v));
        const H4 h = DeBoor(du, ku, column, u);
        return {h.x / h.w, h.y / h.w, h.z / h.w};
    }
    // The middle of brep edge e of the surface's brep form: 0 south, 1 east, 2 north, 3 west.
    V3 EdgeMiddle(int e) const {
        static const double at[4][2] = {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
        return At(at[e][0], at[e][1]);
    }
};

struct Curve {
    int degree = 0;
    std::vector<double> knots;
    std::vector<H4> points;
    explicit Curve(const KAM_TestDump& g) {
        degree = g["degree"];
        for (const KAM_TestDump& k : g["knots"]) knots.push_back(k);
        for (const KAM_TestDump& p : g["points"]) points.push_back(Homogeneous(p));
    }
    V3 Middle() const {
        const H4 h = DeBoor(degree, knots, points, 0.5 * (knots.front() + knots.back()));
        return {h.x / h.w, h.y / h.w, h.z / h.w};
    }
};

const KAM_TestDump* Button(const KAM_TestDump& w, const std::string& text) {
    if (w.value("class", std::string()) == "Button" && w.value("text", std::string()) == text) return &w;
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const KAM_TestDump* f = Button(c, text)) return f;
    return nullptr;
}

class MultiBlendSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}};
};

const char* const kPickHole =
    "@pick holed.edge 4\n@pick holed.edge 5\n@pick holed.edge 6\n@pick holed.edge 7\n@pick holed.edge 8\n@enter\n";

// The patch edges that meet the rim's half sides and those that meet each other, from the middles of
// the dumped geometry: (patch, edge, other patch or -1 for the rim, other edge).
struct Meeting {
    int a, e, b, f;
};
std::vector<Meeting> Meetings(const KAM_TestDump& result, std::vector<Surface>& patches) {
    std::vector<Meeting> out;
    for (int k = 1; k <= 5; ++k) {
        const KAM_TestDump* g = result.ObjectGeometry("new" + std::to_string(k));
        if (!g) return out;
        patches.emplace_back(*g);
    }
    const KAM_TestDump* rim = result.ObjectGeometry("rim");
    if (!rim) return out;
    std::vector<V3> rimMiddles;
    for (const KAM_TestDump& e : (*rim)["edges"])
        rimMiddles.push_back(Curve((*rim)["curves3d"][e["curve"].get<int>()]).Middle());
    for (int a = 0; a < 5; ++a)
        for (int e = 0; e < 4; ++e) {
            const V3 m = patches[a].EdgeMiddle(e);
            for (int r = 4; r < static_cast<int>(rimMiddles.size()); ++r)
                if (Norm(m - rimMiddles[r]) < 1e-3) out.push_back({a, e, -1, r});
            for (int b = a + 1; b < 5; ++b)
                for (int f = 0; f < 4; ++f)
                    if (Norm(m - patches[b].EdgeMiddle(f)) < 1e-6) out.push_back({a, e, b, f});
        }
    return out;
}

std::string Check(const Meeting& m, const char* limits) {
    std::ostringstream line;
    line << "@expect continuity new" << m.a + 1 << ".edge " << m.e << " ";
    if (m.b < 0)
        line << "rim.edge " << m.f;
    else
        line << "new" << m.b + 1 << ".edge " << m.f;
    line << limits << "\n";
    return line.str();
}

// Curvature continuity at the hole's edges: the star's patches meet the half sides in position,
// normal and normal curvature.
TEST_F(MultiBlendSession, CurvatureContinuousEdgesMeetTheSurfaceInPositionNormalAndCurvature) {
    ASSERT_EQ(Run(std::string("@open pentagon_hole.json\nTQMultiBlend\n"
                              "@dlg \"Multi Blend\" check \"Curvature (G\xC2\xB2)\" on\n") +
                  kPickHole +
                  "@dlg \"Multi Blend\" click \"Apply\"\n@dlg \"Multi Blend\" click \"Ok\"\n"
                  "@expect undo \"KAMMultiBlend\"\n"
                  "@dump geometry new1 new2 new3 new4 new5 rim result.json\n"),
              kamhost::kExitOk)
        << Window();
    std::vector<Surface> patches;
    const std::vector<Meeting> meetings = Meetings(Read("result.json"), patches);
    ASSERT_EQ(patches.size(), 5u) << Window();
    int boundary = 0, seams = 0;
    for (const Meeting& m : meetings) (m.b < 0 ? boundary : seams) += 1;
    // Each patch meets two half sides of the hole and its two neighbours.
    EXPECT_EQ(boundary, 10);
    EXPECT_EQ(seams, 5);
    // The host's checker is slow (about 2 s a seam under the sanitizers): one half side of the first
    // patch stands for the others here (the fillings' table measures every edge in-process, and the
    // star-drag run checks a seam), at the 2 % the patch routines now hold to.
    std::string checks;
    for (const Meeting& m : meetings)
        if (m.a == 0 && m.b < 0) {
            checks = Check(m, " G2 gap 0.001 angle 0.008727 curv 0.02");
            break;
        }
    ASSERT_EQ(Run(checks), kamhost::kExitOk) << checks << Window();
    EXPECT_EQ(Window().find("was asked"), std::string::npos) << "no side named as missed";
}

// The same hole at tangency in a document of absolute tolerance 1e-5: OK commits the star and names
// every side of the hole as meeting G0 only (the script's own expectations), and the host's checker
// agrees on a half side: in position within 5e-6, its normals not.
TEST_F(MultiBlendSession, SidesMissedAtTheDocumentsToleranceAreNamed) {
    std::ifstream in(kScripts + "/multi_blend_misses.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(Run(text + "@dump geometry new1 new2 new3 new4 new5 rim result.json\n"), kamhost::kExitOk) << Window();
    std::vector<Surface> patches;
    const std::vector<Meeting> meetings = Meetings(Read("result.json"), patches);
    ASSERT_EQ(patches.size(), 5u) << Window();
    const Meeting* half = nullptr;
    for (const Meeting& m : meetings)
        if (m.b < 0) {
            half = &m;
            break;
        }
    ASSERT_TRUE(half);
    EXPECT_EQ(Run(Check(*half, " G0")), kamhost::kExitOk) << Window();
    const std::size_t before = Window().size();
    EXPECT_EQ(Run(Check(*half, " G1")), kamhost::kExitFault) << Window();
    EXPECT_NE(Window().find("found angle", before), std::string::npos) << Window().substr(before);
}

// A three-sided hole of the same face at curvature continuity: its single patch misses the cross
// curvature by more than 2 %, so the hole is reported unfilled and nothing is built.
TEST_F(MultiBlendSession, AHoleMissedAtCurvatureIsReportedUnfilled) {
    ASSERT_EQ(Run("@open triangle_hole.json\nTQMultiBlend\n"
                  "@dlg \"Multi Blend\" check \"Curvature (G\xC2\xB2)\" on\n"
                  "@pick holed.edge 4\n@pick holed.edge 5\n@pick holed.edge 6\n@enter\n"
                  "@dlg \"Multi Blend\" click \"Apply\"\n@dlg \"Multi Blend\" click \"Cancel\"\n"
                  "@expect objects 1\n"),
              kamhost::kExitOk)
        << Window();
    EXPECT_NE(Window().find("Hole 1 could not be filled."), std::string::npos) << Window();
}

// The star point's menu makes it free and the drag moves it: the step comes at the release, OK
// commits one undo record, undo and redo take and bring back all five patches, and a second run
// starts from the kept edge continuity. The star lies over the hole's middle, (5, 5) in plan, which
// the Top view shows at (500, 200): 20 pixels a unit about the origin at the picture's middle.
TEST_F(MultiBlendSession, DraggedStarIsCommittedOnceUndoneRedoneAndTheSettingsKept) {
    ASSERT_EQ(Run(std::string("@open pentagon_hole.json\nTQMultiBlend\n"
                              "@dlg \"Multi Blend\" check \"Curvature (G\xC2\xB2)\" on\n") +
                  kPickHole +
                  "@dlg \"Multi Blend\" click \"Apply\"\n@view Top\n"
                  "@mouse move 500 200\n@mouse rdown 500 200\n@popup \"Free\"\n@mouse rup 500 200\n"
                  "@mouse move 500 200\n@drag 0:500,200 10:505,195 20:510,190\n"
                  "@dump doc dragged.json\n"
                  "@dlg \"Multi Blend\" click \"Ok\"\n"
                  "@expect undo \"KAMMultiBlend\"\n"
                  "@dump geometry new1 new2 new3 new4 new5 rim result.json\n"),
              kamhost::kExitOk)
        << Window();
    // Until OK the patches are previews only.
    const KAM_TestDump dragged = Read("dragged.json");
    EXPECT_EQ(dragged["objects"].size(), 2u);
    EXPECT_FALSE(dragged["can_undo"].get<bool>());
    std::vector<Surface> patches;
    const std::vector<Meeting> meetings = Meetings(Read("result.json"), patches);
    ASSERT_EQ(patches.size(), 5u) << Window();
    // Every patch has the star at its first corner, moved off the hole's middle by the drag.
    const V3 star = patches[0].At(0, 0);
    for (const Surface& p : patches) EXPECT_LT(Norm(p.At(0, 0) - star), 1e-9);
    EXPECT_GT(std::hypot(star.x - 5.0, star.y - 5.0), 0.2);
    // The moved star still leaves the seams in each other's tangent planes.
    for (const Meeting& m : meetings)
        if (m.b == 0 && m.a != 0) {
            const std::string check = Check(m, " G1 gap 0.001 angle 0.008727");
            ASSERT_EQ(Run(check), kamhost::kExitOk) << check << Window();
            break;
        }

    ASSERT_EQ(Run("@undo\n@expect objects 2\n@expect missing new1\n@redo\n@expect objects 7\n"), kamhost::kExitOk)
        << Window();
    ASSERT_EQ(Run("TQMultiBlend\n@dump dialog \"Multi Blend\" second.json\n@dlg \"Multi Blend\" click \"Cancel\"\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump second = Read("second.json");
    const KAM_TestDump* g2 = Button(second, "Curvature (G\xC2\xB2)");
    const KAM_TestDump* g1 = Button(second, "Tangency (G\xC2\xB9)");
    ASSERT_TRUE(g2 && g1);
    EXPECT_EQ((*g2)["checked"], 1);
    EXPECT_EQ((*g1)["checked"], 0);
}

// Two straight edges of length 10 whose near ends lie 0.5 apart close no hole: every view shows the
// gap as a dark green line of width 3 between the near ends, labelled with its length, and Apply
// builds nothing.
// OK on edges that close no hole: nothing is made, the run fails and the command window names the
// cause (the script's own expectations).
TEST_F(MultiBlendSession, OkOnAnOpenChainFailsWithItsCause) {
    std::ifstream in(kScripts + "/multi_blend_checks.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
}

TEST_F(MultiBlendSession, OpenEdgesShowTheirSmallestGapAndBuildNothing) {
    ASSERT_EQ(Run("@open gap_lines.json\nTQMultiBlend\n@pick left\n@pick right\n@enter\n@redraw\n@dump draw draw.json\n"
                  "@dlg \"Multi Blend\" click \"Apply\"\n@dlg \"Multi Blend\" click \"Cancel\"\n@expect objects 2\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump draw = Read("draw.json");
    int lines = 0, labels = 0;
    for (const KAM_TestDump& c : draw["calls"]) {
        if (c["view"] != "Top") continue;
        const KAM_TestDump& a = c["args"];
        if (c["call"] == "DrawPolyline" && a["colour"] == KAM_TestDump::Numbers({0, 127, 0})) {
            ++lines;
            EXPECT_EQ(a["thickness"], 3);
            ASSERT_EQ(a["points"].size(), 6u);
            const double x0 = a["points"][0], x1 = a["points"][3];
            EXPECT_DOUBLE_EQ(std::min(x0, x1), 10.0);
            EXPECT_DOUBLE_EQ(std::max(x0, x1), 10.5);
            for (int k : {1, 2, 4, 5}) EXPECT_DOUBLE_EQ(a["points"][k].get<double>(), 0.0);
        }
        if (c["call"] == "DrawDot" && a["text"] == "P: 0.500000") ++labels;
    }
    EXPECT_GE(lines, 1);
    EXPECT_EQ(labels, lines);
}

// A split tool dragged along its side with Shift held: the side's point is free from then on, the
// patches meet the side there and the other sides keep their middles. The first side's middle, in
// plan at (5, 5) + 2.0225 (cos 126°, sin 126°), shows in the Top view at (476, 167). An Escape during
// the drag leaves the run going.
TEST_F(MultiBlendSession, ASplitToolDraggedWithShiftMovesWhereThePatchesMeetItsSide) {
    // The split tools stand from the pick on: no computation is needed before the drag.
    ASSERT_EQ(Run(std::string("@open pentagon_hole.json\nTQMultiBlend\n") + kPickHole +
                  "@view Top\n"
                  "@mouse move 476 167\n@key down shift\n@mouse down 476 167\n@mouse move 482 171\n"
                  "@key press escape\n@mouse move 490 176\n@mouse up 490 176\n@key up shift\n"
                  "@dlg \"Multi Blend\" click \"Ok\"\n@dump geometry new1 new2 new3 new4 new5 result.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump result = Read("result.json");
    std::vector<V3> splits;
    for (int k = 1; k <= 5; ++k) {
        const KAM_TestDump* g = result.ObjectGeometry("new" + std::to_string(k));
        ASSERT_TRUE(g) << Window();
        const Surface p(*g);
        for (const V3& q : {p.At(1, 0), p.At(0, 1)}) {
            bool known = false;
            for (const V3& s : splits) known = known || Norm(s - q) < 1e-9;
            if (!known) splits.push_back(q);
        }
    }
    ASSERT_EQ(splits.size(), 5u);
    int middles = 0, moved = 0;
    for (int k = 0; k < 5; ++k) {
        // Side k of the pentagon in plan (x = 10 u, y = 10 v on this surface).
        const double a0 = kPi / 2 + 2 * kPi * k / 5, a1 = kPi / 2 + 2 * kPi * (k + 1) / 5;
        const double ax = 5 + 2.5 * std::cos(a0), ay = 5 + 2.5 * std::sin(a0);
        const double bx = 5 + 2.5 * std::cos(a1), by = 5 + 2.5 * std::sin(a1);
        for (const V3& q : splits) {
            const double dx = bx - ax, dy = by - ay;
            const double t = ((q.x - ax) * dx + (q.y - ay) * dy) / (dx * dx + dy * dy);
            const double off = std::hypot(q.x - ax - t * dx, q.y - ay - t * dy);
            if (off > 1e-6 || t < 0 || t > 1) continue;
            if (std::fabs(t - 0.5) < 1e-6)
                ++middles;
            else if (k == 0 && std::fabs(t - 0.5) > 0.05)
                ++moved;
        }
    }
    EXPECT_EQ(middles, 4);
    EXPECT_EQ(moved, 1);
}

}  // namespace
