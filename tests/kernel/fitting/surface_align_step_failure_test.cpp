// The surface alignment operator and a target strip that carries a NaN control point behind its
// boundary row: one edge at order 1 to 3 against it, the opposite edge at order 4 against a sound
// neighbour. Samples the target cannot give are skipped, so the run may succeed on the rest, but never
// with a non-finite control point, and the input stays as it was.
// Before, the edge steps wrote the non-finite rows and Align answered true with NaN control points.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

KAM_KnotVector Cubic(int controlPoints) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= controlPoints - 3; ++i) breaks.Append(double(i));
    return KAM_KnotVector(3, breaks, false);
}

// A bicubic of n x n control points over the unit square shifted by (x0, y0) on a wavy graph; with
// `spoiled` the control point (n / 2, n - 2), in the second row from the v-max edge, is NaN.
KAM_NurbsSurface_ptr Patch(int n, int x0, int y0, bool spoiled = false) {
    KAM_Matrix<KAM_Point3d> net(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = x0 + double(i) / (n - 1), y = y0 + double(j) / (n - 1);
            double z = 0.3 * std::sin(1.7 * x + 0.3) * std::cos(1.2 * y - 0.4);
            if (x0 == 0 && y0 == 0) z += 0.02 * std::sin(3.0 * x + 2.0 * y);
            net(i, j) = KAM_Point3d(x, y, spoiled && i == n / 2 && j == n - 2 ? std::nan("") : z);
        }
    return KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(Cubic(n), Cubic(n), &net, nullptr));
}

bool SameNet(const KAM_NurbsSurface& a, const KAM_NurbsSurface& b) {
    if (a.Count(0) != b.Count(0) || a.Count(1) != b.Count(1)) return false;
    for (int i = 0; i < a.Count(0); ++i)
        for (int j = 0; j < a.Count(1); ++j) {
            KAM_Point3d p, q;
            if (!a.GetCV(i, j, p) || !b.GetCV(i, j, q) || p != q) return false;
        }
    return true;
}

int NonFiniteControlPoints(const KAM_Surface_ptr& surface) {
    const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(surface);
    if (!s) return 0;
    int bad = 0;
    for (int i = 0; i < s->Count(0); ++i)
        for (int j = 0; j < s->Count(1); ++j) {
            KAM_Point3d p;
            if (!s->GetCV(i, j, p) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) ++bad;
        }
    return bad;
}

TEST(SurfaceAlignStepFailure, NonFiniteTargetNeverGivesANonFiniteResult) {
    const int n = 10;
    KAM_NurbsSurface_ptr input = Patch(n, 0, 0);
    const KAM_NurbsSurface_ptr before = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*input));
    for (int order = 1; order <= 3; ++order)
        for (bool opposite : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "the spoiled edge at order " << order << (opposite ? ", opposite at 4" : ""));
            KAM_SurfaceAlignOperator op;
            op.Surface = KAM_Surface_ptr(input);
            op.TargetStrips[0] =
                KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(2, KAM_Surface_ptr(Patch(n, 0, -1, true))));
            op.Continuity[0] = order;
            if (opposite) {
                op.TargetStrips[2] =
                    KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(0, KAM_Surface_ptr(Patch(n, 0, 1))));
                op.Continuity[2] = 4;
            }
            const bool aligned = op.Align();
            EXPECT_EQ(aligned, bool(op.ResultSurface()));
            EXPECT_EQ(NonFiniteControlPoints(op.ResultSurface()), 0);
            EXPECT_TRUE(SameNet(*input, *before));
        }
}

}  // namespace
