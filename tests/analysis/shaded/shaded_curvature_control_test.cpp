// The shaded curvature control and its family: selection and widget set-up, the colour range taken
// from a computation, the push rules of lower and upper, range changes that recolour without an
// apply while type, radius and quality changes recompute, the enable rules by type, the colour bar
// pictures, and the operator's family settings.
#include "analysis/shaded/shaded_curvature_analysis_control.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>

#include "analysis/shaded/shaded_curvature_analysis_command.h"
#include "analysis/shaded/shaded_curvature_analysis_dialog.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "kernel/base/kernel_constants.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"

namespace {

// The control with its pending forced apply in view.
class ShadedControl : public KAM_ShadedCurvatureAnalysisControl {
public:
    using KAM_ShadedCurvatureAnalysisControl::KAM_ShadedCurvatureAnalysisControl;
    // The step name of the apply asked for since the last call; empty when none.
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

class ShadedControlTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        KAM_ShadedCurvatureAnalysisCommand_ptr command =
            KAM_ShadedCurvatureAnalysisCommand_ptr::Adopt(new KAM_ShadedCurvatureAnalysisCommand);
        op = KAM_AnalysisCmdOperator_ptr(command->CreateOperator());
        ASSERT_TRUE(op);
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_Ptr<ShadedControl>::Adopt(new ShadedControl(7, KAM_CmdOperatorBase_ptr(op), list));
        control->SetImpl(KAM_ControlBaseImpl_ptr::Adopt(new command_fixture::RecordingControlImpl));
        probe = KAM_Ptr<ButtonProbe>::Adopt(new ButtonProbe);
        control->Subscribe(probe.Get(), KAM_ParameterChangeAttributeEvent(), &ButtonProbe::OnAttributes);
        control->CreateParameterUI();
        selection = KAM_SelectionParameter_ptr(control->FindParameter(kShadedCurvatureSelectedObjects));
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
    double Get(const char* key) const { return UI(key)->GetDoubleValue(); }
    void Set(const char* key, double v) {
        UI(key)->SetDoubleValue(v, false);
        control->HandleParameterDependencies(key, true);
    }
    void Select(CRhinoObject* o) { ASSERT_TRUE(selection->AddObject(KAM_FeatureObj_ptr(Wrap(o)), true)); }
    bool Enabled(const char* key) const { return UI(key)->GetAttributes().m_enabled; }
    // A computation's found range [m, M] arriving with the step's end.
    void Found(double m, double M) {
        UI(kShadedCurvatureMinimumCurvature)->SetDoubleValue(m, false);
        UI(kShadedCurvatureMaximumCurvature)->SetDoubleValue(M, false);
        control->HandleParameterDependencies("TransactionDone", false);
    }

    KAM_AnalysisCmdOperator_ptr op;
    KAM_ParameterListUI_ptr list;
    KAM_Ptr<ShadedControl> control;
    KAM_SelectionParameter_ptr selection;
    KAM_Ptr<ButtonProbe> probe;
};

}  // namespace

TEST_F(ShadedControlTest, FamilySettingsSelectionRangesAndStoredKeys) {
    EXPECT_EQ(op->GetCommandId(), 54);
    EXPECT_EQ(op->GetBitmapId(), 124);
    EXPECT_STREQ(op->GetDefinitionName().c_str(), "KAMShadedCurvatureAnalysisDef");
    EXPECT_EQ(op->GetMenuText(), KAM_WString(L"TQShadedCurvatureAnalysis"));
    EXPECT_EQ(op->GetDisplayName(), KAM_WString(L"Shaded Curvature"));
    EXPECT_TRUE(KAM_ShadedCurvatureAnalysisDefinition_ptr(op->GetDefinition()));
    EXPECT_TRUE(control->GetDefinition());
    EXPECT_EQ(op->GetDefinition()->GetInputGroup(0).m_mode, kInputObjectList);
    EXPECT_EQ(KAM_ShadedCurvatureAnalysisCommand().GetHelpTopic(), KAM_WString(L"KAM_ShadedCurvatureAnalysis.htm"));

    const KAM_SelectionInfo& info = *selection->GetSelectionInfo();
    EXPECT_EQ(info.m_prompt, KAM_WString(L"Select Surface for curvature analysis"));
    ASSERT_EQ(info.m_geometryFilter.GetCount(), 2);
    EXPECT_EQ(info.m_geometryFilter[0], 8);
    EXPECT_EQ(info.m_geometryFilter[1], 0x200000);
    EXPECT_TRUE(info.m_acceptExtrusions && info.m_allowBlockGeometry);
    EXPECT_EQ(info.m_minimumCount, 1);
    EXPECT_EQ(info.m_maximumCount, 0);
    ASSERT_TRUE(selection->GetStartParameter());
    EXPECT_STREQ(selection->GetStartParameter()->GetKey().c_str(), kShadedCurvatureSelectButton);

    const KAM_UIAttributes& quality = UI(kShadedCurvatureAngleSensitivity)->GetAttributes();
    EXPECT_EQ(quality.m_minimum, 0.0);
    EXPECT_EQ(quality.m_maximum, 1.0);
    EXPECT_EQ(quality.m_step, 0.2);
    for (const char* key : {kShadedCurvatureRadiusMin, kShadedCurvatureRadiusMax}) {
        EXPECT_EQ(UI(key)->GetAttributes().m_maximum, 1.7976931348623157e308) << key;
        EXPECT_EQ(UI(key)->GetAttributes().m_step, 0.5) << key;
    }
    for (const char* key :
         {kShadedCurvatureRadiusMin, kShadedCurvatureRadiusMax, kShadedCurvatureLowerRange, kShadedCurvatureUpperRange})
        EXPECT_FALSE(Enabled(key)) << key;
    EXPECT_TRUE(UI(kShadedCurvatureType)->GetSettingsFlag());
    EXPECT_TRUE(UI(kShadedCurvatureAngleSensitivity)->GetSettingsFlag());
    EXPECT_FALSE(UI(kShadedCurvatureLowerRange)->GetSettingsFlag());
}

TEST_F(ShadedControlTest, FoundRangePushRulesAndRecolouringWithoutAnApply) {
    Select(AddDome());
    Found(0.2, 1.2);
    const double s = 0.01;
    EXPECT_EQ(Get(kShadedCurvatureLowerRange), 0.2);
    EXPECT_EQ(Get(kShadedCurvatureUpperRange), 1.2);
    EXPECT_NEAR(UI(kShadedCurvatureLowerRange)->GetAttributes().m_maximum, 1.2 - s, 1e-15);
    EXPECT_NEAR(UI(kShadedCurvatureUpperRange)->GetAttributes().m_minimum, 0.2 + s, 1e-15);
    EXPECT_TRUE(Enabled(kShadedCurvatureLowerRange));
    EXPECT_EQ(control->TakePending(), "");

    // (changed key, value, lower and upper after it): the other end is pushed one percent of the
    // found range away, never beyond the found range.
    const struct {
        const char* key;
        double value, lower, upper;
    } cases[] = {
        {kShadedCurvatureLowerRange, 0.5, 0.5, 1.2},     {kShadedCurvatureUpperRange, 0.4, 0.39, 0.4},
        {kShadedCurvatureLowerRange, 0.7, 0.7, 0.71},    {kShadedCurvatureLowerRange, 1.195, 1.195, 1.2},
        {kShadedCurvatureUpperRange, 0.205, 0.2, 0.205},
    };
    KAM_ShadedCurvatureAnalysisDefinitionImpl& impl = control->GetDefinition()->Implementation();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        Set(c.key, c.value);
        EXPECT_NEAR(Get(kShadedCurvatureLowerRange), c.lower, 1e-12);
        EXPECT_NEAR(Get(kShadedCurvatureUpperRange), c.upper, 1e-12);
        // The computation took the new range for a recolouring; no step was asked for.
        EXPECT_NEAR(impl.m_lower, c.lower, 1e-12);
        EXPECT_NEAR(impl.m_upper, c.upper, 1e-12);
        EXPECT_EQ(control->TakePending(), "");
    }
    // A drag of either range slider suspends the dynamic steps; another key's drag does not.
    control->StartDynamic(kShadedCurvatureLowerRange);
    EXPECT_TRUE(control->Suppressed());
    control->EndDynamic(kShadedCurvatureLowerRange);
    EXPECT_TRUE(control->Suppressed());
}

TEST_F(ShadedControlTest, TypeRadiusAndQualityRecomputeAndTheTypeSetsTheEnableStates) {
    Select(AddDome());
    Found(0.2, 1.2);
    for (const char* key : {kShadedCurvatureRadiusMin, kShadedCurvatureRadiusMax, kShadedCurvatureAngleSensitivity}) {
        Set(key, 0.6);
        EXPECT_EQ(control->TakePending(), "Analyze") << key;
    }
    // Minimal radius (8): only its radius field, the threshold range -1 to 1, lower and upper off.
    UI(kShadedCurvatureType)->SetIntValue(8, false);
    control->HandleParameterDependencies(kShadedCurvatureType, true);
    EXPECT_EQ(control->TakePending(), "Analyze");
    EXPECT_TRUE(Enabled(kShadedCurvatureRadiusMin));
    EXPECT_FALSE(Enabled(kShadedCurvatureRadiusMax));
    for (const char* key : {kShadedCurvatureLowerRange, kShadedCurvatureUpperRange, kShadedCurvatureAngleSensitivity})
        EXPECT_FALSE(Enabled(key)) << key;
    EXPECT_EQ(Get(kShadedCurvatureLowerRange), -1.0);
    EXPECT_EQ(Get(kShadedCurvatureUpperRange), 1.0);
    // The reset before the recomputation: the result unset and the quality back at 0.4.
    EXPECT_EQ(Get(kShadedCurvatureMinimumCurvature), KAM_UNSET_VALUE);
    EXPECT_EQ(Get(kShadedCurvatureAngleSensitivity), 0.4);

    // Back to Gaussian with a found range too narrow to split: lower and upper stay off.
    UI(kShadedCurvatureType)->SetIntValue(0, false);
    control->HandleParameterDependencies(kShadedCurvatureType, true);
    Found(0.5, 0.5002);
    EXPECT_FALSE(Enabled(kShadedCurvatureLowerRange));
    EXPECT_TRUE(Enabled(kShadedCurvatureAngleSensitivity));
    Found(0.5, 0.6);
    EXPECT_TRUE(Enabled(kShadedCurvatureLowerRange));
    EXPECT_TRUE(probe->states[kAttributeOkButton]);

    // Nothing selected: Ok off and the range and quality widgets off.
    selection->Clear(false);
    control->UpdateEnableStates();
    EXPECT_FALSE(probe->states[kAttributeOkButton]);
    EXPECT_FALSE(Enabled(kShadedCurvatureLowerRange));
    EXPECT_FALSE(Enabled(kShadedCurvatureAngleSensitivity));
}

TEST(ShadedCurvatureColorBar, GradientAndThresholdPictures) {
    // An independent HSV: hue h degrees at full saturation and value, rounded half up.
    auto hue = [](double h) {
        const double c = 255.0, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
        double r = 0, g = 0, b = 0;
        if (h < 60)
            r = c, g = x;
        else if (h < 120)
            r = x, g = c;
        else if (h < 180)
            g = c, b = x;
        else
            b = c, g = x;  // up to 240
        return std::array<int, 3>{static_cast<int>(std::floor(r + 0.5)), static_cast<int>(std::floor(g + 0.5)),
                                  static_cast<int>(std::floor(b + 0.5))};
    };
    for (bool gradient : {true, false}) {
        CRhinoDib picture;
        ASSERT_TRUE(MakeShadedCurvatureColorBar(gradient, picture));
        ASSERT_EQ(picture.Width(), 140);
        ASSERT_EQ(picture.Height(), 20);
        EXPECT_EQ(picture.BitsPerPixel(), 24);
        for (int j = 0; j < 140; ++j) {
            std::array<int, 3> want;
            if (gradient)
                want = hue(240.0 - j * 240.0 / 140.0);
            else
                want = j <= 64   ? std::array<int, 3>{0, 255, 0}
                       : j <= 74 ? std::array<int, 3>{255, 255, 0}
                                 : std::array<int, 3>{255, 0, 0};
            for (int y : {0, 9, 19}) {
                unsigned char r = 0, g = 0, b = 0;
                ASSERT_TRUE(picture.GetPixel(j, y, r, g, b));
                EXPECT_NEAR(r, want[0], 1) << gradient << " column " << j;
                EXPECT_NEAR(g, want[1], 1) << gradient << " column " << j;
                EXPECT_NEAR(b, want[2], 1) << gradient << " column " << j;
            }
        }
    }
}
