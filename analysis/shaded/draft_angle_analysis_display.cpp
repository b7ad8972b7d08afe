// The draft angle conduit.
#include "analysis/shaded/draft_angle_analysis_display.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/shaded/draft_angle_analysis_definition_impl.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/light_line_state.h"
#include "display/host/host_drawing.h"
#include "display/host/rhino_display_container.h"
#include "analysis/shaded/ramp_texture.h"
#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_viewport.h"
#include "platform/rhino/rhino_display_pipeline.h"

namespace {

constexpr unsigned int kShadedChannel = 0x80;
constexpr double kDarkest = 0.3;

const unsigned char kRamp[36] = {0,   255, 0, 0,   255, 0, 0,   255, 0, 0,   255, 0, 255, 255, 0, 255, 255, 0,
                                 255, 255, 0, 255, 255, 0, 255, 0,   0, 255, 0,   0, 255, 0,   0, 255, 0,   0};

void Shade(bool shade, const ON_3dVector& c, const ON_3fVector& n) {
    if (!shade) return;
    const double g = std::max(std::fabs(c.x * n.x + c.y * n.y + c.z * n.z), kDarkest);
    glColor3d(g, g, g);
}

// A corner of a refined piece: position and normal from its edge point or its vertex.
bool Corner(const KAM_ON_MeshRefinement& r, const ON_Mesh& mesh, const KAM_ON_RefinementKey& key, ON_3fPoint& p,
            ON_3fVector& n) {
    if (key.m_kind == 1) {
        const KAM_ON_EdgePoint* e = r.FindEdgePoint(key.EdgePointKey());
        if (!e) return false;
        p = e->m_point;
        n = e->m_normal;
        return true;
    }
    const ON_MeshTopology& top = mesh.Topology();
    if (key.m_index < 0 || key.m_index >= top.m_topv.Count() || top.m_topv[key.m_index].m_v_count < 1) return false;
    const int v = top.m_topv[key.m_index].m_vi[0];
    p = mesh.m_V[v];
    n = mesh.HasVertexNormals() ? mesh.m_N[v] : ON_3fVector(0, 0, 1);
    return true;
}

bool PieceDrawable(const KAM_ON_RefinedPolygon& piece) {
    return !piece.m_corners[0].IsAbsent() && !piece.m_corners[1].IsAbsent() && !piece.m_corners[2].IsAbsent();
}

double MeanValue(const KAM_ON_ValueMesh& vm, const ON_MeshFace& f, int corners) {
    const ON_MeshTopology& top = vm.m_mesh->Topology();
    double sum = 0.0;
    for (int k = 0; k < corners; ++k) {
        const int t = top.m_topv_map[f.vi[k]];
        if (t < 0 || t >= vm.m_count) return KAM_UNSET_VALUE;
        const double v = vm.m_values[static_cast<size_t>(t)];
        if (v == KAM_UNSET_VALUE) return KAM_UNSET_VALUE;
        sum += v;
    }
    return sum / corners;
}

const KAM_ON_MeshRefinement* RefinementOf(const KAM_DraftAngleAnalysisDefinitionImpl& impl, int i) {
    return i < impl.m_refinements.GetCount() ? impl.m_refinements[i].Get() : nullptr;
}

}  // namespace

KAM_DraftAngleAnalysisDisplay::KAM_DraftAngleAnalysisDisplay(KAM_DraftAngleAnalysisDefinitionImpl* implementation)
    : m_implementation(implementation), m_container(KAM_DisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {}

KAM_DraftAngleAnalysisDisplay::~KAM_DraftAngleAnalysisDisplay() {
    if (m_container) (void)m_container->RemoveByName(nullptr);
    m_container.Reset();
    ForgetComposites();
}

void KAM_DraftAngleAnalysisDisplay::ForgetComposites() {
    m_lowerId = KAM_ContainerDisplayableID();
    m_upperId = KAM_ContainerDisplayableID();
}

const unsigned char* KAM_DraftAngleAnalysisDisplay::GetColorRamp(int& count) {
    count = 12;
    return kRamp;
}

double KAM_DraftAngleAnalysisDisplay::ClassTexCoord(double x, double tolerance) const {
    if (x == KAM_UNSET_VALUE || std::isnan(x)) return kCritical;
    const double lower = m_implementation->m_lower, upper = m_implementation->m_upper;
    if (x > upper && std::fabs(x - upper) >= tolerance) return kGood;
    if (lower == upper || (x < lower && std::fabs(lower - x) >= tolerance)) return kBad;
    return kCritical;
}

void KAM_DraftAngleAnalysisDisplay::DrawWholeFaces(int index, const KAM_ON_MeshRefinement* r, bool shade,
                                                   const ON_3dVector& camera) const {
    const KAM_ON_ValueMesh_ptr& vm = m_implementation->m_valueMeshes[index];
    if (!vm || !vm->m_mesh || vm->m_count <= 0) return;
    const ON_Mesh& mesh = *vm->m_mesh;
    const double tolerance = r ? r->m_tolerance : KAM_DraftAngleAnalysisDefinitionImpl::kRefinementTolerance;
    for (bool quads : {false, true}) {
        if ((quads ? mesh.QuadCount() : mesh.TriangleCount()) == 0) continue;
        const int corners = quads ? 4 : 3;
        glBegin(quads ? GL_QUADS : GL_TRIANGLES);
        for (int i = 0; i < mesh.FaceCount(); ++i) {
            const ON_MeshFace& f = mesh.m_F[i];
            if (f.IsQuad() != quads || (r && r->m_refinedFaces.count(i))) continue;
            glTexCoord1d(ClassTexCoord(MeanValue(*vm, f, corners), tolerance));
            for (int k = 0; k < corners; ++k) {
                if (shade) Shade(shade, camera, mesh.m_N[f.vi[k]]);
                glVertex3fv(&mesh.m_V[f.vi[k]].x);
            }
        }
        glEnd();
    }
}

void KAM_DraftAngleAnalysisDisplay::DrawRefinedFaces(int index, const KAM_ON_MeshRefinement* r, bool shade,
                                                     const ON_3dVector& camera) const {
    const KAM_ON_ValueMesh_ptr& vm = m_implementation->m_valueMeshes[index];
    if (!r || !vm || r->m_refinedFaces.empty() || r->m_valueMesh.Get() != vm.Get()) return;
    const ON_Mesh& mesh = *vm->m_mesh;
    for (const auto& [faceIndex, face] : r->m_refinedFaces) {
        for (const KAM_ON_RefinedPolygon& piece : face.m_polygons) {
            if (!PieceDrawable(piece)) continue;
            const bool quad = !piece.m_corners[3].IsAbsent();
            ON_3fPoint p[4];
            ON_3fVector n[4];
            bool ok = true;
            for (int k = 0; k < (quad ? 4 : 3); ++k) ok = ok && Corner(*r, mesh, piece.m_corners[k], p[k], n[k]);
            if (!ok) continue;
            glTexCoord1d(RegionTexCoord(piece.m_region));
            glBegin(quad ? GL_QUADS : GL_TRIANGLES);
            for (int k = 0; k < (quad ? 4 : 3); ++k) {
                Shade(shade, camera, n[k]);
                glVertex3fv(&p[k].x);
            }
            glEnd();
        }
    }
}

bool KAM_DraftAngleAnalysisDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool&) {
    if (channel != kShadedChannel || !m_implementation || m_implementation->m_valueMeshes.IsEmpty() ||
        KAM_LightLineState::Get().m_active)
        return true;
    if (!DrawsWithGl(dp)) return true;
    BeginRampTexture(kRamp, 12);
    glDisable(GL_CULL_FACE);
    ON_3dVector camera = dp.VP().CameraDirection();
    (void)camera.Unitize();
    bool shade = true;
    for (const KAM_ON_ValueMesh_ptr& vm : m_implementation->m_valueMeshes)
        shade = shade && vm && vm->m_mesh && vm->m_mesh->HasVertexNormals();
    glColor3d(1.0, 1.0, 1.0);
    for (int i = 0; i < m_implementation->m_valueMeshes.GetCount(); ++i) {
        const KAM_ON_MeshRefinement* r = RefinementOf(*m_implementation, i);
        DrawWholeFaces(i, r, shade, camera);
        DrawRefinedFaces(i, r, shade, camera);
    }
    EndRampTexture();
    return true;
}

void KAM_DraftAngleAnalysisDisplay::BuildBorderLines() {
    if (!m_container || !m_implementation || m_implementation->m_refinements.IsEmpty()) return;
    auto lower = KAM_DisplayableComposite_ptr::Adopt(new KAM_DisplayableComposite);
    auto upper = KAM_DisplayableComposite_ptr::Adopt(new KAM_DisplayableComposite);
    auto white = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
    white->m_color = 0xFFFFFF;
    white->m_width = 3;
    auto yellow = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
    yellow->m_color = 0x00FFFF;
    yellow->m_width = 3;
    for (const KAM_ON_MeshRefinement_ptr& r : m_implementation->m_refinements) {
        if (!r) continue;
        for (int k = 0; k < r->m_lowerPolylines.Count(); ++k)
            if (r->m_lowerPolylines[k])
                (void)lower->AddChild(
                    KAM_DisplayablePolyline_ptr::Adopt(new KAM_DisplayablePolyline(*r->m_lowerPolylines[k], white)));
        for (int k = 0; k < r->m_upperPolylines.Count(); ++k)
            if (r->m_upperPolylines[k])
                (void)upper->AddChild(
                    KAM_DisplayablePolyline_ptr::Adopt(new KAM_DisplayablePolyline(*r->m_upperPolylines[k], yellow)));
    }
    lower->SetVisible(m_implementation->m_showBorderLines);
    upper->SetVisible(m_implementation->m_showBorderLines);
    if (lower->GetChildCount() > 0) m_lowerId = m_container->Add(lower);
    if (upper->GetChildCount() > 0) m_upperId = m_container->Add(upper);
}

void KAM_DraftAngleAnalysisDisplay::GetMeshBuffers(int& triangleCount, float*& positions, float*& normals,
                                                   float*& textureCoordinates) {
    triangleCount = 0;
    positions = normals = textureCoordinates = nullptr;
    if (!m_implementation) return;
    struct Vertex {
        ON_3fPoint p;
        ON_3fVector n;
        float t;
    };
    std::vector<Vertex> out;
    const KAM_ON_ValueMeshArray& meshes = m_implementation->m_valueMeshes;
    for (int i = 0; i < meshes.GetCount(); ++i) {
        const KAM_ON_ValueMesh_ptr& vm = meshes[i];
        if (!vm || !vm->m_mesh) continue;
        const ON_Mesh& mesh = *vm->m_mesh;
        const bool normalsThere = mesh.HasVertexNormals();
        const KAM_ON_MeshRefinement* r = RefinementOf(*m_implementation, i);
        const double tolerance = r ? r->m_tolerance : KAM_DraftAngleAnalysisDefinitionImpl::kRefinementTolerance;
        auto vertex = [&](int v, float t) {
            out.push_back({mesh.m_V[v], normalsThere ? mesh.m_N[v] : ON_3fVector(0, 0, 1), t});
        };
        for (bool quads : {false, true})
            for (int f = 0; f < mesh.FaceCount(); ++f) {
                const ON_MeshFace& face = mesh.m_F[f];
                if (face.IsQuad() != quads || (r && r->m_refinedFaces.count(f))) continue;
                const float t = static_cast<float>(ClassTexCoord(MeanValue(*vm, face, quads ? 4 : 3), tolerance));
                for (int k : {0, 1, 2}) vertex(face.vi[k], t);
                if (quads)
                    for (int k : {0, 2, 3}) vertex(face.vi[k], t);
            }
        if (!r || r->m_valueMesh.Get() != vm.Get()) continue;
        for (const auto& [faceIndex, face] : r->m_refinedFaces)
            for (const KAM_ON_RefinedPolygon& piece : face.m_polygons) {
                if (!PieceDrawable(piece)) continue;
                const bool quad = !piece.m_corners[3].IsAbsent();
                Vertex c[4];
                bool ok = true;
                for (int k = 0; k < (quad ? 4 : 3); ++k)
                    ok = ok && Corner(*r, mesh, piece.m_corners[k], c[k].p, c[k].n);
                if (!ok) continue;
                const float t = static_cast<float>(RegionTexCoord(piece.m_region));
                for (int k : {0, 1, 2}) out.push_back({c[k].p, c[k].n, t});
                if (quad)
                    for (int k : {0, 2, 3}) out.push_back({c[k].p, c[k].n, t});
            }
    }
    triangleCount = static_cast<int>(out.size() / 3);
    if (triangleCount == 0) return;
    positions = new float[out.size() * 3];
    normals = new float[out.size() * 3];
    textureCoordinates = new float[out.size()];
    for (size_t k = 0; k < out.size(); ++k) {
        positions[3 * k] = out[k].p.x;
        positions[3 * k + 1] = out[k].p.y;
        positions[3 * k + 2] = out[k].p.z;
        normals[3 * k] = out[k].n.x;
        normals[3 * k + 1] = out[k].n.y;
        normals[3 * k + 2] = out[k].n.z;
        textureCoordinates[k] = out[k].t;
    }
}
