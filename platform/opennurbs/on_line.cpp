// Line segments and the line-line closest points.
#include "platform/opennurbs/on_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/opennurbs/on_plane.h"

bool ON_Line::IsValid() const { return from.IsValid() && to.IsValid() && from != to; }
ON_3dVector ON_Line::Tangent() const {
    ON_3dVector d = Direction();
    if (!d.Unitize()) return ON_3dVector::ZeroVector;
    return d;
}
ON_3dPoint ON_Line::PointAt(double t) const {
    // Interpolated from the nearer end, so that both ends are exact.
    const ON_3dVector d = to - from;
    return t <= 0.5 ? from + d * t : to - d * (1.0 - t);
}
bool ON_Line::ClosestPointTo(const ON_3dPoint& p, double* t) const {
    const ON_3dVector d = Direction();
    const double dd = d * d;
    if (!(dd > 0.0) || !std::isfinite(dd)) return false;
    const double s = ((p - from) * d) / dd;
    if (t) *t = s;
    return true;
}
ON_3dPoint ON_Line::ClosestPointTo(const ON_3dPoint& p) const {
    double t = 0.0;
    if (!ClosestPointTo(p, &t)) return from;
    return PointAt(std::clamp(t, 0.0, 1.0));
}
double ON_Line::DistanceTo(const ON_3dPoint& p) const { return ClosestPointTo(p).DistanceTo(p); }
ON_BoundingBox ON_Line::BoundingBox() const {
    ON_BoundingBox box;
    box.Union(from);
    box.Union(to);
    return box;
}
void ON_Line::Reverse() { std::swap(from, to); }
bool ON_Line::Transform(const ON_Xform& xform) {
    from.Transform(xform);
    to.Transform(xform);
    return from.IsValid() && to.IsValid();
}

bool ON_Intersect(const ON_Line& a, const ON_Line& b, double* a_t, double* b_t) {
    const ON_3dVector u = a.Direction(), v = b.Direction(), w = a.from - b.from;
    const double uu = u * u, uv = u * v, vv = v * v, uw = u * w, vw = v * w;
    const double det = uu * vv - uv * uv;
    // Parallel within rounding of the squared lengths.
    if (!(uu > 0.0) || !(vv > 0.0) || !(std::fabs(det) > ON_EPSILON * 16.0 * uu * vv)) return false;
    const double s = (uv * vw - vv * uw) / det;
    const double t = (uu * vw - uv * uw) / det;
    if (a_t) *a_t = s;
    if (b_t) *b_t = t;
    return std::isfinite(s) && std::isfinite(t);
}

bool ON_Intersect(const ON_Line& line, const ON_Plane& plane, double* line_parameter) {
    const double a = plane.DistanceTo(line.from), b = plane.DistanceTo(line.to);
    const double d = a - b;
    double t = 0.0;
    // Parallel when the ends' heights differ by rounding of the larger one only.
    const bool ok = ON_IsValid(a) && ON_IsValid(b) && std::fabs(d) > ON_EPSILON * std::max(std::fabs(a), std::fabs(b));
    if (ok) t = a / d;
    if (line_parameter) *line_parameter = t;
    return ok;
}
