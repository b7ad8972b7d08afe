// Curve closest points through the kernel's search and through SISL's (Debian's package) on the same
// random cubics of 4 to 13 spans and the same 2,000 points around them: s1957, SISL's one-answer
// search from its own start, and s1774, its Newton iteration from the nearest control point's
// Greville parameter. Each run reports how many answers lie farther than a brute-force reference
// (dense samples, every sampled minimum refined by golden sections) by more than 1e-7.
#include <benchmark/benchmark.h>

#include <sisl.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"

namespace {

constexpr int kCurves = 20;
constexpr int kQueriesPerCurve = 100;
constexpr int kQueries = kCurves * kQueriesPerCurve;
// Answers farther than the reference by more than this are wrong; the curves are about 10 long.
constexpr double kWrong = 1e-7;
// SISL's geometric tolerance, the kernel's own refinement tolerance on curves of this size.
constexpr double kSislTolerance = 1e-9;

struct Case {
    KAM_NurbsCurve3d_ptr curve;
    KAM_CurveSampleCache cache;
    SISLCurve* sisl = nullptr;
    std::vector<double> greville;
    std::vector<KAM_Point3d> cvs;
};

struct Query {
    int curve = 0;
    KAM_Point3d p;
    double reference = 0.0;  // the brute-force distance
};

// A point's distance to the curve at t.
double DistanceAt(const KAM_Curve3d& c, const KAM_Point3d& p, double t) {
    const KAM_Point3d q = c.PointAt(t, 0);
    return std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
}

// Dense samples per span; each sampled minimum is refined by golden sections between its neighbours.
double BruteForce(const KAM_Curve3d& c, const KAM_Point3d& p, int spans) {
    const int n = 400 * spans;
    const KAM_Interval domain = c.Domain();
    std::vector<double> t(size_t(n) + 1), d(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        t[size_t(i)] = domain.ParameterAt(double(i) / n);
        d[size_t(i)] = DistanceAt(c, p, t[size_t(i)]);
    }
    double best = std::min(d.front(), d.back());
    for (int i = 0; i <= n; ++i) {
        const bool low = (i == 0 || d[size_t(i)] <= d[size_t(i) - 1]) && (i == n || d[size_t(i)] <= d[size_t(i) + 1]);
        if (!low) continue;
        double a = t[size_t(std::max(i - 1, 0))], b = t[size_t(std::min(i + 1, n))];
        const double g = 0.5 * (std::sqrt(5.0) - 1.0);
        double x1 = b - g * (b - a), x2 = a + g * (b - a);
        double f1 = DistanceAt(c, p, x1), f2 = DistanceAt(c, p, x2);
        for (int k = 0; k < 80 && b - a > 1e-15; ++k) {
            if (f1 < f2) {
                b = x2, x2 = x1, f2 = f1, x1 = b - g * (b - a), f1 = DistanceAt(c, p, x1);
            } else {
                a = x1, x1 = x2, f1 = f2, x2 = a + g * (b - a), f2 = DistanceAt(c, p, x2);
            }
        }
        best = std::min({best, f1, f2});
    }
    return best;
}

struct Fixture {
    std::vector<Case> cases;
    std::vector<Query> queries;
    Fixture() : cases(kCurves) {
        std::mt19937 rng(57);
        std::uniform_real_distribution<double> u(-1, 1);
        for (int k = 0; k < kCurves; ++k) {
            Case& c = cases[size_t(k)];
            const int spans = 4 + k % 10, count = spans + 3;
            KAM_KnotVector knots;
            knots.SetDegree(3);
            knots.SetCount(count);
            (void)knots.Allocate();                               // fixture data the program builds itself
            (void)knots.SetUniformKnots(KAM_Interval(0, spans));  // fixture data the program builds itself
            c.curve = new KAM_NurbsCurve3d(knots, false);
            for (int i = 0; i < count; ++i) {
                c.cvs.emplace_back(i + 0.5 * u(rng), u(rng), u(rng));
                (void)c.curve->SetCV(i, c.cvs.back());  // fixture data the program builds itself
            }
            // SISL's knot vector has the end knots our lists leave out.
            const double* kv = c.curve->Engine().Knots().Knots();
            const int knotCount = c.curve->Engine().Knots().KnotCount();
            std::vector<double> sislKnots;
            sislKnots.push_back(kv[0]);
            sislKnots.insert(sislKnots.end(), kv, kv + knotCount);
            sislKnots.push_back(kv[knotCount - 1]);
            std::vector<double> coefficients;
            for (const KAM_Point3d& q : c.cvs) coefficients.insert(coefficients.end(), {q.x, q.y, q.z});
            c.sisl = newCurve(count, 4, sislKnots.data(), coefficients.data(), 1, 3, 1);
            for (int i = 0; i < count; ++i)
                c.greville.push_back((kv[std::max(i - 1, 0)] + kv[i] + kv[std::min(i + 1, knotCount - 1)]) / 3.0);
            (void)c.cache.Update(KAM_Curve3d_ptr(c.curve));  // samples taken before any timing
            for (int i = 0; i < kQueriesPerCurve; ++i) {
                Query q;
                q.curve = k;
                const double half = 0.5 * (count - 1);
                q.p = KAM_Point3d(half + 1.2 * half * u(rng), 1.5 * u(rng), 1.5 * u(rng));
                q.reference = BruteForce(*c.curve, q.p, spans);
                queries.push_back(q);
            }
        }
    }
    ~Fixture() {
        for (Case& c : cases) freeCurve(c.sisl);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

double KernelDistance(Fixture& f, const Query& q) {
    Case& c = f.cases[size_t(q.curve)];
    KAM_Point3d foot;
    double t = 0.0, d = HUGE_VAL;
    ClosestPointOnCurve(q.p, KAM_Curve3d_ptr(c.curve), foot, &t, &d, &c.cache);
    return d;
}

// The distance at SISL's parameter, or infinity when it reports a failure.
double SislDistance(const Case& c, const Query& q, double t, int stat) {
    return stat < 0 ? HUGE_VAL : DistanceAt(*c.curve, q.p, t);
}

double S1957Parameter(Fixture& f, const Query& q, int& stat) {
    Case& c = f.cases[size_t(q.curve)];
    double point[3] = {q.p.x, q.p.y, q.p.z}, t = 0.0, d = 0.0;
    s1957(c.sisl, point, 3, 0.0, kSislTolerance, &t, &d, &stat);
    return t;
}

double S1774Parameter(Fixture& f, const Query& q, int& stat) {
    Case& c = f.cases[size_t(q.curve)];
    size_t nearest = 0;
    double d2 = HUGE_VAL;
    for (size_t i = 0; i < c.cvs.size(); ++i) {
        const KAM_Point3d e = c.cvs[i] - q.p;
        const double e2 = e.x * e.x + e.y * e.y + e.z * e.z;
        if (e2 < d2) d2 = e2, nearest = i;
    }
    double point[3] = {q.p.x, q.p.y, q.p.z}, t = 0.0;
    const KAM_Interval domain = c.curve->Domain();
    s1774(c.sisl, point, 3, kSislTolerance, domain.Min(), domain.Max(), c.greville[nearest], &t, &stat);
    return t;
}

void Report(benchmark::State& state, int wrong) {
    state.counters["wrong"] = wrong;
    state.counters["queries"] = kQueries;
}

void BM_CurveClosestPointKernel(benchmark::State& state) {
    Fixture& f = Shared();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KernelDistance(f, f.queries[i]));
        if (++i == f.queries.size()) i = 0;
    }
    int wrong = 0;
    for (const Query& q : f.queries) wrong += !(KernelDistance(f, q) <= q.reference + kWrong);
    Report(state, wrong);
}
BENCHMARK(BM_CurveClosestPointKernel);

// SISL's search through `parameter` (s1957 or s1774 above), timed and then checked.
void SislRun(benchmark::State& state, double (*parameter)(Fixture&, const Query&, int&)) {
    Fixture& f = Shared();
    size_t i = 0;
    for (auto _ : state) {
        int stat = 0;
        benchmark::DoNotOptimize(parameter(f, f.queries[i], stat));
        if (++i == f.queries.size()) i = 0;
    }
    int wrong = 0;
    for (const Query& q : f.queries) {
        int stat = 0;
        const double t = parameter(f, q, stat);
        wrong += !(SislDistance(f.cases[size_t(q.curve)], q, t, stat) <= q.reference + kWrong);
    }
    Report(state, wrong);
}

void BM_CurveClosestPointSislS1957(benchmark::State& state) { SislRun(state, S1957Parameter); }
BENCHMARK(BM_CurveClosestPointSislS1957);

void BM_CurveClosestPointSislS1774(benchmark::State& state) { SislRun(state, S1774Parameter); }
BENCHMARK(BM_CurveClosestPointSislS1774);

}  // namespace
