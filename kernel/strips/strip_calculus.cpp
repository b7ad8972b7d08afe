// The chain rule of surface records for strips: curves on a frame, composition with a plane map.
#include "kernel/strips/strip_calculus.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/numeric_functions.h"
#include "kernel/strips/map_chain_rule.h"

namespace {

using P2 = KAM_Point2d;
using P3 = KAM_Point3d;

struct Forms {
    const KAM_SurfaceDerivatives& s;
    P3 S1(const P2& a) const { return a.x * s.su + a.y * s.sv; }
    P3 S2(const P2& a, const P2& b) const { return s.SecondDerivativeInDirections(a, b); }
    P3 S3(const P2& a, const P2& b, const P2& c) const { return s.ThirdDerivativeInDirections(a, b, c); }
    P3 S4(const P2& a, const P2& b, const P2& c, const P2& e) const {
        return s.FourthDerivativeInDirections(a, b, c, e);
    }
};

}  // namespace

KAM_CurveDerivatives StripCurveOnFrame(const KAM_SurfaceDerivatives& s, const KAM_CurveDerivatives2d& pc) {
    return s.CurveOnSurfaceDerivatives(pc);
}

KAM_CurveDerivatives2d StripParameterCurve(const KAM_SurfaceDerivatives& record, const KAM_CurveDerivatives& c) {
    KAM_SurfaceDerivatives s = record;
    return s.ParameterCurveDerivatives(c);
}

KAM_CurveDerivatives StripDirectionalCurve(const KAM_SurfaceDerivatives& record, const KAM_Point3d& v) {
    KAM_SurfaceDerivatives s = record;
    return s.DirectionalDerivatives3d(v);
}

void StripComposeWithMap(KAM_SurfaceDerivatives& s, const KAM_StripPlaneMap& map, int n) {
    n = std::min(n, 4);
    if (n < 1 || s.order < 1) return;
    const KAM_SurfaceDerivatives old = s;
    const Forms f{old};
    auto d = [&](int i, int j) -> const P2& { return map.phi[i][j]; };
    const P2 &x = d(1, 0), &y = d(0, 1);
    s.su = f.S1(x);
    s.sv = f.S1(y);
    if (n >= 2) {
        const P2 &xx = d(2, 0), &xy = d(1, 1), &yy = d(0, 2);
        s.suu = f.S2(x, x) + f.S1(xx);
        s.suv = f.S2(x, y) + f.S1(xy);
        s.svv = f.S2(y, y) + f.S1(yy);
        if (n >= 3) {
            const P2 &xxx = d(3, 0), &xxy = d(2, 1), &xyy = d(1, 2), &yyy = d(0, 3);
            s.suuu = f.S3(x, x, x) + 3.0 * f.S2(x, xx) + f.S1(xxx);
            s.suuv = f.S3(x, x, y) + 2.0 * f.S2(x, xy) + f.S2(xx, y) + f.S1(xxy);
            s.suvv = f.S3(x, y, y) + 2.0 * f.S2(y, xy) + f.S2(x, yy) + f.S1(xyy);
            s.svvv = f.S3(y, y, y) + 3.0 * f.S2(y, yy) + f.S1(yyy);
            if (n >= 4) {
                s.suuuu =
                    f.S4(x, x, x, x) + 6.0 * f.S3(x, x, xx) + 3.0 * f.S2(xx, xx) + 4.0 * f.S2(x, xxx) + f.S1(d(4, 0));
                s.suuuv = f.S4(x, x, x, y) + 3.0 * f.S3(x, x, xy) + 3.0 * f.S3(x, xx, y) + 3.0 * f.S2(xx, xy) +
                          3.0 * f.S2(x, xxy) + f.S2(xxx, y) + f.S1(d(3, 1));
                s.suuvv = f.S4(x, x, y, y) + 4.0 * f.S3(x, xy, y) + f.S3(x, x, yy) + f.S3(xx, y, y) +
                          2.0 * f.S2(xy, xy) + 2.0 * f.S2(x, xyy) + 2.0 * f.S2(xxy, y) + f.S2(xx, yy) + f.S1(d(2, 2));
                s.suvvv = f.S4(x, y, y, y) + 3.0 * f.S3(xy, y, y) + 3.0 * f.S3(x, y, yy) + 3.0 * f.S2(xy, yy) +
                          3.0 * f.S2(y, xyy) + f.S2(x, yyy) + f.S1(d(1, 3));
                s.svvvv =
                    f.S4(y, y, y, y) + 6.0 * f.S3(y, y, yy) + 3.0 * f.S2(yy, yy) + 4.0 * f.S2(y, yyy) + f.S1(d(0, 4));
            }
        }
    }
    const P3 zero;
    if (n < 2) s.suu = s.suv = s.svv = zero;
    if (n < 3) s.suuu = s.suuv = s.suvv = s.svvv = zero;
    if (n < 4) s.suuuu = s.suuuv = s.suuvv = s.suvvv = s.svvvv = zero;
    s.order = std::min(n, old.order);
}

namespace {

// A truncated Taylor record of a scalar function of s: its value and derivatives up to order 3.
struct Jet {
    double v[4] = {0, 0, 0, 0};
};

Jet operator+(const Jet& a, const Jet& b) {
    Jet r;
    for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] + b.v[k];
    return r;
}

Jet operator-(const Jet& a, const Jet& b) {
    Jet r;
    for (int k = 0; k < 4; ++k) r.v[k] = a.v[k] - b.v[k];
    return r;
}

// Leibniz's rule.
Jet operator*(const Jet& a, const Jet& b) {
    Jet r;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= k; ++i) r.v[k] += BinomialCoefficient(k, i) * a.v[i] * b.v[k - i];
    return r;
}

// 1 / sqrt(w) through Faa di Bruno; false where w is not positive.
bool InverseSquareRoot(const Jet& w, int m, Jet& out) {
    if (!(w.v[0] > 0.0)) return false;
    double outer[4];
    double factor = 1.0;
    for (int k = 0; k <= m; ++k) {
        outer[k] = factor * std::pow(w.v[0], -0.5 - k);
        factor *= -0.5 - k;
    }
    return ComposeThroughMap(1, m, w.v, outer, out.v);
}

struct Jet3 {
    Jet x, y, z;
};

Jet Dot(const Jet3& a, const Jet3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Jet3 SpaceJet(const KAM_CurveDerivatives& c, int m) {
    const KAM_Point3d* d[4] = {&c.point, &c.d1, &c.d2, &c.d3};
    Jet3 r;
    for (int k = 0; k <= m && k <= c.order; ++k) {
        r.x.v[k] = d[k]->x;
        r.y.v[k] = d[k]->y;
        r.z.v[k] = d[k]->z;
    }
    return r;
}

// The first partial (across or along) of s as a field along the parameter curve c, to order m.
Jet3 PartialAlong(const KAM_SurfaceDerivatives& s, bool along, const KAM_CurveDerivatives2d& c, int m) {
    KAM_SurfaceDerivatives shifted(m);
    if (along) {
        shifted.point = s.sv;
        shifted.su = s.suv;
        shifted.sv = s.svv;
        shifted.suu = s.suuv;
        shifted.suv = s.suvv;
        shifted.svv = s.svvv;
        shifted.suuu = s.suuuv;
        shifted.suuv = s.suuvv;
        shifted.suvv = s.suvvv;
        shifted.svvv = s.svvvv;
    } else {
        shifted.point = s.su;
        shifted.su = s.suu;
        shifted.sv = s.suv;
        shifted.suu = s.suuu;
        shifted.suv = s.suuv;
        shifted.svv = s.suvv;
        shifted.suuu = s.suuuu;
        shifted.suuv = s.suuuv;
        shifted.suvv = s.suuvv;
        shifted.svvv = s.suvvv;
    }
    KAM_CurveDerivatives2d pc = c;
    pc.order = m;
    return SpaceJet(shifted.CurveOnSurfaceDerivatives(pc), m);
}

}  // namespace

void StripLinearReparametrize(KAM_SurfaceDerivatives& s, const KAM_Point2d& a, const KAM_Point2d& b) {
    if (s.order > 2) {
        s.LinearReparametrize(a, b);
        return;
    }
    const KAM_SurfaceDerivatives old = s;
    const KAM_Point3d zero(0, 0, 0);
    s.su = a.x * old.su + a.y * old.sv;
    s.sv = b.x * old.su + b.y * old.sv;
    if (s.order >= 2) {
        s.suu = old.SecondDerivativeInDirections(a, a);
        s.suv = old.SecondDerivativeInDirections(a, b);
        s.svv = old.SecondDerivativeInDirections(b, b);
    } else {
        s.suu = s.suv = s.svv = zero;
    }
    s.suuu = s.suuv = s.suvv = s.svvv = zero;
    s.suuuu = s.suuuv = s.suuvv = s.suvvv = s.svvvv = zero;
}

bool StripUnitFrameTurn(const KAM_SurfaceDerivatives& frame, const KAM_CurveDerivatives2d& c, bool fixedAcross, int n,
                        KAM_StripFrameTurn& turn) {
    n = std::min(n, 4);
    const int m = n - 1;
    if (m < 1 || frame.order < n || c.order < n) return false;
    // y = c', the tangent in the frame's plane; its space length is sqrt(y^T g y) with g the metric
    // of the frame along the curve.
    const KAM_Point2d* cd[5] = {&c.point, &c.d1, &c.d2, &c.d3, &c.d4};
    Jet y1, y2;
    for (int k = 0; k <= m; ++k) {
        y1.v[k] = cd[k + 1]->x;
        y2.v[k] = cd[k + 1]->y;
    }
    const Jet3 qa = PartialAlong(frame, false, c, m), qb = PartialAlong(frame, true, c, m);
    const Jet g11 = Dot(qa, qa), g12 = Dot(qa, qb), g22 = Dot(qb, qb);
    const Jet speed2 = y1 * y1 * g11 + y1 * y2 * g12 + y1 * y2 * g12 + y2 * y2 * g22;
    Jet inverseSpeed;
    if (!InverseSquareRoot(speed2, m, inverseSpeed)) return false;
    const Jet z1 = y1 * inverseSpeed, z2 = y2 * inverseSpeed;
    // T x N in the frame's coordinates: the tangent turned a quarter in the plane's metric,
    // adj(g) (y2, -y1) / sqrt(det g y^T g y); at t that is (1, 0).
    Jet x1, x2;
    if (!fixedAcross) {
        const Jet det = g11 * g22 - g12 * g12;
        Jet inverseNorm;
        if (!InverseSquareRoot(det * speed2, m, inverseNorm)) return false;
        x1 = (g22 * y2 + g12 * y1) * inverseNorm;
        x2 = (Jet() - g12 * y2 - g11 * y1) * inverseNorm;
    }
    KAM_StripFrameTurn result;
    for (int l = 1; l <= m; ++l) {
        result.across[l] = fixedAcross ? KAM_Point2d(0, 0) : KAM_Point2d(x1.v[l], x2.v[l]);
        result.along[l] = KAM_Point2d(z1.v[l], z2.v[l]);
    }
    turn = result;
    return true;
}
