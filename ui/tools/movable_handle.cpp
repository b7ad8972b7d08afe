#include "ui/tools/movable_handle.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/commands/cmd_operator_base.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"
#include "ui/tools/tool_display.h"

namespace {

bool Finite(const KAM_Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.IsSet();
}

KAM_HandleEventResult StateChange() {
    KAM_HandleEventResult r;
    r.m_consumed = true;
    r.m_stateChanged = true;
    return r;
}

}  // namespace

bool KAM_3DUIMovableHandle::Hit(double x, double y) const { return m_tool && m_tool->HitTest(this, x, y); }

void KAM_3DUIMovableHandle::SetForcedMode(int mode) const {
    if (m_tool && m_tool->GetControl()) m_tool->GetControl()->setTransactionMode(mode);
}

KAM_HandleEventResult KAM_3DUIMovableHandle::OnMouseMove(double x, double y) {
    if (m_state == kIdle && Hit(x, y)) {
        m_state = kHot;
        SetForcedMode(KAM_TransactionUndefined);
        m_grabOffsetValid = false;
        return StateChange();
    }
    if (m_state == kHot && !Hit(x, y)) {
        m_state = kIdle;
        SetForcedMode(KAM_TransactionUndefined);
        m_grabOffsetValid = false;
        return StateChange();
    }
    if (m_state == kDragging && m_constraint.m_movable) {
        MoveTo(x, y);
        SetForcedMode(KAM_TransactionDynamicStep);
        KAM_HandleEventResult r;
        r.m_consumed = true;
        r.m_moved = true;
        return r;
    }
    return {};
}

KAM_HandleEventResult KAM_3DUIMovableHandle::OnLButtonDown(double x, double y) {
    if (m_state != kHot || !Hit(x, y)) return {};
    m_state = kDragging;
    if (m_constraint.m_movable) {
        SetForcedMode(KAM_TransactionDynamicStart);
        if (m_tool && m_tool->GetControl() && m_tool->GetParameter())
            m_tool->GetControl()->StartDynamic(m_tool->GetName());
    }
    return StateChange();
}

KAM_HandleEventResult KAM_3DUIMovableHandle::OnLButtonUp(double x, double y) {
    if (m_state != kDragging) return {};
    m_state = Hit(x, y) ? kHot : kIdle;
    if (m_constraint.m_movable) {
        SetForcedMode(KAM_TransactionDynamicEnd);
        if (m_tool && m_tool->GetControl() && m_tool->GetParameter())
            m_tool->GetControl()->EndDynamic(m_tool->GetName());
    }
    return StateChange();
}

KAM_HandleEventResult KAM_3DUIMovableHandle::OnLButtonDblClk(double, double) {
    KAM_HandleEventResult r;
    if (m_tool && m_tool->GetContextMenu()) {
        // The code carries the tool's unique id, where the dialog looks for it.
        (void)m_tool->GetContextMenu()->SendDefaultItem(m_tool->GetId(), m_tool->GetUniqueId());
        r.m_consumed = true;
    }
    return r;
}

KAM_HandleEventResult KAM_3DUIMovableHandle::OnRButtonDown(double x, double y) {
    KAM_HandleEventResult r;
    r.m_consumed = m_menuDismissed;
    m_menuDismissed = false;
    if (m_state == kHot && Hit(x, y)) {
        // The tool may be deactivated while its menu is open.
        const KAM_3DUIAbstractTool_ptr tool = m_tool;
        if (tool && tool->GetContextMenu()) {
            const int px = std::isfinite(x) ? static_cast<int>(std::clamp(x, double(INT_MIN), double(INT_MAX))) : 0;
            const int py = std::isfinite(y) ? static_cast<int>(std::clamp(y, double(INT_MIN), double(INT_MAX))) : 0;
            const KAM_AbstractContextMenu_ptr menu = tool->GetContextMenu();
            if (menu->TrackAndNotify(px, py, tool->GetId(), tool->GetUniqueId()) == 0) m_menuDismissed = true;
        }
        if (m_state == kHot || m_state == kDragging) m_state = kIdle;
        return StateChange();
    }
    return r;
}

KAM_HandleEventResult KAM_3DUIMovableHandle::OnRButtonUp(double, double) {
    KAM_HandleEventResult r;
    r.m_consumed = m_menuDismissed;
    return r;
}

void KAM_3DUIMovableHandle::MoveTo(double x, double y) {
    KAM_AbstractGraphicalEnvironment* environment = KAM_GetGraphicalEnvironment();
    if (!environment || !Finite(m_position)) return;
    const double screen[2] = {x, y};
    const double at[3] = {m_position.x, m_position.y, m_position.z};
    double picked[3];
    if (!environment->ScreenToWorldAtDepth(screen, at, picked)) return;
    const KAM_Point3d p(picked[0], picked[1], picked[2]);
    if (!Finite(p)) return;
    if (!m_grabOffsetValid) {
        m_grabOffset = m_position - p;
        m_grabOffsetValid = true;
    }
    const KAM_Point3d target = p + m_grabOffset;
    KAM_Point3d moved = m_position;
    if (m_constraint.m_movable) {
        moved = target;
        (void)m_constraint.Apply(moved, m_position, target);
    }
    // A constraint that found nothing sound keeps the last valid position.
    if (Finite(moved)) SetPosition(moved);
}

void KAM_3DUIDirectionLightHandle::MoveTo(double x, double y) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return;
    const ON_Viewport& vp = view->ActiveViewport().VP();
    int left = 0, right = 0, bottom = 0, top = 0;
    ON_Xform c2w;
    if (!vp.GetScreenPort(&left, &right, &bottom, &top) || !vp.GetXform(ON::camera_cs, ON::world_cs, c2w)) return;
    int cx = static_cast<int>(x), cy = static_cast<int>(y);
    view->ScreenToClient(cx, cy);
    const double width = std::abs(right - left), height = std::abs(bottom - top);
    const double px = cx - width / 2.0, py = cy - height / 2.0;
    const double R = 0.45 * std::min(width, height);
    if (!(R > 0.0)) return;
    const double tx = std::clamp(px / R, -1.0, 1.0), ty = std::clamp(-py / R, -1.0, 1.0);
    double tz = std::sqrt(std::max(0.0, 1.0 - tx * tx - ty * ty));
    const ON_3dVector camera = vp.CameraDirection();
    if (camera.x * m_position.x + camera.y * m_position.y + camera.z * m_position.z > 0.0) tz = -tz;
    ON_3dVector v(tx, ty, tz);
    if (!v.Unitize()) return;
    // Camera coordinates to world: the direction only.
    const ON_3dPoint o = c2w * ON_3dPoint(0, 0, 0), e = c2w * ON_3dPoint(v.x, v.y, v.z);
    ON_3dVector w = e - o;
    if (!w.Unitize()) return;
    SetPosition(KAM_Point3d(w.x, w.y, w.z));
}

KAM_HandleEventResult KAM_3DUIClickableHandle::OnMouseMove(double x, double y) {
    const bool hit = m_tool && m_tool->HitTest(this, x, y);
    if ((m_state == kIdle && hit) || (m_state == kHot && !hit)) {
        m_state = hit ? kHot : kIdle;
        if (m_tool && m_tool->GetControl()) m_tool->GetControl()->setTransactionMode(KAM_TransactionUndefined);
        return StateChange();
    }
    return {};
}

KAM_HandleEventResult KAM_3DUIClickableHandle::OnLButtonDown(double x, double y) {
    if (m_state != kHot || !(m_tool && m_tool->HitTest(this, x, y))) return {};
    m_state = kIdle;
    if (m_tool->GetControl()) m_tool->GetControl()->setTransactionMode(KAM_TransactionUndefined);
    KAM_HandleEventResult r;
    r.m_consumed = true;
    r.m_code = KAM_3DUIAbstractTool::kClicked;
    return r;
}
