// KAM_Vertex3d: a single point as a geometry object.
#pragma once

#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"

// A single point as a geometry object, so that a point can be a feature's geometry, be serialised and
// be transformed like any other geometry.
KAM_DECLARE_BUILDER(KAM_Vertex3d);
class KAM_Vertex3d : public KAM_Geometry3d {
    KAM_DECLARE_KIND(KAM_Vertex3d, "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Vertex3d, 51, 1)
public:
    // Construction: at (0, 0, 0), or at the given point.
    KAM_Vertex3d() = default;
    explicit KAM_Vertex3d(const KAM_Point3d& point) : m_point(point) {}

    // Binary body: x, y, z as doubles; 24, or the reader's or writer's code of the point (-1, -2, -3
    // when x, y or z fails), kNotRegistered (also -1). A failed read leaves the point unchanged.
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    KAM_Geometry_ptr Duplicate() const override;
    // Both corners at the point; always true.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // The point through the transformation; always true.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    const KAM_Point3d& Point() const { return m_point; }

private:
    KAM_Point3d m_point;
};
KAM_DECLARE_PTR(KAM_Vertex3d);
