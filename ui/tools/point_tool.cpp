#include "ui/tools/point_tool.h"

#include <cmath>

#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/parameter_access.h"
#include "framework/parameters/parameter_ui.h"

namespace {

bool Finite(const KAM_Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.IsSet();
}

}  // namespace

KAM_3DUIPointTool::~KAM_3DUIPointTool() {
    m_display.reset();
    if (m_handle) m_handle->ReleaseTool();
}

void KAM_3DUIPointTool::Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) {
    KAM_3DUIComponent::Bind(parameter, control);
    if (parameter && parameter->IsKindOf("KAM_ParameterListUI")) {
        m_access = KAM_UiPointToolParameterAccess_ptr::Adopt(
            new KAM_UiPointToolParameterAccess(KAM_ParameterList_ptr(parameter)));
        if (!m_access->IsValid()) m_access.Reset();
    } else {
        m_access.Reset();
    }
}

void KAM_3DUIPointTool::BindWithId(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control,
                                   int32_t id) {
    KAM_3DUIComponent::BindWithId(parameter, control, id);
    if (parameter && parameter->IsKindOf("KAM_ParameterArray")) {
        const KAM_ParameterToolArrayAccess array(parameter);
        const int index = array.IndexOfItemId(id);
        Bind(KAM_ParameterBase_ptr(array.GetElementList(index)), control);
    }
}

int KAM_3DUIPointTool::UiAttributes() const {
    const KAM_ValueParameter_ptr& a = m_access ? m_access->GetUiTool()->GetAttributes() : KAM_ValueParameter_ptr();
    return a ? a->GetIntValue() : 0;
}

void KAM_3DUIPointTool::SetUiAttributeBit(int bit, bool on) {
    if (!m_access || !m_access->GetUiTool()->GetAttributes()) return;
    const KAM_ValueParameter_ptr& a = m_access->GetUiTool()->GetAttributes();
    a->SetIntValue(on ? (a->GetIntValue() | bit) : (a->GetIntValue() & ~bit), false);
}

void KAM_3DUIPointTool::WriteToParameters() {
    if (!m_access || !m_handle) return;
    const KAM_Point3d p = m_handle->GetPosition();
    if (!Finite(p)) return;
    m_access->GetToolPosition()->SetPointValue(p, false);
    m_access->DispatchModified();
}

void KAM_3DUIPointTool::UpdateFromParameters() {
    KAM_3DUIMovableHandle* handle = GetMovableHandle();
    if (!m_access || !handle) return;
    KAM_HandleConstraint& c = handle->GetConstraint();
    const KAM_UiToolParameterAccess& ui = *m_access->GetUiTool();
    const int attributes = m_access->GetAttributes() ? m_access->GetAttributes()->GetIntValue() : 0;
    c.m_movable = (attributes & kFixed) == 0;
    if (UiAttributes() & kIncrementChanged) {
        SetUiAttributeBit(kIncrementChanged, false);
        const double increment = ui.GetMovementIncrement() ? ui.GetMovementIncrement()->GetDoubleValue() : 0.0;
        if (increment != c.m_movementIncrement) {
            c.m_movementIncrement = increment;
            c.RebuildSamples();
        }
    }
    const bool snap = (UiAttributes() & kSnapToIncrement) != 0;
    if (snap != c.m_snapToIncrement) {
        c.m_snapToIncrement = snap;
        c.RebuildSamples();
    }
    if (m_access->GetTextParameter()) m_access->SetLabel(m_access->GetTextParameter()->GetWStringValue());
    // Origin when the parameter holds no point; the last valid position when it holds no finite one.
    KAM_Point3d position(0, 0, 0);
    m_access->GetToolPosition()->GetPointValue(position);
    if (Finite(position)) handle->SetPosition(position);
    if (UiAttributes() & kReferenceChanged) {
        SetUiAttributeBit(kReferenceChanged, false);
        if (ui.GetReferenceGeometry()) c.SetReferenceGeometries(ui.GetReferenceGeometry()->GetFeatures());
        m_access->GetToolPosition()->SetPointValue(handle->GetPosition(), false);
    }
    const bool keepOnReference = (UiAttributes() & kKeepOnReference) != 0;
    if (keepOnReference != c.m_keepOnReferenceGeometry) {
        c.m_keepOnReferenceGeometry = keepOnReference;
        c.RebuildSamples();
    }
    if (UiAttributes() & kSnappingChanged) {
        SetUiAttributeBit(kSnappingChanged, false);
        if (ui.GetSnappingGeometry()) c.SetSnappingGeometries(ui.GetSnappingGeometry()->GetFeatures());
    }
    c.m_snapToSnappingGeometry = (UiAttributes() & kSnapToSnapping) != 0;
    if (attributes & kKeepOnLine) {
        KAM_Point3d direction(0, 0, 0);
        if (m_access->GetReferenceDirection()) m_access->GetReferenceDirection()->GetPointValue(direction);
        if (!Finite(direction) || !(direction.SquaredLength() > 0.0))
            direction = KAM_Point3d(0, 0, 0);
        else
            direction = direction * (1.0 / direction.Length());
        c.m_lineDirection = direction;
    }
    c.m_keepOnLine = (attributes & kKeepOnLine) != 0;
    UpdateDisplay();
}

void KAM_3DUIPointTool::UpdateDisplay() {
    if (!m_access) return;
    m_access->SetText(m_access->GetText());
    const int ui = UiAttributes();
    SetEnabled((ui & kToolEnabled) != 0, true);
    SetVisible((ui & kToolVisible) != 0, true);
    if (!(ui & kToolVisible) && m_handle) m_handle->SetState(KAM_3DUIAbstractHandle::kInactive);
    if (m_display) m_display->Redraw();
}

void KAM_3DUIPointTool::UpdateHandleStates() {
    if (!m_handle) return;
    if (m_flags & kVisible)
        m_handle->SetState(KAM_3DUIAbstractHandle::kIdle);
    else if (m_flags & kHot)
        m_handle->SetState(KAM_3DUIAbstractHandle::kHot);
    else if (m_flags & kDragging)
        m_handle->SetState(KAM_3DUIAbstractHandle::kDragging);
}

void KAM_3DUIPointTool::SetVisible(bool visible, bool redraw) {
    if (visible == IsVisible()) return;
    SetUiAttributeBit(kToolVisible, visible);
    KAM_3DUIComponent::SetVisible(visible, redraw);
}

void KAM_3DUIPointTool::SetEnabled(bool enabled, bool redraw) {
    if (enabled == IsEnabled()) return;
    if (m_access) m_access->GetUiTool()->SetToolFlag2(enabled);
    KAM_3DUIComponent::SetEnabled(enabled, redraw);
}

bool KAM_3DUIPointTool::HitTest(const KAM_3DUIAbstractHandle*, double x, double y) {
    return m_display && m_display->HitTest(x, y);
}

void KAM_3DUIPointTool::HandleUIEvent(KAM_UIToolEvent& event) {
    if (m_handle) DispatchUIToolEventToHandle(m_handle.Get(), event);
}

bool KAM_3DUIPointTool::IsBusy() const {
    return m_handle && (m_handle->GetState() == KAM_3DUIAbstractHandle::kHot ||
                        m_handle->GetState() == KAM_3DUIAbstractHandle::kDragging);
}

void KAM_3DUIPointTool::OnHandleEvent(KAM_3DUIAbstractHandle* handle, int code) {
    if (!m_access || !handle) return;
    const KAM_UiToolParameterAccess& ui = *m_access->GetUiTool();
    if (ui.GetEvent()) ui.GetEvent()->SetIntValue(kEventNone, false);
    if (code == kStateChanged) {
        const int state = handle->GetState();
        if (ui.GetEvent() && (state == KAM_3DUIAbstractHandle::kHot || state == KAM_3DUIAbstractHandle::kDragging))
            ui.GetEvent()->SetIntValue(state == KAM_3DUIAbstractHandle::kHot ? kEventHot : kEventDragging, false);
        SetUiAttributeBit(kToolVisible, handle->IsActive());
        const bool highlight = state == KAM_3DUIAbstractHandle::kHot || state == KAM_3DUIAbstractHandle::kDragging;
        if (const KAM_ValueParameterUI_ptr& item = ui.GetItemUI();
            item && item->GetAttributes().m_selected != highlight) {
            item->GetAttributes().m_selected = highlight;
            item->GetAttributes().m_changed = true;
            item->SendAttributeChange(true);
            if (ui.GetSelectionFlag()) ui.GetSelectionFlag()->SetBoolValue(highlight, false);
        }
        m_access->DispatchModified();
    } else if (code == kMoved) {
        if (ui.GetEvent()) ui.GetEvent()->SetIntValue(kEventMoved, false);
        WriteToParameters();
    }
}

void KAM_3DUIPointTool::CreateDisplay() {
    KAM_AbstractGraphicalToolDisplayFactory* factory = KAM_GetToolDisplayFactory();
    m_display.reset(factory ? factory->CreatePointDisplay() : nullptr);
    if (m_display) m_display->SetTool(this);
}

void KAM_3DUIPointTool::CreateHandles() {
    if (m_handle) m_handle->ReleaseTool();
    m_handle = KAM_3DUIAbstractHandle_ptr::Adopt(new KAM_3DUIPositionHandle);
}

void KAM_3DUIPointTool::EndDragIfAny() {
    // Released mid-drag (the dialog or the document closed): the dynamic transaction still ends.
    KAM_3DUIMovableHandle* handle = GetMovableHandle();
    if (!handle || handle->GetState() != KAM_3DUIAbstractHandle::kDragging) return;
    handle->SetState(KAM_3DUIAbstractHandle::kIdle);
    if (!handle->GetConstraint().m_movable || !m_control) return;
    m_control->setTransactionMode(KAM_TransactionDynamicEnd);
    if (m_parameter) m_control->EndDynamic(GetName());
}

void KAM_3DUIPointTool::Deactivate() {
    EndDragIfAny();
    m_display.reset();
    if (m_handle) m_handle->ReleaseTool();
    m_handle.Reset();
    KAM_3DUIAbstractTool::Deactivate();
}

KAM_3DUIComponent_ptr KAM_3DUIPointTool::NewInstance() const {
    return KAM_3DUIComponent_ptr::Adopt(new KAM_3DUIPointTool);
}
