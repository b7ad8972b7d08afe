// Kernel geometry of wrappers and wrappers of kernel geometry: which host geometry becomes which
// kernel geometry and back.
#include "document/wrappers/feature_geometry.h"

#include <memory>

#include "document/conversions/curve_conversions.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/face_conversions.h"
#include "document/conversions/face_queries.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/base/polyline2d.h"
#include "kernel/base/polyline3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// Tolerance of the trims' conversion before a kernel face becomes a host brep.
constexpr double kFaceTrimConversionTolerance = 1e-5;

template <class T>
KAM_Geometry_ptr AsGeometry(KAM_Ptr<T>& p) {
    KAM_Geometry_ptr g(p);
    return g;
}

// A kernel object made by new, held with its creation reference.
template <class T>
KAM_Ptr<T> Make() {
    return KAM_Ptr<T>::Adopt(new T);
}

}  // namespace

KAM_Geometry_ptr GetRhinoObjectKernelGeometry(const KAM_Rhino_Object& wrapper) {
    KAM_Geometry_ptr out;
    if (const ON_Surface* s = GetFeatureONSurface(wrapper)) {
        const ON_BrepFace* face = ON_BrepFace::Cast(s);
        if (!face || IsFaceUntrimmed(s)) {
            ON_NurbsSurface nurbs;
            if (s->GetNurbForm(nurbs, 0.0) > 0 && nurbs.IsValid()) {
                auto k = Make<KAM_NurbsSurface>();
                if (ConvertONNurbsSurfaceToNurbsSurface(nurbs, *k)) out = k;
            }
        } else {
            KAM_Face_ptr k;
            if (ConvertONBrepFaceToFace(*face, k, kBrepFaceTolerance) && k) out = k;
        }
        return out;
    }
    if (const auto* curve = KAM_KindCast<KAM_Rhino_Curve_Object>(&wrapper)) {
        const ON_Geometry* g = curve->GetONGeometry();
        if (const ON_CurveOnSurface* cos = ON_CurveOnSurface::Cast(g)) {
            // An empty curve on surface after a failed conversion would pass for a result.
            auto k = Make<KAM_CurveOnSurface>();
            if (ConvertONCurveOnSurfaceToCurveOnSurface(*cos, *k)) out = k;
            return out;
        }
        if (const ON_Curve* c = ON_Curve::Cast(g)) {
            ON_NurbsCurve nurbs;
            if (c->GetNurbForm(nurbs, 0.0, nullptr) > 0 && nurbs.IsValid()) {
                auto k = Make<KAM_NurbsCurve3d>();
                if (ConvertONNurbsCurveToNurbsCurve3d(nurbs, *k)) out = k;
            }
        }
        return out;
    }
    if (KAM_KindCast<KAM_Rhino_Point_Object>(&wrapper)) {
        if (const ON_Point* p = ON_Point::Cast(wrapper.GetONGeometry()))
            out = KAM_Vertex3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(p->point.x, p->point.y, p->point.z)));
    }
    return out;
}

KAM_Geometry_ptr GetFeatureKernelGeometry(const KAM_FeatureObj_ptr& feature) {
    const auto* w = KAM_KindCast<KAM_Rhino_Object>(feature);
    return w ? GetRhinoObjectKernelGeometry(*w) : KAM_Geometry_ptr();
}

namespace {

struct Made {
    ON_Geometry* geometry = nullptr;
    unsigned int type = 0;
};

// The openNURBS geometry of a kernel geometry; the first kind that converts decides.
Made ConvertKernelGeometry(const KAM_Geometry_ptr& geometry) {
    Made m;
    if (const auto* s = KAM_KindCast<KAM_NurbsSurface>(geometry); s && s->IsValid()) {
        auto on = std::make_unique<ON_NurbsSurface>();
        if (ConvertNurbsSurfaceToONNurbsSurface(*s, *on)) return {on.release(), ON::surface_object};
    }
    if (const auto* c = KAM_KindCast<KAM_NurbsCurve3d>(geometry); c && c->IsValid()) {
        auto on = std::make_unique<ON_NurbsCurve>();
        if (ConvertNurbsCurve3dToONNurbsCurve(*c, *on)) return {on.release(), ON::curve_object};
    }
    if (const auto* c = KAM_KindCast<KAM_NurbsCurve2d>(geometry)) {
        auto on = std::make_unique<ON_NurbsCurve>();
        if (ConvertNurbsCurve2dToONNurbsCurve(*c, *on)) return {on.release(), ON::curve_object};
    }
    if (auto* f = KAM_KindCast<KAM_Face>(geometry)) {
        // Trims are brought to the host's form before the brep is built from them.
        (void)f->ConvertTrims(kFaceTrimConversionTolerance);
        auto on = std::make_unique<ON_Brep>();
        if (ConvertFaceToONBrep(*f, *on)) return {on.release(), ON::polysrf_filter};
    }
    if (const auto* c = KAM_KindCast<KAM_CurveOnSurface>(geometry)) {
        auto on = std::make_unique<ON_CurveOnSurface>();
        if (ConvertCurveOnSurfaceToONCurveOnSurface(*c, *on)) return {on.release(), ON::curve_object};
    }
    {
        auto on = std::make_unique<ON_PolylineCurve>();
        bool ok = false;
        if (const auto* p = KAM_KindCast<KAM_Polyline3d>(geometry))
            ok = ConvertPolyline3dToONPolylineCurve(*p, *on);
        else if (const auto* p2 = KAM_KindCast<KAM_Polyline2d>(geometry))
            ok = ConvertPolyline2dToONPolylineCurve(*p2, *on);
        else if (const auto* pc = KAM_KindCast<KAM_PolylineCurve3d>(geometry))
            ok = ConvertPolylineCurve3dToONPolylineCurve(*pc, *on);
        else if (const auto* pc2 = KAM_KindCast<KAM_PolylineCurve2d>(geometry))
            ok = ConvertPolylineCurve2dToONPolylineCurve(*pc2, *on);
        if (ok) return {on.release(), ON::curve_object};
    }
    if (const auto* e = KAM_KindCast<KAM_Ellipse3d>(geometry); e && e->IsValid()) {
        auto on = std::make_unique<ON_ArcCurve>();
        if (ConvertEllipse3dToONArcCurve(*e, *on)) return {on.release(), ON::curve_object};
    }
    if (const auto* v = KAM_KindCast<KAM_Vertex3d>(geometry)) {
        const KAM_Point3d& p = v->Point();
        return {new ON_Point(ON_3dPoint(p.x, p.y, p.z)), ON::point_object};
    }
    return m;
}

// A duplicate of the reference's single-face brep whose face 0 lies on the new surface, keeping the
// reference's trims; null when the reference has no such brep or a step fails.
ON_Brep* BrepOnNewSurface(const CRhinoObject& host, const ON_NurbsSurface& surface) {
    const ON_Brep* brep = CRhinoObjRef(&host).Brep();
    if (!brep || brep->m_F.Count() != 1) return nullptr;
    return DuplicateBrepOnSurface(*brep, surface.Duplicate());
}

}  // namespace

ON_Brep* DuplicateBrepOnSurface(const ON_Brep& brep, ON_Surface* surface) {
    if (!surface || brep.m_F.Count() != 1) {
        delete surface;
        return nullptr;
    }
    std::unique_ptr<ON_Brep> copy(brep.Duplicate());
    const int si = copy->AddSurface(surface);  // the copy owns it from here
    if (si < 0 || !copy->ChangeSurface(0, si)) return nullptr;
    (void)copy->CullUnusedSurfaces();
    if (!copy->RebuildEdges(copy->m_F[0], ActiveDocumentEdgeTolerance(), false, true)) return nullptr;
    return copy.release();
}

KAM_Rhino_Object_ptr CreateRhinoObjectFromGeometryLike(const KAM_Rhino_Object_ptr& reference,
                                                       const KAM_Geometry_ptr& geometry, bool free) {
    Made m = ConvertKernelGeometry(geometry);
    if (!m.geometry) return KAM_Rhino_Object_ptr();
    ON_COMPONENT_INDEX component;
    bool edgeCase = false;
    if (reference && m.type == ON::surface_object) {
        const auto* edge = KAM_KindCast<KAM_Rhino_Curve_Object>(reference);
        if (edge && reference->GetObjectType() == ON::edge_filter) {
            edgeCase = true;
            m.type = ON::edge_filter;
            unsigned int t = 0;
            reference->GetComponentIndex(t, component);
        } else if (CRhinoObject* host = reference->GetHostObject()) {
            if (ON_Brep* trimmed = BrepOnNewSurface(*host, *ON_NurbsSurface::Cast(m.geometry))) {
                delete m.geometry;
                m.geometry = trimmed;
                // Face 0 of the duplicate, which the wrapper keeps.
                const ON_COMPONENT_INDEX face(ON_COMPONENT_INDEX::brep_face, 0);
                if (!reference || free) {
                    KAM_Rhino_Object_ptr w =
                        CreateRhinoObjectWrapperOfMade(nullptr, nullptr, trimmed, ON::surface_object, &face, false);
                    if (w) w->SetComponentIndex(ON::surface_object, ON_COMPONENT_INDEX());
                    return w;
                }
                KAM_Rhino_Object_ptr w = CreateRhinoObjectWrapperOfMade(host, reference->GetObjectReference(), trimmed,
                                                                        ON::surface_object, &face, true);
                if (w) w->SetComponentIndex(ON::surface_object, ON_COMPONENT_INDEX());
                return w;
            }
        }
    }
    if (!reference || free) {
        if (edgeCase) {
            // The edge of the new surface with the reference's component index, on free geometry.
            KAM_Rhino_Object_ptr w =
                CreateRhinoObjectWrapperOfMade(nullptr, nullptr, m.geometry, ON::edge_filter, &component, true);
            return w;
        }
        return CreateRhinoObjectWrapperOfMade(nullptr, nullptr, m.geometry, m.type, nullptr, false);
    }
    if (edgeCase)
        return CreateRhinoObjectWrapperOfMade(nullptr, nullptr, m.geometry, ON::edge_filter, &component, true);
    return CreateRhinoObjectWrapperOfMade(reference->GetHostObject(), reference->GetObjectReference(), m.geometry,
                                          m.type, nullptr, false);
}

KAM_Rhino_Object_ptr CreateRhinoObjectFromGeometry(const KAM_Geometry_ptr& geometry) {
    return CreateRhinoObjectFromGeometryLike(KAM_Rhino_Object_ptr(), geometry, true);
}

KAM_Rhino_Object_ptr CreateFreeCopyOfFeature(const KAM_Rhino_Object_ptr& wrapper) {
    if (!wrapper) return KAM_Rhino_Object_ptr();
    if (ON_Geometry* g = wrapper->DuplicateONGeometry()) {
        if (const ON_BrepFace* face = ON_BrepFace::Cast(g)) {
            // Face 0 of a duplicated brep: the wrapper keeps the brep.
            ON_Brep* brep = face->Brep();
            KAM_Rhino_Object_ptr w = CreateRhinoObjectFromONGeometry(g);
            if (w)
                w->KeepComponentSource(brep);
            else
                delete brep;
            return w;
        }
        KAM_Rhino_Object_ptr w = CreateRhinoObjectFromONGeometry(g);
        if (!w) delete g;
        return w;
    }
    if (KAM_KindCast<KAM_Rhino_Surface_Object>(wrapper)) {
        const ON_BrepFace* face = wrapper->GetONBrepFace();
        const ON_Brep* brep = face ? face->Brep() : nullptr;
        if (brep) {
            ON_Brep* copy = brep->Duplicate();
            if (copy->m_F.Count() == 1) {
                KAM_Rhino_Object_ptr w = CreateRhinoObjectFromONGeometry(copy);
                if (!w) delete copy;
                return w;
            }
            // That face of the free copy: looked up as a surface component, since the polysurface
            // type would name the whole copy.
            const ON_COMPONENT_INDEX ci = face->ComponentIndex();
            return CreateRhinoObjectWrapperOfMade(nullptr, nullptr, copy, ON::surface_object, &ci, false);
        }
    }
    return KAM_Rhino_Object_ptr();
}

KAM_FeatureList CopyFeaturesAsFreeGeometry(const KAM_FeatureList& features) {
    KAM_FeatureList out = NewFeatureList(features.GetCount());
    for (const KAM_FeatureObj_ptr& f : features) {
        KAM_Rhino_Object_ptr w(f);
        KAM_FeatureObj_ptr copy(CreateFreeCopyOfFeature(w));
        out.Append(copy);
    }
    return out;
}

bool GetPointFeatureLocation(const KAM_FeatureObj_ptr& feature, ON_3dPoint& point) {
    const auto* p = KAM_KindCast<KAM_Rhino_Point_Object>(feature);
    if (!p) return false;
    point = p->GetLocation();
    return true;
}

bool GetFeaturePoint(const KAM_FeatureObj_ptr& feature, ON_3dPoint& point) {
    return GetPointFeatureLocation(feature, point);
}

const ON_Curve* GetFeatureONCurve(const KAM_FeatureObj_ptr& feature) {
    const auto* c = KAM_KindCast<KAM_Rhino_Curve_Object>(feature);
    return c ? c->GetONCurve() : nullptr;
}

const ON_Mesh* GetFeatureONMesh(const KAM_FeatureObj_ptr& feature) {
    const auto* m = KAM_KindCast<KAM_Rhino_Mesh_Object>(feature);
    return m ? m->GetMesh() : nullptr;
}

const ON_Surface* GetFeatureONSurface(const KAM_Rhino_Object& wrapper) {
    if (KAM_KindCast<KAM_Rhino_Surface_Object>(&wrapper)) return wrapper.GetONSurface();
    if (KAM_KindCast<KAM_Rhino_Brep_Object>(&wrapper)) {
        const ON_Brep* b = KAM_Rhino_Brep_Object::GetONBrep(wrapper);
        if (!b) return nullptr;
        if (b->IsSurface() && b->m_S.Count() == 1) return b->m_S[0];
        if (!b->IsSurface() && b->m_F.Count() == 1) return b->Face(0);
    }
    return nullptr;
}

const ON_Surface* GetFeatureONSurface(const KAM_FeatureObj_ptr& feature) {
    const auto* w = KAM_KindCast<KAM_Rhino_Object>(feature);
    return w ? GetFeatureONSurface(*w) : nullptr;
}

KAM_Rhino_Surface_Object_ptr GetEdgeOwnerObject(const KAM_FeatureObj_ptr& feature) {
    const auto* c = KAM_KindCast<KAM_Rhino_Curve_Object>(feature);
    return c ? c->GetOwnerSurface() : KAM_Rhino_Surface_Object_ptr();
}

const ON_BrepFace* GetFeatureONBrepFace(const KAM_FeatureObj_ptr& feature) {
    const auto* s = KAM_KindCast<KAM_Rhino_Surface_Object>(feature);
    return s ? s->GetONBrepFace() : nullptr;
}

const ON_Brep* GetFeatureONBrep(const KAM_FeatureObj_ptr& feature) {
    const auto* w = KAM_KindCast<KAM_Rhino_Object>(feature);
    if (!w) return nullptr;
    if (KAM_KindCast<KAM_Rhino_Brep_Object>(w)) return KAM_Rhino_Brep_Object::GetONBrep(*w);
    const ON_BrepFace* f = w->GetONBrepFace();
    return f ? f->Brep() : nullptr;
}

void GetFeaturesBoundingBox(const KAM_FeatureList& features, ON_3dPoint& min, ON_3dPoint& max, ON_3dPoint& centre) {
    ON_BoundingBox box;
    for (const KAM_FeatureObj_ptr& f : features) {
        const auto* w = KAM_KindCast<KAM_Rhino_Object>(f);
        if (!w) continue;
        ON_BoundingBox b;
        w->GetHostBoundingBox(b);
        if (b.IsValid()) box.Union(b);
    }
    if (box.IsValid()) {
        min = box.m_min;
        max = box.m_max;
    } else {
        min = max = ON_3dPoint(0, 0, 0);
    }
    centre = ON_3dPoint(0.5 * (min.x + max.x), 0.5 * (min.y + max.y), 0.5 * (min.z + max.z));
}

ON_NurbsSurface* ConvertExtrusionToNurbsSurface(const ON_Surface* surface) {
    if (!surface || !surface->IsKindOf("ON_Extrusion")) return nullptr;
    return surface->NurbsSurface(nullptr, 0.0);
}

const ON_Mesh* GetFirstRenderMesh(const KAM_Rhino_Object_ptr& object) {
    ON_SimpleArray<const ON_Mesh*> meshes;
    if (auto* brep = KAM_KindCast<KAM_Rhino_Brep_Object>(object.Get()))
        meshes = brep->GetRenderMeshes();
    else if (auto* surface = KAM_KindCast<KAM_Rhino_Surface_Object>(object.Get()))
        meshes = surface->GetRenderMeshes();
    return meshes.Count() > 0 ? meshes[0] : nullptr;
}
