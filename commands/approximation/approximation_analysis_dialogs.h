// The option dialogs of the instant analyses of Curve Approximation, Surface Approximation and
// Projection: each lays out one option group without a key suffix and is one process-wide instance,
// a member of its command's dialog.
#pragma once

#include "ui/dialog.h"
#include "ui/single_analysis_options_dialog.h"

class KAM_CrvApproxDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_CrvApproxDeviationAnalysisDialog> {
public:
    explicit KAM_CrvApproxDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_CrvApproxCurvatureAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_CrvApproxCurvatureAnalysisDialog> {
public:
    explicit KAM_CrvApproxCurvatureAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_SrfApproxDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_SrfApproxDeviationAnalysisDialog> {
public:
    explicit KAM_SrfApproxDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_ProjectionLocalDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_ProjectionLocalDeviationAnalysisDialog> {
public:
    explicit KAM_ProjectionLocalDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_ProjectionLocalCurvatureAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_ProjectionLocalCurvatureAnalysisDialog> {
public:
    explicit KAM_ProjectionLocalCurvatureAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

void CreateDeviationOptionsDialog(KAM_Dialog& commandDialog);
void CreateCurvatureOptionsDialog(KAM_Dialog& commandDialog);
void ShowCurvatureOptionsDialog();
void CreateSrfApproxDeviationDialog(KAM_Dialog& commandDialog);
void CreateProjectionDeviationDialog(KAM_Dialog& commandDialog);
void ShowProjectionDeviationDialog();
void CreateProjectionCurvatureDialog(KAM_Dialog& commandDialog);
void ShowProjectionCurvatureDialog();
