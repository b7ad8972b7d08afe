// KAM_SurfaceDerivatives: reparametrization, reversal, transposition (rest in surface_derivatives*.cpp).
#include <utility>

#include "kernel/base/surface_derivatives.h"

namespace {

// Partials of a parameter map phi(x, y) in the layout of the surface partials.
enum Phi { X, Y, XX, XY, YY, XXX, XXY, XYY, YYY, XXXX, XXXY, XXYY, XYYY, YYYY, kPhiCount };

// The Faa di Bruno terms of d^(i + j) / dx^i dy^j S(phi) of total order 3 other than S1 of phi's
// third partial: one per way of grouping the differentiations into more than one group.
KAM_Point3d Term3(const KAM_SurfaceDerivatives& s, int i, const KAM_Point2d* f) {
    switch (i) {
        case 3:
            return s.ThirdDerivativeInDirections(f[X], f[X], f[X]) + 3 * s.SecondDerivativeInDirections(f[X], f[XX]);
        case 2:
            return s.ThirdDerivativeInDirections(f[X], f[X], f[Y]) + 2 * s.SecondDerivativeInDirections(f[X], f[XY]) +
                   s.SecondDerivativeInDirections(f[XX], f[Y]);
        case 1:
            return s.ThirdDerivativeInDirections(f[X], f[Y], f[Y]) + 2 * s.SecondDerivativeInDirections(f[Y], f[XY]) +
                   s.SecondDerivativeInDirections(f[X], f[YY]);
        default:
            return s.ThirdDerivativeInDirections(f[Y], f[Y], f[Y]) + 3 * s.SecondDerivativeInDirections(f[Y], f[YY]);
    }
}

KAM_Point3d Term4(const KAM_SurfaceDerivatives& s, int i, const KAM_Point2d* f) {
    auto s2 = [&](Phi a, Phi b) { return s.SecondDerivativeInDirections(f[a], f[b]); };
    auto s3 = [&](Phi a, Phi b, Phi c) { return s.ThirdDerivativeInDirections(f[a], f[b], f[c]); };
    auto s4 = [&](Phi a, Phi b, Phi c, Phi d) { return s.FourthDerivativeInDirections(f[a], f[b], f[c], f[d]); };
    switch (i) {
        case 4: return s4(X, X, X, X) + 6 * s3(X, X, XX) + 3 * s2(XX, XX) + 4 * s2(X, XXX);
        case 3:
            return s4(X, X, X, Y) + 3 * s3(X, X, XY) + 3 * s3(X, XX, Y) + 3 * s2(XX, XY) + 3 * s2(X, XXY) + s2(XXX, Y);
        case 2:
            return s4(X, X, Y, Y) + 4 * s3(X, XY, Y) + s3(X, X, YY) + s3(XX, Y, Y) + 2 * s2(XY, XY) + 2 * s2(X, XYY) +
                   2 * s2(XXY, Y) + s2(XX, YY);
        case 1:
            return s4(X, Y, Y, Y) + 3 * s3(XY, Y, Y) + 3 * s3(X, Y, YY) + 3 * s2(XY, YY) + 3 * s2(Y, XYY) + s2(X, YYY);
        default: return s4(Y, Y, Y, Y) + 6 * s3(Y, Y, YY) + 3 * s2(YY, YY) + 4 * s2(Y, YYY);
    }
}

}  // namespace

KAM_Point3d KAM_SurfaceDerivatives::MixedChainTerm3(int i, int j, const KAM_Point2d& px, const KAM_Point2d& py,
                                                    const KAM_Point2d& pxx, const KAM_Point2d& pxy,
                                                    const KAM_Point2d& pyy) const {
    if (i < 0 || j < 0 || i + j != 3 || order < 3) return {};
    const KAM_Point2d f[5] = {px, py, pxx, pxy, pyy};
    return Term3(*this, i, f);
}

KAM_Point3d KAM_SurfaceDerivatives::MixedChainTerm4(int i, int j, const KAM_Point2d& px, const KAM_Point2d& py,
                                                    const KAM_Point2d& pxx, const KAM_Point2d& pxy,
                                                    const KAM_Point2d& pyy, const KAM_Point2d& pxxx,
                                                    const KAM_Point2d& pxxy, const KAM_Point2d& pxyy,
                                                    const KAM_Point2d& pyyy) const {
    if (i < 0 || j < 0 || i + j != 4 || order < 4) return {};
    const KAM_Point2d f[9] = {px, py, pxx, pxy, pyy, pxxx, pxxy, pxyy, pyyy};
    return Term4(*this, i, f);
}

void KAM_SurfaceDerivatives::Reparametrize(const KAM_Point2d* f) {
    // Every new partial is formed from the old ones.
    const KAM_SurfaceDerivatives old = *this;
    auto s1 = [&](Phi a) { return old.FirstDerivativeInDirection(f[a]); };
    su = s1(X);
    sv = s1(Y);
    suu = old.SecondDerivativeInDirections(f[X], f[X]) + s1(XX);
    suv = old.SecondDerivativeInDirections(f[X], f[Y]) + s1(XY);
    svv = old.SecondDerivativeInDirections(f[Y], f[Y]) + s1(YY);
    suuu = Term3(old, 3, f) + s1(XXX);
    suuv = Term3(old, 2, f) + s1(XXY);
    suvv = Term3(old, 1, f) + s1(XYY);
    svvv = Term3(old, 0, f) + s1(YYY);
    suuuu = Term4(old, 4, f) + s1(XXXX);
    suuuv = Term4(old, 3, f) + s1(XXXY);
    suuvv = Term4(old, 2, f) + s1(XXYY);
    suvvv = Term4(old, 1, f) + s1(XYYY);
    svvvv = Term4(old, 0, f) + s1(YYYY);
}

void KAM_SurfaceDerivatives::LinearReparametrize(const KAM_Point2d& px, const KAM_Point2d& py) {
    const KAM_Point2d f[kPhiCount] = {px, py};
    Reparametrize(f);
}

void KAM_SurfaceDerivatives::QuadraticReparametrize(const KAM_Point2d& px, const KAM_Point2d& py,
                                                    const KAM_Point2d& pxx, const KAM_Point2d& pxy,
                                                    const KAM_Point2d& pyy) {
    const KAM_Point2d f[kPhiCount] = {px, py, pxx, pxy, pyy};
    Reparametrize(f);
}

void KAM_SurfaceDerivatives::CubicReparametrize(const KAM_Point2d& px, const KAM_Point2d& py, const KAM_Point2d& pxx,
                                                const KAM_Point2d& pxy, const KAM_Point2d& pyy, const KAM_Point2d& pxxx,
                                                const KAM_Point2d& pxxy, const KAM_Point2d& pxyy,
                                                const KAM_Point2d& pyyy) {
    const KAM_Point2d f[kPhiCount] = {px, py, pxx, pxy, pyy, pxxx, pxxy, pxyy, pyyy};
    Reparametrize(f);
}

void KAM_SurfaceDerivatives::QuarticReparametrize(const KAM_Point2d& px, const KAM_Point2d& py, const KAM_Point2d& pxx,
                                                  const KAM_Point2d& pxy, const KAM_Point2d& pyy,
                                                  const KAM_Point2d& pxxx, const KAM_Point2d& pxxy,
                                                  const KAM_Point2d& pxyy, const KAM_Point2d& pyyy,
                                                  const KAM_Point2d& pxxxx, const KAM_Point2d& pxxxy,
                                                  const KAM_Point2d& pxxyy, const KAM_Point2d& pxyyy,
                                                  const KAM_Point2d& pyyyy) {
    const KAM_Point2d f[kPhiCount] = {px, py, pxx, pxy, pyy, pxxx, pxxy, pxyy, pyyy, pxxxx, pxxxy, pxxyy, pxyyy, pyyyy};
    Reparametrize(f);
}

void KAM_SurfaceDerivatives::Reverse(int dir) {
    if (dir == 0) {
        for (KAM_Point3d* p : {&su, &suv, &suuu, &suvv, &suuuv, &suvvv}) *p = -*p;
    } else if (dir == 1) {
        for (KAM_Point3d* p : {&sv, &suv, &suuv, &svvv, &suuuv, &suvvv}) *p = -*p;
    }
}

void KAM_SurfaceDerivatives::Transpose() {
    std::swap(su, sv);
    std::swap(suu, svv);
    std::swap(suuu, svvv);
    std::swap(suuv, suvv);
    std::swap(suuuu, svvvv);
    std::swap(suuuv, suvvv);
}
