// The shaded deviation command end to end in the headless host with the main plug-in: the plane z = 0
// over [-4, 4] x [-2, 2] (normal up) measured against the plane z = -1 - x / 10 below it, whose signed
// distance -(1 + x / 10) / sqrt(1.01) runs linearly across x. The pixels in Top have the ramp colour of
// that value over the found range, then over a narrower range set in the dialog (black below, white
// above); Cancel leaves nothing coloured; after OK the saved document opened again brings it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/shaded/shaded_deviation_computation.h"
#include "analysis/shaded/shaded_deviation_definition.h"
#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

#include <stb_image.h>

namespace {

double Value(double x) { return -(1.0 + 0.1 * x) / std::sqrt(1.01); }

constexpr const char* kPlaneJson =
    R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [)"
    R"([[-4, -2, 0], [-4, 2, 0]], [[4, -2, 0], [4, 2, 0]]]})";
// Planes z = c + k x across the object: a "falling" and a "rising" one crossing it.
constexpr const char* kFallingJson =
    R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [)"
    R"([[-6, -3, 3.5], [-6, 3, 3.5]], [[6, -3, -2.5], [6, 3, -2.5]]]})";
constexpr const char* kRisingJson =
    R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [)"
    R"([[-6, -3, 2.5], [-6, 3, 2.5]], [[6, -3, -3.5], [6, 3, -3.5]]]})";
constexpr const char* kTiltedJson =
    R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [)"
    R"([[-6, -3, -0.4], [-6, 3, -0.4]], [[6, -3, -1.6], [6, 3, -1.6]]]})";

// Top: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up.
std::array<int, 2> Pixel(double x, double y) {
    return {static_cast<int>(std::lround(400 + 20 * x)), static_cast<int>(std::lround(300 - 20 * y))};
}

struct Image {
    explicit Image(const std::string& path) { data = stbi_load(path.c_str(), &w, &h, &n, 3); }
    ~Image() {
        if (data) stbi_image_free(data);
    }
    std::array<int, 3> AtWorld(double x, double y) const {
        const auto [px, py] = Pixel(x, y);
        const unsigned char* p =
            data + (static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 3;
        return {p[0], p[1], p[2]};
    }
    unsigned char* data = nullptr;
    int w = 0, h = 0, n = 0;
};

// The 66-entry ramp at texture coordinate s with linear filtering.
std::array<double, 3> RampColour(double s) {
    KAM_ShadedDistanceDisplay display;
    int count = 0;
    const unsigned char* ramp = display.GetColorRamp(count);
    const double x = std::clamp(s * count - 0.5, 0.0, count - 1.0);
    const int i = std::min(static_cast<int>(x), count - 2);
    const double f = x - i;
    std::array<double, 3> c;
    for (int k = 0; k < 3; ++k) c[k] = (1 - f) * ramp[3 * i + k] + f * ramp[3 * (i + 1) + k];
    return c;
}

// Black and white texels outside [lower, upper], the 64 hues between.
double TexCoord(double v, double lower, double upper) {
    const double h = 1.0 / 132.0;
    const double x = (v - lower) / (upper - lower);
    if (x < 0) return h;
    if (x > 1) return 1 - h;
    return x * 63.0 / 66.0 + 3 * h;
}

// The pixel at (x, y): within 12 a channel of the ramp colours of the values over x +- 0.1.
void ExpectColourAt(const Image& image, double x, double y, double lower, double upper, const std::string& what) {
    const std::array<int, 3> got = image.AtWorld(x, y);
    std::array<double, 3> low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (int k = -10; k <= 10; ++k) {
        const std::array<double, 3> c = RampColour(TexCoord(Value(x + 0.01 * k), lower, upper));
        for (int ch = 0; ch < 3; ++ch) {
            low[ch] = std::min(low[ch], c[ch]);
            high[ch] = std::max(high[ch], c[ch]);
        }
    }
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_GE(got[ch], low[ch] - 12) << what << " channel " << ch << ": " << got[0] << " " << got[1] << " "
                                         << got[2];
        EXPECT_LE(got[ch], high[ch] + 12)
            << what << " channel " << ch << ": " << got[0] << " " << got[1] << " " << got[2];
    }
}

bool IsGrey(const std::array<int, 3>& c) { return c[0] == c[1] && c[1] == c[2]; }

struct Session {
    Session() {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)"
              << R"({"id": "plane", "geometry": )" << kPlaneJson << "}, "
              << R"({"id": "tilted", "geometry": )" << kTiltedJson << "}]}"
              << "\n";
        std::ofstream cross(folder.Sub("scenes") + "/cross.json");
        cross << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)"
              << R"({"id": "plane", "geometry": )" << kPlaneJson << "}, "
              << R"({"id": "tilted", "geometry": )" << kTiltedJson << "}, "
              << R"({"id": "falling", "geometry": )" << kFallingJson << "}, "
              << R"({"id": "rising", "geometry": )" << kRisingJson << "}]}"
              << "\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    std::string Path(const char* name) { return folder.Sub("run") + "/" + name; }
    int Enabled(const char* dump, const std::string& key) {
        std::ifstream in(Path(dump));
        std::stringstream s;
        s << in.rdbuf();
        const KAM_TestDump d = KAM_TestDump::Parse(s.str());
        const KAM_TestDump* w = d.FindKey(key);
        return w && w->contains("enabled")
                   ? (w->at("enabled").is_boolean() ? int(w->at("enabled").get<bool>()) : w->at("enabled").get<int>())
                   : -1;
    }
    std::string Text(const char* dump, const std::string& key) {
        std::ifstream in(Path(dump));
        std::stringstream s;
        s << in.rdbuf();
        const KAM_TestDump d = KAM_TestDump::Parse(s.str());
        const KAM_TestDump* w = d.FindKey(key);
        return w ? w->value("text", "?") : "missing";
    }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

}  // namespace

TEST(ShadedDeviationSession, SignedDistancesColouredARangeEditCancelAndOk) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Shaded Deviation Analysis\" ";
    const std::string dump = "@dump dialog \"Shaded Deviation Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQShadedDeviationAnalysis\n"
                    "@pick plane\n"
                    "@enter\n"
                    "@pick tilted\n" +
                    dump + "d0.json\n" + "@snapshot Top a.png\n" + d + "set key:SDA_LowerRange -1.2\n" + d +
                    "set key:SDA_UpperRange -0.8\n" + dump + "d1.json\n" + "@snapshot Top b.png\n" + d +
                    "click \"Cancel\"\n" + "@snapshot Top c.png\n" +
                    "TQShadedDeviationAnalysis\n"
                    "@pick plane\n"
                    "@enter\n"
                    "@pick tilted\n" +
                    d + "click \"Ok\"\n" + "@snapshot Top d.png\n" +
                    "@save sd.k3dm\n"
                    "@open scene.json\n"
                    "@snapshot Top e.png\n"
                    "@open sd.k3dm\n"
                    "@snapshot Top f.png\n"
                    "@open scene.json\n"),
              kamhost::kExitOk)
        << s.Window();

    // The found range is the values at the plane's ends, which are mesh vertices.
    const double lo = std::stod(s.Text("d0.json", kSdaMinDist));
    const double hi = std::stod(s.Text("d0.json", kSdaMaxDist));
    EXPECT_NEAR(lo, Value(4.0), 1e-5);
    EXPECT_NEAR(hi, Value(-4.0), 1e-5);
    EXPECT_NEAR(std::stod(s.Text("d0.json", kSdaLowerRange)), lo, 1e-5);
    // The range edit kept the found values.
    EXPECT_EQ(s.Text("d1.json", kSdaMinDist), s.Text("d0.json", kSdaMinDist));
    EXPECT_EQ(std::stod(s.Text("d1.json", kSdaUpperRange)), -0.8);

    struct Shot {
        const char* file;
        double lower, upper;
    };
    const double xs[] = {-3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 3.0};
    for (const Shot& shot :
         {Shot{"a.png", lo, hi}, Shot{"b.png", -1.2, -0.8}, Shot{"d.png", lo, hi}, Shot{"f.png", lo, hi}}) {
        Image image(s.Path(shot.file));
        ASSERT_TRUE(image.data) << shot.file;
        for (double x : xs)
            ExpectColourAt(image, x, 0.5, shot.lower, shot.upper,
                           std::string(shot.file) + " at x = " + std::to_string(x));
    }
    {
        Image b(s.Path("b.png"));
        const std::array<int, 3> below = b.AtWorld(3.5, 0.5), above = b.AtWorld(-3.5, 0.5);
        EXPECT_LT(below[0] + below[1] + below[2], 30) << "black below the range";
        EXPECT_GT(std::min({above[0], above[1], above[2]}), 200) << "white above it";
        for (const char* file : {"c.png", "e.png"}) {
            Image image(s.Path(file));
            ASSERT_TRUE(image.data) << file;
            for (double x : {-3.0, 0.0, 3.0}) EXPECT_TRUE(IsGrey(image.AtWorld(x, 0.5))) << file << " at " << x;
        }
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The scale buttons and the range rules on three references: falling across the object (values
// 2.5 / sqrt(1.25) .. -1.5 / sqrt(1.25) from x = -4 to 4: the larger magnitude is the maximum),
// rising the other way (the larger magnitude is the minimum), and the plane wholly below (no sign
// change: "Symmetric Scale" stays disabled).
TEST(ShadedDeviationSession, SymmetricAndResetScaleAndTheRangeKeptApart) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Shaded Deviation Analysis\" ";
    const std::string dump = "@dump dialog \"Shaded Deviation Analysis\" ";
    const double big = 2.5 / std::sqrt(1.25), small = 1.5 / std::sqrt(1.25);
    struct Case {
        const char* reference;
        double minimum, maximum;
        bool symmetric;
    };
    for (const Case& c : {Case{"falling", -small, big, true}, Case{"rising", -big, small, true},
                          Case{"tilted", Value(4.0), Value(-4.0), false}}) {
        SCOPED_TRACE(c.reference);
        ASSERT_EQ(s.Run("@open cross.json\n"
                        "TQShadedDeviationAnalysis\n"
                        "@pick plane\n"
                        "@enter\n"
                        "@pick " +
                        std::string(c.reference) + "\n" + dump + "s0.json\n" +
                        (c.symmetric ? d + "click \"Symmetric Scale\"\n" : std::string()) + dump + "s1.json\n" +
                        (c.symmetric ? d + "click \"Reset Scale\"\n" : std::string()) + dump + "s2.json\n" + d +
                        "check \"Show Min.\" on\n" + "@dump draw draw.json\n" + d + "set key:SDA_UpperRange 1\n" + d +
                        "set key:SDA_LowerRange 0.999\n" + dump + "s3.json\n" + d + "set key:SDA_LowerRange 99.995\n" +
                        dump + "s4.json\n" + d + "click \"Cancel\"\n" + "@open scene.json\n"),
                  kamhost::kExitOk)
            << s.Window();
        EXPECT_NEAR(std::stod(s.Text("s0.json", kSdaMinDist)), c.minimum, 1e-5);
        EXPECT_NEAR(std::stod(s.Text("s0.json", kSdaMaxDist)), c.maximum, 1e-5);
        // Right after the computation the range is the measured one.
        EXPECT_EQ(s.Enabled("s0.json", "SNC_ResetScaleButton"), 0);
        EXPECT_EQ(s.Enabled("s0.json", "SNC_SymmetricScaleButton"), c.symmetric ? 1 : 0);
        const double m = std::max(std::fabs(c.minimum), std::fabs(c.maximum));
        if (c.symmetric) {
            EXPECT_NEAR(std::stod(s.Text("s1.json", kSdaLowerRange)), -m, 1e-5);
            EXPECT_NEAR(std::stod(s.Text("s1.json", kSdaUpperRange)), m, 1e-5);
            EXPECT_EQ(s.Enabled("s1.json", "SNC_SymmetricScaleButton"), 0) << "already symmetric";
            EXPECT_EQ(s.Enabled("s1.json", "SNC_ResetScaleButton"), 1);
        } else {
            // A disabled button takes no click.
            EXPECT_EQ(s.Text("s1.json", kSdaLowerRange), s.Text("s0.json", kSdaLowerRange));
            EXPECT_EQ(s.Text("s1.json", kSdaUpperRange), s.Text("s0.json", kSdaUpperRange));
        }
        EXPECT_NEAR(std::stod(s.Text("s2.json", kSdaLowerRange)), c.minimum, 1e-5);
        EXPECT_NEAR(std::stod(s.Text("s2.json", kSdaUpperRange)), c.maximum, 1e-5);
        // The label follows the switch at once.
        std::ifstream in(s.Path("draw.json"));
        std::stringstream draw;
        draw << in.rdbuf();
        char text[64];
        (void)std::snprintf(text, sizeof text, "Min %.4f", c.minimum);
        EXPECT_NE(draw.str().find(text), std::string::npos) << text;
        // A lower end within a step of the upper one pushes the upper a step on; at the top it stops at 100.
        EXPECT_EQ(std::stod(s.Text("s3.json", kSdaLowerRange)), 0.999);
        EXPECT_EQ(std::stod(s.Text("s3.json", kSdaUpperRange)), 1.009);
        EXPECT_EQ(std::stod(s.Text("s4.json", kSdaUpperRange)), 100.0);
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// "Reference" takes the colours away at once and forgets the range; the next reference ("falling",
// crossing the plane) computes anew and takes its found range. After OK there is nothing to undo and
// the analysis stays drawn.
TEST(ShadedDeviationSession, ReferenceButtonClearsAndNothingToUndoAfterOk) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Shaded Deviation Analysis\" ";
    const std::string dump = "@dump dialog \"Shaded Deviation Analysis\" ";
    ASSERT_EQ(s.Run("@open cross.json\n"
                    "@dump doc doc0.json\n"
                    "TQShadedDeviationAnalysis\n"
                    "@pick plane\n"
                    "@enter\n"
                    "@pick tilted\n" +
                    d + "set key:SDA_LowerRange -1.2\n" + d + "set key:SDA_UpperRange -0.8\n" + dump + "r0.json\n" + d +
                    "click \"Reference\"\n" + "@snapshot Top r.png\n" + "@pick falling\n" + dump + "r1.json\n" +
                    "@snapshot Top s.png\n" + d + "click \"Ok\"\n" + "@expect undo no\n" + "@snapshot Top u.png\n" +
                    "@dump doc doc1.json\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(std::stod(s.Text("r0.json", kSdaLowerRange)), -1.2);
    {
        Image r(s.Path("r.png"));
        ASSERT_TRUE(r.data);
        for (double x : {-3.0, 0.0, 3.0}) EXPECT_TRUE(IsGrey(r.AtWorld(x, 0.5))) << "cleared at " << x;
    }
    // "falling" is z = 0.5 - x / 2 over the plane: signed distances (0.5 - x / 2) / sqrt(1.25), found
    // at the plane's ends, and the set range is gone.
    const double lo = std::stod(s.Text("r1.json", kSdaMinDist)), hi = std::stod(s.Text("r1.json", kSdaMaxDist));
    EXPECT_NEAR(lo, -1.5 / std::sqrt(1.25), 1e-5);
    EXPECT_NEAR(hi, 2.5 / std::sqrt(1.25), 1e-5);
    EXPECT_NEAR(std::stod(s.Text("r1.json", kSdaLowerRange)), lo, 1e-5);
    EXPECT_NEAR(std::stod(s.Text("r1.json", kSdaUpperRange)), hi, 1e-5);
    for (const char* file : {"s.png", "u.png"}) {
        Image image(s.Path(file));
        ASSERT_TRUE(image.data) << file;
        // Where x > 1 the reference lies below the plane, which Top then shows.
        for (double x : {1.5, 2.5, 3.5}) {
            // The ramp colour of the value at x over the found range (the same measure as above).
            const double v = (0.5 - 0.5 * x) / std::sqrt(1.25);
            const std::array<double, 3> want = RampColour(TexCoord(v, lo, hi));
            const std::array<int, 3> got = image.AtWorld(x, 0.5);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(got[ch], want[ch], 20) << file << " at x = " << x << " channel " << ch;
        }
    }
    // The same objects with the same boxes (the highlight of the reference aside).
    auto objects = [&](const char* file) {
        std::ifstream in(s.Path(file));
        std::stringstream text;
        text << in.rdbuf();
        KAM_TestDump list = KAM_TestDump::Parse(text.str())["objects"];
        for (KAM_TestDump& o : list) o.erase("selected");
        return list;
    };
    EXPECT_EQ(objects("doc0.json"), objects("doc1.json")) << "the run wrote no object";
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The three analyses from the main plug-in's menu, each up to its dialog.
TEST(ShadedDeviationSession, TheMenuStartsTheThreeAnalyses) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    struct Row {
        const char* item;
        const char* title;
    };
    for (const Row& row : {Row{"Deviation", "Deviation Analysis"}, Row{"Distance", "Distance Analysis"},
                           Row{"Shaded Deviation", "Shaded Deviation Analysis"}}) {
        SCOPED_TRACE(row.item);
        ASSERT_EQ(s.Run(std::string("@open scene.json\n@menu \"TQ Plyra Modeling > Plyra Analysis > ") + row.item +
                        "\"\n@dump dialog \"" + row.title + "\" m.json\n@dlg \"" + row.title + "\" click \"Cancel\"\n"),
                  kamhost::kExitOk)
            << s.Window();
        std::ifstream in(s.Path("m.json"));
        std::stringstream dumped;
        dumped << in.rdbuf();
        const KAM_TestDump dialog = KAM_TestDump::Parse(dumped.str());
        EXPECT_EQ(dialog.value("text", ""), row.title) << dumped.str().substr(0, 300);
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The Min and Max labels at the extreme vertices, the plane's ends x = 4 and x = -4, drawn in the
// colours of the curvature analysis's labels in the same view: dark text on a light dot. The host
// records text dots without drawing them, so the draw log tells their colours.
TEST(ShadedDeviationSession, MinAndMaxLabelsDrawnAsTheOtherAnalysesLabels) {
    Session s;
    {
        std::ofstream scene(s.folder.Sub("scenes") + "/labels.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)"
              << R"({"id": "plane", "geometry": )" << kPlaneJson << "}, "
              << R"({"id": "tilted", "geometry": )" << kTiltedJson << "}, "
              << R"({"id": "line", "geometry": {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1], )"
              << R"("points": [[-4, 4, 0], [0, 6, 0], [4, 4, 0]]}}]})"
              << "\n";
    }
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Shaded Deviation Analysis\" ";
    ASSERT_EQ(s.Run("@open labels.json\nTQShadedDeviationAnalysis\n@pick plane\n@enter\n@pick tilted\n" + d +
                    "check key:" + kSdaShowMin + " on\n" + d + "check key:" + kSdaShowMax + " on\n" + d +
                    "click \"Ok\"\n"
                    "TQCurvatureAnalysis\n@pick line\n@enter\n@dlg \"Curvature Analysis\" click \"Ok\"\n"
                    "@select\n@redraw\n@dump draw draw.json\n"),
              kamhost::kExitOk)
        << s.Window();
    std::ifstream in(s.Path("draw.json"));
    std::stringstream text;
    text << in.rdbuf();
    const KAM_TestDump draw = KAM_TestDump::Parse(text.str());
    ASSERT_TRUE(draw.contains("calls"));
    // The last pass's dots of the Top view by their text's first word.
    std::map<std::string, KAM_TestDump> shaded, curvature;
    for (const KAM_TestDump& c : draw["calls"]) {
        if (c.value("call", "") != "DrawDot" || c.value("view", "") != "Top") continue;
        const std::string label = c["args"].value("text", "");
        const bool ours = label.find("Min -") == 0 || label.find("Max -") == 0;  // the distances are negative
        (ours ? shaded : curvature)[label.substr(0, 3)] = c["args"];
    }
    ASSERT_EQ(shaded.size(), 2u) << draw.dump().substr(0, 2000);
    ASSERT_FALSE(curvature.empty()) << "the comb's labels";
    const KAM_TestDump& reference = curvature.begin()->second;
    for (const auto& [word, args] : shaded) {
        EXPECT_EQ(args["text_colour"], reference["text_colour"]) << word;
        EXPECT_EQ(args["dot_colour"], reference["dot_colour"]) << word;
        EXPECT_NE(args["text_colour"], args["dot_colour"]) << word << ": readable";
    }
    // At the extreme ends: the minimum -(1 + 0.4) / sqrt(1.01) at x = 4, the maximum at x = -4.
    EXPECT_GT(shaded["Min"]["at"][0].get<double>(), shaded["Max"]["at"][0].get<double>());
    EXPECT_NE(shaded["Min"].value("text", "").find(std::to_string(Value(4.0)).substr(0, 6)), std::string::npos)
        << shaded["Min"].value("text", "");
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
