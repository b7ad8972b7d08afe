// Tests of the engine's edits that keep the curve: knot insertion, degree elevation, refit, removal.
#include "kernel/nurbs/nurbs_curve_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/kernel/nurbs/basis_oracle.h"
#include "tests/support/case_runner.h"
#include "tests/support/random_nurbs.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Knot edits that keep the curve leave it within rounding at every parameter.
constexpr double kSameCurve = 1e-12;

enum class Ends { Clamped, Open, Periodic };

struct CurveKind {
    int degree;
    bool rational;
    Ends ends;
    int closure;  // seam continuity of a periodic curve
};

std::string Describe(const CurveKind& k) {
    const char* ends = k.ends == Ends::Clamped ? "clamped" : (k.ends == Ends::Open ? "open" : "periodic");
    return "degree " + std::to_string(k.degree) + (k.rational ? " rational " : " ") + ends +
           (k.ends == Ends::Periodic ? " C" + std::to_string(k.closure) : "");
}

// A curve in space with random knots and points; a periodic one has its knots in periodic form
// and its first closure + 1 control points repeated at the end.
KAM_NurbsCurveBase RandomCurve(std::mt19937& rng, const CurveKind& kind, int count, int maxRun = 1) {
    const int d = kind.degree;
    for (;;) {
        std::vector<double> knots = kam_test::RandomKnots(rng, d, count, kind.ends == Ends::Clamped, maxRun);
        KAM_NurbsCurveBase curve(3, d, count, kind.rational);
        if (!curve.Knots().SetKnots(knots.data(), int(knots.size())) || !curve.Knots().IsValid(false)) continue;
        if (kind.ends == Ends::Periodic &&
            (!curve.Knots().MakePeriodic(kind.closure) || curve.Knots().PeriodicContinuity() != kind.closure))
            continue;
        if (kind.ends == Ends::Open && curve.Knots().PeriodicContinuity() >= 0) continue;
        std::uniform_real_distribution<double> coordinate(-2, 2), weight(0.4, 2.5);
        for (int i = 0; i < count; ++i) {
            const double p[3] = {coordinate(rng), coordinate(rng), coordinate(rng)};
            EXPECT_TRUE(curve.SetCV(i, p));
            if (kind.rational) {
                EXPECT_TRUE(curve.SetWeight(i, weight(rng)));
            }
        }
        if (kind.ends == Ends::Periodic) {
            const int stride = curve.Stride();
            double* v = curve.Values();
            for (int i = 0; i <= kind.closure; ++i)
                std::copy(v + i * stride, v + (i + 1) * stride, v + (count - kind.closure - 1 + i) * stride);
            curve.InvalidateCache();
            if (curve.PeriodicContinuity() != kind.closure) continue;
        }
        return curve;
    }
}

// A curve's points and first derivatives at many parameters of its domain and at its knots, on
// both sides of each: sampled once for a curve compared with many edited copies.
struct SampledCurve {
    KAM_Interval domain;
    std::vector<double> parameters;
    std::vector<double> values;  // per parameter and side: point, then first derivative
    bool evaluated = true;       // false when an evaluation failed
};

SampledCurve SampleCurve(KAM_NurbsCurveBase& a, int samples = 157) {
    SampledCurve s;
    s.domain = a.Domain();
    for (int i = 0; i <= samples; ++i) s.parameters.push_back(s.domain.ParameterAt(double(i) / samples));
    // Read through the const view: the writable one counts as an edit and empties the curve's cache.
    const KAM_KnotVector& knots = std::as_const(a).Knots();
    for (int i = 0; i < knots.KnotCount(); ++i) {
        const double k = knots.Knot(i);
        if (k >= s.domain.t0 && k <= s.domain.t1) s.parameters.push_back(k);
    }
    s.values.resize(s.parameters.size() * 12);
    for (size_t i = 0; i < s.parameters.size() && s.evaluated; ++i)
        for (int side : {0, 1})
            if (!a.Evaluate(s.parameters[i], &s.values[12 * i + 6 * size_t(side)], 1, side)) s.evaluated = false;
    return s;
}

// Largest relative distance between points and first derivatives of two curves on one domain, at
// the sampled curve's parameters; the derivatives are compared relative to their size.
double Deviation(const SampledCurve& a, KAM_NurbsCurveBase& b) {
    if (!(a.domain == b.Domain())) return 1e300;
    if (!a.evaluated) return 1e300;
    double worst = 0;
    for (size_t i = 0; i < a.parameters.size(); ++i) {
        for (int side : {0, 1}) {
            const double* p = &a.values[12 * i + 6 * size_t(side)];
            double q[6];
            if (!b.Evaluate(a.parameters[i], q, 1, side)) return 1e300;
            for (int x = 0; x < 3; ++x) {
                worst = std::max(worst, std::fabs(p[x] - q[x]) / (1 + std::fabs(p[x])));
                // Derivatives carry the conditioning of the knot spacing: compared at 1e-3 of the
                // point tolerance's strictness.
                worst = std::max(worst, 1e-3 * std::fabs(p[3 + x] - q[3 + x]) / (1 + std::fabs(p[3 + x])));
            }
        }
    }
    return worst;
}

double Deviation(KAM_NurbsCurveBase& a, KAM_NurbsCurveBase& b, int samples = 157) {
    if (!(a.Domain() == b.Domain())) return 1e300;
    return Deviation(SampleCurve(a, samples), b);
}

const std::vector<CurveKind>& Kinds() {
    static const std::vector<CurveKind> kinds = [] {
        std::vector<CurveKind> k;
        for (int d = 1; d <= 5; ++d)
            for (bool rational : {false, true}) {
                k.push_back({d, rational, Ends::Clamped, 0});
                if (d >= 2) k.push_back({d, rational, Ends::Open, -1});  // degree 1 has no end knots to open
                if (d >= 2) k.push_back({d, rational, Ends::Periodic, d - 1});
                if (d >= 3) k.push_back({d, rational, Ends::Periodic, 1});
            }
        return k;
    }();
    return kinds;
}

TEST(NurbsCurveBaseEditing, InsertKnotAtKeepsTheCurve) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const CurveKind& kind : Kinds()) {
        SCOPED_TRACE(Describe(kind));
        const int d = kind.degree;
        KAM_NurbsCurveBase before = RandomCurve(rng, kind, 2 * d + 4);
        const KAM_Interval domain = before.Domain();
        // Random values, every knot of the domain and both ends.
        std::vector<double> values;
        for (int i = 0; i < 12; ++i) values.push_back(domain.ParameterAt(unit(rng)));
        for (int i = d - 1; i <= before.Count() - 1; ++i) values.push_back(before.Knots().Knot(i));
        for (double t : values) {
            for (int copies = 1; copies <= d; ++copies) {
                SCOPED_TRACE(testing::Message() << "t " << t << " copies " << copies);
                KAM_NurbsCurveBase after(before);
                double at = t;
                const int had = before.KnotMultiplicityAt(t);
                ASSERT_TRUE(after.InsertKnotAt(at, copies, 0, false));
                EXPECT_EQ(at, t);
                ASSERT_TRUE(after.IsValid());
                EXPECT_GE(after.KnotMultiplicityAt(t), std::min(copies, d));
                const bool end = t == domain.t0 || t == domain.t1;
                if (!end) {
                    EXPECT_EQ(after.Count(), before.Count() + std::max(copies - had, 0));
                    EXPECT_EQ(after.PeriodicContinuity(), before.PeriodicContinuity());
                }
                if (end && copies == d) {
                    EXPECT_TRUE(after.Knots().IsClamped(t == domain.t0 ? 0 : 1));
                }
                EXPECT_LE(Deviation(before, after), kSameCurve);
            }
        }
    }
}

// The points of `moved` against `original` at the same parameter taken modulo the period.
double SeamedDeviation(KAM_NurbsCurveBase& original, KAM_NurbsCurveBase& moved) {
    const KAM_Interval a = original.Domain(), b = moved.Domain();
    const double period = a.Length();
    if (!(std::fabs(b.Length() - period) <= 1e-12 * (1 + period))) return 1e300;
    double worst = 0;
    for (int i = 0; i <= 157; ++i) {
        double t = b.ParameterAt(i / 157.0);
        double p[3], q[3];
        if (!moved.Evaluate(t, q, 0, 1)) return 1e300;
        while (t >= a.t1) t -= period;
        while (t < a.t0) t += period;
        if (!original.Evaluate(t, p, 0, 1)) return 1e300;
        for (int x = 0; x < 3; ++x) worst = std::max(worst, std::fabs(p[x] - q[x]) / (1 + std::fabs(p[x])));
    }
    return worst;
}

// A periodic curve with few spans: an inserted knot's support then reaches past both domain ends,
// and each wrapped pair of control points has its right member on a different side.
TEST(NurbsCurveBaseEditing, ShortPeriodicCurvesKeepTheirShapeUnderKnotEdits) {
    {
        SCOPED_TRACE("cubic on three unit spans, knot at 1.5");
        KAM_NurbsCurveBase curve(3, 3, 6, false);
        const double knots[] = {-2, -1, 0, 1, 2, 3, 4, 5};
        ASSERT_TRUE(curve.Knots().SetKnots(knots, 8));
        const double points[3][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(curve.SetCV(i, points[i % 3]));
        ASSERT_EQ(curve.PeriodicContinuity(), 2);
        KAM_NurbsCurveBase after(curve);
        double t = 1.5;
        ASSERT_TRUE(after.InsertKnotAt(t, 1, 0, true));
        double p[3];
        ASSERT_TRUE(after.Evaluate(0, p, 0, 1));
        EXPECT_NEAR(p[0], 0, 1e-15);
        EXPECT_NEAR(p[1], 2.0 / 3, 1e-15);
        EXPECT_EQ(after.PeriodicContinuity(), 2);
        EXPECT_LE(Deviation(curve, after), kSameCurve);
        KAM_NurbsCurveBase seamed(curve);
        ASSERT_TRUE(seamed.ChangeSeam(1.5, false, 0.1));
        EXPECT_EQ(seamed.Domain().t0, 1.5);
        EXPECT_LE(SeamedDeviation(curve, seamed), kSameCurve);
    }
    // Every closure on one to a few more spans than the degree, random knots and points: each
    // insertion, each run of insertions and each seam move keeps the curve.
    std::mt19937 rng(15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int d = 2; d <= 5; ++d)
        for (int closure = 0; closure <= d - 1; ++closure)
            for (bool rational : {false, true})
                for (int count = d + 1; count <= 2 * d + 1; ++count)
                    for (int trial = 0; trial < 4; ++trial) {
                        const CurveKind kind{d, rational, Ends::Periodic, closure};
                        SCOPED_TRACE(Describe(kind) + " count " + std::to_string(count));
                        KAM_NurbsCurveBase before = RandomCurve(rng, kind, count);
                        const KAM_Interval domain = before.Domain();
                        const SampledCurve sampled = SampleCurve(before);
                        for (int copies = 1; copies <= d; ++copies) {
                            double t = domain.ParameterAt(unit(rng));
                            SCOPED_TRACE(testing::Message() << "t " << t << " copies " << copies);
                            KAM_NurbsCurveBase after(before);
                            ASSERT_TRUE(after.InsertKnotAt(t, copies, 0, false));
                            ASSERT_TRUE(after.IsValid());
                            EXPECT_EQ(after.PeriodicContinuity(), before.PeriodicContinuity());
                            EXPECT_LE(Deviation(sampled, after), kSameCurve);
                        }
                        std::vector<double> sorted;
                        for (int i = 0; i < 3; ++i) sorted.push_back(domain.ParameterAt(unit(rng)));
                        std::sort(sorted.begin(), sorted.end());
                        KAM_Array<double> values;
                        for (double v : sorted) values.Append(v);
                        KAM_NurbsCurveBase runs(before);
                        ASSERT_TRUE(InsertKnotsAt(runs, values, 0));
                        EXPECT_LE(Deviation(sampled, runs), kSameCurve);
                        const double seam = domain.ParameterAt(0.2 + 0.6 * unit(rng));
                        if (closure != d - 1) continue;
                        KAM_NurbsCurveBase seamed(before);
                        if (seamed.ChangeSeam(seam, false, 0.01)) {
                            EXPECT_LE(SeamedDeviation(before, seamed), kSameCurve) << "seam " << seam;
                        } else {
                            EXPECT_LE(count, d + 2);
                            EXPECT_TRUE(seamed.IsEqual(before, 0.0));
                        }
                    }
}

TEST(NurbsCurveBaseEditing, InsertKnotAtSnapsAndCountsCopies) {
    std::mt19937 rng(4);
    KAM_NurbsCurveBase curve = RandomCurve(rng, {3, false, Ends::Clamped, 0}, 6);
    const double knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
    ASSERT_TRUE(curve.Knots().SetKnots(knots, 8));
    const KAM_NurbsCurveBase original(curve);

    // Within 2^-23 of a knot: snapped, written back; in target mode multiplicity 1 is there already.
    double t = 1 + 1e-9;
    ASSERT_TRUE(curve.InsertKnotAt(t, 1, -1, false));
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(curve.Count(), 6);
    // Add mode: three more copies exceed the degree and insert nothing; two reach it.
    t = 1;
    EXPECT_TRUE(curve.InsertKnotAt(t, 3, -1, true));
    EXPECT_EQ(curve.Count(), 6);
    EXPECT_TRUE(curve.InsertKnotAt(t, 2, -1, true));
    EXPECT_EQ(curve.KnotMultiplicityAt(1), 3);
    EXPECT_EQ(curve.Count(), 8);
    // Tolerance 0 snaps nothing; a large tolerance is held at 0.01.
    t = 2 + 1e-9;
    ASSERT_TRUE(curve.InsertKnotAt(t, 1, 0, false));
    EXPECT_EQ(t, 2 + 1e-9);
    t = 2.05;
    ASSERT_TRUE(curve.InsertKnotAt(t, 1, 1.0, true));
    EXPECT_EQ(t, 2.05);

    struct Refusal {
        double t;
        int copies;
    };
    for (const Refusal& r : {Refusal{kNaN, 1}, Refusal{-0.5, 1}, Refusal{3.5, 1}, Refusal{KAM_UNSET_VALUE, 1},
                             Refusal{1.5, 4}, Refusal{1.5, -1}}) {
        SCOPED_TRACE(testing::Message() << "t " << r.t << " copies " << r.copies);
        KAM_NurbsCurveBase same(original);
        double at = r.t;
        EXPECT_FALSE(same.InsertKnotAt(at, r.copies, -1, true));
        EXPECT_TRUE(same.IsEqual(original, 0));
    }
    KAM_NurbsCurveBase empty(3, 0, 0, false);
    t = 0.5;
    EXPECT_FALSE(empty.InsertKnotAt(t, 1, -1, true));
}

TEST(NurbsCurveBaseEditing, InsertKnotsAtTakesRuns) {
    std::mt19937 rng(6);
    KAM_NurbsCurveBase curve = RandomCurve(rng, {3, true, Ends::Clamped, 0}, 6);
    const double knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
    ASSERT_TRUE(curve.Knots().SetKnots(knots, 8));
    KAM_NurbsCurveBase before(curve);
    KAM_Array<double> values;
    for (double v : {0.5, 0.5, 1 + 1e-9, 2.5, 2.5, 2.5}) values.Append(v);
    ASSERT_TRUE(InsertKnotsAt(curve, values, -1));
    EXPECT_EQ(curve.KnotMultiplicityAt(0.5), 2);
    EXPECT_EQ(curve.KnotMultiplicityAt(1), 2);
    EXPECT_EQ(curve.KnotMultiplicityAt(2.5), 3);
    EXPECT_EQ(values[2], 1.0);
    EXPECT_LE(Deviation(before, curve), kSameCurve);
    // A run longer than the degree stops the walk.
    KAM_Array<double> tooMany;
    for (int i = 0; i < 4; ++i) tooMany.Append(1.5);
    EXPECT_FALSE(InsertKnotsAt(curve, tooMany, -1));
    KAM_Array<double> none;
    EXPECT_TRUE(InsertKnotsAt(curve, none, -1));
}

TEST(NurbsCurveBaseEditing, BezierSpans) {
    std::mt19937 rng(13);
    for (const CurveKind& kind : Kinds()) {
        SCOPED_TRACE(Describe(kind));
        KAM_NurbsCurveBase before = RandomCurve(rng, kind, 2 * kind.degree + 3);
        // One span at a time, then all of them in order: piecewise Bezier.
        KAM_NurbsCurveBase all(before);
        for (int i = 0; i < before.Knots().SpanCount(); ++i) {
            KAM_NurbsCurveBase one(before);
            ASSERT_TRUE(one.MakeSpanBezier(i));
            const KAM_Interval span = before.SpanInterval(i);
            EXPECT_GE(one.KnotMultiplicityAt(span.t0), kind.degree);
            EXPECT_GE(one.KnotMultiplicityAt(span.t1), kind.degree);
            EXPECT_LE(Deviation(before, one), kSameCurve);
            ASSERT_TRUE(all.MakeSpanBezier(i));
        }
        EXPECT_TRUE(all.Knots().IsPiecewiseBezier());
        EXPECT_EQ(all.IsSingleBezierSpan(), before.Knots().SpanCount() == 1);
        EXPECT_LE(Deviation(before, all), kSameCurve);
        KAM_NurbsCurveBase same(before);
        EXPECT_FALSE(same.MakeSpanBezier(-1));
        EXPECT_FALSE(same.MakeSpanBezier(before.Knots().SpanCount()));
        EXPECT_TRUE(same.IsEqual(before, 0));
    }
}

TEST(NurbsCurveBaseEditing, DegreeElevationKeepsTheCurve) {
    std::mt19937 rng(17);
    for (const CurveKind& kind : Kinds()) {
        for (int raise = 1; raise <= 3; ++raise) {
            SCOPED_TRACE(Describe(kind) + " raised by " + std::to_string(raise));
            KAM_NurbsCurveBase before = RandomCurve(rng, kind, kind.degree + 3, kind.degree);
            KAM_NurbsCurveBase after(before);
            ASSERT_TRUE(after.IncreaseDegree(kind.degree + raise));
            ASSERT_TRUE(after.IsValid());
            EXPECT_EQ(after.Degree(), kind.degree + raise);
            EXPECT_EQ(after.PeriodicContinuity(), before.PeriodicContinuity());
            EXPECT_LE(Deviation(before, after), kSameCurve);
            if (kind.ends == Ends::Clamped) {
                // Clamped ends keep their points to the last bit.
                for (int x = 0; x < before.Stride(); ++x) {
                    EXPECT_EQ(after.Values()[x], before.Values()[x]);
                    EXPECT_EQ(after.Values()[(after.Count() - 1) * after.Stride() + x],
                              before.Values()[(before.Count() - 1) * before.Stride() + x]);
                }
            }
        }
    }
    std::mt19937 more(1);
    KAM_NurbsCurveBase cubic = RandomCurve(more, {3, false, Ends::Clamped, 0}, 6);
    const KAM_NurbsCurveBase original(cubic);
    EXPECT_TRUE(cubic.IncreaseDegree(3));
    EXPECT_TRUE(cubic.IncreaseDegree(-4));
    EXPECT_FALSE(cubic.IncreaseDegree(33));
    // The knot vector stops at degree 31: the last step fails and nothing changes.
    EXPECT_FALSE(cubic.IncreaseDegree(32));
    EXPECT_TRUE(cubic.IsEqual(original, 0));
    EXPECT_EQ(cubic.Degree(), 3);
}

// Next to a short span the blossom ratios reach one over its length; elevation must stay within
// rounding however often it is repeated.
TEST(NurbsCurveBaseEditing, DegreeElevationNextToAShortSpan) {
    struct Case {
        const char* name;
        int degree, raisedTo;
    };
    for (const Case& c : {Case{"degree 5 to 8", 5, 8}, Case{"degree 6 to 9", 6, 9}, Case{"degree 5 to 6", 5, 6}}) {
        SCOPED_TRACE(c.name);
        // Clamped on [0, 2] with simple knots 1 and 1.001; points (i, +-1, 0).
        std::vector<double> knots(std::size_t(c.degree), 0.0);
        knots.push_back(1.0);
        knots.push_back(1.001);
        knots.insert(knots.end(), std::size_t(c.degree), 2.0);
        const int count = int(knots.size()) - c.degree + 1;
        KAM_NurbsCurveBase curve(3, c.degree, count, false);
        ASSERT_TRUE(curve.Knots().SetKnots(knots.data(), int(knots.size())));
        for (int i = 0; i < count; ++i) {
            const double p[3] = {double(i), i % 2 ? -1.0 : 1.0, 0.0};
            ASSERT_TRUE(curve.SetCV(i, p));
        }
        KAM_NurbsCurveBase raised(curve);
        ASSERT_TRUE(raised.IncreaseDegree(c.raisedTo));
        EXPECT_LE(Deviation(curve, raised), kSameCurve);
    }
    // Random curves of every kind with a knot a short way past one of theirs, raised by 1 to 3: all 20
    // trials a kind with KAM_TEST_LONG=1, otherwise the even ones (every curve is drawn either way,
    // so each trial is the same curve).
    const bool all = kam_test::LongRun();
    std::mt19937 rng(55);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const CurveKind& kind : Kinds())
        for (int trial = 0; trial < 20; ++trial)
            for (int raise = 1; raise <= 3; ++raise) {
                const double gap = std::pow(10.0, -2.0 - unit(rng));
                SCOPED_TRACE(Describe(kind) + " raised by " + std::to_string(raise) + " gap " + std::to_string(gap));
                KAM_NurbsCurveBase before = RandomCurve(rng, kind, kind.degree + 4, kind.degree);
                const KAM_Interval domain = before.Domain();
                const int first = kind.degree - 1, last = before.Count() - 1;
                const int pick = first + int(unit(rng) * (last - first)) % (last - first);
                double t = before.Knots().Knot(pick) + gap * (unit(rng) < 0.5 ? 1 : -1);
                if (!(domain.t0 < t && t < domain.t1)) t = before.Knots().Knot(pick) + gap;
                ASSERT_TRUE(before.InsertKnotAt(t, 1, 1e-12, true));
                if (!all && trial % 2 != 0) continue;
                KAM_NurbsCurveBase after(before);
                ASSERT_TRUE(after.IncreaseDegree(kind.degree + raise));
                EXPECT_EQ(after.PeriodicContinuity(), before.PeriodicContinuity());
                EXPECT_LE(Deviation(before, after), kSameCurve);
            }
}

TEST(NurbsCurveBaseEditing, RefitUndoesDegreeElevation) {
    std::mt19937 rng(23);
    const std::vector<CurveKind> kinds = {{2, false, Ends::Clamped, 0},
                                          {3, false, Ends::Clamped, 0},
                                          {3, true, Ends::Clamped, 0},
                                          {3, false, Ends::Periodic, 2},
                                          {2, false, Ends::Periodic, 1}};
    for (const CurveKind& kind : kinds) {
        SCOPED_TRACE(Describe(kind));
        // With full-multiplicity knots the fit runs piece by piece.
        for (int maxRun : {1, kind.degree}) {
            KAM_NurbsCurveBase original = RandomCurve(rng, kind, 3 * kind.degree + 3, maxRun);
            KAM_NurbsCurveBase curve(original);
            ASSERT_TRUE(curve.IncreaseDegree(kind.degree + 2));
            // Without fairing the lower degree holds the curve exactly, so the fit finds it.
            ASSERT_TRUE(curve.Refit(kind.degree, 0, 0, 0));
            EXPECT_EQ(curve.Degree(), kind.degree);
            EXPECT_EQ(curve.Count(), original.Count());
            EXPECT_TRUE(curve.Knots().IsEqual(original.Knots(), 1e-12));
            EXPECT_EQ(curve.PeriodicContinuity(), original.PeriodicContinuity());
            EXPECT_LE(Deviation(original, curve), 1e-9);
        }
    }
    // A quartic that is no cubic: the fit approximates it and hits the ends.
    KAM_NurbsCurveBase quartic = RandomCurve(rng, {4, false, Ends::Clamped, 0}, 9);
    KAM_NurbsCurveBase cubic(quartic);
    ASSERT_TRUE(cubic.Refit(3, 0.02, 0.02, 0));
    EXPECT_EQ(cubic.Degree(), 3);
    double a[3], b[3];
    for (double t : {quartic.Domain().t0, quartic.Domain().t1}) {
        ASSERT_TRUE(quartic.Evaluate(t, a, 0, 0));
        ASSERT_TRUE(cubic.Evaluate(t, b, 0, 0));
        for (int x = 0; x < 3; ++x) EXPECT_NEAR(a[x], b[x], 1e-12);
    }
    EXPECT_LT(Deviation(quartic, cubic), 0.5);
    const KAM_NurbsCurveBase kept(cubic);
    EXPECT_TRUE(cubic.Refit(3, 0.02, 0.02, 0));
    EXPECT_FALSE(cubic.Refit(4, 0.02, 0.02, 0));
    EXPECT_FALSE(cubic.Refit(0, 0.02, 0.02, 0));
    EXPECT_TRUE(cubic.IsEqual(kept, 0));
}

TEST(NurbsCurveBaseEditing, ClosureContinuityDownAndUpAgain) {
    std::mt19937 rng(29);
    for (const CurveKind& kind : {CurveKind{3, false, Ends::Periodic, 2}, CurveKind{3, true, Ends::Periodic, 2},
                                  CurveKind{4, false, Ends::Periodic, 3}, CurveKind{5, false, Ends::Periodic, 4},
                                  CurveKind{2, true, Ends::Periodic, 1}}) {
        for (int order = 0; order < kind.closure; ++order) {
            SCOPED_TRACE(Describe(kind) + " to C" + std::to_string(order));
            KAM_NurbsCurveBase original = RandomCurve(rng, kind, 2 * kind.degree + 6);
            KAM_NurbsCurveBase curve(original);
            ASSERT_TRUE(curve.SetPeriodicContinuity(order));
            EXPECT_EQ(curve.PeriodicContinuity(), order);
            EXPECT_EQ(curve.Count(), original.Count());
            EXPECT_EQ(curve.Knots().IsClamped(-1), order == 0);
            EXPECT_LE(Deviation(original, curve), kSameCurve);
            // The curve is still as smooth across its seam as before: the redundant knot copies at
            // the seam go again, up to order 3.
            ASSERT_TRUE(curve.RemoveRedundantKnots());
            EXPECT_EQ(curve.PeriodicContinuity(), std::min(kind.closure, 3));
            EXPECT_EQ(curve.Count(), original.Count());
            EXPECT_LE(Deviation(original, curve), kSameCurve);
        }
        KAM_NurbsCurveBase curve = RandomCurve(rng, kind, 2 * kind.degree + 6);
        const KAM_NurbsCurveBase kept(curve);
        EXPECT_FALSE(curve.SetPeriodicContinuity(kind.closure + 1));
        EXPECT_FALSE(curve.SetPeriodicContinuity(-1));
        EXPECT_TRUE(curve.SetPeriodicContinuity(kind.closure));
        EXPECT_TRUE(curve.IsEqual(kept, 0));
    }
    // An open curve has no closure to lower.
    KAM_NurbsCurveBase open = RandomCurve(rng, {3, false, Ends::Open, -1}, 7);
    EXPECT_FALSE(open.SetPeriodicContinuity(0));
}

TEST(NurbsCurveBaseEditing, RemoveRedundantKnotsUndoesInsertion) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> unit(0.05, 0.95);
    // A single cubic Bezier span with one knot inserted: the knot goes and the points come back.
    {
        KAM_NurbsCurveBase bezier = RandomCurve(rng, {3, false, Ends::Clamped, 0}, 4);
        const KAM_NurbsCurveBase original(bezier);
        double t = bezier.Domain().ParameterAt(0.3);
        ASSERT_TRUE(bezier.InsertKnotAt(t, 1, 0, true));
        ASSERT_EQ(bezier.Count(), 5);
        ASSERT_TRUE(bezier.RemoveRedundantKnots());
        ASSERT_EQ(bezier.Count(), 4);
        for (int i = 0; i < 4 * bezier.Stride(); ++i) EXPECT_NEAR(bezier.Values()[i], original.Values()[i], 1e-12);
    }
    for (const CurveKind& kind : Kinds()) {
        SCOPED_TRACE(Describe(kind));
        const int d = kind.degree;
        KAM_NurbsCurveBase original = RandomCurve(rng, kind, 2 * d + 5);
        KAM_NurbsCurveBase curve(original);
        // The random knots carry real kinks: nothing of the original goes.
        ASSERT_TRUE(curve.RemoveRedundantKnots());
        EXPECT_EQ(curve.Count(), original.Count());
        // Knots inserted at new values, up to three copies or the degree, near both ends too.
        int inserted = 0;
        for (double f : {0.02, unit(rng), unit(rng), 0.98}) {
            double t = original.Domain().ParameterAt(f);
            const int copies = 1 + int(rng() % std::min(d, 3));
            const int count = curve.Count();
            ASSERT_TRUE(curve.InsertKnotAt(t, copies, 0, true));
            inserted += curve.Count() - count;
        }
        ASSERT_GT(inserted, 0);
        ASSERT_TRUE(curve.RemoveRedundantKnots());
        // Knots are tested up to order 3 of smoothness: above degree 3 single knots stay.
        if (d <= 3) {
            EXPECT_EQ(curve.Count(), original.Count());
        }
        EXPECT_EQ(curve.PeriodicContinuity(), original.PeriodicContinuity());
        EXPECT_LE(Deviation(original, curve), 1e-10);
    }
}

TEST(NurbsCurveBaseEditing, RemoveRedundantKnotsKeepsKinks) {
    // A cubic with a C0 corner and a C1 knot whose second derivative jumps: neither goes.
    KAM_NurbsCurveBase curve(2, 3, 8, false);
    const double knots[] = {0, 0, 0, 1, 1, 1, 2, 3, 3, 3};
    ASSERT_TRUE(curve.Knots().SetKnots(knots, 10));
    const double points[8][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 2}, {5, -1}, {6, 3}, {7, 0}};
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(curve.SetCV(i, points[i]));
    const KAM_NurbsCurveBase original(curve);
    ASSERT_TRUE(curve.RemoveRedundantKnots());
    EXPECT_TRUE(curve.IsEqual(original, 0));
    // The same knots on a straight evenly spread polygon: every interior knot copy is redundant.
    KAM_NurbsCurveBase line(2, 3, 8, false);
    ASSERT_TRUE(line.Knots().SetKnots(knots, 10));
    KAM_Array<double> greville;
    line.Knots().GetGrevilleAbscissae(greville);
    for (int i = 0; i < 8; ++i) {
        const double p[2] = {greville[i], 0.5 * greville[i]};
        ASSERT_TRUE(line.SetCV(i, p));
    }
    ASSERT_TRUE(line.RemoveRedundantKnots());
    EXPECT_EQ(line.Count(), 4);
    EXPECT_TRUE(line.IsSingleBezierSpan());
}

}  // namespace
