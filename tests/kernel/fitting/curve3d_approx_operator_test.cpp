// Tests of the space curve approximation operator and of the tolerance loop around it.
#include "kernel/fitting/curve3d_approx_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/fitting/approximate_curve_on_knots.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_on_curve.h"
#include "tests/support/case_runner.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

KAM_Curve3d_ptr Ellipse(double a, double b, double angle, double length = 1.0) {
    return KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({0.5, -0.25, 1.0}, {a, 0, 0}, {0, b, 0.2 * b},
                                                    KAM_Interval(0, angle), KAM_Interval(0, length)));
}

KAM_KnotVector UniformKnots(int degree, int spans, const KAM_Interval& domain, int interiorMultiplicity = 1) {
    std::vector<double> k = ClampedKnots(degree, spans, interiorMultiplicity);
    for (double& x : k) x = domain.t0 + (domain.t1 - domain.t0) * x / spans;
    return Knots(degree, k);
}

double SquaredDistance(const KAM_Point3d& p, const KAM_Point3d& q) {
    const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

// A fine polyline of a curve with its segments' directions and squared lengths, built once per
// one-sided measure; distances compared squared, the root taken once per sample.
struct Polyline {
    std::vector<KAM_Point3d> points, along;
    std::vector<double> squaredLengths;

    double SquaredDistanceToSegment(const KAM_Point3d& p, int i) const {
        const KAM_Point3d& a = points[std::size_t(i)];
        const KAM_Point3d& ab = along[std::size_t(i)];
        const double l2 = squaredLengths[std::size_t(i)];
        const double px = p.x - a.x, py = p.y - a.y, pz = p.z - a.z;
        double s = l2 > 0 ? (px * ab.x + py * ab.y + pz * ab.z) / l2 : 0.0;
        s = std::clamp(s, 0.0, 1.0);
        const double dx = px - s * ab.x, dy = py - s * ab.y, dz = pz - s * ab.z;
        return dx * dx + dy * dy + dz * dz;
    }
};

// The largest distance from a dense sample of `from` to a fine polyline of `to`: the nearest of a
// coarse sample of `to` first, then the fine segments around it. On a closed `to` the segments
// around a coarse point at the seam are taken from both ends of the polyline.
double OneSided(const KAM_Curve3d& from, const KAM_Curve3d& to) {
    constexpr int kCoarse = 400, kFine = 50, kSamples = 3000, kLast = kCoarse * kFine;
    const KAM_Interval df = from.Domain(), dt = to.Domain();
    Polyline fine;
    for (int i = 0; i <= kLast; ++i) fine.points.push_back(to.PointAt(dt.ParameterAt(double(i) / kLast), 0));
    for (int i = 0; i < kLast; ++i) {
        fine.along.push_back(fine.points[std::size_t(i + 1)] - fine.points[std::size_t(i)]);
        fine.squaredLengths.push_back(SquaredDistance(fine.points[std::size_t(i + 1)], fine.points[std::size_t(i)]));
    }
    const bool closed = (fine.points.front() - fine.points.back()).Length() <= 1e-12;
    double worst = 0;
    for (int s = 0; s <= kSamples; ++s) {
        const KAM_Point3d p = from.PointAt(df.ParameterAt(double(s) / kSamples), 0);
        int best = 0;
        double bestDistance = 1e300;
        for (int c = 0; c <= kCoarse; ++c) {
            const double d = SquaredDistance(p, fine.points[std::size_t(c * kFine)]);
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        double nearest = 1e300;
        int lo = (best - 2) * kFine, hi = (best + 2) * kFine;
        if (!closed) lo = std::max(0, lo), hi = std::min(kLast, hi);
        for (int i = lo; i < hi; ++i)
            nearest = std::min(nearest, fine.SquaredDistanceToSegment(p, (i % kLast + kLast) % kLast));
        worst = std::max(worst, std::sqrt(nearest));
    }
    return worst;
}

double Hausdorff(const KAM_Curve3d& a, const KAM_Curve3d& b) { return std::max(OneSided(a, b), OneSided(b, a)); }

// Cubic knots wrapped around the domain (0, 1) on equal spans.
KAM_KnotVector PeriodicKnots(int spans) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= spans; ++i) breaks.Append(double(i) / spans);
    return KAM_KnotVector(3, breaks, true);
}

// A closed rational cubic of seven periodic spans: a lopsided loop whose weights vary around it.
KAM_Curve3d_ptr PeriodicRationalLoop() {
    const KAM_KnotVector k = PeriodicKnots(7);
    const int free = k.Count() - k.Degree();
    KAM_Array<KAM_Point3d> points;
    KAM_Array<double> weights;
    for (int i = 0; i < k.Count(); ++i) {
        const int j = i % free;
        const double a = KAM_TWO_PI * j / free;
        points.Append({(2.0 + 0.4 * std::cos(3 * a)) * std::cos(a), std::sin(a), 0.3 * std::sin(2 * a)});
        weights.Append(1.0 + 0.5 * (j % 3));
    }
    return KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d(k, &points, &weights));
}

KAM_NurbsCurve3d_ptr RandomCubic(std::mt19937& rng, int count) {
    std::vector<KAM_Point3d> p;
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    for (int i = 0; i < count; ++i) {
        const double y = jitter(rng);
        const double z = jitter(rng);
        p.push_back({double(i), std::sin(0.8 * i) + y, z});
    }
    return Nurbs(3, ClampedKnots(3, count - 3), p);
}

TEST(Curve3dApproxOperator, ExactConversionRefinesTheInput) {
    std::mt19937 rng(1);
    struct Case {
        const char* name;
        int inputDegree;
        std::vector<double> inputKnots;
        KAM_KnotVector target;
        bool sameObject;
    };
    const std::vector<double> quadratic = {0, 0, 1, 2, 2};
    const Case cases[] = {
        {"degree 2 into a refined cubic", 2, quadratic, Knots(3, {0, 0, 0, 0.5, 1, 1, 1.5, 2, 2, 2}), false},
        {"cubic into itself", 3, ClampedKnots(3, 3), Knots(3, ClampedKnots(3, 3)), true},
        {"cubic into a refined copy", 3, ClampedKnots(3, 3), Knots(3, {0, 0, 0, 0.5, 1, 2, 2, 2.5, 3, 3, 3}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = int(c.inputKnots.size()) - c.inputDegree + 1;
        std::vector<KAM_Point3d> p;
        for (int i = 0; i < count; ++i) p.push_back({double(i), std::cos(1.3 * i), 0.2 * i * i});
        KAM_NurbsCurve3d_ptr input = Nurbs(c.inputDegree, c.inputKnots, p);
        KAM_Curve3dApproxOperator op;
        op.SetCurve(input);
        op.KnotVector = c.target;
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        EXPECT_EQ(op.Result.Get() == input.Get(), c.sameObject);
        EXPECT_EQ(op.MaxDeviation, 0.0);
        const KAM_NurbsCurve3d* r = KAM_KindCast<KAM_NurbsCurve3d>(op.Result.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->Engine().Knots().IsEqual(c.target, 1e-12));
        // The same refinement done here by the engine's own edits.
        KAM_NurbsCurve3d_ptr refined = CopyNurbsCurve3d(*input);
        if (refined->Degree() < 3) {
            ASSERT_TRUE(refined->Engine().IncreaseDegree(3));
        }
        KAM_Array<double> missing;
        if (!c.sameObject) {
            ASSERT_TRUE(c.target.GetMissingKnots(refined->Engine().Knots(), missing, 1e-12));
            ASSERT_TRUE(InsertKnotsAt(refined->Engine(), missing, 1e-12));
        }
        ASSERT_EQ(r->Count(), refined->Count());
        for (int i = 0; i < r->Count(); ++i) {
            KAM_Point3d a, b;
            ASSERT_TRUE(r->GetCV(i, a));
            ASSERT_TRUE(refined->GetCV(i, b));
            EXPECT_LE((a - b).Length(), 1e-12) << i;
        }
        for (int i = 0; i <= 20; ++i) {
            const double t = input->Domain().ParameterAt(i / 20.0);
            EXPECT_LE((r->PointAt(t, 0) - input->PointAt(t, 0)).Length(), 1e-12);
        }
    }
    // A default operator on a line segment answers the segment itself.
    KAM_NurbsCurve3d_ptr line = Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 2, 3}});
    KAM_Curve3dApproxOperator op;
    op.SetCurve(line);
    ASSERT_TRUE(op.Approximate());
    EXPECT_EQ(op.Result.Get(), line.Get());
}

// A curve on a NURBS curve through an affine map, rising or falling: the piece is the base itself
// over the mapped interval, taken without sampling.
TEST(Curve3dApproxOperator, CurveOnCurveIsConvertedExactly) {
    std::mt19937 rng(12);
    KAM_NurbsCurve3d_ptr base = RandomCubic(rng, 8);  // knots 0 .. 5
    struct Case {
        const char* name;
        double m0, m1;  // map values at t = 0 and t = 4
        KAM_KnotVector knots;
        bool exact;
    };
    const Case cases[] = {
        {"rising map onto [1, 3]", 1, 3, Knots(3, {0, 0, 0, 2, 4, 4, 4}), true},
        {"falling map onto [1, 3]", 3, 1, Knots(3, {0, 0, 0, 2, 4, 4, 4}), true},
        {"refined piece knots", 1, 3, Knots(3, {0, 0, 0, 1, 2, 3, 4, 4, 4}), true},
        {"piece knots lacking the base's", 1, 3, Knots(3, {0, 0, 0, 1, 4, 4, 4}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve1d_ptr map =
            KAM_Curve1d_ptr::Adopt(new KAM_NurbsCurve1d(KAM_KnotVector(1, KAM_Interval(0, 4)), List({c.m0, c.m1})));
        KAM_Curve3d_ptr onCurve = KAM_Curve3d_ptr::Adopt(new KAM_CurveOnCurve3d(map, base));
        ASSERT_TRUE(onCurve->IsValid());
        KAM_Curve3dApproxOperator op;
        op.SetCurve(onCurve);
        op.KnotVector = c.knots;
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        double worst = 0;
        for (int i = 0; i <= 40; ++i) {
            const double t = 0.1 * i;
            worst = std::max(worst, (op.Result->PointAt(t, 0) - onCurve->PointAt(t, 0)).Length());
        }
        if (c.exact) {
            EXPECT_LE(worst, 1e-12);
            EXPECT_LE(op.MaxDeviation, 1e-12);
        } else {
            EXPECT_GT(worst, 1e-6);
            EXPECT_NEAR(op.MaxDeviation, worst, 0.2 * worst);
        }
    }
}

// The reported deviation against a brute-force two-sided distance, on inputs of several kinds.
TEST(Curve3dApproxOperator, DeviationMatchesTheHausdorffDistance) {
    std::mt19937 rng(3);
    struct Case {
        const char* name;
        KAM_Curve3d_ptr input;
        KAM_KnotVector knots;
        bool alwaysFit;
        bool closed;
        std::vector<double> pass;
    };
    // Closed inputs: the largest gaps of a periodic ellipse fit lie by its seam.
    const Case cases[] = {
        {"ellipse quadrant, one cubic span", Ellipse(2, 1, KAM_HALF_PI), UniformKnots(3, 1, {0, 1}), false, false, {}},
        {"ellipse half, four cubic spans", Ellipse(2, 1, KAM_PI), UniformKnots(3, 4, {0, 1}), false, false, {}},
        {"ellipse, three quintic spans", Ellipse(1, 3, 4.0, 2.0), UniformKnots(5, 3, {0, 2}), false, false, {}},
        {"ellipse, a C0 break", Ellipse(2, 1, KAM_PI), UniformKnots(3, 2, {0, 1}, 3), false, false, {}},
        {"random cubic refitted on fewer spans", RandomCubic(rng, 14), UniformKnots(3, 4, {0, 11}), true, false, {}},
        {"random cubic, quadratic result", RandomCubic(rng, 10), UniformKnots(2, 5, {0, 7}), true, false, {}},
        {"ellipse, eight periodic spans", Ellipse(2, 1, KAM_TWO_PI), PeriodicKnots(8), false, true, {}},
        {"ellipse, periodic, passing the seam",
         Ellipse(2, 1, KAM_TWO_PI),
         PeriodicKnots(8),
         false,
         true,
         {0.0, 0.3, 0.71}},
        {"rational loop, periodic", PeriodicRationalLoop(), PeriodicKnots(9), false, true, {}},
        {"rational loop, periodic, passing points", PeriodicRationalLoop(), PeriodicKnots(9), false, true, {0.05, 0.5}},
        {"ellipse, closed on clamped knots", Ellipse(2, 1, KAM_TWO_PI), UniformKnots(3, 6, {0, 1}), false, true, {}},
        {"rational loop on clamped knots", PeriodicRationalLoop(), UniformKnots(3, 8, {0, 1}), false, true, {0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.input->IsClosed(1e-12), c.closed);
        KAM_Curve3dApproxOperator op;
        op.SetCurve(c.input);
        op.KnotVector = c.knots;
        op.AlwaysFit = c.alwaysFit;
        op.Closed = c.closed;
        for (const double t : c.pass) op.PassParameters.Append(t);
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        if (c.closed) {
            EXPECT_LE((op.Result->PointAt(op.Result->Domain().t0, 0) - op.Result->PointAt(op.Result->Domain().t1, 0))
                          .Length(),
                      1e-12);
        }
        const double reference = Hausdorff(*c.input, *op.Result);
        EXPECT_NEAR(op.MaxDeviation, reference, 1e-6);
        EXPECT_GT(reference, 1e-7);
        // The reported points lie on their curves at the reported parameters, that far apart.
        EXPECT_LE((op.InputPointAtMax - c.input->PointAt(op.InputParameterAtMax, 0)).Length(), 1e-9);
        EXPECT_LE((op.ResultPointAtMax - op.Result->PointAt(op.ResultParameterAtMax, 0)).Length(), 1e-9);
        EXPECT_NEAR((op.InputPointAtMax - op.ResultPointAtMax).Length(), op.MaxDeviation, 1e-9);
    }
}

// Seeded ellipses whose seam and spans fall anywhere: periodic fits (with a point passed at the
// seam or not), closed fits on clamped knots and open arcs. A fit's gap peaks span after span at
// nearly equal heights; the one reported must be the largest.
TEST(Curve3dApproxOperator, DeviationMatchesTheHausdorffDistanceOnSeededEllipses) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> phase(0, KAM_TWO_PI);
    std::uniform_int_distribution<int> spanCount(5, 12);
    // Awkward draws first: the largest sampled gap lies on a lower peak than the true largest.
    const struct {
        double phi;
        int spans, kind;
    } awkward[] = {{2.99364, 7, 0}, {0.130269, 7, 1}, {4.88897, 6, 2}, {4.6741, 6, 2}};
    struct Draw {
        double phi;
        int spans, kind;
    };
    std::vector<Draw> draws;
    for (int n = 0; n < 20; ++n) {
        Draw d;
        d.phi = phase(rng);
        d.spans = spanCount(rng);
        d.kind = n % 4;
        if (n < 4) d = {awkward[n].phi, awkward[n].spans, awkward[n].kind};
        draws.push_back(d);
    }
    // Drawn in order from the seed, then fitted and measured on worker threads.
    kam_test::ForEachCase(int(draws.size()), [&](int n) {
        const double phi = draws[std::size_t(n)].phi;
        const int spans = draws[std::size_t(n)].spans, kind = draws[std::size_t(n)].kind;
        SCOPED_TRACE(testing::Message() << "phase " << phi << ", spans " << spans << ", kind " << kind);
        const double sweep = kind == 3 ? KAM_PI : KAM_TWO_PI;
        KAM_Curve3d_ptr input = KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(
            {0.5, -0.25, 1.0}, {2, 0, 0}, {0, 1, 0.2}, KAM_Interval(phi, phi + sweep), KAM_Interval(0, 1)));
        KAM_Curve3dApproxOperator op;
        op.SetCurve(input);
        op.KnotVector = kind < 2 ? PeriodicKnots(spans) : UniformKnots(3, spans, {0, 1});
        op.Closed = kind < 3;
        if (kind == 1) op.PassParameters.Append(0.0);
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        EXPECT_NEAR(op.MaxDeviation, Hausdorff(*input, *op.Result), 1e-6);
        EXPECT_NEAR((op.InputPointAtMax - op.ResultPointAtMax).Length(), op.MaxDeviation, 1e-9);
    });
}

// Distance from the point of `from` at t to the curve `to` by the global closest point.
double GapAt(const KAM_Curve3d_ptr& from, const KAM_Curve3d_ptr& to, double t) {
    KAM_Point3d q;
    double d = KAM_UNSET_VALUE;
    ClosestPointOnCurve(from->PointAt(t, 0), to, q, nullptr, &d);
    return d;
}

// The largest gap from `from` to `to`: samples, then a golden-section refinement around each of the
// three largest sampled local maxima.
double RefinedOneSided(const KAM_Curve3d_ptr& from, const KAM_Curve3d_ptr& to) {
    constexpr int kSamples = 400;
    const KAM_Interval d = from->Domain();
    std::vector<double> g(kSamples + 1);
    for (int i = 0; i <= kSamples; ++i) g[std::size_t(i)] = GapAt(from, to, d.ParameterAt(double(i) / kSamples));
    std::vector<int> peaks;
    for (int i = 0; i <= kSamples; ++i) {
        const double left = i > 0 ? g[std::size_t(i - 1)] : -1, right = i < kSamples ? g[std::size_t(i + 1)] : -1;
        if (g[std::size_t(i)] >= left && g[std::size_t(i)] >= right) peaks.push_back(i);
    }
    std::sort(peaks.begin(), peaks.end(), [&](int a, int b) { return g[std::size_t(a)] > g[std::size_t(b)]; });
    double worst = 0;
    for (std::size_t k = 0; k < peaks.size() && k < 3; ++k) {
        const int i = peaks[k];
        double a = d.ParameterAt(std::max(i - 1, 0) / double(kSamples)),
               b = d.ParameterAt(std::min(i + 1, kSamples) / double(kSamples));
        const double r = 0.5 * (std::sqrt(5.0) - 1);
        for (int it = 0; it < 40; ++it) {
            const double x1 = b - r * (b - a), x2 = a + r * (b - a);
            if (GapAt(from, to, x1) > GapAt(from, to, x2))
                b = x2;
            else
                a = x1;
        }
        worst = std::max({worst, g[std::size_t(i)], GapAt(from, to, 0.5 * (a + b))});
    }
    return worst;
}

// Seeded random inputs: wavy cubic NURBS curves on uneven knots (short spans and double knots
// among them), control points over their Greville abscissae, refitted on coarser uniform vectors of
// degree 2 to 4; the reported deviation against the largest gap found by global closest points in
// both directions. Before the measure was polished, 8 of these 30 came out up to 5 % low.
TEST(Curve3dApproxOperator, DeviationAgreesOnRandomCurves) {
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> jitter(-0.15, 0.15), weight(0.7, 1.4);
    for (int trial = 0; trial < 30; ++trial) {
        std::uniform_int_distribution<int> countDraw(8, 16), degreeDraw(2, 4), extraDraw(0, 2);
        const int n = countDraw(rng);
        const bool rational = trial % 4 == 0;
        KAM_NurbsCurve3d_ptr input =
            KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(kam_test::RandomKnotVector(rng, 3, n, true, 2), rational));
        for (int i = 0; i < n; ++i) {
            const double g = input->Engine().Knots().GrevilleAbscissa(i);
            const double y = jitter(rng);
            const double z = jitter(rng);
            ASSERT_TRUE(input->SetCV(i, {g, std::sin(0.9 * g) + y, z}));
            if (rational) {
                const double w = weight(rng);
                ASSERT_TRUE(input->Engine().SetWeight(i, w));
            }
        }
        ASSERT_TRUE(input->IsValid());
        const int degree = degreeDraw(rng);
        const int spans = std::max(2, (n - 3) / 2 + extraDraw(rng));
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << n << " points, degree " << degree << ", "
                                        << spans << " spans");
        KAM_Curve3dApproxOperator op;
        op.SetCurve(input);
        op.KnotVector = UniformKnots(degree, spans, input->Domain());
        op.AlwaysFit = true;
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const double reference = std::max(RefinedOneSided(input, op.Result), RefinedOneSided(op.Result, input));
        // Never more than the true gap; less only where the sampled measure picks the lower of two
        // nearly equal peaks.
        EXPECT_LE(op.MaxDeviation, reference + 1e-9);
        EXPECT_GE(op.MaxDeviation, 0.99 * reference);
    }
}

// With a C0 break and arc-length placement the pieces meet the input where half its length is
// reached; a periodic vector on a closed input gives a result closed as smoothly as its knots allow.
TEST(Curve3dApproxOperator, ArcLengthPiecesAndPeriodicClosure) {
    const KAM_Curve3d_ptr half = Ellipse(3, 1, KAM_PI);
    {
        KAM_Curve3dApproxOperator op;
        op.SetCurve(half);
        op.KnotVector = UniformKnots(3, 2, {0, 1}, 3);
        op.ParameterMode = KAM_Curve3dApproxOperator::kByArcLength;
        ASSERT_TRUE(op.Approximate());
        // Half of the arc length by a fine polyline.
        std::vector<double> length(1, 0.0);
        constexpr int kSteps = 200000;
        for (int i = 1; i <= kSteps; ++i)
            length.push_back(
                length.back() +
                (half->PointAt(double(i) / kSteps, 0) - half->PointAt(double(i - 1) / kSteps, 0)).Length());
        const int middle = int(std::lower_bound(length.begin(), length.end(), 0.5 * length.back()) - length.begin());
        EXPECT_LE((op.Result->PointAt(0.5, 0) - half->PointAt(double(middle) / kSteps, 0)).Length(), 1e-4);
    }
    {
        KAM_Curve3dApproxOperator op;
        op.SetCurve(Ellipse(2, 1, KAM_TWO_PI));
        KAM_Array<double> breaks;
        for (int i = 0; i <= 8; ++i) breaks.Append(i / 8.0);
        op.KnotVector = KAM_KnotVector(3, breaks, true);
        op.Closed = true;
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const KAM_NurbsCurve3d* r = KAM_KindCast<KAM_NurbsCurve3d>(op.Result.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Engine().PeriodicContinuity(), 2);
        EXPECT_LT(op.MaxDeviation, 1e-2);
        for (int k = 0; k <= 2; ++k) {
            double a[9], b[9];
            KAM_NurbsCurveBase copy(r->Engine());
            ASSERT_TRUE(copy.Evaluate(0.0, a, 2, 1));
            ASSERT_TRUE(copy.Evaluate(1.0, b, 2, 0));
            EXPECT_NEAR(a[3 * k], b[3 * k], 1e-9 * std::pow(8.0, k));
        }
    }
}

TEST(Curve3dApproxOperator, FitModesAndConstraints) {
    const KAM_Curve3d_ptr quadrant = Ellipse(2, 1, KAM_HALF_PI);
    {
        SCOPED_TRACE("one cubic span interpolates four equally spaced samples");
        KAM_Curve3dApproxOperator op;
        op.SetCurve(quadrant);
        op.KnotVector = UniformKnots(3, 1, {0, 1});
        ASSERT_TRUE(op.Approximate());
        for (double t : {0.0, 1.0 / 3, 2.0 / 3, 1.0})
            EXPECT_LE((op.Result->PointAt(t, 0) - quadrant->PointAt(t, 0)).Length(), 1e-12);
    }
    {
        SCOPED_TRACE("kept tangents point along the input's");
        KAM_Curve3dApproxOperator op;
        op.SetCurve(Ellipse(2, 1, KAM_PI));
        op.KnotVector = UniformKnots(3, 3, {0, 1});
        op.KeepStartTangent = op.KeepEndTangent = true;
        ASSERT_TRUE(op.Approximate());
        for (double t : {0.0, 1.0}) {
            const int side = t < 1 ? 1 : 0;
            EXPECT_LE(AngleBetween3d(op.Result->DerivativeAt(t, side), op.Curve->DerivativeAt(t, side)), 1e-9) << t;
        }
    }
    {
        SCOPED_TRACE("pieces between C0 breaks share their boundary point, on the input");
        KAM_Curve3dApproxOperator op;
        op.SetCurve(Ellipse(2, 1, KAM_PI));
        op.KnotVector = UniformKnots(3, 3, {0, 1}, 3);
        ASSERT_TRUE(op.Approximate());
        for (double t : {1.0 / 3, 2.0 / 3}) {
            EXPECT_LE((op.Result->PointAt(t, 0) - op.Curve->PointAt(t, 0)).Length(), 1e-12);
            EXPECT_LE((op.Result->PointAt(t, 1) - op.Result->PointAt(t, 0)).Length(), 1e-12);
        }
    }
    {
        SCOPED_TRACE("rational result with the given weights");
        KAM_Curve3dApproxOperator op;
        op.SetCurve(quadrant);
        op.KnotVector = UniformKnots(2, 1, {0, 1});
        op.Weights = List({1.0, std::sqrt(0.5), 1.0});
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const KAM_NurbsCurve3d* r = KAM_KindCast<KAM_NurbsCurve3d>(op.Result.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->IsRational());
        EXPECT_NEAR(r->Engine().Weight(1), std::sqrt(0.5), 1e-15);
        EXPECT_LT(op.MaxDeviation, 0.2);
    }
}

// A full closed ellipse declared closed: with a clamped vector the ends meet and the end legs are
// collinear; keeping the start point switches that off.
TEST(Curve3dApproxOperator, ClosureSmoothing) {
    const KAM_Curve3d_ptr loop = Ellipse(2, 1, KAM_TWO_PI);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "start point kept" : "smoothed");
        KAM_Curve3dApproxOperator op;
        op.SetCurve(loop);
        op.KnotVector = UniformKnots(3, 6, {0, 1});
        op.Closed = true;
        op.KeepStartPoint = keep;
        op.FairingWeights[0] = 0.01;
        ASSERT_TRUE(op.Approximate());
        const KAM_NurbsCurve3d* r = KAM_KindCast<KAM_NurbsCurve3d>(op.Result.Get());
        ASSERT_NE(r, nullptr);
        const int n = r->Count();
        KAM_Point3d p0, p1, q1, q0;
        ASSERT_TRUE(r->GetCV(0, p0) && r->GetCV(1, p1) && r->GetCV(n - 2, q1) && r->GetCV(n - 1, q0));
        EXPECT_LE((p0 - q0).Length(), 1e-12);
        const double angle = AngleBetween3d(p1 - p0, q0 - q1);
        if (keep) {
            EXPECT_GT(angle, 1e-6);
        } else {
            EXPECT_LE(angle, 1e-9);
        }
    }
}

// A run that makes no result must not answer with the last run's: the two-point vector on a closed
// input gives a degenerate line, which is refused after a good fit.
TEST(Curve3dApproxOperator, FailedRunClearsTheEarlierResult) {
    KAM_Curve3dApproxOperator op;
    op.SetCurve(Ellipse(2, 1, KAM_TWO_PI));
    op.KnotVector = UniformKnots(3, 4, {0, 1});
    op.MeasureDeviation = true;
    ASSERT_TRUE(op.Approximate());
    ASSERT_TRUE(op.Result);
    op.KnotVector = KAM_KnotVector(1, KAM_Interval(0, 1));
    EXPECT_FALSE(op.Approximate());
    EXPECT_FALSE(op.Result);
    EXPECT_FALSE(op.ResultCurve());
    EXPECT_FALSE(KAM_IsSet(op.MaxDeviation));

    struct Case {
        const char* name;
        bool noCurve;
        bool noSpan;
        KAM_Interval interval;
    };
    const double nan = std::nan("");
    for (const Case& c :
         {Case{"no input", true, false, {}}, Case{"no span", false, true, {}},
          Case{"NaN interval", false, false, {0.0, nan}}, Case{"empty interval", false, false, {0.5, 0.5}}}) {
        SCOPED_TRACE(c.name);
        KAM_Curve3dApproxOperator again;
        again.SetCurve(Ellipse(2, 1, 1.0));
        again.KnotVector = UniformKnots(3, 2, {0, 1});
        ASSERT_TRUE(again.Approximate());
        if (c.noCurve) again.SetCurve(KAM_Curve3d_ptr());
        if (c.noSpan) again.KnotVector = KAM_KnotVector();
        again.Interval = c.interval;
        EXPECT_FALSE(again.Approximate());
        EXPECT_FALSE(again.Result);
    }
}

// The input is sampled once for the deviation while the pieces stay; SetCurve forces a new sample.
TEST(Curve3dApproxOperator, InputSamplesAreCachedPerPiece) {
    KAM_Curve3dApproxOperator op;
    const KAM_Curve3d_ptr input = Ellipse(2, 1, KAM_PI);
    op.SetCurve(input);
    op.KnotVector = UniformKnots(3, 3, {0, 1}, 3);
    op.MeasureDeviation = true;
    op.AlwaysFit = true;
    ASSERT_TRUE(op.Approximate());
    const int first = op.InputEvaluations();
    EXPECT_EQ(first, 3);
    const double deviation = op.MaxDeviation;
    op.FairingWeights[0] = 0.001;
    ASSERT_TRUE(op.Approximate());
    EXPECT_EQ(op.InputEvaluations(), first);
    op.FairingWeights[0] = 0;
    ASSERT_TRUE(op.Approximate());
    EXPECT_EQ(op.MaxDeviation, deviation);
    op.SetCurve(input);
    ASSERT_TRUE(op.Approximate());
    EXPECT_EQ(op.InputEvaluations(), 2 * first);
}

// A tangent-continuous kink of the input (full multiplicity, collinear legs) stays tangent
// continuous in a fit on the input's knots.
TEST(Curve3dApproxOperator, AlwaysFitRestoresTangentContinuousKinks) {
    const std::vector<KAM_Point3d> p = {{0, 0, 0},   {1, 1, 0}, {2, 1.5, 0}, {3, 2, 0},
                                        {4, 2.5, 0}, {5, 1, 0}, {6, 0, 1}};
    KAM_NurbsCurve3d_ptr input = Nurbs(3, {0, 0, 0, 1, 1, 1, 2, 2, 2}, p);
    KAM_Curve3dApproxOperator op;
    op.SetCurve(input);
    op.KnotVector = input->Engine().Knots();
    op.AlwaysFit = true;
    op.FairingWeights[0] = 0.5;
    ASSERT_TRUE(op.Approximate());
    EXPECT_NE(op.Result.Get(), input.Get());
    EXPECT_LE(AngleBetween3d(op.Result->DerivativeAt(1, 0), op.Result->DerivativeAt(1, 1)), 1e-12);
}

TEST(ApproximateCurveOnKnots, ReachesTheTolerance) {
    struct Case {
        const char* name;
        double tolerance;
        double weight;
    };
    for (const Case& c : {Case{"1e-3 on an ellipse quadrant", 1e-3, 0.0}, Case{"1e-5", 1e-5, 0.0}}) {
        SCOPED_TRACE(c.name);
        const KAM_Curve3d_ptr quadrant = Ellipse(3, 1, KAM_HALF_PI);
        KAM_KnotVector knots = UniformKnots(3, 1, {0, 1});
        KAM_Curve3d_ptr result;
        double deviation = 0, w1 = c.weight, w2 = c.weight;
        ApproximateCurveOnKnots(quadrant, knots, result, deviation, 5, 100, 3, false, false, c.tolerance, 0.25, w1, w2);
        ASSERT_TRUE(result);
        EXPECT_LE(deviation, c.tolerance);
        EXPECT_LE(Hausdorff(*quadrant, *result), c.tolerance * 1.001);
        const KAM_NurbsCurve3d* r = KAM_KindCast<KAM_NurbsCurve3d>(result.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->Engine().Knots().IsEqual(knots, 0));
    }
}

// Fairing weights are relaxed before knots are added, and the best fit is kept even when later
// ones are worse.
TEST(ApproximateCurveOnKnots, RelaxesTheWeightsAndKeepsTheBestFit) {
    const KAM_Curve3d_ptr quadrant = Ellipse(3, 1, KAM_HALF_PI);
    KAM_Curve3dApproxOperator single;
    single.SetCurve(quadrant);
    single.KnotVector = UniformKnots(3, 1, {0, 1});
    single.FairingWeights[0] = single.FairingWeights[1] = 0.1;
    single.MeasureDeviation = true;
    ASSERT_TRUE(single.Approximate());

    KAM_KnotVector knots = UniformKnots(3, 1, {0, 1});
    KAM_Curve3d_ptr result;
    double deviation = 0, w1 = 0.1, w2 = 0.1;
    ApproximateCurveOnKnots(quadrant, knots, result, deviation, 5, 100, 3, false, false, 1e-3, 0.25, w1, w2);
    ASSERT_TRUE(result);
    EXPECT_LT(w2, 0.1);
    EXPECT_LE(deviation, single.MaxDeviation);
    EXPECT_NEAR(deviation, Hausdorff(*quadrant, *result), 1e-6);
}

TEST(ApproximateCurveOnKnots, OneFitAtToleranceZeroAndNoneWithoutInput) {
    const KAM_Curve3d_ptr quadrant = Ellipse(3, 1, KAM_HALF_PI);
    KAM_KnotVector knots = UniformKnots(3, 2, {0, 1});
    const KAM_KnotVector before(knots);
    KAM_Curve3d_ptr result;
    double deviation = 0, w1 = 0.5, w2 = 0.5;
    ApproximateCurveOnKnots(quadrant, knots, result, deviation, 5, 100, 3, false, false, 0.0, 0.25, w1, w2);
    ASSERT_TRUE(result);
    EXPECT_TRUE(knots.Compare(before));
    EXPECT_EQ(w1, 0.5);
    EXPECT_EQ(w2, 0.5);
    EXPECT_GT(deviation, 0.0);

    KAM_Curve3d_ptr none;
    ApproximateCurveOnKnots(KAM_Curve3d_ptr(), knots, none, deviation, 5, 100, 3, false, false, 1e-3, 0.25, w1, w2);
    EXPECT_FALSE(none);
    EXPECT_EQ(deviation, KAM_NO_APPROXIMATION);
    EXPECT_TRUE(knots.Compare(before));
}

// A corner of the input draws knot copies to it; with keepC1 they stop below the degree.
TEST(ApproximateCurveOnKnots, KnotCopiesAtACornerRespectTheLimit) {
    KAM_NurbsCurve3d_ptr corner = Nurbs(1, {0, 0.5, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    for (bool keepC1 : {false, true}) {
        SCOPED_TRACE(keepC1 ? "kept C1" : "free");
        KAM_KnotVector knots = UniformKnots(3, 1, {0, 1});
        KAM_Curve3d_ptr result;
        double deviation = 0, w1 = 0, w2 = 0;
        ApproximateCurveOnKnots(corner, knots, result, deviation, 3, 20, 3, true, keepC1, 1e-6, 0.25, w1, w2);
        ASSERT_TRUE(result);
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        ASSERT_TRUE(knots.GetDistinctKnots(values, multiplicities));
        int highest = 0;
        for (int i = 1; i + 1 < values.GetCount(); ++i) highest = std::max(highest, multiplicities[i]);
        EXPECT_LE(highest, keepC1 ? knots.Degree() - 1 : knots.Degree());
        EXPECT_LE(knots.SpanCount(), 20);
        // The degree-1 input is measured through the domain map, whose windowed projections may
        // stop at a farther local foot: the figure can run high (7.6e-5 against a true 4.0e-5
        // here), never below the true gap.
        EXPECT_GE(deviation, Hausdorff(*corner, *result) - 1e-6);
    }
}

TEST(Curve3dApproxOperator, PassParametersAreMetExactly) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= 8; ++i) breaks.Append(i / 8.0);
    struct Case {
        const char* name;
        KAM_Curve3d_ptr input;
        KAM_KnotVector knots;
        bool closed;
        bool rational;
        std::vector<double> at;
    };
    const Case cases[] = {
        {"open, four cubic spans",
         Ellipse(2, 1, KAM_PI),
         UniformKnots(3, 4, {0, 1}),
         false,
         false,
         {0.1, 0.37, 0.5, 0.93}},
        {"two in one span", Ellipse(2, 1, KAM_PI), UniformKnots(3, 2, {0, 1}), false, false, {0.2, 0.3}},
        {"a C0 break", Ellipse(2, 1, KAM_PI), UniformKnots(3, 2, {0, 1}, 3), false, false, {0.3, 0.8}},
        {"fixed weights", Ellipse(2, 1, KAM_PI), UniformKnots(3, 4, {0, 1}), false, true, {0.25, 0.61}},
        {"periodic, at the seam too",
         Ellipse(2, 1, KAM_TWO_PI),
         KAM_KnotVector(3, breaks, true),
         true,
         false,
         {0.0, 0.3, 0.71}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve3dApproxOperator plain, op;
        for (KAM_Curve3dApproxOperator* o : {&plain, &op}) {
            o->SetCurve(c.input);
            o->KnotVector = c.knots;
            o->Closed = c.closed;
            o->MeasureDeviation = true;
            if (c.rational)
                for (int j = 0; j < c.knots.Count(); ++j) o->Weights.Append(1.0 + 0.1 * (j % 3));
        }
        for (const double t : c.at) op.PassParameters.Append(t);
        ASSERT_TRUE(plain.Approximate());
        ASSERT_TRUE(op.Approximate());
        const KAM_Interval d = c.input->Domain();
        double slip = 0;
        for (const double t : c.at) {
            const double x = d.ParameterAt(t);
            slip = std::max(slip, (plain.Result->PointAt(x, 0) - c.input->PointAt(x, 0)).Length());
            EXPECT_LE((op.Result->PointAt(x, 0) - c.input->PointAt(x, 0)).Length(), 1e-12) << t;
        }
        // The plain fit misses the points, so the constraints did move the curve.
        EXPECT_GT(slip, 1e-6);
        // The deviation is measured on the moved curve.
        EXPECT_NEAR(op.MaxDeviation, Hausdorff(*c.input, *op.Result), 1e-6);
        EXPECT_LE(op.MaxDeviation, 2 * plain.MaxDeviation + slip);
        const KAM_NurbsCurve3d* r = KAM_KindCast<KAM_NurbsCurve3d>(op.Result.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->IsRational(), c.rational);
        // The points at C0 knots stay where the pieces' fits put them.
        KAM_Array<double> values;
        KAM_Array<int> mult;
        ASSERT_TRUE(c.knots.GetDistinctKnots(values, mult));
        for (int v = 1; v + 1 < values.GetCount(); ++v)
            if (mult[v] >= c.knots.Degree()) {
                const double x = d.ParameterAt(c.knots.Domain().NormalizedParameterAt(values[v]));
                EXPECT_LE((op.Result->PointAt(x, 0) - plain.Result->PointAt(x, 0)).Length(), 1e-12) << x;
            }
        if (c.closed) {
            EXPECT_EQ(r->Engine().PeriodicContinuity(), 2);
        } else {
            EXPECT_LE((op.Result->PointAt(d.t0, 1) - c.input->PointAt(d.t0, 1)).Length(), 1e-12);
            EXPECT_LE((op.Result->PointAt(d.t1, 0) - c.input->PointAt(d.t1, 0)).Length(), 1e-12);
        }
    }
    // A line on two control points has none free to move: the run fails.
    KAM_Curve3dApproxOperator op;
    op.SetCurve(Ellipse(2, 1, KAM_HALF_PI));
    op.KnotVector = UniformKnots(1, 1, {0, 1});
    op.PassParameters.Append(0.5);
    EXPECT_FALSE(op.Approximate());
    EXPECT_FALSE(op.Result);
}

TEST(MinPeriodicContinuity, SmallestOverTheList) {
    KAM_ObjectArray<KAM_NurbsCurve3d_ptr> curves;
    EXPECT_EQ(MinPeriodicContinuity(curves), -1);
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < 6; ++i) p.push_back({std::cos(i * 1.0), std::sin(i * 1.0), 0});
    KAM_NurbsCurve3d_ptr open = Nurbs(3, ClampedKnots(3, 3), p);
    curves.Append(open);
    EXPECT_EQ(MinPeriodicContinuity(curves), open->Engine().PeriodicContinuity());
    curves.Append(KAM_NurbsCurve3d_ptr());
    EXPECT_EQ(MinPeriodicContinuity(curves), -1);
}

// Bad arguments end the loop within its limits: a NaN tolerance, insert fraction or weight still
// gives the best fit found on at most maxSpans spans; an input with a NaN control point or an empty
// knot vector gives no fit and leaves the knots as they were.
TEST(ApproximateCurveOnKnots, BadArgumentsStayWithinTheLimits) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        bool nanInput;
        bool emptyKnots;
        double tolerance, fraction, weight;
        bool fits;
    };
    const Case cases[] = {
        {"NaN tolerance", false, false, nan, 0.25, 0.0, true},
        {"NaN insert fraction", false, false, 1e-13, nan, 0.0, true},
        {"NaN fairing weight", false, false, 1e-13, 0.25, nan, true},
        {"NaN control point", true, false, 1e-3, 0.25, 0.0, false},
        {"empty knot vector", false, true, 1e-3, 0.25, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve3d_ptr input = Ellipse(3, 1, KAM_HALF_PI);
        if (c.nanInput) {
            KAM_NurbsCurve3d_ptr broken =
                Nurbs(3, ClampedKnots(3, 2), {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0}, {4, 0, 0}});
            broken->Engine().Values()[7] = nan;  // the y of control point 2
            input = broken;
        }
        KAM_KnotVector knots = c.emptyKnots ? KAM_KnotVector() : UniformKnots(3, 1, {0, 1});
        const KAM_KnotVector before(knots);
        KAM_Curve3d_ptr result;
        double deviation = 0, w1 = c.weight, w2 = c.weight;
        const int maxSpans = 8;
        ApproximateCurveOnKnots(input, knots, result, deviation, 5, maxSpans, 1000, false, false, c.tolerance,
                                c.fraction, w1, w2);
        if (c.fits) {
            ASSERT_TRUE(result);
            EXPECT_TRUE(std::isfinite(deviation));
            EXPECT_LE(knots.SpanCount(), maxSpans);
            EXPECT_LE(knots.Degree(), 5);
            EXPECT_NEAR(deviation, Hausdorff(*input, *result), 1e-6);
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(deviation, KAM_NO_APPROXIMATION);
            EXPECT_TRUE(knots.Compare(before));
        }
    }
}

}  // namespace
