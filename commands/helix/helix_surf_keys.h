// The keys of the Helix Surface command, each once, and its parameter table: the operator defines its
// list from the table, the control takes the ranges from the same rows, and the dialog binds by the
// same constants.
#pragma once

#include <limits>

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace helix_surf {

inline constexpr const char* kListName = "KAM_HelixSurf_ParamList";
inline constexpr const char* kStepName = "HelixSurf";

// Selections and their buttons
inline constexpr const char* kSelectedCurve = "HSC_SelectedCurve";
inline constexpr const char* kSelectCurveButton = "HSC_SelectCurveButton";
inline constexpr const char* kSelectedStopPoint = "HSC_SelectedStopPoint";
inline constexpr const char* kSelectStopPointButton = "HSC_SelectStopPointButton";

// The axis
inline constexpr const char* kPointOnAxis = "HSC_PointOnAxis";
inline constexpr const char* kTypeOfAxis = "HSC_TypeOfAxis";
inline constexpr const char* kDirectionOfAxis = "HSC_DirectionOfAxis";
inline constexpr const char* kCreateCPlane = "HSC_CreateCPlane";
inline constexpr const char* kSelectCPlane = "HSC_SelectCPlane";
inline constexpr const char* kSuggestAxisButton = "HSC_SuggestAxisButton";
inline constexpr const char* kVectorTool = "HSC_VectorTool";

// The elevation and the range
inline constexpr const char* kCheckUseStopPoint = "HSC_CheckUseStopPoint";
inline constexpr const char* kStopPoint = "HSC_StopPoint";
inline constexpr const char* kLiftAngle = "HSC_LiftAngle";
inline constexpr const char* kRangeRotationFrom = "HSC_RangeRotationFrom";
inline constexpr const char* kRangeRotationTo = "HSC_RangeRotationTo";

// The profile limits and their handles
inline constexpr const char* kPositionMin = "HSC_PositionMin";
inline constexpr const char* kPositionMax = "HSC_PositionMax";
inline constexpr const char* kPointToolMin = "HSC_PointToolMin";
inline constexpr const char* kPointToolMax = "HSC_PointToolMax";

// The deviation from the exact sweep
inline constexpr const char* kDeviationValue = "HSC_DeviationValue";
inline constexpr const char* kDeviationExactPosition = "HSC_DeviationExactPosition";
inline constexpr const char* kDeviationResultPosition = "HSC_DeviationResultPosition";
inline constexpr const char* kDeviationValueFlag = "HSC_DeviationValueFlag";

// The kinds of axis: world X, Y or Z, or free.
inline constexpr int kAxisFree = -1;
inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;
inline constexpr int kAxisZ = 2;

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kDegree = kPi / 180;
inline constexpr KAM_ParameterRange kAnyCoordinate = {-std::numeric_limits<double>::max(),
                                                      std::numeric_limits<double>::max(), 0.1};
inline constexpr KAM_ParameterRange kTurnRange = {-180 * kDegree, 180 * kDegree, kDegree};

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedCurve, .type = ParTypeObjectList},
    {.key = kSelectCurveButton, .type = ParTypeBoolValue},
    {.key = kSelectedStopPoint, .type = ParTypeObjectList},
    {.key = kSelectStopPointButton, .type = ParTypeBoolValue},
    {.key = kPointOnAxis, .type = ParTypePoint, .range = kAnyCoordinate},
    {.key = kTypeOfAxis, .type = ParTypeIntValue, .value = kAxisFree},
    {.key = kDirectionOfAxis, .type = ParTypeVector, .range = kAnyCoordinate},
    {.key = kCreateCPlane, .type = ParTypeBoolValue},
    {.key = kSelectCPlane, .type = ParTypeBoolValue},
    {.key = kSuggestAxisButton, .type = ParTypeBoolValue},
    {.key = kCheckUseStopPoint, .type = ParTypeBoolValue},
    {.key = kStopPoint, .type = ParTypePoint, .range = kAnyCoordinate},
    {.key = kLiftAngle, .type = ParTypeAngleValue, .value = 0.0, .range = {-60 * kDegree, 60 * kDegree, kDegree}},
    {.key = kRangeRotationFrom, .type = ParTypeAngleValue, .value = 0.0, .range = kTurnRange},
    {.key = kRangeRotationTo, .type = ParTypeAngleValue, .value = kPi / 2, .range = kTurnRange},
    {.key = kDeviationValue, .type = ParTypeDoubleValue, .value = KAM_UNSET_VALUE},
    {.key = kDeviationExactPosition, .type = ParTypePoint, .persist = 0},
    {.key = kDeviationResultPosition, .type = ParTypePoint, .persist = 0},
    {.key = kVectorTool, .type = kRowVectorTool},
    {.key = kPositionMin, .type = ParTypePoint},
    {.key = kPositionMax, .type = ParTypePoint},
    {.key = kPointToolMin, .type = kRowPointTool},
    {.key = kPointToolMax, .type = kRowPointTool},
};

}  // namespace helix_surf
