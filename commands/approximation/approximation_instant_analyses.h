// The instant analyses the approximation and projection controls set up for a run: a deviation
// between two input groups and a curvature of the run's results, each built into the run's list and
// enlisted for the run.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_definition.h"
#include "framework/parameters/parameter_ui.h"

// Group 0 (mode0 at key0) against group 1 (mode1 at key1); with extremes its minimum and maximum
// are shown. Its switch, points, graphs and scale are kept in the settings.
KAM_DeviationAnalysisDefinition_ptr EnlistDeviationAnalysis(const KAM_ParameterListUI_ptr& list, int runId, int mode0,
                                                            const char* key0, int mode1, const char* key1,
                                                            bool extremes);
// The curvature of what the run made in its step.
KAM_CurvatureAnalysisDefinition_ptr EnlistCurvatureAnalysis(const KAM_ParameterListUI_ptr& list, int runId);
