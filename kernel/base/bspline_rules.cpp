// The quotient rule of rational curves and surfaces; the other B-spline rules are inline in the header.
#include "kernel/base/bspline_rules.h"

namespace {

// Dim > 0 fixes the dimension at compile time so that the loops over coordinates unroll.
template <int Dim, bool Surface>
bool Quotient(int runtimeDimension, int n, const double* h, double* out) {
    const int dimension = Dim > 0 ? Dim : runtimeDimension;
    const int hs = dimension + 1;
    const double w = h[dimension];
    if (w == 0.0) return false;
    const double inverse = 1.0 / w;
    auto at = [](int a, int b) { return Surface ? kam_bspline::PartialIndex(a, b) : a; };
    for (int total = 0; total <= n; ++total)
        for (int b = 0; b <= (Surface ? total : 0); ++b) {
            const int a = total - b;
            double* o = out + dimension * at(a, b);
            const double* ha = h + hs * at(a, b);
            // A fixed dimension sums in registers; out and h may not be assumed apart.
            double local[Dim > 0 ? Dim : 1];
            double* c = Dim > 0 ? local : o;
            for (int x = 0; x < dimension; ++x) c[x] = ha[x];
            for (int i = 0; i <= a; ++i) {
                const double ca = BinomialCoefficient(a, i);
                for (int j = 0; j <= b; ++j) {
                    if (i == 0 && j == 0) continue;
                    const double f = ca * BinomialCoefficient(b, j) * h[hs * at(i, j) + dimension];
                    if (f == 0.0) continue;
                    const double* lower = out + dimension * at(a - i, b - j);
                    for (int x = 0; x < dimension; ++x) c[x] -= f * lower[x];
                }
            }
            for (int x = 0; x < dimension; ++x) o[x] = c[x] * inverse;
        }
    return true;
}

}  // namespace

bool kam_bspline::QuotientRule(int dimension, bool surface, int n, const double* h, double* out) {
    if (dimension <= 0 || n < 0 || !h || !out) return false;
    if (surface) return dimension == 3 ? Quotient<3, true>(3, n, h, out) : Quotient<0, true>(dimension, n, h, out);
    switch (dimension) {
        case 1: return Quotient<1, false>(1, n, h, out);
        case 2: return Quotient<2, false>(2, n, h, out);
        case 3: return Quotient<3, false>(3, n, h, out);
        default: return Quotient<0, false>(dimension, n, h, out);
    }
}
