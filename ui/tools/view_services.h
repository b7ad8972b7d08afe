// Pixel sizing and the conversions between world points, view pixels, screen-port pixels and desktop
// pixels that the tool displays and the graphical environment share.
#pragma once

#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_viewport.h"

class CRhinoView;
class CRhinoDisplayPipeline;

// n pixels as a world length at a point; 0 for an invalid viewport or a point it cannot scale.
double PixelsToWorld(const ON_Viewport& viewport, double pixels, const ON_3dPoint& at);
// World point to desktop pixel through the view's viewport, the view pixel truncated first; false
// without a transform or for a pixel that is not a finite int.
bool WorldToDesktop(const ON_3dPoint& point, const CRhinoView& view, ON_2dPoint& desktop);
// The same on the active view; false without one.
bool WorldToDesktop(const ON_3dPoint& point, ON_2dPoint& desktop);
// World point to the pipeline viewport's screen-port pixel.
bool WorldToPort(const ON_3dPoint& point, const CRhinoDisplayPipeline& pipeline, ON_2dPoint& port);
// Moves the point to the nearest point of the frustum line through a screen-port pixel; false, and
// the point unchanged, when there is no line.
bool ClosestPointOnPortPickLine(ON_3dPoint& point, const ON_2dPoint& port, const CRhinoDisplayPipeline& pipeline);
// Moves the point along the active view's pick line through a desktop pixel, keeping its depth: the
// line meets the plane through the point perpendicular to the camera direction. False, and the
// point unchanged, without an active view, a valid viewport or a pick line.
bool MoveToPickLineAtDepth(ON_3dPoint& point, const ON_2dPoint& desktop);
// Strictly inside the frustum's bottom, top, left and right planes; near and far are not tested.
bool IsInFrustumSides(const ON_Viewport& viewport, const ON_3dPoint& point);
// Flat index i: entry i / 2 of the 11 unit-circle directions at 36° steps, cosine for even i, sine
// for odd i; 0 outside 0..21.
double UnitCircleTable(int i);
