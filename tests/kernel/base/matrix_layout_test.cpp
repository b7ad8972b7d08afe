// Tests of KAM_Matrix's storage: resizing, inserting, transposing, zeroed capacity and held references.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "core/base_unknown.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"

namespace {

using Matrix = KAM_Matrix<double>;

double Label(int r, int c) { return 10.0 * r + c + 1.0; }

Matrix Labelled(int rows, int columns, int spareCapacity = 0) {
    Matrix m(rows + spareCapacity, columns);
    EXPECT_TRUE(m.SetSize(rows, columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) m(r, c) = Label(r, c);
    return m;
}

// Everything behind the used elements up to the capacity must read zero.
void ExpectZeroTail(const Matrix& m) {
    for (int i = m.Count(); i < m.Capacity(); ++i) EXPECT_EQ(m.Data()[i], 0.0) << "storage position " << i;
}

// expected(r, c) gives the old (row, column) that the new element holds, or (-1, -1) for a zero.
using Origin = std::function<std::pair<int, int>(int, int)>;

void ExpectLayout(const Matrix& m, int rows, int columns, const Origin& origin) {
    ASSERT_EQ(m.Rows(), rows);
    ASSERT_EQ(m.Columns(), columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto [r0, c0] = origin(r, c);
            EXPECT_EQ(m(r, c), r0 < 0 ? 0.0 : Label(r0, c0)) << "at (" << r << ", " << c << ")";
        }
    ExpectZeroTail(m);
}

TEST(MatrixLayout, GrowingKeepsEveryElementInItsRowAndColumn) {
    const double newRow[3] = {-1.0, -2.0, -3.0};
    struct Case {
        const char* name;
        std::function<bool(Matrix&)> edit;
        int rows, columns;
        Origin origin;
    };
    const Case cases[] = {
        {"append row", [](Matrix& m) { return m.AppendRow(); }, 3, 3,
         [](int r, int c) {
             return r < 2 ? std::pair{r, c} : std::pair{-1, -1};
         }},
        {"prepend row", [](Matrix& m) { return m.PrependRow(); }, 3, 3,
         [](int r, int c) {
             return r > 0 ? std::pair{r - 1, c} : std::pair{-1, -1};
         }},
        {"append column", [](Matrix& m) { return m.AppendColumn(); }, 2, 4,
         [](int r, int c) {
             return c < 3 ? std::pair{r, c} : std::pair{-1, -1};
         }},
        {"prepend column", [](Matrix& m) { return m.PrependColumn(); }, 2, 4,
         [](int r, int c) {
             return c > 0 ? std::pair{r, c - 1} : std::pair{-1, -1};
         }},
    };
    for (int spare : {0, 3}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (spare ? ", in place" : ", new storage"));
            Matrix m = Labelled(2, 3, spare);
            ASSERT_TRUE(k.edit(m));
            ExpectLayout(m, k.rows, k.columns, k.origin);
        }
        for (int at = 0; at <= 2; ++at) {
            SCOPED_TRACE("insert row at " + std::to_string(at) + (spare ? ", in place" : ", new storage"));
            Matrix m = Labelled(2, 3, spare);
            ASSERT_TRUE(m.InsertRow(at, newRow, 3));
            ASSERT_EQ(m.Rows(), 3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_EQ(m(r, c), r == at ? newRow[c] : Label(r < at ? r : r - 1, c));
            ExpectZeroTail(m);
        }
    }
}

TEST(MatrixLayout, ShrinkingZeroesTheFreedElements) {
    Matrix m = Labelled(2, 3);
    ASSERT_TRUE(m.RemoveColumn(2));
    ExpectLayout(m, 2, 2, [](int r, int c) { return std::pair{r, c}; });
    EXPECT_EQ(m.Capacity(), 6);
    // The freed positions 4 and 5 already hold zeros, so the new row costs no storage.
    const double* storage = m.Data();
    ASSERT_TRUE(m.AppendRow());
    EXPECT_EQ(m.Data(), storage);
    ExpectLayout(m, 3, 2, [](int r, int c) { return r < 2 ? std::pair{r, c} : std::pair{-1, -1}; });

    Matrix n = Labelled(3, 2);
    ASSERT_TRUE(n.RemoveRow(1));
    ExpectLayout(n, 2, 2, [](int r, int c) { return std::pair{r == 0 ? 0 : 2, c}; });
    Matrix middle = Labelled(2, 3);
    ASSERT_TRUE(middle.RemoveColumn(1));
    ExpectLayout(middle, 2, 2, [](int r, int c) { return std::pair{r, c == 0 ? 0 : 2}; });
}

TEST(MatrixLayout, RefusedEditsChangeNothing) {
    const double four[4] = {1, 2, 3, 4};
    const double three[3] = {1, 2, 3};
    struct Case {
        const char* name;
        std::function<bool(Matrix&)> edit;
    };
    const Case cases[] = {
        {"remove row past the end", [](Matrix& m) { return m.RemoveRow(5); }},
        {"remove row -1", [](Matrix& m) { return m.RemoveRow(-1); }},
        {"remove column past the end", [](Matrix& m) { return m.RemoveColumn(3); }},
        {"insert row of 4 into 3 columns", [&](Matrix& m) { return m.InsertRow(1, four, 4); }},
        {"insert row past the end", [&](Matrix& m) { return m.InsertRow(3, three, 3); }},
        {"insert row at -1", [&](Matrix& m) { return m.InsertRow(-1, three, 3); }},
        {"insert a vector of 2", [](Matrix& m) { return m.InsertRow(0, KAM_Vector(2, 1.0)); }},
        {"insert a vector past the end", [](Matrix& m) { return m.InsertRow(4, KAM_Vector(3, 1.0)); }},
        {"negative size", [](Matrix& m) { return m.SetSize(-1, 3); }},
        {"size past the int range", [](Matrix& m) { return m.SetSize(1 << 16, 1 << 16); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Matrix m = Labelled(2, 3);
        const double* storage = m.Data();
        EXPECT_FALSE(k.edit(m));
        EXPECT_EQ(m.Data(), storage);
        ExpectLayout(m, 2, 3, [](int r, int c) { return std::pair{r, c}; });
    }
    Matrix tall(INT_MAX, 0);
    EXPECT_FALSE(tall.AppendRow());
    EXPECT_FALSE(tall.PrependRow());
    EXPECT_EQ(tall.Rows(), INT_MAX);
}

TEST(MatrixLayout, InsertingOneOfItsOwnRowsCopiesIt) {
    for (int spare : {0, 2}) {
        Matrix m = Labelled(3, 2, spare);
        ASSERT_TRUE(m.InsertRow(0, m.Row(2), 2));
        EXPECT_EQ(m(0, 0), Label(2, 0));
        EXPECT_EQ(m(0, 1), Label(2, 1));
        EXPECT_EQ(m(3, 1), Label(2, 1));
    }
}

// A table of doubles keeps its leading values in storage order: 1..9 in a 3 x 3 resized to 2 x 2
// holds 1 2 3 4; whatever the old table did not cover reads zero, in new storage or reused.
TEST(MatrixLayout, SetSizeOfDoublesKeepsTheLeadingValues) {
    struct Case {
        const char* name;
        int rows, columns, spareRows;       // the labelled table before
        int newRows, newColumns, capacity;  // the size asked for, and the capacity afterwards
    };
    const Case cases[] = {
        {"3 x 3 shrunk to 2 x 2", 3, 3, 0, 2, 2, 9},
        {"3 x 3 shrunk to 1 x 5", 3, 3, 0, 1, 5, 9},
        {"2 x 2 grown to 3 x 4 in new storage", 2, 2, 0, 3, 4, 12},
        {"2 x 3 grown to 3 x 3 in spare capacity", 2, 3, 2, 3, 3, 12},
        {"2 x 2 emptied", 2, 2, 0, 0, 0, 4},
        {"same size", 2, 3, 0, 2, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m = Labelled(c.rows, c.columns, c.spareRows);
        ASSERT_TRUE(m.SetSize(c.newRows, c.newColumns));
        EXPECT_EQ(m.Capacity(), c.capacity);
        const int oldCount = c.rows * c.columns;
        ExpectLayout(m, c.newRows, c.newColumns, [&](int r, int col) {
            const int i = r * c.newColumns + col;
            return i < oldCount ? std::pair{i / c.columns, i % c.columns} : std::pair{-1, -1};
        });
    }
    Matrix nine(3, 3);
    for (int i = 0; i < 9; ++i) nine.Data()[i] = i + 1.0;
    ASSERT_TRUE(nine.SetSize(2, 2));
    EXPECT_EQ(nine(0, 0), 1.0);
    EXPECT_EQ(nine(0, 1), 2.0);
    EXPECT_EQ(nine(1, 0), 3.0);
    EXPECT_EQ(nine(1, 1), 4.0);
    ExpectZeroTail(nine);
}

// A table of points is a sample grid refilled whole: resizing leaves only zeros.
TEST(MatrixLayout, SetSizeOfPointsLeavesOnlyZeros) {
    KAM_Matrix<KAM_Point3d> grid(3, 3);
    for (int i = 0; i < 9; ++i) grid.Data()[i] = KAM_Point3d(i + 1.0, -1.0, 2.0);
    for (const auto& [rows, columns] : {std::pair{2, 2}, std::pair{3, 4}}) {
        ASSERT_TRUE(grid.SetSize(rows, columns));
        for (int i = 0; i < grid.Capacity(); ++i) {
            const KAM_Point3d& p = grid.Data()[i];
            EXPECT_TRUE(p.x == 0.0 && p.y == 0.0 && p.z == 0.0) << rows << " x " << columns << " at " << i;
        }
    }
}

TEST(MatrixLayout, AssignmentLeavesOnlyZerosOrTheSource) {
    Matrix big = Labelled(3, 3);
    const double* storage = big.Data();
    const Matrix source = Labelled(1, 2);
    big = source;
    EXPECT_EQ(big.Data(), storage);
    EXPECT_EQ(big.Capacity(), 9);
    ExpectLayout(big, 1, 2, [](int r, int c) { return std::pair{r, c}; });
    Matrix small = Labelled(1, 1);
    const Matrix larger = Labelled(3, 2, 5);
    small = larger;
    EXPECT_EQ(small.Capacity(), 6);
    ExpectLayout(small, 3, 2, [](int r, int c) { return std::pair{r, c}; });
}

TEST(MatrixLayout, TransposeSwapsRowsAndColumns) {
    Matrix m = Labelled(2, 3);
    EXPECT_FALSE(m.IsSymmetric());
    m.Transpose();
    ExpectLayout(m, 3, 2, [](int r, int c) { return std::pair{c, r}; });
    EXPECT_EQ(m.Capacity(), 6);
    m.Transpose();
    ExpectLayout(m, 2, 3, [](int r, int c) { return std::pair{r, c}; });

    Matrix s(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s(r, c) = r + c;
    EXPECT_TRUE(s.IsSymmetric());
    const double* storage = s.Data();
    s.Transpose();
    EXPECT_EQ(s.Data(), storage);
    s(0, 2) = NAN;
    s(2, 0) = NAN;
    EXPECT_FALSE(s.IsSymmetric());
    EXPECT_TRUE(Matrix().IsSymmetric());
}

TEST(MatrixLayout, PointGridsCompareCoordinateByCoordinate) {
    KAM_Matrix<KAM_Point3d> grid(2, 2);
    grid(0, 1) = grid(1, 0) = KAM_Point3d(1, 2, 3);
    EXPECT_TRUE(grid.IsSymmetric());
    grid(1, 0).z = 3.5;
    EXPECT_FALSE(grid.IsSymmetric());
    grid.Transpose();
    EXPECT_EQ(grid(0, 1), KAM_Point3d(1, 2, 3.5));
    EXPECT_EQ(grid(1, 0), KAM_Point3d(1, 2, 3));
    ASSERT_TRUE(grid.RemoveRow(0));
    EXPECT_EQ(grid.Data()[2], KAM_Point3d());
}

class Counted : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(Counted)
};
KAM_DECLARE_PTR(Counted);

// Elements that own something: every freed slot must give its reference back, and growth must not
// duplicate or lose one.
TEST(MatrixLayout, ElementsThatHoldReferencesAreReleasedWhenFreed) {
    Counted_ptr object = KAM_Ptr<Counted>::Adopt(new Counted);
    KAM_Matrix<Counted_ptr> table(2, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) table(r, c) = Counted_ptr(object.RawObject());
    EXPECT_EQ(object->RefCount(), 5);
    ASSERT_TRUE(table.PrependColumn());
    ASSERT_TRUE(table.AppendRow());
    EXPECT_EQ(object->RefCount(), 5);
    table.Transpose();
    EXPECT_EQ(object->RefCount(), 5);
    ASSERT_TRUE(table.RemoveColumn(0));
    EXPECT_EQ(object->RefCount(), 3);
    ASSERT_TRUE(table.RemoveRow(1));
    EXPECT_EQ(object->RefCount(), 2);
    ASSERT_TRUE(table.SetSize(1, 1));
    EXPECT_EQ(object->RefCount(), 1);
}

TEST(MatrixLayout, TablesOfGridsCopyDeeplyAndEmptyInPlace) {
    KAM_Matrix<Matrix> grids;
    ASSERT_TRUE(grids.SetSize(2, 2));
    const Matrix labelled = Labelled(3, 3);
    grids(1, 0) = labelled;
    KAM_Matrix<Matrix> copy = grids;
    copy(1, 0)(0, 0) = -5.0;
    EXPECT_EQ(grids(1, 0)(0, 0), Label(0, 0));

    const double* inner = grids(1, 0).Data();
    ASSERT_TRUE(grids.SetSize(1, 4));
    const Matrix& emptied = grids.Data()[2];
    EXPECT_EQ(emptied.Rows(), 0);
    EXPECT_EQ(emptied.Data(), inner);
    ExpectZeroTail(emptied);
}

}  // namespace
