// Tests of KAM_Array: growth, insertion and removal, out-of-range access, comparison and sorting.
#include "core/array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<int> Values(const KAM_Array<int>& a) { return std::vector<int>(a.begin(), a.end()); }

KAM_Array<int> Make(std::initializer_list<int> values) {
    KAM_Array<int> a;
    for (int v : values) a.Append(v);
    return a;
}

TEST(Array, CapacityAndGrowStep) {
    const struct {
        int n, capacity, growStep;
    } cases[] = {{3, 3, 10}, {10, 10, 10}, {25, 25, 25}, {0, 0, 10}, {-4, 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const KAM_Array<int> a(c.n);
        EXPECT_EQ(a.GetCount(), 0);
        EXPECT_EQ(a.GetCapacity(), c.capacity);
        EXPECT_EQ(a.GetGrowStep(), c.growStep);
        EXPECT_EQ(a.GetData() == nullptr, c.capacity == 0);
    }
    const KAM_Array<int> standard;
    EXPECT_EQ(standard.GetCapacity(), 10);
    EXPECT_EQ(standard.GetGrowStep(), 10);

    KAM_Array<int> a(3);
    for (int i = 0; i < 4; ++i) a.Append(i);
    EXPECT_EQ(a.GetCapacity(), 13);
    a.Reserve(20);  // 13 + 10 covers it
    EXPECT_EQ(a.GetCapacity(), 23);
    a.Reserve(50);  // 23 + 10 does not
    EXPECT_EQ(a.GetCapacity(), 50);
    a.Reserve(5);
    EXPECT_EQ(a.GetCapacity(), 50);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2, 3}));

    KAM_Array<int> empty(0);
    empty.Append(9);
    EXPECT_EQ(empty.GetCapacity(), 10);
    empty.SetCount(-3);
    EXPECT_EQ(empty.GetCount(), 0);
}

// A long run of appends: each growth adds at least half the capacity, so the number of growths
// (and of element copies per element) stays logarithmic instead of one per grow step.
TEST(Array, LongAppendRunsGrowGeometrically) {
    for (const int step : {0, 10, 1000}) {
        SCOPED_TRACE(step);
        KAM_Array<int> a(step);
        int growths = 0;
        long long copied = 0;
        int capacity = a.GetCapacity();
        for (int i = 0; i < 1000000; ++i) {
            a.Append(i);
            if (a.GetCapacity() != capacity) {
                ++growths;
                copied += i;
                EXPECT_GE(a.GetCapacity(), capacity + std::max(capacity / 2, a.GetGrowStep()));
                capacity = a.GetCapacity();
            }
        }
        EXPECT_LE(growths, 40);
        EXPECT_LE(copied, 3LL * 1000000);
        EXPECT_EQ(a[999999], 999999);
        EXPECT_EQ(a[0], 0);
    }
}

TEST(Array, InsertPrependAndRemove) {
    const struct {
        const char* name;
        int index;
        std::vector<int> expected;
    } inserts[] = {
        {"front", 0, {9, 1, 2, 3}},   {"middle", 2, {1, 2, 9, 3}}, {"at count appends", 3, {1, 2, 3, 9}},
        {"past count", 4, {1, 2, 3}}, {"negative", -1, {1, 2, 3}},
    };
    for (const auto& c : inserts) {
        SCOPED_TRACE(c.name);
        KAM_Array<int> a = Make({1, 2, 3});
        a.Insert(c.index, 9);
        EXPECT_EQ(Values(a), c.expected);
    }

    KAM_Array<int> p = Make({1, 2});
    p.Prepend(0);
    EXPECT_EQ(Values(p), (std::vector<int>{0, 1, 2}));

    const struct {
        const char* name;
        int index;
        std::vector<int> expected;
    } removes[] = {
        {"first", 0, {2, 3}},           {"middle", 1, {1, 3}},       {"last", 2, {1, 2}},
        {"past the end", 3, {1, 2, 3}}, {"negative", -1, {1, 2, 3}},
    };
    for (const auto& c : removes) {
        SCOPED_TRACE(c.name);
        KAM_Array<int> a = Make({1, 2, 3});
        a.Remove(c.index);
        EXPECT_EQ(Values(a), c.expected);
        if (a.GetCount() == 2) {
            EXPECT_EQ(a.GetData()[2], 0) << "the freed slot is zeroed";
        }
    }
}

TEST(Array, ElementsOfTheSameArraySurviveGrowth) {
    KAM_Array<int> a(2);
    a.Append(7);
    a.Append(8);
    a.Append(a[0]);  // grows while the value lives in the old storage
    a.Insert(0, a[2]);
    a.Prepend(a[3]);
    while (a.GetCount() < a.GetCapacity()) a.Append(0);
    a.Append(a[a.GetCount() - 1]);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[1], 7);
    EXPECT_EQ(a[2], 7);
    EXPECT_EQ(a[3], 8);
    EXPECT_EQ(a[4], 7);
}

TEST(Array, OutOfRangeIndicesNeverReachTheStorage) {
    KAM_Array<int> a = Make({1, 2, 3});
    a[-1] = 11;
    a[3] = 12;
    a[1000000] = 13;
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a[3], 0);
    const KAM_Array<int>& ca = a;
    EXPECT_EQ(ca[-5], 0);
}

TEST(Array, AssignmentKeepsTheGrowStepAndReusesStorage) {
    KAM_Array<int> big(25);
    for (int i = 0; i < 15; ++i) big.Append(i);

    KAM_Array<int> small(3);
    small = big;
    EXPECT_EQ(small.GetCapacity(), 25);
    EXPECT_EQ(small.GetGrowStep(), 10);
    EXPECT_EQ(Values(small), Values(big));

    KAM_Array<int> roomy(40);
    roomy.Append(5);
    const int* storage = roomy.GetData();
    roomy = big;
    EXPECT_EQ(roomy.GetCapacity(), 40);
    EXPECT_EQ(roomy.GetData(), storage);
    EXPECT_EQ(Values(roomy), Values(big));

    roomy = roomy;
    EXPECT_EQ(Values(roomy), Values(big));

    const KAM_Array<int> copy(big);
    EXPECT_EQ(copy.GetGrowStep(), 25);
    EXPECT_EQ(copy.GetCapacity(), 25);
    EXPECT_EQ(Values(copy), Values(big));
}

TEST(Array, Comparison) {
    const KAM_Array<int> e1, e2(3);
    EXPECT_FALSE(e1 != e2);
    EXPECT_FALSE(e1 != e1);
    const KAM_Array<int> a = Make({1, 2, 3}), b = Make({1, 2, 3}), shorter = Make({1, 2}), other = Make({1, 5, 3});
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != shorter);
    EXPECT_TRUE(a != other);

    KAM_Array<double> n1, n2;
    n1.Append(std::nan(""));
    n2.Append(std::nan(""));
    EXPECT_TRUE(n1 != n2);
    EXPECT_FALSE(n1 != n1);  // the same array
}

TEST(Array, BubbleSortAgreesWithAStableSort) {
    const struct {
        std::vector<int> in;
        bool exchanged;
    } cases[] = {{{}, false},       {{4}, false},   {{1, 2, 3}, false},  {{1, 2, 2}, false},
                 {{3, 1, 2}, true}, {{2, 1}, true}, {{5, 5, 1, 5}, true}};
    for (const auto& c : cases) {
        KAM_Array<int> a;
        for (int v : c.in) a.Append(v);
        std::vector<int> expected = c.in;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(a.SortAscending(), c.exchanged);
        EXPECT_EQ(Values(a), expected);
        std::sort(expected.rbegin(), expected.rend());
        EXPECT_EQ(a.SortDescending(), c.in.size() > 1 && expected.front() != expected.back());
        EXPECT_EQ(Values(a), expected);
    }

    // Records with equal keys keep their order.
    struct Keyed {
        int key, tag;
        bool operator<(const Keyed& o) const { return key < o.key; }
        bool operator==(const Keyed& o) const { return key == o.key && tag == o.tag; }
    };
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        KAM_Array<Keyed> a(3);
        std::vector<Keyed> expected;
        for (int i = 0; i < 40; ++i) {
            const Keyed k{static_cast<int>(random() % 6), i};
            a.Append(k);
            expected.push_back(k);
        }
        std::stable_sort(expected.begin(), expected.end());
        a.SortAscending();
        ASSERT_TRUE(std::equal(a.begin(), a.end(), expected.begin(), expected.end()));
        std::stable_sort(expected.begin(), expected.end(), [](const Keyed& x, const Keyed& y) { return y < x; });
        a.SortDescending();
        ASSERT_TRUE(std::equal(a.begin(), a.end(), expected.begin(), expected.end()));
    }
}

}  // namespace
