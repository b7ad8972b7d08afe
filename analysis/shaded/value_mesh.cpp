// Value meshes.
#include "analysis/shaded/value_mesh.h"

#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_surface.h"

KAM_ON_ValueMesh::KAM_ON_ValueMesh(const ON_Mesh& mesh) : m_mesh(new ON_Mesh(mesh)) { TakeTopology(); }

KAM_ON_ValueMesh::KAM_ON_ValueMesh(const ON_Surface& surface, const ON_MeshParameters* parameters)
    : m_mesh(new ON_Mesh) {
    const ON_MeshParameters mp = parameters ? *parameters : ON_MeshParameters::DefaultAnalysisMeshParameters;
    (void)surface.CreateMesh(mp, m_mesh);
    TakeTopology();
}

KAM_ON_ValueMesh::~KAM_ON_ValueMesh() { delete m_mesh; }

void KAM_ON_ValueMesh::TakeTopology() {
    m_count = m_mesh->VertexCount() > 0 ? m_mesh->Topology().TopVertexCount() : 0;
    m_values.reset(new double[static_cast<size_t>(m_count > 0 ? m_count : 0)]);
}

void KAM_ON_ValueMesh::SetValue(int topologyVertex, double value) {
    if (topologyVertex < 0 || topologyVertex >= m_count) return;
    m_values[static_cast<size_t>(topologyVertex)] = value;
    if (value == kValueUnset) return;
    if (value < m_minimum) {
        m_minimum = value;
        m_minimumIndex = topologyVertex;
    }
    if (value > m_maximum) {
        m_maximum = value;
        m_maximumIndex = topologyVertex;
    }
}
