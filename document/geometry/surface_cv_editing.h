// Control-point editing of host NURBS surfaces for the control-point modelling command: one CV, one
// row or all CVs with the blend laws, constraints and modes of the curve edits, and extrapolation of a
// boundary row. Most return a new surface the caller puts in place of the edited one. Closed and
// periodic surfaces stay closed: the seam rows are copied after every change; at most one direction
// counts as closed (the second when both are). Every write keeps the CV's weight.
#pragma once

#include "document/geometry/curve_cv_editing.h"
#include "document/geometry/cv_picking.h"

class ON_Mesh;
class ON_NurbsSurface;

// The two opposite boundaries of dir agree at their ends and middles within 1e-5.
bool IsSurfaceClosedInDirection(const ON_NurbsSurface& surface, int dir);
// The seam overlap of dir (the degree when periodic); false when the rows do not repeat.
bool GetSurfaceSeamOverlap(const ON_NurbsSurface& surface, int dir, int& overlap);
// The direction edits treat as closed (-1 for none), and its overlap (-1 when none).
int ClosedEditDirection(const ON_NurbsSurface& surface, int* overlap = nullptr);
void SyncSurfaceSeamRows(ON_NurbsSurface& surface, bool start_is_master, int dir, int overlap);
// The normal at the surface point closest to CV (i, j); (0, 0, 1) for a negative index or no point.
ON_3dVector GetCVNormal(const ON_NurbsSurface& surface, int i, int j);
// The unitized mean of all face normals (computed first when missing; the zero vector when they
// cancel); false for a mesh without faces or whose normals cannot be computed.
bool GetMeshAverageNormal(ON_Mesh& mesh, ON_3dVector& normal);

// CV (i, j) to the target, the others by the product blend of both directions' weights.
void MoveSurfaceCVs(ON_NurbsSurface& surface, KAM_IndexPair cv, const ON_3dPoint& target, int law);
// Modes: a new surface, or null for a missing reference or a bad index.
ON_NurbsSurface* MoveSurfaceCV(const ON_NurbsSurface& surface, const ON_NurbsSurface* reference, KAM_IndexPair cv,
                               const KAM_CVEditConstraints& flags, bool blend, int law, const ON_3dVector& delta);
ON_NurbsSurface* MoveSurfaceCVTangent(const ON_NurbsSurface& surface, const ON_NurbsSurface* reference,
                                      KAM_IndexPair cv, KAM_IndexPair row, int s, bool blend, int law,
                                      const ON_3dVector& delta);
// Row r of dir to the points, the other rows by their blend weights; nothing unless the list has
// exactly the row's count.
void SetSurfaceCVRowBlended(ON_NurbsSurface& surface, const ON_3dPointArray* points, int dir, int r, int law);
// How much farther apart the rows are at position q than at p (1 when undefined).
double GetRowSpacingRatio(const ON_NurbsSurface* surface, int dir, int r, int p, int q);
ON_NurbsSurface* MoveSurfaceRow(const ON_NurbsSurface& surface, const ON_NurbsSurface* reference, KAM_IndexPair cv,
                                int dir, int r, int side, const KAM_CVEditConstraints& flags, bool blend, int law,
                                const ON_3dVector& delta);
ON_NurbsSurface* MoveAllSurfaceCVs(const ON_NurbsSurface& surface, const ON_NurbsSurface* reference, KAM_IndexPair cv,
                                   const KAM_CVEditConstraints& flags, const ON_3dVector& delta);
// Extends (or trims) the surface in dir at the row's side so that its boundary reaches the target's
// parameter; true when the surface was replaced.
bool ExtrapolateSurfaceRow(ON_NurbsSurface& surface, const ON_3dPoint& target, int dir, int r);
// The row's boundary curve extrapolated towards the target and blended into the surface when its CV
// count is unchanged; the extrapolation's result.
bool ExtrapolateSurfaceBoundary(ON_NurbsSurface& surface, KAM_IndexPair row, bool at_start, const ON_3dPoint& target,
                                int law);
