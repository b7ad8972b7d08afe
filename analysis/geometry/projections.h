// Projection of points and polylines onto surfaces (trimmed faces), polysurfaces and meshes, along a
// direction or the target's normals, with the places where a projection leaves its target; and the
// parts of a curve on a surface that lie inside a trimmed face. Inputs are borrowed; returned curves
// belong to the caller.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

class ON_Brep;
class ON_BrepFace;
class ON_CurveOnSurface;
class ON_Mesh;
class ON_Plane;
class ON_PolylineCurve;
class ON_Surface;

// A projection line reaches this many bounding-box diagonals of the target to each side of the point.
inline constexpr double kProjectionReach = 3.0;
// In normal mode, a surface's closest point this near (or within the cone below) counts as a hit.
inline constexpr double kNearHitDistance = 0.1;
// In normal mode, a point this near its mesh's closest point is its own projection.
inline constexpr double kOnMeshDistance = 5e-5;
// Parameters of a brep face count when inside it within this.
inline constexpr double kFacePointTolerance = 1e-5;

// Points
// Every candidate on the surface (a brep face: inside its trims only), unsorted: in normal mode first
// the closest point when it is near or straight below P, then where the line through P along d (in
// normal mode the normal at the closest point) meets the surface. Empty for a null surface or an
// invalid direction.
ON_SimpleArray<ON_3dPoint> ProjectPointsToSurfaceAlongVector(const ON_3dPoint& P, bool normal_mode,
                                                             const ON_3dVector& D, const ON_Surface* S);
// Normal mode: the closest point over all faces' surfaces (trims not considered). Otherwise every
// place where the line through P along D meets a face inside its trims.
ON_SimpleArray<ON_3dPoint> ProjectPointsToBrepAlongVector(const ON_3dPoint& P, bool normal_mode, const ON_3dVector& D,
                                                          const ON_Brep* B);
// Where the line through P along D (normal mode: towards the closest mesh point; P itself when it lies
// on the mesh) meets the mesh through its tree; without a hit, the marching search below.
ON_SimpleArray<ON_3dPoint> ProjectPointsToMeshAlongVector(const ON_3dPoint& P, bool normal_mode, const ON_3dVector& D,
                                                          const ON_Mesh* M);
// A point within 0.1 of the mesh along the ray from P along D (the ray's part in the mesh's box, 10 D
// long at most), found by passes of 7 samples each narrowing around the best; false when there is none.
bool IntersectLineWithMesh(const ON_3dPoint& P, const ON_3dVector& D, const ON_Mesh* M, ON_3dPoint& out);

// Polylines
// The plane's closest points to the vertices; null for a null curve or an invalid plane.
ON_PolylineCurve* ProjectPolylineToPlane(const ON_PolylineCurve* C, const ON_Plane& plane);
// The projected pieces, each vertex to its candidate nearest it, cut where the projection leaves the
// target with the ends placed on the border within tolerance / 2; pieces of one point are dropped.
// join makes one polyline of several pieces. Empty for a null input, an invalid direction or a
// negative tolerance.
ON_SimpleArray<ON_PolylineCurve*> ProjectPolylineToSurfaceAlongVector(const ON_PolylineCurve* C, bool join,
                                                                      bool normal_mode, const ON_3dVector& D,
                                                                      const ON_Surface* S, double tolerance);
ON_SimpleArray<ON_PolylineCurve*> ProjectPolylineToMeshAlongVector(const ON_PolylineCurve* C, bool join,
                                                                   bool normal_mode, const ON_3dVector& D,
                                                                   const ON_Mesh* M, double tolerance);
// Each vertex to its closest point on the polysurface (a vertex without one repeats the previous
// point; leading ones are left out); null for a null input, an invalid direction, a negative tolerance
// or fewer than two points.
ON_PolylineCurve* ProjectPolylineToBrep(const ON_PolylineCurve* C, const ON_3dVector& D, const ON_Brep* B,
                                        double tolerance);

// Borders
// Brackets, on the segment A-B, the place where the projection starts or stops hitting the target
// until the bracket is at most tolerance long; out is the last projected point. False when none is
// found in 50 steps, or for invalid input.
bool FindProjectionBoundaryOnSurface(const ON_3dPoint& A, const ON_3dPoint& B, bool normal_mode, const ON_3dVector& D,
                                     const ON_Surface* S, double tolerance, ON_3dPoint& out);
bool FindProjectionBoundaryOnMesh(const ON_3dPoint& A, const ON_3dPoint& B, bool normal_mode, const ON_3dVector& D,
                                  const ON_Mesh* M, double tolerance, ON_3dPoint& out);
// Walks from (a, b) towards (c, d) until a step crosses the face's border with its surface points at
// most tolerance apart; (u, v) is the parameter after the crossing. False after 50 steps.
bool FindFaceBoundaryCrossing(double a, double b, double c, double d, const ON_BrepFace* face, double tolerance,
                              double& u, double& v);
// The parts of K's parameter polyline inside the trimmed face S, as new curves on surface that own
// their 2D and 3D polylines; a duplicate of K when S is not a brep face; empty for a null K, a negative
// tolerance or a parameter curve that is not a polyline of two points or more.
ON_SimpleArray<ON_CurveOnSurface*> SplitCurveOnSurfaceByFace(const ON_CurveOnSurface* K, const ON_Surface* S,
                                                             double tolerance);
