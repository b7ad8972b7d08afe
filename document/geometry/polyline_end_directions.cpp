// The directions into a host polyline curve at its ends, from the arcs through its end points.
#include "document/geometry/polyline_end_directions.h"

#include <cmath>

#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// sin of the angle between the two chords from an end below which its three points are one line.
constexpr double kCollinearSine = kPolylineLinearTolerance;

// The unit direction from a to the first point of next that differs from it; false when none does.
bool DirectionToDistinct(const ON_Polyline& points, int a, int step, ON_3dVector& out) {
    for (int i = a + step; i >= 0 && i < points.Count(); i += step) {
        ON_3dVector d = points[i] - points[a];
        if (d.Unitize()) {
            out = d;
            return true;
        }
    }
    return false;
}

// The unit tangent at a of the arc a, b, c, oriented from a towards b. Inverting the circle about a
// turns it into a line parallel to that tangent, through the images a + u/|u|^2 and a + v/|v|^2 of b
// and c; the difference of the images points along the arc's way from a.
bool ArcTangentAtEnd(const ON_Polyline& points, int a, int step, ON_3dVector& out) {
    const ON_3dVector u = points[a + step] - points[a];
    const ON_3dVector v = points[a + 2 * step] - points[a];
    const double uu = u * u, vv = v * v;
    if (!(uu > 0.0) || !(vv > 0.0)) return DirectionToDistinct(points, a, step, out);
    const double cross = ON_CrossProduct(u, v).Length();
    if (!(cross > kCollinearSine * std::sqrt(uu * vv))) {
        ON_3dVector d = u;
        if (!d.Unitize()) return false;
        out = d;
        return true;
    }
    ON_3dVector t = u / uu - v / vv;
    if (!t.Unitize()) return false;
    out = t;
    return true;
}

}  // namespace

bool GetPolylineEndDirections(const ON_PolylineCurve& curve, ON_3dVector& start, ON_3dVector& end) {
    const ON_Polyline& points = curve.m_pline;
    const int n = points.Count();
    if (n < 2) return false;
    for (int i = 0; i < n; ++i)
        if (!points[i].IsValid()) return false;
    ON_3dVector first = points[1] - points[0];
    if (!first.Unitize()) return false;
    if (n == 2 || curve.IsLinear(kPolylineLinearTolerance)) {
        start = first;
        end = -first;
        return true;
    }
    ON_3dVector s, e;
    if (!ArcTangentAtEnd(points, 0, 1, s) || !ArcTangentAtEnd(points, n - 1, -1, e)) return false;
    start = s;
    end = e;
    return true;
}
