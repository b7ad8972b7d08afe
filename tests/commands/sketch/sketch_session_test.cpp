// The two sketch commands in the host with the main plug-in, driven by mouse strokes and clicks in
// Top: snapping a stroke's end to an earlier curve's end, oversketching a curve's middle, the settings
// a second run shows, point-by-point curves with Enter and the dialog's undo, a saved and reopened
// document, and the drawing channel of the results while the projection base is used. The curves are
// read back from `@dump geometry` and measured by the test's own B-spline evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <stb_image.h>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/sketch/scripts";

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, const V3& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }

// Top shows 20 pixels per unit with the origin at the middle of its 800 x 600 client area.
V3 TopPixel(double px, double py) { return {(px - 400) / 20.0, (300 - py) / 20.0, 0}; }

struct Curve {
    int p = 0;
    std::vector<double> k;  // the dump's knots plus the outer two
    std::vector<V3> points;
    explicit Curve(const KAM_TestDump& g) {
        p = g["degree"];
        k.push_back(g["knots"].front());
        for (const KAM_TestDump& x : g["knots"]) k.push_back(x);
        k.push_back(g["knots"].back());
        for (const KAM_TestDump& q : g["points"]) points.push_back({q[0], q[1], q[2]});
    }
    double T0() const { return k[p]; }
    double T1() const { return k[k.size() - 1 - p]; }
    V3 At(double t) const {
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
    std::vector<V3> Dense(int n) const {
        std::vector<V3> out;
        for (int i = 0; i <= n; ++i) out.push_back(At(T0() + (T1() - T0()) * i / n));
        return out;
    }
};

double PointToSegment(const V3& q, const V3& a, const V3& b) {
    const V3 ab = b - a;
    const double len2 = Dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(Dot(q - a, ab) / len2, 0.0, 1.0) : 0.0;
    return Norm(q - (a + t * ab));
}
double PointToPolyline(const V3& q, const std::vector<V3>& line) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, PointToSegment(q, line[i], line[i + 1]));
    return best;
}
// The larger of the two one-sided largest distances between a curve (densely sampled) and a polyline.
double TwoSided(const Curve& c, const std::vector<V3>& line) {
    const std::vector<V3> dense = c.Dense(2000);
    double worst = 0;
    for (const V3& q : dense) worst = std::max(worst, PointToPolyline(q, line));
    for (const V3& v : line) worst = std::max(worst, PointToPolyline(v, dense));
    return worst;
}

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

// The draw calls in Top of the sketched curves: red polylines of 100 points, by channel.
std::map<int, int> ResultCurveDraws(const KAM_TestDump& log) {
    std::map<int, int> byChannel;
    for (const KAM_TestDump& c : log["calls"])
        if (c["call"] == "DrawPolyline" && c["view"] == "Top" && c["args"].value("count", 0) == 100 &&
            c["args"]["colour"] == KAM_TestDump::Numbers({255, 0, 0}))
            ++byChannel[c["channel"].get<int>()];
    return byChannel;
}

class SketchSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}, false, true};
};

const char* const kDyn = "@dlg \"Sketch Curve(s) Dynamically\" ";
const char* const kPoint = "@dlg \"Sketch Curve(s) Point by Point\" ";

// A stroke pressed at the first pixel, moved through the rest 30 ms apart, released at the last.
std::string Stroke(const std::vector<std::pair<int, int>>& px) {
    std::string s = "@mouse down " + std::to_string(px[0].first) + " " + std::to_string(px[0].second) + "\n@stroke";
    for (size_t i = 1; i < px.size(); ++i)
        s += " " + std::to_string(30 * i) + ":" + std::to_string(px[i].first) + "," + std::to_string(px[i].second);
    return s + "\n@mouse up " + std::to_string(px.back().first) + " " + std::to_string(px.back().second) + "\n";
}

std::vector<std::pair<int, int>> Line(int x0, int x1, int step, int y) {
    std::vector<std::pair<int, int>> px;
    for (int x = x0; x <= x1; x += step) px.push_back({x, y});
    return px;
}

// A bump over the line y = 300 from x0 to x1, 15 pixels high, rounded to pixels as a mouse gives them.
std::vector<std::pair<int, int>> Bump(int x0, int x1, int step) {
    std::vector<std::pair<int, int>> px;
    for (int x = x0; x <= x1; x += step)
        px.push_back({x, static_cast<int>(std::lround(300 - 15 * std::sin(M_PI * (x - x0) / (x1 - x0))))});
    return px;
}

TEST_F(SketchSession, StrokesSnapToAnEarlierEndAndOversketchACurvesMiddle) {
    const auto first = Line(100, 400, 50, 300);
    // Ends 20 pixels right of the first stroke's end (the tolerance is 30 pixels).
    const std::vector<std::pair<int, int>> second = {{600, 100}, {600, 150}, {580, 200}, {550, 250},
                                                     {500, 280}, {440, 300}, {420, 300}};
    const auto third = Bump(160, 340, 20);
    ASSERT_EQ(
        Run(std::string("@view Top\nTQDynSketch\n") + kDyn + "click \"Snap Curve Ends\"\n" + kDyn +
            "click \"Oversketch\"\n" + kDyn + "set key:PointSketchMaxDegree 9\n" + Stroke(first) + Stroke(second) +
            Stroke(third) + "@enter\n@dump draw draw.json\n" + kDyn +
            "click \"Ok\"\n@expect objects 2\n@dump geometry new1 new2 curves.json\n"
            "TQDynSketch\n@dump dialog \"Sketch Curve(s) Dynamically\" second.json\n" +
            kDyn + "click \"Cancel\"\n@expect objects 2\n" +
            // The first and the third stroke each alone, to rebuild the merge the step made.
            "TQDynSketch\n" + Stroke(first) + "@enter\n" + kDyn + "click \"Ok\"\n" + "TQDynSketch\n" + Stroke(third) +
            "@enter\n" + kDyn + "click \"Ok\"\n@expect objects 4\n" + "@dump geometry new3 new4 alone.json\n"),
        kamhost::kExitOk)
        << Window();
    const KAM_TestDump scene = Read("curves.json");
    const KAM_TestDump* g1 = scene.ObjectGeometry("new1");
    const KAM_TestDump* g2 = scene.ObjectGeometry("new2");
    ASSERT_TRUE(g1 && g2) << Window();
    const Curve c1(*g1), c2(*g2);

    // The second stroke's end landed on the first curve's end, the first stroke's last sample.
    const V3 firstEnd = TopPixel(400, 300);
    EXPECT_LE(Norm(c1.At(c1.T1()) - firstEnd), 1e-12);
    EXPECT_LE(Norm(c2.At(c2.T1()) - c1.At(c1.T1())), 1e-12);
    EXPECT_LE(Norm(c2.At(c2.T0()) - TopPixel(600, 150)), 1e-9);
    EXPECT_LE(Norm(c1.At(c1.T0()) - TopPixel(150, 300)), 1e-9);

    // The third stroke replaced the first curve's middle: the merged polyline rebuilt by the test
    // from the two strokes' own curves, sampled as the step samples them (30 and 20 points evenly in
    // the parameter of their single spans) and spliced between the line's vertices nearest the
    // stroke's ends.
    const KAM_TestDump alone = Read("alone.json");
    const KAM_TestDump* g3 = alone.ObjectGeometry("new3");
    const KAM_TestDump* g4 = alone.ObjectGeometry("new4");
    ASSERT_TRUE(g3 && g4) << Window();
    const Curve line(*g3), bump(*g4);
    const std::vector<V3> existing = line.Dense(29), stroke = bump.Dense(19);
    auto nearest = [&](const V3& q) {
        size_t best = 0;
        for (size_t i = 1; i < existing.size(); ++i)
            if (Norm(existing[i] - q) < Norm(existing[best] - q)) best = i;
        return best;
    };
    const size_t b = nearest(stroke.front()), f = nearest(stroke.back());
    ASSERT_LT(b, f);
    ASSERT_GT(b, 0u);
    ASSERT_LT(f, existing.size() - 1);
    std::vector<V3> merged(existing.begin(), existing.begin() + long(b) + 1);
    merged.insert(merged.end(), stroke.begin(), stroke.end());
    merged.insert(merged.end(), existing.begin() + long(f), existing.end());
    const double deviation = TwoSided(c1, merged);
    // The refit's 0.01 (the straight curve lies 0.75 from the bump's top).
    EXPECT_LE(deviation, 0.01) << "curve to the merged polyline";
    // Not the old straight curve: the bump's top is there.
    const V3 top = TopPixel(250, 285);
    EXPECT_LE(PointToPolyline(top, c1.Dense(2000)), 0.1);
    EXPECT_GT(top.y, 0.6);

    // Without a projection base the curves are drawn in the ordinary channel.
    const std::map<int, int> draws = ResultCurveDraws(Read("draw.json"));
    EXPECT_GT(draws.count(512) ? draws.at(512) : 0, 0);
    EXPECT_EQ(draws.count(2048), 0u);

    // A second run shows the stored settings; without a projection base the analysis is off.
    const KAM_TestDump rerun = Read("second.json");
    for (const char* key : {"PointSketchCheckSnap", "PointSketchOverSketch"}) {
        const KAM_TestDump* w = Widget(rerun, key);
        ASSERT_TRUE(w) << key;
        EXPECT_EQ(w->value("checked", -1), 1) << key;
    }
    const KAM_TestDump* degree = Widget(rerun, "PointSketchMaxDegree");
    ASSERT_TRUE(degree);
    EXPECT_EQ(degree->value("text", std::string()), "9");
    for (const char* key :
         {"PointSketchDeviationActiveSwitch", "PointSketchDeviationOptionsButton", "PointSketchUseProjectionBase"}) {
        const KAM_TestDump* w = Widget(rerun, key);
        ASSERT_TRUE(w) << key;
        EXPECT_FALSE(w->value("enabled", true)) << key;
    }
}

std::string Clicks(const std::vector<std::pair<int, int>>& px) {
    std::string s;
    for (const auto& [x, y] : px) {
        const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
        s += "@mouse down " + at + "@mouse up " + at;
    }
    return s;
}

TEST_F(SketchSession, PointByPointCurvesEndWithEnterAndTheDialogUndoesTheLastStep) {
    const std::vector<std::pair<int, int>> a = {{100, 300}, {200, 200}, {300, 250}, {400, 300}};
    const std::vector<std::pair<int, int>> b = {{500, 100}, {600, 150}};
    // The header's Undo button (an icon, no text) is the first window of the dialog. The first run
    // sketches the first curve alone as the reference.
    const std::string first = std::string("TQSketch\n") + Clicks(a) + "@enter\n";
    ASSERT_EQ(Run(std::string("@view Top\nTQSketch\n@dump dialog \"Sketch Curve(s) Point by Point\" dialog.json\n") +
                  kPoint + "click \"Cancel\"\n" + first + kPoint + "click \"Ok\"\n@expect objects 1\n" + first +
                  Clicks(b) + kPoint + "click #10001\n@enter\n" + kPoint +
                  "click \"Ok\"\n@expect objects 2\n@dump geometry new1 new2 first.json\n"
                  "TQSketch\n" +
                  Clicks(b) + "@enter\n" + kPoint +
                  "click \"Ok\"\n@expect objects 3\n@dump geometry new3 second.json\n@dump doc saved.json\n"
                  "@save sketch.k3dm\n@open sketch.k3dm\n@expect objects 3\n@dump doc reopened.json\n"),
              kamhost::kExitOk)
        << Window();
    // The point-by-point dialog: no oversketch, and the tolerance names the snap only.
    const KAM_TestDump dialog = Read("dialog.json");
    EXPECT_FALSE(Widget(dialog, "PointSketchOverSketch"));
    ASSERT_TRUE(Widget(dialog, "PointSketchPixelTolerance"));
    EXPECT_EQ(Widget(dialog, "PointSketchPixelTolerance")->value("tip", std::string()), "Snap Tolerance (Pixel)");
    EXPECT_EQ(Widget(dialog, "PointSketchSelectButton")->value("text", std::string()), "Sketch Points");

    const KAM_TestDump scene = Read("first.json");
    const KAM_TestDump* reference = scene.ObjectGeometry("new1");
    const KAM_TestDump* undone = scene.ObjectGeometry("new2");
    ASSERT_TRUE(reference && undone) << Window();
    // The undo took back the second curve's only step and left the first curve as it was.
    EXPECT_EQ(*undone, *reference);
    // One cubic from the first to the last click, near the two between (a one-span fit, not an
    // interpolation).
    const Curve c(*reference);
    EXPECT_EQ(c.p, 3);
    EXPECT_LE(Norm(c.At(c.T0()) - TopPixel(100, 300)), 1e-9);
    EXPECT_LE(Norm(c.At(c.T1()) - TopPixel(400, 300)), 1e-9);
    // Enter ended the first curve: the two later clicks make a line of their own.
    const KAM_TestDump later = Read("second.json");
    const KAM_TestDump* line = later.ObjectGeometry("new3");
    ASSERT_TRUE(line) << Window();
    const Curve l(*line);
    EXPECT_EQ(l.p, 1);
    EXPECT_LE(Norm(l.At(l.T0()) - TopPixel(500, 100)), 1e-9);
    EXPECT_LE(Norm(l.At(l.T1()) - TopPixel(600, 150)), 1e-9);

    // The saved document comes back with the same two curves.
    const KAM_TestDump saved = Read("saved.json"), reopened = Read("reopened.json");
    ASSERT_EQ(saved["objects"].size(), 3u);
    ASSERT_EQ(reopened["objects"].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reopened["objects"][i]["id"], saved["objects"][i]["id"]);
        EXPECT_EQ(reopened["objects"][i]["class"], "CRhinoCurveObject");
        EXPECT_EQ(reopened["objects"][i]["box"], saved["objects"][i]["box"]);
    }
}

TEST_F(SketchSession, WithTheProjectionBaseTheStrokeLiesOnItAndIsDrawnInItsChannel) {
    // The plate spans x -4..-1, y -4..4 at z = 0; the stroke runs from x -5 to 2.5 across it.
    const auto stroke = Line(300, 450, 30, 260);
    ASSERT_EQ(
        Run(std::string("@open plate_and_grid.json\n@dock \"TQ Plyra Options\" show\n"
                        "@dlg \"TQ Plyra Options\" row \"Select\" press\n@pick plate\n@view Top\n"
                        "TQDynSketch\n@dump dialog \"Sketch Curve(s) Dynamically\" before.json\n") +
            kDyn + "click \"Use Projection Base\"\n" + kDyn + "click \"Deviation\"\n" + kDyn +
            "click \"Sketch Curve\"\n" + Stroke(stroke) +
            "@enter\n@redraw\n@dump draw draw.json\n@dump dialog \"Sketch Curve(s) Dynamically\" after.json\n" + kDyn +
            "click key:PointSketchDeviationOptionsButton\n"
            "@dump dialog \"Surface Deviation Instant Analysis\" shown.json\n" +
            kDyn + "click \"Deviation\"\n@dump dialog \"Surface Deviation Instant Analysis\" hidden.json\n" + kDyn +
            "click \"Ok\"\n@expect objects 3\n@dump geometry new1 curve.json\n" + "TQDynSketch\n" + kDyn +
            "click \"Use Projection Base\"\n" + kDyn + "click \"Cancel\"\n"),
        kamhost::kExitOk)
        << Window();
    // The switch is offered once the base holds the plate; the analysis follows a usable base.
    const KAM_TestDump before = Read("before.json"), after = Read("after.json");
    const KAM_TestDump* use = Widget(before, "PointSketchUseProjectionBase");
    ASSERT_TRUE(use);
    EXPECT_TRUE(use->value("enabled", false));
    EXPECT_EQ(use->value("checked", -1), 0);
    EXPECT_FALSE(Widget(before, "PointSketchDeviationActiveSwitch")->value("enabled", true));
    EXPECT_EQ(Widget(after, "PointSketchUseProjectionBase")->value("checked", -1), 1);
    for (const char* key : {"PointSketchDeviationActiveSwitch", "PointSketchDeviationOptionsButton"})
        EXPECT_TRUE(Widget(after, key)->value("enabled", false)) << key;

    // "Options" shows the curve form of the deviation options; clearing "Deviation" hides them.
    const KAM_TestDump shown = Read("shown.json"), hidden = Read("hidden.json");
    EXPECT_TRUE(shown.value("visible", false));
    EXPECT_FALSE(hidden.value("visible", true));
    EXPECT_TRUE(Widget(shown, "DeviationScalingFactor") && Widget(shown, "DeviationNbOfPoints"));
    EXPECT_FALSE(Widget(shown, "DeviationNbOfGraphs"));

    const KAM_TestDump scene = Read("curve.json");
    const KAM_TestDump* g = scene.ObjectGeometry("new1");
    ASSERT_TRUE(g) << Window();
    // Every point of the curve on the plate (its closest point there is itself).
    const Curve c(*g);
    double off = 0;
    for (const V3& q : c.Dense(2000)) {
        const V3 onPlate = {std::clamp(q.x, -4.0, -1.0), std::clamp(q.y, -4.0, 4.0), 0};
        off = std::max(off, Norm(q - onPlate));
    }
    EXPECT_LE(off, 1e-6);
    // And the samples inside the plate are kept where they were picked.
    EXPECT_LE(PointToPolyline(TopPixel(360, 260), c.Dense(2000)), 0.05);

    const std::map<int, int> draws = ResultCurveDraws(Read("draw.json"));
    EXPECT_GT(draws.count(2048) ? draws.at(2048) : 0, 0);
    EXPECT_EQ(draws.count(512), 0u);
}

}  // namespace

namespace {

TEST_F(SketchSession, EscapeInAStrokeKeepsItsSamplesAndOpeningADocumentInTheGetIsAScriptError) {
    // Escape while the button is still down ends the get; the samples taken so far make the curve.
    ASSERT_EQ(Run(std::string("@view Top\nTQDynSketch\n") + Stroke(Line(100, 300, 50, 300)) +
                  "@mouse down 100 200\n@stroke 30:150,200 60:200,200 90:250,200\nescape\n" + kDyn +
                  "click \"Ok\"\n@expect objects 2\n@dump geometry new1 new2 escaped.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump escaped = Read("escaped.json");
    const KAM_TestDump* g2 = escaped.ObjectGeometry("new2");
    ASSERT_TRUE(g2) << Window();
    const Curve cut(*g2);
    EXPECT_LE(Norm(cut.At(cut.T0()) - TopPixel(150, 200)), 1e-9);
    EXPECT_LE(Norm(cut.At(cut.T1()) - TopPixel(250, 200)), 1e-9);

    // A document opened while the stroke get waits is refused as a script error (the get ends, the
    // dialog stays); cancelling the run afterwards leaves the document as it was opened.
    EXPECT_EQ(Run(std::string("@open plate_and_grid.json\n@view Top\nTQDynSketch\n") + Stroke(Line(100, 300, 50, 300)) +
                  "@open plate_and_grid.json\n"),
              kamhost::kExitScriptError);
    ASSERT_EQ(Run(std::string(kDyn) + "click \"Cancel\"\n@expect objects 2\n@dump doc doc.json\n"), kamhost::kExitOk)
        << Window();
    std::vector<std::string> classes;
    const KAM_TestDump doc = Read("doc.json");
    for (const KAM_TestDump& o : doc["objects"]) classes.push_back(o.value("class", std::string()));
    EXPECT_EQ(classes, (std::vector<std::string>{"CRhinoSurfaceObject", "CRhinoMeshObject"})) << Window();
}

}  // namespace

namespace {

// The RGB of one pixel of a snapshot; black when the file cannot be read.
std::array<int, 3> PixelAt(const std::string& file, int x, int y) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 3);
    std::array<int, 3> rgb = {0, 0, 0};
    if (pixels && x >= 0 && y >= 0 && x < w && y < h) {
        const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 3;
        rgb = {p[0], p[1], p[2]};
    }
    stbi_image_free(pixels);
    return rgb;
}

TEST_F(SketchSession, TheInstantDeviationAnalysisDrawsATakenCurvesDistanceToTheBase) {
    // A line one unit above the plate that is the projection base, taken by "Select Curves": every
    // needle of the deviation runs straight down from the line to the plate, one unit long.
    ASSERT_EQ(Run(std::string("@open line_over_plate.json\n@dock \"TQ Plyra Options\" show\n"
                              "@dlg \"TQ Plyra Options\" row \"Select\" press\n@pick plate\n@view Top\n"
                              "TQDynSketch\n") +
                  kDyn + "click \"Use Projection Base\"\n" + kDyn + "click \"Deviation\"\n" + kDyn +
                  "click \"Select Curves\"\n@pick line\n@enter\n@redraw\n@dump draw draw.json\n"
                  "@snapshot Front front.png\n" +
                  kDyn + "click \"Deviation\"\n@redraw\n@snapshot Front off.png\n" + kDyn + "click \"Cancel\"\n"),
              kamhost::kExitOk)
        << Window();
    std::vector<std::pair<V3, V3>> needles;
    const KAM_TestDump log = Read("draw.json");
    for (const KAM_TestDump& c : log["calls"])
        if (c["call"] == "DrawLine" && c["view"] == "Front" &&
            c["args"]["colour"] == KAM_TestDump::Numbers({255, 0, 0})) {
            const KAM_TestDump& a = c["args"];
            needles.push_back({{a["from"][0], a["from"][1], a["from"][2]}, {a["to"][0], a["to"][1], a["to"][2]}});
        }
    ASSERT_FALSE(needles.empty()) << "no deviation drawn";
    double lowest = 1e300, highest = -1e300;
    for (const auto& [from, to] : needles) {
        EXPECT_LE(std::fabs(from.z), 1e-9);  // on the line
        EXPECT_LE(std::fabs(from.y), 1e-9);
        EXPECT_LE(Norm(to - (from + V3{0, 0, -1})), 1e-9);  // to the plate below: the deviation 1
        lowest = std::min(lowest, from.x);
        highest = std::max(highest, from.x);
    }
    EXPECT_NEAR(lowest, -6, 1e-9);
    EXPECT_NEAR(highest, 2, 1e-9);

    // Front shows x to the right and z up, 20 pixels per unit about the middle of its 800 x 600 area:
    // the end needles run down from (280, 300) and (440, 300) to y = 320 (the rasteriser may put a
    // line into the column left of its coordinate); between two needles (8.4 pixels apart) and
    // below their ends lies the background, and with the analysis off the needles are gone.
    const std::string on = folder.Sub("run") + "/front.png", off = folder.Sub("run") + "/off.png";
    const std::array<int, 3> background = PixelAt(on, 600, 500);
    auto red = [](const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; };
    for (int x : {280, 440})
        for (int y : {306, 312, 318}) {
            EXPECT_TRUE(red(PixelAt(on, x - 1, y)) || red(PixelAt(on, x, y))) << x << "," << y;
            EXPECT_EQ(PixelAt(off, x - 1, y), background) << x << "," << y;
            EXPECT_EQ(PixelAt(off, x, y), background) << x << "," << y;
        }
    EXPECT_EQ(PixelAt(on, 284, 312), background);
    EXPECT_EQ(PixelAt(on, 280, 326), background);
    EXPECT_EQ(PixelAt(on, 279, 326), background);
}

}  // namespace

namespace {

// The end of the last drawn sketched curve in Top (the result display's 100-point red polyline).
V3 LastDrawnEnd(const KAM_TestDump& log) {
    V3 end{1e300, 1e300, 1e300};
    for (const KAM_TestDump& c : log["calls"])
        if (c["call"] == "DrawPolyline" && c["view"] == "Top" && c["args"].value("count", 0) == 100 &&
            c["args"]["colour"] == KAM_TestDump::Numbers({255, 0, 0})) {
            const KAM_TestDump& p = c["args"]["points"];
            const size_t n = p.size();
            end = {p[n - 3], p[n - 2], p[n - 1]};
        }
    return end;
}

TEST_F(SketchSession, AnEndToolDragFollowsWithShiftOnlyAndItsStepUndoesAndRedoes) {
    // A line stroke ending at the origin; its end tool is hovered, pressed and moved up in three
    // moves of 20, 30 and 30 pixels. The tool travels with the pointer from its first move on, so
    // the last move puts it 60 pixels (3 units) up. Without Shift the curve follows the first move
    // (no travel yet) and the release only; with Shift every move.
    const std::string stroke = Stroke(Line(100, 400, 50, 300)) + "@enter\n";
    const std::string drag =
        "@mouse move 400 300\n@mouse down 400 300\n@mouse move 400 280\n"
        "@mouse move 400 250\n@mouse move 400 220\n@redraw\n";
    ASSERT_EQ(Run(std::string("@view Top\nTQDynSketch\n") + stroke + drag + "@dump draw plain.json\n" +
                  "@mouse up 400 220\n@redraw\n@dump draw released.json\n" + kDyn + "click #10001\n" + kDyn +
                  "click \"Ok\"\nTQDynSketch\n" + stroke + "@key down shift\n" + drag + "@dump draw shifted.json\n" +
                  "@mouse up 400 220\n@key up shift\n" + kDyn + "click #10001\n" + kDyn + "click #10002\n" + kDyn +
                  "click \"Ok\"\n@expect objects 2\n@dump geometry new1 new2 dragged.json\n"),
              kamhost::kExitOk)
        << Window();
    const V3 origin = TopPixel(400, 300), up = TopPixel(400, 240);
    EXPECT_LE(Norm(LastDrawnEnd(Read("plain.json")) - origin), 1e-9) << "moves without Shift";
    EXPECT_LE(Norm(LastDrawnEnd(Read("released.json")) - up), 1e-9) << "release";
    EXPECT_LE(Norm(LastDrawnEnd(Read("shifted.json")) - up), 1e-9) << "moves with Shift";

    // The dialog's Undo takes the drag back; Undo and Redo keep it. The start stays.
    const KAM_TestDump dragged = Read("dragged.json");
    const KAM_TestDump* g1 = dragged.ObjectGeometry("new1");
    const KAM_TestDump* g2 = dragged.ObjectGeometry("new2");
    ASSERT_TRUE(g1 && g2) << Window();
    const Curve undone(*g1), redone(*g2);
    EXPECT_LE(Norm(undone.At(undone.T1()) - origin), 1e-9);
    EXPECT_LE(Norm(redone.At(redone.T1()) - up), 1e-9);
    for (const Curve* c : {&undone, &redone}) EXPECT_LE(Norm(c->At(c->T0()) - TopPixel(150, 300)), 1e-9);
}

}  // namespace
