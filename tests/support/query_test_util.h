// Curve builders and brute-force distance oracles of the query tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/array.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace query_test {

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

inline KAM_NurbsCurve3d_ptr MakeCurve3d(int degree, const std::vector<double>& knots,
                                        const std::vector<KAM_Point3d>& points,
                                        const std::vector<double>* weights = nullptr) {
    const KAM_Array<KAM_Point3d> p = List(points);
    KAM_Array<double> w;
    if (weights) w = List(*weights);
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(Knots(degree, knots), &p, weights ? &w : nullptr);
    return c;
}

inline KAM_NurbsCurve2d_ptr MakeCurve2d(int degree, const std::vector<double>& knots,
                                        const std::vector<KAM_Point2d>& points) {
    const KAM_Array<KAM_Point2d> p = List(points);
    KAM_NurbsCurve2d_ptr c;
    c = new KAM_NurbsCurve2d(Knots(degree, knots), &p, nullptr);
    return c;
}

inline KAM_NurbsCurve1d_ptr MakeCurve1d(int degree, const std::vector<double>& knots,
                                        const std::vector<double>& values) {
    KAM_NurbsCurve1d_ptr c;
    c = new KAM_NurbsCurve1d(Knots(degree, knots), List(values));
    return c;
}

// A random wiggly curve of the given degree and span count with control points in [-1, 1]^3;
// with kinks, every other interior knot has full multiplicity (a C0 corner in general).
inline KAM_NurbsCurve3d_ptr RandomCurve3d(std::mt19937& rng, int degree, int spans, bool kinks) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> k(degree, 0.0);
    for (int i = 1; i < spans; ++i) {
        const int m = kinks && i % 2 == 1 ? degree : 1;
        for (int j = 0; j < m; ++j) k.push_back(i);
    }
    for (int i = 0; i < degree; ++i) k.push_back(spans);
    const int count = int(k.size()) - degree + 1;
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < count; ++i) p.push_back({u(rng) + 0.7 * i, u(rng), u(rng)});
    return MakeCurve3d(degree, k, p);
}

inline double Dist(const KAM_Point3d& a, const KAM_Point3d& b) { return std::sqrt((a - b).SquaredLength()); }
inline double Dist(const KAM_Point2d& a, const KAM_Point2d& b) { return std::sqrt((a - b).SquaredLength()); }

}  // namespace query_test

namespace query_test {

// Golden-section search of a function on [a, b]; the bracket must hold one local minimum.
template <class F>
double GoldenMinimum(F f, double a, double b, double& at) {
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = b - r * (b - a), x2 = a + r * (b - a), f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 200 && b - a > 1e-15 * (1 + std::fabs(a)); ++i) {
        if (f1 < f2)
            b = x2, x2 = x1, f2 = f1, x1 = b - r * (b - a), f1 = f(x1);
        else
            a = x1, x1 = x2, f1 = f2, x2 = a + r * (b - a), f2 = f(x2);
    }
    double best = std::min({f(a), f(b), f1, f2});
    at = best == f(a) ? a : best == f(b) ? b : best == f1 ? x1 : x2;
    return best;
}

// The nearest distance from p to a curve by dense sampling and a golden-section polish around the
// best few samples (independent of the queries).
template <class Curve, class Point>
double BruteForceCurveDistance(const Curve& curve, const Point& p, double* at = nullptr, int n = 4000) {
    const KAM_Interval d = curve.Domain();
    std::vector<double> dist(n + 1);
    for (int i = 0; i <= n; ++i) dist[i] = Dist(curve.PointAt(d.ParameterAt(double(i) / n), 0), p);
    double best = 1e300, bestT = 0;
    for (int i = 0; i <= n; ++i) {
        const bool localMin = (i == 0 || dist[i] <= dist[i - 1]) && (i == n || dist[i] <= dist[i + 1]);
        if (!localMin || dist[i] > best + 1e-2) continue;
        double t = 0;
        const double v = GoldenMinimum([&](double s) { return Dist(curve.PointAt(s, 0), p); },
                                       d.ParameterAt(double(std::max(0, i - 1)) / n),
                                       d.ParameterAt(double(std::min(n, i + 1)) / n), t);
        if (v < best) best = v, bestT = t;
    }
    if (at) *at = bestT;
    return best;
}

}  // namespace query_test
