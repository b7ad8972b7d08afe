// The host side of the page writer: temporary files, snapshot, textures, cube maps and light lines.
#include "display/webgl/rhino_webgl_export.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "display/webgl/image_loader.h"
#include "display/webgl/page_text.h"
#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_material.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_curve_polyline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_print_info.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_stdio.h"

namespace {

constexpr DWORD kTempPathLength = 260;

// Writes one element text to the end of the textures file; false when it does not open.
bool AppendToFile(const std::wstring& path, const std::string& text) {
    std::FILE* f = WinFopen(path.c_str(), L"at");
    if (!f) return false;
    (void)std::fwrite(text.data(), 1, text.size(), f);
    (void)std::fclose(f);
    return true;
}

}  // namespace

std::wstring GetTempFolder() {
    wchar_t buffer[kTempPathLength];
    const DWORD n = GetTempPathW(kTempPathLength, buffer);
    if (n == 0 || n > kTempPathLength) return std::wstring();
    return std::wstring(buffer, n);
}

void KAM_FloatToRgbe(float red, float green, float blue, unsigned char rgbe[4]) {
    const float m = std::max({red, green, blue});
    if (!(m >= 1e-32f)) {  // NaN too
        rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
        return;
    }
    int e = 0;
    const float mantissa = std::frexp(m, &e);
    const float factor = mantissa * 256.0f / m;
    const float channels[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) rgbe[i] = static_cast<unsigned char>(std::clamp(channels[i] * factor, 0.0f, 255.0f));
    rgbe[3] = static_cast<unsigned char>(std::clamp(e + 128, 0, 255));
}

bool ResampleRampImage(const CRhinoDib& source, CRhinoDib& target, int width) {
    const int w = source.Width(), h = source.Height();
    if (w < 1 || h < 1 || width < 1) return false;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
            (void)source.GetPixel(x, y, p[0], p[1], p[2]);
        }
    std::vector<unsigned char> scaled(static_cast<size_t>(width) * 2 * 3);
    KAM_WebGLExport::ResampleImage(3, w, h, pixels.data(), width, 2, scaled.data());
    if (!target.CreateDib(width, 2, 24)) return false;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p =
                &scaled[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            (void)target.SetPixel(x, y, p[0], p[1], p[2]);
        }
    return true;
}

KAM_Rhino_WebGLExport::KAM_Rhino_WebGLExport(CRhinoDoc* document, const KAM_WebGLExportOptions* options)
    : m_document(document), m_options(options) {
    m_tempFolder = GetTempFolder();
    if (!m_tempFolder.empty()) {
        m_partsFile = m_tempFolder + L"AnaWebGL";
        m_dotFile = m_tempFolder + L"AnaWebGLDIV";
        m_texturesFile = m_tempFolder + L"AnaWebGLTextures";
    }
    SnapshotActiveView();
    m_builtInCube = BuiltInCube(m_tempFolder);
}

KAM_Rhino_WebGLExport::KAM_Rhino_WebGLExport(CRhinoDoc* document, const CDisplayPipelineAttributes& attributes)
    : KAM_Rhino_WebGLExport(document, nullptr) {
    m_attributes = attributes;
    m_attributes.m_pMaterial = nullptr;  // the copy must not point into the view's pass
}

bool MaterialsEqual(const ON_Material& a, const ON_Material& b) {
    if (!(a.m_diffuse == b.m_diffuse && a.m_specular == b.m_specular && a.m_shine == b.m_shine &&
          a.m_reflectivity == b.m_reflectivity && a.m_transparency == b.m_transparency &&
          a.m_index_of_refraction == b.m_index_of_refraction && a.m_emission == b.m_emission &&
          a.m_reflection == b.m_reflection && a.m_textures.Count() == b.m_textures.Count() &&
          a.m_material_name == b.m_material_name && a.m_ambient == b.m_ambient))
        return false;
    for (int i = 0; i < a.m_textures.Count(); ++i) {
        const ON_Texture &s = a.m_textures[i], &t = b.m_textures[i];
        if (!(s.m_filename == t.m_filename && s.m_bOn == t.m_bOn && s.m_mode == t.m_mode && s.m_type == t.m_type &&
              s.m_blend_constant_A == t.m_blend_constant_A && s.m_blend_A0 == t.m_blend_A0))
            return false;
    }
    return true;
}

void KAM_Rhino_WebGLExport::CollectMaterials() {
    m_materialMap.Empty();
    m_materialIndices.Empty();
    m_textureIndices.Empty();
    m_bumpIndices.Empty();
    if (!m_document) return;
    const CRhinoMaterialTable& table = m_document->m_material_table;
    for (int i = 0; i < table.MaterialCount(); ++i) {
        int found = -1;
        for (int j = 0; j < m_materialIndices.Count() && found < 0; ++j)
            if (MaterialsEqual(table[m_materialIndices[j]], table[i])) found = j;
        if (found < 0) {
            found = m_materialIndices.Count();
            m_materialIndices.Append(i);
        }
        m_materialMap.Append(found);
    }
    int textures = 0, bumps = 0;
    for (int u = 0; u < m_materialIndices.Count(); ++u) {
        const ON_Material& m = table[m_materialIndices[u]];
        auto exported = [&](ON_Texture::TYPE type, int& counter) {
            const int t = m.FindTexture(nullptr, type, -1);
            if (t < 0 || !m.m_textures[t].m_bOn) return -1;
            const bool bump = type == ON_Texture::TYPE::bump_texture;
            const size_t before = bump ? m_bumpMaps.size() : m_textures.size();
            if (!ExportTexture(m.m_textures[t].m_filename, false, false, bump,
                               bump ? 1.0 : m.m_textures[t].m_blend_constant_A))
                return -1;
            // The index is the image's place in its list.
            const size_t after = bump ? m_bumpMaps.size() : m_textures.size();
            if (after != before + 1) return -1;
            return counter++;
        };
        m_textureIndices.Append(exported(ON_Texture::TYPE::bitmap_texture, textures));
        m_bumpIndices.Append(exported(ON_Texture::TYPE::bump_texture, bumps));
    }
}

bool KAM_Rhino_WebGLExport::HasExportedTexture(int u) const {
    return u >= 0 && u < m_textureIndices.Count() && m_textureIndices[u] >= 0;
}
bool KAM_Rhino_WebGLExport::HasExportedBump(int u) const {
    return u >= 0 && u < m_bumpIndices.Count() && m_bumpIndices[u] >= 0;
}

int KAM_Rhino_WebGLExport::PageMaterialIndex(int documentMaterial) const {
    if (documentMaterial >= 0 && documentMaterial < m_materialMap.Count()) return m_materialMap[documentMaterial];
    return m_materialIndices.Count();
}

void KAM_Rhino_WebGLExport::WriteModeMaterial() {
    const ON_Material& m = m_attributes.m_ModeMaterial;
    (void)WriteMaterial(m.m_diffuse.operator uint32_t(), m.m_specular.operator uint32_t(), 0u, 0.0f, 0.0f,
                        static_cast<float>(m.m_shine / ON_Material::MaxShine() * 128.0), 1.0f, 0, -1, -1, 0.0f, true);
}

void KAM_Rhino_WebGLExport::WriteMaterials() {
    for (int u = 0; u < m_materialIndices.Count(); ++u) {
        if (!m_attributes.m_bUseObjectMaterial || !m_document) {
            WriteModeMaterial();
            continue;
        }
        const ON_Material& m = m_document->m_material_table[m_materialIndices[u]];
        int bump = -1, texture = -1, mode = 0;
        float intensity = 0.0f;
        bool reflects = false;
        if (HasExportedBump(u)) {
            const ON_Texture& t = m.m_textures[m.FindTexture(nullptr, ON_Texture::TYPE::bump_texture, -1)];
            bump = m_bumpIndices[u];
            intensity = static_cast<float>(t.m_blend_constant_A);
            reflects = t.m_blend_A0 == 1.0;
        }
        if (HasExportedTexture(u)) {
            const ON_Texture& t = m.m_textures[m.FindTexture(nullptr, ON_Texture::TYPE::bitmap_texture, -1)];
            texture = m_textureIndices[u];
            mode = static_cast<int>(t.m_mode);
        }
        (void)WriteMaterial(m.m_diffuse.operator uint32_t(), m.m_specular.operator uint32_t(),
                            m.m_reflection.operator uint32_t(), static_cast<float>(m.m_transparency),
                            static_cast<float>(m.m_reflectivity),
                            static_cast<float>(m.m_shine / ON_Material::MaxShine() * 128.0),
                            static_cast<float>(m.m_index_of_refraction), mode, texture, bump, intensity, reflects);
    }
    WriteModeMaterial();
}

template <class Visit>
void KAM_Rhino_WebGLExport::ForEachShownObject(Visit&& visit) const {
    if (!m_document) return;
    CRhinoObjectIterator it(*m_document, CRhinoObjectIterator::undeleted_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (const CRhinoObject* o = it.First(); o; o = it.Next()) {
        if (!o->IsVisible()) continue;
        if (const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(o)) {
            for (int i = 0; i < instance->SubObjectCount(); ++i)
                if (const CRhinoObject* part = instance->SubObject(i); part && part->IsVisible()) visit(*part);
        } else {
            visit(*o);
        }
    }
}

void KAM_Rhino_WebGLExport::WriteDocumentCurves() {
    if (m_file)
        Write(m_analysisParts ? "function initCurvesAna(gl,CposLoc,cols,lbuff,lbl){ var v,b;\n"
                              : "function initCurves(gl,CposLoc,cols,lbuff,lbl){ var v,b;\n");
    const bool isocurves = m_attributes.m_bShowIsocurves && m_attributes.m_IsocurveThickness >= 1;
    if (m_attributes.m_bShowCurves || m_attributes.m_bShowSurfaceEdges || isocurves) {
        ForEachShownObject([&](const CRhinoObject& o) {
            const unsigned int type = static_cast<unsigned int>(o.ObjectType());
            if (type == ON::mesh_object) return;
            if (type == ON::curve_object && !m_attributes.m_bShowCurves) return;
            const bool surface = type == ON::surface_object || type == ON::brep_object || type == ON::extrusion_object;
            if (surface && !m_attributes.m_bShowSurfaceEdges && !isocurves) return;
            ON_SimpleArray<ON_Curve*> curves;
            if (o.GetWireframeCurves(curves, surface && isocurves) <= 0) return;
            const ON_Color colour = o.ObjectDrawColor(false);
            for (int i = 0; i < curves.Count(); ++i) {
                ON_PolylineCurve polyline;
                if (RhinoConvertCurveToPolyline(*curves[i], 0, 0, 0.0125, 0.01, 0.0, 0.0, 0.0, 0, polyline, true,
                                                nullptr) > 0 &&
                    polyline.m_pline.Count() > 0)
                    (void)WriteCurve(polyline.m_pline.Count(), &polyline.m_pline[0].x, colour.Red() / 255.0f,
                                     colour.Green() / 255.0f, colour.Blue() / 255.0f);
                delete curves[i];
            }
        });
    }
    if (m_file) Write("}\n");
}

void KAM_Rhino_WebGLExport::WriteDocumentDots(bool withDots) {
    if (withDots) {
        ForEachShownObject([&](const CRhinoObject& o) {
            const ON_TextDot* dot = ON_TextDot::Cast(o.Geometry());
            if (!dot) return;
            const float p[3] = {static_cast<float>(dot->m_point.x), static_cast<float>(dot->m_point.y),
                                static_cast<float>(dot->m_point.z)};
            const ON_Color c = o.ObjectDrawColor(false);
            AddDot(p, dot->m_text, c.Red(), c.Green(), c.Blue());
        });
    }
    (void)WriteDots();
}

const std::vector<KAM_WebGLExport::Image>& KAM_Rhino_WebGLExport::BuiltInCube(const std::wstring& folder) {
    // Six 64 x 64 JPEG faces, +X, -X, +Y, -Y, +Z, -Z: a light sky above, a darker ground below and
    // the horizon between; made once, through a file of the private folder (none without one).
    static std::vector<Image> faces;
    if (!faces.empty() || folder.empty()) return faces;
    std::vector<Image> made;
    const std::wstring file = folder + L"_cube.jpg";
    for (int face = 0; face < 6; ++face) {
        CRhinoDib dib;
        if (!dib.CreateDib(64, 64, 24)) return faces;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double up = face == 2 ? 1.0 : face == 3 ? 0.0 : 1.0 - y / 63.0;
                const int v = static_cast<int>(120 + 120 * up);
                (void)dib.SetPixel(x, y, static_cast<unsigned char>(v - 20), static_cast<unsigned char>(v - 10),
                                   static_cast<unsigned char>(std::min(255, v + 10)));
            }
        Image image;
        if (!dib.WriteToFile(file.c_str()) || !ReadFileAsBase64(file.c_str(), image.data)) {
            (void)DeleteFileW(file.c_str());
            return faces;
        }
        made.push_back(image);
    }
    (void)DeleteFileW(file.c_str());
    faces = std::move(made);
    return faces;
}

void KAM_Rhino_WebGLExport::SnapshotActiveView() {
    CRhinoView* view = RhinoApp().ActiveView();
    if (!view || m_tempFolder.empty()) return;
    CRhinoPrintInfo print;
    print.SetLayoutRectangles(0, 0, 800, 600);
    print.SetResolution(72, 72);
    print.SetViewport(view->ActiveViewport());
    CRhinoDib dib;
    if (!print.DrawToSingleDib(dib, false, true)) return;
    const std::wstring file = m_tempFolder + L"_back.jpg";
    if (dib.WriteToFile(file.c_str())) (void)ReadFileAsBase64(file.c_str(), m_preview);
    (void)DeleteFileW(file.c_str());
}

bool KAM_Rhino_WebGLExport::ExportTexture(const wchar_t* fileName, bool environment, bool background, bool bump,
                                          double opacity) {
    if (!fileName || m_tempFolder.empty()) return false;
    const std::wstring name(fileName);
    const int channels =
        !background && !bump && (name.find(L".png") != std::wstring::npos || name.find(L".PNG") != std::wstring::npos)
            ? 4
            : 3;
    KAM_ImageLoader loader;
    int w = 0, h = 0;
    std::unique_ptr<unsigned char[]> pixels(channels == 4 ? loader.LoadRGBA(fileName, w, h)
                                                          : loader.LoadRGB(fileName, w, h));
    if (!pixels || w <= 0 || h <= 0) return false;
    const int maxSize = GetMaxTextureSize();
    const int tw = std::min(KAM_FloorPowerOfTwo(w), maxSize), th = std::min(KAM_FloorPowerOfTwo(h), maxSize);
    if (tw != w || th != h) {
        std::unique_ptr<unsigned char[]> scaled(
            new unsigned char[static_cast<size_t>(tw) * static_cast<size_t>(th) * static_cast<size_t>(channels)]);
        ResampleImage(channels, w, h, pixels.get(), tw, th, scaled.get());
        pixels = std::move(scaled);
    }
    const size_t bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * static_cast<size_t>(channels);
    if (opacity != 1.0) {
        const int white = static_cast<int>((1.0 - opacity) * 255.0);
        for (size_t i = 0; i < bytes; ++i)
            pixels[i] = static_cast<unsigned char>(std::clamp(white + static_cast<int>(pixels[i] * opacity), 0, 255));
    }
    CRhinoDib dib;
    if (!dib.CreateDib(tw, th, channels == 4 ? 32 : 24)) return false;
    const bool normalMap = channels == 3 && bump && !IsNormalMap(pixels.get(), 3, tw, th);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const unsigned char* p =
                &pixels[(static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)) *
                        static_cast<size_t>(channels)];
            unsigned char rgb[3] = {p[0], p[1], p[2]};
            if (normalMap) BumpToNormalMap(pixels.get(), x, y, tw, th, rgb);
            // The buffer's top row is the image's top row, which the host image counts from the bottom.
            (void)dib.SetPixel(x, th - 1 - y, rgb[0], rgb[1], rgb[2], channels == 4 ? p[3] : 255);
        }
    const std::wstring file = m_tempFolder + (channels == 4 ? L"_tex.png" : L"_tex.jpg");
    const bool stored =
        dib.WriteToFile(file.c_str()) && AddTextureFile(file.c_str(), channels == 3, environment, background, bump);
    (void)DeleteFileW(file.c_str());
    return stored;
}

void KAM_Rhino_WebGLExport::ExportCubeMap(int kind, int faceSize, double exposure, double saturation, int firstIndex) {
    if (m_tempFolder.empty() || faceSize < 1 || wglGetCurrentContext() == nullptr) return;
    const int f = std::min(faceSize, GetMaxTextureSize());
    int level = 0;
    for (int s = faceSize; s > f; s /= 2) ++level;
    std::vector<float> buffer;
    try {
        buffer.resize(static_cast<size_t>(f) * static_cast<size_t>(f) * 3);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::vector<Image>& list = kind == 2 ? m_diffuseCubeFaces : kind == 3 ? m_specularCubeFaces : m_cubeFaces;
    const std::wstring file = m_tempFolder + (kind == 0 ? L"_cube.png" : L"_cube.jpg");
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int k = 0; k < 6; ++k) {
        glGetTexImage(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + k), level, GL_RGB, GL_FLOAT, buffer.data());
        CRhinoDib dib;
        if (!dib.CreateDib(f, f, kind == 0 ? 32 : 24)) continue;
        for (int y = 0; y < f; ++y)
            for (int x = 0; x < f; ++x) {
                const float* p =
                    &buffer[(static_cast<size_t>(y) * static_cast<size_t>(f) + static_cast<size_t>(x)) * 3];
                float c[3] = {static_cast<float>(p[0] * exposure), static_cast<float>(p[1] * exposure),
                              static_cast<float>(p[2] * exposure)};
                if (kind == 0) {
                    unsigned char rgbe[4];
                    KAM_FloatToRgbe(c[0], c[1], c[2], rgbe);
                    (void)dib.SetPixel(x, y, rgbe[0], rgbe[1], rgbe[2], rgbe[3]);
                    continue;
                }
                if (kind != 1 && saturation != 1.0) {
                    const float g =
                        static_cast<float>((0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) * (1.0 - saturation));
                    for (float& v : c) v = static_cast<float>(v * saturation + g);
                }
                unsigned char b[3];
                for (int i = 0; i < 3; ++i)
                    b[i] =
                        static_cast<unsigned char>(std::clamp(std::isfinite(c[i]) ? c[i] : 0.0f, 0.0f, 1.0f) * 255.0f);
                (void)dib.SetPixel(x, y, b[0], b[1], b[2]);
            }
        Image image;
        image.jpeg = kind != 0;
        if (!dib.WriteToFile(file.c_str()) || !ReadFileAsBase64(file.c_str(), image.data)) continue;
        const size_t at = static_cast<size_t>(std::max(firstIndex, 0) + k);
        if (list.size() <= at) list.resize(at + 1);
        list[at] = std::move(image);
    }
    if (kind != 2 && kind != 3) {
        m_cubeFacesPng = kind == 0;
        m_builtInEnvironment = false;
    }
    (void)DeleteFileW(file.c_str());
}

void KAM_Rhino_WebGLExport::ExportLightLines(bool active, bool reflectionMode, const unsigned char* rampColours,
                                             int rampSize, const double direction[3], const double xAxis[3],
                                             const double yAxis[3], double scale, bool transparent) {
    if (active && rampColours && rampSize > 0 && !m_tempFolder.empty()) {
        CRhinoDib dib;
        if (dib.CreateDib(rampSize, 1, 24)) {
            for (int i = 0; i < rampSize; ++i)
                (void)dib.SetPixel(i, 0, rampColours[3 * i], rampColours[3 * i + 1], rampColours[3 * i + 2]);
            const std::wstring file = m_tempFolder + L"lightlines.jpg";
            if (dib.WriteToFile(file.c_str())) EmbedImage(file.c_str(), true, 0);
            (void)DeleteFileW(file.c_str());
        }
    }
    if (!m_file) return;
    // Written directly and not counted. Values that are not finite leave the runtime's defaults.
    std::string s = "function initLightLines(){LLScal=";
    bool ok = KAM_AppendPageNumber(s, scale, true);
    auto vector = [&](const char* head, const double* v) {
        s += head;
        for (int i = 0; i < 3; ++i) {
            ok = ok && v && KAM_AppendPageNumber(s, v[i], true);
            s += i < 2 ? ", " : ");";
        }
    };
    vector("; LLVec = new KAMVector(", direction);
    s += std::string(" LLTrans=") + (transparent ? "1" : "0") + ";";
    vector(" LLdx = new KAMVector(", xAxis);
    vector(" LLdy = new KAMVector(", yAxis);
    s += std::string(" LLMode=") + (reflectionMode ? "1" : "0") + ";}\n";
    if (!ok) s = "function initLightLines(){}\n";
    (void)std::fwrite(s.data(), 1, s.size(), m_file);
}

void KAM_Rhino_WebGLExport::EmbedImage(const wchar_t* fileName, bool lightLines, int textureNumber) {
    std::string data;
    (void)ReadFileAsBase64(fileName, data);  // an unreadable image gives an empty element
    if (m_texturesFile.empty()) return;
    std::string element = lightLines ? "<img id=\"lltex\" style=\"display: none;\" src=\"data:image/jpeg;base64,"
                                     : "<img id=\"anatex" + std::to_string(textureNumber) +
                                           "\" style=\"display: none;\" src=\"data:image/jpeg;base64,";
    element += data + "\"></img>\n";
    if (!AppendToFile(m_texturesFile, element)) return;
    if (!lightLines) m_textures.push_back(Image());
}

bool KAM_Rhino_WebGLExport::HasMaterialImage(int i, bool bump) const {
    if (i < 0 || i >= m_materialIndices.Count() || !m_document) return false;
    if (!m_options || !m_options->m_textures) return false;
    const ON_Material& material = m_document->m_material_table[m_materialIndices[i]];
    const int t =
        material.FindTexture(nullptr, bump ? ON_Texture::TYPE::bump_texture : ON_Texture::TYPE::bitmap_texture, -1);
    if (t < 0 || !material.m_textures[t].m_bOn) return false;
    const ON_SimpleArray<int>& indices = bump ? m_bumpIndices : m_textureIndices;
    return i < indices.Count() && indices[i] >= 0;
}

bool KAM_Rhino_WebGLExport::HasMaterialTexture(int materialIndex) { return HasMaterialImage(materialIndex, false); }
bool KAM_Rhino_WebGLExport::HasMaterialBumpMap(int materialIndex) { return HasMaterialImage(materialIndex, true); }
