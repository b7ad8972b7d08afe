// KAM_CurveDerivatives2d: curvature vector, curvature, scaling and tangent direction.
#include "kernel/base/curve_derivatives2d.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"

namespace {

const KAM_Point2d kUnsetPoint2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};

bool Vanishes(double squaredLength) { return !(squaredLength >= KAM_ZERO_TOLERANCE); }

}  // namespace

KAM_CurveDerivatives2d& KAM_CurveDerivatives2d::operator=(const KAM_CurveDerivatives2d& other) {
    order = other.order;
    point = other.point;
    d1 = other.d1;
    d2 = other.d2;
    d3 = other.d3;
    d4 = other.d4;
    return *this;
}

void KAM_CurveDerivatives2d::Set(const KAM_Point2d* points) {
    if (!points || order < 0) return;
    KAM_Point2d* fields[5] = {&point, &d1, &d2, &d3, &d4};
    const int n = order > 4 ? 4 : order;
    for (int k = 0; k <= n; ++k) *fields[k] = points[k];
}

KAM_Point2d KAM_CurveDerivatives2d::CurvatureVector() const {
    const double s = d1.SquaredLength();
    if (Vanishes(s)) return kUnsetPoint2d;
    const double f = DotProduct2d(d1, d2) / s;
    return (d2 - d1 * f) * (1.0 / s);
}

double KAM_CurveDerivatives2d::Curvature() const {
    const KAM_Point2d k = order > 1 ? CurvatureVector() : kUnsetPoint2d;
    if (k == kUnsetPoint2d) return KAM_UNSET_VALUE;
    const double q = k.SquaredLength();
    return q > 0.0 ? std::sqrt(q) : 0.0;
}

void KAM_CurveDerivatives2d::Scale(double s) {
    const double s2 = s * s;
    d1 *= s;
    d2 *= s2;
    d3 *= s2 * s;
    d4 *= s2 * s2;
}

void KAM_CurveDerivatives2d::ComputeTangentDirection() {
    const KAM_Point2d* ds[4] = {&d1, &d2, &d3, &d4};
    for (const KAM_Point2d* d : ds) {
        if (!Vanishes(d->SquaredLength())) {
            tangent = *d;
            tangent.Normalize();
            return;
        }
    }
    tangent = kUnsetPoint2d;
}
