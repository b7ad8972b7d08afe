// Bicubic points sorted by span pair through the kernel's surface span evaluator and through
// OpenCASCADE's surface adaptor (Debian's packages), which keeps the current span pair as a
// polynomial, on the same surface and parameters; each run also reports the largest distance
// between the two answers (printed with an SI prefix: 10f is 1e-14).
#include <benchmark/benchmark.h>

#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/support/bicubic_points.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/surface_span_evaluator.h"

namespace {

using surface_bench::kParameters;

// The same polynomial surface in OpenCASCADE's form: distinct knots with multiplicities, the end
// ones raised by the phantom knot our lists leave out.
Handle(Geom_BSplineSurface) ToOcct(const KAM_NurbsSurface& s) {
    const int cu = s.Count(0), cv = s.Count(1);
    TColgp_Array2OfPnt poles(1, cu, 1, cv);
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            KAM_Point3d p;
            (void)s.GetCV(i, j, p);  // indices within the net
            poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
        }
    TColStd_Array1OfReal* knots[2];
    TColStd_Array1OfInteger* mults[2];
    std::vector<double> values[2];
    std::vector<int> counts[2];
    for (int d = 0; d < 2; ++d) {
        const KAM_KnotVector& kv = s.Knots(d);
        for (int i = 0; i < kv.KnotCount(); ++i) {
            const double k = kv.Knots()[i];
            if (!values[d].empty() && values[d].back() == k) {
                ++counts[d].back();
            } else {
                values[d].push_back(k);
                counts[d].push_back(1);
            }
        }
        ++counts[d].front();
        ++counts[d].back();
        const int n = int(values[d].size());
        knots[d] = new TColStd_Array1OfReal(1, n);
        mults[d] = new TColStd_Array1OfInteger(1, n);
        for (int i = 0; i < n; ++i) {
            knots[d]->SetValue(i + 1, values[d][size_t(i)]);
            mults[d]->SetValue(i + 1, counts[d][size_t(i)]);
        }
    }
    Handle(Geom_BSplineSurface) surface =
        new Geom_BSplineSurface(poles, *knots[0], *knots[1], *mults[0], *mults[1], s.Degree(0), s.Degree(1));
    for (int d = 0; d < 2; ++d) {
        delete knots[d];
        delete mults[d];
    }
    return surface;
}

struct Fixture {
    KAM_NurbsSurface surface;
    std::vector<double> u, v;
    Handle(Geom_BSplineSurface) occt;
    Fixture() {
        surface_bench::TwelveByTwelveBicubic(surface);
        surface_bench::SpanSortedParameters(u, v);
        occt = ToOcct(surface);
    }
    // The largest distance between the surface's own points and OpenCASCADE's.
    double Deviation() const {
        const GeomAdaptor_Surface adaptor(occt);
        double worst = 0.0;
        for (int i = 0; i < kParameters; ++i) {
            double p[3];
            if (!surface.Evaluate(u[size_t(i)], v[size_t(i)], p, 0, 0, 0)) return HUGE_VAL;
            gp_Pnt q;
            adaptor.D0(u[size_t(i)], v[size_t(i)], q);
            worst = std::max(worst, std::hypot(p[0] - q.X(), p[1] - q.Y(), p[2] - q.Z()));
        }
        return worst;
    }
};

const Fixture& Shared() {
    static const Fixture fixture;
    return fixture;
}

void BM_BicubicPointSpanSortedKernel(benchmark::State& state) {
    const Fixture& f = Shared();
    KAM_SurfaceSpanEvaluator evaluator(&f.surface);
    double out[3];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (kParameters - 1);
        const bool ok = evaluator.Evaluate(f.u[k], f.v[k], out, 0, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
    state.counters["deviation"] = f.Deviation();
}
BENCHMARK(BM_BicubicPointSpanSortedKernel);

void BM_BicubicPointSpanSortedOcct(benchmark::State& state) {
    const Fixture& f = Shared();
    const GeomAdaptor_Surface adaptor(f.occt);
    gp_Pnt out;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (kParameters - 1);
        adaptor.D0(f.u[k], f.v[k], out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BicubicPointSpanSortedOcct);

}  // namespace
