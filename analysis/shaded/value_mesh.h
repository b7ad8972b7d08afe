// KAM_ON_ValueMesh: a mesh with one number per topology vertex, the result of every shaded analysis,
// with the smallest and largest number set.
#pragma once

#include <memory>

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_mesh.h"

class ON_Surface;

// A vertex without a value (a degenerate evaluation); never part of the minimum and maximum.
inline constexpr double kValueUnset = 1.23432101234321e308;

class KAM_ON_ValueMesh : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ON_ValueMesh)

public:
    // Construction: the values are not initialised
    explicit KAM_ON_ValueMesh(const ON_Mesh& mesh);  // a copy of the mesh
    // The surface's mesh (a brep face meshes its trimmed face); without parameters the host's analysis
    // mesh. A surface that cannot be meshed gives a mesh without vertices and no values.
    explicit KAM_ON_ValueMesh(const ON_Surface& surface, const ON_MeshParameters* parameters = nullptr);
    ~KAM_ON_ValueMesh() override;
    KAM_ON_ValueMesh(const KAM_ON_ValueMesh&) = delete;
    KAM_ON_ValueMesh& operator=(const KAM_ON_ValueMesh&) = delete;

    // Edits: the unset value is stored but moves neither end; ties keep the first vertex.
    void SetValue(int topologyVertex, double value);

    ON_Mesh* m_mesh = nullptr;
    int m_count = 0;  // topology vertices of the mesh
    std::unique_ptr<double[]> m_values;
    double m_minimum = kValueUnset;
    int m_minimumIndex = -1;
    double m_maximum = -kValueUnset;
    int m_maximumIndex = -1;

private:
    void TakeTopology();
};
KAM_DECLARE_PTR(KAM_ON_ValueMesh);

using KAM_ON_ValueMeshArray = KAM_ObjectArray<KAM_ON_ValueMesh_ptr>;
