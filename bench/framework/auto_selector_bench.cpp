// Chain completion: a seed with k pieces to find among the objects of a document. Every found piece
// starts the document scan again, so the cost is about k + 1 scans of the document.
#include <benchmark/benchmark.h>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/host/rhino_auto_selector.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

// range(0): the pieces of the chain besides the seed; range(1): the objects of the document. The
// other objects come first in the document, two curves for every unit square, all away from the
// chain, which runs along the x axis in pieces of 10 with the seed in the middle.
void ExtendChain(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    const int objects = static_cast<int>(state.range(1));
    CRhinoDoc* doc = RhinoApp().NewDocument();
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    {
        for (int i = 0; i < objects - pieces - 1; ++i) {
            const double x = 3.0 * (i % 40), y = 50.0 + 3.0 * (i / 40);
            if (i % 3 == 2) {
                ON_SumSurface s;
                (void)s.Create(ON_LineCurve(ON_3dPoint(x, y, 0), ON_3dPoint(x + 1, y, 0)),
                               ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0)));
                (void)doc->AddSurfaceObject(s);
            } else {
                (void)doc->AddCurveObject(ON_LineCurve(ON_3dPoint(x, y, 0), ON_3dPoint(x + 2, y + 1, 0)));
            }
        }
        const ON_LineCurve seedCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(10, 0, 0));
        CRhinoObject* seedObject = doc->AddCurveObject(seedCurve);
        for (int i = 1; i <= pieces; ++i) {
            const double x = i % 2 ? 10.0 * ((i + 1) / 2) : -10.0 * (i / 2);
            (void)doc->AddCurveObject(ON_LineCurve(ON_3dPoint(x, 0, 0), ON_3dPoint(x + 10, 0, 0)));
        }
        const KAM_FeatureObj_ptr seed(CreateRhinoObjectWrapper(seedObject, nullptr, nullptr, 0, nullptr, false));
        KAM_RhinoAutoSelector chain;
        chain.m_temporaryResults = false;
        int found = 0;
        for (auto _ : state) {
            KAM_FeatureList list{32};
            chain.ExtendChain(seed, seedCurve, list);
            found = list.GetCount();
            benchmark::DoNotOptimize(found);
        }
        if (found != pieces) state.SkipWithError("the chain was not completed");
        state.counters["scans"] = pieces + 1;
    }
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    RhinoApp().CloseDocument();
}
BENCHMARK(ExtendChain)
    ->Args({20, 1000})
    ->Args({5, 1000})
    ->Args({1, 1000})
    ->Args({20, 250})
    ->Args({20, 4000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
