// KAM_SurfaceMatchingAnalysisOperator: configuration, the definition it edits and its own parameters.
#include "analysis/matching/surface_matching_analysis_operator.h"

#include "analysis/matching/surface_matching_analysis_definition.h"
#include "framework/parameters/par_factory.h"

void KAM_SurfaceMatchingAnalysisOperator::BindParameters() {
    if (m_parameterList) {
        for (const char* key :
             {kSelectEdgeButton, kSelectReferenceButton, kSelectReferenceSurfaceButton, kDetailsButton})
            KAM_ParFactory::CreateBoolParameter(m_parameterList, key, false, 1);
        for (const char* key : {KAM_SurfaceMatchingAnalysisDefinition::kEdgeSelection,
                                KAM_SurfaceMatchingAnalysisDefinition::kReferenceEdgeSelection,
                                KAM_SurfaceMatchingAnalysisDefinition::kReferenceSurfaceSelection})
            KAM_ParFactory::CreateObjListParameter(m_parameterList, key, 1);
    }
    if (!m_definition) return;
    // Group 1 starts over the reference edges; a changed group drops its cached features.
    m_definition->SetInputGroup(0, kInputObjectList, KAM_SurfaceMatchingAnalysisDefinition::kEdgeSelection);
    m_definition->SetInputGroup(1, kInputObjectList, KAM_SurfaceMatchingAnalysisDefinition::kReferenceEdgeSelection);
    m_definition->InvalidateInputCache(1);
}
