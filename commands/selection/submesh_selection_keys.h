// The keys of the submesh selection that Submesh Creation and Surface on Mesh share, each once, and
// its parameter table: the operator adds its parameters from the table, the control takes the ranges
// from the same rows, and the controls and dialogs bind by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace submesh_selection {

inline constexpr const char* kAddAngleTol = "SubmeshCreation_AddAngleTol";
inline constexpr const char* kReduceAngleTol = "SubmeshCreation_ReduceAngleTol";
inline constexpr const char* kResultSubmesh = "SubmeshCreation_ResultSubmesh";
inline constexpr const char* kSelectedRefMesh = "SubmeshCreation_SelectedRefMesh";
inline constexpr const char* kSelectedPoint = "SubmeshCreation_SelectedPoint";
inline constexpr const char* kSubmeshMode = "SubmeshCreation_SubmeshMode";
inline constexpr const char* kPreviousSubmeshes = "SubmeshCreation_PreviousSubmeshes";
inline constexpr const char* kRefPoint = "SubmeshCreation_RefPoint";
inline constexpr const char* kRefPointIsValid = "SubmeshCreation_RefPointIsValid";
inline constexpr const char* kIsPointSelected = "SubmeshCreation_IsPointSelected";
inline constexpr const char* kExtractBoundary = "SubmeshCreation_ExtractBoundary";
inline constexpr const char* kExtractedBoundary = "SubmeshCreation_ExtractedBoundary";
inline constexpr const char* kCreateInverseMesh = "SubmeshCreation_CreateInverseMesh";
inline constexpr const char* kInverseMesh = "SubmeshCreation_InverseMesh";

// The control's own
inline constexpr const char* kStartRefMeshSelection = "SubmeshCreation_StartRefMeshSelection";
inline constexpr const char* kStartPointSelection = "SubmeshCreation_StartPointSelection";
inline constexpr const char* kRunningFlag = "SubmeshCreation_RunningFlag";

inline constexpr double kDegree = 0.017453292519943295;
// The largest angle tolerance, a right angle.
inline constexpr double kToleranceLimit = 1.5707963267948966;
inline constexpr KAM_ParameterRange kAngleTolRange = {0.0, kToleranceLimit, kDegree};

// The parameters added to a command's list, in their order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kAddAngleTol, .type = ParTypeAngleValue, .value = 5 * kDegree, .range = kAngleTolRange},
    {.key = kReduceAngleTol, .type = ParTypeAngleValue, .value = kDegree, .range = kAngleTolRange},
    {.key = kResultSubmesh, .type = ParTypeObjectList},
    {.key = kSelectedRefMesh, .type = ParTypeObjectList},
    {.key = kSelectedPoint, .type = ParTypeObjectList},
    {.key = kSubmeshMode, .type = ParTypeIntValue, .value = 1},  // add
    {.key = kPreviousSubmeshes, .type = ParTypeIntListValue, .capacity = 10},
    {.key = kRefPoint, .type = ParTypePoint},
    {.key = kRefPointIsValid, .type = ParTypeBoolValue},
    {.key = kIsPointSelected, .type = ParTypeBoolValue},
    {.key = kExtractBoundary, .type = ParTypeBoolValue, .value = 1},
    {.key = kExtractedBoundary, .type = ParTypeObjectList},
    {.key = kCreateInverseMesh, .type = ParTypeBoolValue},
    {.key = kInverseMesh, .type = ParTypeObjectList},
};

// The control's UI-only flags.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kStartRefMeshSelection, .type = ParTypeBoolValue},
    {.key = kStartPointSelection, .type = ParTypeBoolValue},
    {.key = kRunningFlag, .type = ParTypeBoolValue},
};

}  // namespace submesh_selection
