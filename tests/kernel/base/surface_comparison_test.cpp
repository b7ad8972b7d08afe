// Tests of KAM_Surface::IsSameSurface for each kind, within and beyond the tolerance.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kernel/base/line.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/helix_surface.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"

namespace {

KAM_NurbsCurve3d_ptr Cubic(double dx, const KAM_Point3d& offset) {
    const std::vector<double> knots = {0, 0, 0, 1, 2, 2, 2};
    const KAM_Point3d cvs[5] = {{2, 0, 0}, {3, 1, 1}, {2.5, -1, 2}, {4, 0.5, 3}, {3, 0, 4}};
    KAM_NurbsCurve3d_ptr c = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(3, 5, false));
    EXPECT_TRUE(c->Engine().Knots().SetKnots(knots.data(), int(knots.size())));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(c->SetCV(i, cvs[i] + offset + KAM_Point3d(i == 2 ? dx : 0.0, 0, 0)));
    return c;
}

// Each maker builds the same surface for dx = 0; dx moves one control value by dx.
KAM_Surface_ptr MakeNurbs(double dx) {
    auto* s = new KAM_NurbsSurface(3, 2, 4, 3, true);
    const std::vector<double> ku = {0, 0, 0, 1, 1, 1}, kv = {0, 0, 1, 1};
    EXPECT_TRUE(s->Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s->Knots(1).SetKnots(kv.data(), int(kv.size())));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(i + (i == 1 && j == 1 ? dx : 0.0), j, 0.3 * i * j)));
            EXPECT_TRUE(s->SetWeight(i, j, 1.0 + 0.1 * (i + j)));
        }
    EXPECT_TRUE(s->IsValid());
    return KAM_Surface_ptr::Adopt(s);
}

KAM_Surface_ptr MakeRevolution(double dx) {
    return KAM_Surface_ptr::Adopt(new KAM_RevolutionSurface(KAM_Curve3d_ptr(Cubic(dx, {0, 0, 0})),
                                                            KAM_Line({0.5, -0.2, 0.1}, {0.3, 0.4, 1.0}), 0.2, 2.5));
}

KAM_Surface_ptr MakeHelix(double dx) {
    return KAM_Surface_ptr::Adopt(new KAM_HelixSurface(KAM_Curve3d_ptr(Cubic(dx, {0, 0, 0})),
                                                       KAM_Line({0.5, -0.2, 0.1}, {0.3, 0.4, 1.0}), 0.35, 0.2, 2.5));
}

KAM_Surface_ptr MakeSum(double dx) {
    auto* s = new KAM_SumSurface();
    s->SetCurve1(KAM_Curve3d_ptr(Cubic(dx, {0, 0, 0})));
    s->SetCurve2(KAM_Curve3d_ptr(Cubic(0.0, {1, 2, -1})));
    s->m_basePoint = KAM_Point3d(0.5, 0.5, 0.5);
    return KAM_Surface_ptr::Adopt(s);
}

}  // namespace

// Same, moved within and beyond the tolerance, reparametrised, and a copy compared both ways.
TEST(SurfaceComparison, EachKindByItsOwnComparison) {
    struct Case {
        const char* name;
        std::function<KAM_Surface_ptr(double)> make;
    };
    const Case cases[] = {{"nurbs", MakeNurbs}, {"revolution", MakeRevolution}, {"helix", MakeHelix}, {"sum", MakeSum}};
    constexpr double kTolerance = 1e-4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Surface_ptr a = c.make(0.0);
        ASSERT_TRUE(a->IsValid());
        EXPECT_TRUE(a->IsSameSurface(*a, kTolerance));
        const KAM_Surface_ptr copy(a->Duplicate());
        ASSERT_TRUE(copy);
        EXPECT_TRUE(a->IsSameSurface(*copy, kTolerance));
        EXPECT_TRUE(copy->IsSameSurface(*a, kTolerance));

        const KAM_Surface_ptr near = c.make(0.3 * kTolerance), far = c.make(30 * kTolerance);
        EXPECT_TRUE(a->IsSameSurface(*near, kTolerance));
        EXPECT_FALSE(a->IsSameSurface(*far, kTolerance));
        EXPECT_FALSE(far->IsSameSurface(*a, kTolerance));

        // The same point set over another domain is another surface. Made afresh: a helix copy
        // shares its profile, whose domain this changes.
        const KAM_Surface_ptr moved = c.make(0.0);
        const KAM_Interval d = moved->Domain(1);
        ASSERT_TRUE(moved->SetDomain(1, KAM_Interval(d.t0 + 1.0, d.t1 + 3.0)));
        EXPECT_FALSE(a->IsSameSurface(*moved, kTolerance));
    }
}

TEST(SurfaceComparison, DifferentKindsAreNeverTheSame) {
    const KAM_Surface_ptr nurbs = MakeNurbs(0.0), revolution = MakeRevolution(0.0), sum = MakeSum(0.0);
    EXPECT_FALSE(nurbs->IsSameSurface(*revolution, 1.0));
    // Without lift a helix sweeps the same points as the surface of revolution.
    KAM_HelixSurface_ptr flat(MakeHelix(0.0));
    flat->m_lift = 0.0;
    EXPECT_NEAR(flat->PointAt(1.3, 0.7, 0, 0).x, revolution->PointAt(1.3, 0.7, 0, 0).x, 1e-12);
    EXPECT_FALSE(flat->IsSameSurface(*revolution, 1.0));
    EXPECT_FALSE(revolution->IsSameSurface(*flat, 1.0));
    EXPECT_FALSE(revolution->IsSameSurface(*sum, 1.0));
    EXPECT_FALSE(sum->IsSameSurface(*nurbs, 1.0));

    // The exact NURBS form of a surface of revolution describes the same geometry, yet only surfaces of
    // one kind are compared.
    const KAM_NurbsSurface_ptr exact = KAM_KindCast<KAM_RevolutionSurface>(revolution)->ToNurbsSurface();
    ASSERT_TRUE(exact);
    for (int side = 0; side < 4; ++side) {
        KAM_Curve3d_ptr a, b;
        ASSERT_TRUE(revolution->BoundaryCurve(side, a));
        ASSERT_TRUE(exact->BoundaryCurve(side, b));
        const KAM_Point3d p = a->PointAtStart(), q = b->PointAtStart();
        ASSERT_NEAR(p.x, q.x, 1e-9);
        ASSERT_NEAR(p.z, q.z, 1e-9);
    }
    EXPECT_FALSE(revolution->IsSameSurface(*exact, 1.0));
    EXPECT_FALSE(exact->IsSameSurface(*revolution, 1.0));
}
