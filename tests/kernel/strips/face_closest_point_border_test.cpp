// The point of a trimmed face nearest to a point beside its edges, against closed forms on a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/strips/face.h"
#include "kernel/strips/face_closest_point.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/query_geometry_util.h"

namespace {

double SegmentDistance(const KAM_Point2d& p, const KAM_Point2d& a, const KAM_Point2d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double s = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - a.x - s * dx, p.y - a.y - s * dy);
}

bool InsidePolygon(const KAM_Point2d& p, const std::vector<KAM_Point2d>& poly) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    return inside;
}

// The distance from (x, y, h) to the polygon region of the plane z = 0.
double PlaneRegionDistance(const KAM_Point3d& p, const std::vector<KAM_Point2d>& poly) {
    const KAM_Point2d q{p.x, p.y};
    double across = 1e300;
    for (size_t i = 0; i < poly.size(); ++i)
        across = std::min(across, SegmentDistance(q, poly[i], poly[(i + 1) % poly.size()]));
    if (InsidePolygon(q, poly)) across = 0.0;
    return std::hypot(across, p.z);
}

}  // namespace

TEST(FaceClosestPointBorder, PointsBesideTheEdgesOfATrimmedPlane) {
    // An L-shaped face of the plane z = 0 (u, v = x, y), with a reflex corner at (1, 1).
    const std::vector<KAM_Point2d> ell = {{0.2, 0.2}, {1.8, 0.2}, {1.8, 1.0}, {1.0, 1.0}, {1.0, 1.8}, {0.2, 1.8}};
    // The loop as six straight trims, and as one polyline trim (a curve with its own kind).
    KAM_Face sides(face_fixtures::Plane(0, 2, 0, 2), 1e-6), polyline(face_fixtures::Plane(0, 2, 0, 2), 1e-6);
    ASSERT_TRUE(sides.SetOuterLoop(face_fixtures::PolygonTrims(ell)));
    ASSERT_TRUE(polyline.SetOuterLoop(face_fixtures::Trims({face_fixtures::Polyline(
        {{0.2, 0.2}, {1.8, 0.2}, {1.8, 1.0}, {1.0, 1.0}, {1.0, 1.8}, {0.2, 1.8}, {0.2, 0.2}})})));
    for (const KAM_Face* shape : {&sides, &polyline}) {
        const KAM_Face& face = *shape;
        ASSERT_TRUE(face.IsValid());
        struct Case {
            const char* name;
            KAM_Point3d p;
            double distance;
        } cases[] = {{"half out and half up beside an edge", {1.4, -0.3, 0.5}, std::sqrt(0.5)},
                     {"beside the notch's edge", {1.6, 1.5, 0.5}, std::sqrt(0.5)},
                     {"in the notch, on its diagonal", {1.3, 1.3, 0.5}, std::hypot(0.3, 0.5)},
                     {"beyond a convex corner", {2.3, -0.3, 0.0}, std::sqrt(0.5)},
                     {"over the reflex corner", {1.0, 1.0, 0.7}, 0.7},
                     {"on an edge's line, outside", {2.3, 0.6, 0.0}, 0.5}};
        KAM_FaceSampleCache cache;
        for (const Case& c : cases) {
            KAM_Point3d q;
            KAM_Point2d uv;
            double d = 0;
            ClosestPointOnFace(c.p, face, q, &uv, &d, &cache);
            EXPECT_NEAR(d, c.distance, 1e-9) << c.name;
            EXPECT_NEAR(d, PlaneRegionDistance(c.p, ell), 1e-9) << c.name;
        }
        std::mt19937 rng(119);
        std::uniform_real_distribution<double> where(-0.3, 2.3), height(-0.8, 0.8);
        for (int i = 0; i < 200; ++i) {
            const KAM_Point3d p{where(rng), where(rng), height(rng)};
            KAM_Point3d q;
            KAM_Point2d uv;
            double d = 0;
            ClosestPointOnFace(p, face, q, &uv, &d, &cache);
            EXPECT_NEAR(d, PlaneRegionDistance(p, ell), 1e-9) << p.x << " " << p.y << " " << p.z;
        }
    }
}

namespace {

// The quarter of the unit cylinder about the z axis from x = 1 to y = 1, z from 0 to 2, exact as a
// rational quadratic in u.
KAM_NurbsSurface_ptr QuarterCylinder() {
    const double h = std::sqrt(0.5);
    return query_geometry::MakeSurface(
        2, 1, {0, 0, 1, 1}, {0, 2},
        [](int i, int j) { return KAM_Point3d(i == 2 ? 0.0 : 1.0, i == 0 ? 0.0 : 1.0, 2.0 * j); },
        [=](int i, int) { return i == 1 ? h : 1.0; });
}

// The least distance from p to dense samples of the face: a grid over the parameter rectangle kept
// inside the polygon, and the polygon's sides.
double SampledFaceDistance(const KAM_Surface_ptr& s, const std::vector<KAM_Point2d>& poly, const KAM_Point3d& p) {
    double best = 1e300;
    auto offer = [&](const KAM_Point2d& uv) {
        const KAM_Point3d q = s->PointAt(uv.x, uv.y, 0, 0);
        best = std::min(best, std::sqrt((q - p).SquaredLength()));
    };
    const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
    for (int i = 0; i <= 80; ++i)
        for (int j = 0; j <= 80; ++j) {
            const KAM_Point2d uv{du.ParameterAt(i / 80.0), dv.ParameterAt(j / 80.0)};
            if (InsidePolygon(uv, poly)) offer(uv);
        }
    for (size_t k = 0; k < poly.size(); ++k) {
        const KAM_Point2d a = poly[k], b = poly[(k + 1) % poly.size()];
        for (int i = 0; i <= 2000; ++i) offer({a.x + (b.x - a.x) * i / 2000.0, a.y + (b.y - a.y) * i / 2000.0});
    }
    return best;
}

}  // namespace

TEST(FaceClosestPointBorder, PointsBesideTheEdgesOfATrimmedCylinder) {
    const std::vector<KAM_Point2d> ell = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 1.0}, {0.5, 1.0}, {0.5, 1.9}, {0.1, 1.9}};
    const KAM_Surface_ptr s(QuarterCylinder());
    KAM_Face face(s, 1e-6);
    ASSERT_TRUE(face.SetOuterLoop(face_fixtures::PolygonTrims(ell)));
    ASSERT_TRUE(face.IsValid());
    std::mt19937 rng(7119);
    std::uniform_real_distribution<double> angle(-0.3, 1.9), z(-0.3, 2.3), radius(0.2, 1.8);
    KAM_FaceSampleCache cache;
    for (int i = 0; i < 40; ++i) {
        const double a = angle(rng), r = radius(rng);
        const KAM_Point3d p{r * std::cos(a), r * std::sin(a), z(rng)};
        KAM_Point3d q;
        KAM_Point2d uv;
        double d = 0;
        ClosestPointOnFace(p, face, q, &uv, &d, &cache);
        const double sampled = SampledFaceDistance(s, ell, p);
        // Never farther than a sampled point of the face, and no nearer than sampling allows.
        EXPECT_LE(d, sampled + 1e-9) << p.x << " " << p.y << " " << p.z;
        EXPECT_GE(d, sampled - 5e-3) << p.x << " " << p.y << " " << p.z;
    }
}
