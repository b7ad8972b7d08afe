// The keys of the Surface Approximation command, each once, and its parameter table: the operator
// defines its list from the table, the control takes the ranges from the same rows, and the dialog
// binds by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace surface_approximation {

inline constexpr const char* kListName = "KAMSrfApprox";
inline constexpr const char* kStepName = "Approximate";

// The reference and its button
inline constexpr const char* kCurveSelection = "SrfApproxCurveSelection";
inline constexpr const char* kRefSelectButton = "SrfApproxRefSelectButton";

// Values
inline constexpr const char* kDegreeU = "SrfApproxMaxDegree_U";
inline constexpr const char* kDegreeV = "SrfApproxMaxDegree_V";
inline constexpr const char* kDeviation = "SrfApproxMaxDeviation";
inline constexpr const char* kDiscMethod = "SrfApproxDiscMethod";
inline constexpr const char* kDeviationValue = "SrfApproxDeviationValue";
inline constexpr const char* kDeviationExactPosition = "SrfApproxDeviationExactPosition";
inline constexpr const char* kDeviationResultPosition = "SrfApproxDeviationResultPosition";
inline constexpr const char* kKeepInputSwitch = "KeepInputSwitch";

// The control's own
inline constexpr const char* kDeviationShowButton = "SrfApproxDeviationFromReferenceShowButton";

// The dialog's ranges; stored values outside them are clamped when read.
inline constexpr int kLowestDegree = 1;
inline constexpr int kHighestDegree = 32;
inline constexpr double kLeastDeviation = 0.001;
inline constexpr double kMostDeviation = 100.0;
inline constexpr KAM_ParameterRange kDegreeRange = {kLowestDegree, kHighestDegree, 1};

// The operator's list, in its order; the keep-input switch follows.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kCurveSelection, .type = ParTypeObjectList},
    {.key = kRefSelectButton, .type = ParTypeBoolValue},
    {.key = kDegreeU, .type = ParTypeIntValue, .value = 3, .range = kDegreeRange},
    {.key = kDegreeV, .type = ParTypeIntValue, .value = 3, .range = kDegreeRange},
    {.key = kDeviation, .type = ParTypeDoubleValue, .value = 0.1, .range = {kLeastDeviation, kMostDeviation, 0.1}},
    {.key = kDiscMethod, .type = ParTypeIntValue, .value = 0, .range = {0, 2, 1}},
    {.key = kDeviationValue, .type = ParTypeDoubleValue, .value = KAM_UNSET_VALUE},
    {.key = kDeviationExactPosition, .type = ParTypePoint, .persist = 0},
    {.key = kDeviationResultPosition, .type = ParTypePoint, .persist = 0},
};

// The control's UI-only parameters.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kDeviationShowButton, .type = ParTypeBoolValue, .value = 1},
};

}  // namespace surface_approximation
