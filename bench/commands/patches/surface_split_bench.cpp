// A general Surface Split over host objects: a wavy bicubic of n x n spans split along a polyline
// lying on it, the degree across raised until the new edges meet the curve within 0.01.
#include <benchmark/benchmark.h>

#include <cmath>

#include "commands/patches/patch_trim_op_impl.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

struct ConverterScope {
    ConverterScope() {
        (void)RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    ~ConverterScope() {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
};

KAM_NurbsSurface_ptr Wavy(int spans) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= spans; ++i) breaks.Append(double(i) / spans);
    const KAM_KnotVector k(3, breaks, false);
    KAM_Matrix<KAM_Point3d> points;
    (void)points.SetSize(k.Count(), k.Count());
    for (int i = 0; i < k.Count(); ++i)
        for (int j = 0; j < k.Count(); ++j) {
            const double x = 10.0 * k.GrevilleAbscissa(i), y = 10.0 * k.GrevilleAbscissa(j);
            points(i, j) = KAM_Point3d(x, y, 0.8 * std::sin(0.7 * x) * std::cos(0.5 * y));
        }
    return KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(k, k, &points, nullptr));
}

void SurfaceSplit(benchmark::State& state, int spans) {
    const ConverterScope scope;
    const KAM_NurbsSurface_ptr target = Wavy(spans);
    const KAM_Rhino_Object_ptr free = CreateRhinoObjectFromGeometry(KAM_Geometry_ptr(target));
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    CRhinoObject* surface = doc->AddSurfaceObject(*GetFeatureONSurface(*free));
    ON_NurbsCurve cut(3, false, 2, 201);
    (void)cut.MakeClampedUniformKnotVector(1.0);
    for (int k = 0; k <= 200; ++k) {
        const double u = k / 200.0;
        const KAM_Point3d p = target->PointAt(u, 0.45 + 0.05 * std::sin(2 * 3.141592653589793 * u), 0, 0);
        (void)cut.SetCV(k, ON_3dPoint(p.x, p.y, p.z));
    }
    CRhinoObject* curve = doc->AddCurveObject(cut);
    KAM_PatchTrimOpImpl impl;
    impl.m_target = KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(surface, nullptr, nullptr, 0, nullptr, false));
    impl.m_edgeTolerance = 0.01;
    impl.m_maxEdgeDeviation = 0.01;
    impl.m_maxDegree = 6;
    for (auto _ : state) {
        auto* list = new KAM_ObjectArray<KAM_FeatureObj_ptr>;
        list->Append(KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(curve, nullptr, nullptr, 0, nullptr, false)));
        impl.SetLimitingObjects(list);
        if (!impl.Execute()) state.SkipWithError("no split");
        benchmark::DoNotOptimize(impl.m_results.GetCount());
    }
    state.counters["rebuilds"] = impl.RebuildCount();
    state.counters["degree"] = impl.ResultDegree();
}
const auto* const kSplit10 =
    benchmark::RegisterBenchmark("BM_SurfaceSplit/10x10", SurfaceSplit, 10) -> Unit(benchmark::kMillisecond);

}  // namespace
