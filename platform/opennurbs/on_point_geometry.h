// ON_Point: a single point as document geometry (the value types are in on_point.h).
#pragma once

#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_point.h"

class KAM_PLATFORM_API ON_Point : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Point);

public:
    ON_Point() = default;
    explicit ON_Point(const ON_3dPoint& p) : point(p) {}

    ON::object_type ObjectType() const override { return ON::point_object; }
    int Dimension() const override { return 3; }
    bool IsValid() const override { return point.IsValid(); }
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_3dPoint point;
};
