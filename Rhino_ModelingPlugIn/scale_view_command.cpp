// The scale view command.
#include "Rhino_ModelingPlugIn/scale_view_command.h"

#include "document/wrappers/host_services.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/opennurbs/on_viewport.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_get_point.h"
#include "platform/rhino/rhino_view.h"

namespace {

double g_savedLens = CCommandKAMScaleView::kDefaultLens;
bool g_lensSaved = false;

}  // namespace

double CCommandKAMScaleView::SavedLens() { return g_savedLens; }
bool CCommandKAMScaleView::LensSaved() { return g_lensSaved; }

ON_UUID CCommandKAMScaleView::CommandUUID() const {
    ON_UUID id{};
    (void)ON_UuidFromString("a83e51d7-2c09-4b6f-9e14-6d0f3b7c2a95", id);
    return id;
}

CRhinoCommand::result CCommandKAMScaleView::RunCommand(const CRhinoCommandContext&) {
    CRhinoView* view = RhinoApp().ActiveView();
    if (!view) return success;
    const int mode = AskScaleMode(4);
    ON_Viewport vp = view->ActiveViewport().VP();
    const double aspect = vp.FrustumAspect();
    switch (mode) {
        case 2: (void)vp.SetFrustumAspect(aspect * kStep); break;
        case 3: {
            double screen = 1.0;
            (void)vp.GetScreenPortAspect(screen);
            // The aspect first: setting it keeps the frustum's height and so changes the lens, while
            // setting the lens keeps the aspect, so that the view ends with both.
            (void)vp.SetFrustumAspect(screen);
            (void)vp.SetCamera35mmLensLength(g_savedLens);
            g_savedLens = kDefaultLens;
            g_lensSaved = false;
            break;
        }
        case 4: {
            CRhinoGetPoint get;
            (void)get.ConstrainToTargetPlane();
            if (get.Get2dRectangle(nullptr, nullptr, 0, 0, true, L"Drag a Window") != CRhinoGet::rectangle)
                return success;
            const ON_4iRect r = get.Rectangle2d();
            // A window without width or height would give a frustum of no size: nothing changes.
            if (r.right == r.left || r.bottom == r.top) return success;
            if (CRhinoView* dragged = get.View()) {
                if (!g_lensSaved) {
                    double lens = kDefaultLens;
                    if (vp.GetCamera35mmLensLength(&lens)) g_savedLens = lens;
                    g_lensSaved = true;
                }
                view = dragged;
                vp = view->ActiveViewport().VP();
                double left = 0, right = 0, bottom = 0, top = 0, nearDist = 0, farDist = 0;
                int sl = 0, sr = 0, sb = 0, st = 0;
                ON_Line line;
                if (!vp.GetFrustum(&left, &right, &bottom, &top, &nearDist, &farDist) ||
                    !vp.GetFrustumLine(0.5 * (r.left + r.right), 0.5 * (r.top + r.bottom), line) ||
                    !vp.GetScreenPort(&sl, &sr, &sb, &st) || sr == 0 || sb == 0)
                    return success;
                if (vp.IsParallelProjection()) {
                    const ON_3dVector x = vp.CameraX(), y = vp.CameraY();
                    const ON_3dVector d = line.from - vp.CameraLocation();
                    (void)vp.SetCameraLocation(vp.CameraLocation() + x * (d * x) + y * (d * y));
                } else {
                    // Onto the line, looking from its near point to its far point.
                    ON_3dVector direction = line.to - line.from;
                    const double length = vp.CameraDirection().Length();
                    if (direction.Unitize()) (void)vp.SetCameraDirection(direction * length);
                }
                const double width = (right - left) * (r.right - r.left) / sr;
                const double height = (top - bottom) * (r.bottom - r.top) / sb;
                (void)vp.SetFrustum(-width / 2, width / 2, -height / 2, height / 2, nearDist, farDist);
            }
            break;
        }
        default: (void)vp.SetFrustumAspect(aspect / kStep); break;
    }
    (void)view->ActiveViewport().SetVP(vp);
    if (mode == 1) (void)RhinoApp().RunScript(L"! _Zoom _Factor 1.05", 0);
    if (mode == 2) (void)RhinoApp().RunScript(L"! _Zoom _Factor 0.95", 0);
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) {
        doc->Redraw();
        doc->DeferredRedraw();
    }
    return success;
}
