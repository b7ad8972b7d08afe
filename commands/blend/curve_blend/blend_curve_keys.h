// The keys of the Curve Blend command, each once, and its parameter table: the operator defines its
// list from the table, the control takes the ranges from the same rows, and the dialog binds by the
// same constants. A stem marked "per end" is followed by "0" or "1" (SideKey).
#pragma once

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace curve_blend {

inline constexpr const char* kListName = "KAMCurveBlend";
inline constexpr const char* kStepName = "Blend";

// Per end
inline constexpr const char* kSelectedReference = "SelectedReference";
inline constexpr const char* kContinuityEdge = "CB_ContinuityEdge";
inline constexpr const char* kScaleFactorEdge = "CB_ScaleFactorEdge";
inline constexpr const char* kLengthRatioEdge = "CB_LengthRatioEdge";
inline constexpr const char* kInvertFlag = "CB_InvertFlag";
inline constexpr const char* kInitialInvertFlag = "InitialInvertFlag";
inline constexpr const char* kAngleFlag = "CB_AngleFlag";
inline constexpr const char* kAngleEdge = "CB_AngleEdge";
inline constexpr const char* kEndPosition = "CB_EndPosition";
inline constexpr const char* kEndTangent = "CB_EndTangent";
inline constexpr const char* kEndRotPlane = "CB_EndRotPlane";
inline constexpr const char* kPickPosition = "CB_PickPosition";
inline constexpr const char* kValidPickPosition = "CB_ValidPickPosition";
inline constexpr const char* kCurveRelParameter = "CB_CurveRelParameter";
inline constexpr const char* kMergeCurves = "CB_MergeCurves";
inline constexpr const char* kTrimRefCurve = "CB_TrimRefCurve";
inline constexpr const char* kVectorTool = "CB_VectorTool";
inline constexpr const char* kReferenceGeoType[2] = {"Reference0GeoType", "Reference1GeoType"};
inline constexpr const char* kReferenceEdgeSide[2] = {"Reference0EdgeSide", "Reference1EdgeSide"};

// Of the whole blend
inline constexpr const char* kModificationInput = "ModificationInput";
inline constexpr const char* kCurveChain = "CurveChain";
inline constexpr const char* kScaleFactorCoupling = "CB_ScaleFactorCoupling";
inline constexpr const char* kLengthRatioCoupling = "CB_LengthRatioCoupling";
inline constexpr const char* kOrthogonalFlag = "CB_OrthogonalFlag";
inline constexpr const char* kCurveType = "CB_CurveType";
inline constexpr const char* kReferenceStepType = "ReferenceStepType";
inline constexpr const char* kReferenceTransactionStep = "ReferenceTransactionStep";

// The control's own
inline constexpr const char* kCurvatureShowButton = "CurvatureShowButton";
inline constexpr const char* kStartReferenceSelection = "StartReferenceSelection";  // per end
inline constexpr const char* kToolHeaderText = "ToolHeaderText";
inline constexpr const char* kToolContinuity = "ToolContinuity";
inline constexpr const char* kToolAngleFlag = "ToolAngleFlag";
inline constexpr const char* kToolInvert = "ToolInvert";
inline constexpr const char* kToolResetShape = "ToolResetShape";
inline constexpr const char* kAutoApplyFlag = "CB_AutoApplyFlag";

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kPiHalf = 1.5707963267948966;
inline constexpr double kFiveDegrees = 0.08726646259971647;
inline constexpr KAM_ParameterRange kScaleRange = {0.05, 2.5, 0.05};

// The operator's list, in its order. The dialog offers orders 0 to 3; the computation also knows 4
// from a stored value.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedReference, .type = ParTypeObjectList, .sided = true},
    {.key = kModificationInput, .type = ParTypeObjectList},
    {.key = kCurveChain, .type = ParTypeObjectList},
    {.key = kContinuityEdge, .type = ParTypeIntValue, .value = 1, .sided = true, .range = {0, 3, 1}},
    {.key = kScaleFactorEdge, .type = ParTypeDoubleValue, .value = 1.0, .sided = true, .range = kScaleRange},
    {.key = kScaleFactorCoupling, .type = ParTypeBoolValue},
    {.key = kLengthRatioEdge, .type = ParTypeDoubleValue, .value = 1.0, .sided = true, .range = kScaleRange},
    {.key = kLengthRatioCoupling, .type = ParTypeBoolValue},
    {.key = kInvertFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kInitialInvertFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kAngleFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kAngleEdge,
     .type = ParTypeAngleValue,
     .value = kPiHalf,
     .sided = true,
     .range = {-2 * kPi, 2 * kPi, kFiveDegrees}},
    {.key = kEndPosition, .type = ParTypePoint, .sided = true, .valued = true},
    {.key = kEndTangent, .type = ParTypeVector, .value = 1, .sided = true, .valued = true},
    {.key = kEndRotPlane, .type = ParTypePlane, .sided = true},
    {.key = kPickPosition, .type = ParTypePoint, .sided = true, .valued = true},
    {.key = kValidPickPosition, .type = ParTypeBoolValue, .sided = true},
    {.key = kCurveRelParameter, .type = ParTypeDoubleValue, .value = 1.0, .sided = true},
    {.key = kMergeCurves, .type = ParTypeBoolValue, .sided = true},
    {.key = kTrimRefCurve, .type = ParTypeBoolValue, .sided = true},
    {.key = kOrthogonalFlag, .type = ParTypeBoolValue},
    {.key = kCurveType, .type = ParTypeIntValue},
    {.key = kReferenceGeoType[0], .type = ParTypeIntValue, .persist = 0},
    {.key = kReferenceGeoType[1], .type = ParTypeIntValue, .persist = 0},
    {.key = kReferenceEdgeSide[0], .type = ParTypeIntValue, .value = -1, .persist = 0},
    {.key = kReferenceEdgeSide[1], .type = ParTypeIntValue, .value = -1, .persist = 0},
    {.key = kReferenceStepType, .type = ParTypeIntValue, .value = 1},
    {.key = kReferenceTransactionStep, .type = ParTypeIntValue},
    {.key = kVectorTool, .type = kRowVectorTool, .sided = true},
};

}  // namespace curve_blend
