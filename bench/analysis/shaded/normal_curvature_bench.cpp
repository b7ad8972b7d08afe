// The shaded normal curvature of a 16 x 16-span bicubic: 50 section planes perpendicular to one
// curve, 50 evaluations along each section (every plane cuts the surface anew).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "analysis/shaded/shaded_normal_curvature_computation.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

// A bicubic of 16 x 16 spans over a 10 x 10 square with a gentle swell.
std::unique_ptr<ON_NurbsSurface> Swell() {
    constexpr int kCvs = 19;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, kCvs, kCvs);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < kCvs; ++i)
        for (int j = 0; j < kCvs; ++j) {
            const double x = 10.0 * i / (kCvs - 1), y = 10.0 * j / (kCvs - 1);
            (void)s->SetCV(i, j, ON_3dPoint(x, y, 0.6 * std::sin(0.5 * x) * std::cos(0.4 * y)));
        }
    return s;
}

std::unique_ptr<kamhost::Session> StartSession() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_normal_curvature_bench.XXXXXX";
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

void BM_NormalCurvature50x50(benchmark::State& state) {
    auto session = StartSession();
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        CRhinoDoc* document = RhinoApp().ActiveDoc();
        const auto surface = Swell();
        KAM_FeatureList surfaces = NewFeatureList(1);
        surfaces.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(document->AddSurfaceObject(*surface))));
        KAM_FeatureList curves = NewFeatureList(1);
        const ON_LineCurve line(ON_3dPoint(0, 5, 2), ON_3dPoint(10, 5, 2));
        curves.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Curve_Object(document->AddCurveObject(line))));
        KAM_ShadedNormalCurvatureAnalysisDefinitionImpl impl;
        impl.m_mode = kNormalCurvatureRadialMode;
        impl.m_curveCount = 50;
        impl.m_evaluationCount = 50;
        impl.m_indent = 0.01;
        size_t vertices = 0;
        for (auto _ : state) {
            if (!impl.Calculate(surfaces, curves)) state.SkipWithError("the computation failed");
            vertices = 0;
            const KAM_ON_ValueMeshArray& meshes = *impl.m_display->m_valueMeshes;
            for (int i = 0; i < meshes.GetCount(); ++i)
                if (meshes[i]) vertices += static_cast<size_t>(meshes[i]->m_count);
        }
        state.counters["vertices"] = static_cast<double>(vertices);
    }  // the mode and the wrappers go before the document
    (void)session->Finish();
}
BENCHMARK(BM_NormalCurvature50x50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
