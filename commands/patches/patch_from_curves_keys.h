// The keys of the Surface from Curves command, each once, and its parameter table: the operator
// defines its list from the table, the control takes the ranges from the same rows, and the dialog
// binds by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace patch_from_curves {

inline constexpr const char* kListName = "KAMSurfaceFromCurves";

// Selections and their buttons
inline constexpr const char* kSelectButton = "PatchCurvesSelectButton";
inline constexpr const char* kRefSelectButton = "PatchCurvesRefSelectButton";
inline constexpr const char* kSelectEdges = "PatchCurvesSelectEdges";
inline constexpr const char* kSelectReference = "PatchCurvesSelectReference";

// Values
inline constexpr const char* kCheckProjection = "PatchCurvesCheckProjection";
inline constexpr const char* kUseProjectionBase = "PatchCurvesUseProjectionBase";
inline constexpr const char* kKeepInputSwitch = "KeepInputSwitch";
inline constexpr const char* kEdgeTolerance = "PatchCurvesEdgeTolerance";
inline constexpr const char* kMinimumDegreeU = "PatchCurvesMinimumDegree_U";
inline constexpr const char* kMinimumDegreeV = "PatchCurvesMinimumDegree_V";

// The control's own
inline constexpr const char* kCurvesShowButton = "DeviationFromCurvesShowButton";
inline constexpr const char* kReferenceShowButton = "DeviationFromReferenceShowButton";

// The degrees the dialog offers.
inline constexpr int kLowestDegree = 1;
inline constexpr int kHighestDegree = 9;
inline constexpr KAM_ParameterRange kDegreeRange = {kLowestDegree, kHighestDegree, 1};

// The operator's list, in its order, up to the keep-input switch.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectButton, .type = ParTypeBoolValue},    {.key = kRefSelectButton, .type = ParTypeBoolValue},
    {.key = kCheckProjection, .type = ParTypeBoolValue}, {.key = kUseProjectionBase, .type = ParTypeBoolValue},
    {.key = kSelectEdges, .type = ParTypeObjectList},    {.key = kSelectReference, .type = ParTypeObjectList},
};
// After the keep-input switch.
inline constexpr KAM_ParameterRow kFitParameters[] = {
    {.key = kEdgeTolerance, .type = ParTypeDoubleValue, .value = 1.0, .range = {0.001, 2147483647.0, 0.1}},
    {.key = kMinimumDegreeU, .type = ParTypeIntValue, .value = 3, .range = kDegreeRange},
    {.key = kMinimumDegreeV, .type = ParTypeIntValue, .value = 3, .range = kDegreeRange},
};

// The control's UI-only parameters.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kCurvesShowButton, .type = ParTypeBoolValue},
    {.key = kReferenceShowButton, .type = ParTypeBoolValue},
};

}  // namespace patch_from_curves
