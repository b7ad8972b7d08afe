// NURBS curves and surfaces of a `@dump geometry` scene evaluated by de Boor's algorithm, apart
// from the kernel, for the session tests' measures.
#pragma once

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace scene_nurbs {

using nlohmann::json;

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

inline H4 Homogeneous(const json& p) {
    const double w = p.size() > 3 ? p[3].get<double>() : 1.0;
    return {p[0].get<double>() * w, p[1].get<double>() * w, p[2].get<double>() * w, w};
}

struct Surface {
    int du = 0, dv = 0;
    std::vector<double> ku, kv;
    std::vector<std::vector<H4>> rows;  // rows along u
    explicit Surface(const json& g) {
        du = g["degree"][0];
        dv = g["degree"][1];
        for (const json& k : g["knots"][0]) ku.push_back(k);
        for (const json& k : g["knots"][1]) kv.push_back(k);
        for (const json& row : g["points"]) {
            rows.emplace_back();
            for (const json& p : row) rows.back().push_back(Homogeneous(p));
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

inline json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// The geometry of the scene's object of that id, or null.
inline const json* Object(const json& scene, const std::string& id) {
    if (!scene.is_object() || !scene.contains("objects")) return nullptr;
    for (const json& o : scene["objects"])
        if (o["id"] == id) return &o["geometry"];
    return nullptr;
}

// The widget of that key in a `@dump dialog` tree, or null.
inline const json* Widget(const json& w, const std::string& key) {
    if (w.value("key", std::string()) == key) return &w;
    if (w.contains("children"))
        for (const json& c : w["children"])
            if (const json* f = Widget(c, key)) return f;
    return nullptr;
}

}  // namespace scene_nurbs
