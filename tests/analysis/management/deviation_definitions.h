// Deviation definitions for the management tests and benchmarks: analyses of a kind whose list
// needs no inputs to be listed.
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "framework/parameters/par_factory.h"

// A new definition with its parameter list built under its class's key, not yet listed.
inline KAM_DeviationAnalysisDefinition_ptr NewDeviationDefinition() {
    auto d = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMDeviationAnalysisDef");
    source->Invalidate();
    return d;
}
