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

    // Notes and revision history, as a scene sets them; empty for a new document.
    const ON_3dmNotes& Notes() const { return m_notes; }
    void SetNotes(const ON_3dmNotes& notes) { m_notes = notes; }
    const ON_3dmRevisionHistory& RevisionHistory() const { return m_revision_history; }
    void SetRevisionHistory(const ON_3dmRevisionHistory& history) { m_revision_history = history; }

    // Named construction planes: null past the end; adding answers the new index, or -1 for an
    // invalid plane.
    int NamedConstructionPlaneCount() const { return static_cast<int>(m_cplanes.size()); }
    const ON_3dmConstructionPlane* NamedConstructionPlane(int index) const;
    int AddNamedConstructionPlane(const ON_3dmConstructionPlane& cplane);
    // The index of the first plane of the name (ASCII letters' case aside), -1 when none has it.
    int FindNamedConstructionPlane(const wchar_t* name) const;
    // The later planes move down one. False for an index past the end or a name no plane has.
    bool DeleteNamedConstructionPlane(int index);
    bool DeleteNamedConstructionPlane(const wchar_t* name);

private:
    CRhinoDoc& m_doc;
    ON_3dmSettings m_settings;
    ON_MeshParameters m_mesh_parameters;
    std::vector<ON_3dmConstructionPlane> m_cplanes;
    ON_3dmNotes m_notes;
    ON_3dmRevisionHistory m_revision_history;
};
