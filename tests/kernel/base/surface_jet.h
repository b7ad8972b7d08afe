// Jet and Jet3: truncated bivariate Taylor series, the exact oracle of analytic surface partials.
#pragma once

#include <cmath>

#include "kernel/base/surface_derivatives.h"

// Truncated bivariate Taylor series of total degree 4 about a point (u0, v0): an exact oracle for the
// partial derivatives of analytic test surfaces. c[i][j] is the coefficient of du^i dv^j.
struct Jet {
    double c[5][5] = {};

    static Jet Constant(double a) {
        Jet j;
        j.c[0][0] = a;
        return j;
    }
    static Jet U(double u0) {
        Jet j = Constant(u0);
        j.c[1][0] = 1;
        return j;
    }
    static Jet V(double v0) {
        Jet j = Constant(v0);
        j.c[0][1] = 1;
        return j;
    }
    // The partial with i derivatives in u and j in v.
    double Partial(int i, int j) const {
        static const double fact[5] = {1, 1, 2, 6, 24};
        return c[i][j] * fact[i] * fact[j];
    }
};

inline Jet operator+(const Jet& a, const Jet& b) {
    Jet r;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; i + j < 5; ++j) r.c[i][j] = a.c[i][j] + b.c[i][j];
    return r;
}
inline Jet operator*(double s, const Jet& a) {
    Jet r;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; i + j < 5; ++j) r.c[i][j] = s * a.c[i][j];
    return r;
}
inline Jet operator-(const Jet& a, const Jet& b) { return a + (-1.0) * b; }
inline Jet operator+(double s, const Jet& a) { return Jet::Constant(s) + a; }
inline Jet operator*(const Jet& a, const Jet& b) {
    Jet r;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; i + j < 5; ++j)
            for (int p = 0; p <= i; ++p)
                for (int q = 0; q <= j; ++q) r.c[i][j] += a.c[p][q] * b.c[i - p][j - q];
    return r;
}

// cos and sin through f = f0 + g with g free of a constant term: g^5 vanishes at this degree.
inline void CosSin(const Jet& f, Jet& cs, Jet& sn) {
    const double f0 = f.c[0][0];
    Jet g = f;
    g.c[0][0] = 0;
    const Jet g2 = g * g, g3 = g2 * g, g4 = g3 * g;
    const Jet cg = Jet::Constant(1) - 0.5 * g2 + (1.0 / 24) * g4;
    const Jet sg = g - (1.0 / 6) * g3;
    cs = std::cos(f0) * cg - std::sin(f0) * sg;
    sn = std::sin(f0) * cg + std::cos(f0) * sg;
}
inline Jet Cos(const Jet& f) {
    Jet c, s;
    CosSin(f, c, s);
    return c;
}
inline Jet Sin(const Jet& f) {
    Jet c, s;
    CosSin(f, c, s);
    return s;
}

struct Jet3 {
    Jet x, y, z;
};

// The order-4 record of a surface given as a function of the jets U and V.
template <class F>
KAM_SurfaceDerivatives SurfaceRecord(F surface, double u0, double v0) {
    const Jet3 s = surface(Jet::U(u0), Jet::V(v0));
    KAM_SurfaceDerivatives d(4);
    for (int k = 0; k <= 4; ++k)
        for (int j = 0; j <= k; ++j) {
            const KAM_Point3d p(s.x.Partial(k - j, j), s.y.Partial(k - j, j), s.z.Partial(k - j, j));
            if (k == 0)
                d.point = p;
            else
                *d.Partial(k - j, j) = p;
        }
    return d;
}
