// KAM_PatchTrimDialogWnd: the "Surface Split" dialog, made once per process and reused by every
// run: the "Limitation" and "Surface" toggles, the maximum split-curve deviation and degree, the two
// instant analyses with their option dialogs, "Keep Both Surfaces" and "Keep Input".
#pragma once

#include "commands/patches/patch_trim_control.h"
#include "commands/patches/patch_trim_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/local_analysis_options_dialog.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

// One deviation option group under a key suffix, hidden until its "Options" button shows it.
template <class Self>
class KAM_PatchTrimAnalysisDialog : public KAM_SingleAnalysisOptionsDialog<Self> {
public:
    KAM_PatchTrimAnalysisDialog(CWnd* parent, const wchar_t* title, bool curveForm, const char* suffix)
        : KAM_SingleAnalysisOptionsDialog<Self>(parent, title), m_curveForm(curveForm), m_suffix(suffix) {}
    void CreateControls(ETSLayoutPane& root) override {
        this->CreateDeviationGroup(this->GroupPane(root, ETSLayoutOrientation::Vertical), m_curveForm, m_suffix);
    }

private:
    bool m_curveForm;
    const char* m_suffix;
};

class KAM_PatchTrimDevFromCrvAnalysisDialog
    : public KAM_PatchTrimAnalysisDialog<KAM_PatchTrimDevFromCrvAnalysisDialog> {
public:
    explicit KAM_PatchTrimDevFromCrvAnalysisDialog(CWnd* parent = nullptr)
        : KAM_PatchTrimAnalysisDialog(parent, L"Curve Deviation Instant Analysis", true, "CrvDev") {}
};

class KAM_PatchTrimDevFromRefAnalysisDialog
    : public KAM_PatchTrimAnalysisDialog<KAM_PatchTrimDevFromRefAnalysisDialog> {
public:
    explicit KAM_PatchTrimDevFromRefAnalysisDialog(CWnd* parent = nullptr)
        : KAM_PatchTrimAnalysisDialog(parent, L"Surface Deviation Instant Analysis", false, "RefDev") {}
};

class KAM_PatchTrimDialogWnd : public KAM_Dialog,
                               public KAM_DialogSingleton<KAM_PatchTrimDialogWnd, KAM_DialogOwner::kNone> {
public:
    static constexpr int kFlags = kUndoRedo | kApply | kCancel | kOk | kNoGap;

    explicit KAM_PatchTrimDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    void AfterAttach(const KAM_ControlBase_ptr& control) override;
    void DestroySubDialogWindows() override;

    KAM_PatchTrimDevFromCrvAnalysisDialog& CurveOptions() { return m_curveOptions; }
    KAM_PatchTrimDevFromRefAnalysisDialog& SurfaceOptions() { return m_surfaceOptions; }

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_analysisGroup;
    KAM_Button m_surfaceButton, m_limitButton;
    KAM_Static m_deviationLabel, m_degreeLabel;
    KAM_SpinEdit m_deviation, m_degree;
    KAM_CheckBox m_curveCheck, m_surfaceCheck, m_keepInput, m_bothSurfaces;
    KAM_Button m_curveOptionsButton, m_surfaceOptionsButton;
    KAM_PatchTrimDevFromCrvAnalysisDialog m_curveOptions;
    KAM_PatchTrimDevFromRefAnalysisDialog m_surfaceOptions;
};

int ShowPatchTrimDialog(const KAM_ControlBase_ptr& control);
void CreatePatchTrimDevFromCrvDialog(KAM_PatchTrimDialogWnd& dialog);
void CreatePatchTrimDevFromRefDialog(KAM_PatchTrimDialogWnd& dialog);

class KAM_PatchTrimCommand
    : public KAM_CommandFamily<KAM_PatchTrimOperator, KAM_PatchTrimControl, KAM_PatchTrimDialogWnd> {
    KAM_DECLARE_KIND(KAM_PatchTrimCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_PatchTrimCommand);
