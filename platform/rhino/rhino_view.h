// CRhinoView and CRhinoViewport: a named view window of the main window, with its viewport's
// construction plane and window origin.
#pragma once

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_string.h"

class KAM_PLATFORM_API CRhinoViewport {
public:
    const ON_wString& Name() const { return m_name; }
    void SetName(const wchar_t* name) { m_name = ON_wString(name); }
    const ON_3dmConstructionPlane& ConstructionPlane() const { return m_cplane; }
    void SetConstructionPlane(const ON_3dmConstructionPlane& cplane) { m_cplane = cplane; }

private:
    ON_wString m_name;
    ON_3dmConstructionPlane m_cplane;
};

class KAM_PLATFORM_API CRhinoView {
public:
    explicit CRhinoView(const wchar_t* name);
    CRhinoView(const CRhinoView&) = delete;
    CRhinoView& operator=(const CRhinoView&) = delete;
    virtual ~CRhinoView() = default;

    CRhinoViewport& ActiveViewport() { return m_viewport; }
    const CRhinoViewport& ActiveViewport() const { return m_viewport; }
    CRhinoViewport& Viewport() { return m_viewport; }
    const CRhinoViewport& Viewport() const { return m_viewport; }

private:
    CRhinoViewport m_viewport;
};
