// The bits of a tool list's attributes that controls set and test, and the events a vector tool's
// TakeEvent returns, named once for every control.
#pragma once

namespace tool_bits {

// "UiTool_Attributes"
constexpr int kShown = 0x1;
constexpr int kEnabled = 0x2;
constexpr int kOnReference = 0x10000;  // the base handle stays on the reference geometry
constexpr int kSnaps = 0x40000;
constexpr int kReferenceChanged = 0x1000000;
constexpr int kSnappingChanged = 0x4000000;

// "VectorTool_Attributes"
constexpr int kNoReference = 0x8;
constexpr int kLabelled = 0x4000;  // the tool shows its text

// What TakeEvent returns after a gesture.
constexpr int kBaseMoved = 0x10000000;
constexpr int kRotated = 0x20000000;
constexpr int kTipMoved = 0x30000000;
constexpr int kClicked = static_cast<int>(0xB0000000u);

}  // namespace tool_bits
