// The analysis definition base: construction values, the base parameters and their accessors over
// missing and mistyped entries, the stream round trip and its failures, versions, deactivation and
// the label position.
#include "framework/analysis/analysis_definition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/event_subscriber.h"
#include "display/displayables/display_options.h"
#include "framework/parameters/obj_list_parameter.h"
#include "tests/framework/analysis/analysis_definition_fixtures.h"

using namespace analysis_test;

namespace {

std::string WriteBytes(const KAM_AnalysisDefinition& d, int* answer = nullptr) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    const int n = d.Write(writer);
    if (answer) *answer = n;
    return out.str();
}

int ReadBytes(KAM_AnalysisDefinition& d, const std::string& bytes) {
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    return d.Read(reader);
}

KAM_ValueParameter* Value(const KAM_AnalysisDefinition& d, const char* key) {
    return KAM_KindCast<KAM_ValueParameter>(d.GetParameterList()->FindChild(key, true));
}

// Counts the change events of one parameter.
class ChangeProbe : public KAM_EventSubscriber {
public:
    static void OnChange(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<ChangeProbe*>(self)->m_changes;
    }
    int m_changes = 0;
};

}  // namespace

TEST(AnalysisDefinition, ConstructionValues) {
    ProbeDefinition_ptr a = NewProbe();
    ProbeDefinition_ptr b = NewProbe();
    EXPECT_EQ(b->GetSerialNumber(), a->GetSerialNumber() + 1);
    EXPECT_EQ(KAM_AnalysisDefinition::GetNextSerialNumber(), b->GetSerialNumber() + 1);
    EXPECT_EQ(a->GetResult()->GetName().GetLength(), 36u);
    EXPECT_NE(a->GetResult()->GetName(), b->GetResult()->GetName());
    EXPECT_TRUE(a->GetInstanceString().IsEmpty());
    EXPECT_EQ(a->GetRunId(), -1);
    EXPECT_TRUE(a->IsTemporary());
    EXPECT_FALSE(a->IsEdited() || a->IsSelected() || a->IsTraceOn() || a->ShowsOnObjects() || a->IsListShared());
    for (int g = 0; g < 2; ++g) {
        const KAM_AnalysisInputGroup& group = a->GetInputGroup(g);
        EXPECT_EQ(group.m_mode, kInputNone);
        EXPECT_EQ(group.m_typeFilter, -1);
        EXPECT_TRUE(group.m_updateFlag);
        EXPECT_FALSE(group.m_cacheValid);
    }
    EXPECT_TRUE(a->IsKindOf("KAM_Rhino_AnalysisDefinition"));
    EXPECT_TRUE(a->IsKindOf("KAM_AnalysisDefinition"));
    EXPECT_TRUE(a->IsKindOf("KAM_Serializable"));
    EXPECT_EQ(a->GetClassId(), KAM_AnalysisDefinition::kNotSerializable);

    // Without a list every accessor answers its default and every setter does nothing.
    EXPECT_FALSE(a->GetParameterList());
    EXPECT_TRUE(a->HasInputs());
    a->SetActive(true);
    a->SetCommandId(49);
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(a->GetCommandId(), 0);
    EXPECT_FALSE(a->SetExternalName(L"x"));
    int major = 9, minor = 9;
    a->GetVersion(major, minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(WriteBytes(*a), "");

    // An empty source list builds nothing.
    a->BuildParameterList(KAM_ParameterList_ptr(), "x");
    EXPECT_FALSE(a->GetParameterList());
}

TEST(AnalysisDefinition, BuildParameterListHasTheBaseTable) {
    ProbeDefinition_ptr d = NewProbe();
    d->InitInputGroups();
    d->SetInputGroup(1, kInputObjectList, "SecondObjects");
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    KAM_ParFactory::CreateWStringParameter(source, kAnalysisExternalName, L"Curvature_3", 1);
    KAM_ParFactory::CreateIntParameter(source, "ProbeInt", 11, 1);
    KAM_ParFactory::CreateDoubleParameter(source, "ProbeInt", 11, 1);  // same key, dropped by the factory
    d->BuildParameterList(source, "ProbeList");
    source->Invalidate();

    const KAM_ParameterList_ptr list = d->GetParameterList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsLocked());
    EXPECT_FALSE(d->IsListShared());
    struct Entry {
        const char* key;
        int type;
        bool persistent;
    };
    const Entry entries[] = {
        {kAnalysisExternalName, ParTypewStringValue, true}, {kAnalysisExternalNamePrefix, ParTypewStringValue, true},
        {"ProbeActivityFlag", ParTypeBoolValue, true},      {kAnalysisCommandId, ParTypeIntValue, true},
        {kAnalysisBitmapId, ParTypeIntValue, true},         {kAnalysisToolPosition, ParTypePoint, true},
        {kAnalysisToolVisible, ParTypeBoolValue, true},     {kAnalysisVersion, ParTypeIntListValue, true},
        {kAnalysisClassIdent, ParTypeStringValue, true},    {kAnalysisCalculationNeeded, ParTypeBoolValue, false},
        {kSelectedObjects, ParTypeObjectList, true},        {"SecondObjects", ParTypeObjectList, true},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.key);
        const KAM_ParameterBase* p = list->FindChild(e.key, false);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetTypeCode(), e.type);
        EXPECT_EQ(p->IsPersistent(), e.persistent);
    }
    EXPECT_EQ(d->GetExternalName(), L"Curvature_3") << "values of the source are copied";
    EXPECT_EQ(list->GetIntValue("ProbeInt"), 11);
    EXPECT_EQ(Value(*d, kAnalysisExternalNamePrefix)->GetWStringValue(), L"Analysis");
    EXPECT_STREQ(Value(*d, kAnalysisClassIdent)->GetStringValue().c_str(), "ProbeDefinition");
    EXPECT_TRUE(d->IsCalculationNeeded());
    KAM_Point3d p(9, 9, 9);
    d->GetToolPosition(p);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.z, 0.0);

    // Adding the base parameters again keeps every existing value.
    EXPECT_TRUE(d->SetExternalName(L"Mine"));
    EXPECT_FALSE(d->SetExternalName(L"Mine")) << "the same name is no change";
    list->SetLocked(false);
    d->AddBaseParameters(list);
    EXPECT_EQ(d->GetExternalName(), L"Mine");
}

TEST(AnalysisDefinition, AccessorsOverMistypedBaseKeys) {
    // A command's list with other types under the base keys, as a script or a stored document can make it.
    ProbeDefinition_ptr d = NewProbe();
    KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList("cmd", 1);
    KAM_ParFactory::CreateIntParameter(list, kAnalysisExternalName, 5, 1);
    KAM_ParFactory::CreateIntParameter(list, "ProbeActivityFlag", 1, 1);
    KAM_ParFactory::CreateDoubleParameter(list, kAnalysisVersion, 2.0, 1);
    KAM_ParFactory::CreateDoubleListParameter(list, kAnalysisToolPosition, 1, 10);
    d->SetParameterList(list);
    EXPECT_TRUE(d->IsListShared());
    EXPECT_TRUE(d->GetExternalName().IsEmpty());
    EXPECT_FALSE(d->SetExternalName(L"x"));
    EXPECT_FALSE(d->IsActive());
    d->SetActive(true);
    EXPECT_EQ(list->GetIntValue("ProbeActivityFlag"), 1);
    d->SetVersion(1, 2);
    int major = 5, minor = 5;
    d->GetVersion(major, minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(list->GetDoubleValue(kAnalysisVersion), 2.0);
    // Four doubles are no point: the position stays as the caller had it.
    KAM_Array<double> four(4);
    for (int i = 0; i < 4; ++i) four.Append(i + 1.0);
    Value(*d, kAnalysisToolPosition)->SetDoubleListValue(four, false);
    KAM_Point3d p(7, 8, 9);
    d->GetToolPosition(p);
    EXPECT_EQ(p.x, 7.0);
    // An object-list group whose parameter the list lacks has no features, so no inputs.
    d->InitInputGroups();
    EXPECT_FALSE(d->HasInputs());
    KAM_FeatureList kept;
    kept.Append(KAM_FeatureObj_ptr());
    d->GetInputFeatures(0, list, kept);
    EXPECT_EQ(kept.GetCount(), 1) << "left as it was";
    d->Deactivate();  // temporary with a shared list: the list stays the command's
    EXPECT_EQ(list->GetCount(), 4);
    list->Invalidate();
}

TEST(AnalysisDefinition, StreamRoundTripOfEveryKind) {
    ProbeDefinition_ptr written = BuiltProbe();
    const KAM_ParameterList_ptr w = written->GetParameterList();
    written->SetExternalName(L"Curvature_2");
    written->SetActive(true);
    written->SetCommandId(49);
    written->SetBitmapId(121);
    written->SetToolVisible(true);
    written->SetToolPosition(KAM_Point3d(1.5, -2, 3e-9));
    written->SetVersion(3, 1);
    written->SetCalculationNeeded(false);
    w->SetIntValue("ProbeNestedInt", -4);
    w->SetDoubleValue("ProbeDouble", -0.125, false);
    KAM_Array<double> dl(3);
    dl.Append(1e300);
    dl.Append(-0.0);
    Value(*written, "ProbeDoubleList")->SetDoubleListValue(dl, false);
    KAM_ObjectArray<KAM_WString> texts;
    texts.Append(KAM_WString(L"ä"));
    texts.Append(KAM_WString(L""));
    Value(*written, "ProbeWStringList")->SetWStringListValue(texts, false);
    Value(*written, "ProbeVector")->SetVectorValue(KAM_Point3d(0, 0, 1), false);

    int n = 0;
    const std::string bytes = WriteBytes(*written, &n);
    EXPECT_EQ(n, static_cast<int>(bytes.size()));
    EXPECT_GT(n, 0);

    // A fresh definition builds its list and reads into it.
    ProbeDefinition_ptr read = NewProbe();
    EXPECT_EQ(ReadBytes(*read, bytes), n);
    ASSERT_TRUE(read->GetParameterList());
    EXPECT_TRUE(read->GetParameterList()->IsLocked());
    EXPECT_EQ(read->GetInputGroup(0).m_mode, kInputObjectList) << "Read sets up the input groups";
    EXPECT_EQ(read->GetExternalName(), L"Curvature_2");
    EXPECT_TRUE(read->IsActive());
    EXPECT_EQ(read->GetCommandId(), 49);
    EXPECT_EQ(read->GetBitmapId(), 121);
    EXPECT_TRUE(read->IsToolVisible());
    EXPECT_TRUE(read->IsCalculationNeeded()) << "not stored: every restored definition needs calculating";
    KAM_Point3d p;
    read->GetToolPosition(p);
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.0);
    EXPECT_EQ(p.z, 3e-9);
    int major = 0, minor = 0;
    read->GetVersion(major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 1);
    const KAM_ParameterList_ptr r = read->GetParameterList();
    EXPECT_EQ(r->GetIntValue("ProbeNestedInt"), -4);
    EXPECT_EQ(r->GetDoubleValue("ProbeDouble"), -0.125);
    EXPECT_EQ(Value(*read, "ProbeDoubleList")->GetDoubleListValue().GetCount(), 2);
    EXPECT_EQ(Value(*read, "ProbeDoubleList")->GetDoubleListValue()[0], 1e300);
    EXPECT_EQ(Value(*read, "ProbeWStringList")->GetWStringListValue()[0], L"ä");
    KAM_Point3d v;
    Value(*read, "ProbeVector")->GetPointValue(v);
    EXPECT_EQ(v.z, 1.0);
    // Writing the read definition gives the same records after the list's own header, whose key
    // names the list that wrote them.
    const std::size_t writtenHeader = 8 + std::strlen("ProbeList");
    const std::size_t readHeader = 8 + std::strlen("KAM_AnalysisDefinition");
    EXPECT_EQ(WriteBytes(*read).substr(readHeader), bytes.substr(writtenHeader));

    // Every cut of the stream is a failure, -3, never a partial success.
    for (std::size_t cut : {std::size_t(0), std::size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        ProbeDefinition_ptr truncated = NewProbe();
        EXPECT_EQ(ReadBytes(*truncated, bytes.substr(0, cut)), KAM_AnalysisDefinition::kStreamFailed);
    }
    // A stream that refuses writes.
    std::ostringstream bad;
    bad.setstate(std::ios::badbit);
    KAM_BinaryWriter writer(bad);
    EXPECT_EQ(written->Write(writer), KAM_AnalysisDefinition::kStreamFailed);
}

TEST(AnalysisDefinition, CheckVersion) {
    struct Case {
        const char* name;
        int storedMajor, storedMinor;
        bool accept;
        bool answer;
        int afterMajor, afterMinor;
        bool modified;
    };
    const Case cases[] = {
        {"equal", 1, 0, false, true, 1, 0, false},
        {"older, upgraded", 0, 9, true, true, 1, 0, true},
        {"newer, upgraded", 2, 0, true, true, 1, 0, true},
        {"older, refused", 0, 9, false, false, 0, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDefinition_ptr d = BuiltProbe();
        d->m_acceptUpgrade = c.accept;
        d->SetVersion(c.storedMajor, c.storedMinor);
        KAM_Ptr<ChangeProbe> probe = KAM_Ptr<ChangeProbe>::Adopt(new ChangeProbe);
        Value(*d, kAnalysisVersion)->Subscribe(probe.Get(), KAM_ParameterChangeEvent(), &ChangeProbe::OnChange);
        EXPECT_EQ(d->CheckVersion(1, 0), c.answer);
        int major = -1, minor = -1;
        d->GetVersion(major, minor);
        EXPECT_EQ(major, c.afterMajor);
        EXPECT_EQ(minor, c.afterMinor);
        EXPECT_EQ(probe->m_changes, c.modified ? 1 : 0);
        Value(*d, kAnalysisVersion)->Unsubscribe(probe.Get());
    }
}

TEST(AnalysisDefinition, ActivityFlagAndInstanceKeys) {
    ProbeDefinition_ptr d = NewProbe();
    d->SetInstanceString("_Edge2");
    EXPECT_STREQ(d->MakeInstanceKey("CurvatureActivityFlag").c_str(), "CurvatureActivityFlag_Edge2");
    KAM_ParameterList_ptr cmd = KAM_ParFactory::CreateRootParameterList("cmd", 1);
    d->AddBaseParameters(cmd);
    d->SetParameterList(cmd);
    EXPECT_TRUE(cmd->FindChild("ProbeActivityFlag_Edge2", false));
    EXPECT_FALSE(d->IsActive());
    cmd->ResetModifiedFlags();
    d->SetActive(false);
    EXPECT_FALSE(Value(*d, "ProbeActivityFlag_Edge2")->IsModified()) << "the same value is no change";
    d->SetActive(true);
    EXPECT_TRUE(d->IsActive());
    cmd->Invalidate();
}

TEST(AnalysisDefinition, GetSubList) {
    ProbeDefinition_ptr d = BuiltProbe();
    EXPECT_FALSE(d->GetSubList("ProbeSubList", KAM_Transaction_ptr())) << "no transaction, no list";
    KAM_Transaction_ptr t = KAM_Transaction_ptr::Adopt(new KAM_Transaction("step"));
    EXPECT_FALSE(d->GetSubList("ProbeSubList", t)) << "an own list is looked up in the snapshot, which is empty";
    (void)t->StoreParameterSnapshot(d->GetParameterList());
    EXPECT_TRUE(d->GetSubList("ProbeSubList", t));
    EXPECT_FALSE(d->GetSubList("ProbeInt", t)) << "a value is no list";
    t->GetParameterSnapshot()->Invalidate();
}

TEST(AnalysisDefinition, DeactivateLetsGoOfListAndElements) {
    ProbeDefinition_ptr d = BuiltProbe();
    d->SetTemporary(false);
    KAM_ParameterList_ptr list = d->GetParameterList();
    KAM_AnalysisResultLabel_ptr label = KAM_AnalysisResultLabel_ptr::Adopt(new KAM_AnalysisResultLabel);
    d->Result().Elements().Append(label);
    d->Deactivate();
    EXPECT_FALSE(d->GetParameterList());
    EXPECT_EQ(d->GetResult()->GetElementCount(), 0);
    EXPECT_EQ(label->RefCount(), 1);
    EXPECT_EQ(list->GetCount(), 0) << "a managed definition's list is invalidated";
    EXPECT_EQ(d->GetExternalName(), L"");
}

namespace {
// Records the display events on the display options.
class DisplayProbe : public KAM_EventSubscriber {
public:
    static void OnDisplay(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        if (const auto* e = KAM_KindCast<KAM_DisplayEvent>(event); e && e->m_allChanged && !e->m_objectChanged)
            ++static_cast<DisplayProbe*>(self)->m_allNames;
    }
    int m_allNames = 0;
};
}  // namespace

TEST(AnalysisDefinition, RequestAnalysisRedrawPublishesTheAllNamesEvent) {
    KAM_Ptr<DisplayProbe> probe = KAM_Ptr<DisplayProbe>::Adopt(new DisplayProbe);
    KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance();
    options->Subscribe(probe.Get(), KAM_DisplayEvent(), &DisplayProbe::OnDisplay);
    RequestAnalysisRedraw();
    EXPECT_EQ(probe->m_allNames, 1);
    options->Unsubscribe(probe.Get());
}
