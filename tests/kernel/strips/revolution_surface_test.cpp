// Tests of KAM_RevolutionSurface: torus closed forms, finite differences, NURBS form, iso curves, edits.
#include "kernel/strips/revolution_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/archive_streams.h"
#include "tests/support/derivative_checks.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kOrder = 4;
constexpr int kValues = (kOrder + 1) * (kOrder + 2) / 2;

KAM_Point3d At(const double* v, int index) { return {v[3 * index], v[3 * index + 1], v[3 * index + 2]}; }
int Index(int uDerivatives, int vDerivatives) {
    const int j = uDerivatives + vDerivatives;
    return j * (j + 1) / 2 + vDerivatives;
}

// The torus swept by the circle of radius r about (R, 0, 0) in the xz plane about the z axis.
KAM_RevolutionSurface Torus(double R, double r) {
    KAM_Curve3d_ptr circle =
        KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({R, 0, 0}, {r, 0, 0}, {0, 0, r}, {0, kTwoPi}, {0, kTwoPi}));
    return KAM_RevolutionSurface(circle, KAM_Line({0, 0, 0}, {0, 0, 1}), 0, kTwoPi);
}

// d^l/dtheta^l d^k/dphi^k of the torus point ((R + r cos phi) cos theta, (R + r cos phi) sin theta,
// r sin phi).
KAM_Point3d TorusPartial(double R, double r, double theta, double phi, int l, int k) {
    const double radial = k == 0 ? R + r * std::cos(phi) : r * std::cos(phi + k * kPi / 2);
    const double z = l == 0 ? r * std::sin(phi + k * kPi / 2) : 0.0;
    return {radial * std::cos(theta + l * kPi / 2), radial * std::sin(theta + l * kPi / 2), z};
}

// A rational cubic space profile about an oblique axis: nothing lines up with anything.
KAM_RevolutionSurface Oblique(double start, double end) {
    KAM_Curve3d_ptr profile = Nurbs(
        3, {0, 0, 0, 1, 2, 2, 2}, {{2, 0, 0}, {3, 1, 1}, {2.5, -1, 2}, {4, 0.5, 3}, {3, 0, 4}}, {1, 1.5, 0.7, 1.2, 1});
    KAM_Line axis({0.5, -0.2, 0.1}, {0.3, 0.4, 1.0});
    return KAM_RevolutionSurface(profile, axis, start, end);
}

TEST(RevolutionSurface, TorusEvaluatesExactlyToOrderFour) {
    const double R = 3, r = 1.25;
    struct Case {
        const char* name;
        KAM_Interval domain;
        bool transposed;
    };
    for (const Case& c : {Case{"angles as domain", {0, kTwoPi}, false}, Case{"unit domain", {0, 1}, false},
                          Case{"transposed", {2, 4}, true}}) {
        SCOPED_TRACE(c.name);
        KAM_RevolutionSurface torus = Torus(R, r);
        ASSERT_TRUE(torus.SetDomain(0, c.domain));
        if (c.transposed) {
            ASSERT_TRUE(torus.Transpose());
        }
        const double omega = kTwoPi / (c.domain.t1 - c.domain.t0);
        for (double a : {0.0, 0.3, 0.77, 1.0}) {
            for (double phi : {0.0, 1.1, 4.0}) {
                const double s = c.domain.ParameterAt(a), theta = kTwoPi * a;
                double values[3 * kValues];
                const double u = c.transposed ? phi : s, v = c.transposed ? s : phi;
                ASSERT_TRUE(torus.Evaluate(u, v, values, kOrder, 0, 0));
                for (int j = 0; j <= kOrder; ++j)
                    for (int l = 0; l <= j; ++l) {
                        const int k = j - l;
                        const KAM_Point3d expected = std::pow(omega, l) * TorusPartial(R, r, theta, phi, l, k);
                        const int index = c.transposed ? Index(k, l) : Index(l, k);
                        EXPECT_NEAR3D(At(values, index), expected, 1e-9 * std::pow(omega, l) * (R + r));
                    }
            }
        }
    }
}

TEST(RevolutionSurface, DecreasingAnglesTurnTheConeBackwards) {
    // The cone swept by the segment from (1, 0, 0) to (2, 0, 3) from pi back to 0.
    KAM_Curve3d_ptr segment = Nurbs(1, {0, 1}, {{1, 0, 0}, {2, 0, 3}});
    KAM_RevolutionSurface cone(segment, KAM_Line({0, 0, 0}, {0, 0, 1}), kPi, 0);
    ASSERT_TRUE(cone.IsValid());
    EXPECT_EQ(cone.Domain(0), KAM_Interval(-kPi, 0));
    for (double s : {-kPi, -2.0, -0.5, 0.0})
        for (double t : {0.0, 0.4, 1.0}) {
            double values[3 * kValues];
            ASSERT_TRUE(cone.Evaluate(s, t, values, kOrder, 0, 0));
            const double theta = -s, radius = 1 + t;
            for (int l = 0; l <= kOrder; ++l)
                for (int k = 0; k + l <= kOrder; ++k) {
                    // Each s derivative turns the circle a quarter back: d/ds = -d/dtheta.
                    const double sign = l % 2 == 0 ? 1.0 : -1.0;
                    const double c = std::cos(theta + l * kPi / 2), sn = std::sin(theta + l * kPi / 2);
                    KAM_Point3d expected;
                    if (k == 0)
                        expected = sign * KAM_Point3d(radius * c, radius * sn, l == 0 ? 3 * t : 0.0);
                    else if (k == 1)
                        expected = sign * KAM_Point3d(c, sn, l == 0 ? 3.0 : 0.0);
                    EXPECT_NEAR3D(At(values, Index(l, k)), expected, 1e-12);
                }
        }
}

TEST(RevolutionSurface, PartialsMatchFiniteDifferences) {
    KAM_RevolutionSurface surface = Oblique(0.4, 2.9);
    ASSERT_TRUE(surface.SetDomain(0, {1, 3}));
    const double h = 1e-5;
    for (double u : {1.3, 2.0, 2.7})
        for (double v : {0.3, 0.7, 1.6}) {
            double at[3 * 6], up[3 * 6], down[3 * 6], right[3 * 6], left[3 * 6];
            ASSERT_TRUE(surface.Evaluate(u, v, at, 2, 0, 0));
            ASSERT_TRUE(surface.Evaluate(u + h, v, up, 2, 0, 0));
            ASSERT_TRUE(surface.Evaluate(u - h, v, down, 2, 0, 0));
            ASSERT_TRUE(surface.Evaluate(u, v + h, right, 2, 0, 0));
            ASSERT_TRUE(surface.Evaluate(u, v - h, left, 2, 0, 0));
            const auto du = [&](int i) { return (1.0 / (2 * h)) * (At(up, i) - At(down, i)); };
            const auto dv = [&](int i) { return (1.0 / (2 * h)) * (At(right, i) - At(left, i)); };
            // The profile reaches about 4 from the origin.
            const auto tol = [](int order) { return ScaledTolerance(5e-8, 4.0, order); };
            EXPECT_NEAR3D(At(at, 1), du(0), tol(1));  // Su
            EXPECT_NEAR3D(At(at, 2), dv(0), tol(1));  // Sv
            EXPECT_NEAR3D(At(at, 3), du(1), tol(2));  // Suu
            EXPECT_NEAR3D(At(at, 4), du(2), tol(2));  // Suv
            EXPECT_NEAR3D(At(at, 4), dv(1), tol(2));
            EXPECT_NEAR3D(At(at, 5), dv(2), tol(2));  // Svv
        }
}

TEST(RevolutionSurface, AngleDerivativesOfAQuarterTurn) {
    // A profile point 2 from the axis, a quarter turn over the unit domain.
    KAM_Curve3d_ptr segment = Nurbs(1, {0, 1}, {{2, 0, 0}, {2, 0, 1}});
    KAM_RevolutionSurface quarter(segment, KAM_Line({0, 0, 0}, {0, 0, 1}), 0, kPi / 2);
    ASSERT_TRUE(quarter.SetDomain(0, {0, 1}));
    double values[3 * 6];
    ASSERT_TRUE(quarter.Evaluate(0.35, 0.5, values, 2, 0, 0));
    const KAM_Point3d p = At(values, 0), foot(0, 0, p.z);
    EXPECT_NEAR(At(values, 1).Length(), kPi, 1e-12);
    const KAM_Point3d suu = At(values, 3);
    EXPECT_NEAR(suu.Length(), 2 * (kPi / 2) * (kPi / 2), 1e-12);
    EXPECT_NEAR3D((1.0 / suu.Length()) * suu, (1.0 / (foot - p).Length()) * (foot - p), 1e-12);
}

TEST(RevolutionSurface, NurbsFormLiesOnTheSurface) {
    struct Case {
        const char* name;
        double start, end;
        int pieces;
    };
    for (const Case& c : {Case{"full turn", 0, kTwoPi, 3}, Case{"120 degrees", 0.2, 0.2 + kTwoPi / 3, 1},
                          Case{"half turn", 0, kPi, 2}, Case{"backwards", 2.5, -0.5, 2}}) {
        SCOPED_TRACE(c.name);
        KAM_RevolutionSurface surface = Oblique(c.start, c.end);
        ASSERT_TRUE(surface.SetDomain(0, {1, 2}));
        KAM_NurbsSurface_ptr nurbs = surface.ToNurbsSurface();
        ASSERT_TRUE(nurbs);
        ASSERT_TRUE(nurbs->IsValid());
        ASSERT_EQ(nurbs->Count(0), 2 * c.pieces + 1);
        EXPECT_EQ(nurbs->Degree(0), 2);
        EXPECT_EQ(nurbs->Domain(0), KAM_Interval(1, 2));
        EXPECT_EQ(nurbs->Domain(1), surface.Domain(1));
        const double halfCos = std::cos(0.5 * (c.end - c.start) / c.pieces);
        EXPECT_NEAR(nurbs->Weight(1, 0), halfCos, 1e-15);
        const KAM_Line& axis = surface.m_axis;
        for (int i = 0; i <= 8; ++i)
            for (double v : {0.0, 0.45, 1.0, 1.7, 2.0}) {
                const double u = 1 + i / 8.0;
                const KAM_Point3d n = nurbs->PointAt(u, v, 0, 0);
                const KAM_Point3d q = surface.m_profile->PointAt(v, 0);
                KAM_Point3d fn, fq;
                ASSERT_TRUE(axis.ClosestPointTo(n, fn));
                ASSERT_TRUE(axis.ClosestPointTo(q, fq));
                EXPECT_NEAR3D(fn, fq, 1e-12);
                EXPECT_NEAR((n - fn).Length(), (q - fq).Length(), 1e-12);
                // At the ends of the arc pieces both forms meet at the same parameter.
                if (i == 0 || i == 8) {
                    EXPECT_NEAR3D(n, surface.PointAt(u, v, 0, 0), 1e-12);
                }
            }
        // Interior piece ends, where the NURBS knots are.
        for (int p = 1; p < c.pieces; ++p) {
            const double u = 1.0 + double(p) / c.pieces;
            EXPECT_NEAR3D(nurbs->PointAt(u, 0.7, 0, 0), surface.PointAt(u, 0.7, 0, 0), 1e-12);
        }
    }
}

TEST(RevolutionSurface, FullTurnHasSevenPointsAndHalfWeights) {
    KAM_RevolutionSurface torus = Torus(3, 1);
    KAM_NurbsSurface_ptr nurbs = torus.ToNurbsSurface();
    ASSERT_TRUE(nurbs);
    ASSERT_EQ(nurbs->Count(0), 7);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(nurbs->Weight(i, 0), i % 2 ? 0.5 : 1.0, 1e-15);
    // The circle profile is rational itself: weights multiply.
    EXPECT_NEAR(nurbs->Weight(1, 1), 0.25, 1e-15);
    EXPECT_EQ(nurbs->Knots(0).Knot(0), 0.0);
    EXPECT_EQ(nurbs->Knots(0).Knot(7), kTwoPi);
    // A transposed surface puts the arcs in v.
    ASSERT_TRUE(torus.Transpose());
    nurbs = torus.ToNurbsSurface();
    ASSERT_TRUE(nurbs);
    EXPECT_EQ(nurbs->Count(1), 7);
    EXPECT_NEAR3D(nurbs->PointAt(0.0, kTwoPi / 3, 0, 0), torus.PointAt(0.0, kTwoPi / 3, 0, 0), 1e-12);
}

TEST(RevolutionSurface, IsoCurvesAreTheTurnedProfileAndCircles) {
    KAM_RevolutionSurface surface = Oblique(0.4, 2.9);
    KAM_Curve3d_ptr meridian, parallel;
    ASSERT_TRUE(surface.IsoCurve(0, 1.7, meridian));
    ASSERT_TRUE(surface.IsoCurve(1, 0.8, parallel));
    ASSERT_TRUE(KAM_Ellipse3d_ptr(parallel));
    for (double t : {0.0, 0.8, 2.0}) EXPECT_NEAR3D(meridian->PointAt(t, 0), surface.PointAt(1.7, t, 0, 0), 1e-12);
    for (double s : {0.4, 1.7, 2.9}) EXPECT_NEAR3D(parallel->PointAt(s, 0), surface.PointAt(s, 0.8, 0, 0), 1e-12);
    EXPECT_FALSE(surface.IsoCurve(0, 3.0, meridian));
    // A profile that starts on the axis has no circle there.
    KAM_Curve3d_ptr segment = Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 1}});
    KAM_RevolutionSurface cone(segment, KAM_Line({0, 0, 0}, {0, 0, 1}), 0, kTwoPi);
    EXPECT_FALSE(cone.IsoCurve(1, 0.0, parallel));
    EXPECT_TRUE(cone.IsoCurve(1, 0.5, parallel));
}

TEST(RevolutionSurface, IsoCurvesConvertToNurbsByTheirKind) {
    // A profile chained from a polyline and a rational cubic, about an oblique axis.
    KAM_ObjectArray<KAM_Point3d> vertices;
    for (const KAM_Point3d& p : {KAM_Point3d(1, 0, -1), KAM_Point3d(2, 0, -0.5), KAM_Point3d(2, 0.5, 0)})
        vertices.Append(p);
    KAM_Array<double> vertexParameters;
    for (double t : {0.0, 0.4, 1.0}) vertexParameters.Append(t);
    KAM_ObjectArray<KAM_Curve3d_ptr> pieces;
    pieces.Append(KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(vertices, vertexParameters)));
    pieces.Append(KAM_Curve3d_ptr(
        Nurbs(3, {0, 0, 0, 1, 1, 1}, {{2, 0.5, 0}, {3, 1, 1}, {2.5, -1, 2}, {3, 0, 3}}, {1, 1.5, 0.7, 1})));
    const KAM_Curve3d_ptr chain = KAM_Curve3d_ptr::Adopt(new KAM_CompositeCurve3d(pieces));
    const KAM_Line axis({0.5, -0.2, 0.1}, {0.3, 0.4, 1.0});
    const KAM_Curve3d_ptr polyline = pieces[0];
    for (const KAM_Curve3d_ptr& profile : {chain, polyline, Oblique(0, 1).m_profile}) {
        SCOPED_TRACE(profile->GetClassName());
        const KAM_RevolutionSurface surface(profile, axis, 0.4, 2.9);
        const KAM_Interval along = profile->Domain();
        // The turned profile keeps the profile's parameters.
        KAM_NurbsCurve3d_ptr meridian;
        ASSERT_TRUE(surface.IsoCurveAsNurbs(0, 1.7, meridian));
        ASSERT_TRUE(meridian);
        EXPECT_EQ(meridian->Domain(), along);
        for (int i = 0; i <= 20; ++i) {
            const double t = along.ParameterAt(i / 20.0);
            EXPECT_NEAR3D(meridian->PointAt(t, 0), surface.PointAt(1.7, t, 0, 0), 1e-12) << t;
        }
        // The circle's rational form runs from end to end of the angles on the circle itself.
        const double t = along.ParameterAt(0.3);
        KAM_NurbsCurve3d_ptr parallel;
        ASSERT_TRUE(surface.IsoCurveAsNurbs(1, t, parallel));
        ASSERT_TRUE(parallel);
        EXPECT_TRUE(parallel->IsRational());
        const KAM_Interval angles = parallel->Domain();
        EXPECT_NEAR3D(parallel->PointAt(angles.t0, 1), surface.PointAt(0.4, t, 0, 0), 1e-12);
        EXPECT_NEAR3D(parallel->PointAt(angles.t1, 0), surface.PointAt(2.9, t, 0, 0), 1e-12);
        const KAM_Point3d onProfile = profile->PointAt(t, 0);
        KAM_Point3d centre;
        ASSERT_TRUE(axis.ClosestPointTo(onProfile, centre));
        for (int i = 0; i <= 20; ++i) {
            const KAM_Point3d p = parallel->PointAt(angles.ParameterAt(i / 20.0), 0);
            EXPECT_NEAR(Distance3d(p, centre), Distance3d(onProfile, centre), 1e-12);
            EXPECT_NEAR(DotProduct3d(p - centre, axis.direction), 0.0, 1e-12);
        }
    }
    // On the axis there is no circle, and out keeps its curve.
    KAM_RevolutionSurface cone(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 1}}), KAM_Line({0, 0, 0}, {0, 0, 1}), 0, kTwoPi);
    KAM_NurbsCurve3d_ptr kept = Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 1, 1}}), out = kept;
    EXPECT_FALSE(cone.IsoCurveAsNurbs(1, 0.0, out));
    EXPECT_EQ(out.Get(), kept.Get());
}

TEST(RevolutionSurface, EditsKeepThePointSet) {
    const KAM_RevolutionSurface original = Oblique(0.4, 2.9);
    {
        KAM_RevolutionSurface reversed(original);
        ASSERT_TRUE(reversed.Reverse(0));
        EXPECT_NEAR3D(reversed.PointAt(-1.0, 0.5, 0, 0), original.PointAt(1.0, 0.5, 0, 0), 1e-12);
    }
    {
        KAM_RevolutionSurface trimmed(original);
        ASSERT_TRUE(trimmed.Trim(0, {1.0, 2.0}, 1e-9));
        EXPECT_EQ(trimmed.Domain(0), KAM_Interval(1.0, 2.0));
        EXPECT_NEAR3D(trimmed.PointAt(1.5, 0.5, 0, 0), original.PointAt(1.5, 0.5, 0, 0), 1e-12);
        EXPECT_FALSE(trimmed.Trim(0, {0.5, 2.0}, 1e-9));
    }
    {
        KAM_RevolutionSurface full = Oblique(0, kTwoPi);
        const KAM_RevolutionSurface before(full);
        ASSERT_TRUE(full.ChangeSeam(1.0, 1e-9));
        EXPECT_EQ(full.Domain(0), KAM_Interval(1.0, 1.0 + kTwoPi));
        EXPECT_NEAR3D(full.PointAt(1.0, 0.5, 0, 0), before.PointAt(1.0, 0.5, 0, 0), 1e-12);
        EXPECT_NEAR3D(full.PointAt(6.5, 0.5, 0, 0), before.PointAt(6.5 - kTwoPi, 0.5, 0, 0), 1e-12);
        EXPECT_FALSE(original.IsClosed(0, 1e-9));
        KAM_RevolutionSurface open(original);
        EXPECT_FALSE(open.ChangeSeam(1.0, 1e-9));
    }
    {
        KAM_RevolutionSurface moved(original);
        KAM_Xform x;
        x.Rotation({1, 2, 3}, {1, 1, 0}, 0.7);
        ASSERT_TRUE(moved.Transform(x));
        EXPECT_NEAR3D(moved.PointAt(1.2, 0.9, 0, 0), x.TransformPoint(original.PointAt(1.2, 0.9, 0, 0)), 1e-12);
    }
}

TEST(RevolutionSurface, DomainsClosureAndSnapping) {
    KAM_RevolutionSurface torus = Torus(3, 1);
    EXPECT_TRUE(torus.IsClosed(0, 1e-9));
    EXPECT_TRUE(torus.IsPeriodic(0));
    EXPECT_TRUE(torus.IsClosed(1, 1e-9));
    EXPECT_FALSE(torus.IsClosed(2, 1e-9));
    EXPECT_FALSE(torus.IsClosed(0, -1));
    KAM_RevolutionSurface twice(torus.m_profile, torus.m_axis, 0, 2 * kTwoPi);
    EXPECT_FALSE(twice.IsClosed(0, 1e-9));
    double values[3];
    EXPECT_TRUE(torus.Evaluate(kTwoPi + 1e-8, 1.0, values, 0, 0, 0));
    EXPECT_FALSE(torus.Evaluate(kTwoPi + 1e-6, 1.0, values, 0, 0, 0));
    EXPECT_TRUE(torus.Evaluate(1.0, 1.0, nullptr, -1, 0, 0));
    EXPECT_FALSE(torus.Domain(2).IsSet());

    KAM_BoundingBox box;
    ASSERT_TRUE(torus.GetBoundingBox(box));
    for (double u : {0.0, 1.0, 2.5, 4.0})
        for (double v : {0.0, 1.0, 3.0}) {
            const KAM_Point3d p = torus.PointAt(u, v, 0, 0);
            EXPECT_TRUE(p.x >= box.m_min.x - 1e-12 && p.x <= box.m_max.x + 1e-12);
            EXPECT_TRUE(p.z >= box.m_min.z - 1e-12 && p.z <= box.m_max.z + 1e-12);
        }
}

TEST(RevolutionSurface, DegenerateProfilesAndAxesAreInvalid) {
    KAM_RevolutionSurface none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.ToNurbsSurface());
    KAM_BoundingBox box;
    EXPECT_FALSE(none.GetBoundingBox(box));
    const KAM_RevolutionSurface torus = Torus(3, 1);
    KAM_RevolutionSurface badAxis(torus);
    badAxis.m_axis.direction = {0, 0, 0};
    EXPECT_FALSE(badAxis.IsValid());
    KAM_RevolutionSurface noSweep(torus.m_profile, torus.m_axis, 1.0, 1.0);
    EXPECT_FALSE(noSweep.IsValid());
    double values[3 * 3];
    EXPECT_FALSE(noSweep.Evaluate(1.0, 0.0, values, 1, 0, 0));
    EXPECT_FALSE(noSweep.Transpose());
}

TEST(RevolutionSurface, ComparisonNeedsNurbsProfiles) {
    const KAM_RevolutionSurface torus = Torus(3, 1);
    EXPECT_FALSE(torus.IsSameSurface(KAM_RevolutionSurface(torus), 1e-6));
    const KAM_RevolutionSurface oblique = Oblique(0.4, 2.9);
    KAM_RevolutionSurface copy(oblique);
    EXPECT_TRUE(oblique.IsSameSurface(copy, 1e-9));
    copy.m_axis.origin = copy.m_axis.origin + 2.0 * copy.m_axis.direction;  // same line
    EXPECT_TRUE(oblique.IsSameSurface(copy, 1e-9));
    copy.m_angles.t1 += 1e-6;
    EXPECT_FALSE(oblique.IsSameSurface(copy, 1e-9));
}

TEST(RevolutionSurface, BinaryFormRoundTrips) {
    KAM_RevolutionSurface surface = Oblique(2.9, 0.4);
    ASSERT_TRUE(surface.Transpose());
    const std::string bytes = WrittenElement(surface);
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    KAM_RevolutionSurface_ptr read;
    ASSERT_EQ(reader.ReadElement(read), int(bytes.size()));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->m_transposed);
    EXPECT_TRUE(read->IsSameSurface(surface, 0.0));
    EXPECT_EQ(read->PointAt(0.5, -1.0, 0, 0), surface.PointAt(0.5, -1.0, 0, 0));
    EXPECT_EQ(WrittenElement(*read), bytes);

    // A stored direction of length 2 comes back unit.
    KAM_RevolutionSurface longAxis = Torus(3, 1);
    longAxis.m_axis.direction = {0, 0, 2};
    const std::string longBytes = WrittenElement(longAxis);
    std::istringstream longIn(longBytes);
    KAM_BinaryReader longReader(longIn);
    ASSERT_GT(longReader.ReadElement(read), 0);
    EXPECT_EQ(read->m_axis.direction, KAM_Point3d(0, 0, 1));

    // Without a profile there is nothing to write.
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(KAM_RevolutionSurface().Write(writer), KAM_RevolutionSurface::kProfileFailed);
}

}  // namespace
