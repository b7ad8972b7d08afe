// The deviation analysis framework command.
#include "analysis/deviation/deviation_analysis_command.h"

KAM_CmdOperatorBase_ptr KAM_DeviationAnalysisCommand::CreateOperator() {
    KAM_AnalysisCmdOperator_ptr op;
    op = KAM_Ptr<KAM_DeviationAnalysisOperator>::Adopt(new KAM_DeviationAnalysisOperator);
    if (!op) return {};
    KAM_DeviationAnalysisOperator_ptr(op)->Configure();
    op->DefineParameters();
    KAM_CmdOperatorBase_ptr result;
    result = op;
    return result;
}
