// The keys of the Projection command, each once, and its parameter table: the operator defines its
// list from the table, the control takes the ranges from the same rows, and the dialog binds by the
// same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace projection_cmd {

inline constexpr const char* kListName = "KAMProjection";

// Selections and their buttons
inline constexpr const char* kObjectSelection = "ObjectSelection";
inline constexpr const char* kTargetSelection = "TargetSelection";
inline constexpr const char* kSelectObjectButton = "SelectObjectButton";
inline constexpr const char* kSelectTargetButton = "SelectTargetButton";

// Values
inline constexpr const char* kProjectionMode = "PR_ProjectionMode";
inline constexpr const char* kProjectionDirection = "PR_ProjectionDirection";
inline constexpr const char* kJoinResultCurves = "PR_JoinResultCurves";
inline constexpr const char* kTolerance = "PR_Tolerance";
inline constexpr const char* kDegree = "PR_MaxDegree";
inline constexpr const char* kKeepInputSwitch = "KeepInputSwitch";

// The control's own
inline constexpr const char* kDeviationShowButton = "DeviationShowButton";
inline constexpr const char* kCurvatureShowButton = "CurvatureShowButton";

// The dialog's ranges; stored values outside them are clamped when read.
inline constexpr int kLowestDegree = 1;
inline constexpr int kHighestDegree = 32;
inline constexpr double kLeastTolerance = 0.001;
inline constexpr double kMostTolerance = 100.0;

// The operator's list, in its order; the keep-input switch follows. Mode 0 projects along the normal.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kObjectSelection, .type = ParTypeObjectList},
    {.key = kTargetSelection, .type = ParTypeObjectList},
    {.key = kSelectObjectButton, .type = ParTypeBoolValue},
    {.key = kSelectTargetButton, .type = ParTypeBoolValue},
    {.key = kProjectionMode, .type = ParTypeIntValue, .value = 0},
    {.key = kProjectionDirection, .type = ParTypePoint},
    {.key = kJoinResultCurves, .type = ParTypeBoolValue},
    {.key = kTolerance, .type = ParTypeDoubleValue, .value = 0.01, .range = {kLeastTolerance, kMostTolerance, 0.1}},
    {.key = kDegree, .type = ParTypeIntValue, .value = 5, .range = {kLowestDegree, kHighestDegree, 1}},
};

// The control's UI-only parameters.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kDeviationShowButton, .type = ParTypeBoolValue},
    {.key = kCurvatureShowButton, .type = ParTypeBoolValue},
};

}  // namespace projection_cmd
