// The document's tables: layers, materials (with the default material) and texture mappings.
#pragma once

#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_layer.h"
#include "platform/opennurbs/on_material.h"

class CRhinoDoc;

class KAM_PLATFORM_API CRhinoLayer : public ON_Layer {
public:
    CRhinoLayer() = default;
    explicit CRhinoLayer(const ON_Layer& layer) : ON_Layer(layer) {}
};

class KAM_PLATFORM_API CRhinoLayerTable {
public:
    explicit CRhinoLayerTable(CRhinoDoc& doc);

    CRhinoDoc& Document() const { return m_doc; }
    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    const CRhinoLayer& operator[](int index) const;  // the first layer outside the range
    int CurrentLayerIndex() const { return m_current; }
    int FindLayer(const wchar_t* name) const;  // -1 when none has the name (case ignored)

    // Edits fire LayerTableEvent. A new layer's index, or -1 for an empty or taken name.
    int AddLayer(const ON_Layer& layer);
    // False, and nothing changes, for an index outside the table. Fires layer_modified with the old
    // settings and records the change in the open undo record.
    bool ModifyLayer(const ON_Layer& layer, int index, bool quiet = false);

private:
    friend class CRhinoDoc;
    void Restore(int index, const ON_Layer& layer);  // undo and redo: the layer and its event
    CRhinoDoc& m_doc;
    std::vector<CRhinoLayer> m_layers;
    int m_current = 0;
};

class KAM_PLATFORM_API CRhinoMaterial : public ON_Material {
public:
    CRhinoMaterial() = default;
    CRhinoMaterial(const ON_Material& m, int index, bool is_default);
    bool IsDefaultMaterial() const { return m_is_default; }

private:
    bool m_is_default = false;
};

class KAM_PLATFORM_API CRhinoMaterialTable {
public:
    CRhinoMaterialTable();

    int MaterialCount() const { return static_cast<int>(m_materials.size()); }
    // The material of an index; the default material (index -1) for -1 and out-of-range indices.
    const CRhinoMaterial& operator[](int index) const;
    const CRhinoMaterial& DefaultMaterial() const { return m_default; }
    int AddMaterial(const ON_Material& material);  // its index

private:
    CRhinoMaterial m_default;
    std::vector<CRhinoMaterial> m_materials;
};

class KAM_PLATFORM_API CRhinoTextureMappingTable {
public:
    int TextureMappingCount() const { return static_cast<int>(m_mappings.size()); }
    const ON_TextureMapping* TextureMapping(int index) const;  // null outside the range
    // The index of the mapping with the id, -1 when none.
    int FindTextureMapping(const ON_UUID& id) const;
    // Its index; a nil id is replaced by a new one. -1 when the id is taken.
    int AddTextureMapping(const ON_TextureMapping& mapping);

private:
    std::vector<ON_TextureMapping> m_mappings;
};
