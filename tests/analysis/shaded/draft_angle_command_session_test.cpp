// The draft angle command end to end in the headless host with the main plug-in, over a cone of
// half-angle 30 degrees about the x axis whose normals lean towards +x: every normal makes 60 degrees
// with the draft vector (1, 0, 0), a draft angle of 30 degrees everywhere. A threshold below it makes
// the whole area good, one above it all critical; the shares have two decimals at most and sum to 100; the angle 0
// disables the direction flags; "Suggest Dir." takes the last calculation's mean normal; "Create
// CPlane" names "DAA-CPlane 01".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"

using json = nlohmann::json;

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

struct DraftSession {
    DraftSession() : run(folder.Sub("run")) {
        kamhost::Options options;
        options.run_dir = run;
        options.echo = false;
        options.plugins = {KAM_PLYRA_PLUGIN};
        session = std::make_unique<kamhost::Session>(options);
        std::filesystem::create_directories(run);
        std::ofstream(run + "/scene.json") << R"({"format": "kamscene", "version": 1, "tolerance": 0.001, "objects": [)"
                                           << R"({"id": "cone", "geometry": )" << ConeJson(30.0) << "}]}";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", run); }
    std::string Window() const { return session->CommandWindow(); }
    json Dump() {
        if (Run("@dump dialog \"Draft Angle Analysis\" d.json\n") != kamhost::kExitOk) return json();
        std::ifstream in(run + "/d.json");
        std::stringstream s;
        s << in.rdbuf();
        return json::parse(s.str(), nullptr, false);
    }
    static const json* Key(const json& w, const std::string& key) {
        if (w.value("key", "") == key) return &w;
        if (w.contains("children"))
            for (const json& c : w["children"])
                if (const json* f = Key(c, key)) return f;
        return nullptr;
    }
    static std::string Text(const json& d, const std::string& key) {
        const json* w = Key(d, key);
        return w ? w->value("text", "") : "missing";
    }
    static bool Enabled(const json& d, const std::string& key) {
        const json* w = Key(d, key);
        return w && w->value("enabled", false);
    }
    KAM_TestFolder folder;
    std::string run;
    std::unique_ptr<kamhost::Session> session;
};

// The three shares as shown: at most two decimals each, summing to 100 within 0.01.
struct Shares {
    double good = NAN, bad = NAN, critical = NAN;
};
Shares Read(const json& d) {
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
    EXPECT_NEAR(s.good + s.bad + s.critical, 100.0, 0.01);
    return s;
}

}  // namespace

TEST(DraftAngleCommandSession, AConeOfThirtyDegreesIsGoodBelowItsAngleAndNotAbove) {
    DraftSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open scene.json\nTQDraftAngleAnalysis\n@pick cone\n@enter\n"), kamhost::kExitOk) << s.Window();
    json d = s.Dump();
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
        const json picking = json::parse(in, nullptr, false);
        EXPECT_FALSE(DraftSession::Enabled(picking, "DAA_SuggestDraftDirection")) << "no calculation yet";
    }
    ASSERT_EQ(s.Run(kDlg + "check \"All\" on\n"), kamhost::kExitOk) << s.Window();
    const json d = s.Dump();
    // At angle 0 every normal with N . D >= 0 is good: the whole cone.
    EXPECT_NEAR(Read(d).good, 100.0, 1e-9);
    EXPECT_FALSE(DraftSession::Enabled(d, "DAA_SelectObjectButton"));
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
