// KAM_CurveMatchingAnalysisOperator: configuration, the definition it edits and its own parameters.
#include "analysis/matching/curve_matching_analysis_operator.h"

#include "analysis/matching/curve_matching_analysis_definition.h"
#include "framework/parameters/par_factory.h"

void KAM_CurveMatchingAnalysisOperator::BindParameters() {
    if (m_parameterList) {
        for (const char* key : {kSelectObjectButton, kSelectReferenceButton})
            KAM_ParFactory::CreateBoolParameter(m_parameterList, key, false, 1);
        for (const char* key : {KAM_CurveMatchingAnalysisDefinition::kObjectSelection,
                                KAM_CurveMatchingAnalysisDefinition::kReferenceSelection})
            KAM_ParFactory::CreateObjListParameter(m_parameterList, key, 1);
    }
    if (!m_definition) return;
    m_definition->SetInputGroup(0, kInputObjectList, KAM_CurveMatchingAnalysisDefinition::kObjectSelection);
    m_definition->SetInputGroup(1, kInputObjectList, KAM_CurveMatchingAnalysisDefinition::kReferenceSelection);
    m_definition->InvalidateInputCache(1);
}
