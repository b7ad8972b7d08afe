#pragma once

#include <cstdint>

#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"

// A surface point with its partial derivatives up to total order 4, and the local differential
// geometry computed from them. Partials are laid out by total order and, within one order, by
// decreasing power of u, as in a flat evaluation array. N = (Su x Sv) / |Su x Sv|; normal, Gaussian
// and mean curvature are positive where the surface bends toward N. The zero tolerance is compared
// with squared lengths, with E G - F^2 and other 2 x 2 determinants, and with I(d, d).
//
// The cache fields are written by the computations that name them; nothing tracks which are current,
// so every query computes what it reads, except the second and third normal derivatives and
// NormalSecondDerivativeInDirections, which expect their inputs to be current.
struct KAM_SurfaceDerivatives {
    int32_t order = -1;  // highest total order of valid partials, 0 to 4; negative: invalid
    KAM_Point3d point{0, 0, 0};
    KAM_Point3d su{1, 0, 0}, sv{0, 1, 0};
    KAM_Point3d suu, suv, svv;
    KAM_Point3d suuu, suuv, suvv, svvv;
    KAM_Point3d suuuu, suuuv, suuvv, suvvv, svvvv;

    // Cache
    KAM_Point3d normal;
    KAM_Point3d dualU, dualV;
    KAM_Point3d normalU, normalV;
    KAM_Point3d normalUU, normalUV, normalVV;
    KAM_Point3d normalUUU, normalUUV, normalUVV, normalVVV;
    double metricE = 0, metricF = 0, metricG = 0, metricDet = 0;
    double formL = 0, formM = 0, formN = 0, formDet = 0;
    double cubic0 = 0, cubic1 = 0, cubic2 = 0, cubic3 = 0;
    double cubicHessianA = 0, cubicHessianB = 0, cubicHessianC = 0, cubicHessianDet = 0;

    // Construction: order min(n, 4) (a negative n stays), Su (1, 0, 0), Sv (0, 1, 0), the rest 0.
    KAM_SurfaceDerivatives() = default;
    explicit KAM_SurfaceDerivatives(int n) : order(n < 4 ? n : 4) {}
    explicit KAM_SurfaceDerivatives(const KAM_Point3d& p) : order(0), point(p) {}
    KAM_SurfaceDerivatives(const KAM_Point3d& p, const KAM_Point3d& u, const KAM_Point3d& v)
        : order(1), point(p), su(u), sv(v) {}
    KAM_SurfaceDerivatives(const KAM_Point3d& p, const KAM_Point3d& u, const KAM_Point3d& v, const KAM_Point3d& uu,
                           const KAM_Point3d& uv, const KAM_Point3d& vv)
        : order(2), point(p), su(u), sv(v), suu(uu), suv(uv), svv(vv) {}

    // Same order and exactly equal partials up to it; the point is not compared.
    bool operator==(const KAM_SurfaceDerivatives& o) const;
    bool operator!=(const KAM_SurfaceDerivatives& o) const { return !(*this == o); }

    // Fills point and the partials up to the current order from 3 doubles per vector; nothing for a
    // negative order or missing values.
    void Set(const double* values);
    // The partial with i derivatives in u and j in v, 1 <= i + j <= 4. Any other pair sets the cached
    // normal to the unset point and returns it.
    KAM_Point3d* Partial(int i, int j);
    // |Su|^2, |Sv|^2 and |Su x Sv|^2 at least the zero tolerance.
    bool IsRegular() const;

    // Basis, forms and normal: each fills the cache fields it names.
    void ComputeFirstFundamentalForm();
    // Su*, Sv*; where E G - F^2 is degenerate each is formed alone (Su / E, Sv / G, or Su, Sv).
    void ComputeDualBasis();
    // Unit Su x Sv; where that is degenerate, the sum of its first, second or third derivatives;
    // the unset point when all are degenerate.
    void ComputeNormal();
    // L, M, N and L N - M^2; all unset when the normal is.
    void ComputeSecondFundamentalForm();
    // Dual basis, second form, and Nu, Nv by the Weingarten equations.
    void ComputeNormalDerivatives();
    // Needs ComputeNormalDerivatives.
    void ComputeSecondNormalDerivatives();
    // Needs ComputeSecondNormalDerivatives.
    void ComputeThirdNormalDerivatives();
    // Normal derivatives, then the covariant derivative of the second form.
    void ComputeCubicForm();
    void ComputeCubicFormInvariants();

    // Tangent directions
    // (v . Su*, v . Sv*): the parameter direction of the projection of v into the tangent plane.
    KAM_Point2d ParameterDirection(const KAM_Point3d& v);
    // Su d.u + Sv d.v; zero for order 0.
    KAM_Point3d TangentVector(const KAM_Point2d& d) const;

    // Symmetric multilinear forms of the partials (no order check).
    KAM_Point3d SecondDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b) const;
    KAM_Point3d ThirdDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b, const KAM_Point2d& c) const;
    KAM_Point3d FourthDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b, const KAM_Point2d& c,
                                             const KAM_Point2d& e) const;
    // From the cached second normal derivatives.
    KAM_Point3d NormalSecondDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b) const;

    // Curvatures: the unset value where noted.
    // formDet / metricDet; unset for a degenerate metric. No order check.
    double GaussianCurvature();
    // (N E - 2 M F + L G) / (2 (E G - F^2)); unset below order 2 or for a degenerate metric.
    double MeanCurvature();
    // II(d, d) / I(d, d); unset when I(d, d) or the normal is degenerate. No order check.
    double NormalCurvature(const KAM_Point2d& d);
    // Along the world axis 1 (x), 2 (y) or 3 (z) projected into the tangent plane; unset for another
    // axis or below order 2.
    double NormalCurvatureAlongAxis(int axis);
    // kMin = H - sqrt(H^2 - K), kMax = H + sqrt(H^2 - K), a negative discriminant (rounding at an
    // umbilic) taken as 0; false, both unset, where H or K is unset.
    bool PrincipalCurvatures(double& kMin, double& kMax);
    // Unit parameter-plane directions of the principal curvatures k1 and k2 (counter-clockwise pair);
    // at an umbilic (k1 == k2) (1, 0) and the direction of Sv*; unset 2D points for an unset k2, and
    // an unset direction for a value that is not an eigenvalue of the Weingarten map.
    void PrincipalDirections(double k1, KAM_Point2d& dir1, double k2, KAM_Point2d& dir2);
    // Unset up to order 2 or for a degenerate metric.
    double CubicFormMean();
    // Length of the gradient of the mean curvature in the surface metric; unset up to order 2 or for
    // a degenerate metric.
    double CubicFormNorm();

private:
    // Partial (i, j) for 1 <= i + j <= 4, read only.
    const KAM_Point3d& PartialRef(int i, int j) const;
    // The mixed derivative of Su x Sv with a derivatives in u and b in v.
    KAM_Point3d CrossDerivative(int a, int b) const;
};

inline constexpr KAM_Point2d KAM_UNSET_POINT2D{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
