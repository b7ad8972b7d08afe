// The instant analyses' option dialogs of approximation and projection; see approximation_analysis_dialogs.h.
#include "commands/approximation/approximation_analysis_dialogs.h"

KAM_CrvApproxDeviationAnalysisDialog::KAM_CrvApproxDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Curve Deviation Instant Analysis") {}
void KAM_CrvApproxDeviationAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateDeviationGroup(GroupPane(root, ETSLayoutOrientation::Horizontal), true, "");
}

KAM_CrvApproxCurvatureAnalysisDialog::KAM_CrvApproxCurvatureAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Curve Curvature Instant Analysis") {}
void KAM_CrvApproxCurvatureAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateCurvatureGroup(GroupPane(root, ETSLayoutOrientation::Horizontal), true, "");
}

KAM_SrfApproxDeviationAnalysisDialog::KAM_SrfApproxDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Deviation Instant Analysis") {}
void KAM_SrfApproxDeviationAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateDeviationGroup(GroupPane(root, ETSLayoutOrientation::Vertical), false, "");
}

KAM_ProjectionLocalDeviationAnalysisDialog::KAM_ProjectionLocalDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Deviation Instant Analysis") {}
void KAM_ProjectionLocalDeviationAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateDeviationGroup(GroupPane(root, ETSLayoutOrientation::Vertical), false, "");
}

KAM_ProjectionLocalCurvatureAnalysisDialog::KAM_ProjectionLocalCurvatureAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Curvature Instant Analysis") {}
void KAM_ProjectionLocalCurvatureAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateCurvatureGroup(GroupPane(root, ETSLayoutOrientation::Vertical), false, "");
}

void CreateDeviationOptionsDialog(KAM_Dialog& commandDialog) {
    KAM_CrvApproxDeviationAnalysisDialog::CreateFor(commandDialog);
}
void CreateCurvatureOptionsDialog(KAM_Dialog& commandDialog) {
    KAM_CrvApproxCurvatureAnalysisDialog::CreateFor(commandDialog);
}
void ShowCurvatureOptionsDialog() { KAM_CrvApproxCurvatureAnalysisDialog::ShowInstance(true); }
void CreateSrfApproxDeviationDialog(KAM_Dialog& commandDialog) {
    KAM_SrfApproxDeviationAnalysisDialog::CreateFor(commandDialog);
}
void CreateProjectionDeviationDialog(KAM_Dialog& commandDialog) {
    KAM_ProjectionLocalDeviationAnalysisDialog::CreateFor(commandDialog);
}
void ShowProjectionDeviationDialog() { KAM_ProjectionLocalDeviationAnalysisDialog::ShowInstance(true); }
void CreateProjectionCurvatureDialog(KAM_Dialog& commandDialog) {
    KAM_ProjectionLocalCurvatureAnalysisDialog::CreateFor(commandDialog);
}
void ShowProjectionCurvatureDialog() { KAM_ProjectionLocalCurvatureAnalysisDialog::ShowInstance(true); }
