// The keys and rows that Surface Matching and Surface Align share, written once: both deform a
// surface's edges against references in a step "Matching", through the same tolerances, factors,
// tool widgets and instant matching analysis. Each command's keys header takes them into its own
// namespace.
#pragma once

#include <limits>

#include "framework/parameters/parameter_table.h"
#include "kernel/base/kernel_constants.h"

namespace surface_edge {

inline constexpr const char* kStepName = "Matching";

inline constexpr const char* kReferenceStepType = "ReferenceStepType";
inline constexpr const char* kReferenceTransactionStep = "ReferenceTransactionStep";

// The control's own
inline constexpr const char* kDeviationShowButton = "DeviationShowButton";
inline constexpr const char* kToolMidHeaderText = "ToolMidHeaderText";
inline constexpr const char* kToolMatching = "ToolMatching";
inline constexpr const char* kToolOptions = "ToolOptions";
inline constexpr const char* kToolAdjustScale = "ToolAdjustScale";
inline constexpr const char* kToolSelectReferenceEdge = "ToolSelectReferenceEdge";
inline constexpr const char* kToolEndHeaderText = "ToolEndHeaderText";
inline constexpr const char* kToolEndContinuity = "ToolEndContinuity";

// Of the instant matching analyses (Surface Align's followed by the side's instance)
inline constexpr const char* kDiagMode = "SMD_DiagMode";
inline constexpr const char* kInvertGraph = "SMD_InvertGraph";
inline constexpr const char* kAdjustScaleButton = "SMD_AdjustScaleButton";
inline constexpr const char* kShowMinDeviation = "SMD_ShowMinDeviation";
inline constexpr const char* kShowMaxDeviation = "SMD_ShowMaxDeviation";
inline constexpr const char* kNumberOfPoints = "SMD_NumberOfPoints";

inline constexpr double kFiveDegrees = 5 * KAM_PI / 180;
inline constexpr KAM_ParameterRange kFactorRange = {0, 1, 0.01};

// The rows both lists hold under their own keys.
constexpr KAM_ParameterRow SlotToleranceRow(const char* key) {
    return {.key = key,
            .type = ParTypeDoubleValue,
            .value = 1.0,
            .range = {0.001, std::numeric_limits<double>::max(), 0.1}};
}
constexpr KAM_ParameterRow AngleToleranceRow(const char* key) {
    return {.key = key,
            .type = ParTypeAngleValue,
            .value = kFiveDegrees,
            .range = {KAM_TENTH_DEGREE, KAM_TWO_PI, kFiveDegrees}};
}
constexpr KAM_ParameterRow BlendFactorRow(const char* key) {
    return {.key = key, .type = ParTypeDoubleValue, .value = 1.0, .range = kFactorRange};
}
constexpr KAM_ParameterRow SmoothFactorRow(const char* key) {
    return {.key = key, .type = ParTypeDoubleValue, .value = 0.02, .range = kFactorRange};
}
// Compare with the input, from no step.
inline constexpr KAM_ParameterRow kReferenceStepTypeRow = {
    .key = kReferenceStepType, .type = ParTypeIntValue, .value = 1};
inline constexpr KAM_ParameterRow kReferenceTransactionStepRow = {
    .key = kReferenceTransactionStep, .type = ParTypeIntValue, .value = 0};

}  // namespace surface_edge
