// The options page's load over its 19 rows, and the system report with its probe window and Mesa
// context, alone and without the context's part.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Rhino_ModelingPlugIn/options_dock_bar.h"
#include "Rhino_ModelingPlugIn/system_report.h"
#include "core/settings.h"
#include "display/displayables/display_options.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/projection_base.h"
#include "platform/windows/win_system_info.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state) { KAM_RegisterOptionsBarResources(state); }

namespace {

void BM_LoadOptions19Rows(benchmark::State& state) {
    setenv(KAM_PlyraDisplayOptions::kScaleVariable, "", 1);
    CreateSettingsStore(L"KamBenchSettings");
    CRhinoUiDockBar* bar = RhinoUiDockBarManager().CreateRhinoDockBar(
        RUNTIME_CLASS(KAM_Plyra_DockBarOptions), ON_nil_uuid, true, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_ANY, nullptr,
        KAM_kPlyraOptionsBarStyle);
    auto* page = bar ? dynamic_cast<KAM_Plyra_DialogOptions*>(bar->ClientWnd()) : nullptr;
    if (!page || page->List().GetItemCount() != 19) {
        state.SkipWithError("no page of 19 rows");
        return;
    }
    for (auto _ : state) page->LoadOptions();
    RhinoDestroyAllDockBars();
    KAM_PlyraDisplayOptions::DeleteInstance();
    KAM_FeatureOptions::ReleaseInstance();
    KAM_GlobalProjectionBase::ReleaseInstance();
    KAM_Settings::DeleteInstance();
    unsetenv(KAM_PlyraDisplayOptions::kScaleVariable);
}
BENCHMARK(BM_LoadOptions19Rows)->Unit(benchmark::kMicrosecond);

void BM_SystemReport(benchmark::State& state) {
    WinResetSystemProbes(4);
    std::string why;
    if (!WinSetSystemProbe("gl", state.range(0) ? "on" : "off", why)) state.SkipWithError(why.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(BuildSystemReport("/opt/kam", "2016.1.2.4711"));
    WinResetSystemProbes(4);
}
// 1: with the probe window's Mesa context; 0: the same report without a context (the rest's share).
BENCHMARK(BM_SystemReport)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
