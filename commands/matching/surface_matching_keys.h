// The keys of the Surface Matching command, each once, and its parameter table: the operator defines
// its list from the table, the control takes the ranges from the same rows, the fallbacks read the
// rows' defaults, and the control and the dialog bind by the same constants.
#pragma once

#include "commands/matching/surface_edge_keys.h"

namespace surface_matching {

using namespace surface_edge;

inline constexpr const char* kListName = "KAMSurfaceMatching";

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
inline constexpr const char* kToolEndFixLength = "ToolEndFixLength";
inline constexpr const char* kToolEndPartial = "ToolEndPartial";
inline constexpr const char* kAnalysisShowButton = "AnalysisShowButton";
inline constexpr const char* kMatchingEdgeSide = "MatchingEdgeSide";
inline constexpr const char* kReferenceEdgeSide = "ReferenceEdgeSide";
inline constexpr const char* kAutoApplyFlag = "SM_AutoApplyFlag";

// Of the instant analyses
inline constexpr const char* kMatchingSurfaceInstance = "MatchingSurface";
inline constexpr const char* kReferenceSurfaceInstance = "ReferenceSurface";

// The highest continuity the alignment takes; a stored 5 counts as this.
inline constexpr int kMaxContinuity = 4;

inline constexpr KAM_ParameterRange kContinuityRange = {0, 3, 1};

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
    SlotToleranceRow(kSlotTolerance),
    GapToleranceRow(kGapTolerance),
    AngleToleranceRow(kAngleTolerance),
    {.key = kContinuity, .type = ParTypeIntValue, .value = 1, .range = kContinuityRange},
    {.key = kContinuityMin, .type = ParTypeIntValue, .value = 3, .range = kContinuityRange},
    {.key = kContinuityMax, .type = ParTypeIntValue, .value = 3, .range = kContinuityRange},
    {.key = kKeepMatchingEdgeFlag, .type = ParTypeBoolValue},
    {.key = kKeepOppositeEdgeFlag, .type = ParTypeBoolValue},
    {.key = kContinuityFix, .type = ParTypeIntValue, .value = 0, .range = {-1, 3, 1}},
    {.key = kProjectionFlag, .type = ParTypeBoolValue},
    {.key = kBlendFlag, .type = ParTypeBoolValue},
    BlendFactorRow(kBlendFactor),
    {.key = kSmoothFlag, .type = ParTypeBoolValue},
    SmoothFactorRow(kSmoothFactor),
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
    kReferenceStepTypeRow,
    kReferenceTransactionStepRow,
    {.key = kReferenceEdgeIsCurveFlag, .type = ParTypeBoolValue, .persist = 0},
    {.key = kPositionMinEdge, .type = ParTypePoint, .valued = true},
    {.key = kPositionMaxEdge, .type = ParTypePoint, .valued = true},
    {.key = kPositionMidEdge, .type = ParTypePoint, .valued = true},
    {.key = kPointToolMinEdge, .type = kRowPointTool},
    {.key = kPointToolMaxEdge, .type = kRowPointTool},
    {.key = kPointToolMidEdge, .type = kRowPointTool},
};

}  // namespace surface_matching
