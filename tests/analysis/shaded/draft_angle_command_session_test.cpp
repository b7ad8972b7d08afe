// The draft angle command end to end in the headless host with the main plug-in, over a cone of
// half-angle 30 degrees about the x axis whose normals lean towards +x: every normal makes 60 degrees
// with the draft vector (1, 0, 0), a draft angle of 30 degrees everywhere. A threshold below it makes
// the whole area good, one above it all critical; the shares have two decimals at most and sum to 100; the angle 0
// disables the direction flags; "Suggest Dir." takes the last calculation's mean normal; "Create
// CPlane" names "DAA-CPlane 01". A sphere of radius 2 about the origin with the draft vector taken
// from the Top view's construction plane: "Create Border Curves" writes the two circles |z| / 2 =
// sin 10 degrees, read back from the document and measured against the sphere, in one undo step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kDlg = "@dlg \"Draft Angle Analysis\" ";
constexpr double kW = 0.70710678118654752;
const double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                            {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};

// The cone r = x tan(alpha) for x from 2 to 4, the circle run clockwise seen from +x so that
// Su x Sv leans towards +x: at the circle's start Su = (0, 0, -r), Sv = (1, tan(alpha), 0) and
// Su x Sv = r (tan(alpha), -1, 0), whose angle with +x is 90 degrees - alpha.
std::string ConeJson(double alphaDegrees) {
    const double t = std::tan(alphaDegrees * 3.14159265358979323846 / 180.0);
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_surface", "degree": [2, 1], "knots": [[0, 0, 1, 1, 2, 2, 3, 3, 4, 4], [0, 1]], )"
      << R"("points": [)";
    for (int i = 0; i < 9; ++i) {
        s << (i ? ", [" : "[");
        for (int j = 0; j < 2; ++j) {
            const double x = j ? 4.0 : 2.0, r = x * t;
            s << (j ? ", [" : "[") << x << ", " << r * kUnit[i][0] << ", " << -r * kUnit[i][1] << ", " << kUnit[i][2]
              << "]";
        }
        s << "]";
    }
    s << "]}";
    return s.str();
}

// The rational sphere of radius r: u round the z axis (the cone's circle), v a half circle from the
// south pole to the north pole.
std::string SphereJson(double r) {
    const double meridian[5][3] = {{0, -1, 1}, {1, -1, kW}, {1, 0, 1}, {1, 1, kW}, {0, 1, 1}};
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1, 2, 2, 3, 3, 4, 4], [0, 0, 1, 1, 2, 2]], )"
      << R"("points": [)";
    for (int i = 0; i < 9; ++i) {
        s << (i ? ", [" : "[");
        for (int j = 0; j < 5; ++j) {
            const double radius = r * meridian[j][0];
            s << (j ? ", [" : "[") << radius * kUnit[i][0] << ", " << radius * kUnit[i][1] << ", " << r * meridian[j][1]
              << ", " << kUnit[i][2] * meridian[j][2] << "]";
        }
        s << "]";
    }
    s << "]}";
    return s.str();
}

struct DraftSession {
    DraftSession() : run(folder.Sub("run")) {
        session = KAM_TestHostSession::NewSession(run, {KAM_PLYRA_PLUGIN}, true);
        std::filesystem::create_directories(run);
        std::ofstream(run + "/scene.json") << R"({"format": "kamscene", "version": 1, "tolerance": 0.001, "objects": [)"
                                           << R"({"id": "cone", "geometry": )" << ConeJson(30.0) << "}]}";
        std::ofstream(run + "/sphere.json")
            << R"({"format": "kamscene", "version": 1, "tolerance": 0.001, "objects": [)"
            << R"({"id": "sphere", "geometry": )" << SphereJson(2.0) << "}]}";
    }
    KAM_TestDump File(const std::string& name) const {
        std::ifstream in(run + "/" + name);
        return KAM_TestDump::Parse(in);
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", run); }
    std::string Window() const { return session->CommandWindow(); }
    KAM_TestDump Dump() {
        if (Run("@dump dialog \"Draft Angle Analysis\" d.json\n") != kamhost::kExitOk) return KAM_TestDump();
        std::ifstream in(run + "/d.json");
        std::stringstream s;
        s << in.rdbuf();
        return KAM_TestDump::Parse(s.str());
    }
    static const KAM_TestDump* Key(const KAM_TestDump& w, const std::string& key) {
        if (w.value("key", "") == key) return &w;
        if (w.contains("children"))
            for (const KAM_TestDump& c : w["children"])
                if (const KAM_TestDump* f = Key(c, key)) return f;
        return nullptr;
    }
    static std::string Text(const KAM_TestDump& d, const std::string& key) {
        const KAM_TestDump* w = Key(d, key);
        return w ? w->value("text", "") : "missing";
    }
    static bool Enabled(const KAM_TestDump& d, const std::string& key) {
        const KAM_TestDump* w = Key(d, key);
        return w && w->value("enabled", false);
    }
    KAM_TestFolder folder;
    std::string run;
    std::unique_ptr<kamhost::Session> session;
};

// The three shares as shown: at most two decimals each, each rounded on its own, so that they sum to
// 100 within a hundredth.
struct Shares {
    double good = NAN, bad = NAN, critical = NAN;
};
Shares Read(const KAM_TestDump& d) {
    Shares s;
    for (auto [key, out] :
         {std::pair{"DAA_GoodAreaSize", &s.good}, {"DAA_BadAreaSize", &s.bad}, {"DAA_CriticalAreaSize", &s.critical}}) {
        const std::string t = DraftSession::Text(d, key);
        const std::size_t dot = t.find('.');
        // The display drops trailing zeros; the value is a whole number of hundredths.
        EXPECT_TRUE(dot != std::string::npos && t.size() - dot - 1 <= 2) << key << " shows " << t;
        *out = std::stod(t);
        EXPECT_NEAR(*out * 100.0, std::round(*out * 100.0), 1e-6) << key;
    }
    EXPECT_NEAR(s.good + s.bad + s.critical, 100.0, 0.01 + 1e-9);
    return s;
}

}  // namespace

TEST(DraftAngleCommandSession, AConeOfThirtyDegreesIsGoodBelowItsAngleAndNotAbove) {
    DraftSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open scene.json\nTQDraftAngleAnalysis\n@pick cone\n@enter\n"), kamhost::kExitOk) << s.Window();
    KAM_TestDump d = s.Dump();
    // Angle 0: both flags greyed; the draft vector starts along +x.
    EXPECT_FALSE(DraftSession::Enabled(d, "DAA_BothDirections"));
    EXPECT_FALSE(DraftSession::Enabled(d, "DAA_InvertDirection"));
    EXPECT_TRUE(DraftSession::Enabled(d, "DAA_SuggestDraftDirection")) << "after the first calculation";
    ASSERT_EQ(s.Run(kDlg + "set key:DAA_DraftAngle 20\n"), kamhost::kExitOk) << s.Window();
    d = s.Dump();
    EXPECT_TRUE(DraftSession::Enabled(d, "DAA_BothDirections"));
    EXPECT_TRUE(DraftSession::Enabled(d, "DAA_InvertDirection"));
    Shares below = Read(d);
    EXPECT_NEAR(below.good, 100.0, 1e-9);
    ASSERT_EQ(s.Run(kDlg + "set key:DAA_DraftAngle 40\n"), kamhost::kExitOk) << s.Window();
    d = s.Dump();
    // N . D = sin 30 lies between 0 and sin 40: the whole cone is critical, none of it good (only a
    // normal turned away from the draft vector is bad).
    Shares above = Read(d);
    EXPECT_NEAR(above.good, 0.0, 1e-9);
    EXPECT_NEAR(above.critical, 100.0, 1e-9);
    EXPECT_NEAR(above.bad, 0.0, 1e-9);
    ASSERT_EQ(s.Run(kDlg + "check key:DAA_BothDirections on\n"), kamhost::kExitOk) << s.Window();
    d = s.Dump();
    EXPECT_FALSE(DraftSession::Enabled(d, "DAA_InvertDirection")) << "greyed while both directions count";
    // The mean normal of the cone is the axis: the suggestion is +x again.
    ASSERT_EQ(s.Run(kDlg + "click key:DAA_SetDraftDirection_Y\n" + kDlg + "click \"Suggest Dir.\"\n"), kamhost::kExitOk)
        << s.Window();
    d = s.Dump();
    EXPECT_NEAR(std::stod(DraftSession::Text(d, "DAA_DraftVector.0")), 1.0, 1e-6);
    EXPECT_NEAR(std::stod(DraftSession::Text(d, "DAA_DraftVector.1")), 0.0, 1e-6);
    EXPECT_NEAR(std::stod(DraftSession::Text(d, "DAA_DraftVector.2")), 0.0, 1e-6);
    ASSERT_EQ(s.Run(kDlg + "click \"Create CPlane\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_NE(s.Window().find("CPlane 'DAA-CPlane 01' has been successfully created."), std::string::npos)
        << s.Window();
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(DraftAngleCommandSession, AllStopsTheRunningPickAndComputesOverTheDocument) {
    DraftSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open scene.json\nTQDraftAngleAnalysis\n@dump dialog \"Draft Angle Analysis\" picking.json\n"),
              kamhost::kExitOk)
        << s.Window();
    {
        std::ifstream in(s.run + "/picking.json");
        const KAM_TestDump picking = KAM_TestDump::Parse(in);
        EXPECT_FALSE(DraftSession::Enabled(picking, "DAA_SuggestDraftDirection")) << "no calculation yet";
        EXPECT_FALSE(DraftSession::Enabled(picking, "DAA_WriteCurves")) << "no calculation yet";
    }
    ASSERT_EQ(s.Run(kDlg + "check \"All\" on\n"), kamhost::kExitOk) << s.Window();
    const KAM_TestDump d = s.Dump();
    // At angle 0 every normal with N . D >= 0 is good: the whole cone.
    EXPECT_NEAR(Read(d).good, 100.0, 1e-9);
    EXPECT_FALSE(DraftSession::Enabled(d, "DAA_SelectObjectButton"));
    // The Top view's plane from the list turns the draft vector to +z and recomputes: the cone about
    // the x axis then has half its area facing up (the faces that start on a horizontal normal
    // count as critical at angle 0, so only the good share is exact).
    ASSERT_EQ(s.Run(kDlg + "click \"Select CPlane\"\n@dlg \"Selection\" click \"OK\"\n"), kamhost::kExitOk)
        << s.Window();
    EXPECT_NEAR(Read(s.Dump()).good, 50.0, 0.5);
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(DraftAngleCommandSession, BorderCurvesOfASphereFromTheTopPlanesDirection) {
    DraftSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open sphere.json\nTQDraftAngleAnalysis\n@pick sphere\n@enter\n"), kamhost::kExitOk) << s.Window();
    KAM_TestDump d = s.Dump();
    EXPECT_TRUE(DraftSession::Enabled(d, "DAA_WriteCurves")) << "after the first calculation";
    auto vector = [&](const KAM_TestDump& dialog) {
        return std::array<double, 3>{std::stod(DraftSession::Text(dialog, "DAA_DraftVector.0")),
                                     std::stod(DraftSession::Text(dialog, "DAA_DraftVector.1")),
                                     std::stod(DraftSession::Text(dialog, "DAA_DraftVector.2"))};
    };
    // Cancelling the plane list keeps the draft vector; OK takes the plane the list opens on, the
    // first collected one (the Top view's, normal +z), and recomputes: at angle 0 the upper half of
    // the sphere is good and the lower half bad.
    ASSERT_EQ(s.Run(kDlg + "click \"Select CPlane\"\n@dlg \"Selection\" click \"Cancel\"\n"), kamhost::kExitOk)
        << s.Window();
    d = s.Dump();
    EXPECT_EQ(vector(d), (std::array<double, 3>{1, 0, 0}));
    ASSERT_EQ(s.Run(kDlg + "click \"Select CPlane\"\n@dlg \"Selection\" click \"OK\"\n"), kamhost::kExitOk)
        << s.Window();
    d = s.Dump();
    EXPECT_EQ(vector(d), (std::array<double, 3>{0, 0, 1}));
    Shares half = Read(d);
    EXPECT_NEAR(half.good, 50.0, 0.5);
    EXPECT_NEAR(half.bad, 50.0, 0.5);
    // 10 degrees both ways: zones of the sphere, whose areas go with their heights.
    const double sinA = std::sin(10.0 * 3.14159265358979323846 / 180.0);
    ASSERT_EQ(s.Run(kDlg + "set key:DAA_DraftAngle 10\n" + kDlg + "check key:DAA_BothDirections on\n" + kDlg +
                    "set key:DAA_MaxSegmentLength 0.2\n"),
              kamhost::kExitOk)
        << s.Window();
    d = s.Dump();
    Shares zones = Read(d);
    EXPECT_NEAR(zones.critical, 100.0 * sinA, 0.5);
    EXPECT_NEAR(zones.good, 50.0 * (1.0 - sinA), 0.5);
    ASSERT_EQ(s.Run(kDlg + "click \"Create Border Curves\"\n@expect undo \"Create Border Curves\"\n"
                           "@dump doc doc.json\n@dump geometry new1 new2 curves.json\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.File("doc.json")["objects"].size(), 3u) << "the sphere and one curve per border";
    const KAM_TestDump curves = s.File("curves.json");
    ASSERT_EQ(curves["objects"].size(), 2u);
    bool low = false, high = false;
    for (const KAM_TestDump& o : curves["objects"]) {
        const KAM_TestDump& points = o["geometry"]["points"];
        EXPECT_EQ(o["geometry"]["degree"], 1);
        ASSERT_GT(points.size(), 20u);
        auto at = [&](size_t i) {
            return std::array<double, 3>{points[i][0].get<double>(), points[i][1].get<double>(),
                                         points[i][2].get<double>()};
        };
        const std::array<double, 3> first = at(0), last = at(points.size() - 1);
        EXPECT_EQ(first, last) << "closed";
        (first[2] < 0 ? low : high) = true;
        double turn = 0.0;
        for (size_t i = 0; i < points.size(); ++i) {
            const std::array<double, 3> p = at(i);
            EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 2.0, 1e-6) << "on the sphere, point " << i;
            EXPECT_NEAR(std::fabs(p[2]) / 2.0, sinA, 1e-6) << "on the border, point " << i;
            if (i == 0) continue;
            const std::array<double, 3> q = at(i - 1);
            // The segments at the chain's head keep the mesh's spacing: the first is never refined,
            // and here the last jumps across the seam, where no probe can refine it.
            const double chord = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
            const bool atHead = i == 1 || i + 1 == points.size();
            EXPECT_LE(chord, atHead ? 0.7 : 0.2 + 1e-9) << "chord " << i << " of " << points.size();
            turn += std::remainder(std::atan2(p[1], p[0]) - std::atan2(q[1], q[0]), 2 * 3.14159265358979323846);
        }
        EXPECT_NEAR(std::fabs(turn), 2 * 3.14159265358979323846, 1e-9) << "once round";
    }
    EXPECT_TRUE(low && high);
    ASSERT_EQ(s.Run("@undo\n@dump doc undone.json\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.File("undone.json")["objects"].size(), 1u) << "one undo removes every border curve";
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n@open scene.json\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The sphere of radius 2 pulled along +z, one direction: the zone above height 2 sin a is good
// (50 (1 - sin a) %), the zone from the equator up to it critical (50 sin a %), the lower half bad,
// within 0.3 % of the whole area on the document's coarse render mesh. The equator's normals lie
// exactly across the pull, on the lower threshold.
TEST(DraftAngleCommandSession, SphereSharesAgainstTheirClosedForms) {
    DraftSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open sphere.json\nTQDraftAngleAnalysis\n@pick sphere\n@enter\n" + kDlg +
                    "click \"Select CPlane\"\n@dlg \"Selection\" click \"OK\"\n"),
              kamhost::kExitOk)
        << s.Window();
    for (const double angle : {30.0, 10.0, 3.0, 60.0}) {
        std::ostringstream set;
        set << kDlg << "set key:DAA_DraftAngle " << angle << "\n";
        ASSERT_EQ(s.Run(set.str()), kamhost::kExitOk) << s.Window();
        const Shares got = Read(s.Dump());
        const double sinA = std::sin(angle * 3.14159265358979323846 / 180.0);
        EXPECT_NEAR(got.good, 50.0 * (1.0 - sinA), 0.3) << angle << " degrees";
        EXPECT_NEAR(got.critical, 50.0 * sinA, 0.3) << angle << " degrees";
        EXPECT_NEAR(got.bad, 50.0, 0.3) << angle << " degrees";
    }
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
