// Tests of face closest points: holes in closed form, brute force over trimmed samples, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/matrix3x3.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_closest_point.h"
#include "kernel/strips/face_face_queries.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"
#include "tests/support/case_runner.h"
#include "tests/support/distance_bounds.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

// The plane z = 0 over [0, 4]^2 with the square hole [1, 3]^2.
KAM_Face HoledPlane() {
    KAM_Face face(face_fixtures::Plane(0, 4, 0, 4), 1e-6);
    EXPECT_TRUE(face.AddInnerLoop(face_fixtures::PolygonTrims({{1, 1}, {3, 1}, {3, 3}, {1, 3}})));
    EXPECT_TRUE(face.IsValid());
    return face;
}

// A horizontal square patch of side 2h about (x, y) at height z.
KAM_Surface_ptr Square(double x, double y, double h, double z) {
    return MakeSurface(1, 1, {0, 1}, {0, 1},
                       [=](int i, int j) { return KAM_Point3d(x - h + 2 * h * i, y - h + 2 * h * j, z); });
}

KAM_ObjectArray<KAM_FaceTrim_ptr> CircleLoop(const KAM_Point2d& c, double r) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (int k = 0; k < 4; ++k) {
        KAM_NurbsCurve2d_ptr quarter = face_fixtures::QuarterCircle({0, 0}, k * KAM_PI / 2, 0, 1);
        KAM_Matrix3x3 map;
        map.a[0][0] = r, map.a[0][2] = c.x;
        map.a[1][1] = r, map.a[1][2] = c.y;
        EXPECT_TRUE(quarter->Transform(map));
        trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(quarter))));
    }
    return trims;
}

double DistanceToFace(const KAM_Point3d& p, const KAM_Face& face, KAM_FaceSampleCache* cache = nullptr) {
    KAM_Point3d q;
    double d = KAM_UNSET_VALUE;
    ClosestPointOnFace(p, face, q, nullptr, &d, cache);
    return d;
}

}  // namespace

TEST(FaceFaceQueries, SampleBracketAtParameter) {
    const KAM_Array<double> p = Uniform(KAM_Interval(0, 3), 4), one = Uniform(KAM_Interval(5, 5), 1), none;
    struct Case {
        const char* name;
        const KAM_Array<double>* list;
        double x;
        double lo, hi;
    };
    const double u = KAM_UNSET_VALUE;
    const Case cases[] = {{"first value", &p, 0, 0, 1},   {"last value", &p, 3, 2, 3},
                          {"inner sample", &p, 1, 0, 2},  {"between samples", &p, 1.5, 0, 2},
                          {"last span", &p, 2.5, 1, 3},   {"below", &p, -0.1, u, u},
                          {"above", &p, 3.1, u, u},       {"NaN", &p, kNaN, u, u},
                          {"empty list", &none, 0, u, u}, {"one value", &one, 5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Interval w = SampleBracketAtParameter(*c.list, c.x);
        EXPECT_EQ(w.t0, c.lo);
        EXPECT_EQ(w.t1, c.hi);
    }
}

// Over a hole the answer is the distance to the hole's loop, whichever way the question is put.
TEST(FaceFaceQueries, ClosestPointOverAHoleLiesOnTheHolesLoop) {
    const KAM_Face holed = HoledPlane();
    const KAM_Surface_ptr small = Square(2.0, 2.2, 0.2, 0.5);
    const KAM_Face smallFace(small, 1e-6);
    // The small square's side y = 2.4 is 0.6 from the hole's side y = 3.
    const double expected = std::hypot(0.6, 0.5);
    KAM_Point3d pa, pb;
    struct Case {
        const char* name;
        double d;
    };
    const Case cases[] = {{"holed face first", ClosestPointsBetweenFaces(holed, smallFace, &pa, &pb)},
                          {"holed face second", ClosestPointsBetweenFaces(smallFace, holed, &pb, &pa)},
                          {"surface against face", ClosestPointsSurfaceFace(small, holed, &pb, &pa)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.d, expected, 1e-7);
    }
    EXPECT_NEAR(pa.y, 3.0, 1e-6);
    EXPECT_NEAR(pa.z, 0.0, 1e-12);

    // A segment over the hole, from (2, 1.5) to (2, 2.5) at height 0.5: its end is 0.5 from the side y = 1.
    const KAM_Curve3d_ptr segment(MakeCurve3d(1, {0, 1}, {{2, 1.5, 0.5}, {2, 2.5, 0.5}}).Get());
    KAM_Point3d pc, pf;
    double t = 0;
    KAM_Point2d uv;
    EXPECT_NEAR(ClosestPointsCurveFace(segment, holed, &pc, &pf, &t, &uv), std::sqrt(0.5), 1e-7);
    EXPECT_NEAR(t, 0.0, 1e-7);
    EXPECT_NEAR(uv.x, 2.0, 1e-6);
    EXPECT_NEAR(uv.y, 1.0, 1e-6);
    EXPECT_NEAR(Dist(pf, KAM_Point3d(2, 1, 0)), 0.0, 1e-6);
}

// A tilted plane at random over a trimmed wavy face with a round hole: the answer is a pair of
// points of the two faces, no farther apart than the best of dense samples of either face. Where
// the nearest pair joins a trim loop of one face to the plain edge of the other the loop step
// ends up to 1.5e-4 short of the minimum, hence the looser bound.
// The planes are drawn in order from the seed, then each trial runs on a worker thread with faces
// of its own.
TEST(FaceFaceQueries, FaceDistanceMatchesBruteForceOverTrimmedSamples) {
    std::mt19937 rng(115);
    std::uniform_real_distribution<double> tilt(-0.4, 0.4), shift(-1.0, 1.0), lift(0.45, 0.9);
    struct Draw {
        double sx, sy, cx, cy, z;
    };
    std::vector<Draw> draws;
    for (int trial = 0; trial < 6; ++trial) {
        Draw w;
        w.sx = tilt(rng);
        w.sy = tilt(rng);
        w.cx = 1.5 + shift(rng);
        w.cy = 1.5 + shift(rng);
        w.z = lift(rng);
        draws.push_back(w);
    }
    kam_test::ForEachCase(int(draws.size()), [&](int trial) {
        SCOPED_TRACE(trial);
        const KAM_NurbsSurface_ptr wavySurface = WavyBicubic();
        KAM_Face wavy(KAM_Surface_ptr(wavySurface), 1e-6);
        ASSERT_TRUE(wavy.SetOuterLoop(face_fixtures::PolygonTrims({{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}})));
        ASSERT_TRUE(wavy.AddInnerLoop(CircleLoop({1.5, 1.5}, 0.4)));
        const double sx = draws[size_t(trial)].sx, sy = draws[size_t(trial)].sy;
        const double cx = draws[size_t(trial)].cx, cy = draws[size_t(trial)].cy, z = draws[size_t(trial)].z;
        const double h = 0.25 + 0.25 * (trial % 3);
        const KAM_Surface_ptr plane = MakeSurface(1, 1, {0, 1}, {0, 1}, [&](int i, int j) {
            const double x = cx - h + 2 * h * i, y = cy - h + 2 * h * j;
            return KAM_Point3d(x, y, z + sx * (x - cx) + sy * (y - cy));
        });
        const KAM_Face flat(plane, 1e-6);
        // The least distance of an admitted sample of either face to the other: the plane patch's
        // closed form and the wavy surface's control blocks bound each from below (a face lies on
        // its surface), so that only the samples that can beat the best so far are projected, each
        // face's samples and loops taken once for all of them.
        const KAM_Point3d o = plane->PointAt(0, 0, 0, 0), e = plane->PointAt(1, 0, 0, 0) - o,
                          f = plane->PointAt(0, 1, 0, 0) - o;
        const std::vector<distance_bounds::Box> blocks = distance_bounds::ControlBlockBoxes(*wavySurface);
        double brute = 1e300;
        const int n = 40;
        KAM_FaceSampleCache caches[2];
        for (int pass = 0; pass < 2; ++pass) {
            const KAM_Face& from = pass == 0 ? wavy : flat;
            const KAM_Face& to = pass == 0 ? flat : wavy;
            KAM_FaceSampleCache* cache = &caches[pass];
            const GridSamples g = SampleGrid(from.Surface(), n, n);
            std::vector<KAM_Point3d> points;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (from.IsPointInside(KAM_Point2d{g.us[i], g.vs[j]}, 1e-9)) points.push_back(g.grid(i, j));
            brute = distance_bounds::LeastDistance(
                points,
                [&](const KAM_Point3d& p) {
                    return pass == 0 ? distance_bounds::ParallelogramDistance(p, o, e, f)
                                     : distance_bounds::BoxesDistance(blocks, p);
                },
                [&](const KAM_Point3d& p) { return DistanceToFace(p, to, cache); }, brute);
        }
        KAM_Point3d pa, pb;
        const double d = ClosestPointsBetweenFaces(wavy, flat, &pa, &pb);
        EXPECT_LE(d, brute + 2e-4);
        EXPECT_NEAR(Dist(pa, pb), d, 1e-9);
        EXPECT_LE(DistanceToFace(pa, wavy), 1e-7);
        EXPECT_LE(DistanceToFace(pb, flat), 1e-7);
    });
}

TEST(FaceFaceQueries, TouchingFacesEndTheSamplingAtTheTouch) {
    const KAM_Face a(Square(1, 1, 1, 0), 1e-6), b(Square(2.5, 1, 1, 0), 1e-6);
    KAM_Point3d pa, pb;
    KAM_Point2d uva, uvb;
    double d = 0;
    const int counts[2] = {10, 10};
    const double limits[2] = {0.02, 0.02};
    ASSERT_TRUE(ClosestSamplePairOfFaces(a, b, counts, limits, limits, pa, uva, pb, uvb, d));
    EXPECT_LE(d, 1e-5);
    EXPECT_NEAR(ClosestPointsBetweenFaces(a, b, &pa, &pb), 0.0, 1e-9);
}

TEST(FaceFaceQueries, BadInputAnswersUnset) {
    // The outer loop [4.2, 4.8]^2 holds none of the 10 x 10 samples 0, 1, ..., 9 of the plane.
    KAM_Face between(face_fixtures::Plane(0, 9, 0, 9), 1e-6);
    ASSERT_TRUE(between.SetOuterLoop(face_fixtures::PolygonTrims({{4.2, 4.2}, {4.8, 4.2}, {4.8, 4.8}, {4.2, 4.8}})));
    // Its copy one higher holds none either: neither face can seed the other.
    KAM_Face above(Square(4.5, 4.5, 4.5, 1), 1e-6);
    ASSERT_TRUE(
        above.SetOuterLoop(face_fixtures::PolygonTrims({{0.46, 0.46}, {0.53, 0.46}, {0.53, 0.53}, {0.46, 0.53}})));
    const KAM_Face other(Square(4.5, 4.5, 1, 1), 1e-6), invalid;
    const int counts[2] = {10, 10};
    const double limits[2] = {0.1, 0.1};
    KAM_Point3d pa(1, 2, 3), pb(1, 2, 3);
    KAM_Point2d uva{1, 2}, uvb{1, 2};
    double d = 7;
    EXPECT_FALSE(ClosestSamplePairOfFaces(invalid, other, counts, limits, limits, pa, uva, pb, uvb, d));
    EXPECT_EQ(d, 7.0);
    EXPECT_TRUE(pa.IsSet());
    EXPECT_FALSE(ClosestSamplePairOfFaces(between, other, counts, limits, limits, pa, uva, pb, uvb, d));
    EXPECT_EQ(d, KAM_UNSET_VALUE);
    EXPECT_FALSE(pa.IsSet() || pb.IsSet() || uva.IsSet() || uvb.IsSet());

    struct Case {
        const char* name;
        std::function<double(KAM_Point3d*, KAM_Point3d*)> run;
        bool writes;
    };
    const KAM_Curve3d_ptr none;
    const Case cases[] = {
        {"no admissible sample", [&](auto a, auto b) { return ClosestPointsBetweenFaces(between, above, a, b); }, true},
        {"invalid face", [&](auto a, auto b) { return ClosestPointsBetweenFaces(other, invalid, a, b); }, false},
        {"no surface", [&](auto a, auto b) { return ClosestPointsSurfaceFace(KAM_Surface_ptr(), other, a, b); }, false},
        {"no curve", [&](auto a, auto b) { return ClosestPointsCurveFace(none, other, a, b, nullptr, nullptr); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Point3d qa(1, 2, 3), qb(1, 2, 3);
        EXPECT_EQ(c.run(&qa, &qb), KAM_UNSET_VALUE);
        EXPECT_EQ(qa.IsSet(), !c.writes);
        EXPECT_EQ(qb.IsSet(), !c.writes);
    }
}
