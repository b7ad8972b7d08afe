// KAM_SurfacesFromCurveNetDialogWnd: the "Surfaces From Curve Net" dialog; see surfaces_from_curve_net_dialog.h.
#include "commands/patches/surfaces_from_curve_net_dialog.h"

#include "ui/analysis_options_switches.h"

using namespace surfaces_from_curve_net;

KAM_SurfacesFromCurveNetDeviationAnalysisDialog::KAM_SurfacesFromCurveNetDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Deviation Instant Analysis") {}

void KAM_SurfacesFromCurveNetDeviationAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateDistanceGroup(GroupPane(root, ETSLayoutOrientation::Vertical));
}

KAM_SurfacesFromCurveNetDialogWnd::KAM_SurfacesFromCurveNetDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Surfaces From Curve Net", kOk | kCancel | kApply | kUndoRedo | kNoGap),
      m_deviationDialog(nullptr) {}

void KAM_SurfacesFromCurveNetDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_curvesButton.Create(this, L"Curves / Edges");
    m_curvesButton.SetCheckMode(false);
    (void)m_useProjectionBase.Create(this, L"Use Projection Base");
    m_useProjectionBase.SetToolTip(L"Select projection base in \"Plyra Options\" dialog.");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_sizeLabel.Create(this, L"Max. Edges per Hole ");
    (void)m_size.Create(this);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviation.Create(this, L"Deviation");
    (void)m_deviationOptions.Create(this, L"Options");
    (void)m_statisticsGroup.Create(this, L"Statistics");
    (void)m_countLabel.Create(this, L"Created Surfaces");
    (void)m_count.Create(this, L"0");

    AddComponent(&m_curvesButton, kSelectCurvesButton);
    AddComponent(&m_useProjectionBase, kUseProjectionBase);
    AddComponent(&m_size, kMaximalHoleSize);
    AddComponent(&m_deviation, kDeviationActiveSwitch);
    AddComponent(&m_deviationOptions, kDeviationShowButton);
    AddComponent(&m_count, kCreatedSurfacesCount);
    CreateCurveNetDeviationDialog();

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_curvesButton);
    (void)AddItem(selection, &m_useProjectionBase);
    ETSLayoutPane& options = Framed(*this, all, m_optionsGroup, ETSLayoutOrientation::Horizontal);
    (void)AddItem(options, &m_sizeLabel);
    (void)AddItem(options, &m_size);
    ETSLayoutPane& analysis = Framed(*this, all, m_analysisGroup, ETSLayoutOrientation::Horizontal);
    (void)AddItem(analysis, &m_deviation);
    (void)AddItem(analysis, &m_deviationOptions);
    ETSLayoutPane& statistics = Framed(*this, all, m_statisticsGroup, ETSLayoutOrientation::Horizontal);
    (void)AddItem(statistics, &m_countLabel);
    (void)AddItem(statistics, &m_count, ETS_NORESIZE, CSize(30, 0));
}

void KAM_SurfacesFromCurveNetDialogWnd::CreateCurveNetDeviationDialog() {
    KAM_SurfacesFromCurveNetDeviationAnalysisDialog::CreateFor(*this);
}

void KAM_SurfacesFromCurveNetDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_deviation, m_deviationOptions, m_deviationDialog}}, code, id);
}

void KAM_SurfacesFromCurveNetDialogWnd::AfterAttach(const KAM_ControlBase_ptr& control) {
    m_deviationDialog.AttachControl(control);
}

void KAM_SurfacesFromCurveNetDialogWnd::DestroySubDialogWindows() {
    if (m_deviationDialog.GetSafeHwnd()) (void)m_deviationDialog.DestroyWindow();
}

int ShowSurfacesFromCurveNetDialog(const KAM_ControlBase_ptr& control) {
    return KAM_SurfacesFromCurveNetDialogWnd::Show(control);
}
