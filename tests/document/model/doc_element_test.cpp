// Document elements: defaults, display properties, marks, property sets, updates, feature lists and
// the element body with its properties and render data.
#include "document/model/doc_element.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "document/model/document_classes.h"
#include "document/model/geo_feature_obj.h"
#include "tests/support/archive_streams.h"
#include "tests/support/render_data_fixtures.h"

namespace {

// The plain element: nothing but the base's behaviour.
class PlainElement : public KAM_DocElement {
public:
    bool CommitToHost() override { return true; }
    void AssignNewId(const UUID& second) override { m_ids.m_secondUuid = second; }
};

UUID MakeUuid(uint32_t a, uint8_t tail) { return UUID{a, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, tail}}; }
KAM_IdPair MakePair(uint32_t a, uint32_t b) { return KAM_IdPair{MakeUuid(a, 1), MakeUuid(b, 2)}; }

KAM_GeoFeatureObj_ptr NewFeature(uint32_t id) {
    KAM_GeoFeatureObj_ptr f = KAM_GeoFeatureObj_ptr::Adopt(new KAM_GeoFeatureObj);
    f->SetIds(MakePair(id, id + 1000));
    return f;
}

template <class T>
int ReadElementFrom(const std::string& bytes, KAM_Ptr<T>& out) {
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    return reader.ReadElement(out);
}

// Properties with two sets, a name and a material, and render data with two full meshes and three
// curve render data.
KAM_DocGeoElemProperties_ptr MakeFullProperties() {
    KAM_DocGeoElemProperties_ptr p = KAM_DocGeoElemProperties_ptr::Adopt(new KAM_DocGeoElemProperties);
    p->m_visible = false;
    p->m_name = L"Fender \u00e4";
    p->m_materialId = MakePair(77, 78);
    for (int i = 0; i < 2; ++i) {
        KAM_DocElemPropertySet set;
        set.m_visible = i == 0;
        set.m_key = MakePair(100 + i, 200 + i);
        set.m_materialId = MakePair(300 + i, 400 + i);
        set.m_thirdId = MakePair(500 + i, 600 + i);
        p->m_propertySets.Append(set);
    }
    p->SetRenderData(KAM_ObjectRenderData_ptr(MakeFullSurfaceRenderData()));
    return p;
}

void ExpectSameProperties(const KAM_DocElemProperties& a, const KAM_DocElemProperties& b) {
    EXPECT_EQ(a.m_visible, b.m_visible);
    EXPECT_TRUE(a.m_name == b.m_name);
    EXPECT_TRUE(a.m_materialId == b.m_materialId);
    ASSERT_EQ(a.m_propertySets.GetCount(), b.m_propertySets.GetCount());
    for (int i = 0; i < a.m_propertySets.GetCount(); ++i) {
        const KAM_DocElemPropertySet &x = a.m_propertySets[i], &y = b.m_propertySets[i];
        EXPECT_EQ(x.m_visible, y.m_visible);
        EXPECT_TRUE(x.m_key == y.m_key && x.m_materialId == y.m_materialId && x.m_thirdId == y.m_thirdId) << i;
    }
}

}  // namespace

TEST(DocElement, NewElementAndItsDisplayProperties) {
    PlainElement e;
    EXPECT_EQ(e.GetState(), KAM_DocElement::kStateNew);
    EXPECT_EQ(e.GetKindMask(), 0);
    EXPECT_TRUE(e.GetIds() == KAM_IdPair());
    EXPECT_EQ(e.GetMarks().GetCount(), 0);
    EXPECT_FALSE(e.GetProperties());
    EXPECT_FALSE(e.IsVisible(false));
    EXPECT_FALSE(e.ArePropertiesModified());

    e.SetVisible(false);
    ASSERT_TRUE(e.GetProperties());
    EXPECT_FALSE(e.IsVisible(true));
    EXPECT_EQ(e.GetProperties()->m_modifiedFlags, KAM_DocElemProperties::kVisibilityModified);
    e.GetProperties()->m_modifiedFlags = 0;
    e.SetVisible(false);
    EXPECT_EQ(e.GetProperties()->m_modifiedFlags, 0);
    e.SetVisible(true);
    EXPECT_TRUE(e.IsVisible(true));

    e.GetProperties()->m_modifiedFlags = 0;
    e.SetName(L"");
    EXPECT_EQ(e.GetProperties()->m_modifiedFlags, 0);
    e.SetName(L"a");
    EXPECT_EQ(e.GetProperties()->m_modifiedFlags, KAM_DocElemProperties::kNameModified);
    e.MarkCommitted(true);
    EXPECT_EQ(e.GetState(), KAM_DocElement::kStateCommitted);
    EXPECT_FALSE(e.ArePropertiesModified());

    // A kernel-geometry feature makes geometric properties.
    KAM_GeoFeatureObj f;
    f.SetName(L"x");
    EXPECT_TRUE(KAM_KindCast<KAM_DocGeoElemProperties>(f.GetProperties()));
}

TEST(DocElement, SameIdLooksAtTheElementUuidOnly) {
    PlainElement a, b;
    a.SetIds(MakePair(1, 2));
    b.SetIds(MakePair(1, 3));
    EXPECT_TRUE(a.HasSameId(b));
    b.SetIds(MakePair(4, 2));
    EXPECT_TRUE(a.HasDifferentId(b));
}

TEST(DocElement, MarksAppendOnceAndRemoveByTheirKind) {
    PlainElement e;
    const KAM_String sel("sel"), other("other");
    EXPECT_TRUE(e.AddMark(8, 1, sel, 0, -1));
    EXPECT_FALSE(e.AddMark(8, 1, sel, 0, -1));
    EXPECT_FALSE(e.AddMark(16, 1, sel, 0, -1));
    ASSERT_EQ(e.GetMarks().GetCount(), 1);
    EXPECT_EQ(e.GetMarks()[0].m_flags, 16);
    EXPECT_TRUE(e.AddMark(8, 1, KAM_String(""), 0, -1));  // an empty name is another name
    EXPECT_TRUE(e.AddMark(8, 2, sel, 0, -1));             // another key
    EXPECT_TRUE(e.AddMark(8, 1, other, 5, 0));            // persistent
    EXPECT_TRUE(e.AddMark(8, 1, other, 5, 2));            // persistent, another step
    EXPECT_FALSE(e.AddMark(4, 1, other, 5, 2));
    EXPECT_FALSE(e.AddMark(4, 1, other, 0, 0));  // any group and step: exists, nothing stored
    EXPECT_EQ(e.GetMarks().GetCount(), 5);

    PlainElement copy = e;  // each case on its own copy
    struct Case {
        const char* name;
        bool (*remove)(PlainElement&);
        bool removed;
        int left;
    };
    const Case cases[] = {
        {"transient by name", [](PlainElement& x) { return x.RemoveMarkByName(1, KAM_String("sel"), false); }, true, 4},
        {"persistent kept by name", [](PlainElement& x) { return x.RemoveMarkByName(1, KAM_String("other"), false); },
         false, 5},
        {"all by name", [](PlainElement& x) { return x.RemoveMarkByName(1, KAM_String("other"), true); }, true, 3},
        {"transient of key 1", [](PlainElement& x) { return x.RemoveMark(1, false); }, true, 3},
        {"all of key 1", [](PlainElement& x) { return x.RemoveMark(1, true); }, true, 1},
        {"group 5 any step", [](PlainElement& x) { return x.RemoveGroupMarks(1, 5, 0); }, true, 3},
        {"group 5 step 2", [](PlainElement& x) { return x.RemoveGroupMarksByName(1, KAM_String("other"), 5, 2); }, true,
         4},
        {"group 6", [](PlainElement& x) { return x.RemoveGroupMarks(1, 6, 0); }, false, 5},
        {"clear transient",
         [](PlainElement& x) {
             x.ClearMarks(false);
             return true;
         },
         true, 2},
        {"clear persistent",
         [](PlainElement& x) {
             x.ClearPersistentMarks();
             return true;
         },
         true, 3},
        {"clear all",
         [](PlainElement& x) {
             x.ClearMarks(true);
             return true;
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainElement x = copy;
        EXPECT_EQ(c.remove(x), c.removed);
        EXPECT_EQ(x.GetMarks().GetCount(), c.left);
    }
}

TEST(DocElement, PropertySetsStoreAndRestoreVisibilityAndMaterial) {
    PlainElement e;
    const KAM_IdPair key = MakePair(9, 10);
    e.GetPropertiesTo(key);  // nothing without properties
    EXPECT_FALSE(e.SetPropertiesFrom(key));
    e.EnsureProperties();
    e.GetProperties()->m_materialId = MakePair(50, 51);
    e.GetPropertiesTo(key);
    ASSERT_EQ(e.GetProperties()->m_propertySets.GetCount(), 1);
    EXPECT_FALSE(e.SetPropertiesFrom(key));  // nothing differs

    e.SetVisible(false);
    e.GetProperties()->m_materialId = MakePair(60, 61);
    e.GetProperties()->m_modifiedFlags = 0;
    // Found by the key's first UUID alone.
    EXPECT_TRUE(e.SetPropertiesFrom(MakePair(9, 99)));
    EXPECT_TRUE(e.IsVisible(false));
    EXPECT_TRUE(e.GetProperties()->m_materialId == MakePair(50, 51));
    EXPECT_EQ(e.GetProperties()->m_modifiedFlags,
              KAM_DocElemProperties::kVisibilityModified | KAM_DocElemProperties::kMaterialModified);
    EXPECT_FALSE(e.SetPropertiesFrom(MakePair(8, 10)));
    e.GetPropertiesTo(MakePair(9, 77));  // the same set again
    EXPECT_EQ(e.GetProperties()->m_propertySets.GetCount(), 1);
}

TEST(DocElement, UpdateAndPropertyCopyFollowTheKindMaskAndFlags) {
    PlainElement a, b;
    a.SetKindMask(68);
    b.SetKindMask(20);
    b.SetName(L"changed");
    EXPECT_FALSE(a.CopyPropertiesFrom(&b, true));
    EXPECT_FALSE(a.GetProperties());
    EXPECT_FALSE(a.UpdateFrom(&b, false, true));
    EXPECT_FALSE(a.UpdateFrom(nullptr, true, true));

    b.SetKindMask(68);
    b.SetState(KAM_DocElement::kStateContentChanged);
    EXPECT_TRUE(a.UpdateFrom(&b, false, true));
    ASSERT_TRUE(a.GetProperties());
    EXPECT_TRUE(a.GetProperties()->m_name == KAM_WString(L"changed"));
    EXPECT_EQ(a.GetState(), KAM_DocElement::kStateContentChanged);
    EXPECT_NE(a.GetProperties().Get(), b.GetProperties().Get());  // copied, not shared

    // Unmodified properties are copied only when forced.
    b.GetProperties()->m_modifiedFlags = 0;
    b.GetProperties()->m_name = L"quiet";
    EXPECT_TRUE(a.CopyPropertiesFrom(&b, false));
    EXPECT_TRUE(a.GetProperties()->m_name == KAM_WString(L"changed"));
    EXPECT_TRUE(a.CopyPropertiesFrom(&b, true));
    EXPECT_TRUE(a.GetProperties()->m_name == KAM_WString(L"quiet"));
}

TEST(DocElement, BodyWithoutPropertiesIsTheIdsAndAZeroFlag) {
    KAM_GeoFeatureObj f;
    f.SetIds(MakePair(1, 2));
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    ASSERT_EQ(f.KAM_DocElement::Write(writer), 73);
    const std::string bytes = out.str();
    EXPECT_EQ(bytes.substr(0, 36), "00000002-1111-2222-0102-030405060702");
    EXPECT_EQ(bytes.substr(36, 36), "00000001-1111-2222-0102-030405060701");
    EXPECT_EQ(bytes.back(), '0');
    KAM_GeoFeatureObj back;
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    ASSERT_EQ(back.KAM_DocElement::Read(reader), 73);
    EXPECT_EQ(back.GetState(), KAM_DocElement::kStateToAdd);
    EXPECT_FALSE(back.GetProperties());
    EXPECT_TRUE(back.GetIds() == f.GetIds());
}

TEST(DocElement, FullElementRoundTripsAndEveryDamagedByteIsCaught) {
    ASSERT_TRUE(RegisterDocumentClasses());
    KAM_GeoFeatureObj_ptr f = NewFeature(42);
    f->SetProperties(KAM_DocElemProperties_ptr(MakeFullProperties()));
    const std::string bytes = WrittenElement(*f);

    KAM_GeoFeatureObj_ptr back;
    ASSERT_EQ(ReadElementFrom(bytes, back), static_cast<int>(bytes.size()));
    EXPECT_EQ(back->GetState(), KAM_DocElement::kStateToAdd);
    EXPECT_TRUE(back->GetIds() == f->GetIds());
    const auto* read = KAM_KindCast<KAM_DocGeoElemProperties>(back->GetProperties());
    ASSERT_NE(read, nullptr);
    ExpectSameProperties(*f->GetProperties(), *read);
    const auto* surface = KAM_KindCast<KAM_SurfaceRenderData>(read->GetRenderData());
    ASSERT_NE(surface, nullptr);
    ExpectSameSurfaceData(*KAM_KindCast<KAM_SurfaceRenderData>(
                              KAM_KindCast<KAM_DocGeoElemProperties>(f->GetProperties())->GetRenderData()),
                          *surface);
    EXPECT_EQ(WrittenElement(*back), bytes);

    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x20);
        KAM_GeoFeatureObj_ptr d;
        EXPECT_LT(ReadElementFrom(damaged, d), 0) << i;
    }
}

TEST(DocElement, EdgeRenderDataComesFromCurveOrSurfaceRenderData) {
    KAM_GeoFeatureObj f;
    EXPECT_FALSE(f.GetRenderData(324, 0));
    f.EnsureProperties();
    auto* geo = KAM_KindCast<KAM_DocGeoElemProperties>(f.GetProperties());
    ASSERT_NE(geo, nullptr);
    const KAM_SurfaceRenderData_ptr surface = MakeFullSurfaceRenderData();
    geo->SetRenderData(KAM_ObjectRenderData_ptr(surface));
    EXPECT_EQ(f.GetRenderData(324, 2).Get(), surface->GetCurveRenderData(2).Get());
    EXPECT_FALSE(f.GetRenderData(324, 3));
    EXPECT_FALSE(f.GetRenderData(20, 0));  // a face's render mesh is no render data
    const KAM_CurveRenderData_ptr curve = MakeCurveRenderData(3, 1.0f);
    geo->SetRenderData(KAM_ObjectRenderData_ptr(curve));
    EXPECT_EQ(f.GetRenderData(324, 7).Get(), curve.Get());
}

TEST(DocElemProperties, DamagedBodiesFailWithTheFieldsCodeAndAllocateNothingForCounts) {
    ASSERT_TRUE(RegisterDocumentClasses());
    auto head = [](int count) {
        KAM_DocElemProperties p;
        std::string bytes = Written(p);
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        EXPECT_EQ(writer.WriteInt(count), 4);
        return bytes.substr(0, bytes.size() - 4) + out.str();
    };
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    KAM_RenderMesh mesh;
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int face[4] = {0, 1, 2, 2};
    ASSERT_TRUE(mesh.SetMesh(3, triangle, 1, face, true));
    const Case cases[] = {
        {"empty", "", KAM_DocElemProperties::kVisibleReadFailed},
        {"negative set count", head(-1), KAM_DocElemProperties::kSetCountFailed},
        {"huge set count", head(1 << 30), KAM_DocElemProperties::kSetVisibleFailed},
        {"set cut in its key", head(1) + "1" + std::string(40, '0'), KAM_DocElemProperties::kSetKeyFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool pipe : {false, true}) {
            KAM_DocElemProperties p;
            EXPECT_EQ(ReadFrom(p, c.bytes, pipe), c.code);
            EXPECT_LE(p.m_propertySets.GetCapacity(), 10);
            // The list stays usable.
            p.m_propertySets.Append(KAM_DocElemPropertySet());
            EXPECT_EQ(p.m_propertySets.GetCount(), 1);
        }
    }
    // Render data of another class is refused and left empty.
    KAM_DocGeoElemProperties withMesh;
    std::string bytes = Written(KAM_DocElemProperties()) + "1" + WrittenElement(mesh);
    withMesh.SetRenderData(KAM_ObjectRenderData_ptr(MakeCurveRenderData(1, 1.0f)));
    EXPECT_EQ(ReadFrom(withMesh, bytes, false), KAM_DocGeoElemProperties::kRenderDataFailed);
    EXPECT_FALSE(withMesh.GetRenderData());

    // Properties of the wrong class in an element body.
    KAM_GeoFeatureObj f;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    ASSERT_EQ(WriteUuid(MakePair(1, 2), writer), 72);
    ASSERT_EQ(writer.WriteBool(true), 1);
    ASSERT_GT(mesh.WriteElement(writer), 0);
    std::istringstream in(out.str());
    KAM_BinaryReader reader(in);
    EXPECT_EQ(f.KAM_DocElement::Read(reader), KAM_DocElement::kPropertiesOfWrongClass);
    EXPECT_FALSE(f.GetProperties());
}

TEST(FeatureList, FindCompareAndCopy) {
    KAM_FeatureList list = NewFeatureList(25);
    EXPECT_EQ(list.GetCapacity(), 25);
    EXPECT_EQ(list.GetGrowStep(), 25);
    EXPECT_EQ(NewFeatureList(3).GetGrowStep(), 10);
    const KAM_GeoFeatureObj_ptr a = NewFeature(1), b = NewFeature(2);
    AppendFeature(list, KAM_FeatureObj_ptr(a));
    AppendFeature(list, KAM_FeatureObj_ptr(b));
    EXPECT_EQ(FindFeatureIndex(list, KAM_FeatureObj_ptr()), -1);
    AppendFeature(list, KAM_FeatureObj_ptr());
    EXPECT_EQ(FindFeatureIndex(list, KAM_FeatureObj_ptr()), 2);
    // The same feature is found by its identity, not by the object.
    const KAM_GeoFeatureObj_ptr twin = NewFeature(2);
    EXPECT_EQ(FindFeatureIndex(list, KAM_FeatureObj_ptr(twin)), 1);
    EXPECT_EQ(FindFeatureIndex(list, KAM_FeatureObj_ptr(NewFeature(3))), -1);

    KAM_FeatureList copy = CopyFeatureList(list);
    EXPECT_EQ(copy.GetGrowStep(), 25);
    EXPECT_TRUE(IsEqual(list, copy));
    copy[1] = KAM_FeatureObj_ptr(twin);
    EXPECT_TRUE(IsEqual(list, copy));
    copy[2] = KAM_FeatureObj_ptr(a);
    EXPECT_FALSE(IsEqual(list, copy));
    copy.RemoveAt(2);
    EXPECT_FALSE(IsEqual(list, copy));
}
