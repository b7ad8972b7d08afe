// The symmetry commands in the host with the main plug-in, on a scene of a rational cubic curve and a
// bicubic surface that straddle x = 0 and a curve wholly at x > 0. The results are read back from
// `@dump geometry` and measured by the test: the reflected control net equals the net reversed along
// the pairs, weights paired, knots symmetric, and the reflected curve sampled by the test's own
// evaluation lies on the curve at the mirrored parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/symmetry/scripts";

struct P4 {
    double x, y, z, w;
};

struct Curve {
    int degree = 0;
    std::vector<double> knots;  // order + count - 2 values, as the scene writes them
    std::vector<P4> points;     // Euclidean with weight
};

struct Surface {
    int du = 0, dv = 0;
    std::vector<double> ku, kv;
    std::vector<std::vector<P4>> rows;  // rows along u
};

P4 PointOf(const KAM_TestDump& p) { return {p[0], p[1], p[2], p.size() > 3 ? p[3].get<double>() : 1.0}; }

Curve CurveOf(const KAM_TestDump& g) {
    Curve c;
    c.degree = g["degree"];
    for (const KAM_TestDump& k : g["knots"]) c.knots.push_back(k);
    for (const KAM_TestDump& p : g["points"]) c.points.push_back(PointOf(p));
    return c;
}

Surface SurfaceOf(const KAM_TestDump& g) {
    Surface s;
    s.du = g["degree"][0];
    s.dv = g["degree"][1];
    for (const KAM_TestDump& k : g["knots"][0]) s.ku.push_back(k);
    for (const KAM_TestDump& k : g["knots"][1]) s.kv.push_back(k);
    for (const KAM_TestDump& row : g["points"]) {
        s.rows.emplace_back();
        for (const KAM_TestDump& p : row) s.rows.back().push_back(PointOf(p));
    }
    return s;
}

// The rational curve at t by de Boor on homogeneous points; the knot vector lacks the two outer
// knots, so span i of the full vector is i - 1 here.
P4 Evaluate(const Curve& c, double t) {
    std::vector<double> k;
    k.push_back(c.knots.front());
    k.insert(k.end(), c.knots.begin(), c.knots.end());
    k.push_back(c.knots.back());
    const int p = c.degree, n = static_cast<int>(c.points.size());
    int span = p;
    while (span < n - 1 && t >= k[span + 1]) ++span;
    std::vector<P4> d;
    for (int j = 0; j <= p; ++j) {
        const P4& q = c.points[span - p + j];
        d.push_back({q.x * q.w, q.y * q.w, q.z * q.w, q.w});
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = span - p + j;
            const double a = (t - k[i]) / (k[i + p + 1 - r] - k[i]);
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
                    (1 - a) * d[j - 1].z + a * d[j].z, (1 - a) * d[j - 1].w + a * d[j].w};
        }
    return {d[p].x / d[p].w, d[p].y / d[p].w, d[p].z / d[p].w, 1.0};
}

// The mirror of a point in the plane x = c.
P4 Reflect(const P4& p, double c) { return {2 * c - p.x, p.y, p.z, p.w}; }

void ExpectSymmetricKnots(const std::vector<double>& k, const char* what) {
    const double a = k.front(), b = k.back();
    for (size_t i = 0; i < k.size(); ++i)
        EXPECT_NEAR(k[i] - a, b - k[k.size() - 1 - i], 1e-12) << what << " knot " << i;
}

void ExpectMirrorPair(const P4& p, const P4& q, double c, const std::string& where) {
    const P4 r = Reflect(p, c);
    EXPECT_NEAR(r.x, q.x, 1e-12) << where;
    EXPECT_NEAR(r.y, q.y, 1e-12) << where;
    EXPECT_NEAR(r.z, q.z, 1e-12) << where;
    EXPECT_EQ(p.w, q.w) << where;
}

// The curve is its own mirror image in x = c: control net, weights, knots and 200 samples.
void ExpectSymmetricCurve(const Curve& c, double plane) {
    const int n = static_cast<int>(c.points.size());
    for (int i = 0; i < n; ++i)
        ExpectMirrorPair(c.points[i], c.points[n - 1 - i], plane, "curve point " + std::to_string(i));
    ExpectSymmetricKnots(c.knots, "curve");
    const double a = c.knots.front(), b = c.knots.back();
    for (int s = 0; s <= 200; ++s) {
        const double t = a + (b - a) * s / 200.0;
        const P4 p = Reflect(Evaluate(c, t), plane), q = Evaluate(c, a + b - t);
        EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 0.0, 1e-10) << "sample " << s;
    }
}

void ExpectSymmetricSurface(const Surface& s, double plane) {
    const int nu = static_cast<int>(s.rows.size());
    for (int i = 0; i < nu; ++i)
        for (size_t j = 0; j < s.rows[i].size(); ++j)
            ExpectMirrorPair(s.rows[i][j], s.rows[nu - 1 - i][j], plane,
                             "surface point " + std::to_string(i) + "," + std::to_string(j));
    ExpectSymmetricKnots(s.ku, "surface u");
}

void ExpectSameCurve(const Curve& a, const Curve& b) {
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_NEAR(a.points[i].x, b.points[i].x, 1e-14);
        EXPECT_NEAR(a.points[i].y, b.points[i].y, 1e-14);
        EXPECT_NEAR(a.points[i].z, b.points[i].z, 1e-14);
        EXPECT_NEAR(a.points[i].w, b.points[i].w, 1e-14);
    }
    ASSERT_EQ(a.knots.size(), b.knots.size());
    for (size_t i = 0; i < a.knots.size(); ++i) EXPECT_NEAR(a.knots[i], b.knots[i], 1e-14);
}

const KAM_TestDump* Widget(const KAM_TestDump& w, const std::string& text) {
    if (w.value("text", std::string()) == text || w.value("key", std::string()) == text) return &w;
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const KAM_TestDump* f = Widget(c, text)) return f;
    return nullptr;
}

KAM_TestDump ReadJson(const std::string& path) {
    std::ifstream in(path);
    return KAM_TestDump::Parse(in);
}

// One host for every case: the plug-in loads once per process.
class SymmetrySession : public ::testing::Test {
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
    static Curve SceneCurve(const std::string& id) {
        return CurveOf(*ReadJson(kScripts + "/symmetry_scene.json").ObjectGeometry(id));
    }

    static inline KAM_TestFolder* folder = nullptr;
    static inline kamhost::Session* session = nullptr;
    static inline int started = -1;
};

TEST_F(SymmetrySession, AverageMakesCurveAndSurfaceTheirOwnMirrorImagesInOneUndoRecord) {
    ASSERT_EQ(Run(R"(@open symmetry_scene.json
TQSymmetry
@pick spline
@pick panel
@pick far
@enter
@dump geometry spline panel far picked.json
@dump dialog "Symmetry" average.json
@dlg "Symmetry" click "Apply"
@dlg "Symmetry" click "Create CPlane"
@dlg "Symmetry" click "Create CPlane"
@expect cplane "Symmetry Plane 1"
@dlg "Symmetry" click "Ok"
@expect undo "KAMCreateSymmetry"
@dump geometry spline panel far sym.json
@undo
@expect undo no
@dump geometry spline panel far undone.json
)"),
              kamhost::kExitOk)
        << Window();
    // Picking computes nothing.
    const KAM_TestDump picked = Read("picked.json");
    ExpectSameCurve(CurveOf(*picked.ObjectGeometry("spline")), SceneCurve("spline"));

    const KAM_TestDump sym = Read("sym.json");
    ASSERT_TRUE(sym.ObjectGeometry("spline") && sym.ObjectGeometry("panel") && sym.ObjectGeometry("far"));
    {
        SCOPED_TRACE("curve");
        ExpectSymmetricCurve(CurveOf(*sym.ObjectGeometry("spline")), 0.0);
    }
    {
        SCOPED_TRACE("surface");
        ExpectSymmetricSurface(SurfaceOf(*sym.ObjectGeometry("panel")), 0.0);
    }
    // Average mode: each pair's weight is the pair's mean, measured on the scene's weights.
    const Curve before = SceneCurve("spline"), after = CurveOf(*sym.ObjectGeometry("spline"));
    for (size_t i = 0; i < before.points.size(); ++i)
        EXPECT_NEAR(after.points[i].w, (before.points[i].w + before.points[before.points.size() - 1 - i].w) / 2, 1e-15);
    // The curve that does not cross the plane stays and is counted.
    ExpectSameCurve(CurveOf(*sym.ObjectGeometry("far")), SceneCurve("far"));
    EXPECT_NE(Window().find("1 object(s) could not be made symmetric.\n"), std::string::npos) << Window();
    // Both presses of one run store under one name.
    EXPECT_EQ(Window().find("Symmetry Plane 2"), std::string::npos) << Window();
    // Invert Plane is disabled in Average mode.
    const KAM_TestDump average = Read("average.json");
    const KAM_TestDump* invert = Widget(average, "Invert Plane");
    ASSERT_TRUE(invert);
    EXPECT_FALSE((*invert)["enabled"].get<bool>());

    const KAM_TestDump undone = Read("undone.json");
    ExpectSameCurve(CurveOf(*undone.ObjectGeometry("spline")), SceneCurve("spline"));
    const Surface panel = SurfaceOf(*undone.ObjectGeometry("panel"));
    const Surface scenePanel = SurfaceOf(*ReadJson(kScripts + "/symmetry_scene.json").ObjectGeometry("panel"));
    for (size_t i = 0; i < panel.rows.size(); ++i)
        for (size_t j = 0; j < panel.rows[i].size(); ++j) EXPECT_EQ(panel.rows[i][j].x, scenePanel.rows[i][j].x);
}

TEST_F(SymmetrySession, MasterSlaveInvertedAndCentredKeepsTheNegativeHalf) {
    ASSERT_EQ(Run(R"(@open symmetry_scene.json
TQSymmetry
@pick panel
@enter
@dlg "Symmetry" click "Create CPlane"
@dlg "Symmetry" click "Cancel"
@expect cplane "Symmetry Plane 1"
TQSymmetry
@pick spline
@enter
@dlg "Symmetry" check "Master/Slave around Plane" on
@dlg "Symmetry" check "Invert Plane" on
@dlg "Symmetry" check "Center Plane" on
@dump dialog "Symmetry" master.json
@dump geometry spline unchanged.json
@dlg "Symmetry" click "Create CPlane"
@dlg "Symmetry" click "Ok"
@dump geometry spline master_slave.json
)"),
              kamhost::kExitOk)
        << Window();
    // The options move the plane only.
    ExpectSameCurve(CurveOf(*Read("unchanged.json").ObjectGeometry("spline")), SceneCurve("spline"));
    const KAM_TestDump master = Read("master.json");
    const KAM_TestDump* invert = Widget(master, "Invert Plane");
    ASSERT_TRUE(invert);
    EXPECT_TRUE((*invert)["enabled"].get<bool>());
    // A new run takes the next free name beside the one the first run stored.
    EXPECT_NE(Window().find("CPlane 'Symmetry Plane 2' has ben successfully created.\n"), std::string::npos)
        << Window();

    // Centred on the curve's box: x from -3.1 to 2.9 (its x coordinates are monotone), so x = -0.1.
    const KAM_TestDump masterSlave = Read("master_slave.json");
    const Curve before = SceneCurve("spline"), after = CurveOf(*masterSlave.ObjectGeometry("spline"));
    ExpectSymmetricCurve(after, -0.1);
    // Inverted, the half on the negative side is the master: its points and weights are kept.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(after.points[i].x, before.points[i].x, 1e-12) << i;
        EXPECT_NEAR(after.points[i].y, before.points[i].y, 1e-12) << i;
        EXPECT_NEAR(after.points[i].z, before.points[i].z, 1e-12) << i;
        EXPECT_EQ(after.points[i].w, before.points[i].w) << i;
    }
}

TEST_F(SymmetrySession, NothingThatCanBeMadeSymmetricCommitsNothingAndCancelKeepsTheDocument) {
    ASSERT_EQ(Run(R"(@open symmetry_scene.json
TQSymmetry
@pick far
@enter
@dlg "Symmetry" click "Apply"
@dlg "Symmetry" click "Ok"
@expect result failure
@expect undo no
TQSymmetry
@pick spline
@enter
@dlg "Symmetry" click "Apply"
@dlg "Symmetry" click "Cancel"
@expect undo no
@dump geometry spline far kept.json
TQSymmetry
@pick spline
@enter
@dlg "Symmetry" click "Apply"
@open symmetry_scene.json
@expect objects 3
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump kept = Read("kept.json");
    ExpectSameCurve(CurveOf(*kept.ObjectGeometry("spline")), SceneCurve("spline"));
    ExpectSameCurve(CurveOf(*kept.ObjectGeometry("far")), SceneCurve("far"));
}

}  // namespace

namespace {

// The CPlane kind: a cancelled chooser keeps the plane, and Invert Plane flips the tool's plane once
// however often the plane is placed again (the option toggles below each place it).
TEST_F(SymmetrySession, CPlaneKindKeepsTheChosenPlaneAndInvertFlipsItOnce) {
    ASSERT_EQ(Run(R"(@open symmetry_scene.json
TQSymmetry
@pick spline
@enter
@dlg "Symmetry" check "Master/Slave around Plane" on
@dlg "Symmetry" select key:KAMCreateSymmetry_PLANE "CPlane"
@dlg "Selection" click "Cancel"
@dlg "Symmetry" check "Invert Plane" on
@dlg "Symmetry" check "Center Plane" on
@dlg "Symmetry" check "Center Plane" off
@dlg "Symmetry" select key:KAMCreateSymmetry_PLANE "CPlane"
@dlg "Selection" click "Cancel"
@dlg "Symmetry" click "Ok"
@dump geometry spline cplane.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump result = Read("cplane.json");
    const Curve before = SceneCurve("spline"), after = CurveOf(*result.ObjectGeometry("spline"));
    ExpectSymmetricCurve(after, 0.0);
    // Flipped once: the negative half is the master.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(after.points[i].x, before.points[i].x, 1e-12) << i;
        EXPECT_NEAR(after.points[i].y, before.points[i].y, 1e-12) << i;
    }
}

}  // namespace

namespace {

struct V3 {
    double x, y, z;
};
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, const V3& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }
V3 Xyz(const P4& p) { return {p.x, p.y, p.z}; }

// The hodograph of a polynomial B-spline: degree - 1, points p (P[i+1] - P[i]) / (t[i+p+1] - t[i+1]) on
// the full knot vector, knots without their first and last.
Curve Derivative(const Curve& c) {
    Curve d;
    d.degree = c.degree - 1;
    const int p = c.degree;
    for (size_t i = 0; i + 1 < c.points.size(); ++i) {
        const double s = p / (c.knots[i + p] - c.knots[i]);
        const V3 q = s * (Xyz(c.points[i + 1]) - Xyz(c.points[i]));
        d.points.push_back({q.x, q.y, q.z, 1.0});
    }
    d.knots.assign(c.knots.begin() + 1, c.knots.end() - 1);
    return d;
}

// For the mirror join at the start on x = 0: the end on the plane; G1, the tangent along the normal;
// G2, the curvature vector (r'' - a r') / v^2 in the plane; G3, the in-plane part of the third
// arc-length derivative, (r''' - 3 a r'')_p / v^3, zero; a = r'.r'' / v^2.
void ExpectMirrorJoinAtStart(const Curve& c, int order) {
    ASSERT_EQ(c.degree, 3);
    for (const P4& p : c.points) ASSERT_EQ(p.w, 1.0);
    const V3 r0 = Xyz(c.points.front());
    EXPECT_NEAR(r0.x, 0.0, 1e-9);
    if (order < 1) return;
    const Curve d1 = Derivative(c), d2 = Derivative(d1), d3 = Derivative(d2);
    const V3 r1 = Xyz(d1.points.front()), r2 = Xyz(d2.points.front()), r3 = Xyz(d3.points.front());
    const double v = Norm(r1);
    EXPECT_LT(std::hypot(r1.y, r1.z) / v, 1e-9) << "tangent";
    const double a = Dot(r1, r2) / (v * v);
    EXPECT_LT(std::fabs((r2 - a * r1).x) / (v * v), 1e-9) << "curvature";
    if (order < 3) return;
    const V3 third = r3 - 3 * a * r2;
    EXPECT_LT(std::hypot(third.y, third.z) / (v * v * v), 1e-9 * (1 + Norm(r3) / (v * v * v))) << "flow";
}

// The surface's tangent plane along its edge u = umin contains the plane's normal (1, 0, 0) at every
// one of 50 points: it joins its mirror image with tangency.
void ExpectTangentToMirrorAlongFirstRow(const Surface& s) {
    Curve edge, cross;
    edge.degree = cross.degree = s.dv;
    edge.knots = cross.knots = s.kv;
    const double su = s.du / (s.ku[s.du] - s.ku[0]);
    for (size_t j = 0; j < s.rows[0].size(); ++j) {
        edge.points.push_back(s.rows[0][j]);
        const V3 q = su * (Xyz(s.rows[1][j]) - Xyz(s.rows[0][j]));
        cross.points.push_back({q.x, q.y, q.z, 1.0});
    }
    const Curve tangent = Derivative(edge);
    const double a = s.kv.front(), b = s.kv.back();
    for (int k = 0; k <= 50; ++k) {
        const double v = a + (b - a) * k / 50.0;
        EXPECT_NEAR(Evaluate(edge, v).x, 0.0, 1e-9) << k;
        const V3 n = Cross(Xyz(Evaluate(cross, v)), Xyz(Evaluate(tangent, v)));
        EXPECT_LT(std::fabs(n.x) / Norm(n), 1e-9) << k;
    }
}

TEST_F(SymmetrySession, AlignJoinsCurveAndSurfaceToTheirMirrorImagesAtEachContinuity) {
    const struct {
        const char* choice;
        int order;  // the order the result must meet
    } cases[] = {{"Position (G\u00b0)", 0}, {"Tangency/Curvature (G\u00b9/G\u00b2)", 2}, {"Flow (G\u00b3)", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const std::string dump = "aligned" + std::to_string(c.order) + ".json";
        const size_t before = Window().size();
        ASSERT_EQ(Run(std::string(R"(@open align_scene.json
TQAlignSymmetryPlane
@pick arm
@pick wing
@pick far
@enter
@dump geometry arm wing far picked.json
@dlg "Align to Symmetry Plane" check ")") +
                      c.choice + R"(" on
@dlg "Align to Symmetry Plane" click "Apply"
@dlg "Align to Symmetry Plane" click "Ok"
@expect undo "KAMAlignSymmetryPlane"
@dump geometry arm wing far )" +
                      dump + "\n"),
                  kamhost::kExitOk)
            << Window();
        // Every aligned end and edge meets what was asked: OK says nothing of them.
        EXPECT_EQ(Window().find("Align to Symmetry Plane:", before), std::string::npos) << Window();
        const KAM_TestDump scene = ReadJson(kScripts + "/align_scene.json");
        ExpectSameCurve(CurveOf(*Read("picked.json").ObjectGeometry("arm")), CurveOf(*scene.ObjectGeometry("arm")));
        const KAM_TestDump result = Read(dump);
        ExpectMirrorJoinAtStart(CurveOf(*result.ObjectGeometry("arm")), c.order);
        const Surface wing = SurfaceOf(*result.ObjectGeometry("wing"));
        if (c.order == 0) {
            for (const P4& p : wing.rows[0]) EXPECT_NEAR(p.x, 0.0, 1e-9);
        } else {
            ExpectTangentToMirrorAlongFirstRow(wing);
        }
        // Far from the plane: left out and unchanged.
        ExpectSameCurve(CurveOf(*result.ObjectGeometry("far")), CurveOf(*scene.ObjectGeometry("far")));
    }
}

}  // namespace

namespace {

// All takes every curve and surface of the document; the curve far from the plane leaves the
// selection silently, and a polyline, which the aligner cannot deform, is never aligned.
TEST_F(SymmetrySession, AlignWithAllTakesTheDocumentAndLeavesPolylinesAndFarCurvesAlone) {
    ASSERT_EQ(Run(R"kam(@open align_scene.json
TQAlignSymmetryPlane
@dlg "Align to Symmetry Plane" check "All" on
@dlg "Align to Symmetry Plane" check "Tangency/Curvature (G¹/G²)" on
@dlg "Align to Symmetry Plane" click "Ok"
@dump geometry arm wing far poly all.json
)kam"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump scene = ReadJson(kScripts + "/align_scene.json");
    const KAM_TestDump result = Read("all.json");
    ExpectMirrorJoinAtStart(CurveOf(*result.ObjectGeometry("arm")), 2);
    ExpectTangentToMirrorAlongFirstRow(SurfaceOf(*result.ObjectGeometry("wing")));
    ExpectSameCurve(CurveOf(*result.ObjectGeometry("far")), CurveOf(*scene.ObjectGeometry("far")));
    EXPECT_EQ((*result.ObjectGeometry("poly"))["points"], (*scene.ObjectGeometry("poly"))["points"]);
}

// A single cubic span with both ends near the plane cannot be aligned at flow and stays as it was;
// the script checks that OK names both its ends, here each printed distance is the one the test
// reads off the unchanged curve, and the curve that aligned meets its mirror image at flow.
TEST_F(SymmetrySession, AlignNamesTheEndsOfACurveThatStayedOffThePlane) {
    const size_t before = Window().size();
    ASSERT_EQ(session->RunScriptFile(kScripts + "/align_short_flow.kam"), kamhost::kExitOk) << Window();
    const KAM_TestDump scene = ReadJson(kScripts + "/align_short_scene.json");
    const KAM_TestDump result = Read("short_flow.json");
    const Curve short_ = CurveOf(*result.ObjectGeometry("short"));
    ExpectSameCurve(short_, CurveOf(*scene.ObjectGeometry("short")));
    const double ends[2] = {std::fabs(Evaluate(short_, short_.knots.front()).x),
                            std::fabs(Evaluate(short_, short_.knots.back()).x)};
    for (int e = 0; e < 2; ++e) {
        char text[96];
        std::snprintf(text, sizeof text, "object 2 end %d does not meet G0 (%.3g from the plane)", e + 1, ends[e]);
        EXPECT_NE(Window().find(text, before), std::string::npos) << text << "\n" << Window();
    }
    EXPECT_EQ(Window().find("object 1 end", before), std::string::npos) << Window();
    ExpectMirrorJoinAtStart(CurveOf(*result.ObjectGeometry("arm")), 3);
}

}  // namespace
