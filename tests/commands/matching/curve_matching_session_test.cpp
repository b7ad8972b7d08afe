// The Curve Matching command in the host with the main plug-in, on a cubic curve, a cubic reference
// curve, a point, a two-point line, a polyline and a bicubic patch. The results are read back from
// `@dump geometry` and measured at the joint by the test's own B-spline derivatives: position, unit
// tangent, curvature vector K = d2C/ds2 and its arc-length derivatives dK/ds and d2K/ds2, each curve
// oriented so that the reference arrives at the joint and the matched curve leaves it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image.h>

#include "analysis/matching/curve_matching_analysis_definition_impl.h"
#include "analysis/matching/surface_matching_analysis_display.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_window.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/matching/scripts";

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, const V3& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }

// A non-rational B-spline as the scene writes it (knots without the two outer ones).
struct Spline {
    int p = 0;
    std::vector<double> k;
    std::vector<V3> cv;
    explicit Spline(const KAM_TestDump& g) {
        p = g["degree"];
        std::vector<double> scene;
        for (const KAM_TestDump& t : g["knots"]) scene.push_back(t);
        k.push_back(scene.front());
        k.insert(k.end(), scene.begin(), scene.end());
        k.push_back(scene.back());
        for (const KAM_TestDump& q : g["points"]) {
            EXPECT_TRUE(q.size() == 3 || q[3].get<double>() == 1.0) << "the fixtures are polynomial";
            cv.push_back({q[0].get<double>(), q[1].get<double>(), q[2].get<double>()});
        }
    }
    double T0() const { return k[p]; }
    double T1() const { return k[cv.size()]; }
    // The point of the spline of degree q over knots kk with points P at t, by de Boor; the span is
    // the last one starting at or below t, so that the end takes its left span.
    static V3 DeBoor(int q, const std::vector<double>& kk, const std::vector<V3>& P, double t) {
        const int n = static_cast<int>(P.size());
        int span = q;
        while (span < n - 1 && t >= kk[span + 1]) ++span;
        std::vector<V3> d(P.begin() + (span - q), P.begin() + (span + 1));
        for (int r = 1; r <= q; ++r)
            for (int j = q; j >= r; --j) {
                const int i = span - q + j;
                const double den = kk[i + q + 1 - r] - kk[i];
                const double a = den > 0 ? (t - kk[i]) / den : 0.0;
                d[j] = (1 - a) * d[j - 1] + a * d[j];
            }
        return d[q];
    }
    // Derivative j at t (0 to 4), from the differenced control points.
    V3 Derivative(int j, double t) const {
        std::vector<V3> P = cv;
        std::vector<double> kk = k;
        int q = p;
        for (int r = 0; r < j; ++r) {
            if (q == 0) return {};
            std::vector<V3> D;
            for (size_t i = 0; i + 1 < P.size(); ++i) {
                const double den = kk[i + q + 1] - kk[i + 1];
                D.push_back(den > 0 ? (q / den) * (P[i + 1] - P[i]) : V3{});
            }
            P = D;
            kk = std::vector<double>(kk.begin() + 1, kk.end() - 1);
            --q;
        }
        return DeBoor(q, kk, P, t);
    }
};

// Position and the arc-length derivatives D1 (unit tangent) to D4 (d2K/ds2) at one end, oriented as asked.
struct EndRecord {
    V3 d[5];
};

EndRecord ArcLengthRecord(const Spline& c, double t, bool reversed) {
    V3 raw[5];
    for (int j = 0; j <= 4; ++j) raw[j] = c.Derivative(j, t);
    if (reversed) {
        raw[1] = -1.0 * raw[1];
        raw[3] = -1.0 * raw[3];
    }
    const V3 &C1 = raw[1], &C2 = raw[2], &C3 = raw[3], &C4 = raw[4];
    const double s1 = Norm(C1);
    const double s2 = Dot(C1, C2) / s1;
    const double s3 = (Dot(C2, C2) + Dot(C1, C3) - s2 * s2) / s1;
    const double s4 = (3 * Dot(C2, C3) + Dot(C1, C4) - 3 * s2 * s3) / s1;
    const double t1 = 1 / s1, t2 = -s2 / std::pow(s1, 3), t3 = (3 * s2 * s2 - s1 * s3) / std::pow(s1, 5);
    const double t4 = (-15 * s2 * s2 * s2 + 10 * s1 * s2 * s3 - s1 * s1 * s4) / std::pow(s1, 7);
    EndRecord r;
    r.d[0] = raw[0];
    r.d[1] = t1 * C1;
    r.d[2] = (t1 * t1) * C2 + t2 * C1;
    r.d[3] = (t1 * t1 * t1) * C3 + (3 * t1 * t2) * C2 + t3 * C1;
    r.d[4] = std::pow(t1, 4) * C4 + (6 * t1 * t1 * t2) * C3 + (3 * t2 * t2 + 4 * t1 * t3) * C2 + t4 * C1;
    return r;
}

// The end of c (0 start, 1 end), oriented so that the curve leaves the joint (leaving) or arrives at it.
EndRecord End(const Spline& c, int end, bool leaving) {
    const bool reversed = (end == 1) == leaving;
    return ArcLengthRecord(c, end == 0 ? c.T0() : c.T1(), reversed);
}

// The worst order that agrees: -1 when the positions differ beyond 1e-9 of the size; order k when
// orders 0..k agree (relative 1e-9 to the larger magnitude, absolute below 1).
int AgreedOrder(const EndRecord& a, const EndRecord& b, double size, int upTo, std::string* report = nullptr) {
    if (Norm(a.d[0] - b.d[0]) > 1e-9 * size) {
        if (report) *report = "gap " + std::to_string(Norm(a.d[0] - b.d[0]));
        return -1;
    }
    for (int k = 1; k <= upTo; ++k) {
        const double scale = std::max({1.0, Norm(a.d[k]), Norm(b.d[k])});
        const double miss = Norm(a.d[k] - b.d[k]);
        if (miss > 1e-9 * scale) {
            if (report) *report = "order " + std::to_string(k) + " misses by " + std::to_string(miss / scale);
            return k - 1;
        }
    }
    return upTo;
}

KAM_TestDump Object(const KAM_TestDump& dump, const std::string& id) {
    for (const KAM_TestDump& o : dump["objects"])
        if (o["id"] == id) return o["geometry"];
    return {};
}

const char* const kRadioText[4] = {"Position (G\u00b0)", "Tangency (G\u00b9)", "Curvature (G\u00b2)", "Flow (G\u00b3)"};

// Each keyed widget's enabled and checked state in a dialog dump, and the checked state of the
// buttons by text.
struct DialogState {
    std::map<std::string, KAM_TestDump> byKey, byText;
    explicit DialogState(const KAM_TestDump& dump) { Walk(dump); }
    void Walk(const KAM_TestDump& n) {
        if (n.contains("key") && n["key"].is_string()) byKey[n["key"]] = n;
        if (n.contains("text") && n["text"].is_string()) byText[n["text"]] = n;
        if (n.contains("children"))
            for (const KAM_TestDump& c : n["children"]) Walk(c);
    }
    bool Enabled(const std::string& key) const { return byKey.at(key).value("enabled", true); }
    int Checked(const std::string& key) const { return byKey.at(key).value("checked", -1); }
};

class CurveMatchingSession : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<KAM_TestHostSession>(folder.Path(), std::vector<std::string>{KAM_PLYRA_PLUGIN});
    }
    void Start() { ASSERT_EQ(host->session->Start(), kamhost::kExitOk) << host->Window(); }
    int Run(const std::string& text) { return host->Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host->Read(name); }
    std::string Window() const { return host->Window(); }
    void WriteSettings(const std::string& text) {
        const std::filesystem::path dir = std::filesystem::path(folder.Path()) / "appdata/Norvel/PlyraPlugInForRhino";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "KAMCurveMatching.ini") << text;
    }

    // The radio buttons share their texts with the combo box's selection: they are clicked by id, read
    // from the dialog of a first, cancelled run (the dialog and its ids stay for the later runs).
    void LearnRadioIds() {
        ASSERT_EQ(Run("@open curve_matching_scene.json\nTQCurveMatching\n@pick curve at -1.2,0.9,0\n"
                      "@pick ref at 0.6,0.5,0.2\n@dump dialog \"Curve Matching\" ids.json\n"
                      "@dlg \"Curve Matching\" click \"Cancel\"\n"),
                  kamhost::kExitOk)
            << Window();
        std::function<void(const KAM_TestDump&)> walk = [&](const KAM_TestDump& n) {
            for (int c = 0; c < 4; ++c)
                if (n.value("class", "") == "Button" && n.value("text", "") == kRadioText[c])
                    radio[c] = "#" + std::to_string(n["id"].get<int>());
            // The header's first picture button (no text) is Undo.
            if (undo.empty() && n.value("class", "") == "Button" && n.value("text", "x").empty())
                undo = "#" + std::to_string(n["id"].get<int>());
            if (n.contains("children"))
                for (const KAM_TestDump& child : n["children"]) walk(child);
        };
        walk(Read("ids.json"));
        ASSERT_FALSE(undo.empty());
        for (const std::string& r : radio) ASSERT_FALSE(r.empty());
    }
    // A click on the continuity radio button c.
    std::string Continuity(int c) const { return "@dlg \"Curve Matching\" click " + radio[c] + "\n"; }

    std::string radio[4], undo;
    KAM_TestFolder folder;
    std::unique_ptr<KAM_TestHostSession> host;
};

constexpr double kSize = 6.0;  // the fixture's extent

// The matched end of the result against the reference's end, the reference arriving and the result leaving.
int MeasuredOrder(const KAM_TestDump& dump, const std::string& curve, int curveEnd, const std::string& reference,
                  int refEnd, int upTo, std::string* report, bool resultArrives = false) {
    const Spline c(Object(dump, curve)), r(Object(dump, reference));
    return AgreedOrder(End(r, refEnd, false), End(c, curveEnd, !resultArrives), kSize, upTo, report);
}

TEST_F(CurveMatchingSession, EachContinuityMeetsTheReferenceEndExactlyAndUndoRestores) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve ref pt line poly patch before.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump before = Read("before.json");
    for (int c = 0; c <= 3; ++c) {
        SCOPED_TRACE(c);
        const std::string name = "g" + std::to_string(c) + ".json";
        ASSERT_EQ(Run(std::string("TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n") +
                      Continuity(c) + "@dlg \"Curve Matching\" click \"Ok\"\n" +
                      "@expect undo \"KAMCurveMatching\"\n@dump geometry curve ref " + name +
                      "\n@undo\n@dump geometry curve ref pt line poly patch undone.json\n"),
                  kamhost::kExitOk)
            << Window();
        const KAM_TestDump result = Read(name);
        std::string report;
        EXPECT_GE(MeasuredOrder(result, "curve", 1, "ref", 1, c, &report), c) << report;
        {
            const EndRecord r = End(Spline(Object(result, "ref")), 1, false);
            const EndRecord m = End(Spline(Object(result, "curve")), 1, true);
            std::printf("[end] G%d: gap %.3g", c, Norm(r.d[0] - m.d[0]));
            for (int k = 1; k <= c; ++k)
                std::printf(" order %d %.3g", k, Norm(r.d[k] - m.d[k]) / std::max({1.0, Norm(r.d[k]), Norm(m.d[k])}));
            std::printf("\n");
        }
        // The start of the curve is free: nothing holds it, and the reference is only read.
        EXPECT_EQ(Object(result, "ref"), Object(before, "ref"));
        EXPECT_EQ(Read("undone.json"), before);
    }
}

// A stored 4 reaches the operator through the parameter; anything above 4 is used as 4.
TEST_F(CurveMatchingSession, ContinuityFourFromTheSettingsMeetsTheFourthOrderAndSaveKeepsIt) {
    KAM_TestDump four;
    for (const int stored : {4, 5}) {
        SCOPED_TRACE(stored);
        WriteSettings("[settings]\nCM_Continuity=" + std::to_string(stored) + "\n");
        host = std::make_unique<KAM_TestHostSession>(folder.Path(), std::vector<std::string>{KAM_PLYRA_PLUGIN});
        Start();
        ASSERT_EQ(Run("@open curve_matching_scene.json\nTQCurveMatching\n@pick curve at -1.2,0.9,0\n"
                      "@pick ref at 0.6,0.5,0.2\n@dlg \"Curve Matching\" click \"Apply\"\n"
                      "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry curve ref g4.json\n@save g4.k3dm\n"
                      "@open curve_matching_scene.json\n@open g4.k3dm\n@dump geometry curve ref reopened.json\n"),
                  kamhost::kExitOk)
            << Window();
        const KAM_TestDump result = Read("g4.json");
        std::string report;
        EXPECT_EQ(MeasuredOrder(result, "curve", 1, "ref", 1, 4, &report), 4) << report;
        // The fourth derivative of a cubic reference is 0, so the result is raised to hold it.
        EXPECT_GE(Object(result, "curve")["degree"].get<int>(), 4);
        EXPECT_EQ(Read("reopened.json"), result);
        if (stored == 4)
            four = result;
        else
            EXPECT_EQ(result, four) << "5 computes what 4 does";
        ASSERT_EQ(host->session->Finish(), kamhost::kExitOk) << Window();
    }
}

TEST_F(CurveMatchingSession, CancelLeavesTheDocumentAndAPickAsFarFromBothEndsMatchesTheEnd) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve ref pt line poly patch before.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(3) +
                  "@dlg \"Curve Matching\" click \"Cancel\"\n"
                  "@dump geometry curve ref pt line poly patch cancelled.json\n"),
              kamhost::kExitOk)
        << Window();
    EXPECT_EQ(Read("cancelled.json"), Read("before.json"));

    // The line's midpoint lies exactly as far from both ends: end 1 meets (the measure at end 1 says
    // so). A two-point line cannot hold G2 rows and is raised in degree; its start is free.
    ASSERT_EQ(Run("TQCurveMatching\n@pick line at -2,5.25,0\n@pick ref at 0.6,0.5,0.2\n" + Continuity(2) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump geometry line ref tie.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump tie = Read("tie.json");
    std::string report;
    EXPECT_GE(MeasuredOrder(tie, "line", 1, "ref", 1, 2, &report), 2) << report;
    // Three rows of one end need three control points: the line is raised to degree 2.
    EXPECT_EQ(Object(tie, "line")["degree"].get<int>(), 2);
}

TEST_F(CurveMatchingSession, KeptOppositeEndHoldsItsDerivativesAndAFreeOneMovesOnlyWithTheBlend) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve before.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n"
                  "@dlg \"Curve Matching\" click \"Keep Opposite End\"\n"
                  "@dlg \"Curve Matching\" select key:CM_ContinuityFix \"Curvature (G\u00b2)\"\n" +
                  Continuity(2) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump geometry curve ref kept.json\n@undo\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump geometry curve ref unblended.json\n@undo\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n"
                  "@dlg \"Curve Matching\" click \"Factor\"\n" +
                  Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump geometry curve ref blended.json\n"),
              kamhost::kExitOk)
        << Window();
    const Spline input(Object(Read("before.json"), "curve"));
    const KAM_TestDump kept = Read("kept.json");
    std::string report;
    EXPECT_GE(MeasuredOrder(kept, "curve", 1, "ref", 1, 2, &report), 2) << report;
    const Spline held(Object(kept, "curve"));
    for (int j = 0; j <= 2; ++j) {
        const V3 a = held.Derivative(j, held.T0()), b = input.Derivative(j, input.T0());
        EXPECT_LT(Norm(a - b), 1e-9 * std::max({1.0, Norm(a), Norm(b)})) << "order " << j;
    }
    // Blend off: only the two end rows of the matched end move.
    const Spline unblended(Object(Read("unblended.json"), "curve"));
    ASSERT_EQ(unblended.cv.size(), input.cv.size());
    for (size_t i = 0; i + 2 < input.cv.size(); ++i) EXPECT_EQ(Norm(unblended.cv[i] - input.cv[i]), 0.0) << i;
    // Blend on with the opposite end free: the change spreads to the start, and the joint still holds.
    const KAM_TestDump blended = Read("blended.json");
    EXPECT_GE(MeasuredOrder(blended, "curve", 1, "ref", 1, 1, &report), 1) << report;
    const Spline spread(Object(blended, "curve"));
    EXPECT_GT(Norm(spread.cv[1] - input.cv[1]), 1e-6);
}

TEST_F(CurveMatchingSession, PointReferenceMatchesThePositionOnlyWithItsControlsDisabled) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve before.json\n"
                  "TQCurveMatching\n@pick curve at -5.8,0.1,0\n@pick pt\n"
                  "@dlg \"Curve Matching\" click \"Apply\"\n@dump dialog \"Curve Matching\" point_dialog.json\n"
                  "@dlg \"Curve Matching\" click \"Matching\"\n@dlg \"Curve Matching\" click key:AnalysisShowButton\n"
                  "@dump dialog \"Curve Matching Instant Analysis\" point_analysis.json\n"
                  "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry curve point.json\n"),
              kamhost::kExitOk)
        << Window();
    const Spline input(Object(Read("before.json"), "curve"));
    const Spline moved(Object(Read("point.json"), "curve"));
    // The pick lies near the start: the start meets the point, the rest of the net stays.
    EXPECT_LT(Norm(moved.cv.front() - V3{0, 2, 0.5}), 1e-12);
    for (size_t i = 1; i < input.cv.size(); ++i) EXPECT_EQ(Norm(moved.cv[i] - input.cv[i]), 0.0) << i;
    std::vector<std::pair<std::string, bool>> enabled;
    std::function<void(const KAM_TestDump&)> walk = [&](const KAM_TestDump& n) {
        if (n.contains("key") && n["key"].is_string()) enabled.emplace_back(n["key"], n.value("enabled", true));
        if (n.contains("text") && n["text"] == kRadioText[2]) enabled.emplace_back("radio", n.value("enabled", true));
        if (n.contains("children"))
            for (const KAM_TestDump& c : n["children"]) walk(c);
    };
    walk(Read("point_dialog.json"));
    // Diagnosis mode 1 (position) for a point, whatever the continuity holds.
    EXPECT_EQ(DialogState(Read("point_analysis.json")).byText.at(kRadioText[0]).value("checked", -1), 1);
    for (const auto& [key, on] : enabled)
        if (key == "radio" || key == "CM_AverageFlag" || key == "CM_MergeCurves" || key == "CM_TrimRefCurve")
            EXPECT_FALSE(on) << key;
}

TEST_F(CurveMatchingSession, AverageMovesBothCurvesToMeetEachOther) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve ref before.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n"
                  "@dlg \"Curve Matching\" click \"Average\"\n" +
                  Continuity(2) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump geometry curve ref average.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump before = Read("before.json"), average = Read("average.json");
    EXPECT_NE(Object(average, "ref"), Object(before, "ref"));
    EXPECT_NE(Object(average, "curve"), Object(before, "curve"));
    std::string report;
    EXPECT_GE(MeasuredOrder(average, "curve", 1, "ref", 1, 2, &report), 2) << report;
    // The joint lies midway between the two ends as they were.
    const Spline c0(Object(before, "curve")), r0(Object(before, "ref")), c1(Object(average, "curve"));
    const V3 mid = 0.5 * (c0.Derivative(0, c0.T1()) + r0.Derivative(0, r0.T1()));
    EXPECT_LT(Norm(c1.Derivative(0, c1.T1()) - mid), 1e-9 * kSize);
}

TEST_F(CurveMatchingSession, JoinGivesOneCurveThroughTheJoint) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve ref before.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n"
                  "@dlg \"Curve Matching\" click \"Trim\"\n@dlg \"Curve Matching\" click \"Join\"\n"
                  "@dump dialog \"Curve Matching\" join_dialog.json\n" +
                  Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump doc joined_doc.json\n@dump geometry curve joined.json\n@undo\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump geometry curve ref plain.json\n@undo\n"),
              kamhost::kExitOk)
        << Window();
    // Join clears trim.
    const DialogState dialog(Read("join_dialog.json"));
    EXPECT_EQ(dialog.Checked("CM_MergeCurves"), 1);
    EXPECT_EQ(dialog.Checked("CM_TrimRefCurve"), 0);
    int curves = 0;
    const KAM_TestDump doc = Read("joined_doc.json");
    for (const KAM_TestDump& o : doc["objects"])
        if (o["class"] == "CRhinoCurveObject" && (o["name"] == "curve" || o["name"] == "ref")) ++curves;
    EXPECT_EQ(curves, 1) << "the join replaces both curves";
    // The joined curve runs through both curves' far ends and the joint.
    const Spline joined(Object(Read("joined.json"), "curve"));
    const V3 a = joined.Derivative(0, joined.T0()), b = joined.Derivative(0, joined.T1());
    const V3 refStart{5, -3, 0}, curveStart{-6, 0, 0};
    EXPECT_LT(std::min(Norm(a - refStart) + Norm(b - curveStart), Norm(a - curveStart) + Norm(b - refStart)), 1e-9);
    // A dense walk along the join meets the joint.
    double nearest = 1e300;
    for (int i = 0; i <= 4000; ++i) {
        const double t = joined.T0() + (joined.T1() - joined.T0()) * i / 4000.0;
        nearest = std::min(nearest, Norm(joined.Derivative(0, t) - V3{0.5, 0.5, 0.2}));
    }
    EXPECT_LT(nearest, 1e-2);
    std::string report;
    EXPECT_GE(MeasuredOrder(Read("plain.json"), "curve", 1, "ref", 1, 1, &report), 1) << report;
}

TEST_F(CurveMatchingSession, EdgeReferenceWithTrimAddsACurveAndLeavesTheEdgeWithoutAverage) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry patch before.json\n@dump doc doc_before.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick patch.edge 0 at 1,3,0.45\n"
                  "@dlg \"Curve Matching\" click \"Trim\"\n" +
                  Continuity(1) +
                  "@dump dialog \"Curve Matching\" edge_dialog.json\n"
                  "@dlg \"Curve Matching\" click \"Ok\"\n@dump doc doc_after.json\n@dump geometry patch after.json\n"
                  "@dump geometry curve new1 edge.json\n"),
              kamhost::kExitOk)
        << Window();
    EXPECT_EQ(Read("after.json"), Read("before.json"));
    EXPECT_EQ(Read("doc_after.json")["objects"].size(), Read("doc_before.json")["objects"].size() + 1);
    const DialogState dialog(Read("edge_dialog.json"));
    EXPECT_FALSE(dialog.Enabled("CM_AverageFlag"));
    EXPECT_TRUE(dialog.Enabled("CM_TrimRefCurve"));
    EXPECT_TRUE(dialog.Enabled("CM_MergeCurves"));
    // The edge's kept part is the whole edge: the new curve is the edge as a curve, and the matched
    // end meets it at G1.
    const KAM_TestDump edge = Read("edge.json");
    std::string report;
    const Spline c(Object(edge, "curve")), e(Object(edge, "new1"));
    const V3 joint = c.Derivative(0, c.T1());
    const double toStart = Norm(joint - e.Derivative(0, e.T0())), toEnd = Norm(joint - e.Derivative(0, e.T1()));
    EXPECT_LT(std::min(toStart, toEnd), 1e-9 * kSize);
    const int refEnd = toEnd < toStart ? 1 : 0;
    const EndRecord r = End(e, refEnd, false), m = End(c, 1, true);
    EXPECT_GE(std::max(AgreedOrder(r, m, kSize, 1, &report), AgreedOrder(r, End(c, 1, false), kSize, 1)), 1) << report;
}

TEST_F(CurveMatchingSession, InstantMatchingAnalysisFollowsTheContinuityAndHidesOnClose) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\nTQCurveMatching\n@pick curve at -1.2,0.9,0\n"
                  "@pick ref at 0.6,0.5,0.2\n@dlg \"Curve Matching\" click \"Matching\"\n"
                  "@dlg \"Curve Matching\" click key:AnalysisShowButton\n" +
                  Continuity(2) + "@dump dialog \"Curve Matching Instant Analysis\" curvature.json\n" + Continuity(3) +
                  "@dump dialog \"Curve Matching Instant Analysis\" flow.json\n" + Continuity(0) +
                  "@dump dialog \"Curve Matching Instant Analysis\" position.json\n"
                  "@dump dialog \"Curve Matching\" main.json\n"
                  "@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump dialog \"Curve Matching Instant Analysis\" closed.json\n"),
              kamhost::kExitOk)
        << Window();
    // The sub-dialog's mode radio follows the continuity (diagnosis modes 4, 8, 1), its Show box
    // and the main dialog's Matching box share one key.
    EXPECT_EQ(DialogState(Read("curvature.json")).byText.at(kRadioText[2]).value("checked", -1), 1);
    EXPECT_EQ(DialogState(Read("flow.json")).byText.at(kRadioText[3]).value("checked", -1), 1);
    const DialogState position(Read("position.json"));
    EXPECT_EQ(position.byText.at(kRadioText[0]).value("checked", -1), 1);
    EXPECT_EQ(position.Checked("CurveMatchingAnalysisActivityFlag"), 1);
    EXPECT_TRUE(Read("position.json").value("visible", false));
    // Position has no scale to adjust; continuity 0 disables invert.
    EXPECT_FALSE(DialogState(Read("main.json")).Enabled("CMD_AdjustScaleButton"));
    EXPECT_FALSE(Read("closed.json").value("visible", true));
}

TEST_F(CurveMatchingSession, SettingsComeBackAfterARestartAndGarbageKeepsTheDefaults) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\nTQCurveMatching\n@pick curve at -1.2,0.9,0\n"
                  "@pick ref at 0.6,0.5,0.2\n@dlg \"Curve Matching\" click \"Keep Opposite End\"\n" +
                  Continuity(3) + "@dlg \"Curve Matching\" click \"Ok\"\n"),
              kamhost::kExitOk)
        << Window();
    ASSERT_EQ(host->session->Finish(), kamhost::kExitOk) << Window();
    host = std::make_unique<KAM_TestHostSession>(folder.Path(), std::vector<std::string>{KAM_PLYRA_PLUGIN});
    Start();
    ASSERT_EQ(Run("@open curve_matching_scene.json\nTQCurveMatching\n@dump dialog \"Curve Matching\" again.json\n"
                  "@key press escape\n"),
              kamhost::kExitOk)
        << Window();
    const DialogState again(Read("again.json"));
    EXPECT_EQ(again.byText.at(kRadioText[3]).value("checked", -1), 1);
    EXPECT_EQ(again.Checked("CM_KeepOppositeEndFlag"), 1);
    ASSERT_EQ(host->session->Finish(), kamhost::kExitOk) << Window();

    WriteSettings("\x01\xff[settings\nCM_Continuity=banana\n=\n[[[\n");
    host = std::make_unique<KAM_TestHostSession>(folder.Path(), std::vector<std::string>{KAM_PLYRA_PLUGIN});
    Start();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve ref pt line poly patch before.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@key press escape\n"
                  "@dlg \"Curve Matching\" click \"Cancel\"\n"
                  "@dump geometry curve ref pt line poly patch escaped.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n"
                  "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry curve ref garbage.json\n"),
              kamhost::kExitOk)
        << Window();
    // Escape ends the pick; the run's dialog stays until it is cancelled.
    EXPECT_EQ(Read("escaped.json"), Read("before.json"));
    std::string report;
    EXPECT_GE(MeasuredOrder(Read("garbage.json"), "curve", 1, "ref", 1, 1, &report), 1) << report;
}

// The Top view: 20 pixels a unit about the origin, screen y down.
std::string Pixel(const V3& p) {
    return std::to_string(static_cast<int>(std::lround(400 + 20 * p.x))) + " " +
           std::to_string(static_cast<int>(std::lround(300 - 20 * p.y)));
}

// The parameter of the point of c nearest to p: the best of a dense sampling, refined by Newton.
double Nearest(const Spline& c, const V3& p) {
    double best = c.T0(), d = 1e300;
    for (int i = 0; i <= 2000; ++i) {
        const double t = c.T0() + (c.T1() - c.T0()) * i / 2000.0;
        const double e = Norm(c.Derivative(0, t) - p);
        if (e < d) d = e, best = t;
    }
    for (int k = 0; k < 30; ++k) {
        const V3 r = c.Derivative(0, best) - p, d1 = c.Derivative(1, best), d2 = c.Derivative(2, best);
        const double f = Dot(r, d1), g = Dot(d1, d1) + Dot(r, d2);
        if (g == 0) break;
        best = std::min(c.T1(), std::max(c.T0(), best - f / g));
    }
    return best;
}

TEST_F(CurveMatchingSession, EndToolClickInvertsAndItsBaseDragMovesTheMeetingPointInOneStep) {
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry long ref before.json\n"), kamhost::kExitOk)
        << Window();
    const KAM_TestDump before = Read("before.json");
    const Spline input(Object(before, "long")), reference(Object(before, "ref"));
    // The tool starts at the reference's end along its tangent, a quarter of the chord long; its
    // click marker sits halfway.
    const V3 base = reference.Derivative(0, reference.T1());
    const V3 t = (1 / Norm(reference.Derivative(1, reference.T1()))) * reference.Derivative(1, reference.T1());
    const double length = Norm(input.Derivative(0, input.T0()) - input.Derivative(0, input.T1())) / 4;
    const std::string click = Pixel(base + (0.5 * length) * t);
    const std::string pick = "TQCurveMatching\n@view Top\n@pick long at -1.2,-1,0\n@pick ref at 0.6,0.5,0.2\n";
    ASSERT_EQ(Run(pick + "@mouse move " + click + "\n@mouse down " + click + "\n@mouse up " + click +
                  "\n@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry long ref inverted.json\n@undo\n"),
              kamhost::kExitOk)
        << Window();
    std::string report;
    // Inverted, the matched curve arrives at the joint as the reference does: it leaves backwards.
    EXPECT_GE(MeasuredOrder(Read("inverted.json"), "long", 1, "ref", 1, 1, &report, true), 1) << report;
    EXPECT_EQ(MeasuredOrder(Read("inverted.json"), "long", 1, "ref", 1, 1, nullptr, false), 0);

    // The base dragged along the reference, with trim: the joint follows to the nearest reference
    // point, the reference keeps the part before it, and one Undo takes the whole drag back.
    const std::string drag = "@mouse move " + Pixel(base) + "\n@mouse down " + Pixel(base) +
                             "\n@mouse move 420 291\n@mouse move 430 292\n@mouse move 445 294\n@mouse up 445 294\n";
    ASSERT_EQ(Run(pick + "@dlg \"Curve Matching\" click \"Trim\"\n" + drag +
                  "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry long ref dragged.json\n@undo\n" + pick + drag +
                  "@dlg \"Curve Matching\" click " + undo +
                  "\n@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump geometry long ref undone.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump dragged = Read("dragged.json");
    const Spline moved(Object(dragged, "long")), trimmed(Object(dragged, "ref"));
    const V3 joint = moved.Derivative(0, moved.T1());
    const double u = Nearest(reference, joint);
    EXPECT_LT(Norm(reference.Derivative(0, u) - joint), 1e-9 * kSize);
    EXPECT_GT(u, reference.T0() + 0.1);
    EXPECT_LT(u, reference.T1() - 0.1);
    // G1 (the default) at the reference's point u, the reference arriving there.
    EndRecord r = ArcLengthRecord(reference, u, false);
    EXPECT_GE(AgreedOrder(r, End(moved, 1, true), kSize, 1, &report), 1) << report;
    // The trimmed reference runs from its start to the joint and lies on the reference.
    EXPECT_LT(Norm(trimmed.Derivative(0, trimmed.T0()) - reference.Derivative(0, reference.T0())), 1e-9 * kSize);
    EXPECT_LT(Norm(trimmed.Derivative(0, trimmed.T1()) - joint), 1e-9 * kSize);
    double off = 0;
    for (int i = 0; i <= 50; ++i) {
        const V3 q = trimmed.Derivative(0, trimmed.T0() + (trimmed.T1() - trimmed.T0()) * i / 50.0);
        off = std::max(off, Norm(reference.Derivative(0, Nearest(reference, q)) - q));
    }
    EXPECT_LT(off, 1e-7);
    const KAM_TestDump undone = Read("undone.json");
    EXPECT_EQ(Object(undone, "ref"), Object(before, "ref"));
    // OK matches again from the parameters as the Undo restored them: at the reference's end, not at
    // a point part way along the drag.
    const Spline again(Object(undone, "long"));
    EXPECT_LT(Norm(again.Derivative(0, again.T1()) - base), 1e-9 * kSize) << "one Undo takes the whole drag back";
}

TEST_F(CurveMatchingSession, StepsRecomputeFromTheInputAndBadInputsChangeNothing) {
    Start();
    LearnRadioIds();
    // The same parameters applied twice give the same result as once: each step starts from the
    // curve as selected.
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve loop dot ref before.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(2) +
                  "@dlg \"Curve Matching\" click \"Apply\"\n@dlg \"Curve Matching\" click \"Apply\"\n"
                  "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry curve twice.json\n@undo\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(2) + "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry curve once.json\n@undo\n"),
              kamhost::kExitOk)
        << Window();
    EXPECT_EQ(Read("twice.json"), Read("once.json"));
    // A closed curve has no end to free and a curve of one point no direction: no step succeeds,
    // and OK leaves both as they were. A reference point on the matched end changes nothing either.
    ASSERT_EQ(Run("TQCurveMatching\n@pick loop at -8,8,0\n@pick ref at 0.6,0.5,0.2\n" + Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n@expect result failure\n"
                  "TQCurveMatching\n@pick dot\n@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n@expect result failure\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick onend\n@dlg \"Curve Matching\" click \"Ok\"\n"
                  "@dump geometry curve loop dot ref after.json\n"),
              kamhost::kExitOk)
        << Window();
    EXPECT_EQ(Read("after.json"), Read("before.json"));
}

TEST_F(CurveMatchingSession, AverageFailsAsAWholeWhenTheReferenceCannotBeAligned) {
    Start();
    LearnRadioIds();
    // An unclamped reference takes the average without a blend; with a blend its free far end
    // cannot be spread over, so its alignment fails, and the matched curve must not move alone.
    const std::string run =
        "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick uref at 2,-3.05,0.2\n"
        "@dlg \"Curve Matching\" click \"Average\"\n";
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve uref before.json\n" + run + Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry curve uref plain.json\n@undo\n" + run +
                  "@dlg \"Curve Matching\" click \"Factor\"\n" + Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Ok\"\n@expect result failure\n"
                  "@dump geometry curve uref blended.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump before = Read("before.json"), plain = Read("plain.json");
    EXPECT_NE(Object(plain, "curve"), Object(before, "curve"));
    EXPECT_NE(Object(plain, "uref"), Object(before, "uref"));
    EXPECT_EQ(Read("blended.json"), before);
}

TEST_F(CurveMatchingSession, EndToolIsDrawnFromTheMeetingPointAlongTheReference) {
    Start();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry long ref before.json\n@view Top\n"
                  "TQCurveMatching\n@pick long at -1.2,-1,0\n@pick ref at 0.6,0.5,0.2\n@snapshot Top tool.png\n"
                  "@dlg \"Curve Matching\" click \"Cancel\"\n@snapshot Top none.png\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump before = Read("before.json");
    const Spline reference(Object(before, "ref"));
    const V3 base = reference.Derivative(0, reference.T1());
    const V3 d1 = reference.Derivative(1, reference.T1());
    // The arrow's direction on the screen (y down).
    const double dx = d1.x / std::hypot(d1.x, d1.y), dy = -d1.y / std::hypot(d1.x, d1.y);
    const double bx = 400 + 20 * base.x, by = 300 - 20 * base.y;
    auto yellowNear = [](const std::string& file, double x, double y) {
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 3);
        if (!pixels) return false;
        bool found = false;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const int px = static_cast<int>(std::lround(x)) + i, py = static_cast<int>(std::lround(y)) + j;
                const unsigned char* p = pixels + (static_cast<size_t>(py) * w + px) * 3;
                if (p[0] > 150 && p[1] > 150 && p[2] < 90) found = true;
            }
        stbi_image_free(pixels);
        return found;
    };
    const std::string tool = folder.Path() + "/tool.png", none = folder.Path() + "/none.png";
    // The shaft runs from the joint along the reference's end tangent; nothing lies behind the joint,
    // and the tool goes with the run.
    for (double at : {10.0, 20.0, 30.0}) {
        EXPECT_TRUE(yellowNear(tool, bx + at * dx, by + at * dy)) << at;
        EXPECT_FALSE(yellowNear(none, bx + at * dx, by + at * dy)) << at;
    }
    EXPECT_FALSE(yellowNear(tool, bx - 15 * dx, by - 15 * dy));
}

// Another document opened under the running command ends the run: the dialog goes, the new
// document holds the file's objects as they are (the preview left nothing behind), nothing is left
// to undo, and the next run matches as usual.
TEST_F(CurveMatchingSession, OpeningAnotherDocumentEndsTheRunAndLeavesNothingBehind) {
    host =
        std::make_unique<KAM_TestHostSession>(folder.Path(), std::vector<std::string>{KAM_PLYRA_PLUGIN}, false, true);
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry curve ref pt line poly patch before.json\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(2) +
                  "@dlg \"Curve Matching\" click \"Apply\"\n@dump draw applied.json\n"
                  "@open curve_matching_scene.json\n@dump dialog \"Curve Matching\" closed.json\n@dump draw "
                  "reopened_draw.json\n"
                  "@dump geometry curve ref pt line poly patch reopened.json\n@expect undo no\n"
                  "TQCurveMatching\n@pick curve at -1.2,0.9,0\n@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(1) + "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry curve ref again.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump before = Read("before.json");
    // Preview and end tool draw through conduits; after the open none draws.
    auto conduitCalls = [&](const char* file) {
        int n = 0;
        const KAM_TestDump draw = Read(file);
        for (const KAM_TestDump& c : draw["calls"])
            if (c.value("stage", "") == "channel") ++n;
        return n;
    };
    EXPECT_GT(conduitCalls("applied.json"), 0);
    EXPECT_EQ(conduitCalls("reopened_draw.json"), 0);
    EXPECT_FALSE(Read("closed.json").value("visible", true));
    EXPECT_EQ(Read("reopened.json"), before);
    std::string report;
    EXPECT_GE(MeasuredOrder(Read("again.json"), "curve", 1, "ref", 1, 1, &report), 1) << report;
}

// The drawn labels (dots) of the Top view's last pass.
std::vector<std::string> TopDots(const KAM_TestDump& dump) {
    std::vector<std::string> out;
    int last = -1;
    for (const KAM_TestDump& c : dump["calls"])
        if (c.value("view", std::string()) == "Top") last = std::max(last, c["pass"].get<int>());
    for (const KAM_TestDump& c : dump["calls"])
        if (c.value("view", std::string()) == "Top" && c["pass"] == last && c["call"] == "DrawDot")
            out.push_back(c["args"]["text"]);
    return out;
}

// A dumped curve as a free host curve feature, for the analysis computed by the test.
KAM_FeatureList FreeCurve(const KAM_TestDump& g) {
    const Spline s(g);
    auto* c = new ON_NurbsCurve(3, false, s.p + 1, static_cast<int>(s.cv.size()));
    for (size_t i = 1; i + 1 < s.k.size(); ++i) (void)c->SetKnot(static_cast<int>(i - 1), s.k[i]);
    for (size_t i = 0; i < s.cv.size(); ++i)
        (void)c->SetCV(static_cast<int>(i), ON_3dPoint(s.cv[i].x, s.cv[i].y, s.cv[i].z));
    auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
    EXPECT_TRUE(object->GiveONGeometry(c));
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr(object));
    return list;
}

std::string Narrow(const KAM_WString& w) {
    std::string out;
    for (const wchar_t* p = w.GetBuffer(); p && *p; ++p) out.push_back(static_cast<char>(*p));
    return out;
}

// The instant matching analysis during the run shows what the curve-end diagnosis gives on the
// committed result against the reference: for a tangency step (the picks' first step passes the
// curve through; Apply computes), the curvature jump it leaves (the analysis switched to curvature in
// its own dialog) and a tangency of nothing.
TEST_F(CurveMatchingSession, InstantMatchingValuesEqualTheDiagnosisOfTheResult) {
    host =
        std::make_unique<KAM_TestHostSession>(folder.Path(), std::vector<std::string>{KAM_PLYRA_PLUGIN}, false, true);
    Start();
    LearnRadioIds();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@view Top\nTQCurveMatching\n@pick curve at -1.2,0.9,0\n"
                  "@pick ref at 0.6,0.5,0.2\n" +
                  Continuity(1) +
                  "@dlg \"Curve Matching\" click \"Apply\"\n@dlg \"Curve Matching\" click \"Matching\"\n"
                  "@redraw\n@dump draw tangency.json\n"
                  "@dlg \"Curve Matching\" click key:AnalysisShowButton\n"
                  "@dlg \"Curve Matching Instant Analysis\" click \"Curvature (G\u00b2)\"\n"
                  "@redraw\n@dump draw curvature.json\n"
                  "@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry curve ref result.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump result = Read("result.json");
    const struct {
        const char* dump;
        int mode;
        const wchar_t* prefix;
    } rows[] = {{"tangency.json", kCurveMatchingTangency, L"T: "}, {"curvature.json", kCurveMatchingCurvature, L"C: "}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dump);
        KAM_CurveMatchingAnalysisDefinitionImpl impl;
        impl.m_modes = row.mode;
        ASSERT_TRUE(impl.Calculate(FreeCurve(Object(result, "curve")), FreeCurve(Object(result, "ref"))));
        const double value =
            row.mode == kCurveMatchingTangency ? impl.m_tangency * 180.0 / 3.14159265358979323846 : impl.m_curvature;
        const std::string expected = Narrow(KAM_SurfaceMatchingAnalysisDisplay::LabelText(row.prefix, value));
        const std::vector<std::string> dots = TopDots(Read(row.dump));
        EXPECT_NE(std::find(dots.begin(), dots.end(), expected), dots.end())
            << expected << " among " << ::testing::PrintToString(dots);
        if (row.mode == kCurveMatchingCurvature) EXPECT_GT(impl.m_curvature, 1e-3) << "a jump the measure sees";
    }
}

// Started from the menu: the deviation and curvature "Options" buttons open their own windows only.
TEST_F(CurveMatchingSession, AnalysisOptionsButtonsOpenTheirSubDialogs) {
    Start();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n"
                  "@menu \"TQ Plyra Modeling > Curve Functions > Curve Matching\"\n@pick curve at -1.2,0.9,0\n"
                  "@pick ref at 0.6,0.5,0.2\n"
                  "@dump dialog \"Curve Deviation Instant Analysis\" deviation0.json\n"
                  "@dump dialog \"Curve Curvature Instant Analysis\" curvature0.json\n"
                  "@dlg \"Curve Matching\" click \"Deviation\"\n"
                  "@dlg \"Curve Matching\" click key:DeviationShowButton\n"
                  "@dump dialog \"Curve Deviation Instant Analysis\" deviation1.json\n"
                  "@dump dialog \"Curve Curvature Instant Analysis\" curvature1.json\n"
                  "@dump dialog \"Curve Matching Instant Analysis\" matching1.json\n"
                  "@dlg \"Curve Matching\" click \"Curvature\"\n"
                  "@dlg \"Curve Matching\" click key:CurvatureShowButton\n"
                  "@dump dialog \"Curve Curvature Instant Analysis\" curvature2.json\n"
                  "@dlg \"Curve Matching\" click \"Cancel\"\n"
                  "@dump dialog \"Curve Deviation Instant Analysis\" deviation3.json\n"
                  "@dump dialog \"Curve Curvature Instant Analysis\" curvature3.json\n"),
              kamhost::kExitOk)
        << Window();
    const auto visible = [&](const char* file) { return Read(file).value("visible", false); };
    EXPECT_FALSE(visible("deviation0.json"));
    EXPECT_FALSE(visible("curvature0.json"));
    EXPECT_TRUE(visible("deviation1.json"));
    EXPECT_FALSE(visible("curvature1.json"));
    EXPECT_FALSE(visible("matching1.json"));
    EXPECT_TRUE(visible("curvature2.json"));
    EXPECT_FALSE(visible("deviation3.json")) << "the run's end hides them";
    EXPECT_FALSE(visible("curvature3.json"));
}

// The ids of the radio entries of the last popup menu, by text.
std::map<std::wstring, UINT> RadioIds() {
    std::map<std::wstring, UINT> out;
    for (const WinMenuItem& item : WinLastPopupMenu())
        if (item.type & MFT_RADIOCHECK) out[item.text] = item.id;
    return out;
}

// Each run uses the same dialog window; its end tool and the tool's menu are new, and the menu's
// continuity entries keep their ids: a pick in the second run's menu sets the continuity as in the
// first.
TEST_F(CurveMatchingSession, ASecondRunReusesTheDialogWithTheSameMenuIds) {
    Start();
    ASSERT_EQ(Run("@open curve_matching_scene.json\n@dump geometry long ref before.json\n"), kamhost::kExitOk)
        << Window();
    const Spline input(Object(Read("before.json"), "long")), reference(Object(Read("before.json"), "ref"));
    const V3 base = reference.Derivative(0, reference.T1());
    const V3 t = (1 / Norm(reference.Derivative(1, reference.T1()))) * reference.Derivative(1, reference.T1());
    const double length = Norm(input.Derivative(0, input.T0()) - input.Derivative(0, input.T1())) / 4;
    const std::string at = Pixel(base + (0.75 * length) * t);
    std::map<std::wstring, UINT> ids[2];
    HWND window[2] = {nullptr, nullptr};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string n = std::to_string(run);
        ASSERT_EQ(Run("TQCurveMatching\n@view Top\n@pick long at -1.2,-1,0\n@pick ref at 0.6,0.5,0.2\n"
                      "@mouse move " +
                      at + "\n@mouse rdown " + at + "\n@popup \"Flow (G\u00b3)\"\n@mouse rup " + at +
                      "\n@dump dialog \"Curve Matching\" dialog" + n + ".json\n"),
                  kamhost::kExitOk)
            << Window();
        ASSERT_TRUE(WinLastPopupPathFound());
        ids[run] = RadioIds();
        window[run] = GetForegroundWindow();
        ASSERT_EQ(Run("@dlg \"Curve Matching\" click \"Ok\"\n@dump geometry long ref result" + n + ".json\n@undo\n"),
                  kamhost::kExitOk)
            << Window();
        EXPECT_EQ(DialogState(Read("dialog" + n + ".json")).byText.at(kRadioText[3]).value("checked", -1), 1);
        std::string report;
        EXPECT_GE(MeasuredOrder(Read("result" + n + ".json"), "long", 1, "ref", 1, 3, &report), 3) << report;
    }
    EXPECT_EQ(ids[0].size(), 4u);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(window[0], nullptr);
    EXPECT_EQ(window[0], window[1]);
    EXPECT_EQ(Read("dialog0.json"), Read("dialog1.json"));
}

// OK on a curve of zero length: nothing is made, the run fails and the command window names the
// cause; a curve matched at Tangency prints no miss (the script's own expectations).
TEST_F(CurveMatchingSession, OkOnACurveOfNoLengthFailsWithItsCause) {
    Start();
    std::ifstream in(kScripts + "/curve_matching_checks.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
    EXPECT_EQ(Window().find("Curve Matching: the matched end"), std::string::npos) << Window();
}

}  // namespace
