// The active viewport's counting and the dimming of the other viewports.
#include "Rhino_WebGLPlugIn/active_viewport_display.h"

#include "platform/opennurbs/on_4i_rect.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_curve_polyline.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_render_meshes.h"
#include "platform/rhino/rhino_view.h"

namespace {
void RefreshActiveDocument() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) {
        doc->Refresh(true);
        doc->DeferredRedraw();
    }
}
}  // namespace

void KAM_ActiveViewportDisplay::ActiveViewEvent::OnSetActiveView(CRhinoView*) { RefreshActiveDocument(); }

KAM_ActiveViewportDisplay::KAM_ActiveViewportDisplay() : CRhinoDisplayConduit(channel_overlay, false) {}

KAM_ActiveViewportDisplay::~KAM_ActiveViewportDisplay() {
    if (m_watcher.IsRegistered()) m_watcher.UnRegister();
}

void KAM_ActiveViewportDisplay::Enable() {
    m_armed = true;
    if (!m_watcher.IsRegistered()) m_watcher.Register();
    m_watcher.Enable(true);
    (void)CRhinoDisplayConduit::Enable();
    RefreshActiveDocument();
}

void KAM_ActiveViewportDisplay::Disable() {
    if (m_watcher.IsRegistered()) m_watcher.UnRegister();
    m_watcher.Enable(false);
    (void)CRhinoDisplayConduit::Disable();
    RefreshActiveDocument();
}

KAM_ActiveViewportDisplay::WireCount KAM_ActiveViewportDisplay::CountWires(const CRhinoObject& object) {
    const unsigned int serial = object.RuntimeSerialNumber();
    if (const auto kept = m_wires.find(serial); kept != m_wires.end() && kept->second.object == &object) {
        m_nextWires[serial] = kept->second;
        return kept->second;
    }
    WireCount count;
    count.object = &object;
    ON_SimpleArray<ON_Curve*> wires;
    (void)object.GetWireframeCurves(wires);
    for (int k = 0; k < wires.Count(); ++k) {
        ON_PolylineCurve polyline;
        if (RhinoConvertCurveToPolyline(*wires[k], 0, 0, 0.25, 1.0, 0.0, 0.0, 0.0, 0, polyline, true, nullptr) > 0)
            count.points += polyline.m_pline.Count();
        ++count.curves;
        delete wires[k];
    }
    m_nextWires[serial] = count;
    return count;
}

bool KAM_ActiveViewportDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int, bool&) {
    const CRhinoView* active = RhinoApp().ActiveView();
    if (!active || dp.VP().ViewportId() != active->ActiveViewport().VP().ViewportId()) {
        int left = 0, right = 0, bottom = 0, top = 0;
        if (dp.VP().GetScreenPort(&left, &right, &bottom, &top))
            dp.DrawFilledRectangle(ON_4iRect(0, 0, right - left, bottom - top), ON_Color(0, 0, 0), 64);
        return true;
    }
    if (!m_armed) return true;
    int triangles = 0, meshes = 0, curves = 0, points = 0;
    const CDisplayPipelineAttributes* a = dp.DisplayAttrs();
    const bool shade = a && a->m_bShadeSurface, show_curves = a && a->m_bShowCurves;
    for (int i = 0; i < dp.ObjectCount(); ++i) {
        const CRhinoObject* o = dp.Object(i);
        if (!o || !o->IsVisible()) continue;
        const unsigned int type = static_cast<unsigned int>(o->ObjectType());
        // Single surfaces and extrusions are drawn in the page as polysurfaces are, so they count as those.
        if (type != ON::curve_object && type != ON::surface_object && type != ON::brep_object &&
            type != ON::extrusion_object && type != ON::mesh_object)
            continue;
        if (shade) {
            ON_SimpleArray<const CRhinoObject*> one;
            one.Append(o);
            ON_ClassArray<CRhinoObjectMesh> list;
            (void)RhinoGetRenderMeshes(one, list, true, false);
            for (int k = 0; k < list.Count(); ++k) {
                const ON_Mesh* mesh = list[k].m_mesh;
                if (!mesh) continue;
                ++meshes;
                const int t = mesh->TriangleCount(), q = mesh->QuadCount();
                triangles += mesh->m_T.Count() > 0 ? t + 2 * q + (2 * q + t) / 3 : t + 2 * q;
            }
        }
        if (show_curves || !shade) {
            const WireCount wires = CountWires(*o);
            curves += wires.curves;
            points += wires.points;
        }
    }
    // Objects no longer drawn drop out of the counts kept.
    m_wires.swap(m_nextWires);
    m_nextWires.clear();
    m_triangles = triangles;
    m_meshes = meshes;
    m_curves = curves;
    m_points = points;
    return true;
}
