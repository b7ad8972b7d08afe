// Curve lengths and the parameters at length fractions: exact on polylines, Gauss quadrature otherwise.
#include "kernel/nurbs/arc_length.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/curve_span_evaluator.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// Three-point Gauss-Legendre rule on [-1, 1].
constexpr double kNodes[3] = {-0.7745966692414833, 0.0, 0.7745966692414833};
constexpr double kWeights[3] = {0.5555555555555556, 0.8888888888888888, 0.5555555555555556};
// The rule is exact to degree 5: halving an interval divides its error by about 2^6.
constexpr double kRichardsonDivisor = 63.0;
// Five-point Gauss-Legendre rule on [-1, 1], for the arc length: exact to degree 9, so that the
// smooth speed of a span mostly meets the tolerance at the first halving instead of after three or
// four, at fewer evaluations (halving divides its error by about 2^10).
constexpr double kNodes5[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
constexpr double kWeights5[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                 0.2369268850561891};
constexpr double kRichardsonDivisor5 = 1023.0;
// Bisections of one smooth piece; reached only near a kink or a failing evaluation.
constexpr int kMaxBisections = 24;

struct Traits3d {
    using Curve = KAM_Curve3d;
    using Ptr = KAM_Curve3d_ptr;
    using Point = KAM_Point3d;
    using Polyline = KAM_PolylineCurve3d;
    using Nurbs = KAM_NurbsCurve3d;
    static double Angle(const Point& a, const Point& b) { return AngleBetween3d(a, b); }
};

struct Traits2d {
    using Curve = KAM_Curve2d;
    using Ptr = KAM_Curve2d_ptr;
    using Point = KAM_Point2d;
    using Polyline = KAM_PolylineCurve2d;
    using Nurbs = KAM_NurbsCurve2d;
    static double Angle(const Point& a, const Point& b) { return AngleBetween2d(a, b); }
};

template <class T>
const typename T::Polyline* AsPolyline(const typename T::Curve& c) {
    return KAM_KindCast<typename T::Polyline>(&c);
}

template <class T>
const typename T::Nurbs* AsNurbs(const typename T::Curve& c) {
    return KAM_KindCast<typename T::Nurbs>(&c);
}

// The knots that tell where the curve is smooth: a NURBS curve's, or the break knots of a space kind
// that gives them (a strip, which measures like the NURBS geometry its knot vector describes); false
// for others.
template <class T>
bool KnotsOf(const typename T::Curve& c, KAM_KnotVector& out) {
    if (const typename T::Nurbs* nurbs = AsNurbs<T>(c)) {
        out = nurbs->Engine().Knots();
        return true;
    }
    if constexpr (std::is_same_v<T, Traits3d>) return c.BreakKnots(out);
    return false;
}

template <class T>
bool IsLinearKind(const typename T::Curve& c) {
    if (AsPolyline<T>(c)) return true;
    if constexpr (std::is_same_v<T, Traits3d>) {
        KAM_KnotVector knots;
        if (c.HasNurbsForm() && c.BreakKnots(knots)) return knots.Degree() == 1;
    }
    const typename T::Nurbs* nurbs = AsNurbs<T>(c);
    return nurbs && nurbs->Degree() == 1;
}

// The interval measured: the sub-domain when it is given and differs from the domain.
template <class T>
KAM_Interval MeasuredInterval(const typename T::Curve& c, const KAM_Interval* subDomain, bool* differs) {
    const KAM_Interval domain = c.Domain();
    const bool sub = subDomain && *subDomain != domain;
    if (differs) *differs = sub;
    return sub ? *subDomain : domain;
}

// Keeps the parameters (and the points with them) within [lo, hi], adding the ends where missing.
template <class Point>
void TrimVertices(KAM_Array<double>& t, KAM_Array<Point>* points, double lo, double hi, const Point& atLo,
                  const Point& atHi) {
    int n = t.GetCount();
    while (n > 0 && t[n - 1] > hi) --n;
    t.SetCount(n);
    if (points) points->SetCount(n);
    if (n == 0 || t[n - 1] < hi) {
        t.Append(hi);
        if (points) points->Append(atHi);
    }
    int first = 0;
    while (first < t.GetCount() && t[first] < lo) ++first;
    if (first > 0) {
        const int kept = t.GetCount() - first;
        for (int i = 0; i < kept; ++i) {
            t[i] = t[i + first];
            if (points) (*points)[i] = (*points)[i + first];
        }
        t.SetCount(kept);
        if (points) points->SetCount(kept);
    }
    if (t.GetCount() == 0 || t[0] > lo) {
        t.Insert(0, lo);
        if (points) points->Insert(0, atLo);
    }
}

template <class T>
bool SampleParameters(const typename T::Curve& c, KAM_Array<double>& out, const KAM_Interval* subDomain) {
    out.SetCount(0);
    bool differs = false;
    const KAM_Interval range = MeasuredInterval<T>(c, subDomain, &differs);
    const double lo = range.Min(), hi = range.Max();
    if (const typename T::Polyline* polyline = AsPolyline<T>(c)) {
        out = polyline->Parameters();
        if (differs) {
            const typename T::Point none;
            TrimVertices<typename T::Point>(out, nullptr, lo, hi, none, none);
        }
        return true;
    }
    if (KAM_KnotVector knots; KnotsOf<T>(c, knots)) {
        KAM_Array<double> greville;
        knots.GetGrevilleAbscissae(greville);
        out.Append(lo);
        for (double g : greville) {
            if (std::fabs(g - lo) <= KAM_PARAMETER_TOLERANCE || std::fabs(g - hi) <= KAM_PARAMETER_TOLERANCE) continue;
            if (g > lo && g < hi) out.Append(g);
        }
        if (hi != lo) out.Append(hi);
        return true;
    }
    if (!range.IsSet()) return false;
    for (int i = 0; i < KAM_ARC_LENGTH_UNIFORM_SAMPLES; ++i)
        out.Append(range.ParameterAt(double(i) / (KAM_ARC_LENGTH_UNIFORM_SAMPLES - 1)));
    if (range.IsDecreasing()) std::reverse(out.begin(), out.end());
    return true;
}

// The integrand of a measure along one curve, and its adaptive quadrature split at the curve's
// breakpoints, where the speed may lose smoothness.
template <class T>
class Integrator {
public:
    Integrator(const typename T::Curve& c, int measure)
        : m_curve(c), m_measure(measure), m_fivePoint(measure == KAM_ARC_LENGTH) {
        if (KAM_KnotVector knots; KnotsOf<T>(c, knots)) knots.GetBreakpoints(m_breaks);
        // The quadrature visits parameters mostly in order, where the span's polynomial serves.
        if (const typename T::Nurbs* nurbs = AsNurbs<T>(c); nurbs && measure == KAM_ARC_LENGTH)
            m_spans.Bind(&nurbs->Engine());
    }

    double Integrand(double t) const {
        if (double fast = 0.0; m_spans.Engine() && m_spans.Speed(t, 0, fast)) return fast;
        const double speed = m_curve.DerivativeAt(t, 0).Length();
        if (m_measure != KAM_CURVATURE_WEIGHTED_LENGTH) return speed;
        const double k = std::fabs(m_curve.CurvatureAt(t, 0));
        return std::sqrt(std::max(k, KAM_ARC_LENGTH_CURVATURE_FLOOR)) * speed;
    }

    // The measure from a to b (a <= b not required).
    double Between(double a, double b) const {
        if (a == b) return 0.0;
        if (a > b) return -Between(b, a);
        const double* first = std::upper_bound(m_breaks.begin(), m_breaks.end(), a);
        double total = 0.0, from = a;
        for (const double* k = first; k != m_breaks.end() && *k < b; ++k) {
            total += Piece(from, *k);
            from = *k;
        }
        return total + Piece(from, b);
    }

private:
    double Rule(double a, double b) const {
        const double h = 0.5 * (b - a), c = 0.5 * (a + b);
        double sum = 0.0;
        if (m_fivePoint) {
            for (int k = 0; k < 5; ++k) sum += kWeights5[k] * Integrand(c + h * kNodes5[k]);
        } else {
            for (int k = 0; k < 3; ++k) sum += kWeights[k] * Integrand(c + h * kNodes[k]);
        }
        return h * sum;
    }

    double Piece(double a, double b) const {
        const double whole = Rule(a, b);
        if (!std::isfinite(whole)) return whole;
        return Refine(a, b, whole, KAM_ARC_LENGTH_RELATIVE_TOLERANCE * std::fabs(whole), 0);
    }

    double Refine(double a, double b, double whole, double tolerance, int depth) const {
        const double m = 0.5 * (a + b);
        const double left = Rule(a, m), right = Rule(m, b);
        const double sum = left + right;
        const double error = (sum - whole) / (m_fivePoint ? kRichardsonDivisor5 : kRichardsonDivisor);
        if (!std::isfinite(sum)) return sum;
        if (std::fabs(error) <= tolerance || depth >= kMaxBisections || !(m > a && m < b)) return sum + error;
        return Refine(a, m, left, 0.5 * tolerance, depth + 1) + Refine(m, b, right, 0.5 * tolerance, depth + 1);
    }

    const typename T::Curve& m_curve;
    int m_measure;
    bool m_fivePoint;
    KAM_Array<double> m_breaks;
    mutable KAM_CurveSpanEvaluator m_spans;
};

template <class T>
void LinearLengths(const typename T::Curve& c, const KAM_Array<double>& t, KAM_Array<double>& lengths) {
    const int m = t.GetCount();
    lengths.SetCount(m);
    if (m == 0) return;
    lengths[0] = 0.0;
    typename T::Point previous = c.PointAt(t[0], 0);
    for (int i = 1; i < m; ++i) {
        const typename T::Point p = c.PointAt(t[i], 0);
        lengths[i] = lengths[i - 1] + (p - previous).Length();
        previous = p;
    }
}

// Turning angles at blended vertices stand for the curvature of a piecewise-linear curve.
template <class T>
void LinearWeightedLengths(const typename T::Curve& c, const KAM_Array<double>& t, KAM_Array<double>& lengths) {
    const int n = t.GetCount();
    lengths.SetCount(n);
    if (n == 0) return;
    lengths[0] = 0.0;
    if (n < 2) return;
    KAM_Array<typename T::Point> p(n), d(n);
    for (int i = 0; i < n; ++i) p.Append(c.PointAt(t[i], 0));
    typename T::Point previous = p[0];
    for (int i = 1; i <= n; ++i) {
        const typename T::Point blended =
            i == n ? p[n - 1] : (double(i) / double(n)) * p[i - 1] + (double(n - i) / double(n)) * p[i];
        d.Append(blended - previous);
        previous = blended;
    }
    for (int i = 2; i <= n; ++i) {
        const double chord = i < n ? (p[i] - p[i - 1]).Length() : (p[n - 1] - p[n - 2]).Length();
        lengths[i - 1] = lengths[i - 2] + std::sqrt(T::Angle(d[i - 2], d[i - 1]) * chord);
    }
}

template <class T>
void LengthsAt(const typename T::Curve& c, int measure, const KAM_Array<double>& t, KAM_Array<double>& lengths) {
    if (IsLinearKind<T>(c)) {
        if (measure == KAM_ARC_LENGTH)
            LinearLengths<T>(c, t, lengths);
        else
            LinearWeightedLengths<T>(c, t, lengths);
        return;
    }
    const Integrator<T> integrator(c, measure);
    const int m = t.GetCount();
    lengths.SetCount(m);
    if (m == 0) return;
    lengths[0] = 0.0;
    for (int i = 1; i < m; ++i) lengths[i] = lengths[i - 1] + integrator.Between(t[i - 1], t[i]);
}

template <class T>
double Length(const typename T::Curve& c, const KAM_Interval* subDomain) {
    if (subDomain && subDomain->IsSet() && subDomain->t0 == subDomain->t1) return 0.0;
    KAM_Array<double> t, lengths;
    if (!SampleParameters<T>(c, t, subDomain)) return 0.0;
    LengthsAt<T>(c, KAM_ARC_LENGTH, t, lengths);
    return lengths.GetCount() < 2 ? 0.0 : lengths[lengths.GetCount() - 1];
}

// Cumulative samples of one measure over one interval, and the inverse at fractions of it.
template <class T>
class Inverse {
public:
    Inverse(const typename T::Curve& c, int measure, const KAM_Interval* subDomain)
        : m_curve(c), m_integrator(c, measure), m_linear(IsLinearKind<T>(c)) {
        m_range = MeasuredInterval<T>(c, subDomain, nullptr);
        SampleParameters<T>(c, m_t, subDomain);
        LengthsAt<T>(c, measure, m_t, m_s);
    }

    double At(double f, double tolerance) const {
        const double lo = m_range.Min(), hi = m_range.Max();
        if (f <= 0.0) return lo;
        if (f >= 1.0) return hi;
        const int n = m_s.GetCount();
        if (n < 2) return m_range.ParameterAt(f);
        const double total = m_s[n - 1];
        if (tolerance >= total) return m_range.ParameterAt(f);
        const double target = f * total;
        int i = 1;
        while (i < n - 1 && m_s[i] < target) ++i;
        const double t0 = m_t[i - 1], t1 = m_t[i], s0 = m_s[i - 1], s1 = m_s[i];
        if (std::fabs(s0 - target) <= tolerance) return t0;
        if (std::fabs(s1 - target) <= tolerance) return t1;
        if (KAM_IsUnset(t0) || KAM_IsUnset(t1)) return KAM_UNSET_VALUE;
        const double g = (target - s0) / (s1 - s0);
        double t = (1.0 - g) * t0 + g * t1;
        if (m_linear) return t;
        const double a = std::min(t0, t1), b = std::max(t0, t1);
        const double fallback = KAM_ARC_LENGTH_FALLBACK_STEP * std::fabs(t1 - t0);
        double r = 0.0;
        for (int j = 0; j < KAM_ARC_LENGTH_NEWTON_LIMIT; ++j) {
            if (j > 0) {
                const double v = m_integrator.Integrand(t);
                const double step = v > 0.0 ? r / v : (r <= 0.0 ? -fallback : fallback);
                const double next = t + step;
                if (next < a)
                    t = 0.5 * (t + a);
                else if (next > b)
                    t = 0.5 * (t + b);
                else
                    t = next;
            }
            r = (target - s0) - m_integrator.Between(t0, t);
            if (std::fabs(r) <= tolerance) break;
        }
        return t;
    }

private:
    const typename T::Curve& m_curve;
    Integrator<T> m_integrator;
    bool m_linear;
    KAM_Interval m_range;
    KAM_Array<double> m_t, m_s;
};

bool KnownMeasure(int measure) { return measure == KAM_ARC_LENGTH || measure == KAM_CURVATURE_WEIGHTED_LENGTH; }

// A NaN slips through every <= and >= test of the ends, and an infinity has no place on a curve.
bool AllFinite(const KAM_Array<double>& values) {
    for (int i = 0; i < values.GetCount(); ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}
bool FiniteSubDomain(const KAM_Interval* subDomain) {
    return !subDomain || (std::isfinite(subDomain->t0) && std::isfinite(subDomain->t1));
}

template <class T>
bool Parameters(int measure, const typename T::Ptr& curve, const KAM_Array<double>& fractions,
                KAM_Array<double>& parameters, const KAM_Interval* subDomain, double tolerance) {
    if (!curve || !KnownMeasure(measure) || !AllFinite(fractions) || !FiniteSubDomain(subDomain)) return false;
    const Inverse<T> inverse(*curve, measure, subDomain);
    const int n = fractions.GetCount();
    parameters.SetCount(n);
    for (int i = 0; i < n; ++i) parameters[i] = inverse.At(fractions[i], tolerance);
    return true;
}

}  // namespace

double CurveLength3d(const KAM_Curve3d_ptr& curve, const KAM_Interval* subDomain) {
    if (!curve || !FiniteSubDomain(subDomain)) return KAM_UNSET_VALUE;
    return Length<Traits3d>(*curve, subDomain);
}

double CurveLength2d(const KAM_Curve2d_ptr& curve) {
    if (!curve) return KAM_UNSET_VALUE;
    return Length<Traits2d>(*curve, nullptr);
}

bool CurveLengthsAtParameters(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters,
                              KAM_Array<double>& lengths) {
    if (!curve || !AllFinite(parameters)) return false;
    LengthsAt<Traits3d>(*curve, KAM_ARC_LENGTH, parameters, lengths);
    return true;
}

bool CurveLengthsAtParameters2d(const KAM_Curve2d_ptr& curve, const KAM_Array<double>& parameters,
                                KAM_Array<double>& lengths) {
    if (!curve || !AllFinite(parameters)) return false;
    LengthsAt<Traits2d>(*curve, KAM_ARC_LENGTH, parameters, lengths);
    return true;
}

bool CurvatureWeightedLengthsAtParameters(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters,
                                          KAM_Array<double>& lengths) {
    if (!curve || !AllFinite(parameters)) return false;
    LengthsAt<Traits3d>(*curve, KAM_CURVATURE_WEIGHTED_LENGTH, parameters, lengths);
    return true;
}

bool CurvatureWeightedLengthsAtParameters2d(const KAM_Curve2d_ptr& curve, const KAM_Array<double>& parameters,
                                            KAM_Array<double>& lengths) {
    if (!curve || !AllFinite(parameters)) return false;
    LengthsAt<Traits2d>(*curve, KAM_CURVATURE_WEIGHTED_LENGTH, parameters, lengths);
    return true;
}

double CurveParameterAtLengthFraction(const KAM_Curve3d_ptr& curve, double fraction, const KAM_Interval* subDomain,
                                      double tolerance) {
    return CurveParameterAtLength(KAM_ARC_LENGTH, curve, fraction, subDomain, tolerance);
}

double CurveParameterAtLength(int measure, const KAM_Curve3d_ptr& curve, double fraction, const KAM_Interval* subDomain,
                              double tolerance) {
    if (!curve || !KnownMeasure(measure) || !std::isfinite(fraction) || !FiniteSubDomain(subDomain))
        return KAM_UNSET_VALUE;
    const KAM_Interval range = MeasuredInterval<Traits3d>(*curve, subDomain, nullptr);
    // The ends need no evaluation at all.
    if (fraction <= 0.0) return range.Min();
    if (fraction >= 1.0) return range.Max();
    return Inverse<Traits3d>(*curve, measure, subDomain).At(fraction, tolerance);
}

bool ArcLengthParameters3d(int measure, const KAM_Curve3d_ptr& curve, const KAM_Array<double>& fractions,
                           KAM_Array<double>& parameters, const KAM_Interval* subDomain, double tolerance) {
    return Parameters<Traits3d>(measure, curve, fractions, parameters, subDomain, tolerance);
}

bool ArcLengthParameters2d(int measure, const KAM_Curve2d_ptr& curve, const KAM_Array<double>& fractions,
                           KAM_Array<double>& parameters, const KAM_Interval* subDomain, double tolerance) {
    return Parameters<Traits2d>(measure, curve, fractions, parameters, subDomain, tolerance);
}

bool ArcLengthSampleParameters(const KAM_Geometry_ptr& curve, KAM_Array<double>& out, const KAM_Interval* subDomain) {
    out.SetCount(0);
    if (const KAM_Curve3d_ptr space(curve); space) return SampleParameters<Traits3d>(*space, out, subDomain);
    if (const KAM_Curve2d_ptr plane(curve); plane) return SampleParameters<Traits2d>(*plane, out, subDomain);
    return false;
}

bool IsPiecewiseLinear3d(const KAM_Curve3d_ptr& curve) { return curve && IsLinearKind<Traits3d>(*curve); }

bool IsPiecewiseLinear2d(const KAM_Curve2d_ptr& curve) { return curve && IsLinearKind<Traits2d>(*curve); }

bool PiecewiseLinearVertices3d(const KAM_Curve3d_ptr& curve, KAM_Array<KAM_Point3d>& out,
                               const KAM_Interval* subDomain) {
    out.SetCount(0);
    if (!IsPiecewiseLinear3d(curve)) return false;
    KAM_Array<double> t;
    if (const KAM_PolylineCurve3d* polyline = AsPolyline<Traits3d>(*curve)) {
        for (const KAM_Point3d& p : polyline->Polyline().Points()) out.Append(p);
        t = polyline->Parameters();
    } else {
        const KAM_NurbsCurve3d_ptr nurbs = curve->HasNurbsForm() ? curve->GetNurbsCurve() : KAM_NurbsCurve3d_ptr(curve);
        if (!nurbs) return false;
        nurbs->GetCVs(out);
        nurbs->Engine().Knots().GetKnots(t);
    }
    bool differs = false;
    const KAM_Interval range = MeasuredInterval<Traits3d>(*curve, subDomain, &differs);
    if (differs && t.GetCount() == out.GetCount()) {
        const double lo = range.Min(), hi = range.Max();
        TrimVertices(t, &out, lo, hi, curve->PointAt(lo, 0), curve->PointAt(hi, 0));
    }
    return true;
}

bool PiecewiseLinearVertices2d(const KAM_Curve2d_ptr& curve, KAM_Array<KAM_Point2d>& out) {
    out.SetCount(0);
    if (!IsPiecewiseLinear2d(curve)) return false;
    if (const KAM_PolylineCurve2d* polyline = AsPolyline<Traits2d>(*curve)) {
        for (const KAM_Point2d& p : polyline->Polyline().Points()) out.Append(p);
    } else {
        AsNurbs<Traits2d>(*curve)->GetCVs(out);
    }
    return true;
}
