// The keys of the Edge Approximation command, each once, and its parameter table: the operator
// defines its list from the table, the control takes the ranges from the same rows, and the dialog
// binds by the same constants.
#pragma once

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

// The kernel's unset integer, for the statistics that have no value yet.
inline constexpr int kEdgeApproxUnsetInt = 2147483646;

namespace edge_approximation {

inline constexpr const char* kListName = "KAM_EdgeReApproximation_ParamList";

// The edge, its button and its brep
inline constexpr const char* kSelectedEdge = "ERA_SelectedEdge";
inline constexpr const char* kSelectEdgeButton = "ERA_SelectEdgeButton";
inline constexpr const char* kSelectedBrep = "ERA_SelectedBrep";

// Values
inline constexpr const char* kDegree = "ERA_Degree";
inline constexpr const char* kImpliedSegments = "ERA_ImpliedSegments";
inline constexpr const char* kMaxSegmentsKey = "ERA_MaxSegments";
inline constexpr const char* kDeviationTolerance = "ERA_DeviationTolerance";
inline constexpr const char* kDiscretizationMode = "ERA_DiscretizationMode";
inline constexpr const char* kDeviationValue = "ERA_DeviationValue";
inline constexpr const char* kDeviationExactPosition = "ERA_DeviationExactPosition";
inline constexpr const char* kDeviationResultPosition = "ERA_DeviationResultPosition";

// The statistics
inline constexpr const char* kOriginalDegree = "ERA_OriginalDegree";
inline constexpr const char* kResultDegree = "ERA_ResultDegree";
inline constexpr const char* kOriginalSegmentCount = "ERA_OriginalSegmentCount";
inline constexpr const char* kResultSegmentCount = "ERA_ResultSegmentCount";

// The control's own
inline constexpr const char* kAnalysisOptionsButton = "ERA_AnalysisOptionsButton";

// The dialog's ranges; stored values outside them are clamped when read.
inline constexpr int kLowestDegree = 3;
inline constexpr int kHighestDegree = 32;
inline constexpr int kFewestSegments = 1;
inline constexpr int kMostSegments = 20;
inline constexpr double kLeastDeviation = 0.001;
inline constexpr double kMostDeviation = 100.0;
inline constexpr int kFirstMode = 0;
inline constexpr int kLastMode = 2;

// The operator's list, in its order.
inline constexpr KAM_ParameterRow kParameters[] = {
    {.key = kSelectedEdge, .type = ParTypeObjectList},
    {.key = kSelectEdgeButton, .type = ParTypeBoolValue},
    {.key = kSelectedBrep, .type = ParTypeObjectList},
    {.key = kDegree, .type = ParTypeIntValue, .value = 4, .range = {kLowestDegree, kHighestDegree, 1}},
    {.key = kImpliedSegments, .type = ParTypeIntValue, .value = kEdgeApproxUnsetInt},
    {.key = kMaxSegmentsKey, .type = ParTypeIntValue, .value = 6, .range = {kFewestSegments, kMostSegments, 1}},
    {.key = kDeviationTolerance,
     .type = ParTypeDoubleValue,
     .value = 0.1,
     .range = {kLeastDeviation, kMostDeviation, 0.1}},
    {.key = kDiscretizationMode, .type = ParTypeIntValue, .value = 0, .range = {kFirstMode, kLastMode, 1}},
    {.key = kDeviationValue, .type = ParTypeDoubleValue, .value = KAM_UNSET_VALUE},
    {.key = kDeviationExactPosition, .type = ParTypePoint, .persist = 0},
    {.key = kDeviationResultPosition, .type = ParTypePoint, .persist = 0},
    {.key = kOriginalDegree, .type = ParTypeIntValue, .value = kEdgeApproxUnsetInt},
    {.key = kResultDegree, .type = ParTypeIntValue, .value = kEdgeApproxUnsetInt},
    {.key = kOriginalSegmentCount, .type = ParTypeIntValue, .value = kEdgeApproxUnsetInt},
    {.key = kResultSegmentCount, .type = ParTypeIntValue, .value = kEdgeApproxUnsetInt},
};

// The control's UI-only parameters.
inline constexpr KAM_ParameterRow kControlParameters[] = {
    {.key = kAnalysisOptionsButton, .type = ParTypeBoolValue},
};

}  // namespace edge_approximation
