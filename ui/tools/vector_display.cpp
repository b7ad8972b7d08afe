#include "ui/tools/vector_display.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>

#include "platform/opennurbs/on_4i_rect.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "ui/tools/draw_primitives.h"
#include "ui/tools/tool_colours.h"
#include "ui/tools/vector_tool.h"
#include "ui/tools/view_services.h"

namespace {

constexpr int kTipNeverHit = 0x1;
constexpr int kRingAxes = 0x4;
constexpr int kNoDirectionPart = 0x20;
constexpr int kNoClickPart = 0x40;
constexpr int kShowLength = 0x1000;
constexpr int kShowAngle = 0x2000;
constexpr int kShowText = 0x4000;
constexpr int kTextOnlyWhenHot = 0x100;

ON_3dVector Unit(const ON_3dVector& v) {
    const double length = v.Length();
    return length > 0.0 && std::isfinite(length) ? v * (1.0 / length) : v;
}

ON_3dVector Cross(const ON_3dVector& a, const ON_3dVector& b) {
    return ON_3dVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double Dot(const ON_3dVector& a, const ON_3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

ON_3dPoint On(const KAM_Point3d& p) { return ON_3dPoint(p.x, p.y, p.z); }
ON_3dVector OnV(const KAM_Point3d& p) { return ON_3dVector(p.x, p.y, p.z); }

// Four significant digits in the general format of a standard stream.
std::wstring Digits4(double value) {
    std::wostringstream s;
    s.precision(4);
    s << value;
    return s.str();
}

// The perpendicular of a unit vector by its largest components, as the cones pick it.
ON_3dVector Perpendicular(const ON_3dVector& d) {
    ON_3dVector p;
    if (std::fabs(d.y) >= std::fabs(d.x))
        p = std::fabs(d.x) <= std::fabs(d.z) ? ON_3dVector(0, d.z, -d.y) : ON_3dVector(d.y, -d.x, 0);
    else
        p = std::fabs(d.y) <= std::fabs(d.z) ? ON_3dVector(d.z, 0, -d.x) : ON_3dVector(d.y, -d.x, 0);
    return Unit(p);
}

bool Busy(int state) { return state == 3 || state == 5; }

}  // namespace

ON_Color KAM_3DUIVectorDisplay::StateColour(int state) {
    switch (state) {
        case 0: return ON_Color(kToolWhite);
        case 1: return ON_Color(kToolYellow);
        case 3: return ON_Color(kToolOrange);
        case 5: return ON_Color(kToolRed);
        default: return ON_Color(kToolBlack);
    }
}

void KAM_3DUIVectorDisplay::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    if (visible)
        (void)Enable();
    else
        (void)Disable();
    Redraw();
}

void KAM_3DUIVectorDisplay::Redraw() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

bool KAM_3DUIVectorDisplay::MakeAccess() {
    if (m_access) return true;
    if (!m_tool) return false;
    const KAM_ParameterBase_ptr parameter = m_tool->GetParameter();
    if (!parameter || !parameter->IsKindOf("KAM_ParameterListUI")) return false;
    m_access = KAM_UiVectorToolParameterAccess_ptr::Adopt(
        new KAM_UiVectorToolParameterAccess(KAM_ParameterList_ptr(parameter)));
    if (!m_access->IsValid()) m_access.Reset();
    return static_cast<bool>(m_access);
}

int KAM_3DUIVectorDisplay::HandleState(int index) const {
    const KAM_3DUIAbstractHandle_ptr h = m_tool ? m_tool->GetHandle(index) : KAM_3DUIAbstractHandle_ptr();
    return h ? h->GetState() : 0;
}

void KAM_3DUIVectorDisplay::ReadState() {
    ON_3dPoint* positions[4] = {&m_base, &m_tip, &m_direction, &m_click};
    for (int i = 0; i < 4; ++i)
        if (const KAM_3DUIAbstractHandle_ptr h = m_tool->GetHandle(i)) *positions[i] = On(h->GetPosition());
    m_rotationPlane = m_access->GetRotationPlane();
    m_text = m_access->GetText();
    m_vectorBits = m_access->GetAttributes() ? m_access->GetAttributes()->GetIntValue() : 0;
    const KAM_ValueParameter_ptr& ui = m_access->GetUiTool()->GetAttributes();
    m_uiBits = ui ? ui->GetIntValue() : 0;
}

bool KAM_3DUIVectorDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool&) {
    if (!MakeAccess() || channel != 0x800) return true;
    ReadState();
    const ON_Viewport& vp = dp.VP();
    const ON_3dPoint B = m_base, T = m_tip;
    const double m = PixelsToWorld(vp, 28, T);
    const ON_3dVector d = Unit(T - B);
    ON_3dPoint S = T - d * m;
    if (Dot(S - B, T - B) < 0) S = B;
    // The cone head and, while the tip is held, its line and the length.
    const int tipState = HandleState(1);
    DrawCone(dp, S, T, m * 0.25, StateColour(tipState));
    if (Busy(tipState)) {
        DrawInfiniteLine(dp, B, d, ON_Color(kToolWhite));
        if (m_vectorBits & kShowLength) {
            const std::wstring text = Digits4((T - B).Length());
            ON_4iRect rect;
            double x = 0, y = 0;
            ON_2dPoint port;
            if (WorldToPort(T, dp, port)) x = port.x, y = port.y;
            (void)dp.MeasureString(rect, text.c_str(), ON_2dPoint(x, y), true, 12, L"Arial");
            const double w = PixelsToWorld(vp, rect.Width() + 3.0, T);
            dp.DrawDot(T + d * w, text.c_str(), ON_Color(kToolWhite), ON_Color(kToolBlack));
        }
    }
    DrawCylinder(dp, B, S, ON_Color(kToolYellow), 4, false);
    // The click marker on the shaft.
    m_clickDrawn = false;
    if (!(m_vectorBits & kNoClickPart)) {
        const ON_3dPoint H = m_click;
        const double a = PixelsToWorld(vp, 26, H);
        const int state = HandleState(3);
        if (state == 3) {
            const double c = PixelsToWorld(vp, 20, H), e = PixelsToWorld(vp, 30, H);
            const ON_3dVector camera = vp.CameraDirection();
            ON_3dVector s =
                AreParallel3d(KAM_Point3d(camera.x, camera.y, camera.z), KAM_Point3d(d.x, d.y, d.z), 0.001745329252)
                    ? Perpendicular(d)
                    : Unit(Cross(camera, d));
            const ON_3dPoint A = H + s * c + d * e, Bh = H + s * c - d * e;
            const ON_Color red(kToolRed);
            dp.DrawLine(A, Bh, red, 2, CRhinoDisplayPipeline::kSolidPattern);
            dp.DrawLine(Bh + d * (0.38 * e) + s * (0.1444 * e), Bh, red, 2, CRhinoDisplayPipeline::kSolidPattern);
            dp.DrawLine(Bh + d * (0.38 * e) - s * (0.1444 * e), Bh, red, 2, CRhinoDisplayPipeline::kSolidPattern);
        }
        if ((S - B).Length() > (H - B).Length()) {
            DrawCylinder(dp, H + d * (0.3 * a), H - d * (0.4 * a), StateColour(state), 9, true);
            m_clickDrawn = true;
        }
    }
    // The direction handle.
    m_directionDrawn = false;
    const ON_3dPoint R = m_direction;
    const float sb[3] = {static_cast<float>(S.x - B.x), static_cast<float>(S.y - B.y), static_cast<float>(S.z - B.z)};
    const float shaft2 = sb[0] * sb[0] + sb[1] * sb[1] + sb[2] * sb[2];
    if (!(m_vectorBits & kNoDirectionPart) && !(Dot(R - B, R - B) > shaft2)) {
        m_directionDrawn = true;
        const double a = PixelsToWorld(vp, 5, R), D = 2.4 * a, E = 0.8 * a;
        const int state = HandleState(2);
        const ON_Color colour = StateColour(state);
        const ON_3dVector z = OnV(m_rotationPlane.zAxis);
        if (m_vectorBits & kRingAxes) {
            const ON_3dVector r = Unit(Cross(z, T - B));
            DrawCone(dp, R, R + r * D, E, colour);
            DrawCone(dp, R, R - r * D, E, colour);
            if (Busy(state)) {
                if (!KAM_IsSet(m_angle)) {
                    const ON_3dVector t = T - On(m_rotationPlane.origin);
                    m_angle = std::atan2(Dot(t, OnV(m_rotationPlane.yAxis)), Dot(t, OnV(m_rotationPlane.xAxis)));
                }
                const double radius = (R - B).Length();
                dp.PushDepthTesting(false);
                const ON_3dVector x = OnV(m_rotationPlane.xAxis);
                DrawSector(dp, B, x, z, 0, 2 * std::numbers::pi, radius, ON_Color(0, 255, 0, 32));
                DrawSector(dp, B, x, z, 0, m_angle, radius, ON_Color(0, 255, 0, 128));
                DrawArcArrow(dp, B, T - B, z, -std::numbers::pi / 4, std::numbers::pi / 4, radius, ON_Color(kToolRed));
                dp.PopDepthTesting();
                if (std::fabs(m_angle) < 1e-5) m_angle = 0;
                ON_2dPoint b, t, rp;
                if ((m_vectorBits & kShowAngle) && WorldToPort(B, dp, b) && WorldToPort(T, dp, t) &&
                    WorldToPort(R, dp, rp)) {
                    double kx = t.x - b.x, ky = t.y - b.y;
                    const double kl = std::hypot(kx, ky);
                    if (kl > 0) kx /= kl, ky /= kl;
                    const std::wstring text = Digits4(m_angle * 180 / std::numbers::pi);
                    dp.PushDepthTesting(false);
                    dp.DrawString(ON_WholePixel(rp.x + 33 * 0.707 * (kx - ky)),
                                  ON_WholePixel(rp.y + 33 * 0.707 * (kx + ky)), text.c_str(), ON_Color(kToolWhite),
                                  ON_Color(kToolBlack));
                    dp.PopDepthTesting();
                }
            }
        } else {
            const ON_3dVector v = T - B;
            ON_3dVector p1(0, 1, 0), p2(1, 0, 0);
            if (v.Length() > 0 && !AreParallel3d(KAM_Point3d(v.x, v.y, v.z), KAM_Point3d(0, 0, 1), 1.0 / 8388608.0)) {
                const double alpha = std::atan2(R.y, R.x);
                const ON_3dVector q(std::cos(alpha), std::sin(alpha), 0);
                p1 = Unit(Cross(v, q));
                p2 = Unit(Cross(Cross(v, q), v));
            }
            DrawCone(dp, R, R + p2 * D, E, colour);
            DrawCone(dp, R, R - p2 * D, E, colour);
            DrawCone(dp, R, R + p1 * D, E, colour);
            DrawCone(dp, R, R - p1 * D, E, colour);
        }
    }
    // The base and its text.
    const int baseState = HandleState(0);
    const double sizes[6] = {2, 4, 0, 6, 0, 4};
    DrawSphere(dp, B, baseState >= 0 && baseState <= 5 ? sizes[baseState] : 0, StateColour(baseState));
    if (!m_text.IsEmpty() && (m_vectorBits & kShowText) && (!(m_uiBits & kTextOnlyWhenHot) || baseState == 3)) {
        const double f = KAM_IsSet(m_angle) && std::fabs(m_angle) <= std::numbers::pi / 2 ? 1 : -1;
        ON_2dPoint b;
        if (WorldToPort(B, dp, b)) {
            ON_4iRect rect;
            (void)dp.MeasureString(rect, m_text.c_str(), b, true, 12, L"Arial");
            const double w = rect.Width();
            dp.PushDepthTesting(false);
            dp.DrawString(ON_WholePixel(b.x - f * (w / 2 + 20)), ON_WholePixel(b.y + 5), m_text.c_str(),
                          ON_Color(kToolWhite), ON_Color(kToolBlack));
            dp.PopDepthTesting();
        }
    }
    return true;
}

bool KAM_3DUIVectorDisplay::HitTest(int index, double ex, double ey) {
    if (!m_access && !MakeAccess()) return false;
    if (!m_tool) return false;
    ReadState();
    if (index == 2 && (m_vectorBits & kNoDirectionPart)) return false;
    if (index == 1 && (m_vectorBits & kTipNeverHit)) return false;
    KAM_AbstractGraphicalEnvironment* environment = KAM_GetGraphicalEnvironment();
    if (!environment) return false;
    const ON_3dPoint positions[4] = {m_base, m_tip, m_direction, m_click};
    const ON_3dPoint P = positions[index];
    const double at[3] = {P.x, P.y, P.z};
    if (!environment->IsPointInView(at)) return false;
    const double tipAt[3] = {m_tip.x, m_tip.y, m_tip.z};
    const double m = 28 * environment->PixelSizeAt(tipAt);
    const ON_3dVector d = Unit(m_tip - m_base);
    ON_3dPoint S = m_tip - d * m;
    if (Dot(S - m_base, m_tip - m_base) < 0) S = m_base;
    auto screen = [&](const ON_3dPoint& w, double out[2]) {
        const double world[3] = {w.x, w.y, w.z};
        return environment->WorldToScreen(world, out);
    };
    double b[2], t[2], s[2], p[2];
    if (!screen(m_base, b) || !screen(m_tip, t) || !screen(S, s) || !screen(P, p)) return false;
    auto truncated2 = [](double x, double y) { return static_cast<long long>(x * x + y * y); };
    if (index == 0) return truncated2(ex - p[0], ey - p[1]) < 60;
    const double sbx = s[0] - b[0], sby = s[1] - b[1], shaft = std::hypot(sbx, sby);
    if (index == 1) {
        if (!(shaft > 7.5)) return false;
        const double cx = (s[0] + t[0]) / 2, cy = (s[1] + t[1]) / 2;
        return truncated2(ex - cx, ey - cy) < 6 * std::hypot(t[0] - s[0], t[1] - s[1]);
    }
    if (!(shaft > 0)) return false;
    const double gx = p[0] - b[0], gy = p[1] - b[1];
    if ((gx * sbx + gy * sby) / shaft <= 0 || std::hypot(gx, gy) > shaft) return false;
    return truncated2(ex - p[0], ey - p[1]) < 60;
}

bool KAM_3DUIVectorDisplay::HitTestBase(double x, double y) { return HitTest(0, x, y); }
bool KAM_3DUIVectorDisplay::HitTestTip(double x, double y) { return HitTest(1, x, y); }
bool KAM_3DUIVectorDisplay::HitTestRotationHandle(double x, double y) { return HitTest(2, x, y); }
bool KAM_3DUIVectorDisplay::HitTestClickHandle(double x, double y) { return HitTest(3, x, y); }
