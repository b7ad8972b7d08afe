// RhinoProjectPointsToBreps: the host's projection of points along a direction onto polysurfaces.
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
