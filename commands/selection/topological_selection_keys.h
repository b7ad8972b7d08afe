// The keys of the surface chain selection (the Surface Chain Selection command's list), each once,
// and its parameter table: the operator adds its parameters from the table, the control takes the
// ranges from the same rows, and the controls and the dialog bind by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace topological_selection {

inline constexpr const char* kListName = "KAMSurfaceChainSelection";

inline constexpr const char* kSelectedSurface = "TSS_SelectedSurface";
inline constexpr const char* kCheckPosition = "TSS_CheckPosition";
inline constexpr const char* kInputPosition = "TSS_InputPosition";
inline constexpr const char* kCheckTangency = "TSS_CheckTangency";
inline constexpr const char* kInputTangency = "TSS_InputTangency";
inline constexpr const char* kCheckAverageSurfaceNormals = "TSS_CheckAverageSurfaceNormals";
inline constexpr const char* kCheckCurvature = "TSS_CheckCurvature";
inline constexpr const char* kInputCurvature = "TSS_InputCurvature";
inline constexpr const char* kNumberOfPoints = "TSS_NumberOfPoints";
inline constexpr const char* kCheckTransitivity = "TSS_CheckTransitivity";
inline constexpr const char* kColorDisplay = "TSS_ColorDisplay";
inline constexpr const char* kCheckShadedDisplay = "TSS_CheckShadedDisplay";

// The control's own
inline constexpr const char* kSelectSurfButton = "TSS_SelectSurfButton";

inline constexpr double kDegree = 0.017453292519943295;
inline constexpr double kRightAngle = 1.5707963267948966;
inline constexpr KAM_ParameterRange kToleranceRange = {0.01, 1.0, 0.01};

// The parameters added to the list, in their order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedSurface, .type = ParTypeObjectList},
    {.key = kCheckPosition, .type = ParTypeBoolValue, .value = 1},
    {.key = kInputPosition, .type = ParTypeDoubleValue, .value = 0.1, .range = kToleranceRange},
    {.key = kCheckTangency, .type = ParTypeBoolValue},
    {.key = kInputTangency,
     .type = ParTypeAngleValue,
     .value = 1.0471975511965976,
     .range = {0.0, kRightAngle, kDegree}},
    {.key = kCheckAverageSurfaceNormals, .type = ParTypeBoolValue},
    {.key = kCheckCurvature, .type = ParTypeBoolValue},
    {.key = kInputCurvature, .type = ParTypeDoubleValue, .value = 0.1, .range = kToleranceRange},
    {.key = kNumberOfPoints, .type = ParTypeIntValue, .value = 10, .range = {10.0, 25.0, 1.0}},
    {.key = kCheckTransitivity, .type = ParTypeBoolValue, .value = 1},
    {.key = kColorDisplay, .type = ParTypeLongValue, .value = 0xFF0000},
    {.key = kCheckShadedDisplay, .type = ParTypeBoolValue, .value = 1},
};

// The control's UI-only flags.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kSelectSurfButton, .type = ParTypeBoolValue},
};

}  // namespace topological_selection
