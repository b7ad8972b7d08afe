// CRhinoObjRef: a reference to a document object, or to one of its components, as a pick gives it.
//
// What each query answers (the program's wrappers depend on these):
//   Object()          the referenced object, or null for an empty reference
//   Geometry()        the component's geometry when a component is referenced (an edge, face or
//                     trim of Brep(); an instance part's geometry), else the object's
//   Point()           the ON_Point of a point object; null otherwise
//   Curve()           the curve of a curve object; the ON_BrepEdge of an edge reference; else null
//   Surface()         the surface of a surface or extrusion object; the face of a face reference; the
//                     face of a single-face brep object; else null (a brep of several faces is none)
//   Brep()            the brep of a brep object; the brep form of a surface or extrusion object, kept
//                     by the object (capped extrusions give their caps); else null
//   Mesh()            the mesh of a mesh object; null otherwise
//   Edge()            the ON_BrepEdge of an edge reference (type edge_filter, 0x400000); else null
//   GeometryType()    the component's type when a component is set, else the object's type; a
//                     reference made from a component index takes edge_filter for an edge,
//                     surface_object for a face, curve_object for a trim, the part's type for an
//                     instance part
//   GeometryComponentIndex()  the picked component; invalid_type for the whole object
//   CurveParameter / SurfaceParameter / SelectionPoint   set only by a pick at a point; false (and
//                     the outputs untouched) otherwise
//   EvaluatePoint     a point object's point, else the selection point; false (untouched) otherwise
#pragma once

#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_point.h"

class CRhinoObject;
class ON_Point;
class ON_Curve;
class ON_Surface;
class ON_Mesh;
class ON_Brep;
class ON_BrepEdge;

class KAM_PLATFORM_API CRhinoObjRef {
public:
    // Construction
    CRhinoObjRef() = default;
    explicit CRhinoObjRef(const CRhinoObject* object) : m_object(object) {}
    CRhinoObjRef(const CRhinoObject* object, const ON_COMPONENT_INDEX& component);

    // Queries
    const CRhinoObject* Object() const { return m_object; }
    const ON_Geometry* Geometry() const;
    const ON_Point* Point() const;
    const ON_Curve* Curve() const;
    const ON_Surface* Surface() const;
    const ON_Brep* Brep() const;
    const ON_Mesh* Mesh() const;
    const ON_BrepEdge* Edge() const;
    ON::object_type GeometryType() const;
    ON_COMPONENT_INDEX GeometryComponentIndex() const { return m_component; }
    const ON_Curve* CurveParameter(double* t) const;                 // null without a curve pick
    const ON_Surface* SurfaceParameter(double* u, double* v) const;  // null without a surface pick
    bool SelectionPoint(ON_3dPoint& point) const;
    bool EvaluatePoint(ON_3dPoint& point) const;
    bool SelectionScreenPoint(ON_2dPoint& point) const;

    // Edits, for the getters that make picks
    void SetCurvePick(double t, const ON_3dPoint& point);
    void SetSurfacePick(double u, double v, const ON_3dPoint& point);
    void SetScreenPoint(const ON_2dPoint& point);
    void SetComponent(const ON_COMPONENT_INDEX& component, ON::object_type type);

private:
    const CRhinoObject* m_object = nullptr;
    ON_COMPONENT_INDEX m_component;
    ON::object_type m_component_type = ON::unknown_object_type;
    int m_pick = 0;  // 0 none, 1 curve parameter, 2 surface parameters
    double m_parameters[2] = {0.0, 0.0};
    ON_3dPoint m_point;
    bool m_has_screen_point = false;
    ON_2dPoint m_screen_point;
};
