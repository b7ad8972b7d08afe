// ConvertONMeshToRenderMesh: a host mesh copied into the display layer's render mesh.
#pragma once

#include "display/render/render_mesh.h"
#include "platform/opennurbs/on_mesh.h"

// The render mesh gets an owning mesh with copies of the vertices, faces and every optional array
// the host mesh has (texture coordinates as one set, colours as red, green, blue, alpha over 255).
// False for an invalid mesh, one without vertices or faces, or when memory runs out; out may then
// hold the vertices and faces already copied. Keeps no state: safe on worker threads.
[[nodiscard]] bool ConvertONMeshToRenderMesh(const ON_Mesh& mesh, KAM_RenderMesh& out);
