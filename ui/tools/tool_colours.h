// The colours the tool displays draw in (0x00BBGGRR), and the golden-section complement the vector
// tool places its direction handle by.
#pragma once

#include <cstdint>

inline constexpr uint32_t kToolWhite = 0xFFFFFF;
inline constexpr uint32_t kToolBlack = 0;
inline constexpr uint32_t kToolYellow = 0xFFFF;
inline constexpr uint32_t kToolOrange = 42495;
inline constexpr uint32_t kToolRed = 255;
inline constexpr uint32_t kToolGreen = 65280;
inline constexpr double kGoldenSectionComplement = 0.3819660112501051;
