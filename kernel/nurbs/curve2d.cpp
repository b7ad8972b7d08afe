// KAM_Curve2d: the shared evaluators, tangent and curvature of parameter-plane curves.
#include "kernel/nurbs/curve2d.h"

#include <vector>

#include "kernel/nurbs/nurbs_curve2d.h"

namespace {

// Orders up to this one evaluate into a stack array; higher ones are rare and use the heap.
constexpr int kStackOrder = 8;

const KAM_Point2d kUnsetPoint2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};

}  // namespace

bool KAM_Curve2d::IsClosed(double tolerance) const {
    const KAM_Point2d p = PointAtStart();
    const KAM_Point2d q = PointAtEnd();
    if (!p.IsSet() || !q.IsSet()) return false;
    return tolerance * tolerance >= (p - q).SquaredLength();
}

bool KAM_Curve2d::IsLinear(double, double) const { return false; }

bool KAM_Curve2d::EvPoint(double t, KAM_Point2d& point, int side) const {
    double v[2];
    if (!Evaluate(t, v, 0, side)) {
        point = kUnsetPoint2d;
        return false;
    }
    point = KAM_Point2d(v[0], v[1]);
    return true;
}

bool KAM_Curve2d::Ev1Der(double t, KAM_Point2d& point, KAM_Point2d& d1, int side) const {
    double v[4];
    if (!Evaluate(t, v, 1, side)) {
        point = d1 = kUnsetPoint2d;
        return false;
    }
    point = KAM_Point2d(v[0], v[1]);
    d1 = KAM_Point2d(v[2], v[3]);
    return true;
}

bool KAM_Curve2d::Ev2Der(double t, KAM_Point2d& point, KAM_Point2d& d1, KAM_Point2d& d2, int side) const {
    double v[6];
    if (!Evaluate(t, v, 2, side)) {
        point = d1 = d2 = kUnsetPoint2d;
        return false;
    }
    point = KAM_Point2d(v[0], v[1]);
    d1 = KAM_Point2d(v[2], v[3]);
    d2 = KAM_Point2d(v[4], v[5]);
    return true;
}

KAM_Point2d KAM_Curve2d::PointAt(double t, int side) const {
    KAM_Point2d p(0, 0);
    (void)EvPoint(t, p, side);  // a failed evaluation leaves p unset, the answer promised
    return p;
}

KAM_Point2d KAM_Curve2d::PointAtStart() const { return PointAt(Domain().Min(), 1); }

KAM_Point2d KAM_Curve2d::PointAtEnd() const { return PointAt(Domain().Max(), 0); }

KAM_CurveDerivatives2d KAM_Curve2d::DerivativesAt(double t, int n, int side) const {
    KAM_CurveDerivatives2d record;
    if (n < 0) return record;
    double local[2 * (kStackOrder + 1)];
    std::vector<double> heap;
    double* v = local;
    if (n > kStackOrder) {
        heap.resize(2 * (static_cast<std::size_t>(n) + 1));
        v = heap.data();
    }
    if (!Evaluate(t, v, n, side)) return record;
    record.order = n < 4 ? n : 4;
    KAM_Point2d points[5];
    for (int k = 0; k <= record.order; ++k) points[k] = KAM_Point2d(v[2 * k], v[2 * k + 1]);
    record.Set(points);
    return record;
}

KAM_Point2d KAM_Curve2d::DerivativeAt(double t, int side) const { return DerivativesAt(t, 1, side).d1; }

KAM_Point2d KAM_Curve2d::SecondDerivativeAt(double t, int side) const { return DerivativesAt(t, 2, side).d2; }

KAM_Point2d KAM_Curve2d::TangentAt(double t, int side) const {
    KAM_CurveDerivatives2d record = DerivativesAt(t, 1, side);
    record.ComputeTangentDirection();
    return record.tangent;
}

KAM_Point2d KAM_Curve2d::CurvatureVectorAt(double t, int side) const {
    const KAM_CurveDerivatives2d record = DerivativesAt(t, 2, side);
    return record.order >= 2 ? record.CurvatureVector() : kUnsetPoint2d;
}

double KAM_Curve2d::CurvatureAt(double t, int side) const { return DerivativesAt(t, 2, side).Curvature(); }
