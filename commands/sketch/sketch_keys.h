// The keys of the two sketch commands (Dynamic Sketch and Point Sketch share one list), each once, and
// their parameter table: the operator defines its list from the table, the control takes the ranges
// from the same rows, and the controls and the dialogs bind by the same constants.
#pragma once

#include "commands/sketch/curve_sketching_op_impl.h"
#include "framework/parameters/parameter_table.h"

namespace sketch {

inline constexpr const char* kDynSketchListName = "KAMDynSketch";
inline constexpr const char* kPointSketchListName = "KAMPointSketch";
inline constexpr const char* kStepName = "PointSketch";

inline constexpr const char* kSelectedPoints = "PointSketchSelectedPoints";
inline constexpr const char* kSelectButton = "PointSketchSelectButton";
inline constexpr const char* kSelectedCurves = "PointSketchSelectedCurves";
inline constexpr const char* kSelectedReference = "PointSketchSelectedReference";
inline constexpr const char* kPixelTolerance = "PointSketchPixelTolerance";
inline constexpr const char* kMaxDegree = "PointSketchMaxDegree";
inline constexpr const char* kBlendLaw = "PointSketchBlendLaw";
inline constexpr const char* kCheckProjection = "PointSketchCheckProjection";
inline constexpr const char* kUseProjectionBase = "PointSketchUseProjectionBase";
inline constexpr const char* kCheckSnap = "PointSketchCheckSnap";
inline constexpr const char* kOverSketch = "PointSketchOverSketch";
inline constexpr const char* kColor = "PointSketchColor";
inline constexpr const char* kColorArray = "PointSketchColorArray";
inline constexpr const char* kToolArray = "PointSketchToolArray";
inline constexpr const char* kCurveStartPoints = "PointSketchCurveStartPoints";
inline constexpr const char* kCurveEndPoints = "PointSketchCurveEndPoints";
inline constexpr const char* kPointsInitialized = "PointsInitialized";

// The control's own
inline constexpr const char* kCurveSelectButton = "PointSketchCurveSelectButton";
inline constexpr const char* kDeviationOptionsButton = "PointSketchDeviationOptionsButton";
inline constexpr const char* kDeviationActiveSwitch = "PointSketchDeviationActiveSwitch";

inline constexpr int kRed = 255;

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedPoints, .type = ParTypeObjectList},
    {.key = kSelectButton, .type = ParTypeBoolValue},
    {.key = kSelectedCurves, .type = ParTypeObjectList},
    {.key = kSelectedReference, .type = ParTypeObjectList},
    {.key = kPixelTolerance,
     .type = ParTypeIntValue,
     .value = KAM_CurveSketchingOpImpl::kDefaultPixelTolerance,
     .range = {2, 100, 1}},
    {.key = kMaxDegree,
     .type = ParTypeIntValue,
     .value = KAM_CurveSketchingOpImpl::kDefaultMaxDegree,
     .range = {1, 9, 1}},
    {.key = kBlendLaw, .type = ParTypeIntValue, .value = 0, .range = {0, 2, 0}},
    {.key = kCheckProjection, .type = ParTypeBoolValue, .value = 1},
    {.key = kUseProjectionBase, .type = ParTypeBoolValue},
    {.key = kCheckSnap, .type = ParTypeBoolValue},
    {.key = kOverSketch, .type = ParTypeBoolValue},
    {.key = kColor, .type = ParTypeLongValue, .value = kRed},
    {.key = kColorArray, .type = ParTypeIntListValue, .capacity = 10},
    {.key = kToolArray, .type = kRowPointToolArray},
    {.key = kCurveStartPoints, .type = ParTypeIntListValue, .capacity = 10},
    {.key = kCurveEndPoints, .type = ParTypeIntListValue, .capacity = 10},
    {.key = kPointsInitialized, .type = ParTypeBoolValue},
};

// The control's UI-only flags.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kCurveSelectButton, .type = ParTypeBoolValue},
    {.key = kDeviationOptionsButton, .type = ParTypeBoolValue},
    {.key = kDeviationActiveSwitch, .type = ParTypeBoolValue},
};

}  // namespace sketch
