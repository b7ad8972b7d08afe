// The wavy bicubic and knot builder the loop-patch benchmarks cut their holes into.
#pragma once

#include <cmath>

#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace loop_patch_bench {

inline KAM_KnotVector Knots(int degree, const double* k, int n) {
    KAM_KnotVector kv;
    kv.SetDegree(degree);
    kv.SetCount(n - degree + 1);
    (void)kv.Allocate();  // valid sizes
    (void)kv.SetKnots(k, n);
    return kv;
}

inline KAM_Surface_ptr Bicubic() {
    const double k[] = {0, 0, 0, 1, 2, 3, 3, 3};
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3, 3, 6, 6, false));
    (void)s->Knots(0).SetKnots(k, 8);  // fixed sizes that fit
    (void)s->Knots(1).SetKnots(k, 8);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            s->SetCV(i, j, KAM_Point3d(0.6 * i, 0.6 * j, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j)));
    return s;
}

}  // namespace loop_patch_bench
