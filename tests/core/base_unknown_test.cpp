// Tests of KAM_BaseUnknown's kind chain and reference count, and of KAM_Ptr's adoption and conversion.
#include "core/base_unknown.h"

#include <gtest/gtest.h>

namespace {

int g_destroyed = 0;

class TestAnimal : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(TestAnimal)
public:
    ~TestAnimal() override { ++g_destroyed; }
};
class TestAbstractPet : public TestAnimal {
    KAM_DECLARE_KIND(TestAbstractPet, "TestAnimal")
};
// Its chain skips the direct base, as some event classes do.
class TestDog : public TestAbstractPet {
    KAM_DECLARE_KIND(TestDog, "TestAnimal")
};
class TestStone : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(TestStone)
};
KAM_DECLARE_PTR(TestAnimal);
KAM_DECLARE_PTR(TestAbstractPet);
KAM_DECLARE_PTR(TestDog);
KAM_DECLARE_PTR(TestStone);

TEST(BaseUnknown, KindTestFollowsTheChain) {
    TestDog dog;
    struct Case {
        const char* name;
        bool kind;
    };
    const Case cases[] = {{"TestDog", true},           {"TestAnimal", true}, {"KAM_BaseUnknown", true},
                          {"TestAbstractPet", false},  {"testdog", false},   {"", false},
                          {"KAM_BaseUnknownX", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(dog.IsKindOf(c.name), c.kind);
    }
    EXPECT_STREQ(dog.GetClassName(), "TestDog");
    KAM_BaseUnknown root;
    EXPECT_TRUE(root.IsKindOf("KAM_BaseUnknown"));
    EXPECT_FALSE(root.IsKindOf("kam_baseunknown"));
}

// A second base ahead of the counted one, so that a cast that does not adjust the address shows.
struct TestTag {
    double tag = 7.0;
    virtual ~TestTag() = default;
};
class TestTaggedDog : public TestTag, public TestDog {
    KAM_DECLARE_KIND(TestTaggedDog, "TestDog", "TestAnimal")
};

// The cast answers by the kind chain, not by the C++ type, and never touches the count.
TEST(BaseUnknown, KindCastFollowsTheChain) {
    TestDog dog;
    TestTaggedDog tagged;
    TestStone stone;
    EXPECT_EQ(KAM_KindCast<TestDog>(&dog), &dog);
    EXPECT_EQ(KAM_KindCast<TestAnimal>(&dog), static_cast<TestAnimal*>(&dog));
    EXPECT_EQ(KAM_KindCast<TestAbstractPet>(&dog), nullptr);  // the chain skips it
    EXPECT_EQ(KAM_KindCast<TestDog>(&stone), nullptr);
    EXPECT_EQ(KAM_KindCast<TestDog>(static_cast<KAM_BaseUnknown*>(nullptr)), nullptr);
    KAM_BaseUnknown* asRoot = &tagged;
    EXPECT_EQ(KAM_KindCast<TestTaggedDog>(asRoot), &tagged);
    EXPECT_EQ(KAM_KindCast<TestTaggedDog>(asRoot)->tag, 7.0);
    const KAM_BaseUnknown* constRoot = &tagged;
    EXPECT_EQ(KAM_KindCast<TestDog>(constRoot), static_cast<const TestDog*>(&tagged));
    EXPECT_EQ(KAM_KindCast<TestStone>(constRoot), nullptr);
    TestAnimal_ptr held(&tagged);
    EXPECT_EQ(KAM_KindCast<TestTaggedDog>(held), &tagged);
    EXPECT_EQ(KAM_KindCast<TestStone>(held), nullptr);
    EXPECT_EQ(KAM_KindCast<TestDog>(TestAnimal_ptr()), nullptr);
    EXPECT_EQ(tagged.RefCount(), 2);
    EXPECT_EQ(dog.RefCount(), 1);
}

TEST(BaseUnknown, CountingAndRelease) {
    g_destroyed = 0;
    auto* animal = new TestAnimal;
    EXPECT_EQ(animal->RefCount(), 1);
    EXPECT_EQ(animal->AddRef(), 2);
    EXPECT_EQ(animal->AddRef(), 3);
    EXPECT_EQ(animal->Release(), 2);
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(animal->Release(), 1);
    EXPECT_EQ(animal->Release(), 0);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(SmartPointer, AssigningANewObjectAdoptsItsReference) {
    g_destroyed = 0;
    TestAnimal_ptr p;
    auto* animal = new TestAnimal;
    p = animal;
    EXPECT_EQ(animal->RefCount(), 1);
    p.Reset();
    EXPECT_EQ(g_destroyed, 1);
}

TEST(SmartPointer, ConstructionFromRawObjectAddsAReference) {
    g_destroyed = 0;
    TestAnimal animal;
    {
        TestAnimal_ptr p(&animal);
        EXPECT_EQ(animal.RefCount(), 2);
        EXPECT_EQ(p.Get(), &animal);
    }
    EXPECT_EQ(animal.RefCount(), 1);
    EXPECT_EQ(g_destroyed, 0);
}

TEST(SmartPointer, WrongKindGivesEmptyPointerAndLeavesCount) {
    TestStone stone;
    TestAnimal_ptr byConstruction(&stone);
    EXPECT_TRUE(byConstruction.IsEmpty());
    EXPECT_EQ(stone.RefCount(), 1);

    TestAnimal_ptr byAssignment;
    byAssignment = &stone;
    EXPECT_TRUE(byAssignment.IsEmpty());
    EXPECT_EQ(stone.RefCount(), 1);

    TestStone_ptr stonePtr(&stone);
    TestAnimal_ptr fromPointer(stonePtr);
    EXPECT_TRUE(fromPointer.IsEmpty());
    EXPECT_EQ(stone.RefCount(), 2);
}

TEST(SmartPointer, FailedAssignmentReleasesThePreviousObject) {
    g_destroyed = 0;
    TestStone stone;
    TestStone_ptr stonePtr(&stone);
    TestAnimal_ptr p = TestAnimal_ptr::Adopt(new TestDog);
    p = stonePtr;
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(stone.RefCount(), 2);
}

TEST(SmartPointer, ConversionBetweenPointerTypesUsesTheChain) {
    TestDog dog;
    TestAnimal_ptr animal(&dog);
    TestDog_ptr asDog(animal);
    EXPECT_FALSE(asDog.IsEmpty());
    // TestDog's chain skips TestAbstractPet, so the pointer of that class refuses it.
    TestAbstractPet_ptr asPet(animal);
    EXPECT_TRUE(asPet.IsEmpty());
    KAM_BaseUnknown_ptr any(asDog);
    EXPECT_EQ(dog.RefCount(), 4);
    EXPECT_STREQ(any.PointeeClassName(), "TestDog");
    EXPECT_TRUE(any.PointeeIsKindOf("TestAnimal"));
}

TEST(SmartPointer, SelfAssignmentKeepsTheObject) {
    g_destroyed = 0;
    TestAnimal_ptr p = TestAnimal_ptr::Adopt(new TestAnimal);
    TestAnimal* raw = p.Get();
    TestAnimal_ptr& alias = p;
    p = alias;
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(raw->RefCount(), 1);
    KAM_BaseUnknown_ptr base(p);
    p = base;  // converting assignment of the same object
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(raw->RefCount(), 2);
}

TEST(SmartPointer, EmptyPointerAnswers) {
    TestAnimal_ptr p;
    EXPECT_STREQ(p.PointeeClassName(), "");
    EXPECT_FALSE(p.PointeeIsKindOf("KAM_BaseUnknown"));
    EXPECT_FALSE(p.PointeeIsKindOf("TestAnimal"));
}

TEST(SmartPointer, Equality) {
    TestDog a, b;
    TestAnimal_ptr pa(&a), pa2(&a), pb(&b), empty1, empty2;
    TestDog_ptr da(&a);
    EXPECT_TRUE(empty1 == empty2);
    EXPECT_TRUE(pa == pa2);
    EXPECT_TRUE(pa == da);
    EXPECT_FALSE(pa == pb);
    EXPECT_FALSE(pa == empty1);
    EXPECT_TRUE(empty1 != pa);
}

}  // namespace

// Attach takes over the creation reference and releases what was held; an object of another kind
// is released rather than lost, and the pointer stays empty.
TEST(BaseUnknown, AttachTakesTheCreationReference) {
    g_destroyed = 0;
    TestAnimal_ptr p;
    TestDog* first = new TestDog;
    ASSERT_TRUE(p.Attach(first));
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(p.Get(), first);
    ASSERT_TRUE(p.Attach(new TestDog));
    EXPECT_EQ(g_destroyed, 1);  // the first dog
    TestDog_ptr dogs;
    EXPECT_FALSE(dogs.Attach(new TestAnimal));  // not a kind of TestDog
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_TRUE(dogs.IsEmpty());
    EXPECT_FALSE(p.Attach(nullptr));
    EXPECT_EQ(g_destroyed, 3);  // the second dog
    EXPECT_TRUE(p.IsEmpty());
}
