// The instant analyses of the approximation and projection controls; see approximation_instant_analyses.h.
#include "commands/approximation/approximation_instant_analyses.h"

#include "framework/analysis/instant_analysis_setup.h"

KAM_DeviationAnalysisDefinition_ptr EnlistDeviationAnalysis(const KAM_ParameterListUI_ptr& list, int runId, int mode0,
                                                            const char* key0, int mode1, const char* key1,
                                                            bool extremes) {
    KAM_DeviationAnalysisDefinition_ptr d =
        KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    d->SetInputGroup(0, mode0, key0);
    d->SetInputGroup(1, mode1, key1);
    d->SetParameterList(KAM_ParameterList_ptr(list));
    d->BuildLocalParameterListUI(list, "");
    if (extremes) {
        d->SetShowMin();
        d->SetShowMax();
    }
    (void)KAM_AnalysisManager::EnlistInstantAnalysis(KAM_AnalysisDefinition_ptr(d), runId);
    for (const char* key :
         {kDeviationActivityFlag, kDeviationNbOfPoints, kDeviationNbOfGraphs, kDeviationScalingFactor})
        (void)list->SetPersistent(key);
    return d;
}

KAM_CurvatureAnalysisDefinition_ptr EnlistCurvatureAnalysis(const KAM_ParameterListUI_ptr& list, int runId) {
    KAM_CurvatureAnalysisDefinition_ptr c =
        KAM_CurvatureAnalysisDefinition_ptr::Adopt(new KAM_CurvatureAnalysisDefinition);
    c->SetInputGroup(0, kInputResults, "");
    c->SetInputGroup(1, kInputNone, "");
    EnlistAnalysis(c, list, KAM_String(""), runId);
    return c;
}
