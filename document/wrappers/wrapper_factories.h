// The factories that make the wrapper of the right kind for a host object, an object reference, a
// component (brep face or edge, block part), a point on an object, or free openNURBS geometry.
#pragma once

#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_point_object.h"
#include "document/wrappers/rhino_surface_object.h"

// The main factory; empty when nothing fits. A component looked up in a brep form made for the
// purpose leaves that form with the wrapper, which keeps it while it lives.
KAM_Rhino_Object_ptr CreateRhinoObjectWrapper(CRhinoObject* host, const CRhinoObjRef* reference,
                                              const ON_Geometry* geometry, unsigned int type,
                                              const ON_COMPONENT_INDEX* component, bool geometryIsFree);
// A new wrapper of the kind the type selects (the caller takes its reference), or null.
KAM_Rhino_Object* GetGeometryFromObjectReference(CRhinoObject* host, const ON_Geometry* geometry, unsigned int type);
KAM_Rhino_Object_ptr CreateExtrusionWrapper(CRhinoObject* host, unsigned int type, const ON_COMPONENT_INDEX* component);
// The component of free geometry. When a brep form had to be made, it goes to madeForm (the caller
// owns it; the result may point into it); otherwise madeForm stays null.
const ON_Geometry* GetComponentOfGeometry(const ON_Geometry* geometry, unsigned int type,
                                          const ON_COMPONENT_INDEX& component, ON_Brep*& madeForm);
// The component of a host object; brep forms come from the object's own kept form, so the result
// lives as long as the object.
const ON_Geometry* GetComponentFromObjectReference(const CRhinoObject* host, const CRhinoObjRef* reference,
                                                   unsigned int type, const ON_COMPONENT_INDEX& component);
// A wrapper of free geometry that takes it over (a point is copied); empty for null or an
// unsupported class (the geometry is then the caller's still).
KAM_Rhino_Object_ptr CreateRhinoObjectFromONGeometry(ON_Geometry* geometry);

// The point wrappers (the typed pointer's constructors of the design).
KAM_Rhino_Point_Object_ptr MakePointWrapper(const ON_3dPoint& location);
KAM_Rhino_Point_Object_ptr MakePointWrapper(CRhinoObject* host, double t);
KAM_Rhino_Point_Object_ptr MakePointWrapper(CRhinoObject* host, const ON_COMPONENT_INDEX& edge, double t);
KAM_Rhino_Point_Object_ptr MakePointWrapper(CRhinoObject* host, double u, double v);
KAM_Rhino_Point_Object_ptr MakePointWrapperLike(CRhinoObject* host, const ON_Geometry* geometry,
                                                const KAM_Rhino_Point_Object& other);

KAM_Rhino_Curve_Object_ptr CreateEdgeWrapper(const KAM_Rhino_Object* owner, const ON_BrepEdge* edge,
                                             const ON_COMPONENT_INDEX& component);
// One surface feature per face of the brep wrapper, appended.
void GetFaceFeatures(const KAM_Rhino_Object& brepWrapper, KAM_FeatureList& list);
// One feature per part of a block instance, nested instances expanded, appended.
void ExpandInstanceObject(CRhinoObject* host, KAM_FeatureList& list, const CRhinoObjRef* pick);
KAM_Rhino_Object_ptr CreateInstancePartWrapper(CRhinoObject* host, unsigned int type,
                                               const ON_COMPONENT_INDEX& component);
const ON_Geometry* GetInstancePartGeometry(const CRhinoObject* host, const ON_COMPONENT_INDEX& component);

// CreateRhinoObjectWrapper for geometry made by the caller for the new wrapper: the wrapper keeps
// it (as its own geometry, or as the brep its component lives in) or it is deleted.
KAM_Rhino_Object_ptr CreateRhinoObjectWrapperOfMade(CRhinoObject* host, const CRhinoObjRef* reference,
                                                    ON_Geometry* made, unsigned int type,
                                                    const ON_COMPONENT_INDEX* component, bool geometryIsFree);

// Enters the builders of the five wrapper kinds (class ids 2021 to 2025); false when one could not.
[[nodiscard]] bool RegisterWrapperClasses();
