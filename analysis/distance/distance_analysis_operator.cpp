// KAM_DistanceAnalysisOperator: configuration, the definition it edits and its two object lists.
#include "analysis/distance/distance_analysis_operator.h"

#include "analysis/distance/distance_analysis_definition.h"
#include "framework/parameters/par_factory.h"

KAM_DistanceAnalysisOperator::KAM_DistanceAnalysisOperator() {
    SetCommandId(kCommandId);
    SetMenuText(kScriptText);
    SetDefinitionName(kDefinitionName);
    SetBitmapId(kBitmapId);
}

void KAM_DistanceAnalysisOperator::BindParameters() {
    m_selectedObject.Reset();
    m_selectedReferences.Reset();
    if (!m_definition || !m_parameterList) return;
    const char* keys[2] = {kDistanceSelectedObject, kDistanceSelectedReferences};
    KAM_Ptr<KAM_ObjListParameter>* kept[2] = {&m_selectedObject, &m_selectedReferences};
    for (int g = 0; g < 2; ++g) {
        *kept[g] = KAM_Ptr<KAM_ObjListParameter>(KAM_KindCast<KAM_ObjListParameter>(
            KAM_ParFactory::CreateObjListParameter(m_parameterList, keys[g], 1).Get()));
        const bool was = m_definition->GetInputGroup(g).m_mode == kInputObjectList;
        m_definition->SetInputGroup(g, kInputObjectList, keys[g]);
        if (!was) {
            m_definition->SetInputGroupFilter(g, -1);
            m_definition->InvalidateInputCache(g);
        }
    }
    SetCommandIds(m_parameterList);
}

bool KAM_DistanceAnalysisOperator::CanExecute(const char*, int) {
    return m_selectedObject && m_selectedObject->GetCount() > 0 && m_selectedReferences &&
           m_selectedReferences->GetCount() > 0;
}
