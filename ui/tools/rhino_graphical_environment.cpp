#include "ui/tools/rhino_graphical_environment.h"

#include <cmath>

#include "platform/opennurbs/on_4i_rect.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"
#include "ui/tools/view_services.h"

namespace {

KAM_AbstractGraphicalToolDisplayFactory* g_factory = nullptr;
KAM_AbstractGraphicalEnvironment* g_environment = nullptr;

// Far enough inside int that the window's offset added to it cannot overflow.
bool Truncatable(double v) { return std::isfinite(v) && std::fabs(v) <= kON_PixelLimit; }

}  // namespace

KAM_AbstractGraphicalToolDisplayFactory* KAM_GetToolDisplayFactory() { return g_factory; }
void KAM_SetToolDisplayFactory(KAM_AbstractGraphicalToolDisplayFactory* factory) { g_factory = factory; }
KAM_AbstractGraphicalEnvironment* KAM_GetGraphicalEnvironment() { return g_environment; }
void KAM_SetGraphicalEnvironment(KAM_AbstractGraphicalEnvironment* environment) { g_environment = environment; }

bool KAM_RhinoGraphicalEnvironment::ClosestPointOnPickRay(const float viewPixel[2], const float world[3],
                                                          float out[3]) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view) return false;
    const ON_Viewport& vp = view->ActiveViewport().VP();
    ON_Line line;
    double t = 0.0;
    if (!vp.IsValid() || !vp.GetFrustumLine(viewPixel[0], viewPixel[1], line) ||
        !line.ClosestPointTo(ON_3dPoint(world[0], world[1], world[2]), &t))
        return false;
    const ON_3dPoint p = line.PointAt(t);
    if (!p.IsValid()) return false;
    out[0] = static_cast<float>(p.x), out[1] = static_cast<float>(p.y), out[2] = static_cast<float>(p.z);
    return true;
}

bool KAM_RhinoGraphicalEnvironment::WorldToClient(const float world[3], float viewPixel[2]) {
    const CRhinoView* view = RhinoApp().ActiveView();
    ON_Xform w2s;
    if (!view || !view->ActiveViewport().VP().GetXform(ON::world_cs, ON::screen_cs, w2s)) return false;
    const ON_3dPoint s = w2s * ON_3dPoint(world[0], world[1], world[2]);
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return false;
    viewPixel[0] = static_cast<float>(s.x), viewPixel[1] = static_cast<float>(s.y);
    return true;
}

bool KAM_RhinoGraphicalEnvironment::ClientToScreen(const float viewPixel[2], float desktop[2]) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !Truncatable(viewPixel[0]) || !Truncatable(viewPixel[1])) return false;
    int x = static_cast<int>(viewPixel[0]), y = static_cast<int>(viewPixel[1]);
    view->ClientToScreen(x, y);
    desktop[0] = static_cast<float>(x), desktop[1] = static_cast<float>(y);
    return true;
}

bool KAM_RhinoGraphicalEnvironment::ScreenToClient(const float desktop[2], float viewPixel[2]) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !Truncatable(desktop[0]) || !Truncatable(desktop[1])) return false;
    int x = static_cast<int>(desktop[0]), y = static_cast<int>(desktop[1]);
    view->ScreenToClient(x, y);
    viewPixel[0] = static_cast<float>(x), viewPixel[1] = static_cast<float>(y);
    return true;
}

bool KAM_RhinoGraphicalEnvironment::ScreenToWorldAtDepth(const double desktop[2], const double world[3],
                                                         double out[3]) {
    ON_3dPoint p(world[0], world[1], world[2]);
    out[0] = world[0], out[1] = world[1], out[2] = world[2];
    if (!MoveToPickLineAtDepth(p, ON_2dPoint(desktop[0], desktop[1]))) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

bool KAM_RhinoGraphicalEnvironment::WorldToScreen(const double world[3], double desktop[2]) {
    ON_2dPoint d;
    if (!WorldToDesktop(ON_3dPoint(world[0], world[1], world[2]), d)) return false;
    desktop[0] = d.x, desktop[1] = d.y;
    return true;
}

bool KAM_RhinoGraphicalEnvironment::IsPointInView(const double world[3]) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view) return false;
    const ON_Viewport vp = view->ActiveViewport().VP();
    return IsInFrustumSides(vp, ON_3dPoint(world[0], world[1], world[2]));
}

double KAM_RhinoGraphicalEnvironment::PixelSizeAt(const double world[3]) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view) return 0.0;
    double scale = 0.0;
    if (!view->ActiveViewport().VP().GetWorldToScreenScale(ON_3dPoint(world[0], world[1], world[2]), &scale) ||
        !(scale > 0.0))
        return 0.0;
    return 1.0 / scale;
}
