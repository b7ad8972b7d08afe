// The shaded deviation of a 64 x 64-control-point bicubic (meshed at five edges a control point,
// about 10^5 topology vertices) against a 10^5-triangle mesh and against a sphere surface: one
// closest-point query per vertex.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "analysis/shaded/shaded_deviation_computation.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

// A bicubic of 64 x 64 control points over [-4, 4]^2, a gentle wave about z = 0.
std::unique_ptr<ON_NurbsSurface> Wave() {
    constexpr int kCvs = 64;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, kCvs, kCvs);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < kCvs; ++i)
        for (int j = 0; j < kCvs; ++j) {
            const double x = -4.0 + 8.0 * i / (kCvs - 1), y = -4.0 + 8.0 * j / (kCvs - 1);
            (void)s->SetCV(i, j, ON_3dPoint(x, y, 0.3 * std::sin(x) * std::cos(0.7 * y)));
        }
    return s;
}

// A triangulated grid of n x n quads (2 n^2 triangles) over [-5, 5]^2 at z = -1 plus a ripple, with
// vertex normals.
ON_Mesh RippleMesh(int n) {
    ON_Mesh mesh;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double x = -5.0 + 10.0 * i / n, y = -5.0 + 10.0 * j / n;
            mesh.m_V.Append(ON_3fPoint(ON_3dPoint(x, y, -1.0 + 0.2 * std::cos(x + y))));
            ON_3dVector normal(0.2 * std::sin(x + y), 0.2 * std::sin(x + y), 1.0);
            (void)normal.Unitize();
            mesh.m_N.Append(ON_3fVector(normal));
        }
    auto at = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            mesh.m_F.Append(ON_MeshFace{{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i + 1, j + 1)}});
            mesh.m_F.Append(ON_MeshFace{{at(i, j), at(i + 1, j + 1), at(i, j + 1), at(i, j + 1)}});
        }
    return mesh;
}

std::unique_ptr<kamhost::Session> StartSession() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_shaded_deviation_bench.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    kamhost::Options options;
    options.gl = false;
    options.run_dir = folder + "/run";
    options.echo = false;
    auto session = std::make_unique<kamhost::Session>(options);
    if (session->Start() != kamhost::kExitOk) return nullptr;
    return session;
}

// Reference 0: the mesh; 1: a sphere surface of radius 6 about the origin.
void BM_ShadedDeviation(benchmark::State& state) {
    auto session = StartSession();
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        CRhinoDoc* document = RhinoApp().ActiveDoc();
        const auto surface = Wave();
        KAM_FeatureList objects = NewFeatureList(1);
        objects.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(document->AddSurfaceObject(*surface))));
        KAM_FeatureObj_ptr reference;
        int triangles = 0;
        if (state.range(0) == 0) {
            const ON_Mesh mesh = RippleMesh(224);
            triangles = mesh.m_F.Count();
            reference = KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Mesh_Object(document->AddMeshObject(mesh)));
        } else {
            const auto sphere = on_mesh_fixtures::Sphere(6.0);
            if (!sphere) {
                state.SkipWithError("no sphere");
                return;
            }
            reference = KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(document->AddSurfaceObject(*sphere)));
        }
        auto impl = KAM_ShadedDistanceAnalysisDefinitionImpl_ptr::Adopt(new KAM_ShadedDistanceAnalysisDefinitionImpl);
        size_t vertices = 0;
        for (auto _ : state) {
            if (!impl->CalculateForFeature(objects, reference)) state.SkipWithError("the computation failed");
            vertices = 0;
            const KAM_ON_ValueMeshArray& meshes = *impl->m_display->m_valueMeshes;
            for (int i = 0; i < meshes.GetCount(); ++i)
                if (meshes[i]) vertices += static_cast<size_t>(meshes[i]->m_count);
        }
        state.counters["vertices"] = static_cast<double>(vertices);
        state.counters["triangles"] = triangles;
    }  // the mode and the wrappers go before the document
    (void)session->Finish();
}
BENCHMARK(BM_ShadedDeviation)->Arg(0)->Arg(1)->ArgName("sphere")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
