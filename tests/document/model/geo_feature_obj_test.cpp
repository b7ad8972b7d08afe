// Kernel-geometry features: snapshots, kind masks, the stored body with geometry and host bytes,
// geometry copies, the kind filter and the document queries.
#include "document/model/geo_feature_obj.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "document/model/doc_iterator.h"
#include "document/model/document_classes.h"
#include "kernel/base/polyline3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/vertex3d.h"
#include "kernel/strips/face.h"
#include "tests/support/archive_streams.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/render_data_fixtures.h"

namespace {

KAM_IdPair Pair(uint32_t a, uint32_t b) {
    return KAM_IdPair{UUID{a, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, UUID{b, 1, 2, {3, 4, 5, 6, 7, 8, 9, 11}}};
}

KAM_Geometry3d_ptr Surface() {
    return KAM_Geometry3d_ptr::Adopt(
        new KAM_NurbsSurface(SmoothSurface(3, 2, ClampedKnots(3, 2), ClampedKnots(2, 2), true)));
}

KAM_Geometry3d_ptr Polyline() {
    KAM_ObjectArray<KAM_Point3d> points;
    points.Append(KAM_Point3d(0, 0, 0));
    points.Append(KAM_Point3d(1, 2, 3));
    return KAM_Geometry3d_ptr::Adopt(new KAM_PolylineCurve3d(points));
}

template <class T>
int ReadElementFrom(const std::string& bytes, KAM_Ptr<T>& out, bool pipe = false) {
    UnseekableBuf pipeBuf(bytes);
    std::istringstream seekable(bytes);
    std::istream piped(&pipeBuf);
    KAM_BinaryReader reader(pipe ? piped : static_cast<std::istream&>(seekable));
    return reader.ReadElement(out);
}

}  // namespace

TEST(GeoFeatureObj, GeometrySetsTheKindMaskAndTheFeatureKind) {
    struct Case {
        const char* name;
        KAM_Geometry3d_ptr geometry;
        int mask, kind;
    };
    KAM_Polyline3d* bare = new KAM_Polyline3d;
    ASSERT_TRUE(bare->AppendPoint(KAM_Point3d(1, 1, 1)));
    const Case cases[] = {
        {"vertex", KAM_Geometry3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(1, 2, 3))), 516, 1},
        {"curve", Polyline(), 68, 2},
        {"NURBS surface", Surface(), 20, 6},
        {"face", KAM_Geometry3d_ptr::Adopt(new KAM_Face(KAM_Surface_ptr(Surface()), 0.01)), 20, 7},
        {"point list keeps the mask", KAM_Geometry3d_ptr::Adopt(bare), 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_GeoFeatureObj f;
        EXPECT_EQ(f.GetFeatureKind(), 0);
        f.SetGeometry(c.geometry);
        EXPECT_EQ(f.GetKindMask(), c.mask);
        EXPECT_EQ(f.GetFeatureKind(), c.kind);
        EXPECT_EQ(f.GetKernelGeometry().Get(), c.geometry.Get());  // shared
        KAM_BoundingBox box, expected;
        ASSERT_TRUE(f.GetBoundingBox(box));
        ASSERT_TRUE(c.geometry->GetBoundingBox(expected));
        EXPECT_EQ(box.m_min.x, expected.m_min.x);
        EXPECT_EQ(box.m_max.z, expected.m_max.z);
        KAM_Geometry3dList list;
        list.Append(Polyline());
        list.Append(Polyline());
        f.CollectKernelGeometries(list);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list[0].Get(), c.geometry.Get());
    }
    KAM_GeoFeatureObj empty;
    KAM_BoundingBox untouched(KAM_Point3d(1, 1, 1), KAM_Point3d(2, 2, 2));
    EXPECT_FALSE(empty.GetBoundingBox(untouched));
    EXPECT_EQ(untouched.m_min.x, 1);
    KAM_Geometry3dList list;
    list.Append(Polyline());
    empty.CollectKernelGeometries(list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(GeoFeatureObj, SnapshotSharesGeometryAndTheSamePropertiesObject) {
    KAM_GeoFeatureObj source;
    source.SetIds(Pair(5, 6));
    source.SetGeometry(Polyline());
    source.SetName(L"rail");
    source.AddMark(8, 1, KAM_String("m"), 0, -1);
    source.SetState(KAM_DocElement::kStateContentChanged);

    KAM_GeoFeatureObj snapshot(source);
    EXPECT_EQ(snapshot.GetKindMask(), 68);
    EXPECT_TRUE(snapshot.GetIds() == source.GetIds());
    EXPECT_EQ(snapshot.GetKernelGeometry().Get(), source.GetKernelGeometry().Get());
    EXPECT_EQ(snapshot.GetState(), KAM_DocElement::kStateNew);
    EXPECT_EQ(snapshot.GetMarks().GetCount(), 0);
    // A change through one is seen through the other.
    snapshot.SetVisible(false);
    EXPECT_FALSE(source.IsVisible(false));
    source.SetName(L"other rail");
    EXPECT_TRUE(snapshot.GetProperties()->m_name == KAM_WString(L"other rail"));
    EXPECT_TRUE(snapshot.IsSameFeature(source));
}

TEST(GeoFeatureObj, RoundTripsWithSurfaceAndHostBytesThroughBothStreamKinds) {
    ASSERT_TRUE(RegisterDocumentClasses());
    const unsigned char host[] = {0, 1, 2, 255, 7, 0, 9};
    struct Case {
        const char* name;
        KAM_Geometry3d_ptr geometry;
        int hostBytes;
        bool properties;
    };
    const Case cases[] = {{"surface only", Surface(), 0, false},
                          {"surface, host bytes, render data", Surface(), 7, true},
                          {"host bytes only", KAM_Geometry3d_ptr(), 7, true},
                          {"nothing", KAM_Geometry3d_ptr(), 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_GeoFeatureObj f;
        f.SetIds(Pair(11, 12));
        if (c.geometry) f.SetGeometry(c.geometry);
        f.SetHostBytes(c.hostBytes, host);
        if (c.properties) {
            f.EnsureProperties();
            KAM_KindCast<KAM_DocGeoElemProperties>(f.GetProperties())
                ->SetRenderData(KAM_ObjectRenderData_ptr(MakeFullSurfaceRenderData()));
        }
        int result = 0;
        const std::string body = Written(f, &result);
        ASSERT_EQ(result, static_cast<int>(body.size()));
        const std::string bytes = WrittenElement(f);
        for (bool pipe : {false, true}) {
            KAM_GeoFeatureObj_ptr back;
            ASSERT_EQ(ReadElementFrom(bytes, back, pipe), static_cast<int>(bytes.size()));
            EXPECT_EQ(back->GetKindMask(), f.GetKindMask());
            EXPECT_EQ(back->GetState(), KAM_DocElement::kStateToAdd);
            ASSERT_EQ(back->GetHostByteCount(), c.hostBytes);
            EXPECT_TRUE(SameValues(back->GetHostBytes(), host, c.hostBytes));
            ASSERT_EQ(static_cast<bool>(back->GetKernelGeometry()), static_cast<bool>(c.geometry));
            if (c.geometry) {
                const auto* s = KAM_KindCast<KAM_NurbsSurface>(back->GetKernelGeometry());
                ASSERT_NE(s, nullptr);
                EXPECT_TRUE(s->IsEqual(*KAM_KindCast<KAM_NurbsSurface>(c.geometry), 0.0));
            }
            EXPECT_EQ(WrittenElement(*back), bytes);
        }
    }
}

TEST(GeoFeatureObj, DamagedHostBytesAndGeometryFail) {
    ASSERT_TRUE(RegisterDocumentClasses());
    KAM_GeoFeatureObj f;
    const std::string body = Written(f);  // ids, '0', mask, '0', count 0
    const std::string prefix = body.substr(0, body.size() - 4);
    auto count = [](int n) {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        EXPECT_EQ(writer.WriteInt(n), 4);
        return out.str();
    };
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    const Case cases[] = {
        {"negative host byte count", prefix + count(-4), KAM_GeoFeatureObj::kHostByteCountFailed},
        {"host bytes beyond the stream", prefix + count(1 << 30) + "abc", KAM_GeoFeatureObj::kHostBytesFailed},
        {"largest host byte count", prefix + count(2147483647), KAM_GeoFeatureObj::kHostBytesFailed},
        {"no kind mask", body.substr(0, 73), KAM_GeoFeatureObj::kKindMaskFailed},
        {"geometry flag without geometry", body.substr(0, 77) + "1", KAM_GeoFeatureObj::kGeometryFailed},
        {"no element body", "", KAM_GeoFeatureObj::kElementBodyFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool pipe : {false, true}) {
            KAM_GeoFeatureObj back;
            EXPECT_EQ(ReadFrom(back, c.bytes, pipe), c.code);
            EXPECT_EQ(back.GetHostByteCount(), 0);
        }
    }
    // A geometry element of a class that is no space geometry leaves the feature without geometry.
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    KAM_GeoFeatureObj plain;
    ASSERT_GT(plain.KAM_DocElement::Write(writer), 0);
    ASSERT_EQ(writer.WriteInt(68), 4);
    ASSERT_EQ(writer.WriteBool(true), 1);
    ASSERT_GT(MakeCurveRenderData(2, 1.0f)->WriteElement(writer), 0);
    ASSERT_EQ(writer.WriteInt(0), 4);
    KAM_GeoFeatureObj back;
    back.SetGeometry(Polyline());
    ASSERT_EQ(ReadFrom(back, out.str(), false), static_cast<int>(out.str().size()));
    EXPECT_FALSE(back.GetKernelGeometry());
    EXPECT_EQ(back.GetKindMask(), 68);
}

TEST(GeoFeatureObj, CopyGeometryFromSharesGeometryAndRenderData) {
    KAM_GeoFeatureObj source, target;
    source.SetGeometry(Surface());
    source.EnsureProperties();
    const KAM_ObjectRenderData_ptr data(MakeFullSurfaceRenderData());
    KAM_KindCast<KAM_DocGeoElemProperties>(source.GetProperties())->SetRenderData(data);
    const unsigned char host[] = {1, 2, 3};
    target.SetHostBytes(3, host);

    // Without properties of its own, the target takes the source's properties object.
    ASSERT_TRUE(target.CopyGeometryFrom(source));
    EXPECT_EQ(target.GetHostByteCount(), 0);
    EXPECT_EQ(target.GetKernelGeometry().Get(), source.GetKernelGeometry().Get());
    EXPECT_EQ(target.GetProperties().Get(), source.GetProperties().Get());
    EXPECT_EQ(target.GetKindMask(), 20);

    // With geometric properties of its own, only the render data pointer is taken.
    KAM_GeoFeatureObj other;
    other.EnsureProperties();
    ASSERT_TRUE(other.CopyGeometryFrom(source));
    EXPECT_NE(other.GetProperties().Get(), source.GetProperties().Get());
    EXPECT_EQ(KAM_KindCast<KAM_DocGeoElemProperties>(other.GetProperties())->GetRenderData().Get(), data.Get());

    // The source is given properties when it has none.
    KAM_GeoFeatureObj bare;
    ASSERT_TRUE(other.CopyGeometryFrom(bare));
    EXPECT_TRUE(bare.GetProperties());
}

TEST(GeoFeatureObj, FeatureOperationsOfAFeatureWithoutHost) {
    KAM_GeoFeatureObj f;
    f.SetState(KAM_DocElement::kStateToAdd);
    EXPECT_TRUE(f.CommitToHost());
    EXPECT_EQ(f.GetState(), KAM_DocElement::kStateCommitted);
    const UUID second{9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
    f.AssignNewId(second);
    const KAM_IdPair first = f.GetIds();
    EXPECT_TRUE(first.m_secondUuid == second);
    f.AssignNewId(second);
    EXPECT_FALSE(f.GetIds().m_uuid == first.m_uuid);
    EXPECT_TRUE(f.HasGeometry());
    EXPECT_FALSE(f.Select(true));
    EXPECT_EQ(f.GetSerialNumber(), 0u);
    KAM_Serializable_ptr self;
    KAM_GeoFeatureObj_ptr held = KAM_GeoFeatureObj_ptr::Adopt(new KAM_GeoFeatureObj);
    held->GetSelfPointer(self);
    EXPECT_EQ(self.Get(), held.Get());
}

TEST(DocumentQueries, KindFilterTableAndTheAbsentDocument) {
    struct Case {
        int kind, filter;
        bool passes;
    };
    const Case cases[] = {{7, 2, true},  {7, 1, false}, {6, 1, true},   {5, 4, true},   {2, 8, true},
                          {3, 16, true}, {4, 32, true}, {1, 64, true},  {1, 63, false}, {0, -1, false},
                          {6, 0, false}, {4, 0, false}, {3, 127, true}, {2, 16, false}};
    for (const Case& c : cases)
        EXPECT_EQ(FeatureKindPassesFilter(c.kind, c.filter), c.passes) << c.kind << " " << c.filter;

    EXPECT_FALSE(GetCurrentDocument());
    EXPECT_FALSE(GetCurrentDocument());
    KAM_ObjectArray<KAM_DocElement_ptr> elements, out;
    elements.Append(KAM_DocElement_ptr(KAM_GeoFeatureObj_ptr::Adopt(new KAM_GeoFeatureObj)));
    CollectContainerElements(elements, out);
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_FALSE(KAM_DocContainer_ptr(elements[0]));
    EXPECT_FALSE(elements[0]->IsContainerElement());
}
