// The shared B-spline rules.
#include "platform/opennurbs/on_nurbs_math.h"

#include <algorithm>
#include <cmath>

namespace on_nurbs {

int FindSpanBySearch(int degree, int cv_count, const double* knot, double t, int side) {
    // Knot index k holds full-vector knot k + 1; span s covers [knot[s-1], knot[s]].
    const double* begin = knot + degree - 1;
    const double* end = knot + cv_count;  // one past knot[cv_count - 1]
    int s = 0;
    if (side < 0)
        s = static_cast<int>(std::lower_bound(begin, end, t) - knot);
    else
        s = static_cast<int>(std::upper_bound(begin, end, t) - knot);
    s = std::clamp(s, degree, cv_count - 1);
    // Skip empty spans that clamping may have landed on.
    while (s < cv_count - 1 && !(knot[s - 1] < knot[s])) ++s;
    while (s > degree && !(knot[s - 1] < knot[s])) --s;
    return s;
}

double Binomial(int n, int k) {
    if (k < 0 || k > n) return 0.0;
    double b = 1.0;
    for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
    return std::round(b);
}

bool RationalQuotient(int dim, int der_count, const double* h, int v_stride, double* out) {
    const double w = h[dim];
    if (!(w > 0.0) || !std::isfinite(w)) return false;
    for (int k = 0; k <= der_count; ++k) {
        double* ck = out + k * v_stride;
        for (int c = 0; c < dim; ++c) {
            double v = h[k * (dim + 1) + c];
            for (int i = 1; i <= k; ++i) v -= Binomial(k, i) * h[i * (dim + 1) + dim] * out[(k - i) * v_stride + c];
            ck[c] = v / w;
        }
    }
    return true;
}

bool RationalQuotient2(int dim, int der_count, const double* h, int v_stride, double* out) {
    const int hs = dim + 1;
    const double w = h[dim];
    if (!(w > 0.0) || !std::isfinite(w)) return false;
    for (int n = 0; n <= der_count; ++n) {
        for (int l = 0; l <= n; ++l) {
            const int k = n - l;
            double* o = out + PartialIndex(k, l) * v_stride;
            for (int c = 0; c < dim; ++c) {
                double v = h[PartialIndex(k, l) * hs + c];
                for (int i = 0; i <= k; ++i) {
                    const double bi = Binomial(k, i);
                    for (int j = 0; j <= l; ++j) {
                        if (i == 0 && j == 0) continue;
                        v -= bi * Binomial(l, j) * h[PartialIndex(i, j) * hs + dim] *
                             out[PartialIndex(k - i, l - j) * v_stride + c];
                    }
                }
                o[c] = v / w;
            }
        }
    }
    return true;
}

bool KnotsAreValid(int order, int cv_count, const double* knot) {
    const int degree = order - 1;
    const int count = order + cv_count - 2;
    for (int i = 0; i < count; ++i)
        if (!ON_IsValid(knot[i])) return false;
    for (int i = 1; i < count; ++i)
        if (knot[i] < knot[i - 1]) return false;
    // Finite knots whose span overflows would give a domain of infinite length.
    if (!std::isfinite(knot[count - 1] - knot[0])) return false;
    if (!(knot[degree - 1] < knot[cv_count - 1])) return false;
    // The ends may repeat degree times; an interior knot at most degree times.
    if (!(knot[degree - 1] < knot[degree]) || !(knot[cv_count - 2] < knot[cv_count - 1])) return false;
    int run = 1;
    for (int i = 1; i < count; ++i) {
        run = knot[i] == knot[i - 1] ? run + 1 : 1;
        if (run > degree) return false;
    }
    return true;
}

}  // namespace on_nurbs
