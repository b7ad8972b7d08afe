// The deviation analysis control and its family: the operator's and command's family settings, the
// two selections' set-up, the filters kept apart, the enable rules over the picked kinds, and no
// computation asked for until the object and a reference are both picked.
#include "analysis/deviation/deviation_analysis_control.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analysis/deviation/deviation_analysis_command.h"
#include "analysis/deviation/deviation_analysis_definition.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_plane.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"

namespace {

// The header buttons' last published states, by kind.
class ButtonProbe : public KAM_EventSubscriber {
public:
    static void OnAttributes(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<KAM_ParameterChangeAttributeEvent>(event);
        if (e && e->m_kind != kAttributeParameter)
            static_cast<ButtonProbe*>(self)->states[e->m_kind] = e->m_attributes.m_enabled;
    }
    std::map<int, bool> states;
};

// The control with its pending forced step in view.
class ProbedControl : public KAM_DeviationAnalysisControl {
public:
    using KAM_DeviationAnalysisControl::KAM_DeviationAnalysisControl;
    bool TakePendingApply() {
        const bool pending = m_pendingApply && m_pendingStepName == KAM_String("Analyze");
        m_pendingApply = false;
        return pending;
    }
};

class DeviationControlTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        command = KAM_DeviationAnalysisCommand_ptr::Adopt(new KAM_DeviationAnalysisCommand);
        op = KAM_AnalysisCmdOperator_ptr(command->CreateOperator());
        ASSERT_TRUE(op);
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_Ptr<ProbedControl>::Adopt(new ProbedControl(7, KAM_CmdOperatorBase_ptr(op), list));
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
    KAM_ValueParameterUI_ptr UI(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(list->GetValueParameterUI(key, p)) << key;
        return p;
    }
    bool Enabled(const char* key) const { return UI(key)->GetAttributes().m_enabled; }
    void Pick(const KAM_SelectionParameter_ptr& selection, CRhinoObject* o) {
        ASSERT_TRUE(o);
        ASSERT_TRUE(selection->AddObject(KAM_FeatureObj_ptr(Wrap(o)), true));
    }
    // The kinds by name: point, curve, polyline, surface, polysurface, mesh.
    CRhinoObject* Add(const std::string& kind) {
        if (kind == "point") return doc->AddPointObject(ON_3dPoint(0, 0, 3));
        if (kind == "curve")
            return doc->AddCurveObject(ON_ArcCurve(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)), 1)));
        if (kind == "polyline") return doc->AddCurveObject(wrapper_test::Polyline());
        if (kind == "surface") return AddDome();
        if (kind == "polysurface") return AddPolysurface();
        if (kind == "mesh") return doc->AddMeshObject(wrapper_test::QuadMesh());
        return nullptr;
    }
    void Change(const char* key) { control->HandleParameterDependencies(key, true); }

    KAM_DeviationAnalysisCommand_ptr command;
    KAM_AnalysisCmdOperator_ptr op;
    KAM_ParameterListUI_ptr list;
    KAM_Ptr<ProbedControl> control;
    KAM_SelectionParameter_ptr objects, references;
    KAM_Ptr<ButtonProbe> probe;
};

}  // namespace

TEST_F(DeviationControlTest, FamilySettingsSelectionsRangesAndStoredKeys) {
    EXPECT_EQ(op->GetCommandId(), 52);
    EXPECT_EQ(op->GetBitmapId(), 122);
    EXPECT_STREQ(op->GetDefinitionName().c_str(), "KAMDeviationAnalysisDef");
    EXPECT_EQ(op->GetDisplayName(), KAM_WString(L"Deviation"));
    EXPECT_TRUE(KAM_DeviationAnalysisDefinition_ptr(op->GetDefinition()));
    EXPECT_EQ(command->GetHelpTopic(), KAM_WString(L"KAM_DeviationAnalysis.htm"));
    EXPECT_TRUE(control->IsKindOf("KAM_DeviationAnalysisControl"));
    EXPECT_TRUE(control->IsKindOf("KAM_AnalysisCmdControlBase"));

    const struct {
        KAM_SelectionParameter_ptr selection;
        const wchar_t* prompt;
        std::vector<int> geometry;
        int maximum;
        bool blocks;
        const char* start;
    } selections[] = {
        {objects,
         L"Select Curve, Surface or Mesh for deviation analysis",
         {4, 8, 16, 0x200000, 32},
         1,
         false,
         kDeviationSelectObjects},
        {references,
         L"Select Point(s), Curve(s), Surface(s) of Mesh(es) as reference for deviation analysis",
         {1, 4, 8, 16, 0x200000, 32},
         0,
         true,
         kDeviationSelectReferences},
    };
    for (const auto& s : selections) {
        const KAM_SelectionInfo& info = *s.selection->GetSelectionInfo();
        SCOPED_TRACE(s.start);
        EXPECT_EQ(info.m_prompt, KAM_WString(s.prompt));
        ASSERT_EQ(info.m_geometryFilter.GetCount(), static_cast<int>(s.geometry.size()));
        for (size_t i = 0; i < s.geometry.size(); ++i)
            EXPECT_EQ(info.m_geometryFilter[static_cast<int>(i)], s.geometry[i]);
        ASSERT_EQ(info.m_attributeFilter.GetCount(), 2);
        EXPECT_EQ(info.m_attributeFilter[0], 2);
        EXPECT_EQ(info.m_attributeFilter[1], 1);
        EXPECT_EQ(info.m_minimumCount, 1);
        EXPECT_EQ(info.m_maximumCount, s.maximum);
        EXPECT_EQ(info.m_allowBlockGeometry, s.blocks);
        EXPECT_TRUE(info.m_acceptExtrusions);
        EXPECT_TRUE(info.m_distinctFromOthers);
        ASSERT_TRUE(s.selection->GetStartParameter());
        EXPECT_STREQ(s.selection->GetStartParameter()->GetKey().c_str(), s.start);
        EXPECT_FALSE(s.selection->GetStartParameter()->GetBoolValue());
    }

    const struct {
        const char* key;
        double minimum, maximum, step;
    } ranges[] = {{kDeviationNbOfGraphs, 2, 100, 1},
                  {kDeviationNbOfPoints, 2, 1000, 1},
                  {kDeviationScalingFactor, 0.1, 10000, 0.1},
                  {kDeviationMinFilterValue, 0, 100000, 1},
                  {kDeviationMaxFilterValue, 0.0001, 100000, 1}};
    for (const auto& r : ranges) {
        const KAM_UIAttributes& a = UI(r.key)->GetAttributes();
        EXPECT_EQ(a.m_minimum, r.minimum) << r.key;
        EXPECT_EQ(a.m_maximum, r.maximum) << r.key;
        EXPECT_EQ(a.m_step, r.step) << r.key;
    }
    EXPECT_TRUE(UI(kDeviationShowMin)->GetBoolValue());
    EXPECT_TRUE(UI(kDeviationShowMax)->GetBoolValue());
    EXPECT_TRUE(control->IsPersistent());
    for (const char* key : {kDeviationProjectionMode, kDeviationNbOfGraphs, kDeviationNbOfPoints,
                            kDeviationScalingFactor, kDeviationShowMin, kDeviationShowMax})
        EXPECT_TRUE(UI(key)->GetSettingsFlag()) << key;
    for (const char* key :
         {kDeviationInvertUV, kDeviationMinFilter, kDeviationMinFilterValue, kDeviationMaxFilterValue})
        EXPECT_FALSE(UI(key)->GetSettingsFlag()) << key;
}

TEST_F(DeviationControlTest, FilterValuesAreKeptApart) {
    const struct {
        const char* changed;
        double minimum, maximum;  // set before the change
        double wantMinimum, wantMaximum;
    } cases[] = {
        {kDeviationMinFilterValue, 5, 3, 5, 5.01},
        {kDeviationMaxFilterValue, 5, 3, 5, 5.01},
        {kDeviationMinFilterValue, 2, 2, 2, 2.01},
        {kDeviationMinFilterValue, 100000, 100000, 9999.99, 10000},
        {kDeviationMinFilterValue, 99999.995, 100, 9999.99, 10000},
        {kDeviationMinFilter, 1, 4, 1, 4},
        {kDeviationMaxFilterValue, 0, 0.0001, 0, 0.0001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.changed) + " " + std::to_string(c.minimum) + " " + std::to_string(c.maximum));
        UI(kDeviationMinFilterValue)->SetDoubleValue(c.minimum, false);
        UI(kDeviationMaxFilterValue)->SetDoubleValue(c.maximum, false);
        Change(c.changed);
        EXPECT_NEAR(UI(kDeviationMinFilterValue)->GetDoubleValue(), c.wantMinimum, 1e-9);
        EXPECT_NEAR(UI(kDeviationMaxFilterValue)->GetDoubleValue(), c.wantMaximum, 1e-9);
        EXPECT_LT(UI(kDeviationMinFilterValue)->GetDoubleValue(), UI(kDeviationMaxFilterValue)->GetDoubleValue());
    }
    // A change that does not come from the UI is left alone.
    UI(kDeviationMinFilterValue)->SetDoubleValue(7, false);
    UI(kDeviationMaxFilterValue)->SetDoubleValue(3, false);
    control->HandleParameterDependencies(kDeviationMinFilterValue, false);
    EXPECT_EQ(UI(kDeviationMaxFilterValue)->GetDoubleValue(), 3);
}

TEST_F(DeviationControlTest, EnableStatesFollowThePickedKinds) {
    const struct {
        const char* object;
        const char* reference;
        bool direction, graphs, points, invert;
    } cases[] = {
        {"", "", true, true, true, false},
        {"surface", "", true, true, true, true},
        {"curve", "surface", true, false, true, false},
        {"polyline", "surface", true, false, false, false},
        {"surface", "curve", false, true, true, true},
        {"surface", "point", true, false, false, true},
        {"mesh", "surface", true, true, true, true},
        {"mesh", "mesh", true, false, false, false},
        {"curve", "polysurface", true, false, true, true},
        {"mesh", "polyline", false, true, true, false},
        {"polysurface", "mesh", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " against " + c.reference);
        objects->Clear(false);
        references->Clear(false);
        if (*c.object) Pick(objects, Add(c.object));
        if (*c.reference) Pick(references, Add(c.reference));
        control->UpdateEnableStates();
        EXPECT_EQ(Enabled(kDeviationProjectionMode), c.direction);
        EXPECT_EQ(Enabled(kDeviationNbOfGraphs), c.graphs);
        EXPECT_EQ(Enabled(kDeviationNbOfPoints), c.points);
        EXPECT_EQ(Enabled(kDeviationInvertUV), c.invert);
        EXPECT_EQ(probe->states[kAttributeOkButton], *c.object && *c.reference);
        for (const char* key : {kDeviationScalingFactor, kDeviationShowMin, kDeviationShowMax, kDeviationMinFilter})
            EXPECT_TRUE(Enabled(key)) << key;
    }
    // The filter values follow their switches.
    for (const bool on : {true, false}) {
        UI(kDeviationMinFilter)->SetBoolValue(on, false);
        UI(kDeviationMaxFilter)->SetBoolValue(!on, false);
        Change(kDeviationMinFilter);
        EXPECT_EQ(Enabled(kDeviationMinFilterValue), on);
        EXPECT_EQ(Enabled(kDeviationMaxFilterValue), !on);
    }
}

TEST_F(DeviationControlTest, NothingIsComputedUntilObjectAndReferenceArePicked) {
    // A measuring option before any pick, and the object alone: no step asked for, OK disabled.
    Change(kDeviationNbOfPoints);
    EXPECT_FALSE(control->TakePendingApply());
    Pick(objects, Add("surface"));
    Change(kDeviationSelectedObjects);
    EXPECT_FALSE(control->TakePendingApply());
    EXPECT_FALSE(probe->states[kAttributeOkButton]);
    Change(kDeviationScalingFactor);
    EXPECT_FALSE(control->TakePendingApply());
    // The reference completes both: "Analyze" at once, and again for each measuring option.
    Pick(references, Add("surface"));
    Change(kDeviationSelectedReferences);
    EXPECT_TRUE(control->TakePendingApply());
    EXPECT_TRUE(probe->states[kAttributeOkButton]);
    for (const char* key : {kDeviationProjectionMode, kDeviationDirectionPlane, kDeviationNbOfGraphs,
                            kDeviationNbOfPoints, kDeviationScalingFactor, kDeviationInvertUV, kDeviationShowMin,
                            kDeviationShowMax, kDeviationMinFilter, kDeviationMaxFilterValue}) {
        Change(key);
        EXPECT_TRUE(control->TakePendingApply()) << key;
    }
    // The buttons only start picking; an unknown key names nothing and computes nothing.
    for (const char* key : {kDeviationSelectObjects, kDeviationSelectReferences, "SomethingElse"}) {
        Change(key);
        EXPECT_FALSE(control->TakePendingApply()) << key;
    }
    // Without references again nothing is computed, whatever changes.
    references->Clear(false);
    Change(kDeviationSelectedReferences);
    EXPECT_FALSE(control->TakePendingApply());
    EXPECT_FALSE(probe->states[kAttributeOkButton]);
    Change(kDeviationNbOfPoints);
    EXPECT_FALSE(control->TakePendingApply());
}

TEST(DeviationAnalysisFamily, ClosingTheDialogBeforeItWasEverShownDoesNothing) {
    ASSERT_EQ(KAM_DeviationAnalysisDialogWnd::Instance(), nullptr);
    KAM_DeviationAnalysisCommand_ptr command =
        KAM_DeviationAnalysisCommand_ptr::Adopt(new KAM_DeviationAnalysisCommand);
    command->CloseDialog(true);
    command->CloseDialog(false);
    EXPECT_EQ(KAM_DeviationAnalysisDialogWnd::Instance(), nullptr);
    EXPECT_FALSE(command->IsStarted());
}
