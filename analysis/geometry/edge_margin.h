// The edge margin every measurement, fitting and projection routine takes: the parameter length kept
// free at the border of a domain or face, normalised the one way the face queries clamp tolerances.
#pragma once

#include "document/conversions/face_queries.h"

// 0 or below becomes 1e-4; anything else is held to [1e-6, 0.1].
inline double NormalizeEdgeMargin(double margin) { return ClampFaceQueryTolerance(margin); }
