// CRhino_ModelingApp::PreTranslateMessage on the host's user-interface thread, for every message of
// it: with no subscriber on the hub (the common case) it costs one test before the class library's
// own pre-translation. Compared with that pre-translation alone, and with a tool listening (the
// message then becomes an event); allocations per message are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/ui_event_handler.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"
#include "ui/modeling_app.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The host's views with windows, Top active, and a mix of view input and other messages to it.
struct Host {
    HWND main = CreateWindowExW(0, L"Static", L"main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                nullptr, nullptr);
    MSG messages[4];
    Host() {
        CRhinoApp& app = RhinoApp();
        RhinoAddStandardViews(app);
        for (int i = 0; i < app.ViewCount(); ++i)
            app.View(i)->SetSafeHwnd(CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, main,
                                                     nullptr, nullptr, nullptr));
        app.SetActiveView(app.View(0));
        const HWND top = app.View(0)->GetSafeHwnd();
        messages[0] = MSG{top, WM_MOUSEMOVE, 0, 0, 0, {140, 110}};
        messages[1] = MSG{top, WM_LBUTTONDOWN, 1, 0, 0, {140, 110}};
        messages[2] = MSG{app.View(1)->GetSafeHwnd(), WM_MOUSEMOVE, 0, 0, 0, {900, 110}};
        messages[3] = MSG{top, WM_TIMER, 1, 0, 0, {0, 0}};
    }
    ~Host() {
        RhinoApp().RemoveAllViews();
        (void)DestroyWindow(main);
    }
};

class Tool : public KAM_EventSubscriber {
public:
    static void OnTool(KAM_EventSubscriber*, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        static_cast<KAM_UIEvent*>(e)->m_consumed = static_cast<KAM_UIEvent*>(e)->m_kind == KAM_UIEvent::MouseMove;
    }
};

constexpr int kMessages = 1000000;

void Run(benchmark::State& state, bool listening, bool baseOnly) {
    Host host;
    CRhino_ModelingApp app;
    (void)app.InitInstance();
    KAM_Ptr<Tool> tool = KAM_Ptr<Tool>::Adopt(new Tool);
    const KAM_UIEventHandler_ptr hub;
    if (listening) hub->Subscribe(tool.Get(), KAM_UIToolEvent(), &Tool::OnTool);
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        int consumed = 0;
        for (int i = 0; i < kMessages; ++i) {
            MSG& msg = host.messages[i & 3];
            consumed += baseOnly ? app.CWinApp::PreTranslateMessage(&msg) : app.PreTranslateMessage(&msg);
        }
        benchmark::DoNotOptimize(consumed);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    if (listening) hub->Unsubscribe(tool.Get());
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["time_per_message"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMessages,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_message"] =
        static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kMessages);
}

void BM_PreTranslateNoSubscriber(benchmark::State& state) { Run(state, false, false); }
void BM_BasePreTranslateAlone(benchmark::State& state) { Run(state, false, true); }
void BM_PreTranslateToolListening(benchmark::State& state) { Run(state, true, false); }

BENCHMARK(BM_PreTranslateNoSubscriber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BasePreTranslateAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreTranslateToolListening)->Unit(benchmark::kMillisecond);

}  // namespace
