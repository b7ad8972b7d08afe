// KAM_AnalysisOperatorOf<Definition>: the operator base of one concrete analysis, which makes its
// working definition of that class.
#pragma once

#include "framework/analysis/analysis_cmd_operator.h"

template <class Definition>
class KAM_AnalysisOperatorOf : public KAM_AnalysisCmdOperator {
public:
    void CreateDefinition() override { m_definition = KAM_AnalysisDefinition_ptr::Adopt(new Definition); }
};
