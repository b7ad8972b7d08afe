// The keys of the Helix Surface command, each once: the operator defines them, the control and the
// dialog bind by the same constants.
#pragma once

namespace helix_surf {

inline constexpr const char* kListName = "KAM_HelixSurf_ParamList";
inline constexpr const char* kStepName = "HelixSurf";

// Selections and their buttons
inline constexpr const char* kSelectedCurve = "HSC_SelectedCurve";
inline constexpr const char* kSelectCurveButton = "HSC_SelectCurveButton";
inline constexpr const char* kSelectedStopPoint = "HSC_SelectedStopPoint";
inline constexpr const char* kSelectStopPointButton = "HSC_SelectStopPointButton";

// The axis
inline constexpr const char* kPointOnAxis = "HSC_PointOnAxis";
inline constexpr const char* kTypeOfAxis = "HSC_TypeOfAxis";
inline constexpr const char* kDirectionOfAxis = "HSC_DirectionOfAxis";
inline constexpr const char* kCreateCPlane = "HSC_CreateCPlane";
inline constexpr const char* kSelectCPlane = "HSC_SelectCPlane";
inline constexpr const char* kSuggestAxisButton = "HSC_SuggestAxisButton";
inline constexpr const char* kVectorTool = "HSC_VectorTool";

// The elevation and the range
inline constexpr const char* kCheckUseStopPoint = "HSC_CheckUseStopPoint";
inline constexpr const char* kStopPoint = "HSC_StopPoint";
inline constexpr const char* kLiftAngle = "HSC_LiftAngle";
inline constexpr const char* kRangeRotationFrom = "HSC_RangeRotationFrom";
inline constexpr const char* kRangeRotationTo = "HSC_RangeRotationTo";

// The profile limits and their handles
inline constexpr const char* kPositionMin = "HSC_PositionMin";
inline constexpr const char* kPositionMax = "HSC_PositionMax";
inline constexpr const char* kPointToolMin = "HSC_PointToolMin";
inline constexpr const char* kPointToolMax = "HSC_PointToolMax";

// The deviation from the exact sweep
inline constexpr const char* kDeviationValue = "HSC_DeviationValue";
inline constexpr const char* kDeviationExactPosition = "HSC_DeviationExactPosition";
inline constexpr const char* kDeviationResultPosition = "HSC_DeviationResultPosition";
inline constexpr const char* kDeviationValueFlag = "HSC_DeviationValueFlag";

}  // namespace helix_surf
