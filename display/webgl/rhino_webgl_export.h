// KAM_Rhino_WebGLExport: the page writer with the host's image work (textures, cube maps, light
// lines, embedded images, the view snapshot) and the temporary files of the page-parts protocol.
#pragma once

#include <string>
#include <vector>

#include "display/webgl/webgl_export.h"
#include "platform/opennurbs/on_array.h"
#include "platform/rhino/rhino_display_conduit.h"

class CRhinoDib;
class CRhinoDoc;
class CRhinoObject;
class ON_Material;

// Whether two host materials are equal in every property a page record or texture shows: colours,
// shine, reflectivity, transparency, index of refraction, name and the textures position by position
// (file name, on flag, mode, type, blend constant and first coefficient). Numbers compare with ==.
bool MaterialsEqual(const ON_Material& a, const ON_Material& b);

// What the export plug-in's options tell the writer; the page-parts command has none.
struct KAM_WebGLExportOptions {
    bool m_textures = true;
};

// The process's private temporary folder, ending in a separator; empty when there is none. No
// shared folder stands in for it: the protocol's names are fixed, and fixed names in a folder
// others can write could be planted.
std::wstring GetTempFolder();

class KAM_Rhino_WebGLExport : public KAM_WebGLExport {
public:
    // Sets the temporary paths and takes the snapshot of the active view.
    explicit KAM_Rhino_WebGLExport(CRhinoDoc* document, const KAM_WebGLExportOptions* options = nullptr);
    // The export plug-in's form: a copy of the active view's display attributes decides what the
    // page shows of the document (curves, edges, isocurves, object or mode materials).
    KAM_Rhino_WebGLExport(CRhinoDoc* document, const CDisplayPipelineAttributes& attributes);

    // The document's materials merged into the unique list, their bitmap and bump textures exported.
    void CollectMaterials();
    // One record a unique material, then the mode's own material's.
    void WriteMaterials();
    // initCurves: the wires of the visible objects the display mode shows.
    void WriteDocumentCurves();
    // The document's text dots (when asked for), then initDots.
    void WriteDocumentDots(bool withDots);
    // Whether unique material u has its bitmap (bump) texture in the page's list.
    bool HasExportedTexture(int u) const;
    bool HasExportedBump(int u) const;
    // The page record index of a document material: its unique position, the mode's record for -1.
    int PageMaterialIndex(int documentMaterial) const;

    const std::wstring& GetPartsFileName() const { return m_partsFile; }
    void SnapshotActiveView();

    bool ExportTexture(const wchar_t* fileName, bool environment, bool background, bool bump, double opacity) override;
    void ExportCubeMap(int kind, int faceSize, double exposure, double saturation, int firstIndex) override;
    void ExportLightLines(bool active, bool reflectionMode, const unsigned char* rampColours, int rampSize,
                          const double direction[3], const double xAxis[3], const double yAxis[3], double scale,
                          bool transparent) override;
    void EmbedImage(const wchar_t* fileName, bool lightLines, int textureNumber) override;
    bool HasMaterialTexture(int materialIndex) override;
    bool HasMaterialBumpMap(int materialIndex) override;

    // Filled by the export plug-in's page assembly.
    ON_SimpleArray<int> m_meshList;
    ON_SimpleArray<int> m_materialIndices;  // document material-table indices of the exported materials
    ON_SimpleArray<int> m_textureIndices;   // for each, its index in the material textures, -1 none
    ON_SimpleArray<int> m_bumpIndices;      // for each, its index in the bump maps, -1 none
    ON_SimpleArray<int> m_materialMap;      // for each document material, its unique position
    CDisplayPipelineAttributes m_attributes;

    // The six built-in cube faces, made once in the folder given; none without a folder.
    static const std::vector<Image>& BuiltInCube(const std::wstring& folder);

private:
    bool HasMaterialImage(int materialIndex, bool bump) const;
    // Each visible object the walk reaches (instances by their visible parts), in document order.
    template <class Visit>
    void ForEachShownObject(Visit&& visit) const;
    void WriteModeMaterial();

    CRhinoDoc* m_document;
    const KAM_WebGLExportOptions* m_options;
};

// The source's pixels scaled to width x 2 into a new 24-bit target.
bool ResampleRampImage(const CRhinoDib& source, CRhinoDib& target, int width);
// The RGBE encoding of one pixel (red, green, blue, exponent + 128), Radiance's.
void KAM_FloatToRgbe(float red, float green, float blue, unsigned char rgbe[4]);
