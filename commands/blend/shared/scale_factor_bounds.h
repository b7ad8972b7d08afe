// The bounds the blend commands keep a shape factor within when a tool drag or a coupling sets it.
#pragma once

namespace blend_scale {

constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 2.5;

inline double Clamp(double v) { return v < kMinScale ? kMinScale : (v > kMaxScale ? kMaxScale : v); }

}  // namespace blend_scale
