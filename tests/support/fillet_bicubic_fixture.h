// The matched fillet a fillet command previews: between two bicubic faces of 10 spans along their
// edge, shared by the creator's benchmark and the test that holds its result.
#pragma once

#include <cmath>

#include "core/array_holder.h"
#include "kernel/creators/fillet_surface_creator.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace fillet_bicubic {

// Two bicubic faces meeting at right angles along y in [0, 20]: a floor that rises gently in z and a
// wall that waves in x, each of 10 spans along the edge and 3 across it.
inline KAM_FilletSurfaceCreator_ptr MatchedFillet() {
    constexpr double kEdge = 20.0;
    KAM_Array<double> along, across;
    for (int i = 0; i <= 10; ++i) along.Append(kEdge * i / 10.0);
    for (int i = 0; i <= 3; ++i) across.Append(12.0 * i / 3.0);
    const KAM_KnotVector u(3, along, false), v(3, across, false);
    KAM_NurbsSurface_ptr floor = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(u, v, false));
    KAM_NurbsSurface_ptr wall = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(u, v, false));
    bool ok = true;
    for (int i = 0; i < u.Count(); ++i) {
        const double y = u.GrevilleAbscissa(i);
        for (int j = 0; j < v.Count(); ++j) {
            const double t = v.GrevilleAbscissa(j);
            ok = ok && floor->SetCV(i, j, KAM_Point3d(t, y, 0.3 * std::sin(y / 4.0) * t / 12.0));
            ok = ok && wall->SetCV(i, j, KAM_Point3d(0.8 * std::sin(y / 3.0), y, t));
        }
    }
    KAM_FilletSurfaceCreator_ptr creator = KAM_FilletSurfaceCreator_ptr::Adopt(new KAM_FilletSurfaceCreator());
    KAM_ArrayHolder<KAM_Geometry3d_ptr> side0, side1;
    side0.Append(KAM_Geometry3d_ptr(floor));
    side1.Append(KAM_Geometry3d_ptr(wall));
    creator->SetFaces(0, side0);
    creator->SetFaces(1, side1);
    KAM_Point3d points[2] = {{4.0, 10.0, 0.0}, {0.0, 10.0, 4.0}}, vectors[2];
    creator->ComputeStartPoints(points, vectors);
    creator->m_radius = ok ? 2.0 : KAM_UNSET_VALUE;
    creator->m_filletType = 3;
    creator->m_match[0] = creator->m_match[1] = true;
    return creator;
}

}  // namespace fillet_bicubic
