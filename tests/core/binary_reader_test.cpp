// Tests of KAM_BinaryReader: byte forms, round trips of primitives, texts and arrays, short streams.
#include "core/binary_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include "core/binary_writer.h"
#include "platform/windows/win_uuid.h"
#include "tests/core/binary_test_util.h"
#include "tests/support/unseekable_buf.h"

namespace {

struct P3 {
    double x, y, z;
};

TEST(BinaryReader, DecodesTheByteForms) {
    struct Case {
        const char* name;
        std::vector<int> bytes;
        std::function<int(KAM_BinaryReader&, std::string&)> read;  // describes what it read
        int result;
        std::string value;
    };
    auto num = [](auto v) {
        std::ostringstream s;
        s << v;
        return s.str();
    };
    const Case cases[] = {
        {"int -2",
         {0xFE, 0xFF, 0xFF, 0xFF},
         [&](KAM_BinaryReader& r, std::string& s) {
             int v = 0;
             int n = r.ReadInt(v);
             s = num(v);
             return n;
         },
         4,
         "-2"},
        {"uint",
         {0xFE, 0xFF, 0xFF, 0xFF},
         [&](KAM_BinaryReader& r, std::string& s) {
             unsigned v = 0;
             int n = r.ReadUInt(v);
             s = num(v);
             return n;
         },
         4,
         "4294967294"},
        {"long -2",
         {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         [&](KAM_BinaryReader& r, std::string& s) {
             int32_t v = 0;
             int n = r.ReadLong(v);
             s = num(v);
             return n;
         },
         8,
         "-2"},
        {"long with bad padding",
         {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1},
         [&](KAM_BinaryReader& r, std::string&) {
             int32_t v = 0;
             return r.ReadLong(v);
         },
         KAM_BinaryReader::kNotRead,
         ""},
        {"bool '1'",
         {0x31},
         [&](KAM_BinaryReader& r, std::string& s) {
             bool v = false;
             int n = r.ReadBool(v);
             s = num(v);
             return n;
         },
         1,
         "1"},
        {"bool other byte",
         {0x01},
         [&](KAM_BinaryReader& r, std::string& s) {
             bool v = true;
             int n = r.ReadBool(v);
             s = num(v);
             return n;
         },
         1,
         "0"},
        {"bool at end",
         {},
         [&](KAM_BinaryReader& r, std::string&) {
             bool v;
             return r.ReadBool(v);
         },
         KAM_BinaryReader::kNotRead,
         ""},
        {"double",
         {0, 0, 0, 0, 0, 0, 0x04, 0xC0},
         [&](KAM_BinaryReader& r, std::string& s) {
             double v = 0;
             int n = r.ReadDouble(v);
             s = num(v);
             return n;
         },
         8,
         "-2.5"},
        {"float short",
         {0, 0, 0x80},
         [&](KAM_BinaryReader& r, std::string&) {
             float v;
             return r.ReadFloat(v);
         },
         KAM_BinaryReader::kNotRead,
         ""},
        {"doubles, second cut",
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0},
         [&](KAM_BinaryReader& r, std::string& s) {
             double v[3] = {0, 0, 0};
             int n = r.ReadDoubles(3, v);
             s = num(v[0]);
             return n;
         },
         -2,
         "1"},
        {"no doubles",
         {},
         [&](KAM_BinaryReader& r, std::string&) {
             double v[1];
             return r.ReadDoubles(0, v);
         },
         0,
         ""},
        {"point, z cut", std::vector<int>(20, 0),
         [&](KAM_BinaryReader& r, std::string&) {
             P3 p;
             return r.ReadPoint3d(p);
         },
         KAM_BinaryReader::kZFailed, ""},
        {"four floats, fourth cut", std::vector<int>(15, 0),
         [&](KAM_BinaryReader& r, std::string&) {
             float f[4];
             return r.ReadFloat4(f);
         },
         -4, ""},
        {"upper-case uuid", BytesOf("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90"),
         [&](KAM_BinaryReader& r, std::string& s) {
             UUID u{};
             int n = r.ReadUuid(u);
             s = num(u.Data1);
             return n;
         },
         36, num(0xA1B2C3D4u)},
        {"uuid cut", BytesOf("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F9"),
         [&](KAM_BinaryReader& r, std::string&) {
             UUID u;
             return r.ReadUuid(u);
         },
         KAM_BinaryReader::kNotRead, ""},
        {"uuid with NUL", BytesOf(std::string("a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f9\0", 36)),
         [&](KAM_BinaryReader& r, std::string&) {
             UUID u;
             return r.ReadUuid(u);
         },
         KAM_BinaryReader::kNotRead, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(StringOf(c.bytes));
        KAM_BinaryReader reader(in);
        std::string value;
        EXPECT_EQ(c.read(reader, value), c.result);
        if (c.result > 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Everything the writer can put, read back field by field.
TEST(BinaryReader, EveryPrimitiveRoundTrips) {
    const double special[] = {0.0,
                              -0.0,
                              1e-310,
                              -1.7976931348623157e308,
                              std::numeric_limits<double>::infinity(),
                              1.23432101234321e308,
                              3.141592653589793};
    const float floats[4] = {1.5f, -0.0f, 3.4e38f, 1e-45f};
    const int ints[4] = {0, -1, INT32_MAX, INT32_MIN};
    const UUID uuid = {0xDEADBEEFu, 0x0102u, 0xA0B0u, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::ostringstream out;
    KAM_BinaryWriter w(out);
    int written = 0;
    written += w.WriteBool(true) + w.WriteBool(false);
    for (int v : ints) written += w.WriteInt(v) + w.WriteLong(v) + w.WriteUInt(unsigned(v));
    for (double d : special) written += w.WriteDouble(d);
    written += w.WriteFloat4(floats) + w.WriteFloats(4, floats) + w.WriteInts(4, ints);
    written += w.WriteDoubles(7, special) + w.WritePoint3d(P3{1, -2, 3}) + w.WriteUuid(uuid);
    ASSERT_EQ(size_t(written), out.str().size());

    std::istringstream in(out.str());
    KAM_BinaryReader r(in);
    int read = 0;
    bool t = false, f = true;
    read += r.ReadBool(t) + r.ReadBool(f);
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    for (int v : ints) {
        int i = 0;
        int32_t l = 0;
        unsigned u = 0;
        read += r.ReadInt(i) + r.ReadLong(l) + r.ReadUInt(u);
        EXPECT_EQ(i, v);
        EXPECT_EQ(l, v);
        EXPECT_EQ(u, unsigned(v));
    }
    for (double d : special) {
        double back = 0;
        read += r.ReadDouble(back);
        EXPECT_EQ(std::memcmp(&back, &d, 8), 0) << d;
    }
    float f4[4], fl[4];
    int in4[4];
    double dd[7];
    P3 p{};
    UUID u{};
    read += r.ReadFloat4(f4) + r.ReadFloats(4, fl) + r.ReadInts(4, in4) + r.ReadDoubles(7, dd) + r.ReadPoint3d(p) +
            r.ReadUuid(u);
    EXPECT_EQ(read, written);
    EXPECT_EQ(std::memcmp(f4, floats, sizeof floats), 0);
    EXPECT_EQ(std::memcmp(fl, floats, sizeof floats), 0);
    EXPECT_EQ(std::memcmp(in4, ints, sizeof ints), 0);
    EXPECT_EQ(std::memcmp(dd, special, sizeof special), 0);
    EXPECT_EQ(p.y, -2);
    EXPECT_EQ(u, uuid);
    bool extra;
    EXPECT_EQ(r.ReadBool(extra), KAM_BinaryReader::kNotRead);
}

TEST(BinaryReader, NoReadSucceedsAfterTheStreamRanShort) {
    std::istringstream in(StringOf({1, 0}));
    KAM_BinaryReader r(in);
    int v;
    EXPECT_EQ(r.ReadInt(v), KAM_BinaryReader::kNotRead);
    bool b;
    EXPECT_EQ(r.ReadBool(b), KAM_BinaryReader::kNotRead) << "the short read consumed the stream";
}

TEST(BinaryReader, RemainingBytesOnlyWhenTheStreamCanTell) {
    std::istringstream seekable(std::string(10, 'x'));
    KAM_BinaryReader a(seekable);
    int v;
    a.ReadInt(v);
    EXPECT_EQ(a.RemainingBytes(), 6);
    EXPECT_EQ(a.ReadInt(v), 4) << "asking does not move the stream";
    UnseekableBuf buf(std::string(10, 'x'));
    std::istream unseekable(&buf);
    KAM_BinaryReader b(unseekable);
    EXPECT_EQ(b.RemainingBytes(), KAM_BinaryReader::kRemainingUnknown);
    EXPECT_EQ(b.ReadInt(v), 4);
}

}  // namespace

namespace {

std::string Written(const std::function<void(KAM_BinaryWriter&)>& write) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    write(writer);
    return out.str();
}

TEST(BinaryReaderTexts, NarrowTextsRoundTripWithEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(char(i));
    const std::string cases[] = {"", "a", std::string("a\0b", 3), all, std::string(5000, 'x')};
    KAM_String target("previous contents that are longer than the rest");
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.size());
        KAM_String text;
        text.Assign(c.data(), c.size());
        const std::string bytes =
            Written([&](KAM_BinaryWriter& w) { EXPECT_EQ(w.WriteString(text), int(c.size()) + 4); });
        for (int kind = 0; kind < 2; ++kind) {
            UnseekableBuf pipe(bytes);
            std::istringstream seekable(bytes);
            std::istream unseekable(&pipe);
            KAM_BinaryReader r(kind ? unseekable : static_cast<std::istream&>(seekable));
            EXPECT_EQ(r.ReadString(target), int(c.size()) + 4);
            ASSERT_EQ(target.GetLength(), c.size());
            EXPECT_EQ(std::string(target.GetBuffer(), target.GetLength()), c);
        }
    }
    // A text without a buffer is written as the empty text.
    const std::string none = Written(
        [](KAM_BinaryWriter& w) { EXPECT_EQ(w.WriteString(KAM_String(static_cast<const char*>(nullptr))), 4); });
    EXPECT_EQ(BytesOf(none), (std::vector<int>{0, 0, 0, 0}));
}

TEST(BinaryReaderTexts, WideTextsKeepTheirSixteenBitUnits) {
    struct Case {
        const wchar_t* written;
        const wchar_t* read;
    };
    const Case cases[] = {
        {L"", L""},
        {L"plain ASCII", L"plain ASCII"},
        {L"caf\u00E9 \u00FF", L"caf\u00E9 \u00FF"},  // not widened as signed bytes
        {L"\u20AC\uFFFF\u0100", L"\u20AC\uFFFF\u0100"},
        {L"a\U0001F600b", L"a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.written)));
        const KAM_WString text(c.written);
        const int n = int(std::wcslen(c.written));
        const std::string bytes = Written([&](KAM_BinaryWriter& w) { EXPECT_EQ(w.WriteWString(text), 2 * n + 4); });
        std::istringstream in(bytes);
        KAM_BinaryReader r(in);
        KAM_WString back(L"old");
        EXPECT_EQ(r.ReadWString(back), 2 * n + 4);
        EXPECT_TRUE(back == c.read);
    }
    KAM_WString withNul;
    withNul.Assign(L"x\0y", 3);
    const std::string bytes = Written([&](KAM_BinaryWriter& w) { w.WriteWString(withNul); });
    std::istringstream in(bytes);
    KAM_BinaryReader r(in);
    KAM_WString back;
    EXPECT_EQ(r.ReadWString(back), 10);
    EXPECT_EQ(back.GetLength(), 3u);
    EXPECT_EQ(back[2], L'y');
}

TEST(BinaryReaderTexts, ShortOrHostileTexts) {
    struct Case {
        const char* name;
        std::vector<int> bytes;
        int narrow;
        int wide;
    };
    using R = KAM_BinaryReader;
    const Case cases[] = {
        {"three bytes of length", {5, 0, 0}, R::kLengthUnreadable, R::kLengthUnreadable},
        {"length 5, three bytes", {5, 0, 0, 0, 'a', 'b', 'c'}, R::kBadLength, R::kBadLength},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, R::kBadLength, R::kBadLength},
        {"length 2^31 - 1", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, R::kBadLength, R::kBadLength},
        {"wide length 2, three bytes", {2, 0, 0, 0, 'a', 0, 'b'}, 6, R::kBadLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool seekable : {true, false}) {
            UnseekableBuf pipe1(StringOf(c.bytes)), pipe2(StringOf(c.bytes));
            std::istringstream s1(StringOf(c.bytes)), s2(StringOf(c.bytes));
            std::istream u1(&pipe1), u2(&pipe2);
            KAM_BinaryReader narrow(seekable ? static_cast<std::istream&>(s1) : u1);
            KAM_BinaryReader wide(seekable ? static_cast<std::istream&>(s2) : u2);
            KAM_String t;
            KAM_WString w;
            EXPECT_EQ(narrow.ReadString(t), c.narrow);
            EXPECT_EQ(wide.ReadWString(w), c.wide);
        }
    }
}

TEST(BinaryReaderArrays, RoundTripOfEveryArrayKind) {
    for (int n : {0, 1, 7, 2000}) {
        SCOPED_TRACE(n);
        KAM_Array<int> ints;
        KAM_Array<double> doubles;
        KAM_Array<bool> bools;
        for (int i = 0; i < n; ++i) {
            ints.Append(i * 7919 - 1000);
            doubles.Append(std::ldexp(1.0 + i, -i % 50));
            bools.Append(i % 3 == 0);
        }
        const std::string bytes = Written([&](KAM_BinaryWriter& w) {
            EXPECT_EQ(w.WriteIntArray(ints), 4 + 4 * n);
            EXPECT_EQ(w.WriteDoubleArray(doubles), 4 + 8 * n);
            EXPECT_EQ(w.WriteBoolArray(bools), 4 + n);
        });
        std::istringstream in(bytes);
        KAM_BinaryReader r(in);
        KAM_Array<int> ints2;
        KAM_Array<double> doubles2;
        KAM_Array<bool> bools2;
        int a = -1, b = -1, c = -1;
        EXPECT_EQ(r.ReadIntArray(ints2, a), 4 + 4 * n);
        EXPECT_EQ(r.ReadDoubleArray(doubles2, b), 4 + 8 * n);
        EXPECT_EQ(r.ReadBoolArray(bools2, c), 4 + n);
        EXPECT_EQ(a, n);
        EXPECT_EQ(c, n);
        EXPECT_TRUE(ints2 == ints);
        EXPECT_TRUE(doubles2 == doubles);
        EXPECT_TRUE(bools2 == bools);
    }
}

TEST(BinaryReaderArrays, ShortOrHostileCounts) {
    struct Case {
        const char* name;
        std::vector<int> bytes;
        int result;
        int count;
        int elements;
    };
    const Case cases[] = {
        {"exhausted", {}, KAM_BadCount, 0, 0},
        {"count cut", {1, 0}, KAM_BadCount, 0, 0},
        {"negative count", {0xFE, 0xFF, 0xFF, 0xFF}, KAM_BadCount, 0, 0},
        {"second element cut", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0}, -2, 3, 1},
        {"huge count, two elements", {0x00, 0x65, 0xCD, 0x1D, 1, 0, 0, 0, 2, 0, 0, 0}, -3, 500000000, 2},
        {"count beyond an int result", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}, KAM_BadCount, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool seekable : {true, false}) {
            SCOPED_TRACE(seekable);
            UnseekableBuf pipe(StringOf(c.bytes));
            std::istringstream s(StringOf(c.bytes));
            std::istream u(&pipe);
            KAM_BinaryReader r(seekable ? static_cast<std::istream&>(s) : u);
            KAM_Array<int> values;
            values.Append(99);
            int count = -7;
            EXPECT_EQ(r.ReadIntArray(values, count), c.result);
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(values.GetCount(), c.elements);
            EXPECT_LE(values.GetCapacity(), 1 << 16) << "room follows the data, not the count";
        }
    }
}

}  // namespace
