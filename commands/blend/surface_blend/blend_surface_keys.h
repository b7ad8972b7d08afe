// The keys of the Surface Blend command, each once, and its parameter table: the operator defines
// its list from the table, the control takes the ranges and the defaults of its resets from the same
// rows, and the dialog binds by the same constants. A stem marked "per side" is followed by "0" or
// "1" (SideKey).
#pragma once

#include "framework/parameters/parameter_table.h"

namespace surface_blend {

inline constexpr const char* kListName = "KAMSurfaceBlend";
inline constexpr const char* kStepName = "Blend";

// Object lists, per side
inline constexpr const char* kSelectedCurvesEdge = "SelectedCurvesEdge";
inline constexpr const char* kSelectedSurface = "SelectedSurface";
inline constexpr const char* kBlendEdgeCurve = "BlendEdgeCurve";
inline constexpr const char* kCrossIsoCurve = "CrossIsoCurve";
inline constexpr const char* kBlendSurfaceEdge = "BlendSurfaceEdge";
inline constexpr const char* kSnapObjEdge = "SB_SnapObjEdge";

// Values, per side
inline constexpr const char* kSurfaceEdgeSide = "SurfaceEdgeSide";
inline constexpr const char* kSurfaceEdgeReverse = "SurfaceEdgeReverse";
inline constexpr const char* kInitialInvertFlag = "InitialInvertFlag";
inline constexpr const char* kContinuityEdge = "SB_ContinuityEdge";
inline constexpr const char* kContinuityMinEdge = "SB_ContinuityMinEdge";
inline constexpr const char* kContinuityMaxEdge = "SB_ContinuityMaxEdge";
inline constexpr const char* kScaleFactorMinEdge = "SB_ScaleFactorMinEdge";
inline constexpr const char* kScaleFactorMaxEdge = "SB_ScaleFactorMaxEdge";
inline constexpr const char* kLengthRatioEdge = "SB_LengthRatioEdge";
inline constexpr const char* kPartialMinFlag = "SB_PartialMinFlag";
inline constexpr const char* kPartialMaxFlag = "SB_PartialMaxFlag";
inline constexpr const char* kLimitMinFlag = "SB_LimitMinFlag";
inline constexpr const char* kLimitMaxFlag = "SB_LimitMaxFlag";
inline constexpr const char* kInvertFlag = "SB_InvertFlag";
inline constexpr const char* kAngleMinFlag = "SB_AngleMinFlag";
inline constexpr const char* kAngleMaxFlag = "SB_AngleMaxFlag";
inline constexpr const char* kAngleMinEdge = "SB_AngleMinEdge";
inline constexpr const char* kAngleMaxEdge = "SB_AngleMaxEdge";
inline constexpr const char* kSmoothFlag = "SB_SmoothFlag";
inline constexpr const char* kSmoothFactor = "SB_SmoothFactor";
inline constexpr const char* kRaiseDegreeFlag = "SB_RaiseDegreeFlag";
inline constexpr const char* kDeviationValueEdge = "SB_DeviationValueEdge";
inline constexpr const char* kDeviationExactPositionEdge = "SB_DeviationExactPositionEdge";
inline constexpr const char* kDeviationResultPositionEdge = "SB_DeviationResultPositionEdge";
inline constexpr const char* kScaleFactorsEdge = "SB_ScaleFactorsEdge";
inline constexpr const char* kScaleLimitsEdge = "SB_ScaleLimitsEdge";
inline constexpr const char* kScaleTangentsEdge = "SB_ScaleTangentsEdge";
inline constexpr const char* kToolArrayCouplingEdge = "SB_ToolArrayCouplingEdge";
inline constexpr const char* kToolArrayScalingEdge = "SB_ToolArrayScalingEdge";
inline constexpr const char* kPositionMinEdge = "SB_PositionMinEdge";
inline constexpr const char* kPositionMaxEdge = "SB_PositionMaxEdge";
inline constexpr const char* kPositionMidEdge = "SB_PositionMidEdge";
inline constexpr const char* kTangentMinEdge = "SB_TangentMinEdge";
inline constexpr const char* kTangentMaxEdge = "SB_TangentMaxEdge";
inline constexpr const char* kTangentMidEdge = "SB_TangentMidEdge";
inline constexpr const char* kRotPlaneMinEdge = "SB_RotPlaneMinEdge";
inline constexpr const char* kRotPlaneMaxEdge = "SB_RotPlaneMaxEdge";
inline constexpr const char* kVectorToolMinEdge = "SB_VectorToolMinEdge";
inline constexpr const char* kVectorToolMaxEdge = "SB_VectorToolMaxEdge";
inline constexpr const char* kVectorToolMidEdge = "SB_VectorToolMidEdge";

// Values of the whole blend
inline constexpr const char* kGapTolerance = "SB_GapTolerance";
inline constexpr const char* kAngleTolerance = "SB_AngleTolerance";
inline constexpr const char* kScaleFactorCoupling = "SB_ScaleFactorCoupling";
inline constexpr const char* kLengthRatioCoupling = "SB_LengthRatioCoupling";
inline constexpr const char* kMatchingFlag = "SB_MatchingFlag";
inline constexpr const char* kShapingFlag = "SB_ShapingFlag";
inline constexpr const char* kCrossDirectionFlag = "SB_CrossDirectionFlag";
inline constexpr const char* kOrthogonalFlag = "SB_OrthogonalFlag";
inline constexpr const char* kJoinFlag = "SB_JoinFlag";
inline constexpr const char* kDeviationFlag = "SB_DeviationFlag";
inline constexpr const char* kDeviationTolerance = "SB_DeviationTolerance";
inline constexpr const char* kFixParameterizationFlag = "SB_FixParameterizationFlag";
inline constexpr const char* kMaxNbSegmentsFlag = "SB_MaxNbSegmentsFlag";
inline constexpr const char* kDegree = "SB_Degree";
inline constexpr const char* kSegments = "SB_Segments";
inline constexpr const char* kAvoidMultipleKnotsFlag = "SB_AvoidMultipleKnotsFlag";
inline constexpr const char* kArcLengthCorrelationFlag = "SB_ArcLengthCorrelationFlag";
inline constexpr const char* kDiscreteSeamShiftFlag = "SB_DiscreteSeamShiftFlag";
inline constexpr const char* kForceC1ApproximationFlag = "SB_ForceC1ApproximationFlag";
inline constexpr const char* kMergeKnotsFlag = "SB_MergeKnotsFlag";
inline constexpr const char* kMergeKnotsTolerance = "SB_MergeKnotsTolerance";
inline constexpr const char* kShortEdgeFlag = "SB_ShortEdgeFlag";
inline constexpr const char* kShortEdgeTolerance = "SB_ShortEdgeTolerance";
inline constexpr const char* kSkipPettySegmentsFlag = "SB_SkipPettySegmentsFlag";
inline constexpr const char* kKeepLinkKnotsFlag = "SB_KeepLinkKnotsFlag";
inline constexpr const char* kForceLinkCouplingFlag = "SB_ForceLinkCouplingFlag";
inline constexpr const char* kForceCubicCouplingMappingFlag = "SB_ForceCubicCouplingMappingFlag";
inline constexpr const char* kForceKnotAtCouplingFlag = "SB_ForceKnotAtCouplingFlag";
inline constexpr const char* kResultDegree = "SB_ResultDegree";
inline constexpr const char* kResultSegments = "SB_ResultSegments";
inline constexpr const char* kEdge0IsCurveFlag = "Edge0IsCurveFlag";
inline constexpr const char* kEdge1IsCurveFlag = "Edge1IsCurveFlag";
inline constexpr const char* kEnableAutoCouplingFlag = "EnableAutoCouplingFlag";

// The control's own: buttons, flags and the tools' context-menu entries
inline constexpr const char* kCurvatureShowButton = "CurvatureShowButton";
inline constexpr const char* kResetDebugOptionsButton = "ResetDebugOptionsButton";
inline constexpr const char* kMatchingAnalysisActivityFlag = "SB_MatchingAnalysisActivityFlag";
inline constexpr const char* kMatchingAnalysisOptionsButton = "SB_MatchingAnalysisOptionsButton";
inline constexpr const char* kMatchingAnalysisAdjustScaleButton = "SB_MatchingAnalysisAdjustScaleButton";
inline constexpr const char* kMatchingShowButton = "MatchingShowButton";              // followed by the instance
inline constexpr const char* kStartCurvesEdgeSelection = "StartCurvesEdgeSelection";  // per side
inline constexpr const char* kAutoApplyFlag = "SB_AutoApplyFlag";
inline constexpr const char* kAverageScaleFactorEdge = "SB_AverageScaleFactorEdge";  // per side
inline constexpr const char* kToolMidContinuity = "ToolMidContinuity";
inline constexpr const char* kToolMidHeaderText = "ToolMidHeaderText";
inline constexpr const char* kToolAngleFlag = "ToolAngleFlag";
inline constexpr const char* kToolPartial = "ToolPartial";
inline constexpr const char* kToolInvert = "ToolInvert";
inline constexpr const char* kToolResetShape = "ToolResetShape";
inline constexpr const char* kToolShapeText = "ToolShapeText";
inline constexpr const char* kToolMatching = "ToolMatching";
inline constexpr const char* kToolOptions = "ToolOptions";
inline constexpr const char* kToolAdjustScale = "ToolAdjustScale";
inline constexpr const char* kToolSelectReferenceEdge = "ToolSelectReferenceEdge";
inline constexpr const char* kToolAddAnyCoupling = "ToolAddAnyCoupling";
inline constexpr const char* kToolRemoveAllCouplings = "ToolRemoveAllCouplings";
inline constexpr const char* kToolAutoCoupling = "ToolAutoCoupling";
inline constexpr const char* kToolAddAnyScaling = "ToolAddAnyScaling";
inline constexpr const char* kToolRemoveAllScalings = "ToolRemoveAllScalings";
inline constexpr const char* kToolEndHeaderText = "ToolEndHeaderText";
inline constexpr const char* kToolEndContinuity = "ToolEndContinuity";
inline constexpr const char* kToolEndAngleFlag = "ToolEndAngleFlag";
inline constexpr const char* kToolEndPartial = "ToolEndPartial";
inline constexpr const char* kToolEndLimit = "ToolEndLimit";
inline constexpr const char* kToolResetEndShape = "ToolResetEndShape";
inline constexpr const char* kToolEdgeCouplingHeaderText = "ToolEdgeCouplingHeaderText";
inline constexpr const char* kToolAddCoupling = "ToolAddCoupling";
inline constexpr const char* kToolRemoveCoupling = "ToolRemoveCoupling";
inline constexpr const char* kToolEdgeScalingHeaderText = "ToolEdgeScalingHeaderText";
inline constexpr const char* kToolAddScaling = "ToolAddScaling";
inline constexpr const char* kToolRemoveScaling = "ToolRemoveScaling";
inline constexpr const char* kToolLimit = "ToolLimit";

// Of the instant analyses (per side, after the matching analysis's key)
inline constexpr const char* kDiagModeEdge = "SMD_DiagModeEdge";
inline constexpr const char* kAdjustScaleButtonEdge = "SMD_AdjustScaleButtonEdge";

// The stems of a side's start (0) and end (1)
inline constexpr const char* kContinuityEnd[2] = {kContinuityMinEdge, kContinuityMaxEdge};
inline constexpr const char* kScaleFactorEnd[2] = {kScaleFactorMinEdge, kScaleFactorMaxEdge};
inline constexpr const char* kPartialEnd[2] = {kPartialMinFlag, kPartialMaxFlag};
inline constexpr const char* kLimitEnd[2] = {kLimitMinFlag, kLimitMaxFlag};
inline constexpr const char* kAngleFlagEnd[2] = {kAngleMinFlag, kAngleMaxFlag};
inline constexpr const char* kAngleEnd[2] = {kAngleMinEdge, kAngleMaxEdge};
inline constexpr const char* kPositionEnd[2] = {kPositionMinEdge, kPositionMaxEdge};
inline constexpr const char* kTangentEnd[2] = {kTangentMinEdge, kTangentMaxEdge};
inline constexpr const char* kRotPlaneEnd[2] = {kRotPlaneMinEdge, kRotPlaneMaxEdge};

inline constexpr double kPiHalf = 1.5707963267948966;
inline constexpr double kFiveDegrees = 0.08726646259971647;
inline constexpr double kHundredSeventyFiveDegrees = 3.0543261909900767;
inline constexpr int kUnsetInt = 2147483646;
inline constexpr double kLargest = 1.7976931348623157e308;
inline constexpr double kSmallest = 2.2250738585072014e-308;

inline constexpr KAM_ParameterRange kContinuityRange = {0, 3, 1};
inline constexpr KAM_ParameterRange kScaleRange = {0.05, 2.5, 0.05};
inline constexpr KAM_ParameterRange kEndAngleRange = {kFiveDegrees, kHundredSeventyFiveDegrees, kFiveDegrees};

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedCurvesEdge, .type = ParTypeObjectList, .sided = true},
    {.key = kSelectedSurface, .type = ParTypeObjectList, .persist = 0, .sided = true},
    {.key = kSurfaceEdgeSide, .type = ParTypeIntValue, .value = -1, .persist = 0, .sided = true},
    {.key = kSurfaceEdgeReverse, .type = ParTypeBoolValue, .persist = 0, .sided = true},
    {.key = kBlendEdgeCurve, .type = ParTypeObjectList, .persist = 0, .sided = true},
    {.key = kCrossIsoCurve, .type = ParTypeObjectList, .persist = 0, .sided = true},
    {.key = kInitialInvertFlag, .type = ParTypeBoolValue, .sided = true},
    GapToleranceRow(kGapTolerance),
    {.key = kAngleTolerance,
     .type = ParTypeAngleValue,
     .value = kFiveDegrees,
     .range = {0.1 * 0.017453292519943295, 2 * 3.141592653589793, kFiveDegrees}},
    {.key = kBlendSurfaceEdge, .type = ParTypeObjectList, .persist = 0, .sided = true},
    {.key = kContinuityEdge, .type = ParTypeIntValue, .value = 1, .sided = true, .range = kContinuityRange},
    {.key = kContinuityMinEdge, .type = ParTypeIntValue, .value = 3, .sided = true, .range = kContinuityRange},
    {.key = kContinuityMaxEdge, .type = ParTypeIntValue, .value = 3, .sided = true, .range = kContinuityRange},
    {.key = kScaleFactorMinEdge, .type = ParTypeDoubleValue, .value = 1.0, .range = kScaleRange, .side = 0},
    {.key = kScaleFactorMaxEdge, .type = ParTypeDoubleValue, .value = 1.0, .range = kScaleRange, .side = 0},
    {.key = kScaleFactorMinEdge, .type = ParTypeDoubleValue, .value = 1.0, .range = kScaleRange, .side = 1},
    {.key = kScaleFactorMaxEdge, .type = ParTypeDoubleValue, .value = 1.0, .range = kScaleRange, .side = 1},
    {.key = kScaleFactorCoupling, .type = ParTypeBoolValue},
    {.key = kLengthRatioEdge, .type = ParTypeDoubleValue, .value = 1.0, .sided = true, .range = kScaleRange},
    {.key = kLengthRatioCoupling, .type = ParTypeBoolValue},
    {.key = kPartialMinFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kPartialMaxFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kLimitMinFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kLimitMaxFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kInvertFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kAngleMinFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kAngleMaxFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kAngleMinEdge, .type = ParTypeAngleValue, .value = kPiHalf, .sided = true, .range = kEndAngleRange},
    {.key = kAngleMaxEdge, .type = ParTypeAngleValue, .value = kPiHalf, .sided = true, .range = kEndAngleRange},
    {.key = kSmoothFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kSmoothFactor, .type = ParTypeDoubleValue, .value = 0.02, .sided = true, .range = {0, 1, 0.01}},
    {.key = kRaiseDegreeFlag, .type = ParTypeBoolValue, .sided = true},
    {.key = kMatchingFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kShapingFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kCrossDirectionFlag, .type = ParTypeBoolValue},
    {.key = kOrthogonalFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kJoinFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kDeviationFlag, .type = ParTypeBoolValue},
    {.key = kDeviationTolerance, .type = ParTypeDoubleValue, .value = 0.001, .range = {0.001, 10, 0.01}},
    {.key = kFixParameterizationFlag, .type = ParTypeBoolValue},
    {.key = kMaxNbSegmentsFlag, .type = ParTypeBoolValue},
    {.key = kDegree, .type = ParTypeIntValue, .value = 5, .range = {1, 7, 1}},
    {.key = kSegments, .type = ParTypeIntValue, .value = 1, .range = {1, 36, 1}},
    {.key = kAvoidMultipleKnotsFlag, .type = ParTypeBoolValue},
    {.key = kArcLengthCorrelationFlag, .type = ParTypeBoolValue},
    {.key = kDiscreteSeamShiftFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kForceC1ApproximationFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kMergeKnotsFlag, .type = ParTypeBoolValue},
    {.key = kMergeKnotsTolerance, .type = ParTypeDoubleValue, .value = 0.1, .range = {0.01, 0.49, 0.05}},
    {.key = kShortEdgeFlag, .type = ParTypeBoolValue},
    {.key = kShortEdgeTolerance, .type = ParTypeDoubleValue, .value = 1.0, .range = {kSmallest, kLargest, 0.1}},
    {.key = kSkipPettySegmentsFlag, .type = ParTypeBoolValue},
    {.key = kKeepLinkKnotsFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kForceLinkCouplingFlag, .type = ParTypeBoolValue},
    {.key = kForceCubicCouplingMappingFlag, .type = ParTypeBoolValue, .value = 1},
    {.key = kForceKnotAtCouplingFlag, .type = ParTypeBoolValue},
    {.key = kDeviationValueEdge, .type = ParTypeDoubleValue, .value = KAM_UNSET_VALUE, .sided = true},
    {.key = kDeviationExactPositionEdge, .type = ParTypePoint, .persist = 0, .side = 0, .valued = true},
    {.key = kDeviationResultPositionEdge, .type = ParTypePoint, .persist = 0, .side = 0, .valued = true},
    {.key = kDeviationExactPositionEdge, .type = ParTypePoint, .persist = 0, .side = 1, .valued = true},
    {.key = kDeviationResultPositionEdge, .type = ParTypePoint, .persist = 0, .side = 1, .valued = true},
    {.key = kResultDegree, .type = ParTypeIntValue, .value = kUnsetInt},
    {.key = kResultSegments, .type = ParTypeIntValue, .value = kUnsetInt},
    {.key = kEdge0IsCurveFlag, .type = ParTypeBoolValue, .persist = 0},
    {.key = kEdge1IsCurveFlag, .type = ParTypeBoolValue, .persist = 0},
    {.key = kEnableAutoCouplingFlag, .type = ParTypeBoolValue, .persist = 0},
    {.key = kScaleFactorsEdge, .type = ParTypeDoubleListValue, .persist = 0, .sided = true},
    {.key = kScaleLimitsEdge, .type = ParTypeBoolListValue, .persist = 0, .sided = true},
    {.key = kScaleTangentsEdge, .type = ParTypeVectorList, .persist = 0, .sided = true},
    {.key = kToolArrayCouplingEdge, .type = kRowPointToolArray, .sided = true},
    {.key = kToolArrayScalingEdge, .type = kRowVectorToolArray, .sided = true},
    {.key = kPositionMinEdge, .type = ParTypePoint, .side = 0, .valued = true},
    {.key = kPositionMaxEdge, .type = ParTypePoint, .side = 0, .valued = true},
    {.key = kPositionMidEdge, .type = ParTypePoint, .side = 0, .valued = true},
    {.key = kPositionMinEdge, .type = ParTypePoint, .side = 1, .valued = true},
    {.key = kPositionMaxEdge, .type = ParTypePoint, .side = 1, .valued = true},
    {.key = kPositionMidEdge, .type = ParTypePoint, .side = 1, .valued = true},
    {.key = kTangentMinEdge, .type = ParTypeVector, .value = 1, .side = 0, .valued = true},
    {.key = kTangentMaxEdge, .type = ParTypeVector, .value = 1, .side = 0, .valued = true},
    {.key = kTangentMidEdge, .type = ParTypeVector, .value = 1, .side = 0, .valued = true},
    {.key = kTangentMinEdge, .type = ParTypeVector, .value = 1, .side = 1, .valued = true},
    {.key = kTangentMaxEdge, .type = ParTypeVector, .value = 1, .side = 1, .valued = true},
    {.key = kTangentMidEdge, .type = ParTypeVector, .value = 1, .side = 1, .valued = true},
    {.key = kRotPlaneMinEdge, .type = ParTypePlane, .side = 0},
    {.key = kRotPlaneMaxEdge, .type = ParTypePlane, .side = 0},
    {.key = kRotPlaneMinEdge, .type = ParTypePlane, .side = 1},
    {.key = kRotPlaneMaxEdge, .type = ParTypePlane, .side = 1},
    {.key = kSnapObjEdge, .type = ParTypeObjectList, .persist = 0, .sided = true},
    {.key = kVectorToolMinEdge, .type = kRowVectorTool, .side = 0},
    {.key = kVectorToolMaxEdge, .type = kRowVectorTool, .side = 0},
    {.key = kVectorToolMidEdge, .type = kRowVectorTool, .side = 0},
    {.key = kVectorToolMinEdge, .type = kRowVectorTool, .side = 1},
    {.key = kVectorToolMaxEdge, .type = kRowVectorTool, .side = 1},
    {.key = kVectorToolMidEdge, .type = kRowVectorTool, .side = 1},
};

// The control's interface-only parameters, in their order (the header texts come after, with their
// wide-text values).
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kAverageScaleFactorEdge, .type = ParTypeDoubleValue, .value = 1.0, .sided = true, .range = kScaleRange},
};

}  // namespace surface_blend
