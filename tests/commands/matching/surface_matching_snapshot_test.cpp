// The Surface Matching command's instant matching analysis in the Top view's pixels: its comb along
// the matching edge (x = 3, 20 pixels a unit from (400, 300): column 459) shows while "Matching" is
// ticked and leaves when it is unticked and when the run ends.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/matching/scripts";

// The red pixels of column x between rows y0 and y1 of the snapshot.
int RedInColumn(const std::string& path, int x, int y0, int y1) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!pixels) return -1;
    int count = 0;
    for (int y = y0; y <= y1 && y < h; ++y) {
        const unsigned char* p =
            pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        if (p[0] == 255 && p[1] == 0 && p[2] == 0) ++count;
    }
    stbi_image_free(pixels);
    return count;
}

TEST(SurfaceMatchingSnapshot, TheMatchingCombShowsOnlyWhileTicked) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.gl = true;
    options.plugins = {KAM_PLYRA_PLUGIN};
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    ASSERT_EQ(session.RunScriptText(R"kam(@open two_patches.json
@view Top
TQSurfaceMatching
@pick matching.edge 1
@snapshot Top before.png
@dlg "Surface Matching" check "Matching" on
@snapshot Top on.png
@dlg "Surface Matching" check "Matching" off
@snapshot Top off.png
@dlg "Surface Matching" check "Matching" on
@dlg "Surface Matching" click "Cancel"
@snapshot Top closed.png
)kam",
                                    "t.kam", kScripts),
              kamhost::kExitOk)
        << session.CommandWindow();
    const std::string run = folder.Sub("run") + "/";
    EXPECT_EQ(RedInColumn(run + "before.png", 459, 220, 300), 0);
    EXPECT_GE(RedInColumn(run + "on.png", 459, 220, 300), 20);
    EXPECT_EQ(RedInColumn(run + "off.png", 459, 220, 300), 0);
    EXPECT_EQ(RedInColumn(run + "closed.png", 459, 220, 300), 0);
}

}  // namespace
