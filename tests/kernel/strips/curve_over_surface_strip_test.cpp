// Tests of KAM_CurveOverSurfaceStrip: iso and perpendicular frames, NURBS form, joins, strips over surfaces.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/composite_strip.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"
#include "tests/support/test_util.h"

namespace {

using query_geometry::MakeSurface;
using query_test::MakeCurve3d;

double Length(const KAM_Point3d& p) { return std::sqrt(p.SquaredLength()); }

// S(u, v) = (u, v, 0) over [0, 4]^2.
KAM_Surface_ptr Plane() {
    return KAM_Surface_ptr(
        MakeSurface(1, 1, {0, 4}, {0, 4}, [](int i, int j) { return KAM_Point3d(4.0 * i, 4.0 * j, 0); }));
}

KAM_CurveOverSurfaceStrip_ptr StripOver(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                        double maximumDistance = 10.0) {
    KAM_CurveOverSurfaceStrip_ptr s;
    s = new KAM_CurveOverSurfaceStrip(curve, surface, nullptr, KAM_UNSET_VALUE, maximumDistance);
    return s;
}

}  // namespace

// Over an iso line the frame is the surface's own record, its across partial chosen so that
// across x along points like Su x Sv; with the perpendicular flag it is T x N of unit length.
TEST(CurveOverSurfaceStrip, IsoAndPerpendicularFrames) {
    struct Case {
        const char* name;
        KAM_Point3d from, to;
        int iso;
        KAM_Point3d across;  // the expected across partial of the iso frame
    };
    const Case cases[] = {
        {"along u", {0.5, 1.5, 1}, {3.5, 1.5, 1}, 0, {0, -1, 0}},
        {"along u backwards", {3.5, 1.5, 1}, {0.5, 1.5, 1}, 0, {0, 1, 0}},
        {"along v", {2.5, 0.5, 1}, {2.5, 3.5, 1}, 1, {1, 0, 0}},
        {"along v backwards", {2.5, 3.5, 1}, {2.5, 0.5, 1}, 1, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOverSurfaceStrip_ptr strip = StripOver(MakeCurve3d(1, {0, 1}, {c.from, c.to}), Plane());
        ASSERT_TRUE(strip->IsValid());
        ASSERT_EQ(strip->IsoDirection(), c.iso);
        for (int i = 0; i <= 4; ++i) {
            const double t = i / 4.0;
            const KAM_SurfaceDerivatives frame = strip->StripDerivativesAt(t, 2, 0);
            ASSERT_EQ(frame.order, 2);
            EXPECT_NEAR3D(frame.su, c.across, 1e-12);
            const KAM_Point3d along = (1.0 / 3.0) * strip->DerivativeAt(t, 0);
            EXPECT_NEAR3D(frame.sv, along, 1e-9);
            EXPECT_GT(CrossProduct3d(frame.su, frame.sv).z, 0.0);
        }
        strip->SetForcePerpendicularCross(true);
        const KAM_SurfaceDerivatives general = strip->StripDerivativesAt(0.5, 2, 0);
        EXPECT_NEAR(Length(general.su), 1.0, 1e-12);
        EXPECT_NEAR(Length(general.sv), 1.0, 1e-12);
        EXPECT_NEAR(DotProduct3d(general.su, general.sv), 0.0, 1e-12);
        EXPECT_GT(CrossProduct3d(general.su, general.sv).z, 0.0);
    }
}

// A general curve over a wavy surface: the across partial is unit, perpendicular to the tangent
// and in the tangent plane.
TEST(CurveOverSurfaceStrip, GeneralFrameLiesInTheTangentPlane) {
    const KAM_Surface_ptr wavy(query_geometry::WavyBicubic(3));
    const KAM_Curve3d_ptr curve =
        MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0.3, 0.4, 0.8}, {1.0, 0.9, 1.1}, {1.5, 1.8, 0.5}, {2.6, 2.5, 0.7}});
    const KAM_CurveOverSurfaceStrip_ptr strip = StripOver(curve, wavy);
    ASSERT_TRUE(strip->IsValid());
    ASSERT_EQ(strip->IsoDirection(), -1);
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        const KAM_SurfaceDerivatives frame = strip->StripDerivativesAt(t, 2, 0);
        KAM_SurfaceDerivatives own = strip->SurfaceDerivativesAt(t, 1, 0);
        own.ComputeNormal();
        ASSERT_EQ(frame.order, 2);
        const KAM_Point3d tangent = strip->TangentAt(t, 0);
        if (strip->CurveOverSurface()->NearIsoDirection() < 0) {
            EXPECT_NEAR(Length(frame.su), 1.0, 1e-9);
            EXPECT_NEAR(DotProduct3d(frame.su, tangent), 0.0, 1e-9);
        }
        EXPECT_NEAR(DotProduct3d(frame.su, own.normal), 0.0, 1e-9);
        EXPECT_NEAR3D(frame.sv, tangent, 1e-9);
    }
}

TEST(CurveOverSurfaceStrip, NurbsFormNeedsTheCurvePosition) {
    const KAM_Curve3d_ptr curve =
        MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0.3, 0.4, 0.8}, {1.0, 0.9, 1.1}, {1.5, 1.8, 0.5}, {2.6, 2.5, 0.7}});
    const KAM_CurveOverSurfaceStrip_ptr strip = StripOver(curve, Plane());
    ASSERT_TRUE(strip->IsValid());
    EXPECT_FALSE(strip->HasNurbsForm());
    EXPECT_FALSE(strip->GetNurbsCurve());
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve);
    EXPECT_TRUE(strip->GetKnotVector().IsEqual(nurbs->Engine().Knots(), 0.0));
    strip->SetUseCurvePosition(true);
    ASSERT_TRUE(strip->HasNurbsForm());
    EXPECT_NEAR3D(strip->PointAt(0.4, 0), curve->PointAt(0.4, 0), 1e-15);
    EXPECT_NEAR3D(strip->DerivativesAt(0.4, 2, 0).point, curve->PointAt(0.4, 0), 1e-15);
    strip->SetUseCurvePosition(false);
    const KAM_Point3d foot = strip->PointAt(0.4, 0);
    EXPECT_NEAR(foot.z, 0.0, 1e-12);
}

// Append at the end of a strip over [0, 1] gives the other strip the joined domain's part beyond 1
// before its samples are taken over.
TEST(CurveOverSurfaceStrip, AppendJoinsTheCurvesAndSamples) {
    const KAM_Surface_ptr plane = Plane();
    const KAM_CurveOverSurfaceStrip_ptr first = StripOver(MakeCurve3d(1, {0, 1}, {{0.5, 0.5, 1}, {2, 1, 1}}), plane);
    const KAM_CurveOverSurfaceStrip_ptr second = StripOver(MakeCurve3d(1, {0, 1}, {{2, 1, 1}, {3.5, 3, 1}}), plane);
    ASSERT_TRUE(first->IsValid());
    ASSERT_TRUE(second->IsValid());
    KAM_CurveDerivatives sample(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1));
    second->SetSample(sample, 0.5);
    ASSERT_TRUE(first->Append(KAM_Strip_ptr(second), false, 1e-6));
    // The join matches the speeds at the joint, so the second curve keeps its length 1 only when
    // the speeds agree; here the other strip covers [1, end].
    const KAM_Interval joined = first->Domain();
    EXPECT_EQ(joined.t0, 0.0);
    EXPECT_GT(joined.t1, 1.0);
    EXPECT_EQ(second->Domain(), KAM_Interval(1, joined.t1));
    ASSERT_EQ(first->SampleCount(), 1);
    EXPECT_NEAR(first->SampleParameters()[0], 1 + 0.5 * (joined.t1 - 1), 1e-12);
    EXPECT_NEAR3D(first->PointAt(joined.t1, 0), KAM_Point3d(3.5, 3, 0), 1e-9);
    EXPECT_NEAR3D(first->PointAt(1, 0), KAM_Point3d(2, 1, 0), 1e-9);
    // Another surface, or ends that do not meet, refuse the join and change nothing.
    const KAM_CurveOverSurfaceStrip_ptr apart = StripOver(MakeCurve3d(1, {0, 1}, {{3, 3, 1}, {3.5, 3.5, 1}}), plane);
    ASSERT_TRUE(apart->IsValid());
    EXPECT_FALSE(first->Append(KAM_Strip_ptr(apart), false, 1e-6));
    EXPECT_EQ(first->Domain(), joined);
}

// A curve that rises beyond the maximum distance in its middle gives two strips over the surface.
TEST(CurveOverSurfaceStrip, CreateStripsFollowsTheCurveBackOverTheSurface) {
    // Lift the middle span: z climbs to 5 between t = 1 and t = 2.
    KAM_NurbsCurve3d_ptr lifted =
        MakeCurve3d(1, {0, 1, 1.4, 1.6, 2, 3},
                    {{0.5, 0.5, 0.5}, {1.5, 1.5, 0.5}, {1.9, 1.9, 5}, {2.1, 2.1, 5}, {2.5, 2.5, 0.5}, {3.5, 3.5, 0.5}});
    KAM_ObjectArray<KAM_Surface_ptr> surfaces;
    surfaces.Append(Plane());
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    CreateCurveOverSurfaceStrips(KAM_Curve3d_ptr(lifted), surfaces, strips, nullptr, KAM_UNSET_VALUE, 1.0);
    ASSERT_EQ(strips.GetCount(), 2);
    const KAM_Interval a = strips[0]->Domain(), b = strips[1]->Domain();
    EXPECT_EQ(a.t0, 0.0);
    EXPECT_GT(a.t1, 1.0);
    EXPECT_LT(a.t1, 1.4);
    EXPECT_GT(b.t0, 1.6);
    EXPECT_LT(b.t0, 2.0);
    EXPECT_EQ(b.t1, 3.0);
    // Where each strip ends by distance, the curve lies the maximum distance above its foot point.
    EXPECT_NEAR(lifted->PointAt(a.t1, 0).z, 1.0, 1e-3);
    EXPECT_NEAR(lifted->PointAt(b.t0, 0).z, 1.0, 1e-3);
}

// A strip of a curve never over the surface, or of missing members, is invalid and answers failures;
// a valid strip refuses NaN parameters and joins with strips of other kinds, and stays unchanged.
TEST(CurveOverSurfaceStrip, BadInputFailsAndChangesNothing) {
    const KAM_Surface_ptr plane = Plane();
    const KAM_Curve3d_ptr high = MakeCurve3d(1, {0, 1}, {{0.5, 0.5, 50}, {3.5, 3.5, 50}});
    const KAM_Curve3d_ptr low = MakeCurve3d(1, {0, 1}, {{0.5, 1.5, 1}, {3.5, 1.5, 1}});
    struct Case {
        const char* name;
        KAM_Curve3d_ptr curve;
        KAM_Surface_ptr surface;
    };
    const Case cases[] = {{"never over the surface", high, plane},
                          {"no curve", KAM_Curve3d_ptr(), plane},
                          {"no surface", low, KAM_Surface_ptr()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOverSurfaceStrip_ptr strip = StripOver(c.curve, c.surface, 1.0);
        EXPECT_FALSE(strip->IsValid());
        EXPECT_FALSE(strip->Surface());
        EXPECT_EQ(strip->IsoDirection(), -1);
        EXPECT_FALSE(strip->Domain().IsSet());
        EXPECT_EQ(strip->StripDerivativesAt(0.5, 1, 0).order, -1);
        EXPECT_EQ(strip->SurfaceDerivativesAt(0.5, 1, 0).order, -1);
        EXPECT_FALSE(strip->Prepare());
        EXPECT_FALSE(strip->MatchSpeedAtKinks(nullptr, nullptr));
        EXPECT_FALSE(strip->GetKnotVector().IsValid(false));
        // Neither a chain of its own nor a member of another.
        EXPECT_FALSE(KAM_CompositeStrip(KAM_Strip_ptr(strip)).IsValid());
        KAM_CompositeStrip chain(KAM_Strip_ptr(StripOver(low, plane)));
        ASSERT_TRUE(chain.IsValid());
        EXPECT_FALSE(chain.AddStrips(KAM_Strip_ptr(strip), false, 1e-6));
        EXPECT_EQ(chain.MemberCount(), 1);
    }

    const KAM_CurveOverSurfaceStrip_ptr strip = StripOver(low, plane);
    ASSERT_TRUE(strip->IsValid());
    const double nan = std::nan("");
    EXPECT_EQ(strip->StripDerivativesAt(nan, 1, 0).order, -1);
    EXPECT_EQ(strip->SurfaceDerivativesAt(nan, 1, 0).order, -1);
    double values[9];
    EXPECT_FALSE(strip->Evaluate(nan, values, 2, 0));
    const KAM_Interval domain = strip->Domain();
    const KAM_Strip_ptr plain =
        KAM_Strip_ptr::Adopt(new KAM_CurveStrip(MakeCurve3d(1, {0, 1}, {{3.5, 1.5, 0}, {3.5, 3.5, 0}})));
    EXPECT_FALSE(strip->Append(plain, false, 1e-6));
    EXPECT_FALSE(strip->Append(KAM_Strip_ptr(strip), false, 1e-6));
    EXPECT_FALSE(strip->Append(KAM_Strip_ptr(), true, 1e-6));
    EXPECT_EQ(strip->Domain(), domain);
    EXPECT_NEAR3D(strip->PointAt(domain.t1, 0), KAM_Point3d(3.5, 1.5, 0), 1e-9);
}
