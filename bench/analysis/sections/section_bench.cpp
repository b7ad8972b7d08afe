// Benchmarks of the plane sections of faces: one face against series of parallel planes (the cost per
// plane should not grow with the series), and a section pass of 100 planes through 50 bicubic faces on
// the thread pool, one face per item, on 1 to 8 workers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "analysis/sections/surface_plane_intersection.h"
#include "core/thread_pool.h"
#include "kernel/base/polyline3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// A bicubic patch of 6 x 6 control points (3 spans each way) over a 10 x 10 square at (x0, y0), with
// seeded heights up to 1.5.
KAM_Face_ptr BicubicFace(double x0, double y0, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> h(-1.5, 1.5);
    auto* s = new KAM_NurbsSurface(3, 3, 6, 6, false);
    const double knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
    (void)s->Knots(0).SetKnots(knots, 8);  // fixture data the benchmark builds itself
    (void)s->Knots(1).SetKnots(knots, 8);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) (void)s->SetCV(i, j, KAM_Point3d(x0 + 2.0 * i, y0 + 2.0 * j, h(rng)));
    return KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr::Adopt(s), 1e-6));
}

// n parallel planes spread evenly across [x0, x1], leaning a little out of the vertical.
std::vector<KAM_Plane> Planes(int n, double x0, double x1) {
    std::vector<KAM_Plane> planes(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        (void)planes[static_cast<std::size_t>(k)].CreateFromNormal(KAM_Point3d(x0 + (x1 - x0) * (k + 0.5) / n, 0, 0),
                                                                   KAM_Point3d(1, 0.1, 0.2));
    return planes;
}

// One face bound once and sectioned with each plane, contours turned to 3D polylines, as the section
// pass does. Reported per plane: a linear kernel keeps the time per plane flat across the series.
void BM_SectionPlaneSeries(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const KAM_Face_ptr face = BicubicFace(0, 0, 7);
    const std::vector<KAM_Plane> planes = Planes(n, 0.01, 9.99);
    long contours = 0;
    for (auto _ : state) {
        KAM_SurfacePlaneIntersection context(0.75);
        context.SetFace(face);
        for (const KAM_Plane& p : planes) {
            context.plane = p;
            KAM_ObjectArray<KAM_CurveOnSurface_ptr> out;
            context.Intersect(out);
            for (const KAM_CurveOnSurface_ptr& c : out) {
                KAM_Polyline3d polyline;
                benchmark::DoNotOptimize(c->ToPolyline3d(polyline));
            }
            contours += out.GetCount();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["contours/plane"] = double(contours) / double(state.iterations()) / n;
    state.SetComplexityN(n);
}
BENCHMARK(BM_SectionPlaneSeries)
    ->RangeMultiplier(4)
    ->Range(4, 1024)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// One face and all planes: the item of the section pass.
class FaceSectionItem : public KAM::Concurrency::ThreadPool::WorkItem {
public:
    FaceSectionItem(const KAM_Face_ptr& face, const std::vector<KAM_Plane>& planes) : m_face(face), m_planes(planes) {}
    void Run() override {
        KAM_SurfacePlaneIntersection context(0.75);
        context.SetFace(m_face);
        for (const KAM_Plane& p : m_planes) {
            context.plane = p;
            KAM_ObjectArray<KAM_CurveOnSurface_ptr> out;
            context.Intersect(out);
            for (const KAM_CurveOnSurface_ptr& c : out) {
                KAM_Polyline3d polyline;
                if (c->ToPolyline3d(polyline)) points += polyline.PointCount();
            }
        }
    }
    long points = 0;

private:
    KAM_Face_ptr m_face;
    const std::vector<KAM_Plane>& m_planes;
};

// 100 planes through a 5 x 10 block of bicubic faces (50 x 100 model units), faces prepared beforehand.
void BM_SectionPassOnPool(benchmark::State& state) {
    std::vector<KAM_Face_ptr> faces;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 10; ++j) faces.push_back(BicubicFace(10.0 * i, 10.0 * j, unsigned(100 + 10 * i + j)));
    const std::vector<KAM_Plane> planes = Planes(100, 0.01, 49.99);
    KAM::Concurrency::ThreadPool pool;
    pool.threadCount = static_cast<int>(state.range(0));
    for (auto _ : state) {
        KAM::Concurrency::ThreadPool::WorkList items;
        for (const KAM_Face_ptr& f : faces) items.Append(new FaceSectionItem(f, planes));
        pool.Run(items);
        for (KAM::Concurrency::ThreadPool::WorkItem* item : items) delete item;
    }
    state.counters["hardware threads"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_SectionPassOnPool)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
