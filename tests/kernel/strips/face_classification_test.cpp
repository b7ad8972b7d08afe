// Tests of the face point classification against crossing counts, tolerances and loop direction.
#include "kernel/strips/face_classification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/strips/face.h"
#include "tests/support/face_fixtures.h"

using namespace face_fixtures;

namespace {

KAM_PolylineCurve2d Polygon(const std::vector<KAM_Point2d>& corners) {
    KAM_ObjectArray<KAM_Point2d> list;
    for (const KAM_Point2d& p : corners) list.Append(p);
    return KAM_PolylineCurve2d(list);
}

// The circle of radius r about c from four exact quarters, counter-clockwise.
KAM_ObjectArray<KAM_FaceTrim_ptr> CircleTrims(const KAM_Point2d& c, double r) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (int k = 0; k < 4; ++k) {
        KAM_NurbsCurve2d_ptr quarter = QuarterCircle({0, 0}, k * KAM_PI / 2, 0, 1);
        KAM_Matrix3x3 map;
        map.a[0][0] = r, map.a[0][2] = c.x;
        map.a[1][1] = r, map.a[1][2] = c.y;
        map.a[2][2] = 1;
        EXPECT_TRUE(quarter->Transform(map));
        trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(quarter))));
    }
    return trims;
}

// The faces of the comparison: a non-convex outer loop over the plane [0, 10] x [0, 8] and up to
// three holes of different kinds: a circle of NURBS quarters, a clockwise triangle of straight
// trims given in reverse order, and one closed cubic trim.
KAM_Face MakeFace(int holes) {
    KAM_Face face(Plane(0, 10, 0, 8), 1e-6);
    EXPECT_TRUE(face.SetOuterLoop(PolygonTrims({{0.5, 0.5}, {9.5, 0.5}, {9.5, 7.5}, {5, 4.5}, {0.5, 7.5}})));
    if (holes >= 1) {
        EXPECT_TRUE(face.AddInnerLoop(CircleTrims({2.5, 2.5}, 1.0)));
    }
    if (holes >= 2) {
        KAM_ObjectArray<KAM_FaceTrim_ptr> triangle = PolygonTrims({{6, 1}, {7, 3}, {8.5, 1}});
        KAM_ObjectArray<KAM_FaceTrim_ptr> backwards;
        for (int i = triangle.GetCount() - 1; i >= 0; --i) backwards.Append(triangle[i]);
        EXPECT_TRUE(face.AddInnerLoop(backwards));
    }
    if (holes >= 3) {
        KAM_ObjectArray<KAM_FaceTrim_ptr> blob;
        blob.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(
            Nurbs(3, {{7.0, 3.8}, {8.2, 3.6}, {8.6, 4.4}, {7.6, 5.0}, {6.8, 4.6}, {7.0, 3.8}}, 0, 1)))));
        EXPECT_TRUE(face.AddInnerLoop(blob));
    }
    EXPECT_TRUE(face.IsValid());
    return face;
}

// A dense polygon of a loop sampled straight from its trims' curves, in loop direction.
std::vector<KAM_Point2d> DenseLoop(const KAM_FaceLoop& loop) {
    std::vector<KAM_Point2d> points;
    for (const KAM_FaceTrim_ptr& trim : loop.Trims()) {
        const KAM_Curve2d_ptr c = trim->Curve();
        const KAM_Interval d = c->Domain();
        constexpr int kSteps = 400;
        for (int k = 0; k < kSteps; ++k) {
            const double s = double(k) / kSteps;
            points.push_back(c->PointAt(d.ParameterAt(trim->IsReversed() ? 1.0 - s : s), 0));
        }
    }
    return points;
}

// Even-odd crossing count of a horizontal ray to the right.
bool InsideByCrossings(const std::vector<KAM_Point2d>& poly, const KAM_Point2d& p) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const KAM_Point2d& a = poly[i];
        const KAM_Point2d& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

double DistanceToLoop(const std::vector<KAM_Point2d>& poly, const KAM_Point2d& p) {
    double best = 1e300;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const KAM_Point2d& a = poly[i];
        const KAM_Point2d& b = poly[(i + 1) % poly.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double s = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - s * ex, p.y - a.y - s * ey));
    }
    return best;
}

TEST(FaceClassification, PolygonTestWindsAndFindsTheBoundaryByDistance) {
    const KAM_PolylineCurve2d ccw = Polygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
    const KAM_PolylineCurve2d cw = Polygon({{0, 0}, {0, 2}, {4, 2}, {4, 0}});
    // A slanted edge from (4, 0) to (0, 2): the boundary test must measure across it, not along x.
    const KAM_PolylineCurve2d slanted = Polygon({{0, 0}, {4, 0}, {0, 2}});
    const KAM_Point2d onSlant{2.0, 1.0}, slantNormal{1.0 / std::sqrt(5.0), 2.0 / std::sqrt(5.0)};
    struct Case {
        const char* name;
        const KAM_PolylineCurve2d* polygon;
        KAM_Point2d point;
        double tolerance;
        int expected;
    };
    const Case cases[] = {
        {"inside, counter-clockwise", &ccw, {1, 1}, 0, 1},
        {"inside, clockwise", &cw, {1, 1}, 0, -1},
        {"outside", &ccw, {5, 1}, 0, 0},
        {"on an edge", &ccw, {2, 2}, 0, KAM_WINDING_ON_BOUNDARY},
        {"on a vertex", &ccw, {4, 0}, 0, KAM_WINDING_ON_BOUNDARY},
        {"on the closing edge", &ccw, {0, 1}, 0, KAM_WINDING_ON_BOUNDARY},
        {"inside a slanted edge by 0.8 tolerance", &slanted, onSlant - 0.8e-5 * slantNormal, 0,
         KAM_WINDING_ON_BOUNDARY},
        {"outside a slanted edge by 0.8 tolerance", &slanted, onSlant + 0.8e-5 * slantNormal, 0,
         KAM_WINDING_ON_BOUNDARY},
        {"inside a slanted edge by 1.2 tolerance", &slanted, onSlant - 1.2e-5 * slantNormal, 0, 1},
        {"tolerance 0.5 is held at 0.01", &ccw, {2, 2.009}, 0.5, KAM_WINDING_ON_BOUNDARY},
        {"beyond the held tolerance", &ccw, {2, 2.011}, 0.5, 0},
        {"tolerance 0 is 1e-5", &ccw, {2, 2 - 0.9e-5}, 0, KAM_WINDING_ON_BOUNDARY},
        {"a smaller tolerance", &ccw, {2, 2 - 0.9e-5}, 1e-6, 1},
        {"NaN point", &ccw, {std::nan(""), 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyPointInPolygon2d(*c.polygon, c.point, c.tolerance), c.expected);
    }
    EXPECT_EQ(ClassifyPointInPolygon2d(Polygon({{0, 0}, {1, 0}}), {0.5, 0.5}, 0), KAM_WINDING_TOO_FEW_POINTS);
}

TEST(FaceClassification, AgreesWithCrossingCountsAtRandomPoints) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u(-1.0, 11.0), v(-1.0, 9.0);
    for (int holes = 0; holes <= 3; ++holes) {
        SCOPED_TRACE(holes);
        const KAM_Face face = MakeFace(holes);
        ASSERT_EQ(face.LoopCount(), holes + 1);
        std::vector<std::vector<KAM_Point2d>> loops;
        for (int j = 0; j <= holes; ++j) loops.push_back(DenseLoop(*face.Loop(j)));

        KAM_ObjectArray<KAM_Point2d> points;
        std::vector<int> expected;
        while (points.GetCount() < 3000) {
            const KAM_Point2d p{u(rng), v(rng)};
            // Far enough from every loop that the coarse and the dense polygon agree.
            bool near = false;
            for (const auto& loop : loops) near = near || DistanceToLoop(loop, p) < 0.02;
            if (near) continue;
            int code = InsideByCrossings(loops[0], p) ? -1 : 0;
            for (int j = 1; j <= holes && code == -1; ++j)
                if (InsideByCrossings(loops[std::size_t(j)], p)) code = j;
            points.Append(p);
            expected.push_back(code);
        }
        KAM_Array<int> codes;
        KAM_Array<unsigned char> flags;
        ASSERT_TRUE(face.ClassifyPoints(points, codes, flags, 0));
        ASSERT_EQ(codes.GetCount(), points.GetCount());
        ASSERT_EQ(flags.GetCount(), points.GetCount());
        int mismatches = 0;
        for (int i = 0; i < points.GetCount(); ++i) {
            if (codes[i] != expected[std::size_t(i)] || flags[i] != 0) {
                if (++mismatches <= 5)
                    ADD_FAILURE() << "(" << points[i].x << ", " << points[i].y << "): code " << codes[i] << " flag "
                                  << int(flags[i]) << ", expected " << expected[std::size_t(i)];
            }
        }
        EXPECT_EQ(mismatches, 0);
        for (int i = 0; i < points.GetCount(); ++i) {
            unsigned char flag = 7;
            EXPECT_EQ(ClassifyPointsInFace(face, points[i], flag, 0), codes[i]) << i;
            EXPECT_EQ(flag, flags[i]) << i;
        }
    }
}

TEST(FaceClassification, PointsWithinTheToleranceOfALoopAreOnIt) {
    const KAM_Face face = MakeFace(3);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> offset(-0.9, 0.9), along(0.0, 1.0);
    for (double tolerance : {0.0, 1e-3}) {
        SCOPED_TRACE(tolerance);
        const double tol = FacePointTolerance(tolerance);
        for (int j = 0; j < face.LoopCount(); ++j) {
            SCOPED_TRACE(j);
            KAM_PolylineCurve2d polygon;
            ASSERT_TRUE(face.Loop(j)->ToPolyline(polygon, nullptr));
            const KAM_ObjectArray<KAM_Point2d>& q = polygon.Polyline().Points();
            KAM_ObjectArray<KAM_Point2d> points;
            for (int i = 0; i + 1 < q.GetCount(); ++i) {
                // A point of the edge moved across it by less than the tolerance.
                const KAM_Point2d a = q[i], b = q[i + 1];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                const KAM_Point2d n{-(b.y - a.y) / len, (b.x - a.x) / len};
                const double s = along(rng), o = offset(rng) * tol;
                points.Append({a.x + s * (b.x - a.x) + o * n.x, a.y + s * (b.y - a.y) + o * n.y});
            }
            KAM_Array<int> codes;
            KAM_Array<unsigned char> flags;
            ASSERT_TRUE(face.ClassifyPoints(points, codes, flags, tolerance));
            for (int i = 0; i < points.GetCount(); ++i) {
                EXPECT_EQ(flags[i], 1) << i;
                EXPECT_EQ(codes[i], -(j + 1)) << i;
                unsigned char flag = 0;
                EXPECT_EQ(ClassifyPointsInFace(face, points[i], flag, tolerance), codes[i]);
                EXPECT_EQ(flag, 1);
                EXPECT_TRUE(face.IsPointInside(points[i], tolerance));
            }
        }
    }
}

TEST(FaceClassification, ParameterBoxInvalidFacesAndBrokenPolygons) {
    // The natural boundary of [0, 10] x [0, 8]: just outside the box within the tolerance is on the
    // outer loop; farther out is outside without any loop being looked at.
    KAM_Face natural(Plane(0, 10, 0, 8), 1e-6);
    const double kUnset = KAM_UNSET_VALUE;
    struct Case {
        const char* name;
        KAM_Point2d point;
        int code;
        unsigned char flag;
    };
    const Case cases[] = {{"inside", {3, 3}, -1, 0},
                          {"just outside the box", {-0.5e-5, 3}, -1, 1},
                          {"on the corner", {10, 8}, -1, 1},
                          {"outside the box", {-2e-5, 3}, 0, 0},
                          {"unset", {kUnset, kUnset}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char flag = 7;
        EXPECT_EQ(ClassifyPointsInFace(natural, c.point, flag, 0), c.code);
        EXPECT_EQ(flag, c.flag);
    }

    // A point inside a hole is outside the face; on the hole's boundary it is inside.
    const KAM_Face holed = MakeFace(2);
    EXPECT_FALSE(holed.IsPointInside({2.5, 2.5}, 0));
    unsigned char flag = 1;
    EXPECT_EQ(ClassifyPointsInFace(holed, {2.5, 2.5}, flag, 0), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ClassifyPointsInFace(holed, {7, 1.5}, flag, 0), 2);
    EXPECT_TRUE(holed.IsPointInside({3.5, 2.5}, 0));

    // An invalid face answers false with every point unclassified.
    KAM_Face invalid;
    KAM_ObjectArray<KAM_Point2d> points;
    points.Append({1, 1});
    points.Append({2, 2});
    KAM_Array<int> codes;
    KAM_Array<unsigned char> flags;
    EXPECT_FALSE(invalid.ClassifyPoints(points, codes, flags, 0));
    ASSERT_EQ(codes.GetCount(), 2);
    EXPECT_EQ(codes[0], KAM_FACE_POINT_UNCLASSIFIED);
    EXPECT_EQ(codes[1], KAM_FACE_POINT_UNCLASSIFIED);
    EXPECT_FALSE(invalid.IsPointInside({1, 1}, 0));

    // A hole whose kept polyline has only two points cannot be classified against; points that the
    // outer loop already settles keep their answer.
    KAM_Face broken = MakeFace(3);
    KAM_FaceTrim_ptr blob = broken.Loop(3)->Trim(0);
    const KAM_PolylineCurve2d two = Polygon({{7.0, 3.8}, {7.6, 5.0}});
    blob->SetCachedPolyline(&two, nullptr);
    points.SetCount(0);
    points.Append({3.5, 4.0});  // inside the face
    points.Append({0.2, 0.2});  // outside the outer loop
    points.Append({2.5, 2.5});  // in the circle, tested before the broken hole
    ASSERT_TRUE(broken.ClassifyPoints(points, codes, flags, 0));
    EXPECT_EQ(codes[0], KAM_FACE_POINT_UNCLASSIFIED);
    EXPECT_EQ(codes[1], 0);
    EXPECT_EQ(codes[2], 1);
}

TEST(FaceClassification, LoopPolygonsFollowTheLoopDirection) {
    const KAM_Face face = MakeFace(3);
    for (int j = 0; j < face.LoopCount(); ++j) {
        SCOPED_TRACE(j);
        const KAM_FaceLoop_ptr loop = face.Loop(j);
        KAM_PolylineCurve2d polygon;
        ASSERT_TRUE(loop->ToPolyline(polygon, nullptr));
        EXPECT_TRUE(polygon.IsValid());
        // Every trim's start is a vertex, in loop order, and the polygon ends at the loop's start.
        const KAM_ObjectArray<KAM_Point2d>& q = polygon.Polyline().Points();
        int at = 0;
        for (const KAM_FaceTrim_ptr& trim : loop->Trims()) {
            const KAM_Point2d s = trim->StartPoint();
            while (at < q.GetCount() && Distance(q[at], s) > 1e-12) ++at;
            EXPECT_LT(at, q.GetCount());
        }
        EXPECT_LE(Distance(q[q.GetCount() - 1], loop->Trim(0)->StartPoint()), 1e-6);
    }
    // A kept polyline that runs against its reversed trim is turned round.
    KAM_Face face2 = MakeFace(2);
    KAM_FaceLoop_ptr triangle = face2.Loop(2);
    for (const KAM_FaceTrim_ptr& trim : triangle->Trims()) {
        KAM_PolylineCurve2d along = Polygon({trim->EndPoint(), trim->StartPoint()});
        trim->SetCachedPolyline(&along, nullptr);
    }
    KAM_PolylineCurve2d polygon;
    ASSERT_TRUE(triangle->ToPolyline(polygon, nullptr));
    ASSERT_EQ(polygon.PointCount(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Distance(polygon.Polyline().Points()[i], triangle->Trim(i)->StartPoint()), 0.0);
    // An invalid loop gives no polygon.
    KAM_FaceLoop free;
    EXPECT_FALSE(free.ToPolyline(polygon, nullptr));
}

}  // namespace
