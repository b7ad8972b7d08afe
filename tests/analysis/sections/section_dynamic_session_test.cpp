// The dynamic section end to end in the headless host with the main plug-in: a sphere of radius 2 cut
// by the plane the manipulator drags in the Front view, the drawn circles where their closed form
// puts them (applied at release, or at every move with Shift held), the viewports' clipping plane
// following the drag and flipped by the flip handle, the label, the dialog's enable rules, stored
// settings that are garbage or out of range, and documents replaced under a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/sections/section_analysis_command.h"
#include "tests/analysis/sections/section_session_support.h"
#include "ui/shell/kam_cmds.h"

using namespace section_session;

namespace {

const std::string kDialog = "\"Dynamic Section Analysis\"";
const std::string kDlg = "@dlg " + kDialog + " ";

// Front: 20 pixels a unit, x right, z up, the origin at the middle of the picture.
std::array<int, 2> FrontPixel(double x, double z) {
    return {static_cast<int>(std::lround(400 + 20 * x)), static_cast<int>(std::lround(300 - 20 * z))};
}

// The pixel of the Front picture is the background's (the corner's colour).
bool Background(const Image& image, double x, double z) {
    const auto [px, py] = FrontPixel(x, z);
    return image.At(px, py) == image.At(5, 5);
}

// The clipping planes of the last pass of a view in a draw dump; an empty list when it has none.
std::vector<std::array<double, 4>> ClippingPlanes(const KAM_TestDump& dump, const std::string& view) {
    std::vector<std::array<double, 4>> out;
    const KAM_TestDump* last = nullptr;
    for (const KAM_TestDump& pass : dump["passes"])
        if (pass.value("view", "") == view) last = &pass;
    if (!last || !last->contains("clipping_planes")) return out;
    for (const KAM_TestDump& c : (*last)["clipping_planes"]) {
        if (!c.value("enabled", false)) continue;
        std::array<double, 4> e{};
        for (int k = 0; k < 4; ++k) e[k] = c["plane"][k].get<double>();
        out.push_back(e);
    }
    return out;
}

// The texts the tool displays drew in a draw dump.
std::vector<std::string> Strings(const KAM_TestDump& dump) {
    std::vector<std::string> out;
    for (const KAM_TestDump& c : dump["calls"])
        if (c.value("call", "") == "DrawString") out.push_back(c["args"].value("text", ""));
    return out;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

// A plane equation a x + b y + c z + d = 0 against the normal and the point it should pass through.
void ExpectPlane(const std::array<double, 4>& e, double nx, double ny, double nz, double offset, const char* what) {
    EXPECT_NEAR(e[0], nx, 1e-9) << what;
    EXPECT_NEAR(e[1], ny, 1e-9) << what;
    EXPECT_NEAR(e[2], nz, 1e-9) << what;
    EXPECT_NEAR(e[3], -offset, 1e-9) << what;
}

std::string SettingsPath(SectionSession& s) {
    return s.folder.Sub("run") + "/appdata/Norvel/PlyraPlugInForRhino/TQSectionDynamic.ini";
}

void WriteSettings(SectionSession& s, const std::string& text) {
    const std::string path = SettingsPath(s);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

}  // namespace

// Sphere of radius 2, plane z = const. through its centre, dragged by its normal axis in the Front view
// (the axis's arrow runs 75 pixels above the origin; the flip handle sits 19 to 34 pixels along it).
TEST(SectionDynamicSession, DragFlipAndOkThroughSaveAndOpen) {
    SectionSession s(true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQSectionDynamic\n" +
                    kDlg + "select key:SectionPlane \"Z = const.\"\n" +
                    "@view Front\n"
                    "@snapshot Top start.png\n"
                    "@dump draw start.json\n"
                    // Without Shift: the clipping plane and the label follow the drag, the sections wait.
                    "@mouse move 400 250\n@mouse move 400 250\n@mouse down 400 250\n@mouse move 400 250\n"
                    "@mouse move 400 230\n"
                    "@redraw\n@dump draw moving.json\n"
                    "@snapshot Top moving.png\n"
                    "@mouse up 400 230\n"
                    "@snapshot Top released.png\n"
                    "@snapshot Front released_front.png\n"
                    // With Shift held every move applies: z = 1 to z = 1.5.
                    "@key down shift\n"
                    "@mouse move 400 230\n@mouse move 400 230\n@mouse down 400 230\n@mouse move 400 230\n"
                    "@mouse move 400 220\n"
                    "@snapshot Top shifted.png\n"
                    "@mouse up 400 220\n"
                    "@key up shift\n"
                    "@redraw\n@dump draw shifted.json\n"
                    "@snapshot Front unflipped.png\n"
                    // The flip handle at z = 1.5: 27 pixels above the origin's (400, 270).
                    "@mouse move 400 243\n@mouse move 400 243\n@mouse down 400 243\n@mouse up 400 243\n"
                    "@redraw\n@dump draw flipped.json\n"
                    "@snapshot Front flipped.png\n" +
                    kDlg + "click \"Ok\"\n" +
                    "@redraw\n@dump draw closed.json\n"
                    "@snapshot Top kept.png\n"
                    "@save kept.k3dm\n"
                    "@open scene.json\n"
                    "@open kept.k3dm\n"
                    "@redraw\n"
                    "@snapshot Top reopened.png\n"),
              kamhost::kExitOk)
        << s.Window();
    const double r1 = std::sqrt(3.0), r15 = std::sqrt(4.0 - 2.25);
    // z = 0: the silhouette circle of radius 2 is red.
    ExpectCircle(Image(s.Path("start.png")), 2.0, true, "start");
    const KAM_TestDump start = s.Dialog("start.json");
    ASSERT_EQ(ClippingPlanes(start, "Front").size(), 1u);
    ExpectPlane(ClippingPlanes(start, "Front")[0], 0, 0, 1, 0, "start");
    EXPECT_TRUE(Contains(Strings(start), "Z = 0.000"));
    // Mid-drag at z = 1: every view clips there, the label reads it, the sections are still at z = 0.
    const KAM_TestDump moving = s.Dialog("moving.json");
    for (const char* view : {"Top", "Front", "Right", "Perspective"}) {
        const auto planes = ClippingPlanes(moving, view);
        ASSERT_EQ(planes.size(), 1u) << view;
        ExpectPlane(planes[0], 0, 0, 1, 1, view);
    }
    EXPECT_TRUE(Contains(Strings(moving), "Z = 1.000"));
    ExpectCircle(Image(s.Path("moving.png")), 2.0, true, "during the drag");
    // Released: the circle of radius sqrt(3), the old one gone.
    ExpectCircle(Image(s.Path("released.png")), r1, true, "released");
    ExpectCircle(Image(s.Path("released.png")), 2.0, false, "released");
    // With Shift the move itself sections: z = 1.5 before the release.
    ExpectCircle(Image(s.Path("shifted.png")), r15, true, "shift held");
    ExpectCircle(Image(s.Path("shifted.png")), r1, false, "shift held");
    ExpectPlane(ClippingPlanes(s.Dialog("shifted.json"), "Front")[0], 0, 0, 1, 1.5, "shifted");
    // The kept side is the normal's: above z = 1.5 before the flip, below it after.
    const Image unflipped(s.Path("unflipped.png")), flipped(s.Path("flipped.png"));
    ASSERT_TRUE(unflipped.data && flipped.data);
    EXPECT_FALSE(Background(unflipped, 0.5, 1.75));
    EXPECT_TRUE(Background(unflipped, 0.5, 1.0));
    EXPECT_TRUE(Background(flipped, 0.5, 1.75));
    EXPECT_FALSE(Background(flipped, 0.5, 1.0));
    const auto flippedPlanes = ClippingPlanes(s.Dialog("flipped.json"), "Front");
    ASSERT_EQ(flippedPlanes.size(), 1u);
    ExpectPlane(flippedPlanes[0], 0, 0, -1, -1.5, "flipped");
    // OK: the clipping plane goes with the run, the analysis stays, also through a save and an open.
    EXPECT_TRUE(ClippingPlanes(s.Dialog("closed.json"), "Front").empty());
    ExpectCircle(Image(s.Path("kept.png")), r15, true, "after OK");
    ExpectCircle(Image(s.Path("reopened.png")), r15, true, "read back");
    ExpectCircle(Image(s.Path("reopened.png")), 2.0, false, "read back");
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The widgets' enable rules, and runs started from stored settings: garbage (the start values hold),
// the construction-plane mode (a new run starts along x) and a mode outside the list (along x too,
// not a plane without a normal). The last run's document is replaced under it.
TEST(SectionDynamicSession, DialogRulesAndStoredSettings) {
    SectionSession s(true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    WriteSettings(s, "\x01\x02garbage]]\n[settings\nSectionPlane\n=5\n\xff\xfe[]\n");
    const std::string dump = "@dump dialog " + kDialog + " ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQSectionDynamic\n" +
                    dump + "garbage.json\n" + "@redraw\n@dump draw garbage_draw.json\n" + kDlg +
                    "check \"Clipping Plane On/Off\" off\n" + dump + "unclipped.json\n" +
                    "@redraw\n@dump draw unclipped_draw.json\n" + kDlg + "check \"Clipping Plane On/Off\" on\n" + kDlg +
                    "check \"Show\" on\n" + dump + "curvature.json\n" + kDlg + "select key:SectionPlane \"CPlanes\"\n" +
                    dump + "cplanes.json\n" + kDlg + "click \"Ok\"\n"),
              kamhost::kExitOk)
        << s.Window();
    // Garbage read back: the start values, the plane along x through the sphere's centre.
    EXPECT_EQ(s.Text("garbage.json", "SectionPlane"), "X = const.");
    EXPECT_EQ(s.Text("garbage.json", "SectionOffset"), "0.1");
    const auto planes = ClippingPlanes(s.Dialog("garbage_draw.json"), "Top");
    ASSERT_EQ(planes.size(), 1u);
    ExpectPlane(planes[0], 1, 0, 0, 0, "garbage settings");
    EXPECT_TRUE(Contains(Strings(s.Dialog("garbage_draw.json")), "X = 0.000"));
    // Enable rules, as a table of dump, key and state.
    struct Rule {
        const char* dump;
        const char* key;
        int enabled;
    };
    for (const Rule& r :
         {Rule{"garbage.json", "SectionPlaneCap", 1}, Rule{"garbage.json", "SectionSelectButton", 0},
          Rule{"garbage.json", "SectionSelectCPlane", 0}, Rule{"garbage.json", "SectionSelectRadialButton", 0},
          Rule{"garbage.json", "SectionCurvatureScalingFactor", 0}, Rule{"garbage.json", "SectionSuggestScale", 0},
          Rule{"unclipped.json", "SectionPlaneCap", 0}, Rule{"curvature.json", "SectionPlaneCap", 1},
          Rule{"curvature.json", "SectionSuggestScale", 1},
          Rule{"curvature.json", "SectionCurvatureInvertGraphDirection", 1},
          Rule{"cplanes.json", "SectionSelectCPlane", 1}, Rule{"cplanes.json", "SectionOffset", 1},
          Rule{"cplanes.json", "SectionSelectRadialButton", 0}})
        EXPECT_EQ(s.Enabled(r.dump, r.key), r.enabled) << r.dump << " " << r.key;
    EXPECT_TRUE(ClippingPlanes(s.Dialog("unclipped_draw.json"), "Top").empty());
    // The construction-plane mode was stored on OK; a new run starts along x.
    ASSERT_EQ(s.Run("TQSectionDynamic\n" + dump + "stored5.json\n" + kDlg + "click \"Cancel\"\n"), kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.Text("stored5.json", "SectionPlane"), "X = const.");
    // A mode outside the list.
    WriteSettings(s, "[settings]\nSectionUseAllObjects=1\nSectionPlane=9\nSectionClippingPlane=1\n");
    ASSERT_EQ(s.Run("TQSectionDynamic\n" + dump + "stored9.json\n" +
                    "@redraw\n@dump draw stored9_draw.json\n"
                    "@open scene.json\n"
                    "@redraw\n@dump draw replaced.json\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.Text("stored9.json", "SectionPlane"), "X = const.");
    const auto nine = ClippingPlanes(s.Dialog("stored9_draw.json"), "Top");
    ASSERT_EQ(nine.size(), 1u);
    ExpectPlane(nine[0], 1, 0, 0, 0, "stored mode 9");
    // The document went under the run: the run ended and took its clipping plane along.
    for (const char* view : {"Top", "Front"})
        EXPECT_TRUE(ClippingPlanes(s.Dialog("replaced.json"), view).empty()) << view;
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(SectionDynamicCommand, NameHelpTopicAndTableRow) {
    const KAM_CmdRow* row = FindKAMCmd(KAM_CommandId::kSectionDynamic);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::wstring(row->script), std::wstring(kSectionDynamicScript));
    EXPECT_EQ(KAM_SectionDynamicCommand().GetHelpTopic(), KAM_WString(L"KAM_SectionDynamic.htm"));
    const KAM_SectionDynamicOperator_ptr op = KAM_SectionDynamicOperator_ptr::Adopt(new KAM_SectionDynamicOperator);
    EXPECT_EQ(op->GetMenuText(), KAM_WString(L"TQSectionDynamic"));
    EXPECT_EQ(op->GetDisplayName(), KAM_WString(L"Dyn Section"));
}

// Moves snap to steps of "SectionOffset" and not when it is 0.
TEST(SectionDynamicSession, MovesSnapToTheStep) {
    SectionSession s(true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQSectionDynamic\n" +
                    kDlg + "select key:SectionPlane \"Z = const.\"\n" + kDlg + "set key:SectionOffset 0.5\n" +
                    "@view Front\n"
                    // 13 pixels are 0.65 units: snapped to 0.5.
                    "@mouse move 400 250\n@mouse move 400 250\n@mouse down 400 250\n@mouse move 400 250\n"
                    "@mouse move 400 237\n@mouse up 400 237\n"
                    "@redraw\n@dump draw snapped.json\n" +
                    kDlg + "set key:SectionOffset 0\n" +
                    // From z = 0.5 (its axis 50 pixels above (400, 290)), 0.65 unsnapped.
                    "@mouse move 400 240\n@mouse move 400 240\n@mouse down 400 240\n@mouse move 400 240\n"
                    "@mouse move 400 227\n@mouse up 400 227\n"
                    "@redraw\n@dump draw free.json\n" +
                    kDlg + "click \"Cancel\"\n" + "@redraw\n@dump draw cancelled.json\n"),
              kamhost::kExitOk)
        << s.Window();
    const auto snapped = ClippingPlanes(s.Dialog("snapped.json"), "Front");
    ASSERT_EQ(snapped.size(), 1u);
    ExpectPlane(snapped[0], 0, 0, 1, 0.5, "snapped");
    EXPECT_TRUE(Contains(Strings(s.Dialog("snapped.json")), "Z = 0.500"));
    const auto free = ClippingPlanes(s.Dialog("free.json"), "Front");
    ASSERT_EQ(free.size(), 1u);
    ExpectPlane(free[0], 0, 0, 1, 0.5 + 0.65, "not snapped");
    // Cancel takes the clipping plane away with the run.
    EXPECT_TRUE(ClippingPlanes(s.Dialog("cancelled.json"), "Front").empty());
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The radial mode waits for its curve (a cancelled pick returns to the mode before it) and then puts
// the plane perpendicular to the curve at its middle: the line from (-1, 0, 0) to (3, 0, 0) gives the
// plane x = 1. The manipulator seats its plane on the curve through the curve closest-point query on
// the UI thread, whose per-thread caches must not keep the plug-in library loaded at the unload.
TEST(SectionDynamicSession, TheRadialCurvePlacesThePlane) {
    SectionSession s(true);
    {
        std::ofstream scene(s.folder.Sub("scenes") + "/axis.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [{"id": "sphere", "geometry": )"
              << SphereJson(2.0)
              << R"(}, {"id": "axis", "geometry": {"type": "line", "points": [[-1, 0, 0], [3, 0, 0]]}}]})"
              << "\n";
    }
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string dump = "@dump dialog " + kDialog + " ";
    ASSERT_EQ(s.Run("@open axis.json\n"
                    "TQSectionDynamic\n" +
                    kDlg + "select key:SectionPlane \"Z = const.\"\n" + kDlg +
                    "select key:SectionPlane \"Radial to Curve\"\n" + "escape\n" + dump + "cancelled.json\n" + kDlg +
                    "select key:SectionPlane \"Radial to Curve\"\n" + "@pick axis\n" + dump + "radial.json\n" +
                    "@redraw\n@dump draw radial_draw.json\n" + kDlg + "click \"Cancel\"\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.Text("cancelled.json", "SectionPlane"), "Z = const.");
    EXPECT_EQ(s.Text("radial.json", "SectionPlane"), "Radial to Curve");
    EXPECT_EQ(s.Enabled("radial.json", "SectionSelectRadialButton"), 1);
    const auto radial = ClippingPlanes(s.Dialog("radial_draw.json"), "Front");
    ASSERT_EQ(radial.size(), 1u);
    ExpectPlane(radial[0], 1, 0, 0, 1, "radial");
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// "Create Curves" commits the sections of the plane where the drag left it: one closed curve in z = 1
// whose box is the circle of radius sqrt(3); closing with OK commits nothing more.
TEST(SectionDynamicSession, CreateCurvesCommitsTheDraggedSection) {
    SectionSession s(false);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQSectionDynamic\n" +
                    kDlg + "select key:SectionPlane \"Z = const.\"\n" +
                    "@view Front\n"
                    "@mouse move 400 250\n@mouse move 400 250\n@mouse down 400 250\n@mouse move 400 250\n"
                    "@mouse move 400 230\n@mouse up 400 230\n" +
                    kDlg + "click \"Create Curves\"\n" + "@dump doc created.json\n" + kDlg + "click \"Ok\"\n" +
                    "@dump doc closed.json\n"),
              kamhost::kExitOk)
        << s.Window();
    // The section is the host's polyline through points of the circle: its box lies in z = 1, inside the
    // circle's box, and reaches it where a vertex sits on an axis; its chords cut the circle short by
    // less than 0.1 elsewhere.
    const double r = std::sqrt(3.0);
    for (const char* dump : {"created.json", "closed.json"}) {
        int curves = 0;
        const KAM_TestDump doc = s.Dialog(dump);
        for (const KAM_TestDump& o : doc["objects"]) {
            if (o.value("class", "") != "CRhinoCurveObject") continue;
            ++curves;
            const KAM_TestDump& box = o["box"];
            EXPECT_NEAR(box[0][2].get<double>(), 1.0, 1e-4) << dump;
            EXPECT_NEAR(box[1][2].get<double>(), 1.0, 1e-4) << dump;
            double reach = 0.0;
            for (int k = 0; k < 2; ++k)
                for (int side = 0; side < 2; ++side) {
                    const double half = std::fabs(box[side][k].get<double>());
                    EXPECT_LE(half, r + 1e-3) << dump << " " << k;
                    EXPECT_GE(half, r - 0.1) << dump << " " << k;
                    reach = std::max(reach, half);
                }
            EXPECT_NEAR(reach, r, 1e-3) << dump;
        }
        EXPECT_EQ(curves, 1) << dump;
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The construction-plane mode: the sphere raised to z = 5, the Top view's plane chosen from the list
// (its first row, pre-selected) puts the section through the sphere's centre parallel to it, labelled
// with the plane's name and the distance from its origin; Cancel of the list keeps that plane.
TEST(SectionDynamicSession, ConstructionPlaneLabelAndListCancel) {
    SectionSession s(true);
    {
        std::string sphere = SphereJson(2.0);
        KAM_TestDump geometry = KAM_TestDump::Parse(sphere);
        for (KAM_TestDump& row : geometry["points"])
            for (KAM_TestDump& p : row) p[2] = p[2].get<double>() + 5.0;
        std::ofstream scene(s.folder.Sub("scenes") + "/high.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [{"id": "sphere", "geometry": )"
              << geometry.dump() << "}]}\n";
    }
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open high.json\n"
                    "TQSectionDynamic\n" +
                    kDlg + "select key:SectionPlane \"CPlanes\"\n" + kDlg + "click \"Select CPlane\"\n" +
                    "@dlg \"Selection\" click \"OK\"\n"
                    "@redraw\n@dump draw chosen.json\n" +
                    kDlg + "click \"Select CPlane\"\n" + "@dlg \"Selection\" click \"Cancel\"\n" +
                    "@redraw\n@dump draw kept.json\n" + kDlg + "click \"Cancel\"\n"),
              kamhost::kExitOk)
        << s.Window();
    for (const char* dump : {"chosen.json", "kept.json"}) {
        const KAM_TestDump d = s.Dialog(dump);
        EXPECT_TRUE(Contains(Strings(d), "Top5.000")) << dump;
        const auto planes = ClippingPlanes(d, "Front");
        ASSERT_EQ(planes.size(), 1u) << dump;
        ExpectPlane(planes[0], 0, 0, 1, 5, dump);
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
