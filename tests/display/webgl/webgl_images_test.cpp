// The page's image routines and the texture loader: box filters, normal maps, RGBE, texture sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/webgl/image_loader.h"
#include "display/webgl/rhino_webgl_export.h"
#include "display/webgl/webgl_export.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/windows/win_temp_folder.h"
#include "tests/support/temp_folder.h"

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The box filter by its definition: the source as a function constant on unit squares, integrated
// by the midpoint rule on a grid of sw x sh cells a target rectangle, whose cells never straddle a
// source pixel's edge (the rectangle's corners lie on multiples of 1 / tw and 1 / th), so the sum is exact.
double BruteBox(const std::vector<unsigned char>& src, int sw, int sh, int bpp, int tw, int th, int tx, int ty, int k) {
    const double x0 = tx * double(sw) / tw, x1 = (tx + 1) * double(sw) / tw, y0 = ty * double(sh) / th,
                 y1 = (ty + 1) * double(sh) / th;
    double sum = 0;
    for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i) {
            const double x = x0 + (i + 0.5) * (x1 - x0) / sw, y = y0 + (j + 0.5) * (y1 - y0) / sh;
            sum += src[(static_cast<size_t>(y) * sw + static_cast<size_t>(x)) * bpp + k];
        }
    return sum / (double(sw) * sh);
}

TEST(WebGLImages, ResampleImageIsABoxFilter) {
    std::mt19937 random(7);
    for (auto [sw, sh, tw, th, bpp] :
         {std::array{8, 8, 4, 4, 3}, {12, 5, 8, 2, 4}, {3, 2, 8, 4, 3}, {300, 200, 256, 128, 3}, {7, 1, 4, 2, 3}}) {
        std::vector<unsigned char> src(static_cast<size_t>(sw * sh * bpp));
        for (auto& b : src) b = static_cast<unsigned char>(random() % 256);
        std::vector<unsigned char> dst(static_cast<size_t>(tw * th * bpp));
        KAM_WebGLExport::ResampleImage(bpp, sw, sh, src.data(), tw, th, dst.data());
        for (int ty = 0; ty < th; ty += std::max(1, th / 9))
            for (int tx = 0; tx < tw; tx += std::max(1, tw / 9))
                for (int k = 0; k < bpp; ++k)
                    // The result is the mean truncated.
                    ASSERT_NEAR(dst[(static_cast<size_t>(ty) * tw + tx) * bpp + k] + 0.5,
                                BruteBox(src, sw, sh, bpp, tw, th, tx, ty, k), 0.5 + 1e-6)
                        << sw << "x" << sh << " -> " << tw << "x" << th << " at " << tx << "," << ty;
    }
}

TEST(WebGLImages, BumpToNormalMapOnARamp) {
    // Brightness rises by 1/8 a column: the normal leans against x; no change along y.
    const int w = 8, h = 4;
    std::vector<unsigned char> height(static_cast<size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                height[(static_cast<size_t>(y) * w + x) * 3 + k] = static_cast<unsigned char>(x * 255 / 8);
    unsigned char rgb[3];
    KAM_WebGLExport::BumpToNormalMap(height.data(), 2, 1, w, h, rgb);
    // Column neighbour (row above) is equal; the row neighbour is brighter by (3 - 2) * 255/8 / 255.
    const double d = ((3 * 255 / 8) - (2 * 255 / 8)) * 3 / 765.0;
    const double n = std::sqrt(d * d + 1);
    EXPECT_EQ(rgb[0], static_cast<unsigned char>((0 / n + 1) * 0.5 * 255));
    EXPECT_EQ(rgb[1], static_cast<unsigned char>((-d / n + 1) * 0.5 * 255));
    EXPECT_EQ(rgb[2], static_cast<unsigned char>((1 / n + 1) * 0.5 * 255));
    // The last column wraps to the first.
    KAM_WebGLExport::BumpToNormalMap(height.data(), 7, 0, w, h, rgb);
    const double e = (0 - 7 * 255 / 8) * 3 / 765.0;
    EXPECT_EQ(rgb[1], static_cast<unsigned char>((e / std::sqrt(e * e + 1) * -1 + 1) * 0.5 * 255));
}

TEST(WebGLImages, IsNormalMapThresholds) {
    // 1000 pixels: at most 9 grey and 9 with low blue pass.
    for (auto [grey, lowBlue, normal] : {std::array{0, 0, 1}, {9, 9, 1}, {10, 0, 0}, {0, 10, 0}}) {
        std::vector<unsigned char> px(3000);
        for (int i = 0; i < 1000; ++i) {
            px[3 * i] = 128, px[3 * i + 1] = 120, px[3 * i + 2] = 250;
            if (i < grey)
                px[3 * i] = px[3 * i + 1] = px[3 * i + 2] = 200;
            else if (i < grey + lowBlue)
                px[3 * i + 2] = 100;
        }
        EXPECT_EQ(KAM_WebGLExport::IsNormalMap(px.data(), 3, 100, 10), normal != 0) << grey << " " << lowBlue;
    }
}

TEST(WebGLImages, RgbeRoundTrip) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> exponent(-20.0f, 20.0f), unit(0.0f, 1.0f);
    for (int i = 0; i < 5000; ++i) {
        const float scale = std::exp2(exponent(random));
        const float c[3] = {unit(random) * scale, unit(random) * scale, unit(random) * scale};
        unsigned char rgbe[4];
        KAM_FloatToRgbe(c[0], c[1], c[2], rgbe);
        const float m = std::max({c[0], c[1], c[2]});
        const float f = std::ldexp(1.0f, rgbe[3] - 128 - 8);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR((rgbe[k] + 0.5f) * f, c[k], m / 256.0f) << i;
    }
    unsigned char z[4];
    KAM_FloatToRgbe(1e-33f, 0, 0, z);
    EXPECT_EQ(z[3], 0);
}

class WebGLTextures : public ::testing::Test {
protected:
    void TearDown() override { WinRemoveTempFolder(); }
    std::string Png(const char* name, int w, int h, int bits) {
        CRhinoDib dib;
        EXPECT_TRUE(dib.CreateDib(w, h, bits));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                (void)dib.SetPixel(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 9,
                                   x == 0 ? 0 : 255);
        const std::string path = m_folder.Sub(name);
        EXPECT_TRUE(dib.WriteToFile(Wide(path).c_str()));
        return path;
    }
    KAM_TestFolder m_folder;
};

TEST_F(WebGLTextures, SizesArePowersOfTwoCappedByQuality) {
    const std::string small = Png("a.png", 300, 200, 24), large = Png("b.png", 600, 400, 24);
    for (auto [file, quality, w, h] : {std::tuple{small, 2, 256, 128}, {large, 1, 128, 128}, {large, 4, 512, 256}}) {
        KAM_Rhino_WebGLExport writer(nullptr);
        ASSERT_FALSE(writer.m_tempFolder.empty());
        writer.m_textureQuality = quality;
        ASSERT_TRUE(writer.ExportTexture(Wide(file).c_str(), false, false, false, 1.0));
        ASSERT_EQ(writer.m_textures.size(), 1u);
        EXPECT_FALSE(writer.m_textures[0].jpeg);  // a PNG keeps its alpha
        // Decode what was stored.
        std::string bytes;
        static const std::string table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        int bits = 0, value = 0;
        for (char c : writer.m_textures[0].data) {
            if (c == '=') break;
            value = (value << 6) | static_cast<int>(table.find(c));
            if ((bits += 6) >= 8) bytes += static_cast<char>((value >> (bits -= 8)) & 0xFF);
        }
        CRhinoDib stored;
        ASSERT_TRUE(stored.ReadFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        EXPECT_EQ(stored.Width(), w);
        EXPECT_EQ(stored.Height(), h);
        // The working file is gone.
        EXPECT_FALSE(std::filesystem::exists(WinTempFolder() + "_tex.png"));
    }
    KAM_Rhino_WebGLExport writer(nullptr);
    EXPECT_FALSE(writer.ExportTexture(Wide(m_folder.Sub("missing.png")).c_str(), false, false, false, 1.0));
    EXPECT_TRUE(writer.m_textures.empty());
}

TEST_F(WebGLTextures, ClearPixelsOfAPngBecomeWhite) {
    const std::string file = Png("alpha.png", 4, 2, 32);
    KAM_ImageLoader loader;
    int w = 0, h = 0;
    std::unique_ptr<unsigned char[]> px(loader.LoadRGBA(Wide(file).c_str(), w, h));
    ASSERT_TRUE(px);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 2);
    for (int y = 0; y < 2; ++y) {
        const unsigned char* first = &px[static_cast<size_t>(y) * 16];
        EXPECT_EQ(first[0], 255);
        EXPECT_EQ(first[1], 255);
        EXPECT_EQ(first[2], 255);
        EXPECT_EQ(first[3], 0);
        EXPECT_EQ(first[4 + 0], 1);  // x = 1 keeps its colour
        EXPECT_EQ(first[4 + 3], 255);
    }
    // Rows come top first: the host image's top row is y = 1.
    EXPECT_EQ(px[4 + 1], 1);
    EXPECT_EQ(px[16 + 4 + 1], 0);
}

TEST_F(WebGLTextures, RadianceFilesAreCheckedBeforeAllocating) {
    const std::string path = m_folder.Sub("huge.hdr");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 65535 +X 65535\n", f);
        const unsigned char pixel[4] = {128, 128, 128, 129};
        for (int i = 0; i < 16; ++i) std::fwrite(pixel, 1, 4, f);
        std::fclose(f);
    }
    KAM_ImageLoader loader;
    int w = 0, h = 0;
    EXPECT_EQ(loader.LoadRGB(Wide(path).c_str(), w, h), nullptr);
    EXPECT_EQ(loader.LoadFloatRGB(Wide(path).c_str(), 1.0, w, h), nullptr);
    // A small flat file of 5 x 3 comes back as 4 x 2, rows reversed.
    const std::string small = m_folder.Sub("small.hdr");
    {
        std::FILE* f = std::fopen(small.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 3 +X 5\n", f);
        for (int i = 0; i < 15; ++i) {
            const unsigned char pixel[4] = {128, 64, 32, 129};  // 1, 0.5, 0.25
            std::fwrite(pixel, 1, 4, f);
        }
        std::fclose(f);
    }
    std::unique_ptr<float[]> px(loader.LoadFloatRGB(Wide(small).c_str(), 1.0, w, h));
    ASSERT_TRUE(px);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_NEAR(px[0], 1.0f, 1e-6);
    EXPECT_NEAR(px[1], 0.5f, 1e-6);
    std::unique_ptr<unsigned char[]> bytes(loader.LoadRGB(Wide(small).c_str(), w, h));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 127);
}

}  // namespace

namespace {

std::string ReadFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string s;
    if (!f) return s;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    std::fclose(f);
    return s;
}

// The light-line line is written even in count-only mode, with fixed notation; a value that is not
// finite leaves the runtime's defaults rather than an invalid script.
TEST_F(WebGLTextures, LightLineLine) {
    const double d[3] = {0.5, -0.25, 1e-7}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    for (auto [scale, expected] :
         {std::pair{2.0, std::string("function initLightLines(){LLScal=2.000000; LLVec = new KAMVector(0.500000, "
                                     "-0.250000, 0.000000); LLTrans=1; LLdx = new KAMVector(1.000000, 0.000000, "
                                     "0.000000); LLdy = new KAMVector(0.000000, 1.000000, 0.000000); LLMode=0;}\r\n")},
          {std::nan(""), std::string("function initLightLines(){}\r\n")}}) {
        const std::string path = m_folder.Sub("ll");
        {
            KAM_Rhino_WebGLExport writer(nullptr);
            ASSERT_TRUE(writer.OpenPage(Wide(path).c_str()));
            writer.m_countOnly = true;
            writer.ExportLightLines(false, false, nullptr, 0, d, x, y, scale, true);
            EXPECT_EQ(writer.m_characters, 0);
        }
        EXPECT_EQ(ReadFile(path), expected);
    }
}

}  // namespace
