// The Smoothing command in the host with the main plug-in on a noisy bicubic patch: a full smoothing
// with tangency kept along every edge, a blend dragged back towards the input on the slider, the
// dialog's deviation read-out, one undo record, and a second run in the same window. The results are
// read back from `@dump geometry` and measured by the test's own B-spline evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/smoothing/scripts";

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, const V3& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }

// A non-rational B-spline by de Boor on full knots (the scene's plus the outer two).
V3 DeBoor(int p, const std::vector<double>& k, const std::vector<V3>& points, double t) {
    const int n = static_cast<int>(points.size());
    int span = p;
    while (span < n - 1 && t >= k[span + 1]) ++span;
    std::vector<V3> d(points.begin() + (span - p), points.begin() + (span + 1));
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = span - p + j;
            const double a = (t - k[i]) / (k[i + p + 1 - r] - k[i]);
            d[j] = (1 - a) * d[j - 1] + a * d[j];
        }
    return d[p];
}

// The derivative's control points, of degree p - 1 on the knots without their ends.
std::vector<V3> DerivativePoints(int p, const std::vector<double>& k, const std::vector<V3>& points) {
    std::vector<V3> q;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        q.push_back((p / (k[i + p + 1] - k[i + 1])) * (points[i + 1] - points[i]));
    return q;
}

struct Patch {
    int du = 0, dv = 0;
    std::vector<double> ku, kv;
    std::vector<std::vector<V3>> rows;  // rows[i][j]: i along u
    explicit Patch(const KAM_TestDump& g) {
        du = g["degree"][0];
        dv = g["degree"][1];
        for (int dir = 0; dir < 2; ++dir) {
            std::vector<double>& k = dir == 0 ? ku : kv;
            k.push_back(g["knots"][dir].front());
            for (const KAM_TestDump& x : g["knots"][dir]) k.push_back(x);
            k.push_back(g["knots"][dir].back());
        }
        for (const KAM_TestDump& row : g["points"]) {
            rows.emplace_back();
            for (const KAM_TestDump& p : row) rows.back().push_back({p[0], p[1], p[2]});
        }
    }
    std::vector<V3> Column(double v, bool derivative) const {
        std::vector<V3> column;
        const std::vector<double> kd(kv.begin() + 1, kv.end() - 1);
        for (const auto& row : rows)
            column.push_back(derivative ? DeBoor(dv - 1, kd, DerivativePoints(dv, kv, row), v)
                                        : DeBoor(dv, kv, row, v));
        return column;
    }
    V3 At(double u, double v) const { return DeBoor(du, ku, Column(v, false), u); }
    // The unit normal from exact first derivatives.
    V3 Normal(double u, double v) const {
        const std::vector<double> kd(ku.begin() + 1, ku.end() - 1);
        const V3 su = DeBoor(du - 1, kd, DerivativePoints(du, ku, Column(v, false)), u);
        const V3 sv = DeBoor(du, ku, Column(v, true), u);
        const V3 n = Cross(su, sv);
        return (1 / Norm(n)) * n;
    }
    double U0() const { return ku[du]; }
    double U1() const { return ku[ku.size() - 1 - du]; }
    double V0() const { return kv[dv]; }
    double V1() const { return kv[kv.size() - 1 - dv]; }
    std::vector<V3> Flat() const {
        std::vector<V3> out;
        for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
        return out;
    }
};

// The largest normal angle between two patches at 41 stations along each of the four edges.
double WorstEdgeNormalAngle(const Patch& a, const Patch& b) {
    double worst = 0;
    for (int edge = 0; edge < 4; ++edge)
        for (int k = 0; k <= 40; ++k) {
            const double s = k / 40.0;
            double u = a.U0() + s * (a.U1() - a.U0()), v = a.V0() + s * (a.V1() - a.V0());
            if (edge == 0) v = a.V0();
            if (edge == 1) u = a.U1();
            if (edge == 2) v = a.V1();
            if (edge == 3) u = a.U0();
            // From the cross product: acos near 1 loses half the digits.
            const V3 na = a.Normal(u, v), nb = b.Normal(u, v);
            worst = std::max(worst, std::atan2(Norm(Cross(na, nb)), Dot(na, nb)));
        }
    return worst;
}

// The largest |a(u, v) - b(u, v)| over an n x n grid of parameters.
double DenseDeviation(const Patch& a, const Patch& b, int n) {
    double worst = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double u = a.U0() + (a.U1() - a.U0()) * i / n, v = a.V0() + (a.V1() - a.V0()) * j / n;
            worst = std::max(worst, Norm(a.At(u, v) - b.At(u, v)));
        }
    return worst;
}

KAM_TestDump ReadJson(const std::string& path) {
    std::ifstream in(path);
    return KAM_TestDump::Parse(in);
}

// The window of a key in a dialog dump, depth first.
const KAM_TestDump* Widget(const KAM_TestDump& node, const std::string& key) {
    if (node.is_object() && node.value("key", std::string()) == key) return &node;
    if (node.is_object() && node.contains("children"))
        for (const KAM_TestDump& child : node["children"])
            if (const KAM_TestDump* found = Widget(child, key)) return found;
    if (node.is_array())
        for (const KAM_TestDump& child : node)
            if (const KAM_TestDump* found = Widget(child, key)) return found;
    return nullptr;
}

std::string TextOf(const KAM_TestDump& dialog, const std::string& key) {
    const KAM_TestDump* w = Widget(dialog, key);
    return w ? w->value("text", std::string("<none>")) : std::string("<missing>");
}

class SmoothSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}};
};

const char* const kPick = "TQSmooth\n@pick bumpy\n";
const char* const kTangency =
    "@dlg \"Smoothing\" set key:SMO_SmoothingFactorU 0.5\n"
    "@dlg \"Smoothing\" click \"Tangency (G\xc2\xb9)\"\n"
    "@dlg \"Smoothing\" click \"Apply\"\n";

TEST_F(SmoothSession, TangencyKeptSmoothingThenABlendDraggedBackTowardsTheInput) {
    // The fully smoothed patch first, as a reference, then undone.
    ASSERT_EQ(Run(std::string("@open smoothing_scene.json\n@dump geometry bumpy input.json\n") + kPick +
                  "@dump dialog \"Smoothing\" before.json\n" + kTangency +
                  "@dlg \"Smoothing\" click \"Ok\"\n@dump geometry bumpy full.json\n@undo\n"),
              kamhost::kExitOk)
        << Window();
    ASSERT_EQ(Run(std::string(kPick) + kTangency +
                  "@dump dialog \"Smoothing\" applied.json\n"
                  "@dlg \"Smoothing\" hold key:SMO_EfficiencyFactor.slider 400\n"
                  "@dump dialog \"Smoothing\" held.json\n"
                  "@dlg \"Smoothing\" release key:SMO_EfficiencyFactor.slider\n"
                  "@dlg \"Smoothing\" click \"Ok\"\n@dump geometry bumpy blended.json\n"
                  "@expect undo yes\n@undo\n@expect undo no\n@dump geometry bumpy undone.json\n"),
              kamhost::kExitOk)
        << Window();
    // Rows copied from the input keep every edge: OK names none.
    EXPECT_EQ(Window().find("Smoothing: "), std::string::npos) << Window();
    const KAM_TestDump inScene = Read("input.json"), fullScene = Read("full.json"), blendedScene = Read("blended.json"),
                       undoneScene = Read("undone.json");
    const KAM_TestDump* in = inScene.ObjectGeometry("bumpy");
    const KAM_TestDump* full = fullScene.ObjectGeometry("bumpy");
    const KAM_TestDump* blended = blendedScene.ObjectGeometry("bumpy");
    const KAM_TestDump* undone = undoneScene.ObjectGeometry("bumpy");
    ASSERT_TRUE(in && full && blended && undone) << Window();
    const Patch input(*in), smoothed(*full), blend(*blended);

    // The input's degrees and control-point layout, its boundary kept, its tangent planes along every
    // edge (the fairing itself is measured in the operator's own tests).
    for (const Patch* p : {&smoothed, &blend}) {
        EXPECT_EQ(p->du, input.du);
        EXPECT_EQ(p->dv, input.dv);
        EXPECT_EQ(p->ku, input.ku);
        EXPECT_EQ(p->kv, input.kv);
        ASSERT_EQ(p->rows.size(), input.rows.size());
        ASSERT_EQ(p->rows[0].size(), input.rows[0].size());
    }
    const size_t nu = input.rows.size(), nv = input.rows[0].size();
    double boundary = 0;
    for (size_t i = 0; i < nu; ++i)
        for (size_t j = 0; j < nv; ++j)
            if (i == 0 || j == 0 || i == nu - 1 || j == nv - 1)
                boundary = std::max(boundary, Norm(smoothed.rows[i][j] - input.rows[i][j]));
    EXPECT_LE(boundary, 1e-12);
    EXPECT_LE(WorstEdgeNormalAngle(input, smoothed), 1e-9);
    EXPECT_LE(WorstEdgeNormalAngle(input, blend), 1e-9);

    // The blend: input + e (smoothed - input) on every control point, e read off by least squares
    // and near the slider's 0.4.
    const std::vector<V3> a = input.Flat(), f = smoothed.Flat(), b = blend.Flat();
    double num = 0, den = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        num += Dot(b[i] - a[i], f[i] - a[i]);
        den += Dot(f[i] - a[i], f[i] - a[i]);
    }
    ASSERT_GT(den, 0);
    const double e = num / den;
    EXPECT_NEAR(e, 0.4, 0.005);
    double residual = 0;
    for (size_t i = 0; i < a.size(); ++i) residual = std::max(residual, Norm(b[i] - (a[i] + e * (f[i] - a[i]))));
    EXPECT_LE(residual, 1e-9);

    // Undo brings the input back exactly.
    EXPECT_EQ(*undone, *in);

    // The read-out: empty before any smoothing, then the deviation to 6 decimals at most. It is a
    // distance from the input, so never above the largest same-parameter difference.
    EXPECT_EQ(TextOf(Read("before.json"), "SMO_DeviationValue"), "");
    const std::string applied = TextOf(Read("applied.json"), "SMO_DeviationValue");
    ASSERT_FALSE(applied.empty());
    const size_t dot = applied.find('.');
    if (dot != std::string::npos) EXPECT_LE(applied.size() - dot - 1, 6u) << applied;
    const double fullDeviation = std::stod(applied);
    EXPECT_GT(fullDeviation, 0.0);
    EXPECT_LE(fullDeviation, DenseDeviation(input, smoothed, 60) + 1e-6);
    // While held, the blend field shows where the thumb is.
    EXPECT_EQ(TextOf(Read("held.json"), "SMO_EfficiencyFactor"), "0.4");
}

// The calls of the Top view's last pass in a draw dump.
std::vector<KAM_TestDump> TopCalls(const KAM_TestDump& dump) {
    int last = -1;
    for (const KAM_TestDump& c : dump["calls"])
        if (c.value("view", std::string()) == "Top") last = std::max(last, c["pass"].get<int>());
    std::vector<KAM_TestDump> out;
    for (const KAM_TestDump& c : dump["calls"])
        if (c.value("view", std::string()) == "Top" && c["pass"] == last) out.push_back(c);
    return out;
}

// The texts starting with "P: " that the pass draws.
std::vector<std::string> DeviationLabels(const KAM_TestDump& dump) {
    std::vector<std::string> out;
    for (const KAM_TestDump& c : TopCalls(dump))
        if (c.contains("args") && c["args"].is_object() && c["args"].contains("text") &&
            c["args"]["text"].is_string()) {
            const std::string text = c["args"]["text"];
            if (text.rfind("P: ", 0) == 0) out.push_back(text);
        }
    return out;
}

TEST_F(SmoothSession, MaxDeviationSwitchShowsTheLineAndItsValueAndTakesThemAway) {
    ASSERT_EQ(Run(std::string("@open smoothing_scene.json\n@view Top\n") + kPick + kTangency +
                  "@dump dialog \"Smoothing\" applied.json\n"
                  "@dlg \"Smoothing\" check \"Max. Deviation\" on\n@snapshot Top shown.png\n@dump draw shown.json\n"
                  "@dlg \"Smoothing\" check \"Max. Deviation\" off\n@snapshot Top hidden.png\n@dump draw hidden.json\n"
                  "@dlg \"Smoothing\" click \"Cancel\"\n"),
              kamhost::kExitOk)
        << Window();
    const std::vector<std::string> shown = DeviationLabels(Read("shown.json"));
    ASSERT_EQ(shown.size(), 1u) << Read("shown.json").dump().substr(0, 3000);
    // "%f" of the value the read-out shows to 6 decimals at most.
    EXPECT_NEAR(std::stod(shown[0].substr(3)), std::stod(TextOf(Read("applied.json"), "SMO_DeviationValue")), 1e-6);
    EXPECT_TRUE(DeviationLabels(Read("hidden.json")).empty());
}

TEST_F(SmoothSession, OpeningADocumentDuringTheRun) {
    // Inside the pick it is a script error; with only the dialog open the run is cancelled, the
    // patch keeps its control points, and the next run smooths as before.
    EXPECT_EQ(Run("@open smoothing_scene.json\nTQSmooth\n@open smoothing_scene.json\n"), kamhost::kExitScriptError);
    ASSERT_EQ(Run(std::string("@dlg \"Smoothing\" click \"Cancel\"\n@open smoothing_scene.json\n") + kPick + kTangency +
                  "@open smoothing_scene.json\n@dump geometry bumpy after.json\n@expect undo no\n" + kPick + kTangency +
                  "@dlg \"Smoothing\" click \"Ok\"\n@expect undo yes\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump scene = ReadJson(kScripts + "/smoothing_scene.json"), after = Read("after.json");
    const KAM_TestDump* original = scene.ObjectGeometry("bumpy");
    const KAM_TestDump* reopened = after.ObjectGeometry("bumpy");
    ASSERT_TRUE(original && reopened);
    EXPECT_EQ((*reopened)["points"], (*original)["points"]);
}

TEST_F(SmoothSession, SecondRunReusesTheWindowWithTheNewRunsFactors) {
    ASSERT_EQ(Run(std::string("@open smoothing_scene.json\n") + kPick + kTangency +
                  "@dlg \"Smoothing\" click \"Ok\"\n"
                  "TQSmooth\n@dump dialog \"Smoothing\" second.json\n@pick wiggle\n"
                  "@dump dialog \"Smoothing\" picked.json\n@dlg \"Smoothing\" click \"Cancel\"\n"
                  "@dump doc doc.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump second = Read("second.json");
    // A new selection resets the factors; the kept-edge choice comes from the settings.
    EXPECT_EQ(TextOf(Read("picked.json"), "SMO_SmoothingFactorU"), "0.2") << Read("picked.json").dump();
    EXPECT_EQ(Read("doc.json")["objects"].size(), 2u);
    const KAM_TestDump* tangency = nullptr;
    std::vector<const KAM_TestDump*> stack{&second};
    while (!stack.empty()) {
        const KAM_TestDump* node = stack.back();
        stack.pop_back();
        if (node->is_object() && node->value("text", std::string()) == "Tangency (G\xc2\xb9)") tangency = node;
        if (node->is_object() && node->contains("children"))
            for (const KAM_TestDump& c : (*node)["children"]) stack.push_back(&c);
    }
    ASSERT_TRUE(tangency) << second.dump();
    EXPECT_EQ(tangency->value("checked", 0), 1);
}

}  // namespace

namespace {

// A strip on uniform v knots that are not clamped, smoothed with tangency kept at every edge: the
// script checks that OK names the two v edges. Here the dumped result is measured against the scene
// at 41 stations along each edge: the v edges moved, the u edges kept their place, and only the
// moved edges are named.
TEST_F(SmoothSession, EdgesAcrossUnclampedKnotsThatMoveAreNamedAtOk) {
    ASSERT_EQ(host.RunFile(kScripts, "unclamped_strip.kam"), kamhost::kExitOk) << Window();
    const KAM_TestDump scene = ReadJson(kScripts + "/unclamped_strip_scene.json"), result = Read("strip_smoothed.json");
    const Patch a(*scene.ObjectGeometry("strip"));
    const Patch b(*result.ObjectGeometry("strip"));
    double moved[4] = {0, 0, 0, 0};
    for (int k = 0; k <= 40; ++k) {
        const double u = a.U0() + (a.U1() - a.U0()) * k / 40.0, v = a.V0() + (a.V1() - a.V0()) * k / 40.0;
        moved[0] = std::max(moved[0], Norm(a.At(u, a.V0()) - b.At(u, a.V0())));
        moved[1] = std::max(moved[1], Norm(a.At(a.U1(), v) - b.At(a.U1(), v)));
        moved[2] = std::max(moved[2], Norm(a.At(u, a.V1()) - b.At(u, a.V1())));
        moved[3] = std::max(moved[3], Norm(a.At(a.U0(), v) - b.At(a.U0(), v)));
    }
    EXPECT_GT(moved[0], 1e-3);
    EXPECT_GT(moved[2], 1e-3);
    EXPECT_LT(moved[1], 1e-12);
    EXPECT_LT(moved[3], 1e-12);
    EXPECT_EQ(Window().find("the edge U"), std::string::npos) << Window();
}

}  // namespace

namespace {

// A strip of three rows across u on v knots that are not clamped, tangency kept: the kept rows are all
// its rows, so Apply fails, and OK must not commit the copy of the input it still shows. The script checks the run's
// failure and its line, and the same for an unclamped curve; here the document's strip is the scene's, point for point,
// and each run prints one line.
TEST_F(SmoothSession, FailedSmoothingOfAThreeRowStripCommitsNothingAtOk) {
    ASSERT_EQ(host.session->RunScriptFile(kScripts + "/unclamped_three_row_strip.kam"), kamhost::kExitOk) << Window();
    const KAM_TestDump scene = ReadJson(kScripts + "/unclamped_three_row_strip_scene.json");
    const KAM_TestDump after = Read("strip_after_ok.json");
    const Patch a(*scene.ObjectGeometry("strip"));
    const Patch b(*after.ObjectGeometry("strip"));
    ASSERT_EQ(a.rows.size(), 3u);
    ASSERT_EQ(b.rows.size(), a.rows.size());
    for (size_t i = 0; i < a.rows.size(); ++i) {
        ASSERT_EQ(b.rows[i].size(), a.rows[i].size());
        for (size_t j = 0; j < a.rows[i].size(); ++j) EXPECT_EQ(Norm(a.rows[i][j] - b.rows[i][j]), 0.0) << i << j;
    }
    // Printed lines start a line; the script's own lines are echoed after "Command: ".
    const std::string w = Window();
    int printed = 0;
    for (size_t at = w.find("\nSmoothing: "); at != std::string::npos; at = w.find("\nSmoothing: ", at + 1)) ++printed;
    EXPECT_EQ(printed, 2) << w;  // the strip's and the curve's
    EXPECT_NE(w.find("\nSmoothing: nothing made, the kept edges hold every control point\n"), std::string::npos) << w;
}

}  // namespace
