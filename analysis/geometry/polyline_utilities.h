// Utilities on host polyline curves: crossings of two polylines and of a polyline with a plane, end
// tangents, sub-polylines by index or parameter, splicing one polyline into another, comparing and
// cleaning, and deleting the objects of a pointer array. Returned curves belong to the caller.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

class ON_Interval;
class ON_Plane;
class ON_PolylineCurve;

// Points of two polylines this close are one point.
inline constexpr double kPolylineCoincidence = 1e-5;

// The distinct crossings in the xy plane: each segment pair that meets, a hit within the coincidence
// of the one found before it counted once. 0 for a null input or disjoint boxes.
int CountPolylineIntersections(const ON_PolylineCurve* A, const ON_PolylineCurve* B);
// The first segment, in order, that meets the plane gives the point; a segment lying in the plane
// gives its start. False for a null input, fewer than 2 points, or no crossing.
bool IntersectPolylineWithPlane(const ON_PolylineCurve* A, const ON_Plane* plane, ON_3dPoint& point);
// Unit tangents at both ends, both pointing into the polyline: along the end segments for a straight
// polyline, else the start tangents of the arcs through the three points at each end. False for
// fewer than 2 points or a zero tangent.
bool GetPolylineEndTangents(const ON_PolylineCurve* A, ON_3dVector& start, ON_3dVector& end);
// Points first..last with their parameters; null unless 0 <= first < last < point count.
ON_PolylineCurve* ExtractSubPolyline(const ON_PolylineCurve* A, int first, int last);
// A duplicate when I is A's domain within the coincidence, else the points with parameters in I;
// null for a null curve, an invalid interval or fewer than 2 points inside.
ON_PolylineCurve* ExtractPolylineInInterval(const ON_PolylineCurve* A, const ON_Interval& I);
// A with its part between the vertices nearest B's ends replaced by B (in A's direction), when two of
// B's first, middle and last points lie within tol of A's vertices (never without one end); null
// otherwise.
ON_PolylineCurve* SplicePolyline(const ON_PolylineCurve* A, const ON_PolylineCurve* B, double tol);
// Each point of B moved along d to the line point nearest a vertex of A, then spliced into A; null
// for a null input, |d| < the coincidence or a failed splice.
ON_PolylineCurve* ProjectPolylineAlongVectorAndSplice(const ON_PolylineCurve* A, const ON_PolylineCurve* B,
                                                      const ON_3dVector& d, double tol);
// The same point count, and every point i of A within the coincidence of point i or point n-1-i of B
// (each point on its own).
bool PolylinesCoincide(const ON_PolylineCurve& A, const ON_PolylineCurve& B);
// Removes short segments, an end lying on the rest, and spikes (inner points where the polyline turns
// back within 0.1 degree); a result that is no valid curve is rebuilt from its points. True when
// anything was removed; nothing for fewer than 3 points.
bool CleanPolyline(ON_PolylineCurve& A);

// Deletes every object, nulls the pointers and empties the array; its capacity stays.
template <class T>
void DeleteArrayObjects(ON_SimpleArray<T*>& objects) {
    for (int i = 0; i < objects.Count(); ++i) delete objects[i];
    objects.Zero();
    objects.SetCount(0);
}
