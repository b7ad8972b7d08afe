// Curve-surface closest points whose feet lie near or on the surface's border, against a
// brute-force minimum over (t, u, v).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/queries/curve_surface_queries.h"
#include "kernel/queries/surface_closest_point.h"
#include "tests/support/brute_force_minimum.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

double ReferenceDistance(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface) {
    const KAM_Interval ct = curve->Domain(), su = surface->Domain(0), sv = surface->Domain(1);
    const auto f = [&](const std::array<double, 3>& x) {
        return Dist(curve->PointAt(x[0], 0), surface->PointAt(x[1], x[2], 0, 0));
    };
    return brute_force::CompassMinimum<3>(f, {ct.Min(), su.Min(), sv.Min()}, {ct.Max(), su.Max(), sv.Max()}, 21).value;
}

// A line through `a` along `d`, two units each way.
KAM_NurbsCurve3d_ptr Line(const KAM_Point3d& a, const KAM_Point3d& d) {
    return MakeCurve3d(1, {0, 1}, {a - 2.0 * d, a + 2.0 * d});
}

}  // namespace

TEST(CurveSurfaceClosestPointsBorder, SeededLinesAndCubicsBesideBorders) {
    std::mt19937 rng(119);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Shape {
        const char* name;
        KAM_NurbsSurface_ptr surface;
    } shapes[] = {{"rational sphere patch", SpherePatch()},
                  {"wavy bicubic, 3 spans", WavyBicubic()},
                  {"flat patch", FlatPatch()}};
    for (const Shape& shape : shapes) {
        const KAM_Surface_ptr s = shape.surface;
        const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
        for (int i = 0; i < 12; ++i) {
            // A surface point near (or past) a border, lifted along the normal, and a line through it
            // across the normal.
            const bool alongU = i % 2 == 0;
            const bool high = i % 4 >= 2;
            const double a = unit(rng), b = high ? 1.0 - 0.05 * unit(rng) : 0.05 * unit(rng);
            const double u = du.ParameterAt(alongU ? a : b), v = dv.ParameterAt(alongU ? b : a);
            KAM_Point3d p, su, sv;
            ASSERT_TRUE(s->Ev1Der(u, v, p, su, sv, 0, 0));
            KAM_Point3d n = CrossProduct3d(su, sv);
            n = (1.0 / std::sqrt(n.SquaredLength())) * n;
            const KAM_Point3d side = alongU ? sv : su;
            // Some lines pass just outside the border: their feet lie on it.
            if (i % 3 == 0) p = p + (high ? 0.05 : -0.05) * (1.0 / std::sqrt(side.SquaredLength())) * side;
            KAM_Point3d d = (unit(rng) - 0.5) * side + 0.3 * CrossProduct3d(n, side);
            d = (1.0 / std::sqrt(d.SquaredLength())) * d;
            const KAM_NurbsCurve3d_ptr line = Line(p + (0.05 + 0.3 * unit(rng)) * n, d);
            KAM_Point3d cp, sp;
            double t;
            KAM_Point2d uv;
            const double got = ClosestPointsCurveSurface(line, s, &cp, &sp, &t, &uv);
            const double want = ReferenceDistance(line, s);
            EXPECT_NEAR(got, want, 1e-7) << shape.name << " case " << i;
        }
    }
}

namespace {

// The nearest distance from p to a surface by dense sampling and a compass polish.
double ReferenceSurfaceDistance(const KAM_Surface_ptr& surface, const KAM_Point3d& p) {
    const KAM_Interval su = surface->Domain(0), sv = surface->Domain(1);
    const auto f = [&](const std::array<double, 2>& x) { return Dist(p, surface->PointAt(x[0], x[1], 0, 0)); };
    return brute_force::CompassMinimum<2>(f, {su.Min(), sv.Min()}, {su.Max(), sv.Max()}, 41).value;
}

// A plane patch whose parameter lines are skewed and unevenly spaced: (u, v) -> a (u + 0.6 v^2), v,
// as a biquadratic.
KAM_NurbsSurface_ptr SkewedPlane() {
    return MakeSurface(2, 1, {0, 0, 1, 1}, {0, 1}, [](int i, int j) {
        const double u = 0.5 * i;
        return KAM_Point3d(u + (i == 1 ? 0.9 * j : 0.6 * j), double(j), 0.0);
    });
}

}  // namespace

TEST(SurfaceClosestPointBorder, PointsBesideEdgesAndCorners) {
    // Beside the straight edge x = 1 of the unit flat patch, half a unit out and half up: sqrt(2)/2.
    KAM_Point3d q;
    KAM_Point2d uv;
    double d = 0;
    ClosestPointOnSurface({1.5, 0.5, 0.5}, FlatPatch(), q, &uv, &d, nullptr);
    EXPECT_NEAR(d, std::sqrt(0.5), 1e-9);
    std::mt19937 rng(1190);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Shape {
        const char* name;
        KAM_NurbsSurface_ptr surface;
    } shapes[] = {{"skewed plane", SkewedPlane()},
                  {"rational sphere patch", SpherePatch()},
                  {"wavy bicubic, 3 spans", WavyBicubic()},
                  {"flat patch", FlatPatch()}};
    for (const Shape& shape : shapes) {
        const KAM_Surface_ptr s = shape.surface;
        const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
        for (int i = 0; i < 16; ++i) {
            // Over a border or a corner, out past it and lifted off the surface.
            const double a = unit(rng), b = i % 2 ? 1.0 : 0.0;
            const bool corner = i % 4 == 3;
            const double u = du.ParameterAt(i % 8 < 4 ? a : b), v = dv.ParameterAt(corner ? b : (i % 8 < 4 ? b : a));
            KAM_Point3d p, su, sv;
            ASSERT_TRUE(s->Ev1Der(u, v, p, su, sv, 0, 0));
            KAM_Point3d n = CrossProduct3d(su, sv);
            n = (1.0 / std::sqrt(n.SquaredLength())) * n;
            const KAM_Point3d out = (i % 8 < 4 ? (b ? 1.0 : -1.0) * sv : (b ? 1.0 : -1.0) * su);
            const KAM_Point3d point =
                p + 0.5 * unit(rng) * (1.0 / std::sqrt(out.SquaredLength())) * out + (unit(rng) - 0.3) * n;
            ClosestPointOnSurface(point, s, q, &uv, &d, nullptr);
            const double want = ReferenceSurfaceDistance(s, point);
            EXPECT_NEAR(d, want, 1e-7) << shape.name << " case " << i;
        }
    }
}
