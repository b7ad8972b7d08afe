// Planes as a frame and an equation, and plane equations on their own (clipping planes).
#pragma once

#include "platform/opennurbs/on_point.h"

class KAM_PLATFORM_API ON_PlaneEquation {
public:
    ON_PlaneEquation() = default;
    ON_PlaneEquation(double a, double b, double c, double d_) : x(a), y(b), z(c), d(d_) {}
    bool Create(const ON_3dPoint& point, const ON_3dVector& normal);  // false for a zero normal
    bool IsValid() const;
    double ValueAt(const ON_3dPoint& p) const { return x * p.x + y * p.y + z * p.z + d; }

    double x = 0.0, y = 0.0, z = 0.0, d = 0.0;
};

class KAM_PLATFORM_API ON_Plane {
public:
    ON_Plane();  // the world xy plane
    ON_Plane(const ON_3dPoint& origin, const ON_3dVector& normal);
    ON_Plane(const ON_3dPoint& origin, const ON_3dVector& x_dir, const ON_3dVector& y_dir);
    static const ON_Plane World_xy;

    // The x axis is the world axis least parallel to the normal, projected onto the plane.
    bool CreateFromNormal(const ON_3dPoint& origin, const ON_3dVector& normal);
    // x is x_dir unitised; y is y_dir made perpendicular to it.
    bool CreateFromFrame(const ON_3dPoint& origin, const ON_3dVector& x_dir, const ON_3dVector& y_dir);
    bool IsValid() const;
    const ON_3dVector& Normal() const { return zaxis; }
    ON_3dPoint PointAt(double s, double t) const;
    ON_3dPoint PointAt(double s, double t, double c) const;
    bool ClosestPointTo(const ON_3dPoint& p, double* s, double* t) const;
    ON_3dPoint ClosestPointTo(const ON_3dPoint& p) const;
    double DistanceTo(const ON_3dPoint& p) const;  // signed, along the normal
    void UpdateEquation();
    void Flip();  // swaps x and y, reverses the normal

    ON_3dPoint origin;
    ON_3dVector xaxis;
    ON_3dVector yaxis;
    ON_3dVector zaxis;
    ON_PlaneEquation plane_equation;
};
