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
    std::copy(c.m_cv.begin() + static_cast<std::ptrdiff_t>(i0) * cvs, c.m_cv.begin() + static_cast<std::ptrdiff_t>(i1 + 1) * cvs,
              out.m_cv.begin());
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

bool ON_NurbsCurve::IncreaseDegree(int desired_degree) {
    if (!IsValid() || desired_degree < Degree() || desired_degree > ON_MAX_ORDER - 1) return false;
    if (desired_degree == Degree()) return true;
    const int r = desired_degree - Degree();
    ON_NurbsCurve c(*this);
    if (!c.ClampEnd(2)) return false;
    // Every distinct knot gains r repeats.
    std::vector<double> knot;
    for (size_t i = 0; i < c.m_knot.size(); ++i) {
        knot.push_back(c.m_knot[i]);
        if (i + 1 == c.m_knot.size() || c.m_knot[i + 1] != c.m_knot[i]) knot.insert(knot.end(), static_cast<size_t>(r), c.m_knot[i]);
    }
    const int p = desired_degree;
    const int n = static_cast<int>(knot.size()) - p + 1;
    const int cvs = c.CVSize();
    // The homogeneous curve as a polynomial one, to interpolate at the new Greville abscissae.
    ON_NurbsCurve h;
    if (cvs > on_nurbs::kMaxDimension || !h.Create(cvs, false, c.m_order, c.m_cv_count)) return false;
    h.m_knot = c.m_knot;
    h.m_cv = c.m_cv;
    // Banded system: row i has basis values of CVs i - p .. i + p at most.
    const int width = 3 * p + 1;
    std::vector<double> a(static_cast<size_t>(n) * static_cast<size_t>(width), 0.0);
    std::vector<double> y(static_cast<size_t>(n) * static_cast<size_t>(cvs));
    auto at = [&](int row, int col) -> double& {
        return a[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col - row + p)];
    };
    double ders[ON_MAX_ORDER];
    for (int i = 0; i < n; ++i) {
        double g = 0.0;
        for (int k = 0; k < p; ++k) g += knot[static_cast<size_t>(i + k)];
        g /= p;
        const int s = on_nurbs::FindSpan(p, n, knot.data(), g, 1);
        on_nurbs::BasisDerivatives(p, knot.data(), s, g, 0, ders);
        for (int j = 0; j <= p; ++j) {
            const int col = s - p + j;
            if (col - i < -p || col - i > 2 * p) return false;
            at(i, col) = ders[j];
        }
        if (!h.Evaluate(g, 0, cvs, y.data() + static_cast<size_t>(i) * static_cast<size_t>(cvs))) return false;
    }
    // Gaussian elimination with partial pivoting inside the band.
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int row = k + 1; row <= std::min(n - 1, k + p); ++row)
            if (std::fabs(at(row, k)) > std::fabs(at(pivot, k))) pivot = row;
        if (!(std::fabs(at(pivot, k)) > 0.0)) return false;
        if (pivot != k) {
            for (int col = k; col <= std::min(n - 1, k + 2 * p); ++col) std::swap(at(k, col), at(pivot, col));
            for (int cc = 0; cc < cvs; ++cc)
                std::swap(y[static_cast<size_t>(k * cvs + cc)], y[static_cast<size_t>(pivot * cvs + cc)]);
        }
        for (int row = k + 1; row <= std::min(n - 1, k + p); ++row) {
            const double f = at(row, k) / at(k, k);
            if (f == 0.0) continue;
            for (int col = k; col <= std::min(n - 1, k + 2 * p); ++col) at(row, col) -= f * at(k, col);
            for (int cc = 0; cc < cvs; ++cc) y[static_cast<size_t>(row * cvs + cc)] -= f * y[static_cast<size_t>(k * cvs + cc)];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        for (int col = k + 1; col <= std::min(n - 1, k + 2 * p); ++col)
            for (int cc = 0; cc < cvs; ++cc)
                y[static_cast<size_t>(k * cvs + cc)] -= at(k, col) * y[static_cast<size_t>(col * cvs + cc)];
        for (int cc = 0; cc < cvs; ++cc) y[static_cast<size_t>(k * cvs + cc)] /= at(k, k);
    }
    ON_NurbsCurve out;
    if (!out.Create(m_dim, m_is_rat, p + 1, n)) return false;
    out.m_knot = knot;
    out.m_cv = y;
    *this = std::move(out);
    return true;
}
