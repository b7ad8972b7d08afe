// Reading a written page's header back: its texts as typed, its snapshot alone or framed on its
// background, and pages that are cut, hostile or not pages at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/base64.h"
#include "display/webgl/page_header.h"
#include "display/webgl/page_text.h"
#include "display/webgl/webgl_export.h"
#include "platform/rhino/rhino_dib.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};
bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << c.r << "," << c.g << "," << c.b; }

// The snapshot's quadrants, counted from the top left as the page shows them.
constexpr Rgb kTopLeft{200, 30, 30}, kTopRight{30, 200, 30}, kBottomLeft{30, 30, 200}, kBottomRight{220, 220, 20};

Rgb PixelFromTop(const CRhinoDib& dib, int x, int y) {
    unsigned char r = 0, g = 0, b = 0;
    EXPECT_TRUE(dib.GetPixel(x, dib.Height() - 1 - y, r, g, b)) << x << "," << y;
    return {r, g, b};
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PageHeader : public ::testing::Test {
protected:
    // A 280 x 200 four-colour picture as the base64 of its PNG file.
    std::string Snapshot() {
        CRhinoDib dib;
        EXPECT_TRUE(dib.CreateDib(280, 200, 24));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 280; ++x) {
                const bool top = y >= 100, left = x < 140;  // host rows count from the bottom
                const Rgb c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
                dib.SetPixel(x, y, c.r, c.g, c.b);
            }
        const fs::path file = m_folder.Sub("shot.png");
        EXPECT_TRUE(dib.WriteToFile(file.wstring().c_str()));
        return Base64Of(Slurp(file));
    }
    static std::string Base64Of(const std::string& bytes) {
        std::vector<char> text(4 * (bytes.size() / 3 + 1) + 1);
        EXPECT_TRUE(Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                 text.data(), static_cast<int>(text.size())));
        return text.data();
    }
    // A page as the exporter writes it: header, scripts, and the tail with the snapshot.
    fs::path Write(const std::wstring& title, const std::wstring& author, int frameStyle, const std::string& preview) {
        const fs::path path = m_folder.Sub("page" + std::to_string(m_pages++) + ".html");
        KAM_WebGLExport writer;
        writer.m_partsFile = fs::path(m_folder.Sub("AnaWebGL")).wstring();
        writer.m_dotFile = fs::path(m_folder.Sub("AnaWebGLDIV")).wstring();
        writer.m_texturesFile = fs::path(m_folder.Sub("AnaWebGLTextures")).wstring();
        writer.m_title = title;
        writer.m_author = author;
        writer.m_creatorName = L"kamhost";
        writer.m_frameStyle = frameStyle;
        writer.m_preview = preview;
        EXPECT_TRUE(writer.BeginPage(path.wstring().c_str()));
        return path;  // the writer's end writes the tail
    }
    static std::unique_ptr<CRhinoDib> Read(const fs::path& path, std::wstring& text) {
        return ReadPageHeader(path.wstring().c_str(), text);
    }

    KAM_TestFolder m_folder;
    int m_pages = 0;
};

// The date the writer put in, checked by its form; the texts around it exactly.
void ExpectTexts(const std::wstring& text, const std::wstring& title, const std::wstring& author) {
    const std::wstring head = L"Title:\n  " + title + L"\n\nAuthor:\n  " + author + L"\n\nDate:\n  ";
    ASSERT_EQ(text.substr(0, head.size()), head);
    const std::string date = KAM_PageUtf8(text.substr(head.size()));
    EXPECT_TRUE(
        std::regex_match(date, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n")))
        << date;
}

TEST_F(PageHeader, WrittenPagesGiveTheirTextsAsTyped) {
    const struct {
        const wchar_t* title;
        const wchar_t* author;
    } cases[] = {
        {L"Wing", L"Ann"},
        {L"", L""},
        {L"a --> b </title><script>alert(1)</script>", L"\"quoted\" & 'single' <b>"},
        {L"two\nlines\r\nhere", L"tab\there"},
        {L"Крыло &amp; 翼", L"Ünal"},
        {L"&#10; stays as typed", L"&lt;"},
        {L"Author: in the title", L"Date: in the author"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KAM_PageUtf8(c.title));
        std::wstring text = L"kept ";
        (void)Read(Write(c.title, c.author, 0, ""), text);
        ASSERT_EQ(text.substr(0, 5), L"kept ");
        ExpectTexts(text.substr(5), c.title, c.author);
    }
}

TEST_F(PageHeader, ALongTitleIsCutWhereItsPieceEnds) {
    // "     WebGL Model (KAM): " is 24 bytes, so the piece keeps 231 of the title's bytes; a two-byte
    // letter cut there reads as one replacement character, and the continuation counts for nothing.
    for (const std::wstring& title : {std::wstring(300, L'a'), std::wstring(230, L'a') + std::wstring(40, L'ж')}) {
        std::wstring text;
        (void)Read(Write(title, L"Ann", 0, ""), text);
        std::wstring expected =
            L"Title:\n  " + (title[230] == L'a' ? title.substr(0, 231) : title.substr(0, 230) + L"\uFFFD");
        EXPECT_EQ(text.substr(0, expected.size() + 1), expected + L"\n");
        EXPECT_NE(text.find(L"\nAuthor:\n  Ann\n\nDate:\n  "), std::wstring::npos);
    }
}

TEST_F(PageHeader, FramedPageShowsTheSnapshotInAWhiteFrameOnItsBackground) {
    std::wstring text;
    const auto dib = Read(Write(L"Wing", L"Ann", 0, Snapshot()), text);
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib->Width(), 160);
    ASSERT_EQ(dib->Height(), 120);
    ExpectTexts(text, L"Wing", L"Ann");
    // The background is the page's one-pixel picture, read here on its own.
    CRhinoDib pixel;
    std::string png = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";
    std::vector<unsigned char> bytes(png.size());
    const int n = Base64Decode(png.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(pixel.ReadFromMemory(bytes.data(), static_cast<size_t>(n)));
    const Rgb back = PixelFromTop(pixel, 0, 0), white{255, 255, 255};
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const Rgb got = PixelFromTop(*dib, x, y);
            const bool inside = x >= 10 && x <= 149 && y >= 10 && y <= 109;
            const bool frame = inside && (x == 10 || x == 149 || y == 10 || y == 109);
            if (!inside)
                ASSERT_EQ(got, back) << x << "," << y;
            else if (frame)
                ASSERT_EQ(got, white) << x << "," << y;
        }
    // The snapshot's quadrants, one pixel off the frame and away from the colour borders.
    EXPECT_EQ(PixelFromTop(*dib, 11, 11), kTopLeft);
    EXPECT_EQ(PixelFromTop(*dib, 148, 11), kTopRight);
    EXPECT_EQ(PixelFromTop(*dib, 11, 108), kBottomLeft);
    EXPECT_EQ(PixelFromTop(*dib, 148, 108), kBottomRight);
    EXPECT_EQ(PixelFromTop(*dib, 40, 40), kTopLeft);
    EXPECT_EQ(PixelFromTop(*dib, 120, 90), kBottomRight);
}

// A page of 2 GB (a written page whose tail runs on, sparse on disk): the preview comes from its
// head, and nothing after it is read, not even a comment that would add a title.
TEST_F(PageHeader, ATwoGigabytePageIsReadOnlyAsFarAsItsPreview) {
    const fs::path path = Write(L"Wing", L"Ann", 0, Snapshot());
    std::ofstream(path, std::ios::binary | std::ios::app) << "<!--\nModel (KAM): Later\n";
    fs::resize_file(path, 2ull << 30);
    std::wstring text;
    const auto dib = Read(path, text);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Width(), 160);
    ExpectTexts(text, L"Wing", L"Ann");
    EXPECT_EQ(text.find(L"Later"), std::wstring::npos);
    fs::remove(path);
}

TEST_F(PageHeader, FullScreenPageGivesTheSnapshotAlone) {
    std::wstring text;
    const auto dib = Read(Write(L"Wing", L"Ann", KAM_WebGLExport::kFullscreen, Snapshot()), text);
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib->Width(), 140);
    ASSERT_EQ(dib->Height(), 100);
    EXPECT_EQ(dib->BitsPerPixel(), 24);
    // 280 x 200 halves exactly: every pixel is its quadrant's colour.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 140; ++x) {
            const Rgb want = y < 50 ? (x < 70 ? kTopLeft : kTopRight) : (x < 70 ? kBottomLeft : kBottomRight);
            ASSERT_EQ(PixelFromTop(*dib, x, y), want) << x << "," << y;
        }
}

TEST_F(PageHeader, PagesWithoutAUsableSnapshotGiveTextsAndNoPicture) {
    const std::string good = Write(L"T", L"A", 0, Snapshot()).string();
    const std::string page = Slurp(good);
    const size_t shot = page.find("<div id=\"GLPreview\"");
    ASSERT_NE(shot, std::string::npos);
    const size_t close = page.find('\'', page.find("base64,", shot));
    std::string tooLong = page.substr(0, shot) + "<div id=\"GLPreview\" style=\"background-image:url('data:x,";
    tooLong += std::string(kPageImageMaxChars + 4096, 'A') + "');\"></div>\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no snapshot element", Slurp(Write(L"T", L"A", 0, ""))},
        {"cut inside the snapshot", page.substr(0, close - 100)},
        {"not an image", page.substr(0, shot) + "<div id=\"GLPreview\" style=\"back:url('data:x,SGVsbG8gd29ybGQ=');\n"},
        {"padding inside a group",
         page.substr(0, shot) + "<div id=\"GLPreview\" style=\"back:url('data:x,iV=ORw0KGgo');\n"},
        {"empty data", page.substr(0, shot) + "<div id=\"GLPreview\" style=\"back:url('data:x,');\n"},
        {"snapshot over the cap", tooLong},
        {"snapshot before the body", "<div id=\"GLPreview\" style=\"back," + page.substr(close - 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_folder.Sub("cut.html");
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::wstring text;
        EXPECT_FALSE(Read(path, text));
        if (std::string(c.name) != "snapshot before the body") ExpectTexts(text, L"T", L"A");
    }
    std::wstring text = L"unchanged";
    EXPECT_FALSE(ReadPageHeader(fs::path(m_folder.Sub("absent.html")).wstring().c_str(), text));
    EXPECT_FALSE(ReadPageHeader(fs::path(m_folder.Path()).wstring().c_str(), text));
    EXPECT_FALSE(ReadPageHeader(nullptr, text));
    EXPECT_EQ(text, L"unchanged");
    // The good page itself still reads.
    EXPECT_TRUE(ReadPageHeader(fs::path(good).wstring().c_str(), text));
}

TEST(ScaleDib, UniformImagesStayUniformAndBadSizesAreRefused) {
    CRhinoDib source, target;
    EXPECT_FALSE(ScaleDib(source, target, 10, 10));  // empty source
    ASSERT_TRUE(source.CreateDib(7, 3, 32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) source.SetPixel(x, y, 12, 34, 56, 0);
    for (const auto& size : {std::pair{1, 1}, std::pair{140, 100}, std::pair{3, 9}}) {
        ASSERT_TRUE(ScaleDib(source, target, size.first, size.second));
        EXPECT_EQ(target.Width(), size.first);
        EXPECT_EQ(target.Height(), size.second);
        EXPECT_EQ(target.BitsPerPixel(), 24);
        // The box filter truncates its mean, and the weights of an uneven ratio add up to the area
        // only up to rounding: a uniform image may come out one below.
        const Rgb got = PixelFromTop(target, size.first - 1, size.second - 1);
        EXPECT_TRUE(got.r >= 11 && got.r <= 12 && got.g >= 33 && got.g <= 34 && got.b >= 55 && got.b <= 56) << got;
    }
    EXPECT_FALSE(ScaleDib(source, target, 0, 5));
    EXPECT_FALSE(ScaleDib(source, target, 70000, 1));
    EXPECT_EQ(target.Width(), 3);  // a refusal leaves the target alone
}

}  // namespace
