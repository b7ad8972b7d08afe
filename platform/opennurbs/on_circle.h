// Circles and arcs on a plane; angles in radians from the plane's x axis.
#pragma once

#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_bounding_box.h"

class KAM_PLATFORM_API ON_Circle {
public:
    ON_Circle() = default;  // unit circle in the world xy plane
    ON_Circle(const ON_Plane& plane_, double radius_) : plane(plane_), radius(radius_) {}
    ON_Circle(const ON_3dPoint& center, double radius_);

    bool Create(const ON_Plane& plane_, double radius_);
    bool IsValid() const;  // a valid plane and a positive radius
    const ON_3dPoint& Center() const { return plane.origin; }
    const ON_3dVector& Normal() const { return plane.zaxis; }
    double Radius() const { return radius; }
    double Circumference() const { return 2.0 * ON_PI * radius; }
    ON_3dPoint PointAt(double angle) const;
    ON_3dVector DerivativeAt(int order, double angle) const;
    ON_3dVector TangentAt(double angle) const;
    bool ClosestPointTo(const ON_3dPoint& p, double* angle) const;  // angle in [0, 2pi)
    ON_BoundingBox BoundingBox() const;

    ON_Plane plane;
    double radius = 1.0;
};

class KAM_PLATFORM_API ON_Arc : public ON_Circle {
public:
    ON_Arc() = default;  // a whole unit circle
    ON_Arc(const ON_Circle& circle, double angle_radians);
    ON_Arc(const ON_Circle& circle, ON_Interval angle_radians);
    ON_Arc(const ON_Plane& plane_, double radius_, double angle_radians);

    bool Create(const ON_Circle& circle, ON_Interval angle_radians);
    bool Create(const ON_Plane& plane_, double radius_, double angle_radians);
    // The arc from p through q to r: its plane's x axis points from the centre to p, so that the arc
    // starts at angle 0; false for points on one line.
    bool Create(const ON_3dPoint& p, const ON_3dPoint& q, const ON_3dPoint& r);
    bool IsValid() const;  // a valid circle and an increasing angle interval of at most one turn
    bool IsCircle() const;
    ON_Interval DomainRadians() const { return m_angle; }
    double AngleRadians() const { return m_angle.Length(); }
    ON_3dPoint StartPoint() const { return PointAt(m_angle[0]); }
    ON_3dPoint EndPoint() const { return PointAt(m_angle[1]); }
    ON_3dPoint MidPoint() const { return PointAt(m_angle.Mid()); }
    double Length() const { return radius * AngleRadians(); }
    // The same points in the other order: the plane flips and the angles follow.
    bool Reverse();
    ON_BoundingBox BoundingBox() const;

    ON_Interval m_angle{0.0, 2.0 * ON_PI};
};
