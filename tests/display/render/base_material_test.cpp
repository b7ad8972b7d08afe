// Base materials: defaults, the colour constructor, the binary form and the property archive.
#include "display/render/base_material.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tests/support/archive_streams.h"

namespace {

void ExpectColor(const KAM_BaseMaterial& m, int i, float r, float g, float b, float a) {
    float c[4];
    m.GetColor(i, c);
    EXPECT_EQ(c[0], r);
    EXPECT_EQ(c[1], g);
    EXPECT_EQ(c[2], b);
    EXPECT_EQ(c[3], a);
}

// The property archive carries no name.
void ExpectSameMaterial(const KAM_BaseMaterial& a, const KAM_BaseMaterial& b, bool withName = true) {
    EXPECT_TRUE(a.GetUuid() == b.GetUuid());
    if (withName) {
        EXPECT_TRUE(a.GetName() == b.GetName());
    }
    for (int i = 1; i <= KAM_BaseMaterial::kColorCount; ++i) {
        float c[4];
        a.GetColor(i, c);
        ExpectColor(b, i, c[0], c[1], c[2], c[3]);
    }
    for (int i = 1; i <= KAM_BaseMaterial::kValueCount; ++i) EXPECT_EQ(a.GetValue(i), b.GetValue(i)) << i;
    for (int i = 1; i <= KAM_BaseMaterial::kFlagCount; ++i) EXPECT_EQ(a.GetFlag(i), b.GetFlag(i)) << i;
    for (int i = 1; i <= KAM_BaseMaterial::kTextureNameCount; ++i)
        EXPECT_TRUE(a.GetTextureName(i) == b.GetTextureName(i)) << i;
    EXPECT_EQ(a.GetInteger(), b.GetInteger());
}

// Every field changed from its default, so that a field left out or swapped shows.
KAM_BaseMaterial MakeDistinctMaterial() {
    KAM_BaseMaterial m;
    m.SetName(L"Brushed steel");
    for (int i = 1; i <= 4; ++i) {
        const float c[4] = {0.1f * i, 0.2f * i, 0.05f * i, 0.5f + 0.1f * i};
        m.SetColor(i, c);
    }
    for (int i = 1; i <= 8; ++i) m.SetValue(i, 10.0f + i);
    m.SetFlag(1, true);
    m.SetFlag(2, true);
    m.SetFlag(3, false);
    m.SetTextureName(1, L"bump.png");
    m.SetTextureName(2, L"env\u00e9.png");
    m.SetInteger(-7);
    return m;
}

// A property archive over a list of values, which fails once its budget of operations is spent.
class ListArchive : public KAM_RenderPropertyArchive {
public:
    using Value = std::variant<UUID, std::vector<float>, float, bool, int, KAM_WString>;
    std::vector<Value> values;
    std::size_t next = 0;
    int budget = 1000;

    bool WriteUuid(const UUID& v) override { return Put(v); }
    bool WriteColor(const float v[4]) override { return Put(std::vector<float>(v, v + 4)); }
    bool WriteFloat(float v) override { return Put(v); }
    bool WriteBool(bool v) override { return Put(v); }
    bool WriteInt(int v) override { return Put(v); }
    bool WriteWString(const KAM_WString& v) override { return Put(v); }
    bool ReadUuid(UUID& v) override { return Get(v); }
    bool ReadColor(float v[4]) override {
        std::vector<float> c;
        if (!Get(c) || c.size() != 4) return false;
        for (int i = 0; i < 4; ++i) v[i] = c[static_cast<std::size_t>(i)];
        return true;
    }
    bool ReadFloat(float& v) override { return Get(v); }
    bool ReadBool(bool& v) override { return Get(v); }
    bool ReadInt(int& v) override { return Get(v); }
    bool ReadWString(KAM_WString& v) override { return Get(v); }

private:
    bool Put(const Value& v) {
        if (budget-- <= 0) return false;
        values.push_back(v);
        return true;
    }
    template <class T>
    bool Get(T& v) {
        if (budget-- <= 0 || next >= values.size() || !std::holds_alternative<T>(values[next])) return false;
        v = std::get<T>(values[next++]);
        return true;
    }
};

}  // namespace

TEST(BaseMaterial, DefaultsAndTheColourConstructor) {
    const KAM_BaseMaterial plain;
    ExpectColor(plain, 1, 0, 1, 0, 1);
    ExpectColor(plain, 2, 1, 1, 1, 1);
    const float expected[8] = {0, 0.1f, 1.0f, 1.1f, 1.0f, 0, 1.0f, 1.0f};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(plain.GetValue(i), expected[i - 1]) << i;
    EXPECT_FALSE(plain.GetFlag(1));
    EXPECT_TRUE(plain.GetFlag(3));
    EXPECT_EQ(plain.GetInteger(), 1);
    EXPECT_FALSE(plain.GetUuid() == KAM_BaseMaterial().GetUuid());

    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    const KAM_BaseMaterial tinted(grey);
    ExpectColor(tinted, 1, 0.5f, 0.5f, 0.5f, 1);
    ExpectColor(tinted, 3, 0.5f, 0.5f, 0.5f, 1);
    ExpectColor(tinted, 2, 1, 1, 1, 1);
    ExpectColor(tinted, 4, 1, 1, 1, 1);
}

TEST(BaseMaterial, BinaryFormRoundTripsAndEachCutNamesItsField) {
    const KAM_BaseMaterial m = MakeDistinctMaterial();
    int result = 0;
    const std::string bytes = Written(m, &result);
    ASSERT_EQ(result, static_cast<int>(bytes.size()));
    KAM_BaseMaterial back;
    ASSERT_EQ(ReadFrom(back, bytes, true), result);
    ExpectSameMaterial(m, back);

    // Field ends: UUID 36, name 4 + 13, colours 16 each, values 4 each, then the rest.
    const std::size_t nameEnd = 36 + 4 + 13, colorsEnd = nameEnd + 64, valuesEnd = colorsEnd + 24;
    const std::size_t texture1End = valuesEnd + 1 + 4 + 4 + 2 * 8;
    const std::size_t texture2End = texture1End + 4 + 1 + 4 + 4 + 2 * 8;
    ASSERT_EQ(texture2End + 1, bytes.size());
    struct Case {
        std::size_t length;
        int code;
    };
    const Case cases[] = {{0, KAM_BaseMaterial::kUuidFailed},
                          {40, KAM_BaseMaterial::kNameFailed},
                          {nameEnd, KAM_BaseMaterial::kFirstColorFailed},
                          {nameEnd + 48, KAM_BaseMaterial::kFirstColorFailed - 3},
                          {colorsEnd + 8, KAM_BaseMaterial::kFirstValueFailed - 2},
                          {valuesEnd, KAM_BaseMaterial::kFlag1Failed},
                          {valuesEnd + 1, KAM_BaseMaterial::kValue7Failed},
                          {valuesEnd + 5, KAM_BaseMaterial::kTextureName1Failed},
                          {texture1End, KAM_BaseMaterial::kIntegerFailed},
                          {texture1End + 4, KAM_BaseMaterial::kFlag2Failed},
                          {texture1End + 5, KAM_BaseMaterial::kValue8Failed},
                          {texture1End + 9, KAM_BaseMaterial::kTextureName2Failed},
                          {texture2End, KAM_BaseMaterial::kFlag3Failed}};
    for (const Case& c : cases) {
        KAM_BaseMaterial cut;
        EXPECT_EQ(ReadFrom(cut, bytes.substr(0, c.length), false), c.code) << c.length;
    }
}

TEST(BaseMaterial, PropertyArchiveRoundTripsAndStopsAtTheFirstFailure) {
    const KAM_BaseMaterial m = MakeDistinctMaterial();
    ListArchive archive;
    ASSERT_TRUE(m.WriteProperties(archive));
    ASSERT_EQ(archive.values.size(), 19u);
    KAM_BaseMaterial back;
    archive.budget = 1000;
    ASSERT_TRUE(back.ReadProperties(archive));
    ExpectSameMaterial(m, back, false);

    for (int budget = 0; budget < 19; ++budget) {
        ListArchive limited;
        limited.budget = budget;
        EXPECT_FALSE(m.WriteProperties(limited)) << budget;
        EXPECT_EQ(limited.values.size(), static_cast<std::size_t>(budget));
    }
}
