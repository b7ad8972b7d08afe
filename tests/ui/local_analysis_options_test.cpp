// The instant-analysis options dialog: the keys each option group registers by form and suffix, the
// distance group's own settings, and the Show check boxes that switch the analysis off and hide the
// dialog while every other command leaves it shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/activity_flag_keys.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/local_analysis_options_dialog.h"

namespace {

enum Group { kDeviation, kCurvature, kCurveMatching, kSurfaceMatching, kDistance };

// A derived dialog as the commands write them: one group under one suffix.
class OptionsDialog : public KAM_LocalAnalysisOptionsDialog {
public:
    OptionsDialog(Group group, bool curveForm, const char* suffix)
        : KAM_LocalAnalysisOptionsDialog(nullptr, L"Options"),
          m_group(group),
          m_curveForm(curveForm),
          m_suffix(suffix) {}
    void CreateControls(ETSLayoutPane& root) override {
        ETSLayoutPane& pane = root.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW, 3);
        switch (m_group) {
            case kDeviation: CreateDeviationGroup(pane, m_curveForm, m_suffix); break;
            case kCurvature: CreateCurvatureGroup(pane, m_curveForm, m_suffix); break;
            case kCurveMatching: CreateCurveMatchingGroup(pane, m_suffix); break;
            case kSurfaceMatching: CreateSurfaceMatchingGroup(pane, m_suffix); break;
            case kDistance: CreateDistanceGroup(pane); break;
        }
    }
    void ShowOptions(bool show) override {
        ++m_calls;
        if (show) {
            UpdateWindow();
            (void)SetFocus();
            (void)ShowWindow(SW_SHOW);
            SetClosed(false);
        } else {
            (void)ShowWindow(SW_HIDE);
            SetClosed(true);
        }
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const KAM_UIComponent* c : GetComponents()) keys.emplace_back(c->GetName().c_str());
        return keys;
    }
    Group m_group;
    bool m_curveForm;
    KAM_String m_suffix;
    int m_calls = 0;
    using KAM_LocalAnalysisOptionsDialog::m_curvature;
    using KAM_LocalAnalysisOptionsDialog::m_deviation;
    using KAM_LocalAnalysisOptionsDialog::m_distance;
    using KAM_LocalAnalysisOptionsDialog::m_surfaceMatching;
};

class FlagsOperator : public KAM_CmdOperatorBase {
public:
    FlagsOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("Flags", 1);
        KAM_ParFactory::CreateBoolParameter(m_parameterList, KAM_CurvatureActivityFlagKey("Edge1"), true, 1);
        KAM_ParFactory::CreateBoolParameter(m_parameterList, MakeShadedDistanceActivityFlagName(), true, 1);
        KAM_ParFactory::CreateBoolParameter(m_parameterList, "SDA_ShowMin", false, 1);
        KAM_ParFactory::CreateBoolParameter(m_parameterList, "CurvatureShowMinEdge1", false, 1);
    }
    int Execute(int) override { return 0; }
};

class FlagsControl : public KAM_CmdControlBase {
public:
    using KAM_CmdControlBase::KAM_CmdControlBase;
    void UpdateEnableStates() override {}
};

class OptionsDialogTest : public ::testing::Test {
protected:
    OptionsDialogTest() : m_guard(&m_module), m_app(L"OptionsTest") {
        EXPECT_TRUE(m_module.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog",
                                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 75));
    }
    ~OptionsDialogTest() override {
        if (m_list) m_list->Invalidate();
    }
    KAM_ControlBase_ptr MakeControl() {
        if (m_list) m_list->Invalidate();
        m_op = KAM_CmdOperatorBase_ptr::Adopt(new FlagsOperator);
        m_list = KAM_ParameterListUI_ptr::Adopt(
            new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), m_op->GetParameterList()));
        return KAM_ControlBase_ptr::Adopt(new FlagsControl(1, m_op, m_list));
    }
    bool Flag(const char* key) const { return m_op->GetParameterList()->GetBoolValue(key); }

    AFX_MODULE_STATE m_module{L"options fixture"};
    AFX_MAINTAIN_STATE2 m_guard;
    CWinApp m_app;
    KAM_CmdOperatorBase_ptr m_op;
    KAM_ParameterListUI_ptr m_list;
};

TEST_F(OptionsDialogTest, EachGroupRegistersItsKeysWithTheSuffix) {
    using Keys = std::vector<std::string>;
    struct Case {
        Group group;
        bool curveForm;
        const char* suffix;
        Keys keys;
    } cases[] = {
        {kDeviation, true, "", {"DeviationActivityFlag", "DeviationScalingFactor", "DeviationNbOfPoints"}},
        {kDeviation,
         false,
         "Edge1",
         {"DeviationActivityFlagEdge1", "DeviationScalingFactorEdge1", "DeviationNbOfPointsEdge1",
          "DeviationNbOfGraphsEdge1", "DeviationInvertUVEdge1"}},
        {kCurvature,
         true,
         "",
         {"CurvatureActivityFlag", "CurvatureDisplayMode", "CurvatureInvertGraphDirection", "CurvatureNbOfPoints",
          "CurvatureScalingFactor", "CurvatureAdjustScale", "CurvatureShowMin", "CurvatureShowMax"}},
        {kCurvature,
         false,
         "Edge1",
         {"CurvatureActivityFlagEdge1", "CurvatureDisplayModeEdge1", "CurvatureInvertGraphDirectionEdge1",
          "CurvatureNbOfPointsEdge1", "CurvatureScalingFactorEdge1", "CurvatureAdjustScaleEdge1",
          "CurvatureShowMinEdge1", "CurvatureShowMaxEdge1", "CurvatureNbOfGraphsEdge1", "CurvatureUDirectionEdge1",
          "CurvatureVDirectionEdge1"}},
        {kCurveMatching,
         false,
         "",
         {"CurveMatchingAnalysisActivityFlag", "CMD_DiagMode", "CMD_ScalingFactor", "CMD_AdjustScaleButton",
          "CMD__ShowLabel"}},
        {kSurfaceMatching,
         false,
         "Edge1",
         {"SurfaceMatchingAnalysisActivityFlagEdge1", "SMD_DiagModeEdge1", "SMD_NumberOfPointsEdge1",
          "SMD_ScalingFactorEdge1", "SMD_AdjustScaleButtonEdge1", "SMD_InvertGraphEdge1", "SMD_ShowMinDeviationEdge1",
          "SMD_ShowMaxDeviationEdge1"}},
        {kDistance,
         false,
         "Edge1",
         {"ShadedDistanceActivityFlag", "SDA_ShowMin", "SDA_ShowMax", "SDA_ColorBar", "SDA_LowerRange",
          "SDA_UpperRange"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.front());
        OptionsDialog dialog(c.group, c.curveForm, c.suffix);
        ASSERT_TRUE(dialog.Create(false));
        EXPECT_EQ(dialog.Keys(), c.keys);
        EXPECT_EQ(dialog.HeaderButton(KAM_Dialog::kOk).GetSafeHwnd(), nullptr) << "no header buttons";
        if (c.group == kCurvature) {
            const bool full = !c.curveForm;
            EXPECT_EQ(dialog.m_curvature.m_uIsoline.GetSafeHwnd() != nullptr, full);
            EXPECT_EQ(dialog.m_curvature.m_vIsoline.GetSafeHwnd() != nullptr, full);
            EXPECT_EQ(dialog.m_curvature.m_graphs.GetSafeHwnd() != nullptr, full);
            EXPECT_EQ(dialog.m_curvature.m_mode.GetButtonCount(), 2);
        }
        if (c.group == kSurfaceMatching) {
            const int values[] = {1, 2, 8, 16};
            for (int k = 0; k < 4; ++k) EXPECT_EQ(dialog.m_surfaceMatching.m_mode.GetButtonValue(k), values[k]);
        }
        // Only the chosen group has windows.
        EXPECT_EQ(dialog.m_deviation.m_box.GetSafeHwnd() != nullptr, c.group == kDeviation);
        EXPECT_EQ(dialog.m_distance.m_box.GetSafeHwnd() != nullptr, c.group == kDistance);
    }
}

TEST_F(OptionsDialogTest, DistanceGroupSetsItsRangesAndABarWithoutLabels) {
    OptionsDialog dialog(kDistance, false, "");
    ASSERT_TRUE(dialog.Create(false));
    for (KAM_SpinEdit* range : {&dialog.m_distance.m_lowerRange, &dialog.m_distance.m_upperRange}) {
        EXPECT_EQ(range->GetEdit().GetMinimum(), -1);
        EXPECT_EQ(range->GetEdit().GetMaximum(), 1);
        EXPECT_DOUBLE_EQ(range->GetEdit().GetStep(), 0.1);
        EXPECT_EQ(range->GetPrecision(), 6);
    }
    KAM_ColorBar& bar = dialog.m_distance.m_colorBar;
    EXPECT_FALSE(bar.LabelsShown());
    CRect r, upper, lower;
    bar.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 32);
    dialog.m_distance.m_upperRange.GetWindowRect(&upper);
    dialog.m_distance.m_lowerRange.GetWindowRect(&lower);
    EXPECT_GE(upper.left, r.right + 8) << "the values stand beside the bar";
    EXPECT_LE(upper.top, lower.top);
}

TEST_F(OptionsDialogTest, OnlyAShowBoxLeftUncheckedHidesTheDialog) {
    struct Case {
        const char* name;
        Group group;
        const char* flag;
        const char* other;  // another check box's key in the group
    } cases[] = {{"curvature, suffix Edge1", kCurvature, "CurvatureActivityFlagEdge1", "CurvatureShowMinEdge1"},
                 {"distance", kDistance, "ShadedDistanceActivityFlag", "SDA_ShowMin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsDialog dialog(c.group, false, "Edge1");
        ASSERT_TRUE(dialog.Create(false));
        dialog.AttachControl(MakeControl());
        dialog.ShowOptions(true);
        KAM_CheckBox& show = c.group == kCurvature ? dialog.m_curvature.m_show : dialog.m_distance.m_show;
        KAM_CheckBox& other = c.group == kCurvature ? dialog.m_curvature.m_showMin : dialog.m_distance.m_showMin;
        ASSERT_EQ(show.GetCheck(), BST_CHECKED) << "bound to the flag";
        const int calls = dialog.m_calls;
        (void)other.SendMessage(BM_CLICK);
        EXPECT_TRUE(Flag(c.other)) << "the other box wrote its own key";
        EXPECT_TRUE(dialog.IsWindowVisible()) << "another widget never hides it";
        (void)show.SendMessage(BM_CLICK);
        EXPECT_FALSE(Flag(c.flag)) << "unticking writes false first";
        EXPECT_FALSE(dialog.IsWindowVisible());
        EXPECT_TRUE(dialog.IsClosed());
        dialog.ShowOptions(true);
        (void)show.SendMessage(BM_CLICK);
        EXPECT_TRUE(Flag(c.flag));
        EXPECT_TRUE(dialog.IsWindowVisible()) << "ticking never hides it";
        EXPECT_EQ(dialog.m_calls, calls + 2) << "one hide, one show of the test";
        (void)show.ModifyStyle(BS_AUTOCHECKBOX, BS_AUTO3STATE);  // a box that can be indeterminate
        show.SetCheck(BST_INDETERMINATE);
        ASSERT_EQ(show.GetCheck(), BST_INDETERMINATE);
        dialog.HandleCommand(BN_CLICKED, show.GetControlId(), nullptr);
        EXPECT_FALSE(Flag(c.flag)) << "indeterminate counts as unchecked";
        EXPECT_FALSE(dialog.IsWindowVisible());
        dialog.Detach();
    }
}

}  // namespace
