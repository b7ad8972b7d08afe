// The keys of the Surface Split command, each once, and its parameter table: the operator defines
// its list from the table, the control takes the ranges from the same rows, and the dialog binds by
// the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace patch_trim {

inline constexpr const char* kListName = "KAMSurfaceSplit";

// Selections and their buttons
inline constexpr const char* kSelectTrimObjectsButton = "PatchTrimSelectTrimObjectsButton";
inline constexpr const char* kSelectSurfaceButton = "PatchTrimSelectSurfaceButton";
inline constexpr const char* kSelectSurface = "PatchTrimSelectSurface";
inline constexpr const char* kSelectTrimObject = "PatchTrimSelectTrimObject";
inline constexpr const char* kCalculatedTrimObject = "PatchTrimCalculatedTrimObject";
inline constexpr const char* kSurfacePoint = "PatchTrimSurfacePoint";

// Values
inline constexpr const char* kEdgeTolerance = "PatchTrimEdgeTolerance";
inline constexpr const char* kMaxEdgeDeviationKey = "PatchTrimMaxEdgeDeviation";
inline constexpr const char* kDegree = "PatchTrimMaxDegree";
inline constexpr const char* kBothSurfaces = "PatchTrimBothSurfaces";
inline constexpr const char* kAllowExtrapolate = "PatchTrimAllowExtrapolate";
inline constexpr const char* kKeepInputSwitch = "KeepInputSwitch";

// The control's own
inline constexpr const char* kCurvesShowButton = "DeviationFromCurvesShowButton";
inline constexpr const char* kReferenceShowButton = "DeviationFromReferenceShowButton";
inline constexpr const char* kReferenceSwitch = "DeviationFromReferenceSwitch";
inline constexpr const char* kCurvesSwitch = "DeviationFromCurvesSwitch";

// The dialog's ranges.
inline constexpr double kLeastEdgeTolerance = 0.001;
inline constexpr double kMostEdgeTolerance = 2147483647.0;
inline constexpr double kLeastEdgeDeviation = 0.001;
inline constexpr double kMostEdgeDeviation = 100.0;
inline constexpr int kLowestDegree = 1;
inline constexpr int kHighestDegree = 32;

// The operator's list, in its order; the keep-input switch follows.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectTrimObjectsButton, .type = ParTypeBoolValue},
    {.key = kSelectSurfaceButton, .type = ParTypeBoolValue},
    {.key = kSelectSurface, .type = ParTypeObjectList},
    {.key = kSelectTrimObject, .type = ParTypeObjectList},
    {.key = kCalculatedTrimObject, .type = ParTypeObjectList},
    {.key = kSurfacePoint, .type = ParTypePoint},
    {.key = kEdgeTolerance,
     .type = ParTypeDoubleValue,
     .value = kDefaultGapTolerance,
     .range = {kLeastEdgeTolerance, kMostEdgeTolerance, 0.1}},
    {.key = kMaxEdgeDeviationKey,
     .type = ParTypeDoubleValue,
     .value = 0.1,
     .range = {kLeastEdgeDeviation, kMostEdgeDeviation, 0.1}},
    {.key = kDegree, .type = ParTypeIntValue, .value = 3, .range = {kLowestDegree, kHighestDegree, 1}},
    {.key = kBothSurfaces, .type = ParTypeBoolValue, .value = 1},
    {.key = kAllowExtrapolate, .type = ParTypeBoolValue, .value = 1},
};

// The control's UI-only parameters.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kCurvesShowButton, .type = ParTypeBoolValue},
    {.key = kReferenceShowButton, .type = ParTypeBoolValue},
    {.key = kReferenceSwitch, .type = ParTypeBoolValue},
    {.key = kCurvesSwitch, .type = ParTypeBoolValue},
};

}  // namespace patch_trim
