// The .k3dm reader and writer: every kind of object and chunk round-trips byte for byte, and every
// truncation, every changed byte (by its record's checksum), a count or record length beyond the file,
// trailing bytes and damaged tables are refused with the output left empty.
#include "platform/rhino/host/k3dm_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/rhino/host/scene_reader.h"

namespace {

using kamhost::K3dmFile;

std::vector<unsigned char> Bytes(const K3dmFile& f) {
    ON_MemoryArchive out(ON::write3dm);
    EXPECT_TRUE(kamhost::WriteK3dm(f, out));
    return out.Bytes();
}

bool Read(const std::vector<unsigned char>& bytes, K3dmFile& f, std::string& error) {
    ON_MemoryArchive in(bytes.data(), bytes.size());
    return kamhost::ReadK3dm(in, f, error);
}

// Every object of the example scene, an instance of two of its parts, and two chunks.
K3dmFile Fixture() {
    std::ifstream in(KAM_SOURCE_DIR "/examples/scene.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    kamhost::Scene scene;
    std::string error;
    EXPECT_TRUE(kamhost::ReadScene(text.str(), "scene.json", scene, error)) << error;
    K3dmFile f;
    f.has_tolerance = true;
    f.tolerance = 0.01;
    f.layers = {{ON_wString(L"Default"), true}, {ON_wString(L"Reference"), false}};
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        kamhost::K3dmObject o;
        (void)ON_UuidFromString(("00000000-0000-0000-0000-0000000000" + std::to_string(10 + i)).c_str(),
                                o.attributes.m_uuid);
        o.attributes.m_name = ON_wString(L"o");
        o.attributes.m_layer_index = static_cast<int>(i % 2);
        o.attributes.SetVisible(i != 3);
        o.geometry = std::move(scene.objects[i].geometry);
        f.objects.push_back(std::move(o));
    }
    kamhost::K3dmObject instance;
    (void)ON_UuidFromString("00000000-0000-0000-0000-000000000099", instance.attributes.m_uuid);
    instance.parts.emplace_back(new ON_Point(ON_3dPoint(1, 2, 3)));
    instance.parts.emplace_back(ON_Geometry::Cast(f.objects[0].geometry->Duplicate()));
    instance.xform = ON_Xform::Translation(ON_3dVector(0, 0, 1));
    f.objects.push_back(std::move(instance));
    ON_UUID a, b;
    (void)ON_UuidFromString("6a3c1f0e-2b4d-4c8e-9f10-00000000000a", a);
    (void)ON_UuidFromString("6a3c1f0e-2b4d-4c8e-9f10-00000000000b", b);
    f.chunks.push_back({a, {1, 2, 3, 4, 5}});
    f.chunks.push_back({b, {}});
    return f;
}

TEST(K3dmArchive, EveryKindRoundTripsByteForByte) {
    const K3dmFile f = Fixture();
    ASSERT_GE(f.objects.size(), 7u);
    const std::vector<unsigned char> bytes = Bytes(f);
    K3dmFile back;
    std::string error;
    ASSERT_TRUE(Read(bytes, back, error)) << error;
    EXPECT_EQ(Bytes(back), bytes);
    ASSERT_EQ(back.objects.size(), f.objects.size());
    EXPECT_EQ(back.objects.back().parts.size(), 2u);
    EXPECT_EQ(back.objects.back().xform.m_xform[2][3], 1.0);
    EXPECT_FALSE(back.objects[3].attributes.IsVisible());
    ASSERT_EQ(back.chunks.size(), 2u);
    EXPECT_EQ(back.chunks[0].bytes, (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(back.chunks[1].bytes.empty());
}

TEST(K3dmArchive, EveryTruncationIsRefusedAndLeavesNothing) {
    const std::vector<unsigned char> bytes = Bytes(Fixture());
    for (size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        K3dmFile back;
        back.layers.push_back({});
        std::string error;
        ASSERT_FALSE(Read(cut, back, error)) << n;
        EXPECT_TRUE(back.layers.empty() && back.objects.empty() && back.chunks.empty());
        EXPECT_FALSE(error.empty());
    }
}

// The records of a file as the format lays them out, found by walking it independently of the
// reader: the header, then length-prefixed records each followed by its CRC-32.
struct Record {
    std::string name;   // as the reader's messages name it
    size_t begin, end;  // its bytes, the length and CRC included
};

std::vector<Record> Records(const std::vector<unsigned char>& b, size_t objects, size_t chunks) {
    auto int_at = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, &b[at], 4);
        return static_cast<size_t>(v);
    };
    std::vector<Record> out{{"in the header", 0, 8 + 4 + 1 + 8 + 4 + 4 + 4}};
    size_t at = out[0].end;
    for (size_t i = 0; i < 1 + objects + chunks; ++i) {
        const std::string name = i == 0         ? "in the layer table"
                                 : i <= objects ? "at object " + std::to_string(i - 1)
                                                : "at plug-in chunk " + std::to_string(i - 1 - objects);
        out.push_back({name, at, at + 4 + int_at(at) + 4});
        at = out.back().end;
    }
    EXPECT_EQ(at, b.size());
    return out;
}

TEST(K3dmArchive, EveryChangedByteIsRefusedNamingItsRecord) {
    const K3dmFile f = Fixture();
    const std::vector<unsigned char> good = Bytes(f);
    const std::vector<Record> records = Records(good, f.objects.size(), f.chunks.size());
    for (const Record& r : records) {
        for (size_t at = r.begin; at < r.end; ++at) {
            for (unsigned char flip : {0x01, 0x80, 0xFF}) {
                std::vector<unsigned char> bytes = good;
                bytes[at] ^= flip;
                K3dmFile back;
                std::string error;
                ASSERT_FALSE(Read(bytes, back, error)) << r.name << " byte " << at;
                EXPECT_TRUE(back.layers.empty() && back.objects.empty() && back.chunks.empty());
                // The magic and the version say what the file is before any checksum is read.
                const bool identity = at < 8 + 4;
                const bool named = error.find(r.name) != std::string::npos ||
                                   (identity && (error.find("not a .k3dm archive") != std::string::npos ||
                                                 error.find("version") != std::string::npos));
                ASSERT_TRUE(named) << "byte " << at << " of " << r.name << ": " << error;
            }
        }
    }
}

TEST(K3dmArchive, DamagedFilesSayWhatIsWrong) {
    const K3dmFile fixture = Fixture();
    const std::vector<unsigned char> good = Bytes(fixture);
    const std::vector<Record> records = Records(good, fixture.objects.size(), fixture.chunks.size());
    // The last chunk is empty (its uuid alone); the one before holds 5 bytes.
    const size_t last = records.back().begin;
    const size_t before_last = records[records.size() - 2].begin;
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* message;
    };
    auto put_int = [](std::vector<unsigned char>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    // Read without the checksums, so that each reaches the check it is about.
    const Case cases[] = {
        {"another format", [](std::vector<unsigned char>& b) { b[0] = '{'; }, "not a .k3dm archive"},
        {"a document of the first version", [&](std::vector<unsigned char>& b) { put_int(b, 8, 1); },
         "version 1, not 2"},
        {"a record longer than the file", [&](std::vector<unsigned char>& b) { put_int(b, last, 1 << 20); },
         "at plug-in chunk 1 (a length beyond"},
        {"a negative record length", [&](std::vector<unsigned char>& b) { put_int(b, before_last, -1); },
         "at plug-in chunk 0 (a length beyond"},
        {"bytes after the end", [](std::vector<unsigned char>& b) { b.push_back(0); }, "bytes after the end"},
        {"an object count beyond the file", [&](std::vector<unsigned char>& b) { put_int(b, 8 + 4 + 1 + 8, 1 << 27); },
         "beyond the file"},
        {"a layer count beyond its record",
         [&](std::vector<unsigned char>& b) { put_int(b, records[1].begin + 4, 1 << 27); }, "layer table"},
        {"a second chunk of one plug-in",
         [&](std::vector<unsigned char>& b) { std::memcpy(&b[last + 4], &b[before_last + 4], 16); }, "two chunks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        K3dmFile back;
        std::string error;
        ON_MemoryArchive in(bytes.data(), bytes.size());
        EXPECT_FALSE(kamhost::ReadK3dm(in, back, error, kamhost::K3dmChecksums::ignore));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(back.objects.empty());
    }
    // Tables the document would refuse: two layers of one name (case aside), a layer index out of range,
    // an id held twice.
    struct Table {
        const char* name;
        std::function<void(K3dmFile&)> damage;
        const char* message;
    };
    const Table tables[] = {
        {"layer names", [](K3dmFile& f) { f.layers[1].name = ON_wString(L"DEFAULT"); }, "is taken"},
        {"layer index", [](K3dmFile& f) { f.objects[0].attributes.m_layer_index = 2; }, "layer index out of range"},
        {"ids", [](K3dmFile& f) { f.objects[1].attributes.m_uuid = f.objects[0].attributes.m_uuid; }, "held twice"},
        // Each knot finite, their span not: the domain's length would overflow.
        {"knot span",
         [](K3dmFile& f) {
             auto line = std::make_unique<ON_NurbsCurve>(3, false, 2, 2);
             (void)line->SetKnot(0, -1e308);
             (void)line->SetKnot(1, 1e308);
             (void)line->SetCV(0, ON_4dPoint(0, 0, 0, 1));
             (void)line->SetCV(1, ON_4dPoint(1, 0, 0, 1));
             f.objects[0].geometry = std::move(line);
         },
         "invalid geometry"},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        K3dmFile f = Fixture();
        t.damage(f);
        K3dmFile back;
        std::string error;
        EXPECT_FALSE(Read(Bytes(f), back, error));
        EXPECT_NE(error.find(t.message), std::string::npos) << error;
    }
}

}  // namespace
