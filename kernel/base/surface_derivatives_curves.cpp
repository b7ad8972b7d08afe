// KAM_SurfaceDerivatives: directional, iso-curve and curve-on-surface records (rest: surface_derivatives*.cpp).
#include <cmath>

#include "kernel/base/surface_derivatives.h"

namespace {

// Farther than this from the tangent plane a projection direction cuts the surface cleanly.
constexpr double kProjectionAngleTolerance = KAM_ANGLE_TOLERANCE;

bool Degenerate(double squared) { return !(squared >= KAM_ZERO_TOLERANCE); }

double Dot(const KAM_Point3d& a, const KAM_Point3d& b) { return DotProduct3d(a, b); }

int Clamp4(int n) { return n < 4 ? n : 4; }

// The record of the given order from d[0..3]; order 0 keeps d1 (1, 0, 0).
KAM_CurveDerivatives Record(int order, const KAM_Point3d& point, const KAM_Point3d* d) {
    KAM_CurveDerivatives r(point);
    if (order <= 0) return r;
    r.order = order;
    KAM_Point3d* out[4] = {&r.d1, &r.d2, &r.d3, &r.d4};
    for (int k = 0; k < order; ++k) *out[k] = d[k];
    return r;
}

KAM_CurveDerivatives2d Failure2d() {
    KAM_CurveDerivatives2d r;
    r.order = 0;
    return r;
}

// Order `order` with d1 .. d(order) from p, or left at their defaults when p is null.
KAM_CurveDerivatives2d Record2d(int order, const KAM_Point2d* p) {
    KAM_CurveDerivatives2d r;
    r.order = order;
    KAM_Point2d* out[4] = {&r.d1, &r.d2, &r.d3, &r.d4};
    for (int k = 0; p && k < order; ++k) *out[k] = p[k];
    return r;
}

}  // namespace

KAM_Point3d KAM_SurfaceDerivatives::FirstDerivativeInDirection(const KAM_Point2d& a) const {
    return a.x * su + a.y * sv;
}

KAM_Point3d KAM_SurfaceDerivatives::NormalThirdDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b,
                                                                      const KAM_Point2d& c) const {
    return (a.x * b.x * c.x) * normalUUU + (a.x * b.x * c.y + a.x * b.y * c.x + a.y * b.x * c.x) * normalUUV +
           (a.x * b.y * c.y + a.y * b.x * c.y + a.y * b.y * c.x) * normalUVV + (a.y * b.y * c.y) * normalVVV;
}

KAM_CurveDerivatives KAM_SurfaceDerivatives::IsoCurveDerivatives(int dir) const {
    if (order < 0 || (dir != 0 && dir != 1)) return {};
    const KAM_Point3d d[4] = {dir == 0 ? su : sv, dir == 0 ? suu : svv, dir == 0 ? suuu : svvv,
                              dir == 0 ? suuuu : svvvv};
    return Record(Clamp4(order), point, d);
}

KAM_CurveDerivatives KAM_SurfaceDerivatives::DirectionalDerivatives(const KAM_Point2d& d) const {
    if (order < 0) return {};
    const int m = Clamp4(order);
    KAM_Point3d v[4];
    if (m >= 1) v[0] = FirstDerivativeInDirection(d);
    if (m >= 2) v[1] = SecondDerivativeInDirections(d, d);
    if (m >= 3) v[2] = ThirdDerivativeInDirections(d, d, d);
    if (m >= 4) v[3] = FourthDerivativeInDirections(d, d, d, d);
    return Record(m, point, v);
}

KAM_CurveDerivatives KAM_SurfaceDerivatives::DirectionalDerivatives3d(const KAM_Point3d& v) {
    return DirectionalDerivatives(ParameterDirection(v));
}

KAM_Point3d KAM_SurfaceDerivatives::ChainTerm(int k, const KAM_CurveDerivatives2d& pc) const {
    if (k < 2 || k > 4 || order < k || pc.order < k - 1) return {};
    const KAM_Point2d &p1 = pc.d1, &p2 = pc.d2, &p3 = pc.d3;
    switch (k) {
        case 2: return SecondDerivativeInDirections(p1, p1);
        case 3: return 3 * SecondDerivativeInDirections(p1, p2) + ThirdDerivativeInDirections(p1, p1, p1);
        default:
            return 6 * ThirdDerivativeInDirections(p1, p1, p2) + 4 * SecondDerivativeInDirections(p1, p3) +
                   3 * SecondDerivativeInDirections(p2, p2) + FourthDerivativeInDirections(p1, p1, p1, p1);
    }
}

KAM_CurveDerivatives KAM_SurfaceDerivatives::CurveOnSurfaceDerivatives(const KAM_CurveDerivatives2d& pc) const {
    if (order < 0) return {};
    const int m = Clamp4(order < pc.order ? order : pc.order);
    if (m <= 0) return KAM_CurveDerivatives(point);
    KAM_Point3d d[4];
    d[0] = FirstDerivativeInDirection(pc.d1);
    if (m >= 2) d[1] = FirstDerivativeInDirection(pc.d2) + ChainTerm(2, pc);
    if (m >= 3) d[2] = FirstDerivativeInDirection(pc.d3) + ChainTerm(3, pc);
    if (m >= 4) d[3] = FirstDerivativeInDirection(pc.d4) + ChainTerm(4, pc);
    return Record(m, point, d);
}

KAM_CurveDerivatives2d KAM_SurfaceDerivatives::ParameterCurveDerivatives(const KAM_CurveDerivatives& c) {
    const int m = Clamp4(order < c.order ? order : c.order);
    if (m <= 0) return Failure2d();
    ComputeDualBasis();
    auto split = [&](const KAM_Point3d& q) { return KAM_Point2d(Dot(q, dualU), Dot(q, dualV)); };
    KAM_CurveDerivatives2d pc = Record2d(1, nullptr);
    pc.d1 = split(c.d1);
    // Each order's residual is what the lower orders leave of the curve's derivative.
    const KAM_Point3d* cd[3] = {&c.d2, &c.d3, &c.d4};
    KAM_Point2d* pd[3] = {&pc.d2, &pc.d3, &pc.d4};
    for (int k = 2; k <= m; ++k) {
        *pd[k - 2] = split(*cd[k - 2] - ChainTerm(k, pc));
        pc.order = k;
    }
    return pc;
}

KAM_CurveDerivatives KAM_SurfaceDerivatives::ProjectCurveDerivatives(const KAM_CurveDerivatives& c) {
    return CurveOnSurfaceDerivatives(ParameterCurveDerivatives(c));
}

KAM_CurveDerivatives KAM_SurfaceDerivatives::NormalCurveDerivatives(const KAM_CurveDerivatives2d& pc) {
    if (order <= 0 || pc.order < 0) return {};
    if (order == 1 || pc.order == 0) return KAM_CurveDerivatives(KAM_Point3d());
    int m = order - 1 < pc.order ? order - 1 : pc.order;
    if (m > 3) m = 3;
    ComputeNormalDerivatives();
    // Without a normal there is nothing to differentiate.
    if (!normal.IsSet()) return {};
    KAM_Point3d d[3];
    d[0] = pc.d1.x * normalU + pc.d1.y * normalV;
    if (m >= 2) {
        ComputeSecondNormalDerivatives();
        d[1] = pc.d2.x * normalU + pc.d2.y * normalV + NormalSecondDerivativeInDirections(pc.d1, pc.d1);
    }
    if (m >= 3) {
        ComputeThirdNormalDerivatives();
        d[2] = pc.d3.x * normalU + pc.d3.y * normalV + 3 * NormalSecondDerivativeInDirections(pc.d1, pc.d2) +
               NormalThirdDerivativeInDirections(pc.d1, pc.d1, pc.d1);
    }
    return Record(m, KAM_Point3d(), d);
}

KAM_CurveDerivatives2d KAM_SurfaceDerivatives::ProjectCurveDerivativesAlong(const KAM_CurveDerivatives& c,
                                                                            const KAM_Point3d& dir) {
    int m = order < c.order ? order : c.order;
    if (m <= 0 || !IsRegular() || Degenerate(dir.SquaredLength())) return Failure2d();
    ComputeNormal();
    if (!normal.IsSet() || AreOrthogonal3d(dir, normal, kProjectionAngleTolerance)) return Failure2d();
    ComputeDualBasis();
    if (m > 3) m = 3;
    const double wn = Dot(dir, normal);
    // The part of q in the tangent plane, moving along dir.
    auto project = [&](const KAM_Point3d& q) {
        const KAM_Point3d t = q - (Dot(q, normal) / wn) * dir;
        return KAM_Point2d(Dot(t, dualU), Dot(t, dualV));
    };
    KAM_Point2d p[3];
    p[0] = project(c.d1);
    if (m >= 2) p[1] = project(c.d2 - SecondDerivativeInDirections(p[0], p[0]));
    if (m >= 3)
        p[2] = project(c.d3 -
                       (3 * SecondDerivativeInDirections(p[0], p[1]) + ThirdDerivativeInDirections(p[0], p[0], p[0])));
    return Record2d(m, p);
}

KAM_CurveDerivatives2d KAM_SurfaceDerivatives::ProjectCurveDerivativesNormal(const KAM_CurveDerivatives& c) {
    int m = order - 1 < c.order ? order - 1 : c.order;
    if (m <= 0 || !IsRegular()) return Failure2d();
    if (m > 3) m = 3;
    ComputeNormalDerivatives();
    if (!normal.IsSet()) return Failure2d();
    // c = S + h N along the projection; each order solves the same system of the offset surface.
    const double h = Dot(c.point - point, normal);
    const double a11 = metricE - h * formL, a12 = metricF - h * formM, a22 = metricG - h * formN;
    const double det = a11 * a22 - a12 * a12;
    if (!(std::fabs(det) >= KAM_ZERO_TOLERANCE)) return Failure2d();
    auto solve = [&](const KAM_Point3d& r) {
        const double b1 = Dot(r, su), b2 = Dot(r, sv);
        return KAM_Point2d((a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det);
    };
    auto n1 = [&](const KAM_Point2d& a) { return a.x * normalU + a.y * normalV; };
    KAM_Point2d p[3];
    p[0] = solve(c.d1);
    if (m >= 2) {
        ComputeSecondNormalDerivatives();
        const double h1 = Dot(c.d1, normal);
        const KAM_Point3d r2 = c.d2 - SecondDerivativeInDirections(p[0], p[0]) -
                               h * NormalSecondDerivativeInDirections(p[0], p[0]) - 2 * h1 * n1(p[0]);
        p[1] = solve(r2);
        if (m >= 3) {
            ComputeThirdNormalDerivatives();
            const double h2 = Dot(r2, normal);
            const KAM_Point3d r3 =
                c.d3 - (3 * SecondDerivativeInDirections(p[0], p[1]) + ThirdDerivativeInDirections(p[0], p[0], p[0])) -
                h * (NormalThirdDerivativeInDirections(p[0], p[0], p[0]) +
                     3 * NormalSecondDerivativeInDirections(p[0], p[1])) -
                3 * h1 * (n1(p[1]) + NormalSecondDerivativeInDirections(p[0], p[0])) - 3 * h2 * n1(p[0]);
            p[2] = solve(r3);
        }
    }
    return Record2d(m, p);
}

KAM_CurveDerivatives KAM_SurfaceDerivatives::CurveDerivativesInDirection(const KAM_Point3d& v) {
    if (order < 0) return {};
    if (order == 0) return KAM_CurveDerivatives(point);
    const KAM_Point2d p(-Dot(v, sv), Dot(v, su));
    const KAM_Point3d t = FirstDerivativeInDirection(p);
    const double tt = t.SquaredLength();
    if (Degenerate(tt)) return KAM_CurveDerivatives(point);
    const double len = std::sqrt(tt);
    const KAM_Point3d t1 = (1.0 / len) * t;
    KAM_CurveDerivatives2d pc = Record2d(1, nullptr);
    pc.d1 = (1.0 / len) * p;
    if (order >= 2) {
        // Each higher derivative stays in the plane and has no part along the unit tangent.
        const double sut = Dot(su, t1), svt = Dot(sv, t1), suDotV = Dot(su, v), svDotV = Dot(sv, v);
        const double k = svt * suDotV - sut * svDotV;
        if (std::fabs(k) >= KAM_ZERO_TOLERANCE) {
            KAM_Point2d* pd[3] = {&pc.d2, &pc.d3, &pc.d4};
            const int last = Clamp4(order);
            for (int n = 2; n <= last; ++n) {
                const KAM_Point3d q = ChainTerm(n, pc);
                const double qt = Dot(q, t1), qv = Dot(q, v);
                *pd[n - 2] = KAM_Point2d((qt * svDotV - svt * qv) / k, (sut * qv - suDotV * qt) / k);
                pc.order = n;
            }
        }
    }
    return CurveOnSurfaceDerivatives(pc);
}
