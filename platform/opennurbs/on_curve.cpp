// What every curve gets from its evaluation: point helpers, shape tests, length, closest point, split.
#include "platform/opennurbs/on_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_closest_point_domain.h"

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_Curve, ON_Geometry, "33be2813-c923-44f8-ab4b-293d8b622af2")

namespace {
// ON_IsValid where the point helpers test every coordinate: inline, as a call costs more than the test.
inline bool Usable(double x) { return std::isfinite(x) && x != ON_UNSET_VALUE; }

// Values 0..der_count of dimension dim at v as space vectors (missing coordinates 0), false when one
// is not usable.
template <int kDim>
__attribute__((always_inline)) inline bool ToVectors(const double* v, int dim, int der_count, ON_3dVector* d) {
    if (kDim) dim = kDim;
    for (int k = 0; k <= der_count; ++k) {
        const double x = v[k * dim], y = dim > 1 ? v[k * dim + 1] : 0.0, z = dim > 2 ? v[k * dim + 2] : 0.0;
        if (!Usable(x) || !Usable(y) || !Usable(z)) return false;
        d[k] = ON_3dVector(x, y, z);
    }
    return true;
}

// Derivatives 0..der_count as space vectors (missing coordinates 0). Always inlined, so that each
// helper keeps the order it asks for as a constant.
__attribute__((always_inline)) inline bool Derivatives(const ON_Curve& c, double t, int der_count, ON_3dVector* d,
                                                       int side, int* hint) {
    const int dim = c.Dimension();
    if (dim < 1 || dim > on_nurbs::kMaxDimension || der_count > 4) return false;
    double v[5 * on_nurbs::kMaxDimension];
    if (!c.Evaluate(t, der_count, dim, v, side, hint)) return false;
    // Space curves, the common case, with the dimension fixed.
    return dim == 3 ? ToVectors<3>(v, dim, der_count, d) : ToVectors<0>(v, dim, der_count, d);
}

// Five-point Gauss-Legendre on [a, b] of the speed.
double SpeedIntegral(const ON_Curve& c, double a, double b, bool* ok) {
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                0.2369268850561891};
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) {
        ON_3dPoint p;
        ON_3dVector d1;
        if (!c.Ev1Der(mid + half * x[i], p, d1)) {
            *ok = false;
            return 0.0;
        }
        sum += w[i] * d1.Length();
    }
    return sum * half;
}

double AdaptiveLength(const ON_Curve& c, double a, double b, double whole, double tol, int depth, bool* ok) {
    const double m = 0.5 * (a + b);
    const double left = SpeedIntegral(c, a, m, ok), right = SpeedIntegral(c, m, b, ok);
    if (!*ok) return 0.0;
    if (depth >= 20 || std::fabs(left + right - whole) <= tol * std::max(std::fabs(left + right), 1e-300))
        return left + right;
    return AdaptiveLength(c, a, m, left, tol, depth + 1, ok) + AdaptiveLength(c, m, b, right, tol, depth + 1, ok);
}
}  // namespace

ON_Curve* ON_Curve::DuplicateCurve() const { return static_cast<ON_Curve*>(DuplicateObject()); }

bool ON_Curve::GetDomain(double* t0, double* t1) const {
    const ON_Interval d = Domain();
    if (!d.IsIncreasing()) return false;
    if (t0) *t0 = d[0];
    if (t1) *t1 = d[1];
    return true;
}
bool ON_Curve::ChangeDimension(int desired_dimension) { return desired_dimension == Dimension(); }

bool ON_Curve::EvPoint(double t, ON_3dPoint& point, int side, int* hint) const {
    ON_3dVector d[1];
    if (!Derivatives(*this, t, 0, d, side, hint)) return false;
    point = ON_3dPoint(d[0].x, d[0].y, d[0].z);  // the inline constructor: these are the display path
    return true;
}
bool ON_Curve::Ev1Der(double t, ON_3dPoint& point, ON_3dVector& d1, int side, int* hint) const {
    ON_3dVector d[2];
    if (!Derivatives(*this, t, 1, d, side, hint)) return false;
    point = ON_3dPoint(d[0].x, d[0].y, d[0].z);
    d1 = d[1];
    return true;
}
bool ON_Curve::Ev2Der(double t, ON_3dPoint& point, ON_3dVector& d1, ON_3dVector& d2, int side, int* hint) const {
    ON_3dVector d[3];
    if (!Derivatives(*this, t, 2, d, side, hint)) return false;
    point = ON_3dPoint(d[0]);
    d1 = d[1];
    d2 = d[2];
    return true;
}
bool ON_Curve::EvTangent(double t, ON_3dPoint& point, ON_3dVector& tangent, int side, int* hint) const {
    ON_3dVector d[4];
    if (!Derivatives(*this, t, 3, d, side, hint)) return false;
    point = ON_3dPoint(d[0]);
    // Where the speed vanishes the first non-zero higher derivative gives the direction (l'Hopital),
    // with the sign of the side approached from.
    for (int k = 1; k <= 3; ++k) {
        ON_3dVector v = d[k];
        if (side < 0 && (k % 2) == 0) v = -v;
        if (v.Unitize()) {
            tangent = v;
            return true;
        }
    }
    return false;
}
bool ON_Curve::EvCurvature(double t, ON_3dPoint& point, ON_3dVector& tangent, ON_3dVector& kappa, int side,
                           int* hint) const {
    ON_3dVector d[3];
    if (!Derivatives(*this, t, 2, d, side, hint)) return false;
    const double speed2 = d[1] * d[1];
    if (!(speed2 > 0.0)) return false;
    point = ON_3dPoint(d[0]);
    tangent = d[1] / std::sqrt(speed2);
    // The second derivative's part normal to the tangent, over the squared speed.
    kappa = (d[2] - tangent * (d[2] * tangent)) / speed2;
    return true;
}
ON_3dPoint ON_Curve::PointAt(double t) const {
    ON_3dPoint p;
    return EvPoint(t, p) ? p : ON_3dPoint::UnsetPoint;
}
ON_3dPoint ON_Curve::PointAtStart() const { return PointAt(Domain()[0]); }
ON_3dPoint ON_Curve::PointAtEnd() const { return PointAt(Domain()[1]); }
ON_3dVector ON_Curve::DerivativeAt(double t) const {
    ON_3dPoint p;
    ON_3dVector d1;
    return Ev1Der(t, p, d1) ? d1 : ON_3dVector(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
}
ON_3dVector ON_Curve::TangentAt(double t) const {
    ON_3dPoint p;
    ON_3dVector tangent;
    return EvTangent(t, p, tangent) ? tangent : ON_3dVector::ZeroVector;
}
ON_3dVector ON_Curve::CurvatureAt(double t) const {
    ON_3dPoint p;
    ON_3dVector tangent, kappa;
    return EvCurvature(t, p, tangent, kappa) ? kappa : ON_3dVector::ZeroVector;
}

void ON_Curve::SampleParameters(const ON_Interval& domain, int per_span, ON_SimpleArray<double>& out) const {
    out.Empty();
    const int spans = SpanCount();
    ON_SimpleArray<double> sv;
    sv.SetCount(std::max(spans, 0) + 1);
    if (spans < 1 || !GetSpanVector(sv.Array())) {
        sv.SetCount(2);
        sv[0] = domain[0];
        sv[1] = domain[1];
    }
    out.Append(domain[0]);
    for (int s = 0; s + 1 < sv.Count(); ++s) {
        const double a = std::max(sv[s], domain[0]), b = std::min(sv[s + 1], domain[1]);
        if (!(a < b)) continue;
        for (int i = 1; i <= per_span; ++i) {
            const double t = a + (b - a) * i / per_span;
            if (t > *out.Last()) out.Append(t);
        }
    }
    if (*out.Last() < domain[1]) out.Append(domain[1]);
}

bool ON_Curve::IsClosed() const {
    const ON_Interval d = Domain();
    if (!d.IsIncreasing()) return false;
    const ON_3dPoint a = PointAt(d[0]), b = PointAt(d[1]);
    if (!a.IsValid() || !(a.DistanceTo(b) <= ON_ZERO_TOLERANCE)) return false;
    // A closed curve leaves its start: some point lies off the start.
    ON_SimpleArray<double> ts;
    SampleParameters(d, 4, ts);
    int off = 0;
    for (int i = 0; i < ts.Count(); ++i)
        if (PointAt(ts[i]).DistanceTo(a) > ON_ZERO_TOLERANCE) ++off;
    return off >= 2;
}

bool ON_Curve::IsContinuous(ON::continuity c, double t, int* hint, double point_tolerance, double d1_tolerance,
                            double d2_tolerance, double cos_angle_tolerance, double curvature_tolerance) const {
    const ON_Interval d = Domain();
    if (!d.IsIncreasing() || !(t > d[0] && t < d[1])) return true;
    ON_3dPoint p[2];
    ON_3dVector d1[2], d2[2];
    for (int s = 0; s < 2; ++s)
        if (!Ev2Der(t, p[s], d1[s], d2[s], s == 0 ? -1 : 1, hint)) return false;
    if (p[0].DistanceTo(p[1]) > point_tolerance) return false;
    switch (c) {
        case ON::C0_continuous: return true;
        case ON::C1_continuous: return (d1[0] - d1[1]).Length() <= d1_tolerance;
        case ON::G1_continuous:
        case ON::G2_continuous: {
            ON_3dPoint q;
            ON_3dVector tangent[2], kappa[2];
            for (int s = 0; s < 2; ++s)
                if (!EvCurvature(t, q, tangent[s], kappa[s], s == 0 ? -1 : 1, hint)) return false;
            if (tangent[0] * tangent[1] < cos_angle_tolerance) return false;
            return c == ON::G1_continuous || (kappa[0] - kappa[1]).Length() <= curvature_tolerance;
        }
        default: return (d1[0] - d1[1]).Length() <= d1_tolerance && (d2[0] - d2[1]).Length() <= d2_tolerance;
    }
}

bool ON_Curve::GetNextDiscontinuity(ON::continuity c, double t0, double t1, double* t, int* hint, int* dtype,
                                    double cos_angle_tolerance, double curvature_tolerance) const {
    const int n = SpanCount();
    if (n < 2 || !ON_IsValid(t0) || !ON_IsValid(t1) || t0 == t1) return false;
    ON_SimpleArray<double> sv;
    sv.SetCount(n + 1);
    if (!GetSpanVector(sv.Array())) return false;
    const bool up = t0 < t1;
    for (int k = 1; k < n; ++k) {
        const double s = sv[up ? k : n - k];
        const bool between = up ? (s > t0 && s < t1) : (s < t0 && s > t1);
        if (!between) continue;
        if (!IsContinuous(c, s, hint, ON_ZERO_TOLERANCE, ON_ZERO_TOLERANCE, ON_ZERO_TOLERANCE, cos_angle_tolerance,
                          curvature_tolerance)) {
            if (t) *t = s;
            if (dtype) *dtype = 0;
            return true;
        }
    }
    return false;
}

bool ON_Curve::IsLinear(double tolerance) const {
    const ON_Interval d = Domain();
    const ON_Line line(PointAt(d[0]), PointAt(d[1]));
    if (!line.IsValid()) return false;
    ON_SimpleArray<double> ts;
    SampleParameters(d, 2 * (Degree() + 1), ts);
    for (int i = 0; i < ts.Count(); ++i) {
        const ON_3dPoint p = PointAt(ts[i]);
        double s = 0.0;
        if (!line.ClosestPointTo(p, &s) || s < -ON_ZERO_TOLERANCE || s > 1.0 + ON_ZERO_TOLERANCE) return false;
        if (line.PointAt(s).DistanceTo(p) > tolerance) return false;
    }
    return true;
}

bool ON_Curve::IsPlanar(ON_Plane* plane, double tolerance) const {
    ON_SimpleArray<double> ts;
    SampleParameters(Domain(), 2 * (Degree() + 1), ts);
    ON_3dPointArray pts;
    for (int i = 0; i < ts.Count(); ++i) pts.Append(PointAt(ts[i]));
    if (pts.Count() < 2 || !pts[0].IsValid()) return false;
    // The normal from the farthest point and the point farthest from that line.
    int far = 0;
    for (int i = 1; i < pts.Count(); ++i)
        if (pts[i].DistanceTo(pts[0]) > pts[far].DistanceTo(pts[0])) far = i;
    const ON_3dVector x = pts[far] - pts[0];
    if (x.Length() <= tolerance) return false;
    ON_3dVector n;
    double best = 0.0;
    for (int i = 0; i < pts.Count(); ++i) {
        const ON_3dVector c = ON_CrossProduct(x, pts[i] - pts[0]);
        if (c.Length() > best) {
            best = c.Length();
            n = c;
        }
    }
    ON_Plane p;
    if (best <= tolerance * x.Length()) {
        // A line lies in many planes: the one through it nearest to the world axes.
        ON_3dVector y;
        if (!y.PerpendicularTo(x) || !p.CreateFromFrame(pts[0], x, ON_CrossProduct(y, x))) return false;
    } else if (!p.CreateFromFrame(pts[0], x, ON_CrossProduct(n, x))) {
        return false;
    }
    for (int i = 0; i < pts.Count(); ++i)
        if (std::fabs(p.DistanceTo(pts[i])) > tolerance) return false;
    if (plane) *plane = p;
    return true;
}

bool ON_Curve::IsArc(const ON_Plane* plane, ON_Arc* arc, double tolerance) const {
    const ON_Interval d = Domain();
    const ON_3dPoint a = PointAt(d[0]), b = PointAt(d.Mid()), c = PointAt(d[1]);
    if (!a.IsValid() || !b.IsValid() || !c.IsValid()) return false;
    const bool closed = a.DistanceTo(c) <= tolerance;
    // The circle through three points (for a closed curve: the start and the points at a third and two).
    const ON_3dPoint p0 = a, p1 = closed ? PointAt(d.ParameterAt(1.0 / 3.0)) : b,
                     p2 = closed ? PointAt(d.ParameterAt(2.0 / 3.0)) : c;
    const ON_3dVector u = p1 - p0, v = p2 - p0;
    const ON_3dVector n = ON_CrossProduct(u, v);
    const double n2 = n * n;
    if (!(n2 > 0.0)) return false;
    const ON_3dPoint center = p0 + (ON_CrossProduct(n, u) * (v * v) + ON_CrossProduct(v, n) * (u * u)) / (2.0 * n2);
    ON_Plane frame;
    if (!frame.CreateFromFrame(center, p0 - center, ON_CrossProduct(n, p0 - center))) return false;
    if (plane && frame.zaxis * plane->zaxis < 0.0) frame.Flip();
    const double r = center.DistanceTo(p0);
    ON_Circle circle(frame, r);
    ON_SimpleArray<double> ts;
    SampleParameters(d, 4 * (Degree() + 1), ts);
    double end_angle = 0.0, previous = 0.0;
    for (int i = 0; i < ts.Count(); ++i) {
        const ON_3dPoint p = PointAt(ts[i]);
        if (std::fabs(center.DistanceTo(p) - r) > tolerance || std::fabs(frame.DistanceTo(p)) > tolerance) return false;
        double ang = 0.0;
        if (!circle.ClosestPointTo(p, &ang)) return false;
        // Unwrapped, so that the angle runs on from the start (angle 0 by the frame's choice).
        if (i == 0) ang = 0.0;
        while (ang < previous - ON_PI) ang += 2.0 * ON_PI;
        while (ang > previous + ON_PI) ang -= 2.0 * ON_PI;
        previous = ang;
        end_angle = ang;
    }
    if (closed) end_angle = 2.0 * ON_PI;
    if (!(end_angle > 0.0)) return false;
    if (plane && std::fabs(plane->DistanceTo(center)) > tolerance) return false;
    if (arc) *arc = ON_Arc(circle, ON_Interval(0.0, end_angle));
    return true;
}

int ON_Curve::IsPolyline(ON_SimpleArray<ON_3dPoint>*, ON_SimpleArray<double>*) const { return 0; }

ON_NurbsCurve* ON_Curve::NurbsCurve(ON_NurbsCurve* nurbs, double tolerance, const ON_Interval* sub_domain) const {
    ON_NurbsCurve* out = nurbs ? nurbs : new ON_NurbsCurve();
    if (GetNurbForm(*out, tolerance, sub_domain) > 0) return out;
    if (!nurbs) delete out;
    return nullptr;
}

bool ON_Curve::GetLength(double* length, double fractional_tolerance, const ON_Interval* sub_domain) const {
    ON_Interval d = Domain();
    if (sub_domain) {
        if (!sub_domain->IsIncreasing() || !d.Includes(*sub_domain)) return false;
        d = *sub_domain;
    }
    if (!d.IsIncreasing() || !length) return false;
    const double tol = fractional_tolerance > 0.0 ? fractional_tolerance : 1.0e-8;
    ON_SimpleArray<double> ts;
    SampleParameters(d, 1, ts);  // span ends: the speed is smooth between them
    double sum = 0.0;
    bool ok = true;
    for (int i = 0; ok && i + 1 < ts.Count(); ++i) {
        const double whole = SpeedIntegral(*this, ts[i], ts[i + 1], &ok);
        if (ok) sum += AdaptiveLength(*this, ts[i], ts[i + 1], whole, tol, 0, &ok);
    }
    if (!ok || !std::isfinite(sum)) return false;
    *length = sum;
    return true;
}

bool ON_Curve::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                               const ON_Interval* sub_domain) const {
    ON_Interval d;
    if (!ClosestPointSearchDomain(Domain(), sub_domain, &d)) return false;
    if (!d.IsValid() || !point.IsValid() || !t) return false;
    ON_SimpleArray<double> ts;
    SampleParameters(d, 4 * (Degree() + 1), ts);
    ON_SimpleArray<double> dist;
    dist.SetCount(ts.Count());
    for (int i = 0; i < ts.Count(); ++i) {
        const ON_3dPoint p = PointAt(ts[i]);
        if (!p.IsValid()) return false;
        dist[i] = p.DistanceTo(point);
    }
    double best_t = ts[0], best_d = dist[0];
    // Newton on (C - P) . C' from each local minimum of the samples, kept inside the domain.
    for (int i = 0; i < ts.Count(); ++i) {
        const bool local = (i == 0 || dist[i] <= dist[i - 1]) && (i + 1 == ts.Count() || dist[i] <= dist[i + 1]);
        if (!local) continue;
        double s = ts[i];
        const double lo = i > 0 ? ts[i - 1] : ts[0], hi = i + 1 < ts.Count() ? ts[i + 1] : ts[i];
        for (int iter = 0; iter < 30; ++iter) {
            double v[3 * on_nurbs::kMaxDimension];
            const int dim = Dimension();
            if (dim > on_nurbs::kMaxDimension || !Evaluate(s, 2, dim, v)) break;
            double f = 0.0, df = 0.0;
            const double pc[3] = {point.x, point.y, point.z};
            for (int c = 0; c < dim; ++c) {
                const double diff = v[c] - (c < 3 ? pc[c] : 0.0);
                f += diff * v[dim + c];
                df += v[dim + c] * v[dim + c] + diff * v[2 * dim + c];
            }
            if (!(df > 0.0)) break;
            const double next = std::clamp(s - f / df, lo, hi);
            const double step = std::fabs(next - s);
            s = next;
            if (step <= 1e-15 * std::max(1.0, std::fabs(s))) break;
        }
        const double ds = PointAt(s).DistanceTo(point);
        if (ds < best_d) {
            best_d = ds;
            best_t = s;
        }
        if (dist[i] < best_d) {
            best_d = dist[i];
            best_t = ts[i];
        }
    }
    if (maximum_distance > 0.0 && best_d > maximum_distance) return false;
    *t = best_t;
    return true;
}

bool ON_Curve::GetNormalizedArcLengthPoints(int count, const double* s, double* t, double absolute_tolerance,
                                            double fractional_tolerance, const ON_Interval* sub_domain) const {
    (void)absolute_tolerance;  // the fractional tolerance governs; an absolute one adds nothing here
    ON_Interval d = sub_domain ? *sub_domain : Domain();
    double total = 0.0;
    if (count < 1 || !s || !t || !d.IsIncreasing() || !GetLength(&total, fractional_tolerance, &d)) return false;
    for (int i = 0; i < count; ++i) {
        if (!(s[i] >= 0.0 && s[i] <= 1.0)) return false;
        // Bisection refined by Newton on the length from the start.
        const double target = s[i] * total;
        double lo = d[0], hi = d[1], x = d.ParameterAt(s[i]);
        for (int iter = 0; iter < 100; ++iter) {
            double len = 0.0;
            const ON_Interval part(d[0], x);
            if (x > d[0] && !GetLength(&len, fractional_tolerance, &part)) return false;
            const double err = len - target;
            if (std::fabs(err) <= fractional_tolerance * std::max(total, 1e-300)) break;
            if (err > 0.0)
                hi = x;
            else
                lo = x;
            const double speed = DerivativeAt(x).Length();
            double next = speed > 0.0 ? x - err / speed : 0.5 * (lo + hi);
            if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
            x = next;
        }
        t[i] = x;
    }
    return true;
}

bool ON_Curve::Split(double t, ON_Curve*& left, ON_Curve*& right) const {
    if (left || right) return false;
    const ON_Interval d = Domain();
    if (!d.Includes(t, true)) return false;
    ON_Curve* a = DuplicateCurve();
    ON_Curve* b = DuplicateCurve();
    if (!a || !b || !a->Trim(ON_Interval(d[0], t)) || !b->Trim(ON_Interval(t, d[1]))) {
        delete a;
        delete b;
        return false;
    }
    left = a;
    right = b;
    return true;
}

bool ON_Curve::Extend(const ON_Interval&) { return false; }

ON_CurveArray::~ON_CurveArray() { Destroy(); }
void ON_CurveArray::Destroy() {
    for (int i = 0; i < Count(); ++i) delete (*this)[i];
    ON_SimpleArray<ON_Curve*>::Destroy();
}
