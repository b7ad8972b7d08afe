// Tests of the plane sections of trimmed faces: grids, closed-form sections of cylinders, spheres and
// domes, grid-point and saddle cases, parallel planes reusing one distance grid, trims and holes, a
// seeded bicubic against a brute-force sweep, and bad planes and faces.
#include "analysis/sections/surface_plane_intersection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/polyline3d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "tests/analysis/sections/section_surfaces.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/query_geometry_util.h"

using namespace section_surfaces;

namespace {

KAM_Plane PlaneThrough(const KAM_Point3d& origin, const KAM_Point3d& normal) {
    KAM_Plane p;
    EXPECT_TRUE(p.CreateFromNormal(origin, normal));
    return p;
}

// One section's contours with their parameter and space points.
struct Contour {
    std::vector<KAM_Point2d> uv;
    std::vector<KAM_Point3d> xyz;
};

std::vector<Contour> Section(KAM_SurfacePlaneIntersection& context, const KAM_Plane& plane) {
    context.plane = plane;
    KAM_ObjectArray<KAM_CurveOnSurface_ptr> contours;
    context.Intersect(contours);
    std::vector<Contour> out;
    for (const KAM_CurveOnSurface_ptr& c : contours) {
        Contour r;
        const KAM_PolylineCurve2d* poly = KAM_KindCast<KAM_PolylineCurve2d>(c->Curve2d());
        EXPECT_TRUE(poly) << "contours are polylines";
        if (!poly) continue;
        for (int k = 0; k < poly->PointCount(); ++k) {
            r.uv.push_back(poly->Polyline().Points()[k]);
            EXPECT_DOUBLE_EQ(poly->Parameters()[k], double(k));
        }
        KAM_Polyline3d polyline;
        EXPECT_TRUE(c->ToPolyline3d(polyline));
        for (const KAM_Point3d& p : polyline.Points()) r.xyz.push_back(p);
        EXPECT_EQ(r.xyz.size(), r.uv.size());
        out.push_back(r);
    }
    return out;
}

std::vector<Contour> Section(const KAM_Face_ptr& face, const KAM_Plane& plane) {
    KAM_SurfacePlaneIntersection context(0.75);
    context.SetFace(face);
    return Section(context, plane);
}

double Hypot(const KAM_Point3d& p) { return std::hypot(p.x, p.y); }

// ---------------------------------------------------------------------------------------------
// Grid

TEST(EquidistantSurfaceDiscretization, GridPointsEdgesAndLines) {
    const KAM_Surface_ptr s = face_fixtures::Plane(0, 3, -1, 1);
    // A box partly outside the domain is gridded all the same; only the flag tells.
    for (const KAM_Interval u : {KAM_Interval(0.3, 2.9), KAM_Interval(2.9, 0.3), KAM_Interval(-1, 2)}) {
        KAM_EquidistantSurfaceDiscretization grid(*s, 7, 4, u, KAM_Interval(-0.5, 1.0));
        EXPECT_EQ(grid.IsValid(), u.Min() >= 0);
        double a = 0, b = 0;
        ASSERT_TRUE(grid.Interval(0, a, b));
        EXPECT_EQ(a, u.Min());
        EXPECT_EQ(b, u.Max());
        KAM_Point2d p, q;
        ASSERT_TRUE(grid.GridPoint(6, 3, p));
        EXPECT_EQ(p, KAM_Point2d(u.Max(), 1.0)) << "the last line lies exactly on the end";
        ASSERT_TRUE(grid.GridPoint(2, 1, p));
        EXPECT_NEAR2D(p, KAM_Point2d(u.Min() + 2 * (u.Max() - u.Min()) / 6, 0.0), 1e-15);
        EXPECT_FALSE(grid.GridPoint(7, 0, p));
        EXPECT_FALSE(grid.GridPoint(0, -1, p));
        ASSERT_TRUE(grid.EdgePoints(2, 1, 1, p, q));
        EXPECT_EQ(p.x, q.x);
        EXPECT_NEAR(q.y, 0.5, 1e-15);
        EXPECT_FALSE(grid.EdgePoints(6, 0, 0, p, q)) << "beyond the grid";
        EXPECT_FALSE(grid.EdgePoints(0, 0, -1, p, q));
        ASSERT_TRUE(grid.EdgePoints(1, 1, 5, p, q));
        EXPECT_EQ(p, q);
        KAM_ObjectArray<KAM_Point2d> line;
        ASSERT_TRUE(grid.GridLine(2, 0, line));
        ASSERT_EQ(line.GetCount(), 7);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(line[i].y, 0.5);
        ASSERT_TRUE(grid.GridLine(6, 1, line));
        ASSERT_EQ(line.GetCount(), 4);
        EXPECT_EQ(line[0].x, u.Max());
        EXPECT_FALSE(grid.GridLine(4, 0, line));
        EXPECT_FALSE(grid.GridLine(0, -1, line));
    }
}

TEST(SurfacePlaneIntersection, GridCountsFromIsoLineLengths) {
    struct Case {
        double width, height;  // iso-lines of fixed v are `width` long and set the u count
        int nu, nv;
    };
    for (const Case c : {Case{5, 5, 20, 20}, Case{1000, 1000, 150, 150}, Case{1000, 30, 150, 40},
                         Case{60.1, 1000, 80, 150}, Case{10, 15.1, 20, 20}}) {
        KAM_SurfacePlaneIntersection context(0.75);
        context.SetFace(Untrimmed(face_fixtures::Plane(0, c.width, 0, c.height)));
        ASSERT_TRUE(context.Discretization());
        EXPECT_EQ(context.Discretization()->CountU(), c.nu) << c.width << " x " << c.height;
        EXPECT_EQ(context.Discretization()->CountV(), c.nv) << c.width << " x " << c.height;
    }
    // A trimmed face grids the outer loop's box, not the whole domain.
    KAM_SurfacePlaneIntersection context(0.75);
    context.SetFace(Trimmed(face_fixtures::Plane(0, 100, 0, 100), Rectangle(10, 20, 40, 95, false), {}));
    double a = 0, b = 0;
    ASSERT_TRUE(context.Discretization()->Interval(0, a, b));
    EXPECT_NEAR(a, 10, 1e-12);
    EXPECT_NEAR(b, 40, 1e-12);
    ASSERT_TRUE(context.Discretization()->Interval(1, a, b));
    EXPECT_NEAR(a, 20, 1e-12);
    EXPECT_NEAR(b, 95, 1e-12);
    // The iso-lines measured run over the whole domain: 100 / 0.75 points each way.
    EXPECT_EQ(context.Discretization()->CountU(), 133);
    EXPECT_EQ(context.Discretization()->CountV(), 133);
}

// ---------------------------------------------------------------------------------------------
// Closed forms

TEST(SurfacePlaneIntersection, CylinderAcrossItsAxisGivesCircles) {
    const double r = 1.7;
    const KAM_Face_ptr face = Untrimmed(Cylinder(r, 0, 6));
    for (double h : {0.37, 3.0, 5.91}) {
        const std::vector<Contour> cs = Section(face, PlaneThrough({0, 0, h}, {0, 0, 1}));
        ASSERT_EQ(cs.size(), 1u) << h;
        const Contour& c = cs[0];
        for (const KAM_Point3d& p : c.xyz) {
            EXPECT_NEAR(Hypot(p), r, 1e-4);
            EXPECT_NEAR(p.z, h, 1e-9);
        }
        // Seam to seam, the angles strictly growing.
        EXPECT_NEAR(c.uv.front().x, 0.0, 1e-12);
        EXPECT_NEAR(c.uv.back().x, 2 * KAM_PI, 1e-12);
        for (std::size_t k = 1; k < c.uv.size(); ++k) EXPECT_GT(std::fabs(c.uv[k].x - c.uv[k - 1].x), 1e-3);
    }
}

TEST(SurfacePlaneIntersection, ObliquePlaneThroughACylinderGivesAnEllipse) {
    const double r = 1.0, h = 5.0;
    const KAM_Face_ptr face = Untrimmed(Cylinder(r, 0, 10));
    for (double theta : {0.3, 0.7, 1.0}) {
        const KAM_Point3d n(0, std::sin(theta), std::cos(theta));
        const KAM_Plane plane = PlaneThrough({0, 0, h}, n);
        const std::vector<Contour> cs = Section(face, plane);
        ASSERT_EQ(cs.size(), 1u) << theta;
        // In-plane axes: x, and the steepest line (0, cos, -sin); semi-axes r and r / cos(theta).
        const double a = r, b = r / std::cos(theta);
        double mostB = 0;
        for (const KAM_Point3d& p : cs[0].xyz) {
            const double x = p.x, y = p.y * std::cos(theta) - (p.z - h) * std::sin(theta);
            EXPECT_NEAR(x * x / (a * a) + y * y / (b * b), 1.0, 1e-5) << theta;
            EXPECT_LT(std::fabs(plane.DistanceTo(p)), 1e-6);
            mostB = std::max(mostB, std::fabs(y));
        }
        EXPECT_NEAR(mostB, b, 0.02 * b) << "the contour reaches the long axis";
    }
}

TEST(SurfacePlaneIntersection, SphereBelowItsTopGivesTheClosedFormRadius) {
    const double R = 2.0;
    const KAM_Face_ptr face = Untrimmed(Sphere(R));
    for (double h : {0.3, -0.55, 1.9, -1.97}) {
        const std::vector<Contour> cs = Section(face, PlaneThrough({0, 0, h}, {0, 0, 1}));
        ASSERT_EQ(cs.size(), 1u) << h;
        for (const KAM_Point3d& p : cs[0].xyz) {
            // 1e-6 along z moves the radius by |h| / rho times that.
            const double rho = std::sqrt(R * R - h * h);
            EXPECT_NEAR(Hypot(p), rho, 1.5e-6 * std::fabs(h) / rho + 1e-9) << h;
            EXPECT_NEAR(p.z, h, 1e-6);
        }
        // The seam is u = 0 = 2 pi: the circle runs from one side of it to the other.
        EXPECT_NEAR(cs[0].uv.front().x, 0.0, 1e-12);
        EXPECT_NEAR(cs[0].uv.back().x, 2 * KAM_PI, 1e-12);
        EXPECT_NEAR3D(cs[0].xyz.front(), cs[0].xyz.back(), 1e-6);
    }
}

TEST(SurfacePlaneIntersection, DomeBelowItsTopGivesOneClosedContour) {
    // z = 1 - u^2 - v^2 over [-1, 1]^2: z = h is the circle of radius sqrt(1 - h).
    const KAM_Face_ptr face = Untrimmed(Paraboloid(1, -1, -1, 1));
    for (const KAM_Point3d normal : {KAM_Point3d(0, 0, 1), KAM_Point3d(0, 0, -1)}) {
        for (double h : {0.5, 0.93}) {
            const std::vector<Contour> cs = Section(face, PlaneThrough({0, 0, h}, normal));
            ASSERT_EQ(cs.size(), 1u) << h;
            const Contour& c = cs[0];
            EXPECT_EQ(c.uv.front(), c.uv.back()) << "a closed contour repeats its first point";
            EXPECT_EQ(c.xyz.front(), c.xyz.back());
            std::vector<double> angles;
            for (std::size_t k = 0; k + 1 < c.xyz.size(); ++k) {
                EXPECT_NEAR(Hypot(c.xyz[k]), std::sqrt(1 - h), 1e-5);
                EXPECT_NEAR(c.xyz[k].z, h, 1e-6);
                angles.push_back(std::atan2(c.xyz[k].y, c.xyz[k].x));
            }
            // All the way round: no gap between neighbouring angles wider than a few cells.
            std::sort(angles.begin(), angles.end());
            angles.push_back(angles.front() + 2 * KAM_PI);
            for (std::size_t k = 1; k < angles.size(); ++k) EXPECT_LT(angles[k] - angles[k - 1], 0.6) << h;
        }
    }
    // Below the square's corners the circle leaves the face four times: four open contours, each
    // from the border to the border.
    const std::vector<Contour> cs = Section(face, PlaneThrough({0, 0, -0.5}, {0, 0, 1}));
    ASSERT_EQ(cs.size(), 4u);
    auto onBorder = [](const KAM_Point2d& p) {
        return std::fabs(std::fabs(p.x) - 1) < 1e-12 || std::fabs(std::fabs(p.y) - 1) < 1e-12;
    };
    for (const Contour& c : cs) {
        EXPECT_TRUE(onBorder(c.uv.front()) && onBorder(c.uv.back()));
        for (const KAM_Point3d& p : c.xyz) EXPECT_NEAR(Hypot(p), std::sqrt(1.5), 1e-5);
    }
}

TEST(SurfacePlaneIntersection, TangentAndMissingPlanes) {
    const double R = 2.0;
    const KAM_Face_ptr sphere = Untrimmed(Sphere(R));
    const KAM_Face_ptr dome = Untrimmed(Paraboloid(1, -1, -1, 1));
    const KAM_Face_ptr cylinder = Untrimmed(Cylinder(1, 0, 3));
    struct Case {
        KAM_Face_ptr face;
        KAM_Point3d origin, normal;
        bool found;
        KAM_Point3d touch;  // every point found lies near it (for the cylinder: near its line along z)
        bool line;
    };
    const std::vector<Case> cases = {
        // Missing by a little.
        {sphere, {0, 0, R + 1e-3}, {0, 0, 1}, false, {}, false},
        {sphere, {0, 0, -R - 1e-3}, {0, 0, 1}, false, {}, false},
        {dome, {0, 0, 1.001}, {0, 0, -1}, false, {}, false},
        {cylinder, {1.001, 0, 0}, {1, 0, 0}, false, {}, false},
        {cylinder, {0, 0, 3.2}, {0, 0, 1}, false, {}, false},
        // Touching at a row of grid points: their zero distances count as non-negative, so the
        // touch is found only when the rest of the face lies on the negative side.
        {sphere, {0, 0, R}, {0, 0, 1}, true, {0, 0, R}, false},
        {sphere, {0, 0, R}, {0, 0, -1}, false, {}, false},
        {cylinder, {1, 0, 0}, {1, 0, 0}, true, {1, 0, 0}, true},
        // Touching between grid points: every grid distance has one sign, nothing is found.
        {dome, {0, 0, 1}, {0, 0, 1}, false, {}, false},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const KAM_Plane plane = PlaneThrough(c.origin, c.normal);
        const std::vector<Contour> cs = Section(c.face, plane);
        EXPECT_EQ(!cs.empty(), c.found) << "case " << k;
        for (const Contour& contour : cs)
            for (const KAM_Point3d& p : contour.xyz) {
                EXPECT_LT(std::fabs(plane.DistanceTo(p)), 1e-6) << "case " << k;
                // Within 1e-6 of a tangent plane means within about sqrt(2 rho 1e-6) of the touch.
                const double off = c.line ? std::hypot(p.x - c.touch.x, p.y - c.touch.y) : (p - c.touch).Length();
                EXPECT_LT(off, 0.01) << "case " << k;
            }
    }
}

// ---------------------------------------------------------------------------------------------
// Marching cases

TEST(SurfacePlaneIntersection, PlaneThroughGridPointsCrossesTowardsTheNegativeSide) {
    // 14.25 / 0.75 = 19 gives the least grid of 20 points: grid lines at multiples of 0.75.
    const KAM_Face_ptr face = Untrimmed(Paraboloid(0, 0, 0, 14.25));  // (u, v, 0) exactly
    KAM_SurfacePlaneIntersection context(0.75);
    context.SetFace(face);
    ASSERT_EQ(context.Discretization()->CountU(), 20);
    ASSERT_EQ(context.Discretization()->U(4), 3.0);
    for (const KAM_Point3d normal : {KAM_Point3d(1, 0, 0), KAM_Point3d(-1, 0, 0)}) {
        const std::vector<Contour> cs = Section(context, PlaneThrough({3, 0, 0}, normal));
        // Grid points on the plane count as non-negative: one row of edges crosses, not two, so the
        // line has one point per grid line and none twice.
        ASSERT_EQ(cs.size(), 1u);
        ASSERT_EQ(cs[0].uv.size(), 20u);
        for (std::size_t k = 0; k < 20; ++k) {
            EXPECT_EQ(cs[0].uv[k].x, 3.0);
            EXPECT_EQ(cs[0].uv[k].y, context.Discretization()->V(int(k)));
        }
    }
}

TEST(SurfacePlaneIntersection, CellCrossedFourTimesIsPassedStraightThrough) {
    // z = e (u - 7.5)(v - 7.5) over [0, 15]^2 has a 20 x 20 grid whose middle cell holds the saddle
    // point: z = 0 is two straight lines crossing inside that cell.
    const KAM_Face_ptr face = Untrimmed(Saddle(0.01, 7.5, 15));
    KAM_SurfacePlaneIntersection context(0.75);
    context.SetFace(face);
    ASSERT_EQ(context.Discretization()->CountU(), 20);
    ASSERT_LT(context.Discretization()->U(9), 7.5);
    ASSERT_GT(context.Discretization()->U(10), 7.5);
    const std::vector<Contour> cs = Section(context, PlaneThrough({0, 0, 0}, {0, 0, 1}));
    ASSERT_EQ(cs.size(), 2u);
    int alongU = 0, alongV = 0;
    for (const Contour& c : cs) {
        EXPECT_EQ(c.uv.size(), 20u) << "each line crosses every grid line once";
        const bool constantU =
            std::all_of(c.uv.begin(), c.uv.end(), [](const KAM_Point2d& p) { return std::fabs(p.x - 7.5) < 1e-9; });
        const bool constantV =
            std::all_of(c.uv.begin(), c.uv.end(), [](const KAM_Point2d& p) { return std::fabs(p.y - 7.5) < 1e-9; });
        EXPECT_TRUE(constantU != constantV) << "a contour turned inside the saddle cell";
        alongU += constantV;
        alongV += constantU;
    }
    EXPECT_EQ(alongU, 1);
    EXPECT_EQ(alongV, 1);
}

TEST(SurfacePlaneIntersection, ParallelPlanesReuseOneDistanceGrid) {
    const KAM_Face_ptr face = Untrimmed(Sphere(2.0));
    const AnalyticSurface* carrier = Carrier(face);
    ASSERT_TRUE(carrier);
    KAM_SurfacePlaneIntersection context(0.75);
    context.SetFace(face);
    const long gridPoints = long(context.Discretization()->CountU()) * context.Discretization()->CountV();
    carrier->ResetCount();
    std::vector<std::vector<Contour>> reused;
    for (int k = 0; k < 10; ++k) reused.push_back(Section(context, PlaneThrough({0, 0, -1.8 + 0.4 * k}, {0, 0, 1})));
    // ToPolyline3d evaluates the contour vertices too; count the grid's share alone.
    long vertices = 0;
    for (const auto& cs : reused)
        for (const Contour& c : cs) vertices += long(c.uv.size());
    EXPECT_EQ(carrier->PointEvaluations() - vertices, gridPoints + 9);
    // A new normal recomputes the grid.
    carrier->ResetCount();
    const std::vector<Contour> tilted = Section(context, PlaneThrough({0, 0, 0}, {0, 0.6, 0.8}));
    long tiltedVertices = 0;
    for (const Contour& c : tilted) tiltedVertices += long(c.uv.size());
    EXPECT_EQ(carrier->PointEvaluations() - tiltedVertices, gridPoints);
    // The shifted grid gives what a fresh context gives for each plane.
    for (int k = 0; k < 10; ++k) {
        const std::vector<Contour> fresh = Section(face, PlaneThrough({0, 0, -1.8 + 0.4 * k}, {0, 0, 1}));
        ASSERT_EQ(fresh.size(), reused[std::size_t(k)].size()) << k;
        for (std::size_t m = 0; m < fresh.size(); ++m) {
            ASSERT_EQ(fresh[m].uv.size(), reused[std::size_t(k)][m].uv.size());
            for (std::size_t i = 0; i < fresh[m].uv.size(); ++i)
                EXPECT_NEAR2D(fresh[m].uv[i], reused[std::size_t(k)][m].uv[i], 1e-12);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Trims

bool StrictlyInside(const KAM_Point2d& p, const std::vector<KAM_Point2d>& rectangle, double margin) {
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    for (const KAM_Point2d& c : rectangle) {
        u0 = std::min(u0, c.x), u1 = std::max(u1, c.x), v0 = std::min(v0, c.y), v1 = std::max(v1, c.y);
    }
    return p.x > u0 + margin && p.x < u1 - margin && p.y > v0 + margin && p.y < v1 - margin;
}

TEST(SurfacePlaneIntersection, HolesCutALineIntoOnePiecePerInsideStretch) {
    // The flat face (u, v, 0) over [0, 10]^2 cut by x = 5.1: the line v = 0 .. 10 at u = 5.1.
    struct Case {
        std::vector<std::vector<KAM_Point2d>> holes;
        std::vector<std::pair<double, double>> pieces;  // v ranges, in contour order
    };
    const std::vector<Case> cases = {
        {{Rectangle(4, 4, 6, 6, true)}, {{0, 4}, {6, 10}}},
        {{Rectangle(4, 2, 6, 3, true), Rectangle(4.5, 6, 7, 7.5, true)}, {{0, 2}, {3, 6}, {7.5, 10}}},
        {{Rectangle(1, 1, 3, 3, true)}, {{0, 10}}},          // a hole the line misses
        {{Rectangle(4, 1, 6, 8, true)}, {{0, 1}, {8, 10}}},  // the longest stretch lies in the hole
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const KAM_Face_ptr face = Trimmed(face_fixtures::Plane(0, 10, 0, 10), {}, c.holes);
        const std::vector<Contour> cs = Section(face, PlaneThrough({5.1, 0, 0}, {1, 0, 0}));
        ASSERT_EQ(cs.size(), c.pieces.size()) << "case " << k;
        for (std::size_t m = 0; m < cs.size(); ++m) {
            const Contour& piece = cs[m];
            const double a = std::min(piece.uv.front().y, piece.uv.back().y);
            const double b = std::max(piece.uv.front().y, piece.uv.back().y);
            EXPECT_NEAR(a, c.pieces[m].first, 1e-6) << "case " << k << " piece " << m;
            EXPECT_NEAR(b, c.pieces[m].second, 1e-6) << "case " << k << " piece " << m;
            for (const KAM_Point2d& p : piece.uv) {
                EXPECT_NEAR(p.x, 5.1, 1e-9);
                for (const auto& h : c.holes) EXPECT_FALSE(StrictlyInside(p, h, 1e-6)) << "case " << k;
            }
        }
    }
}

TEST(SurfacePlaneIntersection, ContoursMeetingNoTrimAreKeptInsideAndDroppedOutside) {
    // The dome z = 1 - u^2 - v^2 with a hole [-0.2, 0.2]^2: z = 0.5 circles the hole (kept whole),
    // z = 0.99 lies inside it (dropped).
    const std::vector<KAM_Point2d> hole = Rectangle(-0.2, -0.2, 0.2, 0.2, true);
    const KAM_Face_ptr face = Trimmed(Paraboloid(1, -1, -1, 1), {}, {hole});
    std::vector<Contour> cs = Section(face, PlaneThrough({0, 0, 0.5}, {0, 0, 1}));
    ASSERT_EQ(cs.size(), 1u) << "the section circle around the hole";
    EXPECT_EQ(cs[0].uv.front(), cs[0].uv.back());
    for (const KAM_Point3d& p : cs[0].xyz) EXPECT_NEAR(Hypot(p), std::sqrt(0.5), 1e-5);
    EXPECT_TRUE(Section(face, PlaneThrough({0, 0, 0.99}, {0, 0, 1})).empty());
    // The same circle on a face trimmed to [-0.6, 0.6]^2 keeps its four arcs inside the corners,
    // which end exactly on the outer loop (the grid's border).
    const std::vector<KAM_Point2d> outer = Rectangle(-0.6, -0.6, 0.6, 0.6, false);
    const KAM_Face_ptr cornered = Trimmed(Paraboloid(1, -1, -1, 1), outer, {hole});
    cs = Section(cornered, PlaneThrough({0, 0, 0.5}, {0, 0, 1}));
    ASSERT_EQ(cs.size(), 4u);
    for (const Contour& c : cs) {
        EXPECT_GE(c.uv.size(), 2u);
        for (const KAM_Point2d& p : c.uv) {
            EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.y)), 0.6 + 1e-9);
            EXPECT_NEAR(std::hypot(p.x, p.y), std::sqrt(0.5), 1e-5);
        }
        EXPECT_NEAR(std::max(std::fabs(c.uv.front().x), std::fabs(c.uv.front().y)), 0.6, 1e-9);
        EXPECT_NEAR(std::max(std::fabs(c.uv.back().x), std::fabs(c.uv.back().y)), 0.6, 1e-9);
    }
}

TEST(SurfacePlaneIntersection, TrimmedContourEntersAndLeavesSeveralTimes) {
    // A comb-shaped outer loop on the flat face: v = 5.3 runs through three teeth. Pieces come in
    // contour order, each inside one tooth.
    const std::vector<KAM_Point2d> comb = {{0, 0},   {10, 0}, {10, 8}, {8, 8}, {8, 2}, {6.5, 2},
                                           {6.5, 8}, {4, 8},  {4, 2},  {2, 2}, {2, 8}, {0, 8}};
    const KAM_Face_ptr face = Trimmed(face_fixtures::Plane(0, 10, 0, 10), comb, {});
    const std::vector<Contour> cs = Section(face, PlaneThrough({0, 5.3, 0}, {0, 1, 0}));
    ASSERT_EQ(cs.size(), 3u);
    const double teeth[3][2] = {{0, 2}, {4, 6.5}, {8, 10}};
    // The contour runs along u one way or the other; the order of the pieces follows it.
    const bool increasing = cs[0].uv.front().x < cs[2].uv.front().x;
    for (std::size_t m = 0; m < 3; ++m) {
        const double* tooth = teeth[increasing ? m : 2 - m];
        const double a = std::min(cs[m].uv.front().x, cs[m].uv.back().x);
        const double b = std::max(cs[m].uv.front().x, cs[m].uv.back().x);
        EXPECT_NEAR(a, tooth[0], 1e-6) << m;
        EXPECT_NEAR(b, tooth[1], 1e-6) << m;
        for (const KAM_Point2d& p : cs[m].uv) EXPECT_TRUE(p.x >= tooth[0] - 1e-6 && p.x <= tooth[1] + 1e-6);
    }
    // A notched outer loop: the line v = 7 starts on the grid's border outside the face and enters it
    // at u = 2.
    const std::vector<KAM_Point2d> notched = {{0, 0}, {10, 0}, {10, 8}, {2, 8}, {2, 6}, {0, 6}};
    const std::vector<Contour> notch =
        Section(Trimmed(face_fixtures::Plane(0, 10, 0, 10), notched, {}), PlaneThrough({0, 7, 0}, {0, 1, 0}));
    ASSERT_EQ(notch.size(), 1u);
    EXPECT_NEAR(std::min(notch[0].uv.front().x, notch[0].uv.back().x), 2, 1e-6);
    EXPECT_NEAR(std::max(notch[0].uv.front().x, notch[0].uv.back().x), 10, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// A seeded bicubic against a brute-force sweep

// Distance in the parameter plane from p to the polyline.
double DistanceToPolyline(const KAM_Point2d& p, const std::vector<KAM_Point2d>& line) {
    double best = 1e300;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const KAM_Point2d a = line[k], b = line[k + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

TEST(SurfacePlaneIntersection, SeededBicubicSectionsFindEveryCrossingOnThePlane) {
    std::mt19937 rng(9021);
    std::uniform_real_distribution<double> height(-0.5, 0.5), unit(0.0, 1.0);
    for (int round = 0; round < 4; ++round) {
        const int spans = 3, n = spans + 3;
        std::vector<double> z(std::size_t(n * n));
        for (double& h : z) h = height(rng);
        const KAM_Surface_ptr surface(query_geometry::MakeSurface(
            3, 3, ClampedKnots(3, spans), ClampedKnots(3, spans),
            [&](int i, int j) { return KAM_Point3d(2.0 * i, 2.0 * j, z[std::size_t(i * n + j)]); }));
        // Planes steep enough that the distance has no critical point: no loop smaller than a cell.
        const double a = 2 * KAM_PI * unit(rng);
        const KAM_Point3d normal(std::cos(a), std::sin(a), 0.3 * (2 * unit(rng) - 1));
        const KAM_Plane plane = PlaneThrough({2 + 6 * unit(rng), 2 + 6 * unit(rng), 0}, normal);
        const std::vector<Contour> cs = Section(Untrimmed(surface), plane);
        ASSERT_FALSE(cs.empty()) << round;
        for (const Contour& c : cs) {
            for (const KAM_Point3d& p : c.xyz) EXPECT_LT(std::fabs(plane.DistanceTo(p)), 1e-6) << round;
            // Between the vertices the chords stay close to the section.
            for (std::size_t k = 0; k + 1 < c.uv.size(); ++k) {
                KAM_Point3d mid;
                ASSERT_TRUE(
                    surface->EvPoint(0.5 * (c.uv[k].x + c.uv[k + 1].x), 0.5 * (c.uv[k].y + c.uv[k + 1].y), mid, 0, 0));
                EXPECT_LT(std::fabs(plane.DistanceTo(mid)), 0.02) << round;
            }
        }
        // Every sign change along a fine sweep of lines lies next to a contour.
        const int fine = 120;
        const double D = spans;  // the domain is [0, spans] both ways
        for (int dir = 0; dir < 2; ++dir)
            for (int line = 0; line <= fine; ++line) {
                const double w = D * line / fine;
                double previous = 0;
                KAM_Point2d previousPoint;
                for (int s = 0; s <= 4 * fine; ++s) {
                    const double t = D * s / (4 * fine);
                    const KAM_Point2d uv = dir == 0 ? KAM_Point2d(t, w) : KAM_Point2d(w, t);
                    KAM_Point3d p;
                    ASSERT_TRUE(surface->EvPoint(uv.x, uv.y, p, 0, 0));
                    const double d = plane.DistanceTo(p);
                    if (s > 0 && (d < 0) != (previous < 0)) {
                        const double f = previous / (previous - d);
                        const KAM_Point2d x(previousPoint.x + f * (uv.x - previousPoint.x),
                                            previousPoint.y + f * (uv.y - previousPoint.y));
                        double nearest = 1e300;
                        for (const Contour& c : cs) nearest = std::min(nearest, DistanceToPolyline(x, c.uv));
                        EXPECT_LT(nearest, 0.02) << "round " << round << " at " << x.x << ", " << x.y;
                    }
                    previous = d;
                    previousPoint = uv;
                }
            }
    }
}

// ---------------------------------------------------------------------------------------------
// Bad input and the 3D polylines

TEST(SurfacePlaneIntersection, BadPlanesAndFacesGiveNothing) {
    const KAM_Face_ptr face = Untrimmed(Sphere(2.0));
    KAM_Plane unsetConstant = PlaneThrough({0, 0, 0.5}, {0, 0, 1});
    unsetConstant.d = KAM_UNSET_VALUE;
    KAM_Plane longNormal = PlaneThrough({0, 0, 0.5}, {0, 0, 1});
    longNormal.zAxis = KAM_Point3d(0, 0, 2);
    KAM_Plane nanNormal = PlaneThrough({0, 0, 0.5}, {0, 0, 1});
    nanNormal.zAxis = KAM_Point3d(0, 0, std::nan(""));
    KAM_SurfacePlaneIntersection context(0.75);
    context.SetFace(face);
    for (const KAM_Plane& p : {unsetConstant, longNormal, nanNormal}) EXPECT_TRUE(Section(context, p).empty());
    // A good plane with the same normal after a bad one is still sectioned right.
    const std::vector<Contour> cs = Section(context, PlaneThrough({0, 0, 0.5}, {0, 0, 1}));
    ASSERT_EQ(cs.size(), 1u);
    for (const KAM_Point3d& p : cs[0].xyz) EXPECT_NEAR(p.z, 0.5, 1e-6);

    // No face, or a face without a surface.
    KAM_SurfacePlaneIntersection unbound(0.75);
    KAM_ObjectArray<KAM_CurveOnSurface_ptr> out;
    unbound.Intersect(out);
    unbound.SetFace(KAM_Face_ptr());
    unbound.Intersect(out);
    unbound.SetFace(KAM_Face_ptr::Adopt(new KAM_Face()));
    unbound.Intersect(out);
    EXPECT_EQ(out.GetCount(), 0);
}

TEST(SurfacePlaneIntersection, ContourPolylinesIn3d) {
    const AnalyticSurface_ptr dome = Paraboloid(1, -1, -1, 1);
    KAM_ObjectArray<KAM_Point2d> uv;
    for (const KAM_Point2d p :
         {KAM_Point2d(-0.5, 0), KAM_Point2d(0, 0.25), KAM_Point2d(0.5, 0.5), KAM_Point2d(0.75, 0.9)})
        uv.Append(p);
    const KAM_Curve2d_ptr line = KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(uv));
    KAM_CurveOnSurface contour(line, KAM_Surface_ptr(dome), false, false);
    KAM_Polyline3d polyline;
    polyline.AppendPoint({9, 9, 9});
    ASSERT_TRUE(contour.ToPolyline3d(polyline));
    ASSERT_EQ(polyline.PointCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR3D(polyline.Points()[k], KAM_Point3d(uv[k].x, uv[k].y, 1 - uv[k].x * uv[k].x - uv[k].y * uv[k].y),
                      1e-15);
    // A vertex the surface cannot evaluate ends the points before it.
    dome->refuse = [](double u, double) { return u > 0.4; };
    EXPECT_FALSE(contour.ToPolyline3d(polyline));
    EXPECT_EQ(polyline.PointCount(), 2);
    dome->refuse = nullptr;
    // Another kind of parameter curve, and an empty curve, give no points.
    KAM_CurveOnSurface nurbs(KAM_Curve2d_ptr(line->ToNurbsCurve()), KAM_Surface_ptr(dome), false, false);
    EXPECT_FALSE(nurbs.ToPolyline3d(polyline));
    EXPECT_EQ(polyline.PointCount(), 0);
    EXPECT_FALSE(KAM_CurveOnSurface().ToPolyline3d(polyline));
}

}  // namespace
