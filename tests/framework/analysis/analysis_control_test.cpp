// The analysis control without a command run: the external name of a new and of an edited analysis,
// renames from the manager reaching the name field, a typed name reaching the manager, the single
// transaction, the background command on Apply and OK only for a persistent operator, Cancel.
#include "framework/analysis/analysis_control_base.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/events/model_event_handler.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/framework/analysis/analysis_definition_fixtures.h"
#include "tests/support/command_run_doubles.h"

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
        DefineParameters();
    }
    void CreateDefinition() override { m_definition = NewProbe(); }
    void BindParameters() override { m_definition->InitInputGroups(); }
    KAM_WString GetDisplayName() const override { return L"Probe"; }
};

class ProbeControl : public KAM_AnalysisCmdControlBase {
public:
    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;
    void UpdateEnableStates() override { ++enableUpdates; }
    void OnNewAnalysis() override { ++created; }
    int enableUpdates = 0, created = 0;
};
KAM_DECLARE_PTR(ProbeControl);

// One control over a new operator, with a recording host side.
struct Rig {
    explicit Rig(bool persistent = true) {
        op = KAM_Ptr<ProbeOperator>::Adopt(new ProbeOperator);
        op->SetPersistent(persistent);
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = ProbeControl_ptr::Adopt(new ProbeControl(7, KAM_CmdOperatorBase_ptr(op), list));
        impl = KAM_Ptr<command_fixture::RecordingControlImpl>::Adopt(new command_fixture::RecordingControlImpl);
        control->SetImpl(KAM_ControlBaseImpl_ptr(impl));
    }
    ~Rig() {
        control->Close();
        op->Close();
        list->Invalidate();
    }
    KAM_ValueParameterUI_ptr NameField() const {
        KAM_ValueParameterUI_ptr p;
        (void)list->GetValueParameterUI(kAnalysisExternalName, p);
        return p;
    }
    int BackgroundRuns() const {
        int n = 0;
        for (const std::string& c : impl->calls) n += c == "RunBackgroundAnalysis";
        return n;
    }
    KAM_Ptr<ProbeOperator> op;
    KAM_ParameterListUI_ptr list;
    ProbeControl_ptr control;
    KAM_Ptr<command_fixture::RecordingControlImpl> impl;
};

class ControlTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_AnalysisDefinition::ResetSerialCounter();
        AnalysisBackgroundRunning = false;
    }
    void TearDown() override {
        AnalysisBackgroundRunning = false;
        KAM_AnalysisManager::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        WrapperTest::TearDown();
    }
};

}  // namespace

TEST_F(ControlTest, NewAnalysesAreNumberedAndNamesFollowTheManager) {
    Rig first, second;
    EXPECT_FALSE(first.control->GetSeparateSteps()) << "every apply of the run updates one transaction";
    first.control->Refresh();
    second.control->Refresh();
    EXPECT_FALSE(first.control->IsEditing());
    EXPECT_EQ(first.control->created, 1);
    EXPECT_GE(first.control->enableUpdates, 1);
    ASSERT_TRUE(first.NameField() && second.NameField());
    EXPECT_EQ(first.NameField()->GetWStringValue(), L"Probe_1");
    EXPECT_EQ(second.NameField()->GetWStringValue(), L"Probe_2");
    EXPECT_EQ(first.op->GetDefinition()->GetExternalName(), L"Probe_1");

    // A rename elsewhere (the management dialog) reaches the field of the running command.
    ASSERT_TRUE(first.op->GetDefinition()->SetExternalName(L"Left wing"));
    KAM_AnalysisModifyEvent::Publish(first.op->GetDefinition()->GetSerialNumber(), KAM_AnalysisManager::kRenamed);
    EXPECT_EQ(first.NameField()->GetWStringValue(), L"Left wing");
    // A name typed into the field names the analysis at once; other keys are not the control's.
    first.NameField()->SetWStringValue(L"Right wing", false);
    EXPECT_TRUE(first.control->HandleExternalNameChange(kAnalysisExternalName));
    EXPECT_EQ(first.op->GetDefinition()->GetExternalName(), L"Right wing");
    EXPECT_FALSE(first.control->HandleExternalNameChange("ProbeInt"));
    // Another kind changes nothing.
    ASSERT_TRUE(first.op->GetDefinition()->SetExternalName(L"Quiet"));
    KAM_AnalysisModifyEvent::Publish(first.op->GetDefinition()->GetSerialNumber(), KAM_AnalysisManager::kRecalculated);
    EXPECT_EQ(first.NameField()->GetWStringValue(), L"Right wing");
}

TEST_F(ControlTest, EditingKeepsTheNameAndDropsTheSettingsPersistence) {
    ProbeDefinition_ptr listed = BuiltProbe();
    listed->SetTemporary(false);
    listed->SetCommandId(49);
    listed->SetExternalName(L"Kept");
    KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(listed));
    KAM_AnalysisManager::Instance()->SetCurrentDefinition(KAM_AnalysisDefinition_ptr(listed));
    {
        Rig rig;
        rig.control->EnableSettingsPersistence();
        rig.control->Refresh();
        EXPECT_TRUE(rig.control->IsEditing());
        EXPECT_EQ(rig.control->created, 0);
        EXPECT_FALSE(rig.control->IsPersistent()) << "an edited analysis's values are no defaults";
        EXPECT_EQ(rig.op->GetDefinition()->GetExternalName(), L"Kept");
    }
    listed->Deactivate();
}

TEST_F(ControlTest, BackgroundCommandOnApplyAndOkOnlyWhenAskedAndNotRunning) {
    const struct {
        const char* name;
        bool persistent, running;
        int runs;
    } cases[] = {
        {"persistent", true, false, 2},
        {"not persistent", false, false, 0},
        {"already running", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.persistent);
        AnalysisBackgroundRunning = c.running;
        rig.control->OnApply();
        rig.control->OnOk();
        EXPECT_EQ(rig.BackgroundRuns(), c.runs);
        AnalysisBackgroundRunning = false;
    }
}

TEST_F(ControlTest, SelectionDoneAndCancel) {
    Rig rig;
    rig.control->Refresh();
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    ASSERT_EQ(manager->GetDefinitions().GetCount(), 1);
    // The first step with inputs places the label (kinds 10 and 11); later ones only recalculate.
    CRhinoObject* curve = doc->AddCurveObject(wrapper_test::Cubic());
    auto* inputs = KAM_KindCast<KAM_ObjListParameter>(rig.op->GetParameterList()->FindChild(kSelectedObjects, true));
    ASSERT_TRUE(inputs);
    inputs->SetObject(KAM_FeatureObj_ptr(Wrap(curve)), false);
    auto probe = KAM_Ptr<EventProbe>::Adopt(new EventProbe);
    manager->Subscribe(probe.Get(), KAM_AnalysisModifyEvent(), &EventProbe::OnModify);
    (void)rig.op->Execute(KAM_TransactionApply);
    EXPECT_EQ(probe->Take().size(), 3u);
    (void)rig.op->Execute(KAM_TransactionApply);
    EXPECT_EQ(probe->Take().size(), 1u);
    // A selection done places it again at the next step, by the new inputs.
    rig.control->OnSelectionDone();
    (void)rig.op->Execute(KAM_TransactionApply);
    std::vector<int> kinds;
    for (const auto& e : probe->Take()) kinds.push_back(e.second);
    EXPECT_EQ(kinds, (std::vector<int>{6, 10, 11}));
    // Cancel drops the new analysis and the control's subscription on the manager.
    rig.control->OnCancel();
    EXPECT_EQ(manager->GetDefinitions().GetCount(), 0);
    EXPECT_FALSE(manager->FindSubscriberInfo(rig.control.Get()));
    manager->Unsubscribe(probe.Get());
}
