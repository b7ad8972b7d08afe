// The chord tolerance that face tessellation takes from the active document: the conversions need it,
// and so do the host services and the commands above them. User-interface thread only.
#pragma once

// The chord tolerance without a document or with an unset tolerance: half of 0.01.
inline constexpr double kNoDocumentChordTolerance = 0.005;
// Half the active document's absolute tolerance, at most 0.05 (tolerances above 0.1 count as 0.1);
// kNoDocumentChordTolerance without a document or with an unset tolerance.
double GetActiveDocumentChordTolerance();
