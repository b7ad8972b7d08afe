#include "core/binary_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include "core/binary_writer.h"
#include "tests/core/binary_test_util.h"

namespace {

struct P3 { double x, y, z; };

// A stream that cannot seek, as a pipe or socket would be: the reader cannot know what remains.
class UnseekableBuf : public std::stringbuf {
public:
    explicit UnseekableBuf(const std::string& s) : std::stringbuf(s, std::ios_base::in) {}
protected:
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
};

TEST(BinaryReader, DecodesTheByteForms) {
    struct Case {
        const char* name;
        std::vector<int> bytes;
        std::function<int(KAM_BinaryReader&, std::string&)> read;  // describes what it read
        int result;
        std::string value;
    };
    auto num = [](auto v) { std::ostringstream s; s << v; return s.str(); };
    const Case cases[] = {
        {"int -2", {0xFE, 0xFF, 0xFF, 0xFF}, [&](KAM_BinaryReader& r, std::string& s) { int v = 0; int n = r.ReadInt(v); s = num(v); return n; }, 4, "-2"},
        {"uint", {0xFE, 0xFF, 0xFF, 0xFF}, [&](KAM_BinaryReader& r, std::string& s) { unsigned v = 0; int n = r.ReadUInt(v); s = num(v); return n; }, 4, "4294967294"},
        {"long -2", {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, [&](KAM_BinaryReader& r, std::string& s) { int32_t v = 0; int n = r.ReadLong(v); s = num(v); return n; }, 8, "-2"},
        {"long with bad padding", {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, [&](KAM_BinaryReader& r, std::string&) { int32_t v = 0; return r.ReadLong(v); }, -1, ""},
        {"bool '1'", {0x31}, [&](KAM_BinaryReader& r, std::string& s) { bool v = false; int n = r.ReadBool(v); s = num(v); return n; }, 1, "1"},
        {"bool other byte", {0x01}, [&](KAM_BinaryReader& r, std::string& s) { bool v = true; int n = r.ReadBool(v); s = num(v); return n; }, 1, "0"},
        {"bool at end", {}, [&](KAM_BinaryReader& r, std::string&) { bool v; return r.ReadBool(v); }, -1, ""},
        {"double", {0, 0, 0, 0, 0, 0, 0x04, 0xC0}, [&](KAM_BinaryReader& r, std::string& s) { double v = 0; int n = r.ReadDouble(v); s = num(v); return n; }, 8, "-2.5"},
        {"float short", {0, 0, 0x80}, [&](KAM_BinaryReader& r, std::string&) { float v; return r.ReadFloat(v); }, -1, ""},
        {"doubles, second cut", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0}, [&](KAM_BinaryReader& r, std::string& s) { double v[3] = {0, 0, 0}; int n = r.ReadDoubles(3, v); s = num(v[0]); return n; }, -2, "1"},
        {"no doubles", {}, [&](KAM_BinaryReader& r, std::string&) { double v[1]; return r.ReadDoubles(0, v); }, 0, ""},
        {"point, z cut", std::vector<int>(20, 0), [&](KAM_BinaryReader& r, std::string&) { P3 p; return r.ReadPoint3d(p); }, -3, ""},
        {"four floats, fourth cut", std::vector<int>(15, 0), [&](KAM_BinaryReader& r, std::string&) { float f[4]; return r.ReadFloat4(f); }, -4, ""},
        {"upper-case uuid", BytesOf("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90"), [&](KAM_BinaryReader& r, std::string& s) { UUID u{}; int n = r.ReadUuid(u); s = num(u.Data1); return n; }, 36, num(0xA1B2C3D4u)},
        {"uuid cut", BytesOf("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F9"), [&](KAM_BinaryReader& r, std::string&) { UUID u; return r.ReadUuid(u); }, -1, ""},
        {"uuid with NUL", BytesOf(std::string("a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f9\0", 36)),
         [&](KAM_BinaryReader& r, std::string&) { UUID u; return r.ReadUuid(u); }, -1, ""},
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
    const double special[] = {0.0, -0.0, 1e-310, -1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                              1.23432101234321e308, 3.141592653589793};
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
    EXPECT_EQ(r.ReadBool(extra), -1);
}

TEST(BinaryReader, NoReadSucceedsAfterTheStreamRanShort) {
    std::istringstream in(StringOf({1, 0}));
    KAM_BinaryReader r(in);
    int v;
    EXPECT_EQ(r.ReadInt(v), -1);
    bool b;
    EXPECT_EQ(r.ReadBool(b), -1) << "the short read consumed the stream";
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
    EXPECT_EQ(b.RemainingBytes(), -1);
    EXPECT_EQ(b.ReadInt(v), 4);
}

}  // namespace
