// TessellateCurve2d and LinearStretch2d: plane-curve tessellation (loop in curve_tessellate_common.h) and the
// straight stretch from a parameter.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/curve_tessellate_common.h"
#include "kernel/base/polyline2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/nurbs_curve2d.h"

namespace {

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
    auto endPoint = [&](bool start) { return start ? curve.PointAtStart() : curve.PointAtEnd(); };
    const int sampled = curve_tessellation::InitialSegmentCount(settings);
    KAM_Array<KAM_Point2d> tangents(settings.angleTolerance > 0.0 ? sampled + 1 : 0);
    const bool ok = curve_tessellation::SampleEvenly(curve, settings, tmin, tmax, endPoint, out, tangents);
    if (ok) {
        curve_tessellation::RefineAll(settings, out, tangents, [&](int i) {
            return RefineTessellationSegment2d(curve, i, settings, out, tangents);
        });
    }
    return ok;
}

bool RefineTessellationSegment2d(const KAM_Curve2d& curve, int i, const KAM_TessellationSettings& settings,
                                 KAM_PolylineCurve2d& out, KAM_Array<KAM_Point2d>& tangents) {
    return curve_tessellation::RefineSegment(curve, i, settings, out, tangents);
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
    if (KAM_IsExactly(t, lo))
        backward = false;
    else if (KAM_IsExactly(t, hi))
        backward = true;
    KAM_NurbsCurve2d_ptr copy(curve.Duplicate());
    if (!copy) return 0.0;
    KAM_NurbsCurveBase& engine = copy->Engine();
    const int p = engine.Degree();  // the degree, as in the textbook
    // Piecewise Bezier form: clamped ends and every interior knot at full multiplicity.
    if (!engine.Knots().IsPiecewiseBezier()) {
        if (!engine.ClampEnd(-1)) return 0.0;
        for (int i = p; i < engine.Count() - 1; ++i) {
            const int multiplicity = engine.Knots().KnotMultiplicity(i);
            if (multiplicity < p && !engine.RaiseKnotMultiplicity(i, p - multiplicity, false)) return 0.0;
        }
    }
    // t becomes a knot of full multiplicity unless it ends the curve; a t this close to another knot
    // would snap onto it, which moves the start of the measure.
    if (t > lo && t < hi) {
        const double* knotValues = engine.Knots().Knots();
        for (int i = 0; i < engine.Knots().KnotCount(); ++i)
            if (knotValues[i] != t && std::fabs(knotValues[i] - t) <= KAM_PARAMETER_TOLERANCE) return 0.0;
        const int multiplicity = engine.Knots().MultiplicityAt(t);
        if (multiplicity < p) {
            std::vector<double> points(size_t(2 * p - 1) * engine.Stride());
            int span = 0;
            const int inserted = engine.ComputeKnotInsertion(t, p - multiplicity, span, points.data());
            if (inserted != p - multiplicity ||
                !engine.ReplaceControlPoints(span - p + 1, span - 1, inserted + p - 1, points.data(), span, t))
                return 0.0;
        }
    }
    interval = KAM_Interval(t, t);
    const KAM_KnotVector& knots = engine.Knots();
    const double* knotValues = knots.Knots();
    const int count = engine.Count();
    // Span with right knot index last covers control points last - p .. last; the walk leaves t one
    // span after the other, each entered at its end facing t.
    const int step = backward ? -1 : 1;
    for (int last = backward ? count - 1 : p; last >= p && last <= count - 1; last += step) {
        const double nearEnd = backward ? knotValues[last] : knotValues[last - 1],
                     farEnd = backward ? knotValues[last - 1] : knotValues[last];
        if (!(knotValues[last - 1] < knotValues[last]) || (backward ? nearEnd > t : nearEnd < t)) continue;
        const bool pastT = backward ? nearEnd < t : nearEnd > t;
        if (pastT && !JointIsSmooth(*copy, nearEnd, angle)) break;
        if (!SpanIsStraight(engine, last - p, distance, angle)) break;
        interval = backward ? KAM_Interval(farEnd, t) : KAM_Interval(t, farEnd);
    }
    return std::fabs(interval.t1 - interval.t0);
}
