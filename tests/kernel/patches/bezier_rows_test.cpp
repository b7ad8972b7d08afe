// Bezier control rows: elevation keeps the curve, reduction keeps the end derivatives.
#include "kernel/patches/bezier_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/test_util.h"

namespace {

// De Casteljau on a copy: an evaluation independent of the routines under test.
KAM_Point3d Evaluate(const KAM_ObjectArray<KAM_Point3d>& row, double t) {
    std::vector<KAM_Point3d> p(row.begin(), row.end());
    for (int level = static_cast<int>(p.size()) - 1; level > 0; --level)
        for (int i = 0; i < level; ++i) p[i] = (1.0 - t) * p[i] + t * p[i + 1];
    return p[0];
}

// The j-th forward difference quotient of the curve at the start (toward the inside at the end).
KAM_Point3d EndDerivative(const KAM_ObjectArray<KAM_Point3d>& row, int j, bool atEnd, double h) {
    KAM_Point3d sum;
    double binom = 1.0;
    for (int k = 0; k <= j; ++k) {
        const double t = atEnd ? 1.0 - k * h : k * h;
        const double sign = ((j - k) % 2 == 0) ? 1.0 : -1.0;
        sum += (sign * binom) * Evaluate(row, t);
        binom = binom * (j - k) / (k + 1);
    }
    const double scale = std::pow(atEnd ? -h : h, j);
    return (1.0 / scale) * sum;
}

// One Richardson step on the forward quotients, so that the error is O(h^2).
KAM_Point3d ExtrapolatedEndDerivative(const KAM_ObjectArray<KAM_Point3d>& row, int j, bool atEnd, double h) {
    return 2.0 * EndDerivative(row, j, atEnd, h / 2.0) - EndDerivative(row, j, atEnd, h);
}

KAM_ObjectArray<KAM_Point3d> RandomRow(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> coord(-5.0, 5.0);
    KAM_ObjectArray<KAM_Point3d> row;
    for (int i = 0; i < n; ++i) {
        KAM_Point3d p;
        p.x = coord(rng);
        p.y = coord(rng);
        p.z = coord(rng);
        row.Append(p);
    }
    return row;
}

double MaxDistance(const KAM_ObjectArray<KAM_Point3d>& a, const KAM_ObjectArray<KAM_Point3d>& b) {
    double worst = 0.0;
    for (int s = 0; s <= 100; ++s) {
        const double t = s / 100.0;
        worst = std::fmax(worst, (Evaluate(a, t) - Evaluate(b, t)).Length());
    }
    return worst;
}

TEST(BezierRows, ElevationKeepsTheCurve) {
    std::mt19937 rng(11);
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const KAM_ObjectArray<KAM_Point3d> before = RandomRow(rng, n);
        KAM_ObjectArray<KAM_Point3d> after = before;
        ASSERT_TRUE(ElevateBezierDegree(after));
        ASSERT_EQ(after.GetCount(), n + 1);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[n], before[n - 1]);
        EXPECT_LE(MaxDistance(before, after), 1e-12);
    }
}

TEST(BezierRows, ElevationOfASegmentAddsItsMidpoint) {
    KAM_ObjectArray<KAM_Point3d> row;
    row.Append({1.0, 2.0, 3.0});
    row.Append({3.0, -2.0, 7.0});
    ASSERT_TRUE(ElevateBezierDegree(row));
    ASSERT_EQ(row.GetCount(), 3);
    EXPECT_NEAR3D(row[1], KAM_Point3d(2.0, 0.0, 5.0), 1e-15);
    KAM_ObjectArray<KAM_Point3d> empty;
    EXPECT_FALSE(ElevateBezierDegree(empty));
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(BezierRows, ReductionKeepsEndDerivatives) {
    std::mt19937 rng(29);
    const double h = 1e-3;
    for (int trial = 0; trial < 200; ++trial) {
        std::uniform_int_distribution<int> end(1, 4);
        const int a = end(rng);
        const int b = end(rng);
        std::uniform_int_distribution<int> extra(1, 5);
        const int n = a + b + extra(rng);
        SCOPED_TRACE(::testing::Message() << "a " << a << " b " << b << " n " << n);
        const KAM_ObjectArray<KAM_Point3d> before = RandomRow(rng, n);
        KAM_ObjectArray<KAM_Point3d> after = before;
        ASSERT_TRUE(ReduceToHermiteRow(after, a, b));
        ASSERT_EQ(after.GetCount(), n);
        for (int i = 0; i < a; ++i) EXPECT_EQ(after[i], before[i]);
        for (int i = n - b; i < n; ++i) EXPECT_EQ(after[i], before[i]);
        // Kept derivatives agree to the quotients' O(h^2) error, a thousandth of their size; a lost
        // one differs by its own size.
        for (int side = 0; side < 2; ++side) {
            const bool atEnd = side == 1;
            for (int j = 0; j < (atEnd ? b : a); ++j) {
                const KAM_Point3d want = ExtrapolatedEndDerivative(before, j, atEnd, h);
                const KAM_Point3d got = ExtrapolatedEndDerivative(after, j, atEnd, h);
                EXPECT_LE((got - want).Length(), 1e-3 * (1.0 + want.Length())) << "order " << j << " end " << side;
            }
        }
        // The result is the elevation of a curve of degree a + b - 1: reducing again changes nothing.
        KAM_ObjectArray<KAM_Point3d> again = after;
        ASSERT_TRUE(ReduceToHermiteRow(again, a, b));
        for (int i = 0; i < n; ++i) EXPECT_NEAR3D(again[i], after[i], 1e-9);
    }
}

TEST(BezierRows, ReductionOfAnElevatedCurveGivesItBack) {
    std::mt19937 rng(5);
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b) {
            SCOPED_TRACE(::testing::Message() << "a " << a << " b " << b);
            KAM_ObjectArray<KAM_Point3d> row = RandomRow(rng, a + b);
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(ElevateBezierDegree(row));
            KAM_ObjectArray<KAM_Point3d> reduced = row;
            ASSERT_TRUE(ReduceToHermiteRow(reduced, a, b));
            for (int i = 0; i < row.GetCount(); ++i) EXPECT_NEAR3D(reduced[i], row[i], 1e-10);
        }
}

TEST(BezierRows, ReductionCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int n, a, b;
        bool poisoned;
        bool ok, changed;
    };
    const Case cases[] = {
        {"line between the ends", 6, 1, 1, false, true, true},
        {"conditions fill the row", 5, 2, 3, false, true, false},
        {"more conditions than points", 4, 4, 4, false, true, false},
        {"start count 0", 6, 0, 2, false, false, false},
        {"end count 5", 12, 2, 5, false, false, false},
        {"NaN point", 7, 2, 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        KAM_ObjectArray<KAM_Point3d> row = RandomRow(rng, c.n);
        if (c.poisoned) row[c.n / 2].y = nan;
        const KAM_ObjectArray<KAM_Point3d> before = row;
        EXPECT_EQ(ReduceToHermiteRow(row, c.a, c.b), c.ok);
        bool changed = false;
        for (int i = 0; i < c.n; ++i) changed = changed || !(row[i] == before[i]);
        if (!c.poisoned) {
            EXPECT_EQ(changed, c.changed);
        } else {
            EXPECT_TRUE(std::isnan(row[c.n / 2].y));
            for (int i = 0; i < c.n; ++i) {
                if (i != c.n / 2) {
                    EXPECT_EQ(row[i], before[i]);
                }
            }
        }
        if (c.a == 1 && c.b == 1) {
            for (int i = 0; i < c.n; ++i) {
                const double s = static_cast<double>(i) / (c.n - 1);
                EXPECT_NEAR3D(row[i], (1.0 - s) * before[0] + s * before[c.n - 1], 1e-12);
            }
        }
    }
}

}  // namespace

// Edge normals of random tensor patches against Su x Sv from central differences of the patch
// evaluated by rows (a point inside each edge, so the differences straddle nothing).
TEST(BezierRows, PatchEdgeNormalsMatchDifferencedPartials) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int p = 1; p <= 9; ++p) {
        SCOPED_TRACE(p);
        KAM_Matrix<KAM_Point3d> net(p + 1, p + 1);
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= p; ++j) net(i, j) = KAM_Point3d(i + 0.3 * unit(rng), j + 0.3 * unit(rng), unit(rng));
        auto at = [&](double u, double v) {
            KAM_ObjectArray<KAM_Point3d> column;
            for (int i = 0; i <= p; ++i) {
                KAM_ObjectArray<KAM_Point3d> row;
                for (int j = 0; j <= p; ++j) row.Append(net(i, j));
                column.Append(Evaluate(row, v));
            }
            return Evaluate(column, u);
        };
        const double h = 1e-6;
        for (int edge = 0; edge < 4; ++edge)
            for (const double t : {0.0, 0.23, 0.5, 0.91, 1.0}) {
                const double u = edge == 0 || edge == 2 ? t : (edge == 1 ? 1.0 : 0.0);
                const double v = edge == 1 || edge == 3 ? t : (edge == 2 ? 1.0 : 0.0);
                // One-sided across the edge, second order.
                const double su = u < 0.5 ? 1.0 : -1.0, sv = v < 0.5 ? 1.0 : -1.0;
                const KAM_Point3d du =
                    su * (1.0 / (2.0 * h)) * (-3.0 * at(u, v) + 4.0 * at(u + su * h, v) - at(u + 2.0 * su * h, v));
                const KAM_Point3d dv =
                    sv * (1.0 / (2.0 * h)) * (-3.0 * at(u, v) + 4.0 * at(u, v + sv * h) - at(u, v + 2.0 * sv * h));
                const KAM_Point3d expected = CrossProduct3d(du, dv), normal = BezierPatchEdgeNormal(net, p, edge, t);
                EXPECT_LT((normal - expected).Length(), 1e-5 * (1.0 + expected.Length()))
                    << "edge " << edge << " t " << t;
            }
    }
}
