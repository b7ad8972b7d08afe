// KAM_Sphere: validity, copy, box, transformation and radial projection.
#include "kernel/strips/sphere.h"

#include <cmath>

#include "kernel/base/xform.h"

bool KAM_Sphere::IsValid() const {
    // The unset value is compared exactly: it is a marker, not a measurement.
    for (int i = 0; i < 3; ++i)
        if (m_centre[i] == KAM_UNSET_VALUE) return false;
    return m_axisX.SquaredLength() > 0 && m_axisY.SquaredLength() > 0 && m_axisZ.SquaredLength() > 0;
}

KAM_Geometry_ptr KAM_Sphere::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_Sphere(*this)); }

bool KAM_Sphere::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!IsValid()) return false;
    const double r = Radius();
    box = KAM_BoundingBox();
    (void)box.Union(m_centre - KAM_Point3d(r, r, r));  // whether the box grew is of no interest
    (void)box.Union(m_centre + KAM_Point3d(r, r, r));
    return true;
}

bool KAM_Sphere::ProjectPoint(const KAM_Point3d& p, KAM_Point3d& out) const {
    const KAM_Point3d d = p - m_centre;
    const double d2 = d.SquaredLength();
    if (!(d2 > 0)) return false;
    out = m_centre + (Radius() / std::sqrt(d2)) * d;
    return true;
}

bool KAM_Sphere::Transform(const KAM_Xform& xform) {
    xform.TransformPoint(m_centre, m_centre);
    xform.TransformVector(m_axisX, m_axisX);
    xform.TransformVector(m_axisY, m_axisY);
    xform.TransformVector(m_axisZ, m_axisZ);
    return true;
}

void KAM_Sphere::SetRadius(double r) {
    m_axisX = {r, 0, 0};
    m_axisY = {0, r, 0};
    m_axisZ = {0, 0, r};
}
