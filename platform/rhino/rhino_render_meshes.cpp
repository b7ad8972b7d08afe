// RhinoGetRenderMeshes over the objects' render-mesh caches.
#include "platform/rhino/rhino_render_meshes.h"

namespace {

// Appends the object's meshes; the count appended. An instance's parts are kept placed already.
int Append(const CRhinoObject& top, const CRhinoObject& object, bool ok_to_create,
           ON_ClassArray<CRhinoObjectMesh>& meshes) {
    if (const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(&object)) {
        int count = 0;
        for (int i = 0; i < instance->SubObjectCount(); ++i)
            if (const CRhinoObject* part = instance->SubObject(i)) count += Append(top, *part, ok_to_create, meshes);
        return count;
    }
    if (!ok_to_create && !object.HasCurrentRenderMeshes()) return 0;
    ON_SimpleArray<const ON_Mesh*> found;
    const int count = object.GetMeshes(1, found);
    for (int i = 0; i < found.Count(); ++i) {
        CRhinoObjectMesh entry;
        entry.m_parent_object = &top;
        entry.m_mesh = found[i];
        meshes.Append(entry);
    }
    return count;
}

}  // namespace

int RhinoGetRenderMeshes(const ON_SimpleArray<const CRhinoObject*>& objects, ON_ClassArray<CRhinoObjectMesh>& meshes,
                         bool ok_to_create, bool return_all_objects) {
    int total = 0;
    for (int i = 0; i < objects.Count(); ++i) {
        const CRhinoObject* object = objects[i];
        const int count = object && !object->IsDeleted() ? Append(*object, *object, ok_to_create, meshes) : 0;
        if (count == 0 && return_all_objects) {
            CRhinoObjectMesh empty;
            empty.m_parent_object = object;
            meshes.Append(empty);
        }
        total += count;
    }
    return total;
}
