// Tests of the parameter records in the host archive: the bytes written, round trips with host
// object references, hostile input, and the adapter start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_obj_ref.h"

namespace {

ON_NurbsCurve Cubic(double z0) {
    ON_NurbsCurve c(3, false, 4, 4);
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 4; ++i) (void)c.SetCV(i, ON_3dPoint(i, (i % 2) * 0.7, z0));
    return c;
}

KAM_String S(const char* text) { return KAM_String(text); }

// The bytes of records written by hand: (key, type) headers and ints.
struct Expected {
    ON_MemoryArchive archive{ON::write3dm};
    Expected& Header(const char* key, int type) {
        EXPECT_TRUE(archive.WriteString(ON_String(key)));
        EXPECT_TRUE(archive.WriteInt(type));
        return *this;
    }
    Expected& Int(int v) {
        EXPECT_TRUE(archive.WriteInt(v));
        return *this;
    }
    Expected& End() { return Header("ParameterEndFlag", -1); }
};

class DocumentAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        StartHostDocumentAdapter();
    }
    void TearDown() override {
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    std::vector<unsigned char> Write(const KAM_ParameterList_ptr& list, bool ownHeader, bool* ok = nullptr) {
        ON_MemoryArchive archive(ON::write3dm);
        const KAM_RhinoArchive_ptr handle = KAM_RhinoArchive_ptr::Adopt(new KAM_RhinoArchive(doc, &archive));
        const bool written = WriteParameterListToArchive(handle, list, ownHeader);
        if (ok) *ok = written;
        return archive.Bytes();
    }
    bool Read(const std::vector<unsigned char>& bytes, KAM_ParameterList_ptr& list) {
        ON_MemoryArchive archive(bytes.data(), bytes.size());
        const KAM_RhinoArchive_ptr handle = KAM_RhinoArchive_ptr::Adopt(new KAM_RhinoArchive(doc, &archive));
        return ReadParameterListFromArchive(handle, list, 0);
    }
    KAM_FeatureObj_ptr Wrap(CRhinoObject* o) {
        KAM_FeatureObj_ptr f;
        f = CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false);
        return f;
    }
    CRhinoDoc* doc = nullptr;
};

}  // namespace

TEST_F(DocumentAccessTest, RecordsAreWrittenAsTheFormatSays) {
    KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList(S("L"), 1);
    KAM_ParFactory::CreateIntParameter(list, S("A"), 5, 1);
    EXPECT_EQ(Write(list, true), Expected().Header("L", 16).Header("A", 1).Int(5).End().archive.Bytes());
    // A non-persistent child writes nothing; a nested list writes its records and its own end.
    KAM_ParFactory::CreateIntParameter(list, S("hidden"), 7, 0);
    KAM_ParameterList_ptr nested = KAM_ParFactory::CreateParameterList(list, S("N"), 1);
    KAM_ParFactory::CreateIntParameter(nested, S("B"), -2, 1);
    KAM_ParFactory::CreateIntParameter(list, S("C"), 9, 1);
    bool ok = false;
    EXPECT_EQ(Write(list, false, &ok), Expected()
                                           .Header("A", 1)
                                           .Int(5)
                                           .Header("N", 16)
                                           .Header("B", 1)
                                           .Int(-2)
                                           .End()
                                           .Header("C", 1)
                                           .Int(9)
                                           .End()
                                           .archive.Bytes());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Write(KAM_ParameterList_ptr(), true, &ok).empty());
    EXPECT_TRUE(ok);
    // A handle that is no host archive: nothing happens, and it succeeds.
    const KAM_ParameterList_ptr other = KAM_ParFactory::CreateRootParameterList(S("X"), 1);
    EXPECT_TRUE(WriteParameterListToArchive(other, list, true));
    list->Invalidate();  // a tree is a cycle of references until invalidated
    other->Invalidate();
}

TEST_F(DocumentAccessTest, NestedListsValuesAndObjectReferencesRoundTrip) {
    CRhinoObject* a = doc->AddCurveObject(Cubic(0));
    CRhinoObject* b = doc->AddCurveObject(Cubic(1));
    CRhinoObject* c = doc->AddCurveObject(Cubic(2));
    KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList(S("L"), 1);
    KAM_ParameterList_ptr nested = KAM_ParFactory::CreateParameterList(list, S("N"), 1);
    KAM_ParameterList_ptr deeper = KAM_ParFactory::CreateParameterList(nested, S("D"), 1);
    KAM_ParFactory::CreateIntParameter(deeper, S("depth"), 2, 1);
    KAM_ParameterBase_ptr angle = KAM_ParFactory::CreateValueParameter(nested, S("angle"), ParTypeAngleValue, 1, 10);
    KAM_KindCast<KAM_ValueParameter>(angle)->SetDoubleValue(0.75, false);
    KAM_ParameterBase_ptr point = KAM_ParFactory::CreateValueParameter(list, S("point"), ParTypePoint, 1, 10);
    KAM_KindCast<KAM_ValueParameter>(point)->SetPointValue(KAM_Point3d(1, -2, 3.5), false);
    KAM_ParameterBase_ptr text = KAM_ParFactory::CreateValueParameter(list, S("name"), ParTypewStringValue, 1, 10);
    KAM_KindCast<KAM_ValueParameter>(text)->SetWStringValue(L"Fläche", false);
    KAM_ParameterBase_ptr objects = KAM_ParFactory::CreateObjListParameter(list, S("objects"), 1);
    auto* objectList = KAM_KindCast<KAM_ObjListParameter>(objects);
    ASSERT_TRUE(objectList->AddObject(Wrap(a), false));
    KAM_FeatureObj_ptr freeCurve;
    freeCurve = CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(Cubic(5)));
    ASSERT_TRUE(freeCurve);
    ASSERT_TRUE(objectList->AddObject(freeCurve, false));
    ASSERT_TRUE(objectList->AddObject(Wrap(b), false));
    ASSERT_TRUE(objectList->AddObject(Wrap(c), false));
    bool ok = false;
    const std::vector<unsigned char> bytes = Write(list, true, &ok);
    ASSERT_TRUE(ok);
    // The free curve writes no reference: the count is 3 of 4. b goes before reading.
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(b)));

    KAM_ParameterList_ptr read;
    ASSERT_TRUE(Read(bytes, read));
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->GetKey().c_str()), "L");
    EXPECT_TRUE(read->IsLocked());
    const auto* n = KAM_KindCast<KAM_ParameterList>(read->FindChild(S("N"), false));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->IsLocked());
    EXPECT_EQ(read->GetIntValue(S("depth")), 2);
    const auto* readAngle = KAM_KindCast<KAM_ValueParameter>(read->FindChild(S("angle"), true));
    ASSERT_NE(readAngle, nullptr);
    EXPECT_EQ(readAngle->GetTypeCode(), ParTypeDoubleValue);
    EXPECT_EQ(readAngle->GetDoubleValue(), 0.75);
    const auto* readPoint = KAM_KindCast<KAM_ValueParameter>(read->FindChild(S("point"), false));
    ASSERT_NE(readPoint, nullptr);
    EXPECT_EQ(readPoint->GetTypeCode(), ParTypeDoubleListValue);
    const KAM_Array<double>& xyz = readPoint->GetDoubleListValue();
    ASSERT_EQ(xyz.GetCount(), 3);
    EXPECT_EQ(xyz[0], 1.0);
    EXPECT_EQ(xyz[1], -2.0);
    EXPECT_EQ(xyz[2], 3.5);
    const auto* readText = KAM_KindCast<KAM_ValueParameter>(read->FindChild(S("name"), false));
    ASSERT_NE(readText, nullptr);
    EXPECT_EQ(std::wstring(readText->GetWStringValue().c_str()), L"Fläche");
    const auto* readObjects = KAM_KindCast<KAM_ObjListParameter>(read->FindChild(S("objects"), false));
    ASSERT_NE(readObjects, nullptr);
    ASSERT_EQ(readObjects->GetCount(), 2);
    EXPECT_EQ(readObjects->GetObject(0)->GetSerialNumber(), a->RuntimeSerialNumber());
    EXPECT_EQ(readObjects->GetObject(1)->GetSerialNumber(), c->RuntimeSerialNumber());
    list->Invalidate();
    read->Invalidate();
}

// Hostile bytes end the read with false or a partial list, never a crash or a hang.
TEST_F(DocumentAccessTest, HostileRecordsFailSafely) {
    auto nestedDeep = [](int levels) {
        Expected e;
        e.Header("L", 16);
        for (int i = 0; i < levels; ++i) e.Header("N", 16);
        for (int i = 0; i <= levels; ++i) e.End();
        return e.archive.Bytes();
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool ok;
    } cases[] = {
        {"nested within the limit", nestedDeep(KAM_kMaxParameterListDepth), true},
        {"nested beyond the limit", nestedDeep(KAM_kMaxParameterListDepth + 1), false},
        {"nested far beyond", nestedDeep(100000), false},
        {"negative reference count", Expected().Header("L", 16).Header("O", 18).Int(-5).End().archive.Bytes(), true},
        {"huge reference count", Expected().Header("L", 16).Header("O", 18).Int(1 << 30).archive.Bytes(), false},
        {"a nested key twice (the second list is read, not kept)",
         Expected()
             .Header("L", 16)
             .Header("N", 16)
             .Header("A", 1)
             .Int(5)
             .End()
             .Header("N", 16)
             .Header("B", 1)
             .Int(6)
             .End()
             .End()
             .archive.Bytes(),
         true},
        {"unknown type", Expected().Header("L", 16).Header("U", 77).End().archive.Bytes(), true},
        {"truncated", Expected().Header("L", 16).Header("A", 1).archive.Bytes(), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KAM_ParameterList_ptr list;
        EXPECT_EQ(Read(c.bytes, list), c.ok);
        if (list) list->Invalidate();
    }
    // A reference to an object the document never held is dropped; the list reads on.
    Expected e;
    e.Header("L", 16).Header("O", 18).Int(1);
    ON_UUID id;
    ASSERT_TRUE(ON_CreateUuid(id));
    ASSERT_TRUE(e.archive.WriteUuid(id));
    e.Int(4);
    ASSERT_TRUE(e.archive.WriteComponentIndex(ON_COMPONENT_INDEX()));
    e.Header("A", 1).Int(3).End();
    KAM_ParameterList_ptr list;
    ASSERT_TRUE(Read(e.archive.Bytes(), list));
    EXPECT_EQ(KAM_KindCast<KAM_ObjListParameter>(list->FindChild(S("O"), false))->GetCount(), 0);
    EXPECT_EQ(list->GetIntValue(S("A")), 3);
    list->Invalidate();
}

TEST_F(DocumentAccessTest, StartUpMakesTheSingletons) {
    const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    ASSERT_TRUE(access);
    EXPECT_TRUE(access->IsKindOf("KAM_RhinoDocAccess"));
    EXPECT_TRUE(access->IsKindOf("KAM_Abstract_DocumentAccess"));
    EXPECT_TRUE(GetFeatureConverter());
    EXPECT_TRUE(KAM_ModelEventHandler::Instance()->GetWatcher());
    EXPECT_TRUE(access->IsParameterEndFlag(S("ParameterEndFlag"), -1));
    EXPECT_FALSE(access->IsParameterEndFlag(S("ParameterEndFlag"), 16));
    EXPECT_TRUE(access->IsParameterListType(S("any"), 16));
    // A second start replaces the access and keeps the model event source.
    const KAM_ModelEventWatcher_ptr source = KAM_ModelEventHandler::Instance()->GetWatcher();
    StartHostDocumentAdapter();
    EXPECT_NE(GetDocumentAccess().Get(), access.Get());
    EXPECT_TRUE(KAM_ModelEventHandler::Instance()->GetWatcher() == source);
}
