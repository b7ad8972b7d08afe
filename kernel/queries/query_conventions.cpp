// The shared query rules: smooth spans of curves and surfaces, windows around samples.
#include "kernel/queries/query_conventions.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_spans.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/curve_on_surface.h"

namespace {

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
        raises =
            raises || nurbs->Domain(d).Length() * KAM_CurveOnSurface::kRelativeParameterTolerance > nurbs->Tolerance(d);
    if (!raises) return surface;
    const KAM_Geometry_ptr copy = surface->Duplicate();
    return KAM_Surface_ptr(KAM_KindCast<KAM_Surface>(copy.Get()));
}

void CurveSpanAtParameter(const KAM_Curve3d& curve, double t, KAM_Interval& window, const KAM_Interval* clamp) {
    curve.SpanAtParameter(t, window);
    ClampWindow(window, clamp);
}

void CurveSpanAtParameter(const KAM_Curve2d& curve, double t, KAM_Interval& window, const KAM_Interval* clamp) {
    window = curve.Domain();
    if (const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(&curve))
        NurbsCurveSpan(nurbs->Engine(), t, window);
    ClampWindow(window, clamp);
}

void CurveSpanAtParameter(const KAM_Curve1d& curve, double t, KAM_Interval& window) {
    window = curve.Domain();
    if (const KAM_NurbsCurve1d* nurbs = KAM_KindCast<KAM_NurbsCurve1d>(&curve))
        NurbsCurveSpan(nurbs->Engine(), t, window);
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
    surface.SpanAtParameter(u, v, box);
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
