// The global matching framework command.
#include "analysis/matching/global_matching_analysis_command.h"

void KAM_GlobalMatchingAnalysisCommand::OnCloseDocument() {
    const KAM_GlobalMatchingAnalysisOperator_ptr op(GetOperator());
    if (op) (void)op->StopPairing();
}
