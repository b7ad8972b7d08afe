// What the Surface Blend control's sources share beside the keys: the scale factors' bounds and the
// golden section the edge tool's factor weighs the ends by.
#pragma once

#include "commands/blend/shared/scale_factor_bounds.h"
#include "commands/blend/surface_blend/blend_surface_keys.h"
#include "framework/parameters/parameter_values.h"

namespace blend_control {

constexpr double kGolden = 0.6180339887498949;
using blend_scale::Clamp;

}  // namespace blend_control
