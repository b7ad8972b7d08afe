// The brep check on a 100-face brep: ten by ten faces over one bicubic surface, sharing their edges.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

constexpr int kCells = 10;  // faces per direction

ON_NurbsCurve* Line2d(double x0, double y0, double x1, double y1, double t0, double t1) {
    auto* c = new ON_NurbsCurve(2, false, 2, 2);
    c->SetKnot(0, t0), c->SetKnot(1, t1);
    c->CV(0)[0] = x0, c->CV(0)[1] = y0, c->CV(1)[0] = x1, c->CV(1)[1] = y1;
    return c;
}

std::unique_ptr<ON_Brep> Grid() {
    auto brep = std::make_unique<ON_Brep>();
    const int n = kCells + 3;
    auto* s = new ON_NurbsSurface(3, false, 4, 4, n, n);
    if (!s->MakeClampedUniformKnotVector(0, kCells / static_cast<double>(n - 3)) ||
        !s->MakeClampedUniformKnotVector(1, kCells / static_cast<double>(n - 3)))
        return nullptr;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) s->SetCV(i, j, ON_3dPoint(i, j, 0.3 * std::sin(i) * std::cos(0.7 * j)));
    const int si = brep->AddSurface(s);
    int iso_u[kCells + 1], iso_v[kCells + 1];  // curves along u at v = j, along v at u = i
    for (int k = 0; k <= kCells; ++k) {
        iso_u[k] = brep->AddEdgeCurve(s->IsoCurve(0, k));
        iso_v[k] = brep->AddEdgeCurve(s->IsoCurve(1, k));
    }
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) brep->NewVertex(s->PointAt(i, j), 0.0);
    const auto v = [](int i, int j) { return j * (kCells + 1) + i; };
    // Edges along u (index j * kCells + i), then along v.
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const ON_Interval d(i, i + 1);
            brep->NewEdge(brep->m_V[v(i, j)], brep->m_V[v(i + 1, j)], iso_u[j], &d, 0.0);
        }
    const int along_v = brep->m_E.Count();
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const ON_Interval d(j, j + 1);
            brep->NewEdge(brep->m_V[v(i, j)], brep->m_V[v(i, j + 1)], iso_v[i], &d, 0.0);
        }
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const int fi = brep->NewFace(si).m_face_index;
            const int li = brep->NewLoop(ON_BrepLoop::outer, brep->m_F[fi]).m_loop_index;
            const int e[4] = {j * kCells + i, along_v + (i + 1) * kCells + j, (j + 1) * kCells + i,
                              along_v + i * kCells + j};
            const double x[5] = {double(i), double(i + 1), double(i + 1), double(i), double(i)};
            const double y[5] = {double(j), double(j), double(j + 1), double(j + 1), double(j)};
            for (int k = 0; k < 4; ++k) {
                const int c2 = brep->AddTrimCurve(Line2d(x[k], y[k], x[k + 1], y[k + 1], 0.0, 1.0));
                ON_BrepTrim& t = brep->NewTrim(brep->m_E[e[k]], k >= 2, brep->m_L[li], c2);
                t.m_tolerance[0] = t.m_tolerance[1] = 0.0;
            }
        }
    return brep;
}

void BM_BrepIsValid100Faces(benchmark::State& state) {
    const std::unique_ptr<ON_Brep> brep = Grid();
    if (!brep || brep->m_F.Count() != kCells * kCells || !brep->IsValid()) {
        state.SkipWithError("the grid brep is not valid");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(brep->IsValid());
}
BENCHMARK(BM_BrepIsValid100Faces)->Unit(benchmark::kMicrosecond);

}  // namespace
