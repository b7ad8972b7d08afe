// The keys of the Surface Matching command, each once, and its parameter table: the operator defines
// its list from the table, the control takes the ranges from the same rows, the fallbacks read the
// rows' defaults, and the control and the dialog bind by the same constants.
#pragma once

#include <limits>

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace surface_matching {

inline constexpr const char* kListName = "KAMSurfaceMatching";
inline constexpr const char* kStepName = "Matching";

// Object lists
inline constexpr const char* kSelectedMatchingEdge = "SelectedMatchingEdge";
inline constexpr const char* kSelectedMatchingSurface = "SelectedMatchingSurface";
inline constexpr const char* kSelectedReferenceEdge = "SelectedReferenceEdge";
inline constexpr const char* kSelectedReferenceSurface = "SelectedReferenceSurface";
inline constexpr const char* kSelectedReferenceSurfaces = "SelectedReferenceSurfaces";
inline constexpr const char* kModifiedMatchingEdge = "ModifiedMatchingEdge";
inline constexpr const char* kMatchingReference = "MatchingReference";
inline constexpr const char* kModificationInput = "ModificationInput";

// Values
inline constexpr const char* kSlotTolerance = "SM_SlotTolerance";
inline constexpr const char* kGapTolerance = "SM_GapTolerance";
inline constexpr const char* kAngleTolerance = "SM_AngleTolerance";
inline constexpr const char* kContinuity = "SM_Continuity";
inline constexpr const char* kContinuityMin = "SM_ContinuityMin";
inline constexpr const char* kContinuityMax = "SM_ContinuityMax";
inline constexpr const char* kKeepMatchingEdgeFlag = "SM_KeepMatchingEdgeFlag";
inline constexpr const char* kKeepOppositeEdgeFlag = "SM_KeepOppositeEdgeFlag";
inline constexpr const char* kContinuityFix = "SM_ContinuityFix";
inline constexpr const char* kProjectionFlag = "SM_ProjectionFlag";
inline constexpr const char* kBlendFlag = "SM_BlendFlag";
inline constexpr const char* kBlendFactor = "SM_BlendFactor";
inline constexpr const char* kSmoothFlag = "SM_SmoothFlag";
inline constexpr const char* kSmoothFactor = "SM_SmoothFactor";
inline constexpr const char* kFixLengthMinFlag = "SM_FixLengthMinFlag";
inline constexpr const char* kFixLengthMaxFlag = "SM_FixLengthMaxFlag";
inline constexpr const char* kInvertFlag = "SM_InvertFlag";
inline constexpr const char* kAverageFlag = "SM_AverageFlag";
inline constexpr const char* kPartialFlag = "SM_PartialFlag";
inline constexpr const char* kPartialMinFlag = "SM_PartialMinFlag";
inline constexpr const char* kPartialMaxFlag = "SM_PartialMaxFlag";
inline constexpr const char* kAdoptFlag = "SM_AdoptFlag";
inline constexpr const char* kAdaptFlag = "SM_AdaptFlag";
inline constexpr const char* kForceC1Flag = "SM_ForceC1Flag";
inline constexpr const char* kAdaptDegreeFlag = "SM_AdaptDegreeFlag";
inline constexpr const char* kRaiseDegreeFlag = "SM_RaiseDegreeFlag";
inline constexpr const char* kReferenceStepType = "ReferenceStepType";
inline constexpr const char* kReferenceTransactionStep = "ReferenceTransactionStep";
inline constexpr const char* kReferenceEdgeIsCurveFlag = "ReferenceEdgeIsCurveFlag";
inline constexpr const char* kPositionMinEdge = "SM_PositionMinEdge";
inline constexpr const char* kPositionMaxEdge = "SM_PositionMaxEdge";
inline constexpr const char* kPositionMidEdge = "SM_PositionMidEdge";
inline constexpr const char* kPointToolMinEdge = "SM_PointToolMinEdge";
inline constexpr const char* kPointToolMaxEdge = "SM_PointToolMaxEdge";
inline constexpr const char* kPointToolMidEdge = "SM_PointToolMidEdge";

// The control's own
inline constexpr const char* kStartMatchingEdgeSelection = "StartMatchingEdgeSelection";
inline constexpr const char* kStartReferenceEdgesSelection = "StartReferenceEdgesSelection";
inline constexpr const char* kStartReferenceSurfacesSelection = "StartReferenceSurfacesSelection";
inline constexpr const char* kToolMidHeaderText = "ToolMidHeaderText";
inline constexpr const char* kToolMatching = "ToolMatching";
inline constexpr const char* kToolOptions = "ToolOptions";
inline constexpr const char* kToolAdjustScale = "ToolAdjustScale";
inline constexpr const char* kToolSelectReferenceEdge = "ToolSelectReferenceEdge";
inline constexpr const char* kToolEndHeaderText = "ToolEndHeaderText";
inline constexpr const char* kToolEndContinuity = "ToolEndContinuity";
inline constexpr const char* kToolEndFixLength = "ToolEndFixLength";
inline constexpr const char* kToolEndPartial = "ToolEndPartial";
inline constexpr const char* kAnalysisShowButton = "AnalysisShowButton";
inline constexpr const char* kDeviationShowButton = "DeviationShowButton";
inline constexpr const char* kMatchingEdgeSide = "MatchingEdgeSide";
inline constexpr const char* kReferenceEdgeSide = "ReferenceEdgeSide";
inline constexpr const char* kAutoApplyFlag = "SM_AutoApplyFlag";

// Of the instant analyses
inline constexpr const char* kDiagMode = "SMD_DiagMode";
inline constexpr const char* kInvertGraph = "SMD_InvertGraph";
inline constexpr const char* kAdjustScaleButton = "SMD_AdjustScaleButton";
inline constexpr const char* kShowMinDeviation = "SMD_ShowMinDeviation";
inline constexpr const char* kShowMaxDeviation = "SMD_ShowMaxDeviation";
inline constexpr const char* kNumberOfPoints = "SMD_NumberOfPoints";
inline constexpr const char* kMatchingSurfaceInstance = "MatchingSurface";
inline constexpr const char* kReferenceSurfaceInstance = "ReferenceSurface";

// The highest continuity the alignment takes; a stored 5 counts as this.
inline constexpr int kMaxContinuity = 4;

inline constexpr double kFiveDegrees = 0.08726646259971647;
inline constexpr KAM_ParameterRange kContinuityRange = {0, 3, 1};
inline constexpr KAM_ParameterRange kFactorRange = {0, 1, 0.01};

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedMatchingEdge, .type = ParTypeObjectList},
    {.key = kSelectedMatchingSurface, .type = ParTypeObjectList},
    {.key = kSelectedReferenceEdge, .type = ParTypeObjectList},
    {.key = kSelectedReferenceSurface, .type = ParTypeObjectList},
    {.key = kSelectedReferenceSurfaces, .type = ParTypeObjectList},
    {.key = kModifiedMatchingEdge, .type = ParTypeObjectList},
    {.key = kMatchingReference, .type = ParTypeObjectList},
    {.key = kModificationInput, .type = ParTypeObjectList},
    {.key = kSlotTolerance,
     .type = ParTypeDoubleValue,
     .value = 1.0,
     .range = {0.001, std::numeric_limits<double>::max(), 0.1}},
    GapToleranceRow(kGapTolerance),
    {.key = kAngleTolerance,
     .type = ParTypeAngleValue,
     .value = kFiveDegrees,
     .range = {KAM_TENTH_DEGREE, KAM_TWO_PI, kFiveDegrees}},
    {.key = kContinuity, .type = ParTypeIntValue, .value = 1, .range = kContinuityRange},
    {.key = kContinuityMin, .type = ParTypeIntValue, .value = 3, .range = kContinuityRange},
    {.key = kContinuityMax, .type = ParTypeIntValue, .value = 3, .range = kContinuityRange},
    {.key = kKeepMatchingEdgeFlag, .type = ParTypeBoolValue},
    {.key = kKeepOppositeEdgeFlag, .type = ParTypeBoolValue},
    {.key = kContinuityFix, .type = ParTypeIntValue, .value = 0, .range = {-1, 3, 1}},
    {.key = kProjectionFlag, .type = ParTypeBoolValue},
    {.key = kBlendFlag, .type = ParTypeBoolValue},
    {.key = kBlendFactor, .type = ParTypeDoubleValue, .value = 1.0, .range = kFactorRange},
    {.key = kSmoothFlag, .type = ParTypeBoolValue},
    {.key = kSmoothFactor, .type = ParTypeDoubleValue, .value = 0.02, .range = kFactorRange},
    {.key = kFixLengthMinFlag, .type = ParTypeBoolValue},
    {.key = kFixLengthMaxFlag, .type = ParTypeBoolValue},
    {.key = kInvertFlag, .type = ParTypeBoolValue},
    {.key = kAverageFlag, .type = ParTypeBoolValue},
    {.key = kPartialFlag, .type = ParTypeBoolValue},
    {.key = kPartialMinFlag, .type = ParTypeBoolValue},
    {.key = kPartialMaxFlag, .type = ParTypeBoolValue},
    {.key = kAdoptFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kAdaptFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kForceC1Flag, .type = ParTypeBoolValue, .value = 1},
    {.key = kAdaptDegreeFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kRaiseDegreeFlag, .type = ParTypeBoolValue},
    {.key = kReferenceStepType, .type = ParTypeIntValue, .value = 1},  // compare with the input
    {.key = kReferenceTransactionStep, .type = ParTypeIntValue, .value = 0},
    {.key = kReferenceEdgeIsCurveFlag, .type = ParTypeBoolValue, .persist = 0},
    {.key = kPositionMinEdge, .type = ParTypePoint, .valued = true},
    {.key = kPositionMaxEdge, .type = ParTypePoint, .valued = true},
    {.key = kPositionMidEdge, .type = ParTypePoint, .valued = true},
    {.key = kPointToolMinEdge, .type = kRowPointTool},
    {.key = kPointToolMaxEdge, .type = kRowPointTool},
    {.key = kPointToolMidEdge, .type = kRowPointTool},
};

}  // namespace surface_matching
