// The keys of the Surface on Mesh command, each once, and its parameter tables: the operator defines
// its list from them (after the submesh selection's), and the control and the dialog bind by the same
// constants.
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/selection/submesh_selection_keys.h"
#include "framework/parameters/parameter_table.h"

namespace quick_surfacing {

using namespace submesh_selection;

inline constexpr const char* kListName = "KAMQuickSrf";

inline constexpr const char* kMaxDegree = "QuickSrfMaxDegree";
inline constexpr const char* kExtrapolate = "QuickSrfExtrapolate";
inline constexpr const char* kSmoothFactor = "QuickSurfSmoothFactor";

// The control's own
inline constexpr const char* kDeviationShowButton = "QuickSrfDeviationFromReferenceShowButton";

inline constexpr int kDefaultDegree = 3;
inline constexpr double kDefaultSmoothing = 0.1;

// The operator's own parameters, after the submesh selection's. The instant deviation analysis reads
// its keys from this list, without an instance suffix: the switches at the top, the activity flag and
// the counts in its sub-list (kDeviationParameters).
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kMaxDegree, .type = ParTypeIntValue, .value = kDefaultDegree},
    {.key = kExtrapolate, .type = ParTypeBoolValue},
    {.key = kSmoothFactor, .type = ParTypeDoubleValue, .value = kDefaultSmoothing},
    {.key = kDeviationProjectionMode, .type = ParTypeIntValue, .value = 0},
    {.key = kDeviationShowMin, .type = ParTypeBoolValue},
    {.key = kDeviationShowMax, .type = ParTypeBoolValue, .value = 1},
};
inline constexpr KAM_ParameterRow kDeviationParameters[] = {
    {.key = kDeviationActivityFlag, .type = ParTypeBoolValue},
    {.key = kDeviationNbOfPoints, .type = ParTypeIntValue, .value = 20},
    {.key = kDeviationNbOfGraphs, .type = ParTypeIntValue, .value = 10},
    {.key = kDeviationScalingFactor, .type = ParTypeDoubleValue, .value = 1.0},
};

// The control's UI-only flags.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kDeviationShowButton, .type = ParTypeBoolValue, .value = 1},
};

}  // namespace quick_surfacing
