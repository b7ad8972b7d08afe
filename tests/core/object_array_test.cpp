// Tests of KAM_ObjectArray: growth, kept storage, removal, assignment, equality and nested arrays.
#include "core/object_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/array.h"
#include "core/base_unknown.h"
#include "core/string.h"

namespace {

int g_destroyed = 0;

class TestCounted : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(TestCounted)
public:
    ~TestCounted() override { ++g_destroyed; }
};
KAM_DECLARE_PTR(TestCounted);

KAM_ObjectArray<KAM_String> Texts(std::initializer_list<const char*> texts) {
    KAM_ObjectArray<KAM_String> a;
    for (const char* t : texts) a.Append(KAM_String(t));
    return a;
}

std::vector<std::string> Values(const KAM_ObjectArray<KAM_String>& a) {
    std::vector<std::string> out;
    for (const KAM_String& s : a) out.push_back(s.c_str());
    return out;
}

TEST(ObjectArray, CapacityGrowsByTheStepOrToTheNeed) {
    KAM_ObjectArray<KAM_String> a(3);
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_EQ(a.GetGrowStep(), 10);
    for (int i = 0; i < 11; ++i) a.Append(KAM_String(i));
    EXPECT_EQ(a.GetCapacity(), 20);
    a.SetCount(45);
    EXPECT_EQ(a.GetCapacity(), 45);
    EXPECT_EQ(a.GetCount(), 45);
    EXPECT_STREQ(a[10].c_str(), "10");
    EXPECT_TRUE(a[44].HasBuffer()) << "elements beyond the old count hold the default text";
    EXPECT_EQ(a[44].GetCapacity(), 30u);

    const KAM_ObjectArray<KAM_String> wide(25);
    EXPECT_EQ(wide.GetCapacity(), 25);
    EXPECT_EQ(wide.GetGrowStep(), 25);
}

TEST(ObjectArray, LongAppendRunsGrowGeometrically) {
    KAM_ObjectArray<KAM_Array<int>> a;
    int growths = 0;
    int capacity = a.GetCapacity();
    for (int i = 0; i < 100000; ++i) {
        a.Append(KAM_Array<int>(0));
        if (a.GetCapacity() != capacity) {
            ++growths;
            EXPECT_GE(a.GetCapacity(), capacity + std::max(capacity / 2, a.GetGrowStep()));
            capacity = a.GetCapacity();
        }
    }
    EXPECT_LE(growths, 30);
    EXPECT_EQ(a.GetCount(), 100000);
}

TEST(ObjectArray, PreviousStorageHoldsItsReferencesUntilTheNextGrowth) {
    g_destroyed = 0;
    {
        KAM_ObjectArray<TestCounted_ptr> a;
        std::vector<TestCounted_ptr> mine;
        for (int i = 0; i < 10; ++i) {
            mine.push_back(TestCounted_ptr::Adopt(new TestCounted));
            a.Append(mine.back());
        }
        EXPECT_FALSE(a.HasPreviousStorage());
        for (const auto& p : mine) EXPECT_EQ(p->RefCount(), 2);

        a.Append(TestCounted_ptr::Adopt(new TestCounted));  // first growth
        EXPECT_TRUE(a.HasPreviousStorage());
        for (const auto& p : mine) EXPECT_EQ(p->RefCount(), 3);

        // Removed from the array, the first object lives on in the previous storage.
        a.RemoveAt(0);
        EXPECT_FALSE(a[9].IsEmpty());
        EXPECT_TRUE(a.GetData()[10].IsEmpty()) << "the freed slot releases its reference at once";
        EXPECT_EQ(mine[0]->RefCount(), 2);
        TestCounted* first = mine[0].Get();
        mine[0] = nullptr;
        EXPECT_EQ(g_destroyed, 0);
        EXPECT_EQ(first->RefCount(), 1);

        while (a.GetCount() <= a.GetCapacity() - 1) a.Append(TestCounted_ptr());
        a.Append(TestCounted_ptr());  // second growth drops the first storage
        EXPECT_EQ(g_destroyed, 1);
        for (size_t i = 1; i < mine.size(); ++i) EXPECT_EQ(mine[i]->RefCount(), 3);

        a.FreeAll();
        EXPECT_EQ(a.GetCapacity(), 0);
        EXPECT_EQ(a.GetCount(), 0);
        EXPECT_FALSE(a.HasPreviousStorage());
        for (size_t i = 1; i < mine.size(); ++i) EXPECT_EQ(mine[i]->RefCount(), 1);
        EXPECT_EQ(g_destroyed, 2) << "the eleventh object was held only by the array";

        a.Append(mine[1]);
        EXPECT_EQ(a.GetCapacity(), 10);
        EXPECT_EQ(mine[1]->RefCount(), 2);
    }
    EXPECT_EQ(g_destroyed, 11);
}

TEST(ObjectArray, AnAppendedElementOfTheSameArraySurvivesGrowth) {
    KAM_ObjectArray<KAM_String> a;
    for (int i = 0; i < 10; ++i) a.Append(KAM_String(std::string(40, static_cast<char>('a' + i)).c_str()));
    a.Append(a[3]);  // grows; the value lives in what becomes the previous storage
    EXPECT_EQ(std::string(a[10].c_str()), std::string(40, 'd'));
    a.Insert(0, a[10]);
    a.Prepend(a[1]);
    EXPECT_EQ(std::string(a[0].c_str()), std::string(40, 'a'));
    EXPECT_EQ(std::string(a[1].c_str()), std::string(40, 'd'));
    EXPECT_EQ(a.GetCount(), 13);
}

TEST(ObjectArray, RemovalAndClearingResetElements) {
    KAM_ObjectArray<KAM_String> a = Texts({"a", "b", "c"});
    a.RemoveAt(1);
    EXPECT_EQ(Values(a), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(a.GetData()[2] == KAM_String()) << "the freed slot holds an empty text";
    a.RemoveAt(2);
    a.RemoveAt(-1);
    EXPECT_EQ(Values(a), (std::vector<std::string>{"a", "c"}));

    KAM_ObjectArray<KAM_String> b = Texts({"p", "q", "r", "s", "t"});
    b.SetCount(2);
    EXPECT_STREQ(b.GetData()[3].c_str(), "s") << "shrinking leaves the elements as they were";
    b.SetCount(5);
    EXPECT_EQ(Values(b), (std::vector<std::string>{"p", "q", "r", "s", "t"}));

    const int capacity = b.GetCapacity();
    b.Clear();
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(b.GetCapacity(), capacity);
    for (int i = 0; i < capacity; ++i) EXPECT_TRUE(b.GetData()[i] == KAM_String()) << i;

    KAM_ObjectArray<KAM_String> c = Texts({"x"});
    c.Insert(3, KAM_String("no"));
    c.Insert(-1, KAM_String("no"));
    c.Insert(1, KAM_String("y"));
    EXPECT_EQ(Values(c), (std::vector<std::string>{"x", "y"}));
}

TEST(ObjectArray, AssignmentTakesCapacityOnlyWhenNeededAndResetsTheSurplus) {
    KAM_ObjectArray<KAM_String> many;
    for (int i = 0; i < 25; ++i) many.Append(KAM_String(i));
    ASSERT_EQ(many.GetCapacity(), 30);

    KAM_ObjectArray<KAM_String> target;
    target = many;
    EXPECT_EQ(target.GetCapacity(), 30);
    EXPECT_EQ(target.GetGrowStep(), 10);
    EXPECT_TRUE(target.Equals(many));

    KAM_ObjectArray<KAM_String> five = Texts({"1", "2", "3", "4", "5"});
    const KAM_ObjectArray<KAM_String> two = Texts({"a", "b"});
    five = two;
    EXPECT_EQ(Values(five), (std::vector<std::string>{"a", "b"}));
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(five.GetData()[i] == KAM_String()) << i;
    EXPECT_EQ(five.GetCapacity(), 10);

    five = five;
    EXPECT_EQ(Values(five), (std::vector<std::string>{"a", "b"}));

    KAM_ObjectArray<KAM_String> step(25);
    step.Append(KAM_String("s"));
    const KAM_ObjectArray<KAM_String> copy(step);
    EXPECT_EQ(copy.GetGrowStep(), 25);
    EXPECT_TRUE(copy.Equals(step));
}

TEST(ObjectArray, EqualityComparesElementsByTheirOwnRule) {
    const auto a = Texts({"a", "b"});
    EXPECT_TRUE(a.Equals(a));
    EXPECT_TRUE(a.Equals(Texts({"a", "b"})));
    EXPECT_FALSE(a.Equals(Texts({"a"})));
    EXPECT_FALSE(a.Equals(Texts({"a", "c"})));
    KAM_ObjectArray<KAM_String> absent, empty;
    absent.Append(KAM_String(static_cast<const char*>(nullptr)));
    empty.Append(KAM_String(""));
    EXPECT_FALSE(absent.Equals(empty));
}

TEST(ObjectArray, NestedArraysStartEmptyAndCopyOnGrowth) {
    KAM_ObjectArray<KAM_Array<int>> lists;
    lists.SetCount(1);
    EXPECT_EQ(lists[0].GetCapacity(), 10);
    EXPECT_EQ(lists[0].GetGrowStep(), 10);
    lists[0].Append(4);
    lists[0].Append(5);
    lists.SetCount(30);
    ASSERT_EQ(lists[0].GetCount(), 2);
    EXPECT_EQ(lists[0][1], 5);
    EXPECT_EQ(lists[29].GetCount(), 0);
}

TEST(ObjectArray, OutOfRangeIndicesNeverReachTheStorage) {
    KAM_ObjectArray<KAM_String> a = Texts({"a"});
    a[1] = "written";
    a[-1] = "written";
    EXPECT_TRUE(a[1] == KAM_String());
    EXPECT_TRUE(a.GetData()[1] == KAM_String());
    EXPECT_EQ(a.GetCount(), 1);

    KAM_ObjectArray<KAM_String> freed = Texts({"a"});
    freed.FreeAll();
    freed[0] = "nowhere";
    EXPECT_EQ(freed.GetData(), nullptr);
}

}  // namespace
