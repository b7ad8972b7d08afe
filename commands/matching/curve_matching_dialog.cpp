// KAM_CurveMatchingDialogWnd: the "Curve Matching" dialog; see curve_matching_dialog.h.
#include "commands/matching/curve_matching_dialog.h"

#include "analysis/curvature/curvature_analysis_definition.h"
#include "commands/matching/curve_matching_keys.h"
#include "ui/analysis_options_switches.h"

using namespace curve_matching;

namespace {

constexpr int kRowHeight = 16;

struct Choice {
    const wchar_t* text;
    int value;
};
constexpr Choice kContinuities[] = {
    {L"Position (G\u00b0)", 0}, {L"Tangency (G\u00b9)", 1}, {L"Curvature (G\u00b2)", 2}, {L"Flow (G\u00b3)", 3}};

}  // namespace

KAM_CurveMatchingLocalAnalysisDialog::KAM_CurveMatchingLocalAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Curve Matching Instant Analysis") {}
void KAM_CurveMatchingLocalAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateCurveMatchingGroup(GroupPane(root), "");
}

KAM_CurveMatchingDeviationAnalysisDialog::KAM_CurveMatchingDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Curve Deviation Instant Analysis") {}
void KAM_CurveMatchingDeviationAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateDeviationGroup(GroupPane(root), true, "");
}

KAM_CurveMatchingCurvatureAnalysisDialog::KAM_CurveMatchingCurvatureAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Curve Curvature Instant Analysis") {}
void KAM_CurveMatchingCurvatureAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateCurvatureGroup(GroupPane(root), true, "");
}

KAM_CurveMatchingDialogWnd::KAM_CurveMatchingDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Curve Matching", kOk | kCancel | kApply | kUndoRedo),
      m_matchingDialog(nullptr),
      m_deviationDialog(nullptr),
      m_curvatureDialog(nullptr) {}

KAM_CurveMatchingDialogWnd::~KAM_CurveMatchingDialogWnd() {
    m_tool.Reset();
    m_menu.Reset();
}

void KAM_CurveMatchingDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_matchingEndButton.Create(this, L"Matching End");
    m_matchingEndButton.SetMode(KAM_Button::kCheck);
    (void)m_referenceButton.Create(this, L"Reference");
    m_referenceButton.SetMode(KAM_Button::kCheck);
    (void)m_continuityGroup.Create(this, L"Continuity");
    m_continuityRadio.Place(this);
    for (const Choice& c : kContinuities) (void)m_continuityRadio.AddButton(c.text, c.value);
    m_continuityRadio.SetHeight(kRowHeight);
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_averageCheck.Create(this, L"Average");
    (void)m_joinCheck.Create(this, L"Join");
    (void)m_trimCheck.Create(this, L"Trim");
    (void)m_keepOppositeEnd.Create(this, L"Keep Opposite End");
    for (KAM_CheckBox* box : {&m_averageCheck, &m_joinCheck, &m_trimCheck, &m_keepOppositeEnd})
        box->SetHeight(kRowHeight);
    (void)m_continuityFix.Create(this, false);
    for (const Choice& c : kContinuities) m_continuityFix.AddItem(c.text, c.value);
    (void)m_blendGroup.Create(this, L"Blend");
    (void)m_blendCheck.Create(this, L"Factor");
    (void)m_blendFactor.Create(this);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_matchingCheck.Create(this, L"Matching");
    (void)m_deviationCheck.Create(this, L"Deviation");
    (void)m_curvatureCheck.Create(this, L"Curvature");
    (void)m_matchingOptions.Create(this, L"Options");
    (void)m_matchingAdjust.Create(this, L"Adjust Scale");
    (void)m_deviationOptions.Create(this, L"Options");
    (void)m_curvatureOptions.Create(this, L"Options");
    (void)m_curvatureAdjust.Create(this, L"Adjust Scale");

    KAM_String deviationKey, curvatureKey;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(deviationKey, "");
    KAM_CurvatureAnalysisDefinition::ActivityFlagKey(curvatureKey, "");
    AddComponent(&m_matchingOptions, kAnalysisShowButton);
    AddComponent(&m_matchingAdjust, kAdjustScaleButton);
    AddComponent(&m_matchingCheck, KAM_CurveMatchingAnalysisDefinition::ActivityFlagKey());
    AddComponent(&m_deviationOptions, kDeviationShowButton);
    AddComponent(&m_deviationCheck, deviationKey);
    AddComponent(&m_curvatureOptions, kCurvatureShowButton);
    AddComponent(&m_curvatureAdjust, kCurvatureAdjustScale);
    AddComponent(&m_curvatureCheck, curvatureKey);
    AddComponent(&m_matchingEndButton, kStartMatchingCurveSelection);
    AddComponent(&m_referenceButton, kStartReferenceSelection);
    AddComponent(&m_continuityRadio, kContinuity);
    AddComponent(&m_keepOppositeEnd, kKeepOppositeEndFlag);
    AddComponent(&m_continuityFix, kContinuityFix);
    AddComponent(&m_blendCheck, kBlendFlag);
    AddComponent(&m_blendFactor, kBlendFactor);
    AddComponent(&m_averageCheck, kAverageFlag);
    AddComponent(&m_joinCheck, kMergeCurves);
    AddComponent(&m_trimCheck, kTrimRefCurve);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_matchingEndButton, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_referenceButton, ETS_GROW_HORZ);
    ETSLayoutPane& middle = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW, 3);
    ETSLayoutPane& continuity = middle.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    (void)SetGroupFrame(continuity, &m_continuityGroup);
    for (int k = 0; k < m_continuityRadio.GetButtonCount(); ++k)
        (void)AddItem(continuity, &m_continuityRadio.Button(k), ETS_GROW_HORZ);
    ETSLayoutPane& options = middle.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    (void)AddItem(options, &m_averageCheck, ETS_GROW_HORZ);
    ETSLayoutPane& joinTrim = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(joinTrim, &m_joinCheck, ETS_GROW_HORZ);
    (void)AddItem(joinTrim, &m_trimCheck, ETS_GROW_HORZ);
    (void)AddItem(options, &m_keepOppositeEnd, ETS_GROW_HORZ);
    (void)AddItem(options, &m_continuityFix, ETS_GROW_HORZ, CSize(100, 0));
    ETSLayoutPane& blend = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(blend, &m_blendGroup);
    (void)AddItem(blend, &m_blendCheck);
    (void)AddItem(blend, &m_blendFactor, ETS_GROW_HORZ);
    ETSLayoutPane& analysis = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(analysis, &m_analysisGroup);
    ETSLayoutPane& checks = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    for (KAM_CheckBox* box : {&m_matchingCheck, &m_deviationCheck, &m_curvatureCheck})
        (void)AddItem(checks, box, ETS_GROW_HORZ);
    ETSLayoutPane& buttons = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& matchingRow = buttons.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(matchingRow, &m_matchingOptions, ETS_GROW_HORZ);
    (void)AddItem(matchingRow, &m_matchingAdjust, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_deviationOptions, ETS_GROW_HORZ);
    ETSLayoutPane& curvatureRow = buttons.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(curvatureRow, &m_curvatureOptions, ETS_GROW_HORZ);
    (void)AddItem(curvatureRow, &m_curvatureAdjust, ETS_GROW_HORZ);

    CreateCurveMatchingLocalAnalysisDialog();
    CreateCurveMatchingDeviationAnalysisDialog();
    CreateCurveMatchingCurvatureAnalysisDialog();

    // The templates take their ids last: the radio group reserves sixteen.
    m_radioTemplate.Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    m_invertTemplate.Set(this, KAM_ContextMenuItem::kCheck, L"Invert", false, 0, -1, true, false);
}

void KAM_CurveMatchingDialogWnd::CreateCurveMatchingLocalAnalysisDialog() {
    KAM_CurveMatchingLocalAnalysisDialog::CreateFor(*this, true);
}
void KAM_CurveMatchingDialogWnd::CreateCurveMatchingDeviationAnalysisDialog() {
    KAM_CurveMatchingDeviationAnalysisDialog::CreateFor(*this, true);
}
void KAM_CurveMatchingDialogWnd::CreateCurveMatchingCurvatureAnalysisDialog() {
    KAM_CurveMatchingCurvatureAnalysisDialog::CreateFor(*this, true);
}

void KAM_CurveMatchingDialogWnd::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L"Continuity");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L"Continuity", false, 0, -1, false, false);
    (void)m_menu->AddItemCopy(title);
    m_menu->AddSeparator();
    (void)m_menu->AddItemCopy(m_radioTemplate);
    for (const Choice& c : kContinuities)
        if (KAM_UIComponent_ptr item = m_menu->AddRadioItem(m_radioTemplate, c.text, c.value))
            AddComponent(item.Get(), kContinuity);
    m_menu->AddSeparator();
    if (KAM_ContextMenuItem_ptr invert = m_menu->AddItemCopy(m_invertTemplate)) AddComponent(invert.Get(), kInvertFlag);
    m_tool = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
    m_tool->Activate();
    m_tool->SetContextMenu(KAM_AbstractContextMenu_ptr(m_menu));
    Add3DComponent(m_tool.Get(), kVectorTool);
}

void KAM_CurveMatchingDialogWnd::Release3DTools() {
    m_tool.Reset();
    m_menu.Reset();
    // The next run's radio entries take the same ids.
    m_radioTemplate.SetRadioCount(0);
    KAM_Dialog::Release3DTools();
}

void KAM_CurveMatchingDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_matchingCheck, m_matchingOptions, m_matchingDialog},
                                  {m_deviationCheck, m_deviationOptions, m_deviationDialog},
                                  {m_curvatureCheck, m_curvatureOptions, m_curvatureDialog}},
                                 code, id);
}

void KAM_CurveMatchingDialogWnd::DestroySubDialogWindows() {
    for (KAM_Dialog* sub : {static_cast<KAM_Dialog*>(&m_matchingDialog), static_cast<KAM_Dialog*>(&m_deviationDialog),
                            static_cast<KAM_Dialog*>(&m_curvatureDialog)})
        if (sub->GetSafeHwnd()) (void)sub->DestroyWindow();
}

int ShowCurveMatchingDialog(const KAM_ControlBase_ptr& control) { return KAM_CurveMatchingDialogWnd::Show(control); }

void ShowCurveMatchingDeviationAnalysisDialog() { KAM_CurveMatchingDeviationAnalysisDialog::ShowInstance(true); }

void ShowCurveMatchingCurvatureAnalysisDialog() { KAM_CurveMatchingCurvatureAnalysisDialog::ShowInstance(true); }
