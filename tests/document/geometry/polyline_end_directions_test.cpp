// End directions of polylines: straight and two-point polylines, arcs checked against the tangents
// of the circle through their end points, random polylines against the same reference, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "document/geometry/polyline_end_directions.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

ON_PolylineCurve Polyline(const std::vector<ON_3dPoint>& points) {
    ON_3dPointArray a;
    for (const ON_3dPoint& p : points) a.Append(p);
    return ON_PolylineCurve(a);
}

// The unit tangent at a of the circle through a, b, c, turned the way from a to b, from the circle's
// centre (the circumcentre's closed form): the reference that the routine's own construction is
// measured against.
ON_3dVector CircleTangent(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    const ON_3dVector u = b - a, v = c - a, w = ON_CrossProduct(u, v);
    const ON_3dPoint centre = a + ((u * u) * ON_CrossProduct(v, w) + (v * v) * ON_CrossProduct(w, u)) / (2.0 * (w * w));
    ON_3dVector t = ON_CrossProduct(w, a - centre);
    EXPECT_TRUE(t.Unitize());
    return t;
}

void ExpectNear(const ON_3dVector& got, const ON_3dVector& want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

ON_3dPoint OnCircle(const ON_3dPoint& centre, const ON_3dVector& x, const ON_3dVector& y, double r, double angle) {
    return centre + r * std::cos(angle) * x + r * std::sin(angle) * y;
}

TEST(GetPolylineEndDirections, TableOfShapes) {
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        std::vector<ON_3dPoint> points;
        ON_3dVector start, end;
    };
    const Case cases[] = {
        {"two points", {{1, 1, 1}, {1, 1, 4}}, {0, 0, 1}, {0, 0, -1}},
        {"straight with uneven steps", {{0, 0, 0}, {1, 1, 0}, {1.5, 1.5, 0}, {4, 4, 0}}, {s, s, 0}, {-s, -s, 0}},
        // Quarter arcs of the unit circle: the tangents at the ends run along the axes.
        {"quarter arc through three points", {{1, 0, 0}, {s, s, 0}, {0, 1, 0}}, {0, 1, 0}, {1, 0, 0}},
        {"quarter arc clockwise", {{0, 1, 0}, {s, s, 0}, {1, 0, 0}}, {1, 0, 0}, {0, 1, 0}},
        // Three-quarter arc: the tangent at the start points away from the far end point.
        {"three-quarter arc", {{1, 0, 0}, {-1, 0, 0}, {0, -1, 0}}, {0, 1, 0}, {-1, 0, 0}},
        // Collinear end triples on a bent polyline give their end segments.
        {"bent in the middle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_3dVector start, end;
        ASSERT_TRUE(GetPolylineEndDirections(Polyline(c.points), start, end));
        ExpectNear(start, c.start, 1e-12);
        ExpectNear(end, c.end, 1e-12);
    }
}

TEST(GetPolylineEndDirections, ArcsAgainstTheCircleTangents) {
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int k = 0; k < 2000; ++k) {
        SCOPED_TRACE(k);
        ON_3dVector x(unit(rng), unit(rng), unit(rng)), y(unit(rng), unit(rng), unit(rng));
        if (!x.Unitize()) continue;
        y = ON_CrossProduct(x, y);
        if (!y.Unitize()) continue;
        const ON_3dPoint centre(10 * unit(rng), 10 * unit(rng), 10 * unit(rng));
        const double radius = std::pow(10.0, 1.5 + 1.5 * unit(rng)) / 10.0;
        const double turn = kPi * unit(rng);
        // Arcs from a sliver to nearly a whole turn, of 3 to 12 points, unevenly spaced.
        const double sweep = (k % 4 == 0 ? 0.01 : 1.0) * (0.05 + 1.95 * kPi * std::abs(unit(rng)));
        const int n = 3 + k % 10;
        std::vector<double> angles(n);
        for (int i = 0; i < n; ++i) angles[i] = turn + sweep * (i + 0.3 * unit(rng) * (i > 0 && i < n - 1)) / (n - 1);
        std::vector<ON_3dPoint> points;
        for (double a : angles) points.push_back(OnCircle(centre, x, y, radius, a));
        ON_3dVector start, end;
        ASSERT_TRUE(GetPolylineEndDirections(Polyline(points), start, end));
        // Both into the curve: the circle's tangents, at the start forwards, at the end backwards.
        const ON_3dVector wantStart = -std::sin(angles[0]) * x + std::cos(angles[0]) * y;
        const ON_3dVector wantEnd = std::sin(angles[n - 1]) * x - std::cos(angles[n - 1]) * y;
        ExpectNear(start, wantStart, 1e-7);
        ExpectNear(end, wantEnd, 1e-7);
        EXPECT_NEAR(start.Length(), 1.0, 1e-12);
        EXPECT_NEAR(end.Length(), 1.0, 1e-12);
    }
}

TEST(GetPolylineEndDirections, RandomPolylinesUseTheArcsOfTheirEndTriples) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int k = 0; k < 3000; ++k) {
        SCOPED_TRACE(k);
        const int n = 3 + k % 6;
        std::vector<ON_3dPoint> points;
        for (int i = 0; i < n; ++i) points.emplace_back(i + unit(rng), 2 * unit(rng), (k % 3 == 0) ? 0.0 : unit(rng));
        // Every fifth case runs nearly straight on at its start.
        if (k % 5 == 0) points[2] = points[1] + (points[1] - points[0]) + ON_3dVector(0, 1e-4, 0);
        const ON_PolylineCurve curve = Polyline(points);
        ON_3dVector start, end;
        ASSERT_TRUE(GetPolylineEndDirections(curve, start, end));
        ExpectNear(start, CircleTangent(points[0], points[1], points[2]), 1e-6);
        ExpectNear(end, CircleTangent(points[n - 1], points[n - 2], points[n - 3]), 1e-6);
    }
}

TEST(GetPolylineEndDirections, RefusesWhatHasNoDirection) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<ON_3dPoint> points;
    };
    const Case cases[] = {
        {"no point", {}},
        {"one point", {{1, 2, 3}}},
        {"zero first segment", {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}},
        {"not a number at the start", {{nan, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
        {"not a number inside", {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {3, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_3dVector start(7, 7, 7), end(8, 8, 8);
        EXPECT_FALSE(GetPolylineEndDirections(Polyline(c.points), start, end));
        EXPECT_EQ(start, ON_3dVector(7, 7, 7));
        EXPECT_EQ(end, ON_3dVector(8, 8, 8));
    }
}

TEST(GetPolylineEndDirections, RepeatedEndPointFallsBackToTheNearestDistinctPoint) {
    ON_3dVector start, end;
    ASSERT_TRUE(GetPolylineEndDirections(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}), start, end));
    ExpectNear(end, ON_3dVector(0, -1, 0), 1e-12);
    // A polyline that comes back to its start: its third point is its first.
    ASSERT_TRUE(GetPolylineEndDirections(Polyline({{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}), start, end));
    ExpectNear(start, ON_3dVector(0, 1, 0), 1e-12);
}

}  // namespace
