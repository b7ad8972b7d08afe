// The shared query rules: smooth spans of curves and surfaces, windows around samples.
#include "kernel/queries/query_conventions.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/curve_on_surface.h"
#include "kernel/base/revolution_surface.h"
#include "kernel/base/sum_surface.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_over_surface.h"
#include "kernel/strips/helix_surface.h"
#include "kernel/strips/profile_surface.h"
#include "kernel/base/numeric_functions.h"

namespace {

// Exact: only a parameter that is itself a knot can sit on a discontinuity.
bool IsKnotValue(const KAM_KnotVector& knots, double t) {
    const double* k = knots.Knots();
    for (int i = 0, n = knots.KnotCount(); i < n; ++i)
        if (k[i] == t) return true;
    return false;
}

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

// The surface's searches in one direction, with the same rule at a discontinuity as for curves.
void NurbsSurfaceSpan(const KAM_NurbsSurface& surface, int direction, double t, KAM_Interval& window) {
    const KAM_Interval domain = surface.Domain(direction);
    if (!domain.IsSet() || !(t >= domain.Min() && t <= domain.Max())) {
        window = KAM_Interval();
        return;
    }
    double previous = surface.PreviousDiscontinuity(direction, t);
    const double next = surface.NextDiscontinuity(direction, t);
    if (t > domain.Min() && t < domain.Max() && IsKnotValue(surface.Knots(direction), t) &&
        surface.PreviousDiscontinuity(direction, std::nextafter(t, domain.Max())) == t)
        previous = t;
    window = KAM_Interval(previous, next);
}

void ClampWindow(KAM_Interval& window, const KAM_Interval* clamp) {
    if (!clamp) return;
    clamp->Clamp(window.t0);
    clamp->Clamp(window.t1);
}

}  // namespace

KAM_Surface_ptr LoopCarrierSurface(const KAM_Surface_ptr& surface) {
    const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(surface.Get());
    if (!nurbs) return surface;
    // Tolerances the carrier would not raise: the face's own surface serves, uncopied.
    bool raises = false;
    for (int d = 0; d < 2; ++d)
        raises = raises || nurbs->Domain(d).Length() * KAM_CurveOnSurface::kRelativeParameterTolerance > nurbs->Tolerance(d);
    if (!raises) return surface;
    const KAM_Geometry_ptr copy = surface->Duplicate();
    return KAM_Surface_ptr(KAM_KindCast<KAM_Surface>(copy.Get()));
}

void CurveSpanAtParameter(const KAM_Curve3d& curve, double t, KAM_Interval& window, const KAM_Interval* clamp) {
    // A curve over a surface is as smooth as the curve it projects.
    if (const KAM_CurveOverSurface* over = KAM_KindCast<KAM_CurveOverSurface>(&curve)) {
        CurveSpanAtParameter(over->Curve(), t, window, nullptr);
        ClampWindow(window, clamp);
        return;
    }
    window = curve.Domain();
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&curve)) EngineSpan(nurbs->Engine(), t, window);
    ClampWindow(window, clamp);
}

void CurveSpanAtParameter(const KAM_Curve2d& curve, double t, KAM_Interval& window, const KAM_Interval* clamp) {
    window = curve.Domain();
    if (const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(&curve)) EngineSpan(nurbs->Engine(), t, window);
    ClampWindow(window, clamp);
}

void CurveSpanAtParameter(const KAM_Curve1d& curve, double t, KAM_Interval& window) {
    window = curve.Domain();
    if (const KAM_NurbsCurve1d* nurbs = KAM_KindCast<KAM_NurbsCurve1d>(&curve)) EngineSpan(nurbs->Engine(), t, window);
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
    if (const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(&surface)) {
        NurbsSurfaceSpan(*nurbs, 0, u, box[0]);
        NurbsSurfaceSpan(*nurbs, 1, v, box[1]);
    } else if (const KAM_RevolutionSurface* revolution = KAM_KindCast<KAM_RevolutionSurface>(&surface)) {
        // The angle direction is smooth throughout; the profile's parameter is the surface's.
        const int d = revolution->ProfileDirection();
        if (revolution->m_profile) CurveSpanAtParameter(*revolution->m_profile, d == 0 ? u : v, box[d]);
    } else if (const KAM_HelixSurface* helix = KAM_KindCast<KAM_HelixSurface>(&surface)) {
        // The same for the helix: the screw motion is smooth in the angle.
        const int d = helix->ProfileDirection();
        if (helix->m_profile) CurveSpanAtParameter(*helix->m_profile, d == 0 ? u : v, box[d]);
    } else if (const KAM_SumSurface* sum = KAM_KindCast<KAM_SumSurface>(&surface)) {
        for (int d = 0; d < 2; ++d)
            if (const KAM_Curve3d* c = sum->DirectionCurve(d)) CurveSpanAtParameter(*c, d == 0 ? u : v, box[d]);
    } else if (const KAM_ProfileSurface* profile = KAM_KindCast<KAM_ProfileSurface>(&surface)) {
        // The rail's span within the u domain; along v the span of the profile placed at u.
        const KAM_Interval uDomain = box[0];
        if (profile->Rail()) CurveSpanAtParameter(*profile->Rail(), u, box[0], &uDomain);
        if (const KAM_NurbsCurve3d_ptr iso = profile->IsoCurve(u, 0)) CurveSpanAtParameter(*iso, v, box[1]);
    }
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
    if (n == 0 || !KAM_IsNumber(s)) return KAM_Interval();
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
    if (!KAM_IsNumber(s)) return KAM_UNSET_VALUE;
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
