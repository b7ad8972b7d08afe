// Host curves for the boundary-curve patch tests, and brute-force distances from points to curves
// and surface edges that use nothing but evaluation.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace patch_fixtures {

inline ON_NurbsCurve Line(const ON_3dPoint& a, const ON_3dPoint& b) {
    ON_NurbsCurve c(3, false, 2, 2);
    (void)c.SetKnot(0, 0.0);
    (void)c.SetKnot(1, 1.0);
    (void)c.SetCV(0, a);
    (void)c.SetCV(1, b);
    return c;
}

// A clamped uniform B-spline of the given degree through its control points' net (knots 0, 1, 2 ...).
inline ON_NurbsCurve Spline(int degree, const std::vector<ON_3dPoint>& points) {
    ON_NurbsCurve c(3, false, degree + 1, static_cast<int>(points.size()));
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (size_t i = 0; i < points.size(); ++i) (void)c.SetCV(static_cast<int>(i), points[i]);
    return c;
}

// The smallest distance from p to f over [t0, t1]: 64 samples, then a golden-section search in
// the bracket of the best one.
inline double DistanceTo(const std::function<ON_3dPoint(double)>& f, double t0, double t1, const ON_3dPoint& p) {
    const int n = 64;
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i <= n; ++i) {
        const double d = p.DistanceTo(f(t0 + (t1 - t0) * i / n));
        if (d < bestD) bestD = d, best = i;
    }
    double a = t0 + (t1 - t0) * std::max(0, best - 1) / n, b = t0 + (t1 - t0) * std::min(n, best + 1) / n;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = p.DistanceTo(f(c)), fd = p.DistanceTo(f(d));
    for (int k = 0; k < 60; ++k) {
        if (fc < fd) {
            b = d, d = c, fd = fc;
            c = b - g * (b - a), fc = p.DistanceTo(f(c));
        } else {
            a = c, c = d, fc = fd;
            d = a + g * (b - a), fd = p.DistanceTo(f(d));
        }
    }
    return std::min({bestD, fc, fd});
}

inline double DistanceToCurve(const ON_Curve& c, const ON_3dPoint& p) {
    const ON_Interval d = c.Domain();
    return DistanceTo([&](double t) { return c.PointAt(t); }, d.Min(), d.Max(), p);
}

// The four edges of the surface as functions over their directions' domains.
struct Edge {
    std::function<ON_3dPoint(double)> at;
    double t0, t1;
};
inline std::vector<Edge> Edges(const ON_NurbsSurface& s) {
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    std::vector<Edge> out;
    for (double v0 : {v.Min(), v.Max()})
        out.push_back({[&s, v0](double t) { return s.PointAt(t, v0); }, u.Min(), u.Max()});
    for (double u0 : {u.Min(), u.Max()})
        out.push_back({[&s, u0](double t) { return s.PointAt(u0, t); }, v.Min(), v.Max()});
    return out;
}

// Parameters along a direction: 41 even stations and the middle of every span.
inline std::vector<double> Stations(double t0, double t1, const std::vector<double>& knots) {
    std::vector<double> out;
    for (int i = 0; i <= 40; ++i) out.push_back(t0 + (t1 - t0) * i / 40.0);
    for (size_t i = 0; i + 1 < knots.size(); ++i)
        if (knots[i + 1] > knots[i]) out.push_back(0.5 * (knots[i] + knots[i + 1]));
    return out;
}

inline std::vector<double> CurveKnots(const ON_NurbsCurve& c) {
    std::vector<double> k;
    for (int i = 0; i < c.KnotCount(); ++i) k.push_back(c.Knot(i));
    return k;
}
inline std::vector<double> SurfaceKnots(const ON_NurbsSurface& s, int dir) {
    std::vector<double> k;
    for (int i = 0; i < s.KnotCount(dir); ++i) k.push_back(s.Knot(dir, i));
    return k;
}

// The largest distance of the surface's edge stations from the nearest boundary curve, and of every
// boundary curve's stations from the nearest surface edge: both zero when the curves bound it.
inline double BoundaryMismatch(const ON_NurbsSurface& s, const std::vector<const ON_NurbsCurve*>& boundaries) {
    double worst = 0.0;
    const std::vector<Edge> edges = Edges(s);
    for (int e = 0; e < 4; ++e) {
        const int dir = e < 2 ? 0 : 1;
        for (double t : Stations(edges[e].t0, edges[e].t1, SurfaceKnots(s, dir))) {
            const ON_3dPoint p = edges[e].at(t);
            double d = 1e300;
            for (const ON_NurbsCurve* c : boundaries) d = std::min(d, DistanceToCurve(*c, p));
            worst = std::max(worst, d);
        }
    }
    for (const ON_NurbsCurve* c : boundaries) {
        const ON_Interval dom = c->Domain();
        for (double t : Stations(dom.Min(), dom.Max(), CurveKnots(*c))) {
            const ON_3dPoint p = c->PointAt(t);
            double d = 1e300;
            for (const Edge& e : edges) d = std::min(d, DistanceTo(e.at, e.t0, e.t1, p));
            worst = std::max(worst, d);
        }
    }
    return worst;
}

// The largest distance of the curve's stations from the reference curve.
inline double CurveOffCurve(const ON_NurbsCurve& c, const ON_Curve& reference) {
    double worst = 0.0;
    const ON_Interval dom = c.Domain();
    for (double t : Stations(dom.Min(), dom.Max(), CurveKnots(c)))
        worst = std::max(worst, DistanceToCurve(reference, c.PointAt(t)));
    return worst;
}

}  // namespace patch_fixtures
