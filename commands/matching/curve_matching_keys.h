// The keys of the Curve Matching command, each once, and its parameter table: the operator defines
// its list from the table, the control takes the ranges from the same rows, and the control and the
// dialog bind by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"

namespace curve_matching {

inline constexpr const char* kListName = "KAMCurveMatching";
inline constexpr const char* kStepName = "Matching";

// Object lists
inline constexpr const char* kSelectedMatchingCurve = "SelectedMatchingCurve";
inline constexpr const char* kSelectedReference = "SelectedReference";
inline constexpr const char* kModifiedMatchingCurve = "ModifiedMatchingCurve";
inline constexpr const char* kModifiedReference = "ModifiedReference";
inline constexpr const char* kModificationInput = "ModificationInput";
inline constexpr const char* kCurveChain = "CurveChain";

// Values
inline constexpr const char* kContinuity = "CM_Continuity";
inline constexpr const char* kKeepOppositeEndFlag = "CM_KeepOppositeEndFlag";
inline constexpr const char* kContinuityFix = "CM_ContinuityFix";
inline constexpr const char* kBlendFlag = "CM_BlendFlag";
inline constexpr const char* kBlendFactor = "CM_BlendFactor";
inline constexpr const char* kAverageFlag = "CM_AverageFlag";
inline constexpr const char* kInvertFlag = "CM_InvertFlag";
inline constexpr const char* kInitialInvertFlag = "InitialInvertFlag";
inline constexpr const char* kMergeCurves = "CM_MergeCurves";
inline constexpr const char* kTrimRefCurve = "CM_TrimRefCurve";
inline constexpr const char* kPickPosOnMatchingCurve = "PickPosOnMatchingCurve";
inline constexpr const char* kValidPickPosOnMatchingCurve = "ValidPickPosOnMatchingCurve";
inline constexpr const char* kMatchingCurveIsPolylineFlag = "MatchingCurveIsPolylineFlag";
inline constexpr const char* kPickPosOnReferenceCurve = "PickPosOnReferenceCurve";
inline constexpr const char* kMatchCurveRelParam = "CM_MatchCurveRelParam";
inline constexpr const char* kReferenceCurveRelParam = "CM_ReferenceCurveRelParam";
inline constexpr const char* kReferenceGeoType = "ReferenceGeoType";
inline constexpr const char* kReferenceEdgeSide = "ReferenceEdgeSide";
inline constexpr const char* kReferenceStepType = "ReferenceStepType";
inline constexpr const char* kReferenceTransactionStep = "ReferenceTransactionStep";
inline constexpr const char* kEndPosition = "CM_EndPosition";
inline constexpr const char* kEndTangent = "CM_EndTangent";
inline constexpr const char* kVectorTool = "CM_VectorTool";

// The control's own
inline constexpr const char* kStartMatchingCurveSelection = "StartMatchingCurveSelection";
inline constexpr const char* kStartReferenceSelection = "StartReferenceSelection";
inline constexpr const char* kAnalysisShowButton = "AnalysisShowButton";
inline constexpr const char* kDeviationShowButton = "DeviationShowButton";
inline constexpr const char* kCurvatureShowButton = "CurvatureShowButton";
inline constexpr const char* kAutoApplyFlag = "CM_AutoApplyFlag";

// Of the instant matching analysis
inline constexpr const char* kMatchingAnalysisActivityFlag = "CurveMatchingAnalysisActivityFlag";
inline constexpr const char* kDiagMode = "CMD_DiagMode";
inline constexpr const char* kAdjustScaleButton = "CMD_AdjustScaleButton";
inline constexpr const char* kShowLabel = "CMD__ShowLabel";

inline constexpr KAM_ParameterRange kContinuityRange = {0, 3, 1};

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedMatchingCurve, .type = ParTypeObjectList},
    {.key = kSelectedReference, .type = ParTypeObjectList},
    {.key = kModifiedMatchingCurve, .type = ParTypeObjectList},
    {.key = kModifiedReference, .type = ParTypeObjectList},
    {.key = kModificationInput, .type = ParTypeObjectList},
    {.key = kCurveChain, .type = ParTypeObjectList},
    {.key = kContinuity, .type = ParTypeIntValue, .value = 1, .range = kContinuityRange},
    {.key = kKeepOppositeEndFlag, .type = ParTypeBoolValue},
    {.key = kContinuityFix, .type = ParTypeIntValue, .value = 0, .range = kContinuityRange},
    {.key = kBlendFlag, .type = ParTypeBoolValue},
    {.key = kBlendFactor, .type = ParTypeDoubleValue, .value = 1.0, .range = {0.0, 1.0, 0.2}},
    {.key = kAverageFlag, .type = ParTypeBoolValue},
    {.key = kInvertFlag, .type = ParTypeBoolValue},
    {.key = kInitialInvertFlag, .type = ParTypeBoolValue},
    {.key = kMergeCurves, .type = ParTypeBoolValue},
    {.key = kTrimRefCurve, .type = ParTypeBoolValue},
    {.key = kPickPosOnMatchingCurve, .type = ParTypePoint, .persist = 0, .valued = true},
    {.key = kValidPickPosOnMatchingCurve, .type = ParTypeBoolValue, .persist = 0},
    {.key = kMatchingCurveIsPolylineFlag, .type = ParTypeBoolValue, .persist = 0},
    {.key = kPickPosOnReferenceCurve, .type = ParTypePoint, .persist = 0, .valued = true},
    {.key = kMatchCurveRelParam, .type = ParTypeDoubleValue, .value = 1.0},
    {.key = kReferenceCurveRelParam, .type = ParTypeDoubleValue, .value = 1.0},
    {.key = kReferenceGeoType, .type = ParTypeIntValue, .value = 0, .persist = 0},
    {.key = kReferenceEdgeSide, .type = ParTypeIntValue, .value = -1, .persist = 0},
    {.key = kReferenceStepType, .type = ParTypeIntValue, .value = 1},  // compare with the input
    {.key = kReferenceTransactionStep, .type = ParTypeIntValue, .value = 0},
    {.key = kEndPosition, .type = ParTypePoint, .valued = true},
    {.key = kEndTangent, .type = ParTypeVector, .value = 1, .valued = true},
    {.key = kVectorTool, .type = kRowVectorTool},
};

// The control's UI-only flags.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kStartMatchingCurveSelection, .type = ParTypeBoolValue},
    {.key = kStartReferenceSelection, .type = ParTypeBoolValue},
    {.key = kAnalysisShowButton, .type = ParTypeBoolValue},
    {.key = kDeviationShowButton, .type = ParTypeBoolValue},
    {.key = kCurvatureShowButton, .type = ParTypeBoolValue},
    {.key = kAutoApplyFlag, .type = ParTypeBoolValue},
};

}  // namespace curve_matching
