// The keys of the Smoothing command, each once, and its parameter table: the operator defines its
// list from the table, the control takes the ranges from the same rows, and the dialog binds by the
// same constants.
#pragma once

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace smoothing {

inline constexpr const char* kListName = "KAMSmooth";
inline constexpr const char* kStepName = "Smooth";

// The pick
inline constexpr const char* kSelectObjects = "SmoothingSelectObjects";
inline constexpr const char* kSelectButton = "SmoothingSelectButton";

// Values
inline constexpr const char* kFactorU = "SMO_SmoothingFactorU";
inline constexpr const char* kFactorV = "SMO_SmoothingFactorV";
inline constexpr const char* kFactorCoupling = "SMO_SmoothingFactorCoupling";
inline constexpr const char* kEfficiencyFactor = "SMO_EfficiencyFactor";
inline constexpr const char* kBlendResultPossible = "SMO_BlendResultPossible";
inline constexpr const char* kFixContinuity = "SMO_FixContinuity";
inline constexpr const char* kEdgeInfluenceFactor = "SMO_EdgeInfluenceFactor";
inline constexpr const char* kIterativeFlag = "SMO_IterativeFlag";
inline constexpr const char* kKeepControlPoints = "SMO_KeepControlPoints";
inline constexpr const char* kDeviationValue = "SMO_DeviationValue";
inline constexpr const char* kDeviationExactPosition = "SMO_DeviationExactPosition";
inline constexpr const char* kDeviationResultPosition = "SMO_DeviationResultPosition";

// Per curve end (start, end) and per surface edge in edge order (v = min, u = max, v = max, u = min)
inline constexpr const char* kEndContinuity[2] = {"SMO_FixContinuityParamMin", "SMO_FixContinuityParamMax"};
inline constexpr const char* kEdgeContinuity[4] = {"SMO_FixContinuityVParamMin", "SMO_FixContinuityUParamMax",
                                                   "SMO_FixContinuityVParamMax", "SMO_FixContinuityUParamMin"};
inline constexpr const char* kEndPosition[2] = {"SMO_PositionParamMin", "SMO_PositionParamMax"};
inline constexpr const char* kEdgePosition[4] = {"SMO_PositionVParamMin", "SMO_PositionUParamMax",
                                                 "SMO_PositionVParamMax", "SMO_PositionUParamMin"};
inline constexpr const char* kEndTool[2] = {"SMO_PointToolParamMin", "SMO_PointToolParamMax"};
inline constexpr const char* kEdgeTool[4] = {"SMO_PointToolVParamMin", "SMO_PointToolUParamMax",
                                             "SMO_PointToolVParamMax", "SMO_PointToolUParamMin"};

// The control's own
inline constexpr const char* kDeviationValueFlag = "SMO_DeviationValueFlag";
inline constexpr const char* kToolEndFixContinuity = "ToolEndFixContinuity";
inline constexpr const char* kToolEdgeFixContinuity = "ToolEdgeFixContinuity";
inline constexpr const char* kToolEndHeaderText = "ToolEndHeaderText";
inline constexpr const char* kToolEdgeHeaderText = "ToolEdgeHeaderText";
inline constexpr const char* kGeometryType = "GeometryType";
inline constexpr const char* kEndClosed = "EndClosed";
inline constexpr const char* kEdgeUClosed = "EdgeUClosed";
inline constexpr const char* kEdgeVClosed = "EdgeVClosed";

// The operator's list, in its order. A kept continuity of -1 keeps nothing.
inline constexpr KAM_ParameterRange kUnitRange = {0, 1, 0.01};
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectObjects, .type = ParTypeObjectList},
    {.key = kSelectButton, .type = ParTypeBoolValue},
    {.key = kFactorU, .type = ParTypeDoubleValue, .value = 0.2, .range = {0, 1, 0.1}},
    {.key = kFactorV, .type = ParTypeDoubleValue, .value = 0.2, .range = {0, 1, 0.1}},
    {.key = kFactorCoupling, .type = ParTypeBoolValue, .value = 1},
    {.key = kEfficiencyFactor, .type = ParTypeDoubleValue, .value = 1.0, .range = kUnitRange},
    {.key = kBlendResultPossible, .type = ParTypeBoolValue},
    {.key = kFixContinuity, .type = ParTypeIntValue, .value = -1},
    {.key = kEndContinuity[0], .type = ParTypeIntValue, .value = -1},
    {.key = kEndContinuity[1], .type = ParTypeIntValue, .value = -1},
    {.key = kEdgeContinuity[3], .type = ParTypeIntValue, .value = -1},
    {.key = kEdgeContinuity[1], .type = ParTypeIntValue, .value = -1},
    {.key = kEdgeContinuity[0], .type = ParTypeIntValue, .value = -1},
    {.key = kEdgeContinuity[2], .type = ParTypeIntValue, .value = -1},
    {.key = kEdgeInfluenceFactor, .type = ParTypeDoubleValue, .value = 0.0, .range = kUnitRange},
    {.key = kIterativeFlag, .type = ParTypeBoolValue},
    {.key = kKeepControlPoints, .type = ParTypeBoolValue},
    {.key = kDeviationValue, .type = ParTypeDoubleValue, .value = KAM_UNSET_VALUE},
    {.key = kDeviationExactPosition, .type = ParTypePoint, .persist = 0},
    {.key = kDeviationResultPosition, .type = ParTypePoint, .persist = 0},
    {.key = kEndPosition[0], .type = ParTypePoint},
    {.key = kEndPosition[1], .type = ParTypePoint},
    {.key = kEdgePosition[3], .type = ParTypePoint},
    {.key = kEdgePosition[1], .type = ParTypePoint},
    {.key = kEdgePosition[0], .type = ParTypePoint},
    {.key = kEdgePosition[2], .type = ParTypePoint},
    {.key = kEndTool[0], .type = kRowPointTool},
    {.key = kEndTool[1], .type = kRowPointTool},
    {.key = kEdgeTool[3], .type = kRowPointTool},
    {.key = kEdgeTool[1], .type = kRowPointTool},
    {.key = kEdgeTool[0], .type = kRowPointTool},
    {.key = kEdgeTool[2], .type = kRowPointTool},
};

}  // namespace smoothing
