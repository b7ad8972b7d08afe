// Tests of KAM_ArrayHolder: deep copies and the capacity of the held array.
#include "core/array_holder.h"

#include <gtest/gtest.h>

#include "core/array.h"
#include "core/string.h"

namespace {

struct TestPoint {
    double x = 0, y = 0, z = 0;
    bool operator==(const TestPoint&) const = default;
};

TEST(ArrayHolder, CopiesAreDeep) {
    KAM_ArrayHolder<TestPoint> points(25);
    EXPECT_EQ(points->GetCapacity(), 25);
    points.Append({1, 2, 3});
    points.Append({4, 5, 6});

    KAM_ArrayHolder<TestPoint> copy(points);
    EXPECT_NE(copy.Get(), points.Get());
    EXPECT_TRUE(copy->Equals(*points));
    EXPECT_EQ(copy->GetGrowStep(), 25);
    copy[0].x = 10;
    EXPECT_EQ(points[0].x, 1);

    KAM_ArrayHolder<TestPoint> assigned;
    assigned = points;
    EXPECT_TRUE(assigned->Equals(*points));
    EXPECT_EQ(assigned->GetGrowStep(), 25);
    assigned = assigned;
    EXPECT_EQ(assigned.GetCount(), 2);

    assigned.Empty();
    EXPECT_EQ(assigned.GetCount(), 0);
    EXPECT_TRUE(assigned->GetData()[1] == TestPoint());
    EXPECT_EQ(points.GetCount(), 2);
}

TEST(ArrayHolder, CapacityFollowsTheHeldArray) {
    const KAM_ArrayHolder<KAM_String> texts(3);
    EXPECT_EQ(texts->GetCapacity(), 10);
    KAM_ArrayHolder<int, KAM_Array<int>> ints(3);
    EXPECT_EQ(ints->GetCapacity(), 3);
    ints.SetCount(4);
    EXPECT_EQ(ints->GetCapacity(), 13);
    EXPECT_EQ(ints.GetCount(), 4);

    // Lists of lists: every fresh element is a new, empty list, and growth copies them deeply.
    KAM_ObjectArray<KAM_ArrayHolder<TestPoint>> lists;
    lists.SetCount(1);
    lists[0].Append({7, 8, 9});
    lists.SetCount(20);
    EXPECT_EQ(lists[0].GetCount(), 1);
    EXPECT_EQ(lists[0][0].z, 9);
    EXPECT_EQ(lists[19]->GetCapacity(), 10);
}

}  // namespace
