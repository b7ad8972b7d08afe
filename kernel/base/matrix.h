// KAM_Matrix: a dense rows-by-columns table with its edits and linear solves (numerics in matrix.cpp).
#pragma once

#include <climits>
#include <concepts>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/array_holder.h"
#include "kernel/base/vector.h"

// A rows-by-columns table stored row after row: element (r, c) is Data()[r * Columns() + c].
// Every element behind the first Rows() x Columns() up to the capacity holds T's zero value (T{}),
// and every new storage is zero-filled; the edits rely on it.
// Indices given to operator() and Row must lie inside the table; the edits check theirs.
template <class T>
class KAM_Matrix {
public:
    // Construction: zero-filled; 0 x 0 when a size is negative or the product leaves the int range.
    KAM_Matrix() = default;
    KAM_Matrix(int rows, int columns);
    KAM_Matrix(const KAM_Matrix& other);
    KAM_Matrix(KAM_Matrix&& other) noexcept;
    ~KAM_Matrix();
    // Reuses the storage when it is large enough, zeroing what the other does not cover.
    KAM_Matrix& operator=(const KAM_Matrix& other);
    KAM_Matrix& operator=(KAM_Matrix&& other) noexcept;

    // Queries
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    int Count() const { return m_rows * m_columns; }
    int Capacity() const { return m_capacity; }
    const T& operator()(int r, int c) const { return m_data[r * m_columns + c]; }
    T& operator()(int r, int c) { return m_data[r * m_columns + c]; }
    const T* Row(int r) const { return m_data + r * m_columns; }
    T* Row(int r) { return m_data + r * m_columns; }
    const T* Data() const { return m_data; }
    T* Data() { return m_data; }
    // Square, and (r, c) equals (c, r) exactly for every pair; a 0 x 0 table is symmetric.
    bool IsSymmetric() const requires std::equality_comparable<T>;

    // Sizing, new storage only when the capacity is too small. A table of doubles keeps its leading
    // values in storage order (3 x 3 of 1..9 resized to 2 x 2 holds 1 2 3 4) and zeroes the rest; a
    // table of any other element (points, pointers, tables) reads zero everywhere afterwards.
    // False, and nothing changes, when a size is negative or the product leaves the int range.
    [[nodiscard]] bool SetSize(int rows, int columns);
    void Zero();

    // Edits. Each answers false, and changes nothing, when an index lies outside the table, a row has
    // the wrong length, or the grown table would leave the int range.
    [[nodiscard]] bool AppendRow() { return Relayout(m_rows + int64_t{1}, m_columns, 0, 0); }
    bool PrependRow() { return Relayout(m_rows + int64_t{1}, m_columns, 1, 0); }
    [[nodiscard]] bool AppendColumn() { return Relayout(m_rows, m_columns + int64_t{1}, 0, 0); }
    bool PrependColumn() { return Relayout(m_rows, m_columns + int64_t{1}, 0, 1); }
    // Row i (0 to Rows()) becomes the given values; the rows from i on move one down.
    [[nodiscard]] bool InsertRow(int i, const T* values, int count);
    bool InsertRow(int i, const KAM_ArrayHolder<T>& row) { return InsertRow(i, row->GetData(), row.GetCount()); }
    [[nodiscard]] bool InsertRow(int i, const KAM_Vector& row) requires std::same_as<T, double> {
        return row.Count() <= uint32_t{INT_MAX} && InsertRow(i, row.Data(), static_cast<int>(row.Count()));
    }
    bool RemoveRow(int i);
    bool RemoveColumn(int i);
    // Nothing happens to a symmetric table; otherwise new storage of exactly Rows() x Columns().
    void Transpose();

    // Numeric operations on doubles.
    // Factorises this symmetric matrix as U^T U with U upper triangular, reading only the upper
    // triangle. u must already be square of the same size; its lower triangle is never written, so a
    // zero-filled u gives the full factor. False at a pivot that is not positive (rows above it are
    // written, the rest of u untouched), for a wrong size of u, or for an empty matrix. u may be this.
    [[nodiscard]] bool Cholesky(KAM_Matrix& u) const;  // defined for double only
    // Solves this m x n matrix (m >= n) against the m x k right-hand sides b into x (already n x k):
    // directly when this is symmetric positive definite, otherwise through the normal equations.
    // False, with x untouched, for mismatched sizes, an empty system, a value that is not finite, or
    // normal equations that are not positive definite (dependent columns). x may be b.
    [[nodiscard]] bool SolveLeastSquares(const KAM_Matrix& b, KAM_Matrix& x) const;  // defined for double only
    // True when this R x C matrix is a b^T / pivot: pivot is its first entry (row after row) of
    // magnitude above 2^-52, a its column (R values) and b its row (C values). False, with pivot 0
    // and a and b untouched, for an empty matrix, no such entry, or an entry that differs from the
    // product by more than 2^-52 plus the rounding of the products (four units of the last place).
    [[nodiscard]] bool FactorRankOne(KAM_Vector& a, KAM_Vector& b, double& pivot) const;  // defined for double only

private:
    static bool FitsInt(int64_t rows, int64_t columns) {
        return rows >= 0 && columns >= 0 && rows <= INT_MAX && columns <= INT_MAX && rows * columns <= INT_MAX;
    }
    static T* NewZeroed(int count) { return count > 0 ? new T[count]() : nullptr; }
    // Copy-assigns the zero value, so that an element with storage of its own keeps it.
    static void Clear(T& element) {
        const T zero{};
        element = zero;
    }
    // Old element (r, c) moves to (r + rowOffset, c + columnOffset) of a newRows x newColumns table;
    // every other element of the new table is zero.
    [[nodiscard]] bool Relayout(int64_t newRows, int64_t newColumns, int rowOffset, int columnOffset);
    bool Owns(const T* p) const {
        return m_data && !std::less<const T*>()(p, m_data) && std::less<const T*>()(p, m_data + m_capacity);
    }

    int m_rows = 0;
    int m_columns = 0;
    int m_capacity = 0;
    T* m_data = nullptr;
};

template <>
bool KAM_Matrix<double>::Cholesky(KAM_Matrix<double>& u) const;
template <>
bool KAM_Matrix<double>::SolveLeastSquares(const KAM_Matrix<double>& b, KAM_Matrix<double>& x) const;
template <>
bool KAM_Matrix<double>::FactorRankOne(KAM_Vector& a, KAM_Vector& b, double& pivot) const;

template <class T>
KAM_Matrix<T>::KAM_Matrix(int rows, int columns) {
    if (!FitsInt(rows, columns)) return;
    m_data = NewZeroed(rows * columns);
    m_rows = rows;
    m_columns = columns;
    m_capacity = rows * columns;
}

template <class T>
KAM_Matrix<T>::KAM_Matrix(const KAM_Matrix& other)
    : m_rows(other.m_rows), m_columns(other.m_columns), m_capacity(other.Count()) {
    m_data = NewZeroed(m_capacity);
    for (int i = 0; i < m_capacity; ++i) m_data[i] = other.m_data[i];
}

template <class T>
KAM_Matrix<T>::KAM_Matrix(KAM_Matrix&& other) noexcept
    : m_rows(std::exchange(other.m_rows, 0)),
      m_columns(std::exchange(other.m_columns, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_data(std::exchange(other.m_data, nullptr)) {}

template <class T>
KAM_Matrix<T>::~KAM_Matrix() {
    delete[] m_data;
}

template <class T>
KAM_Matrix<T>& KAM_Matrix<T>::operator=(const KAM_Matrix& other) {
    if (this == &other) return *this;
    const int count = other.Count();
    if (count > m_capacity) {
        T* data = NewZeroed(count);
        delete[] m_data;
        m_data = data;
        m_capacity = count;
    } else {
        for (int i = count; i < Count(); ++i) Clear(m_data[i]);
    }
    for (int i = 0; i < count; ++i) m_data[i] = other.m_data[i];
    m_rows = other.m_rows;
    m_columns = other.m_columns;
    return *this;
}

template <class T>
KAM_Matrix<T>& KAM_Matrix<T>::operator=(KAM_Matrix&& other) noexcept {
    if (this != &other) {
        delete[] m_data;
        m_rows = std::exchange(other.m_rows, 0);
        m_columns = std::exchange(other.m_columns, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

template <class T>
bool KAM_Matrix<T>::IsSymmetric() const requires std::equality_comparable<T> {
    if (m_rows != m_columns) return false;
    for (int r = 1; r < m_rows; ++r)
        for (int c = 0; c < r; ++c)
            if (!((*this)(r, c) == (*this)(c, r))) return false;
    return true;
}

template <class T>
bool KAM_Matrix<T>::SetSize(int rows, int columns) {
    if (!FitsInt(rows, columns)) return false;
    const int count = rows * columns;
    // A table of doubles is a dense matrix whose values survive a resize; other tables start afresh.
    constexpr bool keepLeading = std::same_as<T, double>;
    if (count > m_capacity) {
        T* data = NewZeroed(count);
        if constexpr (keepLeading)
            for (int i = 0; i < Count(); ++i) data[i] = m_data[i];
        delete[] m_data;
        m_data = data;
        m_capacity = count;
    } else if constexpr (keepLeading) {
        for (int i = count; i < Count(); ++i) Clear(m_data[i]);
    } else {
        Zero();
    }
    m_rows = rows;
    m_columns = columns;
    return true;
}

template <class T>
void KAM_Matrix<T>::Zero() {
    const int count = Count();
    for (int i = 0; i < count; ++i) Clear(m_data[i]);
}

template <class T>
bool KAM_Matrix<T>::Relayout(int64_t newRows, int64_t newColumns, int rowOffset, int columnOffset) {
    if (!FitsInt(newRows, newColumns)) return false;
    const int rows = static_cast<int>(newRows), columns = static_cast<int>(newColumns);
    const int count = rows * columns;
    const auto target = [&](int r, int c) { return (r + rowOffset) * columns + c + columnOffset; };
    if (count <= m_capacity) {
        // Targets never lie before their sources, so moving from the last element keeps every source.
        for (int r = m_rows - 1; r >= 0; --r)
            for (int c = m_columns - 1; c >= 0; --c) {
                const int from = r * m_columns + c, to = target(r, c);
                if (to != from) m_data[to] = std::move(m_data[from]);
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const bool moved =
                    r >= rowOffset && r < m_rows + rowOffset && c >= columnOffset && c < m_columns + columnOffset;
                if (!moved) Clear(m_data[r * columns + c]);
            }
    } else {
        T* data = NewZeroed(count);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_columns; ++c) data[target(r, c)] = std::move(m_data[r * m_columns + c]);
        delete[] m_data;
        m_data = data;
        m_capacity = count;
    }
    m_rows = rows;
    m_columns = columns;
    return true;
}

template <class T>
bool KAM_Matrix<T>::InsertRow(int i, const T* values, int count) {
    if (i < 0 || i > m_rows || count != m_columns || !FitsInt(m_rows + int64_t{1}, m_columns)) return false;
    if (count > 0 && Owns(values)) {
        // The row comes from this table and may move below: insert a copy.
        KAM_Matrix copy(1, count);
        for (int c = 0; c < count; ++c) copy.m_data[c] = values[c];
        return InsertRow(i, copy.m_data, count);
    }
    const int newCount = (m_rows + 1) * m_columns;
    if (newCount <= m_capacity) {
        for (int k = Count() - 1; k >= i * m_columns; --k) m_data[k + m_columns] = std::move(m_data[k]);
        for (int c = 0; c < count; ++c) m_data[i * m_columns + c] = values[c];
    } else {
        T* data = NewZeroed(newCount);
        for (int k = 0; k < i * m_columns; ++k) data[k] = std::move(m_data[k]);
        for (int c = 0; c < count; ++c) data[i * m_columns + c] = values[c];
        for (int k = i * m_columns; k < Count(); ++k) data[k + m_columns] = std::move(m_data[k]);
        delete[] m_data;
        m_data = data;
        m_capacity = newCount;
    }
    ++m_rows;
    return true;
}

template <class T>
bool KAM_Matrix<T>::RemoveRow(int i) {
    if (i < 0 || i >= m_rows) return false;
    const int count = Count();
    for (int k = (i + 1) * m_columns; k < count; ++k) m_data[k - m_columns] = std::move(m_data[k]);
    for (int k = count - m_columns; k < count; ++k) Clear(m_data[k]);
    --m_rows;
    return true;
}

template <class T>
bool KAM_Matrix<T>::RemoveColumn(int i) {
    if (i < 0 || i >= m_columns) return false;
    const int count = Count();
    int to = 0;
    for (int k = 0; k < count; ++k) {
        if (k % m_columns == i) continue;
        if (to != k) m_data[to] = std::move(m_data[k]);
        ++to;
    }
    for (int k = to; k < count; ++k) Clear(m_data[k]);
    --m_columns;
    return true;
}

template <class T>
void KAM_Matrix<T>::Transpose() {
    if constexpr (std::equality_comparable<T>) {
        if (IsSymmetric()) return;
    }
    const int count = Count();
    T* data = NewZeroed(count);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c) data[c * m_rows + r] = std::move(m_data[r * m_columns + c]);
    delete[] m_data;
    m_data = data;
    m_capacity = count;
    std::swap(m_rows, m_columns);
}
