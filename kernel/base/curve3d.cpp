// KAM_Curve3d: shared evaluators, derivatives, curvature and Split; Tessellate is in curve3d_tessellate.cpp.
#include "kernel/base/curve3d.h"

#include <vector>

#include "kernel/base/sample_parameters.h"

namespace {

// Orders up to this one evaluate into a stack array; higher ones are rare and use the heap.
constexpr int kStackOrder = 8;

void CopyVector(const double* v, KAM_Point3d& p) { p = KAM_Point3d(v[0], v[1], v[2]); }

}  // namespace

bool KAM_Curve3d::IsClosed(double tolerance) const {
    const KAM_Interval d = Domain();
    const KAM_Point3d p = PointAt(d.Min(), 1);
    const KAM_Point3d q = PointAt(d.Max(), 0);
    // Two unset ends would coincide; a curve that cannot be evaluated is not closed.
    if (!p.IsSet() || !q.IsSet()) return false;
    return tolerance * tolerance >= (p - q).SquaredLength();
}

bool KAM_Curve3d::IsLinear(double, double) const { return false; }

bool KAM_Curve3d::EvPoint(double t, KAM_Point3d& point, int side) const {
    double v[3];
    if (!Evaluate(t, v, 0, side)) {
        point = KAM_UNSET_POINT;
        return false;
    }
    CopyVector(v, point);
    return true;
}

bool KAM_Curve3d::Ev1Der(double t, KAM_Point3d& point, KAM_Point3d& d1, int side) const {
    double v[6];
    if (!Evaluate(t, v, 1, side)) {
        point = d1 = KAM_UNSET_POINT;
        return false;
    }
    CopyVector(v, point);
    CopyVector(v + 3, d1);
    return true;
}

bool KAM_Curve3d::Ev2Der(double t, KAM_Point3d& point, KAM_Point3d& d1, KAM_Point3d& d2, int side) const {
    double v[9];
    if (!Evaluate(t, v, 2, side)) {
        point = d1 = d2 = KAM_UNSET_POINT;
        return false;
    }
    CopyVector(v, point);
    CopyVector(v + 3, d1);
    CopyVector(v + 6, d2);
    return true;
}

KAM_Point3d KAM_Curve3d::PointAt(double t, int side) const {
    KAM_Point3d p;
    (void)EvPoint(t, p, side);  // a failed evaluation leaves p unset, the answer promised
    return p;
}

KAM_Point3d KAM_Curve3d::PointAtStart() const { return PointAt(Domain().Min(), 1); }

KAM_Point3d KAM_Curve3d::PointAtEnd() const { return PointAt(Domain().Max(), 0); }

KAM_CurveDerivatives KAM_Curve3d::DerivativesAt(double t, int n, int side) const {
    KAM_CurveDerivatives record;
    if (n < 0) return record;
    const int count = 3 * (n + 1);
    if (n <= kStackOrder) {
        double v[3 * (kStackOrder + 1)];
        if (Evaluate(t, v, n, side)) record.Set(n, v);
    } else {
        std::vector<double> v(static_cast<std::size_t>(count));
        if (Evaluate(t, v.data(), n, side)) record.Set(n, v.data());
    }
    record.tangent = KAM_Point3d();
    return record;
}

KAM_Point3d KAM_Curve3d::DerivativeAt(double t, int side) const { return DerivativesAt(t, 1, side).d1; }

KAM_Point3d KAM_Curve3d::SecondDerivativeAt(double t, int side) const { return DerivativesAt(t, 2, side).d2; }

KAM_Point3d KAM_Curve3d::TangentAt(double t, int side) const {
    KAM_CurveDerivatives record = DerivativesAt(t, 1, side);
    record.ComputeTangentDirection();
    return record.tangent;
}

KAM_Point3d KAM_Curve3d::CurvatureVectorAt(double t, int side) const {
    const KAM_CurveDerivatives record = DerivativesAt(t, 2, side);
    return record.order >= 2 ? record.CurvatureVector() : KAM_UNSET_POINT;
}

double KAM_Curve3d::CurvatureAt(double t, int side) const { return DerivativesAt(t, 2, side).Curvature(); }

bool KAM_Curve3d::Split(double t, KAM_Curve3d* first, KAM_Curve3d* second, double tolerance) const {
    const KAM_Interval d = Domain();
    const double a = d.Min(), b = d.Max();
    if (KAM_IsUnset(a) || KAM_IsUnset(b) || KAM_IsUnset(t)) return false;
    if (!(a < t && t < b)) return false;
    // One object trimmed twice would not hold both halves.
    if (!first || !second || first == second) return false;
    const bool firstOk = first->Trim(KAM_Interval(a, t), tolerance);
    const bool secondOk = second->Trim(KAM_Interval(t, b), tolerance);
    return firstOk && secondOk;
}

void KAM_Curve3d::SpanAtParameter(double, KAM_Interval& window) const { window = Domain(); }

void KAM_Curve3d::GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum, int perSpan,
                                      int maximum) const {
    DivideInterval(interval ? *interval : Domain(), out, minimum, perSpan, maximum);
}

KAM_Ptr<KAM_NurbsCurve3d> KAM_Curve3d::GetNurbsCurve() const { return KAM_Ptr<KAM_NurbsCurve3d>(); }

bool KAM_Curve3d::BreakKnots(KAM_KnotVector&) const { return false; }
