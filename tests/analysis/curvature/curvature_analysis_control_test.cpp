// The curvature analysis control and its family: the selection and widget set-up, Adjust Scale on a
// circle against its closed form, the scale remembered per display mode, the enable rules over
// the kinds of the selected objects, and the operator's and command's family settings.
#include "analysis/curvature/curvature_analysis_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "analysis/curvature/curvature_analysis_command.h"
#include "analysis/curvature/curvature_analysis_definition.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_plane.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"

namespace {

ON_ArcCurve Circle(double r) { return ON_ArcCurve(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)), r)); }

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

class CurvatureControlTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        KAM_CurvatureAnalysisCommand_ptr command =
            KAM_CurvatureAnalysisCommand_ptr::Adopt(new KAM_CurvatureAnalysisCommand);
        op = KAM_AnalysisCmdOperator_ptr(command->CreateOperator());
        ASSERT_TRUE(op);
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_CurvatureAnalysisControl_ptr(command->CreateControl(7, KAM_CmdOperatorBase_ptr(op), list));
        ASSERT_TRUE(control);
        control->SetImpl(KAM_ControlBaseImpl_ptr::Adopt(new command_fixture::RecordingControlImpl));
        probe = KAM_Ptr<ButtonProbe>::Adopt(new ButtonProbe);
        control->Subscribe(probe.Get(), KAM_ParameterChangeAttributeEvent(), &ButtonProbe::OnAttributes);
        control->CreateParameterUI();
        selection = KAM_SelectionParameter_ptr(control->FindParameter(kCurvatureSelectedObjects));
        ASSERT_TRUE(selection);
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
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    KAM_ValueParameterUI_ptr UI(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(list->GetValueParameterUI(key, p)) << key;
        return p;
    }
    void Select(CRhinoObject* o) { ASSERT_TRUE(selection->AddObject(KAM_FeatureObj_ptr(Wrap(o)), true)); }
    // The definition computed from its list, as the forced apply does.
    void Compute() {
        const KAM_AnalysisDefinition_ptr d = op->GetDefinition();
        d->SetActive(true);
        ASSERT_TRUE(d->Calculate(KAM_TransactionApply));
    }
    void Change(const char* key) { control->HandleParameterDependencies(key, true); }
    double Scale() const { return UI(kCurvatureScalingFactor)->GetDoubleValue(); }

    KAM_AnalysisCmdOperator_ptr op;
    KAM_ParameterListUI_ptr list;
    KAM_CurvatureAnalysisControl_ptr control;
    KAM_SelectionParameter_ptr selection;
    KAM_Ptr<ButtonProbe> probe;
};

}  // namespace

TEST_F(CurvatureControlTest, FamilySettingsSelectionRangesAndStoredKeys) {
    EXPECT_EQ(op->GetCommandId(), 49);
    EXPECT_EQ(op->GetBitmapId(), 121);
    EXPECT_STREQ(op->GetDefinitionName().c_str(), "KAMCurvatureAnalysisDef");
    EXPECT_EQ(op->GetMenuText(), KAM_WString(L"TQCurvatureAnalysis"));
    EXPECT_EQ(op->GetDisplayName(), KAM_WString(L"Curvature"));
    EXPECT_TRUE(op->IsKindOf("KAM_CurvatureAnalysisOperator"));
    EXPECT_TRUE(KAM_CurvatureAnalysisDefinition_ptr(op->GetDefinition()));
    EXPECT_EQ(KAM_CurvatureAnalysisCommand().GetHelpTopic(), KAM_WString(L"KAM_CurvatureAnalysis.htm"));

    const KAM_SelectionInfo& info = *selection->GetSelectionInfo();
    EXPECT_EQ(info.m_prompt, KAM_WString(L"Select Curve or Surface for curvature analysis"));
    ASSERT_EQ(info.m_geometryFilter.GetCount(), 4);
    const int geometry[] = {4, 8, 0x200000, 16};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(info.m_geometryFilter[i], geometry[i]);
    ASSERT_EQ(info.m_attributeFilter.GetCount(), 2);
    EXPECT_EQ(info.m_attributeFilter[0], 2);
    EXPECT_EQ(info.m_attributeFilter[1], 1);
    EXPECT_EQ(info.m_minimumCount, 1);
    EXPECT_EQ(info.m_maximumCount, 0);
    EXPECT_TRUE(info.m_acceptExtrusions);
    EXPECT_TRUE(info.m_allowBlockGeometry);
    ASSERT_TRUE(selection->GetStartParameter());
    EXPECT_STREQ(selection->GetStartParameter()->GetKey().c_str(), kCurvatureSelectButton);
    EXPECT_FALSE(selection->GetStartParameter()->GetBoolValue());

    const struct {
        const char* key;
        double minimum, maximum, step;
    } ranges[] = {{kCurvatureNbOfGraphs, 2, 100, 1},
                  {kCurvatureNbOfPoints, 2, 1000, 1},
                  {kCurvatureScalingFactor, 0, 10000000, 1}};
    for (const auto& r : ranges) {
        const KAM_UIAttributes& a = UI(r.key)->GetAttributes();
        EXPECT_EQ(a.m_minimum, r.minimum) << r.key;
        EXPECT_EQ(a.m_maximum, r.maximum) << r.key;
        EXPECT_EQ(a.m_step, r.step) << r.key;
    }
    // Both labels ticked, although the definition's own default for the minimum is off.
    EXPECT_TRUE(UI(kCurvatureShowMin)->GetBoolValue());
    EXPECT_TRUE(UI(kCurvatureShowMax)->GetBoolValue());
    EXPECT_TRUE(control->IsPersistent());
    for (const char* key :
         {kCurvatureDisplayMode, kCurvatureNbOfGraphs, kCurvatureNbOfPoints, kCurvatureShowMin, kCurvatureShowMax})
        EXPECT_TRUE(UI(key)->GetSettingsFlag()) << key;
    for (const char* key : {kCurvatureScalingFactor, kCurvatureUDirection, kCurvatureInvertGraphDirection})
        EXPECT_FALSE(UI(key)->GetSettingsFlag()) << key;
}

TEST_F(CurvatureControlTest, AdjustScaleOnACircleAndTheScaleRememberedPerMode) {
    // Without a computed suggestion Adjust Scale changes nothing.
    Change(kCurvatureAdjustScale);
    EXPECT_EQ(Scale(), 20.0);

    Select(doc->AddCurveObject(Circle(2.0)));
    Compute();
    // 0.1 * sqrt(32) / 0.5 = 1.13137..., to three decimals.
    Change(kCurvatureAdjustScale);
    EXPECT_DOUBLE_EQ(Scale(), 1.131);
    EXPECT_DOUBLE_EQ(control->GetRememberedScale(0), 1.131);

    // Radius mode shows its own memory, 1 at first; its suggestion is 0.1 * sqrt(32) / 2.
    UI(kCurvatureDisplayMode)->SetIntValue(1, false);
    Change(kCurvatureDisplayMode);
    EXPECT_EQ(Scale(), 1.0);
    Compute();
    Change(kCurvatureAdjustScale);
    EXPECT_DOUBLE_EQ(Scale(), 0.283);
    // A typed factor is remembered for the mode shown.
    UI(kCurvatureScalingFactor)->SetDoubleValue(0.5, false);
    Change(kCurvatureScalingFactor);
    EXPECT_EQ(control->GetRememberedScale(1), 0.5);
    UI(kCurvatureDisplayMode)->SetIntValue(0, false);
    Change(kCurvatureDisplayMode);
    EXPECT_DOUBLE_EQ(Scale(), 1.131);
    UI(kCurvatureDisplayMode)->SetIntValue(1, false);
    Change(kCurvatureDisplayMode);
    EXPECT_EQ(Scale(), 0.5);

    // Changes that do not come from the UI are left alone.
    UI(kCurvatureDisplayMode)->SetIntValue(0, false);
    control->HandleParameterDependencies(kCurvatureDisplayMode, false);
    EXPECT_EQ(Scale(), 0.5);
}

TEST_F(CurvatureControlTest, AdjustScaleClampsLargeSuggestions) {
    // A circle of radius 6000 suggests 0.1 * 6000 sqrt(8) / (1 / 6000) = 1.018e7: cut to 10000000.
    Select(doc->AddCurveObject(Circle(6000.0)));
    Compute();
    Change(kCurvatureAdjustScale);
    EXPECT_EQ(Scale(), 10000000.0);
}

TEST_F(CurvatureControlTest, EnableStatesFollowTheSelectedKinds) {
    const struct {
        const char* what;
        int objects;  // bits: 1 polyline, 2 curve, 4 surface
        bool points, graphs;
    } cases[] = {
        {"nothing", 0, false, false},
        {"a polyline", 1, false, false},
        {"a curve", 2, true, false},
        {"a polyline and a surface", 5, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selection->Clear(false);
        if (c.objects & 1) Select(doc->AddCurveObject(wrapper_test::Polyline()));
        if (c.objects & 2) Select(doc->AddCurveObject(Circle(1.0)));
        if (c.objects & 4) Select(AddDome());
        control->UpdateEnableStates();
        const bool complete = c.objects != 0;
        EXPECT_EQ(probe->states[kAttributeOkButton], complete);
        EXPECT_EQ(probe->states[kAttributeApplyButton], complete);
        EXPECT_EQ(UI(kCurvatureAdjustScale)->GetAttributes().m_enabled, complete);
        EXPECT_EQ(UI(kCurvatureNbOfPoints)->GetAttributes().m_enabled, c.points);
        EXPECT_EQ(UI(kCurvatureInvertGraphDirection)->GetAttributes().m_enabled, c.points);
        for (const char* key : {kCurvatureNbOfGraphs, kCurvatureUDirection, kCurvatureVDirection})
            EXPECT_EQ(UI(key)->GetAttributes().m_enabled, c.graphs) << key;
        for (const char* key : {kCurvatureDisplayMode, kCurvatureScalingFactor, kCurvatureShowMin, kCurvatureShowMax})
            EXPECT_TRUE(UI(key)->GetAttributes().m_enabled) << key;
    }
}

TEST(CurvatureAnalysisFamily, ClosingTheDialogBeforeItWasEverShownDoesNothing) {
    ASSERT_EQ(KAM_CurvatureAnalysisDialogWnd::Instance(), nullptr);
    KAM_CurvatureAnalysisCommand_ptr command =
        KAM_CurvatureAnalysisCommand_ptr::Adopt(new KAM_CurvatureAnalysisCommand);
    command->CloseDialog(true);
    command->CloseDialog(false);
    EXPECT_EQ(KAM_CurvatureAnalysisDialogWnd::Instance(), nullptr);
    EXPECT_FALSE(command->IsStarted());
}
