// The keys of the Flange command, each once, and its parameter table: the operator defines its list
// from the table, the control takes the ranges from the same rows, and the dialog binds by the same
// constants.
#pragma once

#include <limits>

#include "framework/parameters/parameter_table.h"

namespace flange {

inline constexpr const char* kListName = "KAMFlange";
inline constexpr const char* kStepName = "Flange";

// The edges and their button
inline constexpr const char* kSelectEdges = "SelectEdges";
inline constexpr const char* kSelectEdgesButton = "SelectEdgesButton";

// Values
inline constexpr const char* kDirectionMode = "FL_DirectionMode";
inline constexpr const char* kGapTolerance = "FL_GapTolerance";
inline constexpr const char* kAngleTolerance = "FL_AngleTolerance";
inline constexpr const char* kFlangeDirection = "FL_FlangeDirection";
inline constexpr const char* kFlangeLength = "FL_FlangeLength";
inline constexpr const char* kFlangeAngle = "FL_FlangeAngle";
inline constexpr const char* kBothSides = "FL_BothSides";
inline constexpr const char* kSingleSurface = "FL_SingleSurface";
inline constexpr const char* kInvertDirection = "FL_InvertDirection";
inline constexpr const char* kVectorTool = "FL_VectorTool";

// The direction modes
inline constexpr int kModeNormal = 0;
inline constexpr int kModeX = 1;
inline constexpr int kModeY = 2;
inline constexpr int kModeZ = 3;
inline constexpr int kModeVector = 5;

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kOneDegree = kPi / 180.0;
inline constexpr double kHuge = std::numeric_limits<double>::max();

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectEdges, .type = ParTypeObjectList},
    {.key = kSelectEdgesButton, .type = ParTypeBoolValue},
    {.key = kDirectionMode, .type = ParTypeIntValue, .value = kModeNormal},
    GapToleranceRow(kGapTolerance),
    {.key = kAngleTolerance,
     .type = ParTypeAngleValue,
     .value = kPi,
     .range = {0.1 * kOneDegree, 2 * kPi, 5 * kOneDegree}},
    {.key = kFlangeDirection, .type = ParTypePoint, .range = {-kHuge, kHuge, 1.0}},
    {.key = kFlangeLength, .type = ParTypeDoubleValue, .value = 10.0, .range = {0.0, kHuge, 1.0}},
    {.key = kFlangeAngle, .type = ParTypeAngleValue, .value = 0.0, .range = {-kPi / 2, kPi / 2, kOneDegree}},
    {.key = kBothSides, .type = ParTypeBoolValue},
    {.key = kSingleSurface, .type = ParTypeBoolValue},
    {.key = kInvertDirection, .type = ParTypeBoolValue},
    {.key = kVectorTool, .type = kRowVectorTool},
};

}  // namespace flange
