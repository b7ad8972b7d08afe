// The distance analysis: a bicubic surface's 30 x 30 samples against a mesh of about 10^5
// triangles, and two polysurfaces of 20 faces each (one face query per pair of faces).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "analysis/distance/distance_analysis_definition_impl.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/document_access.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "bench/support/brep_bench_fixtures.h"

namespace {

using brep_bench::AddFace;
using brep_bench::Patch;

// n x n quads, two triangles each, over [-1, 2]^2 under a wavy height about z.
std::unique_ptr<ON_Mesh> WavyMesh(int n, double z) {
    auto mesh = std::make_unique<ON_Mesh>();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = -1 + 3.0 * i / n, y = -1 + 3.0 * j / n;
            (void)mesh->SetVertex(mesh->VertexCount(), ON_3dPoint(x, y, z + 0.1 * std::sin(4 * x) * std::cos(3 * y)));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            (void)mesh->SetTriangle(mesh->FaceCount(), a, b, c);
            (void)mesh->SetTriangle(mesh->FaceCount(), a, c, d);
        }
    return mesh;
}

KAM_FeatureObj_ptr Wrap(CRhinoObject* o) {
    return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
}

struct Document {
    Document() {
        doc = RhinoApp().NewDocument();
        StartHostDocumentAdapter();
    }
    ~Document() {
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
        KAM_ModelEventHandler::ReleaseInstance();
    }
    CRhinoDoc* doc;
};

void Run(benchmark::State& state, const KAM_FeatureList& first, const KAM_FeatureList& second) {
    KAM_DistanceAnalysisDefinitionImpl impl;
    for (auto _ : state)
        if (!impl.Calculate(first, second)) state.SkipWithError("nothing measured");
    state.counters["distance"] = impl.m_distance;
}

// A surface against 2 x 224^2 = 100,352 triangles (the mesh's search tree built before the loop).
void BM_DistanceSurfaceToMesh(benchmark::State& state) {
    Document d;
    {
        std::mt19937 rng(84);
        const auto mesh = WavyMesh(224, 1.0);
        KAM_FeatureList first, second;
        first.Append(Wrap(d.doc->AddSurfaceObject(*Patch(rng, 0, 0, 0))));
        second.Append(Wrap(d.doc->AddMeshObject(*mesh)));
        KAM_DistanceAnalysisDefinitionImpl warm;
        if (!warm.Calculate(first, second)) state.SkipWithError("nothing measured");
        state.counters["triangles"] = mesh->FaceCount();
        Run(state, first, second);
    }
}
BENCHMARK(BM_DistanceSurfaceToMesh)->Unit(benchmark::kMillisecond);

// Two polysurfaces of 4 x 5 bicubic faces, one above the other: 400 face pairs.
void BM_DistancePolysurfaces(benchmark::State& state) {
    Document d;
    {
        std::mt19937 rng(85);
        ON_Brep lower, upper;
        for (int f = 0; f < 20; ++f) {
            AddFace(lower, *Patch(rng, 1.25 * (f % 5), 1.25 * (f / 5), 0));
            AddFace(upper, *Patch(rng, 1.25 * (f % 5) + 0.5, 1.25 * (f / 5) + 0.3, 1.5));
        }
        KAM_FeatureList first, second;
        first.Append(Wrap(d.doc->AddBrepObject(lower)));
        second.Append(Wrap(d.doc->AddBrepObject(upper)));
        if (!first[0] || first[0]->GetFeatureKind() != KAM_FeatureObj::kFeaturePolysurface) {
            state.SkipWithError("no polysurface");
            return;
        }
        Run(state, first, second);
    }
}
BENCHMARK(BM_DistancePolysurfaces)->Unit(benchmark::kMillisecond);

}  // namespace
