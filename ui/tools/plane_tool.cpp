#include "ui/tools/plane_tool.h"

#include <cmath>

#include "kernel/base/curve3d.h"
#include "kernel/base/surface.h"

namespace {

constexpr int kFlipped = 0x10;
constexpr int kReseat = 0x800;
constexpr int kShowDisplay = 2;
constexpr int kKeepOnReference = 0x10000;
constexpr int kSnapToIncrement = 0x20000;
constexpr int kSnapToSnapping = 0x40000;
constexpr int kReferenceChanged = 0x1000000;
constexpr int kIncrementChanged = 0x2000000;
constexpr int kSnappingChanged = 0x4000000;

bool Finite(const KAM_Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.IsSet();
}

KAM_Point3d Unit(KAM_Point3d v) {
    const double length = v.Length();
    return length > 0.0 && std::isfinite(length) ? v * (1.0 / length) : KAM_Point3d(0, 0, 0);
}

}  // namespace

KAM_3DUIPlaneTool::~KAM_3DUIPlaneTool() {
    m_display.reset();
    for (auto& h : m_axes)
        if (h) h->ReleaseTool();
    if (m_normal) m_normal->ReleaseTool();
}

void KAM_3DUIPlaneTool::Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) {
    KAM_3DUIComponent::Bind(parameter, control);
    m_access.Reset();
    if (parameter && parameter->IsKindOf("KAM_ParameterListUI")) {
        m_access = KAM_UiPlaneToolParameterAccess_ptr::Adopt(
            new KAM_UiPlaneToolParameterAccess(KAM_ParameterList_ptr(parameter)));
        if (!m_access->IsValid()) m_access.Reset();
    }
}

KAM_3DUIAbstractHandle_ptr KAM_3DUIPlaneTool::GetHandle(int index) const {
    if (index >= kOrigin && index <= kZAxis) return KAM_3DUIAbstractHandle_ptr(m_axes[index]);
    if (index == kNormal) return KAM_3DUIAbstractHandle_ptr(m_normal);
    return {};
}

int KAM_3DUIPlaneTool::IndexOf(const KAM_3DUIAbstractHandle* handle) const {
    for (int i = 0; i < 4; ++i)
        if (m_axes[i].Get() == handle) return i;
    return m_normal.Get() == handle ? kNormal : -1;
}

KAM_Plane KAM_3DUIPlaneTool::GetPlane() const {
    KAM_Plane plane;
    if (!m_access || !m_access->GetPlane()->GetPlaneValue(plane)) return KAM_Plane();
    return plane;
}

int KAM_3DUIPlaneTool::PlaneAttributes() const {
    return m_access && m_access->GetAttributes() ? m_access->GetAttributes()->GetIntValue() : 0;
}

int KAM_3DUIPlaneTool::UiAttributes() const {
    const KAM_ValueParameter_ptr& a = m_access ? m_access->GetUiTool()->GetAttributes() : KAM_ValueParameter_ptr();
    return a ? a->GetIntValue() : 0;
}

void KAM_3DUIPlaneTool::SetUiAttributeBit(int bit, bool on) {
    if (!m_access || !m_access->GetUiTool()->GetAttributes()) return;
    const KAM_ValueParameter_ptr& a = m_access->GetUiTool()->GetAttributes();
    a->SetIntValue(on ? (a->GetIntValue() | bit) : (a->GetIntValue() & ~bit), false);
}

void KAM_3DUIPlaneTool::WritePlane(const KAM_Plane& plane) {
    // Only a sound frame reaches the parameter.
    if (!Finite(plane.origin) || !Finite(plane.xAxis) || !Finite(plane.yAxis) || !Finite(plane.zAxis)) return;
    m_access->GetPlane()->SetPlaneValue(plane, true);
}

KAM_Plane KAM_3DUIPlaneTool::Seat(const KAM_Plane& plane, const KAM_Point3d& at) {
    const KAM_HandleConstraint& c = m_axes[kOrigin]->GetConstraint();
    KAM_Point3d direction(0, 0, 0);
    KAM_Array<double> parameters;
    if (const KAM_Curve3d* curve = KAM_KindCast<KAM_Curve3d>(c.m_usedReferenceGeometry.Get());
        curve && KAM_IsSet(c.m_usedParameters[0])) {
        direction = Unit(curve->TangentAt(c.m_usedParameters[0], 1));
        parameters.Append(c.m_usedParameters[0]);
    } else if (const KAM_Surface* surface = KAM_KindCast<KAM_Surface>(c.m_usedReferenceGeometry.Get());
               surface && KAM_IsSet(c.m_usedParameters[0]) && KAM_IsSet(c.m_usedParameters[1])) {
        direction = Unit(surface->NormalAt(c.m_usedParameters[0], c.m_usedParameters[1], 1, 1));
        parameters.Append(c.m_usedParameters[0]);
        parameters.Append(c.m_usedParameters[1]);
    }
    KAM_Plane seated = plane;
    if (!seated.CreateFromNormal(at, direction)) {
        // No direction there: the plane keeps its orientation and moves to the point.
        seated = plane;
        seated.origin = at;
        seated.d = -DotProduct3d(seated.zAxis, at);
    }
    m_access->GetUiTool()->SetUsedReferenceGeometry(c.m_usedReferenceIndex, parameters);
    if ((PlaneAttributes() & kFlipped) && KAM_IsSet(seated.d)) (void)seated.Flip();
    return seated;
}

void KAM_3DUIPlaneTool::UpdateFromParameters() {
    if (!m_access || !m_axes[kOrigin]) return;
    if (m_display) m_display->SetVisible((UiAttributes() & kShowDisplay) != 0);
    KAM_Plane plane = GetPlane();
    const int attributes = PlaneAttributes();
    KAM_3DUIMovableHandle& origin = *m_axes[kOrigin];
    origin.GetConstraint().m_movable = true;
    if (!(attributes & 1))
        origin.SetState(KAM_3DUIAbstractHandle::kInactive);
    else if (origin.GetState() == KAM_3DUIAbstractHandle::kInactive)
        origin.SetState(KAM_3DUIAbstractHandle::kIdle);
    const int bits[3] = {2, 4, 8};
    for (int i = 0; i < 3; ++i) {
        KAM_3DUIMovableHandle& axis = *m_axes[i + 1];
        if (!(attributes & bits[i])) {
            axis.SetState(KAM_3DUIAbstractHandle::kInactive);
            axis.GetConstraint().m_movable = false;
        } else if (axis.GetState() == KAM_3DUIAbstractHandle::kInactive) {
            axis.SetState(KAM_3DUIAbstractHandle::kIdle);
            axis.GetConstraint().m_movable = true;
        }
    }
    if (!(attributes & 0x20))
        m_normal->SetState(KAM_3DUIAbstractHandle::kInactive);
    else if (m_normal->GetState() == KAM_3DUIAbstractHandle::kInactive)
        m_normal->SetState(KAM_3DUIAbstractHandle::kIdle);
    KAM_HandleConstraint& c = origin.GetConstraint();
    const KAM_UiToolParameterAccess& ui = *m_access->GetUiTool();
    if (UiAttributes() & kIncrementChanged) {
        SetUiAttributeBit(kIncrementChanged, false);
        const double increment = ui.GetMovementIncrement() ? ui.GetMovementIncrement()->GetDoubleValue() : 0.0;
        if (increment != c.m_movementIncrement) {
            c.m_movementIncrement = increment;
            c.RebuildSamples();
        }
    }
    c.m_keepOnReferenceGeometry = (UiAttributes() & kKeepOnReference) != 0;
    const bool snap = (UiAttributes() & kSnapToIncrement) != 0;
    if (snap != c.m_snapToIncrement) {
        c.m_snapToIncrement = snap;
        c.RebuildSamples();
    }
    if (UiAttributes() & kReferenceChanged) {
        SetUiAttributeBit(kReferenceChanged, false);
        if (ui.GetReferenceGeometry()) c.SetReferenceGeometries(ui.GetReferenceGeometry()->GetFeatures());
        if (attributes & kFlipped) m_access->GetAttributes()->SetIntValue(attributes & ~kFlipped, false);
        KAM_Point3d result = plane.origin;
        (void)c.Apply(result, KAM_Point3d(0, 0, 0), plane.origin);
        if (Finite(result)) {
            plane = Seat(plane, result);
            WritePlane(plane);
        }
    }
    if (UiAttributes() & kSnappingChanged) {
        SetUiAttributeBit(kSnappingChanged, false);
        if (ui.GetSnappingGeometry()) c.SetSnappingGeometries(ui.GetSnappingGeometry()->GetFeatures());
    }
    c.m_snapToSnappingGeometry = (UiAttributes() & kSnapToSnapping) != 0;
    const KAM_Point3d axes[3] = {plane.xAxis, plane.yAxis, plane.zAxis};
    for (int i = 0; i < 4; ++i) {
        m_axes[i]->SetPosition(plane.origin);
        if (i > 0) m_axes[i]->GetConstraint().m_lineDirection = Unit(axes[i - 1]);
    }
    if (m_display) m_display->Redraw();
}

void KAM_3DUIPlaneTool::UpdateDisplay() {
    if (m_display) m_display->Redraw();
}

bool KAM_3DUIPlaneTool::HitTest(const KAM_3DUIAbstractHandle* handle, double x, double y) {
    const int index = IndexOf(handle);
    if (index == kOrigin) {
        KAM_AbstractGraphicalEnvironment* environment = KAM_GetGraphicalEnvironment();
        const KAM_Point3d p = handle->GetPosition();
        const double world[3] = {p.x, p.y, p.z};
        double desktop[2];
        if (!environment || !environment->WorldToScreen(world, desktop)) return false;
        const double dx = x - desktop[0], dy = y - desktop[1];
        return dx * dx + dy * dy < 60.0;
    }
    if (!m_display) return false;
    switch (index) {
        case kXAxis: return m_display->HitTestXAxis(x, y);
        case kYAxis: return m_display->HitTestYAxis(x, y);
        case kZAxis: return m_display->HitTestZAxis(x, y);
        case kNormal: return m_display->HitTestNormalHandle(x, y);
        default: return false;
    }
}

void KAM_3DUIPlaneTool::HandleUIEvent(KAM_UIToolEvent& event) {
    if (m_current) {
        const KAM_3DUIMovableHandle_ptr current = m_current;
        DispatchUIToolEventToHandle(current.Get(), event);
        if (!event.m_consumed) m_current.Reset();
    }
    if (!m_current)
        for (int i = 0; i < 5 && !event.m_consumed; ++i) {
            const KAM_3DUIAbstractHandle_ptr handle = GetHandle(i);
            if (!handle) continue;
            DispatchUIToolEventToHandle(handle.Get(), event);
            if (event.m_consumed && i < kNormal) m_current = KAM_3DUIMovableHandle_ptr(handle);
        }
    if (m_display) m_display->Redraw();
}

bool KAM_3DUIPlaneTool::IsBusy() const {
    for (const auto& h : m_axes)
        if (h && (h->GetState() == KAM_3DUIAbstractHandle::kHot || h->GetState() == KAM_3DUIAbstractHandle::kDragging))
            return true;
    return false;
}

void KAM_3DUIPlaneTool::OnHandleEvent(KAM_3DUIAbstractHandle* handle, int code) {
    if (!m_access || !handle) return;
    const int index = IndexOf(handle);
    if (index < 0) return;
    const KAM_ValueParameter_ptr& event = m_access->GetUiTool()->GetEvent();
    auto setEvent = [&](unsigned int value) {
        if (event) event->SetIntValue(static_cast<int>(value), false);
    };
    KAM_Plane plane = GetPlane();
    setEvent(0);
    if (code == kStateChanged) {
        if (handle->GetState() == KAM_3DUIAbstractHandle::kHot) {
            const unsigned int hot[5] = {0x10000000u, 0x20000000u, 0x30000000u, 0x40000000u, 0x50000000u};
            setEvent(hot[index]);
        } else if (handle->GetState() == KAM_3DUIAbstractHandle::kDragging && index < kNormal) {
            m_dragOffset = handle->GetPosition() - plane.origin;
            const unsigned int dragging[4] = {0x60000000u, 0x70000000u, 0x80000000u, 0x90000000u};
            setEvent(dragging[index]);
        }
    } else if (code == kClicked && index == kNormal) {
        plane = GetPlane();
        if (KAM_IsSet(plane.d) && plane.Flip()) WritePlane(plane);
        if (m_access->GetAttributes()) m_access->GetAttributes()->SetIntValue(PlaneAttributes() ^ kFlipped, false);
        setEvent(0xa0000000u);
    } else if (code == kMoved && index < kNormal) {
        const KAM_Point3d candidate = handle->GetPosition() - m_dragOffset;
        KAM_Point3d result = plane.origin;
        KAM_3DUIMovableHandle& origin = *m_axes[kOrigin];
        if (origin.GetConstraint().m_movable && Finite(candidate)) {
            result = candidate;
            (void)origin.GetConstraint().Apply(result, plane.origin, candidate);
        }
        if (Finite(result)) {
            if ((UiAttributes() & kKeepOnReference) && (PlaneAttributes() & kReseat)) {
                plane = Seat(plane, result);
            } else {
                plane.origin = result;
                plane.d = -DotProduct3d(plane.zAxis, result);
            }
            WritePlane(plane);
        }
        const unsigned int moved[4] = {0xb0000000u, 0xc0000000u, 0xd0000000u, 0xe0000000u};
        setEvent(moved[index]);
    }
    m_access->DispatchModified();
}

void KAM_3DUIPlaneTool::CreateDisplay() {
    KAM_AbstractGraphicalToolDisplayFactory* factory = KAM_GetToolDisplayFactory();
    m_display.reset(factory ? factory->CreatePlaneDisplay() : nullptr);
    if (m_display) m_display->SetTool(this);
}

void KAM_3DUIPlaneTool::CreateHandles() {
    const KAM_3DUIAbstractTool_ptr self(this);
    const KAM_Point3d directions[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        if (m_axes[i]) m_axes[i]->ReleaseTool();
        m_axes[i] = KAM_3DUIMovableHandle_ptr::Adopt(new KAM_3DUIMovableHandle);
        if (i > 0) {
            m_axes[i]->GetConstraint().m_keepOnLine = true;
            m_axes[i]->GetConstraint().m_lineDirection = directions[i - 1];
        }
        m_axes[i]->SetState(KAM_3DUIAbstractHandle::kIdle);
        m_axes[i]->SetTool(self);
    }
    if (m_normal) m_normal->ReleaseTool();
    m_normal = KAM_3DUIClickableHandle_ptr::Adopt(new KAM_3DUIClickableHandle);
    m_normal->SetState(KAM_3DUIAbstractHandle::kIdle);
    m_normal->SetTool(self);
}

void KAM_3DUIPlaneTool::Deactivate() {
    KAM_3DUIAbstractTool::Deactivate();
    m_current.Reset();
    for (auto& h : m_axes) {
        if (h) h->ReleaseTool();
        h.Reset();
    }
    if (m_normal) m_normal->ReleaseTool();
    m_normal.Reset();
    m_display.reset();
}

KAM_3DUIComponent_ptr KAM_3DUIPlaneTool::NewInstance() const {
    return KAM_3DUIComponent_ptr::Adopt(new KAM_3DUIPlaneTool);
}
