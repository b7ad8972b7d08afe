// The pieces of a curve on a face's surface that lie inside the face.
#pragma once

#include "platform/opennurbs/on_array.h"

class ON_Curve;
class ON_CurveOnSurface;
class ON_Surface;

// A parameter point is inside the face within this tolerance.
constexpr double kFaceIsoPointTolerance = 1e-5;

// For a curve on surface whose parameter curve is a polyline: one new curve on the face's surface
// for every run of consecutive parameter points inside the face, the run closed off at each end by
// the boundary point between its last inside and the first outside point, found by halving until the
// two lie closer than tolerance / 2 in space. Each new curve owns a 2D polyline of its parameter points
// and a space polyline of the surface at them, and shows the face (which must outlive it). Runs of
// fewer than 2 points are dropped; a surface that is not a brep face, or a parameter curve that is
// not a polyline, gives an empty list. The caller owns the new curves.
ON_SimpleArray<ON_Curve*> BuildFaceIsoLineMeshes(const ON_CurveOnSurface& curve, const ON_Surface* face,
                                                 double tolerance);
