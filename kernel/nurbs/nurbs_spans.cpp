// Smooth spans of NURBS curves and surfaces.
#include "kernel/nurbs/nurbs_spans.h"

#include <cmath>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// Exact: only a parameter that is itself a knot can sit on a discontinuity.
bool IsKnotValue(const KAM_KnotVector& knots, double t) {
    const double* k = knots.Knots();
    for (int i = 0, n = knots.KnotCount(); i < n; ++i)
        if (k[i] == t) return true;
    return false;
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

}  // namespace

// The engine's searches evaluate into its own scratch space, as the curve's const evaluation does.
// They look strictly below and above t.
void NurbsCurveSpan(const KAM_NurbsCurveBase& engine, double t, KAM_Interval& window) {
    KAM_NurbsCurveBase& e = const_cast<KAM_NurbsCurveBase&>(engine);
    const KAM_Interval domain = e.Domain();
    if (!domain.IsSet() || !(t >= domain.Min() && t <= domain.Max())) {
        window = KAM_Interval();
        return;
    }
    double previous = e.PreviousDiscontinuity(t);
    const double next = e.NextDiscontinuity(t);
    if (t > domain.Min() && t < domain.Max() && e.PreviousDiscontinuity(std::nextafter(t, domain.Max())) == t)
        previous = t;
    window = KAM_Interval(previous, next);
}

void KAM_NurbsCurve3d::SpanAtParameter(double t, KAM_Interval& window) const { NurbsCurveSpan(Engine(), t, window); }

void KAM_NurbsSurface::SpanAtParameter(double u, double v, KAM_Interval box[2]) const {
    box[0] = Domain(0);
    box[1] = Domain(1);
    NurbsSurfaceSpan(*this, 0, u, box[0]);
    NurbsSurfaceSpan(*this, 1, v, box[1]);
}
