// KAM_GlobalMatchingAnalysisCommand: the framework command of the global matching analysis. A
// document that closes under a run has its pairing stopped and joined first.
#pragma once

#include "analysis/matching/global_matching_analysis_control.h"
#include "analysis/matching/global_matching_analysis_dialog.h"
#include "analysis/matching/global_matching_analysis_operator.h"
#include "framework/commands/command_family.h"

class KAM_GlobalMatchingAnalysisCommand
    : public KAM_CommandFamily<KAM_GlobalMatchingAnalysisOperator, KAM_GlobalMatchingAnalysisControl,
                               KAM_GlobalMatchingAnalysisDialogWnd> {
    KAM_DECLARE_KIND(KAM_GlobalMatchingAnalysisCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    void OnCloseDocument() override;
};
KAM_DECLARE_PTR(KAM_GlobalMatchingAnalysisCommand);
