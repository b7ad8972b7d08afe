// KAM_SurfaceDerivatives: fundamental forms and normal derivatives; the rest in surface_derivatives_*.cpp.
#include "kernel/base/surface_derivatives.h"

#include <cmath>

#include "kernel/base/bspline_rules.h"

namespace {

bool Degenerate(double squared) { return !(squared >= KAM_ZERO_TOLERANCE); }

// Partials in the order of a flat evaluation array; vector j + k (k + 1) / 2 has k - j derivatives
// in u and j in v.
using Member = KAM_Point3d KAM_SurfaceDerivatives::*;
constexpr Member kPartials[15] = {
    &KAM_SurfaceDerivatives::point, &KAM_SurfaceDerivatives::su,    &KAM_SurfaceDerivatives::sv,
    &KAM_SurfaceDerivatives::suu,   &KAM_SurfaceDerivatives::suv,   &KAM_SurfaceDerivatives::svv,
    &KAM_SurfaceDerivatives::suuu,  &KAM_SurfaceDerivatives::suuv,  &KAM_SurfaceDerivatives::suvv,
    &KAM_SurfaceDerivatives::svvv,  &KAM_SurfaceDerivatives::suuuu, &KAM_SurfaceDerivatives::suuuv,
    &KAM_SurfaceDerivatives::suuvv, &KAM_SurfaceDerivatives::suvvv, &KAM_SurfaceDerivatives::svvvv,
};
using kam_bspline::PartialIndex;

double Dot(const KAM_Point3d& a, const KAM_Point3d& b) { return DotProduct3d(a, b); }

}  // namespace

bool KAM_SurfaceDerivatives::operator==(const KAM_SurfaceDerivatives& o) const {
    if (order != o.order) return false;
    const int last = order < 4 ? order : 4;
    for (int k = 1; k <= last; ++k)
        for (int j = 0; j <= k; ++j)
            if (this->*kPartials[PartialIndex(k - j, j)] != o.*kPartials[PartialIndex(k - j, j)]) return false;
    return true;
}

void KAM_SurfaceDerivatives::Set(const double* values) {
    if (order < 0 || values == nullptr) return;
    const int count = kam_bspline::PartialCount(order);
    for (int s = 0; s < count && s < 15; ++s)
        this->*kPartials[s] = KAM_Point3d(values[3 * s], values[3 * s + 1], values[3 * s + 2]);
}

KAM_Point3d* KAM_SurfaceDerivatives::Partial(int i, int j) {
    if (i < 0 || j < 0 || i + j < 1 || i + j > 4) {
        normal = KAM_UNSET_POINT;
        return &normal;
    }
    return &(this->*kPartials[PartialIndex(i, j)]);
}

const KAM_Point3d& KAM_SurfaceDerivatives::PartialRef(int i, int j) const {
    return this->*kPartials[PartialIndex(i, j)];
}

bool KAM_SurfaceDerivatives::IsRegular() const {
    return !Degenerate(su.SquaredLength()) && !Degenerate(sv.SquaredLength()) &&
           !Degenerate(CrossProduct3d(su, sv).SquaredLength());
}

void KAM_SurfaceDerivatives::ComputeFirstFundamentalForm() {
    metricE = Dot(su, su);
    metricF = Dot(su, sv);
    metricG = Dot(sv, sv);
    metricDet = metricE * metricG - metricF * metricF;
}

void KAM_SurfaceDerivatives::ComputeDualBasis() {
    ComputeFirstFundamentalForm();
    if (!Degenerate(metricDet)) {
        dualU = (1.0 / metricDet) * (metricG * su - metricF * sv);
        dualV = (1.0 / metricDet) * (metricE * sv - metricF * su);
        return;
    }
    dualU = Degenerate(metricE) ? su : (1.0 / metricE) * su;
    dualV = Degenerate(metricG) ? sv : (1.0 / metricG) * sv;
}

KAM_Point3d KAM_SurfaceDerivatives::CrossDerivative(int a, int b) const {
    // Leibniz rule on Su x Sv: each term has total order at most 4 in either factor.
    KAM_Point3d w;
    for (int i = 0; i <= a; ++i)
        for (int j = 0; j <= b; ++j)
            w += BinomialCoefficient(a, i) * BinomialCoefficient(b, j) *
                 CrossProduct3d(PartialRef(1 + i, j), PartialRef(a - i, 1 + b - j));
    return w;
}

void KAM_SurfaceDerivatives::ComputeNormal() {
    KAM_Point3d n = CrossProduct3d(su, sv);
    for (int k = 1; k <= 3 && Degenerate(n.SquaredLength()); ++k) {
        n = KAM_Point3d();
        for (int b = 0; b <= k; ++b) n += CrossDerivative(k - b, b);
    }
    if (Degenerate(n.SquaredLength())) {
        normal = KAM_UNSET_POINT;
        return;
    }
    normal = n.Normalize();
}

void KAM_SurfaceDerivatives::ComputeSecondFundamentalForm() {
    ComputeNormal();
    if (!normal.IsSet()) {
        formL = formM = formN = formDet = KAM_UNSET_VALUE;
        return;
    }
    formL = Dot(suu, normal);
    formM = Dot(suv, normal);
    formN = Dot(svv, normal);
    formDet = formL * formN - formM * formM;
}

void KAM_SurfaceDerivatives::ComputeNormalDerivatives() {
    ComputeDualBasis();
    ComputeSecondFundamentalForm();
    if (!normal.IsSet()) {
        normalU = normalV = KAM_UNSET_POINT;
        return;
    }
    normalU = -(formL * dualU + formM * dualV);
    normalV = -(formM * dualU + formN * dualV);
}

void KAM_SurfaceDerivatives::ComputeSecondNormalDerivatives() {
    const KAM_Point3d &n = normal, &nu = normalU, &nv = normalV, &du = dualU, &dv = dualV;
    if (!n.IsSet() || !nu.IsSet() || !nv.IsSet()) {
        normalUU = normalUV = normalVV = KAM_UNSET_POINT;
        return;
    }
    normalUU = -Dot(nu, nu) * n - (Dot(n, suuu) + 2 * Dot(nu, suu)) * du - (Dot(n, suuv) + 2 * Dot(nu, suv)) * dv;
    normalUV = -Dot(nu, nv) * n - (Dot(n, suuv) + Dot(nu, suv) + Dot(nv, suu)) * du -
               (Dot(n, suvv) + Dot(nu, svv) + Dot(nv, suv)) * dv;
    normalVV = -Dot(nv, nv) * n - (Dot(n, suvv) + 2 * Dot(nv, suv)) * du - (Dot(n, svvv) + 2 * Dot(nv, svv)) * dv;
}

void KAM_SurfaceDerivatives::ComputeThirdNormalDerivatives() {
    const KAM_Point3d &n = normal, &nu = normalU, &nv = normalV, &du = dualU, &dv = dualV;
    const KAM_Point3d &nuu = normalUU, &nuv = normalUV, &nvv = normalVV;
    if (!n.IsSet() || !nuu.IsSet() || !nuv.IsSet() || !nvv.IsSet()) {
        normalUUU = normalUUV = normalUVV = normalVVV = KAM_UNSET_POINT;
        return;
    }
    normalUUU = -3 * Dot(nu, nuu) * n - (Dot(n, suuuu) + 3 * Dot(nu, suuu) + 3 * Dot(nuu, suu)) * du -
                (Dot(n, suuuv) + 3 * Dot(nu, suuv) + 3 * Dot(nuu, suv)) * dv;
    normalUUV = -(2 * Dot(nu, nuv) + Dot(nv, nuu)) * n -
                (Dot(n, suuuv) + Dot(nv, suuu) + 2 * Dot(nu, suuv) + 2 * Dot(nuv, suu) + Dot(nuu, suv)) * du -
                (Dot(n, suuvv) + Dot(nv, suuv) + 2 * Dot(nu, suvv) + 2 * Dot(nuv, suv) + Dot(nuu, svv)) * dv;
    normalUVV = -(2 * Dot(nv, nuv) + Dot(nu, nvv)) * n -
                (Dot(n, suuvv) + Dot(nu, suvv) + 2 * Dot(nv, suuv) + 2 * Dot(nuv, suv) + Dot(nvv, suu)) * du -
                (Dot(n, suvvv) + Dot(nu, svvv) + 2 * Dot(nv, suvv) + 2 * Dot(nuv, svv) + Dot(nvv, suv)) * dv;
    normalVVV = -3 * Dot(nv, nvv) * n - (Dot(n, suvvv) + 3 * Dot(nv, suvv) + 3 * Dot(nvv, suv)) * du -
                (Dot(n, svvvv) + 3 * Dot(nv, svvv) + 3 * Dot(nvv, svv)) * dv;
}

void KAM_SurfaceDerivatives::ComputeCubicForm() {
    ComputeNormalDerivatives();
    if (!normal.IsSet()) {
        cubic0 = cubic1 = cubic2 = cubic3 = KAM_UNSET_VALUE;
        return;
    }
    const KAM_Point3d &n = normal, &nu = normalU, &nv = normalV;
    cubic0 = Dot(suuu, n) + 3 * Dot(suu, nu);
    cubic1 = Dot(suuv, n) + 2 * Dot(suv, nu) + Dot(suu, nv);
    cubic2 = Dot(suvv, n) + 2 * Dot(suv, nv) + Dot(svv, nu);
    cubic3 = Dot(svvv, n) + 3 * Dot(svv, nv);
}

void KAM_SurfaceDerivatives::ComputeCubicFormInvariants() {
    ComputeCubicForm();
    if (KAM_IsUnset(cubic0)) {
        cubicHessianA = cubicHessianB = cubicHessianC = cubicHessianDet = KAM_UNSET_VALUE;
        return;
    }
    const double d = metricDet;
    if (!Degenerate(d)) {
        cubicHessianA = 2 * (cubic0 * cubic2 - cubic1 * cubic1) / d;
        cubicHessianB = (cubic0 * cubic3 - cubic1 * cubic2) / d;
        cubicHessianC = 2 * (cubic1 * cubic3 - cubic2 * cubic2) / d;
    } else {
        cubicHessianA = cubicHessianB = cubicHessianC = 0;
    }
    cubicHessianDet = cubicHessianA * cubicHessianC - cubicHessianB * cubicHessianB;
}

KAM_Point2d KAM_SurfaceDerivatives::ParameterDirection(const KAM_Point3d& v) {
    ComputeDualBasis();
    return {Dot(v, dualU), Dot(v, dualV)};
}

KAM_Point3d KAM_SurfaceDerivatives::TangentVector(const KAM_Point2d& d) const {
    if (order <= 0) return {};
    return d.x * su + d.y * sv;
}

KAM_Point3d KAM_SurfaceDerivatives::SecondDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b) const {
    return (a.x * b.x) * suu + (a.x * b.y + a.y * b.x) * suv + (a.y * b.y) * svv;
}

KAM_Point3d KAM_SurfaceDerivatives::ThirdDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b,
                                                                const KAM_Point2d& c) const {
    const KAM_Point2d* d[3] = {&a, &b, &c};
    KAM_Point3d r;
    for (int mask = 0; mask < 8; ++mask) {
        double w = 1.0;
        int nv = 0;
        for (int k = 0; k < 3; ++k) {
            const bool v = (mask >> k) & 1;
            w *= v ? d[k]->y : d[k]->x;
            nv += v;
        }
        r += w * PartialRef(3 - nv, nv);
    }
    return r;
}

KAM_Point3d KAM_SurfaceDerivatives::FourthDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b,
                                                                 const KAM_Point2d& c, const KAM_Point2d& e) const {
    const KAM_Point2d* d[4] = {&a, &b, &c, &e};
    KAM_Point3d r;
    for (int mask = 0; mask < 16; ++mask) {
        double w = 1.0;
        int nv = 0;
        for (int k = 0; k < 4; ++k) {
            const bool v = (mask >> k) & 1;
            w *= v ? d[k]->y : d[k]->x;
            nv += v;
        }
        r += w * PartialRef(4 - nv, nv);
    }
    return r;
}

KAM_Point3d KAM_SurfaceDerivatives::NormalSecondDerivativeInDirections(const KAM_Point2d& a,
                                                                       const KAM_Point2d& b) const {
    return (a.x * b.x) * normalUU + (a.x * b.y + a.y * b.x) * normalUV + (a.y * b.y) * normalVV;
}

double KAM_SurfaceDerivatives::GaussianCurvature() {
    ComputeFirstFundamentalForm();
    if (Degenerate(metricDet)) return KAM_UNSET_VALUE;
    ComputeSecondFundamentalForm();
    if (KAM_IsUnset(formDet)) return KAM_UNSET_VALUE;
    return formDet / metricDet;
}

double KAM_SurfaceDerivatives::MeanCurvature() {
    if (order < 2) return KAM_UNSET_VALUE;
    ComputeFirstFundamentalForm();
    if (Degenerate(metricDet)) return KAM_UNSET_VALUE;
    ComputeSecondFundamentalForm();
    if (KAM_IsUnset(formL)) return KAM_UNSET_VALUE;
    return (formN * metricE - 2 * formM * metricF + formL * metricG) / (2 * metricDet);
}

double KAM_SurfaceDerivatives::NormalCurvature(const KAM_Point2d& d) {
    ComputeFirstFundamentalForm();
    const double i = metricE * d.x * d.x + 2 * metricF * d.x * d.y + metricG * d.y * d.y;
    if (Degenerate(i)) return KAM_UNSET_VALUE;
    ComputeSecondFundamentalForm();
    // Without a normal the second form has no value; unset rather than a number from the unset point.
    if (KAM_IsUnset(formL)) return KAM_UNSET_VALUE;
    return (formL * d.x * d.x + 2 * formM * d.x * d.y + formN * d.y * d.y) / i;
}

double KAM_SurfaceDerivatives::NormalCurvatureAlongAxis(int axis) {
    if (axis < 1 || axis > 3 || order < 2) return KAM_UNSET_VALUE;
    ComputeDualBasis();
    return NormalCurvature({dualU[axis - 1], dualV[axis - 1]});
}

bool KAM_SurfaceDerivatives::PrincipalCurvatures(double& kMin, double& kMax) {
    // Gaussian and mean curvature from one computation of the two forms.
    kMin = kMax = KAM_UNSET_VALUE;
    if (order < 2) return false;
    ComputeFirstFundamentalForm();
    if (Degenerate(metricDet)) return false;
    ComputeSecondFundamentalForm();
    if (KAM_IsUnset(formL)) return false;
    const double k = formDet / metricDet;
    const double h = (formN * metricE - 2 * formM * metricF + formL * metricG) / (2 * metricDet);
    const double disc = h * h - k;
    const double root = disc > 0 ? std::sqrt(disc) : 0.0;
    kMin = h - root;
    kMax = h + root;
    return true;
}

void KAM_SurfaceDerivatives::PrincipalDirections(double k1, KAM_Point2d& dir1, double k2, KAM_Point2d& dir2) {
    if (KAM_IsUnset(k2)) {
        dir1 = dir2 = KAM_UNSET_POINT2D;
        return;
    }
    if (k1 == k2) {  // an umbilic: exact comparison meant
        dir1 = {1, 0};
        ComputeDualBasis();
        dir2 = {Dot(dualU, dualV), Dot(dualV, dualV)};
        if (!(dir2.UnitizeAndGetLength() > 0)) dir2 = KAM_UNSET_POINT2D;
        return;
    }
    ComputeNormalDerivatives();
    if (!normal.IsSet()) {
        dir1 = dir2 = KAM_UNSET_POINT2D;
        return;
    }
    const double a11 = -Dot(dualU, normalU), a12 = -Dot(dualU, normalV);
    const double a21 = -Dot(dualV, normalU), a22 = -Dot(dualV, normalV);
    auto eigenDirection = [&](double k) -> KAM_Point2d {
        if (!(std::fabs((a11 - k) * (a22 - k) - a12 * a21) < KAM_ZERO_TOLERANCE)) return KAM_UNSET_POINT2D;
        KAM_Point2d d = std::fabs(a11 - k) + std::fabs(a12) > std::fabs(a22 - k) + std::fabs(a21)
                            ? KAM_Point2d(-a12, a11 - k)
                            : KAM_Point2d(-(a22 - k), a21);
        // Both rows vanish only where the map is k times the identity, with no direction to choose.
        if (!(d.UnitizeAndGetLength() > 0)) return KAM_UNSET_POINT2D;
        return d;
    };
    dir1 = eigenDirection(k1);
    if (dir1.IsSet() && dir1.x < 0) dir1 = -dir1;
    dir2 = eigenDirection(k2);
    if (dir2.IsSet() && dir1.IsSet() && dir1.x * dir2.y - dir1.y * dir2.x < 0) dir2 = -dir2;
}

double KAM_SurfaceDerivatives::CubicFormMean() {
    if (order <= 2) return KAM_UNSET_VALUE;
    ComputeCubicFormInvariants();
    if (Degenerate(metricDet) || KAM_IsUnset(cubicHessianA)) return KAM_UNSET_VALUE;
    return (cubicHessianC * metricE - 2 * metricF * cubicHessianB + cubicHessianA * metricG) / (2 * metricDet);
}

double KAM_SurfaceDerivatives::CubicFormNorm() {
    if (order <= 2) return KAM_UNSET_VALUE;
    ComputeCubicForm();
    if (Degenerate(metricDet) || KAM_IsUnset(cubic0)) return KAM_UNSET_VALUE;
    const double g11 = metricG / metricDet, g12 = -metricF / metricDet, g22 = metricE / metricDet;
    const double w1 = (g11 * cubic0 + 2 * g12 * cubic1 + g22 * cubic2) / 2;
    const double w2 = (g11 * cubic1 + 2 * g12 * cubic2 + g22 * cubic3) / 2;
    const double s = g11 * w1 * w1 + 2 * g12 * w1 * w2 + g22 * w2 * w2;
    return s > 0 ? std::sqrt(s) : 0.0;
}
