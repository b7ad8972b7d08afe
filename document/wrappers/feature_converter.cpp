// KAM_Rhino_FeatureConverter and the forwarders: the exact kernel kinds of features, strips, and
// collections over feature lists.
#include "document/wrappers/feature_converter.h"

#include <cmath>

#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/on_mesh_adapter.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/base/mesh_adapter.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "platform/opennurbs/on_mesh.h"

namespace {

KAM_Abstract_FeatureConverter_ptr g_converter;

// The kernel's zero tolerance, relative to a record's first derivative.
constexpr double kRelativeZero = 1.490116119385e-8;
constexpr int kStripOrder = 4;

}  // namespace

ON_3dPoint KAM_Rhino_FeatureConverter::GetPoint(const KAM_FeatureObj_ptr& feature) const {
    ON_3dPoint p(0, 0, 0);
    (void)GetPointFeatureLocation(feature, p);
    return p;
}

KAM_CurveOnSurface_ptr KAM_Rhino_FeatureConverter::GetCurveOnSurface(const KAM_FeatureObj_ptr& feature) const {
    KAM_CurveOnSurface_ptr out;
    if (const auto* c = KAM_KindCast<KAM_Rhino_Curve_Object>(feature)) (void)c->GetEdgeCurveOnSurface(out);
    return out;
}

KAM_Ellipse3d_ptr KAM_Rhino_FeatureConverter::GetEllipse(const KAM_FeatureObj_ptr& feature) const {
    KAM_Ellipse3d_ptr out;
    if (const auto* c = KAM_KindCast<KAM_Rhino_Curve_Object>(feature)) (void)c->GetEllipse(out);
    return out;
}

KAM_CompositeCurve3d_ptr KAM_Rhino_FeatureConverter::GetCompositeCurve(const KAM_FeatureObj_ptr& feature) const {
    KAM_CompositeCurve3d_ptr out;
    if (const auto* c = KAM_KindCast<KAM_Rhino_Curve_Object>(feature)) (void)c->GetCompositeCurve(out);
    return out;
}

KAM_RevolutionSurface_ptr KAM_Rhino_FeatureConverter::GetRevolutionSurface(const KAM_FeatureObj_ptr& feature) const {
    KAM_RevolutionSurface_ptr out;
    if (const auto* s = KAM_KindCast<KAM_Rhino_Surface_Object>(feature)) (void)s->GetRevolutionSurface(out);
    return out;
}

KAM_SumSurface_ptr KAM_Rhino_FeatureConverter::GetSumSurface(const KAM_FeatureObj_ptr& feature) const {
    KAM_SumSurface_ptr out;
    if (const auto* s = KAM_KindCast<KAM_Rhino_Surface_Object>(feature)) (void)s->GetSumSurface(out);
    return out;
}

KAM_FeatureObj_ptr KAM_Rhino_FeatureConverter::CreateFeatureLike(const KAM_FeatureObj_ptr& reference,
                                                                 const KAM_Geometry_ptr& geometry, bool free) const {
    KAM_FeatureObj_ptr out(CreateRhinoObjectFromGeometryLike(KAM_Rhino_Object_ptr(reference), geometry, free));
    return out;
}

KAM_FeatureObj_ptr KAM_Rhino_FeatureConverter::CreateFeature(const KAM_Geometry_ptr& geometry) const {
    KAM_FeatureObj_ptr out(CreateRhinoObjectFromGeometry(geometry));
    return out;
}

KAM_Surface_ptr KAM_Rhino_FeatureConverter::GetEdgeSurface(const KAM_FeatureObj_ptr& feature, int& side,
                                                           bool& reversed) const {
    side = -1;
    KAM_Surface_ptr out;
    const auto* c = KAM_KindCast<KAM_Rhino_Curve_Object>(feature);
    if (!c) return out;
    const KAM_Rhino_Surface_Object_ptr owner = GetEdgeOwnerObject(feature);
    if (owner) out = GetFeatureKernelGeometry(KAM_FeatureObj_ptr(owner));
    side = c->GetEdgeSide(reversed);
    return out;
}

KAM_MeshAdapter_ptr KAM_Rhino_FeatureConverter::GetMeshAdapter(const KAM_FeatureObj_ptr& feature) const {
    KAM_MeshAdapter_ptr out;
    const auto* w = KAM_KindCast<KAM_Rhino_Object>(feature);
    const ON_Mesh* mesh = w ? ON_Mesh::Cast(w->GetONGeometry()) : nullptr;
    if (mesh) out = KAM_MeshAdapter_ptr::Adopt(new KAM_ON_MeshAdapter(mesh));
    return out;
}

void KAM_Rhino_FeatureConverter::GetEdgeAdjacency(const KAM_FeatureObj_ptr& feature,
                                                  KAM_EdgeAdjacency records[2]) const {
    const auto* c = KAM_KindCast<KAM_Rhino_Curve_Object>(feature);
    const ON_BrepEdge* edge = c ? c->GetONBrepEdge() : nullptr;
    if (edge) (void)::GetEdgeAdjacency(*edge, records);
}

void KAM_Rhino_FeatureConverter::GetEdgeOwnerFeatures(const KAM_FeatureList& edges, KAM_FeatureList& owners) const {
    owners.Clear();
    for (const KAM_FeatureObj_ptr& e : edges) {
        const KAM_Rhino_Surface_Object_ptr owner = GetEdgeOwnerObject(e);
        if (owner) owners.Append(KAM_FeatureObj_ptr(owner));
    }
}

void SetFeatureConverter(const KAM_Abstract_FeatureConverter_ptr& converter) { g_converter = converter; }

KAM_Abstract_FeatureConverter_ptr GetFeatureConverter() { return g_converter; }

KAM_CurveOnSurface_ptr GetFeatureCurveOnSurface(const KAM_FeatureObj_ptr& f) {
    return g_converter ? g_converter->GetCurveOnSurface(f) : KAM_CurveOnSurface_ptr();
}
KAM_Ellipse3d_ptr GetFeatureEllipse(const KAM_FeatureObj_ptr& f) {
    return g_converter ? g_converter->GetEllipse(f) : KAM_Ellipse3d_ptr();
}
KAM_CompositeCurve3d_ptr GetFeatureCompositeCurve(const KAM_FeatureObj_ptr& f) {
    return g_converter ? g_converter->GetCompositeCurve(f) : KAM_CompositeCurve3d_ptr();
}
KAM_RevolutionSurface_ptr GetFeatureRevolutionSurface(const KAM_FeatureObj_ptr& f) {
    return g_converter ? g_converter->GetRevolutionSurface(f) : KAM_RevolutionSurface_ptr();
}
KAM_SumSurface_ptr GetFeatureSumSurface(const KAM_FeatureObj_ptr& f) {
    return g_converter ? g_converter->GetSumSurface(f) : KAM_SumSurface_ptr();
}
KAM_MeshAdapter_ptr GetFeatureMeshAdapter(const KAM_FeatureObj_ptr& f) {
    return g_converter ? g_converter->GetMeshAdapter(f) : KAM_MeshAdapter_ptr();
}
KAM_Surface_ptr GetEdgeSurface(const KAM_FeatureObj_ptr& f, int& side, bool& reversed) {
    side = -1;
    return g_converter ? g_converter->GetEdgeSurface(f, side, reversed) : KAM_Surface_ptr();
}
KAM_FeatureObj_ptr CreateFeatureFromGeometry(const KAM_Geometry_ptr& geometry) {
    return g_converter ? g_converter->CreateFeature(geometry) : KAM_FeatureObj_ptr();
}
KAM_FeatureObj_ptr CreateFeatureFromGeometry(const KAM_SmartPointerBase& geometry) {
    const KAM_Geometry_ptr g(geometry);
    return CreateFeatureFromGeometry(g);
}
KAM_FeatureObj_ptr CreateFeatureFromGeometryLike(const KAM_FeatureObj_ptr& reference, const KAM_Geometry_ptr& geometry,
                                                 bool free) {
    return g_converter ? g_converter->CreateFeatureLike(reference, geometry, free) : KAM_FeatureObj_ptr();
}

KAM_Geometry3d_ptr GetFeatureKernelGeometry3d(const KAM_FeatureObj_ptr& feature) {
    return feature ? feature->GetKernelGeometry() : KAM_Geometry3d_ptr();
}

KAM_Geometry3d_ptr GetFeatureGeometry3d(const KAM_FeatureObj_ptr& feature) {
    KAM_Geometry3d_ptr g(GetFeatureEllipse(feature));
    if (!g) g = GetFeatureCompositeCurve(feature);
    if (!g) g = GetFeatureCurveOnSurface(feature);
    if (!g) g = GetFeatureRevolutionSurface(feature);
    if (!g) g = GetFeatureSumSurface(feature);
    if (!g) g = GetFeatureMeshAdapter(feature);
    if (!g) g = GetFeatureKernelGeometry3d(feature);
    return g;
}

KAM_Curve3d_ptr GetFeatureExactCurve3d(const KAM_FeatureObj_ptr& feature) {
    KAM_Curve3d_ptr c(GetFeatureEllipse(feature));
    if (!c) c = GetFeatureCompositeCurve(feature);
    if (!c) c = GetFeatureCurveOnSurface(feature);
    if (!c) c = GetFeatureKernelGeometry3d(feature);
    return c;
}

KAM_Curve3d_ptr GetFeatureCurve3d(const KAM_FeatureObj_ptr& feature) {
    KAM_Curve3d_ptr c(GetFeatureKernelGeometry3d(feature));
    return c;
}

KAM_NurbsCurve3d_ptr GetFeatureNurbsCurve3d(const KAM_FeatureObj_ptr& feature) {
    KAM_NurbsCurve3d_ptr c(GetFeatureKernelGeometry3d(feature));
    return c;
}

KAM_Surface_ptr GetFeatureSurface(const KAM_FeatureObj_ptr& feature) {
    KAM_Surface_ptr s(GetFeatureKernelGeometry3d(feature));
    return s;
}

KAM_NurbsSurface_ptr GetFeatureNurbsSurface(const KAM_FeatureObj_ptr& feature) {
    KAM_NurbsSurface_ptr s(GetFeatureKernelGeometry3d(feature));
    return s;
}

namespace {

// Whether an adjacency record carries more than a straight iso line across the side.
bool CarriesShape(const KAM_EdgeAdjacency& r, int side) {
    const double e = std::hypot(r.d1.x, r.d1.y) * kRelativeZero;
    const double across = (side == 0 || side == 2) ? r.d1.x : r.d1.y;
    if (std::fabs(across) > e) return true;
    for (const KAM_Point2d* d : {&r.d2, &r.d3, &r.d4})
        if (std::fabs(d->x) > e || std::fabs(d->y) > e) return true;
    return false;
}

}  // namespace

KAM_Strip_ptr GetFeatureStrip(const KAM_FeatureObj_ptr& feature) {
    KAM_Strip_ptr out;
    KAM_CurveOnSurface_ptr c = GetFeatureCurveOnSurface(feature);
    if (!c) {
        KAM_Curve3d_ptr g = GetFeatureCurve3d(feature);
        if (g) out = KAM_Strip_ptr::Adopt(new KAM_CurveStrip(g));
        return out;
    }
    auto strip = KAM_CurveOnSurfaceStrip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(c));
    strip->SetActiveOrder(kStripOrder);
    const int side = c->IsValid() ? c->BoundarySide() : -1;
    KAM_EdgeAdjacency records[2];
    if (g_converter) g_converter->GetEdgeAdjacency(feature, records);
    const KAM_Interval domain = strip->Domain();
    for (int i = 0; i < 2; ++i) {
        if (side != -1 && !CarriesShape(records[i], side)) continue;
        strip->AddSurfaceDerivatives(records[i], i == 0 ? domain.Min() : domain.Max());
    }
    out = strip;
    return out;
}

void CollectFeatureGeometries(const KAM_FeatureList& features, KAM_Geometry3dList& out, bool includeMeshes) {
    out.Clear();
    for (const KAM_FeatureObj_ptr& f : features) {
        if (!f) continue;
        KAM_Geometry3d_ptr g = f->GetKernelGeometry();
        if (!g) {
            KAM_Geometry3dList list;
            f->CollectKernelGeometries(list);
            for (const KAM_Geometry3d_ptr& k : list)
                if (k) out.Append(k);
            continue;
        }
        if (!includeMeshes && g->IsKindOf("KAM_Mesh")) continue;
        out.Append(g);
    }
}

void CollectFeatureExactGeometries(const KAM_FeatureList& features, KAM_Geometry3dList& out) {
    out.Clear();
    for (const KAM_FeatureObj_ptr& f : features) {
        if (!f) continue;
        KAM_Geometry3d_ptr g = GetFeatureGeometry3d(f);
        if (g) {
            out.Append(g);
            continue;
        }
        KAM_Geometry3dList list;
        f->CollectKernelGeometries(list);
        for (const KAM_Geometry3d_ptr& k : list)
            if (k) out.Append(k);
    }
}

void CollectFeatureCurves(const KAM_FeatureList& features, KAM_ObjectArray<KAM_Curve3d_ptr>& out) {
    out.Clear();
    for (const KAM_FeatureObj_ptr& f : features) {
        KAM_Curve3d_ptr c = GetFeatureCurve3d(f);
        if (c) out.Append(c);
    }
}

void CollectFeatureStrips(const KAM_FeatureList& features, KAM_ObjectArray<KAM_Strip_ptr>& out) {
    out.Clear();
    for (const KAM_FeatureObj_ptr& f : features) {
        KAM_Strip_ptr s = GetFeatureStrip(f);
        if (s) out.Append(s);
    }
}
