// KAM_EdgeApproximationDialogWnd: the "Edge Approximation" dialog, made once per process and reused
// by every run: the edge toggle, the maximum degree, spans and deviation, the discretization, the
// implied spans, the deviation analysis switch with its options sub-dialog "Curve Deviation", and the
// degree and span statistics of the old and the new trim curve.
#pragma once

#include "commands/approximation/approximation_dialog_parts.h"
#include "commands/approximation/edge_approximation_control.h"
#include "commands/approximation/edge_approximation_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

class KAM_EdgeApproxDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_EdgeApproxDeviationAnalysisDialog> {
public:
    explicit KAM_EdgeApproxDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_EdgeApproximationDialogWnd
    : public KAM_Dialog,
      public KAM_DialogSingleton<KAM_EdgeApproximationDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_EdgeApproximationDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    void AfterAttach(const KAM_ControlBase_ptr& control) override;
    void DestroySubDialogWindows() override;

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_analysisGroup, m_statisticsGroup;
    KAM_Button m_edgeButton, m_optionsButton;
    KAM_Static m_degreeLabel, m_impliedLabel, m_spansLabel, m_deviationLabel, m_discLabel, m_originalTitle,
        m_resultTitle, m_degreeRow, m_spansRow;
    KAM_SpinEdit m_degree, m_spans, m_deviation;
    KAM_ComboBox m_disc;
    KAM_CheckBox m_deviationCheck;
    KAM_Static m_implied, m_originalDegree, m_resultDegree, m_originalSpans, m_resultSpans;
    KAM_EdgeApproxDeviationAnalysisDialog m_deviationDialog;
};

int ShowEdgeApproximationDialog(const KAM_ControlBase_ptr& control);
// Once per process the registered sub-dialog's window, a child dialog of the parent; then hidden and
// attached to the parent's control.
void CreateEdgeApproxDeviationDialog(KAM_Dialog& parent);

class KAM_EdgeApproximationCommand
    : public KAM_CommandFamily<KAM_EdgeApproximationOperator, KAM_EdgeApproximationControl,
                               KAM_EdgeApproximationDialogWnd> {
    KAM_DECLARE_KIND(KAM_EdgeApproximationCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_EdgeApproximationCommand);
