// The chain rule of surface records for strips: curves on a frame, composition with a plane map.
#include "kernel/strips/strip_calculus.h"

#include <algorithm>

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
                s.suuuu = f.S4(x, x, x, x) + 6.0 * f.S3(x, x, xx) + 3.0 * f.S2(xx, xx) + 4.0 * f.S2(x, xxx) +
                          f.S1(d(4, 0));
                s.suuuv = f.S4(x, x, x, y) + 3.0 * f.S3(x, x, xy) + 3.0 * f.S3(x, xx, y) + 3.0 * f.S2(xx, xy) +
                          3.0 * f.S2(x, xxy) + f.S2(xxx, y) + f.S1(d(3, 1));
                s.suuvv = f.S4(x, x, y, y) + 4.0 * f.S3(x, xy, y) + f.S3(x, x, yy) + f.S3(xx, y, y) +
                          2.0 * f.S2(xy, xy) + 2.0 * f.S2(x, xyy) + 2.0 * f.S2(xxy, y) + f.S2(xx, yy) +
                          f.S1(d(2, 2));
                s.suvvv = f.S4(x, y, y, y) + 3.0 * f.S3(xy, y, y) + 3.0 * f.S3(x, y, yy) + 3.0 * f.S2(xy, yy) +
                          3.0 * f.S2(y, xyy) + f.S2(x, yyy) + f.S1(d(1, 3));
                s.svvvv = f.S4(y, y, y, y) + 6.0 * f.S3(y, y, yy) + 3.0 * f.S2(yy, yy) + 4.0 * f.S2(y, yyy) +
                          f.S1(d(0, 4));
            }
        }
    }
    const P3 zero;
    if (n < 2) s.suu = s.suv = s.svv = zero;
    if (n < 3) s.suuu = s.suuv = s.suvv = s.svvv = zero;
    if (n < 4) s.suuuu = s.suuuv = s.suuvv = s.suvvv = s.svvvv = zero;
    s.order = std::min(n, old.order);
}
