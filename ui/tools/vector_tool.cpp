#include "ui/tools/vector_tool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/parameter_access.h"
#include "framework/parameters/parameter_ui.h"
#include "kernel/base/surface.h"
#include "ui/tools/tool_colours.h"

namespace {

constexpr int kToolVisible = 1;
constexpr int kToolEnabled = 2;
constexpr int kKeepOnReference = 0x10000;
constexpr int kSnapToIncrement = 0x20000;
constexpr int kSnapToSnapping = 0x40000;
constexpr int kReferenceChanged = 0x1000000;
constexpr int kIncrementChanged = 0x2000000;
constexpr int kSnappingChanged = 0x4000000;

bool Finite(const KAM_Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.IsSet();
}

KAM_Point3d Unit(const KAM_Point3d& v) {
    const double length = v.Length();
    return length > 0.0 && std::isfinite(length) ? v * (1.0 / length) : KAM_Point3d(0, 0, 0);
}

bool Busy(const KAM_3DUIAbstractHandle_ptr& h) {
    return h && (h->GetState() == KAM_3DUIAbstractHandle::kHot || h->GetState() == KAM_3DUIAbstractHandle::kDragging);
}

}  // namespace

KAM_3DUIVectorTool::~KAM_3DUIVectorTool() {
    m_display.reset();
    for (int i = 0; i < 4; ++i)
        if (const KAM_3DUIAbstractHandle_ptr h = GetHandle(i)) h->ReleaseTool();
}

void KAM_3DUIVectorTool::Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) {
    KAM_3DUIComponent::Bind(parameter, control);
    m_access.Reset();
    if (parameter && parameter->IsKindOf("KAM_ParameterListUI")) {
        m_access = KAM_UiVectorToolParameterAccess_ptr::Adopt(
            new KAM_UiVectorToolParameterAccess(KAM_ParameterList_ptr(parameter)));
        if (!m_access->IsValid()) m_access.Reset();
    }
}

void KAM_3DUIVectorTool::BindWithId(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control,
                                    int32_t id) {
    KAM_3DUIComponent::BindWithId(parameter, control, id);
    if (parameter && parameter->IsKindOf("KAM_ParameterArray")) {
        const KAM_ParameterToolArrayAccess array(parameter);
        Bind(KAM_ParameterBase_ptr(array.GetElementList(array.IndexOfItemId(id))), control);
    }
}

KAM_3DUIAbstractHandle_ptr KAM_3DUIVectorTool::GetHandle(int index) const {
    switch (index) {
        case kBase: return KAM_3DUIAbstractHandle_ptr(m_base);
        case kTip: return KAM_3DUIAbstractHandle_ptr(m_tip);
        case kDirection: return KAM_3DUIAbstractHandle_ptr(m_direction);
        case kClickMarker: return KAM_3DUIAbstractHandle_ptr(m_click);
        default: return {};
    }
}

int KAM_3DUIVectorTool::IndexOf(const KAM_3DUIAbstractHandle* handle) const {
    for (int i = 0; i < 4; ++i)
        if (handle && GetHandle(i).Get() == handle) return i;
    return -1;
}

int KAM_3DUIVectorTool::UiAttributes() const {
    const KAM_ValueParameter_ptr& a = m_access ? m_access->GetUiTool()->GetAttributes() : KAM_ValueParameter_ptr();
    return a ? a->GetIntValue() : 0;
}

int KAM_3DUIVectorTool::VectorAttributes() const {
    return m_access && m_access->GetAttributes() ? m_access->GetAttributes()->GetIntValue() : 0;
}

void KAM_3DUIVectorTool::SetUiAttributeBit(int bit, bool on) {
    if (!m_access || !m_access->GetUiTool()->GetAttributes()) return;
    const KAM_ValueParameter_ptr& a = m_access->GetUiTool()->GetAttributes();
    a->SetIntValue(on ? (a->GetIntValue() | bit) : (a->GetIntValue() & ~bit), false);
}

void KAM_3DUIVectorTool::UpdateFromParameters() {
    if (!m_access || !m_base || !m_tip || !m_direction) return;
    KAM_Point3d origin(0, 0, 0);
    m_access->GetOrigin()->GetPointValue(origin);
    if (!Finite(origin)) origin = KAM_Point3d(0, 0, 0);
    m_base->SetPosition(origin);
    const KAM_Point3d tip = m_access->GetTipPosition();
    if (Finite(tip)) m_tip->SetPosition(tip);
    KAM_HandleConstraint& c = m_base->GetConstraint();
    const KAM_UiToolParameterAccess& ui = *m_access->GetUiTool();
    if (UiAttributes() & kReferenceChanged) {
        SetUiAttributeBit(kReferenceChanged, false);
        if (ui.GetReferenceGeometry()) c.SetReferenceGeometries(ui.GetReferenceGeometry()->GetFeatures());
    }
    if (UiAttributes() & kSnappingChanged) {
        SetUiAttributeBit(kSnappingChanged, false);
        if (ui.GetSnappingGeometry()) c.SetSnappingGeometries(ui.GetSnappingGeometry()->GetFeatures());
    }
    c.m_keepOnReferenceGeometry = (UiAttributes() & kKeepOnReference) != 0;
    c.m_snapToSnappingGeometry = (UiAttributes() & kSnapToSnapping) != 0;
    const int attributes = VectorAttributes();
    c.m_movable = (attributes & kBaseFixed) == 0;
    m_tip->GetConstraint().m_movable = (attributes & kTipFixed) == 0;
    if (UiAttributes() & kIncrementChanged) {
        SetUiAttributeBit(kIncrementChanged, false);
        const double increment = ui.GetMovementIncrement() ? ui.GetMovementIncrement()->GetDoubleValue() : 0.0;
        if (increment != c.m_movementIncrement) {
            c.m_movementIncrement = increment;
            c.RebuildSamples();
        }
    }
    KAM_HandleConstraint& d = m_direction->GetConstraint();
    const double degrees = m_access->GetAngleIncrement() ? m_access->GetAngleIncrement()->GetDoubleValue() : 0.0;
    d.m_angleIncrement = degrees * std::numbers::pi / 180.0;
    d.m_snapAngle = (attributes & kSnapAngle) != 0;
    if (m_access->GetAngleMinValue()) d.m_minimumAngle = m_access->GetAngleMinValue()->GetDoubleValue();
    if (m_access->GetAngleMaxValue()) d.m_maximumAngle = m_access->GetAngleMaxValue()->GetDoubleValue();
    d.m_limitAngle = (attributes & kLimitAngle) != 0;
    d.m_rotationPlane = m_access->GetRotationPlane();
    d.m_movable = (attributes & kDirectionFixed) == 0;
    Layout(kBase);
    UpdateDisplay();
}

void KAM_3DUIVectorTool::UpdateDisplay() {
    if (!m_access) return;
    const int ui = UiAttributes();
    if (m_display) m_display->SetVisible((ui & kToolVisible) != 0);
    if (m_base) {
        KAM_HandleConstraint& c = m_base->GetConstraint();
        const KAM_ValueParameter_ptr& increment = m_access->GetUiTool()->GetMovementIncrement();
        const double value = increment ? increment->GetDoubleValue() : 0.0;
        const bool snap = (ui & kSnapToIncrement) != 0;
        if (value != c.m_movementIncrement || snap != c.m_snapToIncrement) {
            c.m_movementIncrement = value;
            c.m_snapToIncrement = snap;
            c.RebuildSamples();
        }
    }
    if (m_click) {
        if (VectorAttributes() & kHideClickMarker)
            m_click->SetState(KAM_3DUIAbstractHandle::kInactive);
        else
            m_click->SetState(m_click->GetState() | 1);
    }
    if (m_display) m_display->Redraw();
}

void KAM_3DUIVectorTool::Layout(int index) {
    if (!m_access || !m_base || !m_tip || !m_direction || !m_click || index == kClickMarker || index < 0) return;
    const KAM_Point3d B = m_base->GetPosition(), T = m_tip->GetPosition();
    KAM_Point3d D = m_direction->GetPosition();
    KAM_Point3d v(0, 0, 0);
    m_access->GetDirection()->GetPointValue(v);
    if (!Finite(v)) v = T - B;
    const KAM_Point3d u = Unit(v);
    KAM_Point3d B2 = B, T2 = T, D2 = D;
    if (index == kBase) {
        KAM_HandleConstraint& c = m_base->GetConstraint();
        if (c.m_movable) (void)c.Apply(B2, B, B);
        T2 = B2 + v;
        if ((UiAttributes() & kKeepOnReference) && (VectorAttributes() & kAlongReferenceNormal)) {
            const auto* surface = KAM_KindCast<KAM_Surface>(c.m_usedReferenceGeometry.Get());
            KAM_Point3d n(0, 0, 0);
            if (surface && KAM_IsSet(c.m_usedParameters[0]) && KAM_IsSet(c.m_usedParameters[1]))
                n = Unit(surface->NormalAt(c.m_usedParameters[0], c.m_usedParameters[1], 1, 1));
            // Without a normal there (no surface, or none at the point) the arrow keeps its direction.
            if (n.SquaredLength() > 0.0) T2 = B2 + v.Length() * n;
        }
        D2 = B2 + kGoldenSectionComplement * (T2 - B2);
    } else if (index == kDirection) {
        if (VectorAttributes() & kKeepInRotationPlane) {
            KAM_Point3d onPlane = D;
            (void)m_access->GetRotationPlane().ClosestPointTo(D, onPlane);
            D = onPlane;
        }
        const KAM_Point3d w = Unit(D - B);
        if (w.SquaredLength() > 0.0) T2 = B + v.Length() * w;
        D2 = D;
    } else if (index == kTip) {
        const double at[3] = {B.x + v.x, B.y + v.y, B.z + v.z};
        KAM_AbstractGraphicalEnvironment* environment = KAM_GetGraphicalEnvironment();
        const double minimum = 28.0 * (environment ? environment->PixelSizeAt(at) : 0.0);
        const double s = std::max(DotProduct3d(u, T - B), minimum);
        T2 = B + s * u;
        D2 = B + kGoldenSectionComplement * (T2 - B);
    }
    // Nothing that is not finite reaches the parameters or the handles.
    if (!Finite(B2) || !Finite(T2) || !Finite(D2)) return;
    m_access->GetOrigin()->SetPointValue(B2, false);
    m_access->GetDirection()->SetVectorValue(T2 - B2, false);
    m_base->SetPosition(B2);
    m_tip->SetPosition(T2);
    if (m_sphere) {
        m_sphere->SetCentre(B2);
        m_sphere->SetRadius(Distance3d(D2, B2));
    }
    m_direction->SetPosition(D2);
    if (m_display)
        m_display->SetAngle(index == kDirection ? m_direction->GetConstraint().m_currentAngle : KAM_UNSET_VALUE);
    m_click->SetPosition((B2 + T2) * 0.5);
}

void KAM_3DUIVectorTool::SetVisible(bool visible, bool redraw) {
    if (((UiAttributes() & kToolVisible) != 0) != visible) SetUiAttributeBit(kToolVisible, visible);
    KAM_3DUIComponent::SetVisible(visible, redraw);
}

void KAM_3DUIVectorTool::SetEnabled(bool enabled, bool redraw) {
    if (m_access && ((UiAttributes() & kToolEnabled) != 0) != enabled) m_access->GetUiTool()->SetToolFlag2(enabled);
    KAM_3DUIComponent::SetEnabled(enabled, redraw);
}

bool KAM_3DUIVectorTool::HitTest(const KAM_3DUIAbstractHandle* handle, double x, double y) {
    if (!m_display) return false;
    switch (IndexOf(handle)) {
        case kBase: return m_display->HitTestBase(x, y);
        case kTip: return m_display->HitTestTip(x, y);
        case kDirection: return m_display->HitTestRotationHandle(x, y);
        case kClickMarker: return m_display->HitTestClickHandle(x, y);
        default: return false;
    }
}

void KAM_3DUIVectorTool::HandleUIEvent(KAM_UIToolEvent& event) {
    if (!(UiAttributes() & kToolVisible)) return;
    int busy = -1;
    for (int i = 0; i < 4; ++i)
        if (Busy(GetHandle(i))) busy = i;
    if (busy >= 0) {
        const KAM_3DUIAbstractHandle_ptr handle = GetHandle(busy);
        DispatchUIToolEventToHandle(handle.Get(), event);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const KAM_3DUIAbstractHandle_ptr handle = GetHandle(i);
        if (!handle) continue;
        DispatchUIToolEventToHandle(handle.Get(), event);
        if (Busy(handle)) break;
    }
}

bool KAM_3DUIVectorTool::AnyHandleBusy() const {
    for (int i = 0; i < 4; ++i)
        if (Busy(GetHandle(i))) return true;
    return false;
}

bool KAM_3DUIVectorTool::IsBusy() const { return AnyHandleBusy(); }

bool KAM_3DUIVectorTool::UpdateHighlight() {
    const KAM_UiToolParameterAccess& ui = *m_access->GetUiTool();
    const bool highlight = AnyHandleBusy();
    const KAM_ValueParameterUI_ptr& item = ui.GetItemUI();
    if (!item || item->GetAttributes().m_selected == highlight) return false;
    item->GetAttributes().m_selected = highlight;
    item->GetAttributes().m_changed = true;
    return true;
}

void KAM_3DUIVectorTool::OnHandleEvent(KAM_3DUIAbstractHandle* handle, int code) {
    if (!m_access || !handle) return;
    const int index = IndexOf(handle);
    if (index < 0) return;
    const KAM_UiToolParameterAccess& ui = *m_access->GetUiTool();
    auto setEvent = [&](unsigned int value) {
        if (ui.GetEvent()) ui.GetEvent()->SetIntValue(static_cast<int>(value), false);
    };
    setEvent(0);
    if (UpdateHighlight()) {
        ui.GetItemUI()->SendAttributeChange(true);
        if (ui.GetSelectionFlag()) ui.GetSelectionFlag()->SetBoolValue(AnyHandleBusy(), false);
    }
    bool announce = true;
    if (code == kStateChanged) {
        const unsigned int hot[4] = {0x40000000u, 0x70000000u, 0x60000000u, 0x50000000u};
        const unsigned int dragging[3] = {0x80000000u, 0xa0000000u, 0x90000000u};
        if (handle->GetState() == KAM_3DUIAbstractHandle::kHot)
            setEvent(hot[index]);
        else if (handle->GetState() == KAM_3DUIAbstractHandle::kDragging && index < kClickMarker)
            setEvent(dragging[index]);
    } else if (code == kClicked && index == kClickMarker) {
        setEvent(0xb0000000u);
    } else if (code == kMoved && index < kClickMarker) {
        const unsigned int moved[3] = {0x10000000u, 0x30000000u, 0x20000000u};
        setEvent(moved[index]);
        Layout(index);
    } else {
        announce = false;
    }
    if (announce && !m_guard) {
        m_guard = true;
        (void)UpdateHighlight();
        if (ui.GetItemUI()) ui.GetItemUI()->SendAttributeChange(true);
        if (ui.GetSelectionFlag()) ui.GetSelectionFlag()->SetBoolValue(AnyHandleBusy(), false);
        m_access->DispatchModified();
        m_guard = false;
    }
    if (m_display) m_display->Redraw();
}

void KAM_3DUIVectorTool::CreateDisplay() {
    m_display.reset();
    KAM_AbstractGraphicalToolDisplayFactory* factory = KAM_GetToolDisplayFactory();
    m_display.reset(factory ? factory->CreateVectorDisplay() : nullptr);
    if (m_display) m_display->SetTool(this);
}

void KAM_3DUIVectorTool::CreateHandles() {
    for (int i = 0; i < 4; ++i)
        if (const KAM_3DUIAbstractHandle_ptr h = GetHandle(i)) h->ReleaseTool();
    const KAM_3DUIAbstractTool_ptr self(this);
    auto make = [&](const KAM_Point3d& at) {
        KAM_3DUIMovableHandle_ptr h = KAM_3DUIMovableHandle_ptr::Adopt(new KAM_3DUIPositionHandle);
        h->SetState(KAM_3DUIAbstractHandle::kIdle);
        h->SetPosition(at);
        h->SetTool(self);
        return h;
    };
    m_base = make(KAM_Point3d(0, 0, 0));
    m_tip = make(KAM_Point3d(1, 0, 0));
    m_direction = make(KAM_Point3d(kGoldenSectionComplement, 0, 0));
    m_click = KAM_3DUIClickableHandle_ptr::Adopt(new KAM_3DUIClickableHandle);
    m_click->SetState(KAM_3DUIAbstractHandle::kIdle);
    m_click->SetPosition(KAM_Point3d(0.5, 0, 0));
    m_click->SetTool(self);
    m_sphere = KAM_Sphere_ptr::Adopt(new KAM_Sphere(KAM_Point3d(0, 0, 0), 1.0));
    KAM_HandleConstraint& d = m_direction->GetConstraint();
    d.m_referenceGeometries.Clear();
    d.m_referenceGeometries.Append(KAM_Geometry3d_ptr(m_sphere));
    d.m_keepOnReferenceGeometry = true;
}

void KAM_3DUIVectorTool::EndDragIfAny() {
    // Released mid-drag (the dialog or the document closed): the dynamic transaction still ends.
    for (const KAM_3DUIMovableHandle_ptr& h : {m_base, m_tip, m_direction}) {
        if (!h || h->GetState() != KAM_3DUIAbstractHandle::kDragging) continue;
        h->SetState(KAM_3DUIAbstractHandle::kIdle);
        if (!h->GetConstraint().m_movable || !m_control) continue;
        m_control->setTransactionMode(KAM_TransactionDynamicEnd);
        if (m_parameter) m_control->EndDynamic(GetName());
    }
}

void KAM_3DUIVectorTool::Deactivate() {
    EndDragIfAny();
    for (int i = 0; i < 4; ++i)
        if (const KAM_3DUIAbstractHandle_ptr h = GetHandle(i)) h->ReleaseTool();
    m_base.Reset(), m_tip.Reset(), m_direction.Reset(), m_click.Reset();
    m_display.reset();
    KAM_3DUIAbstractTool::Deactivate();
}

KAM_3DUIComponent_ptr KAM_3DUIVectorTool::NewInstance() const {
    return KAM_3DUIComponent_ptr::Adopt(new KAM_3DUIVectorTool);
}
