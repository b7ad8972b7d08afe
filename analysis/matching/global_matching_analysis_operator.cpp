// The global matching operator.
#include "analysis/matching/global_matching_analysis_operator.h"

#include "framework/parameters/par_factory.h"

KAM_GlobalMatchingAnalysisOperator::KAM_GlobalMatchingAnalysisOperator() { Configure(); }

void KAM_GlobalMatchingAnalysisOperator::Close() {
    (void)StopPairing();
    KAM_AnalysisCmdOperator::Close();
}

KAM_GlobalMatchingAnalysisDefinition_ptr KAM_GlobalMatchingAnalysisOperator::GetGlobalDefinition() const {
    return KAM_GlobalMatchingAnalysisDefinition_ptr(m_definition);
}

bool KAM_GlobalMatchingAnalysisOperator::StopPairing() {
    const KAM_GlobalMatchingAnalysisDefinition_ptr d = GetGlobalDefinition();
    return d && d->Impl().StopAndJoin();
}

void KAM_GlobalMatchingAnalysisOperator::BindParameters() {
    if (!m_definition || !m_parameterList) return;
    for (const char* key :
         {kSelectObjectsButton, kCreateAnalysisButton, KAM_GlobalMatchingAnalysisDefinition::kModelChanged})
        (void)KAM_ParFactory::CreateBoolParameter(m_parameterList, key, false, 1);
    (void)KAM_ParFactory::CreateObjListParameter(m_parameterList,
                                                 KAM_GlobalMatchingAnalysisDefinition::kObjectSelection, 1);
    const KAM_GlobalMatchingAnalysisDefinition_ptr d = GetGlobalDefinition();
    if (!d) return;
    d->ApplySelectAllOption();
    (void)AddProgressInfo(kProgressComputation);
    d->Impl().SetProgress(GetProgressInfo(kProgressComputation));
    SetCommandIds(m_parameterList);
}
