// KAM_Rhino_Curve_Object: geometry from the host, edge identity by side, exact kernel kinds, owners
// and curve render data.
#include "document/wrappers/rhino_curve_object.h"

#include "document/conversions/curve_conversions.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/wrappers/curve_sampling.h"
#include "document/wrappers/wrapper_factories.h"
#include "document/wrappers/wrapper_render_data.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// The side of a trim's iso flag; -1 for any other flag.
int SideOfIso(ON_Surface::ISO iso) {
    switch (iso) {
        case ON_Surface::W_iso: return kSideWest;
        case ON_Surface::S_iso: return kSideSouth;
        case ON_Surface::E_iso: return kSideEast;
        case ON_Surface::N_iso: return kSideNorth;
        default: return -1;
    }
}

ON_Surface::ISO IsoOfSide(int side) {
    switch (side) {
        case kSideSouth: return ON_Surface::S_iso;
        case kSideEast: return ON_Surface::E_iso;
        case kSideNorth: return ON_Surface::N_iso;
        case kSideWest: return ON_Surface::W_iso;
        default: return ON_Surface::not_iso;
    }
}

constexpr int kFourSides = 4;
// Points of the render polyline of a curve that is no polyline.
constexpr int kRenderSamples = 30;

}  // namespace

KAM_Rhino_Curve_Object::KAM_Rhino_Curve_Object(CRhinoObject* host) {
    m_kindMask = kMaskCurve;
    if (host) SetHostObject(host);
}

KAM_Rhino_Curve_Object::KAM_Rhino_Curve_Object(CRhinoObject* host, ON_Geometry* curve) : KAM_Rhino_Curve_Object(host) {
    if (curve && curve != OwnGeometry()) SetONGeometry(curve);
    UpdateKind();
}

KAM_Rhino_Curve_Object::KAM_Rhino_Curve_Object(ON_Geometry* geometry) {
    m_kindMask = kMaskCurve;
    if (ON_Curve::Cast(geometry)) {
        SetOwnGeometry(geometry, true);
    } else {
        m_objectType = ON::curve_object;
    }
    UpdateKind();
}

KAM_Rhino_Curve_Object::KAM_Rhino_Curve_Object(CRhinoObject* host, ON_Brep* brepForm,
                                               const ON_COMPONENT_INDEX* component) {
    m_kindMask = kMaskCurve;
    m_brepForm.reset(brepForm);
    if (host) {
        if (component) m_component = *component;
        m_edgeIndex = m_component.m_index;
        SetHostObject(host);
        m_objectType = ON::edge_filter;
        m_kindMask = kMaskEdge;
    }
}

KAM_Rhino_Curve_Object::~KAM_Rhino_Curve_Object() {
    // An edge points into a brep that others own (or the brep form below).
    if (ON_BrepEdge::Cast(OwnGeometry())) ForgetOwnGeometry();
    SetOwnGeometry(nullptr, false);
    ClearHostReference();
}

int KAM_Rhino_Curve_Object::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Write(writer);
    return n <= 0 ? kBodyFailed : n;
}

int KAM_Rhino_Curve_Object::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Read(reader);
    return n <= 0 ? kBodyFailed : n;
}

bool KAM_Rhino_Curve_Object::IsSameObject(const KAM_FeatureObj& other) const {
    const auto* o = KAM_KindCast<KAM_Rhino_Object>(&other);
    if (!o) return false;
    if (GetSerialNumber() == 0) return KAM_Rhino_Object::IsSameObject(other);
    return SameIdentity(*o, !IsEdgeWrapper());
}

void KAM_Rhino_Curve_Object::ReleaseOwnGeometry(bool deleteOwn) {
    if (ON_BrepEdge::Cast(OwnGeometry())) ForgetOwnGeometry();
    KAM_Rhino_Object::ReleaseOwnGeometry(deleteOwn);
}

bool KAM_Rhino_Curve_Object::GetOwnerBrep(KAM_FeatureObj_ptr& owner) const {
    owner = GetOwnerBrepObject();
    return !owner.IsEmpty();
}

const ON_Geometry* KAM_Rhino_Curve_Object::GetONGeometry() const {
    if (OwnGeometry()) return OwnGeometry();
    if (!m_host) return nullptr;
    if (m_host->ObjectType() == ON::extrusion_object) {
        if (!m_brepForm) return nullptr;
        const ON_BrepEdge* edge = m_brepForm->Edge(m_edgeIndex);
        return edge ? static_cast<const ON_Geometry*>(edge) : m_host->Geometry();
    }
    return m_host->Geometry();
}

bool KAM_Rhino_Curve_Object::RefreshGeometry() {
    if (!m_host) return false;
    bool result = false;
    if (m_host->ObjectType() == ON::extrusion_object) {
        if (!m_brepForm) {
            m_brepForm.reset(m_host->Geometry() ? m_host->Geometry()->BrepForm() : nullptr);
            if (m_brepForm) SetOwnGeometry(m_brepForm->Edge(m_edgeIndex), false);
        }
    } else {
        SetOwnGeometry(m_host->Geometry(), false);
        CRhinoObjRef r(m_host);
        if (const ON_Curve* c = r.Curve()) {
            SetOwnGeometry(c, false);
            result = true;
        }
    }
    m_attached = true;
    UpdateKind();
    return result;
}

bool KAM_Rhino_Curve_Object::SetONGeometry(ON_Geometry* geometry) {
    if (ON_Curve::Cast(geometry)) {
        if (m_brepForm.get() != nullptr && ON_BrepEdge::Cast(OwnGeometry())) ForgetOwnGeometry();
        m_brepForm.reset();
        SetOwnGeometry(geometry, true);
        m_attached = false;
        UpdateKind();
        return true;
    }
    const bool result = RefreshGeometry();
    UpdateKind();
    return result;
}

void KAM_Rhino_Curve_Object::GetHostBoundingBox(ON_BoundingBox& box) const {
    if (OwnGeometry())
        box = OwnGeometry()->BoundingBox();
    else if (m_attached && m_host)
        box = m_host->BoundingBox();
}

void KAM_Rhino_Curve_Object::GetComponentIndex(unsigned int& type, ON_COMPONENT_INDEX& component) const {
    type = m_objectType;
    component = m_component;
    component.m_index = m_edgeIndex;
}

void KAM_Rhino_Curve_Object::SetComponentIndex(unsigned int type, const ON_COMPONENT_INDEX& component) {
    m_objectType = type;
    m_component = component;
    m_edgeIndex = component.m_index;
    const ON_BrepEdge* edge = ON_BrepEdge::Cast(GetONGeometry());
    if (type != ON::edge_filter || !edge || edge->TrimCount() != 1) return;
    const ON_Brep* brep = edge->Brep();
    if (!brep || !brep->IsSurface() || brep->m_E.Count() != kFourSides) return;
    const int side = SideOfIso(edge->Trim(0)->m_iso);
    if (side >= 0) m_component.m_index = side;
}

ON_Geometry* KAM_Rhino_Curve_Object::DuplicateONGeometry() const {
    const ON_Curve* c = ON_Curve::Cast(OwnGeometry());
    return c ? c->NurbsCurve(nullptr, 0.0, nullptr) : nullptr;
}

void KAM_Rhino_Curve_Object::UpdateKind() {
    if (!ON_Curve::Cast(OwnGeometry())) return;
    if (ON_BrepEdge::Cast(OwnGeometry())) {
        m_objectType = ON::edge_filter;
        m_kindMask = kMaskEdge;
    } else {
        m_objectType = ON::curve_object;
        m_kindMask = kMaskCurve;
    }
}

int KAM_Rhino_Curve_Object::GetEdgeSide(bool& reversed) const {
    reversed = false;
    const ON_BrepEdge* edge = ON_BrepEdge::Cast(GetONGeometry());
    if (!edge) return -1;
    int side = -1;
    for (int i = 0; i < edge->TrimCount(); ++i) {
        const ON_BrepTrim* trim = edge->Trim(i);
        if (!trim) continue;
        const int s = SideOfIso(trim->m_iso);
        if (s >= 0)
            side = s;
        else if (side < 0)
            continue;
        const ON_3dPoint a = trim->PointAtStart();
        const ON_3dPoint b = trim->PointAtEnd();
        reversed = (side == kSideEast || side == kSideWest) ? a.y > b.y : a.x > b.x;
    }
    return side;
}

int KAM_Rhino_Curve_Object::EdgeIndexOfSide(const CRhinoObject* host, const ON_Geometry* geometry,
                                            bool useGeometry) const {
    const ON_Geometry* g = (useGeometry || !host) ? geometry : host->Geometry();
    if (!g) return -1;
    std::unique_ptr<ON_Brep> form(g->BrepForm());
    if (!form || !form->IsSurface() || form->m_E.Count() != kFourSides) return -1;
    const ON_Surface::ISO iso = IsoOfSide(m_component.m_index);
    for (int e = 0; e < form->m_E.Count(); ++e) {
        const ON_BrepEdge* edge = form->Edge(e);
        if (edge && edge->TrimCount() == 1 && edge->Trim(0)->m_iso == iso && iso != ON_Surface::not_iso) return e;
    }
    return -1;
}

int KAM_Rhino_Curve_Object::GetEdgeCurveOnSurface(KAM_CurveOnSurface_ptr& out) const {
    if (const ON_BrepEdge* edge = GetONBrepEdge()) return ConvertONBrepEdgeToCurveOnSurface(*edge, out, true);
    if (const ON_CurveOnSurface* c = GetONCurveOnSurface()) {
        auto k = KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface);
        if (!ConvertONCurveOnSurfaceToCurveOnSurface(*c, *k)) return -1;
        out = k;
    }
    return 0;
}

int KAM_Rhino_Curve_Object::GetEllipse(KAM_Ellipse3d_ptr& out) const {
    const ON_ArcCurve* arc = ON_ArcCurve::Cast(GetONGeometry());
    if (!arc) return 0;
    auto e = KAM_Ellipse3d_ptr::Adopt(new KAM_Ellipse3d);
    if (!ConvertONArcCurveToEllipse3d(*arc, *e)) return -1;
    out = e;
    return 0;
}

int KAM_Rhino_Curve_Object::GetCompositeCurve(KAM_CompositeCurve3d_ptr& out) const {
    const ON_PolyCurve* poly = ON_PolyCurve::Cast(GetONGeometry());
    if (!poly) return 0;
    auto c = KAM_CompositeCurve3d_ptr::Adopt(new KAM_CompositeCurve3d);
    if (!ConvertONPolyCurveToCompositeCurve3d(*poly, *c)) return -1;
    out = c;
    return 0;
}

KAM_Rhino_Brep_Object_ptr KAM_Rhino_Curve_Object::GetOwnerBrepObject() const {
    KAM_Rhino_Brep_Object_ptr out;
    if (!GetONBrepEdge() || !m_host) return out;
    out.Attach(GetGeometryFromObjectReference(m_host, nullptr, ON::polysrf_filter));
    return out;
}

KAM_Rhino_Surface_Object_ptr KAM_Rhino_Curve_Object::GetOwnerSurface() const {
    KAM_Rhino_Surface_Object_ptr out;
    if (!GetONBrepEdge() || !m_host) return out;
    out.Attach(GetGeometryFromObjectReference(m_host, nullptr, ON::surface_object));
    return out;
}

bool KAM_Rhino_Curve_Object::BuildRenderData(KAM_ObjectRenderData_ptr& holder) {
    KAM_CurveRenderData_ptr data(holder);
    if (!data) {
        data = KAM_CurveRenderData_ptr::Adopt(new KAM_CurveRenderData);
        holder = data;
    }
    const ON_Curve* curve = GetONCurve();
    if (!curve) return true;
    ON_SimpleArray<ON_3dPoint> points;
    if (curve->IsPolyline(&points) == 0) {
        std::unique_ptr<ON_PolylineCurve> sampled(SampleCurveToPolyline(curve, kRenderSamples));
        points.Empty();
        if (sampled) (void)sampled->IsPolyline(&points);
    }
    SetCurveRenderPoints(points, *data);
    return true;
}
