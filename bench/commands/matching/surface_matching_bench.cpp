// Surface Matching steps in the host with the main plug-in, on two bicubic patches whose matched edge
// has 10 spans (0.02 apart, 20 degrees across): a curvature step with both instant analyses shown,
// and a partial-range drag of the start tool (its release computes). Each timed line is one script
// line of the running command.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/platform/rhino/host_bench_support.h"
#include "platform/rhino/host/session.h"

namespace {

using nlohmann::json;

constexpr int kSpans = 10;

// The patches of tests/support/matching_patches.h, written as a scene.
json Patch(bool reference) {
    const int rows = 4, along = kSpans + 3;
    json knotsU = json::array(), knotsV = json::array(), points = json::array();
    for (int i = 0; i < 3 + rows - 1; ++i) knotsU.push_back(std::clamp(i - 2, 0, rows - 3) / double(rows - 3));
    for (int i = 0; i < 3 + along - 1; ++i) knotsV.push_back(std::clamp(i - 2, 0, along - 3) / double(kSpans));
    const auto z = [](int i, double y) { return 0.15 * std::sin(1.3 * y) + 0.04 * i * i; };
    const double tilt = std::atan(0.04 * (9 - 4)) + 20.0 * 3.14159265358979323846 / 180.0;
    for (int i = 0; i < rows; ++i) {
        json row = json::array();
        for (int j = 0; j < along; ++j) {
            const double y = 4.0 * j / (along - 1), d = i * 1.0, bend = 0.03 * d * d;
            if (!reference)
                row.push_back({d, y, z(i, y)});
            else
                row.push_back({3.02 + d * std::cos(tilt) - bend * std::sin(tilt), y,
                               z(3, y) + d * std::sin(tilt) + bend * std::cos(tilt)});
        }
        points.push_back(row);
    }
    return {{"type", "nurbs_surface"}, {"degree", {3, 3}}, {"knots", {knotsU, knotsV}}, {"points", points}};
}

int ButtonId(const json& w, const std::string& text) {
    if (w.value("class", std::string()) == "Button" && w.value("text", std::string()) == text) return w["id"];
    if (w.contains("children"))
        for (const json& c : w["children"])
            if (const int id = ButtonId(c, text)) return id;
    return 0;
}

struct Run {
    std::filesystem::path folder;
    std::unique_ptr<kamhost::Session> session;
    int tangency = 0, curvature = 0;

    explicit Run(const char* name) : folder(host_bench::MakeFolder(name)) {
        const json scene = {{"format", "kamscene"},
                            {"version", 1},
                            {"tolerance", 0.01},
                            {"layers", {{{"name", "Patches"}}}},
                            {"objects",
                             {{{"id", "matching"}, {"layer", "Patches"}, {"geometry", Patch(false)}},
                              {{"id", "reference"}, {"layer", "Patches"}, {"geometry", Patch(true)}}}}};
        std::ofstream(folder / "patches.json") << scene.dump();
        kamhost::Options options;
        options.run_dir = (folder / "run").string();
        options.echo = false;
        options.gl = false;
        options.plugins = {KAM_PLYRA_PLUGIN};
        session = std::make_unique<kamhost::Session>(options);
    }
    bool Line(const std::string& text) {
        return session->RunScriptText(text, "bench.kam", folder.string()) == kamhost::kExitOk;
    }
    bool Start(bool analyses) {
        if (session->Start() != kamhost::kExitOk) return false;
        if (!Line("@open patches.json\n@view Top\nTQSurfaceMatching\n@pick matching.edge 1\n"
                  "@dump dialog \"Surface Matching\" ids.json\n"))
            return false;
        std::ifstream in(folder / "run" / "ids.json");
        const json dialog = json::parse(in, nullptr, false);
        tangency = ButtonId(dialog, "Tangency (G¹)");
        curvature = ButtonId(dialog, "Curvature (G²)");
        if (!tangency || !curvature) return false;
        return !analyses || Line(
                                "@dlg \"Surface Matching\" check \"Matching\" on\n"
                                "@dlg \"Surface Matching\" check \"Deviation\" on\n");
    }
    std::string Check(int id) const { return "@dlg \"Surface Matching\" check #" + std::to_string(id) + " on\n"; }
    ~Run() {
        if (session) (void)Line("@dlg \"Surface Matching\" click \"Cancel\"\n");
        if (session) (void)session->Finish();
    }
};

void BM_CurvatureStepWithBothInstantAnalyses(benchmark::State& state) {
    Run run("surface_matching_bench_g2");
    if (!run.Start(true)) {
        state.SkipWithError("the command does not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool back = run.Line(run.Check(run.tangency));
        state.ResumeTiming();
        if (!back || !run.Line(run.Check(run.curvature))) {
            state.SkipWithError("a step failed");
            break;
        }
    }
}
BENCHMARK(BM_CurvatureStepWithBothInstantAnalyses)->Unit(benchmark::kMillisecond);

// The start tool sits at (3.02, 0) of the Top view (20 pixels a unit, the origin at 400, 300): a hover,
// then a drag that moves it along the reference by half a unit and back on alternate rounds.
void BM_PartialRangeDragStep(benchmark::State& state) {
    Run run("surface_matching_bench_drag");
    if (!run.Start(false) || !run.Line(run.Check(run.curvature))) {
        state.SkipWithError("the command does not start");
        return;
    }
    bool up = true;
    for (auto _ : state) {
        const std::string line = up ? "@mouse move 460 300\n@drag 0:460,300 10:460,295 20:460,290\n"
                                    : "@mouse move 460 290\n@drag 0:460,290 10:460,295 20:460,300\n";
        up = !up;
        if (!run.Line(line)) {
            state.SkipWithError("the drag failed");
            break;
        }
    }
}
BENCHMARK(BM_PartialRangeDragStep)->Unit(benchmark::kMillisecond);

}  // namespace
