// Surface conversions: round trips of NURBS, revolution and sum surfaces evaluated on both sides,
// refusals that leave the target alone, and the sum surface's partly filled target.
#include "document/conversions/surface_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "document/conversions/curve_conversions.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "tests/document/conversions/conversion_test_util.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

using conversion_test::BoxSize;
using conversion_test::MaxDistance;

// Degrees (du, dv), counts (nu, nv), clamped uneven knots, random points and weights in [0.5, 2].
ON_NurbsSurface RandomSurface(std::mt19937& rng, int du, int dv, int nu, int nv, bool rational) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0), weight(0.5, 2.0), gap(0.5, 1.5);
    ON_NurbsSurface s(3, rational, du + 1, dv + 1, nu, nv);
    for (int dir = 0; dir < 2; ++dir) {
        const int d = dir ? dv : du;
        const int n = dir ? nv : nu;
        double t = 0.0;
        for (int i = 0; i < d + n - 1; ++i) {
            if (i >= d && i <= n - 1) t += gap(rng);
            EXPECT_TRUE(s.SetKnot(dir, i, t));
        }
    }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double x = coord(rng);
            const double y = coord(rng);
            const double z = coord(rng);
            const double w = rational ? weight(rng) : 1.0;
            EXPECT_TRUE(s.SetCV(i, j, ON_4dPoint(x * w + i, y * w + j, z * w, w)));
        }
    return s;
}

TEST(SurfaceConversions, NurbsSurfacesRoundTrip) {
    std::mt19937 rng(2221);
    struct Case {
        const char* name;
        int du, dv, nu, nv;
        bool rational;
    };
    const Case cases[] = {{"degrees (3, 2), counts (4, 3)", 3, 2, 4, 3, true},
                          {"bicubic 7 x 6", 3, 3, 7, 6, false},
                          {"linear by quintic", 1, 5, 3, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ON_NurbsSurface host = RandomSurface(rng, c.du, c.dv, c.nu, c.nv, c.rational);
        ASSERT_TRUE(host.IsValid());
        const double tol = 1e-12 * BoxSize(host);
        KAM_NurbsSurface kernel;
        ASSERT_TRUE(ConvertONNurbsSurfaceToNurbsSurface(host, kernel));
        ASSERT_TRUE(kernel.IsValid());
        EXPECT_EQ(kernel.IsRational(), c.rational);
        EXPECT_LE(MaxDistance(host, kernel), tol);
        ON_NurbsSurface back;
        ASSERT_TRUE(ConvertNurbsSurfaceToONNurbsSurface(kernel, back));
        EXPECT_TRUE(back.IsValid());
        EXPECT_LE(MaxDistance(back, kernel), tol);
        for (int dir = 0; dir < 2; ++dir)
            for (int i = 0; i < host.KnotCount(dir); ++i) EXPECT_EQ(back.Knot(dir, i), host.Knot(dir, i));
    }
}

// Hundreds of random surfaces of degrees 1 to 6 each way, rational or not: both evaluators agree.
TEST(SurfaceConversions, RandomNurbsSurfacesAgreeWithTheHostEvaluator) {
    std::mt19937 rng(2226);
    std::uniform_int_distribution<int> degree_draw(1, 6), extra_draw(1, 4), coin(0, 1);
    for (int trial = 0; trial < 300; ++trial) {
        const int du = degree_draw(rng);
        const int dv = degree_draw(rng);
        const int nu = du + extra_draw(rng);
        const int nv = dv + extra_draw(rng);
        const bool rational = coin(rng) == 1;
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " degrees " << du << ", " << dv);
        const ON_NurbsSurface host = RandomSurface(rng, du, dv, nu, nv, rational);
        ASSERT_TRUE(host.IsValid());
        KAM_NurbsSurface kernel;
        ASSERT_TRUE(ConvertONNurbsSurfaceToNurbsSurface(host, kernel));
        ASSERT_LE(MaxDistance(host, kernel, 64), 1e-12 * BoxSize(host));
        ON_NurbsSurface back;
        ASSERT_TRUE(ConvertNurbsSurfaceToONNurbsSurface(kernel, back));
        ASSERT_EQ(back.m_knot[0], host.m_knot[0]);
        ASSERT_EQ(back.m_knot[1], host.m_knot[1]);
        ASSERT_EQ(back.m_cv.size(), host.m_cv.size());
        for (size_t k = 0; k < host.m_cv.size(); ++k) ASSERT_NEAR(back.m_cv[k], host.m_cv[k], 1e-14);
    }
}

TEST(SurfaceConversions, NurbsRefusalsLeaveTheTargetAlone) {
    std::mt19937 rng(2222);
    const ON_NurbsSurface good = RandomSurface(rng, 3, 2, 4, 3, true);
    KAM_NurbsSurface before;
    ASSERT_TRUE(ConvertONNurbsSurfaceToNurbsSurface(RandomSurface(rng, 2, 2, 3, 4, false), before));
    struct Case {
        const char* name;
        ON_NurbsSurface surface;
    };
    std::vector<Case> cases;
    {
        ON_NurbsSurface s = good;
        s.m_knot[1][2] = s.m_knot[1][0] - 1.0;
        cases.push_back({"decreasing v knots", s});
    }
    {
        ON_NurbsSurface s = good;
        s.CV(2, 1)[3] = 0.0;
        cases.push_back({"zero weight", s});
    }
    {
        ON_NurbsSurface s = good;
        s.m_cv_count[0] = s.m_order[0] - 1;
        cases.push_back({"u degree not below the count", s});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsSurface out(before);
        EXPECT_FALSE(ConvertONNurbsSurfaceToNurbsSurface(c.surface, out));
        EXPECT_TRUE(out.IsEqual(before, 0.0));
    }
    // A kernel surface with an unset v knot: the host surface keeps its contents.
    KAM_NurbsSurface unset;
    ASSERT_TRUE(ConvertONNurbsSurfaceToNurbsSurface(good, unset));
    *unset.Knots(1).KnotPtr(1) = KAM_UNSET_VALUE;
    ON_NurbsSurface out = good;
    EXPECT_FALSE(ConvertNurbsSurfaceToONNurbsSurface(unset, out));
    EXPECT_EQ(out.m_knot[1], good.m_knot[1]);
    EXPECT_EQ(out.m_cv, good.m_cv);
}

// A transposed host surface of revolution with its own angle parameters: the kernel surface is
// transposed, its direction-1 domain is the host's angle parameter interval, both evaluate alike,
// and the way back restores flag and interval.
TEST(SurfaceConversions, RevolutionSurfacesKeepFlagAndAngleParameters) {
    std::mt19937 rng(2223);
    ON_NurbsCurve profile = on_test::RandomCurve(rng, 3, true, 4, {1, 2});
    ASSERT_TRUE(profile.Transform(ON_Xform::Translation(ON_3dVector(3, 0, 0))));
    const ON_ArcCurve arc_profile(
        ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(2, 0, 1), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1)), 0.7),
               ON_Interval(0.2, 2.9)),
        -1.0, 1.0);
    struct Case {
        const char* name;
        const ON_Curve* profile;
        bool transposed;
    };
    const Case cases[] = {{"NURBS profile, transposed", &profile, true},
                          {"NURBS profile", &profile, false},
                          {"arc profile, transposed", &arc_profile, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_RevSurface host;
        ASSERT_TRUE(host.Create(*c.profile, ON_Line(ON_3dPoint(0.5, -0.2, 0), ON_3dPoint(0.7, 0.1, 2.5)),
                                ON_Interval(0.3, 2.5)));
        host.m_t = ON_Interval(1.0, 4.0);
        host.m_bTransposed = c.transposed;
        ASSERT_TRUE(host.IsValid());
        const double tol = 1e-12 * BoxSize(host);
        KAM_RevolutionSurface kernel;
        ASSERT_TRUE(ConvertONRevSurfaceToRevolutionSurface(host, kernel));
        EXPECT_EQ(kernel.m_transposed, c.transposed);
        EXPECT_EQ(kernel.Domain(c.transposed ? 1 : 0), KAM_Interval(1.0, 4.0));
        EXPECT_LE(MaxDistance(host, kernel), tol);
        ON_RevSurface back;
        ASSERT_TRUE(ConvertRevolutionSurfaceToONRevSurface(kernel, back));
        EXPECT_EQ(back.m_bTransposed, c.transposed);
        EXPECT_EQ(back.m_t, host.m_t);
        EXPECT_EQ(back.m_angle, host.m_angle);
        ASSERT_TRUE(back.IsValid());
        EXPECT_LE(MaxDistance(back, kernel), tol);
    }
    // An empty angle parameter interval is refused, and out keeps what it had.
    ON_RevSurface broken;
    ASSERT_TRUE(broken.Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0, 1)));
    KAM_RevolutionSurface kept;
    ASSERT_TRUE(ConvertONRevSurfaceToRevolutionSurface(broken, kept));
    broken.m_t = ON_Interval(2.0, 2.0);
    KAM_RevolutionSurface out(kept);
    EXPECT_FALSE(ConvertONRevSurfaceToRevolutionSurface(broken, out));
    EXPECT_EQ(out.m_domain, kept.m_domain);
}

// Point and first partials of a host and a kernel surface at the same parameters, over a grid of
// the kernel's angle and profile domains whichever way they run; the largest difference, infinite
// when an evaluation fails.
double MaxPartialDifference(const ON_Surface& host, const KAM_Surface& kernel) {
    const KAM_Interval du = kernel.Domain(0), dv = kernel.Domain(1);
    double worst = 0.0;
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) {
            const double u = du.ParameterAt(i / 12.0), v = dv.ParameterAt(j / 12.0);
            double k[9], h[9];
            if (!kernel.Evaluate(u, v, k, 1, 1, 1) || !host.Evaluate(u, v, 1, 3, h)) return INFINITY;
            for (int c = 0; c < 9; ++c) worst = std::fmax(worst, std::fabs(k[c] - h[c]));
        }
    return worst;
}

// Every order of angles and angle parameters, either flag: the host surface is valid, increasing in
// both, and has the kernel's points and partials at the kernel's parameters; back in the kernel the
// surface is the same again. A sweep of more than a turn is refused and leaves out alone.
TEST(SurfaceConversions, RevolutionSurfacesOfEveryAngleOrderRoundTrip) {
    std::mt19937 rng(9182);
    ON_NurbsCurve host_profile = on_test::RandomCurve(rng, 3, true, 4, {1, 2});
    ASSERT_TRUE(host_profile.Transform(ON_Xform::Translation(ON_3dVector(3, 0, 0))));
    KAM_Curve3d_ptr profile;
    ASSERT_TRUE(ConvertONCurveToCurve3d(&host_profile, profile));
    KAM_Point3d direction(0.2, 0.3, 2.5);
    direction.Normalize();
    const KAM_Line axis(KAM_Point3d(0.5, -0.2, 0), direction);
    struct Case {
        const char* name;
        double a0, a1;
        bool set_domain;
        double d0, d1;
        bool transposed;
    };
    const Case cases[] = {
        {"increasing angles", 0.3, 2.5, false, 0, 0, false},
        {"decreasing angles", 2.5, 0.3, false, 0, 0, false},
        {"decreasing angles, transposed", 2.5, 0.3, false, 0, 0, true},
        {"decreasing angles through zero", 1.0, -4.0, false, 0, 0, false},
        {"increasing angles, decreasing domain", 0.3, 2.5, true, 4.0, 1.0, false},
        {"decreasing angles, decreasing domain", 2.5, 0.3, true, 4.0, 1.0, true},
        {"decreasing angles, increasing domain", 2.5, 0.3, true, 1.0, 4.0, false},
        {"a full turn backwards", 2.0 * ON_PI, 0.0, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_RevolutionSurface kernel(KAM_Curve3d_ptr(profile->Duplicate()), axis, c.a0, c.a1);
        if (c.transposed) {
            ASSERT_TRUE(kernel.Transpose());
        }
        if (c.set_domain) {
            ASSERT_TRUE(kernel.SetDomain(kernel.AngleDirection(), KAM_Interval(c.d0, c.d1)));
        }
        ASSERT_TRUE(kernel.IsValid());
        ON_RevSurface host;
        ASSERT_TRUE(ConvertRevolutionSurfaceToONRevSurface(kernel, host));
        ASSERT_TRUE(host.IsValid());
        EXPECT_LT(host.m_angle[0], host.m_angle[1]);
        EXPECT_LT(host.m_t[0], host.m_t[1]);
        EXPECT_EQ(host.m_bTransposed, c.transposed);
        const double tol = 1e-12 * BoxSize(host);
        EXPECT_LE(MaxPartialDifference(host, kernel), tol);
        KAM_RevolutionSurface back;
        ASSERT_TRUE(ConvertONRevSurfaceToRevolutionSurface(host, back));
        EXPECT_LE(MaxPartialDifference(host, back), tol);
    }
    KAM_RevolutionSurface too_far(profile, axis, 7.0, 0.0);
    ASSERT_TRUE(too_far.IsValid());
    ON_RevSurface out;
    ASSERT_TRUE(out.Create(host_profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 1.0)));
    EXPECT_FALSE(ConvertRevolutionSurfaceToONRevSurface(too_far, out));
    EXPECT_EQ(out.m_angle, ON_Interval(0.0, 1.0));
    EXPECT_EQ(out.m_axis.to, ON_3dPoint(0, 0, 1));
}

TEST(SurfaceConversions, SumSurfacesRoundTripWithTheBaseVector) {
    std::mt19937 rng(2224);
    const ON_NurbsCurve a = on_test::RandomCurve(rng, 3, true, 4, {1, 1});
    const ON_NurbsCurve b = on_test::RandomCurve(rng, 3, false, 3, {2});
    const ON_ArcCurve arc(ON_Arc(ON_Circle(ON_Plane(), 1.5), ON_Interval(0, 2)), 5.0, 6.0);
    struct Case {
        const char* name;
        const ON_Curve* first;
        const ON_Curve* second;
    };
    const Case cases[] = {{"NURBS and NURBS", &a, &b}, {"NURBS and arc", &a, &arc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_SumSurface host;
        ASSERT_TRUE(host.Create(*c.first, *c.second));
        host.m_basepoint = ON_3dVector(1, 2, 3);
        ASSERT_TRUE(host.IsValid());
        const double tol = 1e-12 * BoxSize(host);
        KAM_SumSurface kernel;
        ASSERT_TRUE(ConvertONSumSurfaceToSumSurface(host, kernel));
        EXPECT_EQ(kernel.m_basePoint, KAM_Point3d(-1, -2, -3));
        EXPECT_LE(MaxDistance(host, kernel), tol);
        ON_SumSurface back;
        ASSERT_TRUE(ConvertSumSurfaceToONSumSurface(kernel, back));
        EXPECT_EQ(back.m_basepoint, host.m_basepoint);
        EXPECT_LE(MaxDistance(back, kernel), tol);
        // The stored box holds the surface.
        double worst = 0.0;
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                const ON_3dPoint p =
                    back.PointAt(back.Domain(0).ParameterAt(i / 20.0), back.Domain(1).ParameterAt(j / 20.0));
                for (int k = 0; k < 3; ++k)
                    worst = std::fmax(worst, std::fmax(back.m_bbox.m_min[k] - p[k], p[k] - back.m_bbox.m_max[k]));
            }
        EXPECT_LE(worst, 1e-12);
    }
}

// A kernel sum surface whose second curve has no host kind: base vector, box and first curve are
// written, the second slot is emptied, and the answer is false.
TEST(SurfaceConversions, SumSurfaceWithAStripIsPartlyFilled) {
    std::mt19937 rng(2225);
    const ON_NurbsCurve a = on_test::RandomCurve(rng, 3, false, 4, {1});
    KAM_Curve3d_ptr first, second;
    ASSERT_TRUE(ConvertONCurveToCurve3d(&a, first));
    ASSERT_TRUE(ConvertONCurveToCurve3d(&a, second));
    KAM_SumSurface kernel;
    kernel.SetCurve1(first);
    kernel.SetCurve2(KAM_Curve3d_ptr::Adopt(new KAM_CurveStrip(second)));
    kernel.m_basePoint = KAM_Point3d(0.5, 0, 0);
    ASSERT_TRUE(kernel.IsValid());
    ON_SumSurface out;
    ASSERT_TRUE(out.Create(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)),
                           ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0))));
    EXPECT_FALSE(ConvertSumSurfaceToONSumSurface(kernel, out));
    EXPECT_EQ(out.m_basepoint, ON_3dVector(-0.5, 0, 0));
    ASSERT_NE(ON_NurbsCurve::Cast(out.m_curve[0]), nullptr);
    EXPECT_EQ(out.m_curve[1], nullptr);
    EXPECT_TRUE(out.m_bbox.IsValid());
    // The way in refuses an invalid host surface without touching out.
    KAM_SumSurface untouched(kernel);
    ON_SumSurface invalid;
    EXPECT_FALSE(ConvertONSumSurfaceToSumSurface(invalid, untouched));
    EXPECT_EQ(untouched.m_basePoint, kernel.m_basePoint);
}

}  // namespace
