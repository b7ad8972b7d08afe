// NURBS curves: construction, values, evaluation and the archive payload.
#include "platform/opennurbs/on_nurbs_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_math.h"

ON_OBJECT_IMPLEMENT(ON_NurbsCurve, ON_Curve, "92170cdd-3611-4c6f-be5f-754c104fc3fb")

ON_NurbsCurve::ON_NurbsCurve(int dimension, bool is_rational, int order, int cv_count) {
    (void)Create(dimension, is_rational, order, cv_count);  // a refused shape leaves an empty, invalid curve
}

bool ON_NurbsCurve::Create(int dimension, bool is_rational, int order, int cv_count) {
    Destroy();
    if (dimension < 1 || dimension > on_nurbs::kMaxDimension || order < 2 || order > ON_MAX_ORDER || cv_count < order ||
        cv_count > (1 << 24))
        return false;
    m_dim = dimension;
    m_is_rat = is_rational;
    m_order = order;
    m_cv_count = cv_count;
    m_cv_stride = CVSize();
    m_knot.assign(static_cast<size_t>(KnotCount()), 0.0);
    m_cv.assign(static_cast<size_t>(m_cv_stride) * static_cast<size_t>(cv_count), 0.0);
    if (m_is_rat)
        for (int i = 0; i < cv_count; ++i) m_cv[static_cast<size_t>(i * m_cv_stride + m_dim)] = 1.0;
    return true;
}

void ON_NurbsCurve::Destroy() {
    m_dim = 0;
    m_is_rat = false;
    m_order = 0;
    m_cv_count = 0;
    m_cv_stride = 0;
    m_knot.clear();
    m_cv.clear();
}

bool ON_NurbsCurve::IsValid() const {
    if (m_dim < 1 || m_dim > on_nurbs::kMaxDimension || m_order < 2 || m_order > ON_MAX_ORDER || m_cv_count < m_order ||
        m_cv_stride < CVSize())
        return false;
    if (static_cast<int>(m_knot.size()) != KnotCount() ||
        m_cv.size() < static_cast<size_t>(m_cv_stride) * static_cast<size_t>(m_cv_count))
        return false;
    if (!on_nurbs::KnotsAreValid(m_order, m_cv_count, m_knot.data())) return false;
    // Walked by pointer: surfaces of revolution and curves on surfaces ask this on every evaluation.
    const int size = CVSize();
    const double* cv = m_cv.data();
    for (int i = 0; i < m_cv_count; ++i, cv += m_cv_stride) {
        for (int c = 0; c < size; ++c)
            if (!std::isfinite(cv[c])) return false;
        if (m_is_rat && !(cv[m_dim] > 0.0)) return false;
    }
    return true;
}

double ON_NurbsCurve::Knot(int i) const {
    return i >= 0 && i < static_cast<int>(m_knot.size()) ? m_knot[static_cast<size_t>(i)] : ON_UNSET_VALUE;
}
int ON_NurbsCurve::KnotMultiplicity(int i) const {
    const int n = static_cast<int>(m_knot.size());
    if (i < 0 || i >= n) return 0;
    int m = 1;
    for (int j = i - 1; j >= 0 && m_knot[static_cast<size_t>(j)] == m_knot[static_cast<size_t>(i)]; --j) ++m;
    for (int j = i + 1; j < n && m_knot[static_cast<size_t>(j)] == m_knot[static_cast<size_t>(i)]; ++j) ++m;
    return m;
}
double* ON_NurbsCurve::CV(int i) {
    return i >= 0 && i < m_cv_count ? m_cv.data() + static_cast<size_t>(i) * static_cast<size_t>(m_cv_stride) : nullptr;
}
const double* ON_NurbsCurve::CV(int i) const {
    return i >= 0 && i < m_cv_count ? m_cv.data() + static_cast<size_t>(i) * static_cast<size_t>(m_cv_stride) : nullptr;
}
bool ON_NurbsCurve::GetCV(int i, ON_3dPoint& point) const {
    const double* cv = CV(i);
    if (!cv) return false;
    const double w = m_is_rat ? cv[m_dim] : 1.0;
    if (!(w != 0.0)) return false;
    point = ON_3dPoint(cv[0] / w, m_dim > 1 ? cv[1] / w : 0.0, m_dim > 2 ? cv[2] / w : 0.0);
    return true;
}
bool ON_NurbsCurve::GetCV(int i, ON_4dPoint& point) const {
    const double* cv = CV(i);
    if (!cv) return false;
    point = ON_4dPoint(cv[0], m_dim > 1 ? cv[1] : 0.0, m_dim > 2 ? cv[2] : 0.0, m_is_rat ? cv[m_dim] : 1.0);
    return true;
}
double ON_NurbsCurve::Weight(int i) const {
    const double* cv = CV(i);
    return cv && m_is_rat ? cv[m_dim] : 1.0;
}
bool ON_NurbsCurve::IsClamped(int end) const {
    if (m_order < 2 || static_cast<int>(m_knot.size()) != KnotCount()) return false;
    const int d = Degree();
    const bool start = m_knot[0] == m_knot[static_cast<size_t>(d - 1)];
    const bool finish = m_knot[static_cast<size_t>(m_cv_count - 1)] == m_knot.back();
    return end == 0 ? start : (end == 1 ? finish : start && finish);
}
bool ON_NurbsCurve::IsPeriodic() const {
    // Unclamped, with the last Degree CVs repeating the first ones and the knot gaps wrapping.
    const int d = Degree();
    if (!IsValid() || m_order < 3 || m_cv_count < 2 * d || IsClamped(0) || IsClamped(1)) return false;
    for (int i = 0; i < d; ++i) {
        const double* a = CV(i);
        const double* b = CV(m_cv_count - d + i);
        for (int c = 0; c < CVSize(); ++c)
            if (a[c] != b[c]) return false;
    }
    const int n = KnotCount();
    const int shift = m_cv_count - d;
    for (int i = 1; i < 2 * d - 1 && i + shift < n; ++i) {
        const double g0 = m_knot[static_cast<size_t>(i)] - m_knot[static_cast<size_t>(i - 1)];
        const double g1 = m_knot[static_cast<size_t>(i + shift)] - m_knot[static_cast<size_t>(i + shift - 1)];
        if (std::fabs(g0 - g1) > ON_ZERO_TOLERANCE * std::max(1.0, std::fabs(g0))) return false;
    }
    return true;
}
ON_Interval ON_NurbsCurve::Domain() const {
    if (m_order < 2 || static_cast<int>(m_knot.size()) != KnotCount()) return ON_Interval();
    return ON_Interval(m_knot[static_cast<size_t>(m_order - 2)], m_knot[static_cast<size_t>(m_cv_count - 1)]);
}
int ON_NurbsCurve::SpanCount() const {
    if (m_order < 2 || static_cast<int>(m_knot.size()) != KnotCount()) return 0;
    int n = 0;
    for (int i = m_order - 2; i < m_cv_count - 1; ++i)
        if (m_knot[static_cast<size_t>(i)] < m_knot[static_cast<size_t>(i + 1)]) ++n;
    return n;
}
bool ON_NurbsCurve::GetSpanVector(double* sv) const {
    if (!sv || SpanCount() < 1) return false;
    int k = 0;
    sv[k++] = m_knot[static_cast<size_t>(m_order - 2)];
    for (int i = m_order - 2; i < m_cv_count - 1; ++i)
        if (m_knot[static_cast<size_t>(i)] < m_knot[static_cast<size_t>(i + 1)])
            sv[k++] = m_knot[static_cast<size_t>(i + 1)];
    return true;
}

namespace {
// A point and its first derivative of dimension 2 or 3 (z then 0), in registers.
struct SpaceValues {
    on_nurbs::Sum3 p, d;
};

// The point of dimension D (2 or 3) with at most its first derivative on a polynomial cubic, the
// commonest display and trim path: the basis formed in pairs, and the x, y sums too.
template <int D>
__attribute__((always_inline)) inline bool CubicValues(const double* cvs_data, int cv_stride, int cv_count,
                                                       const double* knot, double t, int der_count, int side, int* hint,
                                                       SpaceValues& r) {
    const int span = on_nurbs::FindSpan(3, cv_count, knot, t, side);
    if (!(knot[span - 1] < knot[span])) return false;
    if (hint) *hint = span;
    const on_nurbs::CubicBasis b = on_nurbs::CubicBasisUpToFirst(knot, span, t);
    const double* cv = cvs_data + static_cast<size_t>(span - 3) * static_cast<size_t>(cv_stride);
    const size_t stride = static_cast<size_t>(cv_stride);
    r.p = on_nurbs::WeightedSum4<D>(cv, stride, b.n03[0], b.n12[0], b.n12[1], b.n03[1]);
    if (der_count > 0) r.d = on_nurbs::WeightedSum4<D>(cv, stride, b.d03[0], b.d12[0], b.d12[1], b.d03[1]);
    return true;
}

// The point of space with at most its first derivative on a curve of fixed degree.
template <int P>
__attribute__((always_inline)) inline void SpaceSums(const double* cvs_data, int cv_stride, const double* knot,
                                                     int span, double t, int der_count, SpaceValues& r) {
    double n0[P + 1], n1[P + 1];
    const double* cv = cvs_data + static_cast<size_t>(span - P) * static_cast<size_t>(cv_stride);
    if (der_count == 0) {
        on_nurbs::BasisUpToFirst<P>(knot, span, t, n0, nullptr);
        double x = 0.0, y = 0.0, z = 0.0;
        for (int j = 0; j <= P; ++j, cv += cv_stride) {
            x += n0[j] * cv[0];
            y += n0[j] * cv[1];
            z += n0[j] * cv[2];
        }
        r.p = {on_nurbs::Pair{x, y}, z};
        return;
    }
    on_nurbs::BasisUpToFirst<P>(knot, span, t, n0, n1);
    double x = 0.0, y = 0.0, z = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
    for (int j = 0; j <= P; ++j, cv += cv_stride) {
        x += n0[j] * cv[0];
        y += n0[j] * cv[1];
        z += n0[j] * cv[2];
        dx += n1[j] * cv[0];
        dy += n1[j] * cv[1];
        dz += n1[j] * cv[2];
    }
    r.p = {on_nurbs::Pair{x, y}, z};
    r.d = {on_nurbs::Pair{dx, dy}, dz};
}

// SpaceSums for the degree given (1 to kMaxFixedDegree). Out of line, so that the cubic path keeps a
// small frame, and by value, so that its values stay in registers.
__attribute__((noinline)) SpaceValues SpaceSumsFixed(int degree, const double* cvs_data, int cv_stride,
                                                     const double* knot, int span, double t, int der_count) {
    static_assert(on_nurbs::kMaxFixedDegree == 5, "the cases below");
    SpaceValues r{};
    switch (degree) {
        case 1: SpaceSums<1>(cvs_data, cv_stride, knot, span, t, der_count, r); break;
        case 2: SpaceSums<2>(cvs_data, cv_stride, knot, span, t, der_count, r); break;
        case 3: SpaceSums<3>(cvs_data, cv_stride, knot, span, t, der_count, r); break;
        case 4: SpaceSums<4>(cvs_data, cv_stride, knot, span, t, der_count, r); break;
        default: SpaceSums<5>(cvs_data, cv_stride, knot, span, t, der_count, r); break;
    }
    return r;
}

// Evaluate's tests of the curve and parameter (beyond those of its arguments).
inline bool Evaluable(const ON_NurbsCurve& c, double t) {
    return c.m_order >= 2 && std::isfinite(t) && static_cast<int>(c.m_knot.size()) == c.KnotCount() &&
           c.m_cv.size() >= static_cast<size_t>(c.m_cv_stride) * static_cast<size_t>(c.m_cv_count);
}

// CubicValues into v.
template <int D>
bool EvaluateCubic(const double* cvs_data, int cv_stride, int cv_count, const double* knot, double t, int der_count,
                   int v_stride, double* v, int side, int* hint) {
    SpaceValues r{};
    if (!CubicValues<D>(cvs_data, cv_stride, cv_count, knot, t, der_count, side, hint, r)) return false;
    // Both sums are formed before either store, which could alias the CVs.
    if (der_count > 0) on_nurbs::Store<D>(v + v_stride, r.d);
    on_nurbs::Store<D>(v, r.p);
    return true;
}

enum class Path { done, failed, general };

// The point with at most its first derivative (der_count 0 or 1) on the fixed paths, in registers:
// polynomial cubics of the plane or space and polynomial curves of space of the common degrees.
// failed where Evaluate fails; general for the curves the fixed paths do not take. Evaluate and the
// point helpers share it, so that both give the same values bit for bit.
__attribute__((always_inline)) inline Path FixedValues(const ON_NurbsCurve& c, double t, int der_count, int side,
                                                       int* hint, SpaceValues& r) {
    const int dim = c.m_dim, order = c.m_order;
    if (c.m_is_rat || !(dim == 3 || (dim == 2 && order == 4)) || order - 1 > on_nurbs::kMaxFixedDegree)
        return Path::general;
    if (!Evaluable(c, t)) return Path::failed;
    const double* knot = c.m_knot.data();
    if (order == 4) {
        const bool ok =
            dim == 3 ? CubicValues<3>(c.m_cv.data(), c.m_cv_stride, c.m_cv_count, knot, t, der_count, side, hint, r)
                     : CubicValues<2>(c.m_cv.data(), c.m_cv_stride, c.m_cv_count, knot, t, der_count, side, hint, r);
        return ok ? Path::done : Path::failed;
    }
    const int span = on_nurbs::FindSpan(order - 1, c.m_cv_count, knot, t, side);
    if (!(knot[span - 1] < knot[span])) return Path::failed;
    if (hint) *hint = span;
    r = SpaceSumsFixed(order - 1, c.m_cv.data(), c.m_cv_stride, knot, span, t, der_count);
    return Path::done;
}

// The evaluation with scratch sized for orders up to kOrd and derivatives up to kDer; out of line
// for the same reason.
template <int kOrd, int kDer>
__attribute__((noinline)) bool EvaluateCurve(int dim, bool rational, int order, int cv_count, int cv_stride,
                                             const double* knot, const double* cvs_data, double t, int der_count,
                                             int v_stride, double* v, int side, int* hint) {
    const int p = order - 1;
    const int span = on_nurbs::FindSpan(p, cv_count, knot, t, side);
    if (!(knot[span - 1] < knot[span])) return false;
    if (hint) *hint = span;
    double ders[(kDer + 1) * kOrd];
    const int nd = std::min(der_count, p);
    if (der_count <= 1 && p <= on_nurbs::kMaxFixedDegree) {
        // The common degrees with at most the first derivative take fixed loops.
        (void)on_nurbs::BasisUpToFirstFixed(p, knot, span, t, ders, der_count > 0 ? ders + p + 1 : nullptr);
    } else {
        on_nurbs::BasisDerivativesUpTo<kOrd>(p, knot, span, t, nd, ders);
    }
    const int cvs = rational ? dim + 1 : dim;
    if (!rational && dim == 3) {
        // Points of space, the common case, accumulated in registers.
        for (int k = 0; k <= der_count; ++k) {
            double x = 0.0, y = 0.0, z = 0.0;
            if (k <= nd) {
                const double* cv = cvs_data + static_cast<size_t>(span - p) * static_cast<size_t>(cv_stride);
                for (int j = 0; j <= p; ++j, cv += cv_stride) {
                    const double b = ders[k * (p + 1) + j];
                    x += b * cv[0];
                    y += b * cv[1];
                    z += b * cv[2];
                }
            }
            v[k * v_stride] = x;
            v[k * v_stride + 1] = y;
            v[k * v_stride + 2] = z;
        }
        return true;
    }
    double h[(kDer + 1) * (on_nurbs::kMaxDimension + 1)];
    for (int k = 0; k <= der_count; ++k) {
        double* hk = h + k * cvs;
        for (int c = 0; c < cvs; ++c) hk[c] = 0.0;
        if (k > nd) continue;
        for (int j = 0; j <= p; ++j) {
            const double b = ders[k * (p + 1) + j];
            const double* cv = cvs_data + static_cast<size_t>(span - p + j) * static_cast<size_t>(cv_stride);
            for (int c = 0; c < cvs; ++c) hk[c] += b * cv[c];
        }
    }
    if (rational) return on_nurbs::RationalQuotient(dim, der_count, h, v_stride, v);
    for (int k = 0; k <= der_count; ++k)
        for (int c = 0; c < dim; ++c) v[k * v_stride + c] = h[k * cvs + c];
    return true;
}
}  // namespace

bool ON_NurbsCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const {
    if (!v || der_count < 0 || der_count > on_nurbs::kMaxDerivative || v_stride < m_dim || !Evaluable(*this, t))
        return false;
    if (!m_is_rat && m_order == 4 && der_count <= 1 && (m_dim == 3 || m_dim == 2))
        return m_dim == 3 ? EvaluateCubic<3>(m_cv.data(), m_cv_stride, m_cv_count, m_knot.data(), t, der_count,
                                             v_stride, v, side, hint)
                          : EvaluateCubic<2>(m_cv.data(), m_cv_stride, m_cv_count, m_knot.data(), t, der_count,
                                             v_stride, v, side, hint);
    if (!m_is_rat && m_dim == 3 && der_count <= 1 && m_order - 1 <= on_nurbs::kMaxFixedDegree) {
        // Points of space of the common degrees with at most the first derivative: the display path.
        const double* knot = m_knot.data();
        const int span = on_nurbs::FindSpan(m_order - 1, m_cv_count, knot, t, side);
        if (!(knot[span - 1] < knot[span])) return false;
        if (hint) *hint = span;
        const SpaceValues r = SpaceSumsFixed(m_order - 1, m_cv.data(), m_cv_stride, knot, span, t, der_count);
        v[0] = r.p.xy[0], v[1] = r.p.xy[1], v[2] = r.p.z;
        if (der_count > 0) v[v_stride] = r.d.xy[0], v[v_stride + 1] = r.d.xy[1], v[v_stride + 2] = r.d.z;
        return true;
    }
    if (m_order <= on_nurbs::kSmallOrder && der_count <= on_nurbs::kSmallDerivative)
        return EvaluateCurve<on_nurbs::kSmallOrder, on_nurbs::kSmallDerivative>(m_dim, m_is_rat, m_order, m_cv_count,
                                                                                m_cv_stride, m_knot.data(), m_cv.data(),
                                                                                t, der_count, v_stride, v, side, hint);
    return EvaluateCurve<ON_MAX_ORDER, on_nurbs::kMaxDerivative>(m_dim, m_is_rat, m_order, m_cv_count, m_cv_stride,
                                                                 m_knot.data(), m_cv.data(), t, der_count, v_stride, v,
                                                                 side, hint);
}

// The point helpers on the fixed paths, the values tested in registers and written once; other
// curves take the interface's helpers, through Evaluate.
bool ON_NurbsCurve::EvPoint(double t, ON_3dPoint& point, int side, int* hint) const {
    SpaceValues r{};
    switch (FixedValues(*this, t, 0, side, hint, r)) {
        case Path::failed: return false;
        case Path::done:
            if (!on_nurbs::Usable(r.p)) return false;
            point = ON_3dPoint(r.p.xy[0], r.p.xy[1], r.p.z);
            return true;
        case Path::general: break;
    }
    return ON_Curve::EvPoint(t, point, side, hint);
}
bool ON_NurbsCurve::Ev1Der(double t, ON_3dPoint& point, ON_3dVector& d1, int side, int* hint) const {
    SpaceValues r{};
    switch (FixedValues(*this, t, 1, side, hint, r)) {
        case Path::failed: return false;
        case Path::done:
            if (!on_nurbs::Usable(r.p, r.d)) return false;
            point = ON_3dPoint(r.p.xy[0], r.p.xy[1], r.p.z);
            d1 = ON_3dVector(r.d.xy[0], r.d.xy[1], r.d.z);
            return true;
        case Path::general: break;
    }
    return ON_Curve::Ev1Der(t, point, d1, side, hint);
}

bool ON_NurbsCurve::GetBBox(double* box_min, double* box_max, bool grow) const {
    // The CVs' box holds the curve (convex hull).
    if (!IsValid() || !box_min || !box_max) return false;
    bool have = grow && box_min[0] <= box_max[0];
    for (int i = 0; i < m_cv_count; ++i) {
        ON_3dPoint p;
        if (!GetCV(i, p)) return false;
        for (int c = 0; c < std::min(m_dim, 3); ++c) {
            box_min[c] = have ? std::min(box_min[c], p[c]) : p[c];
            box_max[c] = have ? std::max(box_max[c], p[c]) : p[c];
        }
        for (int c = m_dim; c < 3; ++c)
            if (!have) box_min[c] = box_max[c] = 0.0;
        have = true;
    }
    return true;
}

int ON_NurbsCurve::IsPolyline(ON_SimpleArray<ON_3dPoint>* points, ON_SimpleArray<double>* parameters) const {
    if (m_order != 2 || !IsValid()) return 0;
    if (points) points->Empty();
    if (parameters) parameters->Empty();
    for (int i = 0; i < m_cv_count; ++i) {
        ON_3dPoint p;
        if (!GetCV(i, p)) return 0;
        if (points) points->Append(p);
        if (parameters) parameters->Append(m_knot[static_cast<size_t>(i)]);
    }
    return m_cv_count;
}

int ON_NurbsCurve::GetNurbForm(ON_NurbsCurve& nurbs, double, const ON_Interval* sub_domain) const {
    if (!IsValid()) return 0;
    if (&nurbs != this) nurbs = *this;
    if (sub_domain && *sub_domain != Domain() && !nurbs.Trim(*sub_domain)) return 0;
    return 1;
}

bool ON_NurbsCurve::SetKnot(int i, double value) {
    if (i < 0 || i >= static_cast<int>(m_knot.size()) || !ON_IsValid(value)) return false;
    m_knot[static_cast<size_t>(i)] = value;
    return true;
}
bool ON_NurbsCurve::SetCV(int i, const ON_3dPoint& point) {
    double* cv = CV(i);
    if (!cv) return false;
    for (int c = 0; c < m_dim; ++c) cv[c] = c < 3 ? point[c] : 0.0;
    if (m_is_rat) cv[m_dim] = 1.0;
    return true;
}
bool ON_NurbsCurve::SetCV(int i, const ON_4dPoint& point) {
    double* cv = CV(i);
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
bool ON_NurbsCurve::SetWeight(int i, double weight) {
    double* cv = CV(i);
    if (!cv || !(weight > 0.0) || !std::isfinite(weight)) return false;
    if (!m_is_rat) {
        if (weight == 1.0) return true;
        if (!MakeRational()) return false;
        cv = CV(i);
    }
    const double old = cv[m_dim];
    if (!(old != 0.0)) return false;
    for (int c = 0; c < m_dim; ++c) cv[c] *= weight / old;
    cv[m_dim] = weight;
    return true;
}
bool ON_NurbsCurve::MakeRational() {
    if (m_is_rat) return true;
    if (m_order < 2) return false;
    std::vector<double> cv(static_cast<size_t>(m_cv_count) * static_cast<size_t>(m_dim + 1));
    for (int i = 0; i < m_cv_count; ++i) {
        for (int c = 0; c < m_dim; ++c) cv[static_cast<size_t>(i * (m_dim + 1) + c)] = CV(i)[c];
        cv[static_cast<size_t>(i * (m_dim + 1) + m_dim)] = 1.0;
    }
    m_cv.swap(cv);
    m_is_rat = true;
    m_cv_stride = m_dim + 1;
    return true;
}
bool ON_NurbsCurve::MakeNonRational() {
    if (!m_is_rat) return true;
    const double w0 = Weight(0);
    for (int i = 1; i < m_cv_count; ++i)
        if (Weight(i) != w0) return false;
    if (!(w0 > 0.0)) return false;
    std::vector<double> cv(static_cast<size_t>(m_cv_count) * static_cast<size_t>(m_dim));
    for (int i = 0; i < m_cv_count; ++i)
        for (int c = 0; c < m_dim; ++c) cv[static_cast<size_t>(i * m_dim + c)] = CV(i)[c] / w0;
    m_cv.swap(cv);
    m_is_rat = false;
    m_cv_stride = m_dim;
    return true;
}
bool ON_NurbsCurve::ChangeDimension(int desired_dimension) {
    if (desired_dimension == m_dim) return true;
    if (desired_dimension < 1 || desired_dimension > on_nurbs::kMaxDimension || m_order < 2) return false;
    const int new_size = desired_dimension + (m_is_rat ? 1 : 0);
    std::vector<double> cv(static_cast<size_t>(m_cv_count) * static_cast<size_t>(new_size), 0.0);
    for (int i = 0; i < m_cv_count; ++i) {
        const double* old = CV(i);
        for (int c = 0; c < std::min(desired_dimension, m_dim); ++c) cv[static_cast<size_t>(i * new_size + c)] = old[c];
        if (m_is_rat) cv[static_cast<size_t>(i * new_size + desired_dimension)] = old[m_dim];
    }
    m_cv.swap(cv);
    m_dim = desired_dimension;
    m_cv_stride = new_size;
    return true;
}
bool ON_NurbsCurve::MakeClampedUniformKnotVector(double delta) {
    if (m_order < 2 || !(delta > 0.0) || !std::isfinite(delta)) return false;
    const int d = Degree();
    for (int i = 0; i < KnotCount(); ++i) {
        const int k = std::clamp(i - d + 1, 0, m_cv_count - d);
        m_knot[static_cast<size_t>(i)] = k * delta;
    }
    return true;
}
bool ON_NurbsCurve::MakePeriodicUniformKnotVector(double delta) {
    if (m_order < 2 || !(delta > 0.0) || !std::isfinite(delta)) return false;
    for (int i = 0; i < KnotCount(); ++i) m_knot[static_cast<size_t>(i)] = (i - m_order + 2) * delta;
    return true;
}
bool ON_NurbsCurve::SetDomain(double t0, double t1) {
    const ON_Interval d = Domain();
    if (!(t0 < t1) || !ON_IsValid(t0) || !ON_IsValid(t1) || !d.IsIncreasing()) return false;
    if (d[0] == t0 && d[1] == t1) return true;
    const double scale = (t1 - t0) / (d[1] - d[0]);
    // The ends map exactly, whatever the rounding of the map.
    for (double& k : m_knot) k = k == d[0] ? t0 : (k == d[1] ? t1 : t0 + (k - d[0]) * scale);
    return true;
}
bool ON_NurbsCurve::Transform(const ON_Xform& xform) {
    if (m_order < 2) return false;
    if (!m_is_rat) {
        bool affine = xform[3][0] == 0.0 && xform[3][1] == 0.0 && xform[3][2] == 0.0 && xform[3][3] == 1.0;
        if (!affine && !MakeRational()) return false;
    }
    for (int i = 0; i < m_cv_count; ++i) {
        double* cv = CV(i);
        const double w = m_is_rat ? cv[m_dim] : 1.0;
        const double x = cv[0], y = m_dim > 1 ? cv[1] : 0.0, z = m_dim > 2 ? cv[2] : 0.0;
        double out[4];
        for (int r = 0; r < 4; ++r) out[r] = xform[r][0] * x + xform[r][1] * y + xform[r][2] * z + xform[r][3] * w;
        for (int c = 0; c < std::min(m_dim, 3); ++c) cv[c] = out[c];
        if (m_is_rat) cv[m_dim] = out[3];
    }
    return true;
}
bool ON_NurbsCurve::Reverse() {
    if (m_order < 2 || static_cast<int>(m_knot.size()) != KnotCount()) return false;
    std::reverse(m_knot.begin(), m_knot.end());
    for (double& k : m_knot) k = -k;
    for (int i = 0, j = m_cv_count - 1; i < j; ++i, --j)
        for (int c = 0; c < m_cv_stride; ++c) std::swap(CV(i)[c], CV(j)[c]);
    return true;
}

bool ON_NurbsCurve::Write(ON_BinaryArchive& archive) const {
    if (!archive.WriteInt(m_dim) || !archive.WriteBool(m_is_rat) || !archive.WriteInt(m_order) ||
        !archive.WriteInt(m_cv_count))
        return false;
    for (double k : m_knot)
        if (!archive.WriteDouble(k)) return false;
    for (int i = 0; i < m_cv_count; ++i)
        for (int c = 0; c < CVSize(); ++c)
            if (!archive.WriteDouble(CV(i)[c])) return false;
    return true;
}
bool ON_NurbsCurve::Read(ON_BinaryArchive& archive) {
    int dim = 0, order = 0, count = 0;
    bool rat = false;
    if (!archive.ReadInt(&dim) || !archive.ReadBool(&rat) || !archive.ReadInt(&order) || !archive.ReadInt(&count))
        return false;
    if (dim < 1 || dim > on_nurbs::kMaxDimension || order < 2 || order > ON_MAX_ORDER || count < order ||
        count > (1 << 24))
        return false;
    // Refuse counts the remaining bytes cannot hold before allocating for them.
    const size_t doubles =
        static_cast<size_t>(order + count - 2) + static_cast<size_t>(count) * static_cast<size_t>(dim + (rat ? 1 : 0));
    if (!archive.CanRead(doubles * 8)) return false;
    ON_NurbsCurve c;
    if (!c.Create(dim, rat, order, count)) return false;
    for (double& k : c.m_knot)
        if (!archive.ReadDouble(&k)) return false;
    for (double& v : c.m_cv)
        if (!archive.ReadDouble(&v)) return false;
    *this = std::move(c);
    return true;
}
