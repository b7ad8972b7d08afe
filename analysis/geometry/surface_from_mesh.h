// One untrimmed NURBS surface fitted to an open mesh region: the region turned until it is roughly a
// height field, four corners found on its boundary, a bilinear patch through them raised in degree
// while its control points are pulled onto the mesh, optionally extrapolated to the region's box.
// Inputs are borrowed; results belong to the caller.
#pragma once
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"
class ON_BoundingBox;
class ON_Mesh;
class ON_NurbsSurface;
class ON_PolylineCurve;
class ON_Surface;

// The deviation the fits aim at.
inline constexpr double kMeshFitTarget = 0.1;
inline constexpr int kMeshFitPassLimit = 15;
inline constexpr int kCornerSearchSteps = 25;
inline constexpr int kCornerSearchCredit = 5;

// A new surface in the mesh's own position, or null for a null mesh, max_degree outside 1..32, a mesh
// without faces or boundary, or one whose box is a line or a point once turned.
ON_Surface* CreateSurfaceFromMesh(const ON_Mesh* mesh, int max_degree, bool extrapolate, double smoothing);
// The bilinear patch A, B, C, D (with extrapolate as given, otherwise their closest mesh points),
// raised and fitted until within 0.1 or at max_degree. Null only for max_degree outside 1..32.
ON_NurbsSurface* FitPatchToMesh(const ON_3dPoint& A, const ON_3dPoint& B, const ON_3dPoint& C, const ON_3dPoint& D,
                                bool extrapolate, const ON_Mesh* mesh, int max_degree);
// Passes of control points pulled onto the mesh (up to 15, while maximum > 0.1). A pass whose sum
// grows, or whose maximum changes by less than 1e-5, still becomes the surface and ends the fit.
void FitSurfaceControlPointsToMesh(double& maximum, double& sum, const ON_Mesh* mesh, const ON_PolylineCurve* boundary,
                                   bool extrapolate, ON_NurbsSurface& surface);
// Up to four distinct boundary vertex indices, ascending, spanning a large quadrilateral (fewer when
// the boundary has fewer distinct nearest vertices); empty for a null boundary or an invalid box.
ON_SimpleArray<int> FindPatchCorners(int thin_axis, const ON_BoundingBox& box, const ON_PolylineCurve* boundary,
                                     double mesh_area);
// The smaller area of the two triangulations; 0 when P1, P2 or P3 is not a valid point.
double QuadrilateralArea(const ON_3dPoint& P0, const ON_3dPoint& P1, const ON_3dPoint& P2, const ON_3dPoint& P3);
// Control point (i, j) moved from P by offset along z, y, x (kind 0, 1, 2) or the surface normal
// (3); kept only when the sum does not grow and it stays within 1.3 distance of the boundary.
void TryCornerOffset(int kind, double offset, const ON_3dPoint& P, const ON_Mesh* mesh,
                     const ON_PolylineCurve* boundary, double& sum, double& distance, int i, int j,
                     ON_NurbsSurface* surface);
// Control point (i, j) stepped along the normal in halving steps (25 at most, credit 5), keeping only
// steps that lower the sum and, on the border, do not move away from the boundary.
void SearchCornerAlongNormal(const ON_Mesh* mesh, const ON_PolylineCurve* boundary, double& sum, int i, int j,
                             ON_NurbsSurface* surface);
