// The shared render-mesh cache and render-data steps of the wrappers.
#include "document/wrappers/wrapper_render_data.h"

#include "document/conversions/render_mesh_conversion.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"

namespace {

constexpr int kAnalysisMeshes = 2;
constexpr int kRenderMeshes = 1;

}  // namespace

ON_MeshParameters ActiveRenderMeshParameters() {
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    return doc ? doc->Properties().RenderMeshParameters() : ON_MeshParameters();
}

void TakeHostMeshes(const CRhinoObject& host, ON_SimpleArray<const ON_Mesh*>& list) {
    ON_SimpleArray<const ON_Mesh*> meshes;
    if (host.GetMeshes(kAnalysisMeshes, meshes) == 0) host.GetMeshes(kRenderMeshes, meshes);
    for (int i = 0; i < meshes.Count(); ++i)
        if (meshes[i] && meshes[i]->FaceCount() > 0 && meshes[i]->IsValid()) list.Append(meshes[i]);
}

void ClearMeshCache(ON_SimpleArray<const ON_Mesh*>& list, bool& owned) {
    if (owned)
        for (int i = 0; i < list.Count(); ++i) delete list[i];
    list.Empty();
    owned = false;
}

KAM_SurfaceRenderData_ptr SurfaceRenderDataOf(KAM_ObjectRenderData_ptr& holder) {
    KAM_SurfaceRenderData_ptr data(holder);
    if (!data) {
        data = KAM_SurfaceRenderData_ptr::Adopt(new KAM_SurfaceRenderData);
        holder = data;
    }
    return data;
}

bool FillRenderMeshes(const ON_SimpleArray<const ON_Mesh*>& meshes, KAM_SurfaceRenderData& data) {
    for (int i = 0; i < meshes.Count(); ++i) {
        KAM_RenderMesh_ptr rm = data.GetRenderMesh(i);
        if (!rm) {
            rm = KAM_RenderMesh_ptr::Adopt(new KAM_RenderMesh);
            data.GetRenderMeshes().Append(rm);
        }
        if (!ConvertONMeshToRenderMesh(*meshes[i], *rm)) return false;
    }
    return true;
}

void SetCurveRenderPoints(const ON_SimpleArray<ON_3dPoint>& points, KAM_CurveRenderData& data) {
    const int n = points.Count();
    if (n <= 0) return;
    auto* floats = new float[static_cast<size_t>(n) * 3];
    for (int i = 0; i < n; ++i) {
        floats[3 * i] = static_cast<float>(points[i].x);
        floats[3 * i + 1] = static_cast<float>(points[i].y);
        floats[3 * i + 2] = static_cast<float>(points[i].z);
    }
    data.Clear();
    data.SetPoints(static_cast<unsigned int>(n), floats);
}
