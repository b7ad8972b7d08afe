// The Curve Approximation command in the host with the main plug-in: a chain of lines is split at
// every junction, two curves meeting at a kink are split there, "Join Result" keeps one curve, and Cancel
// leaves the document as it was; Surface Approximation replaces a patch by one of the degrees it needs. The results are
// read back from `@dump geometry`.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/scene_nurbs.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/approximation/scripts";

// The clamped curve's end points: its first and last control points.
struct Ends {
    double start[3], end[3];
    int degree;
};

Ends EndsOf(const KAM_TestDump& g) {
    Ends e{};
    e.degree = g["degree"];
    const KAM_TestDump& first = g["points"].front();
    const KAM_TestDump& last = g["points"].back();
    for (int i = 0; i < 3; ++i) {
        e.start[i] = first[i];
        e.end[i] = last[i];
    }
    return e;
}

double Distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class CurveApproximationSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }
    static const KAM_TestDump* Object(const KAM_TestDump& scene, const std::string& id) {
        for (const KAM_TestDump& o : scene["objects"])
            if (o["id"] == id) return &o["geometry"];
        return nullptr;
    }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}};
};

TEST_F(CurveApproximationSession, SplitsAtCornersAndKinks) {
    const struct {
        const char* name;
        const char* picks;
        bool join;
        int curves;
        double corner[3];
    } cases[] = {
        {"two lines, 2 degrees apart", "@pick p1\n@pick p2\n", false, 2, {5, 30, 0}},
        {"kinked pair", "@pick left\n@pick right\n", false, 2, {6, 20, 0}},
        {"kinked pair joined", "@pick left\n@pick right\n", true, 1, {6, 20, 0}},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script =
            std::string("@open approximation_scene.json\nTQCurveApproximation\n") + c.picks + "@enter\n";
        if (c.join) script += "@dlg \"Curve Approximation\" click \"Join Result\"\n";
        script += "@dlg \"Curve Approximation\" click \"Ok\"\n@dump geometry";
        const int first = made + 1;
        for (int i = 0; i < c.curves; ++i) script += " new" + std::to_string(++made);
        script += " result.json\n";
        ASSERT_EQ(Run(script), kamhost::kExitOk) << Window();
        const KAM_TestDump result = Read("result.json");
        if (c.curves == 2) {
            const KAM_TestDump* a = Object(result, "new" + std::to_string(first));
            const KAM_TestDump* b = Object(result, "new" + std::to_string(first + 1));
            ASSERT_TRUE(a && b) << Window();
            const Ends ea = EndsOf(*a), eb = EndsOf(*b);
            // The cut lies at the corner, within the deviation of 0.1.
            EXPECT_LT(Distance(ea.end, c.corner), 0.1);
            EXPECT_LT(Distance(eb.start, c.corner), 0.1);
            EXPECT_LT(Distance(ea.end, eb.start), 1e-9);
        } else {
            const KAM_TestDump* a = Object(result, "new" + std::to_string(first));
            ASSERT_TRUE(a) << Window();
            EXPECT_FALSE(Object(result, "new" + std::to_string(first + 1)));
        }
    }
}

TEST_F(CurveApproximationSession, CancelLeavesTheDocument) {
    ASSERT_EQ(Run("@open approximation_scene.json\n@dump doc before.json\nTQCurveApproximation\n@pick wave\n@enter\n"
                  "@dlg \"Curve Approximation\" click \"Cancel\"\n@dump doc after.json\n"),
              kamhost::kExitOk)
        << Window();
    EXPECT_EQ(Read("before.json")["objects"], Read("after.json")["objects"]);
}

TEST_F(CurveApproximationSession, SurfaceApproximationReplacesAPatchWithinTheDeviation) {
    // A patch of degrees (2, 1) is held at (2, 3), the third pair tried. Kept, the result is a new
    // object; with "Keep Input" off it takes the patch's place.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "replaced");
        const std::string name = keep ? "new1" : "patch";
        ASSERT_EQ(Run(std::string("@open approximation_scene.json\nTQSurfaceApproximation\n@pick patch\n") +
                      (keep ? "" : "@dlg \"Surface Approximation\" click \"Keep Input\"\n") +
                      "@dlg \"Surface Approximation\" click \"Ok\"\n@dump geometry " + name +
                      " surface.json\n@dump doc doc.json\n"),
                  kamhost::kExitOk)
            << Window();
        const KAM_TestDump surface = Read("surface.json");
        const KAM_TestDump* object = Object(surface, name);
        ASSERT_TRUE(object) << Window();
        // A surface object, or the one-face brep a replaced object may become.
        const KAM_TestDump& g = object->contains("surfaces") ? (*object)["surfaces"][0] : *object;
        EXPECT_EQ(g["degree"][0], 2);
        EXPECT_EQ(g["degree"][1], 3);
        EXPECT_EQ(Read("doc.json")["objects"].size(), keep ? 8u : 7u);
    }
}

TEST_F(CurveApproximationSession, WaitCursorIsAlwaysReplacedByTheArrow) {
    ASSERT_EQ(Run("@open approximation_scene.json\nTQCurveApproximation\n@pick left\n@pick right\n@enter\n"
                  "@dlg \"Curve Approximation\" click \"Ok\"\nTQSurfaceApproximation\n@pick patch\n"
                  "@dlg \"Surface Approximation\" click \"Ok\"\n"),
              kamhost::kExitOk)
        << Window();
    ASSERT_EQ(host.session->Finish(), kamhost::kExitOk);  // the transcript is complete once the session ends
    std::ifstream in(folder.Sub("run") + "/transcript.jsonl", std::ios::binary);
    std::vector<std::string> cursors;
    for (std::string line; std::getline(in, line);) {
        const KAM_TestDump record = KAM_TestDump::Parse(line);
        if (record.is_object() && record.value("kind", std::string()) == "cursor")
            cursors.push_back(record.value("cursor", std::string()));
    }
    int waits = 0;
    for (size_t i = 0; i < cursors.size(); ++i) {
        if (cursors[i] != "wait") continue;
        ++waits;
        ASSERT_LT(i + 1, cursors.size()) << "the run ends on the wait cursor";
        EXPECT_EQ(cursors[i + 1], "arrow") << "cursor " << i;
    }
    EXPECT_GE(waits, 2) << "each approximation shows the wait cursor";
}

// Runs that miss the asked deviation, each a script of scripts/ in a session of its own: the script
// checks the line OK prints; here the result is measured against its input by brute force (the
// input's points to the result's dense polyline, or to the result surface), the case must be a miss,
// and the printed deviation must be the one measured.
struct MissCase {
    const char* script;
    const char* input;
    const char* command;
    double asked;
    bool surface;
};

void ExpectMissPrinted(const MissCase& c) {
    SCOPED_TRACE(c.script);
    KAM_TestFolder folder;
    KAM_TestHostSession host(folder.Sub("run"), {KAM_PLYRA_PLUGIN});
    ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window();
    ASSERT_EQ(host.session->RunScriptFile(kScripts + "/" + c.script), kamhost::kExitOk) << host.Window();
    const KAM_TestDump before = host.Read("input.json"), output = host.Read("result.json");
    const KAM_TestDump* input = scene_nurbs::Object(before, c.input);
    const KAM_TestDump* result = scene_nurbs::Object(output, "new1");
    ASSERT_TRUE(input && result) << host.Window();
    double measured = 0;
    if (c.surface) {
        const scene_nurbs::Surface in(*input), out(result->contains("surfaces") ? (*result)["surfaces"][0] : *result);
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j)
                measured = std::max(measured, scene_nurbs::DistanceToSurface(in.AtF(i / 16.0, j / 16.0), out, 12));
    } else {
        const scene_nurbs::Curve in(*input), out(*result);
        measured = scene_nurbs::Deviation(in.Samples(2000), out.Samples(4000));
    }
    EXPECT_GT(measured, c.asked) << "the case misses what was asked";
    const double printed = PrintedNumber(host.Window(), std::string(c.command) + ": deviation ");
    EXPECT_NEAR(printed, measured, 0.05 * measured) << host.Window();
}

// A test a run: each is a whole approximation in the sanitizer build.
TEST(ApproximationResultSession, AMissedCurveDeviationIsPrintedAtOkOnAHelix) {
    ExpectMissPrinted({"ca_helix60.kam", "helix60", "Curve Approximation", 0.001, false});
}

TEST(ApproximationResultSession, AMissedCurveDeviationIsPrintedAtOkOnAPolyline) {
    ExpectMissPrinted({"ca_polyline501.kam", "polyline501", "Curve Approximation", 0.01, false});
}

// The wave with the deviation analysis off and on: the achieved value is measured at OK either way.
TEST(ApproximationResultSession, AMissedDeviationIsPrintedWithoutTheAnalysis) {
    ExpectMissPrinted({"ca_wave.kam", "wave", "Curve Approximation", 0.01, false});
}

TEST(ApproximationResultSession, AMissedDeviationIsPrintedWhileTheAnalysisShowsIt) {
    ExpectMissPrinted({"ca_wave_analysed.kam", "wave", "Curve Approximation", 0.01, false});
}

TEST(ApproximationResultSession, AMissedSurfaceDeviationIsPrintedAtOk) {
    ExpectMissPrinted({"sa_bumpy.kam", "bumpy", "Surface Approximation", 0.01, true});
}

// Typed numbers the ranges refuse (a deviation above 100 or below 0.001, a degree above 9): each field
// shows the value in force at once, and the settings file keeps that value after OK.
TEST_F(CurveApproximationSession, AFieldShowsTheValueInForce) {
    ASSERT_EQ(host.session->RunScriptFile(kScripts + "/ca_fields_in_force.kam"), kamhost::kExitOk) << Window();
    const auto text = [&](const char* file, const char* key) {
        const KAM_TestDump dialog = Read(file);
        const KAM_TestDump* w = scene_nurbs::Widget(dialog, key);
        return w ? w->value("text", std::string()) : std::string("(no field)");
    };
    EXPECT_EQ(text("over.json", "CA_MaxDeviation"), "50.0");
    EXPECT_EQ(text("over.json", "CA_MaxDegree"), "1");
    // The minus sign is not taken: 0.5 is typed over the whole text, and stands.
    EXPECT_EQ(text("negative.json", "CA_MaxDeviation"), "0.5");
    std::ifstream in(folder.Sub("run") + "/appdata/Norvel/PlyraPlugInForRhino/KAMCrvApprox.ini");
    const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("CA_MaxDeviation=0.500000"), std::string::npos) << settings;
    const size_t degree = settings.find("CA_MaxDegree=");
    ASSERT_NE(degree, std::string::npos) << settings;
    EXPECT_EQ(std::atoi(settings.c_str() + degree + 13), 1) << settings;
}

}  // namespace
