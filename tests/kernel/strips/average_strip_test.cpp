// Tests of KAM_AverageStrip: identical strips, averaged records at fit parameters, closed strips.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/average_strip.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/test_util.h"

namespace {

using query_geometry::MakeSurface;

// A polynomial bicubic whose u-max side runs along v over the given v knots; its cross partials
// along that side are polynomial on the same knots, so a fit on them is exact.
KAM_NurbsSurface_ptr Bicubic(const std::vector<double>& vKnots, double phase) {
    return MakeSurface(3, 3, {0, 0, 0, 1, 2, 2, 2}, vKnots, [=](int i, int j) {
        return KAM_Point3d(1.0 * i + 0.1 * j * j, 0.8 * j + 0.05 * i * j,
                           0.4 * std::sin(1.2 * i + phase) * std::cos(0.9 * j - phase));
    });
}

// A side strip whose order a join with a lower-order strip has lowered.
struct LoweredStrip : KAM_CurveOnSurfaceStrip {
    LoweredStrip(int side, const KAM_Surface_ptr& surface, int order) : KAM_CurveOnSurfaceStrip(side, surface) {
        LowerOrderForJoin(order);
    }
};

KAM_Strip_ptr SideStrip(const KAM_NurbsSurface_ptr& surface, int side, int order = 4) {
    KAM_Strip_ptr strip;
    strip = new LoweredStrip(side, KAM_Surface_ptr(surface), order);
    return strip;
}

KAM_Xform Translation(const KAM_Point3d& d) {
    KAM_Xform x;
    x.m[0][3] = d.x;
    x.m[1][3] = d.y;
    x.m[2][3] = d.z;
    return x;
}

double Scale(const KAM_Point3d& p) { return std::max(1.0, std::sqrt(DotProduct3d(p, p))); }

KAM_CurveDerivatives CrossCurve(const KAM_SurfaceDerivatives& r) {
    return KAM_CurveDerivatives(r.point, r.su, r.suu, r.suuu, r.suuuu);
}

TEST(AverageStrip, OfTwoIdenticalStripsIsTheStripItself) {
    const KAM_Strip_ptr strip = SideStrip(Bicubic({-1, -1, -1, 0, 0.5, 2, 2, 2}, 0.3), 1);
    const KAM_Strip_ptr twin(strip->Duplicate());
    for (bool merge : {true, false}) {
        for (int kind : {1, 2, 2147483646}) {
            SCOPED_TRACE(testing::Message() << "merge " << merge << " kind " << kind);
            KAM_AverageStrip average(strip, twin, kind, merge);
            ASSERT_TRUE(average.IsValid());
            EXPECT_EQ(average.Order(), 4);
            EXPECT_EQ(average.Domain(), strip->Domain());
            const KAM_Interval domain = strip->Domain();
            for (int i = 0; i <= 60; ++i) {
                const double t = domain.ParameterAt(i / 60.0);
                EXPECT_NEAR3D(average.PointAt(t, 1), strip->PointAt(t, 1), 1e-10);
                const KAM_CurveDerivatives a = average.CrossDerivatives(t, 4, 1);
                const KAM_CurveDerivatives b = strip->CrossDerivatives(t, 4, 1);
                ASSERT_EQ(a.order, 4);
                // Unit-speed blending rescales the cross curve; the other kinds keep its speed.
                if (kind == 2147483646) continue;
                EXPECT_NEAR3D(a.d1, b.d1, 1e-9 * Scale(b.d1)) << t;
                EXPECT_NEAR3D(a.d2, b.d2, 1e-9 * Scale(b.d2)) << t;
                EXPECT_NEAR3D(a.d3, b.d3, 1e-8 * Scale(b.d3)) << t;
                EXPECT_NEAR3D(a.d4, b.d4, 1e-8 * Scale(b.d4)) << t;
            }
        }
    }
}

// At every fitting parameter the strip's record has the averaged point and cross derivatives of
// the two strips, the second one sampled at the same normalised parameter of its own domain.
TEST(AverageStrip, RecordsAreTheAveragedOnesAtTheFittingParameters) {
    const KAM_NurbsSurface_ptr near = Bicubic({0, 0, 0, 1, 2, 3, 3, 3}, 0.0);
    // Normalised interior knots 1/3, 2/3 and 1/3, 1/2: the union has four spans, the intersection two.
    const KAM_NurbsSurface_ptr far = Bicubic({0, 0, 0, 1, 1.5, 3, 3, 3}, 0.5);
    const KAM_Xform shift = Translation(KAM_Point3d(0.3, -0.2, 0.6));
    ASSERT_TRUE(far->Transform(shift));
    ASSERT_TRUE(far->SetDomain(1, KAM_Interval(10, 20)));
    struct Case {
        const char* name;
        int firstOrder;
        bool merge;
        int kind;
        int spans;
    };
    const Case cases[] = {
        {"union, first speed", 4, true, 1, 4},
        {"intersection, second speed", 4, false, 2, 2},
        {"order 2 first strip", 2, true, 1, 4},
        {"order 0 first strip", 0, true, 2147483646, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Strip_ptr a = SideStrip(near, 1, c.firstOrder), b = SideStrip(far, 1);
        KAM_AverageStrip average(a, b, c.kind, c.merge);
        ASSERT_TRUE(average.IsValid());
        const int n = std::min(c.firstOrder, 4);
        EXPECT_EQ(average.Order(), n);
        for (int k = 0; k < KAM_AverageStrip::kCurveCount; ++k) EXPECT_EQ(bool(average.ControlCurve(k)), k <= n) << k;

        const KAM_KnotVector knots = average.GetKnotVector();
        EXPECT_EQ(knots.Domain(), a->Domain());
        EXPECT_EQ(knots.Degree(), 3);
        EXPECT_EQ(knots.SpanCount(), c.spans);
        KAM_Array<double> parameters;
        knots.GetSpanParameters(parameters, -1, 2);
        ASSERT_GT(parameters.GetCount(), 4);
        for (double u : parameters) {
            SCOPED_TRACE(u);
            const double v = 10.0 + 10.0 * a->Domain().NormalizedParameterAt(u);
            const KAM_CurveDerivatives expected = AverageCurveDerivatives(
                CrossCurve(a->SurfaceDerivatives(u, n, 0)), CrossCurve(b->SurfaceDerivatives(v, n, 0)), c.kind);
            const KAM_SurfaceDerivatives r = average.SurfaceDerivativesAt(u, 4, 0);
            ASSERT_EQ(r.order, n);
            EXPECT_NEAR3D(r.point, expected.point, 1e-10);
            const KAM_Point3d got[4] = {r.su, r.suu, r.suuu, r.suuuu};
            const KAM_Point3d want[4] = {expected.d1, expected.d2, expected.d3, expected.d4};
            for (int k = 1; k <= std::min(n, expected.order); ++k)
                EXPECT_NEAR3D(got[k - 1], want[k - 1], 1e-8 * Scale(want[k - 1])) << "order " << k;
            // The along partial is the position curve's derivative.
            if (n >= 1) {
                EXPECT_NEAR3D(r.sv, average.DerivativeAt(u, 0), 1e-12);
            }
        }
    }
}

// Periodic cubic rings of the given radius at heights 0 and 2: u runs around the axis.
KAM_NurbsSurface_ptr Cylinder(double radius) {
    std::vector<double> ku;
    for (int i = -2; i <= 10; ++i) ku.push_back(i);
    return MakeSurface(3, 1, ku, {0, 2}, [=](int i, int j) {
        const double a = 0.7853981633974483 * (i % 8);
        return KAM_Point3d(radius * std::cos(a), radius * std::sin(a), 2.0 * j);
    });
}

TEST(AverageStrip, ClosedStripsGiveAClosedAverage) {
    const KAM_Strip_ptr inner = SideStrip(Cylinder(1.0), 0), outer = SideStrip(Cylinder(2.0), 0);
    ASSERT_EQ(inner->ClosedContinuity(), 2);
    KAM_AverageStrip average(inner, outer, 1, true);
    ASSERT_TRUE(average.IsValid());
    EXPECT_TRUE(average.IsClosed(1e-12));
    EXPECT_EQ(average.ClosedContinuity(), 2);
    const KAM_Interval domain = average.Domain();
    for (int i = 0; i <= 32; ++i) {
        const double t = domain.ParameterAt(i / 32.0);
        const KAM_Point3d mean = 0.5 * (inner->PointAt(t, 1) + outer->PointAt(t, 1));
        EXPECT_NEAR3D(average.PointAt(t, 1), mean, 1e-10);
        // Both leave the lower ring across the side, -Sv: straight down, at the wall's speed.
        EXPECT_NEAR3D(average.CrossDerivatives(t, 1, 1).d1, KAM_Point3d(0, 0, -1), 1e-10);
    }
    const KAM_Point3d at3 = average.PointAt(3.0, 1), cross15 = average.ControlCurve(1)->PointAt(1.5, 1);
    ASSERT_TRUE(average.ChangeSeam(2.0, false, 0.01));
    EXPECT_NEAR(average.Domain().t0, 2.0, 1e-12);
    EXPECT_NEAR(average.Domain().t1, 10.0, 1e-12);
    EXPECT_NEAR3D(average.PointAt(3.0, 1), at3, 1e-12);
    // The control curves moved with it: what was at 1.5 is one period on.
    EXPECT_NEAR3D(average.ControlCurve(1)->PointAt(9.5, 1), cross15, 1e-12);
}

TEST(AverageStrip, RefusedInputsAndSharedPositionCurve) {
    const KAM_Strip_ptr good = SideStrip(Bicubic({0, 0, 0, 1, 2, 2, 2}, 0.1), 1);
    KAM_Strip_ptr invalid;
    invalid = new KAM_CurveOnSurfaceStrip(KAM_CurveOnSurface_ptr());
    struct Case {
        const char* name;
        KAM_Strip_ptr first, second;
    };
    const Case cases[] = {
        {"no first", KAM_Strip_ptr(), good},
        {"no second", good, KAM_Strip_ptr()},
        {"invalid second", good, invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_AverageStrip average(c.first, c.second, 1, true);
        EXPECT_FALSE(average.IsValid());
        EXPECT_EQ(average.Order(), -1);
        EXPECT_FALSE(average.ControlCurve(0));
        EXPECT_FALSE(average.Domain().IsSet());
        EXPECT_EQ(average.SurfaceDerivativesAt(0.5, 2, 0).order, -1);
        EXPECT_EQ(average.GetKnotVector().Count(), 0);
        EXPECT_FALSE(average.GetNurbsCurve());
    }

    KAM_AverageStrip average(good, good, 1, true);
    ASSERT_TRUE(average.IsValid());
    EXPECT_FALSE(average.ChangeSeam(0.5, false, 0.01));  // open
    const KAM_Point3d before = average.PointAt(0.5, 1);
    const KAM_Xform lift = Translation(KAM_Point3d(0, 0, 1));
    ASSERT_TRUE(average.GetNurbsCurve()->Transform(lift));
    EXPECT_NEAR3D(average.PointAt(0.5, 1), before + KAM_Point3d(0, 0, 1), 1e-12);

    // A copy owns its curves.
    const KAM_AverageStrip_ptr copy(average.Duplicate());
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->Transform(lift));
    EXPECT_NEAR3D(average.PointAt(0.5, 1), before + KAM_Point3d(0, 0, 1), 1e-12);
    EXPECT_NEAR3D(copy->PointAt(0.5, 1), before + KAM_Point3d(0, 0, 2), 1e-12);
}

}  // namespace
