// FrameStrip: a test strip whose frame is a known polynomial surface, optionally broken in two.
#pragma once

#include <cmath>

#include "kernel/base/bounding_box.h"
#include "kernel/strips/strip.h"

// A strip whose frame is a known polynomial surface F(a, b) (a across, b along) with the curve
// F(0, t) on [0, 1]. An optional second frame takes over above a break parameter (from side 1 at
// it), so that creases and jumps of the higher derivatives can be set up; the knot vector says
// where the strip may break.
struct TestPolynomial {
    double c[3][5][5] = {};  // coordinate, power of a, power of b

    KAM_Point3d At(double a, double b) const {
        KAM_Point3d p;
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) p[k] += c[k][i][j] * std::pow(a, i) * std::pow(b, j);
        return p;
    }
    // The partial with p derivatives in a and q in b, at a = 0.
    KAM_Point3d PartialOnCurve(int p, int q, double b) const {
        KAM_Point3d r;
        double fp = 1;
        for (int i = 2; i <= p; ++i) fp *= i;
        for (int k = 0; k < 3; ++k)
            for (int j = q; j < 5; ++j) {
                double f = 1;
                for (int m = 0; m < q; ++m) f *= j - m;
                r[k] += fp * c[k][p][j] * f * std::pow(b, j - q);
            }
        return r;
    }
};

class FrameStrip : public KAM_Strip {
    KAM_DECLARE_KIND(FrameStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    explicit FrameStrip(const TestPolynomial& frame, int order = 4) : KAM_Strip(order), left(frame), right(frame) {}
    FrameStrip(const FrameStrip& o) = default;

    TestPolynomial left, right;
    double breakAt = 2.0;  // above the domain: one frame
    KAM_KnotVector knots;
    KAM_Interval domain{0.0, 1.0};

    const TestPolynomial& FrameAt(double t, int side) const {
        return (t > breakAt || (t == breakAt && side == 1)) ? right : left;
    }

    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new FrameStrip(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    KAM_Interval Domain() const override { return domain; }
    bool Evaluate(double t, double* out, int n, int side) const override {
        if (!std::isfinite(t)) return false;
        const TestPolynomial& f = FrameAt(t, side);
        for (int k = 0; k <= n; ++k) {
            const KAM_Point3d p = k <= 4 ? f.PartialOnCurve(0, k, t) : KAM_Point3d();
            out[3 * k] = p.x, out[3 * k + 1] = p.y, out[3 * k + 2] = p.z;
        }
        return true;
    }
    bool MatchSpeedAtKinks(KAM_Array<double>*, KAM_Array<double>*) override { return false; }
    KAM_KnotVector GetKnotVector() const override { return knots; }
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override {
        return StripDerivativesAt(t, n, side);
    }
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override {
        if (n < 0) return KAM_SurfaceDerivatives();
        const TestPolynomial& f = FrameAt(t, side);
        KAM_SurfaceDerivatives s(n);
        s.point = f.PartialOnCurve(0, 0, t);
        for (int total = 1; total <= s.order; ++total)
            for (int j = 0; j <= total; ++j) *s.Partial(total - j, j) = f.PartialOnCurve(total - j, j, t);
        return s;
    }
};
KAM_DECLARE_PTR(FrameStrip);

// A curved frame: F(a, b) = (b + 0.2 a b, a + 0.1 b^2, 0.5 a^2 + 0.3 a b^2 + 0.2 b^3 + 0.1 a^3 b + 0.05 a^4).
inline TestPolynomial CurvedFrame() {
    TestPolynomial f;
    f.c[0][0][1] = 1.0;
    f.c[0][1][1] = 0.2;
    f.c[1][1][0] = 1.0;
    f.c[1][0][2] = 0.1;
    f.c[2][2][0] = 0.5;
    f.c[2][1][2] = 0.3;
    f.c[2][0][3] = 0.2;
    f.c[2][3][1] = 0.1;
    f.c[2][4][0] = 0.05;
    return f;
}
