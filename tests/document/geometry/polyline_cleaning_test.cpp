// Polyline comparison and cleaning: a table of small cases, and random corner polylines that cleaning
// must recover from copies padded with collinear, repeated and folded-back points.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "document/geometry/polyline_cleaning.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

ON_PolylineCurve Polyline(const std::vector<ON_3dPoint>& points) {
    ON_3dPointArray a;
    for (const ON_3dPoint& p : points) a.Append(p);
    return ON_PolylineCurve(a);
}

std::vector<ON_3dPoint> Points(const ON_PolylineCurve& c) {
    std::vector<ON_3dPoint> out;
    for (int i = 0; i < c.PointCount(); ++i) out.push_back(c.m_pline[i]);
    return out;
}

TEST(IsSamePolyline, ForwardsOrBackwardsWithinTheTolerance) {
    const std::vector<ON_3dPoint> base = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 2, 1}};
    struct Case {
        const char* name;
        std::vector<ON_3dPoint> other;
        bool same;
    };
    const Case cases[] = {
        {"itself", base, true},
        {"reversed", {base[3], base[2], base[1], base[0]}, true},
        {"moved by less than the tolerance", {{0, 0, 5e-6}, {1, 0, 0}, {1, 1, 0}, {0, 2, 1}}, true},
        {"moved by twice the tolerance", {{0, 0, 2e-5}, {1, 0, 0}, {1, 1, 0}, {0, 2, 1}}, false},
        {"one point fewer", {base[0], base[1], base[2]}, false},
        // Each point matches forwards or backwards, but the polyline as a whole in neither order.
        {"mixed orders", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 2, 1}}, false},
    };
    const ON_PolylineCurve a = Polyline(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ON_PolylineCurve b = Polyline(c.other);
        EXPECT_EQ(IsSamePolyline(a, b), c.same);
        EXPECT_EQ(IsSamePolyline(b, a), c.same);
    }
}

TEST(CleanPolylineCurve, TableOfSmallCases) {
    const double kTurnBelow = std::tan(0.05 * 3.14159265358979323846 / 180.0);
    const double kTurnAbove = std::tan(0.2 * 3.14159265358979323846 / 180.0);
    struct Case {
        const char* name;
        std::vector<ON_3dPoint> in;
        bool changed;
        std::vector<ON_3dPoint> out;
    };
    const Case cases[] = {
        {"two points", {{0, 0, 0}, {0, 0, 0}}, false, {{0, 0, 0}, {0, 0, 0}}},
        {"a clean corner", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"a repeated inner point",
         {{0, 0, 0}, {1, 0, 0}, {1, 4e-6, 0}, {1, 1, 0}},
         true,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"a repeated end point: the end stays",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 3e-6}},
         true,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 3e-6}}},
        {"collinear inner points",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}},
         true,
         {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}}},
        {"a turn below a tenth of a degree",
         {{0, 0, 0}, {1, 0, 0}, {2, kTurnBelow, 0}, {2, 1, 0}},
         true,
         {{0, 0, 0}, {2, kTurnBelow, 0}, {2, 1, 0}}},
        {"a turn above it",
         {{0, 0, 0}, {1, 0, 0}, {2, kTurnAbove, 0}, {2, 1, 0}},
         false,
         {{0, 0, 0}, {1, 0, 0}, {2, kTurnAbove, 0}, {2, 1, 0}}},
        {"an end folded back onto the inner points",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, 1, 0}},
         true,
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}},
        {"a start folded back", {{0, 1, 0}, {0, 0, 0}, {0, 2, 0}, {3, 3, 0}}, true, {{0, 0, 0}, {0, 2, 0}, {3, 3, 0}}},
        {"a closed square",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
         false,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"all within the tolerance", {{0, 0, 0}, {1e-6, 0, 0}, {2e-6, 0, 0}}, true, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_PolylineCurve curve = Polyline(c.in);
        EXPECT_EQ(CleanPolylineCurve(curve), c.changed);
        const std::vector<ON_3dPoint> got = Points(curve);
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_LE(got[i].DistanceTo(c.out[i]), 1e-12) << i;
        EXPECT_EQ(curve.m_t.Count(), curve.PointCount());
    }
    // A 2D curve stays 2D when it has to be rebuilt.
    ON_PolylineCurve flat = Polyline({{0, 0, 0}, {1e-6, 0, 0}, {2e-6, 0, 0}});
    ASSERT_TRUE(flat.ChangeDimension(2));
    EXPECT_TRUE(CleanPolylineCurve(flat));
    EXPECT_EQ(flat.Dimension(), 2);
}

TEST(CleanPolylineCurve, RecoversTheCornersOfPaddedRandomPolylines) {
    std::mt19937 rng(4301);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), length(0.2, 1.0), tiny(-1e-9, 1e-9);
    for (int trial = 0; trial < 500; ++trial) {
        // Corners that turn by at least 10 degrees, with parameters 0, 10, 20, ...
        std::vector<ON_3dPoint> corners = {{0, 0, 0}};
        ON_3dVector dir(1, 0, 0);
        const int n = 3 + trial % 8;
        while (static_cast<int>(corners.size()) < n) {
            ON_3dVector next(unit(rng), unit(rng), unit(rng));
            if (next.Length() < 0.1) continue;
            next = next * (1.0 / next.Length());
            const double c = next.x * dir.x + next.y * dir.y + next.z * dir.z;
            if (c > std::cos(10.0 * 3.14159265358979323846 / 180.0) || c < -0.5) continue;
            corners.push_back(corners.back() + next * length(rng));
            dir = next;
        }
        // Padded copy: points on each segment (off it by far less than the straightness angle) and
        // repeated points within the point tolerance.
        ON_3dPointArray padded;
        ON_SimpleArray<double> t;
        for (size_t i = 0; i + 1 < corners.size(); ++i) {
            padded.Append(corners[i]);
            t.Append(10.0 * static_cast<double>(i));
            const int inner = static_cast<int>(rng() % 4);
            for (int k = 1; k <= inner; ++k) {
                const double s = static_cast<double>(k) / (inner + 1);
                const ON_3dPoint p = corners[i] + (corners[i + 1] - corners[i]) * s;
                padded.Append(ON_3dPoint(p.x + tiny(rng), p.y + tiny(rng), p.z + tiny(rng)));
                t.Append(10.0 * (static_cast<double>(i) + s));
                if (rng() % 3 == 0) {
                    padded.Append(ON_3dPoint(p.x + 3e-6, p.y, p.z));
                    t.Append(10.0 * (static_cast<double>(i) + s) + 1e-3);
                }
            }
        }
        padded.Append(corners.back());
        t.Append(10.0 * static_cast<double>(corners.size() - 1));
        ON_PolylineCurve curve(padded);
        curve.m_t = t;
        ASSERT_TRUE(curve.IsValid());
        const bool padded_any = padded.Count() != static_cast<int>(corners.size());
        EXPECT_EQ(CleanPolylineCurve(curve), padded_any);
        ASSERT_EQ(curve.PointCount(), static_cast<int>(corners.size()));
        for (size_t i = 0; i < corners.size(); ++i) {
            EXPECT_LE(curve.m_pline[static_cast<int>(i)].DistanceTo(corners[i]), 1e-12);
            EXPECT_EQ(curve.m_t[static_cast<int>(i)], 10.0 * static_cast<double>(i))
                << "the corner keeps its parameter";
        }
        EXPECT_TRUE(curve.IsValid());
    }
}

}  // namespace

namespace {

// The ends-only cleaning: the same short-segment and folded-end passes as CleanPolylineCurve, while
// straight inner points stay where the full cleaning drops them.
TEST(CleanPolylineCurveEnds, KeepsStraightInnerPointsAndCleansTheEnds) {
    struct Case {
        const char* name;
        std::vector<ON_3dPoint> input;
        std::vector<ON_3dPoint> ends;  // after CleanPolylineCurveEnds
        bool changed;
    };
    const Case cases[] = {
        {"a straight run keeps every point",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         false},
        {"a short segment goes",
         {{0, 0, 0}, {1, 0, 0}, {1 + 4e-6, 0, 0}, {1, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
         true},
        {"an end folded back onto the rest goes",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 0.5, 0}},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}},
         true},
        {"a closed square keeps its closing point",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}},
         false},
    };
    for (const Case& c : cases) {
        ON_PolylineCurve ends = Polyline(c.input);
        EXPECT_EQ(CleanPolylineCurveEnds(ends), c.changed) << c.name;
        const std::vector<ON_3dPoint> got = Points(ends);
        ASSERT_EQ(got.size(), c.ends.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_LE(got[i].DistanceTo(c.ends[i]), 1e-12) << c.name << " " << i;
    }
    // The full cleaning of the straight run drops the inner points the ends-only cleaning kept.
    ON_PolylineCurve full = Polyline(cases[0].input);
    EXPECT_TRUE(CleanPolylineCurve(full));
    EXPECT_EQ(full.PointCount(), 2);
}

}  // namespace
