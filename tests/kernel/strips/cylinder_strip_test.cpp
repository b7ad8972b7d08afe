// Tests of KAM_CylinderStrip: the closed-form records of C(v) + u D and the perpendicular frame.
#include "kernel/strips/cylinder_strip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::Dist;
using query_test::MakeCurve3d;

const KAM_Point3d kZero{0, 0, 0};

TEST(CylinderStrip, RecordIsTheCylindersClosedForm) {
    // A cubic, so that the v partials up to order 3 are all non-zero.
    const KAM_Curve3d_ptr curve = MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 2, -1}, {3, -1, 2}, {4, 1, 0.5}});
    const KAM_Point3d d{0.3, -0.2, 1.1};
    KAM_CylinderStrip strip(curve, d);
    ASSERT_TRUE(strip.IsValid());
    for (double t : {0.0, 0.35, 1.0}) {
        const KAM_CurveDerivatives c = curve->DerivativesAt(t, 4, 0);
        const KAM_SurfaceDerivatives r = strip.SurfaceDerivativesAt(t, 4, 0);
        ASSERT_EQ(r.order, 4);
        EXPECT_EQ(r.point, c.point);
        EXPECT_EQ(r.su, d);
        EXPECT_EQ(r.sv, c.d1);
        EXPECT_EQ(r.svv, c.d2);
        EXPECT_EQ(r.svvv, c.d3);
        EXPECT_EQ(r.svvvv, c.d4);
        for (const KAM_Point3d& mixed : {r.suu, r.suv, r.suuu, r.suuv, r.suvv, r.suuuu, r.suuuv, r.suuvv, r.suvvv})
            EXPECT_EQ(mixed, kZero);
        // The flag clear: the strip frame is the same record.
        EXPECT_TRUE(strip.StripDerivativesAt(t, 4, 0) == r);
    }
}

TEST(CylinderStrip, PerpendicularFlagGivesAUnitCrossInTheTangentPlane) {
    const KAM_Curve3d_ptr curve = MakeCurve3d(2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0.3}});
    // D not perpendicular to the curve.
    const KAM_Point3d d{0.8, 1.0, 0.4};
    KAM_CylinderStrip strip(curve, d);
    strip.SetPerpendicularCross(true);
    for (double t : {0.0, 0.5, 1.0}) {
        const KAM_Point3d tangent = curve->TangentAt(t, 0);
        KAM_SurfaceDerivatives plain = strip.SurfaceDerivativesAt(t, 2, 0);
        plain.ComputeNormal();
        const KAM_SurfaceDerivatives r = strip.StripDerivativesAt(t, 2, 0);
        ASSERT_EQ(r.order, 2);
        EXPECT_NEAR(r.su.Length(), 1.0, 1e-12);
        EXPECT_NEAR(DotProduct3d(r.su, tangent), 0.0, 1e-12);
        EXPECT_NEAR(DotProduct3d(r.su, plain.normal), 0.0, 1e-12);  // in the tangent plane of D and T
        EXPECT_LE(Dist(r.sv, tangent), 1e-12);
        // The frame runs across towards T x N of the cylinder.
        EXPECT_GT(DotProduct3d(r.su, CrossProduct3d(tangent, plain.normal)), 0.0);
        // Same surface: along the unit tangent the curve runs at speed 1, so Svv = C'' / |C'|^2.
        const KAM_CurveDerivatives c = curve->DerivativesAt(t, 2, 0);
        EXPECT_LE(Dist(r.svv, c.d2 * (1.0 / c.d1.SquaredLength())), 1e-12);
    }
}

TEST(CylinderStrip, TransformScalesTheDirectionEvenWhenInvalid) {
    KAM_Xform scale;
    scale.Scale(KAM_Point3d(0, 0, 0), 2.0);
    KAM_CylinderStrip invalid(KAM_Curve3d_ptr(), KAM_Point3d(0, 1, 0));
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_FALSE(invalid.Transform(scale));
    EXPECT_EQ(invalid.Direction(), KAM_Point3d(0, 2, 0));
}

TEST(CylinderStrip, KindValidityAndNurbsForm) {
    const KAM_Curve3d_ptr curve = MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}});
    const KAM_CylinderStrip_ptr strip =
        KAM_CylinderStrip_ptr::Adopt(new KAM_CylinderStrip(curve, KAM_Point3d(0, 1, 0)));
    EXPECT_TRUE(strip->IsKindOf("KAM_Strip"));
    EXPECT_FALSE(strip->IsKindOf("KAM_CurveStrip"));
    EXPECT_EQ(strip->Order(), 4);
    EXPECT_TRUE(strip->HasNurbsForm());
    EXPECT_EQ(strip->GetNurbsCurve().RawObject(), curve.RawObject());
    const KAM_CylinderStrip_ptr copy(strip->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->Curve().RawObject(), curve.RawObject());
    EXPECT_EQ(copy->Direction(), strip->Direction());
    // A direction of squared length 2^-52 or below is no direction.
    EXPECT_FALSE(KAM_CylinderStrip(curve, KAM_Point3d(1e-8, 0, 0)).IsValid());
    EXPECT_FALSE(KAM_CylinderStrip(curve, KAM_Point3d(std::nan(""), 0, 0)).IsValid());
    EXPECT_EQ(KAM_CylinderStrip(curve, KAM_Point3d(0, 0, 0)).SurfaceDerivativesAt(0.5, 1, 0).order, -1);
}

}  // namespace
