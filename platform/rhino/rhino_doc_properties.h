// CRhinoDocProperties: the document's settings (absolute tolerance), render-mesh parameters and
// named construction planes.
#pragma once

#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"

class CRhinoDoc;

class KAM_PLATFORM_API CRhinoDocProperties {
public:
    explicit CRhinoDocProperties(CRhinoDoc& doc) : m_doc(doc) {}

    // Settings; the tolerance may be ON_UNSET_VALUE. A change fires OnDocumentPropertiesChanged.
    const ON_3dmSettings& GetCurrentSettings() const { return m_settings; }
    void SetCurrentSettings(const ON_3dmSettings& settings);
    const ON_MeshParameters& RenderMeshParameters() const { return m_mesh_parameters; }
    void SetRenderMeshParameters(const ON_MeshParameters& parameters);

    // Named construction planes: null past the end; adding answers the new index, or -1 for an
    // invalid plane.
    int NamedConstructionPlaneCount() const { return static_cast<int>(m_cplanes.size()); }
    const ON_3dmConstructionPlane* NamedConstructionPlane(int index) const;
    int AddNamedConstructionPlane(const ON_3dmConstructionPlane& cplane);

private:
    CRhinoDoc& m_doc;
    ON_3dmSettings m_settings;
    ON_MeshParameters m_mesh_parameters;
    std::vector<ON_3dmConstructionPlane> m_cplanes;
};
