// Value meshes for the shaded-analysis tests: grids over the unit square (triangles or quads) with a
// value function of the vertex position.
#pragma once

#include <functional>

#include "analysis/shaded/value_mesh.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"

namespace shaded_fixtures {

// n x n cells over [0, 1]^2 in z = 0, normals +z, surface parameters the position. Triangles split
// each cell along alternating diagonals, so both diagonal directions occur.
inline ON_Mesh Grid(int n, bool quads) {
    ON_Mesh mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n, y = double(j) / n;
            mesh.m_V.Append(ON_3fPoint(float(x), float(y), 0.0f));
            mesh.m_N.Append(ON_3fVector(0, 0, 1));
            mesh.m_S.Append(ON_2dPoint(x, y));
        }
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (quads) {
                mesh.m_F.Append(ON_MeshFace{{a, b, c, d}});
            } else if ((i + j) % 2) {
                mesh.m_F.Append(ON_MeshFace{{a, b, c, c}});
                mesh.m_F.Append(ON_MeshFace{{a, c, d, d}});
            } else {
                mesh.m_F.Append(ON_MeshFace{{a, b, d, d}});
                mesh.m_F.Append(ON_MeshFace{{b, c, d, d}});
            }
        }
    return mesh;
}

// A value mesh of the mesh with f at each topology vertex.
inline KAM_ON_ValueMesh_ptr WithValues(const ON_Mesh& mesh, const std::function<double(const ON_3dPoint&)>& f) {
    auto vm = KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(mesh));
    const ON_MeshTopology& top = vm->m_mesh->Topology();
    for (int i = 0; i < vm->m_count; ++i) vm->SetValue(i, f(ON_3dPoint(top.TopVertexPoint(i))));
    return vm;
}

}  // namespace shaded_fixtures
