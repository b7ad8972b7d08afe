// KAM_Curve1d: the shared evaluation conveniences of scalar curves, built on Evaluate.
#include "kernel/nurbs/curve1d.h"

#include <cmath>
#include <vector>

namespace {

// Orders up to this one evaluate into a stack array; higher ones are rare and use the heap.
constexpr int kStackOrder = 8;

}  // namespace

bool KAM_Curve1d::IsClosed(double tolerance) const {
    const double a = PointAtStart();
    const double b = PointAtEnd();
    if (KAM_IsUnset(a) || KAM_IsUnset(b)) return false;
    return std::fabs(a - b) <= std::fabs(tolerance);
}

bool KAM_Curve1d::EvPoint(double t, double& value, int side) const {
    double v[1];
    if (!Evaluate(t, v, 0, side)) {
        value = KAM_UNSET_VALUE;
        return false;
    }
    value = v[0];
    return true;
}

bool KAM_Curve1d::Ev1Der(double t, double& value, double& d1, int side) const {
    double v[2];
    if (!Evaluate(t, v, 1, side)) {
        value = d1 = KAM_UNSET_VALUE;
        return false;
    }
    value = v[0];
    d1 = v[1];
    return true;
}

bool KAM_Curve1d::Ev2Der(double t, double& value, double& d1, double& d2, int side) const {
    double v[3];
    if (!Evaluate(t, v, 2, side)) {
        value = d1 = d2 = KAM_UNSET_VALUE;
        return false;
    }
    value = v[0];
    d1 = v[1];
    d2 = v[2];
    return true;
}

double KAM_Curve1d::PointAt(double t, int side) const {
    double value = KAM_UNSET_VALUE;
    (void)EvPoint(t, value, side);  // a failed evaluation leaves the value unset, the answer promised
    return value;
}

double KAM_Curve1d::PointAtStart() const { return PointAt(Domain().Min(), 1); }

double KAM_Curve1d::PointAtEnd() const { return PointAt(Domain().Max(), 0); }

KAM_CurveDerivatives1d KAM_Curve1d::DerivativesAt(double t, int n, int side) const {
    KAM_CurveDerivatives1d record;
    if (n < 0) return record;
    double local[kStackOrder + 1];
    std::vector<double> heap;
    double* v = local;
    if (n > kStackOrder) {
        heap.resize(static_cast<std::size_t>(n) + 1);
        v = heap.data();
    }
    if (!Evaluate(t, v, n, side)) return record;
    record.order = n < 4 ? n : 4;
    double* fields[5] = {&record.value, &record.d1, &record.d2, &record.d3, &record.d4};
    for (int k = 0; k <= record.order; ++k) *fields[k] = v[k];
    return record;
}

double KAM_Curve1d::DerivativeAt(double t, int side) const { return DerivativesAt(t, 1, side).d1; }

double KAM_Curve1d::SecondDerivativeAt(double t, int side) const { return DerivativesAt(t, 2, side).d2; }

double KAM_Curve1d::TangentAt(double t, int side) const {
    KAM_CurveDerivatives1d record = DerivativesAt(t, 1, side);
    record.ComputeTangentDirection();
    return record.tangentSign;
}
