// KAM_SurfaceDerivatives: a surface point with partials to order 4 and its differential geometry.
#pragma once

#include <cstdint>

#include "kernel/base/curve_derivatives.h"
#include "kernel/base/curve_derivatives2d.h"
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
    [[nodiscard]] bool PrincipalCurvatures(double& kMin, double& kMax);
    // Unit parameter-plane directions of the principal curvatures k1 and k2 (counter-clockwise pair);
    // at an umbilic (k1 == k2) (1, 0) and the direction of Sv*; unset 2D points for an unset k2, and
    // an unset direction for a value that is not an eigenvalue of the Weingarten map.
    void PrincipalDirections(double k1, KAM_Point2d& dir1, double k2, KAM_Point2d& dir2);
    // Unset up to order 2 or for a degenerate metric.
    double CubicFormMean();
    // Length of the gradient of the mean curvature in the surface metric; unset up to order 2 or for
    // a degenerate metric.
    double CubicFormNorm();

    // Curves through the record and parameter changes (surface_derivatives_curves, _reparametrize.cpp)
    // Space records made here have order min(order, 4) or less, tangent 0 and derivatives above
    // their order 0. Failures: the invalid record (order -1), the order-0 record at the point, or,
    // for parameter-plane records (whose point is (0, 0), the parameter being unknown here), order 0
    // with d1 (1, 0). Each computes the caches it needs.

    // t -> S(u + t, v) for dir 0, S(u, v + t) for dir 1; invalid for another dir or order.
    KAM_CurveDerivatives IsoCurveDerivatives(int dir) const;
    // The parameter line t -> S((u, v) + t d); invalid for a negative order.
    KAM_CurveDerivatives DirectionalDerivatives(const KAM_Point2d& d) const;
    // The same along the parameter direction of the tangent-plane projection of v.
    KAM_CurveDerivatives DirectionalDerivatives3d(const KAM_Point3d& v);
    // The terms of the k-th derivative of t -> S(pc(t)) other than S1(pc_k), k = 2 to 4; zero for
    // another k, an order below k or a parameter record below order k - 1.
    KAM_Point3d ChainTerm(int k, const KAM_CurveDerivatives2d& pc) const;
    // t -> S(pc(t)), of order min(order, pc.order, 4); order 0 at S when that is not positive.
    KAM_CurveDerivatives CurveOnSurfaceDerivatives(const KAM_CurveDerivatives2d& pc) const;
    // The parameter-plane record of a space curve lying on the surface, order by order through the
    // dual basis.
    KAM_CurveDerivatives2d ParameterCurveDerivatives(const KAM_CurveDerivatives& c);
    // The surface curve whose parameter derivatives are those of c projected on the tangent plane.
    KAM_CurveDerivatives ProjectCurveDerivatives(const KAM_CurveDerivatives& c);
    // t -> N(pc(t)) without the normal itself (point at the origin), of order min(order - 1,
    // pc.order, 3); invalid for order <= 0, an invalid pc or a surface without normal.
    KAM_CurveDerivatives NormalCurveDerivatives(const KAM_CurveDerivatives2d& pc);
    // The parameters of the curve cut by moving each point of c along dir, up to order 3. Fails
    // unless the record is regular and dir is not within 0.1 degree of the tangent plane.
    KAM_CurveDerivatives2d ProjectCurveDerivativesAlong(const KAM_CurveDerivatives& c, const KAM_Point3d& dir);
    // The parameters of the foot-point curve of the closest-point projection of c, up to order
    // min(order - 1, 3); the record must be the one at the foot point of c's point. Fails where the
    // record is not regular or the offset surface through c is singular.
    KAM_CurveDerivatives2d ProjectCurveDerivativesNormal(const KAM_CurveDerivatives& c);
    // The unit-speed curve cut by the plane through S with normal v; d2 to d4 lie in the plane with
    // no part along d1. Order 0 at S where v is parallel to the normal.
    KAM_CurveDerivatives CurveDerivativesInDirection(const KAM_Point3d& v);

    // Derivatives of S(phi(x, y)) for a parameter map phi given by its partials at the point:
    // without the term S1 of phi's highest partial; zero for i + j other than 3 (4) or a lower order.
    KAM_Point3d MixedChainTerm3(int i, int j, const KAM_Point2d& px, const KAM_Point2d& py, const KAM_Point2d& pxx,
                                const KAM_Point2d& pxy, const KAM_Point2d& pyy) const;
    KAM_Point3d MixedChainTerm4(int i, int j, const KAM_Point2d& px, const KAM_Point2d& py, const KAM_Point2d& pxx,
                                const KAM_Point2d& pxy, const KAM_Point2d& pyy, const KAM_Point2d& pxxx,
                                const KAM_Point2d& pxxy, const KAM_Point2d& pxyy, const KAM_Point2d& pyyy) const;
    // In place: all 14 partials become those of S(phi(x, y)), phi's partials above the given order
    // taken as 0. point, order and the caches stay.
    void LinearReparametrize(const KAM_Point2d& px, const KAM_Point2d& py);
    void QuadraticReparametrize(const KAM_Point2d& px, const KAM_Point2d& py, const KAM_Point2d& pxx,
                                const KAM_Point2d& pxy, const KAM_Point2d& pyy);
    void CubicReparametrize(const KAM_Point2d& px, const KAM_Point2d& py, const KAM_Point2d& pxx,
                            const KAM_Point2d& pxy, const KAM_Point2d& pyy, const KAM_Point2d& pxxx,
                            const KAM_Point2d& pxxy, const KAM_Point2d& pxyy, const KAM_Point2d& pyyy);
    void QuarticReparametrize(const KAM_Point2d& px, const KAM_Point2d& py, const KAM_Point2d& pxx,
                              const KAM_Point2d& pxy, const KAM_Point2d& pyy, const KAM_Point2d& pxxx,
                              const KAM_Point2d& pxxy, const KAM_Point2d& pxyy, const KAM_Point2d& pyyy,
                              const KAM_Point2d& pxxxx, const KAM_Point2d& pxxxy, const KAM_Point2d& pxxyy,
                              const KAM_Point2d& pxyyy, const KAM_Point2d& pyyyy);
    // In place, caches not updated: dir 0 (1) negates the partials with an odd number of u (v)
    // derivatives; another dir changes nothing. Transpose exchanges u and v.
    void Reverse(int dir);
    void Transpose();

private:
    // Partial (i, j) for 1 <= i + j <= 4, read only.
    const KAM_Point3d& PartialRef(int i, int j) const;
    // The mixed derivative of Su x Sv with a derivatives in u and b in v.
    KAM_Point3d CrossDerivative(int a, int b) const;
    // Su a.u + Sv a.v and the trilinear form of the third normal derivatives, without order checks.
    KAM_Point3d FirstDerivativeInDirection(const KAM_Point2d& a) const;
    KAM_Point3d NormalThirdDerivativeInDirections(const KAM_Point2d& a, const KAM_Point2d& b,
                                                  const KAM_Point2d& c) const;
    // The composition with phi, given by its 14 partials in the layout of the surface partials.
    void Reparametrize(const KAM_Point2d* phi);
};

inline constexpr KAM_Point2d KAM_UNSET_POINT2D{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
