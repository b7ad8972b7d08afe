// KAM_DistanceAnalysisCommand: the distance family's framework command, which creates the operator,
// the control and the dialog of one run.
#pragma once

#include "analysis/distance/distance_analysis_control.h"
#include "analysis/distance/distance_analysis_dialog.h"
#include "analysis/distance/distance_analysis_operator.h"
#include "framework/commands/command_family.h"

class KAM_DistanceAnalysisCommand : public KAM_CommandFamily<KAM_DistanceAnalysisOperator, KAM_DistanceAnalysisControl,
                                                             KAM_DistanceAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_DistanceAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_DistanceAnalysisCommand);
