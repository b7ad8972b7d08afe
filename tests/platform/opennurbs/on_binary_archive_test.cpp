// The archive: typed values and objects survive a round trip byte for byte, truncations and damaged
// lengths fail with the output unset, and unknown classes are skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_material.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_text_dot.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/support/on_archive_checks.h"
#include "tests/support/temp_folder.h"

namespace {

using on_archive::Written;

std::vector<std::unique_ptr<ON_Object>> Objects() {
    std::mt19937 rng(77);
    std::vector<std::unique_ptr<ON_Object>> out;
    out.push_back(std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 3, true, 4, {1, 2})));
    out.push_back(std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 2, false, 3, {})));
    out.push_back(std::make_unique<ON_LineCurve>(ON_Line(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6)), -2.0, 7.5));
    const ON_Plane plane(ON_3dPoint(0, 1, 2), ON_3dVector(1, -1, 3));
    out.push_back(std::make_unique<ON_ArcCurve>(ON_Arc(ON_Circle(plane, 0.75), ON_Interval(0.5, 2.0)), 1.0, 3.0));
    ON_3dPointArray pts;
    for (int i = 0; i < 6; ++i) pts.Append(ON_3dPoint(i, -i, i * i));
    out.push_back(std::make_unique<ON_PolylineCurve>(pts));
    return out;
}

TEST(OnBinaryArchive, EveryClassRoundTripsByteForByte) {
    for (const auto& object : Objects()) {
        SCOPED_TRACE(object->ClassId()->ClassName());
        const std::vector<unsigned char> bytes = Written(*object);
        ON_MemoryArchive in(bytes.data(), bytes.size());
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(read->ClassId(), object->ClassId());
        EXPECT_EQ(Written(*read), bytes);
        const ON_Curve* a = ON_Curve::Cast(object.get());
        const ON_Curve* b = ON_Curve::Cast(read);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->Domain(), b->Domain());
        EXPECT_EQ(on_test::MaxDistance(*a, *b, 50), 0.0);
    }
}

TEST(OnBinaryArchive, TruncationAtEveryLengthFailsWithTheOutputUnset) {
    for (const auto& object : Objects()) {
        SCOPED_TRACE(object->ClassId()->ClassName());
        on_archive::ExpectEveryTruncationFails(*object);
    }
}

TEST(OnBinaryArchive, DamagedLengthsAndCountsFail) {
    const ON_NurbsCurve curve = on_test::RandomCurve(*std::make_unique<std::mt19937>(5), 3, false, 4, {1});
    const std::vector<unsigned char> good = Written(curve);
    struct Case {
        const char* name;
        size_t offset;
        int32_t value;
    };
    // After the 16-byte class UUID: the payload length, then dimension, rational flag, order, count.
    const Case cases[] = {{"negative length", 16, -1},
                          {"length past the end", 16, 1 << 30},
                          {"short length", 16, 10},
                          {"huge CV count", 16 + 4 + 4 + 1 + 4, 1 << 28},
                          {"negative CV count", 16 + 4 + 4 + 1 + 4, -5},
                          {"order 0", 16 + 4 + 4 + 1, 0},
                          {"order 40", 16 + 4 + 4 + 1, 40},
                          {"dimension 0", 16 + 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = on_archive::Patched(good, c.offset, c.value);
        ON_MemoryArchive in(bytes.data(), bytes.size());
        ON_Object* read = nullptr;
        EXPECT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadFailed);
        EXPECT_EQ(read, nullptr);
    }
    // A reader never takes an output that is already set.
    ON_MemoryArchive in(good.data(), good.size());
    ON_NurbsCurve held;
    ON_Object* taken = &held;
    EXPECT_EQ(in.ReadObject(&taken), ON_BinaryArchive::kReadFailed);
    EXPECT_EQ(taken, &held);
}

// One object of every class the archive reads, of a shape that the seed varies.
std::vector<std::unique_ptr<ON_Object>> EveryClass(unsigned seed) {
    std::mt19937 rng(seed);
    const double s = 1.0 + seed;
    std::vector<std::unique_ptr<ON_Object>> out;
    const ON_NurbsCurve nurbs = on_test::RandomCurve(rng, 3, true, 3, {1});
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(s, 1, 2));
    out.push_back(std::make_unique<ON_NurbsCurve>(nurbs));
    out.push_back(std::make_unique<ON_LineCurve>(line));
    out.push_back(std::make_unique<ON_ArcCurve>(ON_Arc(ON_Circle(ON_Plane(), s), ON_Interval(0.1, 2.0))));
    ON_3dPointArray pts;
    for (int i = 0; i < 4; ++i) pts.Append(ON_3dPoint(i, s * i, 0));
    out.push_back(std::make_unique<ON_PolylineCurve>(pts));
    auto surface = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(surface->SetCV(i, j, ON_3dPoint(i, j, s * i * j)));
    EXPECT_TRUE(surface->SetKnot(0, 0, 0.0) && surface->SetKnot(0, 1, s));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(surface->SetKnot(1, k, k));
    auto sum = std::make_unique<ON_SumSurface>();
    EXPECT_TRUE(sum->Create(nurbs, line));
    auto rev = std::make_unique<ON_RevSurface>();
    EXPECT_TRUE(rev->Create(line, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, s)));
    auto extrusion = std::make_unique<ON_Extrusion>();
    EXPECT_TRUE(extrusion->Create(nurbs, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, s, 1))));
    auto poly = std::make_unique<ON_PolyCurve>();
    EXPECT_TRUE(poly->Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))));
    EXPECT_TRUE(poly->Append(new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(1, s, 0))));
    auto uv = std::make_unique<ON_LineCurve>(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0.5 * s, 0));
    uv->m_dim = 2;
    auto on_surface = std::make_unique<ON_CurveOnSurface>(uv.release(), nullptr, new ON_NurbsSurface(*surface));
    auto mesh = std::make_unique<ON_Mesh>();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(mesh->SetVertex(i, ON_3dPoint(i % 2, i / 2, s)));
    EXPECT_TRUE(mesh->SetQuad(0, 0, 1, 3, 2));
    ON_Texture texture;
    texture.m_filename = seed % 2 ? L"wood.png" : L"stone.jpg";
    texture.m_mode = seed % 2 ? ON_Texture::MODE::decal_texture : ON_Texture::MODE::blend_texture;
    texture.m_blend_constant_A = 0.1 * s;
    texture.m_blend_A0 = 0.2 * s;
    auto material = std::make_unique<ON_Material>();
    material->SetShine(s);
    material->m_ambient = ON_Color(seed, 2, 3);
    material->m_emission = ON_Color(4, seed, 6);
    material->m_reflection = ON_Color(7, 8, seed);
    material->m_transparent = ON_Color(seed, seed, 9);
    material->m_index_of_refraction = 1.0 + s;
    material->m_material_name = seed % 2 ? L"Oak" : L"Granite";
    EXPECT_EQ(material->AddTexture(texture), 0);
    out.push_back(std::move(surface));
    out.push_back(std::move(sum));
    out.push_back(std::move(rev));
    out.push_back(std::move(extrusion));
    out.push_back(std::move(poly));
    out.push_back(std::move(on_surface));
    out.push_back(std::move(mesh));
    out.push_back(std::make_unique<ON_Texture>(texture));
    out.push_back(std::move(material));
    out.push_back(std::make_unique<ON_Point>(ON_3dPoint(s, 2, 3)));
    out.push_back(std::make_unique<ON_TextDot>(ON_3dPoint(1, s, 3), seed % 2 ? L"A" : L"Mod\u00e8le"));
    return out;
}

TEST(OnBinaryArchive, EveryReaderLeavesItsObjectAsItWasWhenItFails) {
    const auto held = EveryClass(1), other = EveryClass(2);
    ASSERT_EQ(held.size(), other.size());
    for (size_t k = 0; k < held.size(); ++k) {
        SCOPED_TRACE(held[k]->ClassId()->ClassName());
        const std::vector<unsigned char> before = Written(*held[k]);
        const std::vector<unsigned char> envelope = Written(*other[k]);
        ASSERT_NE(envelope, before);
        const std::vector<unsigned char> payload(envelope.begin() + 20, envelope.end());
        // Every cut of another object's payload fails, and the object reads on as it was.
        for (size_t n = 0; n < payload.size(); ++n) {
            std::unique_ptr<ON_Object> target(held[k]->Duplicate());
            ON_MemoryArchive in(payload.data(), n);
            EXPECT_FALSE(target->Read(in)) << n;
            EXPECT_EQ(Written(*target), before) << n;
        }
        std::unique_ptr<ON_Object> target(held[k]->Duplicate());
        ON_MemoryArchive in(payload.data(), payload.size());
        EXPECT_TRUE(target->Read(in));
        EXPECT_EQ(Written(*target), envelope);
    }
    // As found: a 2-point curve read from the 4 bytes 03 00 00 00 kept its points.
    ON_NurbsCurve two(3, false, 2, 2);
    const unsigned char four[] = {3, 0, 0, 0};
    ON_MemoryArchive in(four, sizeof four);
    EXPECT_FALSE(two.Read(in));
    EXPECT_EQ(two.CVCount(), 2);
}

TEST(OnBinaryArchive, UnknownClassIsSkippedAndTheNextObjectRead) {
    ON_MemoryArchive out(ON::write3dm);
    ON_UUID stranger;
    ASSERT_TRUE(ON_CreateUuid(stranger));
    ASSERT_TRUE(out.WriteUuid(stranger));
    ASSERT_TRUE(out.WriteInt(3));
    ASSERT_TRUE(out.WriteChar('a') && out.WriteChar('b') && out.WriteChar('c'));
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    ASSERT_TRUE(out.WriteObject(line));
    ON_MemoryArchive in(out.Bytes().data(), out.Bytes().size());
    ON_Object* read = nullptr;
    EXPECT_EQ(in.ReadObject(&read), ON_BinaryArchive::kSkippedUnknownClass);
    EXPECT_EQ(read, nullptr);
    ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
    std::unique_ptr<ON_Object> owned(read);
    ASSERT_NE(ON_LineCurve::Cast(read), nullptr);
    EXPECT_EQ(ON_LineCurve::Cast(read)->m_line.to, ON_3dPoint(1, 1, 1));
}

TEST(OnBinaryArchive, TypedValuesRoundTripInTheDocumentedLayout) {
    ON_MemoryArchive out(ON::write3dm);
    const wchar_t wide[] = {L'K', static_cast<wchar_t>(0xE9), static_cast<wchar_t>(0x20AC),
                            static_cast<wchar_t>(0x1F600), 0};
    ON_SimpleArray<int> ints;
    ints.Append(-7);
    ints.Append(1 << 30);
    ON_ClassArray<ON_wString> texts;
    texts.Append(ON_wString(L"a"));
    texts.Append(ON_wString(L""));
    ASSERT_TRUE(out.WriteInt(-2));
    ASSERT_TRUE(out.WriteDouble(0.1));
    ASSERT_TRUE(out.WriteBool(true));
    ASSERT_TRUE(out.WriteString(ON_String("key")));
    ASSERT_TRUE(out.WriteString(ON_wString(wide)));
    ASSERT_TRUE(out.WriteComponentIndex(ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, 4)));
    ASSERT_TRUE(out.WriteArray(ints));
    ASSERT_TRUE(out.WriteArray(texts));
    ASSERT_TRUE(out.Write3dmChunkVersion(2, 0));
    EXPECT_FALSE(out.Write3dmChunkVersion(16, 0));
    const std::vector<unsigned char>& b = out.Bytes();
    // Little-endian 4-byte integer, then the double's bits, then one byte for true.
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 4),
              (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(b[4], 0x9A);
    EXPECT_EQ(b[11], 0x3F);
    EXPECT_EQ(b[12], 1);
    // The wide text as UTF-16 units: 4 of them, the one above U+FFFF written as '?'.
    const size_t w = 13 + 4 + 3;
    EXPECT_EQ(b[w], 4);
    EXPECT_EQ(b[w + 4 + 2], 0xE9);
    EXPECT_EQ(b[w + 4 + 4], 0xAC);
    EXPECT_EQ(b[w + 4 + 5], 0x20);
    EXPECT_EQ(b[w + 4 + 6], '?');

    ON_MemoryArchive in(b.data(), b.size());
    int i = 0;
    double x = 0.0;
    bool flag = false;
    ON_String key;
    ON_wString text;
    ON_COMPONENT_INDEX ci;
    ON_SimpleArray<int> ints_back;
    ON_ClassArray<ON_wString> texts_back;
    int major = -1, minor = -1;
    ASSERT_TRUE(in.ReadInt(&i) && in.ReadDouble(&x) && in.ReadBool(&flag) && in.ReadString(key) &&
                in.ReadString(text) && in.ReadComponentIndex(ci) && in.ReadArray(ints_back) &&
                in.ReadArray(texts_back) && in.Read3dmChunkVersion(&major, &minor));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(x, 0.1);
    EXPECT_TRUE(flag);
    EXPECT_STREQ(key, "key");
    EXPECT_EQ(text.Length(), 4);
    EXPECT_EQ(text[2], static_cast<wchar_t>(0x20AC));
    EXPECT_EQ(text[3], L'?');
    EXPECT_EQ(ci, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, 4));
    ASSERT_EQ(ints_back.Count(), 2);
    EXPECT_EQ(ints_back[1], 1 << 30);
    ASSERT_EQ(texts_back.Count(), 2);
    EXPECT_TRUE(texts_back[1].IsEmpty());
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.ReadInt(&i));
    EXPECT_EQ(i, -2);
    // Reading a write archive or writing a read archive fails.
    EXPECT_FALSE(out.ReadInt(&i));
    EXPECT_FALSE(in.WriteInt(1));
}

TEST(OnBinaryArchive, FileArchiveReadsWhatItWrote) {
    KAM_TestFolder folder;
    const std::string path = folder.Sub("curves.bin");
    const auto objects = Objects();
    {
        ON_FileArchive out(path.c_str(), ON::write3dm);
        ASSERT_TRUE(out.IsOpen());
        for (const auto& o : objects) ASSERT_TRUE(out.WriteObject(*o));
        ASSERT_TRUE(out.Flush());
        ASSERT_TRUE(out.Close());
    }
    ON_FileArchive in(path.c_str(), ON::read3dm);
    ASSERT_TRUE(in.IsOpen());
    for (const auto& o : objects) {
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        EXPECT_EQ(Written(*read), Written(*o));
    }
    EXPECT_TRUE(in.AtEnd());
    ON_Object* none = nullptr;
    EXPECT_EQ(in.ReadObject(&none), ON_BinaryArchive::kReadFailed);
    EXPECT_FALSE(ON_FileArchive(folder.Sub("missing.bin").c_str(), ON::read3dm).IsOpen());
}

}  // namespace
