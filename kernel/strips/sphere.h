// KAM_Sphere: a centre and three axes, the constraint geometry of handles dragged on a sphere.
#pragma once

#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"

// A sphere given by its centre and three axis vectors; the length of the first axis is the radius of
// every operation (after a non-uniform transformation the axes may differ). Not a parametric surface
// and not serialisable. A default sphere is the unit sphere about the origin.
class KAM_Sphere : public KAM_Geometry3d {
    KAM_DECLARE_KIND(KAM_Sphere, "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Construction
    KAM_Sphere() = default;
    KAM_Sphere(const KAM_Point3d& centre, double radius) : m_centre(centre) { SetRadius(radius); }

    // Queries
    // The centre has no unset coordinate and each axis has a positive squared length.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // False when invalid; else the cube of half-side |axisX| about the centre.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    const KAM_Point3d& Centre() const { return m_centre; }
    const KAM_Point3d& AxisX() const { return m_axisX; }
    const KAM_Point3d& AxisY() const { return m_axisY; }
    const KAM_Point3d& AxisZ() const { return m_axisZ; }
    double Radius() const { return m_axisX.Length(); }
    // The radial projection of p onto the sphere; false, out untouched, for p at the centre.
    [[nodiscard]] bool ProjectPoint(const KAM_Point3d& p, KAM_Point3d& out) const;

    // Edits
    // The centre as a point, the axes as vectors; always true, without a validity test.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;
    // The axes become r times the world axes, whatever they were.
    void SetRadius(double r);
    void SetCentre(const KAM_Point3d& centre) { m_centre = centre; }

private:
    KAM_Point3d m_centre{0, 0, 0};
    KAM_Point3d m_axisX{1, 0, 0};
    KAM_Point3d m_axisY{0, 1, 0};
    KAM_Point3d m_axisZ{0, 0, 1};
};
KAM_DECLARE_PTR(KAM_Sphere);
