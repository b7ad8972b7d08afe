// Whole-surface services: patch grids, fixed-size boundary samples, moving one side of a surface.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_surface.h"

class KAM_Face;

// Whole-surface services for the layers above the kernel: patch grids, fixed-size boundary samples
// and moving one side of a surface. None keeps state.

// Patch (i, j) lies between the i-th and (i + 1)-th u parameter and the j-th and (j + 1)-th v
// parameter, the domain ends standing before the first and after the last; the grid is
// (uCount + 1) x (vCount + 1). Parameters must increase and lie strictly inside the domain. False,
// grid untouched, for an empty or invalid surface; false, with the cells split so far left in
// place, when a split fails.
[[nodiscard]] bool SplitSurfaceIntoPatches(KAM_Matrix<KAM_NurbsSurface_ptr>& patches,
                                           const KAM_NurbsSurface_ptr& surface, const KAM_Array<double>& u,
                                           const KAM_Array<double>& v);
// Splits at the interior knots across which the surface is only position-continuous; a surface
// without such knots gives a 1 x 1 grid holding a copy.
[[nodiscard]] bool SplitSurfaceAtKinks(KAM_Matrix<KAM_NurbsSurface_ptr>& patches, const KAM_NurbsSurface_ptr& surface);

// Samples per boundary side or trim, the ends included.
inline constexpr int KAM_BOUNDARY_SAMPLE_COUNT = 31;

// Appends 31 points of side 1 (u = umin), 2 (v = vmax), 3 (u = umax) or 4 (v = vmin), each with
// increasing parameter. False, with nothing appended, for another side or an empty or invalid
// surface, or when a point does not evaluate.
[[nodiscard]] bool SampleSurfaceBoundary(KAM_ArrayHolder<KAM_Point3d>& points, const KAM_Surface_ptr& surface,
                                         int side);

// Appends 31 surface points along trim `trim` of loop `loop`, at evenly spaced parameters of the
// trim's curve. False for an empty face, an index out of range or a trim without curve, or when a
// point does not evaluate (nothing appended then); true without points for a face without surface.
[[nodiscard]] bool SampleFaceBoundary(KAM_ArrayHolder<KAM_Point3d>& points, const KAM_Ptr<KAM_Face>& face, int loop,
                                      int trim);

// Moves one end of the domain of direction dir (0 u, 1 v) to the parameter of the point's
// projection onto the surface, trimming or extending. The end that moves is the one nearer the
// projection: side 0 lets the low end move, side 1 or more the high end; when the nearer end is
// not the chosen side's, nothing changes. False for a negative side, a direction other than 0 or
// 1, an empty surface, a point that does not project, or a trim or extension that fails.
[[nodiscard]] bool MoveSurfaceSideToPoint(const KAM_NurbsSurface_ptr& surface, int dir, int side,
                                          const KAM_Point3d& point);
