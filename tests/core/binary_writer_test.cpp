// Tests of KAM_BinaryWriter: byte forms of primitives and UUIDs, failed streams, negative lengths.
#include "core/binary_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "platform/windows/win_uuid.h"
#include "tests/core/binary_test_util.h"

namespace {

struct P3 {
    double x, y, z;
};

TEST(BinaryWriter, ByteFormsOfPrimitives) {
    struct Case {
        const char* name;
        std::function<int(KAM_BinaryWriter&)> write;
        int result;
        std::vector<int> bytes;
    };
    const float four[4] = {1.0f, -2.0f, 0.5f, 0.0f};
    const int ints[3] = {1, -1, 256};
    const Case cases[] = {
        {"true", [](KAM_BinaryWriter& w) { return w.WriteBool(true); }, 1, {0x31}},
        {"false", [](KAM_BinaryWriter& w) { return w.WriteBool(false); }, 1, {0x30}},
        {"int -2", [](KAM_BinaryWriter& w) { return w.WriteInt(-2); }, 4, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int 0x01020304", [](KAM_BinaryWriter& w) { return w.WriteInt(0x01020304); }, 4, {4, 3, 2, 1}},
        {"uint max", [](KAM_BinaryWriter& w) { return w.WriteUInt(0xFFFFFFFFu); }, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"long -2", [](KAM_BinaryWriter& w) { return w.WriteLong(-2); }, 8, {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"long 5", [](KAM_BinaryWriter& w) { return w.WriteLong(5); }, 8, {5, 0, 0, 0, 0, 0, 0, 0}},
        {"float 1", [](KAM_BinaryWriter& w) { return w.WriteFloat(1.0f); }, 4, {0, 0, 0x80, 0x3F}},
        {"double 1", [](KAM_BinaryWriter& w) { return w.WriteDouble(1.0); }, 8, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"double -2.5", [](KAM_BinaryWriter& w) { return w.WriteDouble(-2.5); }, 8, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
        {"empty text", [](KAM_BinaryWriter& w) { return w.WriteString("", 0); }, 4, {0, 0, 0, 0}},
        {"text with NUL", [](KAM_BinaryWriter& w) { return w.WriteString("a\0b", 3); }, 7, {3, 0, 0, 0, 'a', 0, 'b'}},
        {"wide text",
         [](KAM_BinaryWriter& w) { return w.WriteWString(L"A\u00E9\u20AC", 3); },
         10,
         {3, 0, 0, 0, 'A', 0, 0xE9, 0, 0xAC, 0x20}},
        {"wide above U+FFFF",
         [](KAM_BinaryWriter& w) { return w.WriteWString(L"\U0001F600", 1); },
         6,
         {1, 0, 0, 0, '?', 0}},
        {"point",
         [](KAM_BinaryWriter& w) {
             return w.WritePoint3d(P3{1, 0, -2.5});
         },
         24,
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
        {"four floats",
         [&](KAM_BinaryWriter& w) { return w.WriteFloat4(four); },
         16,
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0, 0}},
        {"ints",
         [&](KAM_BinaryWriter& w) { return w.WriteInts(3, ints); },
         12,
         {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0}},
        {"no ints", [&](KAM_BinaryWriter& w) { return w.WriteInts(0, ints); }, 0, {}},
        {"int array",
         [&](KAM_BinaryWriter& w) { return w.WriteIntArray(2, ints); },
         12,
         {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"bool array",
         [](KAM_BinaryWriter& w) {
             const bool b[3] = {true, false, true};
             return w.WriteBoolArray(3, b);
         },
         7,
         {3, 0, 0, 0, '1', '0', '1'}},
        {"bytes", [](KAM_BinaryWriter& w) { return w.WriteBytes("xyz", 3); }, 3, {'x', 'y', 'z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        EXPECT_EQ(c.write(writer), c.result);
        EXPECT_EQ(BytesOf(out.str()), c.bytes);
    }
}

TEST(BinaryWriter, UuidIsItsLowerCaseTextWithoutTerminator) {
    const UUID uuid = {0xA1B2C3D4u, 0xE5F6u, 0x0718u, {0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90}};
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(writer.WriteUuid(uuid), 36);
    EXPECT_EQ(out.str(), "a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90");
}

TEST(BinaryWriter, FailedStreamFailsTheFieldInsteadOfCountingIt) {
    struct Case {
        const char* name;
        std::function<int(KAM_BinaryWriter&)> write;
        int code;
    };
    const double three[3] = {1, 2, 3};
    const Case cases[] = {
        {"int", [](KAM_BinaryWriter& w) { return w.WriteInt(1); }, KAM_BinaryWriter::kNotWritten},
        {"double", [](KAM_BinaryWriter& w) { return w.WriteDouble(1); }, KAM_BinaryWriter::kNotWritten},
        {"text", [](KAM_BinaryWriter& w) { return w.WriteString("ab", 2); }, KAM_BinaryWriter::kLengthNotWritten},
        {"point",
         [](KAM_BinaryWriter& w) {
             return w.WritePoint3d(P3{1, 2, 3});
         },
         KAM_BinaryWriter::kXFailed},
        {"doubles", [&](KAM_BinaryWriter& w) { return w.WriteDoubles(3, three); }, -1},  // element 0
        {"double array", [&](KAM_BinaryWriter& w) { return w.WriteDoubleArray(3, three); }, KAM_BadCount},
        {"uuid", [](KAM_BinaryWriter& w) { return w.WriteUuid(UUID{}); }, KAM_BinaryWriter::kNotWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        out.setstate(std::ios_base::badbit);
        KAM_BinaryWriter writer(out);
        EXPECT_EQ(c.write(writer), c.code);
    }
}

TEST(BinaryWriter, NegativeLengthsAreRefused) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(writer.WriteString("abc", -1), KAM_BinaryWriter::kBadLength);
    EXPECT_EQ(writer.WriteWString(L"abc", -1), KAM_BinaryWriter::kBadLength);
    EXPECT_EQ(writer.WriteIntArray(-1, nullptr), KAM_BadCount);
    EXPECT_EQ(writer.WriteBytes("abc", -1), KAM_BinaryWriter::kNotWritten);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
