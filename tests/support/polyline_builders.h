// A space polyline curve from lists of points and parameters, shared by the strip and measure tests.
#pragma once

#include <vector>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/point3d.h"
#include "kernel/base/polyline_curve3d.h"

inline KAM_Curve3d_ptr Polyline(const std::vector<KAM_Point3d>& points, const std::vector<double>& parameters) {
    KAM_ObjectArray<KAM_Point3d> p;
    for (const KAM_Point3d& q : points) p.Append(q);
    KAM_Array<double> t;
    for (double v : parameters) t.Append(v);
    return KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(p, t));
}
