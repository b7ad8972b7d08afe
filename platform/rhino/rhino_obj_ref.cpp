// CRhinoObjRef: the queries of the table at the top of rhino_obj_ref.h.
#include "platform/rhino/rhino_obj_ref.h"

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_object.h"

namespace {
const CRhinoObject* Part(const CRhinoObject* object, const ON_COMPONENT_INDEX& ci) {
    const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(object);
    return instance && ci.IsIDefComponentIndex() ? instance->SubObject(ci.m_index) : nullptr;
}
}  // namespace

CRhinoObjRef::CRhinoObjRef(const CRhinoObject* object, const ON_COMPONENT_INDEX& component) : m_object(object) {
    ON::object_type type = ON::unknown_object_type;
    switch (component.m_type) {
        case ON_COMPONENT_INDEX::brep_edge: type = ON::edge_filter; break;
        case ON_COMPONENT_INDEX::brep_face: type = ON::surface_object; break;
        case ON_COMPONENT_INDEX::brep_trim: type = ON::curve_object; break;
        case ON_COMPONENT_INDEX::idef_part: {
            const CRhinoObject* part = Part(object, component);
            type = part ? part->ObjectType() : ON::unknown_object_type;
            break;
        }
        default: break;
    }
    SetComponent(component, type);
}

const ON_Geometry* CRhinoObjRef::Geometry() const {
    if (!m_object) return nullptr;
    switch (m_component.m_type) {
        case ON_COMPONENT_INDEX::invalid_type: return m_object->Geometry();
        case ON_COMPONENT_INDEX::idef_part: {
            const CRhinoObject* part = Part(m_object, m_component);
            return part ? part->Geometry() : nullptr;
        }
        default: {
            const ON_Brep* brep = m_object->Brep();
            return brep ? brep->BrepComponent(m_component) : nullptr;
        }
    }
}

const ON_Brep* CRhinoObjRef::Brep() const {
    if (m_component.m_type == ON_COMPONENT_INDEX::idef_part) {
        const CRhinoObject* part = Part(m_object, m_component);
        return part ? part->Brep() : nullptr;
    }
    return m_object ? m_object->Brep() : nullptr;
}

const ON_Point* CRhinoObjRef::Point() const { return ON_Point::Cast(Geometry()); }
const ON_Curve* CRhinoObjRef::Curve() const { return ON_Curve::Cast(Geometry()); }
const ON_Surface* CRhinoObjRef::Surface() const {
    const ON_Geometry* g = Geometry();
    if (const ON_Surface* surface = ON_Surface::Cast(g)) return surface;
    const ON_Brep* brep = ON_Brep::Cast(g);
    return brep && brep->m_F.Count() == 1 ? brep->Face(0) : nullptr;
}
const ON_Mesh* CRhinoObjRef::Mesh() const { return ON_Mesh::Cast(Geometry()); }
const ON_BrepEdge* CRhinoObjRef::Edge() const { return ON_BrepEdge::Cast(Geometry()); }

ON::object_type CRhinoObjRef::GeometryType() const {
    if (m_component.m_type != ON_COMPONENT_INDEX::invalid_type) return m_component_type;
    return m_object ? m_object->ObjectType() : ON::unknown_object_type;
}

const ON_Curve* CRhinoObjRef::CurveParameter(double* t) const {
    const ON_Curve* curve = Curve();
    if (m_pick != 1 || !curve) return nullptr;
    if (t) *t = m_parameters[0];
    return curve;
}

const ON_Surface* CRhinoObjRef::SurfaceParameter(double* u, double* v) const {
    const ON_Surface* surface = Surface();
    if (m_pick != 2 || !surface) return nullptr;
    if (u) *u = m_parameters[0];
    if (v) *v = m_parameters[1];
    return surface;
}

bool CRhinoObjRef::SelectionPoint(ON_3dPoint& point) const {
    if (m_pick == 0) return false;
    point = m_point;
    return true;
}

bool CRhinoObjRef::EvaluatePoint(ON_3dPoint& point) const {
    if (const ON_Point* p = Point()) {
        point = p->point;
        return true;
    }
    return SelectionPoint(point);
}

bool CRhinoObjRef::SelectionScreenPoint(ON_2dPoint& point) const {
    if (!m_has_screen_point) return false;
    point = m_screen_point;
    return true;
}

void CRhinoObjRef::SetCurvePick(double t, const ON_3dPoint& point) {
    m_pick = 1;
    m_parameters[0] = t;
    m_parameters[1] = 0.0;
    m_point = point;
}

void CRhinoObjRef::SetSurfacePick(double u, double v, const ON_3dPoint& point) {
    m_pick = 2;
    m_parameters[0] = u;
    m_parameters[1] = v;
    m_point = point;
}

void CRhinoObjRef::SetScreenPoint(const ON_2dPoint& point) {
    m_has_screen_point = true;
    m_screen_point = point;
}

void CRhinoObjRef::SetComponent(const ON_COMPONENT_INDEX& component, ON::object_type type) {
    m_component = component;
    m_component_type = type;
}
