// The full page's pieces on the bytes of written pages: head, styles, fixed scripts, the partner's
// temporary files, render meshes, material records, settings, view and background, and the
// document's materials, curves and dots read from a host session.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display/webgl/page_text.h"
#include "display/webgl/rhino_webgl_export.h"
#include "display/webgl/webgl_export.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The page as its text reads: the page file is written in text mode, whose line ends are CR LF.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    return text;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class PageFrame : public ::testing::Test {
protected:
    // A full page begun and filled by fill; its bytes (the tail is written at the writer's end).
    template <class Fill>
    std::string Page(Fill fill) {
        const std::string path = m_folder.Sub("page.html");
        {
            KAM_WebGLExport writer;
            writer.m_partsFile = Partner("AnaWebGL");
            writer.m_dotFile = Partner("AnaWebGLDIV");
            writer.m_texturesFile = Partner("AnaWebGLTextures");
            fill(writer, true);
            EXPECT_TRUE(writer.BeginPage(fs::path(path).wstring().c_str()));
            fill(writer, false);
        }
        return ReadAll(path);
    }
    std::wstring Partner(const char* name) { return fs::path(m_folder.Sub(name)).wstring(); }
    void WritePartner(const char* name, const std::string& bytes) {
        std::ofstream(m_folder.Sub(name), std::ios::binary) << bytes;
    }
    bool PartnerExists(const char* name) { return fs::exists(m_folder.Sub(name)); }

    KAM_TestFolder m_folder;
};

constexpr const char* kStubs =
    "function initCurvesAna(gl,CposLoc,cols,lbuff,lbl,bbmin,bbmax){};function initDotsAna(dtpts){};function "
    "initLightLines(){LLScal=1; LLVec = new KAMVector(1, 0, 0);LLTrans=0;LLdx = new KAMVector(1,0,0); LLdy = new "
    "KAMVector(1,0,0); LLMode=0;};function "
    "initMeshAna(gl,ANAposLoc,ANAnormLoc,ANAtexLoc,ANAbuff,ANAbl,texIdx,bbmin,bbmax){};function "
    "initAnaTextures(textures){};";

TEST_F(PageFrame, HeadStylesAndScriptsStandInTheirOrder) {
    const std::string page = Page([](KAM_WebGLExport& w, bool before) {
        if (!before) return;
        w.m_title = L"Wing\n--> </title><script>x</script>";
        w.m_author = L"";
        w.m_creatorName = L"kamhost";
        w.m_textures = {{"", true}, {"AAAA", false}};  // an entry without data keeps its number
        w.m_bumpMaps = {{"BBBB", false}};
        w.m_builtInCube = {{"C1", true}, {"C2", true}, {"C3", true}, {"C4", true}, {"C5", true}, {"C6", true}};
    });
    // The header comment: the texts escaped, line ends as references; nothing closes it early.
    const size_t close = page.find("-->");
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(page.rfind("<!--\n     WebGL Model (KAM): Wing&#10;--&gt; &lt;/title&gt;", 0), 0u) << page.substr(0, 200);
    EXPECT_TRUE(Has(page.substr(0, close), "\n     Author: \n     Date: "));
    EXPECT_FALSE(Has(page, "<meta name=\"author\""));
    EXPECT_TRUE(Has(page, "<meta charset=\"utf-8\"/>"));
    EXPECT_TRUE(Has(page, "<title>Wing\n--&gt; &lt;/title&gt;&lt;script&gt;x&lt;/script&gt;</title>"));
    EXPECT_FALSE(Has(page, "<script>x</script>"));
    EXPECT_TRUE(Has(page, "<link rel=\"shortcut icon\" href=\"data:image/x-icon;base64,AAABAAEAICAAAAEAIAC"));
    // Hidden images: tex1 has no data and writes nothing; bump maps always JPEG; the built-in cube.
    EXPECT_FALSE(Has(page, "id=\"tex1\""));
    EXPECT_TRUE(Has(page, "<img id=\"tex2\" style=\"display: none;\" src=\"data:image/png;base64,AAAA\"></img>\n"));
    EXPECT_TRUE(Has(page, "<img id=\"bump1\" style=\"display: none;\" src=\"data:image/jpeg;base64,BBBB\"></img>\n"));
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(Has(page, "<img id=\"cube" + std::to_string(i) +
                                  "\" style=\"display: none;\" src=\"data:image/jpeg;base64,C" + std::to_string(i) +
                                  "\"></img>"));
    // The order of the skeleton: head, images, style, loading script, shaders, main script with the
    // classes, the stubs, the tail's runtime.
    const std::vector<std::string> order = {
        "</head>",
        "<img id=\"tex2\"",
        "<style type=\"text/css\">body {",
        "</style>\n<script style=\"text/javascript\">document.write('<DIV id=\"loading\">",
        "<script id=\"back-vs\" type=\"x-shader/x-vertex\">\n",
        "<script id=\"ana-fs\" type=\"x-shader/x-fragment\">\n",
        "<script type=\"text/javascript\">\n/* The page's vector class",
        "function KAMMat()",
        kStubs,
        "function initTimer()"};
    size_t at = 0;
    for (const std::string& piece : order) {
        const size_t found = page.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found + piece.size();
    }
    // Fourteen shader elements, each on its own lines with the shader as one line.
    EXPECT_EQ(Count(page, "type=\"x-shader/x-"), 14u);
    for (const char* id : {"back-vs", "back-fs", "mat-vs", "mat-fs", "shad-vs", "shad-fs", "c-vs", "c-fs", "env-vs",
                           "env-fs", "lightlines-vs", "lightlines-fs", "ana-vs", "ana-fs"}) {
        const size_t open = page.find(std::string("<script id=\"") + id + "\"");
        ASSERT_NE(open, std::string::npos) << id;
        const size_t body = page.find('\n', open) + 1;
        EXPECT_EQ(page.find('\n', body) + 1, page.find("</script>", body)) << id << ": one line";
    }
}

TEST_F(PageFrame, FrameStylesPickTheirSheets) {
    auto sheet = [&](int style) {
        const std::string page = Page([&](KAM_WebGLExport& w, bool before) {
            if (before) w.m_frameStyle = style;
        });
        const size_t open = page.find("<style type=\"text/css\">");
        return page.substr(open, page.find("</style>", open) - open);
    };
    const std::string blue = sheet(0), grey = sheet(1), azur = sheet(2), full = sheet(3);
    EXPECT_EQ(sheet(7), blue);
    EXPECT_EQ(sheet(-1), blue);
    EXPECT_TRUE(Has(blue, "background-color: #0e2b4d;"));
    EXPECT_TRUE(Has(grey, "background-color: #393836;"));
    EXPECT_TRUE(Has(azur, "color: #50bfcb;"));
    EXPECT_TRUE(Has(full, "background-color: #ffffff;"));
    EXPECT_TRUE(Has(full, "#HelpText { position: absolute; width: 80%; height: 80%;"));
    EXPECT_TRUE(Has(blue, "-webkit-box-reflect"));
    // One line: the block squeezed.
    EXPECT_EQ(Count(blue, "\n"), 1u);
}

TEST_F(PageFrame, PartnerFilesAreCopiedCountedAndDeleted) {
    struct Case {
        const char* name;
        const char* script;   // null: no partner script file
        std::string records;  // empty with has_records false: no record file
        bool has_records;
        std::vector<std::string> labels;  // the partner dots the page names, in order
    };
    const std::string long_label(300, 'L');
    const std::string huge_label(70 * 1024, 'H');
    const Case cases[] = {
        {"no partner", nullptr, "", false, {}},
        {"script, no records", "function initCurvesAna(){};/*P*/", "", false, {}},
        {"two records", "/*P*/", "A\n1\n2\n3\nB\n4\n5\n6\n", true, {"A", "B"}},
        {"a record without colours", "/*P*/", "A\n1\n2\n3\nB\n", true, {"A"}},
        {"a label over 255 bytes stays whole",
         "/*P*/",
         long_label + "\n9\n9\n9\nZ\n1\n1\n1\n",
         true,
         {long_label, "Z"}},
        {"a line over 64 KiB refuses the records", "/*P*/", "A\n1\n2\n3\n" + huge_label + "\n1\n1\n1\n", true, {}},
        {"records without a script stay", nullptr, "A\n1\n2\n3\n", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_folder.Sub("AnaWebGL"));
        fs::remove(m_folder.Sub("AnaWebGLDIV"));
        if (c.script) WritePartner("AnaWebGL", c.script);
        if (c.has_records) WritePartner("AnaWebGLDIV", c.records);
        WritePartner("AnaWebGLTextures",
                     "<img id=\"anatex1\" style=\"display: none;\" src=\"data:image/jpeg;base64,QQ\"></img>\n");
        const std::string page = Page([](KAM_WebGLExport& w, bool before) {
            if (before) return;
            const float p[3] = {1, 2, 3};
            w.AddDot(p, L"own", 10, 20, 30);
            (void)w.WriteDots();
        });
        EXPECT_EQ(Has(page, kStubs), c.script == nullptr);
        if (c.script) EXPECT_TRUE(Has(page, c.script));
        EXPECT_FALSE(PartnerExists("AnaWebGL"));
        EXPECT_FALSE(PartnerExists("AnaWebGLTextures"));
        EXPECT_TRUE(Has(page, "<img id=\"anatex1\""));
        // The record file is read and deleted only with a script.
        EXPECT_EQ(PartnerExists("AnaWebGLDIV"), c.has_records && !c.script);
        // The document's dot first (its position pushed by initDots), then the partner's.
        EXPECT_TRUE(Has(page, "function initDots(dtpts){\ndtpts.push(1,2,3);dvis.push(1);};"));
        EXPECT_EQ(Count(page, "dtpts.push("), 1u);
        EXPECT_TRUE(Has(page, "<div id=\"dot1\" style=\"position:absolute;background-color:#0A141E"));
        for (size_t k = 0; k < c.labels.size(); ++k)
            EXPECT_TRUE(Has(page, "<div id=\"dot" + std::to_string(k + 2) + "\"")) << k;
        EXPECT_FALSE(Has(page, "<div id=\"dot" + std::to_string(c.labels.size() + 2) + "\""));
        if (!c.labels.empty()) EXPECT_TRUE(Has(page, "&nbsp;" + c.labels.back() + "&nbsp;"));
    }
}

TEST_F(PageFrame, RenderMeshesMaterialsViewAndBackground) {
    // A strip of quads: 1,778 quads (3,556 triangles, past 3,555 after the last quad) and one more
    // mesh of 3,555 triangles exactly, whose second block is empty.
    std::vector<float> v, n, t;
    std::vector<int> quads, tris;
    for (int i = 0; i <= 1778; ++i)
        for (int k = 0; k < 2; ++k) {
            v.insert(v.end(), {float(i), float(k), 0.0f});
            n.insert(n.end(), {0.0f, 0.0f, 1.0f});
            t.insert(t.end(), {float(i) / 1778.0f, float(k)});
        }
    for (int i = 0; i < 1778; ++i) quads.insert(quads.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    for (int i = 0; i < 3555; ++i) tris.insert(tris.end(), {0, 1, 2, 2});
    const std::string page = Page([&](KAM_WebGLExport& w, bool before) {
        if (before) return;
        (void)w.BeginMeshFunction(false);
        EXPECT_TRUE(w.WriteRenderMesh(2, int(v.size() / 3), v.data(), n.data(), int(t.size() / 2), t.data(), 1778,
                                      quads.data()));
        EXPECT_TRUE(w.WriteRenderMesh(5, int(v.size() / 3), v.data(), n.data(), 0, nullptr, 3555, tris.data()));
        // Not finite, or a face past the vertices: the mesh is left out whole.
        std::vector<float> bad = v;
        bad[7] = std::nanf("");
        EXPECT_FALSE(w.WriteRenderMesh(7, int(v.size() / 3), bad.data(), n.data(), 0, nullptr, 1, quads.data()));
        const int past[4] = {0, 1, 99999, 99999};
        EXPECT_FALSE(w.WriteRenderMesh(8, int(v.size() / 3), v.data(), n.data(), 0, nullptr, 1, past));
        EXPECT_TRUE(w.WriteRenderMesh(9, 3, v.data(), nullptr, 0, nullptr, 1, tris.data()));  // no normals
        (void)w.WriteMaterial(0x0000FFu, 0x0000FFu, 0x00FF00u, 0.25f, 0.5f, 0.5f, 1.5f, 1, 0, -1, 0.0f, true);
        (void)w.WriteMaterial(0x336699u, 0xFFFFFFu, 0u, 0.0f, 0.0f, 64.0f, 1.0f, 2, 3, 4, 0.75f, false);
        (void)w.BeginMeshFunction(true);
        (void)w.WriteSettingsFunction(2.0f, 1.5f);
        const float eye[3] = {0, -10, 0}, target[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
        (void)w.WriteViewFunction(eye, target, x, y, 0.5f, false);
        (void)w.WriteBackgroundFunction(3, 0x0000FFu, 0xFF0000u, 0x00FF00u, 0x00FF00u);
    });
    // First mesh: textured, 32-byte stride; blocks of 3,556 (the last face a quad) triangles.
    EXPECT_TRUE(Has(page, "mi.push(2);v=new Float32Array([0,0,0,0,0,1,0,0,1,0,0,0,0,1,0.00056243,0,"));
    EXPECT_TRUE(Has(page,
                    "]);\nbl.push(3556);b=gl.createBuffer();buff.push(b);gl.bindBuffer(gl.ARRAY_BUFFER,b);"
                    "gl.bufferData(gl.ARRAY_BUFFER,v,gl.STATIC_DRAW);gl.vertexAttribPointer(posLoc,3,gl.FLOAT,"
                    "false,32,0);gl.vertexAttribPointer(normLoc,3,gl.FLOAT,false,32,12);gl.vertexAttribPointer("
                    "texLoc,2,gl.FLOAT,false,32,24);buffSz.push(32);vis.push(1);mi.push(2);v=new Float32Array(["));
    // Second mesh: 3,555 triangles, then an empty second block.
    EXPECT_TRUE(Has(page, "]);\nbl.push(3555);"));
    EXPECT_TRUE(Has(page, "vis.push(1);mi.push(5);v=new Float32Array([]);bl.push(0);b=gl.createBuffer();"));
    EXPECT_TRUE(Has(page, "gl.vertexAttribPointer(normLoc,3,gl.FLOAT,false,24,12);buffSz.push(24);vis.push(1);"));
    EXPECT_FALSE(Has(page, "mi.push(7)"));
    EXPECT_FALSE(Has(page, "mi.push(8)"));
    EXPECT_FALSE(Has(page, "mi.push(9)"));
    // Records: shine under 1 writes no specular colour; colours red in the lowest byte.
    EXPECT_TRUE(Has(page, "mat.push(1,0,0,0,0,0,0,1,0,0.5,0.25,1.5,0.5,1,0,-1,0,1);\n"));
    EXPECT_TRUE(Has(page, "mat.push(0.6,0.4,0.2,1,1,1,0,0,0,0,0,1,64,2,3,4,0.75,0);\n"));
    EXPECT_TRUE(Has(page, "}\nfunction initTextures(textures,bumpmaps){ }\n"));
    // Settings: 1 / gamma, the box of the vertices written, the environment box's reset corners.
    EXPECT_TRUE(Has(page,
                    "function initSettings(){gammaR = 0.5;hdrReflect = 0;exposure = 1.5; bbmin.setXYZ(0,0,0);"
                    "bbmax.setXYZ(1778,1,0);envmin.setXYZ(3.40282e+38,3.40282e+38,3.40282e+38);"
                    "envmax.setXYZ(-3.40282e+38,-3.40282e+38,-3.40282e+38);}"));
    EXPECT_TRUE(Has(page, "vx.x=1;vx.y=0;vx.z=0;vy.x=0;vy.y=0;vy.z=1;return -57.2975};"));
    // Mode 3: top colour in both top corners, bottom in both bottom ones.
    EXPECT_TRUE(Has(page,
                    "function initBack(tlc,blc,trc,brc){tlc.x=1;tlc.y=0;tlc.z=0;blc.x=0;blc.y=0;blc.z=1;"
                    "trc.x=1;trc.y=0;trc.z=0;brc.x=0;brc.y=0;brc.z=1;};"));
}

TEST(PageText, DotRecordsAndUtf8) {
    struct Case {
        const char* bytes;
        size_t records;
        const wchar_t* last;
        int last_blue;
    };
    const Case cases[] = {
        {"", 0, L"", 0},
        {"A\n1\n2\n3\n", 1, L"A", 3},
        {"A\r\n1\r\n2\r\n 37 apples\r\n", 1, L"A", 37},
        {"A\n1\n2\nblue\nB\n4\n", 1, L"A", 0},  // no number: 0; a record without colours is left out
        {"Mod\xC3\xA8le\n-5\n300\n7\n", 1, L"Mod\u00e8le", 7},
        {"cut \xC3\n0\n0\n0\n", 1, L"cut \uFFFD", 0},
        {"\xED\xA0\x80 surrogate\n0\n0\n99999999999\n", 1, L"\uFFFD surrogate", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<std::wstring> labels;
        std::vector<int> colours;
        ASSERT_TRUE(KAM_ReadDotRecords(c.bytes, labels, colours));
        ASSERT_EQ(labels.size(), c.records);
        ASSERT_EQ(colours.size(), 3 * c.records);
        if (c.records) {
            EXPECT_EQ(labels.back(), c.last);
            EXPECT_EQ(colours.back(), c.last_blue);
        }
    }
    std::vector<std::wstring> labels{L"kept"};
    std::vector<int> colours{1, 2, 3};
    EXPECT_FALSE(KAM_ReadDotRecords(std::string(64 * 1024 + 1, 'x') + "\n1\n2\n3\n", labels, colours));
    EXPECT_EQ(labels.size(), 1u) << "nothing taken";
    EXPECT_TRUE(KAM_ReadDotRecords(std::string(64 * 1024, 'x') + "\n1\n2\n3\n", labels, colours));
    // UTF-8 round trip of every kind of scalar.
    const std::wstring text = L"a\u00e9\u4e2d\U0001F600";
    EXPECT_EQ(KAM_PageWide(KAM_PageUtf8(text)), text);
    EXPECT_EQ(KAM_PageWide("\xC0\xAF"), L"\uFFFD") << "overlong";
    EXPECT_EQ(KAM_PageWide("\xF4\x90\x80\x80"), L"\uFFFD") << "past U+10FFFF";
}

// A million records, the labels all different: every one taken whole, in order, with its colours.
TEST(PageText, AMillionDotRecordsAreTakenInOrder) {
    constexpr int kRecords = 1000000;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(kRecords) * 24);
    for (int i = 0; i < kRecords; ++i)
        bytes += "d" + std::to_string(i) + "\n" + std::to_string(i % 256) + "\n" + std::to_string(i % 7) + "\n" +
                 std::to_string(i % 13) + "\n";
    std::vector<std::wstring> labels;
    std::vector<int> colours;
    ASSERT_TRUE(KAM_ReadDotRecords(bytes, labels, colours));
    ASSERT_EQ(labels.size(), static_cast<size_t>(kRecords));
    ASSERT_EQ(colours.size(), 3u * kRecords);
    for (int i : {0, 1, 4095, 65536, 777777, kRecords - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[static_cast<size_t>(i)], L"d" + std::to_wstring(i));
        EXPECT_EQ(colours[3 * static_cast<size_t>(i)], i % 256);
        EXPECT_EQ(colours[3 * static_cast<size_t>(i) + 1], i % 7);
        EXPECT_EQ(colours[3 * static_cast<size_t>(i) + 2], i % 13);
    }
}

// The document's side, read from a host session: materials merged and their textures exported,
// curves by the display mode, dots.
class PageDocument : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = std::make_unique<KAM_TestHostSession>(m_folder.Sub("run"), std::vector<std::string>{});
        ASSERT_EQ(m_host->session->Start(), kamhost::kExitOk);
    }
    void TearDown() override { (void)m_host->session->Finish(); }
    void Open(const std::string& scene, const std::string& mode = "Shaded") {
        std::ofstream(m_folder.Sub("scene.json"), std::ios::binary) << scene;
        ASSERT_EQ(m_host->Run("@open scene.json\n@view Perspective\n@view Perspective display " + mode + "\n",
                              m_folder.Sub("")),
                  kamhost::kExitOk)
            << m_host->Window();
    }
    // A page whose middle fill writes.
    template <class Fill>
    std::string Page(Fill fill) {
        const std::string path = m_folder.Sub("page.html");
        {
            KAM_Rhino_WebGLExport w(RhinoApp().ActiveDoc(), *RhinoApp().ActiveView()->DisplayPipeline().DisplayAttrs());
            w.CollectMaterials();
            EXPECT_TRUE(w.BeginPage(fs::path(path).wstring().c_str()));
            fill(w);
        }
        return ReadAll(path);
    }
    // A 4 x 4 PNG written by the host's picture class.
    std::string Png(const char* name) {
        const std::string path = m_folder.Sub(name);
        CRhinoDib dib;
        EXPECT_TRUE(dib.CreateDib(4, 4, 24));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) (void)dib.SetPixel(x, y, 200, static_cast<unsigned char>(40 * x), 10);
        EXPECT_TRUE(dib.WriteToFile(fs::path(path).wstring().c_str()));
        return path;
    }
    KAM_TestFolder m_folder;
    std::unique_ptr<KAM_TestHostSession> m_host;
};

TEST_F(PageDocument, MaterialsMergeAndTexturesTakeTheirPlaces) {
    const std::string a = Png("a.png"), b = Png("b.png");
    std::ofstream(m_folder.Sub("broken.png"), std::ios::binary) << "not an image";
    const std::string broken = m_folder.Sub("broken.png");
    auto textured = [](const std::string& file, const char* extra) {
        return std::string(R"({"name": "T", "textures": [{"type": "bitmap", "file": ")") + file + "\"" + extra + "}]}";
    };
    Open(std::string(R"({"format": "kamscene", "version": 1, "materials": [)") +
         R"({"name": "M", "transparent": [1, 2, 3]}, {"name": "M", "transparent": [9, 9, 9]}, {"name": "N"}, )" +
         textured(broken, "") + ", " + textured(a, R"(, "on": false)") + ", " + textured(b, R"(, "mode": "decal")") +
         "], \"objects\": []}");
    KAM_Rhino_WebGLExport* seen = nullptr;
    const std::string page = Page([&](KAM_Rhino_WebGLExport& w) {
        seen = &w;
        // Materials 0 and 1 differ only in the transparent colour: one record; 2 differs in its name.
        ASSERT_EQ(w.m_materialMap.Count(), 6);
        EXPECT_EQ(w.m_materialMap[0], 0);
        EXPECT_EQ(w.m_materialMap[1], 0);
        EXPECT_EQ(w.m_materialMap[2], 1);
        ASSERT_EQ(w.m_materialIndices.Count(), 5);
        // The unreadable texture and the one switched off get -1; the next one takes position 0.
        EXPECT_EQ(w.m_textureIndices[2], -1);
        EXPECT_EQ(w.m_textureIndices[3], -1);
        EXPECT_EQ(w.m_textureIndices[4], 0);
        EXPECT_EQ(w.m_textures.size(), 1u);
        EXPECT_EQ(w.PageMaterialIndex(-1), 5) << "no material: the mode's record, last";
        EXPECT_EQ(w.PageMaterialIndex(1), 0);
        w.WriteMaterials();
    });
    (void)seen;
    EXPECT_EQ(Count(page, "mat.push("), 6u);
    // The decal texture: mode 2 and index 0 in its record.
    EXPECT_TRUE(Has(page, ",2,0,-1,0,0);\n"));
    EXPECT_TRUE(Has(page, "<img id=\"tex1\""));
    EXPECT_FALSE(Has(page, "<img id=\"tex2\""));
}

TEST_F(PageDocument, WithoutObjectMaterialsEveryRecordIsTheModes) {
    Open(R"({"format": "kamscene", "version": 1, "materials": [{"name": "R", "diffuse": [255, 0, 0]}], "objects": []})",
         "Wireframe");
    const std::string page = Page([](KAM_Rhino_WebGLExport& w) { w.WriteMaterials(); });
    const std::string mode = "mat.push(0.501961,0.501961,0.501961,0,0,0,0,0,0,0,0,1,0,0,-1,-1,0,1);\n";
    EXPECT_EQ(Count(page, mode), 2u);
    // No materials at all: one record, the mode's.
    Open(R"({"format": "kamscene", "version": 1, "objects": []})");
    EXPECT_EQ(Count(Page([](KAM_Rhino_WebGLExport& w) { w.WriteMaterials(); }), "mat.push("), 1u);
}

TEST_F(PageDocument, CurvesFollowTheModeAndDotsTheDocument) {
    const std::string scene = R"({"format": "kamscene", "version": 1,
 "layers": [{"name": "Off", "visible": false}],
 "objects": [
  {"id": "c", "colour": [255, 0, 0], "geometry": {"type": "line", "points": [[0, 0, 0], [1, 0, 0]]}},
  {"id": "hidden", "layer": "Off", "geometry": {"type": "line", "points": [[0, 0, 0], [0, 1, 0]]}},
  {"id": "block", "geometry": {"type": "instance", "translate": [0, 0, 5],
     "parts": [{"type": "line", "points": [[0, 0, 0], [0, 0, 1]]}]}},
  {"id": "m", "geometry": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "faces": [[0, 1, 2]]}},
  {"id": "s", "geometry": {"type": "brep", "from_surface": {"type": "nurbs_surface", "degree": [1, 1],
     "knots": [[0, 1], [0, 1]], "points": [[[0, 0, 2], [0, 1, 2]], [[1, 0, 2], [1, 1, 2]]]}}},
  {"id": "d", "colour": [1, 2, 3], "geometry": {"type": "dot", "point": [4, 5, 6], "text": "Here"}}]}
)";
    Open(scene);
    const std::string page = Page([](KAM_Rhino_WebGLExport& w) {
        w.WriteDocumentCurves();
        w.WriteDocumentDots(true);
    });
    const size_t open = page.find("function initCurves(gl,CposLoc,cols,lbuff,lbl){ var v,b;\n");
    ASSERT_NE(open, std::string::npos);
    const std::string curves = page.substr(open, page.find("function initDots", open) - open);
    // The curve, the block's part (moved up 5), the square's four edges; no mesh, no hidden curve.
    EXPECT_EQ(Count(curves, "cols.push("), 6u) << curves;
    EXPECT_TRUE(Has(curves, "cols.push(1,0,0);"));
    EXPECT_TRUE(Has(curves, "0,0,5,0,0,6"));
    EXPECT_FALSE(Has(curves, "0,1,0]"));
    EXPECT_TRUE(Has(page, "function initDots(dtpts){\ndtpts.push(4,5,6);dvis.push(1);};"));
    EXPECT_TRUE(Has(page, "<div id=\"dot1\" style=\"position:absolute;background-color:#010203"));
    // Without dots the function is empty; a mode showing no curves, edges or isocurves writes no wire.
    const std::string plain = Page([](KAM_Rhino_WebGLExport& w) {
        w.m_attributes.m_bShowCurves = w.m_attributes.m_bShowSurfaceEdges = w.m_attributes.m_bShowIsocurves = false;
        w.WriteDocumentCurves();
        w.WriteDocumentDots(false);
    });
    EXPECT_EQ(Count(plain, "cols.push("), 0u);
    EXPECT_TRUE(Has(plain, "function initDots(dtpts){\n};"));
}

}  // namespace
