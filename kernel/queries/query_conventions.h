// What every query shares: the stopping rule, smooth spans, sample windows and evaluation sides.
#pragma once

#include <cmath>

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/curve1d.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"

// What every query shares: the stopping rule of the Newton refinements, smooth spans of curves and
// surfaces, search windows around sample positions and the evaluation side inside a window.

// A refinement stops after this many steps, when its point moved by at most the point tolerance, or
// when every parameter step is at most the parameter fraction of its window's length.
inline constexpr int KAM_QUERY_MAX_STEPS = 30;
inline constexpr double KAM_QUERY_POINT_TOLERANCE = 0.001;
inline constexpr double KAM_QUERY_PARAMETER_FRACTION = 1e-6;

// The surface a query carries a face's loop onto with KAM_CurveOnSurface. That constructor may raise
// a NURBS surface's tolerances, an edit that other threads querying the same face would race with,
// so a NURBS surface whose tolerances it would raise is copied (null when memory runs out); other
// surfaces are returned as they are.
KAM_Surface_ptr LoopCarrierSurface(const KAM_Surface_ptr& surface);

// Smooth spans: the stretch of parameter around t between the nearest discontinuities of the
// geometry, as each kind answers it (KAM_Curve3d::SpanAtParameter; the NURBS kinds here for plane
// and scalar curves), else the whole domain. NURBS curves give unset ends for t outside their
// domain. With a clamp interval each end is clamped into it.
void CurveSpanAtParameter(const KAM_Curve3d& curve, double t, KAM_Interval& window,
                          const KAM_Interval* clamp = nullptr);
void CurveSpanAtParameter(const KAM_Curve2d& curve, double t, KAM_Interval& window,
                          const KAM_Interval* clamp = nullptr);
void CurveSpanAtParameter(const KAM_Curve1d& curve, double t, KAM_Interval& window);
void CurveSpanAtParameter(const KAM_Curve3d_ptr& curve, double t, KAM_Interval& window,
                          const KAM_Interval* clamp = nullptr);
void CurveSpanAtParameter(const KAM_Curve2d_ptr& curve, double t, KAM_Interval& window,
                          const KAM_Interval* clamp = nullptr);
void CurveSpanAtParameter(const KAM_Curve1d_ptr& curve, double t, KAM_Interval& window);
// box[0] is the u interval, box[1] the v interval, as the kind answers (KAM_Surface::SpanAtParameter).
// NURBS surfaces search each direction for its creases (unset outside the domain); swept and sum
// surfaces take the spans of the curves that carry their directions; the angle direction and other
// kinds keep the whole domain.
void SurfaceSpanAtParameter(const KAM_Surface& surface, double u, double v, KAM_Interval box[2]);
void SurfaceSpanAtParameter(const KAM_Surface_ptr& surface, double u, double v, KAM_Interval box[2]);

// Windows from an ascending parameter list of n values around the fractional sample position s:
// [p[max(0, floor(s) - a)], p[min(n - 1, ceil(s) + a)]]. Unset for an empty list or an unset or
// non-finite position.
KAM_Interval ParameterWindowAtSample(const KAM_Array<double>& p, double s, int a);
// [p[max(0, i - 1)], p[min(n - 1, i + 1)]]; unset for an empty list.
KAM_Interval ParameterWindowAtSampleIndex(const KAM_Array<double>& p, int i);
// (1 - f) p[k] + f p[k + 1] for s = k + f, p[k] when f is exactly 0; unset when an index it needs
// lies outside the list or s is not a finite number.
double ParameterAtSamplePosition(const KAM_Array<double>& p, double s);
// The same on a plane polyline curve's vertex parameters.
double PolylineCurveParameterAt(const KAM_PolylineCurve2d& curve, double s);

// 0 when t equals the domain's smaller end, 1 the larger end, KAM_NOT_DOMAIN_END otherwise; exact
// comparisons, because results are clamped into windows whose ends are domain ends.
inline constexpr int KAM_NOT_DOMAIN_END = -1;
inline int DomainEndFlag(const KAM_Interval& domain, double t) {
    if (!domain.IsSet() || !KAM_IsSet(t)) return KAM_NOT_DOMAIN_END;
    if (t == domain.Min()) return 0;
    if (t == domain.Max()) return 1;
    return KAM_NOT_DOMAIN_END;
}

// The evaluation side inside a window: from above at or before its first end, so that a parameter
// on the lower end never reads the neighbouring span.
inline int WindowSide(const KAM_Interval& window, double t) { return t <= window.Min() ? 1 : 0; }

// A caller's window is kept only when it is set and holds the seed.
inline bool WindowHolds(const KAM_Interval& window, double t) {
    return window.IsSet() && KAM_IsSet(t) && t >= window.Min() && t <= window.Max();
}
