// The keys of the Surfaces From Curve Net command, each once, and its parameter table: the operator
// defines its list from the table, the control takes the ranges from the same rows, and the dialog
// binds by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace surfaces_from_curve_net {

inline constexpr const char* kListName = "KAMSurfacesFromCurveNet";

// Selections and their button
inline constexpr const char* kSelectCurves = "SelectCurves";
inline constexpr const char* kSelectedReference = "SelectedReference";
inline constexpr const char* kSelectCurvesButton = "SelectCurvesButton";

// Values
inline constexpr const char* kMaximalHoleSize = "MaximalHoleSize";
inline constexpr const char* kUseProjectionBase = "SCN_UseProjectionBase";
inline constexpr const char* kProjectOnReference = "ProjectOnReference";
inline constexpr const char* kCreatedSurfacesCount = "CreatedSurfacesCount";
inline constexpr const char* kCoincidenceTolerance = "CoincidenceTolerance";

// The control's own
inline constexpr const char* kDeviationShowButton = "DeviationShowButton";
inline constexpr const char* kDeviationActiveSwitch = "SCN_DeviationActiveSwitch";

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectCurves, .type = ParTypeObjectList},
    {.key = kMaximalHoleSize, .type = ParTypeIntValue, .value = 6, .range = {3, 32, 1}},
    {.key = kUseProjectionBase, .type = ParTypeBoolValue},
    {.key = kSelectedReference, .type = ParTypeObjectList},
    {.key = kProjectOnReference, .type = ParTypeBoolValue, .value = 1},
    {.key = kCreatedSurfacesCount, .type = ParTypeIntValue, .value = 0},
    {.key = kCoincidenceTolerance, .type = ParTypeDoubleValue, .value = 0.1, .range = {0.0001, 1000, 0.01}},
};

// The control's UI-only parameters.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kSelectCurvesButton, .type = ParTypeBoolValue},
    {.key = kDeviationShowButton, .type = ParTypeBoolValue},
    {.key = kDeviationActiveSwitch, .type = ParTypeBoolValue},
};

}  // namespace surfaces_from_curve_net
