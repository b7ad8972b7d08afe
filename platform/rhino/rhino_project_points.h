// RhinoProjectPointsToBreps: the host's projection of points along a direction onto polysurfaces;
// RhinoBrepClosestPoint: the point of a polysurface nearest to a point, trims respected.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/opennurbs_api.h"

class ON_Brep;

// Every place where the line through a point along dir (both ways) meets a face of a brep inside its
// trims, appended to output point by point, brep by brep and face by face; indices, when given, gets
// the index of the point each output came from. A point within the tolerance of a trim counts as
// inside. False when nothing was appended or dir is zero.
KAM_PLATFORM_API bool RhinoProjectPointsToBreps(const ON_SimpleArray<const ON_Brep*>& breps,
                                                const ON_SimpleArray<ON_3dPoint>& points, const ON_3dVector& dir,
                                                ON_SimpleArray<ON_3dPoint>& output, double tolerance,
                                                ON_SimpleArray<int>* indices = nullptr);

// The point of the brep's faces, inside their trims, nearest to p (no distance limit): per face the
// closest point of its surface when it lies inside the trims, else the nearest point of the face's
// edges; the nearest over all faces, the earlier of equal ones. face_index, when given, gets the
// face. False for a brep without a face that answers.
KAM_PLATFORM_API bool RhinoBrepClosestPoint(const ON_Brep& brep, const ON_3dPoint& p, ON_3dPoint& closest,
                                            int* face_index = nullptr);
