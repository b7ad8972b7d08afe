// Tests of KAM_HelixSurface: closed forms, finite differences, domains, iso curves, edits and speed.
#include "kernel/strips/helix_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/strips/curve_strip.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::MakeCurve3d;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

KAM_Point3d At(const double* v, int index) { return {v[3 * index], v[3 * index + 1], v[3 * index + 2]}; }
int Index(int uDerivatives, int vDerivatives) {
    const int j = uDerivatives + vDerivatives;
    return j * (j + 1) / 2 + vDerivatives;
}

// A quadratic profile in the xz plane, away from the z axis.
KAM_Curve3d_ptr PlaneProfile() {
    return MakeCurve3d(2, {0, 0, 1, 2, 2}, {{2, 0, 0}, {3, 0, 1}, {2.5, 0, 2}, {4, 0, 3}});
}

// A rational cubic space profile about an oblique axis: nothing lines up with anything.
KAM_HelixSurface Oblique(double lift, double a0, double a1) {
    const std::vector<double> w = {1, 1.5, 0.7, 1.2, 1};
    KAM_Curve3d_ptr profile =
        MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2}, {{2, 0, 0}, {3, 1, 1}, {2.5, -1, 2}, {4, 0.5, 3}, {3, 0, 4}}, &w);
    return KAM_HelixSurface(profile, KAM_Line({0.5, -0.2, 0.1}, {0.3, 0.4, 1.0}), lift, a0, a1);
}

// The partial d^k/ds^k d^j/dt^j of the sweep of (x(t), 0, z(t)) about the z axis:
// (x cos theta, x sin theta, z + lift theta) with theta = a0 + c (s - d0).
KAM_Point3d SweepPartial(const double* profile, double theta, double c, double lift, int k, int j) {
    const double x = profile[3 * j], z = profile[3 * j + 2];
    const double ck = std::pow(c, k);
    KAM_Point3d d(ck * x * std::cos(theta + k * kPi / 2), ck * x * std::sin(theta + k * kPi / 2), 0.0);
    if (k == 0) d.z = j == 0 ? z + lift * theta : z;
    if (k == 1 && j == 0) d.z = c * lift;
    return d;
}

TEST(HelixSurface, MatchesTheClosedFormOfAHelicalSweep) {
    const double lift = 0.35;
    struct Case {
        const char* name;
        double a0, a1;
        KAM_Interval domain;  // unset: the one the constructor gives
        bool transposed;
    };
    for (const Case& c :
         {Case{"angles as domain", 0.3, 4.0, {}, false}, Case{"unit domain", 0.3, 4.0, {0, 1}, false},
          Case{"decreasing angles", 2.0, -1.0, {}, false}, Case{"transposed", -0.5, 7.0, {2, 4}, true}}) {
        SCOPED_TRACE(c.name);
        KAM_HelixSurface helix(PlaneProfile(), KAM_Line({0, 0, 0}, {0, 0, 1}), lift, c.a0, c.a1);
        if (c.domain.IsSet()) {
            ASSERT_TRUE(helix.SetDomain(0, c.domain));
        }
        if (c.transposed) {
            ASSERT_TRUE(helix.Transpose());
        }
        const int ad = helix.AngleDirection();
        const KAM_Interval d = helix.Domain(ad);
        const double rate = (c.a1 - c.a0) / (d.t1 - d.t0);
        for (double g : {0.0, 0.3, 0.77, 1.0})
            for (double t : {0.0, 0.6, 1.0, 1.45, 2.0}) {
                const double s = d.ParameterAt(g), theta = c.a0 + g * (c.a1 - c.a0);
                const double u = c.transposed ? t : s, v = c.transposed ? s : t;
                double values[3 * 15], profile[3 * 5];
                ASSERT_TRUE(helix.Evaluate(u, v, values, 4, 0, 0));
                ASSERT_TRUE(helix.m_profile->Evaluate(t, profile, 4, 0));
                for (int k = 0; k <= 4; ++k)
                    for (int j = 0; j + k <= 4; ++j) {
                        const int index = c.transposed ? Index(j, k) : Index(k, j);
                        EXPECT_NEAR3D(At(values, index), SweepPartial(profile, theta, rate, lift, k, j), 1e-11)
                            << "s = " << s << ", t = " << t << ", angle order " << k << ", profile order " << j;
                    }
            }
    }
}

TEST(HelixSurface, PartialsMatchFiniteDifferences) {
    KAM_HelixSurface helix = Oblique(-0.6, 0.4, 2.9);
    ASSERT_TRUE(helix.SetDomain(0, {1, 3}));
    const double h = 1e-5;
    constexpr int n = 3, count = (n + 1) * (n + 2) / 2;
    for (bool transposed : {false, true}) {
        SCOPED_TRACE(transposed ? "transposed" : "plain");
        if (transposed) {
            ASSERT_TRUE(helix.Transpose());
        }
        for (double s : {1.3, 2.0, 2.7})
            for (double t : {0.3, 0.7, 1.6}) {
                const double u = transposed ? t : s, v = transposed ? s : t;
                double at[3 * count], up[3 * count], down[3 * count], right[3 * count], left[3 * count];
                ASSERT_TRUE(helix.Evaluate(u, v, at, n, 0, 0));
                ASSERT_TRUE(helix.Evaluate(u + h, v, up, n, 0, 0));
                ASSERT_TRUE(helix.Evaluate(u - h, v, down, n, 0, 0));
                ASSERT_TRUE(helix.Evaluate(u, v + h, right, n, 0, 0));
                ASSERT_TRUE(helix.Evaluate(u, v - h, left, n, 0, 0));
                for (int i = 0; i <= n; ++i)
                    for (int j = 0; i + j <= n; ++j) {
                        if (i + j == 0) continue;
                        // Each partial is the central difference of one of order one less.
                        KAM_Point3d fd =
                            i > 0 ? (1.0 / (2 * h)) * (At(up, Index(i - 1, j)) - At(down, Index(i - 1, j)))
                                  : (1.0 / (2 * h)) * (At(right, Index(i, j - 1)) - At(left, Index(i, j - 1)));
                        const double scale = 1.0 + At(at, Index(i, j)).Length();
                        EXPECT_NEAR3D(At(at, Index(i, j)), fd, 2e-6 * scale) << "u order " << i << ", v order " << j;
                    }
            }
    }
}

TEST(HelixSurface, RiseEntersOnlyTheFirstAngleDerivative) {
    KAM_HelixSurface helix = Oblique(0.8, 0.4, 2.9);
    ASSERT_TRUE(helix.SetDomain(0, {0, 1}));
    const double c = 2.5;  // (2.9 - 0.4) / (1 - 0)
    const KAM_Point3d& n = helix.m_axis.direction;
    double values[3 * 6], profile[3 * 2];
    ASSERT_TRUE(helix.Evaluate(0.37, 1.2, values, 2, 0, 0));
    ASSERT_TRUE(helix.m_profile->Evaluate(1.2, profile, 1, 0));
    KAM_Point3d foot;
    ASSERT_TRUE(helix.m_axis.ClosestPointTo(At(values, 0), foot));
    EXPECT_NEAR3D(At(values, 1), c * (CrossProduct3d(n, At(values, 0) - foot) + 0.8 * n), 1e-12);
    const KAM_Point3d v1 = At(values, 2);
    EXPECT_NEAR3D(At(values, 4), c * CrossProduct3d(n, v1 - DotProduct3d(v1, n) * n), 1e-12);
    // One full turn rises 2 pi lift along the axis.
    KAM_HelixSurface turn(helix.m_profile, helix.m_axis, 0.8, 0.0, kTwoPi);
    const KAM_Point3d a = turn.PointAt(0.0, 0.5, 0, 0), b = turn.PointAt(kTwoPi, 0.5, 0, 0);
    EXPECT_NEAR3D(b - a, (kTwoPi * 0.8) * n, 1e-12);
}

TEST(HelixSurface, DomainsSnappingAndClosure) {
    KAM_HelixSurface helix = Oblique(0.0, 0.0, kTwoPi);
    // Without lift a full turn is a surface of revolution, closed and periodic in the angle.
    EXPECT_TRUE(helix.IsClosed(0, 1e-9));
    EXPECT_TRUE(helix.IsPeriodic(0));
    EXPECT_NEAR3D(helix.PointAt(0.0, 1.1, 0, 0), helix.PointAt(kTwoPi, 1.1, 0, 0), 1e-12);
    EXPECT_FALSE(helix.IsClosed(0, -1.0));
    helix.m_lift = 1e-12;
    EXPECT_FALSE(helix.IsClosed(0, 1e-3));
    EXPECT_FALSE(helix.IsPeriodic(0));

    // Angles given backwards: the domain still increases and its start is the first angle.
    KAM_HelixSurface backwards(PlaneProfile(), KAM_Line({0, 0, 0}, {0, 0, 1}), 0.2, 2.0, 1.0);
    EXPECT_EQ(backwards.Domain(0), KAM_Interval(-2, -1));
    KAM_HelixSurface forwards(PlaneProfile(), KAM_Line({0, 0, 0}, {0, 0, 1}), 0.2, 1.0, 2.0);
    EXPECT_NEAR3D(backwards.PointAt(-2.0, 0.5, 0, 0), forwards.PointAt(2.0, 0.5, 0, 0), 1e-12);

    double values[3 * 3] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_TRUE(forwards.Evaluate(1.5, 0.5, values, -1, 0, 0));
    EXPECT_EQ(values[0], 7.0);
    struct Case {
        double u, v;
        bool ok;
    };
    for (const Case& c : {Case{2.0 + 1e-8, 0.5, true}, Case{1.0 - 1e-8, 2.0 + 1e-8, true}, Case{2.0 + 1e-6, 0.5, false},
                          Case{1.5, -1e-6, false}}) {
        EXPECT_EQ(forwards.Evaluate(c.u, c.v, values, 1, 0, 0), c.ok) << c.u << ", " << c.v;
    }
    EXPECT_NEAR3D(forwards.PointAt(2.0 + 1e-8, 0.5, 0, 0), forwards.PointAt(2.0, 0.5, 0, 0), 0.0);
    EXPECT_FALSE(forwards.SetDomain(0, {1, 1}));
    EXPECT_FALSE(forwards.SetDomain(2, {0, 1}));
    EXPECT_FALSE(forwards.Domain(2).IsSet());
}

TEST(HelixSurface, DegenerateInputIsRefused) {
    KAM_Curve3d_ptr profile = PlaneProfile();
    const KAM_Line zAxis({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* name;
        KAM_HelixSurface helix;
    };
    KAM_Curve3d_ptr emptyNurbs;
    emptyNurbs = new KAM_NurbsCurve3d();
    const Case cases[] = {
        {"no profile", KAM_HelixSurface(KAM_Curve3d_ptr(), zAxis, 0.1, 0, 1)},
        {"invalid profile", KAM_HelixSurface(emptyNurbs, zAxis, 0.1, 0, 1)},
        {"zero axis", KAM_HelixSurface(profile, KAM_Line({0, 0, 0}, {0, 0, 0}), 0.1, 0, 1)},
        {"unset lift", KAM_HelixSurface(profile, zAxis, KAM_UNSET_VALUE, 0, 1)},
        {"equal angles", KAM_HelixSurface(profile, zAxis, 0.1, 1, 1)},
        {"unset angle", KAM_HelixSurface(profile, zAxis, 0.1, 0, KAM_UNSET_VALUE)},
        {"empty", KAM_HelixSurface()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_HelixSurface helix = c.helix;
        EXPECT_FALSE(helix.IsValid());
        double values[3 * 3];
        EXPECT_FALSE(helix.Evaluate(0.5, 0.5, values, 1, 0, 0));
        KAM_Curve3d_ptr iso;
        EXPECT_FALSE(helix.IsoCurve(0, 0.5, iso));
        EXPECT_FALSE(iso);
        EXPECT_FALSE(helix.Transpose());
        EXPECT_FALSE(helix.Transform(KAM_Xform()));
        EXPECT_FALSE(helix.MatchSpeedAtKinks(1, nullptr, nullptr));
        KAM_BoundingBox box;
        EXPECT_FALSE(helix.GetBoundingBox(box));
    }
}

TEST(HelixSurface, IsoCurvesAreTheMovedProfileAndCirclesWithoutLift) {
    KAM_HelixSurface helix = Oblique(0.45, 0.4, 2.9);
    KAM_Curve3d_ptr moved, circle;
    ASSERT_TRUE(helix.IsoCurve(0, 1.7, moved));
    for (double t : {0.0, 0.8, 2.0}) EXPECT_NEAR3D(moved->PointAt(t, 0), helix.PointAt(1.7, t, 0, 0), 1e-12);
    EXPECT_FALSE(helix.IsoCurve(0, 3.0, moved));
    // With lift the curve of a profile point is a helix, which is refused.
    EXPECT_FALSE(helix.IsoCurve(1, 0.8, circle));

    KAM_HelixSurface flat = Oblique(0.0, 0.4, 2.9);
    ASSERT_TRUE(flat.IsoCurve(1, 0.8, circle));
    ASSERT_TRUE(KAM_Ellipse3d_ptr(circle));
    for (double s : {0.4, 1.7, 2.9}) EXPECT_NEAR3D(circle->PointAt(s, 0), flat.PointAt(s, 0.8, 0, 0), 1e-12);
    // The iso curves of a transposed helix swap with the directions.
    ASSERT_TRUE(flat.Transpose());
    ASSERT_TRUE(flat.IsoCurve(0, 0.8, circle));
    EXPECT_NEAR3D(circle->PointAt(1.7, 0), flat.PointAt(0.8, 1.7, 0, 0), 1e-12);
    // A profile point on the axis describes no circle.
    KAM_Curve3d_ptr segment = MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {1, 0, 1}});
    KAM_HelixSurface cone(segment, KAM_Line({0, 0, 0}, {0, 0, 1}), 0.0, 0, kTwoPi);
    EXPECT_FALSE(cone.IsoCurve(1, 0.0, circle));
    EXPECT_TRUE(cone.IsoCurve(1, 0.5, circle));
}

TEST(HelixSurface, EditsKeepThePointSet) {
    const KAM_HelixSurface original = Oblique(0.3, 0.4, 2.9);
    const std::vector<double> angles = {0.4, 1.1, 2.2, 2.9}, profile = {0.0, 0.9, 2.0};

    // Reversing the angle direction runs the same points backwards.
    KAM_HelixSurface reversed = original;
    reversed.m_profile = KAM_Curve3d_ptr(original.m_profile->Duplicate());
    ASSERT_TRUE(reversed.Reverse(0));
    EXPECT_EQ(reversed.Domain(0), KAM_Interval(-2.9, -0.4));
    for (double s : angles)
        for (double t : profile) EXPECT_NEAR3D(reversed.PointAt(-s, t, 0, 0), original.PointAt(s, t, 0, 0), 1e-12);

    // Trimming the angle direction keeps the points of the kept range.
    KAM_HelixSurface trimmed = original;
    ASSERT_TRUE(trimmed.SetDomain(0, {0, 10}));
    KAM_HelixSurface unit = trimmed;
    ASSERT_TRUE(trimmed.Trim(0, {2, 7}, 0.0));
    EXPECT_EQ(trimmed.Domain(0), KAM_Interval(2, 7));
    for (double s : {2.0, 4.5, 7.0}) EXPECT_NEAR3D(trimmed.PointAt(s, 1.3, 0, 0), unit.PointAt(s, 1.3, 0, 0), 1e-12);
    EXPECT_FALSE(trimmed.Trim(0, {1, 7}, 0.0));
    EXPECT_FALSE(trimmed.Trim(0, {3, 4}, -1.0));

    // Transposing exchanges the parameters.
    KAM_HelixSurface transposed = original;
    ASSERT_TRUE(transposed.Transpose());
    EXPECT_NEAR3D(transposed.PointAt(0.9, 1.1, 0, 0), original.PointAt(1.1, 0.9, 0, 0), 0.0);

    // A rigid motion of the helix moves every point with it.
    KAM_HelixSurface moved = original;
    moved.m_profile = KAM_Curve3d_ptr(original.m_profile->Duplicate());
    KAM_Xform motion;
    motion.Rotation({1, 2, 3}, {-0.2, 1, 0.4}, 0.9, 1.0, 1.5);
    ASSERT_TRUE(moved.Transform(motion));
    for (double s : angles)
        for (double t : profile)
            EXPECT_NEAR3D(moved.PointAt(s, t, 0, 0), motion.TransformPoint(original.PointAt(s, t, 0, 0)), 1e-12);
}

TEST(HelixSurface, CopiesShareTheProfile) {
    KAM_HelixSurface a = Oblique(0.3, 0.4, 2.9);
    KAM_HelixSurface_ptr b(a.Duplicate());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->m_profile.RawObject(), a.m_profile.RawObject());
    ASSERT_TRUE(a.Trim(1, {0.5, 1.5}, 0.0));
    EXPECT_EQ(b->Domain(1), KAM_Interval(0.5, 1.5));
    ASSERT_TRUE(a.Reverse(1));
    EXPECT_EQ(b->Domain(1), a.Domain(1));
}

TEST(HelixSurface, BoundingBoxHoldsTheSurface) {
    for (double lift : {0.0, 0.7, -1.2}) {
        SCOPED_TRACE(lift);
        KAM_HelixSurface helix = Oblique(lift, -1.0, 5.0);
        KAM_BoundingBox box;
        ASSERT_TRUE(helix.GetBoundingBox(box));
        for (int i = 0; i <= 24; ++i)
            for (int j = 0; j <= 8; ++j) {
                const KAM_Point3d p = helix.PointAt(-1.0 + 6.0 * i / 24, 2.0 * j / 8, 0, 0);
                EXPECT_TRUE(p.x >= box.m_min.x - 1e-12 && p.x <= box.m_max.x + 1e-12 && p.y >= box.m_min.y - 1e-12 &&
                            p.y <= box.m_max.y + 1e-12 && p.z >= box.m_min.z - 1e-12 && p.z <= box.m_max.z + 1e-12)
                    << i << ", " << j;
            }
    }
}

TEST(HelixSurface, Comparison) {
    const KAM_HelixSurface a = Oblique(0.3, 0.4, 2.9);
    struct Case {
        const char* name;
        KAM_HelixSurface other;
        bool same;
    };
    KAM_HelixSurface lift = a, shifted = a, tilted = a, slid = a, flipped = a, polyline = a;
    lift.m_lift += 1e-3;
    shifted.m_axis.origin = shifted.m_axis.origin + KAM_Point3d(1e-3, 0, 0);
    tilted.m_axis = KAM_Line(a.m_axis.origin, a.m_axis.direction + KAM_Point3d(0.01, 0, 0));
    // An origin moved along the axis is the same axis.
    slid.m_axis.origin = slid.m_axis.origin + 3.0 * slid.m_axis.direction;
    flipped.m_transposed = true;
    KAM_PolylineCurve3d_ptr line;
    line = new KAM_PolylineCurve3d();
    polyline.m_profile = line;
    for (const Case& c :
         {Case{"itself", a, true}, Case{"other lift", lift, false}, Case{"shifted axis", shifted, false},
          Case{"tilted axis", tilted, false}, Case{"origin along the axis", slid, true},
          Case{"transposed", flipped, false}, Case{"no NURBS profile", polyline, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.IsEqual(c.other, 1e-6), c.same);
        EXPECT_EQ(a.IsSameSurface(c.other, 1e-6), c.same);
    }
    EXPECT_TRUE(a.IsEqual(lift, 2e-3));
}

TEST(HelixSurface, MatchingTheSpeedAtKinksKeepsThePointsAndEvensTheSpeed) {
    // A profile with a corner at t = 1, where the speed jumps from 1 to 4.
    KAM_Curve3d_ptr profile = MakeCurve3d(1, {0, 1, 2}, {{2, 0, 0}, {3, 0, 0}, {3, 0, 4}});
    KAM_HelixSurface helix(profile, KAM_Line({0, 0, 0}, {0, 0, 1}), 0.2, 0.0, 3.0);
    KAM_Array<double> before, after;
    ASSERT_TRUE(helix.MatchSpeedAtKinks(0, &before, &after));
    ASSERT_EQ(before.GetCount(), 2);
    EXPECT_EQ(before[0], 0.0);
    EXPECT_EQ(after[1], 3.0);

    const KAM_Point3d end = helix.PointAt(1.0, 2.0, 0, 0);
    ASSERT_TRUE(helix.MatchSpeedAtKinks(1, &before, &after));
    ASSERT_EQ(after.GetCount(), 3);
    const double kink = after[1], last = after[2];
    KAM_Point3d p, su, below, above;
    ASSERT_TRUE(helix.Ev1Der(1.0, kink, p, su, below, 0, 0));
    ASSERT_TRUE(helix.Ev1Der(1.0, kink, p, su, above, 0, 1));
    EXPECT_NEAR(below.Length(), above.Length(), 1e-12);
    EXPECT_NEAR3D(helix.PointAt(1.0, last, 0, 0), end, 1e-12);
    EXPECT_FALSE(helix.MatchSpeedAtKinks(2, &before, &after));

    // A strip profile reparametrises its own curve and reports its kink too.
    KAM_Curve3d_ptr strip;
    strip = new KAM_CurveStrip(MakeCurve3d(1, {0, 1, 2}, {{2, 0, 0}, {3, 0, 0}, {3, 0, 4}}));
    KAM_HelixSurface onStrip(strip, KAM_Line({0, 0, 0}, {0, 0, 1}), 0.2, 0.0, 3.0);
    ASSERT_TRUE(onStrip.IsValid());
    ASSERT_TRUE(onStrip.MatchSpeedAtKinks(1, &before, &after));
    EXPECT_EQ(after.GetCount(), 3);
}

}  // namespace
