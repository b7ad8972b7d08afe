// The matching analysis framework commands.
#include "analysis/matching/matching_analysis_commands.h"

#include "analysis/curvature/curvature_analysis_command.h"

namespace {

template <class Operator>
KAM_CmdOperatorBase_ptr MakeOperator() {
    KAM_Ptr<Operator> op = KAM_Ptr<Operator>::Adopt(new Operator);
    if (!op) return {};
    op->Configure();
    // The row's texts replace the built-in script text when the row exists.
    KAM_ConfigureAnalysisOperator(*op, Operator::kCommandId, Operator::kDefinitionName, Operator::kBitmapId);
    op->DefineParameters();
    KAM_CmdOperatorBase_ptr result;
    result = op;
    return result;
}

}  // namespace

KAM_CmdOperatorBase_ptr KAM_SurfaceMatchingAnalysisCommand::CreateOperator() {
    return MakeOperator<KAM_SurfaceMatchingAnalysisOperator>();
}

KAM_CmdOperatorBase_ptr KAM_CurveMatchingAnalysisCommand::CreateOperator() {
    return MakeOperator<KAM_CurveMatchingAnalysisOperator>();
}
