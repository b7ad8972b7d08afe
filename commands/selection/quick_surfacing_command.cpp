// The Surface on Mesh command: its dialog and framework command; see quick_surfacing_command.h.
#include "commands/selection/quick_surfacing_command.h"
#include "ui/analysis_options_switches.h"

using namespace quick_surfacing;

KAM_QuickSrfDeviationAnalysisDialog::KAM_QuickSrfDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Deviation Instant Analysis") {}

void KAM_QuickSrfDeviationAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateDeviationGroup(GroupPane(root, ETSLayoutOrientation::Vertical), false, "");
}

KAM_QuickSurfacingDialogWnd::KAM_QuickSurfacingDialogWnd(CWnd* parent)
    : KAM_SubmeshSelectionDialogWnd(parent, L"Surface on Mesh", kOk | kCancel | kApply | kUndoRedo),
      m_deviationDialog(nullptr) {}

void KAM_QuickSurfacingDialogWnd::CreateControls(ETSLayoutPane& root) {
    CreateSubmeshControls();
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_degreeLabel.Create(this, L"Max. Degree");
    (void)m_degree.Create(this);
    (void)m_extrapolate.Create(this, L"Extrapolate Surface");
    (void)m_smoothLabel.Create(this, L"Smooth Factor");
    (void)m_smooth.Create(this);
    AddComponent(&m_degree, kMaxDegree);
    AddComponent(&m_extrapolate, kExtrapolate);
    AddComponent(&m_smooth, kSmoothFactor);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviation.Create(this, L"Deviation");
    AddComponent(&m_deviation, kDeviationActivityFlag);
    (void)m_deviationOptions.Create(this, L"Options");
    AddComponent(&m_deviationOptions, kDeviationShowButton);
    CreateQuickSrfDeviationDialog();
    LayoutSubmeshControls(root);

    ETSLayoutPane& outer = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    ETSLayoutPane& options = outer.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& values = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    ETSLayoutPane& labels = values.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(labels, &m_degreeLabel, ETS_NORESIZE, CSize(0, 20));
    (void)AddItem(labels, &m_smoothLabel, ETS_NORESIZE, CSize(0, 20));
    ETSLayoutPane& spins = values.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(spins, &m_degree);
    (void)AddItem(spins, &m_smooth);
    (void)AddItem(options, &m_extrapolate);
    ETSLayoutPane& analysis = outer.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)SetGroupFrame(analysis, &m_analysisGroup);
    (void)AddItem(analysis, &m_deviation);
    (void)AddItem(analysis, &m_deviationOptions);
}

void KAM_QuickSurfacingDialogWnd::CreateQuickSrfDeviationDialog() {
    KAM_QuickSrfDeviationAnalysisDialog::CreateFor(*this);
}

void KAM_QuickSurfacingDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_deviation, m_deviationOptions, m_deviationDialog}}, code, id);
}

void KAM_QuickSurfacingDialogWnd::DestroySubDialogWindows() {
    if (m_deviationDialog.GetSafeHwnd()) (void)m_deviationDialog.DestroyWindow();
}

int ShowQuickSurfacingDialog(const KAM_ControlBase_ptr& control) { return KAM_QuickSurfacingDialogWnd::Show(control); }
