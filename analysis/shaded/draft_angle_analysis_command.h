// KAM_DraftAngleAnalysisCommand: the framework command of the draft angle analysis.
#pragma once

#include "analysis/shaded/draft_angle_analysis_control.h"
#include "analysis/shaded/draft_angle_analysis_dialog.h"
#include "analysis/shaded/draft_angle_analysis_operator.h"
#include "framework/commands/command_family.h"

class KAM_DraftAngleAnalysisCommand
    : public KAM_CommandFamily<KAM_DraftAngleAnalysisOperator, KAM_DraftAngleAnalysisControl,
                               KAM_DraftAngleAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_DraftAngleAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_DraftAngleAnalysisCommand);
