// Planes and plane equations.
#include "platform/opennurbs/on_plane.h"

#include <cmath>
#include <utility>

const ON_Plane ON_Plane::World_xy;

bool ON_PlaneEquation::Create(const ON_3dPoint& point, const ON_3dVector& normal) {
    ON_3dVector n = normal;
    if (!point.IsValid() || !n.Unitize()) return false;
    x = n.x;
    y = n.y;
    z = n.z;
    d = -(n.x * point.x + n.y * point.y + n.z * point.z);
    return true;
}
bool ON_PlaneEquation::IsValid() const {
    return ON_IsValid(x) && ON_IsValid(y) && ON_IsValid(z) && ON_IsValid(d) && (x != 0.0 || y != 0.0 || z != 0.0);
}

ON_Plane::ON_Plane() : origin(0, 0, 0), xaxis(1, 0, 0), yaxis(0, 1, 0), zaxis(0, 0, 1), plane_equation(0, 0, 1, 0) {}
ON_Plane::ON_Plane(const ON_3dPoint& o, const ON_3dVector& normal) : ON_Plane() {
    if (!CreateFromNormal(o, normal)) *this = ON_Plane();
}
ON_Plane::ON_Plane(const ON_3dPoint& o, const ON_3dVector& x_dir, const ON_3dVector& y_dir) : ON_Plane() {
    if (!CreateFromFrame(o, x_dir, y_dir)) *this = ON_Plane();
}

bool ON_Plane::CreateFromNormal(const ON_3dPoint& o, const ON_3dVector& normal) {
    ON_3dVector n = normal;
    if (!o.IsValid() || !n.Unitize()) return false;
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const ON_3dVector world =
        (ax <= ay && ax <= az) ? ON_3dVector::XAxis : (ay <= az ? ON_3dVector::YAxis : ON_3dVector::ZAxis);
    ON_3dVector x = world - n * (world * n);
    if (!x.Unitize()) return false;
    origin = o;
    zaxis = n;
    xaxis = x;
    yaxis = ON_CrossProduct(zaxis, xaxis);
    (void)yaxis.Unitize();  // already unit up to rounding; a zero cannot occur here
    UpdateEquation();
    return true;
}
bool ON_Plane::CreateFromFrame(const ON_3dPoint& o, const ON_3dVector& x_dir, const ON_3dVector& y_dir) {
    ON_3dVector x = x_dir;
    if (!o.IsValid() || !x.Unitize()) return false;
    ON_3dVector y = y_dir - x * (y_dir * x);
    if (!y.Unitize()) return false;
    ON_3dVector z = ON_CrossProduct(x, y);
    if (!z.Unitize()) return false;
    origin = o;
    xaxis = x;
    yaxis = y;
    zaxis = z;
    UpdateEquation();
    return true;
}
bool ON_Plane::IsValid() const {
    if (!origin.IsValid() || !plane_equation.IsValid()) return false;
    if (!xaxis.IsUnitVector() || !yaxis.IsUnitVector() || !zaxis.IsUnitVector()) return false;
    return std::fabs(xaxis * yaxis) <= ON_ZERO_TOLERANCE && std::fabs(xaxis * zaxis) <= ON_ZERO_TOLERANCE &&
           std::fabs(yaxis * zaxis) <= ON_ZERO_TOLERANCE;
}
ON_3dPoint ON_Plane::PointAt(double s, double t) const { return origin + xaxis * s + yaxis * t; }
ON_3dPoint ON_Plane::PointAt(double s, double t, double c) const { return origin + xaxis * s + yaxis * t + zaxis * c; }
bool ON_Plane::ClosestPointTo(const ON_3dPoint& p, double* s, double* t) const {
    if (!p.IsValid()) return false;
    const ON_3dVector v = p - origin;
    if (s) *s = v * xaxis;
    if (t) *t = v * yaxis;
    return true;
}
ON_3dPoint ON_Plane::ClosestPointTo(const ON_3dPoint& p) const {
    double s = 0.0, t = 0.0;
    if (!ClosestPointTo(p, &s, &t)) return origin;
    return PointAt(s, t);
}
double ON_Plane::DistanceTo(const ON_3dPoint& p) const { return (p - origin) * zaxis; }
void ON_Plane::UpdateEquation() { (void)plane_equation.Create(origin, zaxis); }  // the axes were checked by the caller
void ON_Plane::Flip() {
    std::swap(xaxis, yaxis);
    zaxis = -zaxis;
    UpdateEquation();
}
