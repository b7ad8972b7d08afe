// What the Smoothing steps cost on a noisy bicubic of 20 x 20 control points: a blend-factor step on
// the kept smoothed surface, and a full smoothing with all four edges kept in tangency.
#include <benchmark/benchmark.h>

#include <random>

#include "commands/smoothing/smooth_cmd_operator.h"
#include "document/model/geo_feature_obj.h"
#include "framework/parameters/obj_list_parameter.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

KAM_Geometry3d_ptr NoisySurface(int n) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(-0.2, 0.2);
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3, 3, n, n, false));
    for (int d = 0; d < 2; ++d) {
        std::vector<double> k(3, 0.0);
        for (int i = 1; i < n - 3; ++i) k.push_back(i);
        for (int i = 0; i < 3; ++i) k.push_back(n - 3);
        (void)s->Knots(d).SetKnots(k.data(), int(k.size()));
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) (void)s->SetCV(i, j, KAM_Point3d(i, j, 0.02 * i * j + noise(rng)));
    return KAM_Geometry3d_ptr(s);
}

struct Fixture {
    explicit Fixture(int n, bool keptEdges) {
        op = KAM_SmoothCmdOperator_ptr::Adopt(new KAM_SmoothCmdOperator());
        op->DefineParameters();
        auto* f = new KAM_GeoFeatureObj();
        f->SetGeometry(NoisySurface(n));
        KAM_FeatureList features;
        features.Append(KAM_FeatureObj_ptr::Adopt(f));
        (void)op->GetInputParameter()->AddObjects(features);
        op->CollectInputGeometry();
        (void)op->CopyInputToOutput();
        if (keptEdges)
            for (const char* key : {"SMO_FixContinuityUParamMin", "SMO_FixContinuityUParamMax",
                                    "SMO_FixContinuityVParamMin", "SMO_FixContinuityVParamMax"})
                op->GetParameterList()->SetIntValue(key, 1);
        op->SetStepKind(KAM_SmoothCmdOperator::kFullSmoothing);
    }
    ~Fixture() { op->Close(); }
    KAM_SmoothCmdOperator_ptr op;
};

void BM_ReblendStep(benchmark::State& state) {
    Fixture f(20, true);
    if (f.op->Compute(0) != 0) state.SkipWithError("smoothing failed");
    f.op->SetStepKind(KAM_SmoothCmdOperator::kReblend);
    double e = 0.0;
    for (auto _ : state) {
        e = e > 0.9 ? 0.05 : e + 0.05;
        f.op->GetParameterList()->SetDoubleValue("SMO_EfficiencyFactor", e, false);
        benchmark::DoNotOptimize(f.op->Compute(3));
    }
}
BENCHMARK(BM_ReblendStep)->Name("BM_ReblendStep/20x20")->Unit(benchmark::kMillisecond);

void BM_FullSmoothing(benchmark::State& state) {
    Fixture f(20, true);
    for (auto _ : state)
        if (f.op->Compute(1) != 0) state.SkipWithError("smoothing failed");
}
BENCHMARK(BM_FullSmoothing)->Name("BM_FullSmoothing/20x20")->Unit(benchmark::kMillisecond);

}  // namespace
