// The distance analysis control: the two selections' set-up, OK and "Analyze" only once the object
// and the reference are both picked, the projection switch and the buttons.
#include "analysis/distance/distance_analysis_control.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/distance/distance_analysis_command.h"
#include "analysis/distance/distance_analysis_definition.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"

namespace {

class ButtonProbe : public KAM_EventSubscriber {
public:
    static void OnAttributes(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<KAM_ParameterChangeAttributeEvent>(event);
        if (e && e->m_kind != kAttributeParameter)
            static_cast<ButtonProbe*>(self)->states[e->m_kind] = e->m_attributes.m_enabled;
    }
    std::map<int, bool> states;
};

class ProbedControl : public KAM_DistanceAnalysisControl {
public:
    using KAM_DistanceAnalysisControl::KAM_DistanceAnalysisControl;
    bool TakePendingApply() {
        const bool pending = m_pendingApply && m_pendingStepName == KAM_String("Analyze");
        m_pendingApply = false;
        return pending;
    }
};

class DistanceControlTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        command = KAM_DistanceAnalysisCommand_ptr::Adopt(new KAM_DistanceAnalysisCommand);
        op = KAM_AnalysisCmdOperator_ptr(command->CreateOperator());
        ASSERT_TRUE(op);
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_Ptr<ProbedControl>::Adopt(new ProbedControl(3, KAM_CmdOperatorBase_ptr(op), list));
        control->SetImpl(KAM_ControlBaseImpl_ptr::Adopt(new command_fixture::RecordingControlImpl));
        probe = KAM_Ptr<ButtonProbe>::Adopt(new ButtonProbe);
        control->Subscribe(probe.Get(), KAM_ParameterChangeAttributeEvent(), &ButtonProbe::OnAttributes);
        control->CreateParameterUI();
        objects = control->GetObjectSelection();
        references = control->GetReferenceSelection();
        ASSERT_TRUE(objects && references);
    }
    void TearDown() override {
        if (control) {
            control->Unsubscribe(probe.Get());
            control->Close();
        }
        if (op) op->Close();
        if (list) list->Invalidate();
        control.Reset();
        op.Reset();
        list.Reset();
        command.Reset();
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    void Pick(const KAM_SelectionParameter_ptr& selection, double x) {
        ASSERT_TRUE(selection->AddObject(KAM_FeatureObj_ptr(Wrap(doc->AddPointObject(ON_3dPoint(x, 0, 0)))), true));
    }
    void Change(const char* key) { control->HandleParameterDependencies(key, true); }

    KAM_DistanceAnalysisCommand_ptr command;
    KAM_AnalysisCmdOperator_ptr op;
    KAM_ParameterListUI_ptr list;
    KAM_Ptr<ProbedControl> control;
    KAM_SelectionParameter_ptr objects, references;
    KAM_Ptr<ButtonProbe> probe;
};

}  // namespace

TEST_F(DistanceControlTest, SelectionsSetUpAndSettings) {
    EXPECT_EQ(command->GetHelpTopic(), KAM_WString(L"KAM_DistanceAnalysis.htm"));
    EXPECT_TRUE(control->IsKindOf("KAM_AnalysisCmdControlBase"));
    const struct {
        KAM_SelectionParameter_ptr selection;
        const wchar_t* prompt;
        bool blocks;
        const char* start;
    } selections[] = {
        {objects, L"Select Point, Curve, Surface or Mesh", false, kDistanceSelectObject},
        {references, L"Select Point, Curve, Surface or Mesh as reference for distance analysis", true,
         kDistanceSelectReferences},
    };
    for (const auto& s : selections) {
        SCOPED_TRACE(s.start);
        const KAM_SelectionInfo& info = *s.selection->GetSelectionInfo();
        EXPECT_EQ(info.m_prompt, KAM_WString(s.prompt));
        const std::vector<int> geometry = {1, 4, 8, 16, 0x200000, 32};
        ASSERT_EQ(info.m_geometryFilter.GetCount(), 6);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(info.m_geometryFilter[i], geometry[static_cast<size_t>(i)]);
        ASSERT_EQ(info.m_attributeFilter.GetCount(), 2);
        EXPECT_EQ(info.m_minimumCount, 1);
        EXPECT_EQ(info.m_maximumCount, 1);
        EXPECT_EQ(info.m_allowBlockGeometry, s.blocks);
        EXPECT_TRUE(info.m_distinctFromOthers) << "one object cannot be both";
        EXPECT_TRUE(info.m_acceptExtrusions);
        ASSERT_TRUE(s.selection->GetStartParameter());
        EXPECT_STREQ(s.selection->GetStartParameter()->GetKey().c_str(), s.start);
    }
    // Setting the reference selection up again (each start of its picking) does not grow its filters.
    ASSERT_FALSE(control->StartReferenceSelection());
    EXPECT_EQ(references->GetSelectionInfo()->m_geometryFilter.GetCount(), 6);
    EXPECT_EQ(references->GetSelectionInfo()->m_attributeFilter.GetCount(), 2);
    EXPECT_TRUE(control->IsPersistent());
    KAM_ValueParameterUI_ptr project;
    ASSERT_TRUE(list->GetValueParameterUI(kDistanceProjectToCPlane, project));
    EXPECT_TRUE(project->GetSettingsFlag());
}

TEST_F(DistanceControlTest, AnalyzeAndOkOnlyWithBothPicked) {
    // The switch before any pick asks for a step the operator refuses.
    Change(kDistanceProjectToCPlane);
    EXPECT_FALSE(control->TakePendingApply());
    EXPECT_FALSE(probe->states[kAttributeOkButton]);
    Pick(objects, 0);
    Change(kDistanceSelectedObject);
    EXPECT_FALSE(control->TakePendingApply());
    EXPECT_FALSE(probe->states[kAttributeOkButton]);
    Pick(references, 2);
    Change(kDistanceSelectedReferences);
    EXPECT_TRUE(control->TakePendingApply());
    EXPECT_TRUE(probe->states[kAttributeOkButton]);
    Change(kDistanceProjectToCPlane);
    EXPECT_TRUE(control->TakePendingApply());
    // A new object with the reference kept computes at once.
    objects->Clear(false);
    Change(kDistanceSelectedObject);
    EXPECT_FALSE(control->TakePendingApply());
    EXPECT_FALSE(probe->states[kAttributeOkButton]);
    Pick(objects, 5);
    Change(kDistanceSelectedObject);
    EXPECT_TRUE(control->TakePendingApply());
    // The buttons, off or on, and other keys compute nothing; nor does a change from elsewhere.
    for (const char* key : {kDistanceSelectObject, kDistanceSelectReferences, "Unrelated"}) {
        Change(key);
        EXPECT_FALSE(control->TakePendingApply()) << key;
    }
    control->HandleParameterDependencies(kDistanceProjectToCPlane, false);
    EXPECT_FALSE(control->TakePendingApply());
}
