// Closest points between trimmed faces, a surface and a face, and a curve and a face.
#pragma once

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

class KAM_Face;

// The queries work on the faces' surfaces first, then respect the trims: a foot point outside its
// face is replaced by a query on the loop it violates (the outer loop, or the hole it lies in).

// The two sample intervals around x in an ascending list: [p[0], p[1]] at the first value,
// [p[n-2], p[n-1]] at the last, [p[j-1], p[j+1]] at an inner sample p[j]. Unset for an empty list
// or x outside the list (or not a number).
KAM_Interval SampleBracketAtParameter(const KAM_Array<double>& p, double x);

// The nearest pair of samples of face A (counts[0] x counts[1] per pass) and of face B (30 x 30),
// both inside their faces, in passes over shrinking windows until A's are no longer than limitsA
// and B's no longer than limitsB, or a pair lies within 1e-5. False, outputs untouched, for an
// invalid face; false with the unset point, 2D points and distance when no admissible pair exists.
[[nodiscard]] bool ClosestSamplePairOfFaces(const KAM_Face& a, const KAM_Face& b, const int counts[2],
                                            const double limitsA[2], const double limitsB[2], KAM_Point3d& pointA,
                                            KAM_Point2d& uvA, KAM_Point3d& pointB, KAM_Point2d& uvB, double& distance);
// The unset value, outputs untouched, for an invalid face; the unset value and the unset points
// when neither face has a sample inside it that could seed the search.
double ClosestPointsBetweenFaces(const KAM_Face& a, const KAM_Face& b, KAM_Point3d* pointA, KAM_Point3d* pointB);
// The surface as a face with its natural boundary against the face.
double ClosestPointsSurfaceFace(const KAM_Surface_ptr& surface, const KAM_Face& face, KAM_Point3d* surfacePoint,
                                KAM_Point3d* facePoint);
// Invalid curve or face: the unset points, t and (u, v), and the unset value.
double ClosestPointsCurveFace(const KAM_Curve3d_ptr& curve, const KAM_Face& face, KAM_Point3d* curvePoint,
                              KAM_Point3d* facePoint, double* t, KAM_Point2d* uv);
