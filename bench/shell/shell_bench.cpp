// The plug-in shell: the host's start with and without the main plug-in (the difference is its load:
// static construction and OnLoadPlugIn), a help URL with its settings read and folder probes, and
// the command table's id lookup over its rows.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/platform/rhino/host_bench_support.h"
#include "core/settings.h"
#include "platform/rhino/rhino_plugin.h"
#include "ui/shell/definition.h"
#include "ui/shell/kam_cmds.h"
#include "ui/shell/rhino_command.h"

namespace {

// One folder for the program, made before any session points TMPDIR into its own run.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = host_bench::MakeFolder("shell_bench");
    return folder;
}

void StartAndFinish(benchmark::State& state, bool withPlugIn) {
    const auto folder = Folder() / "start";
    for (auto _ : state) {
        kamhost::Options options;
        options.run_dir = (folder / "run").string();
        options.echo = false;
        options.gl = false;
        if (withPlugIn) options.plugins = {KAM_PLYRA_PLUGIN};
        kamhost::Session session(options);
        if (session.Start() != kamhost::kExitOk) {
            state.SkipWithError("the session does not start");
            break;
        }
        state.PauseTiming();
        (void)session.Finish();
        state.ResumeTiming();
    }
}

void BM_HostStartAlone(benchmark::State& state) { StartAndFinish(state, false); }
BENCHMARK(BM_HostStartAlone)->Unit(benchmark::kMillisecond);

void BM_HostStartWithMainPlugIn(benchmark::State& state) { StartAndFinish(state, true); }
BENCHMARK(BM_HostStartWithMainPlugIn)->Unit(benchmark::kMillisecond);

class TopicCommand : public KAM_CRhinoCommand {
public:
    ON_UUID CommandUUID() const override { return ON_UUID{}; }
    const wchar_t* EnglishCommandName() override { return L"BenchTopic"; }
    void PrepareHelpUrl() override { (void)BuildHelpUrl(L"KAM_BlendCurve.htm"); }
};

// Over the loaded main plug-in's file, with a settings store.
void BM_BuildHelpUrl(benchmark::State& state) {
    const auto folder = Folder() / "help";
    std::filesystem::create_directories(folder);
    kamhost::Options options;
    options.run_dir = (folder / "run").string();
    options.echo = false;
    options.gl = false;
    options.plugins = {KAM_PLYRA_PLUGIN};
    auto session = std::make_unique<kamhost::Session>(options);
    ON_UUID id;
    (void)ON_UuidFromString(KAM_kModelingPlugInIdText, id);
    CRhinoPlugIn* plugin = session->Start() == kamhost::kExitOk ? CRhinoPlugInTable::Find(id) : nullptr;
    if (!plugin) {
        state.SkipWithError("the plug-in does not load");
        return;
    }
    KAM_Definition_ptr definition;
    definition->SetPlugIn(plugin);
    CreateSettingsStore();
    TopicCommand command;
    for (auto _ : state) benchmark::DoNotOptimize(command.BuildHelpUrl(L"KAM_BlendCurve.htm"));
    definition->SetPlugIn(nullptr);
    KAM_Settings::DeleteInstance();
    (void)session->Finish();
    session.reset();
}
BENCHMARK(BM_BuildHelpUrl)->Unit(benchmark::kMicrosecond);

// The last row and an id without one: the whole table scanned.
void BM_TableLookup(benchmark::State& state) {
    const int id = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(FindKAMCmd(id));
}
BENCHMARK(BM_TableLookup)->Arg(22)->Arg(77)->Arg(1000);

}  // namespace
