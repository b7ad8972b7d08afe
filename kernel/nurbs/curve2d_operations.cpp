#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/polyline2d.h"
#include "kernel/base/polyline_curve2d.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/nurbs_curve2d.h"

namespace {

KAM_Point2d Unitized(KAM_Point2d v) {
    if (v.SquaredLength() > 0.0) v.UnitizeAndGetLength();
    return v;
}

bool MaximumLengthInForce(const KAM_TessellationSettings& s) {
    return s.maximumLength > 0.0 && s.maximumLength > s.minimumLength;
}

// acos of a dot product of unit vectors that rounding may push just outside [-1, 1].
double AngleOfDot(double dot) { return std::acos(std::fmax(-1.0, std::fmin(1.0, dot))); }

// Refinement stops growing the output here: settings that can never be met would otherwise refine
// without end.
constexpr int kMaximumTessellationVertices = 1 << 18;
// The validity tolerance of polylines, 2^-23: closer points would make the output invalid.
constexpr double kTessellationPointSpacing = KAM_PARAMETER_TOLERANCE;

// Straightness defaults and limits of the stretch measure: those of the polyline straightness test,
// with 1e-5 for a negative distance.
constexpr KAM_ToleranceRule kStretchDistanceRule{1e-5, KAM_DEFAULT_TOLERANCE_RULE.smallest,
                                                 KAM_DEFAULT_TOLERANCE_RULE.largest};

}  // namespace

bool TessellateCurve2d(const KAM_Curve2d& curve, const KAM_TessellationSettings& settings, KAM_PolylineCurve2d& out) {
    const int n = settings.initialSegmentCount;
    if (n < 1 || !curve.IsValid()) return false;
    const KAM_Interval domain = curve.Domain();
    const double tmin = domain.Min(), tmax = domain.Max();
    if (!domain.IsSet() || !std::isfinite(tmin) || !std::isfinite(tmax)) return false;
    const double step = (tmax - tmin) / n;
    const bool angle = settings.angleTolerance > 0.0;
    KAM_Array<KAM_Point2d> tangents(angle ? n + 1 : 0);
    out.Empty();
    const double minimum = settings.minimumLength;
    bool ok = true;
    if (minimum > 0.0 && step <= minimum) {
        out.Append(tmin, curve.PointAtStart());
        out.Append(tmax, curve.PointAtEnd());
        if (angle) {
            KAM_Point2d p, d0, d1;
            const bool ok0 = curve.Ev1Der(tmin, p, d0, 0);
            const bool ok1 = curve.Ev1Der(tmax, p, d1, 0);
            tangents.Append(Unitized(d0));
            tangents.Append(Unitized(d1));
            ok = ok0 && ok1;
        }
    } else {
        KAM_Point2d previous;
        bool havePrevious = false;
        for (int i = 0; i <= n; ++i) {
            // The last sample is the domain end itself, not a rounded sum of steps.
            const double t = i == n ? tmax : tmin + i * step;
            KAM_Point2d point, d1;
            ok = angle ? curve.Ev1Der(t, point, d1, 0) : curve.EvPoint(t, point, 0);
            if (!ok) break;
            if (minimum > 0.0 && havePrevious && (point - previous).SquaredLength() <= minimum * minimum) {
                if (i < n) continue;
                if (out.PointCount() > 1) {
                    out.Remove(out.PointCount() - 1);
                    if (angle) tangents.Remove(tangents.GetCount() - 1);
                }
            }
            if (out.Append(t, point)) {
                if (angle) tangents.Append(Unitized(d1));
                previous = point;
                havePrevious = true;
            }
        }
    }
    const bool refine = settings.insertCount > 0 &&
                        (MaximumLengthInForce(settings) || settings.chordTolerance > 0.0 || angle);
    if (ok && refine && out.PointCount() >= 2) {
        int i = 0;
        while (i < out.PointCount() - 1 && out.PointCount() < kMaximumTessellationVertices) {
            if (!RefineTessellationSegment2d(curve, i, settings, out, tangents)) ++i;
        }
    }
    return ok;
}

bool RefineTessellationSegment2d(const KAM_Curve2d& curve, int i, const KAM_TessellationSettings& settings,
                                 KAM_PolylineCurve2d& out, KAM_Array<KAM_Point2d>& tangents) {
    const int count = out.PointCount();
    if (i < 0 || i >= count - 1) return false;
    const KAM_ObjectArray<KAM_Point2d>& points = out.Polyline().Points();
    const KAM_Array<double>& parameters = out.Parameters();
    const KAM_Point2d pi = points[i], pk = points[i + 1];
    const KAM_Point2d d = pk - pi;
    const double length = d.Length();
    const double minimum = settings.minimumLength;
    if (minimum > 0.0 && length < minimum) return false;
    const int k = settings.insertCount;
    if (k <= 0 || length < (k + 1) * kTessellationPointSpacing) return false;
    const double u = i < parameters.GetCount() ? parameters[i] : KAM_UNSET_VALUE;
    const double w = i + 1 < parameters.GetCount() ? parameters[i + 1] : KAM_UNSET_VALUE;
    if (!KAM_IsSet(u) || !KAM_IsSet(w)) return false;
    const double step = (w - u) / (k + 1);
    // Also stops a segment whose step has shrunk to nothing or become NaN.
    if (!(2.0 * out.SnapTolerance() <= step)) return false;
    const bool angle = settings.angleTolerance > 0.0;
    bool refine = MaximumLengthInForce(settings) && length > settings.maximumLength;
    if (!refine && settings.chordTolerance > 0.0) {
        KAM_Point2d mid;
        if (!curve.EvPoint((u + w) * 0.5, mid, 0)) return false;
        refine = Distance2d(pi + 0.5 * d, mid) > settings.chordTolerance;
    }
    if (!refine && angle && length > 0.0 && i + 1 < tangents.GetCount()) {
        const KAM_Point2d direction = d * (1.0 / length);
        refine = AngleOfDot(DotProduct2d(direction, tangents[i])) > settings.angleTolerance ||
                 AngleOfDot(DotProduct2d(direction, tangents[i + 1])) > settings.angleTolerance;
    }
    if (!refine) return false;
    KAM_Point2d previous = pi;
    for (int j = 1; j <= k; ++j) {
        const double t = u + j * step;
        KAM_Point2d point, d1;
        if (!(angle ? curve.Ev1Der(t, point, d1, 0) : curve.EvPoint(t, point, 0))) return false;
        if (minimum > 0.0 && (Distance2d(point, previous) <= minimum || Distance2d(point, pk) <= minimum)) return false;
        if (!out.Insert(i + j, t, point)) return false;
        if (angle) tangents.Insert(i + j, Unitized(d1));
        previous = point;
    }
    return true;
}

namespace {

// Whether span [a, b] of a piecewise Bezier plane curve, whose control points start at index first,
// is straight; a zero weight is not.
bool SpanIsStraight(const KAM_NurbsCurveBase& engine, int first, double distance, double angle) {
    KAM_Polyline2d polygon;
    for (int j = first; j <= first + engine.Degree(); ++j) {
        double p[2];
        if (!engine.GetCV(j, p)) return false;
        polygon.Points().Append(KAM_Point2d(p[0], p[1]));
    }
    return polygon.IsLinear(distance, angle);
}

bool JointIsSmooth(const KAM_Curve2d& curve, double t, double angle) {
    KAM_Point2d p, below, above;
    return curve.Ev1Der(t, p, below, 0) && curve.Ev1Der(t, p, above, 1) && AreParallel2d(below, above, angle);
}

}  // namespace

double LinearStretch2d(const KAM_Curve2d& curve, KAM_Interval& interval, bool backward, double t,
                       double distanceTolerance, double angleTolerance) {
    interval = KAM_Interval();
    if (!curve.IsValid()) return 0.0;
    const double distance = kStretchDistanceRule.Apply(distanceTolerance);
    const double angle = KAM_STRAIGHTNESS_ANGLE_RULE.Apply(angleTolerance);
    const KAM_Interval domain = curve.Domain();
    const double lo = domain.Min(), hi = domain.Max();
    if (!domain.IsSet()) return 0.0;
    if (!KAM_IsSet(t) || !(t >= lo && t <= hi)) t = backward ? hi : lo;
    if (KAM_IsExactly(t, lo)) backward = false;
    else if (KAM_IsExactly(t, hi)) backward = true;
    KAM_NurbsCurve2d_ptr copy(curve.Duplicate());
    if (!copy) return 0.0;
    KAM_NurbsCurveBase& engine = copy->Engine();
    const int p = engine.Degree();
    // Piecewise Bezier form: clamped ends and every interior knot at full multiplicity.
    if (!engine.Knots().IsPiecewiseBezier()) {
        if (!engine.ClampEnd(-1)) return 0.0;
        for (int i = p; i < engine.Count() - 1; ++i) {
            const int m = engine.Knots().KnotMultiplicity(i);
            if (m < p && !engine.RaiseKnotMultiplicity(i, p - m, false)) return 0.0;
        }
    }
    // t becomes a knot of full multiplicity unless it ends the curve; a t this close to another knot
    // would snap onto it, which moves the start of the measure.
    if (t > lo && t < hi) {
        const double* u = engine.Knots().Knots();
        for (int i = 0; i < engine.Knots().KnotCount(); ++i)
            if (u[i] != t && std::fabs(u[i] - t) <= KAM_PARAMETER_TOLERANCE) return 0.0;
        const int m = engine.Knots().MultiplicityAt(t);
        if (m < p) {
            std::vector<double> points(size_t(2 * p - 1) * engine.Stride());
            int span = 0;
            const int k = engine.ComputeKnotInsertion(t, p - m, span, points.data());
            if (k != p - m || !engine.ReplaceControlPoints(span - p + 1, span - 1, k + p - 1, points.data(), span, t))
                return 0.0;
        }
    }
    interval = KAM_Interval(t, t);
    const KAM_KnotVector& knots = engine.Knots();
    const double* u = knots.Knots();
    const int c = engine.Count();
    // Span with right knot index s covers control points s - p .. s.
    if (!backward) {
        for (int s = p; s <= c - 1; ++s) {
            if (!(u[s - 1] < u[s]) || u[s - 1] < t) continue;
            if (u[s - 1] > t && !JointIsSmooth(*copy, u[s - 1], angle)) break;
            if (!SpanIsStraight(engine, s - p, distance, angle)) break;
            interval = KAM_Interval(t, u[s]);
        }
    } else {
        for (int s = c - 1; s >= p; --s) {
            if (!(u[s - 1] < u[s]) || u[s] > t) continue;
            if (u[s] < t && !JointIsSmooth(*copy, u[s], angle)) break;
            if (!SpanIsStraight(engine, s - p, distance, angle)) break;
            interval = KAM_Interval(u[s - 1], t);
        }
    }
    return std::fabs(interval.t1 - interval.t0);
}
