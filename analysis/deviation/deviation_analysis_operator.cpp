// KAM_DeviationAnalysisOperator: configuration, the definition it edits and its bound object lists.
#include "analysis/deviation/deviation_analysis_operator.h"

#include "analysis/deviation/deviation_analysis_definition.h"

void KAM_DeviationAnalysisOperator::BindParameters() {
    if (m_definition) m_definition->InitInputGroups();
    m_selectedObjects.Reset();
    m_selectedReferences.Reset();
    if (!m_parameterList) return;
    m_selectedObjects = KAM_Ptr<KAM_ObjListParameter>(
        KAM_KindCast<KAM_ObjListParameter>(m_parameterList->FindChild(kDeviationSelectedObjects, true)));
    m_selectedReferences = KAM_Ptr<KAM_ObjListParameter>(
        KAM_KindCast<KAM_ObjListParameter>(m_parameterList->FindChild(kDeviationSelectedReferences, true)));
}

bool KAM_DeviationAnalysisOperator::CanExecute(const char*, int) {
    return m_selectedObjects && m_selectedObjects->GetCount() > 0 && m_selectedReferences &&
           m_selectedReferences->GetCount() > 0;
}
