// What the object and point getters share: a pick answer made into an object reference (its
// component, its curve or surface parameter and its 2D point in a view), the closest points of the
// geometry kinds, and conversions between a view's window and the world.
#pragma once

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_obj_ref.h"

class CRhinoView;
class ON_Geometry;

// The reference a pick makes. At a world point: curves and edges get the parameter of their closest
// point, surfaces, faces and single-face breps their (u, v), and *on_object (when given) the closest
// point of the picked geometry (the pick point for points, instances and other kinds). Without a
// point the 2D point is that of the picked geometry's box centre. The 2D point is the window point
// of the active view; none without a view.
KAM_PLATFORM_API CRhinoObjRef RhinoPickReference(const CRhinoScriptAnswer& pick, const CRhinoView* view,
                                                 ON_3dPoint* on_object);

// The closest point of a curve, surface, brep or mesh to p; false (p untouched) for other kinds or
// when the search fails. t receives the curve parameter, or the surface's (u, v) in t[0], t[1].
KAM_PLATFORM_API bool RhinoClosestPoint(const ON_Geometry& geometry, const ON_3dPoint& p, ON_3dPoint& closest,
                                        double t[2]);

// A world point's window point in the view; false when the viewport cannot tell.
bool RhinoWorldToWindow(const CRhinoView& view, const ON_3dPoint& world, ON_2dPoint& window);
// The frustum line through a window point of the view.
bool RhinoWindowLine(const CRhinoView& view, double x, double y, ON_Line& line);
// Where a line meets a plane; false when it runs parallel to it.
bool RhinoLinePlane(const ON_Line& line, const ON_Plane& plane, ON_3dPoint& point);
