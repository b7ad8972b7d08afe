// The page-parts run of the hidden command.
#include "display/webgl/write_webgl_command.h"

#include <cstdio>
#include <memory>

#include "display/displayables/light_line_state.h"
#include "display/host/rhino_display_container.h"
#include "display/host/shaded_analysis_display.h"
#include "display/webgl/rhino_webgl_export.h"
#include "display/webgl/webgl_display_context.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/rhino/rhino_get.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_stdio.h"

namespace {

// The ramp's width as a power of two by its two highest bits: 3 gives 4, 5 gives 4, 6 gives 8.
int RampWidth(int n) {
    int k = 0;
    while ((n >> (k + 1)) > 0) ++k;
    int w = 1 << k;
    if (k > 0 && (n >> (k - 1)) & 1) w *= 2;
    return w;
}

// Writes one shaded display's ramp image and mesh; false when it had nothing to give.
bool WriteShadedDisplay(KAM_Rhino_WebGLExport& writer, KAM_ShadedAnalysisDisplay& display, int& textureNumber) {
    int n = 0, t = 0;
    const unsigned char* ramp = display.GetColorRamp(n);
    float *p = nullptr, *nv = nullptr, *tc = nullptr;
    display.GetMeshBuffers(t, p, nv, tc);
    const std::unique_ptr<float[]> positions(p), normals(nv), coordinates(tc);
    if (n < 1 || !ramp || !positions) return false;
    CRhinoDib image;
    if (!image.CreateDib(n, 1, 24)) return false;
    for (int i = 0; i < n; ++i) (void)image.SetPixel(i, 0, ramp[3 * i], ramp[3 * i + 1], ramp[3 * i + 2]);
    const int w = RampWidth(n);
    CRhinoDib resampled;
    const CRhinoDib* saved = &image;
    if (w != n && ResampleRampImage(image, resampled, w)) saved = &resampled;
    const std::wstring file = writer.m_tempFolder + L"shadedana.jpg";
    (void)saved->WriteToFile(file.c_str());
    ++textureNumber;
    writer.EmbedImage(file.c_str(), false, textureNumber);
    (void)DeleteFileW(file.c_str());
    if (writer.IsOpen()) writer.WriteAnalysisMesh(textureNumber, t, positions.get(), normals.get(), coordinates.get());
    return true;
}

}  // namespace

ON_UUID CCommandKAMWriteWebGLPlyra::CommandUUID() const {
    ON_UUID id;
    (void)ON_UuidFromString("5b0c9a53-61e4-4b9f-8c1d-2f7e3a0d4c61", id);
    return id;
}

CRhinoCommand::result CCommandKAMWriteWebGLPlyra::WriteWebGLAnalysisPage(const CRhinoCommandContext& context) {
    CRhinoGetInteger get;
    get.SetCommandPrompt(L"Protocol");
    (void)get.GetNumber();  // the number is taken whatever the getter answers
    const int protocol = get.Number();
    if (protocol >= 1 && protocol <= kWebGLPartsProtocol) return success;
    if (protocol > kWebGLPartsProtocol) return failure;
    return KAM_WriteWebGLAnalysisParts(context.Document()) ? success : failure;
}

bool KAM_WriteWebGLAnalysisParts(CRhinoDoc* document) {
    KAM_Rhino_WebGLExport writer(document);
    if (writer.m_tempFolder.empty()) return false;
    // The textures file starts empty: what an aborted export left would duplicate the image ids.
    std::FILE* textures = WinFopen(writer.m_texturesFile.c_str(), L"wt");
    if (!textures) return false;
    (void)std::fclose(textures);
    if (!writer.OpenPage(writer.GetPartsFileName().c_str())) {
        (void)DeleteFileW(writer.m_texturesFile.c_str());
        return false;  // a page without its analyses must not pass for one
    }
    const KAM_LightLineState& lines = KAM_LightLineState::Get();
    writer.ExportLightLines(lines.m_active, lines.m_reflection == 1, lines.m_texture, KAM_LightLineState::kTexelCount,
                            lines.m_lightDirection, lines.m_firstAxis, lines.m_secondAxis, lines.m_scale,
                            lines.m_additive);
    writer.Write("function initMeshAna(gl,ANAposLoc,ANAnormLoc,ANAtexLoc,ANAbuff,ANAbl,texIdx){ var v,b;\n");
    int textureNumber = 0;
    for (KAM_ShadedAnalysisDisplay* d = KAM_ShadedAnalysisDisplay::First(); d; d = d->Next())
        (void)WriteShadedDisplay(writer, *d, textureNumber);
    writer.Write("}\n");
    (void)writer.WriteTextureInit();
    writer.Write("function initCurvesAna(gl,CposLoc,cols,lbuff,lbl){ var v,b;\n");
    WebGLDisplayContext context(writer);
    for (KAM_RhinoDisplayContainer* c = KAM_RhinoDisplayContainer::First(); c; c = c->Next())
        if (c->IsEnabled()) c->Draw(context);
    writer.Write("}\n");
    (void)writer.WriteDots();
    return true;
}
