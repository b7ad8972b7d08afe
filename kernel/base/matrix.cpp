// KAM_Matrix<double> numerics: triangular substitution, Cholesky, least squares and the rank-one factor.
#include "kernel/base/matrix.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kernel/base/kernel_constants.h"

// Every sum below subtracts or adds its terms in increasing index order and every substitution
// multiplies by the pivot's reciprocal, so that a solve gives the same bits on every run. The loops
// are arranged to walk rows of the row-major storage; they only skip terms whose factor is exactly
// zero, which leaves finite sums unchanged and makes banded systems cheap.

namespace {

// Branch-free over the exponent bits, so that the scan of a large design matrix stays cheap.
bool AllFinite(const double* values, int count) {
    constexpr uint64_t kExponent = 0x7ff0000000000000;
    uint64_t infiniteOrNan = 0;
    for (int i = 0; i < count; ++i) {
        uint64_t bits;
        std::memcpy(&bits, values + i, sizeof bits);
        infiniteOrNan |= static_cast<uint64_t>((bits & kExponent) == kExponent);
    }
    return infiniteOrNan == 0;
}

// Y becomes U^-T Y, in place: y(g) = (y(g) - sum over o < g of U(o,g) y(o)) * (1 / U(g,g)).
void ForwardSubstitute(const KAM_Matrix<double>& u, KAM_Matrix<double>& y) {
    const int n = u.Rows(), k = y.Columns();
    for (int o = 0; o < n; ++o) {
        const double* uRow = u.Row(o);
        double* yo = y.Row(o);
        const double reciprocal = 1.0 / uRow[o];
        for (int c = 0; c < k; ++c) yo[c] *= reciprocal;
        for (int g = o + 1; g < n; ++g) {
            const double f = uRow[g];
            if (f == 0.0) continue;
            double* yg = y.Row(g);
            for (int c = 0; c < k; ++c) yg[c] -= f * yo[c];
        }
    }
}

// Y becomes U^-1 Y, in place: y(i) = (y(i) - sum over p > i of y(p) U(i,p)) * (1 / U(i,i)).
void BackSubstitute(const KAM_Matrix<double>& u, KAM_Matrix<double>& y) {
    const int n = u.Rows(), k = y.Columns();
    for (int i = n - 1; i >= 0; --i) {
        const double* uRow = u.Row(i);
        double* yi = y.Row(i);
        for (int p = i + 1; p < n; ++p) {
            const double f = uRow[p];
            if (f == 0.0) continue;
            const double* yp = y.Row(p);
            for (int c = 0; c < k; ++c) yi[c] -= yp[c] * f;
        }
        const double reciprocal = 1.0 / uRow[i];
        for (int c = 0; c < k; ++c) yi[c] *= reciprocal;
    }
}

// The upper triangle of N = A^T A and C = A^T B, accumulated row by row of A over each row's span of
// non-zero values. N and C must be zero-filled.
void BuildNormalEquations(const KAM_Matrix<double>& a, const KAM_Matrix<double>& b, KAM_Matrix<double>& n,
                          KAM_Matrix<double>& c) {
    const int m = a.Rows(), columns = a.Columns(), k = b.Columns();
    for (int r = 0; r < m; ++r) {
        const double* aRow = a.Row(r);
        int lo = 0, hi = columns - 1;
        while (lo < columns && aRow[lo] == 0.0) ++lo;
        if (lo == columns) continue;
        while (aRow[hi] == 0.0) --hi;
        const double* bRow = b.Row(r);
        for (int i = lo; i <= hi; ++i) {
            const double f = aRow[i];
            if (f == 0.0) continue;
            double* nRow = n.Row(i);
            for (int j = i; j <= hi; ++j) nRow[j] += f * aRow[j];
            double* cRow = c.Row(i);
            for (int col = 0; col < k; ++col) cRow[col] += f * bRow[col];
        }
    }
}

}  // namespace

template <>
bool KAM_Matrix<double>::Cholesky(KAM_Matrix<double>& u) const {
    const int n = m_rows;
    if (n == 0 || m_columns != n || u.m_rows != n || u.m_columns != n) return false;
    // last[k] is the last non-zero column of factor row k; first is the first row whose band
    // reaches column i. Rows that end before column i hold zeros there and are skipped unread, so
    // that banded systems cost only their band.
    const std::unique_ptr<int[]> last(new int[n]);
    int first = 0;
    for (int i = 0; i < n; ++i) {
        while (first < i && last[first] < i) ++first;
        // The pivot first, so that a failing row leaves u's row untouched.
        double d = (*this)(i, i);
        for (int k = first; k < i; ++k) {
            if (last[k] < i) continue;
            const double f = u(k, i);
            if (f != 0.0) d -= f * f;
        }
        if (!(d > 0.0)) return false;
        const double pivot = std::sqrt(d);
        double* uRow = u.Row(i);
        const double* aRow = Row(i);
        if (uRow != aRow)
            for (int j = i + 1; j < n; ++j) uRow[j] = aRow[j];
        // Row i gathers -U(k,i) U(k,j) for k = 0, 1, ... in turn, walking along each row k.
        for (int k = first; k < i; ++k) {
            if (last[k] < i) continue;
            const double f = u(k, i);
            if (f == 0.0) continue;
            const double* kRow = u.Row(k);
            const int kEnd = last[k];
            for (int j = i + 1; j <= kEnd; ++j) uRow[j] -= f * kRow[j];
        }
        uRow[i] = pivot;
        int end = n - 1;
        while (end > i && uRow[end] == 0.0) --end;
        last[i] = end;
        for (int j = i + 1; j <= end; ++j) uRow[j] /= pivot;
    }
    return true;
}

template <>
bool KAM_Matrix<double>::SolveLeastSquares(const KAM_Matrix<double>& b, KAM_Matrix<double>& x) const {
    const int m = m_rows, n = m_columns, k = b.m_columns;
    if (b.m_rows != m || x.m_rows != n || x.m_columns != k || m < n || n == 0) return false;

    KAM_Matrix<double> u(n, n), y(n, k);
    const bool symmetric = IsSymmetric();
    if (symmetric && AllFinite(m_data, Count()) && AllFinite(b.m_data, b.Count()) && Cholesky(u)) {
        y = b;
    } else {
        if (symmetric) u.Zero();
        BuildNormalEquations(*this, b, u, y);
        // A value of A that is not finite (or overflows when squared) shows on the diagonal of N,
        // one of b in C; a row of zeros in A leaves its right-hand side out of the solve.
        for (int i = 0; i < n; ++i)
            if (!AllFinite(&u(i, i), 1)) return false;
        if (!AllFinite(y.m_data, y.Count())) return false;
        // Factorised in place: the factor's rows replace those of N as they are computed.
        if (!u.Cholesky(u)) return false;
    }
    ForwardSubstitute(u, y);
    BackSubstitute(u, y);
    for (int i = 0; i < y.Count(); ++i) x.m_data[i] = y.m_data[i];
    return true;
}

template <>
bool KAM_Matrix<double>::FactorRankOne(KAM_Vector& a, KAM_Vector& b, double& pivot) const {
    // 2^-52 is both the smallest pivot and the absolute tolerance of the check; the relative part
    // lets pass what rounding leaves of a true outer product (each side carries three roundings).
    constexpr double kEpsilon = KAM_DOUBLE_EPSILON;
    constexpr double kRoundingShare = 4.0 * kEpsilon;
    pivot = 0.0;
    const int rows = m_rows, columns = m_columns, count = Count();
    if (count == 0) return false;
    int at = 0;
    while (at < count && !(std::fabs(m_data[at]) > kEpsilon)) ++at;
    if (at == count) return false;
    const int pr = at / columns, pc = at % columns;
    const double p = m_data[at];
    const double* pivotRow = Row(pr);
    for (int i = 0; i < rows; ++i) {
        const double* row = Row(i);
        const double ai = row[pc];
        for (int j = 0; j < columns; ++j) {
            const double product = ai * pivotRow[j];
            if (!(std::fabs(row[j] * p - product) < kEpsilon + kRoundingShare * std::fabs(product))) return false;
        }
    }
    KAM_Vector column(static_cast<uint32_t>(rows), 0.0), line(static_cast<uint32_t>(columns), 0.0);
    for (int i = 0; i < rows; ++i) column[static_cast<uint32_t>(i)] = (*this)(i, pc);
    for (int j = 0; j < columns; ++j) line[static_cast<uint32_t>(j)] = pivotRow[j];
    a = std::move(column);
    b = std::move(line);
    pivot = p;
    return true;
}
