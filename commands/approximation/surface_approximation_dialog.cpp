// KAM_SurfaceApproximationDialogWnd: the "Surface Approximation" dialog; see surface_approximation_dialog.h.
#include "commands/approximation/surface_approximation_dialog.h"
#include "ui/analysis_options_switches.h"

using namespace surface_approximation;

KAM_SurfaceApproximationDialogWnd::KAM_SurfaceApproximationDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Surface Approximation", kOk | kCancel | kApply | kUndoRedo), m_deviationDialog(nullptr) {}

void KAM_SurfaceApproximationDialogWnd::CreateControls(ETSLayoutPane& root) {
    m_referenceButton.SetMode(KAM_Button::kCheck);
    (void)m_referenceButton.Create(this, L"Reference");
    m_referenceButton.SetToolTip(L"Selection of Reference Surface.");
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_degreeULabel.Create(this, L"Max. Degree U");
    (void)m_degreeVLabel.Create(this, L"Max. Degree V");
    (void)m_deviationLabel.Create(this, L"Max. Deviation");
    (void)m_discLabel.Create(this, L"Discretization");
    (void)m_degreeU.Create(this);
    (void)m_degreeV.Create(this);
    (void)m_deviation.Create(this);
    m_deviation.SetPrecision(3);
    CreateDiscretizationCombo(m_disc, this);
    (void)m_keepInput.Create(this, L"Keep Input");
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviationCheck.Create(this, L"Deviation");
    (void)m_deviationOptions.Create(this, L"Options");
    CreateSrfApproxDeviationDialog(*this);

    AddComponent(&m_referenceButton, kRefSelectButton);
    AddComponent(&m_degreeU, kDegreeU);
    AddComponent(&m_degreeV, kDegreeV);
    AddComponent(&m_deviation, kDeviation);
    AddComponent(&m_disc, kDiscMethod);
    AddComponent(&m_keepInput, kKeepInputSwitch);
    AddComponent(&m_deviationCheck, kDeviationActivityFlag);
    AddComponent(&m_deviationOptions, kDeviationShowButton);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_referenceButton);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& labels = options.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(labels, &m_degreeULabel);
    (void)AddItem(labels, &m_degreeVLabel);
    (void)AddItem(labels, &m_deviationLabel);
    (void)AddItem(labels, &m_discLabel);
    ETSLayoutPane& edits = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)AddItem(edits, &m_degreeU, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_degreeV, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_deviation, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_disc, ETS_GROW_HORZ, CSize(75, 0));
    ETSLayoutPane& analysis = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(analysis, &m_analysisGroup);
    (void)AddItem(analysis, &m_deviationCheck);
    (void)AddItem(analysis, &m_deviationOptions, ETS_GROW_HORZ);
    ETSLayoutPane& keep = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)keep.AddGrowingGap();
    (void)AddItem(keep, &m_keepInput);
}

void KAM_SurfaceApproximationDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_deviationCheck, m_deviationOptions, m_deviationDialog}}, code, id);
}

void KAM_SurfaceApproximationDialogWnd::DestroySubDialogWindows() {
    if (m_deviationDialog.GetSafeHwnd()) (void)m_deviationDialog.DestroyWindow();
}

int ShowSurfaceApproximationDialog(const KAM_ControlBase_ptr& control) {
    return KAM_SurfaceApproximationDialogWnd::Show(control);
}
