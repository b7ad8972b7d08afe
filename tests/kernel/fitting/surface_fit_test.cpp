// Tests of the surface fits: reproducing spline surfaces, by direction and simultaneous, rational columns.
#include "kernel/fitting/surface_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "core/array_holder.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

using Grid = KAM_Matrix<KAM_Point3d>;

enum class Weights { none, separable, general };

// A tensor-product spline with its control net, row i of the net in u, column j in v; the rows and
// columns past the free ones of a closed direction repeat the first ones.
struct Net {
    KAM_KnotVector u, v;
    int seamU = -1, seamV = -1;
    Grid cvs;
    std::optional<KAM_Matrix<double>> weights;

    KAM_NurbsSurface_ptr Surface() const {
        KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(u, v, weights.has_value()));
        for (int i = 0; i < cvs.Rows(); ++i)
            for (int j = 0; j < cvs.Columns(); ++j) {
                EXPECT_TRUE(s->SetCV(i, j, cvs(i, j)));
                if (weights) {
                    EXPECT_TRUE(s->SetWeight(i, j, (*weights)(i, j)));
                }
            }
        return s;
    }
};

struct NetShape {
    int degreeU, spansU, seamU;
    bool clampedU;
    int degreeV, spansV, seamV;
    bool clampedV;
    Weights weights;
};

Net RandomNet(const NetShape& shape, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> coord(-5.0, 5.0), weight(0.5, 2.0);
    Net net;
    net.seamU = shape.seamU;
    net.seamV = shape.seamV;
    net.u = kam_test::JitteredKnots(shape.degreeU, shape.spansU, shape.seamU, shape.clampedU, 0.25, rng);
    net.v = kam_test::JitteredKnots(shape.degreeV, shape.spansV, shape.seamV, shape.clampedV, 0.25, rng);
    EXPECT_GE(net.u.PeriodicContinuity(), shape.seamU);
    EXPECT_GE(net.v.PeriodicContinuity(), shape.seamV);
    const int nu = net.u.Count(), nv = net.v.Count();
    const int fu = shape.seamU < 0 ? nu : nu - shape.seamU - 1, fv = shape.seamV < 0 ? nv : nv - shape.seamV - 1;
    net.cvs = Grid(nu, nv);
    std::vector<double> wu(nu), wv(nv);
    for (double& w : wu) w = weight(rng);
    for (double& w : wv) w = weight(rng);
    if (shape.weights != Weights::none) net.weights = KAM_Matrix<double>(nu, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            if (i < fu && j < fv) {
                net.cvs(i, j) = {coord(rng), coord(rng), coord(rng)};
                if (shape.weights == Weights::separable) (*net.weights)(i, j) = wu[i] * wv[j];
                if (shape.weights == Weights::general) (*net.weights)(i, j) = weight(rng);
            } else {
                net.cvs(i, j) = net.cvs(i % fu, j % fv);
                if (net.weights) (*net.weights)(i, j) = (*net.weights)(i % fu, j % fv);
            }
        }
    return net;
}

// Everything SolveSurfaceFit takes, so that a case can break one input.
struct SurfaceData {
    Grid points, uDerivatives, vDerivatives, twists;
    KAM_Array<double> u, v, du, dv;
    KAM_KnotVector uKnots, vKnots;
    int uSeam = -1, vSeam = -1;
    std::optional<KAM_Matrix<double>> weights;
    KAM_WeightPair bending{0, 0}, jerk{0, 0}, harmonic{0, 0};
    bool simultaneous = false;
    KAM_WeightPair endPoint{10, 10}, interiorPoint{1, 1}, endDerivative{1, 1}, interiorDerivative{0.1, 0.1};
};

// Samples of the net's surface at the parameter lists: points at u x v, u-derivatives at du x v,
// v-derivatives at u x dv and, when asked, twists at du x dv.
SurfaceData Sample(const Net& net, const std::vector<double>& u, const std::vector<double>& v,
                   const std::vector<double>& du = {}, const std::vector<double>& dv = {}, bool twists = false) {
    const KAM_NurbsSurface_ptr s = net.Surface();
    const auto at = [&](double a, double b, int partial) {
        double values[18];
        EXPECT_TRUE(s->Evaluate(a, b, values, 2, 0, 0));
        return KAM_Point3d{values[3 * partial], values[3 * partial + 1], values[3 * partial + 2]};
    };
    SurfaceData d;
    d.u = List(u);
    d.v = List(v);
    d.du = List(du);
    d.dv = List(dv);
    d.uKnots = net.u;
    d.vKnots = net.v;
    d.uSeam = net.seamU;
    d.vSeam = net.seamV;
    d.weights = net.weights;
    const auto fill = [&](Grid& g, const std::vector<double>& a, const std::vector<double>& b, int partial) {
        if (a.empty() || b.empty()) return;
        g = Grid(int(a.size()), int(b.size()));
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t j = 0; j < b.size(); ++j) g(int(i), int(j)) = at(a[i], b[j], partial);
    };
    fill(d.points, u, v, 0);
    fill(d.uDerivatives, du, v, 1);
    fill(d.vDerivatives, u, dv, 2);
    if (twists) fill(d.twists, du, dv, 4);
    return d;
}

const KAM_Point3d kSentinel{1234.5, -6.5, 0.25};

// SolveSurfaceFit on the data; on refusal checks that the output kept its contents.
std::optional<Grid> Fit(const SurfaceData& d) {
    Grid out(2, 3);
    for (int i = 0; i < out.Count(); ++i) out.Data()[i] = kSentinel;
    const bool ok =
        SolveSurfaceFit(d.points, d.u, d.v, d.uDerivatives, d.vDerivatives, d.du, d.dv, d.twists, d.uKnots, d.vKnots,
                        d.uSeam, d.vSeam, d.weights ? &*d.weights : nullptr, out, d.bending, d.jerk, d.harmonic,
                        d.simultaneous, d.endPoint, d.interiorPoint, d.endDerivative, d.interiorDerivative);
    if (!ok) {
        EXPECT_EQ(out.Rows(), 2);
        EXPECT_EQ(out.Columns(), 3);
        for (int i = 0; i < out.Count(); ++i) EXPECT_EQ(out.Data()[i], kSentinel) << "a refused fit wrote its output";
        return std::nullopt;
    }
    return out;
}

double MaxDifference(const Grid& a, const Grid& b) {
    if (a.Rows() != b.Rows() || a.Columns() != b.Columns()) return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (int i = 0; i < a.Count(); ++i)
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(a.Data()[i][k] - b.Data()[i][k]));
    return worst;
}

// m parameters spread evenly over the domain; a closed direction leaves out the end that repeats
// the start.
std::vector<double> Uniform(const KAM_KnotVector& knots, int m, bool closed = false) {
    const KAM_Interval d = knots.Domain();
    std::vector<double> p;
    for (int i = 0; i < m; ++i) p.push_back(d.t0 + (d.t1 - d.t0) * i / (closed ? m : m - 1));
    return p;
}

void AddNoise(Grid& g, unsigned seed, double size = 0.3) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, size);
    for (int i = 0; i < g.Count(); ++i)
        for (int k = 0; k < 3; ++k) g.Data()[i][k] += noise(rng);
}

struct ReproCase {
    const char* name;
    NetShape shape;
    bool simultaneous;
    int oversample;  // 0: the span parameters; otherwise that many uniform samples per control point
};

const ReproCase kReproCases[] = {
    {"bicubic", {3, 5, -1, true, 3, 4, -1, true, Weights::none}, false, 0},
    {"bicubic simultaneous", {3, 5, -1, true, 3, 4, -1, true, Weights::none}, true, 0},
    {"quadratic by quintic, oversampled", {2, 6, -1, true, 5, 2, -1, true, Weights::none}, false, 2},
    {"oversampled simultaneous", {2, 6, -1, true, 3, 3, -1, true, Weights::none}, true, 2},
    {"floating ends", {3, 4, -1, false, 2, 5, -1, false, Weights::none}, false, 2},
    {"closed in u, seam 2", {3, 7, 2, false, 3, 4, -1, true, Weights::none}, false, 0},
    {"closed in u and v", {3, 6, 2, false, 2, 6, 1, false, Weights::none}, false, 0},
    {"closed in v, simultaneous", {3, 4, -1, true, 3, 7, 2, false, Weights::none}, true, 0},
    {"separable weights", {3, 5, -1, true, 2, 4, -1, true, Weights::separable}, false, 0},
    {"separable weights, closed", {3, 6, 1, false, 3, 4, -1, true, Weights::separable}, false, 2},
    {"general weights", {3, 5, -1, true, 2, 4, -1, true, Weights::general}, false, 0},
    {"general weights, closed, simultaneous", {2, 6, 1, false, 3, 4, -1, true, Weights::general}, true, 2},
    {"two control rows", {1, 1, -1, true, 3, 5, -1, true, Weights::none}, false, 0},
    {"two control rows, rational", {1, 1, -1, true, 3, 5, -1, true, Weights::general}, false, 0},
    {"two control columns, rational", {3, 5, -1, true, 1, 1, -1, true, Weights::general}, true, 0},
    {"bilinear", {1, 1, -1, true, 1, 1, -1, true, Weights::none}, false, 0},
};

// Samples of a spline surface determine it: every path gives back its control net.
TEST(SurfaceFit, ReproducesSplineSurfaceFromItsSamples) {
    unsigned seed = 1;
    for (const ReproCase& c : kReproCases) {
        SCOPED_TRACE(c.name);
        const Net net = RandomNet(c.shape, seed++);
        const auto params = [&](const KAM_KnotVector& k, int seam) {
            if (c.oversample == 0) return SpanParameters(k, seam);
            const int free = seam < 0 ? k.Count() : k.Count() - seam - 1;
            return Uniform(k, c.oversample * free, seam >= 0);
        };
        SurfaceData d = Sample(net, params(net.u, net.seamU), params(net.v, net.seamV));
        d.simultaneous = c.simultaneous;
        const auto fit = Fit(d);
        ASSERT_TRUE(fit.has_value());
        EXPECT_LE(MaxDifference(*fit, net.cvs), 1e-9);
    }
}

// Derivative rows make up for missing point rows, in each order of the passes, with twists carrying
// the v-derivatives into the u control rows, and with the quotient rule of the rational basis.
TEST(SurfaceFit, ReproducesSplineSurfaceFromPointsAndDerivatives) {
    struct Case {
        const char* name;
        bool uDerivatives, vDerivatives, twists, simultaneous;
        Weights weights;
    };
    const Case cases[] = {
        {"u-derivatives, u pass first", true, false, false, false, Weights::none},
        {"v-derivatives, v pass first", false, true, false, false, Weights::none},
        {"both with twists", true, true, true, false, Weights::none},
        {"both, separable weights", true, true, true, false, Weights::separable},
        {"both, simultaneous", true, true, false, true, Weights::none},
        {"both, general weights", true, true, false, false, Weights::general},
    };
    unsigned seed = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Net net = RandomNet({3, 5, -1, true, 3, 4, -1, true, c.weights}, seed++);
        const KAM_Interval du = net.u.Domain(), dv = net.v.Domain();
        // Two point samples fewer than control points in a direction with derivatives at both ends
        // and one inside; the simultaneous system also gets the full point grid in the other.
        const int nu = net.u.Count(), nv = net.v.Count();
        const bool oneSystem = c.simultaneous || c.weights == Weights::general;
        const std::vector<double> u = Uniform(net.u, c.uDerivatives && !oneSystem ? nu - 2 : nu);
        const std::vector<double> v = Uniform(net.v, c.vDerivatives && !oneSystem ? nv - 2 : nv);
        std::vector<double> uPrime, vPrime;
        if (c.uDerivatives) uPrime = {du.t0, du.t0 + 0.37 * (du.t1 - du.t0), du.t1};
        if (c.vDerivatives) vPrime = {dv.t0, dv.t0 + 0.61 * (dv.t1 - dv.t0), dv.t1};
        SurfaceData d = Sample(net, u, v, uPrime, vPrime, c.twists);
        d.simultaneous = c.simultaneous;
        const auto fit = Fit(d);
        ASSERT_TRUE(fit.has_value());
        EXPECT_LE(MaxDifference(*fit, net.cvs), 1e-8);
    }
}

// Least squares over a tensor grid with weights that are a product of per-row and per-column
// weights separates: fitting the columns and then the rows solves the simultaneous system. Floating
// ends keep the end conditions out, so the two answers agree on noisy data.
TEST(SurfaceFit, DirectionByDirectionSolvesTheSimultaneousSystem) {
    struct Case {
        const char* name;
        NetShape shape;
        bool uDerivatives;
    };
    const Case cases[] = {
        {"polynomial", {3, 5, -1, false, 2, 6, -1, false, Weights::none}, false},
        {"separable weights", {3, 5, -1, false, 3, 4, -1, false, Weights::separable}, false},
        {"closed in u", {3, 6, 2, false, 2, 5, -1, false, Weights::separable}, false},
        {"u-derivatives", {3, 5, -1, false, 3, 4, -1, false, Weights::separable}, true},
    };
    unsigned seed = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Net net = RandomNet(c.shape, seed++);
        const KAM_Interval du = net.u.Domain();
        std::vector<double> uPrime;
        if (c.uDerivatives) uPrime = {du.t0 + 0.2 * (du.t1 - du.t0), du.t0 + 0.7 * (du.t1 - du.t0)};
        SurfaceData d = Sample(net, Uniform(net.u, 3 * net.u.Count(), c.shape.seamU >= 0),
                               Uniform(net.v, 2 * net.v.Count() + 1), uPrime);
        AddNoise(d.points, seed);
        AddNoise(d.uDerivatives, seed + 1);
        // One point weight throughout, so that the larger and the product of the two agree.
        d.endPoint = d.interiorPoint = {1, 1};
        d.interiorDerivative = {0.4, 0.1};
        const auto byDirection = Fit(d);
        d.simultaneous = true;
        const auto simultaneous = Fit(d);
        ASSERT_TRUE(byDirection.has_value());
        ASSERT_TRUE(simultaneous.has_value());
        EXPECT_LE(MaxDifference(*byDirection, *simultaneous), 1e-9);
        EXPECT_GT(MaxDifference(*byDirection, net.cvs), 1e-3) << "the noise should leave a residual";
    }
}

// Clamped open knots in both directions: the corner control points are the corner samples exactly,
// whatever the fairing and the end point weights.
TEST(SurfaceFit, ClampedCornersEqualCornerSamples) {
    for (const bool simultaneous : {false, true}) {
        for (const Weights weights : {Weights::none, Weights::general}) {
            SCOPED_TRACE(simultaneous ? "simultaneous" : "by direction");
            SCOPED_TRACE(weights == Weights::none ? "polynomial" : "rational");
            const Net net = RandomNet({3, 5, -1, true, 2, 4, -1, true, weights}, 120 + simultaneous);
            SurfaceData d = Sample(net, Uniform(net.u, 20), Uniform(net.v, 15));
            AddNoise(d.points, 7);
            d.simultaneous = simultaneous;
            d.bending = {0.5, 0.2};
            d.jerk = {0.1, 0.1};
            d.endPoint = {0.01, 0.02};
            const auto fit = Fit(d);
            ASSERT_TRUE(fit.has_value());
            const int nu = fit->Rows(), nv = fit->Columns(), m = d.points.Rows(), k = d.points.Columns();
            EXPECT_EQ((*fit)(0, 0), d.points(0, 0));
            EXPECT_EQ((*fit)(nu - 1, 0), d.points(m - 1, 0));
            EXPECT_EQ((*fit)(0, nv - 1), d.points(0, k - 1));
            EXPECT_EQ((*fit)(nu - 1, nv - 1), d.points(m - 1, k - 1));
        }
    }
}

// Sum of the squared differences of the given order (2 or 3) along the rows and the columns of the net.
double Differences(const Grid& net, int order) {
    const double coefficients[2][4] = {{1, -2, 1, 0}, {-1, 3, -3, 1}};
    const double* c = coefficients[order - 2];
    double sum = 0.0;
    for (int i = 0; i < net.Rows(); ++i)
        for (int j = 0; j < net.Columns(); ++j) {
            KAM_Point3d alongU{0, 0, 0}, alongV{0, 0, 0};
            for (int k = 0; k <= order; ++k) {
                if (i + order < net.Rows()) alongU += c[k] * net(i + k, j);
                if (j + order < net.Columns()) alongV += c[k] * net(i, j + k);
            }
            for (const KAM_Point3d& d : {alongU, alongV}) sum += d.x * d.x + d.y * d.y + d.z * d.z;
        }
    return sum;
}

// Sum over the columns of the net of the squared distance of their first `free` points (one period
// of a closed polygon in u) from the polygon's constant and first harmonic.
double HarmonicResidual(const Grid& net, int free) {
    double sum = 0.0;
    for (int j = 0; j < net.Columns(); ++j)
        for (int k = 0; k < 3; ++k) {
            double mean = 0.0, cosine = 0.0, sine = 0.0;
            for (int i = 0; i < free; ++i) {
                const double x = net(i, j)[k], angle = 2.0 * KAM_PI * i / free;
                mean += x / free;
                cosine += 2.0 * x * std::cos(angle) / free;
                sine += 2.0 * x * std::sin(angle) / free;
            }
            for (int i = 0; i < free; ++i) {
                const double angle = 2.0 * KAM_PI * i / free;
                const double r = net(i, j)[k] - (mean + cosine * std::cos(angle) + sine * std::sin(angle));
                sum += r * r;
            }
        }
    return sum;
}

// Each fairing term smooths the control net of a fit of noisy samples by its own measure, along
// every row and column of control points: bending the second differences, jerk the third ones, and
// harmonic fairing of a closed direction the departure from an ellipse.
TEST(SurfaceFit, FairingWeightsSmoothTheNet) {
    struct Case {
        const char* name;
        NetShape shape;
        KAM_WeightPair SurfaceData::*weight;
        std::function<double(const Grid&)> roughness;
    };
    const Case cases[] = {
        {"bending",
         {3, 8, -1, true, 3, 7, -1, true, Weights::none},
         &SurfaceData::bending,
         [](const Grid& net) { return Differences(net, 2); }},
        {"jerk",
         {3, 8, -1, true, 3, 7, -1, true, Weights::none},
         &SurfaceData::jerk,
         [](const Grid& net) { return Differences(net, 3); }},
        {"harmonic, closed in u",
         {3, 9, 2, false, 3, 5, -1, true, Weights::none},
         &SurfaceData::harmonic,
         [](const Grid& net) { return HarmonicResidual(net, net.Rows() - 3); }},
    };
    for (const Case& c : cases) {
        for (const bool simultaneous : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(simultaneous ? "simultaneous" : "by direction");
            const Net net = RandomNet(c.shape, 140);
            SurfaceData d = Sample(net, Uniform(net.u, 25, c.shape.seamU >= 0), Uniform(net.v, 22));
            AddNoise(d.points, 9, 1.0);
            d.simultaneous = simultaneous;
            double previous = std::numeric_limits<double>::infinity();
            for (const double weight : {0.0, 0.3, 3.0}) {
                SCOPED_TRACE(weight);
                d.*c.weight = {weight, weight};
                const auto fit = Fit(d);
                ASSERT_TRUE(fit.has_value());
                const double roughness = c.roughness(*fit);
                EXPECT_LT(roughness, 0.8 * previous);
                previous = roughness;
            }
        }
    }
}

// The simultaneous system stops at its size limit; separable weights keep large nets on the
// direction-by-direction path, weights that do not factor send them to the refusal.
TEST(SurfaceFit, SimultaneousSystemRefusesNetsPastItsLimit) {
    struct Case {
        const char* name;
        int countU, countV;
        bool simultaneous;
        Weights weights;
        bool ok;
    };
    const Case cases[] = {
        {"at the limit", 32, 64, true, Weights::none, true},
        {"past the limit", 33, 64, true, Weights::none, false},
        {"large, by direction", 70, 70, false, Weights::none, true},
        {"large, separable weights", 70, 70, false, Weights::separable, true},
        {"large, weights that do not factor", 70, 70, false, Weights::general, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Net net = RandomNet({3, c.countU - 3, -1, true, 3, c.countV - 3, -1, true, c.weights}, 160);
        ASSERT_EQ(net.cvs.Rows(), c.countU);
        ASSERT_EQ(net.cvs.Columns(), c.countV);
        SurfaceData d = Sample(net, SpanParameters(net.u, -1), SpanParameters(net.v, -1));
        d.simultaneous = c.simultaneous;
        const auto fit = Fit(d);
        ASSERT_EQ(fit.has_value(), c.ok);
        if (c.ok) {
            EXPECT_LE(MaxDifference(*fit, net.cvs), 1e-8);
        }
    }
}

// Malformed input is refused on both paths and leaves the output as it was.
TEST(SurfaceFit, RefusesMalformedInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Net net = RandomNet({3, 4, -1, true, 2, 4, -1, true, Weights::separable}, 200);
    const KAM_Interval du = net.u.Domain(), dv = net.v.Domain();
    const SurfaceData base = Sample(net, Uniform(net.u, 10), Uniform(net.v, 9), {du.t0, du.t1}, {dv.t1}, true);
    struct Case {
        const char* name;
        std::function<void(SurfaceData&)> breakIt;
    };
    const Case cases[] = {
        {"u parameter missing", [](SurfaceData& d) { d.u.SetCount(d.u.GetCount() - 1); }},
        {"v parameters unsorted", [](SurfaceData& d) { std::swap(d.v[2], d.v[5]); }},
        {"u parameter not a number", [nan](SurfaceData& d) { d.u[3] = nan; }},
        {"v parameters empty", [](SurfaceData& d) { d.v.SetCount(0); }},
        {"sample not a number", [nan](SurfaceData& d) { d.points(4, 4).y = nan; }},
        {"sample infinite", [](SurfaceData& d) { d.points(0, 0).x = std::numeric_limits<double>::infinity(); }},
        {"one row of samples",
         [](SurfaceData& d) {
             d.points = Grid(1, d.points.Columns());
             d.u.SetCount(1);
         }},
        {"zero weight", [](SurfaceData& d) { (*d.weights)(2, 3) = 0.0; }},
        {"negative weight", [](SurfaceData& d) { (*d.weights)(0, 0) = -1.0; }},
        {"weight not a number", [nan](SurfaceData& d) { (*d.weights)(1, 1) = nan; }},
        {"weights of the wrong size", [](SurfaceData& d) { d.weights = KAM_Matrix<double>(3, 3); }},
        {"empty u knots", [](SurfaceData& d) { d.uKnots = KAM_KnotVector(); }},
        {"v knots decrease", [](SurfaceData& d) { *d.vKnots.KnotPtr(3) = -10.0; }},
        {"seam the knots do not allow", [](SurfaceData& d) { d.uSeam = 1; }},
        {"u-derivative grid of the wrong width", [](SurfaceData& d) { d.uDerivatives = Grid(2, 3); }},
        {"u-derivative parameter without a grid row", [](SurfaceData& d) { d.du.Append(0.5); }},
        {"v-derivatives without parameters", [](SurfaceData& d) { d.dv.SetCount(0); }},
        {"derivative not a number", [nan](SurfaceData& d) { d.vDerivatives(2, 0).z = nan; }},
        {"twist grid of the wrong size", [](SurfaceData& d) { d.twists = Grid(1, 1); }},
    };
    for (const bool simultaneous : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(simultaneous ? "simultaneous" : "by direction");
            SurfaceData d = base;
            d.simultaneous = simultaneous;
            ASSERT_TRUE(Fit(d).has_value());
            c.breakIt(d);
            EXPECT_FALSE(Fit(d).has_value());
        }
    }
}

// Each curve of a grid fit is the curve fit of its own data: one shared system changes nothing,
// and direction 1 is direction 0 on the transposed grid.
TEST(FitGridCurves, EqualsCurveFitOfEveryCurve) {
    struct Case {
        const char* name;
        int degree, spans, seam;
        bool rational, derivatives;
        double bending, jerk, harmonic;
    };
    const Case cases[] = {
        {"open cubic", 3, 6, -1, false, false, 0.0, 0.0, 0.0},
        {"open cubic, derivatives and fairing", 3, 6, -1, false, true, 0.3, 0.1, 0.0},
        {"rational quadratic with derivatives", 2, 5, -1, true, true, 0.1, 0.0, 0.0},
        {"closed seam 2 with harmonic fairing", 3, 7, 2, false, true, 0.2, 0.05, 0.5},
    };
    unsigned seed = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 rng(seed++);
        std::uniform_real_distribution<double> coord(-3.0, 3.0), weight(0.5, 2.0);
        const KAM_KnotVector knots = kam_test::JitteredKnots(c.degree, c.spans, c.seam, true, 0.25, rng);
        const KAM_Interval dom = knots.Domain();
        const int curves = 4, m = 3 * knots.Count();
        const std::vector<double> params = Uniform(knots, m, c.seam >= 0);
        std::vector<double> dparams;
        if (c.derivatives) dparams = {dom.t0, dom.t0 + 0.4 * (dom.t1 - dom.t0), dom.t1};
        const int r = int(dparams.size());
        Grid grid(m, curves), slopes(r, curves);
        for (int i = 0; i < grid.Count(); ++i) grid.Data()[i] = {coord(rng), coord(rng), coord(rng)};
        for (int i = 0; i < slopes.Count(); ++i) slopes.Data()[i] = {coord(rng), coord(rng), coord(rng)};
        KAM_Array<double> weights;
        for (int j = 0; j < knots.Count(); ++j) weights.Append(weight(rng));
        const KAM_Array<double>* w = c.rational ? &weights : nullptr;
        const KAM_Array<double> tp = List(params), dp = List(dparams);

        Grid columns;
        ASSERT_TRUE(FitGridCurves(0, grid, tp, slopes, dp, knots, c.seam, w, columns, c.bending, c.jerk, c.harmonic,
                                  10.0, 1.0, 1.0, 0.1));
        ASSERT_EQ(columns.Rows(), knots.Count());
        ASSERT_EQ(columns.Columns(), curves);
        for (int k = 0; k < curves; ++k) {
            SCOPED_TRACE(k);
            KAM_ArrayHolder<KAM_Point3d> points, derivatives, cvs;
            for (int i = 0; i < m; ++i) points.Append(grid(i, k));
            for (int i = 0; i < r; ++i) derivatives.Append(slopes(i, k));
            ASSERT_TRUE(FitCurvePoints(points, tp, derivatives, dp, knots, c.seam, w, cvs, c.bending, c.jerk,
                                       c.harmonic, 10.0, 1.0, 1.0, 0.1));
            for (int j = 0; j < knots.Count(); ++j) {
                const KAM_Point3d diff = columns(j, k) - cvs[j];
                EXPECT_LE(std::max({std::fabs(diff.x), std::fabs(diff.y), std::fabs(diff.z)}), 1e-11);
            }
        }

        Grid transposed(curves, m), slopesT(curves, r), rows;
        for (int i = 0; i < m; ++i)
            for (int k = 0; k < curves; ++k) transposed(k, i) = grid(i, k);
        for (int i = 0; i < r; ++i)
            for (int k = 0; k < curves; ++k) slopesT(k, i) = slopes(i, k);
        ASSERT_TRUE(FitGridCurves(1, transposed, tp, slopesT, dp, knots, c.seam, w, rows, c.bending, c.jerk, c.harmonic,
                                  10.0, 1.0, 1.0, 0.1));
        ASSERT_EQ(rows.Rows(), curves);
        ASSERT_EQ(rows.Columns(), knots.Count());
        for (int j = 0; j < knots.Count(); ++j)
            for (int k = 0; k < curves; ++k) EXPECT_EQ(rows(k, j), columns(j, k));
    }
}

// The v-derivative of a tensor spline along v = v_j is a spline in u whose control points are the
// v-derivatives at v_j of the net's rows: the derivative fit, given v-derivative samples on fewer
// u-rows than control rows and twists at both ends and inside, gives back exactly those points.
TEST(FitGridCurves, DerivativeCurvesCarryTheVDerivativesToTheControlRows) {
    const Net net = RandomNet({3, 5, -1, true, 3, 4, -1, true, Weights::none}, 710);
    const KAM_Interval du = net.u.Domain(), dv = net.v.Domain();
    const int nu = net.u.Count(), nv = net.v.Count();
    const std::vector<double> v = {dv.t0, dv.t0 + 0.3 * (dv.t1 - dv.t0), dv.t0 + 0.8 * (dv.t1 - dv.t0)};
    const std::vector<double> uPrime = {du.t0, du.t0 + 0.37 * (du.t1 - du.t0), du.t1};
    const SurfaceData d = Sample(net, Uniform(net.u, nu - 2), {}, {}, v, false);
    const SurfaceData t = Sample(net, {}, {}, uPrime, v, true);
    Grid out;
    ASSERT_TRUE(FitGridDerivativeCurves(d.vDerivatives, d.u, t.twists, t.du, net.u, -1, nullptr, out, 0.0, 0.0, 0.0,
                                        10.0, 1.0, 1.0, 0.1));
    ASSERT_EQ(out.Rows(), nu);
    ASSERT_EQ(out.Columns(), int(v.size()));
    for (int i = 0; i < nu; ++i) {
        KAM_Array<KAM_Point3d> row;
        for (int j = 0; j < nv; ++j) row.Append(net.cvs(i, j));
        const KAM_NurbsCurve3d curve(net.v, &row, nullptr);
        for (int j = 0; j < int(v.size()); ++j) {
            const KAM_Point3d diff = out(i, j) - curve.DerivativeAt(v[j], 0);
            EXPECT_LE(std::max({std::fabs(diff.x), std::fabs(diff.y), std::fabs(diff.z)}), 1e-8) << i << ", " << j;
        }
    }
}

TEST(FitGridCurves, RefusesMalformedInput) {
    std::mt19937_64 rng(400);
    const KAM_KnotVector knots = kam_test::JitteredKnots(3, 4, -1, true, 0.25, rng);
    const KAM_Array<double> params = List(Uniform(knots, 9)), dparams = List({knots.Domain().t0});
    Grid grid(9, 3), slopes(1, 3);
    for (int i = 0; i < grid.Count(); ++i) grid.Data()[i] = {double(i), double(i * i % 7), 1.0};
    KAM_Array<double> weights;
    for (int j = 0; j < knots.Count(); ++j) weights.Append(1.0 + 0.1 * j);
    struct Case {
        const char* name;
        int direction;
        Grid grid, slopes;
        KAM_Array<double> weights;
        bool useWeights, ok;
    };
    KAM_Array<double> zeroWeight = weights, shortWeights = weights;
    zeroWeight[2] = 0.0;
    shortWeights.SetCount(weights.GetCount() - 1);
    Grid nanGrid = grid;
    nanGrid(3, 1).x = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"valid", 0, grid, slopes, weights, true, true},
        {"direction 2", 2, grid, slopes, weights, true, false},
        {"samples along the wrong direction", 1, grid, slopes, weights, true, false},
        {"derivatives of another curve count", 0, grid, Grid(1, 2), weights, true, false},
        {"zero weight", 0, grid, slopes, zeroWeight, true, false},
        {"weights of the wrong count", 0, grid, slopes, shortWeights, true, false},
        {"sample not a number", 0, nanGrid, slopes, weights, false, false},
        {"no curves", 0, Grid(9, 0), Grid(), weights, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid out(1, 1);
        out(0, 0) = kSentinel;
        const bool ok = FitGridCurves(c.direction, c.grid, params, c.slopes, dparams, knots, -1,
                                      c.useWeights ? &c.weights : nullptr, out, 0.1, 0.0, 0.0, 10.0, 1.0, 1.0, 0.1);
        EXPECT_EQ(ok, c.ok);
        if (!ok) {
            EXPECT_EQ(out.Rows(), 1);
            EXPECT_EQ(out(0, 0), kSentinel);
        }
    }
}

// Columns of rational curves, each with its own control points and weights, sampled with their
// derivatives: the homogeneous fit gives back points and weights.
struct RationalColumns {
    KAM_KnotVector knots;
    Grid cvs;
    KAM_Matrix<double> weights;
    Grid points, derivatives;
    KAM_Matrix<double> pointWeights, derivativeWeights;
    KAM_Array<double> params, dparams;
};

RationalColumns MakeRationalColumns(int columns, bool separable, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> coord(-3.0, 3.0), weight(0.5, 2.0);
    RationalColumns rc;
    rc.knots = kam_test::JitteredKnots(3, 5, -1, true, 0.25, rng);
    const int n = rc.knots.Count(), p = rc.knots.Degree();
    rc.cvs = Grid(n, columns);
    rc.weights = KAM_Matrix<double>(n, columns);
    std::vector<double> columnWeight(columns);
    for (double& w : columnWeight) w = weight(rng);
    for (int j = 0; j < n; ++j)
        for (int l = 0; l < columns; ++l) {
            rc.cvs(j, l) = {coord(rng), coord(rng), coord(rng)};
            rc.weights(j, l) = separable ? columnWeight[l] : weight(rng);
        }
    const std::vector<double> params = Uniform(rc.knots, n - 1);
    const std::vector<double> dparams = {params[0], params[3], params.back()};
    rc.params = List(params);
    rc.dparams = List(dparams);
    KAM_KnotVector local = rc.knots;
    std::vector<double> table((p + 1) * (p + 1));
    // Homogeneous value and derivative of column l at t: (w P, w) and its derivative.
    const auto evaluate = [&](double t, int l, KAM_Point3d& point, double& w, KAM_Point3d& slope, double& dw) {
        int span = 0;
        ASSERT_TRUE(local.EvaluateBasis(t, span, table.data(), 0));
        ASSERT_TRUE(local.EvaluateBasisDerivatives(1, span, table.data()));
        KAM_Point3d h{0, 0, 0}, dh{0, 0, 0};
        w = dw = 0.0;
        for (int e = 0; e <= p; ++e) {
            const int j = span - p + e;
            const double wj = rc.weights(j, l);
            h += table[e] * wj * rc.cvs(j, l);
            w += table[e] * wj;
            dh += table[p + 1 + e] * wj * rc.cvs(j, l);
            dw += table[p + 1 + e] * wj;
        }
        point = (1.0 / w) * h;
        slope = (1.0 / w) * (dh - dw * point);
    };
    const int m = int(params.size()), r = int(dparams.size());
    rc.points = Grid(m, columns);
    rc.pointWeights = KAM_Matrix<double>(m, columns);
    rc.derivatives = Grid(r, columns);
    rc.derivativeWeights = KAM_Matrix<double>(r, columns);
    for (int l = 0; l < columns; ++l) {
        KAM_Point3d slope;
        double dw = 0.0;
        for (int i = 0; i < m; ++i) evaluate(params[i], l, rc.points(i, l), rc.pointWeights(i, l), slope, dw);
        for (int k = 0; k < r; ++k) {
            KAM_Point3d point;
            double w = 0.0;
            evaluate(dparams[k], l, point, w, rc.derivatives(k, l), rc.derivativeWeights(k, l));
        }
        if (separable) {
            // The weight of a column is the same everywhere along it; no rounding of the basis sum.
            for (int i = 0; i < m; ++i) rc.pointWeights(i, l) = columnWeight[l];
            for (int k = 0; k < r; ++k) rc.derivativeWeights(k, l) = 0.0;
        }
    }
    return rc;
}

TEST(SolveSurfaceFitWeighted, ReproducesRationalColumns) {
    for (const bool separable : {false, true}) {
        SCOPED_TRACE(separable ? "weights constant along each column" : "homogeneous fit");
        const RationalColumns rc = MakeRationalColumns(5, separable, 500 + separable);
        Grid net;
        KAM_Matrix<double> weights;
        ASSERT_TRUE(SolveSurfaceFitWeighted(rc.points, rc.pointWeights, rc.params, rc.derivatives, rc.derivativeWeights,
                                            rc.dparams, rc.knots, -1, net, weights, 0.0, 0.0, 0.0, 10.0, 1.0, 1.0,
                                            0.1));
        EXPECT_LE(MaxDifference(net, rc.cvs), 1e-9);
        ASSERT_EQ(weights.Rows(), rc.weights.Rows());
        ASSERT_EQ(weights.Columns(), rc.weights.Columns());
        for (int i = 0; i < weights.Count(); ++i) {
            // Weights are found up to one factor per column; the first control point fixes it.
            const int l = i % weights.Columns();
            const double scale = rc.weights(0, l) / weights(0, l);
            EXPECT_NEAR(weights.Data()[i] * scale, rc.weights.Data()[i], 1e-9);
        }
    }
}

TEST(SolveSurfaceFitWeighted, RefusesMalformedInput) {
    const RationalColumns base = MakeRationalColumns(3, false, 600);
    struct Case {
        const char* name;
        std::function<void(RationalColumns&)> breakIt;
    };
    const Case cases[] = {
        {"zero sample weight", [](RationalColumns& rc) { rc.pointWeights(2, 1) = 0.0; }},
        {"sample weights of the wrong size", [](RationalColumns& rc) { rc.pointWeights = KAM_Matrix<double>(2, 3); }},
        {"derivative weights of the wrong size",
         [](RationalColumns& rc) { rc.derivativeWeights = KAM_Matrix<double>(3, 2); }},
        {"derivative away from every sample", [](RationalColumns& rc) { rc.dparams[1] += 0.01; }},
        {"parameters unsorted", [](RationalColumns& rc) { std::swap(rc.params[1], rc.params[2]); }},
        {"sample not a number",
         [](RationalColumns& rc) { rc.points(0, 0).x = std::numeric_limits<double>::quiet_NaN(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RationalColumns rc = base;
        c.breakIt(rc);
        Grid net(1, 1);
        net(0, 0) = kSentinel;
        KAM_Matrix<double> weights(1, 1);
        weights(0, 0) = 7.0;
        EXPECT_FALSE(SolveSurfaceFitWeighted(rc.points, rc.pointWeights, rc.params, rc.derivatives,
                                             rc.derivativeWeights, rc.dparams, rc.knots, -1, net, weights, 0.0, 0.0,
                                             0.0, 10.0, 1.0, 1.0, 0.1));
        EXPECT_EQ(net.Rows(), 1);
        EXPECT_EQ(net(0, 0), kSentinel);
        EXPECT_EQ(weights(0, 0), 7.0);
    }
}

}  // namespace
