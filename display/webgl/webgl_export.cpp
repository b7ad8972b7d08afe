// The WebGL page writer: generated functions, dots, textures, the page tail and the image routines.
#include "display/webgl/webgl_export.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>
#include <vector>

#include "core/base64.h"
#include "display/webgl/page_blocks.h"
#include "display/webgl/page_text.h"
#include "display/webgl/webgl_runtime_text.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_stdio.h"

namespace {

constexpr float kFloatMax = 3.4028235e38f;

// The fixed pictures of the page body: one fully transparent 1 x 1 RGBA picture serves for every one
// of them, so that the body's colour from the page head shows through.
constexpr const char* kPixelPng =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";
constexpr const char* kCreditAddress = "https://www.example.com/";

bool Finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Appends "a,b,c" of finite values; false, appending nothing, otherwise.
bool AppendNumbers(std::string& out, std::initializer_list<double> values, const char* separator, const char* last) {
    const size_t mark = out.size();
    size_t i = 0;
    for (double v : values) {
        if (!KAM_AppendPageNumber(out, v)) {
            out.resize(mark);
            return false;
        }
        out += ++i < values.size() ? separator : last;
    }
    return true;
}

// The page file is written in text mode, which makes each "\n" a CR LF: a typed CR LF or lone CR
// becomes one "\n", so that each line break typed is one in the page.
std::wstring WithNewlines(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r') {
            out += text[i];
            continue;
        }
        out += L'\n';
        if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    }
    return out;
}

std::string Int(long long v) {
    std::string s;
    KAM_AppendPageInteger(s, v);
    return s;
}

}  // namespace

KAM_WebGLExport::KAM_WebGLExport() {
    ResetBoxes();
    for (std::vector<Image>* list : {&m_cubeFaces, &m_diffuseCubeFaces, &m_specularCubeFaces, &m_textures, &m_bumpMaps,
                                     &m_environmentTextures, &m_embeddedImages})
        list->reserve(10);
}

KAM_WebGLExport::~KAM_WebGLExport() {
    if (m_file) (void)EndPage();
}

bool KAM_WebGLExport::EndPage() {
    if (!m_file) return false;
    if (!m_analysisParts) {
        WritePageTail();
        if (m_countOnly) {
            const std::string size = Int(m_characters / 1024);
            if (!m_writeFailed && std::fwrite(size.data(), 1, size.size(), m_file) != size.size()) m_writeFailed = true;
        }
    }
    // A full disk may show first when the buffer is flushed by the close.
    const bool failed = m_writeFailed || std::ferror(m_file) != 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return !failed && closed;
}

void KAM_WebGLExport::ResetBoxes() {
    for (int i = 0; i < 3; ++i) {
        m_modelMin[i] = m_envMin[i] = kFloatMax;
        m_modelMax[i] = m_envMax[i] = -kFloatMax;
    }
}

void KAM_WebGLExport::Widen(float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        m_modelMin[i] = std::min(m_modelMin[i], p[i]);
        m_modelMax[i] = std::max(m_modelMax[i], p[i]);
    }
}

namespace {

// The whole of a text file, or false when it does not open.
bool ReadWhole(const std::wstring& path, std::string& text) {
    std::FILE* f = path.empty() ? nullptr : WinFopen(path.c_str(), L"rt");
    if (!f) return false;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    (void)std::fclose(f);
    return true;
}

// A user text for the header comment: escaped, and its line ends as references, so that no text
// closes the comment or breaks its lines.
std::wstring CommentText(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : KAM_HtmlEscape(text)) {
        if (c == L'\n')
            out += L"&#10;";
        else if (c == L'\r')
            out += L"&#13;";
        else
            out += c;
    }
    return out;
}

constexpr const char* kStubs[2] = {
    "function initCurvesAna(gl,CposLoc,cols,lbuff,lbl,bbmin,bbmax){};function initDotsAna(dtpts){};function "
    "initLightLines(){LLScal=1; LLVec = new KAMVector(1, 0, 0);LLTrans=0;LLdx = new KAMVector(1,0,0); LLdy = new "
    "KAMVector(1,0,0); LLMode=0;};",
    "function initMeshAna(gl,ANAposLoc,ANAnormLoc,ANAtexLoc,ANAbuff,ANAbl,texIdx,bbmin,bbmax){};function "
    "initAnaTextures(textures){};"};

}  // namespace

bool KAM_WebGLExport::BeginPage(const wchar_t* fileName) {
    m_analysisParts = false;
    m_characters = 0;
    if (m_file) (void)std::fclose(m_file);
    m_file = fileName ? WinFopen(fileName, L"wt") : nullptr;
    m_writeFailed = false;
    ResetBoxes();
    m_dotLabels.clear();
    m_dotPoints.clear();
    m_dotColours.clear();
    m_dotVisible.clear();
    m_dotVariantVisible.clear();
    m_firstDotGroup = 0;
    m_partnerDots = 0;
    (void)WritePageHeader();
    (void)WriteStyleSheet();
    Write(
        "<script style=\"text/javascript\">document.write('<DIV id=\"loading\">Please wait WebGL content is "
        "loading ...</DIV>'); window.onload=function(){ document.getElementById(\"loading\").style.display=\"none\";}; "
        "</script>");
    (void)WriteShaderScripts();
    (void)WriteVectorScript();
    if (m_file) WriteTextBlock(kWebGLPage_matrix);
    std::string script;
    if (!ReadWhole(m_partsFile, script)) {
        Write(kStubs[0]);
        Write(kStubs[1]);
        return m_file != nullptr;
    }
    std::string records;
    if (ReadWhole(m_dotFile, records)) {
        std::vector<std::wstring> labels;
        std::vector<int> colours;
        // Records with a line past the limit are refused whole: no partner dot elements, while the
        // partner's script still pushes its positions (the runtime skips dots without elements).
        if (KAM_ReadDotRecords(records, labels, colours)) {
            for (size_t i = 0; i < labels.size(); ++i) {
                m_dotLabels.push_back(labels[i]);
                m_dotColours.insert(m_dotColours.end(), {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]});
                m_dotPoints.insert(m_dotPoints.end(), {0.0, 0.0, 0.0});  // placed by the partner's script
                m_dotVisible.push_back(1);
            }
            m_partnerDots = labels.size();
            m_firstDotGroup = static_cast<int>(m_partnerDots);
        }
        (void)DeleteFileW(m_dotFile.c_str());
    }
    Put(script);  // copied as it is, not counted
    (void)DeleteFileW(m_partsFile.c_str());
    return m_file != nullptr;
}

bool KAM_WebGLExport::WritePageHeader() {
    if (!m_file) return false;
    char when[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) (void)std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", &local);
    Write("<!--\n     WebGL Model (KAM): ");
    WriteText(CommentText(m_title));
    Write("\n     Author: ");
    WriteText(CommentText(m_author));
    Write(std::string("\n     Date: ") + when + "\n     Created using ");
    WriteText(CommentText(m_creatorName));
    Write("\n");
    if (!m_displayName.empty()) {
        Write("     Display using ");
        WriteText(CommentText(m_displayName));
        Write("\n");
    } else {
        Write("\n");
    }
    Write(std::string("     ") + kCreditAddress + "\n-->\n");
    Write(
        "<!DOCTYPE html><html>\n<head><meta charset=\"utf-8\"/><meta http-equiv=\"X-UA-Compatible\" "
        "content=\"chrome=1\"/>\n");
    if (!m_author.empty()) {
        Write("<meta name=\"author\" content=\"");
        WriteText(KAM_HtmlEscape(m_author));
        Write("\"/>\n");
    }
    Write("<meta name=\"generator\" content=\"Norvel WebGL Export for Rhinoceros.\"/>\n");
    Write(
        "<meta name=\"description\" content=\"This active 3D WebGL page was created from a Rhinoceros model using "
        "the Norvel WebGL Export PlugIn.\"/>\n");
    Write("<title>");
    WriteText(KAM_HtmlEscape(m_title));
    Write("</title>\n<link rel=\"shortcut icon\" href=\"");
    WriteRaw(KAM_PageIconDataUrl().c_str());
    Write("\" type=\"image/ico\" /></head>");
    auto element = [&](const std::string& id, const Image& image, bool always_jpeg) {
        if (image.data.empty()) return;
        Write("<img id=\"" + id + "\" style=\"display: none;\" src=\"data:image/" +
              (always_jpeg || image.jpeg ? "jpeg" : "png") + ";base64,");
        WriteRaw(image.data.c_str());
        Write("\"></img>\n");
    };
    auto list = [&](const char* prefix, const std::vector<Image>& images, bool always_jpeg) {
        for (size_t i = 0; i < images.size(); ++i)
            element(prefix + Int(static_cast<long long>(i + 1)), images[i], always_jpeg);
    };
    list("tex", m_textures, false);
    list("bump", m_bumpMaps, true);
    list("etex", m_environmentTextures, false);
    element("lltex", m_lightLineImage, false);
    element("btex", m_background, false);
    if (!m_builtInEnvironment) {
        for (size_t i = 0; i < m_cubeFaces.size(); ++i) {
            Image face = m_cubeFaces[i];
            face.jpeg = !m_cubeFacesPng;
            element("cube" + Int(static_cast<long long>(i + 1)), face, false);
        }
    } else {
        list("cube", m_builtInCube, true);
    }
    list("diff", m_diffuseCubeFaces, true);
    list("spec", m_specularCubeFaces, true);
    if (!m_analysisParts) {
        std::string partner;
        if (ReadWhole(m_texturesFile, partner)) {
            Put(partner);
            (void)DeleteFileW(m_texturesFile.c_str());
        }
    }
    return true;
}

bool KAM_WebGLExport::WriteStyleSheet() {
    if (!m_file) return false;
    Write("<style type=\"text/css\">");
    WriteTextBlock(KAM_PageStyleSheet(m_frameStyle).c_str());
    Write("</style>\n");
    return true;
}

bool KAM_WebGLExport::WriteShaderScripts() {
    if (!m_file) return false;
    // The embedded text holds the elements one after the other: each opening line is written as it
    // is, the shader between it and its end tag as one text block.
    const std::string all(kWebGLPage_shaders, kWebGLPage_shadersLength);
    size_t at = 0;
    while (true) {
        const size_t open = all.find("<script", at);
        if (open == std::string::npos) break;
        const size_t body = all.find('\n', open);
        const size_t close = all.find("</script>", body);
        if (body == std::string::npos || close == std::string::npos) break;
        Write(all.substr(open, body + 1 - open));
        WriteTextBlock(all.substr(body + 1, close - body - 1).c_str());
        Write("</script>\n");
        at = close + 9;
    }
    return true;
}

bool KAM_WebGLExport::WriteVectorScript() {
    if (!m_file) return false;
    Write("<script type=\"text/javascript\">\n");
    WriteTextBlock(kWebGLPage_vector);
    return true;
}

namespace {
std::string G(double v) {
    std::string s;
    if (!KAM_AppendPageNumber(s, v)) s = "0";  // callers check finiteness first
    return s;
}
std::string ColourText(unsigned int c, const char* separator) {
    return G((c & 0xFF) * 0.003921569) + separator + G(((c >> 8) & 0xFF) * 0.003921569) + separator +
           G(((c >> 16) & 0xFF) * 0.003921569);
}
}  // namespace

bool KAM_WebGLExport::BeginMeshFunction(bool end) {
    if (end) {
        Write("}\n");
        (void)WriteTextureInit();
        return true;
    }
    Write(m_analysisParts ? "function initMeshAna(gl,ANAposLoc,ANAnormLoc,ANAtexLoc,ANAbuff,ANAbl,texIdx){ var v,b;\n"
                          : "function initVB(gl,posLoc,normLoc,texLoc,mi,buff,bl,mat){ var v,b;\n");
    return true;
}

bool KAM_WebGLExport::WriteRenderMesh(int materialIndex, int vertexCount, const float* positions, const float* normals,
                                      int textureCount, const float* textureCoordinates, int faceCount,
                                      const int* faces) {
    if (!positions || !normals || vertexCount < 0 || faceCount < 0 || (faceCount > 0 && !faces)) return true;
    const bool textured = textureCoordinates && textureCount > 0;
    // A number without a literal, or a face past the vertices, would break the block: the mesh is
    // left out whole.
    for (int f = 0; f < faceCount; ++f)
        for (int k = 0; k < 4; ++k) {
            const int i = faces[4 * f + k];
            if (i < 0 || i >= vertexCount || (textured && i >= textureCount)) return false;
        }
    for (int i = 0; i < vertexCount; ++i) {
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(positions[3 * i + k]) || !std::isfinite(normals[3 * i + k])) return false;
        if (textured && i < textureCount &&
            (!std::isfinite(textureCoordinates[2 * i]) || !std::isfinite(textureCoordinates[2 * i + 1])))
            return false;
    }
    const std::string attributes =
        textured ? "gl.vertexAttribPointer(posLoc,3,gl.FLOAT,false,32,0);gl.vertexAttribPointer(normLoc,3,gl.FLOAT,"
                   "false,32,12);gl.vertexAttribPointer(texLoc,2,gl.FLOAT,false,32,24);buffSz.push(32);"
                 : "gl.vertexAttribPointer(posLoc,3,gl.FLOAT,false,24,0);gl.vertexAttribPointer(normLoc,3,gl.FLOAT,"
                   "false,24,12);buffSz.push(24);";
    const std::string buffer =
        "b=gl.createBuffer();buff.push(b);gl.bindBuffer(gl.ARRAY_BUFFER,b);gl.bufferData(gl.ARRAY_BUFFER,v,gl.STATIC_"
        "DRAW);";
    Write("mi.push(" + Int(materialIndex) + ");v=new Float32Array([");
    int n = 0;
    std::string piece;
    auto corner = [&](int i) {
        piece.clear();
        const float* p = positions + 3 * i;
        const float* q = normals + 3 * i;
        for (int k = 0; k < 3; ++k) piece += G(p[k]) + ",";
        for (int k = 0; k < 3; ++k) piece += G(q[k]) + ",";
        if (textured) piece += G(textureCoordinates[2 * i]) + "," + G(textureCoordinates[2 * i + 1]) + ",";
        Write(piece);
        Widen(p[0], p[1], p[2]);
    };
    for (int f = 0; f < faceCount; ++f) {
        const int* v = faces + 4 * f;
        ++n;
        corner(v[0]), corner(v[1]), corner(v[2]);
        if (v[2] != v[3]) {
            ++n;
            corner(v[0]), corner(v[2]), corner(v[3]);
        }
        Write("\n");
        if (n >= 3555) {
            Write("]);\nbl.push(" + Int(n) + ");" + buffer + attributes + "vis.push(1);mi.push(" + Int(materialIndex) +
                  ");v=new Float32Array([");
            n = 0;
        }
    }
    Write("]);bl.push(" + Int(n) + ");" + buffer + attributes + "vis.push(1);");
    return true;
}

bool KAM_WebGLExport::WriteMaterial(unsigned int diffuse, unsigned int specular, unsigned int reflection,
                                    float transparency, float reflectivity, float shine, float refraction,
                                    int textureMode, int textureIndex, int bumpIndex, float bumpIntensity,
                                    bool bumpReflects) {
    if (!m_file) return false;
    // A number without a literal would end the page's script: such a value is written as 0.
    auto f = [](float v) { return std::isfinite(v) ? G(v) : std::string("0"); };
    Write("mat.push(" + ColourText(diffuse, ",") + ",");
    Write((shine < 1.0f ? std::string("0,0,0") : ColourText(specular, ",")) + "," + ColourText(reflection, ",") + "," +
          f(reflectivity) + "," + f(transparency) + "," + f(refraction) + "," + f(shine) + "," + Int(textureMode) +
          "," + Int(textureIndex) + "," + Int(bumpIndex) + "," + f(bumpIntensity) + "," + (bumpReflects ? "1" : "0") +
          ");\n");
    return true;
}

bool KAM_WebGLExport::WriteSettingsFunction(float gamma, float exposure) {
    auto f = [](double v) { return std::isfinite(v) ? G(v) : std::string("1"); };
    Write("function initSettings(){gammaR = " + f(1.0 / gamma) + ";hdrReflect = 0;exposure = " + f(exposure) +
          "; bbmin.setXYZ(" + G(m_modelMin[0]) + "," + G(m_modelMin[1]) + "," + G(m_modelMin[2]) + ");bbmax.setXYZ(" +
          G(m_modelMax[0]) + "," + G(m_modelMax[1]) + "," + G(m_modelMax[2]) + ");envmin.setXYZ(" + G(m_envMin[0]) +
          "," + G(m_envMin[1]) + "," + G(m_envMin[2]) + ");envmax.setXYZ(" + G(m_envMax[0]) + "," + G(m_envMax[1]) +
          "," + G(m_envMax[2]) + ");}");
    return true;
}

bool KAM_WebGLExport::WriteViewFunction(const float eye[3], const float target[3], const float xAxis[3],
                                        const float yAxis[3], float angle, bool perspective) {
    const double value = angle / 3.1415 * 360.0 * (perspective ? 1.0 : -1.0);
    Write("function initView(veye,vtar,vx,vy){ ");
    Write("veye.x=" + G(eye[0]) + ";veye.y=" + G(eye[1]) + ";veye.z=" + G(eye[2]) + ";vtar.x=" + G(target[0]) +
          ";vtar.y=" + G(target[1]) + ";vtar.z=" + G(target[2]) + ";");
    Write("vx.x=" + G(xAxis[0]) + ";vx.y=" + G(xAxis[1]) + ";vx.z=" + G(xAxis[2]) + ";vy.x=" + G(yAxis[0]) +
          ";vy.y=" + G(yAxis[1]) + ";vy.z=" + G(yAxis[2]) + ";return " + G(value) + "};");
    return true;
}

bool KAM_WebGLExport::WriteBackgroundFunction(int mode, unsigned int c1, unsigned int c2, unsigned int c3,
                                              unsigned int c4) {
    const unsigned int tl = c1, bl = mode == 2 ? c1 : c2, tr = mode == 2 || mode == 3 ? c1 : c3,
                       br = mode == 2   ? c1
                            : mode == 3 ? c2
                                        : c4;
    auto corner = [](const char* name, unsigned int c) {
        return std::string(name) + ".x=" + G((c & 0xFF) * 0.003921569) + ";" + name +
               ".y=" + G(((c >> 8) & 0xFF) * 0.003921569) + ";" + name + ".z=" + G(((c >> 16) & 0xFF) * 0.003921569) +
               ";";
    };
    Write("function initBack(tlc,blc,trc,brc){");
    Write(corner("tlc", tl) + corner("blc", bl));
    Write(corner("trc", tr) + corner("brc", br) + "};");
    return true;
}

bool KAM_WebGLExport::WriteEnvironmentTextures() {
    if (!m_file) return false;
    Write("function initEnvTextures(textures){");
    Write("var ext = gl.getExtension(\"EXT_texture_filter_anisotropic\");");
    Write("if (!ext) ext = gl.getExtension(\"WEBKIT_EXT_texture_filter_anisotropic\");");
    Write("if (!ext) ext = gl.getExtension(\"MOZ_EXT_texture_filter_anisotropic\");");
    Write("var aniso = 0; if (ext) aniso = gl.getParameter(ext.MAX_TEXTURE_MAX_ANISOTROPY_EXT)/2; ");
    for (size_t i = 0; i < m_environmentTextures.size(); ++i) {
        const std::string n = Int(static_cast<long long>(i));
        Write("var t" + n + " = gl.createTexture(); textures.push(t" + n + ");");
        Write("gl.bindTexture(gl.TEXTURE_2D, t" + n + ");");
        Write("gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, document.getElementById(\"etex" +
              Int(static_cast<long long>(i + 1)) + "\"));");
        Write("gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);");
        Write("gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);");
        Write("if (aniso>1) gl.texParameterf(gl.TEXTURE_2D, ext.TEXTURE_MAX_ANISOTROPY_EXT, aniso);");
        Write("gl.generateMipmap(gl.TEXTURE_2D);");
    }
    Write("}\n");
    return true;
}

bool KAM_WebGLExport::OpenPage(const wchar_t* fileName) {
    m_analysisParts = true;
    m_characters = 0;
    if (m_file) (void)std::fclose(m_file);
    m_file = fileName ? WinFopen(fileName, L"wt") : nullptr;
    m_writeFailed = false;
    ResetBoxes();
    m_dotLabels.clear();
    m_dotPoints.clear();
    m_dotColours.clear();
    m_dotVisible.clear();
    m_dotVariantVisible.clear();
    m_firstDotGroup = 0;
    return m_file != nullptr;
}

void KAM_WebGLExport::Put(std::string_view bytes) {
    if (!m_file || m_countOnly || m_writeFailed || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) m_writeFailed = true;
}

void KAM_WebGLExport::Write(std::string_view fragment) {
    Put(fragment);
    m_characters += static_cast<int64_t>(fragment.size());
}

void KAM_WebGLExport::WriteText(std::wstring_view text) {
    Put(KAM_PageUtf8(text));
    m_characters += static_cast<int64_t>(text.size());
}

void KAM_WebGLExport::WriteRaw(const char* text) {
    if (text) Write(text);
}

void KAM_WebGLExport::WriteTextBlock(const char* text) {
    if (!text) return;
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p != '\n') {
            // A blank at the end of the line or before another blank is dropped.
            if (*p == ' ' && (p[1] == ' ' || p[1] == '\n' || p[1] == '\0')) continue;
            line += *p;
            continue;
        }
        Write(line);
        line.clear();
    }
    Write("\n");
}

bool KAM_WebGLExport::WriteCurve(int pointCount, const double* points, float red, float green, float blue) {
    if (!m_file) return false;
    if (pointCount < 0 || (pointCount > 0 && !points)) return false;
    std::string s;
    s += "cols.push(";
    if (!AppendNumbers(s, {red, green, blue}, ",", ");")) return false;
    s += "v=new Float32Array([";
    for (int i = 0; i < pointCount; ++i) {
        const double* p = points + 3 * i;
        const float f[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        if (!Finite3(p) || !AppendNumbers(s, {f[0], f[1], f[2]}, ",", ",")) return false;
    }
    for (int i = 0; i < pointCount; ++i) {
        const double* p = points + 3 * i;
        Widen(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    }
    s += "]);lbl.push(" + Int(pointCount) + ");";
    s += "b=gl.createBuffer();lbuff.push(b);gl.bindBuffer(gl.ARRAY_BUFFER,b);gl.bufferData(gl.ARRAY_BUFFER,v,gl.STATIC_"
         "DRAW);"
         "gl.vertexAttribPointer(CposLoc,3,gl.FLOAT,false,12,0);\ncvis.push(1);";
    Write(s);
    return true;
}

void KAM_WebGLExport::WriteAnalysisMesh(int textureNumber, int triangleCount, const float* positions,
                                        const float* normals, const float* textureCoordinates) {
    const std::string open = "texIdx.push(" + Int(textureNumber) + ");v=new Float32Array([";
    std::string s = open;
    int floats = 0, triangles = 0;
    auto close = [&] {
        s += "]);ANAbl.push(" + Int(triangles) + ");";
        s += "b=gl.createBuffer();ANAbuff.push(b);gl.bindBuffer(gl.ARRAY_BUFFER,b);"
             "gl.bufferData(gl.ARRAY_BUFFER,v,gl.STATIC_DRAW);gl.vertexAttribPointer(ANAposLoc,3,gl.FLOAT,false,28,0);"
             "gl.vertexAttribPointer(ANAnormLoc,3,gl.FLOAT,false,28,12);gl.vertexAttribPointer(ANAtexLoc,1,gl.FLOAT,"
             "false,28,24);";
        Write(s);
        s.clear();
    };
    const bool arrays = positions && normals && textureCoordinates;
    for (int t = 0; arrays && t < triangleCount; ++t) {
        if (floats > kMaxBufferFloats) {
            close();
            s = open;
            floats = 0;
            triangles = 0;
        }
        const size_t mark = s.size();
        bool finite = true;
        for (int k = 0; k < 3 && finite; ++k) {
            const float* p = positions + 9 * t + 3 * k;
            const float* n = normals + 9 * t + 3 * k;
            finite = AppendNumbers(s, {p[0], p[1], p[2], n[0], n[1], n[2], textureCoordinates[3 * t + k]}, ",", ",");
        }
        if (!finite) {
            s.resize(mark);  // the triangle is left out
            continue;
        }
        for (int k = 0; k < 3; ++k)
            Widen(positions[9 * t + 3 * k], positions[9 * t + 3 * k + 1], positions[9 * t + 3 * k + 2]);
        floats += 21;
        ++triangles;
        // Long meshes go out in pieces, so that the fragment does not hold the whole buffer.
        if (s.size() > (1u << 16)) {
            Write(s);
            s.clear();
        }
    }
    close();
}

void KAM_WebGLExport::AddDot(const float point[3], const wchar_t* label, int red, int green, int blue) {
    if (!point || !std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) return;
    m_dotLabels.emplace_back(label ? label : L"");
    for (int i = 0; i < 3; ++i) m_dotPoints.push_back(point[i]);
    m_dotColours.insert(m_dotColours.end(), {red, green, blue});
    m_dotVisible.push_back(1);
}

bool KAM_WebGLExport::WriteDots() {
    if (!m_file) return false;
    const size_t dots = m_dotLabels.size();
    if (m_analysisParts) {
        if (std::FILE* f = WinFopen(m_dotFile.c_str(), L"wt")) {
            for (size_t i = 0; i < dots; ++i) {
                std::string record = KAM_PageUtf8(KAM_DotFileLabel(m_dotLabels[i]));
                for (int c = 0; c < 3; ++c) record += "\n" + Int(m_dotColours[3 * i + static_cast<size_t>(c)]);
                record += "\n";
                (void)std::fwrite(record.data(), 1, record.size(), f);
            }
            (void)std::fclose(f);
        }
    }
    Write(m_analysisParts ? "function initDotsAna(dtpts){\n" : "function initDots(dtpts){\n");
    const size_t variants = dots ? m_dotVariantVisible.size() / dots : 0;
    // The partner's dots stand first in the lists; its own script pushes their positions.
    for (size_t i = m_analysisParts ? 0 : std::min(m_partnerDots, dots); i < dots; ++i) {
        std::string s = "dtpts.push(";
        (void)AppendNumbers(s, {m_dotPoints[3 * i], m_dotPoints[3 * i + 1], m_dotPoints[3 * i + 2]}, ",", ");");
        s += "dvis.push(" + Int(m_dotVisible[i]) + ");";
        for (size_t k = 0; k < variants; ++k) s += "dvisVar.push(" + Int(m_dotVariantVisible[i * variants + k]) + ");";
        Write(s);
    }
    Write("};");
    return true;
}

bool KAM_WebGLExport::WriteTextureInit() {
    if (!m_file) return false;
    Write(m_analysisParts ? "function initAnaTextures(textures){ " : "function initTextures(textures,bumpmaps){ ");
    auto one = [&](const char* var, const char* list, const char* id, size_t i) {
        const std::string n = Int(static_cast<long long>(i)), element = Int(static_cast<long long>(i + 1));
        Write(std::string("var ") + var + n + " = gl.createTexture(); " + list + ".push(" + var + n +
              ");gl.bindTexture(gl.TEXTURE_2D, " + var + n +
              ");gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, document.getElementById(\"" + id +
              element +
              "\"));gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);gl.texParameteri(gl.TEXTURE_2D, "
              "gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);gl.generateMipmap(gl.TEXTURE_2D);");
    };
    for (size_t i = 0; i < m_textures.size(); ++i) one("t", "textures", m_analysisParts ? "anatex" : "tex", i);
    for (size_t j = 0; j < m_bumpMaps.size(); ++j) one("b", "bumpmaps", "bump", j);
    Write("}\n");
    return true;
}

void KAM_WebGLExport::WritePageTail() {
    if (!m_file) return;
    WriteTextBlock(kWebGLRuntime);
    Write(std::string("function initTimer(){animate=") + (m_animate ? "1" : "0") +
          ";window.requestAnimFrame(renderAnim, canvas);" +
          (m_variantsMode == kVariantsAutomatic ? "animVariants=1;window.requestAnimVariant(renderVariant, canvas);}"
                                                : "}"));
    Write("</script>\n");
    Write("<body onload=\"initWebGL();\" onresize=\"OnResize();\"  ondblclick=\"OnDBL(event)\">");
    Write(std::string("<img style=\"width:100%;height:100%;position:fixed;left:0;top:0;\" src=\"") + kPixelPng +
          "\"/>");
    Write(std::string("<div style=\"position:fixed;width:100%;height:100%;left:0px;top:0px;background-image:url('") +
          kPixelPng + "');background-size:8px;background-repeat:repeat-x;background-position:center;\">");
    Write("<div id=\"TRL\"></div><div id=\"BX\"></div>");
    if (!m_title.empty()) {
        Write("<div id=\"LTShadow\"><h2>");
        WriteText(KAM_HtmlEscape(m_title));
        Write("</h2><hr noshade style=\"position:absolute;left:0;top:47px;height:1px;width:" +
              Int(static_cast<long long>(m_title.size()) * 20) + "px;color:black;background-color:black;border:0px\">");
    } else {
        Write("<div id=\"LTShadow\"><br>");
    }
    // The link becomes an address only with a scheme that cannot run script; else it is shown as text.
    const bool link = !m_authorLink.empty(), safe = link && KAM_IsSafeLink(m_authorLink);
    if (safe) {
        Write("<span style=\"color:black\">Author:</span> <a href=\"");
        WriteText(KAM_HtmlEscape(m_authorLink));
        Write("\">&nbsp;&raquo;");
        WriteText(KAM_HtmlEscape(m_author.empty() ? m_authorLink : m_author));
        Write("</a></div>");
    } else if (link || !m_author.empty()) {
        Write("<span style=\"color:black\">Author:</span>&nbsp;");
        std::wstring shown = m_author;
        if (link) shown += (shown.empty() ? L"" : L" ") + m_authorLink;
        WriteText(KAM_HtmlEscape(shown));
        Write("</div>");
    } else {
        Write("</div>");
    }
    Write("<div id=\"Container\">");
    const char* usage =
        m_frameStyle == kFullscreen
            ? "<h3>Usage:</h3><ul><li>Double click left mouse button to show this help / click to hide.</li><li>Hold "
              "left "
              "mouse button to rotate.</li><li>Hold left mouse button and SHIFT or CTRL key to pan.</li><li>Use mouse "
              "wheel or middle button to zoom in/out.</li><li>Click to start/reverse turn table.</ul>"
            : "<h3>Usage:</h3><ul><li>Double click left mouse button to enter/leave fullscreen mode.</li><li>Hold left "
              "mouse button to rotate.</li><li>Hold left mouse button and SHIFT or CTRL key to pan.</li><li>Use mouse "
              "wheel or middle button to zoom in/out.</li><li>Click to start/reverse turn table.</ul>";
    Write("<div id=\"HelpText\" onmousedown=\"OnHelp(event)\">");
    if (!m_notes.empty()) {
        Write("<h3>Notes:</h3><pre><font size=\"2\" color=\"#ffffff\" face=\"Arial\">");
        WriteText(KAM_HtmlEscape(WithNewlines(m_notes)));
        Write("</pre></font>");
    }
    Write("<h4>Created using ");
    WriteText(KAM_HtmlEscape(m_creatorName));
    Write(".</h4>");
    if (!m_displayName.empty()) {
        Write("<h4>Display using ");
        WriteText(KAM_HtmlEscape(m_displayName));
        Write(".</h4>");
    }
    Write(std::string(" ") + usage + "</div>\n");
    if (!m_preview.empty()) {
        Write("<div id=\"GLPreview\" style=\"background-image:url('data:image/jpeg;base64,");
        WriteRaw(m_preview.c_str());
        Write("');\"  width=100% height=100%></div>\n");
    }
    Write("<div id=\"ErrorText\"><h2>Please wait WebGL content is loading ...</h2></div>\n");
    Write(
        "<noscript><div id=\"ErrorText\"><h2>Please enable JavaScript to view this page correctly "
        "!</h2></div></noscript>\n");
    if (m_frameStyle != kFullscreen) {
        const std::string p = kPixelPng;
        Write("<div id=\"Icon\"><img id=\"edge\" width=\"32\" height=\"32\" title=\"Click to turn the page.\" src=\"" +
              p + "\" onmousedown=\"OnHelp(event)\"></div>\n");
        Write("<div id=\"Edge\"><img id=\"edge1\" width=\"32\" height=\"32\" title=\"Click to turn the page.\" src=\"" +
              p + "\" onmousedown=\"OnHelp(event)\"></div>\n");
        // As large as the other two: the fold is the one way to the notes and help in a framed page.
        Write(
            "<div id=\"Fold\"><img id=\"fold\" width=\"32\" height=\"32\" title=\"Click to see notes and help.\" "
            "src=\"" +
            p + "\" onmousedown=\"OnHelp(event)\"></div>\n");
    }
    Write("<div id=\"GLCanvas\"><canvas id=\"WebGLCanvas\"></canvas></div>\n");
    const size_t dots = m_dotLabels.size();
    const size_t first = std::min(static_cast<size_t>(std::max(m_firstDotGroup, 0)), dots);
    for (size_t n = 0; n < dots; ++n) {
        const size_t i = (first + n) % dots;
        const int r = m_dotColours[3 * i], g = m_dotColours[3 * i + 1], b = m_dotColours[3 * i + 2];
        Write("<div id=\"dot" + Int(static_cast<long long>(n + 1)) + "\" style=\"position:absolute;background-color:" +
              KAM_PageUtf8(ColorToHex(r, g, b)) + (r + g + b >= 255 ? ";color:#000" : ";color:#fff") +
              ";z-index: 3;display:none;border-radius: 10px;-moz-border-radius: 10px;-webkit-border-radius: "
              "10px;\">&nbsp;");
        WriteText(KAM_HtmlEscape(m_dotLabels[i]));
        Write("&nbsp;</div>\n");
    }
    if (!m_variantImages.empty() && m_variantsMode != kVariantsNone) {
        Write(m_variantsMode == kVariantsAutomatic ? "<div id=\"Variants\" style=\"display: none;\">"
                                                   : "<div id=\"Variants\">");
        for (size_t k = 0; k < m_variantImages.size(); ++k) {
            Write("<div id=\"Variant\" onmousedown=\"switchVariant" + Int(static_cast<long long>(k)) +
                  "()\" title=\"Activate ");
            WriteText(KAM_HtmlEscape(k < m_variantNames.size() ? m_variantNames[k] : std::wstring()));
            Write("\"><img width=\"100%\" src=\"data:image/jpeg;base64,");
            WriteRaw(m_variantImages[k].c_str());
            Write("\"/></div>");
        }
        Write("</div>\n");
    }
    Write("</div>\n");
    if (m_credit) {
        Write(std::string("<div id=\"STShadow\">Exported with KAM_Rhino_WebGL from the modelling host, <a href=\"") +
              kCreditAddress + "\">" + kCreditAddress + "</a></div>");
        Write(std::string("<div id=\"Logo\"><a href=\"") + kCreditAddress + "\"><img src=\"" + kPixelPng +
              "\"/></a></div>");
    }
    Write("</body></html>\n");
}

std::wstring KAM_WebGLExport::ColorToHex(int red, int green, int blue) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring s = L"#";
    for (int c : {red, green, blue}) {
        s += digits[(c >> 4) & 0xF];
        s += digits[c & 0xF];
    }
    return s;
}

int KAM_WebGLExport::GetMaxTextureSize() const {
    switch (m_textureQuality) {
        case 1: return 128;
        case 2: return 512;
        case 3: return 1024;
        default: return 4096;
    }
}

bool KAM_WebGLExport::ReadFileAsBase64(const wchar_t* fileName, std::string& target) {
    std::FILE* f = fileName ? WinFopen(fileName, L"rb") : nullptr;
    if (!f) return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    (void)std::fclose(f);
    // Base64Encode takes an int count.
    if (bytes.size() > (1u << 30)) return false;
    const int length = static_cast<int>(bytes.size());
    std::string text(static_cast<size_t>((length + 2) / 3 * 4 + 4), '\0');
    if (!Base64Encode(bytes.data(), length, text.data(), static_cast<int>(text.size()))) return false;
    text.resize(std::char_traits<char>::length(text.c_str()));
    target = std::move(text);
    return true;
}

bool KAM_WebGLExport::AddTextureFile(const wchar_t* fileName, bool jpeg, bool environment, bool background, bool bump) {
    Image image;
    image.jpeg = jpeg;
    if (!ReadFileAsBase64(fileName, image.data)) return false;
    if (environment)
        m_environmentTextures.push_back(std::move(image));
    else if (background)
        m_background = std::move(image);
    else if (bump)
        m_bumpMaps.push_back(std::move(image));
    else
        m_textures.push_back(std::move(image));
    return true;
}

// The base has no image store: the host subclass does the image work.
bool KAM_WebGLExport::ExportTexture(const wchar_t*, bool, bool, bool, double) { return false; }
void KAM_WebGLExport::ExportCubeMap(int, int, double, double, int) {}
void KAM_WebGLExport::ExportLightLines(bool, bool, const unsigned char*, int, const double*, const double*,
                                       const double*, double, bool) {}

void KAM_WebGLExport::EmbedImage(const wchar_t* fileName, bool lightLines, int) {
    Image image;
    if (!ReadFileAsBase64(fileName, image.data)) return;
    if (lightLines) {
        image.jpeg = true;
        m_lightLineImage = std::move(image);
    } else {
        m_embeddedImages.push_back(std::move(image));
    }
}

bool KAM_WebGLExport::HasMaterialTexture(int) { return true; }
bool KAM_WebGLExport::HasMaterialBumpMap(int) { return true; }

bool KAM_WebGLExport::IsNormalMap(const unsigned char* pixels, int bytesPerPixel, int width, int height) {
    if (!pixels || width <= 0 || height <= 0 || bytesPerPixel < 3) return false;
    const long long count = static_cast<long long>(width) * height;
    long long grey = 0, lowBlue = 0;
    for (long long i = 0; i < count; ++i) {
        const unsigned char* p = pixels + i * bytesPerPixel;
        if (p[0] == p[1] && p[1] == p[2]) ++grey;
        if (p[2] < 127) ++lowBlue;
    }
    return grey < count / 100 && lowBlue < count / 100;
}

void KAM_WebGLExport::BumpToNormalMap(const unsigned char* pixels, int x, int y, int width, int height,
                                      unsigned char rgb[3]) {
    auto brightness = [&](int px, int py) {
        const unsigned char* p =
            pixels + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 3;
        return (p[0] + p[1] + p[2]) / 765.0;
    };
    const double b = brightness(x, y);
    const double row = brightness(x + 1 < width ? x + 1 : 0, y);
    const double column = brightness(x, y > 0 ? y - 1 : height - 1);
    double n[3] = {b - column, b - row, 1.0};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>((n[i] / length + 1.0) * 0.5 * 255.0);
}

void KAM_WebGLExport::ResampleImage(int bytesPerPixel, int sourceWidth, int sourceHeight, const unsigned char* source,
                                    int targetWidth, int targetHeight, unsigned char* target) {
    if (!source || !target || sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return;
    const double sx = static_cast<double>(sourceWidth) / targetWidth,
                 sy = static_cast<double>(sourceHeight) / targetHeight;
    // The source columns (rows) a target column (row) covers, with the covered fraction of each.
    struct Cover {
        int index;
        double weight;
    };
    auto covers = [](int count, double scale, int limit) {
        std::vector<std::vector<Cover>> out(static_cast<size_t>(count));
        for (int t = 0; t < count; ++t) {
            const double from = t * scale, to = (t + 1) * scale;
            for (int s = static_cast<int>(std::floor(from)); s < to && s < limit; ++s) {
                const double w = std::min<double>(to, s + 1) - std::max<double>(from, s);
                if (w > 0.0) out[static_cast<size_t>(t)].push_back({s, w});
            }
        }
        return out;
    };
    const auto columns = covers(targetWidth, sx, sourceWidth), rows = covers(targetHeight, sy, sourceHeight);
    const double area = sx * sy;
    std::vector<double> sum(static_cast<size_t>(bytesPerPixel));
    for (int ty = 0; ty < targetHeight; ++ty)
        for (int tx = 0; tx < targetWidth; ++tx) {
            std::fill(sum.begin(), sum.end(), 0.0);
            for (const Cover& r : rows[static_cast<size_t>(ty)])
                for (const Cover& c : columns[static_cast<size_t>(tx)]) {
                    const unsigned char* p = source + (static_cast<size_t>(r.index) * static_cast<size_t>(sourceWidth) +
                                                       static_cast<size_t>(c.index)) *
                                                          static_cast<size_t>(bytesPerPixel);
                    for (int k = 0; k < bytesPerPixel; ++k) sum[static_cast<size_t>(k)] += p[k] * r.weight * c.weight;
                }
            unsigned char* q =
                target + (static_cast<size_t>(ty) * static_cast<size_t>(targetWidth) + static_cast<size_t>(tx)) *
                             static_cast<size_t>(bytesPerPixel);
            for (int k = 0; k < bytesPerPixel; ++k)
                q[k] = static_cast<unsigned char>(std::clamp(sum[static_cast<size_t>(k)] / area, 0.0, 255.0));
        }
}
