// Values the analyses share: the mark of a result that was not computed, the largest graph scale.
#pragma once

// A result of the analysis geometry that was not computed (distinct from the host's unset value).
inline constexpr double kAnalysisUnsetValue = 6.17160506171605e307;

// The largest scaling factor any analysis accepts for its curvature graphs.
inline constexpr double kMaxGraphScalingFactor = 10000000.0;
