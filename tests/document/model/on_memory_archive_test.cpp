// Memory archives for host geometry: the embedded host-object record, the archives' seek and read
// rules, and the serialised bytes of one object.
#include "document/model/on_memory_archive.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "tests/support/unseekable_buf.h"

namespace {

std::unique_ptr<ON_Object> Cubic() {
    auto c = std::make_unique<ON_NurbsCurve>(3, true, 4, 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(c->SetCV(i, ON_4dPoint(i, i * i * 0.5, -i, 1.0 + 0.1 * i)));
    EXPECT_TRUE(c->MakeClampedUniformKnotVector(0.5));
    return c;
}

std::unique_ptr<ON_Object> Quad() {
    auto m = std::make_unique<ON_Mesh>();
    EXPECT_TRUE(m->SetVertex(0, ON_3dPoint(0, 0, 0)));
    EXPECT_TRUE(m->SetVertex(1, ON_3dPoint(1, 0, 0)));
    EXPECT_TRUE(m->SetVertex(2, ON_3dPoint(1, 1, 0)));
    EXPECT_TRUE(m->SetVertex(3, ON_3dPoint(0, 1, 0.5)));
    EXPECT_TRUE(m->SetQuad(0, 0, 1, 2, 3));
    for (int i = 0; i < 4; ++i) m->m_C.Append(ON_Color(255, 10 * i, 0));
    return m;
}

// The object's archive image, the form in which two objects are compared.
std::string Image(const ON_Object& object) {
    int count = 0;
    unsigned char* bytes = nullptr;
    SerializeONObject(object, count, bytes);
    std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    std::free(bytes);
    return image;
}

std::string Record(const ON_Object& object, int* result) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    KAM_ON_WriteArchive archive(&writer);
    *result = WriteONObjectToStream(archive, object);
    return out.str();
}

}  // namespace

TEST(HostObjectRecord, RoundTripsToAnEqualObjectWithTheSameByteCount) {
    const std::unique_ptr<ON_Object> objects[] = {
        Cubic(), Quad(), std::make_unique<ON_LineCurve>(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6))};
    for (const auto& object : objects) {
        SCOPED_TRACE(object->ClassId()->ClassName());
        int written = 0;
        const std::string bytes = Record(*object, &written);
        ASSERT_GT(written, 4);
        EXPECT_EQ(written, static_cast<int>(bytes.size()));
        for (bool pipe : {false, true}) {
            UnseekableBuf pipeBuf(bytes + "tail");
            std::istringstream seekable(bytes + "tail");
            std::istream piped(&pipeBuf);
            KAM_BinaryReader reader(pipe ? piped : static_cast<std::istream&>(seekable));
            KAM_ON_ReadArchive archive(&reader);
            ON_Object* read = nullptr;
            ASSERT_EQ(ReadONObjectFromStream(archive, read), written);
            ASSERT_NE(read, nullptr);
            const std::unique_ptr<ON_Object> owned(read);
            EXPECT_EQ(Image(*owned), Image(*object));
            // The record used exactly its bytes.
            std::string rest(4, '\0');
            reader.Stream().read(rest.data(), 4);
            EXPECT_EQ(rest, "tail");
        }
    }
}

TEST(HostObjectRecord, StoredLengthsThatCannotBeTrueAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    auto length = [](int n) {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        EXPECT_EQ(writer.WriteInt(n), 4);
        return out.str();
    };
    const Case cases[] = {
        {"fewer than four bytes", "ab", kHostLengthUnreadable},
        {"negative", length(-1), kHostBytesUnreadable},
        {"most negative", length(INT_MIN), kHostBytesUnreadable},
        {"largest", length(INT_MAX), kHostBytesUnreadable},
        {"beyond the stream", length(1 << 20) + "abc", kHostBytesUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool pipe : {false, true}) {
            UnseekableBuf pipeBuf(c.bytes);
            std::istringstream seekable(c.bytes);
            std::istream piped(&pipeBuf);
            KAM_BinaryReader reader(pipe ? piped : static_cast<std::istream&>(seekable));
            KAM_ON_ReadArchive archive(&reader);
            ON_Object* read = nullptr;
            EXPECT_EQ(ReadONObjectFromStream(archive, read), c.code);
            EXPECT_EQ(read, nullptr);
            EXPECT_LE(archive.GetCapacity(), 1u);
        }
    }
    // A length of 0 and bytes that hold no object read, leaving the object empty.
    std::istringstream in(length(0));
    KAM_BinaryReader reader(in);
    KAM_ON_ReadArchive archive(&reader);
    ON_Object* read = nullptr;
    EXPECT_EQ(ReadONObjectFromStream(archive, read), 4);
    EXPECT_EQ(read, nullptr);
}

TEST(MemoryArchive, ReadArchiveEndAndSeekRules) {
    const std::string bytes = "0123456789";
    const size_t n = bytes.size();
    KAM_ON_ReadArchive archive;
    ASSERT_TRUE(archive.Fill(bytes.data(), n));
    EXPECT_EQ(archive.GetCapacity(), n + 1);
    char c = 0;
    for (size_t i = 0; i < n; ++i) {
        EXPECT_FALSE(archive.AtEnd()) << i;
        ASSERT_EQ(archive.Read(1, &c), 1u);
        EXPECT_EQ(c, bytes[i]);
    }
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(archive.Read(1, &c), 0u);
    EXPECT_EQ(archive.Write(1, &c), 0u);

    EXPECT_TRUE(archive.SeekFromStartOfFile(n - 1));
    EXPECT_EQ(archive.CurrentPosition(), n - 1);
    EXPECT_FALSE(archive.SeekFromStartOfFile(n));
    EXPECT_EQ(archive.CurrentPosition(), n - 1);
    EXPECT_TRUE(archive.SeekFromCurrentPosition(1));
    EXPECT_FALSE(archive.SeekFromCurrentPosition(1));
    EXPECT_FALSE(archive.SeekFromCurrentPosition(-static_cast<int>(n) - 1));
    EXPECT_EQ(archive.CurrentPosition(), n);
    EXPECT_TRUE(archive.SeekFromCurrentPosition(-static_cast<int>(n)));
    char all[16] = {};
    EXPECT_EQ(archive.Read(n + 1, all), 0u);
    EXPECT_EQ(archive.Read(n, all), n);
    EXPECT_TRUE(archive.Flush());
}

TEST(MemoryArchive, WriteArchiveGrowsPastItsFirstCapacityAndReadsNothing) {
    KAM_ON_WriteArchive archive;
    EXPECT_EQ(archive.GetCapacity(), KAM_ON_WriteArchive::kInitialCapacity);
    std::string chunk(3000, 'x');
    for (int i = 0; i < 5; ++i) {
        chunk[0] = static_cast<char>('a' + i);
        ASSERT_EQ(archive.Write(chunk.size(), chunk.data()), chunk.size());
    }
    EXPECT_EQ(archive.GetEnd(), 15000u);
    EXPECT_GE(archive.GetCapacity(), 15000u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(archive.GetData()[3000 * i], 'a' + i);
    // Rewriting inside keeps the end.
    ASSERT_TRUE(archive.SeekFromStartOfFile(10));
    ASSERT_EQ(archive.Write(1, "z"), 1u);
    EXPECT_EQ(archive.GetEnd(), 15000u);
    char c;
    EXPECT_EQ(archive.Read(1, &c), 0u);
}

TEST(MemoryArchive, SerializeHandsOverTheImageOrNothing) {
    const std::unique_ptr<ON_Object> curve = Cubic();
    int count = 0;
    unsigned char* bytes = nullptr;
    SerializeONObject(*curve, count, bytes);
    ASSERT_GT(count, 0);
    ASSERT_NE(bytes, nullptr);
    KAM_ON_ReadArchive archive;
    ASSERT_TRUE(archive.Fill(bytes, static_cast<size_t>(count)));
    std::free(bytes);
    ON_Object* read = nullptr;
    ASSERT_EQ(archive.ReadObject(&read), ON_BinaryArchive::kReadObject);
    const std::unique_ptr<ON_Object> owned(read);
    EXPECT_EQ(Image(*owned), Image(*curve));

    // The root class has no archive form.
    const ON_Object plain;
    count = 99;
    bytes = reinterpret_cast<unsigned char*>(&count);
    SerializeONObject(plain, count, bytes);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bytes, nullptr);
    int result = 0;
    EXPECT_EQ(Record(plain, &result), "");
    EXPECT_EQ(result, kHostObjectNotWritten);
}
