// The page writer: generated functions, buffers, dots, the page tail with its user texts, counting,
// and the number notation under another locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "display/webgl/page_text.h"
#include "display/webgl/webgl_export.h"
#include "tests/support/temp_folder.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class WebGLWriter : public ::testing::Test {
protected:
    std::string Path(const char* name) { return m_folder.Sub(name); }
    // A page of analysis parts written by fill, as text.
    template <class Fill>
    std::string Parts(Fill fill) {
        const std::string path = Path("parts");
        {
            KAM_WebGLExport writer;
            writer.m_dotFile = Wide(Path("dots"));
            EXPECT_TRUE(writer.OpenPage(Wide(path).c_str()));
            fill(writer);
        }
        return ReadAll(path);
    }
    // A full page (the tail is written at destruction).
    template <class Fill>
    std::string Page(Fill fill, bool countOnly = false) {
        const std::string path = Path("page.html");
        {
            KAM_WebGLExport writer;
            EXPECT_TRUE(writer.OpenPage(Wide(path).c_str()));
            writer.m_analysisParts = false;
            writer.m_countOnly = countOnly;
            fill(writer);
        }
        return ReadAll(path);
    }
    KAM_TestFolder m_folder;
};

TEST_F(WebGLWriter, WriterTable) {
    EXPECT_EQ(KAM_WebGLExport::ColorToHex(255, 0, 16), L"#FF0010");
    EXPECT_EQ(KAM_WebGLExport::ColorToHex(0, 171, 205), L"#00ABCD");
    KAM_WebGLExport writer;
    for (auto [quality, size] : {std::pair{1, 128}, {2, 512}, {3, 1024}, {4, 4096}, {0, 4096}}) {
        writer.m_textureQuality = quality;
        EXPECT_EQ(writer.GetMaxTextureSize(), size) << quality;
    }
    // Dot text is black from a colour sum of 255 up.
    const std::string page = Page([](KAM_WebGLExport& w) {
        const float p[3] = {0, 0, 0};
        w.AddDot(p, L"a", 100, 100, 55);
        w.AddDot(p, L"b", 100, 100, 54);
        w.m_title = L"Seven77";
    });
    EXPECT_NE(page.find("<div id=\"dot1\" style=\"position:absolute;background-color:#646437;color:#000;"),
              std::string::npos);
    EXPECT_NE(page.find("<div id=\"dot2\" style=\"position:absolute;background-color:#646436;color:#fff;"),
              std::string::npos);
    EXPECT_NE(
        page.find("<h2>Seven77</h2><hr noshade style=\"position:absolute;left:0;top:47px;height:1px;width:140px;"),
        std::string::npos);
}

TEST_F(WebGLWriter, VariantsByMode) {
    for (int mode : {1, 2, 3}) {
        const std::string page = Page([mode](KAM_WebGLExport& w) {
            w.m_variantsMode = mode;
            w.m_variantImages = {"QUJD", "REVG"};
            w.m_variantNames = {L"One", L"Two"};
        });
        SCOPED_TRACE(mode);
        EXPECT_EQ(page.find("<div id=\"Variants\""), mode == 1 ? std::string::npos : page.find("<div id=\"Variants"));
        EXPECT_EQ(page.find("<div id=\"Variants\" style=\"display: none;\">") != std::string::npos, mode == 3);
        EXPECT_EQ(page.find("animVariants=1;window.requestAnimVariant(renderVariant, canvas);}") != std::string::npos,
                  mode == 3);
        if (mode != 1)
            EXPECT_NE(page.find("onmousedown=\"switchVariant1()\" title=\"Activate Two\""), std::string::npos);
    }
}

TEST_F(WebGLWriter, CurvesAndMeshBuffers) {
    const std::string parts = Parts([](KAM_WebGLExport& w) {
        EXPECT_TRUE(w.WriteCurve(0, nullptr, 1, 0, 0));
        const double points[6] = {1, 2, 3, -4, 5.5, 6};
        EXPECT_TRUE(w.WriteCurve(2, points, 0.5f, 0.25f, 1));
        std::vector<float> p(3044 * 9, 1.0f), n(3044 * 9, 0.0f), t(3044 * 3, 0.5f);
        w.WriteAnalysisMesh(1, 3044, p.data(), n.data(), t.data());
        w.WriteAnalysisMesh(2, 0, nullptr, nullptr, nullptr);
    });
    EXPECT_NE(parts.find("v=new Float32Array([]);lbl.push(0);"), std::string::npos);
    EXPECT_NE(
        parts.find("cols.push(0.5,0.25,1);v=new Float32Array([1,2,3,-4,5.5,6,]);lbl.push(2);b=gl.createBuffer();"),
        std::string::npos);
    EXPECT_EQ(Count(parts, "cvis.push(1);"), 2u);
    EXPECT_EQ(Count(parts, "texIdx.push(1);"), 2u);
    EXPECT_NE(parts.find("ANAbl.push(3043);"), std::string::npos);
    EXPECT_NE(parts.find("ANAbl.push(1);"), std::string::npos);
    EXPECT_NE(parts.find("texIdx.push(2);v=new Float32Array([]);ANAbl.push(0);"), std::string::npos);
    // Each buffer holds 21 floats a triangle.
    for (size_t at = parts.find("texIdx.push("); at != std::string::npos; at = parts.find("texIdx.push(", at + 1)) {
        const size_t open = parts.find("([", at) + 2, close = parts.find("]);ANAbl.push(", open);
        ASSERT_NE(close, std::string::npos);
        const int triangles = std::stoi(parts.substr(close + 14));
        const size_t floats = Count(parts.substr(open, close - open), ",");
        EXPECT_EQ(floats, 21u * static_cast<size_t>(triangles));
        EXPECT_LE(floats, static_cast<size_t>(KAM_WebGLExport::kMaxBufferFloats + 21));
    }
}

TEST_F(WebGLWriter, NotFiniteGeometryIsLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    float box[6] = {};
    const std::string parts = Parts([&](KAM_WebGLExport& w) {
        const double bad[6] = {0, 0, 0, nan, 1, 1};
        EXPECT_FALSE(w.WriteCurve(2, bad, 1, 0, 0));
        const double worse[3] = {inf, 0, 0};
        EXPECT_FALSE(w.WriteCurve(1, worse, 1, 0, 0));
        EXPECT_FALSE(w.WriteCurve(0, nullptr, static_cast<float>(nan), 0, 0));
        std::vector<float> p(2 * 9, 2.0f), n(2 * 9, 0.0f), t(2 * 3, 0.5f);
        p[10] = static_cast<float>(nan);  // the second triangle
        w.WriteAnalysisMesh(1, 2, p.data(), n.data(), t.data());
        const float dot[3] = {static_cast<float>(nan), 0, 0}, good[3] = {1, 1, 1};
        w.AddDot(dot, L"bad", 0, 0, 0);
        w.AddDot(good, L"good", 0, 0, 0);
        EXPECT_TRUE(w.WriteDots());
        for (int i = 0; i < 3; ++i) box[i] = w.m_modelMin[i], box[3 + i] = w.m_modelMax[i];
    });
    EXPECT_EQ(parts.find("nan"), std::string::npos);
    EXPECT_EQ(parts.find("inf"), std::string::npos);
    EXPECT_EQ(Count(parts, "cols.push"), 0u);
    EXPECT_NE(parts.find("ANAbl.push(1);"), std::string::npos);
    EXPECT_EQ(Count(parts, "dtpts.push("), 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box[i], 2.0f);
        EXPECT_EQ(box[3 + i], 2.0f);
    }
}

TEST_F(WebGLWriter, DotFileKeepsFourLinesARecord) {
    (void)Parts([](KAM_WebGLExport& w) {
        const float p[3] = {1, 2, 3};
        w.AddDot(p, L"two\r\nlines\nhere", 1, 2, 3);
        w.AddDot(p, L"plain", 4, 5, 6);
        EXPECT_TRUE(w.WriteDots());
    });
    EXPECT_EQ(ReadAll(Path("dots")), "two  lines here\r\n1\r\n2\r\n3\r\nplain\r\n4\r\n5\r\n6\r\n");
}

TEST_F(WebGLWriter, TextBlockSqueezesBlanksAndJoinsLines) {
    const std::string parts = Parts([](KAM_WebGLExport& w) { w.WriteTextBlock("a  b   c \n  d\ne  \nno newline"); });
    EXPECT_EQ(parts, "a b c de\r\n");
}

TEST_F(WebGLWriter, CountOnlyGivesThePageSize) {
    auto fill = [](KAM_WebGLExport& w) {
        w.m_title = L"Title";
        w.m_notes = L"Some notes";
        const double points[6] = {1, 2, 3, 4, 5, 6};
        (void)w.WriteCurve(2, points, 1, 0, 0);
    };
    const std::string page = Page(fill);
    const std::string counted = Page(fill, true);
    // Text mode: the real page's line ends are CR LF, counted as one character each.
    const size_t characters = page.size() - Count(page, "\r\n");
    EXPECT_EQ(counted, std::to_string(characters / 1024));
}

// Every user text of the page is shown as written and can neither open an element nor leave its
// attribute; only http, https and mailto links become addresses.
TEST_F(WebGLWriter, UserTextsAreEscaped) {
    const std::wstring hostile = L"</script><img src=x onerror=alert(1)>\"'&amp;<!--";
    const std::string page = Page([&](KAM_WebGLExport& w) {
        w.m_title = w.m_author = w.m_notes = w.m_creatorName = w.m_displayName = hostile;
        w.m_authorLink = L"javascript:alert(1)";
        w.m_variantsMode = 2;
        w.m_variantImages = {"QUJD"};
        w.m_variantNames = {hostile};
        const float p[3] = {0, 0, 0};
        w.AddDot(p, hostile.c_str(), 255, 255, 255);
    });
    const std::string escaped = "&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&quot;&#39;&amp;amp;&lt;!--";
    EXPECT_EQ(Count(page, escaped), 7u);  // title, author, notes, creator, display name, variant, dot
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    EXPECT_EQ(page.find("href=\"javascript"), std::string::npos);
    EXPECT_NE(page.find("Author:</span>&nbsp;" + escaped + " javascript:alert(1)</div>"), std::string::npos);

    for (auto [link, safe] : {std::pair{L"https://example.com/a?b=1&c=2", true},
                              {L"HTTP://x.org", true},
                              {L"mailto:a@b.c", true},
                              {L"javascript:alert(1)", false},
                              {L"JaVaScRiPt:x", false},
                              {L" javascript:x", false},
                              {L"java\tscript:x", false},
                              {L"data:text/html,x", false},
                              {L"vbscript:x", false},
                              {L"http:", false},
                              {L"//evil.org", false},
                              {L"https://a b", false},
                              {L"", false}})
        EXPECT_EQ(KAM_IsSafeLink(link), safe) << std::string(link, link + wcslen(link));
    const std::string linked = Page([](KAM_WebGLExport& w) { w.m_authorLink = L"https://example.com/?a=\"1\"&b=2"; });
    EXPECT_NE(linked.find("<a "
                          "href=\"https://example.com/?a=&quot;1&quot;&amp;b=2\">&nbsp;&raquo;https://example.com/"
                          "?a=&quot;1&quot;&amp;b=2</a>"),
              std::string::npos);
}

// Notes far longer than 2,047 characters, with a character to escape at every place around that
// length: written whole, each escaped as a whole reference, never cut inside one.
TEST_F(WebGLWriter, LongNotesAreEscapedWhole) {
    std::wstring notes;
    const wchar_t* pattern = L"ab<&\"'>c";
    for (int i = 0; notes.size() < 5000; ++i) notes += pattern[i % 9];
    std::string expected;  // the escape as HTML wants it, made here
    for (wchar_t c : notes) {
        switch (c) {
            case L'<': expected += "&lt;"; break;
            case L'>': expected += "&gt;"; break;
            case L'&': expected += "&amp;"; break;
            case L'"': expected += "&quot;"; break;
            case L'\'': expected += "&#39;"; break;
            default: expected += static_cast<char>(c);
        }
    }
    const std::string page = Page([&](KAM_WebGLExport& w) { w.m_notes = notes; });
    const std::string open = "face=\"Arial\">";
    const size_t start = page.find(open);
    ASSERT_NE(start, std::string::npos);
    const size_t end = page.find("</pre>", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(page.substr(start + open.size(), end - start - open.size()), expected);
}

// The page is a text file (CR LF line ends): each line break typed, in any of the three forms, is one
// CR LF in the notes, never a CR before it that a browser shows as an empty line.
TEST_F(WebGLWriter, NotesKeepOneLineBreakPerBreakTyped) {
    const struct Case {
        const wchar_t* notes;
        const char* written;
    } cases[] = {
        {L"first line\r\nsecond line", "first line\r\nsecond line"},
        {L"first line\nsecond line", "first line\r\nsecond line"},
        {L"first line\rsecond line", "first line\r\nsecond line"},
        {L"a\r\n\r\nb", "a\r\n\r\nb"},
        {L"a\n\rb", "a\r\n\r\nb"},
        {L"\r\na\r", "\r\na\r\n"},
        {L"a\r\r\nb", "a\r\n\r\nb"},
    };
    for (const Case& c : cases) {
        const std::string page = Page([&](KAM_WebGLExport& w) { w.m_notes = c.notes; });
        const std::string open = "face=\"Arial\">";
        const size_t start = page.find(open);
        ASSERT_NE(start, std::string::npos);
        const size_t end = page.find("</pre>", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(page.substr(start + open.size(), end - start - open.size()), c.written) << c.written;
    }
}

// A device that is always full: the page's end reports the failure, whether a write saw it (a long
// page) or only the close's flush (a short one); a page written whole reports success.
TEST_F(WebGLWriter, EndPageReportsAWriteOrCloseThatFailed) {
    for (const bool longPage : {false, true}) {
        for (const char* target : {static_cast<const char*>("/dev/full"), static_cast<const char*>(nullptr)}) {
            const std::wstring path = Wide(target ? target : Path("page.html"));
            KAM_WebGLExport writer;
            ASSERT_TRUE(writer.OpenPage(path.c_str()));
            writer.m_analysisParts = false;
            if (longPage) writer.m_notes.assign(200000, L'n');
            writer.Write("x");
            EXPECT_EQ(writer.EndPage(), target == nullptr) << longPage << " " << (target ? target : "file");
            EXPECT_FALSE(writer.IsOpen());
            EXPECT_FALSE(writer.EndPage());
        }
    }
}

TEST_F(WebGLWriter, NumbersIgnoreTheLocale) {
    auto fill = [](KAM_WebGLExport& w) {
        const double points[6] = {1.5, -2.25, 1e-7, 123456789.0, 0.1, 3.0};
        (void)w.WriteCurve(2, points, 0.5f, 0.125f, 1);
        std::vector<float> p(9, 0.75f), n(9, -0.5f), t(3, 0.3f);
        w.WriteAnalysisMesh(1, 1, p.data(), n.data(), t.data());
        const float d[3] = {1.25f, 2.5f, 3.75f};
        w.AddDot(d, L"x", 1, 2, 3);
        (void)w.WriteDots();
    };
    const std::string c = Parts(fill);
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if ((comma = std::setlocale(LC_NUMERIC, name))) break;
    if (!comma) {
        // None generated: make one of our own, with only a decimal comma, from the locales' tools.
        const std::string source = Path("comma.src"), target = Path("locales");
        std::ofstream(source) << "comment_char %\nescape_char /\nLC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                 "grouping 3;3\nEND LC_NUMERIC\n";
        std::filesystem::create_directories(target);
        const std::string command = "localedef -c -i " + source + " -f UTF-8 " + target + "/comma >/dev/null 2>&1";
        (void)std::system(command.c_str());
        ::setenv("LOCPATH", target.c_str(), 1);
        comma = std::setlocale(LC_NUMERIC, "comma");
        ::unsetenv("LOCPATH");
    }
    if (!comma) GTEST_SKIP() << "no decimal-comma locale (localedef missing)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 1.5);
    const std::string commaPage = Parts(fill);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(probe, "1,5") << "the locale does not use a decimal comma";
    EXPECT_EQ(commaPage, c);
    EXPECT_NE(c.find("cols.push(0.5,0.125,1);v=new Float32Array([1.5,-2.25,1e-07,1.23457e+08,0.1,3,]);"),
              std::string::npos);
    EXPECT_NE(c.find("dtpts.push(1.25,2.5,3.75);dvis.push(1);"), std::string::npos);
}

TEST(WebGLPageNumber, MatchesPrintfInTheCLocale) {
    uint64_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double v =
            std::ldexp(static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5, static_cast<int>(state % 80) - 40);
        for (bool fixed : {false, true}) {
            char expected[400];
            std::snprintf(expected, sizeof expected, fixed ? "%f" : "%g", v);
            std::string got;
            ASSERT_TRUE(KAM_AppendPageNumber(got, v, fixed));
            ASSERT_EQ(got, expected) << v;
        }
    }
    std::string none;
    EXPECT_FALSE(KAM_AppendPageNumber(none, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(KAM_AppendPageNumber(none, -std::numeric_limits<double>::infinity(), true));
    EXPECT_TRUE(none.empty());
}

TEST_F(WebGLWriter, TextureFunctionNumbersElementsFromOne) {
    const std::string parts = Parts([](KAM_WebGLExport& w) {
        w.m_textures.resize(2);
        EXPECT_TRUE(w.WriteTextureInit());
    });
    EXPECT_EQ(parts.rfind("function initAnaTextures(textures){ var t0 = gl.createTexture(); textures.push(t0);", 0),
              0u);
    EXPECT_NE(parts.find("document.getElementById(\"anatex1\")"), std::string::npos);
    EXPECT_NE(parts.find("document.getElementById(\"anatex2\")"), std::string::npos);
    EXPECT_EQ(parts.find("anatex3"), std::string::npos);
}

}  // namespace
