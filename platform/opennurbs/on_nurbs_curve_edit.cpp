// NURBS curve edits that keep the shape: knot insertion, clamping, trimming, extension, degree increase.
// The rest of the class is in on_nurbs_curve.cpp.
#include <algorithm>
#include <cstddef>
#include <cmath>
#include <vector>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_math.h"

namespace {
int Multiplicity(const std::vector<double>& knot, double t) {
    return static_cast<int>(std::count(knot.begin(), knot.end(), t));
}

// Blossom of the Bezier span with homogeneous CVs b[0..d] (cvs values each) over [a, c], at the d
// parameters u; written to out.
void Blossom(int d, int cvs, const double* b, double a, double c, const double* u, double* out) {
    double work[ON_MAX_ORDER * (on_nurbs::kMaxDimension + 1)];
    std::copy(b, b + (d + 1) * cvs, work);
    for (int r = 1; r <= d; ++r) {
        const double x = (u[r - 1] - a) / (c - a);
        for (int i = 0; i + r <= d; ++i)
            for (int k = 0; k < cvs; ++k)
                work[i * cvs + k] = (1.0 - x) * work[i * cvs + k] + x * work[(i + 1) * cvs + k];
    }
    std::copy(work, work + cvs, out);
}
}  // namespace

bool ON_NurbsCurve::InsertKnot(double t, int multiplicity) {
    if (!IsValid()) return false;
    const int d = Degree();
    const ON_Interval dom = Domain();
    if (multiplicity < 1 || multiplicity > d || !(t >= dom[0] && t <= dom[1])) return false;
    const int have = Multiplicity(m_knot, t);
    const int cvs = CVSize();
    for (int step = have; step < multiplicity; ++step) {
        const int s = on_nurbs::FindSpan(d, m_cv_count, m_knot.data(), t, t == dom[1] ? -1 : 1);
        std::vector<double> cv(static_cast<size_t>(m_cv_count + 1) * static_cast<size_t>(cvs));
        for (int i = 0; i <= m_cv_count; ++i) {
            double* q = cv.data() + static_cast<size_t>(i) * static_cast<size_t>(cvs);
            if (i <= s - d) {
                std::copy(CV(i), CV(i) + cvs, q);
            } else if (i >= s + 1) {
                std::copy(CV(i - 1), CV(i - 1) + cvs, q);
            } else {
                const double lo = m_knot[static_cast<size_t>(i - 1)], hi = m_knot[static_cast<size_t>(i + d - 1)];
                const double alpha = (t - lo) / (hi - lo);
                for (int c = 0; c < cvs; ++c) q[c] = alpha * CV(i)[c] + (1.0 - alpha) * CV(i - 1)[c];
            }
        }
        m_knot.insert(m_knot.begin() + s, t);
        m_cv.swap(cv);
        ++m_cv_count;
        m_cv_stride = cvs;
    }
    return true;
}

bool ON_NurbsCurve::ClampEnd(int end) {
    if (!IsValid() || end < 0 || end > 2) return false;
    const int d = Degree();
    const ON_Interval dom = Domain();
    const int cvs = CVSize();
    if (end != 1 && !IsClamped(0)) {
        if (!InsertKnot(dom[0], d)) return false;
        const int i0 = static_cast<int>(std::find(m_knot.begin(), m_knot.end(), dom[0]) - m_knot.begin());
        m_knot.erase(m_knot.begin(), m_knot.begin() + i0);
        m_cv.erase(m_cv.begin(), m_cv.begin() + static_cast<std::ptrdiff_t>(i0) * cvs);
        m_cv_count -= i0;
    }
    if (end != 0 && !IsClamped(1)) {
        if (!InsertKnot(dom[1], d)) return false;
        const int i1 = static_cast<int>(std::find(m_knot.begin(), m_knot.end(), dom[1]) - m_knot.begin());
        m_knot.resize(static_cast<size_t>(i1 + d));
        m_cv_count = i1 + 1;
        m_cv.resize(static_cast<size_t>(m_cv_count) * static_cast<size_t>(cvs));
    }
    return true;
}

bool ON_NurbsCurve::Trim(const ON_Interval& interval) {
    const ON_Interval dom = Domain();
    if (!IsValid() || !interval.IsIncreasing() || interval[0] < dom[0] || interval[1] > dom[1]) return false;
    ON_NurbsCurve c(*this);
    const int d = Degree();
    if (!c.InsertKnot(interval[0], d) || !c.InsertKnot(interval[1], d)) return false;
    const int i0 = static_cast<int>(std::find(c.m_knot.begin(), c.m_knot.end(), interval[0]) - c.m_knot.begin());
    const int i1 = static_cast<int>(std::find(c.m_knot.begin(), c.m_knot.end(), interval[1]) - c.m_knot.begin());
    const int cvs = c.CVSize();
    ON_NurbsCurve out;
    if (!out.Create(m_dim, m_is_rat, m_order, i1 - i0 + 1)) return false;
    std::copy(c.m_knot.begin() + i0, c.m_knot.begin() + i1 + d, out.m_knot.begin());
    std::copy(c.m_cv.begin() + static_cast<std::ptrdiff_t>(i0) * cvs,
              c.m_cv.begin() + static_cast<std::ptrdiff_t>(i1 + 1) * cvs, out.m_cv.begin());
    *this = std::move(out);
    return true;
}

bool ON_NurbsCurve::Extend(const ON_Interval& interval) {
    const ON_Interval dom = Domain();
    if (!IsValid() || !interval.IsValid() || CVSize() > on_nurbs::kMaxDimension + 1) return false;
    const double lo = std::min(interval.Min(), dom[0]), hi = std::max(interval.Max(), dom[1]);
    if (lo == dom[0] && hi == dom[1]) return true;
    ON_NurbsCurve c(*this);
    const int d = c.Degree();
    const int cvs = c.CVSize();
    double u[ON_MAX_ORDER];
    if (hi > dom[1]) {
        // Make the last span a Bezier segment, then move its end knots along its polynomial.
        if (!c.ClampEnd(1)) return false;
        const double a = c.m_knot[static_cast<size_t>(c.m_cv_count - 2)];
        if (!c.InsertKnot(a, d)) return false;
        const int first = c.m_cv_count - 1 - d;
        std::vector<double> b(c.m_cv.begin() + static_cast<std::ptrdiff_t>(first) * cvs, c.m_cv.end());
        for (int j = 1; j <= d; ++j) {
            for (int k = 0; k < d; ++k) u[k] = k < d - j ? a : hi;
            Blossom(d, cvs, b.data(), a, dom[1], u, c.CV(first + j));
        }
        for (int i = c.m_cv_count - 1; i < c.KnotCount(); ++i) c.m_knot[static_cast<size_t>(i)] = hi;
    }
    if (lo < dom[0]) {
        if (!c.ClampEnd(0)) return false;
        const double e = c.m_knot[static_cast<size_t>(d)];
        if (!c.InsertKnot(e, d)) return false;
        std::vector<double> b(c.m_cv.begin(), c.m_cv.begin() + static_cast<std::ptrdiff_t>(d + 1) * cvs);
        for (int j = 0; j < d; ++j) {
            for (int k = 0; k < d; ++k) u[k] = k < d - j ? lo : e;
            Blossom(d, cvs, b.data(), dom[0], e, u, c.CV(j));
        }
        for (int i = 0; i < d; ++i) c.m_knot[static_cast<size_t>(i)] = lo;
    }
    *this = std::move(c);
    return true;
}

namespace {
// Removes `times` copies of the knot at full index r (multiplicity s) from a clamped curve of degree q
// with the full knot vector u (end knots included) and homogeneous CVs cv (cvs values each), assuming
// the curve is smooth enough there for the removal to be exact. Sweeps in from both sides and meets in
// the middle, which keeps the rounding of the two sweeps apart.
void RemoveKnotExactly(int q, int cvs, std::vector<double>& u, std::vector<double>& cv, int r, int s, int times) {
    const int n = static_cast<int>(cv.size()) / cvs - 1;
    const int m = n + q + 1;
    const double knot = u[static_cast<size_t>(r)];
    const int ord = q + 1;
    const int fout = (2 * r - s - q) / 2;
    int first = r - q, last = r - s;
    std::vector<double> temp(static_cast<size_t>(2 * q + 1) * static_cast<size_t>(cvs));
    auto P = [&](int i) { return cv.data() + static_cast<size_t>(i) * static_cast<size_t>(cvs); };
    auto T = [&](int i) { return temp.data() + static_cast<size_t>(i) * static_cast<size_t>(cvs); };
    int t = 0;
    for (; t < times; ++t) {
        const int off = first - 1;
        std::copy(P(off), P(off) + cvs, T(0));
        std::copy(P(last + 1), P(last + 1) + cvs, T(last + 1 - off));
        int i = first, j = last, ii = 1, jj = last - off;
        while (j - i > t) {
            const double ai =
                (knot - u[static_cast<size_t>(i)]) / (u[static_cast<size_t>(i + ord + t)] - u[static_cast<size_t>(i)]);
            const double aj = (knot - u[static_cast<size_t>(j - t)]) /
                              (u[static_cast<size_t>(j + ord)] - u[static_cast<size_t>(j - t)]);
            for (int c = 0; c < cvs; ++c) {
                T(ii)[c] = (P(i)[c] - (1.0 - ai) * T(ii - 1)[c]) / ai;
                T(jj)[c] = (P(j)[c] - aj * T(jj + 1)[c]) / (1.0 - aj);
            }
            ++i;
            ++ii;
            --j;
            --jj;
        }
        i = first;
        j = last;
        while (j - i > t) {
            std::copy(T(i - off), T(i - off) + cvs, P(i));
            std::copy(T(j - off), T(j - off) + cvs, P(j));
            ++i;
            --j;
        }
        --first;
        ++last;
    }
    if (t == 0) return;
    for (int k = r + 1; k <= m; ++k) u[static_cast<size_t>(k - t)] = u[static_cast<size_t>(k)];
    u.resize(u.size() - static_cast<size_t>(t));
    int j = fout, i = fout;
    for (int k = 1; k < t; ++k) {
        if (k % 2 == 1)
            ++i;
        else
            --j;
    }
    for (int k = i + 1; k <= n; ++k, ++j) std::copy(P(k), P(k) + cvs, P(j));
    cv.resize(cv.size() - static_cast<size_t>(t) * static_cast<size_t>(cvs));
}
}  // namespace

bool ON_NurbsCurve::IncreaseDegree(int desired_degree) {
    if (!IsValid() || desired_degree < Degree() || desired_degree > ON_MAX_ORDER - 1) return false;
    if (desired_degree == Degree()) return true;
    const int p = Degree();
    const int r = desired_degree - p;
    const int q = desired_degree;
    ON_NurbsCurve c(*this);
    if (!c.ClampEnd(2)) return false;
    // The breaks and their multiplicities before the curve is cut into Bezier segments.
    std::vector<double> breaks;
    std::vector<int> mult;
    for (size_t i = static_cast<size_t>(p - 1); i + static_cast<size_t>(p) <= c.m_knot.size(); ++i) {
        if (!breaks.empty() && c.m_knot[i] == breaks.back())
            ++mult.back();
        else {
            breaks.push_back(c.m_knot[i]);
            mult.push_back(1);
        }
    }
    for (size_t k = 1; k + 1 < breaks.size(); ++k)
        if (!c.InsertKnot(breaks[k], p)) return false;
    const int segments = static_cast<int>(breaks.size()) - 1;
    const int cvs = c.CVSize();
    // Each Bezier segment raised by r: Q_i = sum_j C(p, j) C(r, i - j) / C(q, i) P_j.
    std::vector<double> cv(static_cast<size_t>(segments * q + 1) * static_cast<size_t>(cvs), 0.0);
    for (int g = 0; g < segments; ++g) {
        const double* b = c.CV(g * p);
        double* out = cv.data() + static_cast<size_t>(g * q) * static_cast<size_t>(cvs);
        for (int i = 0; i <= q; ++i) {
            double* o = out + static_cast<size_t>(i) * static_cast<size_t>(cvs);
            std::fill(o, o + cvs, 0.0);
            const double denominator = on_nurbs::Binomial(q, i);
            for (int j = std::max(0, i - r); j <= std::min(p, i); ++j) {
                const double f = on_nurbs::Binomial(p, j) * on_nurbs::Binomial(r, i - j) / denominator;
                for (int k = 0; k < cvs; ++k) o[k] += f * b[j * cvs + k];
            }
        }
    }
    // Full knot vector of the piecewise Bezier form: ends q + 1 times, inner breaks q times.
    std::vector<double> u;
    for (size_t k = 0; k < breaks.size(); ++k)
        u.insert(u.end(), static_cast<size_t>(k == 0 || k + 1 == breaks.size() ? q + 1 : q), breaks[k]);
    // Each inner break goes back to its old multiplicity plus r, so the continuity stays; right to left,
    // so that the indices of the breaks still to do do not move.
    for (int k = segments - 1; k >= 1; --k) {
        const int times = p - mult[static_cast<size_t>(k)];
        if (times <= 0) continue;
        const int last_index = 1 + (k + 1) * q - 1;  // u[1 + k q .. k q + q] hold break k
        RemoveKnotExactly(q, cvs, u, cv, last_index, q, times);
    }
    ON_NurbsCurve out;
    const int n = static_cast<int>(cv.size()) / cvs;
    if (!out.Create(m_dim, m_is_rat, q + 1, n)) return false;
    out.m_knot.assign(u.begin() + 1, u.end() - 1);
    out.m_cv = cv;
    *this = std::move(out);
    return true;
}

bool ON_NurbsCurve::Append(const ON_NurbsCurve& c) {
    if (!IsValid() || !c.IsValid() || c.m_dim != m_dim) return false;
    ON_NurbsCurve a(*this), b(c);
    const int degree = std::max(a.Degree(), b.Degree());
    if (!a.IncreaseDegree(degree) || !b.IncreaseDegree(degree) || !a.ClampEnd(2) || !b.ClampEnd(2)) return false;
    if (a.m_is_rat || b.m_is_rat) {
        if (!a.MakeRational() || !b.MakeRational()) return false;
        // Scaling b's weights keeps its shape and matches the shared CV's weight.
        const double wa = a.Weight(a.m_cv_count - 1), wb = b.Weight(0);
        if (!(wa > 0.0) || !(wb > 0.0)) return false;
        for (int i = 0; i < b.m_cv_count; ++i)
            for (int k = 0; k <= m_dim; ++k) b.CV(i)[k] *= wa / wb;
    }
    const ON_Interval da = a.Domain(), db = b.Domain();
    if (!b.SetDomain(da[1], da[1] + db.Length())) return false;
    const int size = a.CVSize();
    std::vector<double> cv(a.m_cv.begin(), a.m_cv.begin() + static_cast<std::ptrdiff_t>(a.m_cv_count * size));
    for (int i = 1; i < b.m_cv_count; ++i) cv.insert(cv.end(), b.CV(i), b.CV(i) + size);
    std::vector<double> knots(a.m_knot.begin(), a.m_knot.begin() + a.KnotCount());
    knots.insert(knots.end(), b.m_knot.begin() + degree, b.m_knot.begin() + b.KnotCount());
    a.m_cv_count += b.m_cv_count - 1;
    a.m_cv_stride = size;
    a.m_cv.swap(cv);
    a.m_knot.swap(knots);
    if (!a.IsValid()) return false;
    *this = a;
    return true;
}
