// Tests of KAM_SurfaceSpanEvaluator against the surface's general evaluation, and of edits reaching it.
#include "kernel/nurbs/surface_span_evaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "core/array.h"
#include "kernel/base/bspline_rules.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/random_nurbs.h"

namespace {

struct Query {
    double u, v;
    int sideU, sideV;
};

// Random points in [-2, 2] and, when rational, weights in [0.4, 2.5] on the surface's knots.
KAM_NurbsSurface RandomNet(std::mt19937& rng, const KAM_KnotVector& u, const KAM_KnotVector& v, bool rational) {
    KAM_NurbsSurface s(u, v, rational);
    std::uniform_real_distribution<double> coordinate(-2, 2), weight(0.4, 2.5);
    for (int i = 0; i < s.Count(0); ++i)
        for (int j = 0; j < s.Count(1); ++j) {
            const double x = coordinate(rng);
            const double y = coordinate(rng);
            const double z = coordinate(rng);
            EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d(x, y, z)));
            if (rational) {
                EXPECT_TRUE(s.SetWeight(i, j, weight(rng)));
            }
        }
    return s;
}

KAM_NurbsSurface RandomSurface(std::mt19937& rng, int du, int dv, int cu, int cv, bool rational, bool clamped,
                               int maxRun) {
    const KAM_KnotVector u = kam_test::RandomKnotVector(rng, du, cu, clamped, maxRun);
    const KAM_KnotVector v = kam_test::RandomKnotVector(rng, dv, cv, clamped, maxRun);
    return RandomNet(rng, u, v, rational);
}

// Knot values of a direction, each exactly and moved by less and more than the tolerance.
std::vector<double> KnotProbes(const KAM_NurbsSurface& s, int d) {
    const double* k = s.Knots(d).Knots();
    const double tol = s.Tolerance(d);
    std::vector<double> p;
    for (int i = s.Degree(d) - 1; i <= s.Count(d) - 1; ++i)
        for (double shift : {0.0, 0.5 * tol, -0.5 * tol, 4.0 * tol, -4.0 * tol}) p.push_back(k[i] + shift);
    p.push_back(k[s.Degree(d) - 1] - 2.0 * tol);  // just outside
    p.push_back(k[s.Count(d) - 1] + 2.0 * tol);
    return p;
}

// Random (u, v) anywhere, random u on the knot probes of v and the reverse, then the same points
// walked in order (u outer, v inner) as grids visit them.
std::vector<Query> Queries(std::mt19937& rng, const KAM_NurbsSurface& s, int randomCount) {
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    std::uniform_real_distribution<double> ru(du.Min(), du.Max()), rv(dv.Min(), dv.Max());
    std::uniform_int_distribution<int> side(0, 1);
    std::vector<Query> q;
    for (int i = 0; i < randomCount; ++i) {
        const double u = ru(rng);
        const double v = rv(rng);
        const int su = side(rng);
        const int sv = side(rng);
        q.push_back({u, v, su, sv});
    }
    const std::vector<double> pu = KnotProbes(s, 0), pv = KnotProbes(s, 1);
    for (double u : pu)
        for (int su = 0; su <= 1; ++su) {
            const double v = rv(rng);
            const int sv = side(rng);
            q.push_back({u, v, su, sv});
        }
    for (double v : pv)
        for (int sv = 0; sv <= 1; ++sv) {
            const double u = ru(rng);
            const int su = side(rng);
            q.push_back({u, v, su, sv});
        }
    // Corners of patches: the exact knots of both directions together (every fifth probe).
    for (size_t i = 0; i < pu.size(); i += 5)
        for (size_t j = 0; j < pv.size(); j += 5) q.push_back({pu[i], pv[j], int(i / 5) % 2, int(j / 5) % 2});
    std::vector<Query> sorted = q;
    std::sort(sorted.begin(), sorted.end(),
              [](const Query& a, const Query& b) { return a.u < b.u || (a.u == b.u && a.v < b.v); });
    // The same points bucketed by span pair, in random order inside each pair (as a mesher or a
    // bucketed analysis hands them over): spans repeat, u does not.
    std::vector<Query> bucketed(q.begin(), q.begin() + randomCount);
    auto spanOf = [&](int d, double t) {
        const double* k = s.Knots(d).Knots();
        return int(std::upper_bound(k + s.Degree(d) - 1, k + s.Count(d) - 1, t) - k);
    };
    std::stable_sort(bucketed.begin(), bucketed.end(), [&](const Query& a, const Query& b) {
        const int ua = spanOf(0, a.u), ub = spanOf(0, b.u);
        return ua < ub || (ua == ub && spanOf(1, a.v) < spanOf(1, b.v));
    });
    q.insert(q.end(), sorted.begin(), sorted.end());
    q.insert(q.end(), bucketed.begin(), bucketed.end());
    // Rows walked at one u across the whole v domain, the v knot probes among the steps (as grids,
    // tessellation and iso-curves visit them), forwards and backwards; u at random, at knots, near
    // them and at both edges.
    std::vector<double> rowU = {du.Min(), du.Max(), pu[pu.size() / 2], pu[pu.size() / 3 + 1]};
    for (int r = 0; r < 2; ++r) rowU.push_back(ru(rng));
    std::vector<double> steps = pv;
    for (int i = 0; i <= 60; ++i) steps.push_back(dv.ParameterAt(i / 60.0));
    std::sort(steps.begin(), steps.end());
    for (size_t r = 0; r < rowU.size(); ++r) {
        const int su = side(rng);
        for (size_t i = 0; i < steps.size(); ++i) {
            const double v = steps[r % 2 == 0 ? i : steps.size() - 1 - i];
            const int sv = side(rng);
            q.push_back({rowU[r], v, su, sv});
        }
    }
    return q;
}

// Clamped knots whose interior spans include very short ones: a few tolerances wide, narrower than
// two tolerances (no interior left to keep), and repeated knots.
KAM_KnotVector ShortSpanKnots(int d, int c) {
    const double tol = KAM_NurbsSurface::kDefaultTolerance;
    const double gaps[] = {0.4, 3.0 * tol, 1e-5, 0.25, 1.5 * tol, 0.0, 0.6, 40.0 * tol};
    std::vector<double> k(d, 0.0);
    double value = 0.0;
    for (int i = 0; int(k.size()) < c - 1; ++i) {
        value += gaps[i % 8];
        k.push_back(value);
    }
    value += 0.3;
    while (int(k.size()) < d + c - 1) k.push_back(value);
    KAM_KnotVector kv;
    kv.SetDegree(d);
    kv.SetCount(c);
    (void)kv.Allocate();  // a failed allocation fails SetKnots below
    EXPECT_TRUE(kv.SetKnots(k.data(), int(k.size())) && kv.IsValid(false));
    return kv;
}

// Partials of each total order measured against the largest value of that order, for the span
// evaluator asked for each of the orders in turn (a fresh one each time). The partials come by
// total order, so the surface's evaluation to the highest order holds those of every lower order
// first: it is evaluated once.
void ExpectSameAsSurface(const KAM_NurbsSurface& s, const std::vector<Query>& queries, const std::vector<int>& orders) {
    const int top = *std::max_element(orders.begin(), orders.end());
    const int wantSize = kam_bspline::PartialCount(top) * 3;
    std::vector<double> want(queries.size() * wantSize);
    std::vector<char> okWant(queries.size());
    std::vector<double> scale(top + 1, 1.0);
    // The query lists walk the same points again in other orders: each point is evaluated on the
    // surface once, its first time.
    std::map<std::tuple<double, double, int, int>, size_t> first;
    for (size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        const auto seen = first.emplace(std::make_tuple(q.u, q.v, q.sideU, q.sideV), i);
        if (!seen.second) {
            const size_t j = seen.first->second;
            okWant[i] = okWant[j];
            std::copy(want.begin() + std::ptrdiff_t(j * wantSize), want.begin() + std::ptrdiff_t((j + 1) * wantSize),
                      want.begin() + std::ptrdiff_t(i * wantSize));
            continue;
        }
        okWant[i] = s.Evaluate(q.u, q.v, &want[i * wantSize], top, q.sideU, q.sideV);
        if (okWant[i])
            for (int total = 0; total <= top; ++total)
                for (int k = 0; k <= total; ++k)
                    for (int x = 0; x < 3; ++x)
                        scale[total] =
                            std::max(scale[total],
                                     std::fabs(want[i * wantSize + kam_bspline::PartialIndex(total - k, k) * 3 + x]));
    }
    for (const int n : orders) {
        KAM_SurfaceSpanEvaluator fast(&s);
        const int size = kam_bspline::PartialCount(n) * 3;
        std::vector<double> got(queries.size() * size);
        std::vector<char> okGot(queries.size());
        for (size_t i = 0; i < queries.size(); ++i) {
            const Query& q = queries[i];
            okGot[i] = fast.Evaluate(q.u, q.v, &got[i * size], n, q.sideU, q.sideV);
        }
        // The query is named in a failure's message, not in a trace built for every query.
        for (size_t i = 0; i < queries.size(); ++i) {
            const Query& q = queries[i];
            ASSERT_EQ(okGot[i], okWant[i])
                << "order " << n << " u " << q.u << " v " << q.v << " sides " << q.sideU << q.sideV;
            if (!okWant[i]) continue;
            for (int total = 0; total <= n; ++total)
                for (int k = 0; k <= total; ++k)
                    for (int x = 0; x < 3; ++x) {
                        const int at = kam_bspline::PartialIndex(total - k, k) * 3 + x;
                        ASSERT_NEAR(got[i * size + at], want[i * wantSize + at], 1e-10 * scale[total])
                            << "order " << n << " partial " << total - k << ", " << k << " at u " << q.u << " v " << q.v
                            << " sides " << q.sideU << q.sideV;
                    }
        }
    }
}

void ExpectSameAsSurface(const KAM_NurbsSurface& s, const std::vector<Query>& queries, int n) {
    ExpectSameAsSurface(s, queries, std::vector<int>{n});
}

// The surfaces and queries are drawn in order from the seed, then each surface is checked on a
// worker thread. All 120 surfaces with KAM_TEST_LONG=1; otherwise, of each kind's 20, those of equal
// degrees (their own kernels) and those whose u degree plus the index of the v degree in {1, 2, 3, 5}
// is 3 or 6: ten a kind, every u and v degree among them.
TEST(SurfaceSpanEvaluator, MatchesTheSurfaceOnRandomSurfaces) {
    struct Case {
        const char* name;
        bool rational;
        bool clamped;
        int maxRun;
    };
    const Case cases[] = {{"clamped", false, true, 1},        {"clamped rational", true, true, 1},
                          {"multiple knots", false, true, 3}, {"rational with kinks", true, true, 3},
                          {"unclamped", false, false, 2},     {"unclamped rational", true, false, 2}};
    struct Drawn {
        const char* name;
        int du, dv;
        bool sampled;
        KAM_NurbsSurface s;
        std::vector<Query> q;
    };
    const bool all = kam_test::LongRun();
    std::vector<Drawn> drawn;
    std::mt19937 rng(31);
    for (const Case& c : cases) {
        for (int du = 1; du <= 5; ++du)
            for (int dv : {1, 2, 3, 5}) {
                const int dvIndex = dv == 5 ? 3 : dv - 1;
                const bool sampled = du == dv || (du + dvIndex) % 3 == 0;
                std::uniform_int_distribution<int> extra(1, 6);
                const int cu = du + extra(rng);
                const int cv = dv + extra(rng);
                KAM_NurbsSurface s =
                    RandomSurface(rng, du, dv, cu, cv, c.rational, c.clamped, std::min(c.maxRun, std::min(du, dv) + 1));
                std::vector<Query> q = Queries(rng, s, 200);
                drawn.push_back({c.name, du, dv, sampled, std::move(s), std::move(q)});
            }
    }
    kam_test::ForEachCase(int(drawn.size()), [&](int i) {
        const Drawn& d = drawn[size_t(i)];
        if (!all && !d.sampled) return;
        SCOPED_TRACE(testing::Message() << d.name << ", degrees " << d.du << " " << d.dv);
        // The cubic rows fix the order at compile time: order 1 there too.
        ExpectSameAsSurface(d.s, d.q, d.dv == 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2});
    });
}

TEST(SurfaceSpanEvaluator, MatchesTheSurfaceOnVeryShortSpans) {
    std::mt19937 rng(47);
    for (bool rational : {false, true})
        for (int du : {2, 3})
            for (int dv : {1, 3, 4}) {
                SCOPED_TRACE(testing::Message()
                             << (rational ? "rational" : "polynomial") << " degrees " << du << " " << dv);
                const KAM_NurbsSurface s =
                    RandomNet(rng, ShortSpanKnots(du, du + 9), ShortSpanKnots(dv, dv + 9), rational);
                const std::vector<Query> q = Queries(rng, s, 100);
                for (int n : {0, 2}) ExpectSameAsSurface(s, q, n);
            }
}

// At the corners of a clamped polynomial surface the point is the corner control point itself,
// whether it is asked for alone or at the end of a row walked towards it.
TEST(SurfaceSpanEvaluator, CornersAreTheCornerPointsExactly) {
    std::mt19937 rng(53);
    for (int du : {1, 2, 3, 5})
        for (int dv : {1, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "degrees " << du << " " << dv);
            const KAM_NurbsSurface s = RandomSurface(rng, du, dv, du + 5, dv + 6, false, true, 2);
            const KAM_Interval iu = s.Domain(0), iv = s.Domain(1);
            KAM_SurfaceSpanEvaluator fast(&s);
            for (int cu = 0; cu < 2; ++cu)
                for (int cv = 0; cv < 2; ++cv) {
                    KAM_Point3d corner;
                    ASSERT_TRUE(s.GetCV(cu ? s.Count(0) - 1 : 0, cv ? s.Count(1) - 1 : 0, corner));
                    const double u = cu ? iu.Max() : iu.Min();
                    for (int walked = 0; walked < 2; ++walked) {
                        double p[3];
                        // Alone: after points far apart, as random queries come.
                        ASSERT_TRUE(fast.Evaluate(iu.ParameterAt(0.3), iv.ParameterAt(0.6), p, 0, 0, 0));
                        ASSERT_TRUE(fast.Evaluate(iu.ParameterAt(0.7), iv.ParameterAt(0.2), p, 0, 0, 0));
                        if (walked) {
                            for (int i = 0; i < 100; ++i) {
                                const double v = iv.ParameterAt(cv ? i / 100.0 : 1.0 - i / 100.0);
                                ASSERT_TRUE(fast.Evaluate(u, v, p, 0, cu, cv));
                            }
                        }
                        ASSERT_TRUE(fast.Evaluate(u, cv ? iv.Max() : iv.Min(), p, 0, 1 - cu, 1 - cv));
                        EXPECT_EQ(p[0], corner.x);  // exact: the corner's own coordinates
                        EXPECT_EQ(p[1], corner.y);
                        EXPECT_EQ(p[2], corner.z);
                    }
                }
        }
}

// Orders asked for in turn at one point and along a grid row (as Newton steps and tessellation
// mix them) reuse and extend what is kept without mixing rows of different orders.
TEST(SurfaceSpanEvaluator, MixedOrdersAlongARow) {
    std::mt19937 rng(43);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const KAM_NurbsSurface s = RandomSurface(rng, 3, 3, 12, 12, rational, true, 1);
        KAM_SurfaceSpanEvaluator fast(&s);
        const double u = s.Domain(0).ParameterAt(0.37);
        for (int i = 0; i <= 200; ++i) {
            const double v = s.Domain(1).ParameterAt(i / 200.0);
            for (int n : {0, 2, 1, 0, 2}) {
                double got[18], want[18];
                ASSERT_TRUE(fast.Evaluate(u, v, got, n, 0, 0));
                ASSERT_TRUE(s.Evaluate(u, v, want, n, 0, 0));
                for (int x = 0; x < 3 * kam_bspline::PartialCount(n); ++x)
                    ASSERT_NEAR(got[x], want[x], 1e-10 * (1.0 + std::fabs(want[x])))
                        << "v " << v << " n " << n << " at " << x;
            }
        }
    }
}

TEST(SurfaceSpanEvaluator, HighOrdersAndUnusableInput) {
    std::mt19937 rng(37);
    const KAM_NurbsSurface s = RandomSurface(rng, 3, 4, 7, 8, true, true, 2);
    ExpectSameAsSurface(s, Queries(rng, s, 100), 7);  // beyond the stack's homogeneous partials
    KAM_SurfaceSpanEvaluator none;
    double out[3];
    EXPECT_FALSE(none.Evaluate(0.5, 0.5, out, 0, 0, 0));
    KAM_NurbsSurface empty(3, 3, 5, 5, false);  // knots and points unset
    KAM_SurfaceSpanEvaluator unset(&empty);
    EXPECT_FALSE(unset.Evaluate(0.5, 0.5, out, 0, 0, 0));
    KAM_SurfaceSpanEvaluator fast(&s);
    EXPECT_TRUE(fast.Evaluate(s.Domain(0).Mid(), s.Domain(1).Mid(), out, 0, 0, 0));
    EXPECT_FALSE(fast.Evaluate(std::nan(""), s.Domain(1).Mid(), out, 0, 0, 0));
    EXPECT_FALSE(fast.Evaluate(s.Domain(0).Mid(), s.Domain(1).Mid(), nullptr, 0, 0, 0));
    EXPECT_FALSE(fast.Evaluate(s.Domain(0).Mid(), s.Domain(1).Mid(), out, -1, 0, 0));
}

// Every editing member raises the counter, and an evaluator that kept a patch before the edit
// answers as the edited surface does.
TEST(SurfaceSpanEvaluator, EveryEditRaisesTheCounter) {
    using Edit = std::function<bool(KAM_NurbsSurface&)>;
    struct Case {
        const char* name;
        Edit edit;
    };
    const Case cases[] = {
        {"SetCV", [](KAM_NurbsSurface& s) { return s.SetCV(2, 3, KAM_Point3d(5, -1, 2)); }},
        {"SetWeight", [](KAM_NurbsSurface& s) { return s.SetWeight(2, 3, 2.5); }},
        {"SetRational", [](KAM_NurbsSurface& s) { return s.SetRational(false); }},
        {"SetCVs",
         [](KAM_NurbsSurface& s) {
             KAM_Matrix<KAM_Point3d> p;
             if (!s.GetCVs(p)) return false;
             p(1, 1) = KAM_Point3d(3, 3, 3);
             return s.SetCVs(p);
         }},
        {"Transform",
         [](KAM_NurbsSurface& s) {
             KAM_Xform m;
             for (int r = 0; r < 4; ++r)
                 for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0 : 0.0;
             m.m[0][3] = 0.5;
             return s.Transform(m);
         }},
        {"SetDomain", [](KAM_NurbsSurface& s) { return s.SetDomain(1, KAM_Interval(-1, 3)); }},
        {"SetTolerance",
         [](KAM_NurbsSurface& s) {
             s.SetTolerance(0, 1e-4);
             return true;
         }},
        {"Knots for editing", [](KAM_NurbsSurface& s) { return s.Knots(0).SetKnot(4, s.Knots(0).Knot(4) + 0.05); }},
        {"SetDegreesAndCounts", [](KAM_NurbsSurface& s) { return s.SetDegreesAndCounts(3, 3, 7, 7) && false; }},
        {"AllocateStorage", [](KAM_NurbsSurface& s) { return s.AllocateStorage(); }},
        {"ReserveCVs", [](KAM_NurbsSurface& s) { return s.ReserveCVs(s.Capacity() + 64); }},
        {"FreeStorage",
         [](KAM_NurbsSurface& s) {
             s.FreeStorage();
             return false;
         }},
        {"assignment",
         [](KAM_NurbsSurface& s) {
             std::mt19937 other(3);
             s = RandomSurface(other, 3, 3, 7, 7, true, true, 1);
             return true;
         }},
        {"FromDirectionCurve",
         [](KAM_NurbsSurface& s) {
             KAM_NurbsCurveBase c(3, 1, 2, false);
             return s.ToDirectionCurve(0, c) && s.FromDirectionCurve(0, c);
         }},
        {"ClampEnds", [](KAM_NurbsSurface& s) { return s.ClampEnds(-1, -1); }},
        {"IncreaseDegreeByOne", [](KAM_NurbsSurface& s) { return s.IncreaseDegreeByOne(0); }},
        {"IncreaseDegree", [](KAM_NurbsSurface& s) { return s.IncreaseDegree(1, 5); }},
        {"Refit", [](KAM_NurbsSurface& s) { return s.Refit(0, 2, 0.0, 0.0, 0.0); }},
        {"InsertKnotAt",
         [](KAM_NurbsSurface& s) {
             double t = s.Domain(0).ParameterAt(0.47);
             return s.InsertKnotAt(0, t, 0.0);
         }},
        {"InsertKnotsAt",
         [](KAM_NurbsSurface& s) {
             KAM_Array<double> t;
             t.Append(s.Domain(1).ParameterAt(0.31));
             t.Append(s.Domain(1).ParameterAt(0.62));
             return s.InsertKnotsAt(1, t, 0.0);
         }},
        {"SetPeriodicContinuity", [](KAM_NurbsSurface& s) { return s.SetPeriodicContinuity(0, 0) && false; }},
        {"Reverse", [](KAM_NurbsSurface& s) { return s.Reverse(0); }},
        {"Transpose", [](KAM_NurbsSurface& s) { return s.Transpose(); }},
        {"ChangeEndWeights", [](KAM_NurbsSurface& s) { return s.ChangeEndWeights(0, 2.0, 0.5, nullptr); }},
        {"RotateSeam", [](KAM_NurbsSurface& s) { return s.RotateSeam(0, 1) && false; }},
        {"ChangeSeam", [](KAM_NurbsSurface& s) { return s.ChangeSeam(0, s.Domain(0).Mid(), true, 0.1) && false; }},
        {"Trim",
         [](KAM_NurbsSurface& s) {
             return s.Trim(0, KAM_Interval(s.Domain(0).ParameterAt(0.2), s.Domain(0).ParameterAt(0.9)), 0.0);
         }},
        {"Extend",
         [](KAM_NurbsSurface& s) {
             return s.Extend(1, KAM_Interval(s.Domain(1).Min() - 0.5, s.Domain(1).Max() + 0.5));
         }},
        {"MatchSpeedAtKinks", [](KAM_NurbsSurface& s) { return s.MatchSpeedAtKinks(0, nullptr, nullptr) && false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(41);
        KAM_NurbsSurface s = RandomSurface(rng, 3, 3, 7, 7, true, true, 2);
        KAM_SurfaceSpanEvaluator fast(&s);
        const double u = s.Domain(0).ParameterAt(0.55), v = s.Domain(1).ParameterAt(0.45);
        const double next = s.Domain(1).ParameterAt(0.452);
        double before[18], after[18], want[18];
        // A short row, so that the edit finds kept row polynomials of the point and of 2 orders.
        for (int n : {0, 0, 2}) ASSERT_TRUE(fast.Evaluate(u, n == 0 ? next : v, before, n, 0, 0));
        ASSERT_TRUE(fast.Evaluate(u, v, before, 0, 0, 0));
        ASSERT_TRUE(fast.Evaluate(u, v, before, 2, 0, 0));
        const uint64_t generation = s.Generation();
        // false: the edit need not apply to this surface, or leaves nothing to compare.
        const bool compare = c.edit(s);
        EXPECT_GT(s.Generation(), generation);
        if (!compare) continue;
        const bool ok = s.Evaluate(u, v, want, 2, 0, 0);
        ASSERT_EQ(fast.Evaluate(u, v, after, 2, 0, 0), ok);
        if (!ok) continue;
        for (int i = 0; i < 18; ++i) EXPECT_NEAR(after[i], want[i], 1e-9 * (1.0 + std::fabs(want[i]))) << i;
        ASSERT_TRUE(s.Evaluate(u, next, want, 0, 0, 0));
        ASSERT_TRUE(fast.Evaluate(u, next, after, 0, 0, 0));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], want[i], 1e-9 * (1.0 + std::fabs(want[i]))) << i;
    }
}

// A knot vector taken for editing and then resized, with no edit counted after the evaluation, must
// not make the evaluator read beyond the knots or the net: away from what it kept it answers as the
// surface does.
TEST(SurfaceSpanEvaluator, KnotsResizedThroughAKeptReference) {
    for (int d = 0; d < 2; ++d)
        for (int change : {-3, 4}) {
            SCOPED_TRACE(testing::Message() << "direction " << d << " count change " << change);
            std::mt19937 rng(59);
            KAM_NurbsSurface s = RandomSurface(rng, 3, 3, 9, 9, false, true, 1);
            KAM_KnotVector& knots = s.Knots(d);
            KAM_SurfaceSpanEvaluator fast(&s);
            double out[18], want[18];
            const double u = s.Domain(0).ParameterAt(0.3);
            for (int i = 0; i <= 20; ++i)
                ASSERT_TRUE(fast.Evaluate(u, s.Domain(1).ParameterAt(i / 20.0), out, 0, 0, 0));
            knots.SetCount(knots.Count() + change);
            if (change > 0) {
                ASSERT_TRUE(knots.Allocate());
            }
            for (double w : {0.1, 0.7, 0.97})
                for (int n : {0, 2}) {
                    const double pu = s.Domain(0).ParameterAt(w), pv = s.Domain(1).ParameterAt(1.0 - w);
                    const bool ok = s.Evaluate(pu, pv, want, n, 0, 0);
                    ASSERT_EQ(fast.Evaluate(pu, pv, out, n, 0, 0), ok);
                    for (int x = 0; ok && x < 3 * kam_bspline::PartialCount(n); ++x) EXPECT_EQ(out[x], want[x]) << x;
                }
        }
}

}  // namespace
