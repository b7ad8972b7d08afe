#include "ui/tools/ui_3d_tool.h"

#include "platform/windows/gdi/win_resource_image.h"
#include "ui/tools/tool_registry.h"

void KAM_3DUIAbstractTool::Activate() {
    if (m_active) return;
    m_active = true;
    KAM_3DUIComponent::Activate();
    CreateHandles();
    const KAM_3DUIAbstractTool_ptr self(this);
    for (int i = 0; i < GetHandleCount(); ++i)
        if (KAM_3DUIAbstractHandle_ptr handle = GetHandle(i)) handle->SetTool(self);
    CreateDisplay();
    KAM_3DUIToolRegistry_ptr registry;
    registry->AddTool(self);
}

void KAM_3DUIAbstractTool::Deactivate() {
    KAM_3DUIToolRegistry_ptr registry;
    registry->RemoveTool(KAM_3DUIAbstractTool_ptr(this));
    m_active = false;
}

KAM_HandleEventResult KAM_3DUIAbstractHandle::OnMouseMove(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnLButtonDown(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnLButtonUp(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnLButtonDblClk(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnMButtonDown(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnMButtonUp(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnMButtonDblClk(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnRButtonDown(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnRButtonUp(double, double) { return {}; }
KAM_HandleEventResult KAM_3DUIAbstractHandle::OnRButtonDblClk(double, double) { return {}; }

void DispatchUIToolEventToHandle(KAM_3DUIAbstractHandle* handle, KAM_UIToolEvent& event) {
    if (!handle || !handle->IsActive()) return;
    // The handle may be dropped by its tool while it reports.
    const KAM_3DUIAbstractHandle_ptr keep(handle);
    const double x = event.m_x, y = event.m_y;
    KAM_HandleEventResult r;
    switch (event.m_kind) {
        case KAM_UIEvent::MouseMove: r = handle->OnMouseMove(x, y); break;
        case KAM_UIEvent::LeftButtonDown: r = handle->OnLButtonDown(x, y); break;
        case KAM_UIEvent::LeftButtonUp: r = handle->OnLButtonUp(x, y); break;
        case KAM_UIEvent::LeftDoubleClick: r = handle->OnLButtonDblClk(x, y); break;
        case KAM_UIEvent::RightButtonDown: r = handle->OnRButtonDown(x, y); break;
        case KAM_UIEvent::RightButtonUp: r = handle->OnRButtonUp(x, y); break;
        case KAM_UIEvent::RightDoubleClick: r = handle->OnRButtonDblClk(x, y); break;
        case KAM_UIEvent::MiddleButtonDown: r = handle->OnMButtonDown(x, y); break;
        case KAM_UIEvent::MiddleButtonUp: r = handle->OnMButtonUp(x, y); break;
        case KAM_UIEvent::MiddleDoubleClick: r = handle->OnMButtonDblClk(x, y); break;
        default: break;
    }
    if (r.m_consumed) event.m_consumed = true;
    const int code =
        r.m_stateChanged ? KAM_3DUIAbstractTool::kStateChanged : (r.m_moved ? KAM_3DUIAbstractTool::kMoved : r.m_code);
    if (r.m_stateChanged || r.m_moved || code != 0)
        if (KAM_3DUIAbstractTool_ptr tool = handle->GetTool()) tool->OnHandleEvent(handle, code);
    if (handle->GetState() == KAM_3DUIAbstractHandle::kHot || handle->GetState() == KAM_3DUIAbstractHandle::kDragging)
        (void)SetCursor(LoadCursorW(nullptr, IDC_HAND));
}
