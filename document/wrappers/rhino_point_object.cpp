// KAM_Rhino_Point_Object: placements on host geometry and their evaluation.
#include "document/wrappers/rhino_point_object.h"

#include <memory>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_surface.h"

KAM_Rhino_Point_Object::KAM_Rhino_Point_Object(CRhinoObject* host) {
    m_kindMask = kMaskPoint;
    if (host) {
        m_host = host;
        m_objectType = host->ObjectType();
        m_attached = true;
        RefreshGeometry();
        m_objectType = ON::point_object;
    }
}

KAM_Rhino_Point_Object::KAM_Rhino_Point_Object(CRhinoObject* host, const ON_Point& point)
    : KAM_Rhino_Point_Object(host) {
    SetLocation(point);
}

KAM_Rhino_Point_Object::KAM_Rhino_Point_Object(CRhinoObject* host, double t) {
    m_kindMask = kMaskPoint;
    m_t = t;
    m_placement = kPlacementCurve;
    if (host) {
        m_host = host;
        m_objectType = host->ObjectType();
        m_attached = true;
        RefreshGeometry();
        m_objectType = ON::point_object;
    }
}

KAM_Rhino_Point_Object::KAM_Rhino_Point_Object(CRhinoObject* host, const ON_COMPONENT_INDEX& edge, double t) {
    m_kindMask = kMaskPoint;
    m_t = t;
    m_placement = kPlacementEdge;
    if (host) {
        m_component = edge;
        AttachToHost(host, nullptr);
        m_objectType = ON::point_object;
    }
}

KAM_Rhino_Point_Object::KAM_Rhino_Point_Object(CRhinoObject* host, double u, double v) {
    m_kindMask = kMaskPoint;
    m_u = u;
    m_v = v;
    m_placement = kPlacementSurface;
    if (host) {
        AttachToHost(host, nullptr);
        m_objectType = ON::point_object;
    }
}

KAM_Rhino_Point_Object::KAM_Rhino_Point_Object(CRhinoObject* host, const ON_Geometry* geometry,
                                               const KAM_Rhino_Point_Object* other) {
    m_kindMask = kMaskPoint;
    if (host && other) {
        m_u = other->m_u;
        m_v = other->m_v;
        m_t = other->m_t;
        m_placement = other->m_placement;
        m_component = other->m_component;
        AttachToHost(host, geometry);
        m_objectType = ON::point_object;
    }
}

KAM_Rhino_Point_Object::KAM_Rhino_Point_Object(const ON_3dPoint& location) {
    m_kindMask = kMaskPoint;
    SetLocation(location);
}

int KAM_Rhino_Point_Object::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Write(writer);
    return n <= 0 ? kBodyFailed : n;
}

int KAM_Rhino_Point_Object::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Read(reader);
    return n <= 0 ? kBodyFailed : n;
}

bool KAM_Rhino_Point_Object::IsSameObject(const KAM_FeatureObj& other) const {
    if (!KAM_Rhino_Object::IsSameObject(other)) return false;
    const auto* p = KAM_KindCast<KAM_Rhino_Point_Object>(&other);
    if (!p) return true;
    return m_x == p->m_x && m_y == p->m_y && m_z == p->m_z && m_placement == p->m_placement;
}

bool KAM_Rhino_Point_Object::Evaluate(const ON_Geometry* geometry, const ON_Curve* curve, const ON_Surface* surface,
                                      ON_3dPoint& point) const {
    switch (m_placement) {
        case kPlacementCurve: return curve && curve->EvPoint(m_t, point);
        case kPlacementSurface: return surface && surface->EvPoint(m_u, m_v, point);
        case kPlacementEdge: {
            if (!geometry) return false;
            std::unique_ptr<ON_Brep> form(geometry->BrepForm());
            const ON_BrepEdge* edge = form ? form->Edge(m_component) : nullptr;
            const ON_Curve* c = edge ? edge->EdgeCurveOf() : nullptr;
            // The edge's own parameter runs over its proxy domain.
            return edge && c && edge->EvPoint(m_t, point);
        }
        default: return false;
    }
}

void KAM_Rhino_Point_Object::TakeLocationFromGeometry() {
    if (const ON_Point* p = ON_Point::Cast(OwnGeometry())) {
        m_x = p->point.x;
        m_y = p->point.y;
        m_z = p->point.z;
        m_objectType = ON::point_object;
    }
}

bool KAM_Rhino_Point_Object::RefreshGeometry() {
    if (!m_host) return false;
    m_attached = true;
    const CRhinoObjRef r(m_host);
    if (m_placement == kPlacementPoint) {
        SetOwnGeometry(r.Point(), false);
    } else {
        ON_3dPoint p;
        if (Evaluate(m_host->Geometry(), r.Curve(), r.Surface(), p)) SetOwnGeometry(new ON_Point(p), true);
    }
    if (!ON_Point::Cast(OwnGeometry())) return false;
    TakeLocationFromGeometry();
    return true;
}

void KAM_Rhino_Point_Object::AttachToHost(CRhinoObject* host, const ON_Geometry* geometry) {
    if (!geometry) {
        SetHostObject(host);
        return;
    }
    if (!host) return;
    m_host = host;
    SetOwnGeometry(nullptr, false);
    if (m_placement == kPlacementPoint) {
        if (ON_Point::Cast(geometry)) SetOwnGeometry(geometry, false);
    } else {
        ON_3dPoint p;
        if (Evaluate(geometry, ON_Curve::Cast(geometry), ON_Surface::Cast(geometry), p))
            SetOwnGeometry(new ON_Point(p), true);
    }
    if (!OwnGeometry()) SetOwnGeometry(host->Geometry(), false);
    TakeLocationFromGeometry();
}

bool KAM_Rhino_Point_Object::SetONGeometry(ON_Geometry* geometry) {
    if (const ON_Point* p = ON_Point::Cast(geometry)) {
        SetOwnGeometry(p, true);
        TakeLocationFromGeometry();
        return true;
    }
    return RefreshGeometry();
}

void KAM_Rhino_Point_Object::GetHostBoundingBox(ON_BoundingBox& box) const {
    if (OwnGeometry())
        box = OwnGeometry()->BoundingBox();
    else if (m_attached && m_host)
        box = m_host->BoundingBox();
}

ON_Geometry* KAM_Rhino_Point_Object::DuplicateONGeometry() const {
    const ON_Point* p = ON_Point::Cast(GetONGeometry());
    return p ? new ON_Point(*p) : nullptr;
}

void KAM_Rhino_Point_Object::SetLocation(const ON_3dPoint& location) {
    m_x = location.x;
    m_y = location.y;
    m_z = location.z;
    if (!OwnGeometry() && !m_host) SetOwnGeometry(new ON_Point(location), true);
}
