// Pick references, closest points and view conversions for the getters.
#include "platform/rhino/rhino_pick.h"

#include <cmath>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_view.h"

bool RhinoClosestPoint(const ON_Geometry& geometry, const ON_3dPoint& p, ON_3dPoint& closest, double t[2]) {
    if (const ON_Curve* curve = ON_Curve::Cast(&geometry)) {
        double s = 0.0;
        if (!curve->GetClosestPoint(p, &s)) return false;
        closest = curve->PointAt(s);
        t[0] = s;
        t[1] = 0.0;
        return closest.IsValid();
    }
    if (const ON_Surface* surface = ON_Surface::Cast(&geometry)) {
        double u = 0.0, v = 0.0;
        if (!surface->GetClosestPoint(p, &u, &v)) return false;
        closest = surface->PointAt(u, v);
        t[0] = u;
        t[1] = v;
        return closest.IsValid();
    }
    if (const ON_Brep* brep = ON_Brep::Cast(&geometry)) {
        // The nearest of the faces' closest points (trims aside, as a pick on the face's surface).
        bool found = false;
        double best = 0.0;
        for (int i = 0; i < brep->m_F.Count(); ++i) {
            ON_3dPoint q;
            double uv[2];
            if (!RhinoClosestPoint(*brep->Face(i), p, q, uv)) continue;
            const double d = q.DistanceTo(p);
            if (!found || d < best) {
                found = true;
                best = d;
                closest = q;
                t[0] = uv[0];
                t[1] = uv[1];
            }
        }
        return found;
    }
    if (const ON_Mesh* mesh = ON_Mesh::Cast(&geometry)) {
        ON_MESH_POINT mp;
        if (!mesh->GetClosestPoint(p, &mp) || !mp.IsValid()) return false;
        closest = mp.m_P;
        t[0] = t[1] = 0.0;
        return true;
    }
    return false;
}

bool RhinoWorldToWindow(const CRhinoView& view, const ON_3dPoint& world, ON_2dPoint& window) {
    ON_Xform xf;
    if (!view.ActiveViewport().VP().GetXform(ON::world_cs, ON::screen_cs, xf)) return false;
    const ON_3dPoint s = xf * world;
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return false;
    window = ON_2dPoint(s.x, s.y);
    return true;
}

bool RhinoWindowLine(const CRhinoView& view, double x, double y, ON_Line& line) {
    return view.ActiveViewport().VP().GetFrustumLine(x, y, line);
}

bool RhinoLinePlane(const ON_Line& line, const ON_Plane& plane, ON_3dPoint& point) {
    const ON_3dVector d = line.to - line.from;
    const ON_3dVector& n = plane.Normal();
    const double along = n.x * d.x + n.y * d.y + n.z * d.z;
    // A line within a millionth of a radian of the plane meets it nowhere useful.
    constexpr double kParallel = 1e-6;
    if (std::fabs(along) <= kParallel * d.Length()) return false;
    const ON_3dVector w = plane.origin - line.from;
    const double s = (n.x * w.x + n.y * w.y + n.z * w.z) / along;
    point = line.from + d * s;
    return true;
}

CRhinoObjRef RhinoPickReference(const CRhinoScriptAnswer& pick, const CRhinoView* view, ON_3dPoint* on_object) {
    CRhinoObjRef ref = pick.pick_component.m_type == ON_COMPONENT_INDEX::invalid_type
                           ? CRhinoObjRef(pick.pick_object)
                           : CRhinoObjRef(pick.pick_object, pick.pick_component);
    const ON_Geometry* picked = ref.Geometry();
    ON_3dPoint where = pick.pick_point;
    if (pick.pick_has_point) {
        ON_3dPoint closest;
        double t[2] = {0.0, 0.0};
        if (ref.Curve() && RhinoClosestPoint(*ref.Curve(), pick.pick_point, closest, t)) {
            ref.SetCurvePick(t[0], closest);
            where = closest;
        } else if (ref.Surface() && RhinoClosestPoint(*ref.Surface(), pick.pick_point, closest, t)) {
            ref.SetSurfacePick(t[0], t[1], closest);
            where = closest;
        } else if (picked && !ON_Point::Cast(picked) && RhinoClosestPoint(*picked, pick.pick_point, closest, t)) {
            where = closest;  // a brep of several faces, a mesh: the point, no parameter
        } else if (const ON_Point* p = ref.Point()) {
            where = p->point;
        }
    } else {
        const ON_BoundingBox box = picked ? picked->BoundingBox() : pick.pick_object->BoundingBox();
        where = box.IsValid() ? box.Center() : ON_3dPoint(0, 0, 0);
    }
    if (on_object) *on_object = where;
    ON_2dPoint window;
    if (view && RhinoWorldToWindow(*view, where, window)) ref.SetScreenPoint(window);
    return ref;
}
