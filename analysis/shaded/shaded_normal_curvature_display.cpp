// The false-colour conduit of the shaded normal curvature analysis.
#include "analysis/shaded/shaded_normal_curvature_display.h"

#include <algorithm>
#include <cmath>

#include "display/displayables/light_line_state.h"
#include "display/host/host_drawing.h"
#include "analysis/shaded/ramp_texture.h"
#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_viewport.h"
#include "platform/rhino/rhino_display_pipeline.h"

namespace {

constexpr unsigned int kShadedChannel = 0x80;
constexpr double kDegrees = 0.017453292519943295;
constexpr double kDarkest = 0.3;

bool IsUnset(double v) { return v == kValueUnset || std::isnan(v); }

void Shade(bool shade, const ON_3dVector& camera, const ON_3fVector& n) {
    if (!shade) return;
    const double g = std::max(std::fabs(camera.x * n.x + camera.y * n.y + camera.z * n.z), kDarkest);
    glColor3d(g, g, g);
}

}  // namespace

KAM_ShadedNormalCurvatureDisplay::KAM_ShadedNormalCurvatureDisplay()
    : m_refinements(new KAM_ON_MeshRefinementArray(10)) {
    BuildColorRamp();
}

KAM_ShadedNormalCurvatureDisplay::~KAM_ShadedNormalCurvatureDisplay() { m_refinements.reset(); }

void KAM_ShadedNormalCurvatureDisplay::BuildColorRamp() {
    KAM_ShadedCurvatureDisplay::BuildColorRamp();  // the threshold ramp, unchanged
    m_gradientRampCount = 66;
    m_gradientRamp.reset(new unsigned char[3 * 66]);
    for (int k = 0; k < 3; ++k) {
        m_gradientRamp[k] = 0;
        m_gradientRamp[3 * 65 + k] = 255;
    }
    for (int i = 0; i < 64; ++i) {
        ON_Color c;
        c.SetHSV((240.0 - 240.0 / 64.0 * i) * kDegrees, 1.0, 1.0);
        m_gradientRamp[3 * (1 + i)] = static_cast<unsigned char>(c.Red());
        m_gradientRamp[3 * (1 + i) + 1] = static_cast<unsigned char>(c.Green());
        m_gradientRamp[3 * (1 + i) + 2] = static_cast<unsigned char>(c.Blue());
    }
    m_halfTexel = 1.0 / (2.0 * 66.0);
    m_scale = (66.0 - 3.0) / 66.0;
}

void KAM_ShadedNormalCurvatureDisplay::UpdateDataRange() { UpdateRange(); }

double KAM_ShadedNormalCurvatureDisplay::TexCoordOf(double v) const {
    if (IsUnset(v)) return 0.5;
    const double a = m_rangeMinimum, b = m_rangeMaximum;
    if (!(b - a > 0.001 * std::max(std::fabs(a), std::fabs(b)))) return 0.5;
    double lo = m_lower, hi = m_upper;
    if (lo == hi) {
        lo = a;
        hi = b;
    }
    if (!(hi - lo > 0.0)) return 0.5;
    const double r6 = std::floor(v * 1000000.0 + 0.5) / 1000000.0;
    const double x = (r6 - lo) / (hi - lo);
    if (x < 0.0) return m_halfTexel;
    if (x > 1.0) return 1.0 - m_halfTexel;
    return x * m_scale + 3.0 * m_halfTexel;
}

void KAM_ShadedNormalCurvatureDisplay::SetTexCoord(double value) const { glTexCoord1d(TexCoordOf(value)); }

void KAM_ShadedNormalCurvatureDisplay::DrawUnrefinedFaces(int index, bool shade, const ON_3dVector& camera) const {
    const KAM_ON_ValueMesh_ptr& vm = (*m_valueMeshes)[index];
    if (!vm || vm->m_count <= 0) return;
    const ON_Mesh& mesh = *vm->m_mesh;
    const ON_MeshTopology& top = mesh.Topology();
    const KAM_ON_MeshRefinement* refinement =
        index < m_refinements->GetCount() ? (*m_refinements)[index].Get() : nullptr;
    for (bool quads : {false, true}) {
        if ((quads ? mesh.QuadCount() : mesh.TriangleCount()) == 0) continue;
        const int corners = quads ? 4 : 3;
        glBegin(quads ? GL_QUADS : GL_TRIANGLES);
        for (int i = 0; i < mesh.FaceCount(); ++i) {
            const ON_MeshFace& f = mesh.m_F[i];
            if (f.IsQuad() != quads) continue;
            if (refinement && refinement->m_refinedFaces.count(i)) continue;
            double values[4];
            int sum = 0;
            for (int k = 0; k < corners; ++k) {
                const int t = top.m_topv_map[f.vi[k]];
                values[k] = t >= 0 && t < vm->m_count ? vm->m_values[static_cast<size_t>(t)] : kValueUnset;
                sum += values[k] < m_lower ? -1 : values[k] > m_upper ? 1 : 0;
            }
            for (int k = 0; k < corners; ++k) {
                if (sum == -corners)
                    glTexCoord1d(m_halfTexel);
                else if (sum == corners)
                    glTexCoord1d(1.0 - m_halfTexel);
                else
                    SetTexCoord(IsUnset(values[k]) ? values[k] : std::clamp(values[k], m_lower, m_upper));
                if (shade) Shade(shade, camera, mesh.m_N[f.vi[k]]);
                glVertex3fv(&mesh.m_V[f.vi[k]].x);
            }
        }
        glEnd();
    }
}

void KAM_ShadedNormalCurvatureDisplay::DrawRefinedFaces(int index, bool shade, const ON_3dVector& camera) const {
    if (index >= m_refinements->GetCount()) return;
    const KAM_ON_MeshRefinement_ptr& r = (*m_refinements)[index];
    const KAM_ON_ValueMesh_ptr& vm = (*m_valueMeshes)[index];
    if (!r || !vm || r->m_refinedFaces.empty() || r->m_valueMesh.Get() != vm.Get()) return;
    const ON_Mesh& mesh = *vm->m_mesh;
    const ON_MeshTopology& top = mesh.Topology();
    for (const auto& [faceIndex, face] : r->m_refinedFaces) {
        for (const KAM_ON_RefinedPolygon& poly : face.m_polygons) {
            const bool quad = !poly.m_corners[3].IsAbsent();
            bool present = true;
            for (int k = 0; k < 3; ++k) present = present && !poly.m_corners[k].IsAbsent();
            if (!present) continue;
            glBegin(quad ? GL_QUADS : GL_TRIANGLES);
            for (int k = 0; k < (quad ? 4 : 3); ++k) {
                const KAM_ON_RefinementKey& key = poly.m_corners[k];
                ON_3fPoint p;
                ON_3fVector n(0, 0, 1);
                if (key.m_kind == 1) {
                    const KAM_ON_EdgePoint* e = r->FindEdgePoint(key.EdgePointKey());
                    if (!e) continue;
                    p = e->m_point;
                    n = e->m_normal;
                    if (poly.m_region == -1)
                        glTexCoord1d(m_halfTexel);
                    else if (poly.m_region == 1)
                        glTexCoord1d(1.0 - m_halfTexel);
                    else
                        SetTexCoord(key.m_level == -1 ? m_lower : m_upper);
                } else {
                    const ON_MeshTopologyVertex& tv = top.m_topv[key.m_index];
                    if (tv.m_v_count < 1) continue;
                    const int v = tv.m_vi[0];
                    p = mesh.m_V[v];
                    if (mesh.HasVertexNormals()) n = mesh.m_N[v];
                    const double value = vm->m_values[static_cast<size_t>(key.m_index)];
                    if (poly.m_region == -1)
                        glTexCoord1d(m_halfTexel);
                    else if (poly.m_region == 1)
                        glTexCoord1d(1.0 - m_halfTexel);
                    else
                        SetTexCoord(IsUnset(value) ? value : std::clamp(value, m_lower, m_upper));
                }
                Shade(shade, camera, n);
                glVertex3fv(&p.x);
            }
            glEnd();
        }
    }
}

bool KAM_ShadedNormalCurvatureDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool&) {
    if (drawChannel != kShadedChannel || m_valueMeshes->IsEmpty() || KAM_LightLineState::Get().m_active) return true;
    UpdateDataRange();
    if (!DrawsWithGl(dp) || !m_gradientRamp) return true;
    BeginRampTexture(m_gradientRamp.get(), m_gradientRampCount);
    ON_3dVector camera = dp.VP().CameraDirection();
    (void)camera.Unitize();
    bool shade = true;
    for (const KAM_ON_ValueMesh_ptr& vm : *m_valueMeshes)
        if (vm) shade = shade && vm->m_mesh->HasVertexNormals();
    glColor3d(1.0, 1.0, 1.0);
    for (int i = 0; i < m_valueMeshes->GetCount(); ++i) {
        DrawUnrefinedFaces(i, shade, camera);
        DrawRefinedFaces(i, shade, camera);
    }
    EndRampTexture();
    return true;
}
