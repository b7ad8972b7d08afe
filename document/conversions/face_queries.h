// Queries of a trimmed face in its parameter plane: the outer loop's box and whether its trims run
// along it, whether a point lies inside, which intervals of a 2D curve and which runs of a point sequence lie inside,
// whether a direction leads in, whether the face is untrimmed; and border polylines in space for wireframes. No state:
// safe from worker threads as long as the faces they read are not changed meanwhile.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

class ON_BoundingBox;
class ON_BrepFace;
class ON_BrepLoop;
class ON_Curve;
class ON_Interval;
class ON_Object;
class ON_Polyline;
class ON_PolylineCurve;
class ON_Surface;
class ON_X_EVENT;

// The outer loop's box
// The parameter box of the outer loop (x and y hold u and v), its sides clamped to the surface's domain
// (the face's own surface when null); for 0 < shrink < 0.5 each side strictly inside the domain is
// pulled in by shrink times the box width in its direction. An empty box, and true, without an outer loop.
bool GetFaceOuterLoopBox(const ON_BrepFace& face, ON_BoundingBox& box, double shrink, const ON_Surface* surface);
// True when every trim of the outer loop runs along a side of the loop's parameter box (the box is
// set in any case it can be); without an outer loop the surface's box, true when there is a surface.
bool GetFaceOuterLoopCorners(const ON_BrepFace& face, ON_BoundingBox& box);
// The same test under the name the analysis geometry uses.
inline bool IsRectangularOuterLoop(const ON_BrepFace& face, ON_BoundingBox& box) {
    return GetFaceOuterLoopCorners(face, box);
}
// The trim test of GetFaceOuterLoopCorners against a box the caller already has (the loop's own).
bool LoopRunsAlongBox(const ON_BrepLoop& loop, const ON_BoundingBox& box);

// Every tolerance below is clamped: <= 0 becomes 1e-4, and the rest is held to [1e-6, 0.1].
double ClampFaceQueryTolerance(double tolerance);

// Inside the trimmed face; points within the tolerance of a trim count as inside. Cheap answers first
// (outside the box, a rectangular face, a point on a trim), then a ray through the nearest side of
// the outer loop's box: crossings at exactly equal ray parameters count once.
bool IsPointInFace(const ON_BrepFace& face, const ON_2dPoint& p, double tolerance);
// The index within its loop of the first trim (loops and trims in order) within the tolerance of p;
// -1 when none.
int FindTrimAtFacePoint(const ON_BrepFace& face, const ON_2dPoint& p, double tolerance);
// 1 when p + d/1000 is inside a valid face, -1 when not, 0 for a direction tiny at the tolerance.
int PointsIntoBrepFace(const ON_BrepFace& face, const ON_2dPoint& p, const ON_2dVector& d, double tolerance);
// A brep face as PointsIntoBrepFace; a plain surface: 1 when p + unit(d) / (2 L) (L the shorter domain
// length) lies strictly inside the domain, -1 when not, 0 for |d| below the tolerance or no object.
int DirectionLeadsIntoFace(const ON_Object* face_or_surface, const ON_2dPoint& p, const ON_2dVector& d,
                           double tolerance);
// The parameter intervals of the 2D curve that lie inside the face, in order; false when the events
// cannot be sorted.
bool ClipCurveToFace(const ON_BrepFace& face, const ON_Curve& curve, ON_SimpleArray<ON_Interval>& out,
                     double tolerance);
// Sorting order of intersection events, a strict weak order: by the parameter where they start on
// the first curve (NaN last), then by type (crossings before overlaps), then by where they end.
int CompareCurveIntersectionEvents(const ON_X_EVENT* a, const ON_X_EVENT* b);
// The runs of consecutive inside points (parameters in x and y) as new polylines (u, v, 0) of at least
// two points, appended to out after it is emptied (the polylines it held are not deleted). Always true.
bool SplitPointsInsideFace(const ON_BrepFace& face, const ON_SimpleArray<ON_3dPoint>& points,
                           ON_SimpleArray<ON_Polyline*>& out, double tolerance);
// The runs of SplitPointsInsideFace over the polyline's vertices, each a new two-dimensional polyline
// curve appended to out (which is not emptied). Always true.
bool SplitPolylineByFace(const ON_BrepFace& face, const ON_PolylineCurve& polyline,
                         ON_SimpleArray<ON_PolylineCurve*>& out, double tolerance);
// One closed polyline in space around the domain of a plain surface (out emptied first), at least 12
// points a span per side; a brep face goes to ComputeFaceBorderPolylines. False for n < 2 or at the
// first failed evaluation.
bool ComputeSurfaceBorderPolylines(const ON_Surface* surface, ON_SimpleArray<ON_Polyline*>& out, int n);
// One polyline in space per span of every trim of the outer and inner loops (at least 12 points each),
// appended to out. False for n <= 1 or when an evaluation fails.
bool ComputeFaceBorderPolylines(const ON_BrepFace& face, ON_SimpleArray<ON_Polyline*>& out, int n);
// True for anything but a brep face, and for a face of one loop that is its surface's whole domain
// (each side within 1e-12 of the domain's length).
bool IsFaceUntrimmed(const ON_Object* object);
