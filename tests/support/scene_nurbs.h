// NURBS curves and surfaces of a `@dump geometry` scene evaluated by de Boor's algorithm, apart
// from the kernel, for the session tests' measures.
#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dump_value.h"

namespace scene_nurbs {

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(double s, const V3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }
inline V3 Unit(const V3& a) { return (1.0 / Norm(a)) * a; }

struct H4 {
    double x, y, z, w;  // homogeneous
};

// A rational B-spline of homogeneous points at t; the scene's knots lack the outer two.
inline H4 DeBoor(int p, const std::vector<double>& sceneKnots, const std::vector<H4>& points, double t) {
    std::vector<double> k;
    k.push_back(sceneKnots.front());
    k.insert(k.end(), sceneKnots.begin(), sceneKnots.end());
    k.push_back(sceneKnots.back());
    const int n = static_cast<int>(points.size());
    int span = p;
    while (span < n - 1 && t >= k[span + 1]) ++span;
    std::vector<H4> d(points.begin() + (span - p), points.begin() + (span + 1));
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = span - p + j;
            const double a = (t - k[i]) / (k[i + p + 1 - r] - k[i]);
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
                    (1 - a) * d[j - 1].z + a * d[j].z, (1 - a) * d[j - 1].w + a * d[j].w};
        }
    return d[p];
}

inline H4 Homogeneous(const KAM_TestDump& p) {
    const double w = p.size() > 3 ? p[3].get<double>() : 1.0;
    return {p[0].get<double>() * w, p[1].get<double>() * w, p[2].get<double>() * w, w};
}

struct Surface {
    int du = 0, dv = 0;
    std::vector<double> ku, kv;
    std::vector<std::vector<H4>> rows;  // rows along u
    explicit Surface(const KAM_TestDump& g) {
        du = g["degree"][0];
        dv = g["degree"][1];
        for (const KAM_TestDump& k : g["knots"][0]) ku.push_back(k);
        for (const KAM_TestDump& k : g["knots"][1]) kv.push_back(k);
        for (const KAM_TestDump& row : g["points"]) {
            rows.emplace_back();
            for (const KAM_TestDump& p : row) rows.back().push_back(Homogeneous(p));
        }
    }
    V3 At(double u, double v) const {
        std::vector<H4> column;
        for (const auto& row : rows) column.push_back(DeBoor(dv, kv, row, v));
        const H4 h = DeBoor(du, ku, column, u);
        return {h.x / h.w, h.y / h.w, h.z / h.w};
    }
    // At fractions of the domain.
    V3 AtF(double fu, double fv) const { return At(U(fu), V(fv)); }
    double U(double f) const { return ku.front() + (ku.back() - ku.front()) * f; }
    double V(double f) const { return kv.front() + (kv.back() - kv.front()) * f; }
    // The unit normal from central differences at fractions of the domain.
    V3 NormalF(double fu, double fv) const {
        const double h = 1e-5;
        const double a = std::max(0.0, fu - h), b = std::min(1.0, fu + h), c = std::max(0.0, fv - h),
                     d = std::min(1.0, fv + h);
        return Unit(Cross(AtF(b, fv) - AtF(a, fv), AtF(fu, d) - AtF(fu, c)));
    }
};

// A scene curve: a NURBS curve, a polyline or a line (the last two as degree 1).
struct Curve {
    int degree = 1;
    std::vector<double> knots;
    std::vector<H4> points;
    explicit Curve(const KAM_TestDump& g) {
        const std::string type = g.value("type", std::string());
        for (const KAM_TestDump& p : g["points"]) points.push_back(Homogeneous(p));
        if (type == "nurbs_curve") {
            degree = g["degree"];
            for (const KAM_TestDump& k : g["knots"]) knots.push_back(k);
        } else {
            for (size_t i = 0; i < points.size(); ++i) knots.push_back(double(i));
        }
    }
    double T0() const { return knots[degree - 1]; }
    double T1() const { return knots[knots.size() - degree]; }
    V3 At(double t) const {
        const H4 h = DeBoor(degree, knots, points, t);
        return {h.x / h.w, h.y / h.w, h.z / h.w};
    }
    V3 AtF(double f) const { return At(T0() + (T1() - T0()) * f); }
    // n + 1 points at equal parameter steps.
    std::vector<V3> Samples(int n) const {
        std::vector<V3> out;
        for (int i = 0; i <= n; ++i) out.push_back(AtF(double(i) / n));
        return out;
    }
};

// The distance from p to the polyline through the points.
inline double ToPolyline(const V3& p, const std::vector<V3>& poly) {
    double best = 1e300;
    for (size_t k = 0; k + 1 < poly.size(); ++k) {
        const V3 e = poly[k + 1] - poly[k];
        const double ee = Dot(e, e);
        const double t = ee > 0 ? std::clamp(Dot(p - poly[k], e) / ee, 0.0, 1.0) : 0.0;
        best = std::min(best, Norm(p - (poly[k] + t * e)));
    }
    return best;
}

// The largest distance of `from`'s points to the polyline `to`: a one-sided deviation by brute force.
inline double Deviation(const std::vector<V3>& from, const std::vector<V3>& to) {
    double worst = 0;
    for (const V3& p : from) worst = std::max(worst, ToPolyline(p, to));
    return worst;
}

// The distance from p to the surface: the nearest of an n x n grid of its points, refined by
// Gauss-Newton steps on the fractions with central differences.
inline double DistanceToSurface(const V3& p, const Surface& s, int n = 40) {
    double bu = 0, bv = 0, best = 1e300;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double d = Norm(s.AtF(double(i) / n, double(j) / n) - p);
            if (d < best) {
                best = d;
                bu = double(i) / n;
                bv = double(j) / n;
            }
        }
    for (int it = 0; it < 20; ++it) {
        const double h = 1e-6;
        const V3 q = s.AtF(bu, bv);
        const V3 su = (1.0 / (2 * h)) * (s.AtF(std::min(1.0, bu + h), bv) - s.AtF(std::max(0.0, bu - h), bv));
        const V3 sv = (1.0 / (2 * h)) * (s.AtF(bu, std::min(1.0, bv + h)) - s.AtF(bu, std::max(0.0, bv - h)));
        const V3 r = p - q;
        const double a = Dot(su, su), b = Dot(su, sv), c = Dot(sv, sv), det = a * c - b * b;
        if (std::fabs(det) < 1e-30) break;
        const double du = (c * Dot(r, su) - b * Dot(r, sv)) / det, dv = (a * Dot(r, sv) - b * Dot(r, su)) / det;
        bu = std::clamp(bu + du, 0.0, 1.0);
        bv = std::clamp(bv + dv, 0.0, 1.0);
        best = std::min(best, Norm(s.AtF(bu, bv) - p));
    }
    return best;
}

inline KAM_TestDump ReadJson(const std::string& path) {
    std::ifstream in(path);
    return KAM_TestDump::Parse(in);
}

// The geometry of the scene's object of that id, or null.
inline const KAM_TestDump* Object(const KAM_TestDump& scene, const std::string& id) {
    if (!scene.is_object() || !scene.contains("objects")) return nullptr;
    for (const KAM_TestDump& o : scene["objects"])
        if (o["id"] == id) return &o["geometry"];
    return nullptr;
}

// The widget of that key in a `@dump dialog` tree, or null.
inline const KAM_TestDump* Widget(const KAM_TestDump& w, const std::string& key) {
    if (w.value("key", std::string()) == key) return &w;
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const KAM_TestDump* f = Widget(c, key)) return f;
    return nullptr;
}

}  // namespace scene_nurbs
