// One Curve Blend step between the ends of two cubic curves of 10 spans, at G2-G2 and G4-G4, over
// host objects in an active document (it runs at every drag move).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "commands/blend/curve_blend/blend_curve_operator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

// A clamped uniform cubic of `spans` spans through control points from f(s), s in [0, 1].
template <class F>
std::unique_ptr<ON_NurbsCurve> Cubic(int spans, F f) {
    const int n = spans + 3;
    auto c = std::make_unique<ON_NurbsCurve>(3, false, 4, n);
    for (int i = 0; i < n + 2; ++i) (void)c->SetKnot(i, std::min(std::max(i - 2, 0), spans) / double(spans));
    for (int i = 0; i < n; ++i) {
        const ON_3dPoint p = f(i / double(n - 1));
        (void)c->SetCV(i, ON_4dPoint(p.x, p.y, p.z, 1.0));
    }
    return c;
}

void BM_CurveBlendCompute(benchmark::State& state) {
    const int continuity = static_cast<int>(state.range(0));
    CRhinoDoc* doc = RhinoApp().NewDocument();
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    {
        const auto a = Cubic(10, [](double s) { return ON_3dPoint(-10 + 8 * s, 2 * std::sin(2 * s), 0.7 * s * s); });
        const auto b =
            Cubic(10, [](double s) { return ON_3dPoint(3 + 6 * s, 4 + 1.5 * std::cos(3 * s), -0.5 * s + s * s * s); });
        CRhinoObject* ca = doc->AddCurveObject(*a);
        CRhinoObject* cb = doc->AddCurveObject(*b);
        const KAM_BlendCurveOperator_ptr op = KAM_BlendCurveOperator_ptr::Adopt(new KAM_BlendCurveOperator);
        op->DefineParameters();
        const ON_3dPoint ends[2] = {a->PointAtEnd(), b->PointAtStart()};
        CRhinoObject* objects[2] = {ca, cb};
        for (int i = 0; i < 2; ++i) {
            op->m_end[i].reference->SetObject(
                KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(objects[i], nullptr, nullptr, 0, nullptr, false)), false);
            op->m_end[i].position->SetPointValue(KAM_Point3d(ends[i].x, ends[i].y, ends[i].z), false);
            op->m_end[i].continuity->SetIntValue(continuity, false);
        }
        op->m_end[1].initialInvert->SetBoolValue(true, false);
        for (auto _ : state) benchmark::DoNotOptimize(op->Compute(0));
        op->GetParameterList()->Invalidate();
    }
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    RhinoApp().CloseDocument();
}
BENCHMARK(BM_CurveBlendCompute)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
