// NURBS surfaces laid onto a target surface, polysurface or mesh: their control points projected and
// the surface refitted pass by pass (raising its degree when allowed) until it lies within a
// tolerance. The refits change the surface they are given, only ever for a better fit, and update an
// in-out maximum deviation; the projections return new surfaces owned by the caller.
#pragma once
#include "platform/opennurbs/on_point.h"
class ON_Brep;
class ON_Mesh;
class ON_NurbsSurface;
class ON_Surface;

// Iso-line samples of the refits' and the projections' measurements (lines x points).
inline constexpr int kRefitMeasureLines = 10;
inline constexpr int kProjectionMeasureLines = 30;
inline constexpr int kRefitPassLimit = 20;
inline constexpr int kRefitStalePassLimit = 3;
// The fixed target of the refits without a tolerance argument.
inline constexpr double kRefitTargetDeviation = 0.1;

// Control points driven along the given surface's normals onto the mesh (a point without a hit stays),
// smoothed with edges kept after each pass; up to 20 passes, ending within tolerance or after 3
// passes without improvement. No change for a null mesh.
void FitSurfaceToGeometry(double& maximum, double tolerance, const ON_Mesh* mesh, ON_NurbsSurface& surface);
// As above onto a polysurface, down to 0.1.
void FitSurfaceToBrep(double& maximum, const ON_Brep* brep, ON_NurbsSurface& surface);
// Control points driven to the target's closest points, no smoothing; up to 20 passes, ending within
// tolerance. No change for a null target.
void FitSurfaceToSurface(double& maximum, double tolerance, const ON_Surface* target, ON_NurbsSurface& surface);
// FitSurfaceToGeometry for control point (i, j) alone, down to 0.1, no smoothing; no change for a null
// mesh or an index outside the net.
void FitSurfaceControlPointToGeometry(double& maximum, const ON_Mesh* mesh, int i, int j, ON_NurbsSurface& surface);

// Every control point projected onto T (one without a projection goes to its own surface point, or
// stays when that has none), refitted, the degrees raised while above tolerance and below
// max_degree (-1: never). A duplicate of S when this does not lower S's deviation. Null for a null S
// or T, an invalid direction, tolerance < 0 or max_degree > 32.
ON_NurbsSurface* ProjectSurfaceToSurfaceAlongVector(const ON_NurbsSurface* S, bool normal_mode, const ON_3dVector& D,
                                                    const ON_Surface* T, int max_degree, double tolerance);
// As above onto a mesh: every control point's surface point projected (without a hit: the mesh's
// closest point).
ON_NurbsSurface* ProjectSurfaceToMeshAlongVector(const ON_NurbsSurface* S, bool normal_mode, const ON_3dVector& D,
                                                 const ON_Mesh* mesh, int max_degree, double tolerance);
// Control point (i, j) alone onto the mesh along the normals, then refined; every other control point
// stays. Null for a null S or mesh, an invalid direction, tolerance < 0 or an index outside the net.
ON_NurbsSurface* ProjectSurfaceControlPointToMesh(const ON_NurbsSurface* S, int i, int j, const ON_3dVector& D,
                                                  const ON_Mesh* mesh, double tolerance);
