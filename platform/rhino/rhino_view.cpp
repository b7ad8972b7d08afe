// CRhinoView and CRhinoViewport, and the host's standard views.
#include "platform/rhino/rhino_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_attrs_mgr.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_display_pipeline.h"

bool CRhinoViewport::SetVP(const ON_Viewport& vp) {
    if (!vp.IsValid()) return false;
    m_vp = vp;
    RhinoViewsChanged();
    return true;
}

bool CRhinoViewport::ClientToScreenPort(ON_2dPoint& point) const {
    int left = 0, right = 0, bottom = 0, top = 0;
    if (!m_vp.GetScreenPort(&left, &right, &bottom, &top)) return false;
    point.x += left;
    point.y += top;
    return true;
}

const ON_PlaneEquation* CRhinoViewport::ClippingPlane(int i) const {
    return i >= 0 && i < ClippingPlaneCount() ? &m_clip_planes[static_cast<size_t>(i)] : nullptr;
}

bool CRhinoViewport::ClippingPlaneIsEnabled(int i) const {
    return i >= 0 && i < ClippingPlaneCount() && m_clip_enabled[static_cast<size_t>(i)];
}

bool CRhinoViewport::EnableClippingPlane(const ON_UUID& id, bool enabled) {
    for (size_t i = 0; i < m_clip_ids.size(); ++i) {
        if (m_clip_ids[i] != id) continue;
        m_clip_enabled[i] = enabled;
        RhinoViewsChanged();
        return true;
    }
    return false;
}

bool CRhinoViewport::AddClippingPlane(const ON_UUID& id, const ON_PlaneEquation& plane) {
    if (!plane.IsValid()) return false;
    for (size_t i = 0; i < m_clip_ids.size(); ++i) {
        if (m_clip_ids[i] != id) continue;
        m_clip_planes[i] = plane;
        m_clip_enabled[i] = true;
        RhinoViewsChanged();
        return true;
    }
    m_clip_ids.push_back(id);
    m_clip_planes.push_back(plane);
    m_clip_enabled.push_back(true);
    RhinoViewsChanged();
    return true;
}

bool CRhinoViewport::RemoveClippingPlane(const ON_UUID& id) {
    for (size_t i = 0; i < m_clip_ids.size(); ++i) {
        if (m_clip_ids[i] != id) continue;
        m_clip_ids.erase(m_clip_ids.begin() + static_cast<std::ptrdiff_t>(i));
        m_clip_planes.erase(m_clip_planes.begin() + static_cast<std::ptrdiff_t>(i));
        m_clip_enabled.erase(m_clip_enabled.begin() + static_cast<std::ptrdiff_t>(i));
        RhinoViewsChanged();
        return true;
    }
    return false;
}

namespace {
// Zoom extents: the box fills this share of the view across its limiting side.
constexpr double kZoomFill = 0.9;
// A perspective view's near plane stays at least this share of the camera's distance.
constexpr double kZoomNearShare = 1e-3;
}  // namespace

bool RhinoZoomExtents(CRhinoViewport& viewport, const ON_BoundingBox& box) {
    if (!box.IsValid()) return false;
    ON_Viewport vp = viewport.VP();
    ON_3dPoint location;
    ON_3dVector x, y, z;
    double left = 0, right = 0, bottom = 0, top = 0, near_dist = 0, far_dist = 0;
    if (!vp.GetCameraFrame(location, x, y, z) || !vp.GetFrustum(&left, &right, &bottom, &top, &near_dist, &far_dist))
        return false;
    const ON_3dPoint centre = box.Center();
    double half_w = 0.0, half_h = 0.0, radius = 0.0;
    for (int i = 0; i < 8; ++i) {
        const ON_3dPoint corner(i & 1 ? box.m_max.x : box.m_min.x, i & 2 ? box.m_max.y : box.m_min.y,
                                i & 4 ? box.m_max.z : box.m_min.z);
        const ON_3dVector d = corner - centre;
        half_w = std::max(half_w, std::fabs(d * x));
        half_h = std::max(half_h, std::fabs(d * y));
        radius = std::max(radius, d.Length());
    }
    const double aspect = (right - left) / (top - bottom);
    if (radius <= 0.0) {  // a point: centred, at the present size
        half_h = (top - bottom) / 2 * kZoomFill;
        radius = half_h;
    }
    half_h = std::max(half_h, half_w / aspect) / kZoomFill;
    half_w = half_h * aspect;
    if (vp.IsParallelProjection()) {
        // The camera two radii off the centre, the box between near and far with room to spare.
        if (!vp.SetCameraLocation(centre + z * (2.0 * radius)) ||
            !vp.SetFrustum(-half_w, half_w, -half_h, half_h, 0.5 * radius, 3.5 * radius))
            return false;
    } else {
        // The lens kept: the camera backs off along its axis until the box's sphere fills the
        // narrower field.
        const double tan_half = std::min(top, right) / near_dist;
        const double distance = radius / std::sin(std::atan(tan_half * kZoomFill));
        const double near_new = std::max(distance - 1.01 * radius, distance * kZoomNearShare);
        const double scale = near_new / near_dist;
        if (!vp.SetCameraLocation(centre + z * distance) ||
            !vp.SetFrustum(left * scale, right * scale, bottom * scale, top * scale, near_new,
                           distance + 1.01 * radius))
            return false;
    }
    vp.SetTargetPoint(centre);
    return viewport.SetVP(vp);
}

CRhinoView::CRhinoView(const wchar_t* name, int screen_left, int screen_top, int width, int height)
    : m_left(screen_left), m_top(screen_top), m_width(width), m_height(height) {
    m_viewport.SetName(name);
    m_pipeline = std::make_unique<CRhinoDisplayPipeline>(*this);
    m_display_mode = CRhinoDisplayAttrsMgr::StdShadedAttrs()->Uuid();
    SyncDisplayAttributes();
}

CRhinoView::~CRhinoView() = default;

bool CRhinoView::SetDisplayMode(const ON_UUID& mode) {
    if (!CRhinoDisplayAttrsMgr::FindDisplayAttrsDesc(mode)) return false;
    m_display_mode = mode;
    SyncDisplayAttributes();
    RhinoViewsChanged();
    return true;
}

void CRhinoView::SetBackground(const CDisplayPipelineAttributes& background) {
    m_background = std::make_unique<CDisplayPipelineAttributes>(background);
    m_own_background = true;
    SyncDisplayAttributes();
    RhinoViewsChanged();
}

void CRhinoView::ClearBackground() {
    m_own_background = false;
    SyncDisplayAttributes();
    RhinoViewsChanged();
}

void CRhinoView::SyncDisplayAttributes() {
    const CDisplayAttrsMgrListDesc* desc = CRhinoDisplayAttrsMgr::FindDisplayAttrsDesc(m_display_mode);
    CDisplayPipelineAttributes a = desc && desc->m_pAttrs ? *desc->m_pAttrs : *CRhinoDisplayAttrsMgr::StdShadedAttrs();
    if (m_own_background && m_background) {
        a.m_eFillMode = m_background->m_eFillMode;
        a.m_SolidColor = m_background->m_SolidColor;
        a.m_GradTopLeft = m_background->m_GradTopLeft;
        a.m_GradBotLeft = m_background->m_GradBotLeft;
        a.m_GradTopRight = m_background->m_GradTopRight;
        a.m_GradBotRight = m_background->m_GradBotRight;
        a.m_sBitmapFileName = m_background->m_sBitmapFileName;
    }
    a.m_pMaterial = nullptr;
    m_pipeline->Attributes() = a;
}

namespace {
constexpr int kViewWidth = 800, kViewHeight = 600;
constexpr int kScreenLeft = 40, kScreenTop = 60;
// Parallel views show 40 x 30 units; the camera stands 100 units off, seeing 1000 units deep.
constexpr double kHalfWidth = 20.0, kHalfHeight = 15.0, kStandOff = 100.0, kNear = 0.1, kFar = 1000.0;
// The perspective lens: a vertical field of 35 degrees.
constexpr double kHalfFieldRadians = 17.5 * ON_PI / 180.0;

struct Standard {
    const wchar_t* name;
    ON_3dPoint location;
    ON_3dVector direction, up, cplane_x, cplane_y;
    bool perspective;
};
}  // namespace

void RhinoAddStandardViews(CRhinoApp& app) {
    static const char* const kViewportIds[4] = {
        "c5b7e0a1-0f1d-4a6e-8c41-7f0a00000001", "c5b7e0a1-0f1d-4a6e-8c41-7f0a00000002",
        "c5b7e0a1-0f1d-4a6e-8c41-7f0a00000003", "c5b7e0a1-0f1d-4a6e-8c41-7f0a00000004"};
    const Standard views[] = {
        {L"Top", ON_3dPoint(0, 0, kStandOff), ON_3dVector(0, 0, -1), ON_3dVector(0, 1, 0), ON_3dVector(1, 0, 0),
         ON_3dVector(0, 1, 0), false},
        {L"Front", ON_3dPoint(0, -kStandOff, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1), ON_3dVector(1, 0, 0),
         ON_3dVector(0, 0, 1), false},
        {L"Right", ON_3dPoint(kStandOff, 0, 0), ON_3dVector(-1, 0, 0), ON_3dVector(0, 0, 1), ON_3dVector(0, 1, 0),
         ON_3dVector(0, 0, 1), false},
        {L"Perspective", ON_3dPoint(30, -40, 25), ON_3dVector(-30, 40, -25), ON_3dVector(0, 0, 1), ON_3dVector(1, 0, 0),
         ON_3dVector(0, 1, 0), true},
    };
    app.RemoveAllViews();
    for (int i = 0; i < 4; ++i) {
        const Standard& s = views[i];
        auto view = std::make_unique<CRhinoView>(s.name, kScreenLeft + (i % 2) * kViewWidth,
                                                 kScreenTop + (i / 2) * kViewHeight, kViewWidth, kViewHeight);
        ON_Viewport vp;
        const double aspect = static_cast<double>(kViewWidth) / kViewHeight;
        const double half_h = s.perspective ? kNear * std::tan(kHalfFieldRadians) : kHalfHeight;
        const double half_w = s.perspective ? half_h * aspect : kHalfWidth;
        const double stand = s.perspective ? 0.0 : kStandOff;
        // Every step is valid by construction: the values above are fixed.
        (void)vp.SetProjection(s.perspective ? ON::perspective_view : ON::parallel_view);
        (void)vp.SetCameraLocation(s.location);
        (void)vp.SetCameraDirection(s.direction);
        (void)vp.SetCameraUp(s.up);
        (void)vp.SetFrustum(-half_w, half_w, -half_h, half_h, kNear, kFar);
        (void)vp.SetScreenPort(0, kViewWidth, kViewHeight, 0);
        vp.SetTargetPoint(s.perspective ? ON_3dPoint(0, 0, 0) : s.location + s.direction * stand);
        // Fixed ids, one per standard view, so that runs repeat.
        ON_UUID id{};
        (void)ON_UuidFromString(kViewportIds[i], id);
        vp.SetViewportId(id);
        (void)view->Viewport().SetVP(vp);
        ON_3dmConstructionPlane cplane;
        cplane.m_plane = ON_Plane(ON_3dPoint(0, 0, 0), s.cplane_x, s.cplane_y);
        cplane.m_name = ON_wString(s.name);
        view->Viewport().SetConstructionPlane(cplane);
        app.AddView(std::move(view));
    }
    app.SetActiveView(app.View(3));
}
