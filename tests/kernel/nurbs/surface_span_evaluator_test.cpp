// Tests of KAM_SurfaceSpanEvaluator against the surface's general evaluation, and of edits reaching it.
#include "kernel/nurbs/surface_span_evaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/random_nurbs.h"

namespace {

struct Query {
    double u, v;
    int sideU, sideV;
};

KAM_NurbsSurface RandomSurface(std::mt19937& rng, int du, int dv, bool rational, bool clamped, int maxRun) {
    std::uniform_int_distribution<int> extra(1, 6);
    const int cu = du + extra(rng);
    const int cv = dv + extra(rng);
    const KAM_KnotVector ku = kam_test::RandomKnotVector(rng, du, cu, clamped, std::min(maxRun, du));
    const KAM_KnotVector kv = kam_test::RandomKnotVector(rng, dv, cv, clamped, std::min(maxRun, dv));
    KAM_NurbsSurface s(ku, kv, rational);
    std::uniform_real_distribution<double> coordinate(-2, 2), weight(0.4, 2.5);
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            const double x = coordinate(rng);
            const double y = coordinate(rng);
            const double z = coordinate(rng);
            EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d(x, y, z)));
            if (rational) {
                EXPECT_TRUE(s.SetWeight(i, j, weight(rng)));
            }
        }
    EXPECT_TRUE(s.IsValid());
    return s;
}

// Values along one direction that test the span choice: every knot, moved by less and by more
// than the tolerance, and the domain ends moved outwards.
std::vector<double> Awkward(const KAM_NurbsSurface& s, int d) {
    const double* k = s.Knots(d).Knots();
    const double tol = s.Tolerance(d);
    std::vector<double> t;
    for (int i = s.Degree(d) - 1; i <= s.Count(d) - 1; ++i)
        for (double shift : {0.0, 0.5 * tol, -0.5 * tol, 4.0 * tol, -4.0 * tol}) t.push_back(k[i] + shift);
    const KAM_Interval domain = s.Domain(d);
    t.push_back(domain.Min() - 2.0 * tol);
    t.push_back(domain.Max() + 2.0 * tol);
    return t;
}

std::vector<Query> Queries(std::mt19937& rng, const KAM_NurbsSurface& s, int randomCount) {
    std::uniform_real_distribution<double> u(s.Domain(0).Min(), s.Domain(0).Max()), v(s.Domain(1).Min(), s.Domain(1).Max());
    std::uniform_int_distribution<int> side(0, 1);
    std::vector<Query> q;
    for (int i = 0; i < randomCount; ++i) {
        const double a = u(rng);
        const double b = v(rng);
        const int sa = side(rng);
        const int sb = side(rng);
        q.push_back({a, b, sa, sb});
    }
    // Awkward values in one direction against random ones in the other, and against each other.
    const std::vector<double> au = Awkward(s, 0), av = Awkward(s, 1);
    for (double a : au) {
        const double b = v(rng);
        q.push_back({a, b, 0, 0});
        q.push_back({a, b, 1, 0});
    }
    for (double b : av) {
        const double a = u(rng);
        q.push_back({a, b, 0, 1});
        q.push_back({a, b, 0, 0});
    }
    for (size_t i = 0; i < au.size(); i += 3)
        for (size_t j = 0; j < av.size(); j += 3) q.push_back({au[i], av[j], int(i % 2), int(j % 2)});
    return q;
}

// Each partial's error is measured against the largest value of that partial over the queries.
void ExpectSameAsSurface(const KAM_NurbsSurface& surface, const std::vector<Query>& queries, int n) {
    KAM_SurfaceSpanEvaluator fast(&surface);
    const int partials = (n + 1) * (n + 2) / 2, size = 3 * partials;
    std::vector<double> want(queries.size() * size), got(queries.size() * size), scale(partials, 1.0);
    std::vector<char> okWant(queries.size()), okGot(queries.size());
    for (size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        okWant[i] = surface.Evaluate(q.u, q.v, &want[i * size], n, q.sideU, q.sideV);
        okGot[i] = fast.Evaluate(q.u, q.v, &got[i * size], n, q.sideU, q.sideV);
        if (okWant[i])
            for (int p = 0; p < partials; ++p)
                for (int x = 0; x < 3; ++x) scale[p] = std::max(scale[p], std::fabs(want[i * size + 3 * p + x]));
    }
    for (size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        SCOPED_TRACE(testing::Message() << "u " << q.u << " v " << q.v << " sides " << q.sideU << q.sideV);
        ASSERT_EQ(okGot[i], okWant[i]);
        if (!okWant[i]) continue;
        for (int p = 0; p < partials; ++p)
            for (int x = 0; x < 3; ++x)
                ASSERT_NEAR(got[i * size + 3 * p + x], want[i * size + 3 * p + x], 1e-11 * scale[p]) << "partial " << p;
    }
}

TEST(SurfaceSpanEvaluator, MatchesTheSurfaceOnRandomSurfaces) {
    struct Case { const char* name; int du, dv; bool rational, clamped; int maxRun; };
    const Case cases[] = {{"bicubic", 3, 3, false, true, 1},        {"bicubic rational", 3, 3, true, true, 1},
                          {"bicubic with kinks", 3, 3, false, true, 3}, {"rational with kinks", 3, 3, true, true, 3},
                          {"unclamped", 3, 3, false, false, 2},     {"bilinear", 1, 1, false, true, 1},
                          {"mixed degrees", 2, 4, true, true, 2},   {"quintic", 5, 5, false, true, 2},
                          {"high degree", 7, 2, true, true, 2}};
    std::mt19937 rng(29);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 3; ++round) {
            const KAM_NurbsSurface surface = RandomSurface(rng, c.du, c.dv, c.rational, c.clamped, c.maxRun);
            std::vector<Query> q = Queries(rng, surface, 300);
            ExpectSameAsSurface(surface, q, 3);
            // Row by row, as a grid is visited: the kept patch serves runs of parameters.
            std::sort(q.begin(), q.end(), [](const Query& a, const Query& b) { return a.u < b.u || (a.u == b.u && a.v < b.v); });
            ExpectSameAsSurface(surface, q, 0);
            ExpectSameAsSurface(surface, q, 1);
        }
    }
}

// Each edit reaches an evaluator that kept the patch before it.
TEST(SurfaceSpanEvaluator, EditsReachTheKeptPatch) {
    struct Case { const char* name; bool (*edit)(KAM_NurbsSurface&); };
    const Case cases[] = {
        {"control point", [](KAM_NurbsSurface& s) { return s.SetCV(3, 3, KAM_Point3d(4, -1, 2)); }},
        {"weight", [](KAM_NurbsSurface& s) { return s.SetWeight(3, 3, 2.5); }},
        {"knot", [](KAM_NurbsSurface& s) { return s.Knots(0).SetKnot(4, s.Knots(0).Knot(4) + 0.05); }},
        {"transpose", [](KAM_NurbsSurface& s) { return s.Transpose(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(5);
        // Knot 4 interior in u: at least 3 interior knots.
        KAM_NurbsSurface surface = RandomSurface(rng, 3, 3, true, true, 1);
        while (surface.Count(0) < 7 || surface.Count(1) < 5) surface = RandomSurface(rng, 3, 3, true, true, 1);
        KAM_SurfaceSpanEvaluator fast(&surface);
        const double u = 0.5 * (surface.Domain(0).Min() + surface.Domain(0).Max());
        const double v = 0.5 * (surface.Domain(1).Min() + surface.Domain(1).Max());
        double before[9], after[9], want[9];
        ASSERT_TRUE(fast.Evaluate(u, v, before, 1, 0, 0));  // keeps the patch around (u, v)
        ASSERT_TRUE(c.edit(surface));
        // A transposed surface swaps its domains.
        const double u2 = 0.5 * (surface.Domain(0).Min() + surface.Domain(0).Max());
        const double v2 = 0.5 * (surface.Domain(1).Min() + surface.Domain(1).Max());
        ASSERT_TRUE(fast.Evaluate(u2, v2, after, 1, 0, 0));
        ASSERT_TRUE(surface.Evaluate(u2, v2, want, 1, 0, 0));
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(after[i], want[i], 1e-11 * (1.0 + std::fabs(want[i])));
    }
}

TEST(SurfaceSpanEvaluator, UnboundOrInvalidAnswersFalse) {
    KAM_SurfaceSpanEvaluator none;
    double out[3];
    EXPECT_FALSE(none.Evaluate(0.5, 0.5, out, 0, 0, 0));
    const KAM_NurbsSurface empty(3, 3, 5, 5, false);  // knots and points unset
    KAM_SurfaceSpanEvaluator unset(&empty);
    EXPECT_FALSE(unset.Evaluate(0.5, 0.5, out, 0, 0, 0));
}

}  // namespace
