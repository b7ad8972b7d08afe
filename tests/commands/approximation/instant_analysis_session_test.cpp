// The instant analyses of Curve Approximation, Surface Approximation and Projection in the host with
// the main plug-in. What the views draw is read from `@dump draw` (the last pass of the Top view) and
// measured against the geometry read back from `@dump geometry`, evaluated here by de Boor: every
// deviation hair of a curve starts on the result and is as long as the result's distance to the input
// there (brute force), one of a surface runs along the result's normal onto the reference; every
// curvature needle is normal to the result and as long as its curvature times
// one common scale (finite differences). Switched off, and once the run has ended, nothing is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/approximation/scripts";

struct P3 {
    double x = 0, y = 0, z = 0;
};
P3 operator-(const P3& a, const P3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator+(const P3& a, const P3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator*(double s, const P3& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const P3& a, const P3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Cross(const P3& a, const P3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(const P3& a) { return std::sqrt(Dot(a, a)); }
double Distance(const P3& a, const P3& b) { return Norm(a - b); }

// de Boor on homogeneous points, knots in the scene format (without the two outer knots).
P3 DeBoor(int p, const std::vector<double>& knots, const std::vector<std::vector<double>>& points, double t) {
    std::vector<double> k{knots.front()};
    k.insert(k.end(), knots.begin(), knots.end());
    k.push_back(knots.back());
    const int n = static_cast<int>(points.size());
    int span = p;
    while (span < n - 1 && t >= k[span + 1]) ++span;
    std::vector<std::vector<double>> d;
    for (int j = 0; j <= p; ++j) {
        const auto& q = points[span - p + j];
        d.push_back({q[0] * q[3], q[1] * q[3], q[2] * q[3], q[3]});
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = span - p + j;
            const double den = k[i + p + 1 - r] - k[i];
            const double a = den > 0 ? (t - k[i]) / den : 0.0;
            for (int c = 0; c < 4; ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
        }
    return {d[p][0] / d[p][3], d[p][1] / d[p][3], d[p][2] / d[p][3]};
}

std::vector<double> Point4(const KAM_TestDump& p) {
    return {p[0], p[1], p[2], p.size() > 3 ? p[3].get<double>() : 1.0};
}

struct Curve {
    int degree = 0;
    std::vector<double> knots;
    std::vector<std::vector<double>> points;
    explicit Curve(const KAM_TestDump& g) : degree(g["degree"]) {
        for (const KAM_TestDump& k : g["knots"]) knots.push_back(k);
        for (const KAM_TestDump& p : g["points"]) points.push_back(Point4(p));
    }
    double T0() const { return knots[degree - 1]; }
    double T1() const { return knots[knots.size() - degree]; }
    P3 At(double t) const { return DeBoor(degree, knots, points, std::clamp(t, T0(), T1())); }

    // Dense samples for the closest-point searches, made once.
    static constexpr int kSamples = 2000;
    const std::vector<P3>& Samples() const {
        if (samples.empty())
            for (int i = 0; i <= kSamples; ++i) samples.push_back(At(T0() + (T1() - T0()) * i / kSamples));
        return samples;
    }
    mutable std::vector<P3> samples;
};

struct Surface {
    int du = 0, dv = 0;
    std::vector<double> ku, kv;
    std::vector<std::vector<std::vector<double>>> net;  // net[i][j], i along u
    explicit Surface(const KAM_TestDump& g) : du(g["degree"][0]), dv(g["degree"][1]) {
        for (const KAM_TestDump& k : g["knots"][0]) ku.push_back(k);
        for (const KAM_TestDump& k : g["knots"][1]) kv.push_back(k);
        for (const KAM_TestDump& row : g["points"]) {
            net.emplace_back();
            for (const KAM_TestDump& p : row) net.back().push_back(Point4(p));
        }
    }
    static constexpr int kGrid = 40;
    const std::vector<P3>& Grid() const {
        if (grid.empty())
            for (int i = 0; i <= kGrid; ++i)
                for (int j = 0; j <= kGrid; ++j)
                    grid.push_back(At(U0() + (U1() - U0()) * i / kGrid, V0() + (V1() - V0()) * j / kGrid));
        return grid;
    }
    mutable std::vector<P3> grid;
    double U0() const { return ku[du - 1]; }
    double U1() const { return ku[ku.size() - du]; }
    double V0() const { return kv[dv - 1]; }
    double V1() const { return kv[kv.size() - dv]; }
    P3 At(double u, double v) const {
        u = std::clamp(u, U0(), U1());
        v = std::clamp(v, V0(), V1());
        std::vector<std::vector<double>> column;
        for (const auto& row : net) {
            const P3 q = DeBoor(dv, kv, row, v);
            column.push_back({q.x, q.y, q.z, 1.0});
        }
        return DeBoor(du, ku, column, u);
    }
};

// The curve parameter nearest p: dense samples, then a golden-section search in the bracket.
double ClosestParameter(const Curve& c, const P3& p) {
    const double a = c.T0(), b = c.T1(), h = (b - a) / Curve::kSamples;
    const std::vector<P3>& samples = c.Samples();
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i <= Curve::kSamples; ++i) {
        const double d = Distance(samples[static_cast<size_t>(i)], p);
        if (d < bestD) bestD = d, best = i;
    }
    double lo = std::max(a, a + h * (best - 1)), hi = std::min(b, a + h * (best + 1));
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 80; ++k) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        if (Distance(c.At(m1), p) < Distance(c.At(m2), p))
            hi = m2;
        else
            lo = m1;
    }
    return 0.5 * (lo + hi);
}

double CurveDistance(const Curve& c, const P3& p) { return Distance(c.At(ClosestParameter(c, p)), p); }

// The parameters nearest p: a grid, then a pattern search that halves its steps.
std::pair<double, double> ClosestParameters(const Surface& s, const P3& p) {
    constexpr int kGrid = Surface::kGrid;
    double bu = s.U0(), bv = s.V0(), bestD = 1e300;
    const double hu = (s.U1() - s.U0()) / kGrid, hv = (s.V1() - s.V0()) / kGrid;
    const std::vector<P3>& grid = s.Grid();
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j) {
            const double d = Distance(grid[static_cast<size_t>(i * (kGrid + 1) + j)], p);
            if (d < bestD) bestD = d, bu = s.U0() + hu * i, bv = s.V0() + hv * j;
        }
    double su = hu, sv = hv;
    for (int k = 0; k < 60; ++k) {
        bool moved = false;
        for (const auto& [du, dv] : {std::pair{su, 0.0}, {-su, 0.0}, {0.0, sv}, {0.0, -sv}}) {
            const double u = std::clamp(bu + du, s.U0(), s.U1()), v = std::clamp(bv + dv, s.V0(), s.V1());
            const double d = Distance(s.At(u, v), p);
            if (d < bestD) bestD = d, bu = u, bv = v, moved = true;
        }
        if (!moved) su *= 0.5, sv *= 0.5;
    }
    return {bu, bv};
}

double SurfaceDistance(const Surface& s, const P3& p) {
    const auto [u, v] = ClosestParameters(s, p);
    return Distance(s.At(u, v), p);
}

// The unit normal by central differences.
P3 SurfaceNormal(const Surface& s, double u, double v) {
    const double hu = 1e-5 * (s.U1() - s.U0()), hv = 1e-5 * (s.V1() - s.V0());
    const double u0 = std::clamp(u, s.U0() + hu, s.U1() - hu), v0 = std::clamp(v, s.V0() + hv, s.V1() - hv);
    const P3 su = s.At(u0 + hu, v0) - s.At(u0 - hu, v0), sv = s.At(u0, v0 + hv) - s.At(u0, v0 - hv);
    const P3 n = Cross(su, sv);
    return (1.0 / Norm(n)) * n;
}

// A surface object, or the one face of a brep.
const KAM_TestDump& SurfaceGeometry(const KAM_TestDump& g) { return g.contains("surfaces") ? g["surfaces"][0] : g; }

struct Line {
    P3 from, to;
};
P3 P(const KAM_TestDump& a) { return {a[0], a[1], a[2]}; }

// The Top view's last pass: the lines of the conduit that draws the most (the analysis' graph) and
// every "Max " label.
struct Drawn {
    std::vector<Line> lines;
    std::vector<std::string> labels;
};
Drawn LastPass(const KAM_TestDump& draw) {
    Drawn out;
    int last = -1;
    for (const KAM_TestDump& c : draw["calls"])
        if (c.value("view", "") == "Top") last = std::max(last, c.value("pass", -1));
    std::map<int, std::vector<Line>> byConduit;
    for (const KAM_TestDump& c : draw["calls"]) {
        if (c.value("view", "") != "Top" || c.value("pass", -1) != last) continue;
        const std::string call = c.value("call", "");
        if (call == "DrawLine" && c.value("stage", "") == "channel" && c.contains("conduit"))
            byConduit[c["conduit"].get<int>()].push_back({P(c["args"]["from"]), P(c["args"]["to"])});
        if (call == "DrawDot") {
            const std::string text = c["args"].value("text", "");
            if (text.rfind("Max ", 0) == 0) out.labels.push_back(text);
        }
    }
    for (auto& [conduit, lines] : byConduit)
        if (lines.size() > out.lines.size()) out.lines = lines;
    if (out.lines.size() < 5) out.lines.clear();  // a marker line alone is no graph
    return out;
}

// Every widget of a dialog dump by key.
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

// Hairs of a deviation graph: from a point of the result to its foot on the input.
void ExpectDeviationHairs(const std::vector<Line>& hairs, const std::function<double(const P3&)>& onResult,
                          const std::function<double(const P3&)>& toInput, double most) {
    ASSERT_GE(hairs.size(), 10u);
    double longest = 0;
    for (size_t i = 0; i < hairs.size(); ++i) {
        const Line& h = hairs[i];
        longest = std::max(longest, Distance(h.from, h.to));
        EXPECT_LT(onResult(h.from), 1e-5) << "hair " << i << " starts on the result";
        const double length = Distance(h.from, h.to), measured = toInput(h.from);
        EXPECT_NEAR(length, measured, 1e-5 + 1e-3 * measured) << "hair " << i;
        EXPECT_LT(toInput(h.to), 1e-5 + 1e-3 * measured) << "hair " << i << " ends on the input";
    }
    EXPECT_LE(longest, most);
}

// Needles of a curvature graph on a curve: normal to it, as long as the curvature times one scale.
void ExpectCurvatureNeedles(const std::vector<Line>& needles, const Curve& c) {
    ASSERT_GE(needles.size(), 10u);
    std::vector<double> ratios;
    for (size_t i = 0; i < needles.size(); ++i) {
        const Line& n = needles[i];
        const double t = ClosestParameter(c, n.from);
        EXPECT_LT(Distance(c.At(t), n.from), 1e-5) << "needle " << i << " stands on the curve";
        const double h = 1e-4 * (c.T1() - c.T0());
        const double t0 = std::clamp(t, c.T0() + h, c.T1() - h);
        const P3 a = c.At(t0 - h), m = c.At(t0), b = c.At(t0 + h);
        const P3 d1 = (0.5 / h) * (b - a), d2 = (1.0 / (h * h)) * (b - 2.0 * m + a);
        const double k = Norm(Cross(d1, d2)) / std::pow(Norm(d1), 3);
        const P3 needle = n.to - n.from;
        const double length = Norm(needle);
        if (k < 1e-3 || length < 1e-9) continue;
        EXPECT_LT(std::fabs(Dot(needle, d1)) / (length * Norm(d1)), 2e-3) << "needle " << i << " is normal";
        ratios.push_back(length / k);
    }
    ASSERT_GE(ratios.size(), 5u);
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    EXPECT_LT((*hi - *lo) / *hi, 1e-2) << "one scale for every needle";
}

// Hairs of a surface deviation graph, measured along the result's normals: from the result to the
// reference, parallel to the normal at the foot. Every step-th hair is measured.
void ExpectNormalHairs(const std::vector<Line>& hairs, const Surface& result, const Surface& reference, double most,
                       size_t step) {
    ASSERT_GE(hairs.size(), 10u);
    double longest = 0;
    for (size_t i = 0; i < hairs.size(); ++i) longest = std::max(longest, Distance(hairs[i].from, hairs[i].to));
    EXPECT_LE(longest, most);
    EXPECT_GT(longest, 0.5 * most) << "the graph shows the deviation the label reports";
    for (size_t i = 0; i < hairs.size(); i += step) {
        const Line& h = hairs[i];
        const auto [u, v] = ClosestParameters(result, h.from);
        EXPECT_LT(Distance(result.At(u, v), h.from), 1e-5) << "hair " << i << " starts on the result";
        const double length = Distance(h.from, h.to);
        EXPECT_LT(SurfaceDistance(reference, h.to), 1e-5 + 1e-3 * length) << "hair " << i << " ends on the reference";
        if (length < 1e-6) continue;
        const P3 along = (1.0 / length) * (h.to - h.from);
        EXPECT_GT(std::fabs(Dot(along, SurfaceNormal(result, u, v))), 1.0 - 1e-6) << "hair " << i << " is normal";
    }
}

class InstantAnalysisSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}};
};

TEST_F(InstantAnalysisSession, CurveApproximationMeasuresTheResultAgainstTheInput) {
    ASSERT_EQ(Run(R"(@open approximation_scene.json
TQCurveApproximation
@pick wave
@enter
@dump dialog "Curve Approximation" start.json
@dlg "Curve Approximation" check "Deviation" on
@redraw
@dump draw deviation.json
@dump dialog "Curve Approximation" deviation_dialog.json
@dlg "Curve Approximation" click key:DeviationShowButton
@dump dialog "Curve Deviation Instant Analysis" options.json
@dlg "Curve Approximation" check "Deviation" off
@redraw
@dump draw off.json
@dump dialog "Curve Deviation Instant Analysis" options_off.json
@dlg "Curve Approximation" check "Curvature" on
@redraw
@dump draw curvature.json
@dlg "Curve Approximation" check "Deviation" on
@dlg "Curve Approximation" click "Ok"
@redraw
@dump draw closed.json
@dump geometry wave new1 result.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump scene = Read("result.json");
    ASSERT_TRUE(scene.ObjectGeometry("wave") && scene.ObjectGeometry("new1")) << Window();
    const Curve input(*scene.ObjectGeometry("wave")), result(*scene.ObjectGeometry("new1"));

    const Drawn deviation = LastPass(Read("deviation.json"));
    ASSERT_EQ(deviation.labels.size(), 1u) << "the command's own maximum marker, no analysis label";
    const double reported = std::stod(deviation.labels[0].substr(4));
    ExpectDeviationHairs(
        deviation.lines, [&](const P3& p) { return CurveDistance(result, p); },
        [&](const P3& p) { return CurveDistance(input, p); }, reported + 1e-4);

    const auto start = WidgetsByKey(Read("start.json")), on = WidgetsByKey(Read("deviation_dialog.json"));
    EXPECT_FALSE(start.at("DeviationShowButton").value("enabled", true));
    EXPECT_TRUE(on.at("DeviationShowButton").value("enabled", false));
    EXPECT_FALSE(on.at("CurvatureShowButton").value("enabled", true));
    const KAM_TestDump options = Read("options.json");
    EXPECT_TRUE(options.value("visible", false)) << "Options shows the deviation options";
    EXPECT_TRUE(WidgetsByKey(options).count("DeviationScalingFactor"));
    EXPECT_FALSE(WidgetsByKey(options).count("DeviationNbOfGraphs")) << "the curve form";
    EXPECT_FALSE(Read("options_off.json").value("visible", true)) << "unticking Deviation hides them";

    const Drawn off = LastPass(Read("off.json"));
    EXPECT_TRUE(off.lines.empty());
    EXPECT_TRUE(off.labels.empty()) << "the marker goes with the analysis";
    ExpectCurvatureNeedles(LastPass(Read("curvature.json")).lines, result);

    const Drawn closed = LastPass(Read("closed.json"));
    EXPECT_TRUE(closed.lines.empty()) << "the analyses leave with the run";
    EXPECT_TRUE(closed.labels.empty());
}

TEST_F(InstantAnalysisSession, SurfaceApproximationMeasuresTheResultAgainstTheReference) {
    // Degree 1 in u cannot follow the patch's arch: hairs of up to the arch's height 3.
    ASSERT_EQ(Run(R"(@open approximation_scene.json
TQSurfaceApproximation
@dlg "Surface Approximation" set key:SrfApproxMaxDegree_U 1
@dlg "Surface Approximation" set key:SrfApproxMaxDegree_V 1
@dlg "Surface Approximation" check "Deviation" on
@dlg "Surface Approximation" click key:SrfApproxDeviationFromReferenceShowButton
@dump dialog "Surface Deviation Instant Analysis" options.json
@dlg "Surface Deviation Instant Analysis" set key:DeviationNbOfPoints 8
@dlg "Surface Deviation Instant Analysis" set key:DeviationNbOfGraphs 4
@pick patch
@redraw
@dump draw deviation.json
@dlg "Surface Approximation" check "Deviation" off
@redraw
@dump draw off.json
@dump dialog "Surface Deviation Instant Analysis" options_off.json
@dlg "Surface Approximation" check "Deviation" on
@dlg "Surface Approximation" click "Ok"
@redraw
@dump draw closed.json
@dump geometry patch new1 result.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump scene = Read("result.json");
    ASSERT_TRUE(scene.ObjectGeometry("patch") && scene.ObjectGeometry("new1")) << Window();
    const Surface reference(SurfaceGeometry(*scene.ObjectGeometry("patch"))),
        result(SurfaceGeometry(*scene.ObjectGeometry("new1")));
    EXPECT_EQ(result.du, 1);

    const Drawn deviation = LastPass(Read("deviation.json"));
    ASSERT_EQ(deviation.labels.size(), 1u);
    const double reported = std::stod(deviation.labels[0].substr(4));
    EXPECT_NEAR(reported, 3.0, 1e-3) << "the arch's height above the chord";
    ExpectNormalHairs(deviation.lines, result, reference, reported + 1e-4, 2);

    const KAM_TestDump options = Read("options.json");
    EXPECT_TRUE(options.value("visible", false));
    EXPECT_TRUE(WidgetsByKey(options).count("DeviationNbOfGraphs")) << "the surface form";
    EXPECT_FALSE(Read("options_off.json").value("visible", true));
    const Drawn off = LastPass(Read("off.json")), closed = LastPass(Read("closed.json"));
    EXPECT_TRUE(off.lines.empty() && off.labels.empty());
    EXPECT_TRUE(closed.lines.empty() && closed.labels.empty());
}

TEST_F(InstantAnalysisSession, ProjectionMeasuresWhatItProjected) {
    ASSERT_EQ(Run(R"(@open analysis_scene.json
TQProjection
@pick bow
@pick dome
@enter
@dlg "Projection" select key:PR_ProjectionMode "Z"
@dlg "Projection" check "Deviation" on
@dlg "Projection" click "Apply"
@redraw
@dump draw deviation.json
@dump dialog "Projection" dialog.json
@dlg "Projection" check "Deviation" off
@dlg "Projection" check "Curvature" on
@redraw
@dump draw curvature.json
@dlg "Projection" click key:CurvatureShowButton
@dump dialog "Surface Curvature Instant Analysis" options.json
@dlg "Projection" click "Ok"
@redraw
@dump draw closed.json
@dump geometry dome new1 result.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump scene = Read("result.json");
    ASSERT_TRUE(scene.ObjectGeometry("dome") && scene.ObjectGeometry("new1")) << Window();
    const Surface dome(SurfaceGeometry(*scene.ObjectGeometry("dome")));
    const Curve result(*scene.ObjectGeometry("new1"));

    // The graph shows what was made, within the refit's tolerance or not.
    ExpectDeviationHairs(
        LastPass(Read("deviation.json")).lines, [&](const P3& p) { return CurveDistance(result, p); },
        [&](const P3& p) { return SurfaceDistance(dome, p); }, 1.0);
    const auto widgets = WidgetsByKey(Read("dialog.json"));
    EXPECT_TRUE(widgets.at("DeviationShowButton").value("enabled", false));
    EXPECT_FALSE(widgets.at("CurvatureAdjustScale").value("enabled", true));

    ExpectCurvatureNeedles(LastPass(Read("curvature.json")).lines, result);
    EXPECT_TRUE(Read("options.json").value("visible", false));
    EXPECT_TRUE(LastPass(Read("closed.json")).lines.empty()) << "the analyses leave with the run";
}

}  // namespace
