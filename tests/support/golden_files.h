// Golden files of the display tests: a view's pixels against a golden PNG within a pixel tolerance,
// and a text (a draw log) against a golden text; a mismatch writes the run beside the golden file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_view.h"

// Every channel within kGoldenChannelTolerance, except at most kGoldenOutlierShare of the pixels
// (edges may move by a pixel between Mesa builds). A mismatch leaves NAME.actual.png and
// NAME.diff.png beside the golden file; a missing golden is written and fails.
constexpr int kGoldenChannelTolerance = 6;
constexpr double kGoldenOutlierShare = 0.002;

inline void ExpectMatchesGoldenImage(const CRhinoView& view, const std::filesystem::path& folder,
                                     const std::string& name) {
    const GlPixelBuffer& b = view.DisplayPipeline().Buffer();
    std::vector<unsigned char> rgb(static_cast<size_t>(b.width * b.height * 3));
    for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3)
        rgb[j] = b.rgba[i], rgb[j + 1] = b.rgba[i + 1], rgb[j + 2] = b.rgba[i + 2];
    const std::filesystem::path golden = folder / (name + ".png");
    int w = 0, h = 0, n = 0;
    unsigned char* expected = stbi_load(golden.string().c_str(), &w, &h, &n, 3);
    if (!expected) {
        ASSERT_TRUE(stbi_write_png(golden.string().c_str(), b.width, b.height, 3, rgb.data(), b.width * 3));
        FAIL() << "no golden " << golden << ": written from this run, look at it before committing it";
    }
    ASSERT_EQ(w, b.width);
    ASSERT_EQ(h, b.height);
    std::vector<unsigned char> diff(rgb.size(), 0);
    int outliers = 0;
    for (size_t j = 0; j < rgb.size(); j += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(rgb[j + c]) - int(expected[j + c])));
        if (worst > kGoldenChannelTolerance) {
            ++outliers;
            diff[j] = 255;
        }
    }
    stbi_image_free(expected);
    const bool ok = outliers <= kGoldenOutlierShare * b.width * b.height;
    if (!ok) {
        (void)stbi_write_png((folder / (name + ".actual.png")).string().c_str(), b.width, b.height, 3, rgb.data(),
                             b.width * 3);
        (void)stbi_write_png((folder / (name + ".diff.png")).string().c_str(), b.width, b.height, 3, diff.data(),
                             b.width * 3);
    }
    EXPECT_TRUE(ok) << outliers << " pixels differ from " << golden << "; the run is written beside it";
}

// The text against FOLDER/NAME.txt; a mismatch writes NAME.actual.txt beside it, a missing golden is
// written and fails.
inline void ExpectMatchesGoldenText(const std::string& text, const std::filesystem::path& folder,
                                    const std::string& name) {
    const std::filesystem::path golden = folder / (name + ".txt");
    std::ifstream in(golden, std::ios::binary);
    if (!in) {
        std::ofstream(golden, std::ios::binary) << text;
        FAIL() << "no golden " << golden << ": written from this run, look at it before committing it";
    }
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() != text) {
        std::ofstream((folder / (name + ".actual.txt")), std::ios::binary) << text;
        ADD_FAILURE() << "the text differs from " << golden << "; the run is written beside it as " << name
                      << ".actual.txt";
    }
}
