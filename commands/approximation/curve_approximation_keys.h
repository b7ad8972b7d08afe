// The keys of the Curve Approximation command, each once, and its parameter table: the operator
// defines its list from the table, the control takes the ranges from the same rows, and the dialog
// binds by the same constants.
#pragma once

#include <limits>

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace curve_approximation {

inline constexpr const char* kListName = "KAMCrvApprox";
inline constexpr const char* kStepName = "Approximate";

// Selections and their buttons
inline constexpr const char* kCurveSelection = "CurveSelection";
inline constexpr const char* kSplitPointBaseCurve = "SplitPointBaseCurve";
inline constexpr const char* kSplitPoint = "SplitPoint";
inline constexpr const char* kSolitaryCurve = "SolitaryCurve";
inline constexpr const char* kSelectCurveButton = "SelectCurveButton";
inline constexpr const char* kSelectSplitPointButton = "SelectSplitPointButton";

// Values
inline constexpr const char* kGapTolerance = "CA_GapTolerance";
inline constexpr const char* kAngleTolerance = "CA_AngleTolerance";
inline constexpr const char* kSplitTolerance = "CA_SplitTolerance";
inline constexpr const char* kSplitCurve = "CA_SplitCurve";
inline constexpr const char* kSingleCurve = "CA_SingleCurve";
inline constexpr const char* kDegree = "CA_MaxDegree";
inline constexpr const char* kDeviation = "CA_MaxDeviation";
inline constexpr const char* kDiscMethod = "CA_DiscMethod";
inline constexpr const char* kGlobalContinuity = "CA_GlobalContinuity";
inline constexpr const char* kDeviationValue = "CA_DeviationValue";
inline constexpr const char* kDeviationExactPosition = "CA_DeviationExactPosition";
inline constexpr const char* kDeviationResultPosition = "CA_DeviationResultPosition";
inline constexpr const char* kKeepInputSwitch = "KeepInputSwitch";
inline constexpr const char* kToolArray = "CA_ToolArray";
inline constexpr const char* kContinuity = "CA_Continuity";

// The control's own
inline constexpr const char* kDeviationShowButton = "DeviationShowButton";
inline constexpr const char* kCurvatureShowButton = "CurvatureShowButton";
inline constexpr const char* kToolHeaderText = "ToolHeaderText";
inline constexpr const char* kToolContinuity = "ToolContinuity";
inline constexpr const char* kToolRemove = "ToolRemove";
inline constexpr const char* kToolRemoveAll = "ToolRemoveAll";

// The dialog's ranges; stored values outside them are clamped when read.
inline constexpr int kLowestDegree = 1;
inline constexpr int kHighestDegree = 9;
inline constexpr double kLeastDeviation = 0.001;
inline constexpr double kMostDeviation = 100.0;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kFiveDegrees = 0.08726646259971647;

// The operator's list, in its order, up to the keep-input switch.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kCurveSelection, .type = ParTypeObjectList},
    {.key = kSplitPointBaseCurve, .type = ParTypeObjectList},
    {.key = kSplitPoint, .type = ParTypeObjectList},
    {.key = kSolitaryCurve, .type = ParTypeBoolValue},
    {.key = kGapTolerance,
     .type = ParTypeDoubleValue,
     .value = 0.5,
     .range = {0, std::numeric_limits<double>::max(), 0.01}},
    {.key = kAngleTolerance, .type = ParTypeAngleValue, .value = kPi, .range = {0, 2 * kPi, kFiveDegrees}},
    {.key = kSplitTolerance,
     .type = ParTypeAngleValue,
     .value = kFiveDegrees,
     .range = {0, kPi / 2, 0.008726646259971648}},
    {.key = kSplitCurve, .type = ParTypeBoolValue},
    {.key = kSingleCurve, .type = ParTypeBoolValue},
    {.key = kDegree, .type = ParTypeIntValue, .value = 3, .range = {kLowestDegree, kHighestDegree, 1}},
    {.key = kDeviation, .type = ParTypeDoubleValue, .value = 0.1, .range = {kLeastDeviation, kMostDeviation, 0.1}},
    {.key = kDiscMethod, .type = ParTypeIntValue, .value = 0, .range = {0, 2, 1}},
    {.key = kGlobalContinuity, .type = ParTypeIntValue, .value = 0},
    {.key = kDeviationValue, .type = ParTypeDoubleValue, .value = KAM_UNSET_VALUE},
    {.key = kDeviationExactPosition, .type = ParTypePoint, .persist = 0},
    {.key = kDeviationResultPosition, .type = ParTypePoint, .persist = 0},
};
// After the keep-input switch: the split points and their continuity orders.
inline constexpr KAM_ParameterRow kToolParameters[] = {
    {.key = kToolArray, .type = kRowPointToolArray},
    {.key = kContinuity, .type = ParTypeIntListValue, .persist = 0},
};

}  // namespace curve_approximation
