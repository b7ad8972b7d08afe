// The set-up of the instant analyses the three blend controls share: input groups that keep their
// cache unless their mode changes, a definition bound to the run's list and enlisted, and the
// matching analysis's start values and stored settings per instance.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "framework/analysis/instant_analysis_setup.h"
#include "framework/parameters/parameter_ui.h"

#include <initializer_list>

namespace blend_analyses {

// Input group g of d takes mode and key; a change of mode drops the group's cached input.
void SetInput(KAM_AnalysisDefinition& d, int group, int mode, const KAM_String& key);

// A curvature analysis of group 0 in mode and key (group 1 unused) over the run's list, enlisted.
KAM_CurvatureAnalysisDefinition_ptr NewCurvature(const KAM_ParameterListUI_ptr& list, int runId, int mode,
                                                 const KAM_String& key);

// The matching analysis's parameters under instance that open at a value of their own: 100 points,
// the minimum deviation hidden, the maximum shown.
void StartMatchingValues(const KAM_ParameterListUI_ptr& list, const char* instance);
// Its settings under instance that the store keeps between runs.
void PersistMatchingSettings(const KAM_ParameterListUI_ptr& list, const char* instance);
// The curvature analysis's activity flag and the keys given, kept between runs.
void PersistCurvatureSettings(const KAM_ParameterListUI_ptr& list, std::initializer_list<const char*> keys);

}  // namespace blend_analyses
