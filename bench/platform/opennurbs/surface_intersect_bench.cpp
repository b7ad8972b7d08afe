// Surface–surface intersection of two 4 x 4-span bicubic sheets whose waves cross in several curves,
// a pick line against a 10 x 10-span bicubic, 900 lines onto one with and without kept seeds, and a
// 20k-triangle mesh cut by one quad.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/opennurbs/on_intersect_meshes.h"
#include "platform/opennurbs/on_intersection_cache.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_ssx_event.h"

namespace {

// A bicubic over the unit square with spans x spans spans, CV heights from a smooth wave; wall
// turns it upright (its height becomes y).
ON_NurbsSurface Sheet(int spans, double phase, bool wall) {
    const int n = spans + 3;
    ON_NurbsSurface s(3, false, 4, 4, n, n);
    (void)s.MakeClampedUniformKnotVector(0, 1.0);  // fixture data the benchmark builds itself
    (void)s.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = static_cast<double>(i) / (n - 1), y = static_cast<double>(j) / (n - 1);
            const double z = 0.25 * std::sin(9.0 * x + phase) * std::cos(7.0 * y - phase);
            (void)s.SetCV(i, j, wall ? ON_3dPoint(x, 0.5 + z, y - 0.5) : ON_3dPoint(x, y, z));
        }
    return s;
}

void BM_SurfaceSurface4x4Spans(benchmark::State& state) {
    const ON_NurbsSurface a = Sheet(4, 0.3, false), b = Sheet(4, 1.9, false);
    int curves = 0;
    for (auto _ : state) {
        ON_SimpleArray<ON_SSX_EVENT> x;
        curves = a.IntersectSurface(&b, x, 1e-3);
        benchmark::DoNotOptimize(curves);
    }
    state.counters["curves"] = curves;
}
BENCHMARK(BM_SurfaceSurface4x4Spans)->Unit(benchmark::kMillisecond);

void BM_PickLine10x10Spans(benchmark::State& state) {
    const ON_NurbsSurface s = Sheet(10, 0.7, false);
    const ON_Line line(ON_3dPoint(0.4, 0.45, -2), ON_3dPoint(0.42, 0.47, 2));
    for (auto _ : state) {
        ON_SimpleArray<ON_X_EVENT> x;
        benchmark::DoNotOptimize(line.IntersectSurface(&s, x));
    }
}
BENCHMARK(BM_PickLine10x10Spans)->Unit(benchmark::kMicrosecond);

// 900 projection lines onto one 10 x 10-span bicubic, as a deviation measure casts them: each line
// triangulating the spans it meets afresh (0), or under a cache scope that keeps them (1).
void BM_ManyLinesOntoOneSurface(benchmark::State& state) {
    const ON_NurbsSurface s = Sheet(10, 0.7, false);
    const bool kept = state.range(0) != 0;
    int hits = 0;
    for (auto _ : state) {
        std::unique_ptr<ON_IntersectionCacheScope> scope;
        if (kept) scope = std::make_unique<ON_IntersectionCacheScope>();
        hits = 0;
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j) {
                const double x = 0.02 + 0.96 * i / 29, y = 0.02 + 0.96 * j / 29;
                const ON_Line line(ON_3dPoint(x, y, -2), ON_3dPoint(x + 0.01, y + 0.02, 2));
                ON_SimpleArray<ON_X_EVENT> x_events;
                hits += line.IntersectSurface(&s, x_events);
            }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_ManyLinesOntoOneSurface)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MeshCutByQuad(benchmark::State& state) {
    const int n = 100;
    ON_Mesh m;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double x = 4.0 * i / n - 2.0, y = 4.0 * j / n - 2.0;
            (void)m.SetVertex(m.VertexCount(), ON_3dPoint(x, y, 0.6 * std::sin(1.3 * x) * std::cos(0.9 * y)));
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j;
            (void)m.SetTriangle(m.FaceCount(), a, a + n + 1, a + n + 2);
            (void)m.SetTriangle(m.FaceCount(), a, a + n + 2, a + 1);
        }
    ON_Mesh q;
    (void)q.SetVertex(0, ON_3dPoint(-10, -10, 0.1));
    (void)q.SetVertex(1, ON_3dPoint(10, -10, 0.1));
    (void)q.SetVertex(2, ON_3dPoint(10, 10, 0.1));
    (void)q.SetVertex(3, ON_3dPoint(-10, 10, 0.1));
    (void)q.SetQuad(0, 0, 1, 2, 3);
    for (auto _ : state) {
        ON_ClassArray<ON_Polyline> x, overlap;
        benchmark::DoNotOptimize(ON_MeshMeshIntersect(&m, &q, x, overlap, 1e-9, 1e-9));
    }
}
BENCHMARK(BM_MeshCutByQuad)->Unit(benchmark::kMillisecond);

}  // namespace
