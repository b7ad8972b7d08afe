// Values the analysis geometry shares: the mark of a result that was not computed.
#pragma once

// A result of the analysis geometry that was not computed (distinct from the host's unset value).
inline constexpr double kAnalysisUnsetValue = 6.17160506171605e307;
