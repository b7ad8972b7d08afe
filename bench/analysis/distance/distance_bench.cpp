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

namespace {

// A bicubic patch of 3 x 3 spans over [x0, x0 + 1] x [y0, y0 + 1] at about height z.
std::unique_ptr<ON_NurbsSurface> Patch(std::mt19937& rng, double x0, double y0, double z) {
    std::uniform_real_distribution<double> height(-0.3, 0.3);
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 6, 6);
    (void)s->MakeClampedUniformKnotVector(0, 1.0 / 3);
    (void)s->MakeClampedUniformKnotVector(1, 1.0 / 3);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) (void)s->SetCV(i, j, ON_3dPoint(x0 + i / 5.0, y0 + j / 5.0, z + height(rng)));
    return s;
}

ON_Curve* Line2d(double x0, double y0, double x1, double y1) {
    auto* c = new ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
    (void)c->ChangeDimension(2);
    return c;
}

// One more face of the brep over the whole domain of the surface, with edges of its own.
void AddFace(ON_Brep& brep, const ON_Surface& surface) {
    const int si = brep.AddSurface(surface.DuplicateSurface());
    ON_BrepFace& face = brep.NewFace(si);
    const int li = brep.NewLoop(ON_BrepLoop::outer, face).m_loop_index;
    const ON_Interval u = surface.Domain(0), v = surface.Domain(1);
    ON_Curve* sides[4] = {Line2d(u[0], v[0], u[1], v[0]), Line2d(u[1], v[0], u[1], v[1]),
                          Line2d(u[1], v[1], u[0], v[1]), Line2d(u[0], v[1], u[0], v[0])};
    const int first = brep.m_V.Count();
    for (ON_Curve* c : sides) {
        const ON_3dPoint a = c->PointAtStart();
        brep.NewVertex(surface.PointAt(a.x, a.y), 1e-6);
    }
    for (int k = 0; k < 4; ++k) {
        ON_Curve* side = k % 2 == 0 ? surface.IsoCurve(0, v[k == 0 ? 0 : 1]) : surface.IsoCurve(1, u[k == 1 ? 1 : 0]);
        if (side && k >= 2) (void)side->Reverse();
        const int c3 = brep.AddEdgeCurve(side);
        const int c2 = brep.AddTrimCurve(sides[k]);
        ON_BrepEdge& edge = brep.NewEdge(brep.m_V[first + k], brep.m_V[first + (k + 1) % 4], c3, nullptr, 1e-6);
        ON_BrepTrim& trim = brep.NewTrim(brep.m_E[edge.m_edge_index], false, brep.m_L[li], c2);
        trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
    }
}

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
