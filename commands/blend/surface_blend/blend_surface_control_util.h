// What the Surface Blend control's sources share beside the keys: the scale factors' bounds and the
// golden section the edge tool's factor weighs the ends by.
#pragma once

#include "commands/blend/surface_blend/blend_surface_keys.h"
#include "framework/parameters/parameter_values.h"

namespace blend_control {

constexpr double kGolden = 0.6180339887498949;
constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 2.5;

inline double Clamp(double v) { return v < kMinScale ? kMinScale : (v > kMaxScale ? kMaxScale : v); }

}  // namespace blend_control
