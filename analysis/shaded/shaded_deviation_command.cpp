// The shaded deviation operator.
#include "analysis/shaded/shaded_deviation_command.h"

#include "analysis/curvature/curvature_analysis_command.h"
#include "framework/analysis/analysis_definition.h"
#include "framework/parameters/par_factory.h"

KAM_ShadedDistanceAnalysisOperator::KAM_ShadedDistanceAnalysisOperator() {
    KAM_ConfigureAnalysisOperator(*this, KAM_CommandId::kShadedDeviationAnalysis, "KAMShadedDeviationAnalysisDef",
                                  kShadedDistanceAnalysisBitmapId);
}

void KAM_ShadedDistanceAnalysisOperator::BindParameters() {
    if (!m_definition || !m_parameterList) return;
    for (const char* key : {kSdaSelectObjectsButton, kSdaSelectReferenceButton})
        (void)KAM_ParFactory::CreateBoolParameter(m_parameterList, key, false, 0);
    (void)KAM_ParFactory::CreateObjListParameter(m_parameterList, kSdaSelectedObjects, 1);
    (void)KAM_ParFactory::CreateObjListParameter(m_parameterList, kSdaSelectedReferenceObjects, 1);
    for (const char* key : {kSdaResetScaleButton, kSdaSymmetricScaleButton})
        (void)KAM_ParFactory::CreateBoolParameter(m_parameterList, key, false, 0);
    m_definition->SetInputGroup(0, kInputObjectList, kSdaSelectedObjects);
    m_definition->SetInputGroup(1, kInputObjectList, kSdaSelectedReferenceObjects);
    SetCommandIds(m_parameterList);
}
