// The selection lists run modally in the headless host with the list test plug-in, as their callers
// run them: the pre-selected row and the preview it draws (the draw log), a click below the rows, OK
// and Cancel, rows of repeated keys, no planes and the document closed while the list is open; the
// preview's conduit goes with the dialog object.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <stb_image.h>

#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

struct SelectionSession : KAM_TestHostSession {
    explicit SelectionSession(const std::string& runDir, bool gl = false)
        : KAM_TestHostSession(runDir, {KAM_UI_LIST_PLUGIN}, gl, true) {}
    // The conduit calls of that kind in the Top view's last pass, channel 0x800.
    std::vector<KAM_TestDump> TopCalls(const std::string& dump, const std::string& call) const {
        return LastPassCalls(dump, "Top", call, 0x800);
    }
};

struct P3 {
    double x, y, z;
};
P3 Sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A closed square of half side half about the centre, in the plane of that normal: four equal,
// perpendicular edges of 2 half, corners at half times root 2 from the centre.
void ExpectSquare(const KAM_TestDump& polyline, P3 centre, P3 normal, double half) {
    ASSERT_EQ(polyline["args"]["count"], 5);
    const KAM_TestDump& v = polyline["args"]["points"];
    std::vector<P3> p;
    for (int i = 0; i < 5; ++i)
        p.push_back({v[3 * i].get<double>(), v[3 * i + 1].get<double>(), v[3 * i + 2].get<double>()});
    EXPECT_NEAR(std::sqrt(Dot(Sub(p[4], p[0]), Sub(p[4], p[0]))), 0, 1e-12) << "closed";
    for (int i = 0; i < 4; ++i) {
        const P3 e = Sub(p[i + 1], p[i]), next = Sub(p[(i + 1) % 4 + 1], p[(i + 1) % 4]);
        EXPECT_NEAR(std::sqrt(Dot(e, e)), 2 * half, 1e-9) << i;
        EXPECT_NEAR(Dot(e, next), 0, 1e-9) << i;
        EXPECT_NEAR(Dot(Sub(p[i], centre), normal), 0, 1e-9) << i;
        EXPECT_NEAR(std::sqrt(Dot(Sub(p[i], centre), Sub(p[i], centre))), half * std::sqrt(2.0), 1e-9) << i;
    }
    EXPECT_EQ(polyline["args"]["colour"], KAM_TestDump::Parse("[192, 192, 192]"));
    EXPECT_EQ(polyline["args"]["thickness"], 2);
    EXPECT_EQ(polyline["args"]["pattern"], 4294967295u);
}

// Top view: 20 pixels a unit, so the 50-pixel half side is 2.5 units; the origin is at (400, 300).
constexpr double kTopHalfSide = 2.5;

TEST(SelectionListSession, PreselectedPlanePreviewClicksOkAndCancel) {
    KAM_TestFolder folder;
    SelectionSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestCPlaneSelect 2\n"
                    "TestSelectState\n"
                    "@redraw\n@dump draw right.json\n"
                    "TestSelectClick 0\n"   // row 0 alone, previewed
                    "TestSelectClick -1\n"  // below the rows: row 0 again
                    "TestSelectState\n"
                    "@dlg \"Selection\" click \"OK\"\n"
                    "TestCPlaneSelect -1\n"
                    "TestSelectState\n"
                    "@redraw\n@dump draw xy.json\n"
                    "TestSelectClick -1\n"  // nothing previewed yet: nothing selected
                    "TestSelectState\n"
                    "@dlg \"Selection\" click \"Cancel\"\n"
                    "TestCPlaneSelect -1\n"
                    "@dlg \"Selection\" click \"OK\"\n"),
              kamhost::kExitOk)
        << s.Window();
    // The callers ask for the selection before the window exists: nothing selected, no window touched.
    EXPECT_TRUE(s.Printed("cplane before the window: keys 0, focus kept 1, list 0\n")) << s.Window();
    EXPECT_EQ(s.Window().find("focus kept 0"), std::string::npos) << s.Window();
    // Key 2: the Right view's plane, row 2 selected and focused.
    EXPECT_TRUE(
        s.Printed("selection rows Top/0 Front/1 Right/2 Perspective/3; selected rows 2; keys 2; focus 1\n"
                  "preview 2 'Right' origin 0 0 0 normal 1 0 0\n"))
        << s.Window();
    const auto right = s.TopCalls("right.json", "DrawPolyline");
    ASSERT_EQ(right.size(), 1u);
    ExpectSquare(right[0], {0, 0, 0}, {1, 0, 0}, kTopHalfSide);
    const auto name = s.TopCalls("right.json", "DrawString");
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0]["args"]["text"], "Right");
    EXPECT_EQ(name[0]["args"]["at"], KAM_TestDump::Parse("[400, 300]"));
    EXPECT_EQ(name[0]["args"]["colour"], KAM_TestDump::Parse("[255, 255, 255]"));
    // A click on row 0, then one below the rows: row 0 stays the one selected and previewed.
    EXPECT_TRUE(s.Printed("selected rows 0; keys 2; focus 1\npreview 0 'Top' origin 0 0 0 normal 0 0 1\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("cplane ok: choice 0 of 4 planes\n")) << s.Window();
    // Key -1: nothing selected; the preview is world XY without a name; a click below the rows with
    // nothing previewed yet leaves it so.
    const std::string none = "selected rows ; keys ; focus 0\npreview -1 '' origin 0 0 0 normal 0 0 1\n";
    const std::string window = s.Window();
    const size_t first = window.find(none);
    ASSERT_NE(first, std::string::npos) << window;
    EXPECT_NE(window.find(none, first + 1), std::string::npos) << window;
    const auto xy = s.TopCalls("xy.json", "DrawPolyline");
    ASSERT_EQ(xy.size(), 1u);
    ExpectSquare(xy[0], {0, 0, 0}, {0, 0, 1}, kTopHalfSide);
    EXPECT_TRUE(s.TopCalls("xy.json", "DrawString").empty()) << "no name";
    // Cancel keeps the previous choice; OK with no row selected gives -1.
    EXPECT_TRUE(s.Printed("cplane cancel: choice 0 of 4 planes\n")) << s.Window();
    EXPECT_TRUE(s.Printed("cplane ok: choice -1 of 4 planes\n")) << s.Window();
    // The preview goes with each dialog object.
    EXPECT_EQ(s.Window().find("conduits alive 1"), std::string::npos) << s.Window();
    EXPECT_TRUE(s.Printed("conduits alive 0\n")) << s.Window();
    // The host's unload check finds no conduit left.
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// The world XY preview in the Top view's pixels: its sides 50 pixels from the origin's pixel
// (400, 300), 2 pixels thick, silver over the background grey.
TEST(SelectionListSession, ThePreviewSquareInTheTopViewsPixels) {
    KAM_TestFolder folder;
    SelectionSession s(folder.Sub("run"), true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestCPlaneSelect -1\n@snapshot Top xy.png\n@dlg \"Selection\" click \"Cancel\"\n"),
              kamhost::kExitOk)
        << s.Window();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load((s.run + "/xy.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    auto at = [&](int x, int y) {
        const unsigned char* p =
            pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> silver{192, 192, 192}, grey{190, 190, 190};
    // Each side crosses its middle row or column within a pixel of the exact place.
    auto side = [&](int x, int y, bool vertical) {
        for (int d = -1; d <= 1; ++d)
            if (at(vertical ? x + d : x, vertical ? y : y + d) == silver) return true;
        return false;
    };
    EXPECT_TRUE(side(450, 300, true));
    EXPECT_TRUE(side(350, 300, true));
    EXPECT_TRUE(side(400, 250, false));
    EXPECT_TRUE(side(400, 350, false));
    for (const auto& [x, y] : std::array<std::array<int, 2>, 4>{{{400, 300}, {460, 300}, {420, 280}, {400, 240}}})
        EXPECT_EQ(at(x, y), grey) << x << " " << y;
    stbi_image_free(pixels);
}

// Rows of equal keys are all selected, each recorded once; OK gives their keys in row order.
TEST(SelectionListSession, EqualKeysAreAllSelectedAndRecordedOncePerRow) {
    KAM_TestFolder folder;
    SelectionSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestKeyedSelect 1\nTestSelectState\n@dlg \"Selection\" click \"OK\"\n"
                    "TestKeyedSelect 4\nTestSelectState\n@dlg \"Selection\" click \"OK\"\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(s.Printed("selection rows a/1 b/2 c/1 d/3 e/1; selected rows 0 2 4; keys 1 1 1; focus 1\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("keyed ok: keys 1 1 1\n")) << s.Window();
    // A key no row has: nothing selected, the list focused all the same.
    EXPECT_TRUE(s.Printed("selected rows ; keys ; focus 1\n")) << s.Window();
    EXPECT_TRUE(s.Printed("keyed ok: keys \n")) << s.Window();
}

// The document closed while the list is open: a click still selects its row, the preview keeps the
// last plane it was given and nothing reads the planes that went; with no document at all the list
// is empty and OK gives -1.
TEST(SelectionListSession, TheDocumentClosedUnderTheListAndNoPlanes) {
    KAM_TestFolder folder;
    SelectionSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestCPlaneSelect 2\n"
                    "TestSelectCloseDoc\n"
                    "TestSelectClick 1\n"
                    "TestSelectState\n"
                    "@dlg \"Selection\" click \"OK\"\n"
                    "TestCPlaneSelect 1\n"
                    "TestSelectState\n"
                    "TestSelectClick -1\n"
                    "@dlg \"Selection\" click \"OK\"\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_TRUE(
        s.Printed("selection rows Top/0 Front/1 Right/2 Perspective/3; selected rows 1; keys 2; focus 1\n"
                  "preview 2 'Right' origin 0 0 0 normal 1 0 0\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("cplane ok: choice 1 of 0 planes\n")) << s.Window();
    EXPECT_TRUE(s.Printed("selection rows ; selected rows ; keys ; focus 1\npreview -1 '' origin 0 0 0 normal 0 0 1\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("cplane ok: choice -1 of 0 planes\n")) << s.Window();
    EXPECT_EQ(s.Window().find("conduits alive 1"), std::string::npos) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

}  // namespace
