// The draft angle operator.
#include "analysis/shaded/draft_angle_analysis_operator.h"

#include "framework/parameters/par_factory.h"

void KAM_DraftAngleAnalysisOperator::BindParameters() {
    if (!m_definition || !m_parameterList) return;
    (void)KAM_ParFactory::CreateBoolParameter(m_parameterList, kSelectObjectButton, false, 1);
    (void)KAM_ParFactory::CreateObjListParameter(m_parameterList, kDraftAngleSelection, 1);
    m_definition->ApplySelectAllOption(0);
    SetCommandIds(m_parameterList);
}
