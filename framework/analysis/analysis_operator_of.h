// KAM_AnalysisOperatorOf<Definition>: the operator base of one concrete analysis, which makes its
// working definition of that class.
#pragma once

#include "framework/analysis/analysis_cmd_operator.h"

template <class Definition>
class KAM_AnalysisOperatorOf : public KAM_AnalysisCmdOperator {
public:
    void CreateDefinition() override { m_definition = KAM_AnalysisDefinition_ptr::Adopt(new Definition); }
};

// The command table row an operator class names as kCommandId, kScriptText (the command name from its
// first letter), kDefinitionName and kBitmapId, set on op.
template <class Operator>
void KAM_ConfigureFromRow(Operator& op) {
    op.SetCommandId(Operator::kCommandId);
    op.SetMenuText(Operator::kScriptText);
    op.SetDefinitionName(Operator::kDefinitionName);
    op.SetBitmapId(Operator::kBitmapId);
}
