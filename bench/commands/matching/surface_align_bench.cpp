// One Surface Align step as the command runs it, without the host's document: a 10 x 10-span bicubic
// patch framed by four exact pieces of one height field, all four sides aligned to the frame's edges at
// Tangency and at Curvature.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/matching/surface_align_operator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/parameter_list.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

// z = 0.04 x^2 - 0.03 y^2 + 0.02 x y + 0.05 x - 0.04 y + lift, exact in a bicubic: the control points
// are the blossoms of x, y and z over each point's three knots.
std::unique_ptr<ON_NurbsSurface> Field(double x0, double x1, double y0, double y1, int nu, int nv, double lift,
                                       double crease) {
    auto knots = [](double t0, double t1, int n) {
        std::vector<double> k(3, t0);
        for (int i = 1; i < n; ++i) k.push_back(t0 + (t1 - t0) * i / n);
        for (int i = 0; i < 3; ++i) k.push_back(t1);
        return k;
    };
    const std::vector<double> ku = knots(x0, x1, nu), kv = knots(y0, y1, nv);
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, nu + 3, nv + 3);
    for (int i = 0; i < int(ku.size()); ++i) (void)s->SetKnot(0, i, ku[i]);
    for (int j = 0; j < int(kv.size()); ++j) (void)s->SetKnot(1, j, kv[j]);
    auto lin = [](const std::vector<double>& k, int i) { return (k[i] + k[i + 1] + k[i + 2]) / 3.0; };
    auto sq = [](const std::vector<double>& k, int i) {
        return (k[i] * k[i + 1] + k[i] * k[i + 2] + k[i + 1] * k[i + 2]) / 3.0;
    };
    for (int i = 0; i < nu + 3; ++i)
        for (int j = 0; j < nv + 3; ++j) {
            const double x = lin(ku, i), xx = sq(ku, i), y = lin(kv, j), yy = sq(kv, j);
            // The crease: crease * (x (3 - x) + y (3 - y)) added to the field.
            const double z = (0.04 - crease) * xx + (-0.03 - crease) * yy + 0.02 * x * y + (0.05 + 3 * crease) * x +
                             (-0.04 + 3 * crease) * y + lift;
            (void)s->SetCV(i, j, ON_3dPoint(x, y, z));
        }
    return s;
}

KAM_FeatureObj_ptr Wrap(std::unique_ptr<ON_NurbsSurface> s) {
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(s.release());
    return f;
}

KAM_FeatureObj_ptr EdgeOnSide(const KAM_FeatureObj_ptr& surface, int side) {
    KAM_FeatureObj_ptr out;
    auto* object = KAM_KindCast<KAM_Rhino_Surface_Object>(surface);
    if (!object) return out;
    KAM_Rhino_Curve_ObjectList edges;
    object->GetCurveObjects(edges);
    for (const KAM_Rhino_Curve_Object_ptr& e : edges) {
        const KAM_FeatureObj_ptr f(e);
        int s = -1;
        bool reversed = false;
        (void)GetEdgeSurface(f, s, reversed);
        if (s == side) out = f;
    }
    return out;
}

void BM_SurfaceAlignFourSides(benchmark::State& state) {
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    const int spans = 10, continuity = static_cast<int>(state.range(0));
    {
        auto op = KAM_SurfaceAlignCmdOperator_ptr::Adopt(new KAM_SurfaceAlignCmdOperator);
        op->DefineParameters();
        const KAM_ParameterList_ptr list = op->GetParameterList();
        auto find = [&](const std::string& key) {
            KAM_ParameterBase_ptr p;
            (void)list->FindParameter(key.c_str(), p, true);
            return p;
        };
        KAM_ObjListParameter_ptr(find("SelectedAlignSurface"))
            ->SetObject(Wrap(Field(0, 3, 0, 3, spans, spans, 0.02, 0.05)), false);
        const KAM_FeatureObj_ptr frame[4] = {
            Wrap(Field(0, 3, -1, 0, spans, 1, 0, 0)), Wrap(Field(3, 4, 0, 3, 1, spans, 0, 0)),
            Wrap(Field(0, 3, 3, 4, spans, 1, 0, 0)), Wrap(Field(-1, 0, 0, 3, 1, spans, 0, 0))};
        for (int s = 0; s < 4; ++s) {
            KAM_ObjListParameter_ptr(find("SelectedReferenceEdge" + std::to_string(s + 1)))
                ->SetObject(EdgeOnSide(frame[s], (s + 2) % 4), false);
            KAM_ValueParameter_ptr(find("SA_AlignMode" + std::to_string(s + 1)))->SetIntValue(continuity, false);
        }
        int done = 0;
        for (auto _ : state) done += op->Execute(0) == kStepDone ? 1 : 0;
        state.counters["aligned"] = benchmark::Counter(done, benchmark::Counter::kAvgIterations);
        op->Close();
    }
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
}
BENCHMARK(BM_SurfaceAlignFourSides)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
