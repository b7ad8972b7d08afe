// KAM_PatchTrimDialogWnd: the "Surface Split" dialog; see patch_trim_dialog.h.
#include "commands/patches/patch_trim_dialog.h"

#include "ui/analysis_options_switches.h"

using namespace patch_trim;

void CreatePatchTrimDevFromCrvDialog(KAM_PatchTrimDialogWnd& dialog) {
    KAM_PatchTrimDevFromCrvAnalysisDialog::CreateFor(dialog);
}
void CreatePatchTrimDevFromRefDialog(KAM_PatchTrimDialogWnd& dialog) {
    KAM_PatchTrimDevFromRefAnalysisDialog::CreateFor(dialog);
}

KAM_PatchTrimDialogWnd::KAM_PatchTrimDialogWnd(CWnd* parent) : KAM_Dialog(parent, L"Surface Split", kFlags) {}

void KAM_PatchTrimDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    m_surfaceButton.SetMode(KAM_Button::kCheck);
    (void)m_surfaceButton.Create(this, L"Surface");
    m_limitButton.SetMode(KAM_Button::kCheck);
    (void)m_limitButton.Create(this, L"Limitation");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_deviationLabel.Create(this, L"Max. Split Curve Deviation");
    (void)m_deviation.Create(this);
    m_deviation.SetPrecision(3);
    (void)m_degreeLabel.Create(this, L"Max. Degree");
    (void)m_degree.Create(this);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_curveCheck.Create(this, L"Deviation Split Curve");
    (void)m_curveOptionsButton.Create(this, L"Options");
    CreatePatchTrimDevFromCrvDialog(*this);
    (void)m_surfaceCheck.Create(this, L"Deviation Surface");
    (void)m_surfaceOptionsButton.Create(this, L"Options");
    CreatePatchTrimDevFromRefDialog(*this);
    (void)m_keepInput.Create(this, L"Keep Input");
    (void)m_bothSurfaces.Create(this, L"Keep Both Surfaces");

    AddComponent(&m_surfaceButton, kSelectSurfaceButton);
    AddComponent(&m_limitButton, kSelectTrimObjectsButton);
    AddComponent(&m_deviation, kMaxEdgeDeviationKey);
    AddComponent(&m_degree, kDegree);
    AddComponent(&m_curveCheck, kCurvesSwitch);
    AddComponent(&m_curveOptionsButton, kCurvesShowButton);
    AddComponent(&m_surfaceCheck, kReferenceSwitch);
    AddComponent(&m_surfaceOptionsButton, kReferenceShowButton);
    AddComponent(&m_keepInput, kKeepInputSwitch);
    AddComponent(&m_bothSurfaces, kBothSurfaces);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = Framed(*this, all, m_selectionGroup, ETSLayoutOrientation::Horizontal);
    (void)AddItem(selection, &m_limitButton, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_surfaceButton, ETS_GROW_HORZ);
    ETSLayoutPane& options = Framed(*this, all, m_optionsGroup, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& deviationRow = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(deviationRow, &m_deviationLabel);
    (void)deviationRow.AddGrowingGap();
    (void)AddItem(deviationRow, &m_deviation);
    ETSLayoutPane& degreeRow = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(degreeRow, &m_degreeLabel);
    (void)degreeRow.AddGrowingGap();
    (void)AddItem(degreeRow, &m_degree);
    ETSLayoutPane& analysis = Framed(*this, all, m_analysisGroup, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& curveRow = analysis.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(curveRow, &m_curveCheck);
    (void)AddItem(curveRow, &m_curveOptionsButton, ETS_GROW_HORZ);
    ETSLayoutPane& surfaceRow = analysis.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(surfaceRow, &m_surfaceCheck);
    (void)AddItem(surfaceRow, &m_surfaceOptionsButton, ETS_GROW_HORZ);
    ETSLayoutPane& last = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(last, &m_bothSurfaces);
    (void)last.AddGrowingGap();
    (void)AddItem(last, &m_keepInput);
}

void KAM_PatchTrimDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_curveCheck, m_curveOptionsButton, m_curveOptions},
                                  {m_surfaceCheck, m_surfaceOptionsButton, m_surfaceOptions}},
                                 code, id);
}

void KAM_PatchTrimDialogWnd::AfterAttach(const KAM_ControlBase_ptr&) {
    // The option dialogs follow the run's control too.
    CreatePatchTrimDevFromCrvDialog(*this);
    CreatePatchTrimDevFromRefDialog(*this);
}

void KAM_PatchTrimDialogWnd::DestroySubDialogWindows() {
    if (m_curveOptions.GetSafeHwnd()) (void)m_curveOptions.DestroyWindow();
    if (m_surfaceOptions.GetSafeHwnd()) (void)m_surfaceOptions.DestroyWindow();
}

int ShowPatchTrimDialog(const KAM_ControlBase_ptr& control) { return KAM_PatchTrimDialogWnd::Show(control); }
