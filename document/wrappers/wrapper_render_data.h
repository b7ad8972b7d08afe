// The render-mesh cache and render-data steps that the surface, brep and mesh wrappers share.
#pragma once

#include "display/render/render_data.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

class CRhinoObject;
class ON_Mesh;
class ON_MeshParameters;

// A copy of the active document's render-mesh parameters (the defaults without a document).
ON_MeshParameters ActiveRenderMeshParameters();

// The host object's analysis meshes, else its render meshes; each with faces that IsValid is
// appended (the host keeps them).
void TakeHostMeshes(const CRhinoObject& host, ON_SimpleArray<const ON_Mesh*>& list);
// Deletes the meshes when owned; the list is emptied and owned becomes false.
void ClearMeshCache(ON_SimpleArray<const ON_Mesh*>& list, bool& owned);
// The surface render data in the holder, a new one put there when it holds something else.
KAM_SurfaceRenderData_ptr SurfaceRenderDataOf(KAM_ObjectRenderData_ptr& holder);
// Render mesh i of the data (appended when missing) filled from mesh i; false at the first failure.
bool FillRenderMeshes(const ON_SimpleArray<const ON_Mesh*>& meshes, KAM_SurfaceRenderData& data);
// The points as the data's float triples (the data cleared first); nothing for no points.
void SetCurveRenderPoints(const ON_SimpleArray<ON_3dPoint>& points, KAM_CurveRenderData& data);
