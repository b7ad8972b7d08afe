// The matching analyses on the paths a matching command repeats after every step: the surface
// matching calculation at 50 samples of a plane's edge against a tangent cylinder, rebuilt (a host
// edit, mode 5) and with unchanged inputs (redrawn only), and a curve matching calculation.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/matching/curve_matching_analysis_definition_impl.h"
#include "analysis/matching/surface_matching_analysis_definition_impl.h"
#include "document/wrappers/rhino_object.h"
#include "matching_fixtures.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"

using namespace matching_fixtures;

namespace {

KAM_FeatureList Feature(ON_Geometry* geometry) {
    auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
    (void)object->GiveONGeometry(geometry);
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr(object));
    return list;
}

void BM_SurfaceMatchingCalculate(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const KAM_FeatureList edge = Feature(IsoEdge(Extrude(Line2(-1, 0, 0, 0)), 1.0).release());
    const KAM_FeatureList reference = Feature(IsoEdge(Extrude(QuarterCircle(2.0)), 0.0).release());
    KAM_SurfaceMatchingAnalysisDefinitionImpl impl;
    impl.m_orderMask = kMatchingCurvature;
    for (auto _ : state) benchmark::DoNotOptimize(impl.Calculate(edge, reference, mode));
}
BENCHMARK(BM_SurfaceMatchingCalculate)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_CurveMatchingCalculate(benchmark::State& state) {
    const KAM_FeatureList curve = Feature(new ON_LineCurve(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0)));
    ON_Circle circle(ON_Plane(ON_3dPoint(0, 2, 0), ON_3dVector(0, 0, 1)), 2.0);
    const KAM_FeatureList reference = Feature(new ON_ArcCurve(ON_Arc(circle, ON_Interval(-1.5707963, 0.0))));
    KAM_CurveMatchingAnalysisDefinitionImpl impl;
    impl.m_modes = kCurveMatchingPosition | kCurveMatchingTangency | kCurveMatchingCurvature;
    for (auto _ : state) benchmark::DoNotOptimize(impl.Calculate(curve, reference));
}
BENCHMARK(BM_CurveMatchingCalculate)->Unit(benchmark::kMicrosecond);

}  // namespace
