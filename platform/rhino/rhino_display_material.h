// Display materials: CDisplayAttributeMaterial, the material a display pass shades with (the
// properties of an ON_Material), and CDisplayPipelineMaterial, the front and back pair that
// DrawShadedMesh takes.
#pragma once

#include "platform/opennurbs/on_material.h"

class KAM_PLATFORM_API CDisplayAttributeMaterial : public ON_Material {
public:
    CDisplayAttributeMaterial() = default;
    // From an ON_Material or a document material (CRhinoMaterial): its colours, reflectivity, shine,
    // transparency, textures and index.
    CDisplayAttributeMaterial(const ON_Material& material) : ON_Material(material) {}
    CDisplayAttributeMaterial& operator=(const ON_Material& material) {
        ON_Material::operator=(material);
        return *this;
    }
};

class KAM_PLATFORM_API CDisplayPipelineMaterial {
public:
    CDisplayPipelineMaterial() { Initialize(false); }
    // Front and back become the default material (opaque grey). The flag is kept and means nothing to
    // this host.
    void Initialize(bool flag = false);
    bool InitializeFlag() const { return m_initialize_flag; }
    // Sets the transparency (0 opaque .. 1 clear, clamped) of both sides.
    void SetTransparency(double transparency);

    CDisplayAttributeMaterial m_FrontMaterial;
    CDisplayAttributeMaterial m_BackMaterial;

private:
    bool m_initialize_flag = false;
};
