// RegisterDocumentClasses: the builders a reader of stored documents needs before the first read.
#pragma once

// Enters the builders of the document elements and properties, the render data they carry and the
// kernel geometry a feature may hold, so that a stream read in a fresh process finds every class.
// False when one could not be entered.
[[nodiscard]] bool RegisterDocumentClasses();
