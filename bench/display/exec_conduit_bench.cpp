// A redraw of one view by a host display container of 1,000 curves and 100 shaded surfaces, whole
// and in its two phases: the sampling of curves and surface borders that every redraw repeats, and
// the pipeline and GL drawing of what was sampled.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_shaded.h"
#include "display/host/rhino_display_container.h"
#include "document/conversions/face_queries.h"
#include "document/wrappers/curve_sampling.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_display_material.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr int kCurves = 1000;
constexpr int kSurfaces = 100;
constexpr int kSamples = KAM_RhinoDisplayContext::kCurveSamples;

// Cubic curves of four spans and bicubic patches of 2 x 2 spans, spread over the Top view.
struct Scene {
    std::vector<std::unique_ptr<ON_NurbsCurve>> curves;
    std::vector<std::unique_ptr<ON_NurbsSurface>> surfaces;
    std::vector<std::unique_ptr<ON_Mesh>> meshes;

    Scene() {
        for (int k = 0; k < kCurves; ++k) {
            auto c = std::make_unique<ON_NurbsCurve>(3, false, 4, 7);
            (void)c->MakeClampedUniformKnotVector(1.0);
            const double x = -18.0 + 0.036 * k, y = -12.0 + 0.024 * (k % 1000);
            for (int i = 0; i < 7; ++i)
                (void)c->SetCV(i, ON_3dPoint(x + 0.3 * i, y + 0.4 * std::sin(1.3 * i + k), 0.1 * i));
            curves.push_back(std::move(c));
        }
        for (int k = 0; k < kSurfaces; ++k) {
            auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 5, 5);
            (void)s->MakeClampedUniformKnotVector(0, 1.0);
            (void)s->MakeClampedUniformKnotVector(1, 1.0);
            const double x = -18.0 + 3.6 * (k % 10), y = -12.0 + 2.4 * (k / 10);
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j)
                    (void)s->SetCV(i, j,
                                   ON_3dPoint(x + 0.6 * i, y + 0.4 * j, (i % 4 ? 0.5 : 0.0) * (j % 4 ? 0.5 : 0.0)));
            meshes.emplace_back(s->CreateMesh(ON_MeshParameters()));
            surfaces.push_back(std::move(s));
        }
    }
};

const std::string& RunFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_exec_conduit.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

// With gl false the host has no GL context: the pipeline records its calls and rasterises nothing,
// which leaves the program's own work and the host's bookkeeping.
std::unique_ptr<kamhost::Session> StartSession(bool gl) {
    kamhost::Options options;
    options.gl = gl;
    options.run_dir = RunFolder() + "/run";
    options.echo = false;
    auto session = std::make_unique<kamhost::Session>(options);
    if (session->Start() != kamhost::kExitOk) return nullptr;
    return session;
}

// One pass of the Top view with the container's displayables: sampling and drawing together.
void BM_ExecConduitView(benchmark::State& state) {
    auto session = StartSession(state.range(0) != 0);
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        Scene scene;
        auto container = KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer);
        auto curveParameter = KAM_DisplayParameterCurve_ptr::Adopt(new KAM_DisplayParameterCurve);
        auto surfaceParameter = KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
        for (const auto& c : scene.curves)
            (void)container->Add(KAM_Displayable_ptr::Adopt(new KAM_DisplayableCurve(*c, curveParameter)));
        for (int k = 0; k < kSurfaces; ++k) {
            auto* s = new KAM_DisplayableSurface(scene.surfaces[size_t(k)].get(), surfaceParameter);
            s->m_renderMesh = scene.meshes[size_t(k)].get();
            s->SetDefaultMaterial();
            (void)container->Add(KAM_Displayable_ptr::Adopt(s));
        }
        CRhinoView& top = *RhinoApp().View(0);
        for (auto _ : state) {
            RhinoResetDisplayLog();
            RhinoDrawView(top);
        }
        const std::vector<const CRhinoViewPass*> passes = RhinoLastPasses();
        state.counters["calls"] = passes.empty() ? 0.0 : static_cast<double>(passes.back()->size());
    }
    (void)session->Finish();
}
BENCHMARK(BM_ExecConduitView)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sampling a redraw repeats: 100 points a curve, the border of every surface.
void BM_SamplingPhase(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (const auto& c : scene.curves) {
            std::unique_ptr<ON_PolylineCurve> sample(SampleCurveToPolyline(c.get(), kSamples));
            benchmark::DoNotOptimize(sample.get());
        }
        for (const auto& s : scene.surfaces) {
            ON_SimpleArray<ON_Polyline*> borders;
            (void)ComputeSurfaceBorderPolylines(s.get(), borders, kSamples);
            for (int i = 0; i < borders.Count(); ++i) delete borders[i];
        }
    }
}
BENCHMARK(BM_SamplingPhase)->Unit(benchmark::kMillisecond);

// What was sampled, drawn with the pipeline calls the context makes for it: curves with their control
// polygons and points, shaded meshes with borders, control rows and points.
class Replay : public CRhinoDisplayConduit {
public:
    explicit Replay(const Scene& scene) : CRhinoDisplayConduit(0xE08) {
        for (const auto& c : scene.curves) {
            std::unique_ptr<ON_PolylineCurve> sample(SampleCurveToPolyline(c.get(), kSamples));
            m_curves.push_back(sample->m_pline);
            ON_Polyline polygon;
            for (int i = 0; i < c->CVCount(); ++i) {
                ON_3dPoint p;
                if (c->GetCV(i, p)) polygon.Append(p);
            }
            m_polygons.push_back(polygon);
        }
        for (size_t k = 0; k < scene.surfaces.size(); ++k) {
            ON_SimpleArray<ON_Polyline*> borders;
            (void)ComputeSurfaceBorderPolylines(scene.surfaces[k].get(), borders, kSamples);
            for (int i = 0; i < borders.Count(); ++i) {
                m_borders.push_back(*borders[i]);
                delete borders[i];
            }
            const ON_NurbsSurface& s = *scene.surfaces[k];
            for (int dir = 0; dir < 2; ++dir)
                for (int r = 0; r < s.CVCount(dir); ++r) {
                    ON_Polyline row;
                    for (int j = 0; j < s.CVCount(1 - dir); ++j) {
                        ON_3dPoint p;
                        if (dir == 0 ? s.GetCV(r, j, p) : s.GetCV(j, r, p)) row.Append(p);
                    }
                    m_rows.push_back(row);
                }
            m_meshes.push_back(scene.meshes[k].get());
        }
        (void)Enable();
    }
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool&) override {
        if (channel == 0x200) {
            for (const ON_Mesh* m : m_meshes) dp.DrawShadedMesh(*m, &m_material);
            for (const ON_Polyline& b : m_borders) dp.DrawPolyline(b, ON_Color(0, 0, 255), 5);
            for (const ON_Polyline& r : m_rows) {
                dp.DrawPolyline(r, ON_Color(255, 255, 255), 1);
                for (int i = 0; i < r.Count(); ++i) dp.DrawPoint(r[i], 3, 100, ON_Color(255, 255, 0));
            }
            for (const ON_Polyline& c : m_curves) dp.DrawPolyline(c, ON_Color(0, 0, 255), 5);
        } else if (channel == 0x800) {
            for (const ON_Polyline& p : m_polygons) {
                dp.DrawPolyline(p, ON_Color(255, 255, 255), 1);
                for (int i = 0; i < p.Count(); ++i) dp.DrawPoint(p[i], 3, 100, ON_Color(255, 255, 0));
                dp.DrawPoint(p[0], 5, 199, ON_Color(0, 0, 255));
                dp.DrawPoint(p[p.Count() - 1], 5, 199, ON_Color(0, 0, 255));
            }
        }
        return true;
    }

private:
    std::vector<ON_Polyline> m_curves, m_polygons, m_borders, m_rows;
    std::vector<const ON_Mesh*> m_meshes;
    CDisplayPipelineMaterial m_material;
};

void BM_GlPhase(benchmark::State& state) {
    auto session = StartSession(state.range(0) != 0);
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        Scene scene;
        Replay replay(scene);
        CRhinoView& top = *RhinoApp().View(0);
        for (auto _ : state) {
            RhinoResetDisplayLog();
            RhinoDrawView(top);
        }
    }
    (void)session->Finish();
}
BENCHMARK(BM_GlPhase)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
