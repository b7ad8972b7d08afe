// Builders the kernel tests share: knot vectors and arrays from lists, clamped knot lists.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/array.h"
#include "kernel/nurbs/knot_vector.h"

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

// Clamped knots over [0, spans] with the interior knots repeated `multiplicity` times.
inline std::vector<double> ClampedKnots(int degree, int spans, int multiplicity = 1) {
    std::vector<double> k(degree, 0.0);
    for (int i = 1; i < spans; ++i)
        for (int m = 0; m < multiplicity; ++m) k.push_back(i);
    for (int i = 0; i < degree; ++i) k.push_back(spans);
    return k;
}
