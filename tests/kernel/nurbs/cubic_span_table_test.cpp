// Tests of the polynomial cubic's span table path against the general evaluation: random curves of
// every knot kind, knots and ends exact, derivatives, edits, long curves and threads.
#include "kernel/nurbs/cubic_span_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/nurbs/curve_span_evaluator.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "tests/support/case_runner.h"
#include "tests/support/random_nurbs.h"

namespace {

using Query = kam_test::CurveQuery;

enum class Knots { kUniform, kRandom, kShortSpan, kC1, kC0, kFloating, kPeriodic };

// A polynomial cubic of dimension dim with count control points and knots of the kind.
std::unique_ptr<KAM_NurbsCurveBase> Cubic(std::mt19937& rng, int dim, int count, Knots kind) {
    const int nk = count + 2;
    std::vector<double> k(nk);
    std::uniform_real_distribution<double> step(0.2, 1.7);
    std::uniform_real_distribution<double> origin(-50, 50);
    const double start = origin(rng);
    if (kind == Knots::kC1 || kind == Knots::kC0) {
        const KAM_KnotVector kv = kam_test::RandomKnotVector(rng, 3, count, true, kind == Knots::kC1 ? 2 : 3);
        for (int i = 0; i < nk; ++i) k[i] = kv.Knots()[i] + start;
    } else {
        const bool clamped = kind != Knots::kFloating && kind != Knots::kPeriodic;
        double value = start;
        for (int i = 0; i < nk; ++i) {
            // Clamped: knots 0 .. 2 and count - 1 .. count + 1 are the domain ends.
            const bool hold = clamped && (i <= 2 ? i > 0 : i >= count);
            if (i > 0 && !hold) {
                const double h = kind == Knots::kUniform || kind == Knots::kPeriodic ? 1.0 : step(rng);
                value += h;
            }
            k[i] = value;
        }
        if (kind == Knots::kShortSpan) {
            // One span 1e-6 of the domain long.
            std::uniform_int_distribution<int> at(3, count - 1);
            const int s = at(rng);
            const double length = (k[count - 1] - k[2]) * 1e-6;
            for (int i = s; i < nk; ++i) k[i] = k[i] - (k[s] - k[s - 1]) + length;
        }
    }
    auto curve = std::make_unique<KAM_NurbsCurveBase>(dim, 3, count, false);
    EXPECT_TRUE(curve->Knots().SetKnots(k.data(), nk));
    std::uniform_real_distribution<double> coordinate(-3, 3);
    for (int i = 0; i < count; ++i) {
        double p[3];
        for (int x = 0; x < dim; ++x) p[x] = coordinate(rng);
        if (kind == Knots::kPeriodic && i >= count - 3) {
            // The last three points repeat the first three: a smooth closed curve.
            EXPECT_TRUE(curve->GetCV(i - (count - 3), p));
        }
        EXPECT_TRUE(curve->SetCV(i, p));
    }
    return curve;
}

// The same curve through the general engine path: rational with unit weights.
KAM_NurbsCurveBase RationalCopy(const KAM_NurbsCurveBase& c) {
    KAM_NurbsCurveBase r(c);
    EXPECT_TRUE(r.SetRational(true));
    return r;
}

// Table path against the general path on every query, derivatives 0 .. 3 (and 4, which is zero);
// each order within 1e-12 of its largest value on the curve, or of the span's scale where a span
// is very short. Points at knots (t snapped there) equal the basis path's bit for bit.
void ExpectSameAsGeneral(KAM_NurbsCurveBase& curve, const std::vector<Query>& queries) {
    ASSERT_NE(curve.SpanTable(3), nullptr);
    KAM_NurbsCurveBase general = RationalCopy(curve);
    KAM_NurbsCurveBase basis(curve);  // non-rational: its EvaluateHomogeneous is the basis path
    const int dim = curve.Dimension();
    kam_test::ExpectSameEvaluations(
        [&](double t, double* out, int order, int side) { return general.Evaluate(t, out, order, side); },
        [&](double t, double* out, int order, int side) { return curve.Evaluate(t, out, order, side); }, dim, 4,
        queries, 1e-12);
    if (testing::Test::HasFatalFailure()) return;
    for (const Query& q : queries) {
        double got[3];
        if (!curve.Evaluate(q.t, got, 0, q.side)) continue;
        double t = q.t;
        const int span = curve.LocateSpan(t, q.side);
        // Read through the const view: the knots taken for editing would empty the table each time.
        const double* k = std::as_const(curve).Knots().Knots();
        if (t == k[span - 1] || t == k[span]) {
            // At a knot of multiplicity 3 the control point, at others the basis path's value.
            double exact[4 * 3];
            const int m = curve.KnotMultiplicityAt(t);
            if (m >= 3) {
                ASSERT_TRUE(curve.GetCV(t == k[span] ? span : span - 3, exact)) << "t " << q.t << " side " << q.side;
            } else {
                ASSERT_TRUE(basis.EvaluateHomogeneous(t, exact, 0, q.side)) << "t " << q.t << " side " << q.side;
            }
            for (int x = 0; x < dim; ++x)
                ASSERT_EQ(got[x], exact[x]) << "at a knot of multiplicity " << m << ", t " << q.t << " side " << q.side;
        }
    }
}

// The curves and queries are drawn in order from the seed, then each curve is checked on a worker
// thread.
TEST(CubicSpanTable, MatchesTheGeneralPathOnRandomCurves) {
    std::mt19937 rng(1701);
    const Knots kinds[] = {Knots::kUniform, Knots::kRandom,   Knots::kShortSpan, Knots::kC1,
                           Knots::kC0,      Knots::kFloating, Knots::kPeriodic};
    std::uniform_int_distribution<int> count(4, 16);
    struct Drawn {
        Knots kind;
        int count;
        std::unique_ptr<KAM_NurbsCurveBase> curve;
        std::vector<Query> queries;
    };
    std::vector<Drawn> drawn;
    for (int trial = 0; trial < 2100; ++trial) {
        const Knots kind = kinds[trial % 7];
        const int dim = 2 + (trial / 7) % 2;
        const int c = std::max(count(rng), kind == Knots::kShortSpan ? 6 : 4);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " kind " << int(kind) << " count " << c);
        std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, dim, c, kind);
        ASSERT_TRUE(curve->IsValid());
        if (kind == Knots::kPeriodic) {
            ASSERT_TRUE(curve->IsPeriodic());
        }
        std::vector<Query> queries = kam_test::CurveQueries(rng, *curve, 12);
        drawn.push_back({kind, c, std::move(curve), std::move(queries)});
    }
    kam_test::ForEachCase(int(drawn.size()), [&](int trial) {
        const Drawn& d = drawn[size_t(trial)];
        SCOPED_TRACE(testing::Message() << "trial " << trial << " kind " << int(d.kind) << " count " << d.count);
        ExpectSameAsGeneral(*d.curve, d.queries);
    });
}

TEST(CubicSpanTable, ClampedEndsAreTheEndControlPoints) {
    std::mt19937 rng(4);
    for (int trial = 0; trial < 200; ++trial) {
        const int dim = 2 + trial % 2;
        std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, dim, 4 + trial % 9, Knots::kRandom);
        const KAM_Interval d = curve->Domain();
        double first[3], last[3], p[4 * 3], q[4 * 3];
        ASSERT_TRUE(curve->GetCV(0, first));
        ASSERT_TRUE(curve->GetCV(curve->Count() - 1, last));
        for (int side = 0; side <= 1; ++side) {
            ASSERT_TRUE(curve->Evaluate(d.t0, p, 3, side));
            ASSERT_TRUE(curve->Evaluate(d.t1, q, 3, side));
            for (int x = 0; x < dim; ++x) {
                EXPECT_EQ(p[x], first[x]);
                EXPECT_EQ(q[x], last[x]);
            }
        }
    }
}

TEST(CubicSpanTable, DerivativesMatchFiniteDifferences) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 60; ++trial) {
        std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, 3, 5 + trial % 8, Knots::kRandom);
        const double* k = curve->Knots().Knots();
        std::uniform_int_distribution<int> spanOf(3, curve->Count() - 1);
        std::uniform_real_distribution<double> inside(0.1, 0.9);
        const int s = spanOf(rng);
        const double f = inside(rng);
        const double t = k[s - 1] + f * (k[s] - k[s - 1]);
        const double h = 1e-5 * (k[s] - k[s - 1]);
        double at[4 * 3], below[4 * 3], above[4 * 3];
        ASSERT_TRUE(curve->Evaluate(t, at, 3, 0));
        ASSERT_TRUE(curve->Evaluate(t - h, below, 3, 0));
        ASSERT_TRUE(curve->Evaluate(t + h, above, 3, 0));
        for (int j = 0; j < 3; ++j)
            for (int x = 0; x < 3; ++x) {
                const double difference = (above[j * 3 + x] - below[j * 3 + x]) / (2 * h);
                EXPECT_NEAR(at[(j + 1) * 3 + x], difference, 1e-5 * (1.0 + std::fabs(difference))) << "order " << j + 1;
            }
    }
}

// Each edit followed by evaluation gives the edited curve: the same as a fresh copy's general path.
TEST(CubicSpanTable, EditsReachTheTable) {
    std::mt19937 rng(23);
    const auto expectFresh = [&](KAM_NurbsCurveBase& curve) {
        KAM_NurbsCurveBase general = RationalCopy(curve);
        std::uniform_real_distribution<double> s(curve.Domain().Min(), curve.Domain().Max());
        for (int i = 0; i < 50; ++i) {
            const double t = s(rng);
            double got[3 * 3], want[3 * 3];
            ASSERT_TRUE(curve.Evaluate(t, got, 2, 0));
            ASSERT_TRUE(general.Evaluate(t, want, 2, 0));
            for (int x = 0; x < 9; ++x) ASSERT_NEAR(got[x], want[x], 1e-10 * (1.0 + std::fabs(want[x])));
        }
    };
    for (int edit = 0; edit < 6; ++edit) {
        SCOPED_TRACE(testing::Message() << "edit " << edit);
        std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, 3, 9, Knots::kRandom);
        double p[3 * 3];
        ASSERT_TRUE(curve->Evaluate(curve->Domain().Mid(), p, 2, 0));  // fills the table
        ASSERT_NE(curve->SpanTable(3), nullptr);
        switch (edit) {
            case 0: {
                const double q[3] = {7.0, -8.0, 9.0};
                ASSERT_TRUE(curve->SetCV(4, q));
                break;
            }
            case 1: {
                const double* k = curve->Knots().Knots();
                const double moved = 0.5 * (k[4] + k[5]);
                ASSERT_TRUE(curve->Knots().SetKnot(4, moved));
                break;
            }
            case 2:
                ASSERT_TRUE(curve->SetRational(true));
                ASSERT_TRUE(curve->SetWeight(3, 2.0));
                break;
            case 3: ASSERT_TRUE(curve->Reverse()); break;
            case 4: {
                double t = curve->Domain().ParameterAt(0.37);
                ASSERT_TRUE(curve->InsertKnotAt(t, 1, 0.0, true));
                break;
            }
            case 5: {
                // Knots rewritten through a reference kept from before the fill.
                KAM_KnotVector& kept = curve->Knots();
                ASSERT_TRUE(curve->Evaluate(curve->Domain().Mid(), p, 2, 0));
                ASSERT_TRUE(kept.SetKnot(5, 0.5 * (kept.Knots()[5] + kept.Knots()[6])));
                curve->InvalidateCache();
                break;
            }
        }
        expectFresh(*curve);
    }
}

// Knots resized through a kept reference after the fill: evaluation must fail, not read past them.
TEST(CubicSpanTable, KnotsResizedThroughAKeptReferenceAreNotRead) {
    std::mt19937 rng(5);
    std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, 3, 7, Knots::kUniform);
    KAM_KnotVector& kept = curve->Knots();
    double p[3];
    ASSERT_TRUE(curve->Evaluate(curve->Domain().Mid(), p, 0, 0));
    kept.SetCount(5);
    ASSERT_TRUE(kept.Allocate());
    EXPECT_EQ(curve->SpanTable(3), nullptr);
    double t = 4.5;
    (void)curve->Evaluate(t, p, 0, 0);  // any answer, as long as nothing outside the knots is read
    kept.SetCount(40);
    ASSERT_TRUE(kept.Allocate());
    EXPECT_FALSE(curve->Evaluate(t, p, 2, 1));
}

// Past the span bound there is no table, and evaluation still matches the general path.
TEST(CubicSpanTable, LongCurvesKeepTheBasisPath) {
    std::mt19937 rng(8);
    const int count = KAM_CubicSpanTable::kMaxSpans + 4;
    std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, 3, count, Knots::kRandom);
    EXPECT_EQ(curve->SpanTable(3), nullptr);
    KAM_NurbsCurveBase general = RationalCopy(*curve);
    std::uniform_real_distribution<double> s(curve->Domain().Min(), curve->Domain().Max());
    for (int i = 0; i < 200; ++i) {
        const double t = s(rng);
        double got[3 * 3], want[3 * 3];
        ASSERT_TRUE(curve->Evaluate(t, got, 2, 0));
        ASSERT_TRUE(general.Evaluate(t, want, 2, 0));
        for (int x = 0; x < 9; ++x) ASSERT_NEAR(got[x], want[x], 1e-10 * (1.0 + std::fabs(want[x])));
    }
    std::unique_ptr<KAM_NurbsCurveBase> shorter = Cubic(rng, 3, KAM_CubicSpanTable::kMaxSpans + 3, Knots::kRandom);
    EXPECT_NE(shorter->SpanTable(3), nullptr);
}

// Eight threads evaluating one fresh curve, the first call of each racing to build the table,
// agree bit for bit with one thread on a copy.
TEST(CubicSpanTable, ThreadsSharingAFreshCurveAgree) {
    std::mt19937 rng(31);
    std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, 3, 40, Knots::kRandom);
    KAM_NurbsCurveBase single(*curve);
    const std::vector<Query> queries = kam_test::CurveQueries(rng, *curve, 2000);
    const int size = 3 * 3;
    std::vector<double> want(queries.size() * size);
    for (size_t i = 0; i < queries.size(); ++i)
        (void)single.Evaluate(queries[i].t, &want[i * size], 2, queries[i].side);  // failures are skipped below
    constexpr int kThreads = 8;
    std::vector<std::vector<double>> got(kThreads, std::vector<double>(queries.size() * size, 0.0));
    std::vector<std::thread> threads;
    for (int h = 0; h < kThreads; ++h)
        threads.emplace_back([&, h] {
            for (size_t i = 0; i < queries.size(); ++i)
                (void)curve->Evaluate(queries[i].t, &got[h][i * size], 2,
                                      queries[i].side);  // failures leave zeros, compared below
        });
    for (std::thread& th : threads) th.join();
    for (int h = 0; h < kThreads; ++h)
        for (size_t i = 0; i < queries.size(); ++i) {
            double t = queries[i].t;
            if (single.LocateSpan(t, queries[i].side) == KAM_NurbsCurveBase::kOutsideDomain) continue;
            for (int x = 0; x < size; ++x) ASSERT_EQ(got[h][i * size + x], want[i * size + x]) << "thread " << h;
        }
}

// The caller-side evaluator reads the table: random and sorted parameters give the engine's values.
TEST(CubicSpanTable, SpanEvaluatorReadsTheTable) {
    std::mt19937 rng(12);
    for (int trial = 0; trial < 40; ++trial) {
        const int dim = 2 + trial % 2;
        std::unique_ptr<KAM_NurbsCurveBase> curve =
            Cubic(rng, dim, 5 + trial % 10, trial % 3 ? Knots::kRandom : Knots::kC0);
        KAM_NurbsCurveBase reference(*curve);
        std::vector<Query> queries = kam_test::CurveQueries(rng, *curve, 300);
        std::vector<Query> sorted = queries;
        std::sort(sorted.begin(), sorted.end(), [](const Query& a, const Query& b) { return a.t < b.t; });
        for (const std::vector<Query>* list : {&queries, &sorted}) {
            KAM_CurveSpanEvaluator fast(curve.get());
            for (const Query& q : *list) {
                double got[3 * 3], want[3 * 3];
                const bool ok = reference.Evaluate(q.t, want, 2, q.side);
                ASSERT_EQ(fast.Evaluate(q.t, got, 2, q.side), ok);
                if (!ok) continue;
                for (int x = 0; x < 3 * dim; ++x) ASSERT_EQ(got[x], want[x]) << "t " << q.t;
            }
        }
    }
}

// The point alone of a space cubic takes its own short path through the table; it must give the
// full path's answers bit for bit: against the point of an order-1 evaluation, which takes the
// full path, and against LocateSpan with the table row. The curves are space cubics of every knot
// kind, clustered knots (runs of tiny steps between long ones) and unsorted knots written raw; the
// parameters random, at the knots, within and beyond the tolerance of them and outside the domain.
void ExpectPointAsFullSearch(KAM_NurbsCurveBase& curve, const std::vector<Query>& queries) {
    // The query is named in each failure's message: a trace built for every query cost more than
    // the evaluations under the sanitizers.
    for (const Query& q : queries) {
        double point[3] = {-7, -7, -7}, full[6] = {-7, -7, -7, -7, -7, -7};
        const bool ok = curve.Evaluate(q.t, point, 0, q.side);
        ASSERT_EQ(ok, curve.Evaluate(q.t, full, 1, q.side)) << "t " << q.t << " side " << q.side;
        double t = q.t;
        const int span = curve.LocateSpan(t, q.side);
        ASSERT_EQ(ok, span != KAM_NurbsCurveBase::kOutsideDomain) << "t " << q.t << " side " << q.side;
        if (!ok) continue;
        ASSERT_EQ(0, std::memcmp(point, full, sizeof point)) << "t " << q.t << " side " << q.side;
        const KAM_CubicSpanTable* table = curve.SpanTable(span);
        ASSERT_NE(table, nullptr) << "t " << q.t << " side " << q.side;
        double row[3];
        table->Evaluate<3>(span - 3, t, 0, row);
        ASSERT_EQ(0, std::memcmp(point, row, sizeof point)) << "t " << q.t << " side " << q.side;
    }
}

TEST(CubicSpanTable, PointPathGivesTheFullPathsPoints) {
    std::mt19937 rng(2024);
    enum { kKinds = 8 };  // the seven knot kinds and clustered knots
    const Knots kinds[] = {Knots::kUniform, Knots::kRandom,   Knots::kShortSpan, Knots::kC1,
                           Knots::kC0,      Knots::kFloating, Knots::kPeriodic};
    std::uniform_int_distribution<int> count(5, 40);
    std::uniform_int_distribution<int> pick(0, 3);
    const double clusterSteps[] = {1e-7, 1e-3, 0.01, 3.0};
    for (int trial = 0; trial < 800; ++trial) {
        const int kind = trial % kKinds;
        const int c = count(rng);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " kind " << kind << " count " << c);
        std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, 3, c, kind < 7 ? kinds[kind] : Knots::kRandom);
        if (kind == 7) {
            // Runs of short steps between long ones, clamped.
            std::vector<double> k(size_t(c) + 2);
            double value = 0.0;
            for (int i = 0; i < c + 2; ++i) {
                if (i > 2 && i < c) value += clusterSteps[pick(rng)];
                k[size_t(i)] = value;
            }
            ASSERT_TRUE(curve->Knots().SetKnots(k.data(), c + 2));
        }
        ASSERT_TRUE(curve->IsValid());
        double p[3];
        ASSERT_TRUE(curve->Evaluate(curve->Domain().Mid(), p, 0, 0));  // fills the table
        ASSERT_NE(curve->SpanTable(3), nullptr);
        ExpectPointAsFullSearch(*curve, kam_test::CurveQueries(rng, *curve, 40));
        if (testing::Test::HasFatalFailure()) return;
    }
    // Two interior knots swapped through the raw knots: whatever span the search finds, both paths
    // find the same.
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(testing::Message() << "unsorted trial " << trial);
        std::unique_ptr<KAM_NurbsCurveBase> curve = Cubic(rng, 3, 12, Knots::kRandom);
        double* k = curve->Knots().KnotPtr(0);
        ASSERT_NE(k, nullptr);
        std::swap(k[3 + trial % 3], k[8]);
        curve->InvalidateCache();
        double p[3];
        (void)curve->Evaluate(curve->Domain().Mid(), p, 0, 0);  // fills the table; the answer is checked below
        ASSERT_NE(curve->SpanTable(3), nullptr);
        ExpectPointAsFullSearch(*curve, kam_test::CurveQueries(rng, *curve, 200));
        if (testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
