// KAM_PatchFromCurvesDialogWnd: the "Surface from Curves" dialog, made once per process and reused by
// every run: the curve toggle, the projection-base switch, the crossing tolerance, the two minimum
// degrees, the two deviation analyses with their options, and Keep Input. Each analysis has its
// options sub-dialog with the deviation group of its instance.
#pragma once

#include "commands/patches/patch_from_curves_control.h"
#include "commands/patches/patch_from_curves_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/local_analysis_options_dialog.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

// The options of one deviation instance; the window is made once per process.
template <class Self>
class KAM_PatchFromCurvesDeviationDialog : public KAM_SingleAnalysisOptionsDialog<Self> {
public:
    KAM_PatchFromCurvesDeviationDialog(CWnd* parent, const wchar_t* title, const char* instance, bool curveForm)
        : KAM_SingleAnalysisOptionsDialog<Self>(parent, title), m_instance(instance), m_curveForm(curveForm) {}
    void CreateControls(ETSLayoutPane& root) override {
        this->CreateDeviationGroup(this->GroupPane(root), m_curveForm, KAM_String(m_instance));
    }

private:
    const char* m_instance;
    bool m_curveForm;
};

class KAM_PatchFromCurvesDevFromCrvAnalysisDialog
    : public KAM_PatchFromCurvesDeviationDialog<KAM_PatchFromCurvesDevFromCrvAnalysisDialog> {
public:
    explicit KAM_PatchFromCurvesDevFromCrvAnalysisDialog(CWnd* parent = nullptr);
};

class KAM_PatchFromCurvesDevFromRefAnalysisDialog
    : public KAM_PatchFromCurvesDeviationDialog<KAM_PatchFromCurvesDevFromRefAnalysisDialog> {
public:
    explicit KAM_PatchFromCurvesDevFromRefAnalysisDialog(CWnd* parent = nullptr);
};

class KAM_PatchFromCurvesDialogWnd : public KAM_Dialog,
                                     public KAM_DialogSingleton<KAM_PatchFromCurvesDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_PatchFromCurvesDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    void AfterAttach(const KAM_ControlBase_ptr& control) override;
    void DestroySubDialogWindows() override;

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_analysisGroup;
    KAM_Button m_curvesButton, m_curveOptions, m_referenceOptions;
    KAM_CheckBox m_useProjectionBase, m_curveDeviation, m_referenceDeviation, m_keepInput;
    KAM_Static m_toleranceLabel, m_degreeULabel, m_degreeVLabel;
    KAM_SpinEdit m_tolerance, m_degreeU, m_degreeV;
    KAM_PatchFromCurvesDevFromCrvAnalysisDialog m_curveDialog;
    KAM_PatchFromCurvesDevFromRefAnalysisDialog m_referenceDialog;
};

int ShowPatchFromCurvesDialog(const KAM_ControlBase_ptr& control);

class KAM_PatchFromCurvesCommand
    : public KAM_CommandFamily<KAM_PatchFromCurvesOperator, KAM_PatchFromCurvesControl, KAM_PatchFromCurvesDialogWnd> {
    KAM_DECLARE_KIND(KAM_PatchFromCurvesCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_PatchFromCurvesCommand);
