// The shaded normal curvature operator.
#include "analysis/shaded/shaded_normal_curvature_command.h"

#include "analysis/curvature/curvature_analysis_command.h"
#include "framework/analysis/analysis_definition.h"
#include "framework/parameters/par_factory.h"

KAM_ShadedNormalCurvatureAnalysisOperator::KAM_ShadedNormalCurvatureAnalysisOperator() {
    KAM_ConfigureAnalysisOperator(*this, KAM_CommandId::kShadedNormalCurvatureAnalysis,
                                  "KAMShadedNormalCurvatureAnalysisDef", kShadedNormalCurvatureAnalysisBitmapId);
}

void KAM_ShadedNormalCurvatureAnalysisOperator::BindParameters() {
    if (!m_definition || !m_parameterList) return;
    for (const char* key : {kSncSelectSurfaceButton, kSncSelectCurveButton, kSncSelectPolylinesButton})
        (void)KAM_ParFactory::CreateBoolParameter(m_parameterList, key, false, 0);
    (void)KAM_ParFactory::CreateObjListParameter(m_parameterList, kSncSurfaceSelection, 1);
    (void)KAM_ParFactory::CreateObjListParameter(m_parameterList, kSncCurveSelection, 1);
    (void)KAM_ParFactory::CreateBoolParameter(m_parameterList, kSncResetScaleButton, false, 0);
    m_definition->SetInputGroup(0, kInputObjectList, kSncSurfaceSelection);
    m_definition->SetInputGroup(1, kInputObjectList, kSncCurveSelection);
    SetCommandIds(m_parameterList);
}
