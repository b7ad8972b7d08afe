// Tests of WindingNumber2d and QuadrantCode2d against the crossing rule on random polygons.
#include "kernel/base/winding_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/kernel_constants.h"

namespace {

const std::vector<KAM_Point2d> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(WindingNumber, UnitSquare) {
    struct Case {
        const char* name;
        KAM_Point2d point;
        int answer;
        int index;  // 0: not checked
    };
    const Case cases[] = {
        {"inside", {0.5, 0.5}, 1, 0},
        {"outside right", {2, 0.5}, 0, 0},
        {"outside above", {0.5, 3}, 0, 0},
        {"outside level with an edge", {-1, 0}, 0, 0},
        {"on a vertex", {1, 1}, KAM_WINDING_ON_BOUNDARY, 2},
        {"on the bottom edge", {0.5, 0}, KAM_WINDING_ON_BOUNDARY, -1},
        {"on the right edge", {1, 0.5}, KAM_WINDING_ON_BOUNDARY, -2},
        {"on the closing edge", {0, 0.5}, KAM_WINDING_ON_BOUNDARY, -4},
        {"within the tolerance of an edge", {0.5, 1 + 5e-6}, KAM_WINDING_ON_BOUNDARY, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = 0;
        EXPECT_EQ(WindingNumber2d(kSquare.data(), 4, c.point, index, 1e-5), c.answer);
        if (c.index != 0) {
            EXPECT_EQ(index, c.index);
        }
    }
    std::vector<KAM_Point2d> clockwise(kSquare.rbegin(), kSquare.rend());
    int index = 0;
    EXPECT_EQ(WindingNumber2d(clockwise.data(), 4, {0.5, 0.5}, index, 1e-5), -1);
    // A repeated first point closes the list without a degenerate edge.
    std::vector<KAM_Point2d> closed = kSquare;
    closed.push_back(kSquare[0]);
    EXPECT_EQ(WindingNumber2d(closed.data(), 5, {0.5, 0.5}, index, -1), 1);
    EXPECT_EQ(WindingNumber2d(closed.data(), 5, {0.5, 0}, index, -1), KAM_WINDING_ON_BOUNDARY);
    EXPECT_LT(index, 0);
    EXPECT_EQ(WindingNumber2d(kSquare.data(), 2, {0.5, 0.5}, index, -1), KAM_WINDING_TOO_FEW_POINTS);
    EXPECT_EQ(WindingNumber2d(nullptr, 4, {0.5, 0.5}, index, -1), KAM_WINDING_TOO_FEW_POINTS);
}

TEST(WindingNumber, QuadrantCodes) {
    struct Case {
        KAM_Point2d a;
        int code;
    };
    const Case cases[] = {{{0, 0}, KAM_QUADRANT_COINCIDENT},
                          {{0, 1}, 4},
                          {{0, -1}, 6},
                          {{1, 0}, 7},
                          {{1, 1}, 0},
                          {{1, -1}, 3},
                          {{-1, 0}, 5},
                          {{-1, 1}, 1},
                          {{-1, -1}, 2},
                          {{1e-6, 1}, 4}};
    for (const Case& c : cases) EXPECT_EQ(QuadrantCode2d(c.a, {0, 0}, 1e-5), c.code) << c.a.x << " " << c.a.y;
}

// Sunday's crossing rule, the oracle: upward edges crossing the rightward ray with the point on
// their left count +1, downward ones with the point on their right -1.
int BruteForceWinding(const std::vector<KAM_Point2d>& p, const KAM_Point2d& q) {
    int w = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const KAM_Point2d& a = p[i];
        const KAM_Point2d& b = p[(i + 1) % p.size()];
        const double side = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
        if (a.y <= q.y) {
            if (b.y > q.y && side > 0) ++w;
        } else if (b.y <= q.y && side < 0) {
            --w;
        }
    }
    return w;
}

double DistanceToSegment(const KAM_Point2d& q, const KAM_Point2d& a, const KAM_Point2d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double s = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(q.x - a.x - s * dx, q.y - a.y - s * dy);
}

TEST(WindingNumber, AgreesWithCrossingRuleOnRandomPolygons) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int polygon = 0; polygon < 200; ++polygon) {
        // A star-shaped polygon (simple) with vertices on a coarse grid, so that axis-parallel edges
        // and points level with vertices occur.
        const int n = 3 + polygon % 12;
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 2 * KAM_PI);
        std::sort(angles.begin(), angles.end());
        std::vector<KAM_Point2d> p;
        for (double a : angles) {
            const double r = 1 + 3 * unit(rng);
            p.push_back({std::round(8 * r * std::cos(a)) / 8, std::round(8 * r * std::sin(a)) / 8});
        }
        if (polygon % 2) std::reverse(p.begin(), p.end());
        for (int k = 0; k < 50; ++k) {
            KAM_Point2d q{std::round(64 * (8 * unit(rng) - 4)) / 64, std::round(64 * (8 * unit(rng) - 4)) / 64};
            if (k % 5 == 0) q.y = p[k % n].y;  // level with a vertex
            double nearest = 1e9;
            for (int i = 0; i < n; ++i) nearest = std::min(nearest, DistanceToSegment(q, p[i], p[(i + 1) % n]));
            int index = 0;
            const int answer = WindingNumber2d(p.data(), n, q, index, 1e-5);
            if (nearest < 1e-3) continue;  // near the boundary the tolerance decides
            ASSERT_EQ(answer, BruteForceWinding(p, q)) << "polygon " << polygon << " point " << q.x << " " << q.y;
        }
    }
}

}  // namespace
