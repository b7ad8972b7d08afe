// Multi Blend over host objects in an active document: one computation of a hole bounded by the
// south edges of flat flaps (a six-sided star at curvature continuity, a four-sided single patch at
// tangency, as a preview step), and the chain analysis of 40 edges in eight five-sided holes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "commands/patches/multi_blend_operator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A bilinear flap in z = 0 whose south edge runs from a to b, reaching one unit away from c.
std::unique_ptr<ON_NurbsSurface> Flap(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) (void)s->SetKnot(d, 0, 0.0), (void)s->SetKnot(d, 1, 1.0);
    auto away = [&](const ON_3dPoint& p) {
        ON_3dVector v = p - c;
        v.Unitize();
        return p + v;
    };
    const ON_3dPoint a1 = away(a), b1 = away(b);
    (void)s->SetCV(0, 0, ON_4dPoint(a.x, a.y, a.z, 1));
    (void)s->SetCV(1, 0, ON_4dPoint(b.x, b.y, b.z, 1));
    (void)s->SetCV(0, 1, ON_4dPoint(a1.x, a1.y, a1.z, 1));
    (void)s->SetCV(1, 1, ON_4dPoint(b1.x, b1.y, b1.z, 1));
    return s;
}

struct Scene {
    // holes regular holes of n sides in a row, 8 apart.
    Scene(int n, int holes) {
        RhinoApp().NewDocument();
        doc = RhinoApp().ActiveDoc();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op = KAM_MultiBlendOperator_ptr::Adopt(new KAM_MultiBlendOperator);
        op->DefineParameters();
        KAM_FeatureList edges;
        for (int h = 0; h < holes; ++h) {
            const ON_3dPoint c(8.0 * h, 0, 0);
            for (int k = 0; k < n; ++k) {
                const double a0 = kPi / 2 + 2 * kPi * k / n, a1 = kPi / 2 + 2 * kPi * (k + 1) / n;
                const ON_3dPoint p(c.x + 2 * std::cos(a0), 2 * std::sin(a0), 0),
                    q(c.x + 2 * std::cos(a1), 2 * std::sin(a1), 0);
                CRhinoObject* o = doc->AddSurfaceObject(*Flap(p, q, c));
                const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, 0);
                edges.Append(
                    KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, ON::edge_filter, &ci, false)));
            }
        }
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter("SelectEdges", p, true);
        const KAM_ObjListParameter_ptr list(p);
        (void)list->AddObjects(edges);
    }
    ~Scene() {
        op->Close();
        if (op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    void Set(const char* key, int value) {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key, p, true);
        KAM_ValueParameter_ptr(p)->SetIntValue(value, false);
    }
    CRhinoDoc* doc = nullptr;
    KAM_MultiBlendOperator_ptr op;
};

// Args: sides, continuity (edges and seams).
void BM_MultiBlendRecompute(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), 1);
    const int continuity = static_cast<int>(state.range(1));
    scene.Set("MB_GlobalEdgeContinuity", continuity);
    scene.Set("MB_GlobalSeamContinuity", continuity);
    if (scene.op->Execute(5) != kStepDone) state.SkipWithError("the hole was not filled");
    for (auto _ : state) benchmark::DoNotOptimize(scene.op->Execute(3));
}
BENCHMARK(BM_MultiBlendRecompute)->Args({6, 2})->Args({4, 1})->Unit(benchmark::kMillisecond);

void BM_BuildEdgeChains(benchmark::State& state) {
    const int edges = static_cast<int>(state.range(0));
    Scene scene(5, edges / 5);
    for (auto _ : state) {
        KAM_MultiBlendChainLists lists;
        scene.op->BuildEdgeChains(lists);
        benchmark::DoNotOptimize(lists.splitPoints.GetCount());
    }
}
BENCHMARK(BM_BuildEdgeChains)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
