// CRhinoDocProperties: edits and their event.
#include "platform/rhino/rhino_doc_properties.h"

#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"

void CRhinoDocProperties::SetCurrentSettings(const ON_3dmSettings& settings) {
    m_settings = settings;
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnDocumentPropertiesChanged(m_doc); });
}

void CRhinoDocProperties::SetRenderMeshParameters(const ON_MeshParameters& parameters) {
    m_mesh_parameters = parameters;
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnDocumentPropertiesChanged(m_doc); });
}

const ON_3dmConstructionPlane* CRhinoDocProperties::NamedConstructionPlane(int index) const {
    return index >= 0 && index < NamedConstructionPlaneCount() ? &m_cplanes[static_cast<size_t>(index)] : nullptr;
}

int CRhinoDocProperties::AddNamedConstructionPlane(const ON_3dmConstructionPlane& cplane) {
    if (!cplane.m_plane.IsValid()) return -1;
    m_cplanes.push_back(cplane);
    return NamedConstructionPlaneCount() - 1;
}
