// Benchmark of KAM_ProfileSurface evaluation: one profile on a 10-span rail, point and partials.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/fitting/profile_surface.h"

namespace {

KAM_NurbsCurve3d_ptr Cubic(int count, double scale) {
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(3, count, false);
    (void)c->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / (count - 1);
        const KAM_Point3d p(scale * t, scale * 0.3 * (i % 3), scale * 0.2 * (i % 2) + t);
        (void)c->SetCV(i, p);  // fixture data the benchmark builds itself
    }
    return c;
}

// A grid of evaluations to the order in range(0) in the frame mode of range(1).
void BM_ProfileSurfaceEvaluate(benchmark::State& state) {
    const int n = int(state.range(0));
    KAM_ProfileSurface surface;
    surface.SetRail(KAM_Curve3d_ptr(Cubic(13, 10.0)));  // 10 spans
    surface.AddProfile(KAM_Curve3d_ptr(Cubic(5, 1.0)), 0.5);
    surface.SetFrameMode(int(state.range(1)));
    double values[3 * 15];
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                benchmark::DoNotOptimize(surface.Evaluate(i / 15.0, j / 15.0, values, n, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ProfileSurfaceEvaluate)->Args({0, 0})->Args({2, 0})->Args({2, 1})->Args({2, 2});

// Guide tracking about a fixed direction: the radial segment turned along a straight rail up z to
// meet a winding guide, point and Su.
void BM_ProfileSurfaceTrackedEvaluate(benchmark::State& state) {
    KAM_ProfileSurface surface;
    KAM_NurbsCurve3d_ptr rail, segment, guide;
    rail = new KAM_NurbsCurve3d(1, 2, false);
    (void)rail->Engine().Knots().SetUniformKnots(KAM_Interval(0, 4));  // fixture data the benchmark builds itself
    (void)rail->SetCV(0, KAM_Point3d(0, 0, 0));
    (void)rail->SetCV(1, KAM_Point3d(0, 0, 4));
    segment = new KAM_NurbsCurve3d(1, 2, false);
    (void)segment->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));
    (void)segment->SetCV(0, KAM_Point3d(0.5, 0, 0));
    (void)segment->SetCV(1, KAM_Point3d(1.5, 0, 0));
    guide = new KAM_NurbsCurve3d(3, 8, false);
    (void)guide->Engine().Knots().SetUniformKnots(KAM_Interval(0, 5));
    for (int i = 0; i < 8; ++i) {
        const double a = 0.9 * i, r = 1.0 + 0.2 * std::sin(1.3 * i);
        (void)guide->SetCV(i, KAM_Point3d(r * std::cos(a), r * std::sin(a), -0.2 + 4.4 * i / 7.0));
    }
    surface.SetRail(KAM_Curve3d_ptr(rail));
    surface.AddProfile(KAM_Curve3d_ptr(segment), 0.0);
    surface.SetFixedDirection(KAM_Point3d(0, 0, 1));
    surface.SetUpVector(KAM_Point3d(1, 0, 0));
    surface.SetGuide(KAM_Curve3d_ptr(guide));
    surface.SetFrameMode(KAM_ProfileSurface::kTrackAboutFixedDirection);
    double values[3 * 3];
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            benchmark::DoNotOptimize(surface.Evaluate(0.1 + 3.8 * i / 15.0, 0.5, values, 1, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ProfileSurfaceTrackedEvaluate);

// Contact (13) and tracked-point (14) modes about a fixed direction on the same rail: a barrel arc
// touching a guide wound outside it, or its end put on the guide; point and Su.
void BM_ProfileSurfaceContactEvaluate(benchmark::State& state) {
    KAM_ProfileSurface surface;
    KAM_NurbsCurve3d_ptr rail, arc, guide;
    rail = new KAM_NurbsCurve3d(1, 2, false);
    (void)rail->Engine().Knots().SetUniformKnots(KAM_Interval(0, 4));  // fixture data the benchmark builds itself
    (void)rail->SetCV(0, KAM_Point3d(0, 0, 0));
    (void)rail->SetCV(1, KAM_Point3d(0, 0, 4));
    arc = new KAM_NurbsCurve3d(2, 3, false);
    (void)arc->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));
    (void)arc->SetCV(0, KAM_Point3d(1, 0, -0.6));
    (void)arc->SetCV(1, KAM_Point3d(1.3, 0, 0));
    (void)arc->SetCV(2, KAM_Point3d(1, 0, 0.6));
    guide = new KAM_NurbsCurve3d(3, 10, false);
    (void)guide->Engine().Knots().SetUniformKnots(KAM_Interval(0, 7));
    for (int i = 0; i < 10; ++i) {
        const double a = 0.8 * i, r = 1.6 + 0.15 * std::sin(1.3 * i);
        (void)guide->SetCV(i, KAM_Point3d(r * std::cos(a), r * std::sin(a), -1.0 + 6.0 * i / 9.0));
    }
    surface.SetRail(KAM_Curve3d_ptr(rail));
    surface.AddProfile(KAM_Curve3d_ptr(arc), 0.0);
    surface.SetFixedDirection(KAM_Point3d(0, 0, 1));
    surface.SetUpVector(KAM_Point3d(1, 0, 0));
    surface.SetGuide(KAM_Curve3d_ptr(guide));
    surface.SetTrackingParameter(1.0);
    surface.SetFrameMode(int(state.range(0)));
    double values[3 * 3];
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            benchmark::DoNotOptimize(surface.Evaluate(0.1 + 3.8 * i / 15.0, 0.5, values, 1, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ProfileSurfaceContactEvaluate)
    ->Arg(KAM_ProfileSurface::kContactAboutFixedDirection)
    ->Arg(KAM_ProfileSurface::kTrackPointAboutFixedDirection);

// The frames towards a guide (4, 7) and from a reference surface's normal (3): a straight rail up z
// with a winding guide beside it, or above a curved patch; point and partials to order 2.
void BM_ProfileSurfaceGuideAndSurfaceFrames(benchmark::State& state) {
    const int mode = int(state.range(0));
    KAM_ProfileSurface surface;
    KAM_NurbsCurve3d_ptr rail, guide;
    rail = new KAM_NurbsCurve3d(1, 2, false);
    (void)rail->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    const bool onPatch = mode == KAM_ProfileSurface::kReferenceSurfaceFrame;
    (void)rail->SetCV(0, onPatch ? KAM_Point3d(0.2, 0.3, 0.8) : KAM_Point3d(0, 0, 0));
    (void)rail->SetCV(1, onPatch ? KAM_Point3d(1.8, 1.6, 1.0) : KAM_Point3d(0, 0, 4));
    guide = new KAM_NurbsCurve3d(3, 8, false);
    (void)guide->Engine().Knots().SetUniformKnots(KAM_Interval(0, 5));
    for (int i = 0; i < 8; ++i) {
        const double a = 0.9 * i, r = 1.0 + 0.2 * std::sin(1.3 * i);
        (void)guide->SetCV(i, KAM_Point3d(r * std::cos(a), r * std::sin(a), -0.2 + 4.4 * i / 7.0));
    }
    surface.SetRail(KAM_Curve3d_ptr(rail));
    surface.AddProfile(KAM_Curve3d_ptr(Cubic(5, 1.0)), 0.5);
    if (onPatch) {
        KAM_NurbsSurface_ptr patch;
        const KAM_KnotVector span(2, KAM_Interval(0, 1));
        patch = new KAM_NurbsSurface(span, span, false);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                (void)patch->SetCV(i, j, KAM_Point3d(i, j, 0.6 * ((i == 1) + (j == 1)) - 0.3 * (i * j)));
        KAM_ObjectArray<KAM_Surface_ptr> references;
        references.Append(KAM_Surface_ptr(patch));
        surface.SetReferenceSurfaces(references);
    } else {
        surface.SetFixedDirection(KAM_Point3d(0, 0, 1));
        surface.SetGuide(KAM_Curve3d_ptr(guide));
        surface.SetFrameMode(mode);
    }
    double values[3 * 6];
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            benchmark::DoNotOptimize(surface.Evaluate(0.05 + 0.9 * i / 15.0, 0.5, values, 2, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ProfileSurfaceGuideAndSurfaceFrames)
    ->Arg(KAM_ProfileSurface::kReferenceSurfaceFrame)
    ->Arg(KAM_ProfileSurface::kGuideFrame)
    ->Arg(KAM_ProfileSurface::kFixedGuideFrame);

}  // namespace
