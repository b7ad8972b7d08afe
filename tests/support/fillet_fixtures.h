// Flat patches and one-face lists for the fillet tests.
#pragma once

#include <gtest/gtest.h>

#include "core/array_holder.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace fillet_fixtures {

// The flat patch origin + u e1 + v e2 over [0, 1] x [0, 1]; its normal is along e1 x e2.
inline KAM_Surface_ptr Parallelogram(const KAM_Point3d& origin, const KAM_Point3d& e1, const KAM_Point3d& e2) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(1, 1, 2, 2, false));
    const double k[] = {0.0, 1.0};
    EXPECT_TRUE(s->Knots(0).SetKnots(k, 2));
    EXPECT_TRUE(s->Knots(1).SetKnots(k, 2));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_TRUE(s->SetCV(i, j, origin + double(i) * e1 + double(j) * e2));
    return KAM_Surface_ptr(s);
}

// A side of one surface or face.
inline KAM_ArrayHolder<KAM_Geometry3d_ptr> One(const KAM_Geometry3d_ptr& g) {
    KAM_ArrayHolder<KAM_Geometry3d_ptr> list;
    list.Append(g);
    return list;
}
inline KAM_ArrayHolder<KAM_Geometry3d_ptr> One(const KAM_Surface_ptr& s) { return One(KAM_Geometry3d_ptr(s)); }

}  // namespace fillet_fixtures
