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

int CRhinoDocProperties::FindNamedConstructionPlane(const wchar_t* name) const {
    for (int i = 0; name && i < NamedConstructionPlaneCount(); ++i)
        if (m_cplanes[static_cast<size_t>(i)].m_name.CompareNoCase(name) == 0) return i;
    return -1;
}

bool CRhinoDocProperties::DeleteNamedConstructionPlane(int index) {
    if (index < 0 || index >= NamedConstructionPlaneCount()) return false;
    m_cplanes.erase(m_cplanes.begin() + index);
    return true;
}

bool CRhinoDocProperties::DeleteNamedConstructionPlane(const wchar_t* name) {
    return DeleteNamedConstructionPlane(FindNamedConstructionPlane(name));
}
