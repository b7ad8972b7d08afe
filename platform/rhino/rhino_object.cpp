// CRhinoObject: state, selection and geometry services.
#include "platform/rhino/rhino_object.h"

#include <algorithm>
#include <atomic>

#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"

CRhinoObject::~CRhinoObject() = default;

ON::object_type CRhinoObject::ObjectType() const {
    if (CRhinoInstanceObject::Cast(this)) return ON::instance_reference;
    return m_geometry ? m_geometry->ObjectType() : ON::unknown_object_type;
}

const ON_Brep* CRhinoObject::Brep() const {
    if (const ON_Brep* brep = ON_Brep::Cast(m_geometry.get())) return brep;
    const ON_Surface* surface = ON_Surface::Cast(m_geometry.get());
    if (!surface) return nullptr;
    if (!m_brep_form) m_brep_form.reset(surface->BrepForm());
    return m_brep_form.get();
}

bool CRhinoObject::IsVisible() const {
    if (IsHidden()) return false;
    if (!m_doc) return true;
    const CRhinoLayerTable& layers = m_doc->m_layer_table;
    const int layer = m_attributes.m_layer_index;
    return layer < 0 || layer >= layers.LayerCount() || layers[layer].IsVisible();
}

int CRhinoObject::Select(bool select, bool, bool persistent, bool) {
    if (select && (m_deleted || !IsVisible() || IsLocked())) return 0;
    const int before = m_selected;
    m_selected = select ? (persistent ? 2 : 1) : 0;
    if (m_doc && (before != 0) != (m_selected != 0)) {
        CRhinoDoc& doc = *m_doc;
        RhinoForEachWatcher([&](CRhinoEventWatcher& w) {
            if (select)
                w.OnSelectObject(doc, *this);
            else
                w.OnDeselectObject(doc, *this);
        });
    }
    return m_selected;
}

int CRhinoObject::SelectSubObject(const ON_COMPONENT_INDEX& component, bool select, bool) {
    const ON_Brep* brep = Brep();
    const bool named = brep && (component.m_type == ON_COMPONENT_INDEX::brep_face ||
                                component.m_type == ON_COMPONENT_INDEX::brep_edge) &&
                       brep->BrepComponent(component) != nullptr;
    if (!named || (select && (m_deleted || !IsVisible() || IsLocked()))) return 0;
    auto& list = m_selected_components;
    const auto at = std::find(list.begin(), list.end(), component);
    if (select && at == list.end()) list.push_back(component);
    if (!select && at != list.end()) list.erase(at);
    return static_cast<int>(list.size());
}

bool CRhinoObject::IsSubObjectSelected(const ON_COMPONENT_INDEX& component) const {
    return std::find(m_selected_components.begin(), m_selected_components.end(), component) !=
           m_selected_components.end();
}

ON_BoundingBox CRhinoObject::BoundingBox() const {
    if (m_geometry) return m_geometry->BoundingBox();
    ON_BoundingBox box;
    if (const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(this)) {
        for (int i = 0; i < instance->SubObjectCount(); ++i) box.Union(instance->SubObject(i)->BoundingBox());
    }
    return box;
}

namespace {
std::atomic<int> g_render_mesh_builds{0};
}

int CRhinoObject::RenderMeshBuildCount() { return g_render_mesh_builds.load(); }

int CRhinoObject::GetMeshes(int mesh_type, ON_SimpleArray<const ON_Mesh*>& meshes) const {
    constexpr int kRenderMesh = 1;
    if (mesh_type != kRenderMesh || !m_geometry) return 0;
    if (const ON_Mesh* mesh = ON_Mesh::Cast(m_geometry.get())) {
        meshes.Append(mesh);
        return 1;
    }
    if (!ON_Brep::Cast(m_geometry.get()) && !ON_Surface::Cast(m_geometry.get())) return 0;
    const ON_MeshParameters parameters =
        m_doc ? m_doc->Properties().RenderMeshParameters() : ON_MeshParameters();
    if (!m_render_meshes_made || m_render_mesh_parameters != parameters) {
        m_render_meshes.clear();
        if (const ON_Brep* brep = Brep()) {
            ON_SimpleArray<ON_Mesh*> made;
            brep->CreateMesh(parameters, made);
            for (int i = 0; i < made.Count(); ++i) m_render_meshes.emplace_back(made[i]);
        }
        ++g_render_mesh_builds;
        m_render_mesh_parameters = parameters;
        m_render_meshes_made = true;
    }
    for (const std::unique_ptr<ON_Mesh>& mesh : m_render_meshes) meshes.Append(mesh.get());
    return static_cast<int>(m_render_meshes.size());
}

const CRhinoMaterial& CRhinoObject::ObjectMaterial() const {
    static const CRhinoMaterialTable no_document;   // immutable: only its default is read
    const CRhinoMaterialTable& table = m_doc ? m_doc->m_material_table : no_document;
    return table[m_attributes.m_material_index];
}

const CRhinoObject* CRhinoInstanceObject::SubObject(int i) const {
    return i >= 0 && i < SubObjectCount() ? m_parts[static_cast<size_t>(i)].get() : nullptr;
}
