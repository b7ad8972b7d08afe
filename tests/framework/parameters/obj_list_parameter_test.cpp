// The object list following host edits: delete and undo, in-place modification, visibility,
// chains of replacements, batches of one run; its edits and its record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/model/geo_feature_obj.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "tests/framework/parameters/parameter_probe.h"
#include "tests/support/parameter_fixtures.h"

using namespace parameter_test;

namespace {

// Stands in for the host-object wrappers, which the document layer does not have yet: a kernel-geometry
// feature that names one host object by its serial number and UUID.
class HostFeature : public KAM_GeoFeatureObj {
public:
    explicit HostFeature(const CRhinoObject& object) : m_object(&object) {
        KAM_IdPair ids;
        static_assert(sizeof(ids.m_uuid) == sizeof(ON_UUID));
        std::memcpy(&ids.m_uuid, &object.ModelObjectId(), sizeof(ids.m_uuid));
        SetIds(ids);
        SetStoredSerialNumber(object.RuntimeSerialNumber());
    }
    static KAM_FeatureObj_ptr Make(const CRhinoObject& object) {
        return KAM_FeatureObj_ptr::Adopt(new HostFeature(object));
    }

    unsigned int GetSerialNumber() const override { return GetStoredSerialNumber(); }
    int GetComponentIndexValue() const override { return -1; }
    bool IsSameObject(const KAM_FeatureObj& other) const override {
        const HostFeature* o = dynamic_cast<const HostFeature*>(&other);
        return o && o->m_object == m_object;
    }
    bool IsSameHostObject(const KAM_FeatureObj& other) const override {
        return other.GetSerialNumber() == GetSerialNumber() &&
               other.GetComponentIndexValue() == GetComponentIndexValue();
    }
    // A whole object is re-targeted by taking the new wrapper itself.
    bool UpdateReferenceFrom(const KAM_FeatureObj&) override { return true; }

    const CRhinoObject* m_object;
};

// Turns host document events into modification infos, as the document layer's event handler will: a
// replacement is one info (its delete and add are part of it), an attribute edit that changes the
// visibility is kind 6 or 5, any other one a modification in place.
class InfoCollector : public CRhinoEventWatcher {
public:
    KAM_ObjectArray<KAM_FeatureModificationInfo> infos;
    int runId = -1;

    void OnReplaceObject(CRhinoDoc&, CRhinoObject& old, CRhinoObject& fresh) override {
        Add(kModificationReplaced, &old, &fresh);
        m_replacedOld = old.RuntimeSerialNumber();
        m_replacedNew = fresh.RuntimeSerialNumber();
    }
    void OnDeleteObject(CRhinoDoc&, CRhinoObject& o) override {
        if (o.RuntimeSerialNumber() != m_replacedOld) Add(kModificationDeleted, &o, nullptr);
        m_replacedOld = 0;
    }
    void OnAddObject(CRhinoDoc&, CRhinoObject& o) override {
        if (o.RuntimeSerialNumber() != m_replacedNew) Add(kModificationAdded, nullptr, &o);
        m_replacedNew = 0;
    }
    void OnUnDeleteObject(CRhinoDoc&, CRhinoObject& o) override { Add(kModificationUndeleted, nullptr, &o); }
    void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject& o, const CRhinoObjectAttributes& old) override {
        const bool was = old.IsVisible(), is = o.Attributes().IsVisible();
        if (was && !is)
            Add(kModificationHidden, &o, nullptr);
        else if (!was && is)
            Add(kModificationShown, nullptr, &o);
        else
            Add(kModificationReplaced, &o, &o);
    }
    KAM_ObjectArray<KAM_FeatureModificationInfo> Take() {
        KAM_ObjectArray<KAM_FeatureModificationInfo> out = infos;
        infos.Clear();
        return out;
    }

private:
    void Add(int kind, const CRhinoObject* old, const CRhinoObject* fresh) {
        KAM_FeatureModificationInfo info;
        info.m_reservedInt = runId;
        info.m_type = kind;
        if (old) info.oldObject = HostFeature::Make(*old);
        if (fresh) info.newObject = HostFeature::Make(*fresh);
        infos.Append(info);
    }
    unsigned int m_replacedOld = 0;
    unsigned int m_replacedNew = 0;
};

class ObjListTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        collector.Register();
        root = KAM_ParFactory::CreateRootParameterList("Cmd", 1);
        list = KAM_ObjListParameter_ptr(KAM_ParFactory::CreateObjListParameter(root, "Inputs", 1));
        for (int i = 0; i < 3; ++i) {
            objects[i] = doc->AddPointObject(ON_3dPoint(i, 0, 0));
            features[i] = HostFeature::Make(*objects[i]);
            EXPECT_TRUE(list->AddObject(features[i], false));
        }
        collector.Take();
        root->ResetModifiedFlags();
    }
    void TearDown() override {
        root->Invalidate();
        collector.UnRegister();
        RhinoApp().CloseDocument();
    }
    bool Apply(bool visibility, int runId = -1) {
        KAM_ObjectArray<KAM_FeatureModificationInfo> applied;
        return list->ApplyModificationInfos(runId, collector.Take(), applied, visibility);
    }
    std::vector<unsigned int> Serials() const {
        std::vector<unsigned int> out;
        for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetObject(i)->GetSerialNumber());
        return out;
    }
    unsigned int S(int i) const { return objects[i]->RuntimeSerialNumber(); }

    CRhinoDoc* doc = nullptr;
    InfoCollector collector;
    KAM_ParameterList_ptr root;
    KAM_ObjListParameter_ptr list;
    CRhinoObject* objects[3] = {};
    KAM_FeatureObj_ptr features[3];
};

}  // namespace

TEST_F(ObjListTest, DeleteThenUndoBringsTheSameFeatureBackAtTheEnd) {
    ASSERT_NE(doc->BeginUndoRecord(L"delete"), 0u);
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(objects[0])));
    ASSERT_TRUE(doc->EndUndoRecord());
    EXPECT_TRUE(Apply(false));
    EXPECT_EQ(Serials(), (std::vector<unsigned int>{S(1), S(2)}));
    EXPECT_TRUE(list->IsRemembered(features[0], false));
    EXPECT_TRUE(root->IsModified());

    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(Apply(false));
    EXPECT_EQ(Serials(), (std::vector<unsigned int>{S(1), S(2), S(0)}));
    EXPECT_TRUE(list->GetObject(2) == features[0]) << "the remembered feature itself comes back";
    EXPECT_TRUE(list->GetRemovedReferences().IsEmpty());
}

TEST_F(ObjListTest, ModifiedInPlaceKeepsItsPlaceWithANewStamp) {
    CRhinoObjectAttributes attributes = objects[1]->Attributes();
    attributes.m_name = L"renamed";
    ASSERT_TRUE(doc->ModifyObjectAttributes(CRhinoObjRef(objects[1]), attributes));
    EXPECT_EQ(list->GetModificationStamp(1), 0);
    EXPECT_TRUE(Apply(false));
    EXPECT_EQ(Serials(), (std::vector<unsigned int>{S(0), S(1), S(2)}));
    const int stamp = list->GetModificationStamp(1);
    EXPECT_GT(stamp, 0);
    EXPECT_EQ(list->GetModificationStamp(0), 0);
    attributes.m_name = L"renamed again";
    ASSERT_TRUE(doc->ModifyObjectAttributes(CRhinoObjRef(objects[1]), attributes));
    EXPECT_TRUE(Apply(false));
    EXPECT_GT(list->GetModificationStamp(1), stamp) << "every modification draws a new stamp";
}

TEST_F(ObjListTest, VisibilityOnlyWhenApplied) {
    ASSERT_TRUE(doc->HideObject(CRhinoObjRef(objects[2])));
    KAM_ObjectArray<KAM_FeatureModificationInfo> hidden = collector.Take();
    KAM_ObjectArray<KAM_FeatureModificationInfo> applied;
    EXPECT_FALSE(list->ApplyModificationInfos(-1, hidden, applied, false));
    EXPECT_EQ(list->GetCount(), 3) << "an operator's list keeps hidden objects";
    EXPECT_TRUE(applied.IsEmpty());
    EXPECT_TRUE(list->ApplyModificationInfos(-1, hidden, applied, true));
    EXPECT_EQ(Serials(), (std::vector<unsigned int>{S(0), S(1)}));
    EXPECT_EQ(applied.GetCount(), 1);
    EXPECT_TRUE(list->ApplyModificationInfos(-1, hidden, applied, true) == false) << "nothing left to remove";

    ASSERT_TRUE(doc->ShowObject(CRhinoObjRef(objects[2])));
    KAM_ObjectArray<KAM_FeatureModificationInfo> shown = collector.Take();
    EXPECT_FALSE(list->ApplyModificationInfos(-1, shown, applied, false));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_TRUE(list->ApplyModificationInfos(-1, shown, applied, true));
    EXPECT_EQ(Serials(), (std::vector<unsigned int>{S(0), S(1), S(2)}));
}

TEST_F(ObjListTest, ReplacementsChainAToC) {
    CRhinoObject* b = doc->ReplaceObject(CRhinoObjRef(objects[0]), ON_3dPoint(10, 0, 0));
    ASSERT_TRUE(b);
    CRhinoObject* c = doc->ReplaceObject(CRhinoObjRef(b), ON_3dPoint(20, 0, 0));
    ASSERT_TRUE(c);
    KAM_ObjectArray<KAM_FeatureModificationInfo> infos = collector.Take();
    ASSERT_EQ(infos.GetCount(), 2) << "each replacement is one info";
    KAM_ObjectArray<KAM_FeatureModificationInfo> applied;
    EXPECT_TRUE(list->ApplyModificationInfos(-1, infos, applied, false));
    EXPECT_EQ(Serials(), (std::vector<unsigned int>{c->RuntimeSerialNumber(), S(1), S(2)}));
    EXPECT_EQ(list->GetModificationStamp(0), 0) << "a replacement with a new serial is no modification in place";
    EXPECT_EQ(applied.GetCount(), 2);
}

TEST_F(ObjListTest, ChangesOfTheOwnRunDoNotCountAsOutside) {
    collector.runId = 5;
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(objects[1])));
    KAM_ObjectArray<KAM_FeatureModificationInfo> infos = collector.Take();
    KAM_ObjectArray<KAM_FeatureModificationInfo> applied;
    EXPECT_FALSE(list->ApplyModificationInfos(5, infos, applied, false));
    EXPECT_EQ(list->GetCount(), 2) << "the list changed all the same";
    EXPECT_EQ(applied.GetCount(), 1);

    // The same info applied again is not listed twice; another run's deletion counts.
    EXPECT_FALSE(list->ApplyModificationInfos(7, infos, applied, false));
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(objects[2])));
    EXPECT_TRUE(list->ApplyModificationInfos(7, collector.Take(), applied, false));
    EXPECT_EQ(applied.GetCount(), 2);
}

TEST_F(ObjListTest, EditsAndTheirEvents) {
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*list);
    EXPECT_FALSE(list->AddObject(features[1], true)) << "already listed";
    EXPECT_FALSE(list->AddObject(KAM_FeatureObj_ptr(), true));
    EXPECT_TRUE(probe->Take().empty());
    EXPECT_FALSE(list->RemoveObject(list->GetCount()));
    EXPECT_TRUE(list->GetObject(-1).IsEmpty());

    EXPECT_TRUE(list->RemoveObject(0));
    EXPECT_TRUE(list->IsRemembered(features[0], true));
    list->Clear(true);
    EXPECT_EQ(probe->Take(), (std::vector<std::string>{"Inputs"}));
    list->Clear(true);
    EXPECT_TRUE(probe->Take().empty()) << "clearing an empty list sends nothing";
    EXPECT_EQ(list->GetRemovedReferences().GetCount(), 1) << "Clear keeps the removed references";
    EXPECT_TRUE(list->Restore(HostFeature::Make(*objects[0])));
    EXPECT_EQ(Serials(), (std::vector<unsigned int>{S(0)}));

    list->SetObject(features[2], true);
    list->SetObject(features[2], true);
    EXPECT_EQ(probe->Take(), (std::vector<std::string>{"Inputs"}));
    KAM_FeatureList many(10);
    for (const KAM_FeatureObj_ptr& f : features) many.Append(f);
    EXPECT_TRUE(list->AddObjects(many));
    EXPECT_FALSE(list->AddObjects(many));
    EXPECT_EQ(Serials(), (std::vector<unsigned int>{S(2), S(0), S(1)}));

    // Copies share the features; a clone is not persistent.
    KAM_ObjListParameter_ptr clone(list->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetCount(), 3);
    EXPECT_EQ(clone->GetPersistFlag(), 0);
    EXPECT_TRUE(clone->GetObject(1) == list->GetObject(1));
    clone->Invalidate();
    EXPECT_EQ(clone->GetCount(), 0);
}

TEST_F(ObjListTest, RecordOfTwoFeatures) {
    list->RemoveObject(2);
    const std::string bytes = parameter_fixture::Record(*list);
    const std::size_t header = 4 + 4 + 6;
    ASSERT_EQ(bytes.size(), header + 4 + 2 * 72);
    // The second UUID first (nil here), then the element UUID.
    EXPECT_EQ(bytes.substr(header + 4, 36), "00000000-0000-0000-0000-000000000000");
    KAM_ObjListParameter_ptr read =
        KAM_ObjListParameter_ptr::Adopt(new KAM_ObjListParameter(KAM_EventSubscriber_ptr(), "Inputs", 1));
    std::istringstream in(bytes.substr(header));
    KAM_BinaryReader reader(in);
    EXPECT_EQ(read->Read(reader), 4 + 2 * 72);
    // The document model has no current document to find the features in: the pairs are dropped.
    EXPECT_EQ(read->GetCount(), 0);
    read->Invalidate();
}
