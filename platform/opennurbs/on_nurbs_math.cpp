// The shared B-spline rules.
#include "platform/opennurbs/on_nurbs_math.h"

#include <algorithm>
#include <cmath>

namespace on_nurbs {

int FindSpan(int degree, int cv_count, const double* knot, double t, int side) {
    // Knot index k holds full-vector knot k + 1; span s covers [knot[s-1], knot[s]].
    const double* begin = knot + degree - 1;
    const double* end = knot + cv_count;   // one past knot[cv_count - 1]
    int s = 0;
    if (side < 0) s = static_cast<int>(std::lower_bound(begin, end, t) - knot);
    else s = static_cast<int>(std::upper_bound(begin, end, t) - knot);
    s = std::clamp(s, degree, cv_count - 1);
    // Skip empty spans that clamping may have landed on.
    while (s < cv_count - 1 && !(knot[s - 1] < knot[s])) ++s;
    while (s > degree && !(knot[s - 1] < knot[s])) --s;
    return s;
}

void BasisDerivatives(int degree, const double* knot, int span, double t, int der_count, double* ders) {
    const int p = degree;
    const int n = der_count;
    double ndu[ON_MAX_ORDER][ON_MAX_ORDER];
    double left[ON_MAX_ORDER], right[ON_MAX_ORDER];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - knot[span - j];
        right[j] = knot[span + j - 1] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) ders[j] = ndu[j][p];
    for (int k = 1; k <= n; ++k)
        for (int j = 0; j <= p; ++j) ders[k * (p + 1) + j] = 0.0;
    const int top = std::min(n, p);
    double a[2][ON_MAX_ORDER];
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= top; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k * (p + 1) + r] = d;
            std::swap(s1, s2);
        }
    }
    double factor = p;
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= p; ++j) ders[k * (p + 1) + j] *= factor;
        factor *= (p - k);
    }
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
                        v -= bi * Binomial(l, j) * h[PartialIndex(i, j) * hs + dim] * out[PartialIndex(k - i, l - j) * v_stride + c];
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
