// The analysis command operator without a command run: parameters, names, the kinds its steps,
// OK, Cancel and a cancelled edit publish on the manager, in order.
#include "framework/analysis/analysis_cmd_operator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "document/events/model_event_handler.h"
#include "framework/parameters/obj_list_parameter.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/framework/analysis/analysis_definition_fixtures.h"

using namespace analysis_test;

namespace {

using Events = std::vector<std::pair<int, int>>;

class EventProbe : public KAM_EventSubscriber {
public:
    static void OnModify(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
        static_cast<EventProbe*>(self)->m_events.emplace_back(e->m_serialNumber, e->m_changeKind);
    }
    Events Take() { return std::exchange(m_events, {}); }
    Events m_events;
};

class ProbeOperator : public KAM_AnalysisCmdOperator {
public:
    ProbeOperator() {
        SetCommandId(49);
        SetBitmapId(121);
        SetDefinitionName("KAMProbeAnalysisDef");
        SetMenuText(L"! TQProbeAnalysis");
    }
    void CreateDefinition() override { m_definition = NewProbe(); }
    void BindParameters() override { m_definition->InitInputGroups(); }
    KAM_WString GetDisplayName() const override { return L"Probe"; }
    ProbeDefinition* Probe() const { return KAM_KindCast<ProbeDefinition>(GetDefinition().Get()); }
};
KAM_DECLARE_PTR(ProbeOperator);

class OperatorTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_AnalysisDefinition::ResetSerialCounter();
        manager = KAM_AnalysisManager::Instance();
        probe = KAM_Ptr<EventProbe>::Adopt(new EventProbe);
        manager->Subscribe(probe.Get(), KAM_AnalysisModifyEvent(), &EventProbe::OnModify);
    }
    void TearDown() override {
        manager.Reset();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        WrapperTest::TearDown();
    }
    // A started run as the control starts it: parameters, then listed and named.
    ProbeOperator_ptr Start() {
        ProbeOperator_ptr op = ProbeOperator_ptr::Adopt(new ProbeOperator);
        op->DefineParameters();
        if (!op->CreatePersistentAnalysis()) op->UpdateDocumentElement(op->MakeExternalName());
        return op;
    }
    void Pick(const ProbeOperator_ptr& op, CRhinoObject* object) {
        auto* list = KAM_KindCast<KAM_ObjListParameter>(op->GetParameterList()->FindChild(kSelectedObjects, true));
        list->SetObject(KAM_FeatureObj_ptr(Wrap(object)), false);
        op->SetInputsSelected(true);
    }
    KAM_AnalysisManager_ptr manager;
    KAM_Ptr<EventProbe> probe;
};

}  // namespace

TEST_F(OperatorTest, ParametersAndNames) {
    ProbeOperator_ptr op = ProbeOperator_ptr::Adopt(new ProbeOperator);
    EXPECT_EQ(op->GetMenuText(), L"TQProbeAnalysis");
    op->SetMenuText(L"!! 12");
    EXPECT_EQ(op->GetMenuText(), L"TQProbeAnalysis") << "a text without letters changes nothing";
    op->DefineParameters();
    const KAM_AnalysisDefinition_ptr d = op->GetDefinition();
    ASSERT_TRUE(d);
    EXPECT_STREQ(op->GetParameterList()->GetKey().c_str(), "TQProbeAnalysis");
    EXPECT_TRUE(op->GetParameterList()->IsLocked());
    EXPECT_TRUE(op->GetParameterList()->FindChild("KAMProbeAnalysisDef", false));
    EXPECT_FALSE(d->IsTemporary());
    EXPECT_TRUE(d->IsEdited());
    EXPECT_TRUE(d->IsListShared());
    EXPECT_EQ(d->GetCommandId(), 49);
    EXPECT_EQ(d->GetBitmapId(), 121);
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputObjectList);
    EXPECT_FALSE(op->CreatePersistentAnalysis());
    EXPECT_EQ(op->MakeExternalName(), L"Probe_1");
    op->UpdateDocumentElement(op->MakeExternalName());
    EXPECT_EQ(probe->Take(), (Events{{0, 1}, {0, 5}}));
    ProbeOperator_ptr second = Start();
    EXPECT_EQ(second->GetDefinition()->GetExternalName(), L"Probe_2");
    // A name another analysis of the command has gets a number.
    second->UpdateDocumentElement(L"Probe_1");
    EXPECT_EQ(second->GetDefinition()->GetExternalName(), L"Probe_1(1)");
    second->Close();
    op->Close();
}

TEST_F(OperatorTest, StepsOkAndCancel) {
    CRhinoObject* curve = doc->AddCurveObject(wrapper_test::Cubic());
    ProbeOperator_ptr op = Start();
    const int s = op->GetDefinition()->GetSerialNumber();
    probe->Take();
    // Without inputs the label cannot be placed yet.
    EXPECT_EQ(op->Execute(KAM_TransactionApply), kStepDone);
    EXPECT_EQ(probe->Take(), (Events{{s, 6}}));
    EXPECT_FALSE(op->IsLabelPlaced());
    Pick(op, curve);
    (void)op->Execute(KAM_TransactionApply);
    EXPECT_EQ(probe->Take(), (Events{{s, 6}, {s, 10}, {s, 11}}));
    EXPECT_TRUE(op->IsLabelPlaced());
    EXPECT_TRUE(op->GetDefinition()->IsToolVisible());
    (void)op->Execute(KAM_TransactionApply);
    EXPECT_EQ(probe->Take(), (Events{{s, 6}})) << "placed once";
    (void)op->Execute(KAM_TransactionAsynchronous);
    EXPECT_EQ(probe->Take(), Events{}) << "a background step publishes nothing";

    // OK: the definition stays with the manager, independent of the command.
    const KAM_AnalysisDefinition_ptr d = op->GetDefinition();
    op->CommitResults(L"Probe");
    EXPECT_EQ(probe->Take(), (Events{{s, 3}}));
    EXPECT_FALSE(op->GetDefinition());
    EXPECT_FALSE(d->IsEdited() || d->IsTemporary());
    EXPECT_EQ(d->GetRunId(), -1);
    EXPECT_FALSE(d->IsListShared() && d->GetParameterList() == op->GetParameterList());
    EXPECT_EQ(d->GetExternalName(), L"Probe_1");
    op->Close();
    EXPECT_EQ(manager->GetAnalysisCount(), 1);
    EXPECT_EQ(d->GetExternalName(), L"Probe_1") << "its own list outlives the command's";

    // Cancel of a new analysis leaves the list as it was.
    ProbeOperator_ptr cancelled = Start();
    const int s2 = cancelled->GetDefinition()->GetSerialNumber();
    probe->Take();
    cancelled->RemoveAnalysis();
    EXPECT_EQ(probe->Take(), (Events{{s2, 4}}));
    cancelled->Close();
    EXPECT_EQ(manager->GetAnalysisCount(), 1);
}

TEST_F(OperatorTest, CancelledEditRestoresTheAnalysis) {
    CRhinoObject* curve = doc->AddCurveObject(wrapper_test::Cubic());
    ProbeOperator_ptr first = Start();
    Pick(first, curve);
    (void)first->Execute(KAM_TransactionApply);
    const KAM_AnalysisDefinition_ptr edited = first->GetDefinition();
    first->CommitResults(L"Probe");
    first->Close();
    const int s = edited->GetSerialNumber();
    edited->SetActive(false);  // switched off before the edit
    edited->GetParameterList()->SetDoubleValue("ProbeDouble", 2.5, false);

    manager->SetCurrentDefinition(edited);
    ProbeOperator_ptr op = ProbeOperator_ptr::Adopt(new ProbeOperator);
    op->DefineParameters();
    probe->Take();
    EXPECT_TRUE(op->CreatePersistentAnalysis());
    EXPECT_EQ(probe->Take(), (Events{{s, 6}, {s, 2}})) << "switched on to be edited, then taken over";
    EXPECT_EQ(op->GetDefinition().Get(), edited.Get());
    EXPECT_FALSE(manager->GetCurrentDefinition());
    EXPECT_EQ(op->GetParameterList()->GetDoubleValue("ProbeDouble"), 2.5) << "the dialog shows its values";
    const KAM_AnalysisDefinition_ptr backup = op->GetBackupDefinition();
    ASSERT_TRUE(backup);
    const int backupSerial = backup->GetSerialNumber();
    // The edit changes the value and hides the label, then it is cancelled.
    op->GetParameterList()->SetDoubleValue("ProbeDouble", 9.0, false);
    edited->SetToolVisible(false);
    op->RemoveAnalysis();
    EXPECT_EQ(probe->Take(), (Events{{backupSerial, 15}, {backupSerial, 10}, {s, 9}, {s, 8}}));
    const KAM_AnalysisDefinition_ptr restored = manager->FindById(s);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored.Get(), backup.Get());
    EXPECT_EQ(restored->GetParameterList()->GetDoubleValue("ProbeDouble"), 2.5);
    EXPECT_TRUE(restored->IsActive()) << "on, since taking it over switched it on";
    EXPECT_TRUE(restored->IsToolVisible());
    EXPECT_TRUE(restored->IsCalculationNeeded());
    EXPECT_FALSE(restored->IsTemporary() || restored->IsEdited());
    EXPECT_EQ(manager->GetAnalysisCount(), 1);
    op->Close();
}
