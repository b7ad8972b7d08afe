// Seeded random knot lists, knot vectors and curve engines for the tests that sweep many cases.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/array.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve_base.h"

namespace kam_test {

// Random non-decreasing knots for degree d and count c: clamped or not at each end, interior runs
// up to the degree (up to d + 1 when allowed), values on a coarse grid so that runs occur.
inline std::vector<double> RandomKnots(std::mt19937& rng, int d, int c, bool clamped, int maxInteriorRun) {
    const int n = d + c - 1;
    std::uniform_real_distribution<double> step(0.25, 1.5);
    std::uniform_int_distribution<int> run(1, maxInteriorRun);
    std::vector<double> k;
    double value = 0.0;
    if (clamped) {
        for (int i = 0; i < d; ++i) k.push_back(0.0);
    } else {
        for (int i = 0; i < d - 1; ++i) {
            k.push_back(value);
            value += step(rng);
        }
        k.push_back(value);
    }
    while (int(k.size()) < n) {
        value += step(rng);
        const int remaining = n - int(k.size());
        // The domain end knot k[c-1] must close a non-empty span; end runs stay at most d.
        int m = std::min(run(rng), remaining);
        for (int i = 0; i < m && int(k.size()) < n; ++i) k.push_back(value);
    }
    if (clamped) {
        for (int i = c; i < n; ++i) k[i] = k[c - 1];
    }
    return k;
}

// A valid random vector: degree d, count c, clamped or not, interior runs up to maxRun.
inline KAM_KnotVector RandomKnotVector(std::mt19937& rng, int d, int c, bool clamped, int maxRun) {
    for (;;) {
        std::vector<double> k = RandomKnots(rng, d, c, clamped, maxRun);
        KAM_KnotVector kv;
        kv.SetDegree(d);
        kv.SetCount(c);
        (void)kv.Allocate();  // a failed allocation fails SetKnots below
        if (kv.SetKnots(k.data(), int(k.size())) && kv.IsValid(false)) return kv;
    }
}

// A valid random engine in space: random knots as above, coordinates in [-2, 2], weights in [0.4, 2.5].
inline std::unique_ptr<KAM_NurbsCurveBase> RandomEngineCurve(std::mt19937& rng, int degree, int count, bool rational,
                                                             bool clamped, int maxRun) {
    for (;;) {
        std::vector<double> knots = RandomKnots(rng, degree, count, clamped, maxRun);
        auto curve = std::make_unique<KAM_NurbsCurveBase>(3, degree, count, rational);
        if (!curve->Knots().SetKnots(knots.data(), int(knots.size())) || !curve->Knots().IsValid(false)) continue;
        std::uniform_real_distribution<double> coordinate(-2, 2), weight(0.4, 2.5);
        for (int i = 0; i < count; ++i) {
            const double p[3] = {coordinate(rng), coordinate(rng), coordinate(rng)};
            EXPECT_TRUE(curve->SetCV(i, p));
            if (rational) {
                EXPECT_TRUE(curve->SetWeight(i, weight(rng)));
            }
        }
        return curve;
    }
}

// Knots of degree d over [0, spans] with interior break points jittered by up to `jitter`. seam >= 0:
// end multiplicity d - seam and the spacings wrapped around the domain; otherwise clamped ends, or
// simple knots running on past both domain ends (floating ends).
inline KAM_KnotVector JitteredKnots(int d, int spans, int seam, bool clamped, double jitter, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    std::vector<double> b(spans + 1);
    for (int i = 0; i <= spans; ++i) b[i] = i + (i > 0 && i < spans ? offset(rng) : 0.0);
    KAM_Array<double> values;
    KAM_Array<int> mults;
    if (seam < 0 && !clamped) {
        for (int i = -(d - 1); i <= spans + d - 1; ++i) {
            values.Append(i < 0 || i > spans ? double(i) : b[i]);
            mults.Append(1);
        }
        return KAM_KnotVector(d, values, mults);
    }
    const int mult = seam < 0 ? d : d - seam, outside = d - mult;
    for (int j = outside; j >= 1; --j) {
        values.Append(b[0] - (b[spans] - b[spans - j]));
        mults.Append(1);
    }
    for (int i = 0; i <= spans; ++i) {
        values.Append(b[i]);
        mults.Append(i == 0 || i == spans ? mult : 1);
    }
    for (int j = 1; j <= outside; ++j) {
        values.Append(b[spans] + (b[j] - b[0]));
        mults.Append(1);
    }
    return KAM_KnotVector(d, values, mults);
}

struct CurveQuery {
    double t;
    int side;
};

// Parameters that exercise the span choice: random ones, every knot from the degree - 1st on,
// exactly and moved within and beyond the tolerance, on both sides, and points outside the domain.
inline std::vector<CurveQuery> CurveQueries(std::mt19937& rng, const KAM_NurbsCurveBase& c, int randomCount) {
    const KAM_Interval d = c.Domain();
    const double tol = c.Tolerance();
    std::uniform_real_distribution<double> s(d.Min(), d.Max());
    std::uniform_int_distribution<int> side(0, 1);
    std::vector<CurveQuery> q;
    for (int i = 0; i < randomCount; ++i) {
        const double t = s(rng);
        const int sd = side(rng);
        q.push_back({t, sd});
    }
    const double* k = c.Knots().Knots();
    for (int i = c.Degree() - 1; i <= c.Count() - 1; ++i)
        for (int sd = 0; sd <= 1; ++sd)
            for (double shift : {0.0, 0.5 * tol, -0.5 * tol, 3.0 * tol, -3.0 * tol, 4.0 * tol, -4.0 * tol})
                q.push_back({k[i] + shift, sd});
    q.push_back({d.Min() - 2.0 * tol, 0});
    q.push_back({d.Max() + 2.0 * tol, 1});
    q.push_back({d.Min() - 1.0, 0});
    return q;
}

// Evaluates want and got (bool(double t, double* out, int n, int side)) at every query, derivatives
// 0 .. n of dim doubles each: both succeed or fail alike, and each order agrees within relTol of
// that order's largest value (at least 1).
template <class Want, class Got>
void ExpectSameEvaluations(const Want& want, const Got& got, int dim, int n, const std::vector<CurveQuery>& queries,
                           double relTol) {
    const size_t size = size_t(n + 1) * size_t(dim);
    std::vector<double> w(queries.size() * size), g(queries.size() * size);
    std::vector<char> okWant(queries.size()), okGot(queries.size());
    std::vector<double> scale(n + 1, 1.0);
    for (size_t i = 0; i < queries.size(); ++i) {
        okWant[i] = want(queries[i].t, &w[i * size], n, queries[i].side);
        okGot[i] = got(queries[i].t, &g[i * size], n, queries[i].side);
        if (okWant[i])
            for (int j = 0; j <= n; ++j)
                for (int x = 0; x < dim; ++x) scale[j] = std::max(scale[j], std::fabs(w[i * size + j * dim + x]));
    }
    // The query is named in a failure's message: a trace built for every query was most of the
    // cost under the sanitizers.
    for (size_t i = 0; i < queries.size(); ++i) {
        ASSERT_EQ(okGot[i], okWant[i]) << "t " << queries[i].t << " side " << queries[i].side;
        if (!okWant[i]) continue;
        for (int j = 0; j <= n; ++j)
            for (int x = 0; x < dim; ++x)
                ASSERT_NEAR(g[i * size + j * dim + x], w[i * size + j * dim + x], relTol * scale[j])
                    << "derivative " << j << " t " << queries[i].t << " side " << queries[i].side;
    }
}

}  // namespace kam_test
