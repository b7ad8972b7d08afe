// The curvature analysis operator and framework command.
#include "analysis/curvature/curvature_analysis_command.h"

#include "analysis/curvature/curvature_analysis_definition.h"
#include "ui/shell/kam_cmds.h"

void KAM_ConfigureAnalysisOperator(KAM_AnalysisCmdOperator& op, KAM_CommandId commandId, const char* definitionName,
                                   int bitmapId) {
    op.SetCommandId(commandId);
    if (const KAM_CmdRow* row = FindKAMCmd(commandId)) {
        // The command name is the row's script from its first letter on.
        op.SetMenuText(row->script);
    }
    op.SetDefinitionName(definitionName);
    op.SetBitmapId(bitmapId);
}

void KAM_CurvatureAnalysisOperator::BindParameters() {
    if (!m_definition) return;
    m_definition->InitInputGroups();
    SetCommandIds(m_parameterList);
}

KAM_CmdOperatorBase_ptr KAM_CurvatureAnalysisCommand::CreateOperator() {
    KAM_AnalysisCmdOperator_ptr op;
    op = KAM_Ptr<KAM_CurvatureAnalysisOperator>::Adopt(new KAM_CurvatureAnalysisOperator);
    if (!op) return {};
    KAM_ConfigureAnalysisOperator(*op, KAM_CommandId::kCurvatureAnalysis, "KAMCurvatureAnalysisDef",
                                  kCurvatureAnalysisBitmapId);
    op->DefineParameters();
    KAM_CmdOperatorBase_ptr result;
    result = op;
    return result;
}
