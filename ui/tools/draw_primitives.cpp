#include "ui/tools/draw_primitives.h"

#include <cmath>
#include <cwchar>

#include "display/displayables/light_line_state.h"
#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_view.h"
#include "ui/tools/view_services.h"

namespace {

KAM_ToolGlObserver g_observer = nullptr;

// One GL primitive, its vertices counted for the observer.
class GlPrimitive {
public:
    explicit GlPrimitive(GLenum mode) : m_mode(mode) { glBegin(mode); }
    ~GlPrimitive() {
        glEnd();
        if (g_observer) g_observer(m_mode, m_count);
    }
    GlPrimitive(const GlPrimitive&) = delete;
    GlPrimitive& operator=(const GlPrimitive&) = delete;
    void Vertex(const ON_3dPoint& p) {
        glVertex3d(p.x, p.y, p.z);
        ++m_count;
    }

private:
    GLenum m_mode;
    int m_count = 0;
};

// The solids' state: back faces culled, counter-clockwise fronts, both sides filled.
class SolidState {
public:
    SolidState() {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    ~SolidState() { glPopAttrib(); }
    SolidState(const SolidState&) = delete;
    SolidState& operator=(const SolidState&) = delete;
};

double Pixels(const CRhinoDisplayPipeline& dp, double n, const ON_3dPoint& at) { return PixelsToWorld(dp.VP(), n, at); }

ON_3dVector Unit(ON_3dVector v) {
    (void)v.Unitize();  // a zero vector stays as it is
    return v;
}

ON_3dVector Cross(const ON_3dVector& a, const ON_3dVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Cos(int k) { return UnitCircleTable(2 * k); }
double Sin(int k) { return UnitCircleTable(2 * k + 1); }

void Shade(const CRhinoDisplayPipeline& dp, ON_Color colour, const ON_3dVector& n) {
    double rgb[3];
    ShadeColour(dp, colour, n, rgb);
    glColor3d(rgb[0], rgb[1], rgb[2]);
}

// The circle directions about axis d from a unit u perpendicular to it.
void CircleFrame(const ON_3dVector& d, ON_3dVector& u, ON_3dVector& v) {
    u = ON_3dVector();
    if (!u.PerpendicularTo(d)) u = ON_3dVector();
    u = Unit(u);
    v = Unit(Cross(u, d));
}

ON_3dVector CircleDirection(const ON_3dVector& u, const ON_3dVector& v, int k) { return Unit(Cos(k) * u + Sin(k) * v); }

}  // namespace

void KAM_SetToolGlObserver(KAM_ToolGlObserver observer) { g_observer = observer; }

bool KAM_ToolDrawsWithGl(const CRhinoDisplayPipeline& dp) {
    return dp.Engine() && dp.Engine()->IsOpenGL() && wglGetCurrentContext() != nullptr;
}

void ShadeColour(const CRhinoDisplayPipeline& dp, ON_Color colour, const ON_3dVector& n, double rgb[3]) {
    const ON_3dVector camera = Unit(dp.VP().CameraDirection());
    const double f = std::fabs(camera * n);
    rgb[0] = colour.Red() * 0.00392156862745 * f;
    rgb[1] = colour.Green() * 0.00392156862745 * f;
    rgb[2] = colour.Blue() * 0.00392156862745 * f;
}

int DrawTextAtWorldPoint(CRhinoDisplayPipeline& dp, const wchar_t* text, const ON_3dPoint& point, bool always) {
    if (!text || !*text || !point.IsValid()) return 0;
    const CRhinoViewport& viewport = dp.GetRhinoVP();
    if (!always)
        for (int i = 0; i < viewport.ClippingPlaneCount(); ++i) {
            const ON_PlaneEquation& e = *viewport.ClippingPlane(i);
            if (e.x * point.x + e.y * point.y + e.z * point.z < -e.d) return 0;
        }
    ON_Xform w2s;
    if (!dp.VP().GetXform(ON::world_cs, ON::screen_cs, w2s)) return 0;
    const ON_3dPoint s = w2s * point;
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || std::fabs(s.x) > 1e9 || std::fabs(s.y) > 1e9) return 0;
    ON_4iRect rect;
    (void)dp.MeasureString(rect, text, ON_2dPoint(s.x, s.y), false, 12, L"System");
    dp.DrawString(static_cast<int>(s.x), static_cast<int>(s.y), text, ON_Color(0xFFFFFFu), ON_Color(0u));
    return rect.Width();
}

void DrawInfiniteLine(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, const ON_3dVector& vector, ON_Color colour) {
    dp.DrawLine(point - 1000.0 * vector, point + 1000.0 * vector, colour, 1, CRhinoDisplayPipeline::kSolidPattern);
}

void DrawCross(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, double pixels, ON_Color colour) {
    const double s = Pixels(dp, pixels, point);
    const ON_3dVector axes[3] = {ON_3dVector::XAxis, ON_3dVector::YAxis, ON_3dVector::ZAxis};
    for (const ON_3dVector& a : axes)
        dp.DrawLine(point - s * a, point + s * a, colour, 1, CRhinoDisplayPipeline::kSolidPattern);
}

void DrawSphere(CRhinoDisplayPipeline& dp, const ON_3dPoint& centre, double pixels, ON_Color colour) {
    if (!KAM_ToolDrawsWithGl(dp)) {
        dp.DrawPoint(centre, static_cast<int>(pixels), 51, colour);
        return;
    }
    const double r = Pixels(dp, pixels, centre);
    SolidState state;
    for (int j = 1; j <= 10; ++j) {
        const double t1 = j * 36.0 * ON_PI / 180.0, t0 = (j - 1) * 36.0 * ON_PI / 180.0;
        GlPrimitive strip(GL_QUAD_STRIP);
        for (int k = 0; k <= 10; ++k)
            for (double theta : {t1, t0}) {
                const ON_3dVector n(Cos(k) * std::sin(theta), Sin(k) * std::sin(theta), std::cos(theta));
                Shade(dp, colour, n);
                strip.Vertex(centre + r * n);
            }
    }
}

void DrawConeAt(CRhinoDisplayPipeline& dp, const ON_3dPoint& tip, const ON_3dVector& direction, ON_Color colour,
                double length) {
    const ON_3dVector d = Unit(direction);
    ON_3dVector u, v;
    CircleFrame(d, u, v);
    const double r = Pixels(dp, 7.0, tip);
    const ON_3dPoint b = tip - d * length;
    if (!KAM_ToolDrawsWithGl(dp)) {
        for (int k = 0; k <= 10; ++k)
            dp.DrawLine(tip, b + r * CircleDirection(u, v, k), colour, 2, CRhinoDisplayPipeline::kSolidPattern);
        for (int k = 1; k <= 10; ++k)
            dp.DrawLine(b + r * CircleDirection(u, v, k - 1), b + r * CircleDirection(u, v, k), colour, 1,
                        CRhinoDisplayPipeline::kSolidPattern);
        return;
    }
    SolidState state;
    {
        GlPrimitive fan(GL_TRIANGLE_FAN);
        Shade(dp, colour, d);
        fan.Vertex(b);
        for (int k = 0; k <= 10; ++k) fan.Vertex(b + r * CircleDirection(u, v, k));
    }
    GlPrimitive strip(GL_QUAD_STRIP);
    for (int k = 0; k <= 10; ++k) {
        const ON_3dVector c = CircleDirection(u, v, k);
        Shade(dp, colour, c);
        strip.Vertex(b + r * c);
        strip.Vertex(tip);
    }
}

void DrawSmallConeHead(CRhinoDisplayPipeline& dp, const ON_3dPoint& tip, const ON_3dVector& direction,
                       ON_Color colour) {
    DrawConeAt(dp, tip, direction, colour, 3.0 * Pixels(dp, 7.0, tip));
}

void DrawCone(CRhinoDisplayPipeline& dp, const ON_3dPoint& base, const ON_3dPoint& tip, double radius,
              ON_Color colour) {
    float axis[3] = {static_cast<float>(tip.x - base.x), static_cast<float>(tip.y - base.y),
                     static_cast<float>(tip.z - base.z)};
    NormalizeFloat3(axis);
    const ON_3dVector d(axis[0], axis[1], axis[2]);
    ON_3dVector p;
    if (std::fabs(d.y) >= std::fabs(d.x))
        p = std::fabs(d.x) <= std::fabs(d.z) ? ON_3dVector(0, d.z, -d.y) : ON_3dVector(d.y, -d.x, 0);
    else
        p = std::fabs(d.y) <= std::fabs(d.z) ? ON_3dVector(d.z, 0, -d.x) : ON_3dVector(d.y, -d.x, 0);
    const ON_3dVector u = Unit(p), v = Unit(Cross(d, u));
    if (!KAM_ToolDrawsWithGl(dp)) {
        for (int k = 0; k <= 10; ++k) {
            const ON_3dPoint rim = base + radius * CircleDirection(u, v, k);
            dp.DrawLine(tip, rim, colour, 1, CRhinoDisplayPipeline::kSolidPattern);
            dp.DrawLine(base, rim, colour, 1, CRhinoDisplayPipeline::kSolidPattern);
        }
        return;
    }
    SolidState state;
    {
        GlPrimitive strip(GL_QUAD_STRIP);
        for (int k = 0; k <= 10; ++k) {
            const ON_3dVector c = CircleDirection(u, v, k);
            Shade(dp, colour, c);
            strip.Vertex(tip);
            strip.Vertex(base + radius * c);
        }
    }
    GlPrimitive fan(GL_TRIANGLE_FAN);
    Shade(dp, colour, -d);
    fan.Vertex(base);
    for (int k = 10; k >= 0; --k) fan.Vertex(base + radius * CircleDirection(u, v, k));
}

void DrawCylinder(CRhinoDisplayPipeline& dp, const ON_3dPoint& p1, const ON_3dPoint& p2, ON_Color colour,
                  double widthPixels, bool caps) {
    if (!KAM_ToolDrawsWithGl(dp)) {
        dp.DrawLine(p1, p2, colour, static_cast<int>(widthPixels), CRhinoDisplayPipeline::kSolidPattern);
        return;
    }
    const ON_3dVector d = Unit(p2 - p1);
    ON_3dVector u, v;
    CircleFrame(d, u, v);
    const double r = Pixels(dp, widthPixels / 2.0, ON_3dPoint((p1.x + p2.x) / 2, (p1.y + p2.y) / 2, (p1.z + p2.z) / 2));
    SolidState state;
    {
        GlPrimitive strip(GL_QUAD_STRIP);
        for (int k = 0; k <= 10; ++k) {
            const ON_3dVector c = CircleDirection(u, v, k);
            Shade(dp, colour, c);
            strip.Vertex(p1 + r * c);
            strip.Vertex(p2 + r * c);
        }
    }
    if (!caps) return;
    {
        GlPrimitive fan(GL_TRIANGLE_FAN);
        Shade(dp, colour, -d);
        fan.Vertex(p1);
        for (int k = 0; k <= 10; ++k) fan.Vertex(p1 + r * CircleDirection(u, v, k));
    }
    GlPrimitive fan(GL_TRIANGLE_FAN);
    Shade(dp, colour, d);
    fan.Vertex(p2);
    for (int k = 10; k >= 0; --k) fan.Vertex(p2 + r * CircleDirection(u, v, k));
}

void DrawArrow(CRhinoDisplayPipeline& dp, const ON_3dPoint& from, const ON_3dPoint& to, ON_Color colour,
               bool longHead) {
    const ON_3dVector d = Unit(to - from);
    const double x = Pixels(dp, 7.0, from);
    DrawCylinder(dp, from, to - d * (3.0 * x), colour, 4.0, true);
    if (longHead)
        DrawConeAt(dp, to, d, colour, (to - from).Length() * 0.5);
    else
        DrawSmallConeHead(dp, to, d, colour);
}

void DrawSector(CRhinoDisplayPipeline& dp, const ON_3dPoint& centre, const ON_3dVector& xDirection,
                const ON_3dVector& normal, double from, double to, double radius, ON_Color colour) {
    if (!KAM_ToolDrawsWithGl(dp)) return;  // no fallback
    const ON_3dVector y = Unit(Cross(normal, xDirection)), x = Unit(xDirection);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GLubyte rgba[4] = {static_cast<GLubyte>(colour.Red()), static_cast<GLubyte>(colour.Green()),
                             static_cast<GLubyte>(colour.Blue()), static_cast<GLubyte>(colour.Alpha())};
    glColor4ubv(rgba);
    {
        GlPrimitive fan(GL_TRIANGLE_FAN);
        fan.Vertex(centre);
        for (int i = 0; i <= 21; ++i) {
            const double t = from + (to - from) * i / 21.0;
            fan.Vertex(centre + radius * (std::cos(t) * x + std::sin(t) * y));
        }
    }
    glPopAttrib();
}

void DrawArcArrow(CRhinoDisplayPipeline& dp, const ON_3dPoint& centre, const ON_3dVector& xDirection,
                  const ON_3dVector& normal, double from, double to, double radius, ON_Color colour) {
    const ON_3dVector y = Unit(Cross(normal, xDirection)), x = Unit(xDirection);
    ON_Polyline points;
    for (int i = 0; i <= 20; ++i) {
        const double t = from + i * (to - from) / 20.0;
        points.Append(centre + radius * (std::cos(t) * x + std::sin(t) * y));
    }
    if (KAM_ToolDrawsWithGl(dp)) {
        SolidState state;
        GlPrimitive strip(GL_LINE_STRIP);
        for (int i = 0; i < points.Count(); ++i) {
            Shade(dp, colour, Unit(dp.VP().CameraDirection()));
            strip.Vertex(points[i]);
        }
    } else {
        dp.DrawPolyline(points, colour, 1, CRhinoDisplayPipeline::kSolidPattern);
    }
    const ON_3dPoint end = points[20];
    const double u = Pixels(dp, 23.0, end);
    const ON_3dVector w = Unit(std::cos(to) * y - std::sin(to) * x);
    DrawCone(dp, end, end + w * u, u * 0.25, colour);
}

void DrawLightBall(CRhinoDisplayPipeline& dp, const ON_3dPoint& point, ON_Color first, ON_Color second) {
    if (!KAM_ToolDrawsWithGl(dp)) {
        dp.DrawPoint(point, 10, 51, first);
        dp.DrawPoint(point, 7, 51, second);
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_POINT_SMOOTH);
    const ON_Color colours[2] = {second, first};
    const float sizes[2] = {10.0f, 7.0f};
    for (int i = 0; i < 2; ++i) {
        glPointSize(sizes[i]);
        glColor3ub(static_cast<GLubyte>(colours[i].Red()), static_cast<GLubyte>(colours[i].Green()),
                   static_cast<GLubyte>(colours[i].Blue()));
        GlPrimitive dot(GL_POINTS);
        dot.Vertex(point);
    }
    glPopAttrib();
    glPointSize(1.0f);
}
