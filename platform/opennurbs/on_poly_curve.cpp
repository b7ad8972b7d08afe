// Poly curves.
#include "platform/opennurbs/on_poly_curve.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_closest_point_domain.h"

ON_OBJECT_IMPLEMENT(ON_PolyCurve, ON_Curve, "d7a3e5f1-94b2-4c6e-8a0d-2f6b1c9e4a73")

ON_PolyCurve::ON_PolyCurve(const ON_PolyCurve& other) : ON_Curve(other) { *this = other; }
ON_PolyCurve& ON_PolyCurve::operator=(const ON_PolyCurve& other) {
    if (this == &other) return *this;
    Destroy();
    for (int i = 0; i < other.Count(); ++i) {
        ON_Object* copy = other.m_segment[i] ? other.m_segment[i]->Duplicate() : nullptr;
        m_segment.Append(ON_Curve::Cast(copy));
        if (copy && !ON_Curve::Cast(copy)) delete copy;
    }
    m_t = other.m_t;
    return *this;
}
void ON_PolyCurve::Destroy() {
    m_segment.Destroy();
    m_t.Empty();
}

ON_Interval ON_PolyCurve::SegmentDomain(int i) const {
    if (i < 0 || i >= Count() || m_t.Count() != Count() + 1) return ON_Interval();
    return ON_Interval(m_t[i], m_t[i + 1]);
}
bool ON_PolyCurve::Append(ON_Curve* curve) {
    if (!curve || curve == this || m_segment.Search(curve) >= 0) return false;
    const ON_Interval d = curve->Domain();
    if (!d.IsIncreasing()) return false;
    if (Count() == 0) {
        m_t.Empty();
        m_t.Append(d[0]);
    }
    m_t.Append(m_t[m_t.Count() - 1] + d.Length());
    m_segment.Append(curve);
    return true;
}
bool ON_PolyCurve::Remove() { return Remove(Count() - 1); }
bool ON_PolyCurve::Remove(int i) {
    if (i < 0 || i >= Count()) return false;
    delete m_segment[i];
    m_segment.Remove(i);
    const double len = m_t[i + 1] - m_t[i];
    m_t.Remove(i + 1);
    for (int k = i + 1; k < m_t.Count(); ++k) m_t[k] -= len;
    if (Count() == 0) m_t.Empty();
    return true;
}

bool ON_PolyCurve::IsValid() const {
    const int n = Count();
    if (n < 1 || m_t.Count() != n + 1) return false;
    const int dim = m_segment[0] ? m_segment[0]->Dimension() : 0;
    for (int i = 0; i < n; ++i) {
        const ON_Curve* c = m_segment[i];
        if (!c || !c->IsValid() || c->Dimension() != dim) return false;
        if (!ON_IsValid(m_t[i]) || !ON_IsValid(m_t[i + 1]) || !(m_t[i] < m_t[i + 1])) return false;
        if (i + 1 < n && m_segment[i + 1] &&
            c->PointAtEnd().DistanceTo(m_segment[i + 1]->PointAtStart()) > ON_ZERO_TOLERANCE)
            return false;
    }
    return true;
}
int ON_PolyCurve::Dimension() const { return Count() > 0 && m_segment[0] ? m_segment[0]->Dimension() : 0; }
ON_Interval ON_PolyCurve::Domain() const {
    if (Count() == 0 || m_t.Count() != Count() + 1) return ON_Interval();
    return ON_Interval(m_t[0], m_t[Count()]);
}
bool ON_PolyCurve::SetDomain(double t0, double t1) {
    const ON_Interval d = Domain();
    if (!(t0 < t1) || !ON_IsValid(t0) || !ON_IsValid(t1) || !d.IsIncreasing()) return false;
    const int n = m_t.Count();
    for (int i = 1; i + 1 < n; ++i) m_t[i] = t0 + (m_t[i] - d[0]) * ((t1 - t0) / d.Length());
    m_t[0] = t0;
    m_t[n - 1] = t1;
    return true;
}
int ON_PolyCurve::SpanCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        if (!m_segment[i]) return 0;
        n += m_segment[i]->SpanCount();
    }
    return n;
}
bool ON_PolyCurve::GetSpanVector(double* sv) const {
    if (!sv || Count() == 0 || m_t.Count() != Count() + 1) return false;
    int at = 0;
    for (int i = 0; i < Count(); ++i) {
        const ON_Curve* c = m_segment[i];
        if (!c) return false;
        const int spans = c->SpanCount();
        std::vector<double> s(static_cast<size_t>(spans) + 1);
        if (spans < 1 || !c->GetSpanVector(s.data())) return false;
        for (int k = i == 0 ? 0 : 1; k <= spans; ++k) {
            // Segment ends land exactly on the chain's parameters.
            sv[at++] = k == 0       ? m_t[i]
                       : k == spans ? m_t[i + 1]
                                    : m_t[i] + (s[k] - s[0]) * ((m_t[i + 1] - m_t[i]) / (s[spans] - s[0]));
        }
    }
    return true;
}
int ON_PolyCurve::Degree() const {
    int d = 0;
    for (int i = 0; i < Count(); ++i)
        if (m_segment[i]) d = std::max(d, m_segment[i]->Degree());
    return d;
}
int ON_PolyCurve::SegmentIndex(double t, int side) const {
    const int n = Count();
    const double* b = m_t.Array();
    int i = side < 0 ? static_cast<int>(std::lower_bound(b, b + n + 1, t) - b) - 1
                     : static_cast<int>(std::upper_bound(b, b + n + 1, t) - b) - 1;
    return std::clamp(i, 0, n - 1);
}
double ON_PolyCurve::SegmentParameter(int i, double t) const {
    const ON_Interval d = m_segment[i]->Domain();
    if (t == m_t[i]) return d[0];
    if (t == m_t[i + 1]) return d[1];
    return d[0] + (t - m_t[i]) * (d.Length() / (m_t[i + 1] - m_t[i]));
}
bool ON_PolyCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const {
    if (!v || der_count < 0 || Count() == 0 || m_t.Count() != Count() + 1 || !ON_IsValid(t)) return false;
    const int i = SegmentIndex(t, side);
    const ON_Curve* c = m_segment[i];
    if (!c || !(m_t[i] < m_t[i + 1])) return false;
    if (hint) *hint = i;
    if (!c->Evaluate(SegmentParameter(i, t), der_count, v_stride, v, side)) return false;
    const double rate = c->Domain().Length() / (m_t[i + 1] - m_t[i]);
    double f = 1.0;
    const int dim = c->Dimension();
    for (int k = 1; k <= der_count; ++k) {
        f *= rate;
        for (int j = 0; j < dim; ++j) v[k * v_stride + j] *= f;
    }
    return true;
}
bool ON_PolyCurve::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (Count() == 0) return false;
    bool any = false;
    for (int i = 0; i < Count(); ++i) {
        if (!m_segment[i] || !m_segment[i]->GetBBox(box_min, box_max, grow || any)) return false;
        any = true;
    }
    return true;
}
bool ON_PolyCurve::Transform(const ON_Xform& xform) {
    for (int i = 0; i < Count(); ++i)
        if (!m_segment[i] || !m_segment[i]->Transform(xform)) return false;
    return true;
}
bool ON_PolyCurve::Reverse() {
    const int n = Count();
    if (n == 0 || m_t.Count() != n + 1) return false;
    for (int i = 0; i < n; ++i)
        if (!m_segment[i] || !m_segment[i]->Reverse()) return false;
    for (int i = 0; i < n / 2; ++i) m_segment.Swap(i, n - 1 - i);
    ON_SimpleArray<double> t;
    for (int i = n; i >= 0; --i) t.Append(-m_t[i]);
    m_t = t;
    return true;
}
int ON_PolyCurve::HasNurbForm() const {
    if (Count() == 0) return 0;
    int form = 1;
    for (int i = 0; i < Count(); ++i) {
        const int f = m_segment[i] ? m_segment[i]->HasNurbForm() : 0;
        if (f <= 0) return 0;
        form = std::max(form, f);
    }
    return form;
}
int ON_PolyCurve::GetNurbForm(ON_NurbsCurve& nurbs, double tolerance, const ON_Interval* sub_domain) const {
    const int n = Count();
    // A chain with a gap has no exact form: the joints share their control point.
    if (!IsValid()) return 0;
    // Each segment's form over its part of the chain's parameters, clamped, raised to one degree.
    std::vector<ON_NurbsCurve> part(static_cast<size_t>(n));
    int form = 1;
    int degree = 1;
    bool rational = false;
    for (int i = 0; i < n; ++i) {
        ON_NurbsCurve& c = part[static_cast<size_t>(i)];
        const int f = m_segment[i] ? m_segment[i]->GetNurbForm(c, tolerance) : 0;
        if (f <= 0 || !c.ClampEnd(2) || !c.SetDomain(m_t[i], m_t[i + 1])) return 0;
        form = std::max(form, f);
        degree = std::max(degree, c.Degree());
        rational = rational || c.IsRational();
    }
    const int dim = part[0].Dimension();
    int cv_count = 1;
    for (ON_NurbsCurve& c : part) {
        if (c.Dimension() != dim || !c.IncreaseDegree(degree) || (rational && !c.MakeRational())) return 0;
        cv_count += c.CVCount() - 1;
    }
    ON_NurbsCurve out;
    if (!out.Create(dim, rational, degree + 1, cv_count)) return 0;
    const int cvs = out.CVSize();
    out.m_knot.clear();
    out.m_cv.clear();
    for (int i = 0; i < n; ++i) {
        const ON_NurbsCurve& c = part[static_cast<size_t>(i)];
        // Segments meet with a knot of full multiplicity at the chain's parameter and share the CV there;
        // a rational segment is scaled so that its first weight is its predecessor's last one.
        out.m_knot.insert(out.m_knot.end(), c.m_knot.begin() + (i == 0 ? 0 : degree), c.m_knot.end());
        const double scale = i == 0 || !rational ? 1.0 : out.m_cv.back() / c.CV(0)[dim];
        if (!(scale > 0.0)) return 0;
        for (int k = i == 0 ? 0 : 1; k < c.CVCount(); ++k)
            for (int cc = 0; cc < cvs; ++cc) out.m_cv.push_back(c.CV(k)[cc] * scale);
    }
    if (sub_domain && *sub_domain != out.Domain() && !out.Trim(*sub_domain)) return 0;
    nurbs = std::move(out);
    return form;
}
bool ON_PolyCurve::Extend(const ON_Interval& interval) {
    const ON_Interval d = Domain();
    if (!IsValid() || !interval.IsValid()) return false;
    const double lo = std::min(interval.Min(), d[0]), hi = std::max(interval.Max(), d[1]);
    if (lo == d[0] && hi == d[1]) return true;
    // The end segments grow in their own parameters, along the same linear map onto the chain's.
    const int n = Count();
    std::unique_ptr<ON_Curve> first, last;
    if (lo < d[0]) {
        first.reset(m_segment[0]->DuplicateCurve());
        const ON_Interval s = m_segment[0]->Domain();
        const double to = s[0] - (d[0] - lo) * (s.Length() / (m_t[1] - m_t[0]));
        if (!first || !first->Extend(ON_Interval(to, s[1])) || !(first->Domain()[0] < s[0])) return false;
    }
    if (hi > d[1]) {
        const ON_Curve* src = n == 1 && first ? first.get() : m_segment[n - 1];
        last.reset(src->DuplicateCurve());
        const ON_Interval s = src->Domain();
        const double rate = m_segment[n - 1]->Domain().Length() / (m_t[n] - m_t[n - 1]);
        const double to = s[1] + (hi - d[1]) * rate;
        if (!last || !last->Extend(ON_Interval(s[0], to)) || !(last->Domain()[1] > s[1])) return false;
        if (n == 1) first.reset();  // last grew from it and holds both ends
    }
    if (first) {
        delete m_segment[0];
        m_segment[0] = first.release();
    }
    m_t[0] = lo;
    if (last) {
        delete m_segment[n - 1];
        m_segment[n - 1] = last.release();
    }
    m_t[n] = hi;
    return true;
}
bool ON_PolyCurve::Trim(const ON_Interval& interval) {
    const ON_Interval d = Domain();
    if (!interval.IsIncreasing() || !d.IsIncreasing() || interval[0] < d[0] || interval[1] > d[1]) return false;
    ON_PolyCurve out;
    const int first = SegmentIndex(interval[0], 1);
    const int last = SegmentIndex(interval[1], -1);
    for (int i = first; i <= last; ++i) {
        const double a = std::max(interval[0], m_t[i]);
        const double b = std::min(interval[1], m_t[i + 1]);
        if (!(a < b) || !m_segment[i]) return false;
        std::unique_ptr<ON_Curve> c(ON_Curve::Cast(m_segment[i]->Duplicate()));
        if (!c) return false;
        const ON_Interval keep(SegmentParameter(i, a), SegmentParameter(i, b));
        if (keep != c->Domain() && !c->Trim(keep)) return false;
        if (!c->SetDomain(a, b) || !out.Append(c.get())) return false;
        (void)c.release();                 // owned by out now
        out.m_t[out.m_t.Count() - 1] = b;  // keep the chain's parameters exact
    }
    *this = out;
    return true;
}
bool ON_PolyCurve::Write(ON_BinaryArchive& ar) const {
    if (m_t.Count() != (Count() == 0 ? 0 : Count() + 1)) return false;
    if (!ar.WriteInt(Count()) || !ar.WriteArray(m_t)) return false;
    for (int i = 0; i < Count(); ++i)
        if (!m_segment[i] || !ar.WriteObject(m_segment[i])) return false;
    return true;
}
bool ON_PolyCurve::Read(ON_BinaryArchive& ar) {
    int n = 0;
    ON_PolyCurve c;
    // Each segment takes at least its class id and length.
    if (!ar.ReadInt(&n) || n < 0 || !ar.CanRead(static_cast<size_t>(n) * 20) || !ar.ReadArray(c.m_t)) return false;
    if (c.m_t.Count() != (n == 0 ? 0 : n + 1)) return false;
    for (int i = 0; i < n; ++i) {
        ON_Object* o = nullptr;
        if (ar.ReadObject(&o) != ON_BinaryArchive::kReadObject) return false;
        ON_Curve* curve = ON_Curve::Cast(o);
        if (!curve) {
            delete o;
            return false;
        }
        c.m_segment.Append(curve);
    }
    // The segments change owner rather than being copied.
    Destroy();
    for (int i = 0; i < n; ++i) m_segment.Append(c.m_segment[i]);
    c.m_segment.SetCount(0);
    m_t = std::move(c.m_t);
    return true;
}

bool ON_PolyCurve::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                                   const ON_Interval* sub_domain) const {
    ON_Interval d;
    if (!ClosestPointSearchDomain(Domain(), sub_domain, &d)) return false;
    if (Count() == 0 || m_t.Count() != Count() + 1 || !d.IsValid() || !point.IsValid() || !t) return false;
    bool found = false;
    double best_t = d[0], best_d = 0.0;
    for (int i = 0; i < Count(); ++i) {
        const ON_Curve* c = m_segment[i];
        const double lo = std::max(m_t[i], d[0]), hi = std::min(m_t[i + 1], d[1]);
        if (!(lo <= hi)) continue;
        if (!c || !(m_t[i] < m_t[i + 1])) return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);
        // The segment's own search over its part of the domain, its parameter mapped back.
        const ON_Interval own = c->Domain();
        const double s0 = std::clamp(SegmentParameter(i, lo), own.Min(), own.Max());
        const double s1 = std::clamp(SegmentParameter(i, hi), s0, own.Max());
        const ON_Interval part(s0, s1);
        double s = 0.0;
        if (!c->GetClosestPoint(point, &s, 0.0, &part))
            return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);
        double ts = s == own[0]   ? m_t[i]
                    : s == own[1] ? m_t[i + 1]
                                  : m_t[i] + (s - own[0]) * ((m_t[i + 1] - m_t[i]) / own.Length());
        ts = std::clamp(ts, lo, hi);
        const double ds = c->PointAt(s).DistanceTo(point);
        if (!found || ds < best_d) found = true, best_d = ds, best_t = ts;
    }
    if (!found) return false;
    if (maximum_distance > 0.0 && best_d > maximum_distance) return false;
    *t = best_t;
    return true;
}
