// KAM_SurfacesFromCurveNetDialogWnd: the "Surfaces From Curve Net" dialog, made once per process and
// reused by every run: the curve toggle, the projection-base switch, the largest hole size, the
// deviation analysis switch with its options, and the number of surfaces made. Its options
// sub-dialog shows the shaded distance analysis' settings.
#pragma once

#include "commands/patches/surfaces_from_curve_net_control.h"
#include "commands/patches/surfaces_from_curve_net_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

class KAM_SurfacesFromCurveNetDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_SurfacesFromCurveNetDeviationAnalysisDialog> {
public:
    explicit KAM_SurfacesFromCurveNetDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_SurfacesFromCurveNetDialogWnd
    : public KAM_Dialog,
      public KAM_DialogSingleton<KAM_SurfacesFromCurveNetDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_SurfacesFromCurveNetDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;
    // The first time, the options sub-dialog's window (hidden, a child dialog of this one); every time
    // it is hidden and attached to this dialog's control.
    void CreateCurveNetDeviationDialog();

    void AfterAttach(const KAM_ControlBase_ptr& control) override;
    void DestroySubDialogWindows() override;

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_analysisGroup, m_statisticsGroup;
    KAM_Button m_curvesButton, m_deviationOptions;
    KAM_CheckBox m_useProjectionBase, m_deviation;
    KAM_Static m_sizeLabel, m_countLabel, m_count;
    KAM_SpinEdit m_size;
    KAM_SurfacesFromCurveNetDeviationAnalysisDialog m_deviationDialog;
};

int ShowSurfacesFromCurveNetDialog(const KAM_ControlBase_ptr& control);

class KAM_SurfacesFromCurveNetCommand
    : public KAM_CommandFamily<KAM_SurfacesFromCurveNetOperator, KAM_SurfacesFromCurveNetControl,
                               KAM_SurfacesFromCurveNetDialogWnd> {
    KAM_DECLARE_KIND(KAM_SurfacesFromCurveNetCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SurfacesFromCurveNetCommand);
