// The keys of the Surface from Points command, each once, and its parameter table: the operator
// defines its list from the table, the control takes the ranges from the same rows, and the dialog
// binds by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace patch4_points {

inline constexpr const char* kListName = "KAMSurfaceFromPoints";

// Selections and their buttons
inline constexpr const char* kSelectedPoints = "SelectedPoints";
inline constexpr const char* kStartPointSelection = "StartPointSelection";
inline constexpr const char* kStartReferenceSelection = "StartReferenceSelection";
inline constexpr const char* kSelectedReference = "SelectedReference";

// Values; the degrees in u and v
inline constexpr const char* kDegree[2] = {"P4P_DegreeU", "P4P_DegreeV"};
inline constexpr const char* kProjectOnReference = "ProjectOnReference";
inline constexpr const char* kProjectionDeviation = "ProjectionDeviation";
inline constexpr const char* kUseProjectionBase = "P4P_UseProjectionBase";
inline constexpr const char* kToolArray = "Patch4PtsToolArray";
inline constexpr const char* kPointsInitialized = "PointsInitialized";

// The control's own
inline constexpr const char* kDeviationShowButton = "DeviationShowButton";
inline constexpr const char* kDeviationActiveSwitch = "P4P_DeviationActiveSwitch";

inline constexpr int kLowestDegree = 1;
inline constexpr int kHighestDegree = 9;
inline constexpr KAM_ParameterRange kDegreeRange = {kLowestDegree, kHighestDegree, 1};

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedPoints, .type = ParTypeObjectList},
    {.key = kStartPointSelection, .type = ParTypeBoolValue},
    {.key = kStartReferenceSelection, .type = ParTypeBoolValue},
    {.key = kSelectedReference, .type = ParTypeObjectList},
    {.key = kDegree[0], .type = ParTypeIntValue, .value = 3, .range = kDegreeRange},
    {.key = kDegree[1], .type = ParTypeIntValue, .value = 3, .range = kDegreeRange},
    {.key = kProjectOnReference, .type = ParTypeBoolValue, .value = 1},
    {.key = kProjectionDeviation, .type = ParTypeDoubleValue, .value = KAM_UNSET_VALUE},
    {.key = kUseProjectionBase, .type = ParTypeBoolValue},
    {.key = kToolArray, .type = kRowPointToolArray},
    {.key = kPointsInitialized, .type = ParTypeBoolValue},
};

// The control's UI-only parameters.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kDeviationShowButton, .type = ParTypeBoolValue},
    {.key = kDeviationActiveSwitch, .type = ParTypeBoolValue},
};

}  // namespace patch4_points
