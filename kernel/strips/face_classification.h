// The point classification of a trimmed face and of a plane polygon, and the face point tolerance.
#pragma once

#include "kernel/base/point2d.h"
#include "kernel/base/winding_number.h"
#include "kernel/nurbs/polyline_curve2d.h"

class KAM_Face;

// Answers of the point classification of a trimmed face (KAM_Face::ClassifyPoints) beside -1
// (inside the face, or on loop 0 with the boundary flag), 0 (outside), j >= 1 (inside hole j) and
// -(j + 1) (on hole j, with the boundary flag).
inline constexpr int KAM_FACE_POINT_UNCLASSIFIED = 2147483646;

// Parameter-plane point tests: a tolerance at or below 0 becomes 1e-5, a positive one is held in
// [1.490116119385e-8, 0.01].
inline constexpr double KAM_FACE_POINT_DEFAULT_TOLERANCE = 1e-5;
inline constexpr double KAM_FACE_POINT_MAX_TOLERANCE = 0.01;
double FacePointTolerance(double tolerance);

// The winding number of the closed polygon around the point (0 outside, the sign following the
// polygon's orientation), KAM_WINDING_ON_BOUNDARY when the point lies within the tolerance of an
// edge, KAM_WINDING_TOO_FEW_POINTS for fewer than 3 vertices (the codes of WindingNumber2d, which
// answers the rest).
int ClassifyPointInPolygon2d(const KAM_PolylineCurve2d& polygon, const KAM_Point2d& point, double tolerance);

// KAM_Face::ClassifyPoints of the one point: its code, and its boundary flag in onBoundary.
int ClassifyPointsInFace(const KAM_Face& face, const KAM_Point2d& point, unsigned char& onBoundary, double tolerance);
