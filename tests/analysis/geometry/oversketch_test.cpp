// Oversketching polylines: when a stroke is spliced in (two of its start, middle and end near the
// existing vertices), where it goes (the middle, the beginning, the end, turned to run the same way),
// and the depth a stroke is given along the view direction.
#include "analysis/geometry/oversketch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// The existing polyline: x = 0, 1, ..., 10 on y = 0.
ON_PolylineCurve Existing() {
    ON_3dPointArray p;
    for (int i = 0; i <= 10; ++i) p.Append(ON_3dPoint(i, 0, 0));
    return ON_PolylineCurve(p);
}

// Five points from (x0, y0) to (x1, y1) with the middle one lifted by bump.
ON_PolylineCurve StrokeOf(double x0, double y0, double x1, double y1, double bump = 0, double z = 0) {
    ON_3dPointArray p;
    for (int i = 0; i <= 4; ++i) {
        const double s = i / 4.0;
        p.Append(ON_3dPoint(x0 + s * (x1 - x0), y0 + s * (y1 - y0) + (i == 2 ? bump : 0), z));
    }
    return ON_PolylineCurve(p);
}

std::vector<double> Xs(const ON_PolylineCurve& c) {
    std::vector<double> out;
    for (int i = 0; i < c.PointCount(); ++i) out.push_back(c.m_pline[i].x);
    return out;
}

TEST(MergeOversketchPolyline, TwoOfStartMiddleAndEndMustBeNear) {
    const ON_PolylineCurve existing = Existing();
    const double tol = 0.3;
    const struct {
        const char* name;
        ON_PolylineCurve stroke;
        bool merged;
    } cases[] = {
        {"all three near", StrokeOf(3.1, 0.1, 7.1, 0.1), true},
        {"start and middle", StrokeOf(3, 0.2, 7, 1.0, -0.6), true},
        {"middle and end", StrokeOf(3, 1.0, 7, 0.2, -0.6), true},
        {"start and end, middle far", StrokeOf(3, 0, 7, 0, 2.0), true},
        {"start only", StrokeOf(3, 0, 7, 4), false},
        {"end only", StrokeOf(3, 4, 7, 0), false},
        {"middle only", StrokeOf(3, 2, 7, 2, -2), false},
        {"none", StrokeOf(3, 5, 7, 5), false},
        {"exactly at the tolerance", StrokeOf(3, 0.3, 7, 0.3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_PolylineCurve> out(MergeOversketchPolyline(&existing, &c.stroke, tol));
        EXPECT_EQ(out != nullptr, c.merged);
    }
    EXPECT_EQ(MergeOversketchPolyline(nullptr, &cases[0].stroke, tol), nullptr);
    EXPECT_EQ(MergeOversketchPolyline(&existing, nullptr, tol), nullptr);
    // A negative tolerance takes nothing.
    EXPECT_EQ(MergeOversketchPolyline(&existing, &cases[0].stroke, -1), nullptr);
}

TEST(MergeOversketchPolyline, WhereTheStrokeGoes) {
    const ON_PolylineCurve existing = Existing();
    const struct {
        const char* name;
        ON_PolylineCurve stroke;
        std::vector<double> xs;
    } cases[] = {
        // Vertices up to the one nearest the start, the stroke, from the one nearest the end on.
        {"middle", StrokeOf(3.1, 0.1, 6.9, 0.1), {0, 1, 2, 3, 3.1, 4.05, 5.0, 5.95, 6.9, 7, 8, 9, 10}},
        {"middle drawn backwards", StrokeOf(6.9, 0.1, 3.1, 0.1), {0, 1, 2, 3, 3.1, 4.05, 5.0, 5.95, 6.9, 7, 8, 9, 10}},
        // Reaching the first vertex: the stroke replaces the beginning.
        {"start", StrokeOf(-1, 0.1, 3, 0.1), {-1, 0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10}},
        // Reaching the last vertex: the end.
        {"end", StrokeOf(7, 0.1, 11, 0.1), {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_PolylineCurve> out(MergeOversketchPolyline(&existing, &c.stroke, 0.3));
        ASSERT_TRUE(out);
        const std::vector<double> xs = Xs(*out);
        ASSERT_EQ(xs.size(), c.xs.size());
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-12) << i;
    }
}

TEST(OversketchPolyline, TheStrokeTakesTheExistingDepthAlongTheView) {
    ON_3dPointArray p;
    for (int i = 0; i <= 10; ++i) p.Append(ON_3dPoint(i, 0, 0.1 * i * i));
    const ON_PolylineCurve existing(p);
    // Drawn at height 50 above the middle, seen from above.
    const ON_PolylineCurve stroke = StrokeOf(3, 0.1, 7, 0.1, 0, 50);
    std::unique_ptr<ON_PolylineCurve> out(OversketchPolyline(&existing, &stroke, ON_3dVector(0, 0, -1), 0.3));
    ASSERT_TRUE(out);
    // Each stroke point lies under itself at the depth of the vertex nearest its line of sight.
    for (int i = 0; i < out->PointCount(); ++i) {
        const ON_3dPoint& q = out->m_pline[i];
        const double nearestX = std::floor(q.x + 0.5);
        EXPECT_NEAR(q.z, 0.1 * nearestX * nearestX, 1e-9) << i;
    }
    EXPECT_EQ(out->PointCount(), 4 + 5 + 4);
    // The same stroke without the depth is too far to merge.
    EXPECT_EQ(MergeOversketchPolyline(&existing, &stroke, 0.3), nullptr);
    const ON_3dVector shortDirection(0, 0, 1e-6);
    EXPECT_EQ(OversketchPolyline(&existing, &stroke, shortDirection, 0.3), nullptr);
    EXPECT_EQ(OversketchPolyline(&existing, nullptr, ON_3dVector(0, 0, 1), 0.3), nullptr);
    EXPECT_EQ(OversketchPolyline(nullptr, &stroke, ON_3dVector(0, 0, 1), 0.3), nullptr);
}

}  // namespace
