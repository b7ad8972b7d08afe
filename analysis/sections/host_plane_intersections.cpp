// Host-side plane sections of one object and the cap regions of closed section loops.
#include "analysis/sections/host_plane_intersections.h"

#include <memory>

#include "document/geometry/plane_sections.h"
#include "document/geometry/polyline_cleaning.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_merge_curves.h"

namespace {

constexpr double kFlatBoxTolerance = 1e-5;
constexpr double kEnclosureMargin = 2e-5;

ON_BoundingBox CapBox(const ON_Curve& curve) {
    ON_BoundingBox box = curve.BoundingBox();
    // A loop lying in an axis plane has no volume; grown a little, it still ranks by its extent.
    if (box.IsValid() && box.IsDegenerate(kFlatBoxTolerance) != 0)
        (void)box.Expand(ON_3dVector(kFlatBoxTolerance, kFlatBoxTolerance, kFlatBoxTolerance));
    return box;
}

bool Contains(const ON_BoundingBox& outer, const ON_BoundingBox& inner) {
    return outer.IsValid() && inner.IsValid() && outer.IsPointIn(inner.m_min) && outer.IsPointIn(inner.m_max);
}

}  // namespace

int GetSectionKind(const KAM_Rhino_Object* object) {
    if (!object) return kSectionNone;
    switch (object->GetFeatureKind()) {
        case 5: return kSectionMesh;
        case 6: return kSectionSurface;
        case 7: {
            const ON_Brep* brep = ON_Brep::Cast(object->GetONGeometry());
            return brep && brep->IsSolid() ? kSectionClosedPolysurface : kSectionOpenPolysurface;
        }
        default: return kSectionNone;
    }
}

void GetObjectMeshes(const KAM_Rhino_Object* object, ON_SimpleArray<const ON_Mesh*>& meshes) {
    meshes.SetCount(0);
    if (!object) return;
    // The render meshes are rebuilt on request, which the wrappers allow only on their non-const side.
    auto* o = const_cast<KAM_Rhino_Object*>(object);
    if (auto* surface = KAM_KindCast<KAM_Rhino_Surface_Object>(o))
        meshes = surface->GetRenderMeshes();
    else if (auto* brep = KAM_KindCast<KAM_Rhino_Brep_Object>(o))
        meshes = brep->GetRenderMeshes();
    else if (auto* mesh = KAM_KindCast<KAM_Rhino_Mesh_Object>(o))
        if (mesh->GetMesh()) meshes.Append(mesh->GetMesh());
}

bool IntersectObjectMeshesWithPlane(const KAM_Rhino_Object* object, const ON_Plane* plane,
                                    ON_SimpleArray<ON_Curve*>& out) {
    out.SetCount(0);
    if (!object || !plane || GetSectionKind(object) == kSectionNone) return false;
    ON_SimpleArray<const ON_Mesh*> meshes;
    GetObjectMeshes(object, meshes);
    ON_BoundingBox box;
    object->GetHostBoundingBox(box);
    if (meshes.Count() > 0 && meshes[0]) box.Union(meshes[0]->BoundingBox());
    const std::unique_ptr<ON_Mesh> cutting(CreatePlaneMesh(*plane, box));
    if (!cutting) return false;
    for (int i = 0; i < meshes.Count(); ++i) {
        ON_SimpleArray<ON_Curve*> cut;
        (void)IntersectPlaneWithMesh(meshes[i], cutting.get(), cut);
        for (int j = 0; j < cut.Count(); ++j) out.Append(cut[j]);
    }
    return true;
}

void IntersectObjectWithPlane(const KAM_Rhino_Object* object, const ON_Plane* plane, ON_SimpleArray<ON_Curve*>& out) {
    out.SetCount(0);
    if (!object || !plane || GetSectionKind(object) < kSectionSurface) return;
    const ON_Geometry* geometry = object->GetONGeometry();
    if (const ON_Brep* brep = ON_Brep::Cast(geometry))
        (void)IntersectPlaneWithBrep(*brep, plane, out);
    else if (const ON_Surface* surface = ON_Surface::Cast(geometry))
        (void)IntersectPlaneWithFace(surface, plane, out);
}

bool GetSectionPolyline(const ON_Curve* curve, ON_SimpleArray<ON_3dPoint>& points) {
    points.SetCount(0);
    if (!curve) return false;
    if (const ON_CurveOnSurface* on_surface = ON_CurveOnSurface::Cast(curve)) curve = on_surface->m_c3;
    if (!curve) return false;
    if (const ON_PolylineCurve* polyline = ON_PolylineCurve::Cast(curve)) {
        for (int i = 0; i < polyline->PointCount(); ++i) points.Append(polyline->m_pline[i]);
        return points.Count() > 0;
    }
    return curve->IsPolyline(&points) != 0;
}

void GroupCapLoops(const ON_SimpleArray<const ON_Curve*>& input, ON_SimpleArray<int>& sizes,
                   ON_SimpleArray<ON_PolylineCurve*>& curves) {
    sizes.SetCount(0);
    curves.SetCount(0);
    if (input.Count() == 0) return;
    if (input.Count() == 1 && input[0] &&
        input[0]->PointAtStart().DistanceTo(input[0]->PointAtEnd()) > kCapLoopTolerance)
        return;
    ON_SimpleArray<ON_Curve*> merged;
    (void)RhinoMergeCurves(input, merged, kCapLoopTolerance);
    ON_SimpleArray<ON_PolylineCurve*> pool;
    for (int i = 0; i < merged.Count(); ++i) {
        ON_3dPointArray points;
        if (merged[i] && GetSectionPolyline(merged[i], points) && points.Count() > 0) {
            auto* loop = new ON_PolylineCurve(points);
            (void)CleanPolylineCurveEnds(*loop);
            pool.Append(loop);
        }
        delete merged[i];
    }
    const int rounds = 10 * pool.Count();
    for (int round = 0; round < rounds && pool.Count() > 0; ++round) {
        int largest = -1;
        double volume = -1.0;
        ON_BoundingBox outer;
        for (int i = 0; i < pool.Count(); ++i) {
            const ON_BoundingBox box = CapBox(*pool[i]);
            const double v = box.IsValid() ? box.Volume() : 0.0;
            if (v >= volume) {  // the later curve on equal volumes
                volume = v;
                largest = i;
                outer = box;
            }
        }
        curves.Append(pool[largest]);
        pool.Remove(largest);
        (void)outer.Expand(ON_3dVector(kEnclosureMargin, kEnclosureMargin, kEnclosureMargin));
        int taken = 1;
        for (int i = pool.Count() - 1; i >= 0; --i)
            if (Contains(outer, CapBox(*pool[i]))) {
                curves.Append(pool[i]);
                pool.Remove(i);
                ++taken;
            }
        sizes.Append(taken);
    }
    for (int i = 0; i < pool.Count(); ++i) delete pool[i];
}
