// The shaded normal curvature control and its family: the operator's settings and lists, the picking
// steps by mode, the scale and range rules, the enable rules, the colour bar's marks (at the middle
// when the found range is empty) and when a computation is asked for.
#include "analysis/shaded/shaded_normal_curvature_control.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analysis/shaded/shaded_normal_curvature_command.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/custom_list_access.h"
#include "framework/parameters/document_access.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_line_curve.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"

namespace {

class NormalControl : public KAM_ShadedNormalCurvatureAnalysisControl {
public:
    using KAM_ShadedNormalCurvatureAnalysisControl::KAM_ShadedNormalCurvatureAnalysisControl;
    std::string TakePending() {
        const std::string step = m_pendingApply ? m_pendingStepName.c_str() : "";
        m_pendingApply = false;
        return step;
    }
    bool Suppressed() const { return m_dynamicSuppressed; }
};

class ButtonProbe : public KAM_EventSubscriber {
public:
    static void OnAttributes(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<KAM_ParameterChangeAttributeEvent>(event);
        if (e && e->m_kind != kAttributeParameter)
            static_cast<ButtonProbe*>(self)->states[e->m_kind] = e->m_attributes.m_enabled;
    }
    std::map<int, bool> states;
};

class NormalControlTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        auto command =
            KAM_ShadedNormalCurvatureAnalysisCommand_ptr::Adopt(new KAM_ShadedNormalCurvatureAnalysisCommand);
        op = KAM_AnalysisCmdOperator_ptr(command->CreateOperator());
        ASSERT_TRUE(op);
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_Ptr<NormalControl>::Adopt(new NormalControl(7, KAM_CmdOperatorBase_ptr(op), list));
        control->SetImpl(KAM_ControlBaseImpl_ptr::Adopt(new command_fixture::RecordingControlImpl));
        probe = KAM_Ptr<ButtonProbe>::Adopt(new ButtonProbe);
        control->Subscribe(probe.Get(), KAM_ParameterChangeAttributeEvent(), &ButtonProbe::OnAttributes);
        control->CreateParameterUI();
        surfaces = KAM_SelectionParameter_ptr(control->FindParameter(kSncSurfaceSelection));
        curves = KAM_SelectionParameter_ptr(control->FindParameter(kSncCurveSelection));
        ASSERT_TRUE(surfaces && curves);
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
    double Get(const char* key) const { return UI(key)->GetDoubleValue(); }
    void Put(const char* key, double v) { UI(key)->SetDoubleValue(v, false); }
    void Set(const char* key, double v) {
        Put(key, v);
        control->HandleParameterDependencies(key, true);
    }
    bool Enabled(const char* key) const { return UI(key)->GetAttributes().m_enabled; }
    CRhinoObject* AddLine(double y) {
        return doc->AddCurveObject(ON_LineCurve(ON_3dPoint(0, y, 2), ON_3dPoint(4, y, 2)));
    }
    // One surface and the curves the mode asks for, each pick reported as the dialog does.
    void Pick(int curveCount) {
        ASSERT_TRUE(surfaces->AddObject(KAM_FeatureObj_ptr(Wrap(AddDome())), true));
        control->HandleParameterDependencies(kSncSurfaceSelection, true);
        for (int i = 0; i < curveCount; ++i) {
            ASSERT_TRUE(curves->AddObject(KAM_FeatureObj_ptr(Wrap(AddLine(0.5 + i))), true));
            control->HandleParameterDependencies(kSncCurveSelection, true);
        }
    }
    // A computation's found range arriving with the step's end, the scale as the definition widens it.
    void Found(double m, double M) {
        Put(kSncMinValueRange, m);
        Put(kSncMaxValueRange, M);
        Put(kSncScaleMin, KAM_SnapToSixDecimals(m));
        Put(kSncScaleMax, KAM_SnapToSixDecimals(M));
        control->HandleParameterDependencies("TransactionDone", false);
    }
    std::pair<double, double> Marks() const {
        KAM_ParameterColorBarAccess access(control->FindParameter(kSncColorBar));
        const KAM_Array<double>& v = access.GetValues()->GetDoubleListValue();
        return v.GetCount() == 2 ? std::make_pair(v[0], v[1]) : std::make_pair(-1.0, -1.0);
    }

    KAM_AnalysisCmdOperator_ptr op;
    KAM_ParameterListUI_ptr list;
    KAM_Ptr<NormalControl> control;
    KAM_SelectionParameter_ptr surfaces, curves;
    KAM_Ptr<ButtonProbe> probe;
};

}  // namespace

TEST_F(NormalControlTest, FamilySelectionsAndStoredKeys) {
    EXPECT_EQ(op->GetCommandId(), 55);
    EXPECT_EQ(op->GetBitmapId(), 124);
    EXPECT_STREQ(op->GetDefinitionName().c_str(), "KAMShadedNormalCurvatureAnalysisDef");
    EXPECT_EQ(op->GetMenuText(), KAM_WString(L"TQShadedNormalCurvatureAnalysis"));
    EXPECT_EQ(op->GetDisplayName(), KAM_WString(L"Shaded Normal Curvature"));
    EXPECT_EQ(KAM_ShadedNormalCurvatureAnalysisCommand().GetHelpTopic(),
              KAM_WString(L"KAM_ShadedNormalCurvatureAnalysis.htm"));
    ASSERT_TRUE(control->GetDefinition());
    EXPECT_EQ(op->GetDefinition()->GetInputGroup(0).m_mode, kInputObjectList);
    EXPECT_EQ(op->GetDefinition()->GetInputGroup(1).m_key, KAM_String(kSncCurveSelection));
    const KAM_SelectionInfo& info = *surfaces->GetSelectionInfo();
    EXPECT_EQ(info.m_prompt, KAM_WString(L"Select surface for curvature analysis"));
    ASSERT_EQ(info.m_geometryFilter.GetCount(), 1);
    EXPECT_EQ(info.m_geometryFilter[0], 8);
    EXPECT_TRUE(info.m_acceptExtrusions);
    EXPECT_FALSE(info.m_allowBlockGeometry);
    EXPECT_EQ(info.m_minimumCount, 1);
    EXPECT_EQ(info.m_maximumCount, 1);
    ASSERT_TRUE(surfaces->GetStartParameter());
    EXPECT_STREQ(surfaces->GetStartParameter()->GetKey().c_str(), kSncSelectSurfaceButton);
    for (const char* key : {kSncSelectCurveButton, kSncSelectPolylinesButton, kSncCurveCount, kSncCurveIndent,
                            kSncEvalCount, kSncScaleMin, kSncScaleMax, kSncLowerRange, kSncUpperRange})
        EXPECT_FALSE(Enabled(key)) << key;
    for (const char* key : {kSncMode, kSncCurveCount, kSncCurveIndent, kSncEvalCount})
        EXPECT_TRUE(UI(key)->GetSettingsFlag()) << key;
    EXPECT_FALSE(UI(kSncLowerRange)->GetSettingsFlag());
    EXPECT_EQ(Marks(), std::make_pair(0.0, 0.0));
}

// Mode 2 with one curve: nothing computed and OK disabled; the second curve computes. Changing the
// mode to 1 empties the curve list and asks for one curve with the mode-1 prompt; one curve computes.
TEST_F(NormalControlTest, PickingStepsByMode) {
    Pick(1);
    EXPECT_EQ(control->TakePending(), "");
    EXPECT_FALSE(probe->states[kAttributeOkButton]);
    EXPECT_TRUE(Enabled(kSncMode));
    EXPECT_TRUE(Enabled(kSncSelectPolylinesButton));
    EXPECT_FALSE(Enabled(kSncSelectCurveButton));
    const KAM_SelectionInfo& info = *curves->GetSelectionInfo();
    EXPECT_EQ(info.m_prompt, KAM_WString(L"Select two curves to define connecting intersection planes"));
    EXPECT_EQ(info.m_minimumCount, 2);
    ASSERT_TRUE(curves->AddObject(KAM_FeatureObj_ptr(Wrap(AddLine(2.5))), true));
    control->GetDefinition()->Implementation().m_warningPending = false;
    control->HandleParameterDependencies(kSncCurveSelection, true);
    EXPECT_EQ(control->TakePending(), kSncStepName);
    EXPECT_TRUE(probe->states[kAttributeOkButton]);
    EXPECT_TRUE(control->GetDefinition()->Implementation().m_warningPending) << "re-armed by the new selection";
    for (const char* key : {kSncCurveCount, kSncCurveIndent, kSncEvalCount}) {
        Set(key, 12);
        EXPECT_EQ(control->TakePending(), kSncStepName) << key;
    }

    UI(kSncMode)->SetIntValue(1, false);
    control->HandleParameterDependencies(kSncMode, true);
    EXPECT_EQ(curves->GetCount(), 0);
    EXPECT_EQ(info.m_prompt, KAM_WString(L"Select curve for generating emitted radial intersection planes"));
    EXPECT_EQ(info.m_minimumCount, 1);
    EXPECT_EQ(info.m_maximumCount, 1);
    ASSERT_EQ(info.m_geometryFilter.GetCount(), 1);
    EXPECT_EQ(info.m_geometryFilter[0], 4);
    ASSERT_EQ(info.m_attributeFilter.GetCount(), 1);
    EXPECT_EQ(info.m_attributeFilter[0], 8);
    EXPECT_FALSE(probe->states[kAttributeOkButton]);
    EXPECT_TRUE(Enabled(kSncSelectCurveButton));
    EXPECT_FALSE(Enabled(kSncSelectPolylinesButton));
    Set(kSncCurveCount, 10);
    EXPECT_EQ(control->TakePending(), "") << "incomplete inputs only clear the display";
    ASSERT_TRUE(curves->AddObject(KAM_FeatureObj_ptr(Wrap(AddLine(1.0))), true));
    control->HandleParameterDependencies(kSncCurveSelection, true);
    EXPECT_EQ(control->TakePending(), kSncStepName);
}

// The scale and range rules after a computation, each from the stated start.
TEST_F(NormalControlTest, ScaleResetAndRangeRules) {
    Pick(2);
    (void)control->TakePending();
    Found(0.2, 0.8);
    EXPECT_EQ(Get(kSncLowerRange), 0.2) << "unset bounds take the found range";
    EXPECT_EQ(Get(kSncUpperRange), 0.8);
    EXPECT_FALSE(Enabled(kSncResetScaleButton)) << "the scale is the found range";
    Put(kSncScaleMin, 0.2 + 5e-7);
    control->UpdateEnableStates();
    EXPECT_FALSE(Enabled(kSncResetScaleButton)) << "within 1e-6";

    struct Case {
        const char* what;
        double scaleMin, scaleMax, lower, upper;
        const char* key;
        double value;
        double wantScaleMin, wantScaleMax, wantLower, wantUpper;
    };
    const Case cases[] = {
        {"scale minimum above the maximum", 0.0, 3.0, 1.0, 2.0, kSncScaleMin, 5.0, 5.0, 5.1, 1.0, 2.0},
        {"scale maximum below the minimum", 2.0, 4.0, 1.5, 3.0, kSncScaleMax, 1.0, 0.9, 1.0, 1.5, 3.0},
        {"reset", 0.0, 1.0, 0.1, 0.9, kSncResetScaleButton, 0.0, 0.2, 0.8, 0.2, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(kSncScaleMin, c.scaleMin);
        Put(kSncScaleMax, c.scaleMax);
        (void)control->SetRangeLimits(c.scaleMin, c.scaleMax);
        UI(kSncUpperRange)->GetAttributes().m_step = 0.1;
        Put(kSncLowerRange, c.lower);
        Put(kSncUpperRange, c.upper);
        if (c.key != kSncResetScaleButton) Put(c.key, c.value);
        control->HandleParameterDependencies(c.key, true);
        EXPECT_NEAR(Get(kSncScaleMin), c.wantScaleMin, 1e-12);
        EXPECT_NEAR(Get(kSncScaleMax), c.wantScaleMax, 1e-12);
        EXPECT_NEAR(Get(kSncLowerRange), c.wantLower, 1e-12);
        EXPECT_NEAR(Get(kSncUpperRange), c.wantUpper, 1e-12);
        EXPECT_EQ(control->TakePending(), "") << "recoloured, not recomputed";
    }
    // After the reset: the sliders' ranges [0.2, 0.77] and [0.23, 0.8] with step 0.03.
    const KAM_UIAttributes& lower = UI(kSncLowerRange)->GetAttributes();
    const KAM_UIAttributes& upper = UI(kSncUpperRange)->GetAttributes();
    EXPECT_NEAR(lower.m_minimum, 0.2, 1e-12);
    EXPECT_NEAR(lower.m_maximum, 0.77, 1e-12);
    EXPECT_NEAR(upper.m_minimum, 0.23, 1e-12);
    EXPECT_NEAR(upper.m_maximum, 0.8, 1e-12);
    EXPECT_NEAR(upper.m_step, 0.03, 1e-12);
    // Lower dragged within a step of upper pushes upper one step on, not past its range.
    Set(kSncUpperRange, 0.7);
    EXPECT_NEAR(Get(kSncLowerRange), 0.2, 1e-12) << "more than a step apart: lower stays";
    Set(kSncLowerRange, 0.69);
    EXPECT_NEAR(Get(kSncUpperRange), 0.72, 1e-12);
    Set(kSncLowerRange, 0.775);
    EXPECT_NEAR(Get(kSncUpperRange), 0.8, 1e-12);
    Set(kSncUpperRange, 0.21);
    EXPECT_NEAR(Get(kSncLowerRange), 0.2, 1e-12) << "lower held at its range minimum";
    // The computation holds the new colour range for the recolouring.
    EXPECT_NEAR(control->GetDefinition()->Implementation().m_upper, 0.21, 1e-12);
    control->StartDynamic(kSncLowerRange);
    EXPECT_TRUE(control->Suppressed());
}

// Marks: the upper's distance from the top and the lower's from the bottom on a scale of 90; an empty
// found range puts both at the middle; the labels' texts.
TEST_F(NormalControlTest, ColourBarMarks) {
    struct Case {
        double lower, upper, minimum, maximum, top, bottom;
    };
    for (const Case& c : {Case{0.25, 0.75, 0.0, 1.0, 22.5, 22.5}, Case{-1.0, 2.0, 0.0, 1.0, 0.0, 0.0},
                          Case{0.5, 0.5, 0.5, 0.5, 45.0, 45.0}, Case{0.0, 0.0, 0.0, 0.0, 45.0, 45.0},
                          Case{0.1, 0.2, KAM_UNSET_VALUE, KAM_UNSET_VALUE, 45.0, 45.0}}) {
        double marks[2];
        KAM_NormalCurvatureMarkPositions(c.lower, c.upper, c.minimum, c.maximum, marks);
        EXPECT_DOUBLE_EQ(marks[0], c.top) << c.minimum << " " << c.maximum;
        EXPECT_DOUBLE_EQ(marks[1], c.bottom) << c.minimum << " " << c.maximum;
    }
    for (const auto& [value, text] : std::initializer_list<std::pair<double, const wchar_t*>>{
             {0.5, L"0.500000"}, {-1e-11, L"0.000000"}, {2e12, L"2e+12"}, {-0.125, L"-0.125000"}})
        EXPECT_EQ(KAM_NormalCurvatureMarkText(value), KAM_WString(text)) << value;

    Pick(2);
    Found(0.5, 0.5);
    EXPECT_EQ(Marks(), std::make_pair(45.0, 45.0)) << "max = min: the middle";
    EXPECT_FALSE(Enabled(kSncLowerRange)) << "a degenerate range disables the sliders";
    Found(0.0, 2.0);
    Put(kSncLowerRange, 0.5);
    Put(kSncUpperRange, 1.0);
    control->UpdateEnableStates();
    EXPECT_EQ(Marks(), std::make_pair(45.0, 22.5));
    KAM_ParameterColorBarAccess access(control->FindParameter(kSncColorBar));
    const KAM_ObjectArray<KAM_WString>& labels = access.GetLabels()->GetWStringListValue();
    ASSERT_EQ(labels.GetCount(), 2);
    EXPECT_EQ(labels[0], KAM_WString(L"0.500000"));
    EXPECT_EQ(labels[1], KAM_WString(L"1.000000"));
}
