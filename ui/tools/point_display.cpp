#include "ui/tools/point_display.h"

#include <algorithm>
#include <cmath>

#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "ui/tools/draw_primitives.h"
#include "ui/tools/point_tool.h"
#include "ui/tools/tool_colours.h"
#include "ui/tools/view_services.h"

namespace {

bool OnNegativeSide(const CRhinoViewport& viewport, const ON_3dPoint& p) {
    for (int i = 0; i < viewport.ClippingPlaneCount(); ++i) {
        const ON_PlaneEquation& e = *viewport.ClippingPlane(i);
        if (e.x * p.x + e.y * p.y + e.z * p.z < -e.d) return true;
    }
    return false;
}

bool ViewPixel(const ON_Viewport& vp, const ON_3dPoint& p, double& x, double& y) {
    ON_Xform w2s;
    if (!vp.GetXform(ON::world_cs, ON::screen_cs, w2s)) return false;
    const ON_3dPoint s = w2s * p;
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || std::fabs(s.x) > 1e9 || std::fabs(s.y) > 1e9) return false;
    x = s.x, y = s.y;
    return true;
}

}  // namespace

KAM_3DUIPointDisplay::KAM_3DUIPointDisplay() : CRhinoDisplayConduit(0xA08) {}

KAM_3DUIPointDisplay::~KAM_3DUIPointDisplay() = default;

ON_Color KAM_3DUIPointDisplay::StateColour(int state) {
    switch (state) {
        case 1: return ON_Color(kToolYellow);
        case 3: return ON_Color(kToolOrange);
        case 5: return ON_Color(kToolRed);
        default: return ON_Color(kToolWhite);
    }
}

int KAM_3DUIPointDisplay::MarkerPixels(int state) {
    switch (state) {
        case 0: return 3;
        case 5: return 32;
        default: return 8;
    }
}

void KAM_3DUIPointDisplay::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    if (visible)
        (void)Enable();
    else
        (void)Disable();
    Redraw();
}

void KAM_3DUIPointDisplay::Redraw() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

bool KAM_3DUIPointDisplay::MakeAccess() {
    if (m_access) return true;
    if (!m_tool) return false;
    const KAM_ParameterBase_ptr parameter = m_tool->GetParameter();
    if (!parameter || !parameter->IsKindOf("KAM_ParameterListUI")) return false;
    m_access =
        KAM_UiPointToolParameterAccess_ptr::Adopt(new KAM_UiPointToolParameterAccess(KAM_ParameterList_ptr(parameter)));
    if (!m_access->IsValid()) m_access.Reset();
    return static_cast<bool>(m_access);
}

void KAM_3DUIPointDisplay::LoadIcon(int id) {
    if (id == -1 || id == m_iconId) return;
    m_iconId = id;
    if (id <= 0) return;
    for (CRhinoUiDib& image : m_images) {
        if (!image.LoadBitmapResource(AfxGetResourceHandle(), static_cast<UINT>(id))) continue;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                unsigned char r, g, b, a;
                if (image.GetPixel(x, y, r, g, b, a) && a == 0) (void)image.SetPixel(x, y, 0, 0, 0, 0);
            }
    }
    m_images[1].ConvertToGreyscale();
}

const CRhinoUiDib& KAM_3DUIPointDisplay::StateImage(int state) const {
    switch (state) {
        case 0: return m_images[1];
        case 3: return m_images[3];
        case 5: return m_images[2];
        default: return m_images[0];
    }
}

bool KAM_3DUIPointDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool&) {
    if (channel != (m_iconMode ? 0x200u : 0x800u)) return true;
    if (!MakeAccess() || !m_tool) return true;
    const KAM_3DUIAbstractHandle_ptr handle = m_tool->GetHandle(0);
    if (!handle) return true;
    const int state = handle->GetState();
    const ON_Color colour = StateColour(state);
    const KAM_Point3d p = handle->GetPosition();
    m_position = ON_3dPoint(p.x, p.y, p.z);
    if (!m_position.IsValid()) return true;
    const KAM_UiToolParameterAccess& ui = *m_access->GetUiTool();
    const int uiAttributes = ui.GetAttributes() ? ui.GetAttributes()->GetIntValue() : 0;
    const int attributes = m_access->GetAttributes() ? m_access->GetAttributes()->GetIntValue() : 0;
    m_iconMode = m_access->GetToolState() != 0;
    m_labelOnlyWhenHot = (uiAttributes & 0x100) != 0;
    m_showLabel = (attributes & 0x400) != 0;
    m_label = ON_wString(m_access->GetText().c_str());
    LoadIcon(ui.GetItemUI() ? ui.GetItemUI()->GetAttributes().m_index : -1);
    if (dp.m_unnamed_state_0 >= 0 && dp.m_unnamed_state_1 >= 0) return true;
    if (m_iconMode) {
        DrawIconWithLabel(dp, state, colour);
        return true;
    }
    if (state == 5)
        DrawCross(dp, m_position, 32, colour);
    else
        DrawSphere(dp, m_position, MarkerPixels(state), colour);
    double x = 0, y = 0;
    const bool pixel = ViewPixel(dp.VP(), m_position, x, y);
    if (m_iconId > 0 && pixel && StateImage(state).IsValid())
        dp.DrawBitmap(StateImage(state), static_cast<int>(x), static_cast<int>(y), KAM_ToolDrawsWithGl(dp));
    if (pixel && m_showLabel && !m_label.IsEmpty() && (!m_labelOnlyWhenHot || state == 3)) {
        ON_4iRect rect;
        (void)dp.MeasureString(rect, m_label.Array(), ON_2dPoint(x, y), true, 12, L"Arial");
        const int w = rect.Width();
        dp.PushDepthTesting(false);
        dp.DrawString(static_cast<int>(x + w / 2.0 + 20), static_cast<int>(y + 10), m_label.Array(),
                      ON_Color(kToolWhite), ON_Color(kToolBlack));
        dp.PopDepthTesting();
    }
    return true;
}

void KAM_3DUIPointDisplay::DrawIconWithLabel(CRhinoDisplayPipeline& dp, int state, ON_Color colour) {
    if (m_iconId < 0 && m_label.IsEmpty()) return;
    if (OnNegativeSide(dp.GetRhinoVP(), m_position)) return;
    double x = 0, y = 0;
    if (!ViewPixel(dp.VP(), m_position, x, y)) return;
    int left = 0, right = 0, bottom = 0, top = 0;
    (void)dp.VP().GetScreenPort(&left, &right, &bottom, &top);
    dp.PushDepthTesting(false);
    int cx = static_cast<int>(std::min(right - 3.0, std::max(x, left + 3.0)));
    int cy = static_cast<int>(std::min(bottom - 3.0, std::max(y, top + 3.0)));
    m_labelWidth = 0;
    if (!m_label.IsEmpty()) {
        ON_4iRect rect;
        (void)dp.MeasureString(rect, m_label.Array(), ON_2dPoint(cx, cy), false, 12, L"System");
        m_labelWidth = rect.Width();
    }
    const CRhinoUiDib& image = StateImage(state);
    if (m_iconId > 0 && image.IsValid()) {
        const int iw = image.Width(), ih = image.Height();
        cx = std::max(iw / 2 + 1, std::min(cx, right - iw / 2 - m_labelWidth - 1));
        cy = std::max(ih / 2 + 1, std::min(cy, bottom - ih / 2 - 1));
        dp.DrawBitmap(image, cx - iw / 2, cy - ih / 2, KAM_ToolDrawsWithGl(dp));
        cx = cx - iw / 2 + iw;
        cy = cy - ih / 2 + ih - (ih - 12) / 2;
    }
    if (!m_label.IsEmpty()) {
        const int offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (const auto& o : offsets)
            dp.DrawString(cx + o[0], cy + o[1], m_label.Array(), ON_Color(kToolBlack), ON_Color(kToolBlack));
        dp.DrawString(cx, cy, m_label.Array(), colour, ON_Color(kToolBlack));
    }
    dp.PopDepthTesting();
}

bool KAM_3DUIPointDisplay::HitTest(double ex, double ey) {
    if (!MakeAccess() || !m_tool) return false;
    const KAM_3DUIAbstractHandle_ptr handle = m_tool->GetHandle(0);
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!handle || !view) return false;
    const KAM_Point3d h = handle->GetPosition();
    const ON_3dPoint P(h.x, h.y, h.z);
    if (!P.IsValid()) return false;
    const ON_Viewport vp = view->ActiveViewport().VP();
    if (!IsInFrustumSides(vp, P) && m_access->GetToolState() == 0) return false;
    const int attributes = m_access->GetAttributes() ? m_access->GetAttributes()->GetIntValue() : 0;
    if (attributes & 0x2) {
        ON_2dPoint p;
        if (!WorldToDesktop(P, *view, p)) return false;
        const double dx = ex - p.x, dy = ey - p.y, d2 = dx * dx + dy * dy;
        return std::isfinite(d2) && d2 < 1e9 && static_cast<int>(d2) < 60;
    }
    double x = 0, y = 0;
    if (!ViewPixel(vp, P, x, y)) return false;
    int left = 0, right = 0, bottom = 0, top = 0;
    (void)vp.GetScreenPort(&left, &right, &bottom, &top);
    const double w = m_labelWidth;
    int qx = static_cast<int>(std::min(right - w - 12, std::max(x, left + 12.0)));
    int qy = static_cast<int>(std::min(bottom - 12.0, std::max(y, top + 12.0)));
    view->ClientToScreen(qx, qy);
    if (std::fabs(ex - qx) < 14 && std::fabs(ey - qy) < 14) return true;
    return ex - 14 - qx < w && qx < ex - 14 && std::fabs(ey - qy) < 8;
}
