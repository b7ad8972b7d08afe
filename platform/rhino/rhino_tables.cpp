// The document tables: layers with their events and undo, materials, texture mappings.
#include "platform/rhino/rhino_tables.h"

#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"

CRhinoLayerTable::CRhinoLayerTable(CRhinoDoc& doc) : m_doc(doc) {
    ON_Layer first;
    first.SetLayerName(L"Default");
    first.m_layer_index = 0;
    m_layers.emplace_back(first);
}

const CRhinoLayer& CRhinoLayerTable::operator[](int index) const {
    return m_layers[index >= 0 && index < LayerCount() ? static_cast<size_t>(index) : 0];
}

int CRhinoLayerTable::FindLayer(const wchar_t* name) const {
    if (!name) return -1;
    for (int i = 0; i < LayerCount(); ++i)
        if (m_layers[static_cast<size_t>(i)].LayerName().CompareNoCase(name) == 0) return i;
    return -1;
}

int CRhinoLayerTable::AddLayer(const ON_Layer& layer) {
    if (layer.LayerName().IsEmpty() || FindLayer(layer.LayerName()) >= 0) return -1;
    const int index = LayerCount();
    m_layers.emplace_back(layer);
    m_layers.back().m_layer_index = index;
    if (ON_UuidIsNil(m_layers.back().m_uuid)) (void)ON_CreateUuid(m_layers.back().m_uuid);  // nil stays on failure
    RhinoForEachWatcher(
        [&](CRhinoEventWatcher& w) { w.LayerTableEvent(CRhinoEventWatcher::layer_added, *this, index, nullptr); });
    return index;
}

bool CRhinoLayerTable::ModifyLayer(const ON_Layer& layer, int index, bool) {
    if (index < 0 || index >= LayerCount()) return false;
    const ON_Layer before = m_layers[static_cast<size_t>(index)];
    ON_Layer after = layer;
    after.m_layer_index = index;
    after.m_uuid = before.m_uuid;  // a layer keeps its id
    m_layers[static_cast<size_t>(index)] = CRhinoLayer(after);
    m_doc.RecordLayer(index, before, after);
    RhinoForEachWatcher(
        [&](CRhinoEventWatcher& w) { w.LayerTableEvent(CRhinoEventWatcher::layer_modified, *this, index, &before); });
    return true;
}

void CRhinoLayerTable::Restore(int index, const ON_Layer& layer) {
    const ON_Layer before = m_layers[static_cast<size_t>(index)];
    m_layers[static_cast<size_t>(index)] = CRhinoLayer(layer);
    RhinoForEachWatcher(
        [&](CRhinoEventWatcher& w) { w.LayerTableEvent(CRhinoEventWatcher::layer_modified, *this, index, &before); });
}

CRhinoMaterial::CRhinoMaterial(const ON_Material& m, int index, bool is_default)
    : ON_Material(m), m_is_default(is_default) {
    SetMaterialIndex(index);
}

CRhinoMaterialTable::CRhinoMaterialTable() : m_default(ON_Material(), -1, true) {}

const CRhinoMaterial& CRhinoMaterialTable::operator[](int index) const {
    return index >= 0 && index < MaterialCount() ? m_materials[static_cast<size_t>(index)] : m_default;
}

int CRhinoMaterialTable::AddMaterial(const ON_Material& material) {
    const int index = MaterialCount();
    m_materials.emplace_back(material, index, false);
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) {
        w.MaterialTableEvent(CRhinoEventWatcher::material_added, *this, index, nullptr);
    });
    return index;
}

const ON_TextureMapping* CRhinoTextureMappingTable::TextureMapping(int index) const {
    return index >= 0 && index < TextureMappingCount() ? &m_mappings[static_cast<size_t>(index)] : nullptr;
}

int CRhinoTextureMappingTable::FindTextureMapping(const ON_UUID& id) const {
    for (int i = 0; i < TextureMappingCount(); ++i)
        if (m_mappings[static_cast<size_t>(i)].m_mapping_id == id) return i;
    return -1;
}

int CRhinoTextureMappingTable::AddTextureMapping(const ON_TextureMapping& mapping) {
    ON_TextureMapping added = mapping;
    if (ON_UuidIsNil(added.m_mapping_id) && !ON_CreateUuid(added.m_mapping_id)) return -1;
    if (FindTextureMapping(added.m_mapping_id) >= 0) return -1;
    m_mappings.push_back(added);
    return TextureMappingCount() - 1;
}
