// The option dialogs of the instant analyses of Curve Approximation, Surface Approximation and
// Projection: each lays out one option group of KAM_LocalAnalysisOptionsDialog without a key suffix,
// is one process-wide instance (a member of its command's dialog), is created hidden as a child dialog of its command's
// dialog and is attached to that dialog's control at every run.
#pragma once

#include "ui/dialog.h"
#include "ui/local_analysis_options_dialog.h"

template <class Self>
class KAM_SingleAnalysisOptionsDialog : public KAM_LocalAnalysisOptionsDialog {
public:
    KAM_SingleAnalysisOptionsDialog(CWnd* parent, const wchar_t* title)
        : KAM_LocalAnalysisOptionsDialog(parent, title) {
        s_instance = this;
    }
    ~KAM_SingleAnalysisOptionsDialog() override {
        if (s_instance == this) {
            s_instance = nullptr;
            s_windowCreated = false;
        }
    }
    void ShowOptions(bool show) override { ShowHide(show); }
    void ShowHide(bool show) {
        if (show) {
            if (!GetSafeHwnd()) return;
            UpdateWindow();
            (void)SetFocus();
            (void)ShowWindow(SW_SHOW);
            SetClosed(false);
        } else {
            if (GetSafeHwnd()) (void)ShowWindow(SW_HIDE);
            SetClosed(true);
        }
    }
    static void ShowInstance(bool show) {
        if (s_instance) s_instance->ShowHide(show);
    }
    // Made once with its window (a hidden child dialog of main), then hidden and attached to main's
    // control at every call.
    static void CreateFor(KAM_Dialog& main) {
        if (!s_windowCreated) {
            if (!s_instance) return;
            KAM_SingleAnalysisOptionsDialog& d = *s_instance;
            d.SetParentDialog(&main);
            main.AddChildDialog(&d);
            if (!d.Create(false)) return;
            s_windowCreated = true;
        }
        KAM_SingleAnalysisOptionsDialog& d = *s_instance;
        d.ShowHide(false);
        if (main.GetAttachedControl()) d.AttachControl(main.GetAttachedControl());
    }

    static inline KAM_SingleAnalysisOptionsDialog* s_instance = nullptr;
    static inline bool s_windowCreated = false;
};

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
