// CRhinoView and CRhinoViewport: a named view window of the main window, with its viewport's camera
// (ON_Viewport), construction plane, clipping planes and the window's place on the screen.
#pragma once

#include <memory>
#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_viewport.h"
#include "platform/windows/user/win_user_types.h"

class KAM_PLATFORM_API CRhinoViewport {
public:
    const ON_wString& Name() const { return m_name; }
    void SetName(const wchar_t* name) { m_name = ON_wString(name); }
    const ON_Viewport& VP() const { return m_vp; }
    bool SetVP(const ON_Viewport& vp);  // false, and unchanged, for an invalid viewport
    const ON_3dmConstructionPlane& ConstructionPlane() const { return m_cplane; }
    void SetConstructionPlane(const ON_3dmConstructionPlane& cplane) { m_cplane = cplane; }
    // The viewport takes the plane and keeps the one it had for a pop; a pop without a pushed plane
    // answers false and changes nothing.
    void PushConstructionPlane(const ON_3dmConstructionPlane& cplane) {
        m_cplane_stack.push_back(m_cplane);
        m_cplane = cplane;
    }
    bool PopConstructionPlane() {
        if (m_cplane_stack.empty()) return false;
        m_cplane = m_cplane_stack.back();
        m_cplane_stack.pop_back();
        return true;
    }
    int PushedConstructionPlaneCount() const { return static_cast<int>(m_cplane_stack.size()); }

    // Clipping planes by id; none by default. Adding an id again replaces its plane; either way the
    // entry is enabled. A disabled entry stays in the list and cuts nothing.
    int ClippingPlaneCount() const { return static_cast<int>(m_clip_ids.size()); }
    const ON_PlaneEquation* ClippingPlane(int i) const;                       // null outside the range
    bool ClippingPlaneIsEnabled(int i) const;                                 // false outside the range
    bool AddClippingPlane(const ON_UUID& id, const ON_PlaneEquation& plane);  // false for an invalid plane
    bool EnableClippingPlane(const ON_UUID& id, bool enabled);                // false when the id is not there
    bool RemoveClippingPlane(const ON_UUID& id);                              // false when the id is not there

    // A client pixel of the view's window to the viewport's screen-port pixels: the port's left and
    // top edges added; false, and the point unchanged, for a port of no width or height.
    bool ClientToScreenPort(ON_2dPoint& point) const;

private:
    ON_wString m_name;
    ON_Viewport m_vp;
    ON_3dmConstructionPlane m_cplane;
    std::vector<ON_3dmConstructionPlane> m_cplane_stack;
    std::vector<ON_UUID> m_clip_ids;
    std::vector<ON_PlaneEquation> m_clip_planes;
    std::vector<bool> m_clip_enabled;
};

class CRhinoDisplayPipeline;
class CDisplayPipelineAttributes;

class KAM_PLATFORM_API CRhinoView {
public:
    // The client area's top left corner on the screen, and its size in pixels.
    CRhinoView(const wchar_t* name, int screen_left, int screen_top, int width, int height);
    CRhinoView(const CRhinoView&) = delete;
    CRhinoView& operator=(const CRhinoView&) = delete;
    virtual ~CRhinoView();

    CRhinoViewport& ActiveViewport() { return m_viewport; }
    const CRhinoViewport& ActiveViewport() const { return m_viewport; }
    CRhinoViewport& Viewport() { return m_viewport; }
    const CRhinoViewport& Viewport() const { return m_viewport; }
    // Screen to client coordinates of this view's window, as ScreenToClient answers them.
    void ScreenToClient(int& x, int& y) const {
        x -= m_left;
        y -= m_top;
    }
    // Client to screen coordinates, the inverse.
    void ClientToScreen(int& x, int& y) const {
        x += m_left;
        y += m_top;
    }
    // The view's window, which input messages are addressed to; null until the host made it.
    HWND GetSafeHwnd() const { return m_hwnd; }
    void SetSafeHwnd(HWND window) { m_hwnd = window; }  // host side
    int ClientWidth() const { return m_width; }
    int ClientHeight() const { return m_height; }
    // The pipeline the view's passes draw through, with the view's pixels.
    CRhinoDisplayPipeline& DisplayPipeline() { return *m_pipeline; }
    const CRhinoDisplayPipeline& DisplayPipeline() const { return *m_pipeline; }
    // The view's display mode (rhino_display_attrs_mgr.h), Shaded at first; false, and no change, for
    // an id no mode has. The pipeline's attributes become a copy of the mode's with the view's
    // background, and again at each pass, so that a change to the mode shows.
    const ON_UUID& DisplayMode() const { return m_display_mode; }
    bool SetDisplayMode(const ON_UUID& mode);
    // Host side: the view's own background (fill mode and its colours and bitmap, as in
    // CDisplayPipelineAttributes) over the mode's; ClearBackground goes back to the mode's.
    void SetBackground(const CDisplayPipelineAttributes& background);
    void ClearBackground();
    void SyncDisplayAttributes();

private:
    CRhinoViewport m_viewport;
    ON_UUID m_display_mode{};
    bool m_own_background = false;
    std::unique_ptr<CDisplayPipelineAttributes> m_background;
    std::unique_ptr<CRhinoDisplayPipeline> m_pipeline;
    int m_left, m_top, m_width, m_height;
    HWND m_hwnd = nullptr;
};

class ON_BoundingBox;
// Zoom extents: the camera's direction, up and lens kept, the view centred on the box, which fills
// 90 % of the view across its limiting side (a perspective view: the box's sphere, across the
// narrower field). False, and the view unchanged, for an invalid box.
KAM_PLATFORM_API bool RhinoZoomExtents(CRhinoViewport& viewport, const ON_BoundingBox& box);

class CRhinoApp;
// The host's four views, 800 x 600 each, tiled from the screen point (40, 60): Top, Front and Right
// parallel, Perspective active. Replaces the application's views.
KAM_PLATFORM_API void RhinoAddStandardViews(CRhinoApp& app);
