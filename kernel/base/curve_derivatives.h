// KAM_CurveDerivatives (a curve point with derivatives to the fourth) and reparametrization records.
#pragma once

#include <cstdint>

#include "kernel/base/point3d.h"

// Derivatives s' to s'''' of the old parameter t = s(u) with respect to a new parameter u.
struct KAM_ReparametrizationDerivatives {
    int32_t order = 0;  // 0 to 4; derivatives above it are 0
    double value = 0.0;
    double d1 = 1.0;
    double d2 = 0.0;
    double d3 = 0.0;
    double d4 = 0.0;
};

// A curve point with its derivatives up to the fourth, with respect to the parameter of the curve
// that produced it. The zero tolerance is compared with squared lengths throughout: a vector is
// degenerate when its squared length is below it.
struct KAM_CurveDerivatives {
    int32_t order = -1;  // valid derivatives, 0 to 4; -1 marks an invalid record
    KAM_Point3d point{0, 0, 0};
    KAM_Point3d d1{1, 0, 0};
    KAM_Point3d d2{0, 0, 0};
    KAM_Point3d d3{0, 0, 0};
    KAM_Point3d d4{0, 0, 0};
    KAM_Point3d tangent{0, 0, 0};  // written only by ComputeTangentDirection

    // Construction: the invalid record, or orders 0 to 4 from the given vectors (the rest zero,
    // d1 (1, 0, 0) for the point alone).
    KAM_CurveDerivatives() = default;
    explicit KAM_CurveDerivatives(const KAM_Point3d& p) : order(0), point(p) {}
    KAM_CurveDerivatives(const KAM_Point3d& p, const KAM_Point3d& v1) : order(1), point(p), d1(v1) {}
    KAM_CurveDerivatives(const KAM_Point3d& p, const KAM_Point3d& v1, const KAM_Point3d& v2)
        : order(2), point(p), d1(v1), d2(v2) {}
    KAM_CurveDerivatives(const KAM_Point3d& p, const KAM_Point3d& v1, const KAM_Point3d& v2, const KAM_Point3d& v3)
        : order(3), point(p), d1(v1), d2(v2), d3(v3) {}
    KAM_CurveDerivatives(const KAM_Point3d& p, const KAM_Point3d& v1, const KAM_Point3d& v2, const KAM_Point3d& v3,
                         const KAM_Point3d& v4)
        : order(4), point(p), d1(v1), d2(v2), d3(v3), d4(v4) {}

    // Stores order min(n, 4) and reads 3 (order + 1) doubles (point, d1, ...); a negative n is stored
    // and nothing else changes, and so does a missing array. Higher fields and tangent stay.
    void Set(int n, const double* values);
    bool IsValid() const { return order >= 0; }

    // Derived values
    // (d1 . v) / |d1|^2; unset for order <= 0 or a degenerate d1.
    double ParameterDerivativeFor(const KAM_Point3d& v) const;
    // K = (d2 - d1 (d1 . d2) / |d1|^2) / |d1|^2; the unset point for a degenerate d1. No order check.
    KAM_Point3d CurvatureVector() const;
    // kind 1: dK/dt (needs d3), kind 2: d2K/dt2 (needs d4); the unset point for another kind or a
    // degenerate d1. No order check.
    KAM_Point3d CurvatureVectorDerivative(int kind) const;
    // d1 + K' for order >= 3, else the unset point.
    KAM_Point3d FirstDerivativePlusCurvatureVectorDerivative() const;
    // The record, two orders lower, of the curve C + K traced by the tip of the curvature vector.
    KAM_CurveDerivatives CurvatureDerivatives() const;
    // |K| for order >= 2; else unset.
    double Curvature() const;
    // d|K|/dt for order >= 3; unset where K or K' is unset or |K|^2 is below the zero tolerance.
    double CurvatureRate() const;
    // det(d1, d2, d3) / |d1 x d2|^2; unset when |d1 x d2|^2 is below the zero tolerance. No order check.
    double Torsion() const;
    // d(torsion)/dt, from d1 to d4; unset as Torsion. No order check.
    double TorsionRate() const;

    // Changes of parametrization, in place: the chain rule for t = s(u) rewrites d1 to d4 whatever
    // the order; point, order and tangent stay.
    void Reverse();
    void Scale(double s1);
    void Reparametrize2(double s1, double s2);
    void Reparametrize3(double s1, double s2, double s3);
    void Reparametrize4(double s1, double s2, double s3, double s4);
    // Applies rec by its order (1 to 4); order 0 changes nothing.
    void Apply(const KAM_ReparametrizationDerivatives& rec);
    // The parameter change that makes this record's derivatives agree with the target's along d1;
    // unset derivatives for a degenerate d1.
    KAM_ReparametrizationDerivatives ReparametrizationTo(const KAM_CurveDerivatives& target) const;
    KAM_CurveDerivatives Reparametrized(const KAM_ReparametrizationDerivatives& rec) const;
    KAM_CurveDerivatives ReparametrizedLike(const KAM_CurveDerivatives& target) const {
        return Reparametrized(ReparametrizationTo(target));
    }
    // Unit speed with no tangential part in d2 to d4; unchanged for a degenerate d1.
    void ToArcLength();
    // tangent = the first of d1 to d4 that is not degenerate, unitized; the unset point when none is.
    void ComputeTangentDirection();
};

// A record midway between a and b. kind 1: b follows a's parametrization; kind 2: a follows b's;
// otherwise both follow the bisector at unit speed. The invalid record when either is invalid; the
// order-0 record at the midpoint when either has order 0 or a degenerate d1.
KAM_CurveDerivatives AverageCurveDerivatives(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b, int kind);
