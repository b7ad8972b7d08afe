// The keys of the Fillet Surface command, each once, and its parameter table: the operator defines
// its list from the table, the control takes the ranges from the same rows, and the dialog binds by
// the same constants. A stem marked "per set" is followed by "0" or "1" (SideKey).
#pragma once

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace fillet_surface {

inline constexpr const char* kListName = "KAMFilletSurface";

// Per set
inline constexpr const char* kSet = "FS_Set";
inline constexpr const char* kReferencePoint = "FS_ReferencePoint";
inline constexpr const char* kInvert = "FS_Invert";
inline constexpr const char* kMatch = "FS_Match";
inline constexpr const char* kTrim = "FS_Trim";
inline constexpr const char* kEnlargeMin = "FS_EnlargeMin";
inline constexpr const char* kEnlargeMax = "FS_EnlargeMax";
inline constexpr const char* kFilletSurfaceEdge = "FilletSurfaceEdge";
inline constexpr const char* kTrimmedSurfaceEdge = "TrimmedSurfaceEdge";
inline constexpr const char* kDeviationValueEdge = "FS_DeviationValueEdge";
inline constexpr const char* kDeviationExactPositionEdge = "FS_DeviationExactPositionEdge";
inline constexpr const char* kDeviationResultPositionEdge = "FS_DeviationResultPositionEdge";
inline constexpr const char* kPositionSet = "FS_PositionSet";
inline constexpr const char* kNormalSet = "FS_NormalSet";
inline constexpr const char* kVectorToolSet = "FS_VectorToolSet";

// Of the whole fillet
inline constexpr const char* kModificationInput = "ModificationInput";
inline constexpr const char* kRadius = "FS_Radius";
inline constexpr const char* kSmoothingFactor = "FS_SmoothingFactor";
inline constexpr const char* kShapeFactor = "FS_ShapeFactor";
inline constexpr const char* kFilletType = "FS_FilletType";
inline constexpr const char* kContinuity = "FS_Continuity";
inline constexpr const char* kJoin = "FS_Join";
inline constexpr const char* kCurve = "FS_Curve";
inline constexpr const char* kPolygon = "FS_Polygon";
inline constexpr const char* kResultDegree = "FS_ResultDegree";
inline constexpr const char* kResultSegments = "FS_ResultSegments";

// The control's own
inline constexpr const char* kCurvatureShowButton = "CurvatureShowButton";
inline constexpr const char* kMatchingAnalysisActivityFlag = "FS_MatchingAnalysisActivityFlag";
inline constexpr const char* kMatchingAnalysisOptionsButton = "FS_MatchingAnalysisOptionsButton";
inline constexpr const char* kMatchingAnalysisAdjustScaleButton = "FS_MatchingAnalysisAdjustScaleButton";
inline constexpr const char* kFittingAnalysisActivityFlag = "FS_FittingAnalysisActivityFlag";
inline constexpr const char* kFittingAnalysisOptionsButton = "FS_FittingAnalysisOptionsButton";
inline constexpr const char* kFittingAnalysisAdjustScaleButton = "FS_FittingAnalysisAdjustScaleButton";
inline constexpr const char* kMatchingShowButton = "MatchingShowButton";  // followed by the instance
inline constexpr const char* kFittingShowButton = "FittingShowButton";    // followed by the instance
inline constexpr const char* kStartSelSet = "StartSelSet";                // per set
inline constexpr const char* kStartSelRefPos = "StartSelRefPos";          // per set

inline constexpr int kUnsetInt = 2147483646;

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSet, .type = ParTypeObjectList, .sided = true},
    {.key = kReferencePoint, .type = ParTypeObjectList, .sided = true},
    {.key = kModificationInput, .type = ParTypeObjectList},
    {.key = kInvert, .type = ParTypeBoolValue, .sided = true},
    {.key = kRadius, .type = ParTypeDoubleValue, .value = 5.0, .range = {0.001, 1.7976931348623157e308, 1.0}},
    {.key = kSmoothingFactor, .type = ParTypeDoubleValue, .value = 0.1, .range = {0.0, 0.25, 0.05}},
    {.key = kShapeFactor, .type = ParTypeDoubleValue, .value = 0.2, .range = {0.001, 0.999, 0.05}},
    {.key = kFilletType, .type = ParTypeIntValue, .value = 2},
    {.key = kContinuity, .type = ParTypeIntValue, .value = 2},
    {.key = kMatch, .type = ParTypeBoolValue, .value = 1, .sided = true},
    {.key = kTrim, .type = ParTypeBoolValue, .sided = true},
    {.key = kJoin, .type = ParTypeBoolValue},
    {.key = kEnlargeMin, .type = ParTypeBoolValue, .side = 0},
    {.key = kEnlargeMax, .type = ParTypeBoolValue, .side = 0},
    {.key = kEnlargeMin, .type = ParTypeBoolValue, .side = 1},
    {.key = kEnlargeMax, .type = ParTypeBoolValue, .side = 1},
    {.key = kCurve, .type = ParTypeBoolValue},
    {.key = kPolygon, .type = ParTypeBoolValue},
    {.key = kFilletSurfaceEdge, .type = ParTypeObjectList, .persist = 0, .sided = true},
    {.key = kTrimmedSurfaceEdge, .type = ParTypeObjectList, .persist = 0, .sided = true},
    {.key = kResultDegree, .type = ParTypeIntValue, .value = kUnsetInt},
    {.key = kResultSegments, .type = ParTypeIntValue, .value = kUnsetInt},
    {.key = kDeviationValueEdge, .type = ParTypeDoubleValue, .value = KAM_UNSET_VALUE, .sided = true},
    {.key = kDeviationExactPositionEdge, .type = ParTypePoint, .persist = 0, .side = 0, .valued = true},
    {.key = kDeviationResultPositionEdge, .type = ParTypePoint, .persist = 0, .side = 0, .valued = true},
    {.key = kDeviationExactPositionEdge, .type = ParTypePoint, .persist = 0, .side = 1, .valued = true},
    {.key = kDeviationResultPositionEdge, .type = ParTypePoint, .persist = 0, .side = 1, .valued = true},
    {.key = kPositionSet, .type = ParTypePoint, .sided = true, .valued = true},
    {.key = kNormalSet, .type = ParTypeVector, .value = 1, .sided = true, .valued = true},
    {.key = kVectorToolSet, .type = kRowVectorTool, .sided = true},
};

}  // namespace fillet_surface
