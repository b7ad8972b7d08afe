// Tests of element frames: CRC-32, byte layout, nested round trips, damaged and hostile input.
#include "core/binary_element.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/span_stream_buf.h"
#include "tests/core/binary_test_util.h"
#include "tests/support/unseekable_buf.h"

namespace {

// A leaf with a few fields, written by the convention: registration, then fields with codes -2, -3.
KAM_DECLARE_BUILDER(ElementLeaf);
class ElementLeaf : public KAM_Serializable {
    KAM_DECLARE_KIND(ElementLeaf, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(ElementLeaf, 9201, 1)
public:
    int Write(KAM_BinaryWriter& w) const override {
        if (!EnsureRegistered()) return kNotRegistered;
        const int a = w.WriteInt(m_value);
        if (a < 0) return -2;
        const int b = w.WriteDouble(m_weight);
        if (b < 0) return -3;
        return a + b;
    }
    int Read(KAM_BinaryReader& r) override {
        if (!EnsureRegistered()) return kNotRegistered;
        const int a = r.ReadInt(m_value);
        if (a < 0) return -2;
        const int b = r.ReadDouble(m_weight);
        if (b < 0) return -3;
        return a + b;
    }
    int m_value = 0;
    double m_weight = 0;
};
KAM_DECLARE_PTR(ElementLeaf);

// A node holding children as nested elements; its Read records every child's result.
KAM_DECLARE_BUILDER(ElementNode);
class ElementNode : public KAM_Serializable {
    KAM_DECLARE_KIND(ElementNode, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(ElementNode, 9202, 1)
public:
    int Write(KAM_BinaryWriter& w) const override {
        if (!EnsureRegistered()) return kNotRegistered;
        int total = w.WriteInt(int(m_children.size()));
        if (total < 0) return -2;
        for (const KAM_Serializable_ptr& child : m_children) {
            const int n = child->WriteElement(w);
            if (n < 0) return -3;
            total += n;
        }
        return total;
    }
    int Read(KAM_BinaryReader& r) override {
        if (!EnsureRegistered()) return kNotRegistered;
        int count = 0;
        int total = r.ReadInt(count);
        if (total < 0 || count < 0) return -2;
        m_children.clear();
        for (int i = 0; i < count; ++i) {
            KAM_Serializable_ptr child;
            const int n = r.ReadElement(child);
            m_childResults.push_back(n);
            if (n < 0) return -3;
            m_children.push_back(child);
            total += n;
        }
        return total;
    }
    std::vector<KAM_Serializable_ptr> m_children;
    std::vector<int> m_childResults;
};
KAM_DECLARE_PTR(ElementNode);

// The same class id at a later version.
class ElementLeafV2 : public ElementLeaf {
    KAM_DECLARE_KIND(ElementLeafV2, "ElementLeaf", "KAM_Serializable")
public:
    int GetVersion() const override { return 2; }
};

// Writes nothing.
KAM_DECLARE_BUILDER(ElementEmpty);
class ElementEmpty : public KAM_Serializable {
    KAM_DECLARE_KIND(ElementEmpty, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(ElementEmpty, 9203, 1)
public:
    int Write(KAM_BinaryWriter&) const override { return EnsureRegistered() ? 0 : kNotRegistered; }
    int Read(KAM_BinaryReader&) override { return EnsureRegistered() ? 0 : kNotRegistered; }
};

// Claims more bytes than it writes, and reads fewer than its body holds.
KAM_DECLARE_BUILDER(ElementLiar);
class ElementLiar : public KAM_Serializable {
    KAM_DECLARE_KIND(ElementLiar, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(ElementLiar, 9204, 1)
public:
    int Write(KAM_BinaryWriter& w) const override { return w.WriteInt(7) + (m_overclaim ? 1 : 0); }
    int Read(KAM_BinaryReader& r) override {
        int v;
        return r.ReadInt(v) > 0 ? 8 : -2;
    }
    bool m_overclaim = false;
};

KAM_Serializable_ptr Leaf(int value, double weight) {
    ElementLeaf_ptr leaf = ElementLeaf_ptr::Adopt(new ElementLeaf);
    leaf->m_value = value;
    leaf->m_weight = weight;
    return leaf;
}

std::string ElementBytes(const KAM_Serializable& object, int* result = nullptr) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    const int n = object.WriteElement(writer);
    if (result) *result = n;
    return out.str();
}

template <class T = KAM_Serializable>
int ReadBack(const std::string& bytes, KAM_Ptr<T>& into) {
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    return reader.ReadElement(into);
}

TEST(ElementChecksum, IsTheStandardCrc32) {
    EXPECT_EQ(uint32_t(ComputeElementChecksum(9, "123456789")), 0xCBF43926u);
    EXPECT_EQ(ComputeElementChecksum(0, ""), 0);
    EXPECT_EQ(ComputeElementChecksum(3, nullptr), KAM_UnsetSerialValue);
    // Against the bitwise definition on bytes of every value.
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes.push_back(char((i * 131 + 7) & 0xFF));
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    EXPECT_EQ(uint32_t(ComputeElementChecksum(int(bytes.size()), bytes.data())), ~crc);
}

TEST(BinaryElement, ByteLayout) {
    ElementEmpty empty;
    int result = 0;
    EXPECT_EQ(BytesOf(ElementBytes(empty, &result)),
              (std::vector<int>{0xF3, 0x23, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(result, 16);

    const std::string bytes = ElementBytes(*Leaf(-2, 1.0), &result);
    ASSERT_EQ(result, 28);
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(BytesOf(bytes.substr(0, 12)), (std::vector<int>{0xF1, 0x23, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0}));
    EXPECT_EQ(BytesOf(bytes.substr(12, 4)), (std::vector<int>{0xFE, 0xFF, 0xFF, 0xFF}));
    int footer;
    std::memcpy(&footer, bytes.data() + 24, 4);
    EXPECT_EQ(footer, ComputeElementChecksum(12, bytes.data() + 12));
}

TEST(BinaryElement, HeaderAndFooterAnswerAsSerializable) {
    KAM_BinaryElementHeader header;
    EXPECT_STREQ(header.GetClassName(), "KAM_Serializable");
    EXPECT_TRUE(header.IsKindOf("KAM_Serializable"));
    EXPECT_EQ(header.GetClassId(), 1);
    EXPECT_EQ(KAM_BinaryElementFooter().GetClassId(), 2);
    EXPECT_EQ(header.m_length, KAM_UnsetSerialValue);
    ElementBytes(*Leaf(1, 2));
    EXPECT_TRUE(IsSerializableClassRegistered(1));
    EXPECT_TRUE(IsSerializableClassRegistered(2));
}

TEST(BinaryElement, NestedElementsRoundTripWithEveryLevelsLength) {
    // node( leaf, node( leaf, node( leaf ) ), empty )
    ElementNode_ptr inner = ElementNode_ptr::Adopt(new ElementNode);
    inner->m_children.push_back(Leaf(3, 0.25));
    ElementNode_ptr middle = ElementNode_ptr::Adopt(new ElementNode);
    middle->m_children.push_back(Leaf(2, -1e300));
    middle->m_children.push_back(inner);
    ElementNode_ptr outer = ElementNode_ptr::Adopt(new ElementNode);
    outer->m_children.push_back(Leaf(1, 0.5));
    outer->m_children.push_back(middle);
    outer->m_children.push_back(KAM_Serializable_ptr::Adopt(new ElementEmpty));

    int result = 0;
    const std::string bytes = ElementBytes(*outer, &result);
    ASSERT_EQ(size_t(result), bytes.size());
    ElementNode_ptr back;
    ASSERT_EQ(ReadBack(bytes, back), result);
    ASSERT_EQ(back->m_children.size(), 3u);
    const int innerLength = 4 + 28;  // count + one leaf
    const int middleLength = 4 + 28 + (innerLength + 16);
    EXPECT_EQ(back->m_childResults, (std::vector<int>{28, middleLength + 16, 16}));
    ElementNode_ptr middleBack(back->m_children[1]);
    ASSERT_FALSE(middleBack.IsEmpty());
    EXPECT_EQ(middleBack->m_childResults, (std::vector<int>{28, innerLength + 16}));
    ElementNode_ptr innerBack(middleBack->m_children[1]);
    ASSERT_FALSE(innerBack.IsEmpty());
    ElementLeaf_ptr deepest(innerBack->m_children[0]);
    ASSERT_FALSE(deepest.IsEmpty());
    EXPECT_EQ(deepest->m_value, 3);
    EXPECT_EQ(deepest->m_weight, 0.25);
    EXPECT_EQ(ElementLeaf_ptr(middleBack->m_children[0])->m_weight, -1e300);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(ElementBytes(*back), bytes);
}

TEST(BinaryElement, DamagedElementsGiveTheirCodes) {
    ElementNode_ptr node = ElementNode_ptr::Adopt(new ElementNode);
    node->m_children.push_back(Leaf(5, 6));
    const std::string good = ElementBytes(*node);  // 16 + 4 + 28 = 48 bytes
    ASSERT_EQ(good.size(), 48u);
    auto with = [&](size_t at, int byte) {
        std::string s = good;
        s[at] = char(byte);
        return s;
    };
    auto setInt = [&](size_t at, int v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    using R = KAM_BinaryReader;
    const Case cases[] = {
        {"empty stream", "", R::kBadHeader},
        {"cut in header", good.substr(0, 11), R::kBadHeader},
        {"unset class id", setInt(0, KAM_UnsetSerialValue), R::kBadHeader},
        {"unset version", setInt(4, KAM_UnsetSerialValue), R::kBadHeader},
        {"negative length", setInt(8, -5), R::kBadHeader},
        {"length past the data", setInt(8, 1000000000), R::kBodyCutShort},
        {"cut in body", good.substr(0, 30), R::kBodyCutShort},
        {"cut in footer", good.substr(0, 46), R::kBadFooter},
        {"body byte changed", with(20, good[20] ^ 1), R::kChecksumMismatch},
        {"footer changed", with(44, good[44] ^ 0x80), R::kChecksumMismatch},
        {"unknown class id", setInt(0, 9299), R::kNoFittingClass},
        {"version 2", setInt(4, 2), R::kVersionMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Serializable_ptr into;
        EXPECT_EQ(ReadBack(c.bytes, into), c.code);
        if (c.code != R::kVersionMismatch) {
            EXPECT_TRUE(into.IsEmpty());
        }
    }
}

TEST(BinaryElement, ReaderStaysAlignedAfterACheckedFailure) {
    std::string stream = ElementBytes(*Leaf(1, 1)) + ElementBytes(*Leaf(2, 2));
    stream[14] ^= 0x10;  // the first body
    std::istringstream in(stream);
    KAM_BinaryReader reader(in);
    KAM_Serializable_ptr first, second;
    EXPECT_EQ(reader.ReadElement(first), KAM_BinaryReader::kChecksumMismatch);
    EXPECT_EQ(reader.ReadElement(second), 28);
    EXPECT_EQ(ElementLeaf_ptr(second)->m_value, 2);
}

TEST(BinaryElement, DestinationOfAnotherKind) {
    const std::string bytes = ElementBytes(*Leaf(1, 1));
    ElementNode_ptr node = ElementNode_ptr::Adopt(new ElementNode);
    EXPECT_EQ(ReadBack(bytes, node), KAM_BinaryReader::kNoFittingClass);
    EXPECT_TRUE(node.IsEmpty()) << "the old object is dropped too";
    KAM_BaseUnknown_ptr any;
    EXPECT_EQ(ReadBack(bytes, any), 28) << "every element is a kind of KAM_BaseUnknown";
}

TEST(BinaryElement, VersionMismatchKeepsTheNewObject) {
    ElementLeafV2 newer;
    newer.m_value = 9;
    const std::string bytes = ElementBytes(newer);
    KAM_Serializable_ptr into;
    EXPECT_EQ(ReadBack(bytes, into), KAM_BinaryReader::kVersionMismatch);
    ASSERT_FALSE(into.IsEmpty());
    EXPECT_EQ(into->GetVersion(), 1);
}

TEST(BinaryElement, WriteMustProduceWhatItClaims) {
    ElementLiar liar;
    liar.m_overclaim = true;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(liar.WriteElement(writer), KAM_Serializable::kBodyDisagrees);
    EXPECT_TRUE(out.str().empty());
    liar.m_overclaim = false;
    liar.EnsureRegistered();
    const std::string bytes = ElementBytes(liar);
    KAM_Serializable_ptr into;
    EXPECT_EQ(ReadBack(bytes, into), KAM_BinaryReader::kBodyMisread) << "claims 8 bytes of a 4-byte body";
}

TEST(BinaryElement, FailedStreamFailsTheHeader) {
    std::ostringstream out;
    out.setstate(std::ios_base::badbit);
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(Leaf(1, 1)->WriteElement(writer), KAM_Serializable::kHeaderNotWritten);
}

TEST(BinaryElement, HostileLengthOnAnUnseekableStream) {
    std::string bytes = ElementBytes(*Leaf(1, 1));
    const int huge = 2000000000;
    std::memcpy(&bytes[8], &huge, 4);
    UnseekableBuf pipe(bytes);
    std::istream in(&pipe);
    KAM_BinaryReader reader(in);
    KAM_Serializable_ptr into;
    EXPECT_EQ(reader.ReadElement(into), KAM_BinaryReader::kBodyCutShort);  // under ASan a 2 GB buffer would be reported
}

TEST(BinaryElement, DeepNestingIsRefusedNotRecursedInto) {
    // Each level an ElementNode with one child, deeper than the reader accepts.
    ElementNode_ptr chain = ElementNode_ptr::Adopt(new ElementNode);
    chain->m_children.push_back(Leaf(0, 0));
    for (int depth = 1; depth < KAM_BinaryReader::kMaxElementNesting + 4; ++depth) {
        ElementNode_ptr parent = ElementNode_ptr::Adopt(new ElementNode);
        parent->m_children.push_back(chain);
        chain = parent;
    }
    KAM_Serializable_ptr into;
    EXPECT_EQ(ReadBack(ElementBytes(*chain), into), KAM_BinaryReader::kBodyMisread);

    ElementNode_ptr shallow = ElementNode_ptr::Adopt(new ElementNode);
    shallow->m_children.push_back(Leaf(0, 0));
    for (int depth = 1; depth < KAM_BinaryReader::kMaxElementNesting - 1; ++depth) {
        ElementNode_ptr parent = ElementNode_ptr::Adopt(new ElementNode);
        parent->m_children.push_back(shallow);
        shallow = parent;
    }
    EXPECT_GT(ReadBack(ElementBytes(*shallow), into), 0);
}

TEST(BinaryElement, ReadsFromBytesInPlace) {
    const std::string bytes = ElementBytes(*Leaf(4, 8)) + "tail";
    KAM_SpanStreamBuf span(bytes.data(), bytes.size());
    std::istream in(&span);
    KAM_BinaryReader reader(in);
    KAM_Serializable_ptr into;
    EXPECT_EQ(reader.ReadElement(into), 28);
    EXPECT_EQ(reader.RemainingBytes(), 4);
    EXPECT_EQ(span.Remaining(), 4u);
}

}  // namespace
