// Utilities on host polyline curves.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>

#include "analysis/geometry/polyline_utilities.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

ON_PolylineCurve Poly(std::initializer_list<ON_3dPoint> points) {
    ON_3dPointArray a;
    for (const ON_3dPoint& p : points) a.Append(p);
    return ON_PolylineCurve(a);
}

void ExpectPoints(const ON_PolylineCurve& c, std::initializer_list<ON_3dPoint> points) {
    ASSERT_EQ(c.PointCount(), static_cast<int>(points.size()));
    int i = 0;
    for (const ON_3dPoint& p : points) EXPECT_LE(c.m_pline[i++].DistanceTo(p), 1e-12) << i - 1;
}

}  // namespace

TEST(PolylineUtilities, CountsDistinctCrossings) {
    struct Case {
        const char* name;
        ON_PolylineCurve a, b;
        int count;
    };
    const Case cases[] = {
        {"one crossing", Poly({{0, 0, 0}, {2, 2, 0}}), Poly({{0, 2, 0}, {2, 0, 0}}), 1},
        {"through a shared vertex", Poly({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), Poly({{0, 2, 0}, {1, 1, 0}, {2, 2, 0}}),
         1},
        {"a zigzag across a line", Poly({{0, -1, 0}, {1, 1, 0}, {2, -1, 0}, {3, 1, 0}}), Poly({{-1, 0, 0}, {4, 0, 0}}),
         3},
        {"disjoint boxes", Poly({{0, 0, 0}, {1, 1, 0}}), Poly({{5, 5, 0}, {6, 4, 0}}), 0},
        {"parallel", Poly({{0, 0, 0}, {2, 0, 0}}), Poly({{0, 1, 0}, {2, 1, 0}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountPolylineIntersections(&c.a, &c.b), c.count);
        EXPECT_EQ(CountPolylineIntersections(&c.b, &c.a), c.count);
    }
    const ON_PolylineCurve a = Poly({{0, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(CountPolylineIntersections(nullptr, &a), 0);
}

TEST(PolylineUtilities, PlaneCrossingIsOnThePlaneAndThePolyline) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int k = 0; k < 300; ++k) {
        ON_3dPointArray pts;
        for (int i = 0; i < 6; ++i) pts.Append(ON_3dPoint(u(rng), u(rng), u(rng)));
        const ON_PolylineCurve c(pts);
        ON_3dVector n(u(rng), u(rng), u(rng));
        ON_Plane plane;
        if (!plane.CreateFromNormal(ON_3dPoint(u(rng) * 0.2, 0, 0), n)) continue;
        // The oracle: the first segment whose ends lie on both sides of the plane.
        int first = -1;
        for (int i = 0; i + 1 < pts.Count() && first < 0; ++i)
            if (plane.DistanceTo(pts[i]) * plane.DistanceTo(pts[i + 1]) <= 0.0) first = i;
        ON_3dPoint p;
        ASSERT_EQ(IntersectPolylineWithPlane(&c, &plane, p), first >= 0);
        if (first < 0) continue;
        EXPECT_LE(std::fabs(plane.DistanceTo(p)), 1e-9);
        EXPECT_LE(ON_Line(pts[first], pts[first + 1]).DistanceTo(p), 1e-9);
    }
    const ON_PolylineCurve one = Poly({{0, 0, 0}});
    const ON_PolylineCurve in_plane = Poly({{0, 0, 0}, {1, 0, 0}, {1, 0, 3}});
    ON_Plane xy;
    ON_3dPoint p;
    EXPECT_FALSE(IntersectPolylineWithPlane(&one, &xy, p));
    EXPECT_FALSE(IntersectPolylineWithPlane(&in_plane, nullptr, p));
    // A parallel segment off the plane is no crossing; the next segment is.
    const ON_PolylineCurve above = Poly({{0, 0, 1}, {1, 0, 1}, {1, 0, -1}});
    ASSERT_TRUE(IntersectPolylineWithPlane(&above, &xy, p));
    EXPECT_LE(p.DistanceTo(ON_3dPoint(1, 0, 0)), 1e-12);
}

TEST(PolylineUtilities, EndTangentsOfCircleSamplesAreTheCircleTangents) {
    // Points on the unit circle: the three-point arc is the circle, so the tangents are exact.
    ON_3dPointArray pts;
    for (int i = 0; i <= 5; ++i) pts.Append(ON_3dPoint(std::cos(0.3 * i), std::sin(0.3 * i), 0));
    const ON_PolylineCurve arc(pts);
    ON_3dVector s, e;
    ASSERT_TRUE(GetPolylineEndTangents(&arc, s, e));
    EXPECT_LE((s - ON_3dVector(0, 1, 0)).Length(), 1e-12);
    const double end = 1.5;
    EXPECT_LE((e - ON_3dVector(std::sin(end), -std::cos(end), 0)).Length(), 1e-12);

    const ON_PolylineCurve straight = Poly({{0, 0, 0}, {1, 1, 0}, {3, 3, 0}});
    ASSERT_TRUE(GetPolylineEndTangents(&straight, s, e));
    EXPECT_LE((s - ON_3dVector(M_SQRT1_2, M_SQRT1_2, 0)).Length(), 1e-12);
    EXPECT_LE((e + s).Length(), 1e-12);
    const ON_PolylineCurve one = Poly({{0, 0, 0}});
    EXPECT_FALSE(GetPolylineEndTangents(&one, s, e));
    EXPECT_FALSE(GetPolylineEndTangents(nullptr, s, e));
}

TEST(PolylineUtilities, SubPolylinesByIndexAndParameter) {
    ON_PolylineCurve c = Poly({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 1, 0}});
    std::unique_ptr<ON_PolylineCurve> sub(ExtractSubPolyline(&c, 1, 3));
    ASSERT_TRUE(sub);
    ExpectPoints(*sub, {{1, 0, 0}, {2, 0, 0}, {3, 1, 0}});
    EXPECT_EQ(sub->m_t[0], 1.0);
    for (auto [first, last] : {std::pair{-1, 2}, {2, 2}, {3, 1}, {0, 5}})
        EXPECT_EQ(ExtractSubPolyline(&c, first, last), nullptr) << first << " " << last;

    std::unique_ptr<ON_PolylineCurve> in(ExtractPolylineInInterval(&c, ON_Interval(0.5, 3.0)));
    ASSERT_TRUE(in);
    ExpectPoints(*in, {{1, 0, 0}, {2, 0, 0}, {3, 1, 0}});
    std::unique_ptr<ON_PolylineCurve> whole(ExtractPolylineInInterval(&c, ON_Interval(-1e-6, 4.0 + 1e-6)));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->PointCount(), 5);
    EXPECT_EQ(ExtractPolylineInInterval(&c, ON_Interval(ON_UNSET_VALUE, 2.0)), nullptr);
    EXPECT_EQ(ExtractPolylineInInterval(&c, ON_Interval(1.2, 1.8)), nullptr);  // no two points inside
    EXPECT_EQ(ExtractPolylineInInterval(nullptr, ON_Interval(0, 1)), nullptr);
}

TEST(PolylineUtilities, SpliceReplacesThePartBetweenTheEnds) {
    const ON_PolylineCurve a = Poly({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    struct Case {
        const char* name;
        ON_PolylineCurve b;
        bool ok;
        std::initializer_list<ON_3dPoint> result;
    };
    const Case cases[] = {
        {"inner part",
         Poly({{1, 0, 0}, {2, 1, 0}, {3, 0, 0}}),
         true,
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}}},
        {"reversed",
         Poly({{3, 0, 0}, {2, 1, 0}, {1, 0, 0}}),
         true,
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}}},
        {"from the start",
         Poly({{0, 0, 0}, {1, -1, 0}, {2, 0, 0}}),
         true,
         {{0, 0, 0}, {1, -1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
        {"to the end",
         Poly({{3, 0, 0}, {3.5, 1, 0}, {4, 0, 0}}),
         true,
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3.5, 1, 0}, {4, 0, 0}}},
        {"both ends off", Poly({{1, 1, 0}, {2, 0, 0}, {3, 1, 0}}), false, {}},
        {"only the start on", Poly({{1, 0, 0}, {2, 2, 0}, {3, 2, 0}}), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_PolylineCurve> out(SplicePolyline(&a, &c.b, 1e-3));
        ASSERT_EQ(out != nullptr, c.ok);
        if (out) ExpectPoints(*out, c.result);
    }
}

TEST(PolylineUtilities, ProjectionAlongAVectorLandsOnTheTarget) {
    const ON_PolylineCurve a = Poly({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    // B lies 2 above A's vertices 1 to 3: moved down along z onto A, it coincides with A's part.
    const ON_PolylineCurve b = Poly({{1, 0, 2}, {2, 0, 2}, {3, 0, 2}});
    std::unique_ptr<ON_PolylineCurve> out(ProjectPolylineAlongVectorAndSplice(&a, &b, ON_3dVector(0, 0, 1), 1e-3));
    ASSERT_TRUE(out);
    for (int i = 0; i < out->PointCount(); ++i) EXPECT_LE(std::fabs(out->m_pline[i].z), 1e-9);
    EXPECT_EQ(ProjectPolylineAlongVectorAndSplice(&a, &b, ON_3dVector(0, 0, 1e-7), 1e-3), nullptr);
    EXPECT_EQ(ProjectPolylineAlongVectorAndSplice(&a, nullptr, ON_3dVector(0, 0, 1), 1e-3), nullptr);
}

TEST(PolylineUtilities, CoincidenceInEitherOrder) {
    const ON_PolylineCurve a = Poly({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    ON_PolylineCurve reversed = a;
    (void)reversed.Reverse();
    EXPECT_TRUE(PolylinesCoincide(a, reversed));
    const ON_PolylineCurve moved = Poly({{0, 0, 0}, {1, 0, 1e-4}, {2, 1, 0}});
    EXPECT_FALSE(PolylinesCoincide(a, moved));
    const ON_PolylineCurve shorter = Poly({{0, 0, 0}, {2, 1, 0}});
    EXPECT_FALSE(PolylinesCoincide(a, shorter));
}

TEST(PolylineUtilities, CleaningRemovesSpikesShortSegmentsAndFoldedEnds) {
    struct Case {
        const char* name;
        ON_PolylineCurve in;
        bool changed;
        std::initializer_list<ON_3dPoint> out;
    };
    const Case cases[] = {
        {"spike", Poly({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}}), true, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"end on the inner part",
         Poly({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}}),
         true,
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"short segment",
         Poly({{0, 0, 0}, {1, 0, 0}, {1, 1e-6, 0}, {1, 1, 0}}),
         true,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"closed triangle of three", Poly({{0, 0, 0}, {1, 1, 0}, {0, 0, 0}}), true, {{0, 0, 0}, {1, 1, 0}}},
        {"clean", Poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), false, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"too short to clean", Poly({{0, 0, 0}, {0, 0, 0}}), false, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_PolylineCurve p = c.in;
        EXPECT_EQ(CleanPolyline(p), c.changed);
        ExpectPoints(p, c.out);
        if (c.changed) EXPECT_TRUE(p.IsValid());
    }
}

TEST(PolylineUtilities, DeleteArrayObjectsEmptiesAndKeepsCapacity) {
    ON_SimpleArray<ON_PolylineCurve*> a;
    a.Reserve(8);
    a.Append(new ON_PolylineCurve());
    a.Append(nullptr);
    a.Append(new ON_PolylineCurve());
    const int capacity = a.Capacity();
    DeleteArrayObjects(a);  // ASan reports a leak or a double delete
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), capacity);
}
