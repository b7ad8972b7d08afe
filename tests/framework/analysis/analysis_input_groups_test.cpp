// Input groups of the analysis definitions over a host scene with one object of each kind: the
// modes and the type filter, the document cache following host edits, the object lists' update
// flag, the group records in the host archive, and the marks of shown objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/framework/analysis/analysis_definition_fixtures.h"

using namespace analysis_test;

namespace {

std::vector<int> Kinds(const KAM_FeatureList& features) {
    std::vector<int> kinds;
    for (const KAM_FeatureObj_ptr& f : features) kinds.push_back(f ? f->GetFeatureKind() : -1);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

KAM_FeatureModificationInfo Info(int type, const KAM_FeatureObj_ptr& oldObject, const KAM_FeatureObj_ptr& newObject) {
    KAM_FeatureModificationInfo info;
    info.m_type = type;
    info.oldObject = oldObject;
    info.newObject = newObject;
    return info;
}

class InputGroupTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        surface = AddDome();
        brep = AddPolysurface();
        mesh = doc->AddMeshObject(wrapper_test::QuadMesh());
        curve = doc->AddCurveObject(wrapper_test::Cubic(1.0));
        polyline = doc->AddCurveObject(wrapper_test::Polyline(5.0));
        point = doc->AddPointObject(ON_3dPoint(-3, 4, 0));
    }
    void TearDown() override {
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    KAM_FeatureObj_ptr Feature(CRhinoObject* o) { return KAM_FeatureObj_ptr(Wrap(o)); }

    CRhinoObject *surface = nullptr, *brep = nullptr, *mesh = nullptr, *curve = nullptr, *polyline = nullptr,
                 *point = nullptr;
};

}  // namespace

TEST_F(InputGroupTest, DocumentModeOverTheTypeFilterBits) {
    struct Case {
        const char* name;
        int filter;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"all bits", -1, {1, 2, 3, 5, 6, 7}},
        {"surfaces", 0x01, {6}},
        {"polysurfaces", 0x02, {7}},
        {"meshes", 0x04, {5}},
        {"curves", 0x08, {2}},
        {"polylines", 0x10, {3}},
        {"edges", 0x20, {}},
        {"points", 0x40, {1}},
        {"curves and polylines", 0x18, {2, 3}},
        {"no bit", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDefinition_ptr d = BuiltProbe();
        d->SetInputGroup(1, kInputDocument, "");
        d->SetInputGroupFilter(1, c.filter);
        KAM_FeatureList features;
        d->GetInputFeatures(1, d->GetParameterList(), features);
        EXPECT_EQ(Kinds(features), c.kinds);
        EXPECT_TRUE(d->GetInputGroup(1).m_cacheValid);
        // The other modes collect no document objects.
        KAM_FeatureList none;
        d->CollectInputFeatures(kInputObjectList, none, c.filter);
        EXPECT_TRUE(none.IsEmpty());
    }
}

TEST_F(InputGroupTest, SettingAGroupResetsOnlyOnAModeChange) {
    ProbeDefinition_ptr d = NewProbe();
    d->SetInputGroup(0, kInputDocument, "a");
    d->SetInputGroupFilter(0, 0x08);
    d->SetInputGroupUpdateFlag(0, false);
    KAM_FeatureList features;
    d->GetInputFeatures(0, KAM_ParameterList_ptr(), features);
    d->SetInputGroup(0, kInputDocument, "b");
    EXPECT_EQ(d->GetInputGroup(0).m_typeFilter, 0x08);
    EXPECT_FALSE(d->GetInputGroup(0).m_updateFlag);
    EXPECT_TRUE(d->GetInputGroup(0).m_cacheValid);
    EXPECT_STREQ(d->GetInputGroup(0).m_key.c_str(), "b");
    d->SetInputGroup(0, kInputObjectList, "c");
    EXPECT_EQ(d->GetInputGroup(0).m_typeFilter, -1);
    EXPECT_TRUE(d->GetInputGroup(0).m_updateFlag);
    EXPECT_FALSE(d->GetInputGroup(0).m_cacheValid);
}

TEST_F(InputGroupTest, ObjectListReferencesAndPairsModes) {
    ProbeDefinition_ptr d = BuiltProbe();
    auto* objects = KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(kSelectedObjects, true));
    ASSERT_TRUE(objects);
    EXPECT_FALSE(d->HasInputs()) << "an empty object list";
    KAM_FeatureList got;
    d->GetInputFeatures(0, d->GetParameterList(), got);
    EXPECT_TRUE(got.IsEmpty());
    objects->AddObject(Feature(curve), false);
    objects->AddObject(Feature(surface), false);
    EXPECT_TRUE(d->HasInputs());
    d->GetInputFeatures(0, d->GetParameterList(), got);
    EXPECT_EQ(Kinds(got), (std::vector<int>{2, 6}));

    // The same groups fed from a command's transaction.
    KAM_Transaction_ptr t = KAM_Transaction_ptr::Adopt(new KAM_Transaction("step"));
    t->GetReferences().Append(Feature(mesh));
    t->GetResults().Append(Feature(surface));
    struct Case {
        const char* name;
        int mode;
        bool withTransaction;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"object list, own list (shared mark 0 reads the snapshot)", kInputObjectList, true, {}},
        {"references", kInputReferences, true, {5}},
        {"the step's results", kInputResults, true, {6}},
        {"results without a transaction", kInputResults, false, {}},
        {"document", kInputDocument, true, {1, 2, 3, 5, 6, 7}},
        {"pairs of two lengths", kInputPairs, true, {}},
        {"none", kInputNone, true, {}},
        {"no transaction", kInputReferences, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->SetInputGroup(1, c.mode, kSelectedObjects);
        KAM_FeatureList out;
        out.Append(Feature(point));
        d->CollectGroupFeatures(1, c.withTransaction ? t : KAM_Transaction_ptr(), out);
        EXPECT_EQ(Kinds(out), c.kinds);
    }
    // Shared with the command: the object list comes from the definition's own list.
    KAM_ParameterList_ptr own = d->GetParameterList();
    d->SetParameterList(own);
    d->SetInputGroup(1, kInputObjectList, kSelectedObjects);
    KAM_FeatureList out;
    d->CollectGroupFeatures(1, t, out);
    EXPECT_EQ(Kinds(out), (std::vector<int>{2, 6}));
    own->Invalidate();
}

TEST_F(InputGroupTest, DocumentCacheFollowsHostEdits) {
    ProbeDefinition_ptr d = BuiltProbe();
    d->SetInputGroup(1, kInputDocument, "");
    d->SetInputGroupFilter(1, 0x08 | 0x10 | 0x40);
    KAM_FeatureList features;
    d->GetInputFeatures(1, d->GetParameterList(), features);
    ASSERT_EQ(Kinds(features), (std::vector<int>{1, 2, 3}));

    KAM_ObjectArray<KAM_FeatureModificationInfo> infos, processed;
    // The polyline deleted, a hidden curve and a mesh added, a visible curve added.
    CRhinoObject* hidden = doc->AddCurveObject(wrapper_test::Cubic(7.0));
    ASSERT_TRUE(doc->HideObject(CRhinoObjRef(hidden)));
    CRhinoObject* added = doc->AddCurveObject(wrapper_test::Cubic(9.0));
    CRhinoObject* mesh2 = doc->AddMeshObject(wrapper_test::QuadMesh());
    infos.Append(Info(kModificationDeleted, Feature(polyline), KAM_FeatureObj_ptr()));
    infos.Append(Info(kModificationAdded, KAM_FeatureObj_ptr(), Feature(hidden)));
    infos.Append(Info(kModificationAdded, KAM_FeatureObj_ptr(), Feature(mesh2)));
    infos.Append(Info(kModificationAdded, KAM_FeatureObj_ptr(), Feature(added)));
    infos.Append(Info(kModificationDeleted, Feature(polyline), KAM_FeatureObj_ptr()));  // nothing left to remove
    EXPECT_TRUE(d->updateInput(infos, processed));
    EXPECT_EQ(processed.GetCount(), 2) << "the deletion and the visible curve; the hidden and the mesh are not used";

    // The cache answers without a walk: an object added without a record stays out.
    (void)doc->AddPointObject(ON_3dPoint(1, 1, 1));
    d->GetInputFeatures(1, d->GetParameterList(), features);
    EXPECT_EQ(Kinds(features), (std::vector<int>{1, 2, 2}));

    // A replacement whose new serial number is listed further down leaves one element at the old place.
    KAM_ObjectArray<KAM_FeatureModificationInfo> replace, used;
    const KAM_FeatureObj_ptr first = features[0];
    replace.Append(Info(kModificationReplaced, first, Feature(added)));
    EXPECT_TRUE(d->updateInput(replace, used));
    KAM_FeatureList after;
    d->GetInputFeatures(1, d->GetParameterList(), after);
    ASSERT_EQ(after.GetCount(), 2);
    EXPECT_EQ(after[0]->GetSerialNumber(), Feature(added)->GetSerialNumber());
    EXPECT_NE(after[1]->GetSerialNumber(), Feature(added)->GetSerialNumber());
    // The same record again is not appended twice to the processed records.
    EXPECT_EQ(used.GetCount(), 1);

    // A record whose objects are no features matches nothing.
    KAM_ObjectArray<KAM_FeatureModificationInfo> foreign, none;
    KAM_FeatureModificationInfo info;
    info.m_type = kModificationDeleted;
    info.oldObject = KAM_BaseUnknown_ptr::Adopt(new KAM_ParameterList(KAM_EventSubscriber_ptr(), "x", 0));
    foreign.Append(info);
    EXPECT_FALSE(d->updateInput(foreign, none));
}

TEST_F(InputGroupTest, ObjectListGroupsHonourTheUpdateFlag) {
    for (bool update : {true, false}) {
        SCOPED_TRACE(update);
        ProbeDefinition_ptr d = BuiltProbe();
        d->SetInputGroupUpdateFlag(0, update);
        auto* objects = KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(kSelectedObjects, true));
        objects->AddObject(Feature(curve), false);
        objects->AddObject(Feature(surface), false);
        KAM_ObjectArray<KAM_FeatureModificationInfo> infos, processed;
        infos.Append(Info(kModificationHidden, Feature(curve), KAM_FeatureObj_ptr()));
        EXPECT_EQ(d->updateInput(infos, processed), update);
        EXPECT_EQ(objects->GetCount(), update ? 1 : 2);
        // A deletion is applied either way.
        KAM_ObjectArray<KAM_FeatureModificationInfo> deletion, used;
        deletion.Append(Info(kModificationDeleted, Feature(surface), KAM_FeatureObj_ptr()));
        EXPECT_TRUE(d->updateInput(deletion, used));
        EXPECT_EQ(objects->GetCount(), update ? 0 : 1);
    }
}

TEST_F(InputGroupTest, GroupRecordsInTheHostArchive) {
    ProbeDefinition_ptr written = NewProbe();
    written->SetInputGroup(0, kInputObjectList, kSelectedObjects);
    written->SetInputGroup(1, kInputDocument, "");
    written->SetInputGroupFilter(1, 0x18);
    ON_MemoryArchive out(ON::write3dm);
    const KAM_BaseUnknown_ptr handle = KAM_BaseUnknown_ptr::Adopt(new KAM_RhinoArchive(doc, &out));
    ASSERT_TRUE(written->WriteData(handle));
    const std::vector<unsigned char> bytes = out.Bytes();

    struct Case {
        const char* name;
        int presetMode;  // the mode InitInputGroups would have set on group 1
        int presetFilter;
        std::size_t cut;  // bytes kept
        bool ok;
        int filter;  // group 1's filter afterwards
    };
    const Case cases[] = {
        {"other mode takes the stored filter", kInputObjectList, 0x40, bytes.size(), true, 0x18},
        {"same mode keeps its own filter", kInputDocument, 0x40, bytes.size(), true, 0x40},
        {"cut in group 1", kInputNone, 0x40, bytes.size() - 2, false, 0x40},
        {"empty", kInputNone, 0x40, 0, false, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDefinition_ptr read = NewProbe();
        read->SetInputGroup(1, c.presetMode, "");
        read->SetInputGroupFilter(1, c.presetFilter);
        ON_MemoryArchive in(bytes.data(), c.cut);
        const KAM_BaseUnknown_ptr h = KAM_BaseUnknown_ptr::Adopt(new KAM_RhinoArchive(doc, &in));
        EXPECT_EQ(read->ReadData(h), c.ok);
        EXPECT_EQ(read->GetInputGroup(1).m_typeFilter, c.filter);
        if (!c.ok) continue;
        EXPECT_EQ(read->GetInputGroup(0).m_mode, kInputObjectList);
        EXPECT_STREQ(read->GetInputGroup(0).m_key.c_str(), kSelectedObjects);
        EXPECT_EQ(read->GetInputGroup(1).m_mode, kInputDocument);
    }
}

TEST_F(InputGroupTest, ShownObjectsCarryTheSerialNumber) {
    ProbeDefinition_ptr d = NewProbe();
    const KAM_FeatureObj_ptr a = Feature(surface), b = Feature(brep), c = Feature(mesh);
    KAM_FeatureList ab, bc, none;
    ab.Append(a);
    ab.Append(b);
    bc.Append(Feature(brep));  // another wrapper of the same host object
    bc.Append(c);
    EXPECT_TRUE(d->UpdateShownObjects(ab));
    EXPECT_FALSE(d->UpdateShownObjects(ab)) << "the same objects again change nothing";
    EXPECT_TRUE(d->UpdateShownObjects(bc));
    ASSERT_EQ(d->GetShownObjects().GetCount(), 2);
    EXPECT_TRUE(d->GetShownObjects()[0]->IsSameHostObject(*b));
    EXPECT_TRUE(d->GetShownObjects()[1]->IsSameHostObject(*c));
    EXPECT_TRUE(d->ClearShownObjects());
    EXPECT_FALSE(d->ClearShownObjects());
}

TEST_F(InputGroupTest, ResetToolPositionCentresTheBoxOfGroupZero) {
    ProbeDefinition_ptr d = BuiltProbe();
    d->SetToolPosition(KAM_Point3d(8, 8, 8));
    EXPECT_FALSE(d->ResetToolPosition()) << "no features in group 0";
    KAM_Point3d p;
    d->GetToolPosition(p);
    EXPECT_EQ(p.x, 8.0);

    auto* objects = KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(kSelectedObjects, true));
    objects->AddObject(Feature(point), false);  // (-3, 4, 0)
    objects->AddObject(Feature(doc->AddPointObject(ON_3dPoint(5, -2, 2))), false);
    EXPECT_TRUE(d->ResetToolPosition());
    d->GetToolPosition(p);
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.y, 1.0);
    EXPECT_DOUBLE_EQ(p.z, 1.0);
}
