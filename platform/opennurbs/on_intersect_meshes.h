// Where two meshes meet (on_intersect_meshes.cpp).
#pragma once

#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline.h"

// The cuts of every pair of faces (quads as two triangles) chained into polylines: a chain runs on
// through ends shared by two cuts and stops where one, three or more meet; a closed chain repeats its
// first point. Faces that lie in one plane within the overlap tolerance give overlap polylines
// instead: the closed outlines of the regions where the meshes coincide. Corners within the
// intersection tolerance of the other face's plane count as on it. Tolerances of 0 or less mean
// ON_ZERO_TOLERANCE. False, with both lists emptied, for a missing or invalid mesh; true otherwise,
// also when the meshes do not meet.
KAM_PLATFORM_API bool ON_MeshMeshIntersect(const ON_Mesh* meshA, const ON_Mesh* meshB, ON_ClassArray<ON_Polyline>& x,
                                           ON_ClassArray<ON_Polyline>& overlap_x, double intersection_tolerance = 0.0,
                                           double overlap_tolerance = 0.0);
