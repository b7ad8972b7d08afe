// The background run that shows one movable label per analysis in the views: its operator, which
// holds the labels' point-tool array, the selection actions the labels' context menu calls, and the
// framework command that creates the label control and its hidden dialog.
#pragma once

#include "core/array.h"
#include "framework/analysis/analysis_definition.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/command_base.h"
#include "framework/parameters/parameter_array.h"

// The command kind of the background run (its command-table row).
inline constexpr int kAnalysisBackgroundCommandId = 47;
// The command-table row that opens the management dialog.
inline constexpr int kAnalysisManagementCommandId = 46;

class KAM_AnalysisLabelOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_AnalysisLabelOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_AnalysisLabelOperator() = default;
    ~KAM_AnalysisLabelOperator() override;

    void Close() override;
    // Computes nothing.
    int Execute(int) override { return kStepDone; }
    // "KAM_AnalysisAdmin" with the point-tool array "AnalysisAdminToolArray".
    void DefineParameters() override;

    // Actions on the analysis manager's selection; an analysis an analysis command edits is left alone.
    // The first selected analysis becomes the manager's current one; its command id, 0 without one.
    static int MakeFirstSelectedCurrent();
    // SetActive, Calculate (mode 5) and kind 8 or 9 when the activity changes; true then.
    static bool SetAnalysisActive(const KAM_AnalysisDefinition_ptr& definition, bool active);
    static bool SetSelectedAnalysesActive(bool active);
    // Switched off, emptied and removed (kind 4); true when any was removed.
    static bool DeleteSelectedAnalyses();
    // ResetToolPosition and kind 10 for each selected analysis.
    static void ResetSelectedToolPositions();

    const KAM_ParameterArray_ptr& GetToolArray() const { return m_toolArray; }

private:
    KAM_ParameterArray_ptr m_toolArray;
};
KAM_DECLARE_PTR(KAM_AnalysisLabelOperator);

class KAM_AnalysisLabelCommand : public KAM_CommandBase {
    KAM_DECLARE_KIND(KAM_AnalysisLabelCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    // The label dialog carries only the labels: it is never closed through the command.
    void CloseDialog(bool) override {}
    KAM_CmdOperatorBase_ptr CreateOperator() override;
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override;
    // The label dialog, bound to the control and hidden at once.
    void ShowDialog(const KAM_ControlBase_ptr& control) override;
};
KAM_DECLARE_PTR(KAM_AnalysisLabelCommand);
