// Picking under the cursor for the control-point modelling command: a pick line against control
// points, control-polygon legs and rows of surface control points, with the two segment tests they
// rest on; and surface control rows read and written as polylines. No pixel tolerance: the nearest
// candidate to the pick line wins, in world units. Control points are read as Euclidean points.
#pragma once

#include <utility>

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_polyline.h"

class ON_NurbsCurve;
class ON_NurbsSurface;
class ON_PolylineCurve;

// A control point (i, j) or a row (dir, r): row (0, r) is CVs (r, 0 .. nv - 1), row (1, r) is CVs
// (0 .. nu - 1, r).
using KAM_IndexPair = std::pair<int, int>;

// Control polygons
ON_Polyline GetCurveControlPolygon(const ON_NurbsCurve* curve);  // empty without a curve
// A new polyline of the row (the caller owns it); null for dir not 0 or 1 or r out of range.
ON_Polyline* GetControlPolygonPolylines(const ON_NurbsSurface& surface, int dir, int r);
// Writes the row, each CV keeping its weight; false for a bad row or a list shorter than the row.
bool SetSurfaceCVRow(ON_NurbsSurface& surface, const ON_3dPointArray& points, int dir, int r);

// Segment tests
// The distance between the two finite segments.
double IntersectLinesClosest(const ON_Line& a, const ON_Line& b);
// True, with the point on a, when the segments meet within 1e-5, solved in their XY projection (false
// for segments parallel there, also when they meet in space).
bool IntersectLineSegments(const ON_Line& a, const ON_Line& b, ON_3dPoint& point);

// Picks: the index (-1 when nothing qualifies) and the output point.
// The nearest point whose projection falls on the segment (within 1e-5 of its parameter range); the
// first of equal distances. distance stays the largest finite double when none qualifies.
int FindPointNearLine(const ON_Line& segment, const ON_SimpleArray<ON_3dPoint>& points, double& distance);
int FindPolylineVertexNearLine(const ON_Line& segment, const ON_PolylineCurve& polyline, double& distance,
                               ON_3dPoint& point);
// The CV nearest the infinite pick line; point: the pick line's point nearest it.
int PickCurveCV(const ON_Line& pick, const ON_NurbsCurve& curve, ON_3dPoint& point);
// (-1, -1) without CVs; point: the pick line's point nearest the surface point closest to the CV.
KAM_IndexPair PickSurfaceCV(const ON_Line& pick, const ON_NurbsSurface& surface, ON_3dPoint& point);
// The nearest control-polygon leg; point on the leg at its closest approach.
int PickCurveSegment(const ON_Line& pick, const ON_NurbsCurve& curve, ON_3dPoint& point);
int IntersectLineWithPolyline(const ON_Line& pick, const ON_SimpleArray<ON_3dPoint>* points, ON_3dPoint& point);
// The row (dir, r) with the nearest leg ((-1, -1) when none); cv is the leg end nearer the point and
// neighbour (dir, row) the adjacent row on the side of the pick. With boundary_only, only the first
// and last rows of a direction that is not the closed one are tested.
KAM_IndexPair PickSurfaceCVRow(const ON_Line& pick, const ON_NurbsSurface& surface, bool boundary_only,
                               ON_3dPoint& point, KAM_IndexPair& cv, KAM_IndexPair& neighbour);
// Whether the row's boundary may be extrapolated at the end near x: true with at_start set within the
// first fifth of the boundary, cleared within the last; false for a surface closed in either
// direction, dir >= 2 or a point in the middle.
bool PickExtrapolationEnd(const ON_NurbsSurface& surface, bool& at_start, const ON_3dPoint& x, int dir, int r);
