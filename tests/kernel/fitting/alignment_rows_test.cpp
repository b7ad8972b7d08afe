// Tests of the alignment row helpers: edge rows and corners, ApplyEdgeRows, end-derivative coefficients.
#include "kernel/fitting/alignment_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"
#include "tests/support/test_util.h"
#include "tests/kernel/nurbs/basis_oracle.h"

namespace {

// A count u x count v net whose point (i, j) is (i, j, 0), so that every entry names its net index.
KAM_Matrix<KAM_Point3d> IndexNet(int nu, int nv) {
    KAM_Matrix<KAM_Point3d> net(nu, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) net(i, j) = KAM_Point3d(i, j, 0);
    return net;
}

bool SameNet(const KAM_Matrix<KAM_Point3d>& a, const KAM_Matrix<KAM_Point3d>& b) {
    if (a.Rows() != b.Rows() || a.Columns() != b.Columns()) return false;
    for (int i = 0; i < a.Rows(); ++i)
        for (int j = 0; j < a.Columns(); ++j)
            if (a(i, j) != b(i, j)) return false;
    return true;
}

TEST(AlignmentRows, EdgeRowsFollowTheEdgeTable) {
    const int nu = 4, nv = 6;
    const KAM_Matrix<KAM_Point3d> net = IndexNet(nu, nv);
    // The net index of entry p of row k, written out per edge.
    auto expected = [&](int e, int k, int p) {
        switch (e) {
            case 0: return KAM_Point3d(p, k, 0);
            case 1: return KAM_Point3d(nu - 1 - k, p, 0);
            case 2: return KAM_Point3d(p, nv - 1 - k, 0);
            default: return KAM_Point3d(k, p, 0);
        }
    };
    KAM_Matrix<double> weights(nu, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) weights(i, j) = 10.0 * i + j;
    for (int e = 0; e < 4; ++e) {
        const int across = e % 2 == 0 ? nv : nu, along = e % 2 == 0 ? nu : nv;
        for (int k = 0; k < across; ++k) {
            SCOPED_TRACE(testing::Message() << "edge " << e << " row " << k);
            KAM_ObjectArray<KAM_Point3d> row;
            KAM_Array<double> w;
            ASSERT_TRUE(GetEdgeControlRow(e, k, net, row));
            ASSERT_TRUE(GetEdgeWeightRow(e, k, weights, w));
            ASSERT_EQ(row.GetCount(), along);
            ASSERT_EQ(w.GetCount(), along);
            for (int p = 0; p < along; ++p) {
                EXPECT_EQ(row[p], expected(e, k, p));
                EXPECT_EQ(w[p], 10.0 * row[p].x + row[p].y);
            }
        }
    }
    struct Bad {
        const char* name;
        int edge, row;
    };
    const Bad bad[] = {
        {"edge -1", -1, 0}, {"edge 4", 4, 0}, {"row -1", 0, -1}, {"row past v", 0, nv}, {"row past u", 1, nu}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        KAM_ObjectArray<KAM_Point3d> row;
        row.Append(KAM_Point3d(7, 7, 7));
        KAM_Array<double> w;
        w.Append(7.0);
        EXPECT_FALSE(GetEdgeControlRow(b.edge, b.row, net, row));
        EXPECT_FALSE(GetEdgeWeightRow(b.edge, b.row, weights, w));
        EXPECT_EQ(row.GetCount(), 0);
        EXPECT_EQ(w.GetCount(), 0);
    }
}

// Every neighbouring pair and distance pair: the two entries the corner functions pair up are copies
// of one net point, and only those two entries change.
TEST(AlignmentRows, CornerFunctionsPairTheSharedNetPoint) {
    const int nu = 5, nv = 4, levels = 3;
    const KAM_Matrix<KAM_Point3d> net = IndexNet(nu, nv);
    const int pairs[8][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 0}, {0, 3}};
    for (const auto& pair : pairs)
        for (int a = 0; a < levels; ++a)
            for (int c = 0; c < levels; ++c)
                for (int mode = 0; mode < 2; ++mode) {
                    const int e1 = pair[0], e2 = pair[1];
                    SCOPED_TRACE(testing::Message() << "edges " << e1 << ", " << e2 << " rows " << a << ", " << c
                                                    << (mode ? " copy" : " average"));
                    KAM_EdgeRowLevel rows[levels];
                    for (int k = 0; k < levels; ++k)
                        for (int e = 0; e < 4; ++e) ASSERT_TRUE(GetEdgeControlRow(e, k, net, rows[k][e]));
                    // Markers in e1's row keep the net index they replace in z.
                    KAM_ObjectArray<KAM_Point3d> original = rows[a][e1];
                    for (int p = 0; p < rows[a][e1].GetCount(); ++p) rows[a][e1][p] = KAM_Point3d(100 + p, 0, 1);
                    KAM_ObjectArray<KAM_Point3d> marked = rows[a][e1];
                    const KAM_ObjectArray<KAM_Point3d> before2 = rows[c][e2];
                    const bool ok =
                        mode ? CopyEdgeRowCorner(e1, a, e2, c, rows) : AverageEdgeRowCorner(e1, a, e2, c, rows);
                    ASSERT_TRUE(ok);
                    int changed1 = -1, changed2 = -1, count1 = 0, count2 = 0;
                    for (int p = 0; p < marked.GetCount(); ++p)
                        if (rows[a][e1][p] != marked[p]) {
                            changed1 = p;
                            ++count1;
                        }
                    for (int p = 0; p < before2.GetCount(); ++p)
                        if (rows[c][e2][p] != before2[p]) {
                            changed2 = p;
                            ++count2;
                        }
                    ASSERT_EQ(count2, 1);
                    EXPECT_EQ(count1, mode ? 0 : 1);
                    // The entry of e2 that changed held the net point under the marker it now carries.
                    const int marker = int(std::lround(mode ? rows[c][e2][changed2].x
                                                            : 2 * rows[c][e2][changed2].x - before2[changed2].x)) -
                                       100;
                    ASSERT_GE(marker, 0);
                    ASSERT_LT(marker, original.GetCount());
                    EXPECT_EQ(original[marker], before2[changed2]);
                    if (!mode) {
                        EXPECT_EQ(changed1, marker);
                        EXPECT_EQ(rows[a][e1][changed1], rows[c][e2][changed2]);
                    }
                }
}

TEST(AlignmentRows, CornerFunctionsRefuseWhatHasNoCorner) {
    const KAM_Matrix<KAM_Point3d> net = IndexNet(3, 3);
    KAM_EdgeRowLevel rows[2];
    for (int k = 0; k < 2; ++k)
        for (int e = 0; e < 4; ++e) ASSERT_TRUE(GetEdgeControlRow(e, k, net, rows[k][e]));
    struct Bad {
        const char* name;
        int e1, a, e2, c;
    };
    const Bad bad[] = {{"opposite edges", 0, 0, 2, 0},
                       {"same edge", 1, 0, 1, 1},
                       {"edge outside", 4, 0, 1, 0},
                       {"position past the row", 0, 0, 1, 1},
                       {"negative distance", 0, -1, 3, 0}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // rows[1][1] exists; the "past the row" case asks position 1 of a row emptied below.
        rows[1][1].SetCount(0);
        EXPECT_FALSE(AverageEdgeRowCorner(b.e1, b.a, b.e2, b.c, rows));
        EXPECT_FALSE(CopyEdgeRowCorner(b.e1, b.a, b.e2, b.c, rows));
    }
    EXPECT_EQ(rows[0][0][0], KAM_Point3d(0, 0, 0));
}

// With factor 0 the given rows land at their net positions and nothing else moves; refused input
// leaves the net untouched.
TEST(AlignmentRows, ApplyEdgeRowsWithoutSpreadWritesOnlyTheRows) {
    const int nu = 5, nv = 6;
    const KAM_KnotVector ku = Knots(3, ClampedKnots(3, 2));
    const KAM_KnotVector kv = Knots(3, ClampedKnots(3, 3));
    ASSERT_EQ(ku.Count(), nu);
    ASSERT_EQ(kv.Count(), nv);
    const int counts[4] = {2, 1, 0, 3};
    KAM_Matrix<KAM_Point3d> net = IndexNet(nu, nv);
    const KAM_Matrix<KAM_Point3d> before = net;
    KAM_EdgeRowLevel rows[3];
    // New rows: the net point shifted by an edge-specific vector; owned positions are recorded.
    std::vector<std::vector<int>> owner(nu, std::vector<int>(nv, -1));
    const KAM_Point3d shift[4] = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < counts[e]; ++k) {
            ASSERT_TRUE(GetEdgeControlRow(e, k, net, rows[k][e]));
            for (int p = 0; p < rows[k][e].GetCount(); ++p) {
                const int i = int(rows[k][e][p].x), j = int(rows[k][e][p].y);
                rows[k][e][p] += shift[e];
                owner[i][j] = e;  // the last edge written wins, as in the net
            }
        }
    ASSERT_TRUE(ApplyEdgeRows(counts, rows, net, ku, kv, 0.0));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            SCOPED_TRACE(testing::Message() << "(" << i << ", " << j << ")");
            const KAM_Point3d want = owner[i][j] < 0 ? before(i, j) : before(i, j) + shift[owner[i][j]];
            EXPECT_EQ(net(i, j), want);
        }

    struct Bad {
        const char* name;
        int counts[4];
        int shortRowEdge;
    };
    const Bad bad[] = {{"negative count", {-1, 0, 0, 0}, -1},
                       {"count past the net", {0, 0, 0, nu + 1}, -1},
                       {"row of the wrong length", {1, 0, 0, 0}, 0}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        KAM_Matrix<KAM_Point3d> n2 = IndexNet(nu, nv);
        KAM_EdgeRowLevel r2[1];
        for (int e = 0; e < 4; ++e) ASSERT_TRUE(GetEdgeControlRow(e, 0, n2, r2[0][e]));
        if (b.shortRowEdge >= 0) r2[0][b.shortRowEdge].SetCount(2);
        for (int e = 0; e < 4; ++e)
            for (int p = 0; p < r2[0][e].GetCount(); ++p) r2[0][e][p] += KAM_Point3d(0, 0, 5);
        EXPECT_FALSE(ApplyEdgeRows(b.counts, r2, n2, ku, kv, 0.0));
        EXPECT_FALSE(ApplyEdgeRows(b.counts, r2, n2, ku, kv, 0.5));
        EXPECT_TRUE(SameNet(n2, IndexNet(nu, nv)));
    }
}

TEST(AlignmentRows, ApplyEdgeRowsSpreadNeedsAClampedDirection) {
    std::mt19937_64 rng(5);
    const KAM_KnotVector ku = kam_test::JitteredKnots(3, 3, -1, false, 0.1, rng);
    const KAM_KnotVector kv = kam_test::JitteredKnots(3, 4, -1, false, 0.1, rng);
    ASSERT_FALSE(ku.IsClamped(-1));
    ASSERT_FALSE(kv.IsClamped(-1));
    KAM_Matrix<KAM_Point3d> net = IndexNet(ku.Count(), kv.Count());
    KAM_EdgeRowLevel rows[1];
    ASSERT_TRUE(GetEdgeControlRow(0, 0, net, rows[0][0]));
    for (int p = 0; p < rows[0][0].GetCount(); ++p) rows[0][0][p] += KAM_Point3d(0, 0, 1);
    const int counts[4] = {1, 0, 0, 0};
    EXPECT_FALSE(ApplyEdgeRows(counts, rows, net, ku, kv, 0.5));
    EXPECT_TRUE(SameNet(net, IndexNet(ku.Count(), kv.Count())));
}

// A spread moves the given rows in full and the rest by the factor times the relaxed displacement:
// factors 1 and 0.5 from one net differ by half inside, the far free edges stay, and a direction
// that is not clamped is left to the other one.
TEST(AlignmentRows, ApplyEdgeRowsSpreadsTheDisplacementByTheFactor) {
    std::mt19937_64 rng(11);
    const KAM_KnotVector clampedU = Knots(3, ClampedKnots(3, 3)), clampedV = Knots(3, ClampedKnots(3, 4));
    const KAM_KnotVector openV = kam_test::JitteredKnots(3, 4, -1, false, 0.1, rng);
    ASSERT_EQ(openV.Count(), clampedV.Count());
    struct Case {
        const char* name;
        const KAM_KnotVector* v;
        int counts[4];
    };
    const Case cases[] = {{"both clamped, one row on edge 0", &clampedV, {1, 0, 0, 0}},
                          {"both clamped, two rows on edge 0 and one on edge 1", &clampedV, {2, 1, 0, 0}},
                          {"only u clamped, rows on edge 3", &openV, {0, 0, 0, 2}},
                          {"rows past the degree on edge 0", &clampedV, {4, 0, 0, 0}}};
    const int nu = clampedU.Count(), nv = clampedV.Count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Matrix<KAM_Point3d> base(nu, nv);
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) base(i, j) = KAM_Point3d(i, j, 0.1 * i * j);
        KAM_EdgeRowLevel rows[4];
        for (int e = 0; e < 4; ++e)
            for (int k = 0; k < c.counts[e]; ++k) {
                ASSERT_TRUE(GetEdgeControlRow(e, k, base, rows[k][e]));
                for (int p = 0; p < rows[k][e].GetCount(); ++p) rows[k][e][p] += KAM_Point3d(0.5, -1.0, 2.0 + k);
            }
        KAM_Matrix<KAM_Point3d> full = base, half = base;
        ASSERT_TRUE(ApplyEdgeRows(c.counts, rows, full, clampedU, *c.v, 1.0));
        ASSERT_TRUE(ApplyEdgeRows(c.counts, rows, half, clampedU, *c.v, 0.5));
        KAM_Matrix<KAM_Point3d> exact = base;
        ASSERT_TRUE(ApplyEdgeRows(c.counts, rows, exact, clampedU, *c.v, 0.0));
        bool interiorMoved = false;
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                SCOPED_TRACE(testing::Message() << "(" << i << ", " << j << ")");
                const bool band =
                    i < c.counts[3] || i > nu - 1 - c.counts[1] || j < c.counts[0] || j > nv - 1 - c.counts[2];
                if (band) {
                    EXPECT_EQ(full(i, j), exact(i, j));
                    EXPECT_EQ(half(i, j), exact(i, j));
                    continue;
                }
                const KAM_Point3d moved = full(i, j) - base(i, j);
                EXPECT_NEAR3D(half(i, j) - base(i, j), 0.5 * moved, 1e-14);
                interiorMoved = interiorMoved || moved.Length() > 1e-3;
            }
        EXPECT_TRUE(interiorMoved);
        // A free edge opposite the only given edge keeps its place: its corners have no displacement.
        if (c.counts[0] > 0 && c.counts[1] + c.counts[2] + c.counts[3] == 0) {
            for (int i = 0; i < nu; ++i) EXPECT_NEAR3D(full(i, nv - 1), base(i, nv - 1), 1e-14);
        }
        if (c.counts[3] > 0 && c.counts[0] + c.counts[1] + c.counts[2] == 0) {
            for (int j = 0; j < nv; ++j) EXPECT_NEAR3D(full(nu - 1, j), base(nu - 1, j), 1e-14);
        }
    }
}

TEST(AlignmentRows, EndKnotFactorsReadTheEndSpans) {
    // Degree 3, 6 control points: knots k[0..7].
    const KAM_KnotVector kv = Knots(3, {0, 0, 0, 0.5, 1.25, 2.5, 2.5, 2.5});
    double f[5] = {9, 9, 9, 9, 9};
    ASSERT_TRUE(EndKnotFactors(0, kv, 3, f));
    EXPECT_DOUBLE_EQ(f[0], 1 / 0.5);
    EXPECT_DOUBLE_EQ(f[1], 1 / 1.25);
    EXPECT_DOUBLE_EQ(f[2], 1 / 2.5);
    EXPECT_EQ(f[3], 9);
    ASSERT_TRUE(EndKnotFactors(1, kv, 3, f));
    EXPECT_DOUBLE_EQ(f[0], 1 / (2.5 - 1.25));
    EXPECT_DOUBLE_EQ(f[1], 1 / (2.5 - 0.5));
    EXPECT_DOUBLE_EQ(f[2], 1 / 2.5);
    double g[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(EndKnotFactors(2, kv, 3, g));
    EXPECT_FALSE(EndKnotFactors(-1, kv, 3, g));
    EXPECT_FALSE(EndKnotFactors(0, kv, 6, g));  // k[p + 5] lies past the knots
    EXPECT_FALSE(EndKnotFactors(1, kv, 0, g));
    for (double v : g) EXPECT_EQ(v, 9);
}

// Closed form of the non-rational cubic with uniform clamped spans h at the start.
TEST(AlignmentRows, UniformCubicCoefficientsHaveTheirClosedForm) {
    for (double h : {1.0, 0.25, 3.0}) {
        SCOPED_TRACE(h);
        const double f[4] = {1 / h, 1 / (2 * h), 1 / (3 * h), 1 / (3 * h)};
        const double w[5] = {1, 1, 1, 1, 1};
        double a[2], b[3], c[4];
        EXPECT_EQ(SecondDerivativeEndCoefficients(3, f, w, a), 1.0);
        EXPECT_EQ(ThirdDerivativeEndCoefficients(3, f, w, b), 1.0);
        EXPECT_EQ(FourthDerivativeEndCoefficients(3, f, w, c), 1.0);
        const double f0 = f[0], f1 = f[1], f2 = f[2];
        const double tol = 1e-12 / (h * h * h);
        EXPECT_NEAR(a[0], -6 * f0 * (f0 + f1), tol);
        EXPECT_NEAR(a[1], 6 * f0 * f1, tol);
        EXPECT_NEAR(b[0], 6 * f0 * (f0 * f0 + f0 * f1 + f1 * f1), tol);
        EXPECT_NEAR(b[1], -6 * f0 * f1 * (f0 + f1 + f2), tol);
        EXPECT_NEAR(b[2], 6 * f0 * f1 * f2, tol);
        // A cubic has no fourth derivative inside its first span.
        for (double v : c) EXPECT_NEAR(v, 0.0, tol / h);
    }
}

double MaxNorm(const KAM_Point3d& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// The four end derivatives assembled from the coefficients equal the evaluator's exact derivatives
// (odd ones negated at the end, where the parameter grows into the curve) on random rational
// B-splines of degree 3 to 6 with uneven end spans and interior knot runs.
TEST(AlignmentRows, EndCoefficientsGiveTheRationalEndDerivatives) {
    std::mt19937 rng(20261215);
    double worst = 0.0;
    for (int trial = 0; trial < 2000; ++trial) {
        std::uniform_int_distribution<int> degreeDraw(3, 6);
        const int p = degreeDraw(rng);
        std::uniform_int_distribution<int> extraDraw(0, 4);
        const int extra = extraDraw(rng);
        const int n = p + 1 + extra;
        std::bernoulli_distribution rationalDraw(0.8);
        const bool rational = rationalDraw(rng);
        std::unique_ptr<KAM_NurbsCurveBase> curve = kam_test::RandomEngineCurve(rng, p, n, rational, true, p);
        const KAM_Interval domain = curve->Domain();
        for (int end = 0; end < 2; ++end) {
            SCOPED_TRACE(testing::Message()
                         << "trial " << trial << " degree " << p << " count " << n << " end " << end);
            double values[15];
            ASSERT_TRUE(curve->Evaluate(end == 0 ? domain.Min() : domain.Max(), values, 4, end == 0 ? 1 : 0));
            KAM_Point3d exact[4];
            for (int k = 0; k < 4; ++k) {
                exact[k] = KAM_Point3d(values[3 * (k + 1)], values[3 * (k + 1) + 1], values[3 * (k + 1) + 2]);
                if (end == 1 && k % 2 == 0) exact[k] = -exact[k];
            }
            KAM_Point3d P[5];
            double w[5] = {1, 1, 1, 1, 1};
            const int rowsAvailable = std::min(n, 5);
            for (int i = 0; i < rowsAvailable; ++i) {
                const int index = end == 0 ? i : n - 1 - i;
                double xyz[3];
                ASSERT_TRUE(curve->GetCV(index, xyz));
                P[i] = KAM_Point3d(xyz[0], xyz[1], xyz[2]);
                w[i] = curve->Weight(index);
            }
            double f[4] = {0, 0, 0, 0};
            ASSERT_TRUE(EndKnotFactors(end, curve->Knots(), std::min(4, n - 1), f));
            KAM_Point3d d[4];
            d[0] = p * f[0] * (w[1] / w[0]) * (P[1] - P[0]);
            double a[2], b[3], c[4];
            EXPECT_DOUBLE_EQ(SecondDerivativeEndCoefficients(p, f, w, a), w[2] / w[0]);
            d[1] = a[0] * (P[1] - P[0]) + a[1] * (P[2] - P[0]);
            EXPECT_DOUBLE_EQ(ThirdDerivativeEndCoefficients(p, f, w, b), w[3] / w[0]);
            d[2] = b[0] * (P[1] - P[0]) + b[1] * (P[2] - P[0]) + b[2] * (P[3] - P[0]);
            const int orders = n >= 5 ? 4 : 3;
            if (orders == 4) {
                EXPECT_DOUBLE_EQ(FourthDerivativeEndCoefficients(p, f, w, c), w[4] / w[0]);
                d[3] = c[0] * (P[1] - P[0]) + c[1] * (P[2] - P[0]) + c[2] * (P[3] - P[0]) + c[3] * (P[4] - P[0]);
            }
            for (int k = 0; k < orders; ++k) {
                const double scale = std::max(1.0, MaxNorm(exact[k]));
                const double error = MaxNorm(d[k] - exact[k]) / scale;
                worst = std::max(worst, error);
                EXPECT_LE(error, 1e-10) << "derivative " << k + 1;
            }
        }
    }
    RecordProperty("worst_relative_error", testing::PrintToString(worst));
}

// Taylor coefficients at 0 of the polynomial of degree < size through (x_j, y_j): Newton divided
// differences, then the Newton form multiplied out.
std::vector<double> TaylorAtZero(const std::vector<double>& x, std::vector<double> y) {
    const std::size_t m = x.size();
    for (std::size_t level = 1; level < m; ++level)
        for (std::size_t j = m - 1; j >= level; --j) y[j] = (y[j] - y[j - 1]) / (x[j] - x[j - level]);
    std::vector<double> coefficients(m, 0.0), basis(m, 0.0);
    basis[0] = 1.0;
    for (std::size_t level = 0; level < m; ++level) {
        for (std::size_t k = 0; k < m; ++k) coefficients[k] += y[level] * basis[k];
        // basis *= (t - x_level)
        for (std::size_t k = m - 1; k > 0; --k) basis[k] = basis[k - 1] - x[level] * basis[k];
        basis[0] = -x[level] * basis[0];
    }
    return coefficients;
}

// The same end derivatives against divided differences of point values: inside the end span the
// homogeneous curve is a polynomial of degree p, so p + 1 values there (the textbook recursion,
// not the evaluator) fix its derivatives; the rational ones follow by the Leibniz rule. Random
// rational B-splines of degree 3 to 6 with uneven end knots, and the uniform cubic as one row.
TEST(AlignmentRows, EndCoefficientsMatchDividedDifferencesOfPoints) {
    std::mt19937 rng(62040);
    double worst = 0.0;
    for (int trial = 0; trial < 400; ++trial) {
        const bool uniformCubic = trial == 0;
        std::uniform_int_distribution<int> degreeDraw(3, 6);
        const int p = uniformCubic ? 3 : degreeDraw(rng);
        std::uniform_int_distribution<int> extraDraw(0, 4);
        const int extra = extraDraw(rng);
        const int n = uniformCubic ? 8 : p + 1 + extra;
        std::unique_ptr<KAM_NurbsCurveBase> curve = kam_test::RandomEngineCurve(rng, p, n, !uniformCubic, true, p);
        if (uniformCubic) {
            const std::vector<double> uniform = ClampedKnots(3, n - 3);
            curve = std::make_unique<KAM_NurbsCurveBase>(3, 3, n, false);
            ASSERT_TRUE(curve->Knots().SetKnots(uniform.data(), int(uniform.size())));
            for (int i = 0; i < n; ++i) {
                const double xyz[3] = {double(i), std::sin(1.7 * i), 0.3 * i * i};
                ASSERT_TRUE(curve->SetCV(i, xyz));
            }
        }
        const KAM_KnotVector& kv = curve->Knots();
        std::vector<double> knots, homogeneous;
        for (int i = 0; i < kv.KnotCount(); ++i) knots.push_back(kv.Knot(i));
        for (int i = 0; i < n; ++i) {
            double xyz[3];
            ASSERT_TRUE(curve->GetCV(i, xyz));
            const double w = curve->Weight(i);
            for (double c : xyz) homogeneous.push_back(w * c);
            homogeneous.push_back(w);
        }
        const double lo = knots[std::size_t(p - 1)], hi = knots[std::size_t(n - 1)];
        for (int end = 0; end < 2; ++end) {
            SCOPED_TRACE(testing::Message()
                         << "trial " << trial << " degree " << p << " count " << n << " end " << end);
            // The end span, and s the parameter growing from the end into the curve.
            double span = 0;
            for (double k : knots) {
                const double d = end == 0 ? k - lo : hi - k;
                if (d > 0 && (span == 0 || d < span)) span = d;
            }
            ASSERT_GT(span, 0);
            std::vector<double> nodes;
            std::vector<std::vector<double>> values(4);
            for (int j = 0; j <= p; ++j) {
                const double sigma = 0.5 - 0.5 * std::cos(KAM_PI * (j + 0.5) / (p + 1));
                nodes.push_back(sigma);
                const double t = end == 0 ? lo + sigma * span : hi - sigma * span;
                const auto a = kam_test::HomogeneousCurve(p, knots, homogeneous, 4, t, 0, true);
                for (int x = 0; x < 4; ++x) values[std::size_t(x)].push_back(a[0][std::size_t(x)]);
            }
            // A[k][x]: k-th derivative by s of the homogeneous coordinate x at the end.
            double A[5][4];
            for (int x = 0; x < 4; ++x) {
                const std::vector<double> c = TaylorAtZero(nodes, values[std::size_t(x)]);
                double factorial = 1;
                for (int k = 0; k <= 4; ++k) {
                    if (k > 0) factorial *= k;
                    A[k][x] = k <= p ? factorial * c[std::size_t(k)] / std::pow(span, k) : 0.0;
                }
            }
            KAM_Point3d C[5];
            const double binomial[5][5] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}};
            for (int k = 0; k <= 4; ++k) {
                KAM_Point3d v(A[k][0], A[k][1], A[k][2]);
                for (int i = 1; i <= k; ++i) v = v - binomial[k][i] * A[i][3] * C[k - i];
                C[k] = (1.0 / A[0][3]) * v;
            }
            KAM_Point3d P[5];
            double w[5] = {1, 1, 1, 1, 1};
            for (int i = 0; i < std::min(n, 5); ++i) {
                const int index = end == 0 ? i : n - 1 - i;
                double xyz[3];
                ASSERT_TRUE(curve->GetCV(index, xyz));
                P[i] = KAM_Point3d(xyz[0], xyz[1], xyz[2]);
                w[i] = curve->Weight(index);
            }
            double f[4] = {0, 0, 0, 0};
            ASSERT_TRUE(EndKnotFactors(end, kv, std::min(4, n - 1), f));
            double a[2], b[3], c[4];
            KAM_Point3d d[4];
            d[0] = p * f[0] * (w[1] / w[0]) * (P[1] - P[0]);
            (void)SecondDerivativeEndCoefficients(p, f, w, a);  // the ratio is checked elsewhere
            d[1] = a[0] * (P[1] - P[0]) + a[1] * (P[2] - P[0]);
            (void)ThirdDerivativeEndCoefficients(p, f, w, b);  // the ratio is checked elsewhere
            d[2] = b[0] * (P[1] - P[0]) + b[1] * (P[2] - P[0]) + b[2] * (P[3] - P[0]);
            const int orders = n >= 5 ? 4 : 3;
            if (orders == 4) {
                (void)FourthDerivativeEndCoefficients(p, f, w, c);  // the ratio is checked elsewhere
                d[3] = c[0] * (P[1] - P[0]) + c[1] * (P[2] - P[0]) + c[2] * (P[3] - P[0]) + c[3] * (P[4] - P[0]);
            }
            if (uniformCubic && end == 0) {
                // The closed form of the uniform cubic, unit spans: D2 = 6 (P0 - 1.5 P1 + 0.5 P2).
                EXPECT_NEAR((d[1] - 6.0 * (P[0] - 1.5 * P[1] + 0.5 * P[2])).Length(), 0.0, 1e-12);
            }
            for (int k = 0; k < orders; ++k) {
                // Divided differences lose digits as the span shrinks: relative to the size of the
                // homogeneous terms by span^k.
                const double scale = std::max({1.0, MaxNorm(C[k + 1]), MaxNorm(C[0]) / std::pow(span, k + 1)});
                const double error = MaxNorm(d[k] - C[k + 1]) / scale;
                worst = std::max(worst, error);
                EXPECT_LE(error, 1e-9) << "derivative " << k + 1;
            }
        }
    }
    RecordProperty("worst_relative_error", testing::PrintToString(worst));
}

}  // namespace
