// The keys of the Surface Align command, each once, and its parameter table: the operator defines its
// list from the table, the control takes the ranges from the same rows, and the control and the dialog
// bind by the same constants. Keys of a side are arrays over the four sides; those of a side's ends
// hold its start, end and (where there is one) middle.
#pragma once

#include "commands/matching/surface_edge_keys.h"

namespace surface_align {

using namespace surface_edge;

inline constexpr const char* kListName = "KAMSurfaceAlign";

// Object lists
inline constexpr const char* kSelectedAlignSurface = "SelectedAlignSurface";
inline constexpr const char* kAlignSurfaceEdge[4] = {"AlignSurfaceEdge1", "AlignSurfaceEdge2", "AlignSurfaceEdge3",
                                                     "AlignSurfaceEdge4"};
inline constexpr const char* kSelectedReferenceEdge[4] = {"SelectedReferenceEdge1", "SelectedReferenceEdge2",
                                                          "SelectedReferenceEdge3", "SelectedReferenceEdge4"};

// Values
inline constexpr const char* kSlotTolerance = "SA_SlotTolerance";
inline constexpr const char* kGapTolerance = "SA_GapTolerance";
inline constexpr const char* kAngleTolerance = "SA_AngleTolerance";
inline constexpr const char* kAlignMode[4] = {"SA_AlignMode1", "SA_AlignMode2", "SA_AlignMode3", "SA_AlignMode4"};
inline constexpr const char* kContinuityEdge[4][2] = {{"SA_ContinuityMinEdge1", "SA_ContinuityMaxEdge1"},
                                                      {"SA_ContinuityMinEdge2", "SA_ContinuityMaxEdge2"},
                                                      {"SA_ContinuityMinEdge3", "SA_ContinuityMaxEdge3"},
                                                      {"SA_ContinuityMinEdge4", "SA_ContinuityMaxEdge4"}};
inline constexpr const char* kForceEndContiFlag = "SA_ForceEndContiFlag";
inline constexpr const char* kAdoptFlag[4] = {"SA_Adopt1Flag", "SA_Adopt2Flag", "SA_Adopt3Flag", "SA_Adopt4Flag"};
inline constexpr const char* kAdaptFlag = "SA_AdaptFlag";
inline constexpr const char* kProjectionFlag = "SA_ProjectionFlag";
inline constexpr const char* kAdaptDegreeFlag = "SA_AdaptDegreeFlag";
inline constexpr const char* kRaiseDegreeFlag = "SA_RaiseDegreeFlag";
inline constexpr const char* kBlendFlag = "SA_BlendFlag";
inline constexpr const char* kBlendFactor = "SA_BlendFactor";
inline constexpr const char* kSmoothFlag = "SA_SmoothFlag";
inline constexpr const char* kSmoothFactor = "SA_SmoothFactor";
inline constexpr const char* kReferenceEdgeIsCurveFlag[4] = {"ReferenceEdge1IsCurveFlag", "ReferenceEdge2IsCurveFlag",
                                                             "ReferenceEdge3IsCurveFlag", "ReferenceEdge4IsCurveFlag"};
inline constexpr const char* kPositionEdge[4][3] = {
    {"SA_PositionMinEdge1", "SA_PositionMaxEdge1", "SA_PositionMidEdge1"},
    {"SA_PositionMinEdge2", "SA_PositionMaxEdge2", "SA_PositionMidEdge2"},
    {"SA_PositionMinEdge3", "SA_PositionMaxEdge3", "SA_PositionMidEdge3"},
    {"SA_PositionMinEdge4", "SA_PositionMaxEdge4", "SA_PositionMidEdge4"}};
inline constexpr const char* kPointToolEdge[4][3] = {
    {"SA_PointToolMinEdge1", "SA_PointToolMaxEdge1", "SA_PointToolMidEdge1"},
    {"SA_PointToolMinEdge2", "SA_PointToolMaxEdge2", "SA_PointToolMidEdge2"},
    {"SA_PointToolMinEdge3", "SA_PointToolMaxEdge3", "SA_PointToolMidEdge3"},
    {"SA_PointToolMinEdge4", "SA_PointToolMaxEdge4", "SA_PointToolMidEdge4"}};

// The control's own
inline constexpr const char* kStartAlignSurfaceSelection = "StartAlignSurfaceSelection";
inline constexpr const char* kStartReferenceEdgeSelection[4] = {
    "StartReferenceEdge1Selection", "StartReferenceEdge2Selection", "StartReferenceEdge3Selection",
    "StartReferenceEdge4Selection"};
inline constexpr const char* kMatchingAnalysisActivityFlag = "SA_MatchingAnalysisActivityFlag";
inline constexpr const char* kMatchingAnalysisOptionsButton = "SA_MatchingAnalysisOptionsButton";
inline constexpr const char* kMatchingAnalysisAdjustScaleButton = "SA_MatchingAnalysisAdjustScaleButton";
inline constexpr const char* kMatchingShowButton[4] = {"MatchingShowButtonEdge1", "MatchingShowButtonEdge2",
                                                       "MatchingShowButtonEdge3", "MatchingShowButtonEdge4"};
inline constexpr const char* kToolMidContinuity = "ToolMidContinuity";
inline constexpr const char* kToolAdopt = "ToolAdopt";

// Of the instant analyses (each followed by the side's instance)
inline constexpr const char* kEdgeInstance[4] = {"Edge1", "Edge2", "Edge3", "Edge4"};

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedAlignSurface, .type = ParTypeObjectList},
    {.key = kAlignSurfaceEdge[0], .type = ParTypeObjectList, .persist = 0},
    {.key = kAlignSurfaceEdge[1], .type = ParTypeObjectList, .persist = 0},
    {.key = kAlignSurfaceEdge[2], .type = ParTypeObjectList, .persist = 0},
    {.key = kAlignSurfaceEdge[3], .type = ParTypeObjectList, .persist = 0},
    {.key = kSelectedReferenceEdge[0], .type = ParTypeObjectList},
    {.key = kSelectedReferenceEdge[1], .type = ParTypeObjectList},
    {.key = kSelectedReferenceEdge[2], .type = ParTypeObjectList},
    {.key = kSelectedReferenceEdge[3], .type = ParTypeObjectList},
    SlotToleranceRow(kSlotTolerance),
    GapToleranceRow(kGapTolerance),
    AngleToleranceRow(kAngleTolerance),
    {.key = kAlignMode[0], .type = ParTypeIntValue, .value = 1},
    {.key = kAlignMode[1], .type = ParTypeIntValue, .value = 1},
    {.key = kAlignMode[2], .type = ParTypeIntValue, .value = 1},
    {.key = kAlignMode[3], .type = ParTypeIntValue, .value = 1},
    {.key = kContinuityEdge[0][0], .type = ParTypeIntValue, .value = 3},
    {.key = kContinuityEdge[0][1], .type = ParTypeIntValue, .value = 3},
    {.key = kContinuityEdge[1][0], .type = ParTypeIntValue, .value = 3},
    {.key = kContinuityEdge[1][1], .type = ParTypeIntValue, .value = 3},
    {.key = kContinuityEdge[2][0], .type = ParTypeIntValue, .value = 3},
    {.key = kContinuityEdge[2][1], .type = ParTypeIntValue, .value = 3},
    {.key = kContinuityEdge[3][0], .type = ParTypeIntValue, .value = 3},
    {.key = kContinuityEdge[3][1], .type = ParTypeIntValue, .value = 3},
    {.key = kForceEndContiFlag, .type = ParTypeBoolValue},
    {.key = kAdoptFlag[0], .type = ParTypeBoolValue},
    {.key = kAdoptFlag[1], .type = ParTypeBoolValue},
    {.key = kAdoptFlag[2], .type = ParTypeBoolValue},
    {.key = kAdoptFlag[3], .type = ParTypeBoolValue},
    {.key = kAdaptFlag, .type = ParTypeBoolValue},
    {.key = kProjectionFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kAdaptDegreeFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kRaiseDegreeFlag, .type = ParTypeBoolValue},
    {.key = kBlendFlag, .type = ParTypeBoolValue, .value = 1},
    BlendFactorRow(kBlendFactor),
    {.key = kSmoothFlag, .type = ParTypeBoolValue},
    SmoothFactorRow(kSmoothFactor),
    kReferenceStepTypeRow,
    kReferenceTransactionStepRow,
    {.key = kReferenceEdgeIsCurveFlag[0], .type = ParTypeBoolValue, .persist = 0},
    {.key = kReferenceEdgeIsCurveFlag[1], .type = ParTypeBoolValue, .persist = 0},
    {.key = kReferenceEdgeIsCurveFlag[2], .type = ParTypeBoolValue, .persist = 0},
    {.key = kReferenceEdgeIsCurveFlag[3], .type = ParTypeBoolValue, .persist = 0},
    {.key = kPositionEdge[0][0], .type = ParTypePoint},
    {.key = kPositionEdge[0][1], .type = ParTypePoint},
    {.key = kPositionEdge[0][2], .type = ParTypePoint},
    {.key = kPositionEdge[1][0], .type = ParTypePoint},
    {.key = kPositionEdge[1][1], .type = ParTypePoint},
    {.key = kPositionEdge[1][2], .type = ParTypePoint},
    {.key = kPositionEdge[2][0], .type = ParTypePoint},
    {.key = kPositionEdge[2][1], .type = ParTypePoint},
    {.key = kPositionEdge[2][2], .type = ParTypePoint},
    {.key = kPositionEdge[3][0], .type = ParTypePoint},
    {.key = kPositionEdge[3][1], .type = ParTypePoint},
    {.key = kPositionEdge[3][2], .type = ParTypePoint},
    {.key = kPointToolEdge[0][0], .type = kRowPointTool},
    {.key = kPointToolEdge[0][1], .type = kRowPointTool},
    {.key = kPointToolEdge[0][2], .type = kRowPointTool},
    {.key = kPointToolEdge[1][0], .type = kRowPointTool},
    {.key = kPointToolEdge[1][1], .type = kRowPointTool},
    {.key = kPointToolEdge[1][2], .type = kRowPointTool},
    {.key = kPointToolEdge[2][0], .type = kRowPointTool},
    {.key = kPointToolEdge[2][1], .type = kRowPointTool},
    {.key = kPointToolEdge[2][2], .type = kRowPointTool},
    {.key = kPointToolEdge[3][0], .type = kRowPointTool},
    {.key = kPointToolEdge[3][1], .type = kRowPointTool},
    {.key = kPointToolEdge[3][2], .type = kRowPointTool},
};

}  // namespace surface_align
