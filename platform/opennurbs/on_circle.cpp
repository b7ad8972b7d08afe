// Circles and arcs.
#include "platform/opennurbs/on_circle.h"

#include <cmath>

ON_Circle::ON_Circle(const ON_3dPoint& center, double radius_) : radius(radius_) {
    plane.origin = center;
    plane.UpdateEquation();
}
bool ON_Circle::Create(const ON_Plane& plane_, double radius_) {
    plane = plane_;
    radius = radius_;
    return IsValid();
}
bool ON_Circle::IsValid() const { return plane.IsValid() && ON_IsValid(radius) && radius > 0.0; }
ON_3dPoint ON_Circle::PointAt(double a) const {
    return plane.origin + plane.xaxis * (radius * std::cos(a)) + plane.yaxis * (radius * std::sin(a));
}
ON_3dVector ON_Circle::DerivativeAt(int order, double a) const {
    // d^k/da^k of (cos, sin) cycles through (-sin, cos), (-cos, -sin), (sin, -cos), (cos, sin).
    const double c = std::cos(a), s = std::sin(a);
    double cx = c, sy = s;
    switch (((order % 4) + 4) % 4) {
        case 1:
            cx = -s;
            sy = c;
            break;
        case 2:
            cx = -c;
            sy = -s;
            break;
        case 3:
            cx = s;
            sy = -c;
            break;
        default: break;
    }
    return plane.xaxis * (radius * cx) + plane.yaxis * (radius * sy);
}
ON_3dVector ON_Circle::TangentAt(double a) const {
    ON_3dVector t = DerivativeAt(1, a);
    (void)t.Unitize();  // zero only for a zero radius, where no tangent exists
    return t;
}
bool ON_Circle::ClosestPointTo(const ON_3dPoint& p, double* angle) const {
    double s = 0.0, t = 0.0;
    if (!plane.ClosestPointTo(p, &s, &t)) return false;
    if (s == 0.0 && t == 0.0) {
        if (angle) *angle = 0.0;  // every point is closest to the centre; the start is taken
        return true;
    }
    double a = std::atan2(t, s);
    if (a < 0.0) a += 2.0 * ON_PI;
    if (angle) *angle = a;
    return true;
}
ON_BoundingBox ON_Circle::BoundingBox() const {
    ON_BoundingBox box;
    for (int i = 0; i < 3; ++i) {
        const double r = radius * std::hypot(plane.xaxis[i], plane.yaxis[i]);
        box.m_min[i] = plane.origin[i] - r;
        box.m_max[i] = plane.origin[i] + r;
    }
    return box;
}

ON_Arc::ON_Arc(const ON_Circle& circle, double angle) : ON_Circle(circle), m_angle(0.0, angle) {}
ON_Arc::ON_Arc(const ON_Circle& circle, ON_Interval angle) : ON_Circle(circle), m_angle(angle) {}
ON_Arc::ON_Arc(const ON_Plane& plane_, double radius_, double angle)
    : ON_Circle(plane_, radius_), m_angle(0.0, angle) {}
bool ON_Arc::Create(const ON_Circle& circle, ON_Interval angle) {
    static_cast<ON_Circle&>(*this) = circle;
    m_angle = angle;
    return IsValid();
}
bool ON_Arc::Create(const ON_Plane& plane_, double radius_, double angle) {
    return Create(ON_Circle(plane_, radius_), ON_Interval(0.0, angle));
}
bool ON_Arc::Create(const ON_3dPoint& p, const ON_3dPoint& q, const ON_3dPoint& r) {
    const ON_3dVector a = q - p, b = r - p;
    const ON_3dVector n = ON_CrossProduct(a, b);
    const double nn = n * n;
    if (!(nn > ON_ZERO_TOLERANCE * ON_ZERO_TOLERANCE * (a * a) * (b * b))) return false;
    // The circumcentre of the triangle p, q, r.
    const ON_3dPoint c = p + (ON_CrossProduct(n, a) * (b * b) + ON_CrossProduct(b, n) * (a * a)) * (0.5 / nn);
    ON_3dVector x = p - c, z = n;
    if (!x.Unitize() || !z.Unitize()) return false;
    ON_Plane frame;
    if (!frame.CreateFromFrame(c, x, ON_CrossProduct(z, x))) return false;
    double end = 0.0;
    ON_Circle circle(frame, c.DistanceTo(p));
    if (!circle.ClosestPointTo(r, &end) || !(end > 0.0)) return false;
    return Create(circle, ON_Interval(0.0, end));
}
bool ON_Arc::IsValid() const {
    // A turn, allowing for the rounding of the angles' sum.
    return ON_Circle::IsValid() && m_angle.IsIncreasing() && m_angle.Length() <= 2.0 * ON_PI + ON_ZERO_TOLERANCE;
}
bool ON_Arc::IsCircle() const { return std::fabs(m_angle.Length() - 2.0 * ON_PI) <= ON_ZERO_TOLERANCE; }
bool ON_Arc::Reverse() {
    if (!IsValid()) return false;
    // Angle a on the flipped plane (x, -y) is angle -a on the old one.
    plane.yaxis = -plane.yaxis;
    plane.zaxis = -plane.zaxis;
    plane.UpdateEquation();
    m_angle.Reverse();
    return true;
}
ON_BoundingBox ON_Arc::BoundingBox() const {
    if (IsCircle()) return ON_Circle::BoundingBox();
    ON_BoundingBox box;
    box.Union(StartPoint());
    box.Union(EndPoint());
    // Extremes of each coordinate: where the derivative x_i*(-sin a) + y_i*cos a vanishes.
    for (int i = 0; i < 3; ++i) {
        const double a0 = std::atan2(plane.yaxis[i], plane.xaxis[i]);
        for (int k = -4; k <= 4; ++k) {
            const double a = a0 + k * ON_PI;
            if (a > m_angle[0] && a < m_angle[1]) box.Union(PointAt(a));
        }
    }
    return box;
}
