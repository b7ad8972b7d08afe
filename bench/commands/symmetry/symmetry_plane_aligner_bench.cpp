// The symmetry plane geometry over a list of curves and 10 x 10 surfaces: symmetrised by averaging,
// and aligned to the plane at curvature continuity.
#include <benchmark/benchmark.h>

#include <cmath>

#include "commands/symmetry/symmetry_plane_aligner.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

constexpr int kCount = 10;

KAM_KnotVector Cubic() {
    KAM_KnotVector K;
    K.SetDegree(3);
    K.SetCount(kCount);
    (void)K.Allocate();
    double k[3 + kCount - 1];
    for (int i = 0; i < 3 + kCount - 1; ++i) k[i] = std::clamp(i - 2, 0, kCount - 3) + 0.1 * std::sin(i);
    for (int i = 1; i < 3 + kCount - 1; ++i) k[i] = std::max(k[i], k[i - 1]);
    (void)K.SetKnots(k, 3 + kCount - 1);
    return K;
}

// x runs from `start` across (or away from) the plane x = 0; element e differs a little from the others.
KAM_Point3d NetPoint(int i, int j, int e, double start) {
    return KAM_Point3d(start + 0.5 * i + 0.01 * std::sin(e + j), j + 0.05 * std::cos(e * i),
                       0.3 * std::sin(0.7 * i + 0.4 * j + e));
}

void FillInput(KAM_SymmetryPlaneAligner& aligner, int count, double start) {
    const KAM_KnotVector K = Cubic();
    for (int e = 0; e < count; ++e) {
        if (e % 2 == 0) {
            KAM_Array<KAM_Point3d> points;
            for (int i = 0; i < kCount; ++i) points.Append(NetPoint(i, 0, e, start));
            aligner.m_input.Append(KAM_Geometry3d_ptr::Adopt(new KAM_NurbsCurve3d(K, &points, nullptr)));
        } else {
            KAM_Matrix<KAM_Point3d> net(kCount, kCount);
            for (int i = 0; i < kCount; ++i)
                for (int j = 0; j < kCount; ++j) net(i, j) = NetPoint(i, j, e, start);
            aligner.m_input.Append(KAM_Geometry3d_ptr::Adopt(new KAM_NurbsSurface(K, K, &net, nullptr)));
        }
    }
}

// How many elements got new geometry: a run that passes them through measures nothing.
double Made(const KAM_SymmetryPlaneAligner& aligner) {
    int made = 0;
    for (int i = 0; i < aligner.m_input.GetCount(); ++i)
        made += aligner.m_result.output[i].Get() != aligner.m_input[i].Get() ? 1 : 0;
    return made;
}

void BM_Symmetrize(benchmark::State& state) {
    KAM_Plane plane;
    (void)plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(1, 0, 0));
    for (auto _ : state) {
        KAM_SymmetryPlaneAligner aligner;
        aligner.m_plane = plane;
        FillInput(aligner, int(state.range(0)), -2.3);
        benchmark::DoNotOptimize(aligner.MakeCurvesMeetSymmetryPlane());
        state.counters["made"] = Made(aligner);
    }
}
BENCHMARK(BM_Symmetrize)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_AlignToPlane(benchmark::State& state) {
    KAM_Plane plane;
    (void)plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(1, 0, 0));
    for (auto _ : state) {
        KAM_SymmetryPlaneAligner aligner;
        aligner.m_plane = plane;
        aligner.m_mode = 2;
        aligner.m_continuity = 2;
        aligner.m_distanceTolerance = 0.1;
        FillInput(aligner, int(state.range(0)), 0.0);
        benchmark::DoNotOptimize(aligner.MakeCurvesMeetSymmetryPlane());
        state.counters["made"] = Made(aligner);
    }
}
BENCHMARK(BM_AlignToPlane)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
