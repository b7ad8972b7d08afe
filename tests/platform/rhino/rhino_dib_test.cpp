// The host's images and Radiance files: PNG and JPEG round trips at 24 and 32 bits with their
// resolution, the row order files hold, RGBE decoding of files this test encodes itself, and bad
// files and sizes refused before decoding; bitmap resources with their alpha and greyscale; the file
// finder's search order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <stb_image.h>

#include "platform/rhino/rgbe.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_file_utilities.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "platform/windows/win_paths.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& path) { return WinNativeToPath(path); }

// A smooth pattern (so that JPEG keeps it closely), different in every channel and row.
void Pattern(int x, int y, int w, int h, unsigned char rgba[4]) {
    rgba[0] = static_cast<unsigned char>(255 * x / (w - 1));
    rgba[1] = static_cast<unsigned char>(255 * y / (h - 1));
    rgba[2] = static_cast<unsigned char>(128 + 100 * std::sin(0.2 * (x + y)));
    rgba[3] = static_cast<unsigned char>(x < w / 2 ? 40 : 230);
}

TEST(RhinoDib, FilesKeepPixelsRowOrderAndResolution) {
    KAM_TestFolder folder;
    struct Case {
        const char* name;
        int bits;
        const char* file;
        int tolerance;     // per channel; JPEG's mean error stays within a sixth of it
        int bits_read;     // JPEG has no alpha
        int32_t ppm;       // written pixels per metre
        int32_t ppm_read;  // JPEG holds dots per inch
    };
    const Case cases[] = {
        {"PNG, 24 bits, 72 dpi", 24, "a.png", 0, 24, 2835, 2835},
        {"PNG, 32 bits, 96 dpi", 32, "b.PNG", 0, 32, 3780, 3780},
        {"JPEG, 24 bits, 300 dpi", 24, "c.jpg", 20, 24, 11811, 11811},
        {"JPEG of a 32-bit image", 32, "d.JPEG", 20, 24, 2835, 2835},
        {"PNG at an odd resolution", 24, "e.png", 0, 24, 1001, 1001},
    };
    const int w = 37, h = 23;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRhinoDib dib;
        ASSERT_TRUE(dib.CreateDib(w, h, c.bits));
        dib.SetPixelsPerMeter(c.ppm, c.ppm);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char p[4];
                Pattern(x, y, w, h, p);
                ASSERT_TRUE(dib.SetPixel(x, y, p[0], p[1], p[2], p[3]));
            }
        const std::string path = folder.Sub(c.file);
        ASSERT_TRUE(dib.WriteToFile(Wide(path).c_str()));
        CRhinoDib back;
        ASSERT_TRUE(back.ReadFromFile(Wide(path).c_str()));
        EXPECT_EQ(back.Width(), w);
        EXPECT_EQ(back.Height(), h);
        EXPECT_EQ(back.BitsPerPixel(), c.bits_read);
        EXPECT_EQ(back.BitmapInfoHeader()->biXPelsPerMeter, c.ppm_read);
        EXPECT_EQ(back.BitmapInfoHeader()->biYPelsPerMeter, c.ppm_read);
        // The program's dots per inch: pixels per metre x 0.0254, rounded.
        EXPECT_EQ(std::lround(back.BitmapInfoHeader()->biXPelsPerMeter * 0.0254), std::lround(c.ppm * 0.0254));
        // The file read by stb directly: its first row is the image's top, y = h - 1.
        int fw = 0, fh = 0, fn = 0;
        unsigned char* file = stbi_load(path.c_str(), &fw, &fh, &fn, 4);
        ASSERT_NE(file, nullptr);
        int worst = 0, worst_file = 0;
        long total = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char p[4], q[4];
                Pattern(x, y, w, h, p);
                ASSERT_TRUE(back.GetPixel(x, y, q[0], q[1], q[2], q[3]));
                const unsigned char* f = file + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
                for (int k = 0; k < 3; ++k) {
                    worst = std::max(worst, std::abs(p[k] - q[k]));
                    total += std::abs(p[k] - q[k]);
                    worst_file = std::max(worst_file, std::abs(p[k] - f[k]));
                }
                EXPECT_EQ(q[3], c.bits_read == 32 ? p[3] : 255);
            }
        stbi_image_free(file);
        EXPECT_LE(worst, c.tolerance);
        EXPECT_LE(worst_file, c.tolerance);
        EXPECT_LE(6 * total, static_cast<long>(c.tolerance) * w * h * 3);
    }
}

TEST(RhinoDib, PixelsAndSizesOutsideTheImageAreRefused) {
    CRhinoDib dib;
    EXPECT_FALSE(dib.IsValid());
    EXPECT_EQ(dib.BitsPerPixel(), 0);
    unsigned char r, g, b, a;
    EXPECT_FALSE(dib.GetPixel(0, 0, r, g, b));
    EXPECT_FALSE(dib.WriteToFile(L"/tmp/never.png"));
    struct Case {
        int w, h, bits;
        bool ok;
    };
    const Case cases[] = {{1, 1, 24, true},  {65535, 1, 32, true},   {65536, 1, 24, false},
                          {0, 5, 24, false}, {5, -1, 24, false},     {8, 8, 8, false},
                          {8, 8, 16, false}, {8192, 4096, 24, true}, {8192, 4097, 24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.bits));
        EXPECT_EQ(dib.CreateDib(c.w, c.h, c.bits), c.ok);
        EXPECT_EQ(dib.IsValid(), c.ok);
    }
    ASSERT_TRUE(dib.CreateDib(4, 3, 24));
    EXPECT_TRUE(dib.GetPixel(3, 2, r, g, b, a));
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(a, 255);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, 3}, {0, -1}}) {
        EXPECT_FALSE(dib.SetPixel(x, y, 1, 2, 3));
        EXPECT_FALSE(dib.GetPixel(x, y, r, g, b));
    }
    // A 24-bit image keeps no alpha.
    ASSERT_TRUE(dib.SetPixel(1, 1, 9, 8, 7, 6));
    ASSERT_TRUE(dib.GetPixel(1, 1, r, g, b, a));
    EXPECT_EQ(a, 255);
    // Names that are neither PNG nor JPEG write nothing.
    EXPECT_FALSE(dib.WriteToFile(L"/tmp/x.bmp"));
    EXPECT_FALSE(dib.WriteToFile(L"/tmp/png"));
}

std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG of the signature and an IHDR chunk only (the CRC is not what stb checks).
std::string PngHeaderOnly(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           std::string("\x08\x02\x00\x00\x00", 5) + Be32(0);
}

// The JPEG's marker segments as (offset of the marker, marker) pairs, up to the first scan.
std::vector<std::pair<size_t, unsigned char>> JpegSegments(const std::string& jpg) {
    std::vector<std::pair<size_t, unsigned char>> out;
    for (size_t at = 2; at + 4 <= jpg.size();) {
        const unsigned char marker = static_cast<unsigned char>(jpg[at + 1]);
        out.emplace_back(at, marker);
        if (marker == 0xDA) break;
        at += 2 + ((static_cast<size_t>(static_cast<unsigned char>(jpg[at + 2])) << 8) |
                   static_cast<unsigned char>(jpg[at + 3]));
    }
    return out;
}

// The JPEG with its AC Huffman tables relabelled as DC table 0, a damaged file whose scan names AC
// tables never defined; or with its quantisation tables turned into APP1 data.
std::string JpegWithAcTablesAsDc(std::string jpg) {
    for (const auto& [at, marker] : JpegSegments(jpg)) {
        if (marker != 0xC4) continue;
        const size_t end = at + 2 +
                           ((static_cast<size_t>(static_cast<unsigned char>(jpg[at + 2])) << 8) |
                            static_cast<unsigned char>(jpg[at + 3]));
        for (size_t i = at + 4; i + 17 <= end;) {
            size_t count = 0;
            for (int k = 1; k <= 16; ++k) count += static_cast<unsigned char>(jpg[i + k]);
            if ((static_cast<unsigned char>(jpg[i]) >> 4) == 1) jpg[i] = 0;
            i += 17 + count;
        }
    }
    return jpg;
}
std::string JpegWithoutQuantisationTables(std::string jpg) {
    for (const auto& [at, marker] : JpegSegments(jpg))
        if (marker == 0xDB) jpg[at + 1] = static_cast<char>(0xE1);
    return jpg;
}

// A 16 x 8 progressive JPEG (red 15x, green 30y, blue 200 - 10x): its first scan names AC table 0
// before any AC table is defined, as progressive DC scans may.
const std::string kProgressiveJpeg(
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43\x00\x03\x02\x02"
    "\x03\x02\x02\x03"
    "\x03\x03\x03\x04\x03\x03\x04\x05\x08\x05\x05\x04\x04\x05\x0a\x07\x07\x06\x08\x0c\x0a\x0c\x0c\x0b\x0a\x0b\x0b\x0d"
    "\x0e\x12\x10\x0d"
    "\x0e\x11\x0e\x0b\x0b\x10\x16\x10\x11\x13\x14\x15\x15\x15\x0c\x0f\x17\x18\x16\x14\x18\x12\x14\x15\x14\xff\xdb\x00"
    "\x43\x01\x03\x04"
    "\x04\x05\x04\x05\x09\x05\x05\x09\x14\x0d\x0b\x0d\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14"
    "\x14\x14\x14\x14"
    "\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14"
    "\x14\x14\xff\xc2"
    "\x00\x11\x08\x00\x08\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x15\x00\x01\x01\x00\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x06\xff\xc4\x00\x15\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x04\x05\xff"
    "\xda\x00\x0c\x03\x01\x00\x02\x10\x03\x10\x00\x00\x01\x94\xa4\x0d\x23\xff\xc4\x00\x16\x10\x00\x03\x00\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x03\x06\xff\xda\x00\x08\x01\x01\x00\x01\x05\x02\x44\xb8\x89\x73\xff\xc4\x00\x19\x11"
    "\x00\x01\x05\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x05\x06\x21\x22\xff\xda\x00\x08\x01\x03\x01\x01\x3f\x01"
    "\x8c\xbb\xab\xad"
    "\x1f\xff\xc4\x00\x19\x11\x00\x01\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x05\x06\x21\x22"
    "\xff\xda\x00\x08"
    "\x01\x02\x01\x01\x3f\x01\x91\x39\x29\xbd\x1f\xff\xc4\x00\x15\x10\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x00\x32\xff\xda\x00\x08\x01\x01\x00\x06\x3f\x02\x94\xbf\xff\xc4\x00\x16\x10\x00\x03\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x31\xc1\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x21\x54\x8a\x93\xff\xda\x00\x0c\x03\x01\x00\x02\x00"
    "\x03\x00\x00\x00"
    "\x10\x8f\xff\xc4\x00\x17\x11\x00\x03\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x31\x91\xf0\xff"
    "\xda\x00\x08\x01"
    "\x03\x01\x01\x3f\x10\x82\xcc\xff\xc4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\xff\xda\x00"
    "\x08\x01\x02\x01\x01\x3f\x10\x4b\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x10\xff\xda"
    "\x00\x08\x01\x01\x00\x01\x3f\x10\x04\x2f\xff\xd9",
    556);

TEST(RhinoDib, ProgressiveJpegWhoseDcScanNamesAnUndefinedAcTableIsRead) {
    CRhinoDib dib;
    ASSERT_TRUE(
        dib.ReadFromMemory(reinterpret_cast<const unsigned char*>(kProgressiveJpeg.data()), kProgressiveJpeg.size()));
    ASSERT_EQ(dib.Width(), 16);
    ASSERT_EQ(dib.Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char r, g, b;
            ASSERT_TRUE(dib.GetPixel(x, 7 - y, r, g, b));  // rows bottom first
            EXPECT_NEAR(r, 15 * x, 24) << x << "," << y;
            EXPECT_NEAR(g, 30 * y, 24) << x << "," << y;
            EXPECT_NEAR(b, 200 - 10 * x, 24) << x << "," << y;
        }
}

TEST(RhinoDib, BadFilesFailAndLeaveTheImageAsItWas) {
    KAM_TestFolder folder;
    CRhinoDib good;
    ASSERT_TRUE(good.CreateDib(64, 48, 24));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_TRUE(good.SetPixel(x, y, static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 5), 77));
    ASSERT_TRUE(good.WriteToFile(Wide(folder.Sub("good.png")).c_str()));
    ASSERT_TRUE(good.WriteToFile(Wide(folder.Sub("good.jpg")).c_str()));
    const std::string png = *KAM_TestFolder::ReadBytes(folder.Sub("good.png"));
    const std::string jpg = *KAM_TestFolder::ReadBytes(folder.Sub("good.jpg"));
    struct Case {
        const char* name;
        std::string bytes;  // written to the file; "-" for no file at all
    };
    const Case cases[] = {
        {"no file", "-"},
        {"an empty file", ""},
        {"text", "this is not an image\n"},
        {"a truncated PNG", png.substr(0, png.size() / 2)},
        {"a PNG cut inside its header", png.substr(0, 20)},
        {"a truncated JPEG", jpg.substr(0, 200)},
        {"a JPEG whose scan names an AC table no segment defined", JpegWithAcTablesAsDc(jpg)},
        {"a JPEG without quantisation tables", JpegWithoutQuantisationTables(jpg)},
        {"a progressive JPEG without quantisation tables", JpegWithoutQuantisationTables(kProgressiveJpeg)},
        {"a PNG 70000 pixels wide", PngHeaderOnly(70000, 1)},
        {"a PNG of 40000 x 1000 pixels, past the pixel limit", PngHeaderOnly(40000, 1000)},
        {"a PNG of 65535 x 65535 pixels", PngHeaderOnly(65535, 65535)},
        {"a PNG chunk declaring 700 MB", png.substr(0, 33) + Be32(0x2A000000) + "IDAT" + png.substr(33, 40)},
        {"a last PNG chunk declaring 1 GB, its body cut off", png.substr(0, 33) + Be32(0x4400001D) + "IDAT" + "x`\x82"},
        {"a Radiance file", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Sub("bad.png");
        fs::remove(path);
        if (c.bytes != "-") KAM_TestFolder::WriteBytes(path, c.bytes);
        CRhinoDib dib = good;
        EXPECT_FALSE(dib.ReadFromFile(Wide(path).c_str()));
        EXPECT_FALSE(dib.ReadFromMemory(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()));
        EXPECT_EQ(dib.Width(), 64);
        unsigned char r, g, b;
        ASSERT_TRUE(dib.GetPixel(10, 20, r, g, b));
        EXPECT_EQ(r, 40);
        EXPECT_EQ(g, 100);
    }
    EXPECT_FALSE(good.ReadFromFile(nullptr));
    EXPECT_FALSE(good.ReadFromMemory(nullptr, 10));
}

// The test's own RGBE encoder: the shared exponent from frexp, channels truncated, and scanlines
// flat or run-length encoded (runs of 3 or more, literals up to 128).
std::string EncodeRgbe(const std::vector<float>& rgb, int w, int h, bool rle, const std::string& extra_header = "") {
    std::string out = "#?RADIANCE\n" + extra_header + "FORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " +
                      std::to_string(w) + "\n";
    for (int y = 0; y < h; ++y) {
        std::vector<unsigned char> line(static_cast<size_t>(w) * 4);
        for (int x = 0; x < w; ++x) {
            const float* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const float m = std::max(p[0], std::max(p[1], p[2]));
            unsigned char* e = &line[static_cast<size_t>(x) * 4];
            if (m < 1e-32f) {
                e[0] = e[1] = e[2] = e[3] = 0;
                continue;
            }
            int exponent = 0;
            const float mantissa = std::frexp(m, &exponent);
            const float f = mantissa * 256.0f / m;
            for (int k = 0; k < 3; ++k) e[k] = static_cast<unsigned char>(p[k] * f);
            e[3] = static_cast<unsigned char>(exponent + 128);
        }
        if (!rle) {
            out.append(reinterpret_cast<const char*>(line.data()), line.size());
            continue;
        }
        out += {2, 2, static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
        for (int k = 0; k < 4; ++k) {
            int x = 0;
            while (x < w) {
                int run = 1;
                while (x + run < w && run < 127 && line[(x + run) * 4 + k] == line[x * 4 + k]) ++run;
                if (run >= 3) {
                    out += static_cast<char>(128 + run);
                    out += static_cast<char>(line[x * 4 + k]);
                    x += run;
                    continue;
                }
                int n = 0;
                while (x + n < w && n < 128) {
                    int ahead = 1;
                    while (x + n + ahead < w && ahead < 3 && line[(x + n + ahead) * 4 + k] == line[(x + n) * 4 + k])
                        ++ahead;
                    if (ahead >= 3) break;
                    ++n;
                }
                out += static_cast<char>(n);
                for (int i = 0; i < n; ++i) out += static_cast<char>(line[(x + i) * 4 + k]);
                x += n;
            }
        }
    }
    return out;
}

// Seeded values over twenty octaves, with black pixels and repeated ones (runs), the first pixel bright
// (a flat file must not begin like a run-length scanline).
std::vector<float> RandomPixels(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> octave(-10.0f, 10.0f), unit(0.0f, 1.0f);
    std::vector<float> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const float kind = unit(rng);
        if (i > 0 && kind < 0.1f) {
            rgb[i] = rgb[i + 1] = rgb[i + 2] = 0.0f;
        } else if (i > 0 && kind < 0.4f) {
            for (int k = 0; k < 3; ++k) rgb[i + k] = rgb[i - 3 + k];
        } else {
            const float scale = std::exp2(octave(rng));
            for (int k = 0; k < 3; ++k) rgb[i + k] = scale * unit(rng);
        }
    }
    rgb[0] = 100.0f, rgb[1] = 50.0f, rgb[2] = 25.0f;
    return rgb;
}

// Header and pixels through the RGBE routines; false when either fails.
bool Decode(const std::string& path, int& w, int& h, std::vector<float>& out, rgbe_header_info* info = nullptr) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = RGBE_ReadHeader(f, &w, &h, info) == RGBE_RETURN_SUCCESS;
    if (ok) {
        out.assign(static_cast<size_t>(w) * h * 3, -1.0f);
        ok = RGBE_ReadPixels_RLE(f, out.data(), w, h) == RGBE_RETURN_SUCCESS;
    }
    std::fclose(f);
    return ok;
}

TEST(RhinoUiDib, BitmapResourcesKeepRowsAndAlphaOfTheirOwnModule) {
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x7a00);
    const HINSTANCE other = reinterpret_cast<HINSTANCE>(0x7b00);
    const int w = 5, h = 3;
    std::vector<uint32_t> argb(w * h);  // top row first
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            argb[y * w + x] = (uint32_t(x == 0 ? 0 : 60 * x) << 24) | (uint32_t(10 * x) << 16) |
                              (uint32_t(50 + 40 * y) << 8) | uint32_t(7 * (x + y));
    ASSERT_TRUE(WinRegisterImageResourceWithAlpha(module, 140, IMAGE_BITMAP, w, h, argb.data()));
    const COLORREF opaque[] = {RGB(9, 8, 7), RGB(1, 2, 3)};
    ASSERT_TRUE(WinRegisterImageResource(module, 141, IMAGE_BITMAP, 1, 2, opaque));
    ASSERT_TRUE(WinRegisterImageResource(module, 142, IMAGE_ICON, 16, 16, nullptr));

    CRhinoUiDib dib;
    ASSERT_TRUE(dib.LoadBitmapResource(module, 140));
    EXPECT_EQ(dib.Width(), w);
    EXPECT_EQ(dib.Height(), h);
    EXPECT_EQ(dib.BitsPerPixel(), 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char r, g, b, a;
            ASSERT_TRUE(dib.GetPixel(x, h - 1 - y, r, g, b, a)) << "the resource's top row is the image's top";
            const uint32_t p = argb[y * w + x];
            EXPECT_EQ(a, p >> 24) << x << "," << y;
            EXPECT_EQ(r, (p >> 16) & 0xFF);
            EXPECT_EQ(g, (p >> 8) & 0xFF);
            EXPECT_EQ(b, p & 0xFF);
        }

    CRhinoUiDib plain;
    ASSERT_TRUE(plain.LoadBitmapResource(module, 141));
    unsigned char r, g, b, a;
    ASSERT_TRUE(plain.GetPixel(0, 1, r, g, b, a));
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{9, 8, 7, 255})) << "a resource without alpha is opaque";

    // Failures leave the image as it was.
    struct Miss {
        const char* name;
        HINSTANCE module;
        UINT id;
    };
    for (const Miss& m : {Miss{"another module's resource", other, 140}, Miss{"an unknown id", module, 999},
                          Miss{"an icon, not a bitmap", module, 142}, Miss{"no module", nullptr, 140}}) {
        SCOPED_TRACE(m.name);
        EXPECT_FALSE(dib.LoadBitmapResource(m.module, m.id));
        EXPECT_EQ(dib.Width(), w);
        ASSERT_TRUE(dib.GetPixel(1, h - 1, r, g, b, a));
        EXPECT_EQ(a, 60);
    }
    WinForgetImageResources(module);
    EXPECT_FALSE(dib.LoadBitmapResource(module, 140));
}

TEST(RhinoUiDib, GreyscaleIsLumaAndKeepsAlpha) {
    struct Case {
        const char* name;
        unsigned char r, g, b, a;
        int grey;  // round(0.299 r + 0.587 g + 0.114 b)
    };
    const Case cases[] = {
        {"black", 0, 0, 0, 255, 0},        {"white", 255, 255, 255, 0, 255}, {"red", 255, 0, 0, 10, 76},
        {"green", 0, 255, 0, 20, 150},     {"blue", 0, 0, 255, 30, 29},      {"a mix", 200, 100, 50, 128, 124},
        {"grey stays", 77, 77, 77, 1, 77},
    };
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        CRhinoUiDib dib;
        ASSERT_TRUE(dib.CreateDib(static_cast<int>(std::size(cases)), 2, bits));
        for (int k = 0; k < static_cast<int>(std::size(cases)); ++k) {
            const Case& c = cases[k];
            for (int y = 0; y < 2; ++y) ASSERT_TRUE(dib.SetPixel(k, y, c.r, c.g, c.b, c.a));
        }
        dib.ConvertToGreyscale();
        for (int k = 0; k < static_cast<int>(std::size(cases)); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(c.name);
            const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            EXPECT_LE(std::abs(c.grey - luma), 0.5);
            for (int y = 0; y < 2; ++y) {
                unsigned char r, g, b, a;
                ASSERT_TRUE(dib.GetPixel(k, y, r, g, b, a));
                EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.grey, c.grey, c.grey}));
                EXPECT_EQ(a, bits == 32 ? c.a : 255);
            }
        }
    }
}

TEST(Rgbe, DecodesFlatAndRunLengthFilesWithinOneStepOfTheSharedExponent) {
    KAM_TestFolder folder;
    struct Case {
        const char* name;
        int w, h;
        bool rle;
    };
    const Case cases[] = {{"flat, 5 x 3", 5, 3, false},
                          {"flat, too narrow for runs", 7, 4, false},
                          {"runs at the narrowest width", 8, 5, true},
                          {"runs, 300 x 9", 300, 9, true},
                          {"flat at a run-length width", 40, 3, false}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int trial = 0; trial < 20; ++trial, ++seed) {
            const std::vector<float> rgb = RandomPixels(c.w, c.h, seed);
            const std::string path = folder.Sub("t.hdr");
            KAM_TestFolder::WriteBytes(path, EncodeRgbe(rgb, c.w, c.h, c.rle));
            int w = 0, h = 0;
            std::vector<float> got;
            ASSERT_TRUE(Decode(path, w, h, got));
            ASSERT_EQ(w, c.w);
            ASSERT_EQ(h, c.h);
            for (size_t i = 0; i < rgb.size(); i += 3) {
                const float m = std::max(rgb[i], std::max(rgb[i + 1], rgb[i + 2]));
                int exponent = 0;
                (void)std::frexp(m, &exponent);
                // Truncation loses less than one step, 2^(e-8): below 1/128 of the largest channel.
                const float step = m < 1e-32f ? 0.0f : std::ldexp(1.0f, exponent - 8);
                for (int k = 0; k < 3; ++k) {
                    ASSERT_LE(got[i + k], rgb[i + k] * (1 + 1e-6f)) << "pixel " << i / 3;
                    ASSERT_LT(rgb[i + k] - got[i + k], step + 1e-30f) << "pixel " << i / 3;
                }
            }
        }
    }
    // The header's fields.
    const std::string path = folder.Sub("info.hdr");
    KAM_TestFolder::WriteBytes(path, EncodeRgbe(RandomPixels(8, 2, 99), 8, 2, true, "EXPOSURE=1.5\nGAMMA=2.2\n"));
    rgbe_header_info info;
    int w = 0, h = 0;
    std::vector<float> got;
    ASSERT_TRUE(Decode(path, w, h, got, &info));
    EXPECT_STREQ(info.programtype, "RADIANCE");
    EXPECT_EQ(info.valid, RGBE_VALID_PROGRAMTYPE | RGBE_VALID_GAMMA | RGBE_VALID_EXPOSURE);
    EXPECT_FLOAT_EQ(info.exposure, 1.5f);
    EXPECT_FLOAT_EQ(info.gamma, 2.2f);
}

TEST(Rgbe, BadFilesAndSizesAreRefusedWithoutAHang) {
    KAM_TestFolder folder;
    const std::vector<float> rgb = RandomPixels(16, 4, 7);
    const std::string rle = EncodeRgbe(rgb, 16, 4, true), flat = EncodeRgbe(rgb, 16, 4, false);
    const std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";
    std::string zero_count = rle;
    zero_count[head.size() + std::string("-Y 4 +X 16\n").size() + 4] = 0;  // the first count of the first scanline
    struct Case {
        const char* name;
        std::string bytes;
        bool header_ok;  // the size passes; the pixels fail
    };
    const Case cases[] = {
        {"65535 x 65535, header only", head + "-Y 65535 +X 65535\n", false},
        {"8192 x 8192, past the pixel limit", head + "-Y 8192 +X 8192\n", false},
        {"65536 wide", head + "-Y 1 +X 65536\n", false},
        {"no pixels", head + "-Y 0 +X 5\n", false},
        {"negative", head + "-Y -3 +X 5\n", false},
        {"not Radiance", "P6\n1 1\n255\nabc", false},
        {"another format", "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\nabcd", false},
        {"empty", "", false},
        {"run-length data cut short", rle.substr(0, rle.size() - 9), true},
        {"run-length data cut after a scanline's start", rle.substr(0, head.size() + 11 + 4), true},
        {"flat data cut short", flat.substr(0, flat.size() - 1), true},
        {"a count of zero", zero_count, true},
        {"a run past the scanline", head + "-Y 1 +X 8\n" + std::string("\x02\x02\x00\x08\x89\x01", 6), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Sub("bad.hdr");
        KAM_TestFolder::WriteBytes(path, c.bytes);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int w = -7, h = -7;
        EXPECT_EQ(RGBE_ReadHeader(f, &w, &h, nullptr), c.header_ok ? RGBE_RETURN_SUCCESS : RGBE_RETURN_FAILURE);
        if (c.header_ok) {
            std::vector<float> out(static_cast<size_t>(w) * h * 3, -1.0f);
            EXPECT_EQ(RGBE_ReadPixels_RLE(f, out.data(), w, h), RGBE_RETURN_FAILURE);
            EXPECT_EQ(out[0], -1.0f);  // left as it was
        } else {
            EXPECT_EQ(w, -7);
        }
        std::fclose(f);
    }
    // The size given to the pixel reader must be the file's.
    const std::string path = folder.Sub("ok.hdr");
    KAM_TestFolder::WriteBytes(path, rle);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<float> out(16 * 4 * 3);
    EXPECT_EQ(RGBE_ReadPixels_RLE(f, out.data(), 8, 8), RGBE_RETURN_FAILURE);
    EXPECT_EQ(RGBE_ReadPixels_RLE(nullptr, out.data(), 16, 4), RGBE_RETURN_FAILURE);
    std::fclose(f);
}

TEST(RhinoFileUtilities, FindFileTriesTheNameThenTheDocumentsFolderThenTheRunFolder) {
    KAM_TestFolder folder;
    const std::string docs = folder.Sub("docs"), run = folder.Sub("run"), elsewhere = folder.Sub("elsewhere");
    for (const std::string& d : {docs, run, elsewhere, run + "/sub"}) fs::create_directories(d);
    KAM_TestFolder::WriteBytes(elsewhere + "/given.jpg", "x");
    KAM_TestFolder::WriteBytes(docs + "/wood.jpg", "x");
    KAM_TestFolder::WriteBytes(run + "/wood.jpg", "x");  // the document's folder comes first
    KAM_TestFolder::WriteBytes(run + "/sky.hdr", "x");
    fs::create_directories(docs + "/folder.png");  // a folder is not a file
    CRhinoDoc* doc = RhinoApp().NewDocument();
    doc->SetDocumentFileName(docs + "/scene.k3dm");
    WinSetDriveRoot(run.c_str());
    struct Case {
        const char* name;
        std::wstring given;
        std::string found;  // empty: none
    };
    const Case cases[] = {
        {"the name as given", Wide(elsewhere + "/given.jpg"), elsewhere + "/given.jpg"},
        {"a Windows path found in the document's folder", L"D:\\textures\\wood.jpg", docs + "/wood.jpg"},
        {"a bare name in the run folder", L"sky.hdr", run + "/sky.hdr"},
        {"a drive path as given, in the run folder", L"C:\\sky.hdr", run + "/sky.hdr"},
        {"missing everywhere", L"C:\\x\\none.png", ""},
        {"a folder", L"folder.png", ""},
        {"only a folder's name", L"C:\\textures\\", ""},
        {"empty", L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::wstring(CRhinoFileUtilities::FindFile(c.given.c_str()).Array()), Wide(c.found));
    }
    // Without a document file or a run folder only the name itself is tried.
    doc->SetDocumentFileName("");
    WinSetDriveRoot(nullptr);
    EXPECT_EQ(std::wstring(CRhinoFileUtilities::FindFile(L"D:\\textures\\wood.jpg").Array()), L"");
    EXPECT_EQ(std::wstring(CRhinoFileUtilities::FindFile(nullptr).Array()), L"");
    RhinoApp().CloseDocument();
}

}  // namespace
