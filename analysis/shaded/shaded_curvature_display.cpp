// The false-colour conduit of the shaded analyses.
#include "analysis/shaded/shaded_curvature_display.h"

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
// A face seen edge-on keeps this much of its colour.
constexpr double kDarkest = 0.3;

bool IsUnset(double v) { return v == kValueUnset || std::isnan(v); }

double Value(const KAM_ON_ValueMesh& vm, const ON_MeshTopology& top, int meshVertex) {
    const int t = top.m_topv_map[meshVertex];
    return t >= 0 && t < vm.m_count ? vm.m_values[static_cast<size_t>(t)] : kValueUnset;
}

}  // namespace

KAM_ShadedCurvatureDisplay::KAM_ShadedCurvatureDisplay() : m_valueMeshes(new KAM_ON_ValueMeshArray(10)) {
    BuildColorRamp();
}

KAM_ShadedCurvatureDisplay::~KAM_ShadedCurvatureDisplay() { FreeBuffers(); }

void KAM_ShadedCurvatureDisplay::FreeBuffers() {
    m_gradientRamp.reset();
    m_thresholdRamp.reset();
    m_gradientRampCount = m_thresholdRampCount = 0;
}

void KAM_ShadedCurvatureDisplay::BuildColorRamp() {
    FreeBuffers();
    m_gradientRampCount = 64;
    m_gradientRamp.reset(new unsigned char[3 * 64]);
    for (int i = 0; i < 64; ++i) {
        ON_Color c;
        c.SetHSV((240.0 - 240.0 / 64.0 * i) * kDegrees, 1.0, 1.0);
        m_gradientRamp[3 * i] = static_cast<unsigned char>(c.Red());
        m_gradientRamp[3 * i + 1] = static_cast<unsigned char>(c.Green());
        m_gradientRamp[3 * i + 2] = static_cast<unsigned char>(c.Blue());
    }
    m_thresholdRampCount = 12;
    m_thresholdRamp.reset(new unsigned char[3 * 12]);
    const unsigned char colours[3][3] = {{0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k) m_thresholdRamp[3 * i + k] = colours[i / 4][k];
}

const unsigned char* KAM_ShadedCurvatureDisplay::GetColorRamp(int& count) {
    count = m_gradient ? m_gradientRampCount : m_thresholdRampCount;
    return m_gradient ? m_gradientRamp.get() : m_thresholdRamp.get();
}

double KAM_ShadedCurvatureDisplay::TexCoord(double value) const {
    if (IsUnset(value)) return 0.5;
    if (!m_gradient) {
        if (m_lower >= 0.0) return value > m_lower ? 0.9 : 0.1;
        return value <= m_upper ? 0.9 : 0.1;
    }
    const double a = m_rangeMinimum, b = m_rangeMaximum;
    if (!(b - a > 0.001 * std::max(std::fabs(a), std::fabs(b)))) return 0.5;
    double c = m_lower, d = m_upper;
    if (c == d) {
        c = a;
        d = b;
    }
    if (!(d - c > 0.0)) return 0.5;
    return std::clamp((value - c) / (d - c), 0.01, 0.99);
}

void KAM_ShadedCurvatureDisplay::UpdateRange() {
    m_rangeMinimum = kValueUnset;
    m_rangeMaximum = -kValueUnset;
    for (const KAM_ON_ValueMesh_ptr& vm : *m_valueMeshes) {
        if (!vm) continue;
        m_rangeMinimum = std::min(m_rangeMinimum, vm->m_minimum);
        m_rangeMaximum = std::max(m_rangeMaximum, vm->m_maximum);
    }
}

bool KAM_ShadedCurvatureDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool&) {
    if (drawChannel != kShadedChannel || m_valueMeshes->IsEmpty() || KAM_LightLineState::Get().m_active) return true;
    UpdateRange();
    if (!DrawsWithGl(dp)) return true;
    int count = 0;
    const unsigned char* ramp = GetColorRamp(count);
    if (!ramp || count <= 0) return true;

    BeginRampTexture(ramp, count);

    ON_3dVector camera = dp.VP().CameraDirection();
    (void)camera.Unitize();
    bool shade = true;
    for (const KAM_ON_ValueMesh_ptr& vm : *m_valueMeshes) shade = shade && vm && vm->m_mesh->HasVertexNormals();

    glColor3d(1.0, 1.0, 1.0);
    for (const KAM_ON_ValueMesh_ptr& vm : *m_valueMeshes) {
        if (!vm || vm->m_count <= 0) continue;
        const ON_Mesh& mesh = *vm->m_mesh;
        const ON_MeshTopology& top = mesh.Topology();
        auto corner = [&](int v) {
            glTexCoord1d(TexCoord(Value(*vm, top, v)));
            if (shade) {
                const ON_3fVector& n = mesh.m_N[v];
                const double g = std::max(std::fabs(camera.x * n.x + camera.y * n.y + camera.z * n.z), kDarkest);
                glColor3d(g, g, g);
            }
            glVertex3fv(&mesh.m_V[v].x);
        };
        for (bool quads : {false, true}) {
            if ((quads ? mesh.QuadCount() : mesh.TriangleCount()) == 0) continue;
            glBegin(quads ? GL_QUADS : GL_TRIANGLES);
            for (int i = 0; i < mesh.FaceCount(); ++i) {
                const ON_MeshFace& f = mesh.m_F[i];
                if (f.IsQuad() != quads) continue;
                for (int k = 0; k < (quads ? 4 : 3); ++k) corner(f.vi[k]);
            }
            glEnd();
        }
    }
    EndRampTexture();
    return true;
}

void KAM_ShadedCurvatureDisplay::GetMeshBuffers(int& triangleCount, float*& positions, float*& normals,
                                                float*& textureCoordinates) {
    triangleCount = 0;
    positions = normals = textureCoordinates = nullptr;
    // The range as a draw would find it, so that a page written before any draw is coloured the same.
    UpdateRange();
    size_t total = 0;
    for (const KAM_ON_ValueMesh_ptr& vm : *m_valueMeshes)
        if (vm && vm->m_count > 0)
            total +=
                2 * static_cast<size_t>(vm->m_mesh->QuadCount()) + static_cast<size_t>(vm->m_mesh->TriangleCount());
    if (total == 0 || total > static_cast<size_t>(INT32_MAX / 9)) return;
    positions = new float[9 * total];
    normals = new float[9 * total];
    textureCoordinates = new float[3 * total];
    size_t t = 0;
    for (const KAM_ON_ValueMesh_ptr& vm : *m_valueMeshes) {
        if (!vm || vm->m_count <= 0) continue;
        const ON_Mesh& mesh = *vm->m_mesh;
        const ON_MeshTopology& top = mesh.Topology();
        const bool vertexNormals = mesh.HasVertexNormals();
        for (int i = 0; i < mesh.FaceCount(); ++i) {
            const ON_MeshFace& f = mesh.m_F[i];
            const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int h = 0; h < (f.IsQuad() ? 2 : 1); ++h, ++t) {
                ON_3dVector faceNormal;
                if (!vertexNormals) {
                    const ON_3dPoint a(mesh.m_V[f.vi[order[h][0]]]), b(mesh.m_V[f.vi[order[h][1]]]),
                        c(mesh.m_V[f.vi[order[h][2]]]);
                    faceNormal = ON_CrossProduct(b - a, c - a);
                    (void)faceNormal.Unitize();
                }
                for (int k = 0; k < 3; ++k) {
                    const int v = f.vi[order[h][k]];
                    const ON_3fPoint& p = mesh.m_V[v];
                    const ON_3fVector n = vertexNormals ? mesh.m_N[v] : ON_3fVector(faceNormal);
                    float* pp = positions + 9 * t + 3 * k;
                    float* nn = normals + 9 * t + 3 * k;
                    pp[0] = p.x, pp[1] = p.y, pp[2] = p.z;
                    nn[0] = n.x, nn[1] = n.y, nn[2] = n.z;
                    textureCoordinates[3 * t + k] = static_cast<float>(TexCoord(Value(*vm, top, v)));
                }
            }
        }
    }
    triangleCount = static_cast<int>(total);
}
