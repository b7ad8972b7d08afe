// Rebuilding a triangular patch's inner net from its kept edge rows.
#include "kernel/patches/triangle_patch_refinement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A flat patch whose net is affine in its indices, inner points then scattered: the kept rows alone
// must bring every rebuilt point back onto the affine net, and the kept rows never move.
TEST(RefineTriangleBezierSurface, RebuildsAnAffineInteriorFromTheKeptRows) {
    for (int keep : {1, 2, 3}) {
        const int n = 3 * keep + 1;
        SCOPED_TRACE(keep);
        KAM_TriangleBezierSurface_ptr t = KAM_TriangleBezierSurface_ptr::Adopt(new KAM_TriangleBezierSurface(n, false));
        auto affine = [n](int a, int b) {
            const double x = double(a) / n, y = double(b) / n;
            return KAM_Point3d(2.0 * x + 0.5 * y, y - 0.25 * x, 0.3 * x - 0.2 * y + 1.0);
        };
        for (int a = 0; a <= n; ++a)
            for (int b = 0; a + b <= n; ++b) {
                const bool inner = a >= keep && b >= keep && n - a - b >= keep;
                const KAM_Point3d p = affine(a, b) + (inner ? KAM_Point3d(0.4, -0.3, 0.7) : KAM_Point3d(0, 0, 0));
                double* cv = t->CV(a, b, n - a - b);
                cv[0] = p.x;
                cv[1] = p.y;
                cv[2] = p.z;
            }
        ASSERT_TRUE(RefineTriangleBezierSurface(t, keep, keep, keep));
        for (int a = 0; a <= n; ++a)
            for (int b = 0; a + b <= n; ++b) {
                const double* cv = t->CV(a, b, n - a - b);
                const KAM_Point3d want = affine(a, b);
                EXPECT_NEAR(cv[0], want.x, 1e-13) << a << " " << b;
                EXPECT_NEAR(cv[1], want.y, 1e-13) << a << " " << b;
                EXPECT_NEAR(cv[2], want.z, 1e-13) << a << " " << b;
            }
    }
    EXPECT_FALSE(RefineTriangleBezierSurface(KAM_TriangleBezierSurface_ptr(), 1, 1, 1));
}

}  // namespace
