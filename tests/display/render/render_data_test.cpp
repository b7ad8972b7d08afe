// Curve and surface render data: lists, the empty edge, and their binary forms as elements.
#include "display/render/render_data.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "display/render/base_material.h"
#include "tests/support/archive_streams.h"
#include "tests/support/render_data_fixtures.h"

namespace {

template <class T>
int ReadElementFrom(const std::string& bytes, KAM_Ptr<T>& out) {
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    return reader.ReadElement(out);
}

std::string UInt(unsigned int v) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(writer.WriteUInt(v), 4);
    return out.str();
}

}  // namespace

TEST(CurveRenderData, PointsRoundTripAndAnEmptyCurveReadsBackEmpty) {
    for (unsigned int n : {0u, 1u, 7u}) {
        SCOPED_TRACE(n);
        const KAM_CurveRenderData_ptr data = MakeCurveRenderData(n, 2.5f);
        int result = 0;
        const std::string bytes = Written(*data, &result);
        EXPECT_EQ(result, static_cast<int>(4 + 12 * n));
        for (bool pipe : {false, true}) {
            KAM_CurveRenderData back;
            const float stale[3] = {7, 7, 7};  // replaced by what is read
            ASSERT_TRUE(back.CopyPoints(1, stale));
            ASSERT_EQ(ReadFrom(back, bytes, pipe), result);
            ExpectSameCurveData(*data, back);
        }
    }
}

TEST(CurveRenderData, CountsTheBytesCannotHoldFailWithoutAllocatingThem) {
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    const Case cases[] = {
        {"no count", "", KAM_CurveRenderData::kCountFailed},
        {"short count", "ab", KAM_CurveRenderData::kCountFailed},
        {"largest count", UInt(0xFFFFFFFFu), KAM_CurveRenderData::kPointsFailed},
        {"count beyond the points", UInt(100000) + std::string(24, '\0'), KAM_CurveRenderData::kPointsFailed},
        {"not finite", UInt(1) + std::string("\0\0\xc0\x7f", 4) + std::string(8, '\0'),
         KAM_CurveRenderData::kPointsFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool pipe : {false, true}) {
            KAM_CurveRenderData data;
            EXPECT_EQ(ReadFrom(data, c.bytes, pipe), c.code);
            EXPECT_EQ(data.GetPointCount(), 0u);
        }
    }
}

TEST(SurfaceRenderData, EmptyDataIsTheUuidAndThreeZeroCounts) {
    KAM_SurfaceRenderData data;
    int result = 0;
    const std::string bytes = Written(data, &result);
    EXPECT_EQ(bytes, std::string("00000000-0000-0000-0000-000000000000") + std::string(12, '\0'));
    EXPECT_EQ(result, 48);
}

TEST(SurfaceRenderData, FullDataRoundTripsAsAnElement) {
    const KAM_SurfaceRenderData_ptr data = MakeFullSurfaceRenderData();
    data->GetSecondRenderData().Append(MakeCurveRenderData(3, 9.0f));
    const std::string bytes = WrittenElement(*data);
    KAM_ObjectRenderData_ptr back;
    ASSERT_EQ(ReadElementFrom(bytes, back), static_cast<int>(bytes.size()));
    const KAM_SurfaceRenderData* surface = KAM_KindCast<KAM_SurfaceRenderData>(back);
    ASSERT_NE(surface, nullptr);
    ExpectSameSurfaceData(*data, *surface);
    EXPECT_TRUE(surface->GetCurveRenderData(1));
    EXPECT_EQ(surface->GetCurveRenderData(1)->GetPointCount(), 0u);
}

TEST(SurfaceRenderData, AnElementOfAnotherClassLeavesAnEmptyEntry) {
    KAM_SurfaceRenderData data;
    data.AddObjectRenderData(MakeCurveRenderData(2, 1.0f));
    // A material in the object list: written as it stands, read back as a gap.
    KAM_SurfaceRenderData written;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    ASSERT_EQ(writer.WriteUuid(data.GetUuid()), 36);
    ASSERT_EQ(writer.WriteInt(0), 4);
    ASSERT_EQ(writer.WriteInt(2), 4);
    KAM_BaseMaterial material;
    ASSERT_GT(material.WriteElement(writer), 0);
    ASSERT_GT(data.GetCurveRenderData(0)->WriteElement(writer), 0);
    ASSERT_EQ(writer.WriteInt(0), 4);
    const std::string body = out.str();
    ASSERT_EQ(ReadFrom(written, body, false), static_cast<int>(body.size()));
    ASSERT_EQ(written.GetObjectRenderData().GetCount(), 2);
    EXPECT_TRUE(written.GetObjectRenderData()[0].IsEmpty());
    EXPECT_TRUE(written.GetCurveRenderData(1));
    // Written again, the gap is left out.
    KAM_SurfaceRenderData again;
    ASSERT_GT(ReadFrom(again, Written(written), false), 0);
    ASSERT_EQ(again.GetObjectRenderData().GetCount(), 1);
    EXPECT_TRUE(again.GetCurveRenderData(0));
}

TEST(SurfaceRenderData, ListQueriesAnswerEmptyOutsideAndForOtherKinds) {
    KAM_SurfaceRenderData data;
    data.AddObjectRenderData(KAM_SurfaceRenderData_ptr::Adopt(new KAM_SurfaceRenderData));
    data.AddObjectRenderData(KAM_RenderMesh_ptr::Adopt(new KAM_RenderMesh));  // no render data: a gap
    data.GetRenderMeshes().Append(KAM_RenderMesh_ptr::Adopt(new KAM_RenderMesh));
    EXPECT_EQ(data.GetObjectRenderData().GetCount(), 2);
    EXPECT_TRUE(data.GetObjectRenderData()[1].IsEmpty());
    EXPECT_FALSE(data.GetCurveRenderData(0));
    EXPECT_FALSE(data.GetCurveRenderData(-1));
    EXPECT_FALSE(data.GetCurveRenderData(2));
    EXPECT_TRUE(data.GetRenderMesh(0));
    EXPECT_FALSE(data.GetRenderMesh(1));
    EXPECT_FALSE(data.GetRenderMesh(-1));
    data.Clear();
    EXPECT_EQ(data.GetRenderMeshes().GetCount() + data.GetObjectRenderData().GetCount(), 0);
}

TEST(SurfaceRenderData, DamagedBodiesFail) {
    const KAM_SurfaceRenderData_ptr data = MakeFullSurfaceRenderData();
    const std::string bytes = WrittenElement(*data);
    // Every flipped byte is caught by the frame (checksum, class id, lengths).
    for (std::size_t i = 0; i < bytes.size(); i += 7) {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
        KAM_ObjectRenderData_ptr back;
        EXPECT_LT(ReadElementFrom(damaged, back), 0) << i;
    }
    // Counts that are negative or beyond the elements that follow.
    struct Case {
        const char* name;
        int meshes, data;
        int code;
    };
    const Case cases[] = {{"negative meshes", -1, 0, KAM_SurfaceRenderData::kRenderMeshesFailed},
                          {"too many meshes", 1000000, 0, KAM_SurfaceRenderData::kRenderMeshesFailed},
                          {"negative data", 0, -3, KAM_SurfaceRenderData::kObjectRenderDataFailed},
                          {"too many data", 0, 2147483647, KAM_SurfaceRenderData::kObjectRenderDataFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        ASSERT_EQ(writer.WriteUuid(data->GetUuid()), 36);
        ASSERT_EQ(writer.WriteInt(c.meshes), 4);
        ASSERT_EQ(writer.WriteInt(c.data), 4);
        ASSERT_EQ(writer.WriteInt(0), 4);
        KAM_SurfaceRenderData back;
        EXPECT_EQ(ReadFrom(back, out.str(), false), c.code);
    }
}
