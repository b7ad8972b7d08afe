// The clean-up of a feature-modification batch of 1,000 entries: nothing to cancel (one scan, each
// entry against those after it), and half the entries in cancelling add/delete pairs behind 500
// that stay (every removal starts the scan again from the first entry).
#include <benchmark/benchmark.h>

#include <vector>

#include "document/events/rh_event_watcher.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

constexpr int kEntries = 1000;

struct Batch {
    std::vector<KAM_BaseUnknown_ptr> wrappers;
    KAM_ObjectArray<KAM_FeatureModificationInfo> entries{kEntries};
};

KAM_FeatureModificationInfo Entry(int type, const KAM_BaseUnknown_ptr& oldObject,
                                  const KAM_BaseUnknown_ptr& newObject) {
    KAM_FeatureModificationInfo e;
    e.m_type = type;
    e.oldObject = oldObject;
    e.newObject = newObject;
    return e;
}

// pairs: the number of add/delete pairs at the end of the batch.
Batch MakeBatch(CRhinoDoc& doc, int pairs) {
    Batch b;
    const int kept = kEntries - 2 * pairs;
    for (int i = 0; i < kept + pairs; ++i) {
        KAM_BaseUnknown_ptr w;
        w = CreateRhinoObjectWrapper(doc.AddPointObject(ON_3dPoint(i, 0, 0)), nullptr, nullptr, 0, nullptr, false);
        b.wrappers.push_back(w);
    }
    for (int i = 0; i < kept; ++i) b.entries.Append(Entry(3, KAM_BaseUnknown_ptr(), b.wrappers[i]));
    for (int k = 0; k < pairs; ++k) {
        b.entries.Append(Entry(3, KAM_BaseUnknown_ptr(), b.wrappers[kept + k]));
        b.entries.Append(Entry(2, b.wrappers[kept + k], KAM_BaseUnknown_ptr()));
    }
    return b;
}

void Compact(benchmark::State& state) {
    CRhinoDoc* doc = RhinoApp().NewDocument();
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    {
        const Batch batch = MakeBatch(*doc, int(state.range(0)));
        for (auto _ : state) {
            KAM_ObjectArray<KAM_FeatureModificationInfo> entries = batch.entries;
            benchmark::DoNotOptimize(KAM_RhEventWatcher::CompactModifications(entries));
        }
    }
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    RhinoApp().CloseDocument();
}
BENCHMARK(Compact)->Name("BM_CompactModifications1000")->Arg(0)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace
