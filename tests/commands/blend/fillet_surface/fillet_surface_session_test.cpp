// TQFilletSurface in the host with the main plug-in, between the floor z = 0 and the wall x = 0: the
// committed fillet measured by a rolling-ball check of this test's own over the dumped NURBS (a
// circle fitted to each of 400 sections, its centre's distances to both planes, the edges' gaps and
// normals), only Apply and OK computing, one undo record, trimmed bases keeping their ids, Cancel,
// the settings of the next run, and input no ball fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/blend/fillet_surface/scripts";
const std::string kSettings = "/appdata/Norvel/PlyraPlugInForRhino/KAMFilletSurface.ini";

struct FilletSession : KAM_TestHostSession {
    explicit FilletSession(const std::string& runDir) : KAM_TestHostSession(runDir, {KAM_PLYRA_PLUGIN}) {
        EXPECT_EQ(session->Start(), kamhost::kExitOk) << Window();
    }
    int RunFile(const std::string& name) { return KAM_TestHostSession::RunFile(kScripts, name); }
};

// The first window of a dialog dump whose key (or, without a key, whose text) is name.
KAM_TestDump Widget(const KAM_TestDump& dump, const std::string& name) {
    std::function<KAM_TestDump(const KAM_TestDump&)> find = [&](const KAM_TestDump& n) -> KAM_TestDump {
        if ((n.contains("key") && n["key"] == name) || (!n.contains("key") && n.value("text", "") == name)) return n;
        if (n.contains("children"))
            for (const KAM_TestDump& c : n["children"]) {
                const KAM_TestDump found = find(c);
                if (!found.is_null()) return found;
            }
        return KAM_TestDump();
    };
    return find(dump);
}
std::string Text(const KAM_TestDump& dump, const std::string& name) { return Widget(dump, name).value("text", "?"); }
bool Enabled(const KAM_TestDump& dump, const std::string& name) { return Widget(dump, name).value("enabled", false); }

// The radio button of the dialog with the text.
int CheckedButton(const KAM_TestDump& dump, const std::string& text) {
    std::function<int(const KAM_TestDump&)> find = [&](const KAM_TestDump& n) -> int {
        if (n.value("text", "") == text && n.contains("checked")) return n["checked"].get<int>();
        if (n.contains("children"))
            for (const KAM_TestDump& c : n["children"]) {
                const int found = find(c);
                if (found >= 0) return found;
            }
        return -1;
    };
    return find(dump);
}

// The objects of a document dump without their selection state.
KAM_TestDump Objects(const KAM_TestDump& doc) {
    KAM_TestDump out = doc["objects"];
    for (KAM_TestDump& o : out) o.erase("selected");
    return out;
}

struct P3 {
    double x = 0, y = 0, z = 0;
};
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator*(double s, P3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(P3 a) { return std::sqrt(Dot(a, a)); }

// A rational NURBS surface read from a dump, evaluated by Cox-de Boor on homogeneous points.
struct Nurbs {
    int degree[2] = {0, 0};
    std::vector<double> knots[2];                        // the dump's knots: order + count - 2 values
    std::vector<std::vector<std::array<double, 4>>> cv;  // [i][j] = (w x, w y, w z, w)

    explicit Nurbs(const KAM_TestDump& g) {
        for (int d = 0; d < 2; ++d) {
            degree[d] = g["degree"][d];
            for (const KAM_TestDump& k : g["knots"][d]) knots[d].push_back(k);
        }
        for (const KAM_TestDump& row : g["points"]) {
            cv.emplace_back();
            for (const KAM_TestDump& p : row) {
                const double w = p.size() > 3 ? p[3].get<double>() : 1.0;
                cv.back().push_back({w * p[0].get<double>(), w * p[1].get<double>(), w * p[2].get<double>(), w});
            }
        }
    }
    double Min(int d) const { return knots[d][degree[d] - 1]; }
    double Max(int d) const { return knots[d][knots[d].size() - degree[d]]; }
    // The basis values of the count functions at t (the full knot vector has one more knot at each end).
    std::vector<double> Basis(int d, double t) const {
        std::vector<double> U;
        U.push_back(knots[d].front());
        U.insert(U.end(), knots[d].begin(), knots[d].end());
        U.push_back(knots[d].back());
        const int p = degree[d], n = int(U.size()) - p - 1;
        t = std::clamp(t, Min(d), Max(d));
        std::vector<double> N(U.size() - 1, 0.0);
        for (size_t i = 0; i + 1 < U.size(); ++i) {
            const bool last = t == U.back() && U[i] < U[i + 1] && U[i + 1] == U.back();
            N[i] = (U[i] <= t && t < U[i + 1]) || last ? 1.0 : 0.0;
        }
        for (int k = 1; k <= p; ++k)
            for (size_t i = 0; i + k + 1 < U.size(); ++i) {
                double a = 0, b = 0;
                if (U[i + k] > U[i]) a = (t - U[i]) / (U[i + k] - U[i]) * N[i];
                if (U[i + k + 1] > U[i + 1]) b = (U[i + k + 1] - t) / (U[i + k + 1] - U[i + 1]) * N[i + 1];
                N[i] = a + b;
            }
        N.resize(n);
        return N;
    }
    P3 At(double u, double v) const {
        const std::vector<double> a = Basis(0, u), b = Basis(1, v);
        double h[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < cv.size(); ++i)
            for (size_t j = 0; j < cv[i].size(); ++j)
                for (int c = 0; c < 4; ++c) h[c] += a[i] * b[j] * cv[i][j][c];
        return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
    }
    // The unit normal by central differences of the evaluation.
    P3 Normal(double u, double v) const {
        const double hu = 1e-6 * (Max(0) - Min(0)), hv = 1e-6 * (Max(1) - Min(1));
        const double u0 = std::max(Min(0), u - hu), u1 = std::min(Max(0), u + hu);
        const double v0 = std::max(Min(1), v - hv), v1 = std::min(Max(1), v + hv);
        const P3 n = Cross(At(u1, v) - At(u0, v), At(u, v1) - At(u, v0));
        return (1.0 / Norm(n)) * n;
    }
};

// Centre and radius of a least-squares circle: the plane of the first, middle and last point, then
// the algebraic fit in it; error is the largest | |p - c| - radius |.
bool FitCircle(const std::vector<P3>& p, P3& centre, double& radius, double& error) {
    const P3 o = p.front();
    P3 e1 = p.back() - o;
    P3 n = Cross(e1, p[p.size() / 2] - o);
    if (Norm(n) < 1e-12 || Norm(e1) < 1e-12) return false;
    e1 = (1.0 / Norm(e1)) * e1;
    n = (1.0 / Norm(n)) * n;
    const P3 e2 = Cross(n, e1);
    double A[3][3] = {}, b[3] = {};
    for (const P3& q : p) {
        const double x = Dot(q - o, e1), y = Dot(q - o, e2), row[3] = {x, y, 1.0}, rhs = -(x * x + y * y);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) A[i][j] += row[i] * row[j];
            b[i] += row[i] * rhs;
        }
    }
    for (int k = 0; k < 3; ++k)
        for (int i = k + 1; i < 3; ++i) {
            const double f = A[i][k] / A[k][k];
            for (int j = k; j < 3; ++j) A[i][j] -= f * A[k][j];
            b[i] -= f * b[k];
        }
    double x[3];
    for (int i = 2; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < 3; ++j) s -= A[i][j] * x[j];
        x[i] = s / A[i][i];
    }
    const double cx = -x[0] / 2, cy = -x[1] / 2;
    centre = o + (cx * e1 + cy * e2);
    radius = std::sqrt(cx * cx + cy * cy - x[2]);
    error = 0.0;
    for (const P3& q : p) error = std::max(error, std::fabs(Norm(q - centre) - radius));
    return true;
}

// A base by its exact geometry: the distance of a point to it and the unit normal there.
using Base = std::function<double(const P3& p, P3& normal)>;
Base Floor() {
    return [](const P3& p, P3& n) {
        n = {0, 0, 1};
        return std::fabs(p.z);
    };
}
Base Wall() {
    return [](const P3& p, P3& n) {
        n = {1, 0, 0};
        return std::fabs(p.x);
    };
}
Base Post(double R) {
    return [R](const P3& p, P3& n) {
        const double rho = std::hypot(p.x, p.y);
        n = {p.x / rho, p.y / rho, 0};
        return std::fabs(rho - R);
    };
}

// The worst values of the rolling-ball check over 400 sections, each a circle fitted to 17 points.
struct Ball {
    double ball = 0, centre = 0, gap[2] = {0, 0}, angle = 0;  // gap per base
    bool fitted = true;
};
Ball Measure(const Nurbs& f, double r, const Base bases[2]) {
    Ball out;
    // The section direction is the one whose ends lie on different bases.
    P3 n;
    const P3 a0 = f.At(f.Min(0), f.Min(1)), a1 = f.At(f.Max(0), f.Min(1));
    const bool split0 = (bases[0](a0, n) < bases[1](a0, n)) != (bases[0](a1, n) < bases[1](a1, n));
    const int across = split0 ? 0 : 1, along = 1 - across;
    auto at = [&](double a, double b) { return along == 0 ? f.At(a, b) : f.At(b, a); };
    for (int k = 0; k < 400; ++k) {
        const double a = f.Min(along) + (f.Max(along) - f.Min(along)) * (k + 0.5) / 400.0;
        std::vector<P3> section;
        for (int j = 0; j <= 16; ++j)
            section.push_back(at(a, f.Min(across) + (f.Max(across) - f.Min(across)) * j / 16.0));
        P3 c;
        double radius = 0, error = 0;
        if (!FitCircle(section, c, radius, error)) {
            out.fitted = false;
            continue;
        }
        out.ball = std::max({out.ball, error, std::fabs(radius - r)});
        for (const Base& base : {bases[0], bases[1]}) out.centre = std::max(out.centre, std::fabs(base(c, n) - r));
        for (const double b : {f.Min(across), f.Max(across)}) {
            const P3 p = at(a, b);
            P3 n0, n1;
            const double d0 = bases[0](p, n0), d1 = bases[1](p, n1);
            const int on = d0 < d1 ? 0 : 1;
            out.gap[on] = std::max(out.gap[on], std::min(d0, d1));
            const P3 normal = along == 0 ? f.Normal(a, b) : f.Normal(b, a);
            out.angle = std::max(out.angle, std::acos(std::min(1.0, std::fabs(Dot(normal, d0 < d1 ? n0 : n1)))));
        }
    }
    return out;
}

// The number of decimals a label shows.
int Decimals(const std::string& text) {
    const size_t dot = text.find('.');
    return dot == std::string::npos ? 0 : int(text.size() - dot - 1);
}

TEST(FilletSurfaceSession, ApplyComputesTheRollingBallFilletAndOkCommitsIt) {
    KAM_TestFolder folder;
    FilletSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("fillet_apply.kam"), kamhost::kExitOk) << s.Window();
    // Set 2's position pick waits for set 2; the radius typed computes nothing until Apply.
    EXPECT_FALSE(Enabled(s.Read("set1.json"), "StartSelRefPos1"));
    EXPECT_TRUE(Enabled(s.Read("picked.json"), "StartSelRefPos1"));
    const KAM_TestDump typed = s.Read("typed_dialog.json"), applied = s.Read("applied.json");
    EXPECT_EQ(Text(typed, "FS_ResultDegree"), "");
    EXPECT_EQ(Text(typed, "FS_DeviationValueEdge0"), "");
    EXPECT_FALSE(Enabled(typed, "FS_MatchingAnalysisActivityFlag")) << "no fillet yet";
    EXPECT_EQ(Objects(s.Read("typed.json")), Objects(s.Read("before.json")));
    EXPECT_NE(Text(applied, "FS_ResultDegree"), "");
    EXPECT_NE(Text(applied, "FS_DeviationValueEdge0"), "");
    EXPECT_TRUE(Enabled(applied, "FS_MatchingAnalysisActivityFlag"));
    EXPECT_EQ(CheckedButton(applied, "Arc NURBS (G\u00b9)"), 1);
    // "Options" shows both sub-dialogs, each bound to its side; one's own "Show" hides only that one,
    // and the panel's "Matching" hides none.
    EXPECT_TRUE(s.Read("side1.json").value("visible", false));
    EXPECT_TRUE(s.Read("side2.json").value("visible", false));
    EXPECT_EQ(Widget(s.Read("side2.json"), "SMD_NumberOfPointsEdge1").value("text", ""), "100");
    EXPECT_TRUE(s.Read("side1_kept.json").value("visible", false));
    EXPECT_FALSE(s.Read("side2_hidden.json").value("visible", true));
    EXPECT_TRUE(s.Read("side1_matching_off.json").value("visible", false));

    // The committed fillet, r = 4 between z = 0 and x = 0: every section a circle of radius r about
    // (r, y, r), its ends on the planes with the planes' normals.
    const double r = 4.0;
    const KAM_TestDump fillet = s.Read("fillet.json");
    ASSERT_FALSE(fillet.is_discarded());
    ASSERT_EQ(fillet["objects"].size(), 1u);
    const Nurbs f(fillet["objects"][0]["geometry"]);
    const Base bases[2] = {Floor(), Wall()};
    const Ball m = Measure(f, r, bases);
    EXPECT_TRUE(m.fitted);
    EXPECT_LE(m.ball, 2e-3 * r);
    EXPECT_LE(m.centre, 2e-3 * r);
    EXPECT_LE(std::max(m.gap[0], m.gap[1]), 2e-3 * r);
    EXPECT_LE(m.angle, 2e-3);
    // The centres run along the whole common edge.
    double length[2] = {1e300, -1e300};
    for (int k = 0; k <= 100; ++k)
        for (int d = 0; d < 2; ++d) {
            const double t = f.Min(d) + (f.Max(d) - f.Min(d)) * k / 100.0;
            const P3 p = d == 0 ? f.At(t, f.Min(1)) : f.At(f.Min(0), t);
            length[0] = std::min(length[0], p.y);
            length[1] = std::max(length[1], p.y);
        }
    EXPECT_LT(length[0], 0.2);
    EXPECT_GT(length[1], 19.8);
    // The reported deviations are not below the measured gap.
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(std::stod(Text(applied, i == 0 ? "FS_DeviationValueEdge0" : "FS_DeviationValueEdge1")) + 1e-6,
                  m.gap[i])
            << i;

    // OK: one record; undo gives back the objects exactly.
    const KAM_TestDump committed = s.Read("committed.json");
    EXPECT_EQ(committed["undo_record"], "KAMFilletSurface");
    EXPECT_EQ(committed["objects"].size(), 3u);
    EXPECT_EQ(Objects(s.Read("undone.json")), Objects(s.Read("before.json")));
}

// A post of radius 3 standing on the floor, r = 2: a ring of circles about the axis at distance 5,
// 2 above the floor; the deviation labels show 6 decimals.
TEST(FilletSurfaceSession, ARingAroundAStandingPost) {
    KAM_TestFolder folder;
    FilletSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("fillet_cylinder.kam"), kamhost::kExitOk) << s.Window();
    const double R = 3.0, r = 2.0;
    const KAM_TestDump fillet = s.Read("fillet.json");
    ASSERT_FALSE(fillet.is_discarded());
    const Nurbs f(fillet["objects"][0]["geometry"]);
    const Base bases[2] = {Floor(), Post(R)};
    const Ball m = Measure(f, r, bases);
    EXPECT_TRUE(m.fitted);
    EXPECT_LE(m.ball, 2e-3 * r);
    EXPECT_LE(m.centre, 2e-3 * r);
    EXPECT_LE(std::max(m.gap[0], m.gap[1]), 2e-3 * r);
    EXPECT_LE(m.angle, 2e-3);
    const KAM_TestDump applied = s.Read("applied.json");
    for (int i = 0; i < 2; ++i) {
        const std::string text = Text(applied, i == 0 ? "FS_DeviationValueEdge0" : "FS_DeviationValueEdge1");
        ASSERT_FALSE(text.empty()) << i;
        EXPECT_LE(Decimals(text), 6) << text;
        // The label rounds to 6 decimals.
        EXPECT_GE(std::stod(text) + 5e-7, m.gap[i]) << i;
    }
    EXPECT_EQ(Decimals(Text(applied, "FS_DeviationValueEdge1")), 6) << "a value below 1e-4 shows all six";
}

// Switching the matching analysis on after Apply draws each side's "Max" label at the largest
// deviation, on its contact (r = 4: the floor at x = 4, the wall at z = 4); nothing of the run draws
// after OK.
TEST(FilletSurfaceSession, MatchingShowsTheMaxLabelsOnTheContacts) {
    KAM_TestFolder folder;
    FilletSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("fillet_analyses.kam"), kamhost::kExitOk) << s.Window();
    auto labels = [](const KAM_TestDump& draw) {
        std::vector<std::string> out;
        for (const KAM_TestDump& c : draw["calls"])
            if (c["view"] == "Top" && c["call"] == "DrawDot" && c["args"].value("text", "").rfind("Max ", 0) == 0)
                out.push_back(c["args"]["text"]);
        return out;
    };
    EXPECT_TRUE(labels(s.Read("off.json")).empty());
    const KAM_TestDump on = s.Read("on.json");
    const std::vector<std::string> shown = labels(on);
    ASSERT_FALSE(shown.empty());
    for (const std::string& t : shown) {
        EXPECT_GE(Decimals(t), 4) << t;
        EXPECT_LE(Decimals(t), 6) << t;
    }
    bool onFloor = false, onWall = false;
    for (const KAM_TestDump& c : on["calls"]) {
        if (c["view"] != "Top" || c["call"] != "DrawPoint" || c["conduit"].is_null()) continue;
        const P3 p{c["args"]["point"][0], c["args"]["point"][1], c["args"]["point"][2]};
        if (std::fabs(p.x - 4.0) < 1e-3 && std::fabs(p.z) < 1e-6) onFloor = true;
        if (std::fabs(p.x) < 1e-6 && std::fabs(p.z - 4.0) < 1e-3) onWall = true;
    }
    EXPECT_TRUE(onFloor);
    EXPECT_TRUE(onWall);
    const KAM_TestDump closed = s.Read("closed.json");
    for (const KAM_TestDump& c : closed["calls"]) EXPECT_TRUE(c["conduit"].is_null()) << c.dump();
}

TEST(FilletSurfaceSession, TrimmedBasesKeepTheirIdsAndEndAtTheContacts) {
    KAM_TestFolder folder;
    FilletSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("fillet_trim.kam"), kamhost::kExitOk) << s.Window();
    const KAM_TestDump before = s.Read("before.json"), committed = s.Read("committed.json");
    ASSERT_EQ(committed["objects"].size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(committed["objects"][i]["id"], before["objects"][i]["id"]) << i;
        EXPECT_EQ(committed["objects"][i]["layer"], before["objects"][i]["layer"]) << i;
    }
    // r = 5: the floor keeps x >= 5, the wall z >= 5; each on its own plane.
    const KAM_TestDump trimmed = s.Read("fillet_trimmed.json");
    ASSERT_FALSE(trimmed.is_discarded());
    for (const KAM_TestDump& o : trimmed["objects"]) {
        const bool floor = o["id"] == "floor";
        double lowest = 1e300;
        for (const KAM_TestDump& v : o["geometry"]["vertices"]) {
            const double x = v["point"][0], z = v["point"][2];
            EXPECT_NEAR(floor ? z : x, 0.0, 1e-9) << o["id"];
            lowest = std::min(lowest, floor ? x : z);
        }
        EXPECT_NEAR(lowest, 5.0, 1e-2) << o["id"];
    }
    EXPECT_EQ(Objects(s.Read("undone.json")), Objects(before));
    // A cancelled run after Apply leaves the document alone.
    EXPECT_EQ(Objects(s.Read("cancelled.json")), Objects(before));
    // The second run shows the same window: its widgets keep their ids.
    const KAM_TestDump run1 = s.Read("run1.json"), run2 = s.Read("run2.json");
    for (const char* key : {"FS_Radius", "FS_Trim1", "StartSelSet0", "FS_MatchingAnalysisOptionsButton"}) {
        ASSERT_TRUE(Widget(run1, key).contains("id")) << key;
        EXPECT_EQ(Widget(run1, key)["id"], Widget(run2, key)["id"]) << key;
    }
    // The trim flags are settings: the first run's OK stored them on, so the cancelled second run trimmed too.
    EXPECT_EQ(Widget(run2, "FS_Trim0").value("checked", -1), 1);
}

TEST(FilletSurfaceSession, TheNextRunSeesTheStoredSettings) {
    KAM_TestFolder folder;
    const std::string run = folder.Sub("run");
    {
        FilletSession s(run);
        ASSERT_EQ(s.RunFile("fillet_apply.kam"), kamhost::kExitOk) << s.Window();
    }
    {
        FilletSession s(run);
        // Started from the menu this time.
        ASSERT_EQ(s.RunFile("fillet_settings.kam"), kamhost::kExitOk) << s.Window();
        EXPECT_NE(s.Window().find("RunScript: ! TQFilletSurface"), std::string::npos) << s.Window();
        const KAM_TestDump stored = s.Read("stored.json");
        EXPECT_EQ(Text(stored, "FS_Radius"), "4.0");
        EXPECT_EQ(CheckedButton(stored, "Arc NURBS (G\u00b9)"), 1);
        EXPECT_EQ(CheckedButton(stored, "Arc Bezier (G\u00b9)"), 0);
    }
    // "Blend (G2)" writes 6, saved by the OK of the second run.
    std::ifstream in(run + kSettings);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t type = text.find("FS_FilletType=");
    ASSERT_NE(type, std::string::npos) << text;
    EXPECT_EQ(text.substr(type, 15), "FS_FilletType=6") << text;
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(text[type + 15]))) << text;
    EXPECT_NE(text.find("FS_Radius=4.0"), std::string::npos) << text;
    EXPECT_EQ(text.find("FS_ShapeFactor"), std::string::npos) << "not a setting";
    EXPECT_EQ(text.find("FS_Invert0"), std::string::npos) << "not a setting";
}

// Stored values the panel cannot show: a type no button carries computes as stored, with every type
// button left unchecked; a radius that is no number is not read, and the default computes.
TEST(FilletSurfaceSession, StoredValuesNoWidgetShows) {
    KAM_TestFolder folder;
    const struct {
        const char* name;
        const char* line;
        const char* radius;
    } rows[] = {{"type", "FS_FilletType=1", "5.0"}, {"nan", "FS_Radius=nan", "5.0"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string run = folder.Sub(r.name);
        std::filesystem::create_directories(std::filesystem::path(run + kSettings).parent_path());
        std::ofstream(run + kSettings, std::ios::binary) << "[settings]\r\n" << r.line << "\r\n";
        FilletSession s(run);
        ASSERT_EQ(s.RunFile("fillet_stored.kam"), kamhost::kExitOk) << s.Window();
        const KAM_TestDump stored = s.Read("stored.json"), applied = s.Read("stored_applied.json");
        if (std::string(r.name) == "type")
            for (const char* text :
                 {"Chamfer (G\u00b0)", "Arc Bezier (G\u00b9)", "Arc NURBS (G\u00b9)", "Blend (G\u00b2)"})
                EXPECT_EQ(CheckedButton(stored, text), 0) << text;
        EXPECT_EQ(Text(stored, "FS_Radius"), r.radius);
        EXPECT_NE(Text(applied, "FS_ResultDegree"), "");
        EXPECT_EQ(s.Read("stored_ok.json")["objects"].size(), 3u);
    }
}

// Faces that do not meet, and a face collapsed to a line: OK makes nothing, the run fails and the
// command window names the cause (the script's own expectations).
TEST(FilletSurfaceSession, OkThatMakesNoFilletFailsWithItsCause) {
    KAM_TestFolder folder;
    FilletSession s(folder.Sub("run"));
    EXPECT_EQ(s.RunFile("fillet_checks.kam"), kamhost::kExitOk) << s.Window();
}

TEST(FilletSurfaceSession, BadInputComputesNothingAndLeavesTheInputs) {
    KAM_TestFolder folder;
    FilletSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("fillet_bad_input.kam"), kamhost::kExitOk) << s.Window();
    // The edits refuse a radius below 0.001 and a smoothing factor above 0.25: of 0.5 the 5 is not
    // taken, and the 0 typed before it stays in force.
    EXPECT_EQ(Text(s.Read("refused.json"), "FS_Radius"), "5.0");
    const KAM_TestDump noBall = s.Read("no_ball.json");
    EXPECT_EQ(Text(noBall, "FS_SmoothingFactor"), "0.0");
    // r = 50 on faces of 20: no ball fits, no result, OK adds nothing.
    EXPECT_EQ(Text(noBall, "FS_Radius"), "50.0");
    EXPECT_EQ(Text(noBall, "FS_ResultDegree"), "");
    EXPECT_EQ(Objects(s.Read("after_ok.json")), Objects(s.Read("before.json")));
    // An outside delete empties set 2: its position pick and Ok are disabled.
    const KAM_TestDump deleted = s.Read("deleted.json");
    EXPECT_FALSE(Enabled(deleted, "StartSelRefPos1"));
    EXPECT_FALSE(Enabled(deleted, "Ok"));
    EXPECT_FALSE(Enabled(deleted, "Apply"));
    EXPECT_EQ(s.Read("after_delete.json")["objects"].size(), 1u);
}

}  // namespace
