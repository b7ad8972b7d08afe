// Tests of the numeric arrays: sorting with indices, permutation, nested lists and point grids.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/array.h"
#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"
#include "tests/support/nurbs_builders.h"

namespace {

TEST(NumericArrays, SortWithIndicesRecordsWhereEachValueCameFrom) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<int> indices;
        bool moved;
    };
    const Case cases[] = {
        {"three", {3, 1, 2}, {1, 2, 0}, true},
        {"sorted with a tie", {1, 2, 2}, {0, 1, 2}, false},
        {"ties keep their order", {2, 1, 2, 1}, {1, 3, 0, 2}, true},
        {"empty", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> a = List(c.values), b = List(c.values);
        KAM_Array<int> indices;
        EXPECT_EQ(a.SortWithIndices(indices), c.moved);
        EXPECT_EQ(b.Sort(), c.moved);
        ASSERT_EQ(indices.GetCount(), static_cast<int>(c.indices.size()));
        for (int k = 0; k < indices.GetCount(); ++k) EXPECT_EQ(indices[k], c.indices[k]);
        EXPECT_TRUE(a == b);
    }

    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int> value(0, 20);
    std::vector<double> values(57);
    for (double& v : values) v = value(rng);
    KAM_Array<double> a = List(values);
    KAM_Array<int> indices;
    a.SortWithIndices(indices);
    for (int k = 0; k < a.GetCount(); ++k) {
        EXPECT_EQ(a[k], values[indices[k]]);
        if (k > 0) {
            EXPECT_TRUE(a[k - 1] < a[k] || (a[k - 1] == a[k] && indices[k - 1] < indices[k]));
        }
    }
}

TEST(NumericArrays, DoubleArraysCompareExactly) {
    KAM_Array<double> a = List({1, 2}), b = List({1, 2});
    EXPECT_TRUE(a == b);
    b[1] = std::nextafter(2.0, 3.0);
    EXPECT_TRUE(a != b);
    KAM_Array<double> n = List({NAN});
    EXPECT_TRUE(n == n);
    EXPECT_FALSE(n == List({NAN}));
    EXPECT_TRUE(a != List({1}));
}

TEST(NumericArrays, PermuteRebuildsTheStorageInTheGivenOrder) {
    KAM_ObjectArray<KAM_Point3d> points;
    for (int i = 0; i < 4; ++i) points.Append(KAM_Point3d(i, 10.0 * i, 0));
    KAM_Array<int> order;
    for (int k : {2, 0, 3, 1}) order.Append(k);
    ASSERT_TRUE(points.Permute(order));
    EXPECT_EQ(points.GetCapacity(), 4);
    EXPECT_TRUE(points.HasPreviousStorage());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(points[i], KAM_Point3d(order[i], 10.0 * order[i], 0));

    const std::vector<std::vector<int>> refused = {{0, 1, 2}, {0, 1, 2, 2}, {0, 1, 2, 4}, {-1, 0, 1, 2}};
    for (const auto& bad : refused) {
        KAM_Array<int> o;
        for (int k : bad) o.Append(k);
        const KAM_ObjectArray<KAM_Point3d> before = points;
        EXPECT_FALSE(points.Permute(o));
        EXPECT_TRUE(points.Equals(before));
    }
}

TEST(NumericArrays, ListsOfListsEmptyInPlaceAndGrowDeeply) {
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Point3d>> lists;
    KAM_ArrayHolder<KAM_Point3d> list;
    list.Append(KAM_Point3d(1, 2, 3));
    for (int i = 0; i < 12; ++i) lists.Append(list);  // grows past the first storage
    lists[11].Append(KAM_Point3d(4, 5, 6));
    EXPECT_EQ(lists[0].GetCount(), 1);
    EXPECT_EQ(list.GetCount(), 1);
    const KAM_Point3d* storage = lists[11]->GetData();
    lists.Empty();
    EXPECT_EQ(lists.GetCount(), 0);
    EXPECT_EQ(lists.GetData()[11].GetCount(), 0);
    EXPECT_EQ(lists.GetData()[11]->GetData(), storage);
    EXPECT_EQ(storage[1], KAM_Point3d());

    KAM_ObjectArray<KAM_Array<double>> doubleLists;
    doubleLists.Append(List({1, 2, 3}));
    const double* values = doubleLists[0].GetData();
    doubleLists.Empty();
    EXPECT_EQ(doubleLists.GetData()[0].GetCount(), 0);
    EXPECT_EQ(doubleLists.GetData()[0].GetData(), values);

    KAM_ArrayHolder<KAM_Interval> intervals;
    intervals.Append(KAM_Interval(0, 1));
    intervals.Empty();
    EXPECT_EQ(intervals->GetData()[0], KAM_Interval());
}

TEST(NumericArrays, DerivativeRecordsSwapAndResetToTheDefaultRecord) {
    KAM_ObjectArray<KAM_CurveDerivatives> records;
    records.Append(KAM_CurveDerivatives(KAM_Point3d(1, 0, 0), KAM_Point3d(0, 2, 0)));
    records.Append(KAM_CurveDerivatives(KAM_Point3d(5, 0, 0)));
    records.Swap(0, 1);
    EXPECT_EQ(records[0].order, 0);
    EXPECT_EQ(records[1].d1, KAM_Point3d(0, 2, 0));
    records.Swap(0, 2);
    EXPECT_EQ(records[0].order, 0);
    records.Remove(0);
    ASSERT_EQ(records.GetCount(), 1);
    EXPECT_EQ(records[0].order, 1);
    const KAM_CurveDerivatives& freed = records.GetData()[1];
    EXPECT_EQ(freed.order, -1);
    EXPECT_EQ(freed.point, KAM_Point3d(0, 0, 0));
    EXPECT_EQ(freed.d1, KAM_Point3d(1, 0, 0));
}

TEST(NumericArrays, PointGridTakesARowFromAHeldList) {
    KAM_Matrix<KAM_Point3d> grid(2, 3);
    KAM_ArrayHolder<KAM_Point3d> row;
    for (int c = 0; c < 3; ++c) row.Append(KAM_Point3d(c, 1, 0));
    ASSERT_TRUE(grid.InsertRow(1, row));
    ASSERT_EQ(grid.Rows(), 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid(1, c), KAM_Point3d(c, 1, 0));
    row.Append(KAM_Point3d());
    EXPECT_FALSE(grid.InsertRow(0, row));
    EXPECT_EQ(grid.Rows(), 3);
}

}  // namespace
