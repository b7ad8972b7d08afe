// What the headless host's benchmarks share: a folder of their own, a session started over it, and
// the timing of a script that opens a file in a fresh session each iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/rhino/host/session.h"

namespace host_bench {

namespace fs = std::filesystem;

// A fresh folder under TMPDIR; made before any session sets the environment of its run.
inline fs::path MakeFolder(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + ".XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
}

// A session whose run folder is folder/run, quiet; null when it does not start.
inline std::unique_ptr<kamhost::Session> StartSession(const fs::path& folder) {
    kamhost::Options options;
    options.run_dir = (folder / "run").string();
    options.echo = false;
    auto session = std::make_unique<kamhost::Session>(options);
    if (session->Start() != kamhost::kExitOk) return nullptr;
    return session;
}

// Each iteration times the script alone, in a session started (and ended) untimed.
inline void TimeOpens(benchmark::State& state, const fs::path& folder, const std::string& script) {
    for (auto _ : state) {
        state.PauseTiming();
        auto session = StartSession(folder);
        if (!session) {
            state.SkipWithError("the session does not start");
            break;
        }
        state.ResumeTiming();
        const int code = session->RunScriptText(script, "open.kam", folder.string());
        state.PauseTiming();
        if (code != kamhost::kExitOk) state.SkipWithError("the file does not open");
        session.reset();
        state.ResumeTiming();
    }
}

}  // namespace host_bench
