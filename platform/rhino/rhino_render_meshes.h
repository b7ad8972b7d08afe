// RhinoGetRenderMeshes: the render meshes of objects, over each object's GetMeshes(1) cache.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_object.h"

// One render mesh of an object. The mesh belongs to the object's cache (or is a mesh object's own
// geometry): it lives while the object does and its document's render-mesh parameters stay as they
// were. m_xform is the identity: an instance's parts are kept placed in the model already.
// A null mesh is an object without render meshes, listed when all objects are asked for.
class CRhinoObjectMesh {
public:
    const CRhinoObject* m_parent_object = nullptr;
    const ON_Mesh* m_mesh = nullptr;
    ON_Xform m_xform;  // identity
};

// Appends, for each object in order, one entry per render mesh: a mesh object gives itself; a surface,
// brep or extrusion object gives one mesh per face, made now when ok_to_create and the cache is
// missing or stale, else left out; an instance gives its parts' meshes, in model coordinates, with
// the instance as their parent. Null, deleted and meshless objects (curves, points) give nothing, or one entry with a
// null mesh when return_all_objects. Answers the number of entries appended with a mesh.
KAM_PLATFORM_API int RhinoGetRenderMeshes(const ON_SimpleArray<const CRhinoObject*>& objects,
                                          ON_ClassArray<CRhinoObjectMesh>& meshes, bool ok_to_create,
                                          bool return_all_objects);
