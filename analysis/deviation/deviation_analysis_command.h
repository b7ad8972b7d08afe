// KAM_DeviationAnalysisCommand: the deviation family's framework command, which creates the configured
// operator, the control and the dialog of one run.
#pragma once

#include "analysis/deviation/deviation_analysis_control.h"
#include "analysis/deviation/deviation_analysis_dialog.h"
#include "analysis/deviation/deviation_analysis_operator.h"
#include "framework/commands/command_family.h"

class KAM_DeviationAnalysisCommand
    : public KAM_CommandFamily<KAM_DeviationAnalysisOperator, KAM_DeviationAnalysisControl,
                               KAM_DeviationAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_DeviationAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    // Configured as its family before its parameters are defined.
    KAM_CmdOperatorBase_ptr CreateOperator() override;
};
KAM_DECLARE_PTR(KAM_DeviationAnalysisCommand);
