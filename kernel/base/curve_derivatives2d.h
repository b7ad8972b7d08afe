// KAM_CurveDerivatives2d: a parameter-plane curve point with derivatives up to the fourth.
#pragma once

#include <cstdint>

#include "kernel/base/point2d.h"

// A point of a parameter-plane curve with its derivatives up to the fourth. Vanishing is judged on
// squared lengths against the zero tolerance, as for the space record.
struct KAM_CurveDerivatives2d {
    int32_t order = -1;  // derivatives held, 0 to 4; -1 marks an invalid record
    KAM_Point2d point{0, 0};
    KAM_Point2d d1{1, 0};
    KAM_Point2d d2{0, 0};
    KAM_Point2d d3{0, 0};
    KAM_Point2d d4{0, 0};
    KAM_Point2d tangent{0, 0};  // written only by ComputeTangentDirection

    KAM_CurveDerivatives2d() = default;
    KAM_CurveDerivatives2d(const KAM_CurveDerivatives2d& other) = default;
    // Copies the order, the point and d1 to d4; the cached tangent stays.
    KAM_CurveDerivatives2d& operator=(const KAM_CurveDerivatives2d& other);

    // With the order already set, reads order + 1 points: the point, then d1 .. d(order). A negative
    // order or a missing array reads nothing.
    void Set(const KAM_Point2d* points);
    bool IsValid() const { return order >= 0; }

    // Derived values
    // (d2 - d1 (d1 . d2) / |d1|^2) / |d1|^2; the unset point for a vanishing d1. No order check.
    KAM_Point2d CurvatureVector() const;
    // |CurvatureVector| for order >= 2; unset otherwise or for a vanishing d1.
    double Curvature() const;

    // Linear reparametrisation t = s u: d1 to d4 times s to s^4, whatever the order.
    void Scale(double s);
    // tangent = the first of d1 to d4 that does not vanish, unitized; the unset point when none.
    void ComputeTangentDirection();
};
