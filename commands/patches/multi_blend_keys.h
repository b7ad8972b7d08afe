// The keys of the Multi Blend command, each once, and its parameter table: the operator defines its
// list from the table, the control takes the ranges from the same rows, and the dialog binds by the
// same constants.
#pragma once

#include <limits>

#include "framework/parameters/parameter_table.h"

namespace multi_blend {

inline constexpr const char* kListName = "KAMMultiBlend";
inline constexpr const char* kStepName = "MultiBlend";

// The edges and their button
inline constexpr const char* kSelectEdges = "SelectEdges";
inline constexpr const char* kSelectEdgesButton = "SelectEdgesButton";

// Values
inline constexpr const char* kGapTolerance = "MB_GapTolerance";
inline constexpr const char* kAngleTolerance = "MB_AngleTolerance";
inline constexpr const char* kDegreeFlag = "MB_DegreeFlag";
inline constexpr const char* kDegreeU = "MB_DegreeU";
inline constexpr const char* kDegreeV = "MB_DegreeV";
inline constexpr const char* kGlobalEdgeContinuity = "MB_GlobalEdgeContinuity";
inline constexpr const char* kGlobalSeamContinuity = "MB_GlobalSeamContinuity";
inline constexpr const char* kSingleFlag = "MB_SingleFlag";
inline constexpr const char* kCrossVariationFlag = "MB_CrossVariationFlag";
inline constexpr const char* kCurvatureFlag = "MB_CurvatureFlag";
inline constexpr const char* kShapeFlag = "MB_ShapeFlag";
inline constexpr const char* kShapeFactor = "MB_ShapeFactor";
inline constexpr const char* kGlobalStarPositionDefinition = "MB_GlobalStarPositionDefinition";
inline constexpr const char* kGlobalSplitPositionDefinition = "MB_GlobalSplitPositionDefinition";
inline constexpr const char* kToolEdgeArray = "MB_ToolEdgeArray";
inline constexpr const char* kToolStarArray = "MB_ToolStarArray";

// Per hole, edge and star: the lists the steps record
inline constexpr const char* kCornerCount = "MB_CornerCount";
inline constexpr const char* kInvertFlags = "MB_InvertFlags";
inline constexpr const char* kHoleIndex = "MB_HoleIndex";
inline constexpr const char* kEdgeContinuity = "MB_EdgeContinuity";
inline constexpr const char* kEdgeMaxContinuity = "MB_EdgeMaxContinuity";
inline constexpr const char* kEdgeMaxSuitableContinuity = "MB_EdgeMaxSuitableContinuity";
inline constexpr const char* kSplitPositionDefinition = "MB_SplitPositionDefinition";
inline constexpr const char* kEdgeIndex = "MB_EdgeIndex";
inline constexpr const char* kSideIndex = "MB_SideIndex";
inline constexpr const char* kToolIndex = "MB_ToolIndex";
inline constexpr const char* kSplitPosition = "MB_SplitPosition";
inline constexpr const char* kSnapPosition = "MB_SnapPosition";
inline constexpr const char* kStarPosition = "MB_StarPosition";
inline constexpr const char* kStarNormal = "MB_StarNormal";
inline constexpr const char* kStarCounts = "MB_StarCounts";

// The control's own
inline constexpr const char* kToolEdgeContinuity = "ToolEdgeContinuity";
inline constexpr const char* kToolEdgeHeaderText = "ToolEdgeHeaderText";
inline constexpr const char* kToolEdgeInvert = "ToolEdgeInvert";
inline constexpr const char* kToolSplitPositionDefinition = "ToolSplitPositionDefinition";
inline constexpr const char* kToolStarHeaderText = "ToolStarHeaderText";

inline constexpr double kFiveDegrees = 0.08726646259971647;
inline constexpr KAM_ParameterRange kDegreeRange = {3, 9, 1};

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectEdges, .type = ParTypeObjectList},
    GapToleranceRow(kGapTolerance),
    {.key = kAngleTolerance,
     .type = ParTypeAngleValue,
     .value = kFiveDegrees,
     .range = {0.0017453292519943296, 6.283185307179586, kFiveDegrees}},
    {.key = kDegreeFlag, .type = ParTypeBoolValue},
    {.key = kDegreeU, .type = ParTypeIntValue, .value = 4, .range = kDegreeRange},
    {.key = kDegreeV, .type = ParTypeIntValue, .value = 4, .range = kDegreeRange},
    {.key = kGlobalEdgeContinuity, .type = ParTypeIntValue, .value = 1},
    {.key = kGlobalSeamContinuity, .type = ParTypeIntValue, .value = 1},
    {.key = kSingleFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kCrossVariationFlag, .type = ParTypeBoolValue},
    {.key = kCurvatureFlag, .type = ParTypeBoolValue},
    {.key = kShapeFlag, .type = ParTypeBoolValue},
    {.key = kShapeFactor, .type = ParTypeDoubleValue, .value = 1.0, .range = {0.2, 1.5, 0.1}},
    {.key = kGlobalStarPositionDefinition, .type = ParTypeIntValue, .value = 0},
    {.key = kGlobalSplitPositionDefinition, .type = ParTypeIntValue, .value = 0},
    {.key = kToolEdgeArray, .type = kRowPointToolArray},
    {.key = kToolStarArray, .type = kRowPointToolArray},
    {.key = kCornerCount, .type = ParTypeIntListValue, .persist = 0},
    {.key = kInvertFlags, .type = ParTypeBoolListValue},
    {.key = kHoleIndex, .type = ParTypeIntListValue, .persist = 0},
    {.key = kEdgeContinuity, .type = ParTypeIntListValue, .persist = 0},
    {.key = kEdgeMaxContinuity, .type = ParTypeIntListValue, .persist = 0},
    {.key = kEdgeMaxSuitableContinuity, .type = ParTypeIntListValue, .persist = 0},
    {.key = kSplitPositionDefinition, .type = ParTypeIntListValue, .persist = 0},
    {.key = kEdgeIndex, .type = ParTypeIntListValue, .persist = 0},
    {.key = kSideIndex, .type = ParTypeIntListValue, .persist = 0},
    {.key = kToolIndex, .type = ParTypeIntListValue, .persist = 0},
    {.key = kSplitPosition, .type = ParTypePointList},
    {.key = kSnapPosition, .type = ParTypePointList},
    {.key = kStarPosition, .type = ParTypePointList},
    {.key = kStarNormal, .type = ParTypeVectorList},
    // Per accepted hole, how many of the star points its filling reported: so that the points given
    // back reach the fillings that take them, also after an undo.
    {.key = kStarCounts, .type = ParTypeIntListValue, .persist = 0},
};

}  // namespace multi_blend
