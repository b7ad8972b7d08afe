// KAM_PatchFromCurvesDialogWnd: the "Surface from Curves" dialog; see patch_from_curves_dialog.h.
#include "commands/patches/patch_from_curves_dialog.h"

#include "ui/analysis_options_switches.h"

#include <utility>

using namespace patch_from_curves;

KAM_PatchFromCurvesDevFromCrvAnalysisDialog::KAM_PatchFromCurvesDevFromCrvAnalysisDialog(CWnd* parent)
    : KAM_PatchFromCurvesDeviationDialog(parent, L"Curve Deviation Instant Analysis", kPatchCurvesDeviationInstance,
                                         true) {}

KAM_PatchFromCurvesDevFromRefAnalysisDialog::KAM_PatchFromCurvesDevFromRefAnalysisDialog(CWnd* parent)
    : KAM_PatchFromCurvesDeviationDialog(parent, L"Surface Deviation Instant Analysis",
                                         kPatchReferenceDeviationInstance, false) {}

KAM_PatchFromCurvesDialogWnd::KAM_PatchFromCurvesDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Surface from Curves", kOk | kCancel | kApply | kUndoRedo | kNoGap) {}

void KAM_PatchFromCurvesDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    m_curvesButton.SetMode(KAM_Button::kCheck);
    (void)m_curvesButton.Create(this, L"Curves / Edges");
    m_curvesButton.SetCheckMode(false);
    (void)m_useProjectionBase.Create(this, L"Use Projection Base");
    m_useProjectionBase.SetToolTip(L"Select projection base in \"Plyra Options\" dialog.");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_toleranceLabel.Create(this, L"Curve Intersection Tol.");
    (void)m_tolerance.Create(this);
    (void)m_degreeULabel.Create(this, L"Minimum Surface Degree U");
    (void)m_degreeU.Create(this);
    (void)m_degreeVLabel.Create(this, L"Minimum Surface Degree V");
    (void)m_degreeV.Create(this);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_curveDeviation.Create(this, L"Deviation from Curves");
    (void)m_curveOptions.Create(this, L"Options");
    (void)m_referenceDeviation.Create(this, L"Deviation from Reference");
    (void)m_referenceOptions.Create(this, L"Options");
    (void)m_keepInput.Create(this, L"Keep Input");

    KAM_String curveActivity, referenceActivity;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(curveActivity, kPatchCurvesDeviationInstance);
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(referenceActivity, kPatchReferenceDeviationInstance);
    AddComponent(&m_curvesButton, kSelectButton);
    AddComponent(&m_useProjectionBase, kUseProjectionBase);
    AddComponent(&m_tolerance, kEdgeTolerance);
    AddComponent(&m_degreeU, kMinimumDegreeU);
    AddComponent(&m_degreeV, kMinimumDegreeV);
    AddComponent(&m_curveDeviation, curveActivity);
    AddComponent(&m_curveOptions, kCurvesShowButton);
    AddComponent(&m_referenceDeviation, referenceActivity);
    AddComponent(&m_referenceOptions, kReferenceShowButton);
    AddComponent(&m_keepInput, kKeepInputSwitch);
    KAM_PatchFromCurvesDevFromCrvAnalysisDialog::CreateFor(*this);
    KAM_PatchFromCurvesDevFromRefAnalysisDialog::CreateFor(*this);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_curvesButton);
    (void)AddItem(selection, &m_useProjectionBase);
    ETSLayoutPane& options = Framed(*this, all, m_optionsGroup, ETSLayoutOrientation::Vertical);
    const std::pair<KAM_Static*, KAM_SpinEdit*> rows[] = {
        {&m_toleranceLabel, &m_tolerance}, {&m_degreeULabel, &m_degreeU}, {&m_degreeVLabel, &m_degreeV}};
    for (const auto& [label, spin] : rows) {
        ETSLayoutPane& row = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
        (void)AddItem(row, label);
        (void)AddItem(row, spin);
    }
    ETSLayoutPane& analysis = Framed(*this, all, m_analysisGroup, ETSLayoutOrientation::Vertical);
    const std::pair<KAM_CheckBox*, KAM_Button*> switches[] = {{&m_curveDeviation, &m_curveOptions},
                                                              {&m_referenceDeviation, &m_referenceOptions}};
    for (const auto& [check, button] : switches) {
        ETSLayoutPane& row = analysis.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
        (void)AddItem(row, check);
        (void)AddItem(row, button);
    }
    ETSLayoutPane& keep = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)keep.AddGrowingGap();
    (void)AddItem(keep, &m_keepInput);
}

void KAM_PatchFromCurvesDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_curveDeviation, m_curveOptions, m_curveDialog},
                                  {m_referenceDeviation, m_referenceOptions, m_referenceDialog}},
                                 code, id);
}

void KAM_PatchFromCurvesDialogWnd::AfterAttach(const KAM_ControlBase_ptr& control) {
    m_curveDialog.AttachControl(control);
    m_referenceDialog.AttachControl(control);
}

void KAM_PatchFromCurvesDialogWnd::DestroySubDialogWindows() {
    KAM_LocalAnalysisOptionsDialog* subs[] = {&m_curveDialog, &m_referenceDialog};
    for (KAM_LocalAnalysisOptionsDialog* sub : subs)
        if (sub->GetSafeHwnd()) (void)sub->DestroyWindow();
}

int ShowPatchFromCurvesDialog(const KAM_ControlBase_ptr& control) {
    return KAM_PatchFromCurvesDialogWnd::Show(control);
}
