#include "ui/tools/plane_display.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "ui/tools/draw_primitives.h"
#include "ui/tools/plane_tool.h"
#include "ui/tools/tool_colours.h"
#include "ui/tools/view_services.h"

namespace {

ON_3dPoint On(const KAM_Point3d& p) { return ON_3dPoint(p.x, p.y, p.z); }
ON_3dVector OnV(const KAM_Point3d& p) { return ON_3dVector(p.x, p.y, p.z); }

}  // namespace

ON_Color KAM_3DUIPlaneDisplay::StateColour(int state) {
    return ON_Color(state == 3 ? kToolOrange : state == 5 ? kToolRed : kToolYellow);
}

void KAM_3DUIPlaneDisplay::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    if (visible)
        (void)Enable();
    else
        (void)Disable();
    Redraw();
}

void KAM_3DUIPlaneDisplay::Redraw() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

bool KAM_3DUIPlaneDisplay::MakeAccess() {
    if (m_access) return true;
    if (!m_tool) return false;
    const KAM_ParameterBase_ptr parameter = m_tool->GetParameter();
    if (!parameter || !parameter->IsKindOf("KAM_ParameterListUI")) return false;
    m_access =
        KAM_UiPlaneToolParameterAccess_ptr::Adopt(new KAM_UiPlaneToolParameterAccess(KAM_ParameterList_ptr(parameter)));
    if (!m_access->IsValid()) m_access.Reset();
    return static_cast<bool>(m_access);
}

bool KAM_3DUIPlaneDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool&) {
    if (channel != 0x800 || !m_tool) return true;
    const bool gl = KAM_ToolDrawsWithGl(dp);
    if (gl) {
        glPushAttrib(GL_TRANSFORM_BIT);
        for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
    }
    if (MakeAccess()) {
        const KAM_Plane plane = m_tool->GetPlane();
        const ON_3dPoint O = On(plane.origin);
        const ON_3dVector x = OnV(plane.xAxis), y = OnV(plane.yAxis), z = OnV(plane.zAxis);
        const double L = PixelsToWorld(dp.VP(), 75.0, O);
        int states[5];
        for (int i = 0; i < 5; ++i) {
            const KAM_3DUIAbstractHandle_ptr h = m_tool->GetHandle(i);
            states[i] = h ? h->GetState() : 0;
        }
        const int bits = m_access->GetAttributes() ? m_access->GetAttributes()->GetIntValue() : 0;
        ON_Polyline frame;
        frame.Append(O - L * x - L * y);
        frame.Append(O - L * x + L * y);
        frame.Append(O + L * x + L * y);
        frame.Append(O + L * x - L * y);
        frame.Append(O - L * x - L * y);
        if (gl) {
            glColor3f(1, 1, 1);
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < frame.Count(); ++i) glVertex3d(frame[i].x, frame[i].y, frame[i].z);
            glEnd();
        } else {
            dp.DrawPolyline(frame, ON_Color(kToolWhite), 1, CRhinoDisplayPipeline::kSolidPattern);
        }
        if (bits & 0x1000) DrawSphere(dp, O, 5, StateColour(states[0]));
        const ON_3dVector axes[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            if (!(bits & (0x2000 << i))) continue;
            const ON_3dPoint end = O + axes[i] * L;
            if (states[i + 1] == 3 || states[i + 1] == 5) DrawInfiniteLine(dp, O, end - O, ON_Color(kToolWhite));
            DrawArrow(dp, O, end, StateColour(states[i + 1]), false);
        }
        if (bits & 0x10000) {
            const ON_3dPoint a = O + z * (0.25 * L), b = O + z * (0.45 * L);
            if (states[4] == 3) {
                const ON_3dPoint m = ON_3dPoint((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
                const double v = PixelsToWorld(dp.VP(), 20, m), w = PixelsToWorld(dp.VP(), 30, m);
                const ON_3dVector c = dp.VP().CameraDirection();
                const KAM_Point3d kc(c.x, c.y, c.z);
                KAM_Point3d sk = AreParallel3d(kc, plane.zAxis, 0.001745329252) ? PerpendicularVector3d(plane.zAxis)
                                                                                : CrossProduct3d(kc, plane.zAxis);
                if (sk.Length() > 0) sk = sk * (1.0 / sk.Length());
                const ON_3dVector s = OnV(sk);
                const ON_3dPoint A = m + s * v + z * w, B = m + s * v - z * w;
                const ON_Color red(kToolRed);
                dp.DrawLine(A, B, red, 2, CRhinoDisplayPipeline::kSolidPattern);
                dp.DrawLine(B + z * (0.38 * w) + s * (0.1444 * w), B, red, 2, CRhinoDisplayPipeline::kSolidPattern);
                dp.DrawLine(B + z * (0.38 * w) - s * (0.1444 * w), B, red, 2, CRhinoDisplayPipeline::kSolidPattern);
            }
            DrawCylinder(dp, b, a, StateColour(states[4]), 9, true);
        }
        DrawLabel(dp, plane);
    }
    if (gl) glPopAttrib();
    return true;
}

void KAM_3DUIPlaneDisplay::DrawLabel(CRhinoDisplayPipeline& dp, const KAM_Plane& plane) {
    const KAM_ValueParameter_ptr& uiBits = m_access->GetUiTool()->GetAttributes();
    const int ui = uiBits ? uiBits->GetIntValue() : 0;
    if (!(ui & 0x2)) return;
    const int flags = m_tool->GetFlags();
    if ((ui & 0x100) && !(flags & (KAM_3DUIComponent::kHot | KAM_3DUIComponent::kDragging))) return;
    const KAM_3DUIAbstractHandle_ptr origin = m_tool->GetHandle(0);
    if (!origin) return;
    const ON_3dPoint P = On(origin->GetPosition());
    const double D = 1.2 * PixelsToWorld(dp.VP(), 75, P);
    const ON_3dPoint ends[4] = {P - D * OnV(plane.xAxis), P + D * OnV(plane.xAxis), P - D * OnV(plane.yAxis),
                                P + D * OnV(plane.yAxis)};
    bool any = false;
    double lo = 0, hi = 0, low = 0;
    for (const ON_3dPoint& e : ends) {
        ON_2dPoint port;
        if (!WorldToPort(e, dp, port)) continue;
        lo = any ? std::min(lo, port.x) : port.x;
        hi = any ? std::max(hi, port.x) : port.x;
        low = any ? std::max(low, port.y) : port.y;
        any = true;
    }
    ON_3dPoint Q = P;
    if (any && !ClosestPointOnPortPickLine(Q, ON_2dPoint((lo + hi) / 2, low), dp)) Q = P;
    Q = ON_3dPoint(std::floor(Q.x * 1000) / 1000, std::floor(Q.y * 1000) / 1000, std::floor(Q.z * 1000) / 1000);
    const KAM_ValueParameter_ptr& text = m_access->GetTextParameter();
    if (text) (void)DrawTextAtWorldPoint(dp, text->GetWStringValue().c_str(), Q, true);
}

bool KAM_3DUIPlaneDisplay::HitTestAxis(int axis, double ex, double ey) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !m_tool) return false;
    const KAM_Plane plane = m_tool->GetPlane();
    const ON_3dPoint O = On(plane.origin);
    const ON_Viewport vp = view->ActiveViewport().VP();
    if (!IsInFrustumSides(vp, O)) return false;
    const KAM_Point3d dirs[3] = {plane.xAxis, plane.yAxis, plane.zAxis};
    const ON_3dPoint end = O + OnV(dirs[axis]) * PixelsToWorld(vp, 75, O);
    ON_2dPoint s0, s1;
    if (!WorldToDesktop(O, *view, s0) || !WorldToDesktop(end, *view, s1)) return false;
    const double tx = s1.x - s0.x, ty = s1.y - s0.y, length = std::hypot(tx, ty);
    if (!(length > 0)) return false;
    const double f = ((ex - s0.x) * tx + (ey - s0.y) * ty) / length;
    const double off = std::fabs((ex - s0.x) * ty - (ey - s0.y) * tx) / length;
    return f > 0 && f < length && off < 7;
}

bool KAM_3DUIPlaneDisplay::HitTestXAxis(double x, double y) { return HitTestAxis(0, x, y); }
bool KAM_3DUIPlaneDisplay::HitTestYAxis(double x, double y) { return HitTestAxis(1, x, y); }
bool KAM_3DUIPlaneDisplay::HitTestZAxis(double x, double y) {
    return !HitTestNormalHandle(x, y) && HitTestAxis(2, x, y);
}

bool KAM_3DUIPlaneDisplay::HitTestNormalHandle(double ex, double ey) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !m_tool) return false;
    const KAM_Plane plane = m_tool->GetPlane();
    const ON_3dPoint O = On(plane.origin);
    const ON_Viewport vp = view->ActiveViewport().VP();
    const double L = PixelsToWorld(vp, 75, O);
    const ON_3dPoint a = O + OnV(plane.zAxis) * (0.25 * L), b = O + OnV(plane.zAxis) * (0.45 * L);
    ON_2dPoint sa, sb;
    if (!WorldToDesktop(a, *view, sa) || !WorldToDesktop(b, *view, sb)) return false;
    const double tx = sb.x - sa.x, ty = sb.y - sa.y, length = std::hypot(tx, ty);
    if (!(length > 0)) return false;
    const double f = ((ex - sa.x) * tx + (ey - sa.y) * ty) / length;
    const double off = std::fabs((ex - sa.x) * ty - (ey - sa.y) * tx) / length;
    return f >= 0 && f <= length && off < 7;
}
