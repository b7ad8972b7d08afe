// Tests of KAM_Matrix's solves: Cholesky, SPD and least-squares systems, the rank-one factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>

#include "kernel/base/matrix.h"

namespace {

using Matrix = KAM_Matrix<double>;

Matrix Random(int rows, int columns, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Matrix m(rows, columns);
    for (int i = 0; i < m.Count(); ++i) m.Data()[i] = value(rng);
    return m;
}

Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix p(a.Rows(), b.Columns());
    for (int r = 0; r < a.Rows(); ++r)
        for (int c = 0; c < b.Columns(); ++c) {
            double s = 0.0;
            for (int k = 0; k < a.Columns(); ++k) s += a(r, k) * b(k, c);
            p(r, c) = s;
        }
    return p;
}

Matrix Transposed(Matrix m) {
    m.Transpose();
    return m;
}

double Norm(const Matrix& m) {
    double s = 0.0;
    for (int i = 0; i < m.Count(); ++i) s += m.Data()[i] * m.Data()[i];
    return std::sqrt(s);
}

Matrix Difference(const Matrix& a, const Matrix& b) {
    Matrix d = a;
    for (int i = 0; i < d.Count(); ++i) d.Data()[i] -= b.Data()[i];
    return d;
}

// M^T M + n I: symmetric, with eigenvalues at least n.
Matrix RandomSpd(int n, std::mt19937_64& rng) {
    Matrix m = Random(n, n, rng);
    Matrix a = Product(Transposed(m), m);
    for (int i = 0; i < n; ++i) a(i, i) += n;
    return a;
}

// Rows of a cubic B-spline-like design: four positive values at the columns each sample touches.
Matrix BandedDesign(int samples, int columns, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> weight(0.1, 1.0);
    Matrix a(samples, columns);
    for (int r = 0; r < samples; ++r) {
        const int first = (r * (columns - 3)) / samples;
        for (int c = first; c < first + 4; ++c) a(r, c) = weight(rng);
    }
    return a;
}

bool SameBytes(const Matrix& a, const Matrix& b) {
    return a.Rows() == b.Rows() && a.Columns() == b.Columns() &&
           (a.Count() == 0 || std::memcmp(a.Data(), b.Data(), sizeof(double) * a.Count()) == 0);
}

TEST(MatrixCholesky, FactorTimesItsTransposeIsTheMatrix) {
    std::mt19937_64 rng(11);
    for (int n : {1, 2, 7, 30, 60}) {
        SCOPED_TRACE(n);
        const Matrix a = RandomSpd(n, rng);
        Matrix u(n, n);
        ASSERT_TRUE(a.Cholesky(u));
        for (int r = 1; r < n; ++r)
            for (int c = 0; c < r; ++c) ASSERT_EQ(u(r, c), 0.0);
        EXPECT_LE(Norm(Difference(Product(Transposed(u), u), a)), 1e-13 * Norm(a));

        Matrix inPlace = a;
        ASSERT_TRUE(inPlace.Cholesky(inPlace));
        for (int r = 0; r < n; ++r)
            for (int c = r; c < n; ++c) ASSERT_EQ(inPlace(r, c), u(r, c));
    }
}

TEST(MatrixCholesky, ReadsOnlyTheUpperTriangle) {
    std::mt19937_64 rng(12);
    const Matrix a = RandomSpd(9, rng);
    Matrix upperOnly = a;
    for (int r = 1; r < 9; ++r)
        for (int c = 0; c < r; ++c) upperOnly(r, c) = NAN;
    Matrix u(9, 9), v(9, 9);
    ASSERT_TRUE(a.Cholesky(u));
    ASSERT_TRUE(upperOnly.Cholesky(v));
    EXPECT_TRUE(SameBytes(u, v));
}

TEST(MatrixCholesky, FailsOnPivotsThatAreNotPositiveAndOnWrongSizes) {
    Matrix four(1, 1);
    four(0, 0) = 4.0;
    Matrix root(1, 1);
    ASSERT_TRUE(four.Cholesky(root));
    EXPECT_EQ(root(0, 0), 2.0);

    struct Case {
        const char* name;
        std::function<Matrix()> a;
        int uRows, uColumns;
    };
    const auto single = [](double v) {
        return [v] {
            Matrix m(1, 1);
            m(0, 0) = v;
            return m;
        };
    };
    const Case cases[] = {
        {"zero", single(0.0), 1, 1},
        {"negative", single(-1.0), 1, 1},
        {"not a number", single(NAN), 1, 1},
        {"not square", [] { return Matrix(2, 3); }, 2, 2},
        {"factor too small", single(4.0), 0, 0},
        {"factor not square", single(4.0), 1, 2},
        {"empty", [] { return Matrix(); }, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Matrix u(k.uRows, k.uColumns);
        for (int i = 0; i < u.Count(); ++i) u.Data()[i] = 7.0;
        const Matrix before = u;
        EXPECT_FALSE(k.a().Cholesky(u));
        EXPECT_TRUE(SameBytes(u, before));
    }

    // The second pivot vanishes: the first row is the factor's, the rest of u stays zero.
    Matrix a(3, 3);
    const double values[9] = {4, 2, 2, 2, 1, 5, 2, 5, 9};
    std::memcpy(a.Data(), values, sizeof values);
    Matrix u(3, 3);
    EXPECT_FALSE(a.Cholesky(u));
    EXPECT_EQ(u(0, 0), 2.0);
    EXPECT_EQ(u(0, 1), 1.0);
    EXPECT_EQ(u(0, 2), 1.0);
    for (int i = 3; i < 9; ++i) EXPECT_EQ(u.Data()[i], 0.0);
}

TEST(MatrixSolve, SymmetricPositiveDefiniteSystemsSolveToSmallResiduals) {
    std::mt19937_64 rng(21);
    for (int n : {1, 2, 5, 17, 40, 60}) {
        for (int k : {1, 3}) {
            SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(k));
            const Matrix a = RandomSpd(n, rng);
            const Matrix b = Random(n, k, rng);
            Matrix x(n, k);
            ASSERT_TRUE(a.SolveLeastSquares(b, x));
            EXPECT_LT(Norm(Difference(Product(a, x), b)) / Norm(b), 1e-10);
        }
    }
}

TEST(MatrixSolve, TwoByTwoSystemGivesTheInverseTimesTheRightHandSide) {
    Matrix a(2, 2), b(2, 2), x(2, 2);
    const double av[4] = {4, 2, 2, 3}, bv[4] = {2, 1, 1, 0};
    std::memcpy(a.Data(), av, sizeof av);
    std::memcpy(b.Data(), bv, sizeof bv);
    ASSERT_TRUE(a.SolveLeastSquares(b, x));
    // A^-1 = (1/8) [3 -2; -2 4]
    EXPECT_NEAR(x(0, 0), 0.5, 1e-15);
    EXPECT_NEAR(x(1, 0), 0.0, 1e-15);
    EXPECT_NEAR(x(0, 1), 0.375, 1e-15);
    EXPECT_NEAR(x(1, 1), -0.25, 1e-15);
}

// The least-squares residual is orthogonal to every column of A, and a consistent system gives back
// the solution it was made from.
void ExpectLeastSquaresSolution(const Matrix& a, std::mt19937_64& rng) {
    const int m = a.Rows(), n = a.Columns(), k = 2;
    const Matrix b = Random(m, k, rng);
    Matrix x(n, k);
    ASSERT_TRUE(a.SolveLeastSquares(b, x));
    const Matrix residual = Difference(b, Product(a, x));
    const Matrix projected = Product(Transposed(a), residual);
    for (int j = 0; j < n; ++j) {
        double column = 0.0;
        for (int r = 0; r < m; ++r) column += a(r, j) * a(r, j);
        for (int c = 0; c < k; ++c) ASSERT_LT(std::abs(projected(j, c)), 1e-10 * std::sqrt(column) * Norm(b));
    }

    const Matrix x0 = Random(n, k, rng);
    Matrix back(n, k);
    ASSERT_TRUE(a.SolveLeastSquares(Product(a, x0), back));
    EXPECT_LT(Norm(Difference(back, x0)), 1e-10 * Norm(x0));
}

TEST(MatrixSolve, FullRankRectangularSystemsGiveTheLeastSquaresSolution) {
    std::mt19937_64 rng(31);
    const int shapes[][2] = {{3, 2}, {10, 1}, {50, 20}, {400, 30}, {12, 12}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape[0]) + " x " + std::to_string(shape[1]));
        ExpectLeastSquaresSolution(Random(shape[0], shape[1], rng), rng);
    }
}

TEST(MatrixSolve, BandedDesignsWithEmptyRowsGiveTheLeastSquaresSolution) {
    std::mt19937_64 rng(32);
    Matrix a = BandedDesign(400, 100, rng);
    for (int c = 0; c < 100; ++c) a(17, c) = a(250, c) = 0.0;
    ExpectLeastSquaresSolution(a, rng);
}

TEST(MatrixSolve, SymmetricIndefiniteSystemGoesThroughTheNormalEquations) {
    Matrix a(2, 2), b(2, 1), x(2, 1);
    const double av[4] = {1, 2, 2, 1};  // eigenvalues 3 and -1
    std::memcpy(a.Data(), av, sizeof av);
    b(0, 0) = 3.0;
    b(1, 0) = 0.0;
    ASSERT_TRUE(a.SolveLeastSquares(b, x));
    EXPECT_NEAR(x(0, 0), -1.0, 1e-14);
    EXPECT_NEAR(x(1, 0), 2.0, 1e-14);
}

TEST(MatrixSolve, RefusedSystemsLeaveTheSolutionUntouched) {
    std::mt19937_64 rng(41);
    const Matrix a = Random(5, 3, rng), b = Random(5, 2, rng);
    Matrix dependent = a;
    for (int r = 0; r < 5; ++r) dependent(r, 2) = 2.0 * dependent(r, 0) - dependent(r, 1);
    Matrix infinite = a;
    infinite(4, 1) = INFINITY;
    Matrix huge = a;
    huge(0, 0) = 1e200;
    Matrix notANumber = b;
    notANumber(2, 0) = NAN;
    struct Case {
        const char* name;
        Matrix a, b;
        int xRows, xColumns;
    };
    const Case cases[] = {
        {"fewer right-hand rows", a, Random(4, 2, rng), 3, 2},
        {"solution with too many rows", a, b, 4, 2},
        {"solution with too few columns", a, b, 3, 1},
        {"fewer rows than columns", Random(2, 3, rng), Random(2, 1, rng), 3, 1},
        {"dependent columns", dependent, b, 3, 2},
        {"zero column", Matrix(5, 3), b, 3, 2},
        {"infinite matrix value", infinite, b, 3, 2},
        {"right-hand side not a number", a, notANumber, 3, 2},
        {"value that overflows when squared", huge, b, 3, 2},
        {"symmetric with an infinite value",
         [] {
             Matrix s(2, 2);
             s(0, 0) = s(1, 1) = 2.0;
             s(0, 1) = s(1, 0) = INFINITY;
             return s;
         }(),
         Random(2, 2, rng), 2, 2},
        {"no columns", Matrix(5, 0), b, 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Matrix x(k.xRows, k.xColumns);
        for (int i = 0; i < x.Count(); ++i) x.Data()[i] = 7.0;
        const Matrix before = x;
        EXPECT_FALSE(k.a.SolveLeastSquares(k.b, x));
        EXPECT_TRUE(SameBytes(x, before));
    }
}

TEST(MatrixSolve, RepeatedSolvesGiveIdenticalBytes) {
    std::mt19937_64 rng(51);
    const Matrix systems[] = {RandomSpd(40, rng), Random(120, 40, rng), BandedDesign(160, 40, rng)};
    for (const Matrix& a : systems) {
        const Matrix b = Random(a.Rows(), 3, rng);
        Matrix first(40, 3), second(40, 3);
        ASSERT_TRUE(a.SolveLeastSquares(b, first));
        ASSERT_TRUE(a.SolveLeastSquares(b, second));
        EXPECT_TRUE(SameBytes(first, second));
    }
}

TEST(MatrixSolve, SolutionMayReplaceTheRightHandSide) {
    std::mt19937_64 rng(61);
    const Matrix a = RandomSpd(8, rng);
    Matrix b = Random(8, 2, rng);
    Matrix x(8, 2);
    ASSERT_TRUE(a.SolveLeastSquares(b, x));
    ASSERT_TRUE(a.SolveLeastSquares(b, b));
    EXPECT_TRUE(SameBytes(b, x));
}

KAM_Matrix<double> MatrixOf(int rows, int columns, std::initializer_list<double> values) {
    KAM_Matrix<double> m(rows, columns);
    int i = 0;
    for (double v : values) m.Data()[i++] = v;
    return m;
}

// A rank-one matrix splits into its pivot's column and row, and a b^T / pivot gives it back; any
// other matrix is refused with pivot 0 and the vectors untouched.
TEST(MatrixFactorRankOne, SplitsOuterProductsAndRefusesTheRest) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Separable weights from products of decimals carry rounding in every entry.
    const double u[3] = {0.7, 1.3, 2.9}, v[4] = {1.1, 0.35, 3.7, 2.45};
    KAM_Matrix<double> products(3, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) products(i, j) = u[i] * v[j];
    KAM_Matrix<double> perturbed = products;
    perturbed(2, 1) *= 1.0 + 1e-12;
    struct Case {
        const char* name;
        KAM_Matrix<double> m;
        bool ok;
        double pivot;
    };
    const Case cases[] = {
        {"rank one", MatrixOf(2, 2, {2, 4, 1, 2}), true, 2.0},
        {"pivot past zeros", MatrixOf(2, 2, {0, 0, 0, 3}), true, 3.0},
        {"products of decimals", products, true, products(0, 0)},
        {"one entry off", perturbed, false, 0.0},
        {"rank two", MatrixOf(2, 2, {1, 0, 0, 1}), false, 0.0},
        {"all zero", KAM_Matrix<double>(3, 2), false, 0.0},
        {"below the pivot threshold", MatrixOf(1, 2, {1e-17, 0}), false, 0.0},
        {"empty", KAM_Matrix<double>(), false, 0.0},
        {"not a number", MatrixOf(2, 2, {1, 2, nan, 2}), false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Vector a(1, 42.0), b(1, 42.0);
        double pivot = 42.0;
        ASSERT_EQ(c.m.FactorRankOne(a, b, pivot), c.ok);
        EXPECT_EQ(pivot, c.pivot);
        if (!c.ok) {
            EXPECT_EQ(a.Count(), 1u);
            EXPECT_EQ(a[0], 42.0);
            EXPECT_EQ(b[0], 42.0);
            continue;
        }
        ASSERT_EQ(a.Count(), uint32_t(c.m.Rows()));
        ASSERT_EQ(b.Count(), uint32_t(c.m.Columns()));
        for (int i = 0; i < c.m.Rows(); ++i)
            for (int j = 0; j < c.m.Columns(); ++j)
                EXPECT_NEAR(a[uint32_t(i)] * b[uint32_t(j)] / pivot, c.m(i, j), 1e-14 * std::fabs(c.m(i, j)));
    }
    // The vectors are the pivot's column and row themselves.
    KAM_Vector a, b;
    double pivot = 0.0;
    ASSERT_TRUE(MatrixOf(2, 2, {2, 4, 1, 2}).FactorRankOne(a, b, pivot));
    EXPECT_EQ(a[0], 2.0);
    EXPECT_EQ(a[1], 1.0);
    EXPECT_EQ(b[0], 2.0);
    EXPECT_EQ(b[1], 4.0);
    ASSERT_TRUE(MatrixOf(2, 2, {0, 0, 0, 3}).FactorRankOne(a, b, pivot));
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[1], 3.0);
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 3.0);
}

}  // namespace
