#include "ui/tools/direction_light_tool.h"

#include <algorithm>
#include <cmath>

#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/value_parameter.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "ui/tools/draw_primitives.h"
#include "ui/tools/tool_colours.h"
#include "ui/tools/view_services.h"

namespace {

bool Finite(const KAM_Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.IsSet();
}

// The bound vector parameter, or null for another kind or type.
template <class P>
P* VectorParameter(const KAM_ParameterBase_ptr& parameter) {
    P* p = KAM_KindCast<P>(parameter.Get());
    return p && p->GetTypeCode() == ParTypeVector ? p : nullptr;
}

}  // namespace

KAM_3DUIDirectionLightTool::~KAM_3DUIDirectionLightTool() {
    m_display.reset();
    if (m_handle) m_handle->ReleaseTool();
}

void KAM_3DUIDirectionLightTool::WriteToParameters() {
    KAM_ValueParameter* p = VectorParameter<KAM_ValueParameter>(m_parameter);
    if (!p || !m_handle) return;
    const KAM_Point3d value = m_handle->GetPosition();
    if (!Finite(value) || !(value.SquaredLength() > 0.0)) return;
    m_writing = true;
    p->SetVectorValue(value, true);
    m_writing = false;
    const double d[3] = {value.x, value.y, value.z};
    if (m_display) (void)m_display->SetDirection(d, true);
}

void KAM_3DUIDirectionLightTool::UpdateFromParameters() {
    KAM_ValueParameterUI* p = VectorParameter<KAM_ValueParameterUI>(m_parameter);
    if (!p || !m_handle) return;
    KAM_Point3d value = m_handle->GetPosition();
    p->GetPointValue(value);
    // A direction of length 0 or not finite keeps the last valid one.
    if (!Finite(value) || !(value.SquaredLength() > 0.0)) return;
    m_handle->SetPosition(value);
    const double d[3] = {value.x, value.y, value.z};
    if (m_display) (void)m_display->SetDirection(d, true);
}

void KAM_3DUIDirectionLightTool::UpdateDisplay() {
    KAM_ValueParameterUI* p = VectorParameter<KAM_ValueParameterUI>(m_parameter);
    if (!p || !m_handle) return;
    // As the dialog does: the enabled flag drives visibility, the visible flag enabling.
    SetVisible(p->GetAttributes().m_enabled);
    SetEnabled(p->GetAttributes().m_visible);
}

void KAM_3DUIDirectionLightTool::UpdateHandleStates() {
    if (!m_handle) return;
    m_handle->SetState((m_flags & kDragging)  ? KAM_3DUIAbstractHandle::kDragging
                       : (m_flags & kHot)     ? KAM_3DUIAbstractHandle::kHot
                       : (m_flags & kVisible) ? KAM_3DUIAbstractHandle::kIdle
                                              : KAM_3DUIAbstractHandle::kInactive);
}

bool KAM_3DUIDirectionLightTool::HitTest(const KAM_3DUIAbstractHandle*, double x, double y) {
    return m_display && m_display->HitTest(x, y);
}

void KAM_3DUIDirectionLightTool::HandleUIEvent(KAM_UIToolEvent& event) {
    if (m_handle) DispatchUIToolEventToHandle(m_handle.Get(), event);
}

bool KAM_3DUIDirectionLightTool::IsBusy() const {
    return m_handle && (m_handle->GetState() == KAM_3DUIAbstractHandle::kHot ||
                        m_handle->GetState() == KAM_3DUIAbstractHandle::kDragging);
}

void KAM_3DUIDirectionLightTool::OnHandleEvent(KAM_3DUIAbstractHandle*, int code) {
    if (code == kStateChanged && m_display)
        m_display->Redraw();
    else if (code == kMoved)
        WriteToParameters();
}

void KAM_3DUIDirectionLightTool::CreateDisplay() {
    KAM_AbstractGraphicalToolDisplayFactory* factory = KAM_GetToolDisplayFactory();
    m_display.reset(factory ? factory->CreateDirectionLightDisplay() : nullptr);
    if (m_display) m_display->SetTool(this);
}

void KAM_3DUIDirectionLightTool::CreateHandles() {
    if (m_handle) m_handle->ReleaseTool();
    m_handle = KAM_3DUIDirectionLightHandle_ptr::Adopt(new KAM_3DUIDirectionLightHandle);
}

void KAM_3DUIDirectionLightTool::Deactivate() {
    // Released mid-drag: the dynamic transaction still ends.
    if (m_handle && m_handle->GetState() == KAM_3DUIAbstractHandle::kDragging && m_control) {
        m_handle->SetState(KAM_3DUIAbstractHandle::kIdle);
        m_control->setTransactionMode(KAM_TransactionDynamicEnd);
        if (m_parameter) m_control->EndDynamic(GetName());
    }
    m_display.reset();
    if (m_handle) m_handle->ReleaseTool();
    m_handle.Reset();
    KAM_3DUIAbstractTool::Deactivate();
}

KAM_3DUIComponent_ptr KAM_3DUIDirectionLightTool::NewInstance() const {
    return KAM_3DUIComponent_ptr::Adopt(new KAM_3DUIDirectionLightTool);
}

void KAM_3DUIDirectionLightDisplay::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    if (visible)
        (void)Enable();
    else
        (void)Disable();
    Redraw();
}

void KAM_3DUIDirectionLightDisplay::Redraw() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

bool KAM_3DUIDirectionLightDisplay::SetDirection(const double direction[3], bool redraw) {
    ON_3dVector d(direction[0], direction[1], direction[2]);
    if (!d.IsValid() || !d.Unitize()) return false;
    m_direction = d;
    if (redraw) Redraw();
    return true;
}

bool KAM_3DUIDirectionLightDisplay::SunPosition(const ON_Viewport& vp, const ON_3dVector& d, ON_3dPoint& sun,
                                                double& scale) {
    int left = 0, right = 0, bottom = 0, top = 0;
    if (!vp.GetScreenPort(&left, &right, &bottom, &top)) return false;
    const double r = 0.45 * std::min(std::abs(bottom - top), std::abs(right - left));
    const ON_3dPoint target = vp.TargetPoint();
    double s1 = 0.0, s2 = 0.0;
    if (!vp.GetWorldToScreenScale(target, &s1) || !(s1 > 0.0)) return false;
    const ON_3dPoint first = target + d * (r / s1);
    if (!vp.GetWorldToScreenScale(first, &s2) || !(s2 > 0.0)) return false;
    sun = target + d * (r / s2);
    scale = s2;
    return sun.IsValid();
}

bool KAM_3DUIDirectionLightDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool&) {
    if (channel != 0x800 || !m_tool) return true;
    const KAM_3DUIAbstractHandle_ptr handle = m_tool->GetHandle(0);
    if (!handle) return true;
    ON_Color colour(kToolWhite);
    switch (handle->GetState()) {
        case 1: colour = ON_Color(kToolYellow); break;
        case 3: colour = ON_Color(kToolOrange); break;
        case 5: colour = ON_Color(kToolRed); break;
        default: break;
    }
    ON_3dPoint sun;
    double s2 = 0.0;
    if (!SunPosition(dp.VP(), m_direction, sun, s2)) return true;
    // The arrow points at the target, its head half its length.
    DrawArrow(dp, sun + m_direction * (35.0 / s2), sun - m_direction * (35.0 / s2), colour, true);
    DrawLightBall(dp, sun, ON_Color(kToolWhite), ON_Color(kToolRed));
    return true;
}

bool KAM_3DUIDirectionLightDisplay::HitTest(double ex, double ey) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !m_tool) return false;
    const KAM_3DUIAbstractHandle_ptr handle = m_tool->GetHandle(0);
    if (!handle) return false;
    const KAM_Point3d h = handle->GetPosition();
    ON_3dVector d(h.x, h.y, h.z);
    if (!d.IsValid() || !d.Unitize()) return false;
    ON_3dPoint sun;
    double scale = 0.0;
    if (!SunPosition(view->ActiveViewport().VP(), d, sun, scale)) return false;
    ON_2dPoint p;
    if (!WorldToDesktop(sun, *view, p)) return false;
    const double dx = ex - p.x, dy = ey - p.y, d2 = dx * dx + dy * dy;
    return std::isfinite(d2) && d2 < 1e9 && static_cast<int>(d2) < 60;
}
