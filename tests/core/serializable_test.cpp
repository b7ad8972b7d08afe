// Tests of the KAM_Serializable registry: builders by class id, replacement, classes without a form.
#include "core/serializable.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/binary_reader.h"
#include "core/binary_writer.h"

namespace {

int g_builderGeneration = 0;

// A builder that tells which registration made an instance.
class TaggedObject : public KAM_Serializable {
    KAM_DECLARE_KIND(TaggedObject, "KAM_Serializable")
public:
    int GetClassId() const override { return 9101; }
    int GetVersion() const override { return 1; }
    KAM_SerializableBuilder* CreateBuilder() const override;
    int m_generation = 0;
};
KAM_DECLARE_PTR(TaggedObject);

class TaggedBuilder : public KAM_SerializableBuilder {
public:
    TaggedBuilder() : m_generation(++g_builderGeneration) {}
    KAM_Serializable_ptr Create() const override {
        TaggedObject_ptr object = TaggedObject_ptr::Adopt(new TaggedObject);
        object->m_generation = m_generation;
        return object;
    }
    int m_generation;
};
KAM_SerializableBuilder* TaggedObject::CreateBuilder() const { return new TaggedBuilder; }

KAM_DECLARE_BUILDER(Plain);
class Plain : public KAM_Serializable {
    KAM_DECLARE_KIND(Plain, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(Plain, 9102, 3)
};
KAM_DECLARE_PTR(Plain);

// Derives from KAM_Serializable but has no binary form.
class NoForm : public KAM_Serializable {
    KAM_DECLARE_KIND(NoForm, "KAM_Serializable")
};

// Its chain leaves out KAM_Serializable, so its builder's instances cannot enter a serialisable pointer.
class Disowned : public KAM_Serializable {
    KAM_DECLARE_KIND(Disowned)
};

TEST(SerializableRegistry, RegisterKeepsTheFirstBuilderUnlessReplacing) {
    TaggedObject object;
    EXPECT_FALSE(object.IsRegistered());
    EXPECT_FALSE(IsSerializableClassRegistered(9101));
    EXPECT_TRUE(KAM_Serializable_ptr(9101).IsEmpty());

    ASSERT_TRUE(object.Register(false));
    const int first = g_builderGeneration;
    EXPECT_TRUE(object.IsRegistered());
    EXPECT_FALSE(object.Register(false));
    TaggedObject_ptr made = KAM_Serializable_ptr(9101);
    ASSERT_FALSE(made.IsEmpty());
    EXPECT_EQ(made->m_generation, first);

    ASSERT_TRUE(object.Register(true));
    made = KAM_Serializable_ptr(9101);
    EXPECT_EQ(made->m_generation, first + 2) << "the builder refused without replace was destroyed";
    EXPECT_TRUE(object.EnsureRegistered());
    EXPECT_EQ(g_builderGeneration, first + 2) << "an ensured registration builds nothing new";
}

TEST(SerializableRegistry, CreationByIdGivesNewInstancesWithOneReference) {
    Plain plain;
    EXPECT_EQ(plain.GetClassId(), 9102);
    EXPECT_EQ(plain.GetVersion(), 3);
    EXPECT_TRUE(plain.EnsureRegistered());
    KAM_Serializable_ptr a(9102), b(9102);
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_STREQ(a->GetClassName(), "Plain");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->RefCount(), 1);
    // A typed pointer made from an id takes only objects of its kind.
    Plain_ptr typed(9102);
    EXPECT_FALSE(typed.IsEmpty());
    TaggedObject_ptr wrong(9102);
    EXPECT_TRUE(wrong.IsEmpty());
}

TEST(SerializableRegistry, ClassWithoutBinaryForm) {
    NoForm object;
    EXPECT_EQ(object.GetClassId(), KAM_UnsetSerialValue);
    EXPECT_EQ(object.GetVersion(), KAM_UnsetSerialValue);
    EXPECT_EQ(object.CreateBuilder(), nullptr);
    EXPECT_FALSE(object.Register(false));
    EXPECT_FALSE(object.EnsureRegistered());
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(object.Write(writer), 0);
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(object.IsKindOf("KAM_Serializable"));
}

TEST(SerializableRegistry, BuilderOfAnotherKindYieldsAnEmptyPointer) {
    ASSERT_TRUE(RegisterSerializableBuilder(9103, new KAM_TypedSerializableBuilder<Disowned>, false));
    EXPECT_TRUE(IsSerializableClassRegistered(9103));
    EXPECT_TRUE(KAM_Serializable_ptr(9103).IsEmpty());
    EXPECT_FALSE(RegisterSerializableBuilder(9104, nullptr, true));
    EXPECT_FALSE(IsSerializableClassRegistered(9104));
}

}  // namespace
