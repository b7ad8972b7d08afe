// The shaded analyses' own work: the curvature computation of 64 bicubic surfaces in turn and on the
// batch machinery, the refinement of a value mesh along two levels, a recolour after a range change
// and the page export's buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "analysis/shaded/mesh_refinement.h"
#include "analysis/shaded/shaded_curvature_computation.h"
#include "core/thread_pool.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "tests/analysis/shaded/shaded_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

std::unique_ptr<kamhost::Session> StartSession() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_shaded_bench.XXXXXX";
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

// 64 bicubic domes of 10 x 10 spans, about 1,600 mesh vertices each at the computation's settings.
std::vector<std::unique_ptr<ON_NurbsSurface>> Surfaces() {
    std::vector<std::unique_ptr<ON_NurbsSurface>> out;
    for (int i = 0; i < 64; ++i) out.push_back(on_mesh_fixtures::Dome(10, 10, 4.0 + 0.01 * i, 3.0, 2.0 + 0.01 * i));
    return out;
}

// Argument 1: each object's worker body in turn on this thread; 8: Calculate with 8 processors.
void BM_ShadedCurvature(benchmark::State& state) {
    const int processors = static_cast<int>(state.range(0));
    auto session = StartSession();
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        const std::vector<std::unique_ptr<ON_NurbsSurface>> surfaces = Surfaces();
        KAM_FeatureList features = NewFeatureList(64);
        for (const auto& s : surfaces)
            features.Append(
                KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(RhinoApp().ActiveDoc()->AddSurfaceObject(*s))));
        KAM_ShadedCurvatureAnalysisDefinitionImpl impl;
        impl.m_type = 0;
        const ON_MeshParameters mp = ShadedCurvatureMeshParameters(0, impl.m_angleSensitivity);
        size_t vertices = 0;
        KAM::Concurrency::CachedWorkerCount.store(processors);
        for (auto _ : state) {
            vertices = 0;
            if (processors == 1) {
                for (const auto& s : surfaces) {
                    KAM_ON_ValueMeshArray out;
                    KAM_ShadedCurvatureWorkerThread worker(&impl, nullptr, s.get(), &mp, &out);
                    (void)worker.Run();
                    for (const KAM_ON_ValueMesh_ptr& vm : out) vertices += static_cast<size_t>(vm->m_count);
                }
            } else {
                if (!impl.Calculate(features)) state.SkipWithError("a worker failed");
                for (const KAM_ON_ValueMesh_ptr& vm : *impl.m_display->m_valueMeshes)
                    vertices += static_cast<size_t>(vm->m_count);
            }
        }
        KAM::Concurrency::CachedWorkerCount.store(0);
        state.counters["vertices"] = static_cast<double>(vertices);
        state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
    }  // the wrappers and the mode go before the document
    (void)session->Finish();
}
BENCHMARK(BM_ShadedCurvature)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// A grid of about n vertices with a wavy field, refined along two levels.
KAM_ON_ValueMesh_ptr WavyMesh(int vertices, bool quads) {
    const int n = static_cast<int>(std::sqrt(static_cast<double>(vertices))) - 1;
    return shaded_fixtures::WithValues(shaded_fixtures::Grid(n, quads), [](const ON_3dPoint& p) {
        return std::sin(9.0 * p.x) * std::cos(7.0 * p.y) + 0.3 * p.x;
    });
}

void BM_ValueMeshRefinement(benchmark::State& state) {
    const KAM_ON_ValueMesh_ptr vm = WavyMesh(static_cast<int>(state.range(0)), false);
    size_t faces = 0;
    for (auto _ : state) {
        const KAM_ON_MeshRefinement_ptr r = KAM_ON_MeshRefinement::Create(vm, -0.2, 0.4, 1e-6);
        faces = r->m_refinedFaces.size();
        benchmark::DoNotOptimize(r.Get());
    }
    state.counters["refined_faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_ValueMeshRefinement)->Arg(100000)->Unit(benchmark::kMillisecond);

// A display holding about n triangles (two meshes).
std::unique_ptr<KAM_ShadedCurvatureAnalysisDefinitionImpl> Recolourable(int triangles) {
    auto impl = std::make_unique<KAM_ShadedCurvatureAnalysisDefinitionImpl>();
    for (int i = 0; i < 2; ++i) impl->m_display->m_valueMeshes->Append(WavyMesh(triangles / 4, false));
    return impl;
}

// The range changes: the display's settings, then the texture coordinates of every corner with the
// buffers they go into.
void BM_ShadedRecolour(benchmark::State& state) {
    auto impl = Recolourable(static_cast<int>(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        impl->m_lower = -0.5 + 0.001 * (step % 100);
        impl->m_upper = 0.5;
        ++step;
        impl->ApplyColorRange();
        int n = 0;
        float *p = nullptr, *nn = nullptr, *t = nullptr;
        impl->m_display->GetMeshBuffers(n, p, nn, t);
        benchmark::DoNotOptimize(t);
        delete[] p;
        delete[] nn;
        delete[] t;
    }
}
BENCHMARK(BM_ShadedRecolour)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_GetMeshBuffers(benchmark::State& state) {
    auto impl = Recolourable(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        float *p = nullptr, *nn = nullptr, *t = nullptr;
        impl->m_display->GetMeshBuffers(n, p, nn, t);
        benchmark::DoNotOptimize(p);
        delete[] p;
        delete[] nn;
        delete[] t;
    }
    state.counters["triangles"] = n;
}
BENCHMARK(BM_GetMeshBuffers)->Arg(200000)->Unit(benchmark::kMillisecond);

// One pass of the Top view under llvmpipe with a display of about n triangles over the view: the
// conduit's immediate-mode drawing and the host's pass around it.
void BM_ShadedConduitPass(benchmark::State& state) {
    kamhost::Options options;
    options.gl = true;
    options.run_dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/kam_shaded_pass_run";
    options.echo = false;
    auto session = std::make_unique<kamhost::Session>(options);
    if (session->Start() != kamhost::kExitOk) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        auto impl = Recolourable(static_cast<int>(state.range(0)));
        for (const KAM_ON_ValueMesh_ptr& vm : *impl->m_display->m_valueMeshes)
            for (int i = 0; i < vm->m_mesh->VertexCount(); ++i) {
                vm->m_mesh->m_V[i].x = vm->m_mesh->m_V[i].x * 20 - 10;
                vm->m_mesh->m_V[i].y = vm->m_mesh->m_V[i].y * 20 - 10;
            }
        impl->m_lower = -0.5;
        impl->m_upper = 0.5;
        impl->ApplyColorRange();
        CRhinoView* top = RhinoApp().View(0);
        for (auto _ : state) RhinoDrawView(*top);
    }
    (void)session->Finish();
}
BENCHMARK(BM_ShadedConduitPass)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
