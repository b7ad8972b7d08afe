// The draft angle computation of a 50-face polysurface meshed with the document's render-mesh
// parameters, with D across the faces so that both class borders run through every face; the defect
// curves of that model.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "analysis/shaded/draft_angle_analysis_definition_impl.h"
#include "document/wrappers/rhino_brep_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

// A bicubic of 4 x 4 spans over a 4 x 4 square bulging up inside straight borders (so that the
// face's polyline edges lie on it).
std::unique_ptr<ON_NurbsSurface> Bulge(double x0, double height) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 7, 7);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            const bool inner = i > 0 && i < 6 && j > 0 && j < 6;
            (void)s->SetCV(i, j, ON_3dPoint(x0 + 4.0 * i / 6, 4.0 * j / 6, inner ? height * ((i + j) % 3) : 0.0));
        }
    return s;
}

std::unique_ptr<kamhost::Session> StartSession() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_draft_bench.XXXXXX";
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

void BM_DraftAngle50Faces(benchmark::State& state) {
    auto session = StartSession();
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        ON_Brep brep;
        for (int f = 0; f < 50; ++f) {
            const auto face = Bulge(4.5 * f, 0.5 + 0.01 * f);
            (void)on_mesh_fixtures::AddFaceWithLoops(&brep, *face, {on_mesh_fixtures::Rectangle2d(0, 0, 4, 4)});
        }
        CRhinoObject* object = RhinoApp().ActiveDoc()->AddBrepObject(brep);
        if (!object) {
            state.SkipWithError("the polysurface was refused");
            return;
        }
        KAM_FeatureList features = NewFeatureList(1);
        features.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Brep_Object(object)));
        KAM_DraftAngleAnalysisDefinitionImpl impl;
        impl.m_draft[0] = 1.0;
        impl.m_draft[1] = impl.m_draft[2] = 0.0;
        impl.m_angle = 3.0 * 3.141592653589793 / 180.0;
        size_t vertices = 0, refined = 0;
        for (auto _ : state) {
            if (!impl.Calculate(features)) state.SkipWithError("the computation failed");
            vertices = refined = 0;
            for (int i = 0; i < impl.m_valueMeshes.GetCount(); ++i) {
                vertices += static_cast<size_t>(impl.m_valueMeshes[i]->m_count);
                refined += impl.m_refinements[i]->m_refinedFaces.size();
            }
        }
        state.counters["vertices"] = static_cast<double>(vertices);
        state.counters["refined_faces"] = static_cast<double>(refined);
    }  // the mode and the wrapper go before the document
    (void)session->Finish();
}
BENCHMARK(BM_DraftAngle50Faces)->Unit(benchmark::kMillisecond)->UseRealTime();

// The class borders of the model above searched on the exact faces and written to the document; the
// computation and the undo of the curves stay outside the timing.
void BM_DefectCurves50Faces(benchmark::State& state) {
    auto session = StartSession();
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        CRhinoDoc* document = RhinoApp().ActiveDoc();
        ON_Brep brep;
        for (int f = 0; f < 50; ++f) {
            const auto face = Bulge(4.5 * f, 0.5 + 0.01 * f);
            (void)on_mesh_fixtures::AddFaceWithLoops(&brep, *face, {on_mesh_fixtures::Rectangle2d(0, 0, 4, 4)});
        }
        CRhinoObject* object = document->AddBrepObject(brep);
        if (!object) {
            state.SkipWithError("the polysurface was refused");
            return;
        }
        KAM_FeatureList features = NewFeatureList(1);
        features.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Brep_Object(object)));
        KAM_DraftAngleAnalysisDefinitionImpl impl;
        impl.m_draft[0] = 1.0;
        impl.m_draft[1] = impl.m_draft[2] = 0.0;
        impl.m_angle = 3.0 * 3.141592653589793 / 180.0;
        if (!impl.Calculate(features)) {
            state.SkipWithError("the computation failed");
            return;
        }
        int created = 0;
        for (auto _ : state) {
            created = impl.CreateDefectCurves();
            state.PauseTiming();
            if (created <= 0 || !document->Undo()) state.SkipWithError("no curves, or no undo");
            state.ResumeTiming();
        }
        state.counters["curves"] = static_cast<double>(created);
    }
    (void)session->Finish();
}
BENCHMARK(BM_DefectCurves50Faces)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
