// Tests of KAM_CurveOverSurface: the projection condition, derivatives, cuts at the sides, iso flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/strips/curve_over_surface.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"
#include "tests/support/test_util.h"

namespace {

using query_geometry::MakeSurface;
using query_test::MakeCurve3d;

const KAM_Point3d kNormal(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);

// S(u, v) = (u, v, 0) over [0, size]^2.
KAM_Surface_ptr Plane(double size) {
    return KAM_Surface_ptr(
        MakeSurface(1, 1, {0, size}, {0, size}, [size](int i, int j) { return KAM_Point3d(size * i, size * j, 0); }));
}

double Length(const KAM_Point3d& p) { return std::sqrt(p.SquaredLength()); }

// A quarter of the unit cylinder about z, exact as a rational quadratic in u, z = 2 v.
KAM_NurbsSurface_ptr QuarterCylinder() {
    const double w = std::sqrt(0.5);
    return MakeSurface(
        2, 1, {0, 0, 1, 1}, {0, 1},
        [](int i, int j) {
            const KAM_Point3d corner[3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            return KAM_Point3d(corner[i].x, corner[i].y, 2.0 * j);
        },
        [w](int i, int) { return i == 1 ? w : 1.0; });
}

// A wiggly cubic over the bicubic of [0, 3]^2, inside its sides.
KAM_Curve3d_ptr CurveOverBicubic() {
    return MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2},
                       {{0.3, 0.4, 0.8}, {1.0, 0.6, 1.1}, {1.5, 1.8, 0.5}, {2.2, 1.6, 0.9}, {2.6, 2.5, 0.7}});
}

// A curve outside the quarter cylinder, at radius about 1.3; the short one between 30 and 60
// degrees, where lines along (-1, -1, 0.1) all meet the quarter.
KAM_Curve3d_ptr CurveAroundCylinder(bool short_ = false) {
    if (short_)
        return MakeCurve3d(3, {0, 0, 0, 1, 1, 1},
                           {{1.13, 0.65, 0.3}, {1.1, 0.8, 0.7}, {0.9, 1.0, 1.1}, {0.8, 1.1, 1.4}, {0.65, 1.13, 1.6}});
    return MakeCurve3d(3, {0, 0, 0, 1, 1, 1},
                       {{1.25, 0.2, 0.3}, {1.3, 0.6, 0.7}, {0.9, 1.0, 1.1}, {0.5, 1.25, 1.4}, {0.2, 1.3, 1.6}});
}

KAM_CurveOverSurface_ptr Over(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                              const KAM_Point3d& direction, double maximumDistance = 10.0) {
    KAM_CurveOverSurface_ptr c;
    c = new KAM_CurveOverSurface(curve, surface, direction, nullptr, KAM_UNSET_VALUE, maximumDistance);
    return c;
}

struct ModeCase {
    const char* name;
    KAM_Curve3d_ptr curve;
    KAM_Surface_ptr surface;
    KAM_Point3d direction;
};

std::vector<ModeCase> ModeCases() {
    const KAM_Surface_ptr bicubic(query_geometry::WavyBicubic(3));
    const KAM_Surface_ptr cylinder(QuarterCylinder());
    return {
        {"bicubic, normal", CurveOverBicubic(), bicubic, kNormal},
        {"bicubic, along a direction", CurveOverBicubic(), bicubic, KAM_Point3d(0.2, -0.1, -1.0)},
        {"cylinder, normal", CurveAroundCylinder(), cylinder, kNormal},
        {"cylinder, along a direction", CurveAroundCylinder(true), cylinder, KAM_Point3d(-1.0, -1.0, 0.1)},
    };
}

}  // namespace

TEST(CurveOverSurface, FixturesAreWhatTheySay) {
    const KAM_NurbsSurface_ptr cylinder = QuarterCylinder();
    for (int i = 0; i <= 10; ++i) {
        const KAM_Point3d p = cylinder->PointAt(i / 10.0, 0.5, 0, 0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-14);
        EXPECT_NEAR(p.z, 1.0, 1e-14);
    }
}

// The foot point meets the projection condition: C - S along the normal (closest point) or along
// the direction, and S is the surface point of the foot point.
TEST(CurveOverSurface, FootPointsMeetTheProjectionCondition) {
    std::mt19937 rng(18);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const ModeCase& c : ModeCases()) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOverSurface_ptr over = Over(c.curve, c.surface, c.direction);
        ASSERT_TRUE(over->IsValid());
        EXPECT_EQ(over->HasDirection(), KAM_IsSet(c.direction.x));
        const KAM_Interval domain = over->Domain();
        EXPECT_EQ(domain, c.curve->Domain());
        for (int i = 0; i < 300; ++i) {
            const double s = unit(rng);
            const double t = domain.ParameterAt(s);
            const KAM_Point2d uv = over->FootPointAt(t);
            ASSERT_TRUE(KAM_IsSet(uv.x));
            const KAM_Point3d p = c.curve->PointAt(t, 0);
            const KAM_Point3d q = over->PointAt(t, 0);
            EXPECT_NEAR3D(q, c.surface->PointAt(uv.x, uv.y, 0, 0), 1e-12);
            const KAM_Point3d gap = p - q;
            KAM_Point3d axis = c.direction;
            if (!over->HasDirection()) axis = c.surface->NormalAt(uv.x, uv.y, 0, 0);
            axis.Normalize();
            EXPECT_LE(Length(CrossProduct3d(gap, axis)), 1e-6 * std::max(1.0, Length(gap))) << "t " << t;
        }
    }
}

// Derivatives of orders 1 to 4 against central differences of the order below, which starts at
// PointAt: every order is checked against positions in the end.
TEST(CurveOverSurface, DerivativesMatchFiniteDifferences) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.05, 0.95);
    const double h = 1e-4;
    for (const ModeCase& c : ModeCases()) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOverSurface_ptr over = Over(c.curve, c.surface, c.direction);
        ASSERT_TRUE(over->IsValid());
        const KAM_Interval domain = over->Domain();
        for (int i = 0; i < 40; ++i) {
            const double s = unit(rng);
            const double t = domain.ParameterAt(s);
            double at[15], plus[15], minus[15];
            ASSERT_TRUE(over->Evaluate(t, at, 4, 0));
            ASSERT_TRUE(over->Evaluate(t + h, plus, 3, 0));
            ASSERT_TRUE(over->Evaluate(t - h, minus, 3, 0));
            const KAM_Point3d p = over->PointAt(t, 0);
            EXPECT_NEAR3D(KAM_Point3d(at[0], at[1], at[2]), p, 1e-12);
            for (int k = 1; k <= 4; ++k) {
                const int j = 3 * (k - 1);
                const KAM_Point3d fd((plus[j] - minus[j]) / (2 * h), (plus[j + 1] - minus[j + 1]) / (2 * h),
                                     (plus[j + 2] - minus[j + 2]) / (2 * h));
                const KAM_Point3d d(at[3 * k], at[3 * k + 1], at[3 * k + 2]);
                EXPECT_LE(Length(d - fd), 1e-5 * std::max(1.0, Length(d))) << "t " << t << " order " << k;
            }
            // The first derivative against PointAt itself, and the record against Evaluate.
            const KAM_Point3d fd1 = (1.0 / (2 * h)) * (over->PointAt(t + h, 0) - over->PointAt(t - h, 0));
            EXPECT_LE(Length(KAM_Point3d(at[3], at[4], at[5]) - fd1), 1e-6 * std::max(1.0, Length(fd1)));
            const KAM_CurveDerivatives r = over->DerivativesAt(t, 4, 0);
            ASSERT_EQ(r.order, 4);
            EXPECT_NEAR3D(r.d4, KAM_Point3d(at[12], at[13], at[14]), 1e-12 * std::max(1.0, Length(r.d4)));
        }
    }
}

// The parameter-plane derivatives are those of the foot points themselves.
TEST(CurveOverSurface, ParameterDerivativesFollowTheFootPoints) {
    for (const ModeCase& c : ModeCases()) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOverSurface_ptr over = Over(c.curve, c.surface, c.direction);
        ASSERT_TRUE(over->IsValid());
        const double h = 1e-5;
        for (int i = 1; i < 10; ++i) {
            const double t = over->Domain().ParameterAt(i / 10.0);
            double uv[4], xyz[6];
            ASSERT_TRUE(over->EvaluateDerivatives(t, uv, xyz, 1, 0));
            const KAM_Point2d a = over->FootPointAt(t + h), b = over->FootPointAt(t - h);
            EXPECT_NEAR(uv[2], (a.x - b.x) / (2 * h), 1e-6);
            EXPECT_NEAR(uv[3], (a.y - b.y) / (2 * h), 1e-6);
        }
    }
}

// A line that leaves the surface over its u = 3 side is cut where its projection reaches that side.
TEST(CurveOverSurface, CurveLeavingTheSurfaceIsCutAtTheSide) {
    const KAM_Surface_ptr plane = Plane(3.0);
    struct Case {
        const char* name;
        KAM_Point3d from, to, direction;
        double cutAt;  // curve parameter where the foot point reaches u = 3
    };
    // The line runs over [0, 1] from x = 1 to x = 5: x = 3 at t = 0.5.
    const Case cases[] = {
        {"normal", {1, 1, 0.5}, {5, 2, 0.5}, kNormal, 0.5},
        {"slanted direction", {1, 1, 1.0}, {5, 2, 1.0}, {1, 0, -1}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Curve3d_ptr line = MakeCurve3d(1, {0, 1}, {c.from, c.to});
        const KAM_CurveOverSurface_ptr over = Over(line, plane, c.direction);
        ASSERT_TRUE(over->IsValid());
        EXPECT_FALSE(over->StartOnBoundary());
        EXPECT_TRUE(over->EndOnBoundary());
        const KAM_Interval domain = over->Domain();
        EXPECT_NEAR(domain.t0, 0.0, 1e-12);
        EXPECT_NEAR(domain.t1, c.cutAt, 1e-3);
        const KAM_Point2d end = over->FootPoints()[over->FootPoints().GetCount() - 1];
        EXPECT_NEAR(end.x, 3.0, 3.0 * KAM_PARAMETER_TOLERANCE);
        // The curve's new end lies on the projection line through the side point, within the gap
        // tolerance of the crossing.
        KAM_Point3d axis = KAM_IsSet(c.direction.x) ? c.direction : KAM_Point3d(0, 0, 1);
        axis.Normalize();
        const KAM_Point3d offset = line->PointAt(domain.t1, 0) - plane->PointAt(end.x, end.y, 0, 0);
        EXPECT_LE(Length(CrossProduct3d(offset, axis)), 1e-3);
        EXPECT_EQ(over->Parameters()[0], domain.t0);
        EXPECT_EQ(over->Parameters()[over->Parameters().GetCount() - 1], domain.t1);
    }
}

TEST(CurveOverSurface, IsoAndNearIsoDirections) {
    const KAM_Surface_ptr plane = Plane(4.0);
    struct Case {
        const char* name;
        KAM_Point3d from, to;
        int iso, nearIso;
        bool reversed;
    };
    const Case cases[] = {
        {"along u", {0.5, 1.5, 1}, {3.5, 1.5, 1}, 0, -1, false},
        {"along v, backwards", {2.5, 3.5, 1}, {2.5, 0.5, 1}, 1, -1, true},
        {"nearly along u", {0.5, 1.5, 1}, {3.5, 1.6, 1}, -1, 1, false},
        {"nearly along v, backwards", {2.5, 3.5, 1}, {2.6, 0.5, 1}, -1, 0, true},
        {"diagonal", {0.5, 0.5, 1}, {3.5, 3.5, 1}, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOverSurface_ptr over = Over(MakeCurve3d(1, {0, 1}, {c.from, c.to}), plane, kNormal);
        ASSERT_TRUE(over->IsValid());
        EXPECT_EQ(over->IsoDirection(), c.iso);
        EXPECT_EQ(over->NearIsoDirection(), c.nearIso);
        EXPECT_EQ(over->IsReversed(), c.reversed);
    }
}

TEST(CurveOverSurface, BadInput) {
    const KAM_Surface_ptr bicubic(query_geometry::WavyBicubic(3));
    // Far above the surface: no sample within the maximum distance.
    const KAM_Curve3d_ptr far = MakeCurve3d(1, {0, 1}, {{0.5, 0.5, 50}, {2.5, 2.5, 50}});
    const KAM_CurveOverSurface_ptr never = Over(far, bicubic, kNormal, 1.0);
    EXPECT_FALSE(never->IsValid());
    EXPECT_EQ(never->PointAt(0.5, 0), KAM_Point3d(0, 0, 0));
    EXPECT_FALSE(never->Domain().IsSet());
    EXPECT_EQ(never->DerivativesAt(0.5, 2, 0).order, -1);
    EXPECT_FALSE(KAM_IsSet(never->FootPointAt(0.5).x));
    double values[9];
    EXPECT_FALSE(never->Evaluate(0.5, values, 2, 0));
    KAM_Array<KAM_Point2d> feet;
    KAM_Array<double> ts;
    ts.Append(0.5);
    EXPECT_FALSE(never->ProjectPoints(ts, feet));
    EXPECT_EQ(feet.GetCount(), 0);

    // A maximum distance of 0 behaves as the smallest one.
    EXPECT_EQ(Over(CurveOverBicubic(), bicubic, kNormal, 0.0)->MaximumDistance(),
              KAM_CurveOverSurface::kMinimumDistance);
    // A direction of squared length 1e-8 selects normal projection.
    const KAM_CurveOverSurface_ptr tiny = Over(CurveOverBicubic(), bicubic, KAM_Point3d(1e-4, 0, 0));
    ASSERT_TRUE(tiny->IsValid());
    EXPECT_FALSE(tiny->HasDirection());
    // NaN parameters answer failures.
    const KAM_CurveOverSurface_ptr over = Over(CurveOverBicubic(), bicubic, kNormal);
    ASSERT_TRUE(over->IsValid());
    const double nan = std::nan("");
    EXPECT_FALSE(over->Evaluate(nan, values, 2, 0));
    EXPECT_FALSE(KAM_IsSet(over->FootPointAt(nan).x));
    EXPECT_FALSE(KAM_IsSet(over->FootPointSeedAt(nan).x));
    EXPECT_FALSE(over->Evaluate(0.5, values, KAM_CurveOverSurface::kMaxOrder + 1, 0));
    // A direction in the tangent plane fails the evaluation.
    const KAM_Surface_ptr plane = Plane(3.0);
    const KAM_CurveOverSurface_ptr flat =
        Over(MakeCurve3d(1, {0, 1}, {{0.5, 0.5, 0}, {2.5, 1.5, 0}}), plane, {1, 0, 0});
    if (flat->IsValid()) {
        EXPECT_FALSE(flat->Evaluate(0.5, values, 1, 0));
    }
}

// A rotated direction-mode curve over surface projects along the rotated direction: its points are
// the rotated points.
TEST(CurveOverSurface, TransformMovesTheProjectionDirection) {
    for (const ModeCase& c : ModeCases()) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOverSurface_ptr over = Over(c.curve, c.surface, c.direction);
        ASSERT_TRUE(over->IsValid());
        KAM_CurveOverSurface_ptr moved(over->Duplicate());
        KAM_Xform rotation;
        rotation.Rotation(KAM_Point3d(0.5, -1, 2), KAM_Point3d(1, 2, 3), 0.7);
        ASSERT_TRUE(moved->Transform(rotation));
        for (int i = 0; i <= 20; ++i) {
            const double t = over->Domain().ParameterAt(i / 20.0);
            EXPECT_NEAR3D(moved->PointAt(t, 0), rotation.TransformPoint(over->PointAt(t, 0)), 1e-9);
        }
    }
}

TEST(CurveOverSurface, ParameterBookkeeping) {
    const KAM_Surface_ptr bicubic(query_geometry::WavyBicubic(3));
    const KAM_CurveOverSurface_ptr over = Over(CurveOverBicubic(), bicubic, kNormal);
    ASSERT_TRUE(over->IsValid());
    // Reverse twice restores the lists and the flag.
    KAM_CurveOverSurface_ptr twice(over->Duplicate());
    ASSERT_TRUE(twice->Reverse());
    EXPECT_TRUE(twice->IsReversed() != over->IsReversed());
    const double t = 0.7;
    EXPECT_NEAR3D(twice->PointAt(-t, 0), over->PointAt(t, 0), 1e-9);
    ASSERT_TRUE(twice->Reverse());
    EXPECT_EQ(twice->IsReversed(), over->IsReversed());
    ASSERT_EQ(twice->Parameters().GetCount(), over->Parameters().GetCount());
    for (int i = 0; i < over->Parameters().GetCount(); ++i) {
        EXPECT_EQ(twice->Parameters()[i], over->Parameters()[i]);
        EXPECT_EQ(twice->FootPoints()[i], over->FootPoints()[i]);
    }
    // Trim puts the seeds at the new ends.
    KAM_CurveOverSurface_ptr cut(over->Duplicate());
    ASSERT_TRUE(cut->Trim(KAM_Interval(0.3, 1.6), 0.0));
    EXPECT_EQ(cut->Parameters()[0], 0.3);
    EXPECT_EQ(cut->Parameters()[cut->Parameters().GetCount() - 1], 1.6);
    EXPECT_EQ(cut->FootPoints()[0], over->FootPointSeedAt(0.3));
    EXPECT_NEAR3D(cut->PointAt(1.0, 0), over->PointAt(1.0, 0), 1e-9);
    // SetDomain maps the stored parameters.
    KAM_CurveOverSurface_ptr mapped(over->Duplicate());
    ASSERT_TRUE(mapped->SetDomain(KAM_Interval(10, 14)));
    EXPECT_EQ(mapped->Parameters()[0], 10.0);
    EXPECT_EQ(mapped->Parameters()[mapped->Parameters().GetCount() - 1], 14.0);
    EXPECT_NEAR3D(mapped->PointAt(11, 0), over->PointAt(0.5, 0), 1e-9);
    // ProjectPoints is FootPointAt at each parameter.
    KAM_Array<double> ts;
    for (int i = 0; i <= 8; ++i) ts.Append(0.25 * i);
    KAM_Array<KAM_Point2d> feet;
    ASSERT_TRUE(over->ProjectPoints(ts, feet));
    ASSERT_EQ(feet.GetCount(), ts.GetCount());
    for (int i = 0; i < ts.GetCount(); ++i) EXPECT_EQ(feet[i], over->FootPointAt(ts[i]));
    // The box holds the surface points of the foot points.
    KAM_BoundingBox box;
    ASSERT_TRUE(over->GetBoundingBox(box));
    for (const KAM_Point2d& p : over->FootPoints()) {
        const KAM_Point3d s = bicubic->PointAt(p.x, p.y, 0, 0);
        EXPECT_LE(box.m_min.x, s.x);
        EXPECT_GE(box.m_max.z, s.z);
    }
}

// The smooth spans of a curve over a surface are those of the curve it projects.
TEST(CurveOverSurface, SmoothSpansAreTheCurves) {
    const KAM_Surface_ptr bicubic(query_geometry::WavyBicubic(3));
    // A triple knot at 1: a kink of the projected curve.
    const KAM_Curve3d_ptr kinked = MakeCurve3d(3, {0, 0, 0, 1, 1, 1, 2, 2, 2},
                                               {{0.3, 0.4, 0.8},
                                                {0.8, 0.6, 1.1},
                                                {1.2, 1.3, 0.5},
                                                {1.5, 1.5, 0.9},
                                                {2.2, 1.4, 0.9},
                                                {2.4, 2.2, 0.7},
                                                {2.6, 2.6, 0.7}});
    const KAM_CurveOverSurface_ptr over = Over(kinked, bicubic, kNormal);
    ASSERT_TRUE(over->IsValid());
    struct Case {
        double t;
        KAM_Interval expected;
    };
    const Case cases[] = {{0.5, {0, 1}}, {1.5, {1, 2}}};
    for (const Case& c : cases) {
        KAM_Interval w;
        CurveSpanAtParameter(*over, c.t, w);
        EXPECT_EQ(w, c.expected) << "t " << c.t;
    }
    const KAM_Interval clamp(0.25, 0.75);
    KAM_Interval w;
    CurveSpanAtParameter(*over, 0.5, w, &clamp);
    EXPECT_EQ(w, clamp);
}

namespace {

// The whole unit cylinder about z, closed in u with its seam at angle 0, z = 2 v.
KAM_NurbsSurface_ptr FullCylinder() {
    const double w = std::sqrt(0.5);
    const KAM_Point3d ring[9] = {{1, 0, 0},   {1, 1, 0},  {0, 1, 0},  {-1, 1, 0}, {-1, 0, 0},
                                 {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}};
    return MakeSurface(
        2, 1, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, {0, 1},
        [ring](int i, int j) { return KAM_Point3d(ring[i].x, ring[i].y, 2.0 * j); },
        [w](int i, int) { return i % 2 == 1 ? w : 1.0; });
}

}  // namespace

// Closest points on a cylinder are radial: the curve over it has a closed form, checked on many
// random parameters; a curve crossing the seam of the closed cylinder keeps one side of it.
TEST(CurveOverSurface, RadialProjectionOnCylinders) {
    struct Case {
        const char* name;
        KAM_Surface_ptr surface;
        KAM_Curve3d_ptr curve;
    };
    const Case cases[] = {
        {"quarter", KAM_Surface_ptr(QuarterCylinder()), CurveAroundCylinder()},
        {"across the seam", KAM_Surface_ptr(FullCylinder()),
         MakeCurve3d(2, {0, 0, 1, 1}, {{1.0, -0.8, 0.4}, {1.5, 0.0, 1.0}, {1.0, 0.8, 1.6}})},
    };
    std::mt19937 rng(4210);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOverSurface_ptr over = Over(c.curve, c.surface, kNormal);
        ASSERT_TRUE(over->IsValid());
        const KAM_Interval domain = over->Domain();
        ASSERT_TRUE(domain.IsSet());
        EXPECT_GT(domain.Length(), 0.2 * c.curve->Domain().Length());
        for (int i = 0; i < 2000; ++i) {
            const double s = unit(rng);
            const double t = domain.ParameterAt(s);
            const KAM_Point3d p = over->Curve()->PointAt(t, 0);
            const double r = std::hypot(p.x, p.y);
            const KAM_Point3d expected(p.x / r, p.y / r, p.z);
            // Past the seam by less than the gap tolerance the foot point stays on the seam.
            const KAM_Point2d foot = over->FootPointAt(t);
            const KAM_Interval u = c.surface->Domain(0);
            const bool onSeam = c.surface->IsClosed(0, KAM_ZERO_TOLERANCE) && (foot.x == u.t0 || foot.x == u.t1);
            EXPECT_NEAR3D(over->PointAt(t, 0), expected, onSeam ? 1e-3 : 1e-9) << "t " << t;
        }
    }
}

// Extension to the boundary: a line ending inside the plane grows until its projection passes the
// u = 3 side by a quarter, and is then cut there; a maximum extension caps the growth.
TEST(CurveOverSurface, ExtendsToTheSurfaceBoundary) {
    const KAM_Surface_ptr plane = Plane(3.0);
    const char atEnd[2] = {0, 1};
    struct Case {
        const char* name;
        double maximumExtension;
        double end;
        bool onBoundary;
    };
    // The line runs at speed |(1, 0.5)| = 1.118 and reaches u = 3 at t = 2.
    const Case cases[] = {
        {"no limit", KAM_UNSET_VALUE, 2.0, true},
        {"capped", 0.5, 1.0 + 0.5 / std::sqrt(1.25), false},
        {"a limit of 0 is none", 0.0, 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveOverSurface over(MakeCurve3d(1, {0, 1}, {{1, 1, 0.5}, {2, 1.5, 0.5}}), plane, kNormal, atEnd,
                                  c.maximumExtension, 1.0);
        ASSERT_TRUE(over.IsValid());
        EXPECT_NEAR(over.Domain().t0, 0.0, 1e-12);
        EXPECT_NEAR(over.Domain().t1, c.end, 1e-3);
        EXPECT_EQ(over.EndOnBoundary(), c.onBoundary);
        EXPECT_FALSE(over.StartOnBoundary());
    }
    // A closed curve is never extended.
    const KAM_Curve3d_ptr loop = MakeCurve3d(1, {0, 1, 2, 3}, {{1, 1, 0.5}, {2, 1, 0.5}, {2, 2, 0.5}, {1, 1, 0.5}});
    KAM_CurveOverSurface closed(loop, plane, kNormal, atEnd, KAM_UNSET_VALUE, 1.0);
    ASSERT_TRUE(closed.IsValid());
    EXPECT_EQ(closed.Domain(), KAM_Interval(0, 3));
}

// A limiting curve on the surface (the square [1, 3]^2 of the parameter plane) cuts the curve where
// its projection reaches the square, from a polygon given or sampled from the curve.
TEST(CurveOverSurface, LimitingCurveCutsTheProjection) {
    const KAM_Surface_ptr plane = Plane(4.0);
    const std::vector<KAM_Point2d> corners = {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}};
    const KAM_Curve2d_ptr square(query_test::MakeCurve2d(1, {0, 1, 2, 3, 4}, corners));
    KAM_CurveOnSurface_ptr limit;
    limit = new KAM_CurveOnSurface(square, plane, false, false);
    ASSERT_TRUE(limit->IsValid());
    // x = 0.5 + 3 t: the square's sides x = 1 and x = 3 at t = 1/6 and 5/6.
    const KAM_Curve3d_ptr line = MakeCurve3d(1, {0, 1}, {{0.5, 2, 0.5}, {3.5, 2.2, 0.5}});
    KAM_CurveOverSurface over(line, plane, limit, KAM_PolylineCurve2d_ptr(), nullptr, KAM_UNSET_VALUE, 10.0);
    ASSERT_TRUE(over.IsValid());
    EXPECT_TRUE(over.StartOnBoundary());
    EXPECT_TRUE(over.EndOnBoundary());
    EXPECT_NEAR(over.Domain().t0, 1.0 / 6.0, 1e-3);
    EXPECT_NEAR(over.Domain().t1, 5.0 / 6.0, 1e-3);
    const KAM_Array<KAM_Point2d>& feet = over.FootPoints();
    EXPECT_NEAR(feet[0].x, 1.0, 1e-9);
    EXPECT_NEAR(feet[feet.GetCount() - 1].x, 3.0, 1e-9);
    for (const KAM_Point2d& p : feet) {
        EXPECT_GE(p.x, 1.0 - 1e-9);
        EXPECT_LE(p.x, 3.0 + 1e-9);
    }
}

// Append joins two curves over one surface whose foot points meet; otherwise it fails and changes
// nothing.
TEST(CurveOverSurface, AppendNeedsOneSurfaceAndMeetingFootPoints) {
    const KAM_Surface_ptr plane = Plane(4.0);
    const KAM_Surface_ptr other(
        MakeSurface(1, 1, {0, 4}, {0, 4}, [](int i, int j) { return KAM_Point3d(4.0 * i, 4.0 * j, 0.5); }));
    const KAM_CurveOverSurface_ptr first = Over(MakeCurve3d(1, {0, 1}, {{0.5, 0.5, 1}, {2, 1, 1}}), plane, kNormal);
    struct Case {
        const char* name;
        KAM_CurveOverSurface_ptr next;
        bool ok;
    };
    const Case cases[] = {
        {"meeting", Over(MakeCurve3d(1, {0, 1}, {{2, 1, 1}, {3.5, 3, 1}}), plane, kNormal), true},
        {"another surface", Over(MakeCurve3d(1, {0, 1}, {{2, 1, 1}, {3.5, 3, 1}}), other, kNormal), false},
        {"apart", Over(MakeCurve3d(1, {0, 1}, {{2.5, 1, 1}, {3.5, 3, 1}}), plane, kNormal), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.next->IsValid());
        KAM_CurveOverSurface_ptr joined(first->Duplicate());
        EXPECT_EQ(joined->Append(*c.next, false, 1e-6), c.ok);
        if (c.ok) {
            EXPECT_NEAR3D(joined->PointAtEnd(), KAM_Point3d(3.5, 3, 0), 1e-9);
            EXPECT_NEAR3D(joined->PointAtStart(), KAM_Point3d(0.5, 0.5, 0), 1e-9);
        } else {
            EXPECT_EQ(joined->Domain(), first->Domain());
            EXPECT_EQ(joined->Parameters().GetCount(), first->Parameters().GetCount());
        }
    }
}

// Moving the seam of a closed curve keeps the point set; matching speeds at a kink maps the stored
// parameters so that each still seeds its own point.
TEST(CurveOverSurface, SeamAndSpeedMatchingKeepThePoints) {
    const KAM_Surface_ptr plane = Plane(4.0);
    const KAM_Curve3d_ptr loop =
        MakeCurve3d(1, {0, 1, 2, 3, 4}, {{1, 1, 0.5}, {3, 1, 0.5}, {3, 3, 0.5}, {1, 3, 0.5}, {1, 1, 0.5}});
    const KAM_CurveOverSurface_ptr over = Over(loop, plane, kNormal);
    ASSERT_TRUE(over->IsValid());
    KAM_CurveOverSurface_ptr moved(over->Duplicate());
    ASSERT_TRUE(moved->ChangeSeam(1.5, false, 0.0));
    const KAM_Interval domain = moved->Domain();
    const KAM_Array<double>& ps = moved->Parameters();
    for (int i = 1; i < ps.GetCount(); ++i) EXPECT_LT(ps[i - 1], ps[i]);
    EXPECT_EQ(ps[0], domain.t0);
    EXPECT_EQ(ps[ps.GetCount() - 1], domain.t1);
    EXPECT_NEAR3D(moved->PointAtStart(), KAM_Point3d(3, 2, 0), 1e-9);
    EXPECT_NEAR3D(moved->PointAtEnd(), KAM_Point3d(3, 2, 0), 1e-9);
    for (int i = 0; i <= 40; ++i) {
        const double t = domain.ParameterAt(i / 40.0);
        const KAM_Point3d p = moved->PointAt(t, 0);
        // The same square: the point lies on one of its sides.
        const double side = std::min(std::min(std::fabs(p.x - 1), std::fabs(p.x - 3)),
                                     std::min(std::fabs(p.y - 1), std::fabs(p.y - 3)));
        EXPECT_LE(side, 1e-9) << "t " << t;
    }

    // A kink with different speeds on both sides: (1, 1) -> (3, 1) over [0, 1], then on at half speed.
    const KAM_Curve3d_ptr kinked = MakeCurve3d(1, {0, 1, 2}, {{1, 1, 0.5}, {3, 1, 0.5}, {3, 2, 0.5}});
    const KAM_CurveOverSurface_ptr slow = Over(kinked, plane, kNormal);
    ASSERT_TRUE(slow->IsValid());
    KAM_CurveOverSurface_ptr matched(slow->Duplicate());
    KAM_Array<double> before, after;
    ASSERT_TRUE(matched->MatchSpeedAtKinks(&before, &after));
    ASSERT_EQ(matched->Parameters().GetCount(), slow->Parameters().GetCount());
    for (int i = 0; i < slow->Parameters().GetCount(); ++i) {
        const double t = matched->Parameters()[i];
        EXPECT_NEAR3D(matched->Curve()->PointAt(t, 0), slow->Curve()->PointAt(slow->Parameters()[i], 0), 1e-9);
    }
    EXPECT_NEAR3D(matched->PointAtEnd(), KAM_Point3d(3, 2, 0), 1e-9);
}

namespace {

// Independent reference for the nearest surface point: the best of a grid, polished by a shrinking
// pattern search inside the domain.
double NearestSurfaceDistance(const KAM_Surface_ptr& s, const KAM_Point3d& p) {
    const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
    const int n = 40;
    double best = std::numeric_limits<double>::max(), bu = du.t0, bv = dv.t0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double u = du.ParameterAt(double(i) / n), v = dv.ParameterAt(double(j) / n);
            const double d = Length(s->PointAt(u, v, 0, 0) - p);
            if (d < best) best = d, bu = u, bv = v;
        }
    double hu = du.Length() / n, hv = dv.Length() / n;
    for (int step = 0; step < 400 && (hu > 1e-13 || hv > 1e-13); ++step) {
        bool moved = false;
        const double offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& o : offsets) {
            double u = bu + o[0] * hu, v = bv + o[1] * hv;
            du.Clamp(u);
            dv.Clamp(v);
            const double d = Length(s->PointAt(u, v, 0, 0) - p);
            if (d < best) {
                best = d, bu = u, bv = v;
                moved = true;
            }
        }
        if (!moved) hu *= 0.5, hv *= 0.5;
    }
    return best;
}

}  // namespace

// Normal projection finds the nearest surface point, not just a nearby one: checked against the
// independent reference along curves that sweep over the wavy bicubic at several heights.
TEST(CurveOverSurface, NormalProjectionIsTheNearestPoint) {
    const KAM_Surface_ptr bicubic(query_geometry::WavyBicubic(3));
    std::mt19937 rng(214);
    std::uniform_real_distribution<double> coordinate(0.2, 2.8), height(0.3, 1.5), unit(0.0, 1.0);
    for (int k = 0; k < 6; ++k) {
        std::vector<KAM_Point3d> points;
        for (int i = 0; i < 5; ++i) {
            const double x = coordinate(rng);
            const double y = coordinate(rng);
            const double z = height(rng);
            points.push_back({x, y, z});
        }
        const KAM_CurveOverSurface_ptr over = Over(MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2}, points), bicubic, kNormal);
        ASSERT_TRUE(over->IsValid()) << "curve " << k;
        for (int i = 0; i < 50; ++i) {
            const double s = unit(rng);
            const double t = over->Domain().ParameterAt(s);
            const KAM_Point3d c = over->Curve()->PointAt(t, 0);
            const double found = Length(over->PointAt(t, 0) - c);
            EXPECT_LE(found, NearestSurfaceDistance(bicubic, c) + 1e-9) << "curve " << k << " t " << t;
        }
    }
}

// A curve over the full cylinder that enters the band 0.25 <= v <= 0.75 from above exactly on the
// seam: the global search may put the lost sample before the run on either side of the seam. It is
// taken to the side of the first found sample, and the crossing restarts on the limiting curve
// there, so the run starts on the band's top edge where the curve meets it. When that side lies
// outside the limiting polygon (a band ending short of the seam) the lost sample keeps its side, and
// the run starts at its first found sample.
TEST(CurveOverSurface, RunStartingOnTheSeamOfAClosedSurface) {
    const KAM_Surface_ptr cylinder(FullCylinder());
    struct Case {
        const char* name;
        double direction;  // +1: the curve runs clockwise round z, from u near 0 across to u near 4
        double bandEnd;
        bool crossing;
    };
    const Case cases[] = {
        {"clockwise, band to the seam", 1.0, 4.0, true},
        {"counter-clockwise, band to the seam", -1.0, 4.0, true},
        {"clockwise, band short of the seam", 1.0, 3.985, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double m = c.bandEnd;
        const std::vector<KAM_Point2d> corners = {{0, 0.25}, {m, 0.25}, {m, 0.75}, {0, 0.75}, {0, 0.25}};
        KAM_CurveOnSurface_ptr limit;
        limit = new KAM_CurveOnSurface(KAM_Curve2d_ptr(query_test::MakeCurve2d(1, {0, 1, 2, 3, 4}, corners)), cylinder,
                                       false, false);
        ASSERT_TRUE(limit->IsValid());
        // z = 2 - t reaches the band's top (z = 1.5) at t = 0.5; the sample at t = 14/29 lies on the
        // seam (y = 0) just above the band.
        const double s = c.direction;
        const KAM_Curve3d_ptr curve =
            MakeCurve3d(1, {0, 1}, {{1.2, 0.5 * s, 2.0}, {1.2, s * (0.5 - 29.0 / 28.0), 1.0}});
        KAM_CurveOverSurface over(curve, cylinder, limit, KAM_PolylineCurve2d_ptr(), nullptr, KAM_UNSET_VALUE, 10.0);
        ASSERT_TRUE(over.IsValid());
        EXPECT_TRUE(over.StartOnBoundary());
        const KAM_Array<KAM_Point2d>& feet = over.FootPoints();
        ASSERT_GE(feet.GetCount(), 2);
        // The foot points never jump across the seam.
        for (int i = 1; i < feet.GetCount(); ++i) EXPECT_LT(std::fabs(feet[i].x - feet[i - 1].x), 0.1) << i;
        for (const KAM_Point2d& p : feet) {
            EXPECT_LE(p.x, m);
            EXPECT_LE(p.y, 0.75 + 1e-9);
        }
        if (c.crossing) {
            // Where z = 1.5: y = -s / 56, at the angle atan2(y, 1.2). The crossing stops within the gap
            // tolerance of the curve, a few thousandths of u.
            const double angle = std::atan2(-s / 56.0, 1.2);
            const double u = angle < 0 ? 4.0 + angle * 2.0 / KAM_PI : angle * 2.0 / KAM_PI;
            EXPECT_NEAR(over.Domain().t0, 0.5, 2e-3);
            EXPECT_NEAR(feet[0].x, u, 3e-3);
            EXPECT_NEAR(feet[0].y, 0.75, 1e-3);
        } else {
            EXPECT_NEAR(over.Domain().t0, 15.0 / 29.0, 1e-12);
            EXPECT_LT(feet[0].x, m);
        }
    }
}

// Points asked for again come from memory: they must be the points a fresh projection gives, and an
// edit of the same object must not answer with points of its old shape.
TEST(CurveOverSurface, RepeatedPointsStayExactAcrossEdits) {
    std::vector<double> ts;
    for (int i = 0; i <= 40; ++i) ts.push_back(2.0 * i / 40.0);
    for (const ModeCase& c : ModeCases()) {
        SCOPED_TRACE(c.name);
        // A copy of its own, so that the edits leave the shared fixtures alone.
        const KAM_CurveOverSurface_ptr over(Over(c.curve, c.surface, c.direction)->Duplicate());
        ASSERT_TRUE(over->IsValid());
        const KAM_Interval d = over->Domain();
        std::vector<KAM_Point3d> first;
        for (double s : ts) first.push_back(over->PointAt(d.ParameterAt(s / 2.0), 0));
        for (size_t k = 0; k < ts.size(); ++k) {
            const double t = d.ParameterAt(ts[k] / 2.0);
            const KAM_CurveOverSurface_ptr fresh(over->Duplicate());
            const KAM_Point3d again = over->PointAt(t, 0), computed = fresh->PointAt(t, 0);
            EXPECT_EQ(again, first[k]);
            EXPECT_EQ(again, computed);
        }
        // The same object moved, reversed, re-parametrised and cut answers for its new shape.
        KAM_Xform rotation;
        rotation.Rotation(KAM_Point3d(0.5, -1, 2), KAM_Point3d(1, 2, 3), 0.7);
        ASSERT_TRUE(over->Transform(rotation));
        for (size_t k = 0; k < ts.size(); ++k)
            EXPECT_NEAR3D(over->PointAt(d.ParameterAt(ts[k] / 2.0), 0), rotation.TransformPoint(first[k]), 1e-9);
        ASSERT_TRUE(over->Reverse());
        for (size_t k = 0; k < ts.size(); ++k)
            EXPECT_NEAR3D(over->PointAt(-d.ParameterAt(ts[k] / 2.0), 0), rotation.TransformPoint(first[k]), 1e-9);
        ASSERT_TRUE(over->Reverse());
        ASSERT_TRUE(over->SetDomain(KAM_Interval(10, 12)));
        for (size_t k = 0; k < ts.size(); ++k)
            EXPECT_NEAR3D(over->PointAt(10.0 + ts[k], 0), rotation.TransformPoint(first[k]), 1e-9);
        // A cut that fails changes nothing: the object stays valid with the same points.
        const KAM_Point3d middle = over->PointAt(11.0, 0);
        EXPECT_FALSE(over->Trim(KAM_Interval(50, 60), 0.0));
        EXPECT_TRUE(over->IsValid());
        EXPECT_EQ(over->PointAt(11.0, 0), middle);
    }
}

// Several threads evaluating one object get the points a single thread gets.
TEST(CurveOverSurface, SharedObjectEvaluatesAlikeOnThreads) {
    const KAM_Surface_ptr bicubic(query_geometry::WavyBicubic(3));
    const KAM_CurveOverSurface_ptr over = Over(CurveOverBicubic(), bicubic, kNormal);
    ASSERT_TRUE(over->IsValid());
    const KAM_CurveOverSurface_ptr reference(over->Duplicate());
    constexpr int kCount = 300;
    std::vector<KAM_Point3d> expected;
    for (int i = 0; i < kCount; ++i) expected.push_back(reference->PointAt(2.0 * (i % 100) / 99.0, 0));
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < kCount; ++i) {
                const int k = (i * (w + 1)) % kCount;
                if (!(over->PointAt(2.0 * (k % 100) / 99.0, 0) == expected[size_t(k)])) ++mismatches[size_t(w)];
            }
        });
    for (std::thread& t : threads) t.join();
    for (int w = 0; w < 4; ++w) EXPECT_EQ(mismatches[size_t(w)], 0) << "thread " << w;
}
