// The bits of a tool list's attribute parameters and the codes of its "UiTool_Event", as the tools in
// ui/tools read and write them, named once for the controls that set and test them.
#pragma once

namespace tool_bits {

// "UiTool_Attributes" of a point or vector tool.
inline constexpr int kShown = 0x1;
inline constexpr int kEnabled = 0x2;
inline constexpr int kLabelOnlyWhenHot = 0x100;
inline constexpr int kKeepOnReference = 0x10000;
inline constexpr int kSnapToSnapping = 0x40000;
inline constexpr int kReferenceChanged = 0x1000000;
inline constexpr int kSnappingChanged = 0x4000000;

// "Attributes" of a point tool.
inline constexpr int kPointFixed = 0x2;
inline constexpr int kPointLabelShown = 0x400;

// "VectorTool_Attributes".
inline constexpr int kVectorTipFixed = 0x1;
inline constexpr int kVectorInRotationPlane = 0x4;
inline constexpr int kVectorBaseFixed = 0x8;
inline constexpr int kVectorDirectionFixed = 0x20;
inline constexpr int kVectorClickHidden = 0x40;
inline constexpr int kVectorSnapAngle = 0x100;
inline constexpr int kVectorLimitAngle = 0x200;
inline constexpr int kVectorLengthShown = 0x1000;
inline constexpr int kVectorTextShown = 0x4000;

// "UiTool_Attributes" of a plane tool: the plane shown, and the bit the shown plane clears.
inline constexpr int kPlaneShown = 0x2;
inline constexpr int kPlaneHidden = 0x1;
// "PlaneTool_Attributes": the origin and axis handles, the origin point and the x and y axis lines.
inline constexpr int kPlaneHandlesAndAxes = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | 0x2000 | 0x4000;

// "UiTool_Event": a point tool moved, or a vector tool's base moved, turned, its tip moved, clicked.
inline constexpr int kEventMoved = 0x10000000;
inline constexpr int kEventVectorTurned = 0x20000000;
inline constexpr int kEventVectorTipMoved = 0x30000000;
inline constexpr int kEventVectorClicked = static_cast<int>(0xb0000000u);

}  // namespace tool_bits
