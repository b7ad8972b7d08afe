// Relaxation of interior control points: curves, surfaces and triangular patches keep given numbers
// of boundary control rows and get the rest rebuilt as the simplest geometry with the same end
// behaviour; and the copies that put kept end rows back.
#pragma once

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/triangle_bezier_surface.h"

// Keeping the first c control points of a clamped curve fixes its derivatives up to order c - 1 at
// the start. The curve keeps its first startCount and last endCount control points (counts above
// the degree keep degree points, except on a single Bezier span) and every other one is replaced by
// those of the lowest-degree curve with the same end derivatives, in the curve's own degree and
// knots; a single Bezier span with both counts at least 1 gets its inner points on a fixed mixture
// of a quadratic arc and the chord between the kept ones. Homogeneous values throughout.
// True, unchanged, when the counts cover every control point; false, unchanged, for an empty
// pointer, a negative count, a knot vector not clamped at both ends or a value that is not finite.
[[nodiscard]] bool RelaxInteriorControlPoints(const KAM_NurbsCurve3d_ptr& curve, int startCount, int endCount);

// The curve rule on every control line running along `direction` (0: u-lines of fixed j, 1:
// v-lines of fixed i), counts held in [1, degree]; only the points between the kept rows are written.
// True, unchanged, when startCount + endCount reaches the direction's count; false, unchanged, for
// an empty pointer, a bad direction or count, an unclamped direction or a value that is not finite.
[[nodiscard]] bool RelaxControlNetInDirection(int direction, const KAM_NurbsSurface_ptr& surface, int startCount,
                                              int endCount);

// Keeps uStart rows at the u start (i < uStart), uEnd at the u end, vStart and vEnd likewise, and
// rebuilds the interior as the Boolean sum of the relaxations along u and along v; an edge with
// count 0 is relaxed along itself first. True, unchanged, when the counts leave no interior in a
// direction; false, unchanged, as for RelaxControlNetInDirection in either direction.
[[nodiscard]] bool RelaxInteriorControlNet(const KAM_NurbsSurface_ptr& surface, int uStart, int uEnd, int vStart,
                                           int vEnd);

// Keeps countA rows parallel to side A (points with a < countA), countB and countC likewise, and
// rebuilds the points with a >= countA, b >= countB and c >= countC from the curve rule along the
// lines parallel to each side. True, unchanged, when two counts together exceed the degree; false,
// unchanged, for an empty pointer, an invalid patch, a negative count or a value that is not finite.
[[nodiscard]] bool RelaxTriangleBezierNet(const KAM_TriangleBezierSurface_ptr& patch, int countA, int countB,
                                          int countC);

// The first startCount and last endCount control values of source overwrite those of target (all
// of them when the counts cover the curve); knots are neither compared nor copied. False, target
// unchanged, for empty pointers, negative counts, or curves that differ in dimension, rational flag
// or control point count.
[[nodiscard]] bool CopyEndControlPoints(const KAM_NurbsCurve3d_ptr& source, const KAM_NurbsCurve3d_ptr& target,
                                        int startCount, int endCount);

// The four edge bands of source (i < uStart, i >= nu - uEnd, j < vStart, j >= nv - vEnd) overwrite
// those of target, the whole net when the counts cover a direction. False, target unchanged, for
// empty pointers, negative counts, or surfaces that differ in rational flag or counts.
[[nodiscard]] bool CopyEdgeControlRows(const KAM_NurbsSurface_ptr& source, const KAM_NurbsSurface_ptr& target,
                                       int uStart, int uEnd, int vStart, int vEnd);
