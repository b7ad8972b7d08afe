// Small operations on host faces, trims, curves, surfaces and meshes that the picking, editing,
// section and intersection operations and the analyses share: trim control points in space, extended
// and cut copies, boundary iso-curves and the boundary nearest another object, knot iso-lines,
// polyline blends, and three mesh operations; the outer loop's box and its rectangle test, which the
// face queries need too, are theirs (face_queries.h, included here). Every returned object is new and
// belongs to the caller; no state is kept.
#pragma once

#include "document/conversions/face_queries.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_point.h"

class ON_BrepFace;
class ON_BrepLoop;
class ON_BrepTrim;
class ON_Curve;
class ON_Interval;
class ON_Line;
class ON_Mesh;
class ON_NurbsCurve;
class ON_NurbsSurface;
class ON_Plane;
class ON_Polyline;
class ON_PolylineCurve;
class ON_Surface;

// Boundary codes of a surface with domain [us, ue] x [vs, ve].
enum KAM_SurfaceBoundary : int {
    kBoundaryUStart = 1,  // the iso-curve at u = us
    kBoundaryVEnd = 2,    // v = ve
    kBoundaryUEnd = 3,    // u = ue
    kBoundaryVStart = 4,  // v = vs
};

// Trims
// The space points of the trim's NURBS control points taken as (u, v); a pair outside the domain is
// placed on the tangent plane at the nearest domain point. False at the first failed evaluation.
bool GetTrimControlPointsOnSurface(const ON_BrepTrim& trim, ON_3dPointArray& points);
// The space points of the trim at its span knots (ends included).
bool GetTrimSpanPointsOnSurface(const ON_BrepTrim& trim, ON_3dPointArray& points);

// Extended and cut copies: null on failure
ON_Curve* ExtendCurveByFraction(const ON_Curve* curve, double fraction);
ON_Surface* ExtendSurfaceByFraction(const ON_Surface* surface, double fraction);
// side 0 the start of dir, any other the end; null for fraction <= 1e-5 or dir not 0 or 1.
ON_Surface* ExtendSurfaceSide(const ON_Surface* surface, int dir, int side, double fraction);
// The curve over the interval (a duplicate when it is the domain within 1e-5).
ON_Curve* ExtractSubCurve(const ON_Curve* curve, const ON_Interval& interval);
// 1 when the part before t is longer than the part after it, 2 otherwise, -1 on failure.
int CompareCurveSplitLengths(const ON_Curve* curve, double t);

// Boundaries
ON_Curve* GetSurfaceIsoCurve(const ON_Surface* surface, int code);
// The boundary iso-curve's NURBS form; null for an invalid surface or code, an empty curve when the
// iso-curve cannot be made.
ON_NurbsCurve* GetSurfaceBoundaryNurbsCurve(const ON_NurbsSurface* surface, int code);
// The code whose boundary lies nearest: the sum of closest distances of 10 samples (at k/11 of the
// boundary, k < 10) to the curve, of 20 samples (k/21) to the surface; the later code on ties. -1
// without both objects.
int FindBoundaryClosestToCurve(const ON_Surface* surface, const ON_Curve* curve);
int FindBoundaryClosestToSurface(const ON_Surface* surface, const ON_Surface* other);
// FindBoundaryClosestToCurve under the name the analysis geometry uses.
inline int FindSurfaceSideNearestCurve(const ON_Surface* surface, const ON_Curve* curve) {
    return FindBoundaryClosestToCurve(surface, curve);
}

// Iso-lines and points
// The iso-curves at the interior span knots of dir, 30 samples each; empty without a surface or for
// dir not 0 or 1.
ON_SimpleArray<ON_PolylineCurve*> GetKnotIsoPolylines(const ON_Surface* surface, int dir);
// The surface point closest to CV (i, j); the unset point when there is none.
ON_3dPoint GetSurfaceCVPoint(const ON_NurbsSurface& surface, int i, int j);
// The vector's direction carried into the plane: the difference of the plane's closest points to 1000
// times the unitized vector and to the origin (not unitized); out untouched without a plane or for a
// zero vector.
void ProjectVectorToPlane(ON_3dVector& out, const ON_3dVector& vector, const ON_Plane* plane);
// The direction projected into the plane, unitized; out untouched without a plane.
void ProjectPointToPlaneDirection(const ON_3dVector& direction, const ON_Plane* plane, ON_3dVector& out);
// Among the polyline's vertices whose closest parameter on the line lies in [0, 1] (within 1e-5), the
// index of the one nearest the line, its distance and the line point; -1 when there is none (the
// distance is then the largest double and the point unchanged).
int FindClosestPolylineSegment(const ON_Line& line, const ON_PolylineCurve& polyline, double& distance,
                               ON_3dPoint& point);
// out = (1 - f) B + f A point by point; false for f > 1, an invalid polyline or differing counts.
bool BlendPolylines(const ON_Polyline& a, const ON_Polyline& b, double f, ON_3dPointArray& out);

// Meshes
// One mesh of all the faces, shared points combined; null for an empty list or an invalid result.
ON_Mesh* JoinMeshes(const ON_SimpleArray<const ON_Mesh*>& meshes);
// The naked edges joined (within 0.1) into polylines appended to out; the index, among the joined
// curves, of the one with the most points, or -1 when nothing was joined.
int GetMeshBoundaryPolylines(const ON_Mesh& mesh, ON_SimpleArray<ON_PolylineCurve*>& out);
// The faces across each topology edge of face f (3 edges of a triangle, 4 of a quad, in edge order),
// in the edge's face order, f itself left out, appended to out (a face sharing two edges is listed
// twice). Coincident vertices are one topology vertex, so faces meet across welded seams; faces that
// touch only at a vertex are not listed. The number appended, or -1 without appending when f is not
// a face of the mesh.
int GetMeshFaceNeighbours(const ON_Mesh& mesh, int f, ON_SimpleArray<int>& out);
// The topology vertex locations of face f's corners in face order: 3 for a triangle (points[3]
// repeats points[2]), 4 for a quad, -1 when f is not a face or the topology gives no corners.
int GetMeshFaceCorners(const ON_Mesh& mesh, int f, ON_3dPoint points[4]);
// The unitized mean of the first n face normals (computed first when the mesh has none); false for a
// mesh without faces or n < 1.
bool ComputeMeshFaceNormal(ON_Mesh& mesh, ON_3dVector& normal, int n);
