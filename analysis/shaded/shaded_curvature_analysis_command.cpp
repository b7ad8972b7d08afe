// The shaded curvature operator.
#include "analysis/shaded/shaded_curvature_analysis_command.h"

#include "analysis/curvature/curvature_analysis_command.h"
#include "framework/analysis/analysis_definition.h"
#include "framework/parameters/par_factory.h"

KAM_ShadedCurvatureAnalysisOperator::KAM_ShadedCurvatureAnalysisOperator() {
    KAM_ConfigureAnalysisOperator(*this, KAM_CommandId::kShadedCurvatureAnalysis, "KAMShadedCurvatureAnalysisDef",
                                  kShadedCurvatureAnalysisBitmapId);
}

void KAM_ShadedCurvatureAnalysisOperator::BindParameters() {
    if (!m_definition || !m_parameterList) return;
    (void)KAM_ParFactory::CreateObjListParameter(m_parameterList, kShadedCurvatureSelectedObjects, 1);
    m_definition->SetInputGroup(0, kInputObjectList, kShadedCurvatureSelectedObjects);
    SetCommandIds(m_parameterList);
}
