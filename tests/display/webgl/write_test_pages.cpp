// Writes WebGL pages for the page check in Chromium, as the export plug-in will: the test page head,
// the analysis parts of the page-parts run, the page's own (here mostly empty) functions, and the
// writer's page tail with the viewer runtime; the hidden images of "AnaWebGLTextures" and the dots
// of "AnaWebGLDIV" go into the body.
//
//   write_test_pages HEAD.html OUTPUT_FOLDER
//
// writes scene.html (a known scene), empty.html (no analyses), hostile_N.html (one hostile text in
// every user slot each) and manifest.json (the pages and the texts each must show).
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/light_line_state.h"
#include "display/host/rhino_display_container.h"
#include "display/webgl/page_text.h"
#include "display/webgl/webgl_export.h"
#include "display/webgl/write_webgl_command.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/host/input_text.h"
#include "platform/windows/win_temp_folder.h"
#include "tests/support/shaded_analysis_fixture.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Text-mode files come back with CR LF; the page file is written in text mode again.
std::string Lf(std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    char buffer[16];
    for (wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
            out += buffer;
        } else {
            const uint32_t v = c - 0x10000;
            std::snprintf(buffer, sizeof buffer, "\\u%04X\\u%04X", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
            out += buffer;
        }
    }
    return out + "\"";
}

struct Parts {
    std::string script, textures;
    std::vector<std::pair<std::wstring, std::array<int, 3>>> dots;
};

// One page-parts run on what the lists hold now.
Parts RunParts() {
    Parts parts;
    if (!KAM_WriteWebGLAnalysisParts(nullptr)) return parts;
    const std::string folder = WinTempFolder();
    parts.script = Lf(ReadAll(folder + "AnaWebGL"));
    parts.textures = Lf(ReadAll(folder + "AnaWebGLTextures"));
    std::istringstream records(Lf(ReadAll(folder + "AnaWebGLDIV")));
    std::string label, r, g, b;
    while (std::getline(records, label) && std::getline(records, r) && std::getline(records, g) &&
           std::getline(records, b))
        parts.dots.push_back({kamhost::WideFromUtf8(label), {std::stoi(r), std::stoi(g), std::stoi(b)}});
    return parts;
}

std::string Number(double v) {
    std::string s;
    (void)KAM_AppendPageNumber(s, v);
    return s;
}

// The page functions the export plug-in writes itself: empty, but the view and settings look at
// the model box.
std::string PageFunctions(const float box[6]) {
    double lo[3], hi[3], c[3], size = 0;
    for (int i = 0; i < 3; ++i) {
        const bool set = box[i] <= box[3 + i];
        lo[i] = set ? box[i] : -1;
        hi[i] = set ? box[3 + i] : 1;
        c[i] = (lo[i] + hi[i]) / 2;
        size = std::max(size, hi[i] - lo[i]);
    }
    const double eye[3] = {c[0], c[1] - 2.5 * size, c[2] + size};
    const double half = 1.3 * size * std::tan(15.0 / 180.0 * M_PI) * 2;
    std::string s =
        "function initBack(tlc,blc,trc,brc){tlc.x=0.55;tlc.y=0.6;tlc.z=0.7;blc.x=0.95;blc.y=0.95;blc.z=0.97;"
        "trc.x=0.55;trc.y=0.6;trc.z=0.7;brc.x=0.95;brc.y=0.95;brc.z=0.97;};";
    s += "function initVB(gl,posLoc,normLoc,texLoc,mi,buff,bl,mat){ var v,b;\n}\nfunction "
         "initTextures(textures,bumpmaps){ }\n";
    s += "function initCurves(gl,CposLoc,cols,lbuff,lbl){ var v,b;\n}\nfunction initDots(dtpts){\n};";
    s += "function initEnv(gl,EposLoc,EtexLoc,Etex2Loc,Eparm,Ebuff,Ebl){}\nfunction initEnvTextures(textures){}\n";
    s += "function initSettings(){gammaR = 1;hdrReflect = 0;exposure = 1; bbmin.setXYZ(" + Number(lo[0]) + "," +
         Number(lo[1]) + "," + Number(lo[2]) + ");bbmax.setXYZ(" + Number(hi[0]) + "," + Number(hi[1]) + "," +
         Number(hi[2]) + ");}";
    s += "function initView(veye,vtar,vx,vy){ veye.x=" + Number(eye[0]) + ";veye.y=" + Number(eye[1]) +
         ";veye.z=" + Number(eye[2]) + ";vtar.x=" + Number(c[0]) + ";vtar.y=" + Number(c[1]) +
         ";vtar.z=" + Number(c[2]) + ";vx.x=" + Number(-half) + ";vx.y=0;vx.z=0;vy.x=0;vy.y=" + Number(half * 0.37) +
         ";vy.z=" + Number(half * 0.93) + ";return 30};";
    s += "function switchVariant(){}function switchVariant0(){}\n";
    return s;
}

// The known scene's notes: line breaks as a user types them, each to be one in the page.
const std::wstring kSceneNotes = L"first line\r\nsecond line\rthird line\nlast line";

// A full page: head, parts, page functions, then the tail at the writer's end; the images go into
// the body before its end. False when the page cannot be written.
bool WritePage(const std::string& path, const std::string& head, const Parts& parts, const std::wstring& text) {
    {
        KAM_WebGLExport writer;
        if (!writer.OpenPage(Wide(path).c_str())) return false;
        writer.m_analysisParts = false;
        writer.WriteTextBlock(head.c_str());
        writer.Write(parts.script);
        // The model box of the scene (the analysis mesh covers 2 x 1.95 from the origin).
        const float box[6] = {-0.1f, -0.1f, -0.1f, 2.1f, 2.05f, 0.5f};
        writer.Write(PageFunctions(box));
        const float origin[3] = {0, 0, 0};
        for (const auto& [label, rgb] : parts.dots) writer.AddDot(origin, label.c_str(), rgb[0], rgb[1], rgb[2]);
        if (!text.empty()) {
            writer.m_title = writer.m_author = writer.m_authorLink = writer.m_notes = writer.m_creatorName =
                writer.m_displayName = text;
            writer.m_variantsMode = KAM_WebGLExport::kVariantsSwitch;
            writer.m_variantImages = {"/9j/"};
            writer.m_variantNames = {text};
        } else {
            writer.m_title = L"Known scene";
            writer.m_creatorName = L"the page check";
            writer.m_notes = kSceneNotes;
        }
        writer.m_animate = false;
    }
    std::string page = ReadAll(path);
    const size_t end = page.rfind("</body></html>");
    if (end == std::string::npos) return false;
    page.insert(end, parts.textures);
    std::ofstream file(path, std::ios::binary);
    file << page;
    return static_cast<bool>(file.flush());
}

// Each sets window.__kamHostile when it runs, in a way the element or attribute it breaks out of allows.
const std::vector<std::wstring> kHostile = {
    L"</script><img src=x onerror=window.__kamHostile=1>",
    L"\"><svg onload=window.__kamHostile=1>",
    L"'><svg onload=window.__kamHostile=1>",
    L"<!--<script>window.__kamHostile=1</script>",
    L"<script>window.__kamHostile=1</script>",
    L"<img src=x onerror=\"window.__kamHostile=1\">",
    L"javascript:window.__kamHostile=1",
    L"JaVaScRiPt:window.__kamHostile=1",
    L" javascript:window.__kamHostile=1",
    L"java\tscript:window.__kamHostile=1",
    L"data:text/html,<script>window.__kamHostile=1</script>",
    L"vbscript:window.__kamHostile=1",
    L"\" onmouseover=\"window.__kamHostile=1\" x=\"",
    L"' onfocus='window.__kamHostile=1' autofocus x='",
    L"</pre></font><script>window.__kamHostile=1</script>",
    L"</h2><script>window.__kamHostile=1</script>",
    L"</div><iframe src=\"javascript:parent.__kamHostile=1\"></iframe>",
    L"<style>body{display:none}</style>",
    L"<body onload=window.__kamHostile=1>",
    L"<details open ontoggle=window.__kamHostile=1>",
    L"<math><mtext><table><mglyph><style><img src=x onerror=window.__kamHostile=1>",
    L"<noscript><p title=\"</noscript><img src=x onerror=window.__kamHostile=1>\">",
    L"<textarea></textarea><img src=x onerror=window.__kamHostile=1>",
    L"&lt;script&gt;window.__kamHostile=1&lt;/script&gt;",
    L"&amp; &quot; &#39; &nbsp; &raquo;",
    L"a & b < c > d \" e ' f",
    L"line\u2028separator\u2029paragraph",
    L"\u2028</script>\u2029",
    L"tab\there\nnew line",
    L"\u00e9\u00e8\u00fc\u00df \u4e2d\u6587 \u0627\u0644\u0639\u0631\u0628\u064a\u0629",
    L"\U0001F600\U0001F4A9 emoji",
    L"e\u0301\u0302\u0303 combining",
    L"\u202eright-to-left override",
    L"\ufeffbyte order mark",
    L"%s%d%n%%",
    L"\\\"\\'\\\\",
    L"${alert(1)}{{constructor.constructor('window.__kamHostile=1')()}}",
    L"mailto:a@b.c?subject=<script>",
    L"https://example.com/\"><img src=x onerror=window.__kamHostile=1>",
    std::wstring(3000, L'x') + L"<img src=x onerror=window.__kamHostile=1>",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_test_pages HEAD.html OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string head = ReadAll(argv[1]), out = std::string(argv[2]) + "/";
    if (head.empty()) {
        std::fprintf(stderr, "write_test_pages: no head at %s\n", argv[1]);
        return 2;
    }
    // The folder made when it is not there; one that cannot be made is said, not crashed on.
    std::error_code made;
    std::filesystem::create_directories(argv[2], made);
    if (made || !std::filesystem::is_directory(argv[2])) {
        std::fprintf(stderr, "write_test_pages: cannot make the folder %s: %s\n", argv[2],
                     made ? made.message().c_str() : "a file is in the way");
        return 1;
    }
    // No analyses: every function is empty.
    KAM_LightLineState::Get().m_active = false;
    const Parts empty = RunParts();
    // The known scene: a container with a curve and a labelled point, a shaded analysis of 3,044
    // triangles with a ramp of 96 colours, and the light lines on.
    Parts scene;
    {
        auto container = KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer);
        ON_NurbsCurve curve(3, false, 4, 5);
        for (int i = 0; i < 5; ++i) (void)curve.SetCV(i, ON_3dPoint(i * 0.3, (i % 2) * 0.4, 0.2));
        (void)curve.MakeClampedUniformKnotVector(1.0);
        (void)container->Add(KAM_Displayable_ptr::Adopt(
            new KAM_DisplayableCurve(curve, KAM_DisplayParameterCurve_ptr::Adopt(new KAM_DisplayParameterCurve))));
        auto* point = new KAM_DisplayablePoint(ON_3dPoint(0.5, 0.5, 0.3),
                                               KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint));
        auto label = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"P1"));
        label->m_dotColor = 0x0000FF;
        (void)point->AddLabel(label);
        (void)container->Add(KAM_Displayable_ptr::Adopt(point));
        FixtureShadedAnalysisDisplay shaded(96, 3044);
        KAM_LightLineState& lines = KAM_LightLineState::Get();
        lines.m_active = true;
        lines.m_scale = 6;
        lines.m_lightDirection[0] = lines.m_lightDirection[2] = 0.7071;
        lines.m_firstAxis[0] = 1;
        lines.m_secondAxis[1] = 1;
        lines.BuildStripeTexture();
        scene = RunParts();
        lines.m_active = false;
    }
    if (empty.script.empty() || scene.script.empty()) {
        std::fprintf(stderr, "write_test_pages: the page-parts run failed\n");
        return 1;
    }
    std::string manifest =
        "{\"scene\": \"scene.html\", \"empty\": \"empty.html\", \"control\": \"control.html\", \"sceneNotes\": " +
        Json(kSceneNotes) + ", \"sceneDots\": " + std::to_string(scene.dots.size()) + ", \"hostile\": [\n";
    const auto failed = [](const std::string& page) {
        std::fprintf(stderr, "write_test_pages: cannot write %s\n", page.c_str());
        WinRemoveTempFolder();
        return 1;
    };
    if (!WritePage(out + "scene.html", head, scene, L"")) return failed(out + "scene.html");
    if (!WritePage(out + "empty.html", head, empty, L"")) return failed(out + "empty.html");
    // The control: a text that reaches the body unescaped must be seen to run.
    {
        std::string page = ReadAll(out + "empty.html");
        page.insert(page.rfind("</body>"), "<img src=x onerror=window.__kamHostile=1>");
        std::ofstream control(out + "control.html", std::ios::binary);
        if (!(control << page).flush()) return failed(out + "control.html");
    }
    Parts dotted = empty;
    for (size_t i = 0; i < kHostile.size(); ++i) {
        // The hostile text is the label of an analysis dot too.
        dotted.dots = {{kHostile[i], {255, 255, 0}}};
        const std::string name = "hostile_" + std::to_string(i) + ".html";
        if (!WritePage(out + name, head, dotted, kHostile[i])) return failed(out + name);
        manifest += std::string(i ? ",\n" : "") + "{\"page\": \"" + name + "\", \"text\": " + Json(kHostile[i]) + "}";
    }
    manifest += "\n]}\n";
    std::ofstream written(out + "manifest.json", std::ios::binary);
    if (!(written << manifest).flush()) return failed(out + "manifest.json");
    WinRemoveTempFolder();
    return 0;
}
