// CRhinoVisualAnalysisMode: a way of drawing objects that a program switches on for some of them
// (CRhinoObject::EnableAnalysisMode). Modes register by id while they live; each view pass asks every
// mode of a drawn object to set up its display attributes, then shades the object with the materials
// the mode left there.
#pragma once

#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_uuid.h"

class CDisplayPipelineAttributes;
class CRhinoObject;

class KAM_PLATFORM_API CRhinoVisualAnalysisMode {
public:
    // Styles, as the host numbers them; kept for the program and meaning nothing to this host.
    enum analysis_style : int { wireframe_style = 1, texture_style = 2, false_color_style = 4 };

    // Registered under the id; a second mode of a live mode's id is not registered (Mode answers the
    // first).
    CRhinoVisualAnalysisMode(const ON_UUID& id, int style);
    CRhinoVisualAnalysisMode(const CRhinoVisualAnalysisMode&) = delete;
    CRhinoVisualAnalysisMode& operator=(const CRhinoVisualAnalysisMode&) = delete;
    // Unregistered; objects that still name the id are drawn as if they did not.
    virtual ~CRhinoVisualAnalysisMode();

    const ON_UUID& Id() const { return m_id; }
    int Style() const { return m_style; }

    virtual void GetAnalysisModeName(ON_wString& name) const = 0;
    // Asked by EnableAnalysisMode before an object enters the mode.
    virtual bool ObjectSupportsAnalysisMode(const CRhinoObject* object) const = 0;
    // Asked in each pass for the objects in the mode; this host draws no iso curves either way.
    virtual bool ShowIsoCurves() const;
    // Called in each view pass for every drawn object in the mode, before it is shaded; the default
    // leaves the attributes as they are. Switching the mode off for the object from here is safe.
    virtual void SetUpDisplayAttributes(const CRhinoObject* object, CDisplayPipelineAttributes& attributes) const;

    // The live mode of the id, null for none.
    static CRhinoVisualAnalysisMode* Mode(const ON_UUID& id);

private:
    ON_UUID m_id;
    int m_style;
};
