// The export dialog's size estimate: one counting pass of the active viewport over 1,000 curve
// objects (each converted to a polyline), the work each redraw adds while the dialog is open.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "Rhino_WebGLPlugIn/active_viewport_display.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr int kObjects = 1000;

void BM_SizeEstimateTick(benchmark::State& state) {
    char folder[] = "/tmp/kam_size_estimate_XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    kamhost::Options options;
    options.gl = false;
    options.run_dir = std::string(folder) + "/run";
    options.echo = false;
    auto session = std::make_unique<kamhost::Session>(options);
    if (session->Start() != kamhost::kExitOk) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        CRhinoDoc& doc = *RhinoApp().ActiveDoc();
        for (int k = 0; k < kObjects; ++k) {
            ON_NurbsCurve c(3, false, 4, 7);
            (void)c.MakeClampedUniformKnotVector(1.0);
            const double x = -18.0 + 0.036 * k, y = -12.0 + 0.024 * k;
            for (int i = 0; i < 7; ++i) (void)c.SetCV(i, ON_3dPoint(x + 0.3 * i, y + 0.4 * std::sin(1.3 * i + k), 0.0));
            (void)doc.AddCurveObject(c);
        }
        CRhinoView& view = *RhinoApp().ActiveView();
        CRhinoDisplayPipeline& dp = view.DisplayPipeline();
        CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) dp.ObjectList().push_back(o);
        KAM_ActiveViewportDisplay display;
        display.m_armed = true;
        bool terminate = false;
        for (auto _ : state) {
            (void)display.ExecConduit(dp, CRhinoDisplayConduit::channel_overlay, terminate);
            benchmark::DoNotOptimize(display.m_points);
        }
        state.counters["curves"] = display.m_curves;
        state.counters["points"] = display.m_points;
        dp.ObjectList().clear();
    }
    (void)session->Finish();
    session.reset();
    (void)std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}
BENCHMARK(BM_SizeEstimateTick)->Unit(benchmark::kMillisecond);

}  // namespace
