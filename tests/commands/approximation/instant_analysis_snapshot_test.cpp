// The Curve Approximation command's deviation analysis in the Top view's pixels: its red hairs
// between the wave (x 0 to 12, y -3 to 3 at 20 pixels a unit from (400, 300)) and its fit show
// while "Deviation" is ticked and leave when it is unticked and when the run ends.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/approximation/scripts";

// The pure red pixels of the snapshot inside the box.
int RedIn(const std::string& path, int x0, int y0, int x1, int y1) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!pixels) return -1;
    int count = 0;
    for (int y = y0; y <= y1 && y < h; ++y)
        for (int x = x0; x <= x1 && x < w; ++x) {
            const unsigned char* p =
                pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
            if (p[0] == 255 && p[1] == 0 && p[2] == 0) ++count;
        }
    stbi_image_free(pixels);
    return count;
}

TEST(InstantAnalysisSnapshot, CurveDeviationHairsShowOnlyWhileTicked) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.gl = true;
    options.plugins = {KAM_PLYRA_PLUGIN};
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    ASSERT_EQ(session.RunScriptText(R"kam(@open approximation_scene.json
@view Top
TQCurveApproximation
@pick wave
@enter
@snapshot Top before.png
@dlg "Curve Approximation" check "Deviation" on
@snapshot Top on.png
@dlg "Curve Approximation" check "Deviation" off
@snapshot Top off.png
@dlg "Curve Approximation" check "Deviation" on
@dlg "Curve Approximation" click "Cancel"
@snapshot Top closed.png
)kam",
                                    "t.kam", kScripts),
              kamhost::kExitOk)
        << session.CommandWindow();
    const std::string run = folder.Sub("run") + "/";
    auto red = [&](const char* name) { return RedIn(run + name, 395, 235, 645, 365); };
    EXPECT_EQ(red("before.png"), 0);
    EXPECT_GE(red("on.png"), 40) << "the hairs of the graph";
    EXPECT_EQ(red("off.png"), 0);
    EXPECT_EQ(red("closed.png"), 0);
}

}  // namespace
