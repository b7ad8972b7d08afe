#include "ui/tools/view_services.h"

#include <cmath>

#include "platform/opennurbs/on_4i_rect.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_view.h"

namespace {

// A pixel coordinate the int conversions may take.
// Far enough inside int that the window's offset added to it cannot overflow.
bool Truncatable(double v) { return std::isfinite(v) && std::fabs(v) <= kON_PixelLimit; }

}  // namespace

double PixelsToWorld(const ON_Viewport& viewport, double pixels, const ON_3dPoint& at) {
    double scale = 0.0;
    if (!viewport.IsValid() || !viewport.GetWorldToScreenScale(at, &scale) || !(scale > 0.0)) return 0.0;
    return pixels / scale;
}

bool WorldToDesktop(const ON_3dPoint& point, const CRhinoView& view, ON_2dPoint& desktop) {
    ON_Xform w2s;
    if (!view.ActiveViewport().VP().GetXform(ON::world_cs, ON::screen_cs, w2s)) return false;
    const ON_3dPoint s = w2s * point;
    if (!Truncatable(s.x) || !Truncatable(s.y)) return false;
    int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    view.ClientToScreen(x, y);
    desktop = ON_2dPoint(x, y);
    return true;
}

bool WorldToDesktop(const ON_3dPoint& point, ON_2dPoint& desktop) {
    const CRhinoView* view = RhinoApp().ActiveView();
    return view && WorldToDesktop(point, *view, desktop);
}

bool WorldToPort(const ON_3dPoint& point, const CRhinoDisplayPipeline& pipeline, ON_2dPoint& port) {
    ON_Xform w2s;
    if (!pipeline.VP().GetXform(ON::world_cs, ON::screen_cs, w2s)) return false;
    const ON_3dPoint s = w2s * point;
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return false;
    port = ON_2dPoint(s.x, s.y);
    return pipeline.GetRhinoVP().ClientToScreenPort(port);
}

bool ClosestPointOnPortPickLine(ON_3dPoint& point, const ON_2dPoint& port, const CRhinoDisplayPipeline& pipeline) {
    int left = 0, right = 0, bottom = 0, top = 0;
    const ON_Viewport& vp = pipeline.VP();
    if (!vp.GetScreenPort(&left, &right, &bottom, &top)) return false;
    ON_Line line;
    double t = 0.0;
    if (!vp.GetFrustumLine(port.x - left, port.y - top, line) || !line.ClosestPointTo(point, &t)) return false;
    point = line.PointAt(t);
    return true;
}

bool MoveToPickLineAtDepth(ON_3dPoint& point, const ON_2dPoint& desktop) {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view) return false;
    const ON_Viewport vp = view->ActiveViewport().VP();
    if (!vp.IsValid() || !Truncatable(desktop.x) || !Truncatable(desktop.y) || !point.IsValid()) return false;
    int x = static_cast<int>(desktop.x), y = static_cast<int>(desktop.y);
    view->ScreenToClient(x, y);
    ON_Line line;
    if (!vp.GetFrustumLine(x, y, line)) return false;
    ON_3dVector d = vp.CameraDirection();
    if (!d.Unitize()) return false;
    const double along = (line.to - line.from) * d;
    if (along == 0.0) return false;
    const double t = ((point - line.from) * d) / along;
    const ON_3dPoint moved = line.PointAt(t);
    if (!moved.IsValid()) return false;
    point = moved;
    return true;
}

bool IsInFrustumSides(const ON_Viewport& viewport, const ON_3dPoint& point) {
    ON_PlaneEquation e;
    if (!viewport.GetFrustumBottomPlaneEquation(e) || !(e.ValueAt(point) > 0.0)) return false;
    if (!viewport.GetFrustumTopPlaneEquation(e) || !(e.ValueAt(point) > 0.0)) return false;
    if (!viewport.GetFrustumLeftPlaneEquation(e) || !(e.ValueAt(point) > 0.0)) return false;
    return viewport.GetFrustumRightPlaneEquation(e) && e.ValueAt(point) > 0.0;
}

double UnitCircleTable(int i) {
    if (i < 0 || i > 21) return 0.0;
    double table[22];
    for (int k = 0; k <= 10; ++k) {
        const double a = k * 36.0 * ON_PI / 180.0;
        table[2 * k] = std::cos(a);
        table[2 * k + 1] = std::sin(a);
    }
    return table[i];
}
