// Benchmarks of publishing to many subscribers and of KAM_ThreadProgressInfo's setters.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/event_classes.h"
#include "core/event_subscriber.h"
#include "core/thread_progress_info.h"

namespace {

int g_handled = 0;
void Count(KAM_EventSubscriber*, KAM_Event*, KAM_EventSubscriber_ptr&, int) { ++g_handled; }

// One publish to n subscribers, each registered for three event classes of which the oldest matches:
// the walk tests every registration of every subscriber.
void BM_PublishToSubscribers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KAM_EventSubscriber publisher;
    std::vector<KAM_EventSubscriber_ptr> subscribers;
    for (int i = 0; i < n; ++i) {
        subscribers.push_back(KAM_EventSubscriber_ptr::Adopt(new KAM_EventSubscriber));
        publisher.Subscribe(subscribers.back().Get(), KAM_DisplayEvent(), &Count);
        publisher.Subscribe(subscribers.back().Get(), KAM_CloseEvent(), &Count);
        publisher.Subscribe(subscribers.back().Get(), KAM_ApplyEvent(), &Count);
    }
    for (auto _ : state) {
        KAM_DisplayEvent event;
        publisher.Publish(event);
        benchmark::DoNotOptimize(g_handled);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PublishToSubscribers)->RangeMultiplier(4)->Range(1, 64);

// A worker's progress update: take the record's mutex, store, publish to one display, release.
void BM_ProgressSetValue(benchmark::State& state) {
    KAM_ThreadProgressInfo_ptr record = KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("Bench"));
    KAM_EventSubscriber_ptr display = KAM_EventSubscriber_ptr::Adopt(new KAM_EventSubscriber);
    record->Subscribe(display.Get(), KAM_ProgressInfoEvent(), &Count);
    double value = 0;
    for (auto _ : state) {
        value += 1;
        record->SetValue(value);
    }
}
BENCHMARK(BM_ProgressSetValue);

}  // namespace
