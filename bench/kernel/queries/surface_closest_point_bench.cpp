// Benchmarks of ClosestPointOnSurface on a waved bicubic, with and without the sample cache, and of
// ClosestPointOnFace on that bicubic trimmed to a square with a round hole.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_closest_point.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"

namespace {

// A bicubic surface with 12 x 12 control points over [0, 9]^2, gently waved.
KAM_NurbsSurface_ptr Bicubic12() {
    std::vector<double> k = {0, 0, 0};
    for (int i = 1; i < 9; ++i) k.push_back(i);
    k.insert(k.end(), {9, 9, 9});
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(3, 3, 12, 12, false);
    (void)s->Knots(0).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    (void)s->Knots(1).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            s->SetCV(i, j, KAM_Point3d(i * 9.0 / 11, j * 9.0 / 11, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j)));
    return s;
}

std::vector<KAM_Point3d> QueryPoints() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> xy(-0.5, 9.5), z(-1.5, 1.5);
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < 256; ++i) p.push_back({xy(rng), xy(rng), z(rng)});
    return p;
}

void BM_ClosestPointOnSurfaceCached(benchmark::State& state) {
    const KAM_NurbsSurface_ptr s = Bicubic12();
    const KAM_Surface_ptr surface(s.Get());
    const std::vector<KAM_Point3d> points = QueryPoints();
    KAM_SurfaceSampleCache cache;
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double d;
        ClosestPointOnSurface(points[i++ % points.size()], surface, q, nullptr, &d, nullptr, &cache);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ClosestPointOnSurfaceCached);

void BM_ClosestPointOnSurfaceUncached(benchmark::State& state) {
    const KAM_NurbsSurface_ptr s = Bicubic12();
    const KAM_Surface_ptr surface(s.Get());
    const std::vector<KAM_Point3d> points = QueryPoints();
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double d;
        ClosestPointOnSurface(points[i++ % points.size()], surface, q, nullptr, &d, nullptr);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ClosestPointOnSurfaceUncached);

// The cache build alone: sampling the grid and measuring its cells, as every uncached query does.
void BM_SurfaceSampleCacheBuild(benchmark::State& state) {
    const KAM_NurbsSurface_ptr s = Bicubic12();
    const KAM_Surface_ptr surface(s.Get());
    KAM_SurfaceSampleCache cache;
    for (auto _ : state) {
        cache.Clear();
        const bool ok = cache.Update(surface);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["samples"] = double(cache.Grid().Rows()) * double(cache.Grid().Columns());
}
BENCHMARK(BM_SurfaceSampleCacheBuild);

// The straight side from a to b as a trim.
KAM_FaceTrim_ptr Side(const KAM_Point2d& a, const KAM_Point2d& b) {
    KAM_ObjectArray<KAM_Point2d> points;
    points.Append(a);
    points.Append(b);
    return KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(points))));
}

// The quarter of the circle of radius r about c from angle a, as an exact rational quadratic.
KAM_FaceTrim_ptr Quarter(const KAM_Point2d& c, double r, double a) {
    KAM_KnotVector knots;
    knots.SetDegree(2);
    knots.SetCount(3);
    (void)knots.Allocate();  // four knots, fixture data
    const double values[] = {0, 0, 1, 1};
    (void)knots.SetKnots(values, 4);  // fixture data the program builds itself
    const double h = std::sqrt(0.5), m = r * std::sqrt(2.0);
    KAM_Array<KAM_Point2d> cvs;
    cvs.Append({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    cvs.Append({c.x + m * std::cos(a + 0.25 * KAM_PI), c.y + m * std::sin(a + 0.25 * KAM_PI)});
    cvs.Append({c.x + r * std::cos(a + 0.5 * KAM_PI), c.y + r * std::sin(a + 0.5 * KAM_PI)});
    KAM_Array<double> w;
    w.Append(1.0);
    w.Append(h);
    w.Append(1.0);
    return KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(knots, &cvs, &w))));
}

// The 12 x 12 bicubic trimmed to [0.5, 8.5]^2 with a round hole of radius 1.5 about (4.5, 4.5).
KAM_Face HoledFace() {
    KAM_Face face(KAM_Surface_ptr(Bicubic12().Get()), 1e-6);
    KAM_ObjectArray<KAM_FaceTrim_ptr> outer, hole;
    const KAM_Point2d corners[4] = {{0.5, 0.5}, {8.5, 0.5}, {8.5, 8.5}, {0.5, 8.5}};
    for (int k = 0; k < 4; ++k) outer.Append(Side(corners[k], corners[(k + 1) % 4]));
    for (int k = 0; k < 4; ++k) hole.Append(Quarter({4.5, 4.5}, 1.5, 0.5 * KAM_PI * k));
    (void)face.SetOuterLoop(outer);  // a valid square, checked by the face tests
    (void)face.AddInnerLoop(hole);   // a valid circle inside it
    return face;
}

// Points over the face, the hole and beyond the outer loop.
std::vector<KAM_Point3d> FacePoints() {
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> xy(-0.5, 9.5), z(-1.5, 1.5);
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < 256; ++i) {
        const double x = xy(rng);
        const double y = xy(rng);
        const double h = z(rng);
        p.push_back({x, y, h});
    }
    return p;
}

void BM_ClosestPointOnFaceCached(benchmark::State& state) {
    const KAM_Face face = HoledFace();
    const std::vector<KAM_Point3d> points = FacePoints();
    KAM_FaceSampleCache cache;
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double d;
        ClosestPointOnFace(points[i++ % points.size()], face, q, nullptr, &d, &cache);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ClosestPointOnFaceCached);

void BM_ClosestPointOnFaceUncached(benchmark::State& state) {
    const KAM_Face face = HoledFace();
    const std::vector<KAM_Point3d> points = FacePoints();
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double d;
        ClosestPointOnFace(points[i++ % points.size()], face, q, nullptr, &d);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ClosestPointOnFaceUncached);

}  // namespace
