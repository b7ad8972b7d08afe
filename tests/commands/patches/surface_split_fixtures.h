// Targets and split curves of the Surface Split tests: a wavy bicubic over [0, 1]^2 (x = 10 u and
// y = 10 v exactly when polynomial), optionally rational, a tube closed in v, and polyline curves
// through the target along v = centre + amplitude sin(2 pi u).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/array.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace surface_split_fixture {

constexpr double kPi = 3.141592653589793;

inline KAM_KnotVector Uniform(int degree, int spans) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= spans; ++i) breaks.Append(double(i) / spans);
    return KAM_KnotVector(degree, breaks, false);
}

inline double Wave(double x, double y) { return 0.8 * std::sin(0.7 * x) * std::cos(0.5 * y) + 0.05 * x; }

// Product weights a_i b_j when product, else a checkerboard that is no product.
inline KAM_NurbsSurface_ptr WavyBicubic(int spansU, int spansV, bool rational, bool product = true) {
    const KAM_KnotVector ku = Uniform(3, spansU), kv = Uniform(3, spansV);
    KAM_Matrix<KAM_Point3d> points;
    KAM_Matrix<double> weights;
    (void)points.SetSize(ku.Count(), kv.Count());
    (void)weights.SetSize(ku.Count(), kv.Count());
    for (int i = 0; i < ku.Count(); ++i)
        for (int j = 0; j < kv.Count(); ++j) {
            const double x = 10.0 * ku.GrevilleAbscissa(i), y = 10.0 * kv.GrevilleAbscissa(j);
            points(i, j) = KAM_Point3d(x, y, Wave(x, y));
            weights(i, j) = product ? (1.0 + 0.3 * (i % 2)) * (1.0 + 0.2 * (j % 3 == 1)) : 1.0 + 0.3 * ((i + j) % 2);
        }
    return KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(ku, kv, &points, rational ? &weights : nullptr));
}

// A tube about the x axis: every row along v starts and ends at the same point.
inline KAM_NurbsSurface_ptr ClosedInV() {
    const KAM_KnotVector ku = Uniform(3, 2), kv = Uniform(3, 5);
    KAM_Matrix<KAM_Point3d> points;
    (void)points.SetSize(ku.Count(), kv.Count());
    for (int i = 0; i < ku.Count(); ++i)
        for (int j = 0; j < kv.Count(); ++j) {
            const double a = 2.0 * kPi * j / (kv.Count() - 1);
            points(i, j) = KAM_Point3d(10.0 * ku.GrevilleAbscissa(i), 3.0 * std::cos(a), 3.0 * std::sin(a));
        }
    return KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(ku, kv, &points, nullptr));
}

inline double SplitV(double u, double centre, double amplitude) { return centre + amplitude * std::sin(2.0 * kPi * u); }

// n + 1 points of the target along the split line, u from 0 to 1.
inline std::vector<KAM_Point3d> SplitPolyline(const KAM_Surface& target, double centre, double amplitude, int n) {
    std::vector<KAM_Point3d> out;
    for (int k = 0; k <= n; ++k) {
        const double u = double(k) / n;
        out.push_back(target.PointAt(u, SplitV(u, centre, amplitude), 0, 0));
    }
    return out;
}

inline KAM_Curve3d_ptr PolylineCurve(const std::vector<KAM_Point3d>& points) {
    KAM_Array<double> breaks;
    KAM_Array<KAM_Point3d> cvs;
    for (size_t k = 0; k < points.size(); ++k) {
        breaks.Append(double(k) / (points.size() - 1));
        cvs.Append(points[k]);
    }
    return KAM_Curve3d_ptr(
        KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(KAM_KnotVector(1, breaks, false), &cvs, nullptr)));
}

inline double DistanceToSegment(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b) {
    const KAM_Point3d ab = b - a, ap = p - a;
    const double l2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    const double t = l2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / l2, 0.0, 1.0) : 0.0;
    const KAM_Point3d q(a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z);
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}

// Brute force over every segment.
inline double DistanceToPolyline(const KAM_Point3d& p, const std::vector<KAM_Point3d>& poly) {
    double best = 1e300;
    for (size_t k = 0; k + 1 < poly.size(); ++k) best = std::min(best, DistanceToSegment(p, poly[k], poly[k + 1]));
    return best;
}

}  // namespace surface_split_fixture
