// Benchmarks of the face cutting: a face with five circular holes cut by a curve through all of them
// or past all of them.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_cutting.h"

namespace {

KAM_Surface_ptr Plane(double u1, double v1) {
    auto* s = new KAM_NurbsSurface(1, 1, 2, 2, false);
    const double ku[] = {0, u1}, kv[] = {0, v1};
    (void)s->Knots(0).SetKnots(ku, 2);  // fixture data the program builds itself
    (void)s->Knots(1).SetKnots(kv, 2);  // fixture data the program builds itself
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)s->SetCV(i, j, KAM_Point3d(i * u1, j * v1, 0));  // in range
    return KAM_Surface_ptr::Adopt(s);
}

KAM_NurbsCurve2d_ptr Curve(int degree, const std::vector<KAM_Point2d>& points, const std::vector<double>& knots,
                           const std::vector<double>& weights) {
    KAM_KnotVector kv;
    kv.SetDegree(degree);
    kv.SetCount(int(points.size()));
    (void)kv.Allocate();                                 // fixture data the program builds itself
    (void)kv.SetKnots(knots.data(), int(knots.size()));  // fixture data the program builds itself
    KAM_Array<KAM_Point2d> cvs;
    for (const KAM_Point2d& p : points) cvs.Append(p);
    KAM_Array<double> w;
    for (double x : weights) w.Append(x);
    return KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(kv, &cvs, weights.empty() ? nullptr : &w));
}

KAM_Curve2d_ptr Segment(const KAM_Point2d& a, const KAM_Point2d& b) {
    KAM_ObjectArray<KAM_Point2d> points(2);
    points.Append(a);
    points.Append(b);
    return KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(points));
}

// The clockwise circle of radius r about c as one closed rational trim.
KAM_ObjectArray<KAM_FaceTrim_ptr> ClockwiseCircle(const KAM_Point2d& c, double r) {
    const double w = std::sqrt(0.5);
    const double xs[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[] = {0, -1, -1, -1, 0, 1, 1, 1, 0};
    std::vector<KAM_Point2d> points;
    std::vector<double> weights;
    for (int i = 0; i < 9; ++i) {
        points.push_back({c.x + r * xs[i], c.y + r * ys[i]});
        weights.push_back(i % 2 ? w : 1.0);
    }
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims(1);
    trims.Append(KAM_FaceTrim_ptr::Adopt(
        new KAM_FaceTrim(KAM_Curve2d_ptr(Curve(2, points, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, weights)))));
    return trims;
}

// The face over [0, 12] x [0, 4] with five holes of radius 0.5 along v = 2.
KAM_Face FiveHoleFace() {
    KAM_Face face(Plane(12, 4), 1e-6);
    KAM_ObjectArray<KAM_FaceTrim_ptr> outer(4);
    const KAM_Point2d corners[] = {{0, 0}, {12, 0}, {12, 4}, {0, 4}};
    for (int i = 0; i < 4; ++i)
        outer.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Segment(corners[i], corners[(i + 1) % 4]))));
    (void)face.SetOuterLoop(outer);  // checked by IsValid below
    for (int i = 0; i < 5; ++i) face.AddInnerLoop(ClockwiseCircle({2.0 + 2.0 * i, 2.0}, 0.5));
    return face;
}

// range(0) = 1: a cubic across the face through every hole; 0: the same curve lowered below them.
void BM_TrimFaceAlongCurveFiveHoles(benchmark::State& state) {
    const KAM_Face face = FiveHoleFace();
    const double dv = state.range(0) ? 0.0 : -1.2;
    const KAM_NurbsCurve2d_ptr cut = Curve(
        3, {{-1, 2.1 + dv}, {3, 1.8 + dv}, {6, 2.2 + dv}, {9, 1.8 + dv}, {13, 2.1 + dv}}, {0, 0, 0, 1, 2, 2, 2}, {});
    KAM_ObjectArray<KAM_Face_ptr> out;
    if (!face.IsValid() || !TrimFaceAlongCurve(face, *cut, {6, 3.5}, out) || out.GetCount() != 1)
        state.SkipWithError("the fixture does not cut");
    for (auto _ : state) {
        const bool ok = TrimFaceAlongCurve(face, *cut, {6, 3.5}, out);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_TrimFaceAlongCurveFiveHoles)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One point test on the five-hole face: the loop polygons come from the loops' caches.
void BM_FaceIsPointInsideFiveHoles(benchmark::State& state) {
    const KAM_Face face = FiveHoleFace();
    double x = 0.1;
    for (auto _ : state) {
        x = x > 11.8 ? 0.1 : x + 0.37;
        benchmark::DoNotOptimize(face.IsPointInside({x, 1.7}, 0));
    }
}
BENCHMARK(BM_FaceIsPointInsideFiveHoles)->Unit(benchmark::kMicrosecond);

}  // namespace
