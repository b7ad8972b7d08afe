// Benchmarks of KAM_FaceLoop validation and NURBS conversion on a polygon of straight trims.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_loop.h"

namespace {

KAM_Surface_ptr UnitSquare() {
    auto* s = new KAM_NurbsSurface(1, 1, 2, 2, false);
    const double knots[] = {-2, 2};
    (void)s->Knots(0).SetKnots(knots, 2);  // fixture data the program builds itself
    (void)s->Knots(1).SetKnots(knots, 2);  // fixture data the program builds itself
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) s->SetCV(i, j, KAM_Point3d(4 * i - 2, 4 * j - 2, 0));
    return KAM_Surface_ptr::Adopt(s);
}

// A regular polygon of n straight trims about the origin, every other one given backwards.
KAM_ObjectArray<KAM_FaceTrim_ptr> Polygon(int n) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * KAM_PI * i / n, b = 2 * KAM_PI * (i + 1) / n;
        KAM_ObjectArray<KAM_Point2d> side(2);
        side.Append(KAM_Point2d(std::cos(i % 2 ? b : a), std::sin(i % 2 ? b : a)));
        side.Append(KAM_Point2d(std::cos(i % 2 ? a : b), std::sin(i % 2 ? a : b)));
        trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(side)))));
    }
    return trims;
}

// Validation with its orientation of a loop of n trims, trims revalidated.
void BM_FaceLoopValidate(benchmark::State& state) {
    KAM_Face face(UnitSquare(), 1e-6);
    face.AddInnerLoop(Polygon(int(state.range(0))));
    KAM_FaceLoop_ptr loop = face.Loop(1);
    if (!loop->IsValid()) state.SkipWithError("the polygon does not chain");
    for (auto _ : state) benchmark::DoNotOptimize(loop->Validate(true, KAM_FaceLoop::kAllChecks));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FaceLoopValidate)->RangeMultiplier(4)->Range(4, 1024)->Complexity();

// The whole loop joined into one closed NURBS curve.
void BM_FaceLoopToNurbsCurve(benchmark::State& state) {
    KAM_Face face(UnitSquare(), 1e-6);
    face.AddInnerLoop(Polygon(int(state.range(0))));
    KAM_FaceLoop_ptr loop = face.Loop(1);
    if (!loop->ToNurbsCurve()) state.SkipWithError("the polygon does not join");
    for (auto _ : state) benchmark::DoNotOptimize(loop->ToNurbsCurve());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FaceLoopToNurbsCurve)->RangeMultiplier(4)->Range(4, 1024)->Complexity();

}  // namespace
