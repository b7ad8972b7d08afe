// The kernel geometry of host-object wrappers, wrappers of new openNURBS geometry made from kernel
// geometry, free copies, and typed openNURBS geometry read out of features.
#pragma once

#include "document/wrappers/rhino_object.h"
#include "kernel/base/geometry.h"

class ON_Mesh;
class ON_NurbsSurface;
class KAM_Rhino_Surface_Object;
KAM_DECLARE_PTR(KAM_Rhino_Surface_Object);

KAM_Geometry_ptr GetRhinoObjectKernelGeometry(const KAM_Rhino_Object& wrapper);
KAM_Geometry_ptr GetFeatureKernelGeometry(const KAM_FeatureObj_ptr& feature);
// Empty when the kind has no host counterpart or its conversion fails.
KAM_Rhino_Object_ptr CreateRhinoObjectFromGeometryLike(const KAM_Rhino_Object_ptr& reference,
                                                       const KAM_Geometry_ptr& geometry, bool free);
KAM_Rhino_Object_ptr CreateRhinoObjectFromGeometry(const KAM_Geometry_ptr& geometry);
KAM_Rhino_Object_ptr CreateFreeCopyOfFeature(const KAM_Rhino_Object_ptr& wrapper);
KAM_FeatureList CopyFeaturesAsFreeGeometry(const KAM_FeatureList& features);
bool GetPointFeatureLocation(const KAM_FeatureObj_ptr& feature, ON_3dPoint& point);
bool GetFeaturePoint(const KAM_FeatureObj_ptr& feature, ON_3dPoint& point);
const ON_Curve* GetFeatureONCurve(const KAM_FeatureObj_ptr& feature);
const ON_Mesh* GetFeatureONMesh(const KAM_FeatureObj_ptr& feature);
const ON_Surface* GetFeatureONSurface(const KAM_Rhino_Object& wrapper);
const ON_Surface* GetFeatureONSurface(const KAM_FeatureObj_ptr& feature);
KAM_Rhino_Surface_Object_ptr GetEdgeOwnerObject(const KAM_FeatureObj_ptr& feature);
const ON_BrepFace* GetFeatureONBrepFace(const KAM_FeatureObj_ptr& feature);
const ON_Brep* GetFeatureONBrep(const KAM_FeatureObj_ptr& feature);
// The first render mesh of a polysurface or surface object (the wrapper's list, rebuilt first when
// stale, which makes the host's cache: UI thread only then); null for other kinds or without meshes.
const ON_Mesh* GetFirstRenderMesh(const KAM_Rhino_Object_ptr& object);
void GetFeaturesBoundingBox(const KAM_FeatureList& features, ON_3dPoint& min, ON_3dPoint& max, ON_3dPoint& centre);
// A duplicate of a single-face brep whose face 0 lies on the surface (taken over), its unused surfaces
// culled and the face's edges rebuilt with the document's edge tolerance; the trims and the face's
// orientation stay. Null, and the surface deleted, when a step fails.
ON_Brep* DuplicateBrepOnSurface(const ON_Brep& brep, ON_Surface* surface);
// A new NURBS surface owned by the caller when the surface is an extrusion, else null.
ON_NurbsSurface* ConvertExtrusionToNurbsSurface(const ON_Surface* surface);
