// KAM_ShadedAnalysisMode: the host analysis mode of the shaded analyses. Objects it is switched on
// for are drawn by the host with a clear material, so that the conduit's colours show through.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_string.h"
#include "platform/rhino/rhino_visual_analysis_mode.h"

class KAM_ShadedAnalysisMode : public CRhinoVisualAnalysisMode {
public:
    // Style 2 (texture), under the id.
    KAM_ShadedAnalysisMode(const ON_UUID& id, const wchar_t* name);
    ~KAM_ShadedAnalysisMode() override;  // switched off for every listed object of a live document first

    void GetAnalysisModeName(ON_wString& name) const override;
    // Surfaces, breps and polysurfaces that are brep objects; meshes when they are allowed.
    bool ObjectSupportsAnalysisMode(const CRhinoObject* object) const override;
    bool ShowIsoCurves() const override { return m_isoCurves; }
    // A listed object gets the clear material on both sides; an object no longer listed has the mode
    // switched off.
    void SetUpDisplayAttributes(const CRhinoObject* object, CDisplayPipelineAttributes& attributes) const override;

    // Edits of the list; nothing for no object.
    void EnableForObject(CRhinoObject* object);
    void DisableForObject(CRhinoObject* object);  // its first entry goes
    // Objects of a document that has closed are only forgotten: they went with it.
    void DisableForAllObjects();

    ON_wString m_name;
    bool m_isoCurves = false;
    bool m_meshesAllowed = true;
    ON_SimpleArray<CRhinoObject*> m_objects;

private:
    // The runtime serial number of each listed object's document (0 for none).
    ON_SimpleArray<unsigned int> m_documents;
};
