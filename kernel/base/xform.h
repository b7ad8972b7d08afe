// KAM_Xform: a row-major 4 x 4 transformation.
#pragma once

#include "kernel/base/point3d.h"

struct KAM_Frame;
struct KAM_Plane;

// A 4 x 4 transformation, row-major; column 3 of rows 0 to 2 is the translation. Points map through
// rows 0 to 2 only (no division by a fourth coordinate). A default transform is the identity.
struct KAM_Xform {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    // Making transforms: each fills this transform and returns it.
    KAM_Xform& SetIdentity();
    // Coordinates relative to from into coordinates relative to to; the identity when to is not valid.
    KAM_Xform& ChangeOfFrame(const KAM_Frame& from, const KAM_Frame& to);
    KAM_Xform& Scale(const KAM_Point3d& centre, double s);
    // I - (1 - s) n n^T / |n|^2 about the plane: distances from it multiplied by s, so that s = 0
    // projects onto it; the identity for a normal of squared length below the zero tolerance.
    KAM_Xform& ScaleAlongNormal(const KAM_Plane& plane, double s);
    // Rotation by angle (radians, counter-clockwise seen from the axis tip) about the line through
    // centre, with the part perpendicular to the axis scaled by radialScale, then a shift along the unit
    // axis; the identity for an axis of squared length below the zero tolerance.
    KAM_Xform& Rotation(const KAM_Point3d& centre, const KAM_Point3d& axis, double angle, double radialScale = 1.0,
                        double axialShift = 0.0);
    // The similarity taking p1 to p2 and p3 to p4; the plain translation when p3 is too close to p1 for
    // the scale to have a value.
    KAM_Xform& SegmentToSegment(const KAM_Point3d& p1, const KAM_Point3d& p2, const KAM_Point3d& p3,
                                const KAM_Point3d& p4);

    // Combining: this becomes other . this (this first, then other). Row 3 is kept.
    KAM_Xform& operator*=(const KAM_Xform& other);

    // Applying; input and result may be the same storage.
    void TransformPoint(const KAM_Point3d& p, KAM_Point3d& result) const;
    void TransformVector(const KAM_Point3d& v, KAM_Point3d& result) const;
    KAM_Point3d TransformPoint(const KAM_Point3d& p) const {
        KAM_Point3d r;
        TransformPoint(p, r);
        return r;
    }
    KAM_Point3d TransformVector(const KAM_Point3d& v) const {
        KAM_Point3d r;
        TransformVector(v, r);
        return r;
    }
    // n = 3: a point (x, y, z); n = 4: the full matrix times (x, y, z, w). Other n write nothing.
    void TransformHomogeneous(int n, const double* values, double* result) const;
};

// The product a . b (b applied first).
KAM_Xform operator*(const KAM_Xform& a, const KAM_Xform& b);
