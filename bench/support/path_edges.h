// Fixture of the chaining benchmarks: edges of one tangent-continuous path, in no order.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve3d.h"

namespace chain_bench {

// n cubic Bezier edges along a wavy path, shuffled by seed and every third reversed.
inline std::vector<KAM_Curve3d_ptr> PathEdges(int n, unsigned seed) {
    auto point = [](double s) { return KAM_Point3d(s, std::sin(0.7 * s), 0.3 * std::cos(0.4 * s)); };
    auto tangent = [](double s) { return KAM_Point3d(1.0, 0.7 * std::cos(0.7 * s), -0.12 * std::sin(0.4 * s)); };
    std::vector<KAM_Curve3d_ptr> edges;
    for (int i = 0; i < n; ++i) {
        KAM_Array<KAM_Point3d> cvs;
        cvs.Append(point(i));
        cvs.Append(point(i) + tangent(i) * (1.0 / 3));
        cvs.Append(point(i + 1) - tangent(i + 1) * (1.0 / 3));
        cvs.Append(point(i + 1));
        KAM_Curve3d_ptr edge;
        edge = new KAM_NurbsCurve3d(KAM_KnotVector(3, KAM_Interval(0, 1)), &cvs, nullptr);
        if (i % 3 == 0) (void)edge->Reverse();  // a cubic Bezier always reverses
        edges.push_back(edge);
    }
    std::mt19937 rng(seed);
    std::shuffle(edges.begin(), edges.end(), rng);
    return edges;
}

}  // namespace chain_bench
