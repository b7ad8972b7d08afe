// NURBS surfaces: construction, values, tensor-product evaluation, edits along lines, archive payload.
#include "platform/opennurbs/on_nurbs_surface.h"

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_math.h"

ON_OBJECT_IMPLEMENT(ON_NurbsSurface, ON_Surface, "179226fe-49d6-42c5-9900-0bbf9c82702a")

ON_NurbsSurface::ON_NurbsSurface(int dimension, bool is_rational, int order0, int order1, int cv_count0,
                                 int cv_count1) {
    (void)Create(dimension, is_rational, order0, order1, cv_count0,
                 cv_count1);  // refused shapes stay empty and invalid
}

bool ON_NurbsSurface::Create(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1) {
    Destroy();
    const int order[2] = {order0, order1}, count[2] = {cv_count0, cv_count1};
    if (dimension < 1 || dimension > on_nurbs::kMaxDimension) return false;
    for (int d = 0; d < 2; ++d)
        if (order[d] < 2 || order[d] > ON_MAX_ORDER || count[d] < order[d] || count[d] > (1 << 24)) return false;
    if (static_cast<int64_t>(cv_count0) * cv_count1 > (1 << 24)) return false;
    m_dim = dimension;
    m_is_rat = is_rational;
    for (int d = 0; d < 2; ++d) {
        m_order[d] = order[d];
        m_cv_count[d] = count[d];
        m_knot[d].assign(static_cast<size_t>(KnotCount(d)), 0.0);
    }
    m_cv.assign(static_cast<size_t>(CVCount()) * static_cast<size_t>(CVSize()), 0.0);
    if (m_is_rat)
        for (int k = 0; k < CVCount(); ++k) m_cv[static_cast<size_t>(k * CVSize() + m_dim)] = 1.0;
    return true;
}
void ON_NurbsSurface::Destroy() {
    m_dim = 0;
    m_is_rat = false;
    for (int d = 0; d < 2; ++d) {
        m_order[d] = 0;
        m_cv_count[d] = 0;
        m_knot[d].clear();
    }
    m_cv.clear();
}

bool ON_NurbsSurface::IsValid() const {
    if (m_dim < 1 || m_dim > on_nurbs::kMaxDimension) return false;
    for (int d = 0; d < 2; ++d) {
        if (m_order[d] < 2 || m_order[d] > ON_MAX_ORDER || m_cv_count[d] < m_order[d]) return false;
        if (static_cast<int>(m_knot[d].size()) != KnotCount(d)) return false;
        if (!on_nurbs::KnotsAreValid(m_order[d], m_cv_count[d], m_knot[d].data())) return false;
    }
    if (m_cv.size() != static_cast<size_t>(CVCount()) * static_cast<size_t>(CVSize())) return false;
    for (int k = 0; k < CVCount(); ++k) {
        const double* cv = m_cv.data() + static_cast<size_t>(k) * static_cast<size_t>(CVSize());
        for (int c = 0; c < CVSize(); ++c)
            if (!std::isfinite(cv[c])) return false;
        if (m_is_rat && !(cv[m_dim] > 0.0)) return false;
    }
    return true;
}
double ON_NurbsSurface::Knot(int dir, int i) const {
    const std::vector<double>& k = m_knot[dir ? 1 : 0];
    return i >= 0 && i < static_cast<int>(k.size()) ? k[static_cast<size_t>(i)] : ON_UNSET_VALUE;
}
double* ON_NurbsSurface::CV(int i, int j) {
    if (i < 0 || j < 0 || i >= m_cv_count[0] || j >= m_cv_count[1]) return nullptr;
    return m_cv.data() + static_cast<size_t>(i * m_cv_count[1] + j) * static_cast<size_t>(CVSize());
}
const double* ON_NurbsSurface::CV(int i, int j) const {
    if (i < 0 || j < 0 || i >= m_cv_count[0] || j >= m_cv_count[1]) return nullptr;
    return m_cv.data() + static_cast<size_t>(i * m_cv_count[1] + j) * static_cast<size_t>(CVSize());
}
bool ON_NurbsSurface::GetCV(int i, int j, ON_3dPoint& point) const {
    const double* cv = CV(i, j);
    if (!cv) return false;
    const double w = m_is_rat ? cv[m_dim] : 1.0;
    if (!(w != 0.0)) return false;
    point = ON_3dPoint(cv[0] / w, m_dim > 1 ? cv[1] / w : 0.0, m_dim > 2 ? cv[2] / w : 0.0);
    return true;
}
bool ON_NurbsSurface::GetCV(int i, int j, ON_4dPoint& point) const {
    const double* cv = CV(i, j);
    if (!cv) return false;
    point = ON_4dPoint(cv[0], m_dim > 1 ? cv[1] : 0.0, m_dim > 2 ? cv[2] : 0.0, m_is_rat ? cv[m_dim] : 1.0);
    return true;
}
double ON_NurbsSurface::Weight(int i, int j) const {
    const double* cv = CV(i, j);
    return cv && m_is_rat ? cv[m_dim] : 1.0;
}
bool ON_NurbsSurface::IsPeriodic(int dir) const {
    // Every line along dir is a periodic curve.
    if (!IsValid()) return false;
    ON_NurbsCurve line;
    const int lines = CVCount(1 - (dir ? 1 : 0));
    for (int k = 0; k < lines; ++k)
        if (!Line(dir ? 1 : 0, k, line) || !line.IsPeriodic()) return false;
    return true;
}
ON_Interval ON_NurbsSurface::Domain(int dir) const {
    const int d = dir ? 1 : 0;
    if (m_order[d] < 2 || static_cast<int>(m_knot[d].size()) != KnotCount(d)) return ON_Interval();
    return ON_Interval(m_knot[d][static_cast<size_t>(m_order[d] - 2)],
                       m_knot[d][static_cast<size_t>(m_cv_count[d] - 1)]);
}
int ON_NurbsSurface::SpanCount(int dir) const {
    const int d = dir ? 1 : 0;
    if (m_order[d] < 2 || static_cast<int>(m_knot[d].size()) != KnotCount(d)) return 0;
    int n = 0;
    for (int i = m_order[d] - 2; i < m_cv_count[d] - 1; ++i)
        if (m_knot[d][static_cast<size_t>(i)] < m_knot[d][static_cast<size_t>(i + 1)]) ++n;
    return n;
}
bool ON_NurbsSurface::GetSpanVector(int dir, double* sv) const {
    const int d = dir ? 1 : 0;
    if (!sv || SpanCount(d) < 1) return false;
    int k = 0;
    sv[k++] = m_knot[d][static_cast<size_t>(m_order[d] - 2)];
    for (int i = m_order[d] - 2; i < m_cv_count[d] - 1; ++i)
        if (m_knot[d][static_cast<size_t>(i)] < m_knot[d][static_cast<size_t>(i + 1)])
            sv[k++] = m_knot[d][static_cast<size_t>(i + 1)];
    return true;
}

namespace {
// Evaluate's tests of the surface and parameters (beyond those of its arguments).
inline bool Evaluable(const ON_NurbsSurface& f, double s, double t) {
    return f.m_order[0] >= 2 && f.m_order[1] >= 2 && std::isfinite(s) && std::isfinite(t) &&
           static_cast<int>(f.m_knot[0].size()) == f.KnotCount(0) &&
           static_cast<int>(f.m_knot[1].size()) == f.KnotCount(1) &&
           f.m_cv.size() >= static_cast<size_t>(f.m_cv_count[0]) * static_cast<size_t>(f.m_cv_count[1]) *
                                static_cast<size_t>(f.CVSize());
}

// Evaluate's spans for the quadrant, false where one is empty; the hint receives them.
__attribute__((always_inline)) inline bool Spans(const ON_NurbsSurface& f, double s, double t, int quadrant, int* hint,
                                                 int& span_s, int& span_t) {
    const int side_s = (quadrant == 2 || quadrant == 3) ? -1 : 1;
    const int side_t = (quadrant == 3 || quadrant == 4) ? -1 : 1;
    span_s = on_nurbs::FindSpan(f.m_order[0] - 1, f.m_cv_count[0], f.m_knot[0].data(), s, side_s);
    span_t = on_nurbs::FindSpan(f.m_order[1] - 1, f.m_cv_count[1], f.m_knot[1].data(), t, side_t);
    if (!(f.m_knot[0][static_cast<size_t>(span_s - 1)] < f.m_knot[0][static_cast<size_t>(span_s)]) ||
        !(f.m_knot[1][static_cast<size_t>(span_t - 1)] < f.m_knot[1][static_cast<size_t>(span_t)]))
        return false;
    if (hint) {
        hint[0] = span_s;
        hint[1] = span_t;
    }
    return true;
}

// The point and, when der_count is 1, the first partials of a polynomial bicubic of space in
// registers, the commonest display path: the bases formed in pairs, each row's sums too, the rows
// then weighted by the first parameter's basis. r receives P, Ds, Dt.
__attribute__((always_inline)) inline void BicubicValues(const ON_NurbsSurface& f, double s, double t, int der_count,
                                                         int span_s, int span_t, on_nurbs::Sum3 (&r)[3]) {
    const on_nurbs::CubicBasis bs = on_nurbs::CubicBasisUpToFirst(f.m_knot[0].data(), span_s, s);
    const on_nurbs::CubicBasis bt = on_nurbs::CubicBasisUpToFirst(f.m_knot[1].data(), span_t, t);
    const double ns[4] = {bs.n03[0], bs.n12[0], bs.n12[1], bs.n03[1]};
    const double ds[4] = {bs.d03[0], bs.d12[0], bs.d12[1], bs.d03[1]};
    const size_t stride_row = static_cast<size_t>(f.m_cv_count[1]) * 3;
    const double* row =
        f.m_cv.data() + static_cast<size_t>(span_s - 3) * stride_row + static_cast<size_t>(span_t - 3) * 3;
    on_nurbs::Sum3 point = {on_nurbs::Splat(0.0), 0.0}, d_s = point, d_t = point;
    for (int a = 0; a < 4; ++a, row += stride_row) {
        const on_nurbs::Sum3 r0 = on_nurbs::WeightedSum4<3>(row, 3, bt.n03[0], bt.n12[0], bt.n12[1], bt.n03[1]);
        point.xy += on_nurbs::Splat(ns[a]) * r0.xy;
        point.z += ns[a] * r0.z;
        if (der_count > 0) {
            const on_nurbs::Sum3 r1 = on_nurbs::WeightedSum4<3>(row, 3, bt.d03[0], bt.d12[0], bt.d12[1], bt.d03[1]);
            d_s.xy += on_nurbs::Splat(ds[a]) * r0.xy;
            d_s.z += ds[a] * r0.z;
            d_t.xy += on_nurbs::Splat(ns[a]) * r1.xy;
            d_t.z += ns[a] * r1.z;
        }
    }
    r[0] = point;
    r[1] = d_s;
    r[2] = d_t;
}

enum class Path { done, failed, general };

// BicubicValues with Evaluate's tests and spans: failed where Evaluate fails, general for the
// surfaces it does not take. Evaluate and the point helpers share it, so that both give the same
// values bit for bit.
__attribute__((always_inline)) inline Path BicubicPath(const ON_NurbsSurface& f, double s, double t, int der_count,
                                                       int quadrant, int* hint, on_nurbs::Sum3 (&r)[3]) {
    if (f.m_is_rat || f.m_dim != 3 || f.m_order[0] != 4 || f.m_order[1] != 4) return Path::general;
    int span_s = 0, span_t = 0;
    if (!Evaluable(f, s, t) || !Spans(f, s, t, quadrant, hint, span_s, span_t)) return Path::failed;
    BicubicValues(f, s, t, der_count, span_s, span_t, r);
    return Path::done;
}
}  // namespace

template <int kOrd, int kDer>
bool ON_NurbsSurface::EvaluateUpTo(double s, double t, int der_count, int v_stride, double* v, int quadrant,
                                   int* hint) const {
    if (!v || der_count < 0 || der_count > on_nurbs::kMaxDerivative || v_stride < m_dim || !Evaluable(*this, s, t))
        return false;
    const int p = m_order[0] - 1, q = m_order[1] - 1;
    int span_s = 0, span_t = 0;
    if (!Spans(*this, s, t, quadrant, hint, span_s, span_t)) return false;
    const int nds = std::min(der_count, p), ndt = std::min(der_count, q);
    double bs[(kDer + 1) * kOrd], bt[(kDer + 1) * kOrd];
    if (der_count <= 1 && p <= on_nurbs::kMaxFixedDegree && q <= on_nurbs::kMaxFixedDegree) {
        // The common degrees with at most first partials take fixed loops.
        (void)on_nurbs::BasisUpToFirstFixed(p, m_knot[0].data(), span_s, s, bs, der_count > 0 ? bs + p + 1 : nullptr);
        (void)on_nurbs::BasisUpToFirstFixed(q, m_knot[1].data(), span_t, t, bt, der_count > 0 ? bt + q + 1 : nullptr);
    } else {
        on_nurbs::BasisDerivativesUpTo<kOrd>(p, m_knot[0].data(), span_s, s, nds, bs);
        on_nurbs::BasisDerivativesUpTo<kOrd>(q, m_knot[1].data(), span_t, t, ndt, bt);
    }
    const int cvs = CVSize();
    const int partials = (der_count + 1) * (der_count + 2) / 2;
    if (!m_is_rat && m_dim == 3 && der_count <= 1) {
        // Points of space with at most first partials, the display path, accumulated in registers.
        double acc[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // P, Ds, Dt
        const size_t stride_row = static_cast<size_t>(m_cv_count[1]) * 3;
        for (int a = 0; a <= p; ++a) {
            const double* cv =
                m_cv.data() + static_cast<size_t>(span_s - p + a) * stride_row + static_cast<size_t>(span_t - q) * 3;
            double r0x = 0, r0y = 0, r0z = 0, r1x = 0, r1y = 0, r1z = 0;
            for (int b = 0; b <= q; ++b, cv += 3) {
                const double w0 = bt[b];
                r0x += w0 * cv[0];
                r0y += w0 * cv[1];
                r0z += w0 * cv[2];
                if (der_count > 0) {
                    const double w1 = bt[q + 1 + b];
                    r1x += w1 * cv[0];
                    r1y += w1 * cv[1];
                    r1z += w1 * cv[2];
                }
            }
            const double n0 = bs[a];
            acc[0][0] += n0 * r0x;
            acc[0][1] += n0 * r0y;
            acc[0][2] += n0 * r0z;
            if (der_count > 0) {
                const double n1 = bs[p + 1 + a];
                acc[1][0] += n1 * r0x;
                acc[1][1] += n1 * r0y;
                acc[1][2] += n1 * r0z;
                acc[2][0] += n0 * r1x;
                acc[2][1] += n0 * r1y;
                acc[2][2] += n0 * r1z;
            }
        }
        for (int k = 0; k < partials; ++k)
            for (int c = 0; c < 3; ++c) v[k * v_stride + c] = acc[k][c];
        return true;
    }
    // Homogeneous partials; beyond the degrees they vanish. Sized for the common low orders on the
    // stack; higher orders are refused rather than allocated.
    constexpr int kStack = 15 * (on_nurbs::kMaxDimension + 1);
    if (partials * cvs > kStack) return false;
    double h[kStack];
    std::fill(h, h + partials * cvs, 0.0);
    // Per row i of the span: the t-derivatives of the row, then weighted by the s-derivatives.
    double row[(kDer + 1) * (on_nurbs::kMaxDimension + 1)];
    const size_t stride_i = static_cast<size_t>(m_cv_count[1]) * static_cast<size_t>(cvs);
    for (int a = 0; a <= p; ++a) {
        const double* base = m_cv.data() + static_cast<size_t>(span_s - p + a) * stride_i +
                             static_cast<size_t>(span_t - q) * static_cast<size_t>(cvs);
        for (int l = 0; l <= ndt; ++l) {
            double* r = row + l * cvs;
            for (int c = 0; c < cvs; ++c) r[c] = 0.0;
            for (int b = 0; b <= q; ++b) {
                const double w = bt[l * (q + 1) + b];
                const double* cv = base + static_cast<size_t>(b) * static_cast<size_t>(cvs);
                for (int c = 0; c < cvs; ++c) r[c] += w * cv[c];
            }
        }
        for (int n = 0; n <= der_count; ++n)
            for (int l = 0; l <= n; ++l) {
                const int k = n - l;
                if (k > nds || l > ndt) continue;
                const double w = bs[k * (p + 1) + a];
                double* out = h + on_nurbs::PartialIndex(k, l) * cvs;
                const double* r = row + l * cvs;
                for (int c = 0; c < cvs; ++c) out[c] += w * r[c];
            }
    }
    if (m_is_rat) return on_nurbs::RationalQuotient2(m_dim, der_count, h, v_stride, v);
    for (int k = 0; k < partials; ++k)
        for (int c = 0; c < m_dim; ++c) v[k * v_stride + c] = h[k * cvs + c];
    return true;
}

bool ON_NurbsSurface::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant,
                               int* hint) const {
    // The bicubic path ahead of the general body, with the order of derivatives a constant in each
    // branch so that the point alone carries none of the partials' work.
    if (v && v_stride >= 3 && (der_count == 0 || der_count == 1)) {
        on_nurbs::Sum3 r[3];
        const Path path = der_count == 0 ? BicubicPath(*this, s, t, 0, quadrant, hint, r)
                                         : BicubicPath(*this, s, t, 1, quadrant, hint, r);
        if (path == Path::failed) return false;
        if (path == Path::done) {
            on_nurbs::Store<3>(v, r[0]);
            if (der_count > 0) {
                on_nurbs::Store<3>(v + v_stride, r[1]);
                on_nurbs::Store<3>(v + 2 * v_stride, r[2]);
            }
            return true;
        }
    }
    if (m_order[0] <= on_nurbs::kSmallOrder && m_order[1] <= on_nurbs::kSmallOrder &&
        der_count <= on_nurbs::kSmallDerivative)
        return EvaluateUpTo<on_nurbs::kSmallOrder, on_nurbs::kSmallDerivative>(s, t, der_count, v_stride, v, quadrant,
                                                                               hint);
    return EvaluateUpTo<ON_MAX_ORDER, on_nurbs::kMaxDerivative>(s, t, der_count, v_stride, v, quadrant, hint);
}

// The point helpers on the bicubic path, the values tested in registers and written once; other
// surfaces take the interface's helpers, through Evaluate.
bool ON_NurbsSurface::EvPoint(double s, double t, ON_3dPoint& point, int quadrant, int* hint) const {
    on_nurbs::Sum3 r[3];
    switch (BicubicPath(*this, s, t, 0, quadrant, hint, r)) {
        case Path::failed: return false;
        case Path::done:
            if (!on_nurbs::Usable(r[0])) return false;
            point = ON_3dPoint(r[0].xy[0], r[0].xy[1], r[0].z);
            return true;
        case Path::general: break;
    }
    return ON_Surface::EvPoint(s, t, point, quadrant, hint);
}
bool ON_NurbsSurface::Ev1Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, int quadrant,
                             int* hint) const {
    on_nurbs::Sum3 r[3];
    switch (BicubicPath(*this, s, t, 1, quadrant, hint, r)) {
        case Path::failed: return false;
        case Path::done:
            if (!on_nurbs::Usable(r[0], r[1], r[2])) return false;
            point = ON_3dPoint(r[0].xy[0], r[0].xy[1], r[0].z);
            ds = ON_3dVector(r[1].xy[0], r[1].xy[1], r[1].z);
            dt = ON_3dVector(r[2].xy[0], r[2].xy[1], r[2].z);
            return true;
        case Path::general: break;
    }
    return ON_Surface::Ev1Der(s, t, point, ds, dt, quadrant, hint);
}

bool ON_NurbsSurface::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (!IsValid() || !box_min || !box_max) return false;
    bool have = grow && box_min[0] <= box_max[0];
    for (int i = 0; i < m_cv_count[0]; ++i)
        for (int j = 0; j < m_cv_count[1]; ++j) {
            ON_3dPoint p;
            if (!GetCV(i, j, p)) return false;
            for (int c = 0; c < 3; ++c) {
                box_min[c] = have ? std::min(box_min[c], p[c]) : p[c];
                box_max[c] = have ? std::max(box_max[c], p[c]) : p[c];
            }
            have = true;
        }
    return true;
}

bool ON_NurbsSurface::Line(int dir, int index, ON_NurbsCurve& curve) const {
    // dir 0: the CVs (*, index), a curve along s; dir 1: (index, *), along t.
    const int d = dir ? 1 : 0;
    const int cvs = CVSize();
    if (cvs > on_nurbs::kMaxDimension || !curve.Create(cvs, false, m_order[d], m_cv_count[d])) return false;
    curve.m_knot = m_knot[d];
    for (int k = 0; k < m_cv_count[d]; ++k) {
        const double* cv = d == 0 ? CV(k, index) : CV(index, k);
        if (!cv) return false;
        std::copy(cv, cv + cvs, curve.CV(k));
    }
    return true;
}

template <class Edit>
bool ON_NurbsSurface::EditLines(int dir, Edit edit) {
    if (!IsValid() || (dir != 0 && dir != 1)) return false;
    const int other = 1 - dir;
    std::vector<ON_NurbsCurve> lines(static_cast<size_t>(m_cv_count[other]));
    for (int k = 0; k < m_cv_count[other]; ++k)
        if (!Line(dir, k, lines[static_cast<size_t>(k)]) || !edit(lines[static_cast<size_t>(k)])) return false;
    ON_NurbsSurface out;
    const ON_NurbsCurve& first = lines[0];
    const int order[2] = {dir == 0 ? first.Order() : m_order[0], dir == 1 ? first.Order() : m_order[1]};
    const int count[2] = {dir == 0 ? first.CVCount() : m_cv_count[0], dir == 1 ? first.CVCount() : m_cv_count[1]};
    if (!out.Create(m_dim, m_is_rat, order[0], order[1], count[0], count[1])) return false;
    out.m_knot[dir] = first.m_knot;
    out.m_knot[other] = m_knot[other];
    const int cvs = CVSize();
    for (int k = 0; k < m_cv_count[other]; ++k)
        for (int m = 0; m < first.CVCount(); ++m) {
            double* cv = dir == 0 ? out.CV(m, k) : out.CV(k, m);
            const double* src = lines[static_cast<size_t>(k)].CV(m);
            if (!cv || !src) return false;
            std::copy(src, src + cvs, cv);
        }
    *this = std::move(out);
    return true;
}

bool ON_NurbsSurface::InsertKnot(int dir, double t, int multiplicity) {
    return EditLines(dir, [=](ON_NurbsCurve& c) { return c.InsertKnot(t, multiplicity); });
}
bool ON_NurbsSurface::IncreaseDegree(int dir, int desired_degree) {
    return EditLines(dir, [=](ON_NurbsCurve& c) { return c.IncreaseDegree(desired_degree); });
}
bool ON_NurbsSurface::Extend(int dir, const ON_Interval& interval) {
    // The lines are homogeneous and share their knots, so each gets the same new knots and counts.
    return EditLines(dir, [&](ON_NurbsCurve& c) { return c.Extend(interval); });
}

ON_Curve* ON_NurbsSurface::IsoCurve(int dir, double c) const {
    if (!IsValid() || (dir != 0 && dir != 1) || !Domain(1 - dir).Includes(c)) return nullptr;
    // Each line across dir collapses to its point at c, homogeneous.
    const int across = 1 - dir;
    const int cvs = CVSize();
    auto* out = new ON_NurbsCurve(m_dim, m_is_rat, m_order[dir], m_cv_count[dir]);
    out->m_knot = m_knot[dir];
    ON_NurbsCurve line;
    double v[on_nurbs::kMaxDimension + 1];
    for (int k = 0; k < m_cv_count[dir]; ++k) {
        if (!Line(across, k, line) || !line.Evaluate(c, 0, cvs, v)) {
            delete out;
            return nullptr;
        }
        std::copy(v, v + cvs, out->CV(k));
    }
    return out;
}

int ON_NurbsSurface::GetNurbForm(ON_NurbsSurface& nurbs, double) const {
    if (!IsValid()) return 0;
    if (&nurbs != this) nurbs = *this;
    return 1;
}

bool ON_NurbsSurface::SetKnot(int dir, int i, double value) {
    std::vector<double>& k = m_knot[dir ? 1 : 0];
    if (i < 0 || i >= static_cast<int>(k.size()) || !ON_IsValid(value)) return false;
    k[static_cast<size_t>(i)] = value;
    return true;
}
bool ON_NurbsSurface::SetCV(int i, int j, const ON_3dPoint& point) {
    double* cv = CV(i, j);
    if (!cv) return false;
    for (int c = 0; c < m_dim; ++c) cv[c] = c < 3 ? point[c] : 0.0;
    if (m_is_rat) cv[m_dim] = 1.0;
    return true;
}
bool ON_NurbsSurface::SetCV(int i, int j, const ON_4dPoint& point) {
    double* cv = CV(i, j);
    if (!cv) return false;
    if (m_is_rat) {
        for (int c = 0; c < m_dim; ++c) cv[c] = c < 3 ? point[c] : 0.0;
        cv[m_dim] = point.w;
        return true;
    }
    if (!(point.w != 0.0)) return false;
    for (int c = 0; c < m_dim; ++c) cv[c] = c < 3 ? point[c] / point.w : 0.0;
    return true;
}
bool ON_NurbsSurface::MakeRational() {
    if (m_is_rat) return true;
    if (m_order[0] < 2) return false;
    std::vector<double> cv(static_cast<size_t>(CVCount()) * static_cast<size_t>(m_dim + 1));
    for (int k = 0; k < CVCount(); ++k) {
        for (int c = 0; c < m_dim; ++c)
            cv[static_cast<size_t>(k * (m_dim + 1) + c)] = m_cv[static_cast<size_t>(k * m_dim + c)];
        cv[static_cast<size_t>(k * (m_dim + 1) + m_dim)] = 1.0;
    }
    m_cv.swap(cv);
    m_is_rat = true;
    return true;
}
bool ON_NurbsSurface::MakeClampedUniformKnotVector(int dir, double delta) {
    const int d = dir ? 1 : 0;
    if (m_order[d] < 2 || !(delta > 0.0) || !std::isfinite(delta)) return false;
    const int p = m_order[d] - 1;
    for (int i = 0; i < KnotCount(d); ++i)
        m_knot[d][static_cast<size_t>(i)] = std::clamp(i - p + 1, 0, m_cv_count[d] - p) * delta;
    return true;
}
bool ON_NurbsSurface::MakePeriodicUniformKnotVector(int dir, double delta) {
    const int d = dir ? 1 : 0;
    if (m_order[d] < 2 || !(delta > 0.0) || !std::isfinite(delta)) return false;
    for (int i = 0; i < KnotCount(d); ++i) m_knot[d][static_cast<size_t>(i)] = (i - m_order[d] + 2) * delta;
    return true;
}
bool ON_NurbsSurface::SetDomain(int dir, double t0, double t1) {
    const int d = dir ? 1 : 0;
    const ON_Interval dom = Domain(d);
    if (!(t0 < t1) || !ON_IsValid(t0) || !ON_IsValid(t1) || !dom.IsIncreasing()) return false;
    const double scale = (t1 - t0) / dom.Length();
    for (double& k : m_knot[d]) k = k == dom[0] ? t0 : (k == dom[1] ? t1 : t0 + (k - dom[0]) * scale);
    return true;
}
bool ON_NurbsSurface::Transform(const ON_Xform& xform) {
    if (m_order[0] < 2) return false;
    const bool affine = xform[3][0] == 0.0 && xform[3][1] == 0.0 && xform[3][2] == 0.0 && xform[3][3] == 1.0;
    if (!affine && !MakeRational()) return false;
    const int cvs = CVSize();
    for (int k = 0; k < CVCount(); ++k) {
        double* cv = m_cv.data() + static_cast<size_t>(k) * static_cast<size_t>(cvs);
        const double w = m_is_rat ? cv[m_dim] : 1.0;
        const double x = cv[0], y = m_dim > 1 ? cv[1] : 0.0, z = m_dim > 2 ? cv[2] : 0.0;
        double out[4];
        for (int r = 0; r < 4; ++r) out[r] = xform[r][0] * x + xform[r][1] * y + xform[r][2] * z + xform[r][3] * w;
        for (int c = 0; c < std::min(m_dim, 3); ++c) cv[c] = out[c];
        if (m_is_rat) cv[m_dim] = out[3];
    }
    return true;
}

bool ON_NurbsSurface::CreateRuledSurface(const ON_Curve& a, const ON_Curve& b) {
    ON_NurbsCurve na, nb;
    if (a.GetNurbForm(na) <= 0 || b.GetNurbForm(nb) <= 0) return false;
    // Same degree, rationality and knots, over a's domain.
    const int degree = std::max(na.Degree(), nb.Degree());
    if (!na.IncreaseDegree(degree) || !nb.IncreaseDegree(degree) || !nb.SetDomain(na.Domain()[0], na.Domain()[1]))
        return false;
    if (!na.ClampEnd(2) || !nb.ClampEnd(2)) return false;
    if (na.IsRational() || nb.IsRational()) {
        if (!na.MakeRational() || !nb.MakeRational()) return false;
    }
    for (int k = 0; k < na.KnotCount(); ++k)
        if (!nb.InsertKnot(na.Knot(k), std::min(na.KnotMultiplicity(k), nb.Degree()))) return false;
    for (int k = 0; k < nb.KnotCount(); ++k)
        if (!na.InsertKnot(nb.Knot(k), std::min(nb.KnotMultiplicity(k), na.Degree()))) return false;
    if (na.CVCount() != nb.CVCount()) return false;
    const int dim = std::max(na.Dimension(), nb.Dimension());
    if (!Create(dim, na.IsRational(), na.Order(), 2, na.CVCount(), 2)) return false;
    m_knot[0] = na.m_knot;
    m_knot[1] = {0.0, 1.0};
    for (int i = 0; i < na.CVCount(); ++i) {
        ON_4dPoint p, q;
        if (!na.GetCV(i, p) || !nb.GetCV(i, q) || !SetCV(i, 0, p) || !SetCV(i, 1, q)) return false;
    }
    return true;
}

bool ON_NurbsSurface::Write(ON_BinaryArchive& ar) const {
    if (!ar.WriteInt(m_dim) || !ar.WriteBool(m_is_rat)) return false;
    for (int d = 0; d < 2; ++d)
        if (!ar.WriteInt(m_order[d]) || !ar.WriteInt(m_cv_count[d])) return false;
    for (int d = 0; d < 2; ++d)
        for (double k : m_knot[d])
            if (!ar.WriteDouble(k)) return false;
    for (double v : m_cv)
        if (!ar.WriteDouble(v)) return false;
    return true;
}
bool ON_NurbsSurface::Read(ON_BinaryArchive& ar) {
    int dim = 0, order[2] = {0, 0}, count[2] = {0, 0};
    bool rat = false;
    if (!ar.ReadInt(&dim) || !ar.ReadBool(&rat)) return false;
    for (int d = 0; d < 2; ++d)
        if (!ar.ReadInt(&order[d]) || !ar.ReadInt(&count[d])) return false;
    if (dim < 1 || dim > on_nurbs::kMaxDimension) return false;
    for (int d = 0; d < 2; ++d)
        if (order[d] < 2 || order[d] > ON_MAX_ORDER || count[d] < order[d] || count[d] > (1 << 24)) return false;
    const uint64_t doubles =
        static_cast<uint64_t>(order[0] + count[0] - 2) + static_cast<uint64_t>(order[1] + count[1] - 2) +
        static_cast<uint64_t>(count[0]) * static_cast<uint64_t>(count[1]) * static_cast<uint64_t>(dim + (rat ? 1 : 0));
    if (doubles > (uint64_t(1) << 32) || !ar.CanRead(static_cast<size_t>(doubles) * 8)) return false;
    ON_NurbsSurface f;
    if (!f.Create(dim, rat, order[0], order[1], count[0], count[1])) return false;
    for (int d = 0; d < 2; ++d)
        for (double& k : f.m_knot[d])
            if (!ar.ReadDouble(&k)) return false;
    for (double& v : f.m_cv)
        if (!ar.ReadDouble(&v)) return false;
    *this = std::move(f);
    return true;
}
