// Builders the kernel tests share: knot vectors and arrays from lists, clamped knot lists, curves, a smooth surface.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/array.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

// The knot vector of the given degree holding exactly these knots (count = knots - degree + 1).
inline KAM_KnotVector Knots(int degree, const std::vector<double>& knots) {
    KAM_KnotVector kv;
    kv.SetDegree(degree);
    kv.SetCount(int(knots.size()) - degree + 1);
    EXPECT_TRUE(kv.Allocate());
    EXPECT_TRUE(kv.SetKnots(knots.data(), int(knots.size())));
    return kv;
}

template <class T>
KAM_Array<T> List(const std::vector<T>& v) {
    KAM_Array<T> a;
    for (const T& x : v) a.Append(x);
    return a;
}
// Also takes a braced list of numbers.
inline KAM_Array<double> List(const std::vector<double>& v) { return List<double>(v); }

// The knot vector's span parameters (GetSpanParameters with no extra samples) as a list.
inline std::vector<double> SpanParameters(const KAM_KnotVector& knots, int seam) {
    KAM_Array<double> p;
    knots.GetSpanParameters(p, seam, 0);
    return std::vector<double>(p.GetData(), p.GetData() + p.GetCount());
}

// Clamped knots over [0, spans] with the interior knots repeated `multiplicity` times.
inline std::vector<double> ClampedKnots(int degree, int spans, int multiplicity = 1) {
    std::vector<double> k(degree, 0.0);
    for (int i = 1; i < spans; ++i)
        for (int m = 0; m < multiplicity; ++m) k.push_back(i);
    for (int i = 0; i < degree; ++i) k.push_back(spans);
    return k;
}

// The valid space curve of these knots and control points; rational when weights are given.
inline KAM_NurbsCurve3d_ptr Nurbs(int degree, const std::vector<double>& knots, const std::vector<KAM_Point3d>& points,
                                  const std::vector<double>& weights = {}) {
    const KAM_Array<KAM_Point3d> cvs = List(points);
    const KAM_Array<double> w = List(weights);
    KAM_NurbsCurve3d_ptr c =
        KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(Knots(degree, knots), &cvs, weights.empty() ? nullptr : &w));
    EXPECT_TRUE(c->IsValid());
    return c;
}

// A surface of the given degrees and knots with a smooth, non-planar net and, when rational,
// weights between 0.7 and 1.3.
inline KAM_NurbsSurface SmoothSurface(int du, int dv, const std::vector<double>& ku, const std::vector<double>& kv,
                                      bool rational) {
    const int cu = int(ku.size()) - du + 1, cv = int(kv.size()) - dv + 1;
    KAM_NurbsSurface s(du, dv, cu, cv, rational);
    EXPECT_TRUE(s.Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s.Knots(1).SetKnots(kv.data(), int(kv.size())));
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d(i + 0.2 * j * j, j - 0.1 * i, std::sin(0.7 * i + 0.4 * j))));
            if (rational) {
                EXPECT_TRUE(s.SetWeight(i, j, 1.0 + 0.3 * std::cos(1.3 * i - 0.8 * j)));
            }
        }
    EXPECT_TRUE(s.IsValid());
    return s;
}
