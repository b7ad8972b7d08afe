// Lower bounds of a point's distance to a surface, for brute-force references over many samples:
// the samples are visited from the smallest bound up, and the rest skipped once a bound reaches
// the best distance found. The answer is the one the whole scan gives, at a fraction of its cost.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"

namespace distance_bounds {

struct Box {
    KAM_Point3d low, high;
};

inline double BoxDistance(const Box& b, const KAM_Point3d& p) {
    double sum = 0.0;
    for (int x = 0; x < 3; ++x) {
        const double d = std::max({b.low[x] - p[x], 0.0, p[x] - b.high[x]});
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The boxes of every (degree u + 1) x (degree v + 1) block of neighbouring control points: each
// span's piece lies in the hull of one such block (weights positive), so the surface lies in
// their union and the least distance to a box bounds the distance to the surface from below.
inline std::vector<Box> ControlBlockBoxes(const KAM_NurbsSurface& s) {
    std::vector<Box> boxes;
    const int du = s.Degree(0), dv = s.Degree(1), cu = s.Count(0), cv = s.Count(1);
    for (int i = 0; i + du < cu; ++i)
        for (int j = 0; j + dv < cv; ++j) {
            Box b;
            bool first = true;
            for (int a = i; a <= i + du; ++a)
                for (int c = j; c <= j + dv; ++c) {
                    KAM_Point3d p;
                    EXPECT_TRUE(s.GetCV(a, c, p));
                    EXPECT_GT(s.Weight(a, c), 0.0);
                    for (int x = 0; x < 3; ++x) {
                        b.low[x] = first ? p[x] : std::min(b.low[x], p[x]);
                        b.high[x] = first ? p[x] : std::max(b.high[x], p[x]);
                    }
                    first = false;
                }
            boxes.push_back(b);
        }
    return boxes;
}

inline double BoxesDistance(const std::vector<Box>& boxes, const KAM_Point3d& p) {
    double best = 1e300;
    for (const Box& b : boxes) best = std::min(best, BoxDistance(b, p));
    return best;
}

inline double SegmentDistance(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b) {
    const KAM_Point3d ab = b - a, ap = p - a;
    const double len = ab.SquaredLength();
    const double t = len > 0.0 ? std::clamp((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len, 0.0, 1.0) : 0.0;
    return std::sqrt((ap - t * ab).SquaredLength());
}

// The exact distance to the parallelogram with corner o and sides e and f (a bilinear patch of
// four coplanar corners).
inline double ParallelogramDistance(const KAM_Point3d& p, const KAM_Point3d& o, const KAM_Point3d& e,
                                    const KAM_Point3d& f) {
    const KAM_Point3d r = p - o;
    const double ee = e.SquaredLength(), ff = f.SquaredLength(), ef = e.x * f.x + e.y * f.y + e.z * f.z;
    const double re = r.x * e.x + r.y * e.y + r.z * e.z, rf = r.x * f.x + r.y * f.y + r.z * f.z;
    const double det = ee * ff - ef * ef;
    const double s = (re * ff - rf * ef) / det, t = (rf * ee - re * ef) / det;
    if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0) return std::sqrt((r - s * e - t * f).SquaredLength());
    return std::min({SegmentDistance(p, o, o + e), SegmentDistance(p, o, o + f), SegmentDistance(p, o + e, o + e + f),
                     SegmentDistance(p, o + f, o + e + f)});
}

// The least exact(p) over the points, starting from best: the points are taken from the lowest
// bound(p) up, and the scan stops where the bound reaches the best so far. bound(p) must not
// exceed the true distance.
template <class Bound, class Exact>
double LeastDistance(const std::vector<KAM_Point3d>& points, Bound bound, Exact exact, double best = 1e300) {
    std::vector<double> low(points.size());
    for (size_t i = 0; i < points.size(); ++i) low[i] = bound(points[i]);
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return low[a] < low[b]; });
    for (size_t i : order) {
        if (low[i] >= best) break;
        best = std::min(best, exact(points[i]));
    }
    return best;
}

// The greatest exact(p) over the points, starting from best: the points are taken from the highest
// upper(p) down, and the scan stops where that bound no longer exceeds the best so far. upper(p)
// must not be below the true distance (the distance to any point of the other surface will do).
template <class Upper, class Exact>
double GreatestDistance(const std::vector<KAM_Point3d>& points, Upper upper, Exact exact, double best = 0.0) {
    std::vector<double> high(points.size());
    for (size_t i = 0; i < points.size(); ++i) high[i] = upper(points[i]);
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return high[a] > high[b]; });
    for (size_t i : order) {
        if (high[i] <= best) break;
        best = std::max(best, exact(points[i]));
    }
    return best;
}

}  // namespace distance_bounds
