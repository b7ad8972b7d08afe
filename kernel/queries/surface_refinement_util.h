// Settling the in-out windows and boxes that the surface refinements take.
#pragma once

#include <cmath>

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/surface.h"
#include "kernel/queries/query_conventions.h"

// Settling of the windows and boxes that the refinements take in-out.

namespace kam_refine {

// A window that is unset or misses t becomes the smooth span at t. False when no usable window
// results (t not a number, or a span that cannot be computed).
[[nodiscard]] inline bool SettleWindow(const KAM_Curve3d_ptr& curve, double t, KAM_Interval& window) {
    if (!KAM_IsNumber(t)) return false;
    if (!WindowHolds(window, t)) CurveSpanAtParameter(curve, t, window);
    return WindowHolds(window, t) && std::isfinite(window.Length());
}

[[nodiscard]] inline bool SettleBox(const KAM_Surface_ptr& surface, double u, double v, KAM_Interval box[2]) {
    if (!KAM_IsNumber(u) || !KAM_IsNumber(v)) return false;
    if (!WindowHolds(box[0], u) || !WindowHolds(box[1], v)) SurfaceSpanAtParameter(surface, u, v, box);
    return WindowHolds(box[0], u) && WindowHolds(box[1], v) && std::isfinite(box[0].Length()) &&
           std::isfinite(box[1].Length());
}

// The window around a fractional sample position, one sample on each side, and the parameter there.
[[nodiscard]] inline bool SampleSeed(const KAM_Array<double>& parameters, double position, double& t,
                                     KAM_Interval& window) {
    t = ParameterAtSamplePosition(parameters, position);
    window = ParameterWindowAtSample(parameters, position, 1);
    return KAM_IsSet(t);
}

}  // namespace kam_refine
