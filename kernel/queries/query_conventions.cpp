#include "kernel/queries/query_conventions.h"

#include <algorithm>
#include <cmath>

#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// The engine's searches evaluate into its own scratch space, as the curve's const evaluation does.
// They look strictly below and above t; at a discontinuity itself the span is the one above it,
// which the evaluation side rule of the refinements reads.
void EngineSpan(const KAM_NurbsCurveBase& engine, double t, KAM_Interval& window) {
    KAM_NurbsCurveBase& e = const_cast<KAM_NurbsCurveBase&>(engine);
    const KAM_Interval domain = e.Domain();
    if (!domain.IsSet() || !(t >= domain.Min() && t <= domain.Max())) {
        window = KAM_Interval();
        return;
    }
    double previous = e.PreviousDiscontinuity(t);
    const double next = e.NextDiscontinuity(t);
    if (t > domain.Min() && t < domain.Max() &&
        e.PreviousDiscontinuity(std::nextafter(t, domain.Max())) == t)
        previous = t;
    window = KAM_Interval(previous, next);
}

void ClampWindow(KAM_Interval& window, const KAM_Interval* clamp) {
    if (!clamp) return;
    clamp->Clamp(window.t0);
    clamp->Clamp(window.t1);
}

}  // namespace

void CurveSpanAtParameter(const KAM_Curve3d& curve, double t, KAM_Interval& window, const KAM_Interval* clamp) {
    window = curve.Domain();
    if (curve.IsKindOf("KAM_NurbsCurve3d")) EngineSpan(static_cast<const KAM_NurbsCurve3d&>(curve).Engine(), t, window);
    ClampWindow(window, clamp);
}

void CurveSpanAtParameter(const KAM_Curve2d& curve, double t, KAM_Interval& window, const KAM_Interval* clamp) {
    window = curve.Domain();
    if (curve.IsKindOf("KAM_NurbsCurve2d")) EngineSpan(static_cast<const KAM_NurbsCurve2d&>(curve).Engine(), t, window);
    ClampWindow(window, clamp);
}

void CurveSpanAtParameter(const KAM_Curve1d& curve, double t, KAM_Interval& window) {
    window = curve.Domain();
    if (curve.IsKindOf("KAM_NurbsCurve1d")) EngineSpan(static_cast<const KAM_NurbsCurve1d&>(curve).Engine(), t, window);
}

void CurveSpanAtParameter(const KAM_Curve3d_ptr& curve, double t, KAM_Interval& window, const KAM_Interval* clamp) {
    if (curve)
        CurveSpanAtParameter(*curve, t, window, clamp);
    else
        window = KAM_Interval();
}

void CurveSpanAtParameter(const KAM_Curve2d_ptr& curve, double t, KAM_Interval& window, const KAM_Interval* clamp) {
    if (curve)
        CurveSpanAtParameter(*curve, t, window, clamp);
    else
        window = KAM_Interval();
}

void CurveSpanAtParameter(const KAM_Curve1d_ptr& curve, double t, KAM_Interval& window) {
    if (curve)
        CurveSpanAtParameter(*curve, t, window);
    else
        window = KAM_Interval();
}

void SurfaceSpanAtParameter(const KAM_Surface& surface, double u, double v, KAM_Interval box[2]) {
    box[0] = surface.Domain(0);
    box[1] = surface.Domain(1);
    (void)u;
    (void)v;
}

void SurfaceSpanAtParameter(const KAM_Surface_ptr& surface, double u, double v, KAM_Interval box[2]) {
    if (surface) {
        SurfaceSpanAtParameter(*surface, u, v, box);
    } else {
        box[0] = KAM_Interval();
        box[1] = KAM_Interval();
    }
}

KAM_Interval ParameterWindowAtSample(const KAM_Array<double>& p, double s, int a) {
    const int n = p.GetCount();
    if (n == 0 || !std::isfinite(s) || !KAM_IsSet(s)) return KAM_Interval();
    const double lo = std::floor(s) - a, hi = std::ceil(s) + a;
    const int i0 = lo <= 0.0 ? 0 : (lo >= n - 1 ? n - 1 : static_cast<int>(lo));
    const int i1 = hi >= n - 1 ? n - 1 : (hi <= 0.0 ? 0 : static_cast<int>(hi));
    return KAM_Interval(p[i0], p[i1]);
}

KAM_Interval ParameterWindowAtSampleIndex(const KAM_Array<double>& p, int i) {
    const int n = p.GetCount();
    if (n == 0) return KAM_Interval();
    const int i0 = std::clamp(i - 1, 0, n - 1), i1 = std::clamp(i + 1, 0, n - 1);
    return KAM_Interval(p[i0], p[i1]);
}

double ParameterAtSamplePosition(const KAM_Array<double>& p, double s) {
    if (!std::isfinite(s) || !KAM_IsSet(s)) return KAM_UNSET_VALUE;
    const double k = std::floor(s);
    const int n = p.GetCount();
    if (k < 0.0 || k >= n) return KAM_UNSET_VALUE;
    const int i = static_cast<int>(k);
    const double f = s - k;
    if (f == 0.0) return p[i];
    if (i + 1 >= n) return KAM_UNSET_VALUE;
    return (1.0 - f) * p[i] + f * p[i + 1];
}

double PolylineCurveParameterAt(const KAM_PolylineCurve2d& curve, double s) {
    return ParameterAtSamplePosition(curve.Parameters(), s);
}
