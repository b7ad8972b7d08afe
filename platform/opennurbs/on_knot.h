// Knot vector lookups of the host's free-function form.
#pragma once

#include "platform/opennurbs/on_defines.h"

// The span of a knot vector (order, cv_count, knots without the end knots) whose basis holds t, as
// 0 .. cv_count - order: knot[i + order - 2] <= t < knot[i + order - 1], or with < on the left and <=
// on the right from below (side < 0). Parameters outside the domain take the end spans; 0 for a
// vector that is too short. The hint is accepted for the host's signature and not used.
KAM_PLATFORM_API int ON_NurbsSpanIndex(int order, int cv_count, const double* knot, double t, int side = 0,
                                       int hint = 0);
