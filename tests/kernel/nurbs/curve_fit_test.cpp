// Tests of the curve fits: reproducing splines from samples and derivatives, fairing, end conditions.
#include "kernel/nurbs/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve_base.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

using Points = std::vector<std::vector<double>>;

struct Spline {
    int dimension = 3;
    KAM_KnotVector knots;
    Points cvs;                   // Euclidean
    std::vector<double> weights;  // empty: not rational
    int seam = -1;

    std::unique_ptr<KAM_NurbsCurveBase> Engine() const {
        const int n = knots.Count();
        auto e = std::make_unique<KAM_NurbsCurveBase>(dimension, knots.Degree(), n, !weights.empty());
        EXPECT_TRUE(e->AllocateStorage());
        e->Knots() = knots;
        for (int i = 0; i < n; ++i) {
            if (!weights.empty()) {
                EXPECT_TRUE(e->SetWeight(i, weights[i]));
            }
            EXPECT_TRUE(e->SetCV(i, cvs[i].data()));
        }
        return e;
    }
    // Point (order 0) or first derivative (order 1) at t.
    std::vector<double> At(double t, int order) const {
        auto e = Engine();
        std::vector<double> out((order + 1) * dimension);
        EXPECT_TRUE(e->Evaluate(t, out.data(), order, 0));
        return std::vector<double>(out.begin() + order * dimension, out.end());
    }
};

Spline RandomSpline(int dimension, int degree, int spans, int seam, bool rational, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> coord(-5.0, 5.0), weight(0.5, 2.0);
    Spline s;
    s.dimension = dimension;
    s.seam = seam;
    s.knots = kam_test::JitteredKnots(degree, spans, seam, true, 0.3, rng);
    const int n = s.knots.Count();
    const int free = seam < 0 ? n : n - seam - 1;
    for (int i = 0; i < n; ++i) {
        if (i < free) {
            std::vector<double> p(dimension);
            for (double& x : p) x = coord(rng);
            s.cvs.push_back(p);
            if (rational) s.weights.push_back(weight(rng));
        } else {
            s.cvs.push_back(s.cvs[i - free]);
            if (rational) s.weights.push_back(s.weights[i - free]);
        }
    }
    return s;
}

struct Fairing {
    double bending = 0.0, jerk = 0.0, harmonic = 0.0;
    double endPoint = 10.0, interiorPoint = 1.0, endDerivative = 1.0, interiorDerivative = 0.1;
};

// Runs the family member of the dimension (1: scalar, 2: plane, 3: space, more: vectors) and
// answers the control points, or nothing when it refused.
std::optional<Points> Fit(int dimension, const Points& points, const std::vector<double>& params, const Points& derivs,
                          const std::vector<double>& dparams, const KAM_KnotVector& knots, int seam,
                          const std::vector<double>* weights, const Fairing& f, int outCount = -1) {
    KAM_Array<double> pp, dp, w;
    for (double t : params) pp.Append(t);
    for (double t : dparams) dp.Append(t);
    if (weights)
        for (double x : *weights) w.Append(x);
    const int n = outCount < 0 ? knots.Count() : outCount;
    const double sentinel = 1234.5;
    Points result(n, std::vector<double>(dimension, sentinel));
    bool ok = false;
    if (dimension == 1) {
        KAM_Array<double> v, d, out;
        for (const auto& p : points) v.Append(p[0]);
        for (const auto& p : derivs) d.Append(p[0]);
        for (int i = 0; i < n; ++i) out.Append(sentinel);
        ok = SolveCurveFit1d(1, v, pp, d, dp, knots, seam, out, f.bending, f.jerk, f.harmonic, f.endPoint,
                             f.interiorPoint, f.endDerivative, f.interiorDerivative);
        for (int i = 0; i < n; ++i) result[i][0] = out[i];
    } else if (dimension == 2) {
        KAM_ArrayHolder<KAM_Point2d> v, d, out;
        for (const auto& p : points) v.Append({p[0], p[1]});
        for (const auto& p : derivs) d.Append({p[0], p[1]});
        for (int i = 0; i < n; ++i) out.Append({sentinel, sentinel});
        ok = SolveCurveFit2d(2, v, pp, d, dp, knots, seam, weights ? &w : nullptr, out, f.bending, f.jerk, f.harmonic,
                             f.endPoint, f.interiorPoint, f.endDerivative, f.interiorDerivative);
        for (int i = 0; i < n; ++i) result[i] = {out[i].x, out[i].y};
    } else if (dimension == 3) {
        KAM_ArrayHolder<KAM_Point3d> v, d, out;
        for (const auto& p : points) v.Append({p[0], p[1], p[2]});
        for (const auto& p : derivs) d.Append({p[0], p[1], p[2]});
        for (int i = 0; i < n; ++i) out.Append({sentinel, sentinel, sentinel});
        ok = SolveCurveFit(3, v, pp, d, dp, knots, seam, weights ? &w : nullptr, out, f.bending, f.jerk, f.harmonic,
                           f.endPoint, f.interiorPoint, f.endDerivative, f.interiorDerivative);
        for (int i = 0; i < n; ++i) result[i] = {out[i].x, out[i].y, out[i].z};
    } else {
        EXPECT_EQ(weights, nullptr);
        KAM_ObjectArray<KAM_Vector> v, d, out;
        const auto toVector = [](const std::vector<double>& p) {
            KAM_Vector x(uint32_t(p.size()), 0.0);
            for (size_t i = 0; i < p.size(); ++i) x[uint32_t(i)] = p[i];
            return x;
        };
        for (const auto& p : points) v.Append(toVector(p));
        for (const auto& p : derivs) d.Append(toVector(p));
        for (int i = 0; i < n; ++i) out.Append(KAM_Vector(uint32_t(dimension), sentinel));
        ok = SolveCurveEngineFit(dimension, v, pp, d, dp, knots, seam, out, f.bending, f.jerk, f.harmonic, f.endPoint,
                                 f.interiorPoint, f.endDerivative, f.interiorDerivative);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < dimension; ++c) result[i][c] = out[i][uint32_t(c)];
    }
    if (!ok) {
        for (const auto& p : result)
            for (double x : p) EXPECT_EQ(x, sentinel) << "a refused fit wrote its output";
        return std::nullopt;
    }
    return result;
}

double MaxDifference(const Points& a, const Points& b) {
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t c = 0; c < a[i].size(); ++c) worst = std::max(worst, std::fabs(a[i][c] - b[i][c]));
    return worst;
}

struct ReproCase {
    const char* name;
    int dimension, degree, spans, seam;
    bool rational;
};

const ReproCase kReproCases[] = {
    {"1d open cubic", 1, 3, 7, -1, false},           {"2d open quadratic", 2, 2, 6, -1, false},
    {"2d rational cubic", 2, 3, 8, -1, true},        {"3d open cubic", 3, 3, 10, -1, false},
    {"3d rational quintic", 3, 5, 6, -1, true},      {"5d open cubic", 5, 3, 9, -1, false},
    {"3d closed seam 0", 3, 3, 8, 0, false},         {"3d closed seam 1", 3, 3, 8, 1, false},
    {"3d closed seam 2", 3, 3, 8, 2, false},         {"2d rational closed seam 2", 2, 3, 7, 2, true},
    {"1d closed seam 2", 1, 3, 6, 2, false},         {"5d closed seam 1", 5, 3, 7, 1, false},
    {"3d rational closed seam 1", 3, 3, 9, 1, true}, {"40d open cubic", 40, 3, 6, -1, false},
};

// Samples of a spline at the span parameters of its own knots determine it: the fit returns its
// control points, with the seam's repeated points and the curve's weights.
TEST(CurveFit, ReproducesSplineFromItsSpanSamples) {
    unsigned seed = 1;
    for (const ReproCase& c : kReproCases) {
        SCOPED_TRACE(c.name);
        const Spline s = RandomSpline(c.dimension, c.degree, c.spans, c.seam, c.rational, seed++);
        ASSERT_EQ(s.knots.PeriodicContinuity() >= c.seam, true);
        const std::vector<double> params = SpanParameters(s.knots, c.seam);
        Points samples;
        for (double t : params) samples.push_back(s.At(t, 0));
        const auto fit =
            Fit(c.dimension, samples, params, {}, {}, s.knots, c.seam, c.rational ? &s.weights : nullptr, Fairing{});
        ASSERT_TRUE(fit.has_value());
        EXPECT_LE(MaxDifference(*fit, s.cvs), 1e-9);
    }
}

// Derivative rows carry the basis derivatives (and the quotient rule of rational curves): points
// and tangents of a spline, fewer points than control points, still give it back.
TEST(CurveFit, ReproducesSplineFromPointsAndDerivatives) {
    for (const bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const Spline s = RandomSpline(3, 3, 8, -1, rational, 40 + rational);
        const KAM_Interval dom = s.knots.Domain();
        std::vector<double> params, dparams;
        const int m = s.knots.Count() - 3;
        for (int i = 0; i < m; ++i) params.push_back(dom.t0 + (dom.t1 - dom.t0) * i / (m - 1));
        for (double f : {0.0, 0.37, 0.61, 1.0}) dparams.push_back(dom.t0 + (dom.t1 - dom.t0) * f);
        Points samples, derivs;
        for (double t : params) samples.push_back(s.At(t, 0));
        for (double t : dparams) derivs.push_back(s.At(t, 1));
        const auto fit =
            Fit(3, samples, params, derivs, dparams, s.knots, -1, rational ? &s.weights : nullptr, Fairing{});
        ASSERT_TRUE(fit.has_value());
        EXPECT_LE(MaxDifference(*fit, s.cvs), 1e-8);
    }
}

Points NoisySamples(const Spline& s, const std::vector<double>& params, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.3);
    Points out;
    for (double t : params) {
        auto p = s.At(t, 0);
        for (double& x : p) x += noise(rng);
        out.push_back(p);
    }
    return out;
}

std::vector<double> UniformParameters(const KAM_KnotVector& knots, int m) {
    const KAM_Interval d = knots.Domain();
    std::vector<double> p;
    for (int i = 0; i < m; ++i) p.push_back(d.t0 + (d.t1 - d.t0) * i / (m - 1));
    return p;
}

// Clamped open ends take the end samples exactly, whatever the weights and the fairing.
TEST(CurveFit, ClampedEndsEqualEndSamples) {
    for (const int dimension : {1, 2, 3, 5}) {
        SCOPED_TRACE(dimension);
        const Spline s = RandomSpline(dimension, 3, 8, -1, false, 70 + dimension);
        const auto params = UniformParameters(s.knots, 30);
        const Points samples = NoisySamples(s, params, 3);
        Fairing f;
        f.bending = 0.5;
        f.jerk = 0.1;
        f.endPoint = 0.01;
        const auto fit = Fit(dimension, samples, params, {}, {}, s.knots, -1, nullptr, f);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->front(), samples.front());
        EXPECT_EQ(fit->back(), samples.back());
    }
}

double Residual(const Spline& fitted, const Points& samples, const std::vector<double>& params) {
    double sum = 0.0;
    for (size_t i = 0; i < params.size(); ++i) {
        const auto p = fitted.At(params[i], 0);
        for (size_t c = 0; c < p.size(); ++c) sum += (p[c] - samples[i][c]) * (p[c] - samples[i][c]);
    }
    return sum;
}

double SecondDifferences(const Points& cvs) {
    double sum = 0.0;
    for (size_t i = 0; i + 2 < cvs.size(); ++i)
        for (size_t c = 0; c < cvs[i].size(); ++c) {
            const double d = cvs[i][c] - 2.0 * cvs[i + 1][c] + cvs[i + 2][c];
            sum += d * d;
        }
    return sum;
}

// A stiffer polygon costs distance to the data: raising the bending weight lowers the second
// differences of the control polygon and raises the residual.
TEST(CurveFit, BendingWeightTradesResidualForSmoothness) {
    std::mt19937_64 rng(9);
    Spline s = RandomSpline(3, 3, 12, -1, false, 11);
    // Uniform knots, so that the polygon's plain second differences measure what the rows penalise.
    KAM_Array<double> breaks;
    for (int i = 0; i <= 12; ++i) breaks.Append(i);
    s.knots = KAM_KnotVector(3, breaks, false);
    const auto params = UniformParameters(s.knots, 60);
    const Points samples = NoisySamples(s, params, 5);
    double lastBend = std::numeric_limits<double>::infinity(), lastResidual = -1.0;
    for (const double beta : {0.0, 0.05, 0.3, 2.0, 10.0}) {
        SCOPED_TRACE(beta);
        Fairing f;
        f.bending = beta;
        const auto fit = Fit(3, samples, params, {}, {}, s.knots, -1, nullptr, f);
        ASSERT_TRUE(fit.has_value());
        Spline fitted = s;
        fitted.cvs = *fit;
        const double bend = SecondDifferences(*fit), residual = Residual(fitted, samples, params);
        EXPECT_LT(bend, lastBend);
        EXPECT_GT(residual, lastResidual);
        lastBend = bend;
        lastResidual = residual;
    }
}

// Fairing rows vanish on the shapes they leave alone: bending on a line parametrised linearly over
// the Greville abscissae, jerk on a polygon quadratic in the index, the harmonic rows on an
// elliptic closed polygon. Heavy weights then change nothing.
TEST(CurveFit, FairingRowsVanishOnTheirNullShapes) {
    struct Case {
        const char* name;
        int seam;
        Fairing f;
    };
    Fairing bend, jerk, harmonic;
    bend.bending = 100.0;
    jerk.jerk = 100.0;
    harmonic.harmonic = 100.0;
    const Case cases[] = {{"bending", -1, bend}, {"jerk", -1, jerk}, {"harmonic", 2, harmonic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spline s = RandomSpline(3, 3, 9, c.seam, false, 21);
        const int n = s.knots.Count(), u = c.seam < 0 ? n : n - c.seam - 1;
        for (int j = 0; j < n; ++j) {
            const double g = s.knots.GrevilleAbscissa(j), i = j, a = 2.0 * KAM_PI * (j % u) / u;
            if (c.f.bending > 0) s.cvs[j] = {1.0 + 2.0 * g, -0.5 * g, 3.0 - g};
            if (c.f.jerk > 0) s.cvs[j] = {i * i, 1.0 - i, 0.25 * i * i + i};
            if (c.f.harmonic > 0) s.cvs[j] = {1.0 + 3.0 * std::cos(a), 2.0 * std::sin(a), std::cos(a) + std::sin(a)};
        }
        const auto params = SpanParameters(s.knots, c.seam);
        Points samples;
        for (double t : params) samples.push_back(s.At(t, 0));
        const auto fit = Fit(3, samples, params, {}, {}, s.knots, c.seam, nullptr, c.f);
        ASSERT_TRUE(fit.has_value());
        EXPECT_LE(MaxDifference(*fit, s.cvs), 1e-8);
    }
}

// A heavy harmonic weight pulls a closed polygon onto its constant and first harmonic; on an open
// curve the weight has no rows.
TEST(CurveFit, HarmonicWeightOnlyActsOnClosedCurves) {
    const Spline closed = RandomSpline(2, 3, 10, 2, false, 31);
    const auto params = SpanParameters(closed.knots, 2);
    Points samples;
    for (double t : params) samples.push_back(closed.At(t, 0));
    const int u = closed.knots.Count() - 3;
    const auto offEllipse = [u](const Points& p) {
        // Distance of the free polygon from its projection onto 1, cos, sin.
        double worst = 0.0;
        for (int c = 0; c < 2; ++c) {
            double a0 = 0, a1 = 0, b1 = 0;
            for (int j = 0; j < u; ++j) {
                const double t = 2.0 * KAM_PI * j / u;
                a0 += p[j][c] / u;
                a1 += 2.0 * p[j][c] * std::cos(t) / u;
                b1 += 2.0 * p[j][c] * std::sin(t) / u;
            }
            for (int j = 0; j < u; ++j) {
                const double t = 2.0 * KAM_PI * j / u;
                worst = std::max(worst, std::fabs(p[j][c] - (a0 + a1 * std::cos(t) + b1 * std::sin(t))));
            }
        }
        return worst;
    };
    Fairing heavy;
    heavy.harmonic = 1e3;
    const auto plain = Fit(2, samples, params, {}, {}, closed.knots, 2, nullptr, Fairing{});
    const auto pulled = Fit(2, samples, params, {}, {}, closed.knots, 2, nullptr, heavy);
    ASSERT_TRUE(plain && pulled);
    EXPECT_GT(offEllipse(*plain), 0.5);
    EXPECT_LT(offEllipse(*pulled), 1e-3);

    const Spline open = RandomSpline(2, 3, 10, -1, false, 32);
    const auto openParams = UniformParameters(open.knots, 40);
    const Points openSamples = NoisySamples(open, openParams, 2);
    const auto a = Fit(2, openSamples, openParams, {}, {}, open.knots, -1, nullptr, Fairing{});
    const auto b = Fit(2, openSamples, openParams, {}, {}, open.knots, -1, nullptr, heavy);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
}

// A derivative at a clamped end puts the second control point on the tangent line, on the side the
// derivative points to, even when the data pull the other way.
TEST(CurveFit, EndDerivativeSetsTangentLine) {
    for (const int dimension : {1, 2, 3, 5}) {
        SCOPED_TRACE(dimension);
        const Spline s = RandomSpline(dimension, 3, 8, -1, false, 50 + dimension);
        const auto params = UniformParameters(s.knots, 25);
        const Points samples = NoisySamples(s, params, 8);
        const KAM_Interval dom = s.knots.Domain();
        Points derivs = {s.At(dom.t0, 1), s.At(dom.t1, 1)};
        for (double& x : derivs[1]) x = -x;  // against the data
        const auto fit = Fit(dimension, samples, params, derivs, {dom.t0, dom.t1}, s.knots, -1, nullptr, Fairing{});
        ASSERT_TRUE(fit.has_value());
        const Points& r = *fit;
        const int n = int(r.size());
        const auto check = [&](const std::vector<double>& end, const std::vector<double>& next,
                               const std::vector<double>& d, double sign) {
            double dd = 0, dot = 0, vv = 0;
            for (int c = 0; c < dimension; ++c) {
                const double v = next[c] - end[c];
                dd += d[c] * d[c];
                dot += v * d[c];
                vv += v * v;
            }
            EXPECT_GE(sign * dot, 0.0);
            EXPECT_NEAR(dot * dot, vv * dd, 1e-9 * (vv * dd + 1.0));  // parallel
        };
        check(r[0], r[1], derivs[0], 1.0);
        check(r[n - 1], r[n - 2], derivs[1], -1.0);
    }
}

TEST(CurveFit, TwoPointsOnTwoControlPointsAreCopied) {
    KAM_KnotVector line(1, KAM_Interval(0.0, 1.0));
    const Points pts = {{1, 2, 3}, {4, 5, 6}};
    Fairing f;
    f.bending = 5.0;
    for (const int dimension : {1, 2, 3, 5}) {
        SCOPED_TRACE(dimension);
        Points p = pts;
        for (auto& x : p) x.resize(dimension, 7.0);
        const auto fit = Fit(dimension, p, {0.2, 0.3}, {}, {}, line, -1, nullptr, f);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(*fit, p);
    }
}

// Bad input of every kind refuses and leaves the output as it was (Fit checks the sentinel).
TEST(CurveFit, RefusesBadInput) {
    const Spline s = RandomSpline(3, 3, 6, -1, true, 61);
    const KAM_KnotVector& k = s.knots;
    const int n = k.Count();
    const auto good = UniformParameters(k, 20);
    const Points samples = NoisySamples(s, good, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto withParam = [&](int i, double t) {
        auto p = good;
        p[i] = t;
        return p;
    };
    std::vector<double> zeroWeight = s.weights, shortWeights = s.weights;
    zeroWeight[2] = 0.0;
    shortWeights.pop_back();
    const Points one = {samples[0]};
    const Points sameSpot(20, samples[3]);
    struct Case {
        const char* name;
        Points points;
        std::vector<double> params;
        Points derivs;
        std::vector<double> dparams;
        int seam;
        const std::vector<double>* weights;
        int outCount;
        Fairing f;
    };
    Fairing none;
    const Case cases[] = {
        {"parameter count", samples, std::vector<double>(good.begin(), good.end() - 1), {}, {}, -1, nullptr, n, none},
        {"derivative count", samples, good, {samples[0]}, {}, -1, nullptr, n, none},
        {"one point", one, {good[0]}, {}, {}, -1, nullptr, n, none},
        {"NaN parameter", samples, withParam(5, nan), {}, {}, -1, nullptr, n, none},
        {"NaN derivative parameter", samples, good, {samples[0]}, {nan}, -1, nullptr, n, none},
        {"decreasing parameters", samples, withParam(5, good[7]), {}, {}, -1, nullptr, n, none},
        {"zero weight", samples, good, {}, {}, -1, &zeroWeight, n, none},
        {"weight count", samples, good, {}, {}, -1, &shortWeights, n, none},
        {"output count", samples, good, {}, {}, -1, nullptr, n - 1, none},
        {"seam the knots refuse", samples, good, {}, {}, 1, nullptr, n, none},
        {"fewer rows than control points",
         Points(samples.begin(), samples.begin() + n - 1),
         std::vector<double>(good.begin(), good.begin() + n - 1),
         {},
         {},
         -1,
         nullptr,
         n,
         none},
        {"all points at one parameter", sameSpot, std::vector<double>(20, good[3]), {}, {}, -1, nullptr, n, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int dimension : {1, 2, 3, 5}) {
            if (c.weights && (dimension == 1 || dimension == 5)) continue;
            SCOPED_TRACE(dimension);
            Points pts = c.points, ders = c.derivs;
            for (auto& p : pts) p.resize(dimension, 1.0);
            for (auto& p : ders) p.resize(dimension, 1.0);
            EXPECT_FALSE(Fit(dimension, pts, c.params, ders, c.dparams, k, c.seam, c.weights, c.f, c.outCount));
        }
    }

    KAM_ArrayHolder<KAM_Point3d> pts, none3, out;
    KAM_Array<double> params, noParams;
    for (int i = 0; i < 20; ++i) {
        pts.Append({samples[i][0], samples[i][1], samples[i][2]});
        params.Append(good[i]);
    }
    for (int i = 0; i < n; ++i) out.Append({9, 9, 9});
    for (const int dimension : {0, 4})
        EXPECT_FALSE(
            SolveCurveFit(dimension, pts, params, none3, noParams, k, -1, nullptr, out, 0, 0, 0, 10, 1, 1, 0.1));
    EXPECT_FALSE(
        SolveCurveFit(3, pts, params, none3, noParams, KAM_KnotVector(), -1, nullptr, out, 0, 0, 0, 10, 1, 1, 0.1));

    // Vectors shorter than the dimension.
    KAM_ObjectArray<KAM_Vector> vpts, vders, vout;
    for (int i = 0; i < 20; ++i) vpts.Append(KAM_Vector(5, 1.0 + i));
    for (int i = 0; i < n; ++i) vout.Append(KAM_Vector(i == 2 ? 4 : 5, 9.0));
    EXPECT_FALSE(SolveCurveEngineFit(5, vpts, params, vders, noParams, k, -1, vout, 0, 0, 0, 10, 1, 1, 0.1));
    EXPECT_EQ(vout[0][0], 9.0);
}

TEST(CurveFit, FitCurvePointsSizesOutputOnSuccessOnly) {
    const Spline s = RandomSpline(3, 3, 5, -1, false, 81);
    const auto params = SpanParameters(s.knots, -1);
    KAM_ArrayHolder<KAM_Point3d> pts, none, out;
    KAM_Array<double> pp, noParams;
    for (double t : params) {
        const auto p = s.At(t, 0);
        pts.Append({p[0], p[1], p[2]});
        pp.Append(t);
    }
    out.Append({1, 1, 1});
    EXPECT_FALSE(FitCurvePoints(none, noParams, none, noParams, s.knots, -1, nullptr, out, 0, 0, 0, 10, 1, 1, 0.1));
    ASSERT_EQ(out.GetCount(), 1);
    ASSERT_TRUE(FitCurvePoints(pts, pp, none, noParams, s.knots, -1, nullptr, out, 0, 0, 0, 10, 1, 1, 0.1));
    ASSERT_EQ(out.GetCount(), s.knots.Count());
    for (int i = 0; i < out.GetCount(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[i][c], s.cvs[i][c], 1e-9);
}

// Dimension 2 of a space fit writes x and y only.
TEST(CurveFit, LowerDimensionLeavesOtherCoordinates) {
    const Spline s = RandomSpline(3, 3, 5, -1, false, 91);
    const auto params = SpanParameters(s.knots, -1);
    KAM_ArrayHolder<KAM_Point3d> pts, none, out;
    KAM_Array<double> pp, noParams;
    for (double t : params) {
        const auto p = s.At(t, 0);
        pts.Append({p[0], p[1], p[2]});
        pp.Append(t);
    }
    for (int i = 0; i < s.knots.Count(); ++i) out.Append({0, 0, 42});
    ASSERT_TRUE(SolveCurveFit(2, pts, pp, none, noParams, s.knots, -1, nullptr, out, 0, 0, 0, 10, 1, 1, 0.1));
    const int n = out.GetCount();
    for (int i = 1; i < n - 1; ++i) {
        EXPECT_NEAR(out[i].x, s.cvs[i][0], 1e-9);
        EXPECT_NEAR(out[i].y, s.cvs[i][1], 1e-9);
        EXPECT_EQ(out[i].z, 42.0);
    }
    EXPECT_EQ(out[0].z, pts[0].z);  // the clamped end copies the whole point
}

}  // namespace
