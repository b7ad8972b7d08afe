// KAM_CurveDerivatives: curvature, torsion and their rates, reversal and reparametrization.
#include "kernel/base/curve_derivatives.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/xform.h"

namespace {

// Tangents closer than a tenth of a degree count as parallel when averaging.
constexpr double kAverageParallelAngle = KAM_ANGLE_TOLERANCE;
constexpr double kHalfPi = KAM_HALF_PI;

// A sum with an unset operand stays unset instead of overflowing to infinity.
KAM_Point3d SumOrUnset(const KAM_Point3d& a, const KAM_Point3d& b) {
    if (!a.IsSet() || !b.IsSet()) return KAM_UNSET_POINT;
    return a + b;
}

bool Degenerate(double squaredLength) { return !(squaredLength >= KAM_ZERO_TOLERANCE); }

}  // namespace

void KAM_CurveDerivatives::Set(int n, const double* values) {
    if (n < 0 || values == nullptr) {
        order = n < 0 ? n : std::min(n, 4);
        return;
    }
    order = std::min(n, 4);
    KAM_Point3d* fields[5] = {&point, &d1, &d2, &d3, &d4};
    for (int k = 0; k <= order; ++k) *fields[k] = KAM_Point3d(values[3 * k], values[3 * k + 1], values[3 * k + 2]);
}

double KAM_CurveDerivatives::ParameterDerivativeFor(const KAM_Point3d& v) const {
    const double g = d1.SquaredLength();
    if (order <= 0 || Degenerate(g)) return KAM_UNSET_VALUE;
    return DotProduct3d(d1, v) / g;
}

KAM_Point3d KAM_CurveDerivatives::CurvatureVector() const {
    const double g = d1.SquaredLength();
    if (Degenerate(g)) return KAM_UNSET_POINT;
    const double a = DotProduct3d(d1, d2);
    return (1.0 / g) * (d2 - (a / g) * d1);
}

KAM_Point3d KAM_CurveDerivatives::CurvatureVectorDerivative(int kind) const {
    const double g = d1.SquaredLength();
    if ((kind != 1 && kind != 2) || Degenerate(g)) return KAM_UNSET_POINT;
    const double a = DotProduct3d(d1, d2);
    const double m = d2.SquaredLength() + DotProduct3d(d1, d3);
    const double g2 = g * g;
    if (kind == 1) return (1.0 / g) * d3 - (3.0 * a / g2) * d2 - ((m - 4.0 * a * a / g) / g2) * d1;
    const double c1 = 3.0 * DotProduct3d(d2, d3) + DotProduct3d(d1, d4) - 12.0 * a * (m - 2.0 * a * a / g) / g;
    return (1.0 / g) * d4 - (5.0 * a / g2) * d3 - (4.0 * (m - 4.0 * a * a / g) / g2) * d2 - (c1 / g2) * d1;
}

KAM_Point3d KAM_CurveDerivatives::FirstDerivativePlusCurvatureVectorDerivative() const {
    if (order < 3) return KAM_UNSET_POINT;
    const KAM_Point3d k1 = CurvatureVectorDerivative(1);
    if (!k1.IsSet()) return KAM_UNSET_POINT;
    return d1 + k1;
}

KAM_CurveDerivatives KAM_CurveDerivatives::CurvatureDerivatives() const {
    KAM_CurveDerivatives r;
    r.order = std::min(std::max(order - 2, -1), 4);
    if (order >= 2) r.point = SumOrUnset(point, CurvatureVector());
    if (order >= 3) r.d1 = SumOrUnset(d1, CurvatureVectorDerivative(1));
    if (order >= 4) r.d2 = SumOrUnset(d2, CurvatureVectorDerivative(2));
    return r;
}

double KAM_CurveDerivatives::Curvature() const {
    if (order < 2) return KAM_UNSET_VALUE;
    const KAM_Point3d k = CurvatureVector();
    if (!k.IsSet()) return KAM_UNSET_VALUE;
    return k.Length();
}

double KAM_CurveDerivatives::CurvatureRate() const {
    if (order < 3) return KAM_UNSET_VALUE;
    const KAM_Point3d k = CurvatureVector();
    const KAM_Point3d k1 = CurvatureVectorDerivative(1);
    if (KAM_IsUnset(k.x) || KAM_IsUnset(k1.x)) return KAM_UNSET_VALUE;
    const double kk = k.SquaredLength();
    if (Degenerate(kk)) return KAM_UNSET_VALUE;
    return DotProduct3d(k1, k) / std::sqrt(kk);
}

double KAM_CurveDerivatives::Torsion() const {
    const double q = CrossProduct3d(d1, d2).SquaredLength();
    if (Degenerate(q)) return KAM_UNSET_VALUE;
    return TripleProduct3d(d1, d2, d3) / q;
}

double KAM_CurveDerivatives::TorsionRate() const {
    const double q = CrossProduct3d(d1, d2).SquaredLength();
    if (Degenerate(q)) return KAM_UNSET_VALUE;
    const double p = d1.SquaredLength() * DotProduct3d(d2, d3) - DotProduct3d(d1, d2) * DotProduct3d(d1, d3);
    return (TripleProduct3d(d1, d2, d4) - 2.0 * p * TripleProduct3d(d1, d2, d3) / q) / q;
}

void KAM_CurveDerivatives::Reverse() {
    d1 = -d1;
    d3 = -d3;
}

void KAM_CurveDerivatives::Scale(double s1) { Reparametrize4(s1, 0.0, 0.0, 0.0); }
void KAM_CurveDerivatives::Reparametrize2(double s1, double s2) { Reparametrize4(s1, s2, 0.0, 0.0); }
void KAM_CurveDerivatives::Reparametrize3(double s1, double s2, double s3) { Reparametrize4(s1, s2, s3, 0.0); }

void KAM_CurveDerivatives::Reparametrize4(double s1, double s2, double s3, double s4) {
    const KAM_Point3d o1 = d1, o2 = d2, o3 = d3, o4 = d4;
    const double q1 = s1 * s1;
    d1 = s1 * o1;
    d2 = q1 * o2 + s2 * o1;
    d3 = (q1 * s1) * o3 + (3.0 * s1 * s2) * o2 + s3 * o1;
    d4 = (q1 * q1) * o4 + (6.0 * q1 * s2) * o3 + (3.0 * s2 * s2 + 4.0 * s1 * s3) * o2 + s4 * o1;
}

void KAM_CurveDerivatives::Apply(const KAM_ReparametrizationDerivatives& rec) {
    switch (rec.order) {
        case 1: Scale(rec.d1); break;
        case 2: Reparametrize2(rec.d1, rec.d2); break;
        case 3: Reparametrize3(rec.d1, rec.d2, rec.d3); break;
        case 4: Reparametrize4(rec.d1, rec.d2, rec.d3, rec.d4); break;
        default: break;
    }
}

KAM_ReparametrizationDerivatives KAM_CurveDerivatives::ReparametrizationTo(const KAM_CurveDerivatives& t) const {
    KAM_ReparametrizationDerivatives r;
    const int n = std::min(std::min(order, t.order), 4);
    if (n <= 0) return r;
    r.order = n;
    r.d1 = 0.0;
    const double g = d1.SquaredLength();
    if (Degenerate(g)) {
        double* ds[4] = {&r.d1, &r.d2, &r.d3, &r.d4};
        for (int k = 0; k < n; ++k) *ds[k] = KAM_UNSET_VALUE;
        return r;
    }
    const double s1 = DotProduct3d(d1, t.d1) / g;
    r.d1 = s1;
    if (n < 2) return r;
    const double s2 = DotProduct3d(d1, t.d2 - (s1 * s1) * d2) / g;
    r.d2 = s2;
    if (n < 3) return r;
    const double s3 = DotProduct3d(d1, t.d3 - ((s1 * s1 * s1) * d3 + (3.0 * s1 * s2) * d2)) / g;
    r.d3 = s3;
    if (n < 4) return r;
    const double q1 = s1 * s1;
    r.d4 = DotProduct3d(d1, t.d4 - ((q1 * q1) * d4 + (6.0 * q1 * s2) * d3 + (3.0 * s2 * s2 + 4.0 * s1 * s3) * d2)) / g;
    return r;
}

KAM_CurveDerivatives KAM_CurveDerivatives::Reparametrized(const KAM_ReparametrizationDerivatives& rec) const {
    if (order < 0) return KAM_CurveDerivatives();
    const int n = std::min(std::min(order, rec.order), 4);
    if (n <= 0) return KAM_CurveDerivatives(point);
    // Derivatives of s above the order are taken as 0, as the record states.
    const double s1 = rec.d1, s2 = n >= 2 ? rec.d2 : 0.0, s3 = n >= 3 ? rec.d3 : 0.0, s4 = n >= 4 ? rec.d4 : 0.0;
    if (KAM_IsUnset(s1) || KAM_IsUnset(s2) || KAM_IsUnset(s3) || KAM_IsUnset(s4)) {
        // A parameter change that could not be formed: the point alone is still known.
        return KAM_CurveDerivatives(point);
    }
    KAM_CurveDerivatives r = *this;
    r.Reparametrize4(s1, s2, s3, s4);
    r.order = n;
    r.tangent = KAM_Point3d();
    KAM_Point3d* higher[4] = {&r.d1, &r.d2, &r.d3, &r.d4};
    for (int k = n; k < 4; ++k) *higher[k] = KAM_Point3d();
    return r;
}

void KAM_CurveDerivatives::ToArcLength() {
    const double g = d1.SquaredLength();
    if (Degenerate(g)) return;
    const double e = 1.0 / std::sqrt(g);
    const double w = e * e;
    const double a = DotProduct3d(d1, d2);
    const double c3 = DotProduct3d(d1, d3);
    const double s1 = e;
    const double s2 = -a * w / g;
    const double s3 = -(c3 * w + 3.0 * a * s2) * e / g;
    const double s4 = -((DotProduct3d(d1, d4) * w + 6.0 * s2 * c3) * w + (4.0 * e * s3 + 3.0 * s2 * s2) * a) / g;
    Reparametrize4(s1, s2, s3, s4);
}

void KAM_CurveDerivatives::ComputeTangentDirection() {
    const KAM_Point3d* ds[4] = {&d1, &d2, &d3, &d4};
    for (const KAM_Point3d* d : ds) {
        if (!Degenerate(d->SquaredLength())) {
            tangent = *d;
            tangent.Normalize();
            return;
        }
    }
    tangent = KAM_UNSET_POINT;
}

KAM_CurveDerivatives AverageCurveDerivatives(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b, int kind) {
    const int n = std::min(a.order, b.order);
    if (n < 0) return KAM_CurveDerivatives();
    const KAM_Point3d mid = 0.5 * (a.point + b.point);
    if (n == 0 || Degenerate(a.d1.SquaredLength()) || Degenerate(b.d1.SquaredLength()))
        return KAM_CurveDerivatives(mid);

    KAM_CurveDerivatives A = a, B = b;
    A.tangent = B.tangent = KAM_Point3d();
    if (!AreParallel3d(a.d1, b.d1, kAverageParallelAngle)) {
        const KAM_Point3d axis = CrossProduct3d(a.d1, b.d1);
        double theta = AngleBetween3d(a.d1, b.d1);
        if (theta > kHalfPi) theta -= KAM_PI;
        KAM_Xform ra, rb;
        ra.Rotation(a.point, axis, 0.5 * theta);
        rb.Rotation(b.point, axis, -0.5 * theta);
        KAM_Point3d* fa[4] = {&A.d1, &A.d2, &A.d3, &A.d4};
        KAM_Point3d* fb[4] = {&B.d1, &B.d2, &B.d3, &B.d4};
        A.point = ra.TransformPoint(A.point);
        B.point = rb.TransformPoint(B.point);
        for (int k = 0; k < std::min(A.order, 4); ++k) *fa[k] = ra.TransformVector(*fa[k]);
        for (int k = 0; k < std::min(B.order, 4); ++k) *fb[k] = rb.TransformVector(*fb[k]);
    }

    KAM_CurveDerivatives R(0.5 * (A.point + B.point));
    R.order = std::min(n, 4);
    if (kind == 1) {
        B.Apply(B.ReparametrizationTo(A));
    } else if (kind == 2) {
        A.Apply(A.ReparametrizationTo(B));
    } else {
        KAM_Point3d u = DotProduct3d(A.d1, B.d1) > 0.0 ? A.d1 + B.d1 : A.d1 - B.d1;
        R.d1 = u.Normalize();
        A.Apply(A.ReparametrizationTo(R));
        B.Apply(B.ReparametrizationTo(R));
    }
    R.d1 = 0.5 * (A.d1 + B.d1);
    if (n >= 2) R.d2 = 0.5 * (A.d2 + B.d2);
    if (n >= 3) R.d3 = 0.5 * (A.d3 + B.d3);
    if (n >= 4) R.d4 = 0.5 * (A.d4 + B.d4);
    R.tangent = KAM_Point3d();
    return R;
}
