// Tests of KAM_Vector: storage reuse, arithmetic over operands and arrays of vectors.
#include <gtest/gtest.h>

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/vector.h"

namespace {

KAM_Vector Of(std::initializer_list<double> values) {
    KAM_Vector v(static_cast<uint32_t>(values.size()), 0.0);
    uint32_t i = 0;
    for (double value : values) v[i++] = value;
    return v;
}

void ExpectValues(const KAM_Vector& v, std::initializer_list<double> values) {
    ASSERT_EQ(v.Count(), values.size());
    uint32_t i = 0;
    for (double value : values) EXPECT_EQ(v[i++], value) << "value " << i - 1;
}

TEST(Vector, AssignmentReusesStorageOnlyForEqualCounts) {
    KAM_Vector v(3, 1.5);
    ExpectValues(v, {1.5, 1.5, 1.5});
    const double* storage = v.Data();
    const KAM_Vector same = Of({4, 5, 6});
    v = same;
    EXPECT_EQ(v.Data(), storage);
    ExpectValues(v, {4, 5, 6});
    const KAM_Vector longer = Of({1, 2, 3, 4, 5});
    v = longer;
    ExpectValues(v, {1, 2, 3, 4, 5});
    EXPECT_NE(v.Data(), longer.Data());
    v = v;
    ExpectValues(v, {1, 2, 3, 4, 5});
    v = KAM_Vector();
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.Data(), nullptr);

    KAM_Vector copy(longer);
    copy[0] = -1.0;
    EXPECT_EQ(longer[0], 1.0);
}

TEST(Vector, ArithmeticRunsOverTheLeftOperand) {
    const KAM_Vector a = Of({1, 2, 3}), longer = Of({4, 5, 6, 7});
    EXPECT_EQ(a.Dot(longer), 32.0);
    ExpectValues(a + longer, {5, 7, 9});
    ExpectValues(a - longer, {-3, -3, -3});
    ExpectValues(KAM_Vector::Scaled(-2.0, a), {-2, -4, -6});
    EXPECT_EQ(KAM_Vector().Dot(a), 0.0);
}

TEST(Vector, ShorterRightOperandGivesAnInvalidResult) {
    const KAM_Vector a = Of({1, 2, 3}), shorter = Of({4, 5});
    EXPECT_EQ(a.Dot(shorter), KAM_UNSET_VALUE);
    EXPECT_TRUE((a + shorter).IsEmpty());
    EXPECT_TRUE((a - shorter).IsEmpty());
    ExpectValues(a, {1, 2, 3});
    ExpectValues(shorter, {4, 5});
}

// Growth copies every vector into the new storage and keeps the old one until the next growth, so
// that appending an element of the array itself is safe.
TEST(Vector, ArraysOfVectorsGrowByCopying) {
    KAM_ObjectArray<KAM_Vector> points(3);
    EXPECT_EQ(points.GetCapacity(), 10);
    for (int i = 0; i < 10; ++i) points.Append(KAM_Vector(2, i));
    points.Append(points[9]);
    EXPECT_EQ(points.GetCapacity(), 20);
    EXPECT_TRUE(points.HasPreviousStorage());
    ExpectValues(points[10], {9, 9});
    points[10][0] = -1.0;
    ExpectValues(points[9], {9, 9});

    KAM_ArrayHolder<KAM_Vector> held;
    held.Append(KAM_Vector(3, 1.0));
    KAM_ArrayHolder<KAM_Vector> copy = held;
    copy[0][0] = 5.0;
    ExpectValues(held[0], {1, 1, 1});
}

}  // namespace
