// RhinoMergeCurves: the host's join of line and polyline curves into polylines.
#pragma once

#include "platform/opennurbs/on_curve.h"

// Chains the line and polyline curves of input whose ends meet within the tolerance (0 or less: the
// zero tolerance) into new polyline curves appended to output, in the order of each chain's first
// curve. A chain grows at both ends by the nearest free end, taking pieces reversed unless
// keep_direction, and closes when its ends meet. Other curves are copied to output as they are. The
// caller deletes the output curves. False when nothing was appended.
KAM_PLATFORM_API bool RhinoMergeCurves(const ON_SimpleArray<const ON_Curve*>& input, ON_SimpleArray<ON_Curve*>& output,
                                       double tolerance = ON_ZERO_TOLERANCE, bool keep_direction = false);
