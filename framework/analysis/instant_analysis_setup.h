// The set-up every control gives an instant analysis of its run: the definition reads the run's list,
// builds its own parameters into it under an instance suffix, and is enlisted to run with the run.
#pragma once

#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/parameter_ui.h"

template <class P>
void EnlistAnalysis(const P& d, const KAM_ParameterListUI_ptr& list, const KAM_String& instance, int runId) {
    d->SetParameterList(KAM_ParameterList_ptr(list));
    d->BuildLocalParameterListUI(list, instance);
    (void)KAM_AnalysisManager::EnlistInstantAnalysis(KAM_AnalysisDefinition_ptr(d), runId);
}
