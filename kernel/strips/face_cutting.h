// TrimFaceAlongCurve and its stages: a trimmed face cut along a parameter-plane curve.
#pragma once

#include "core/object_array.h"
#include "kernel/base/point2d.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/loop_intersections.h"

// Positions on a loop are (trim index, parameter of the trim's curve in loop direction, as in the
// crossings of BuildLoopIntersections); forward along a loop is increasing trim index, wrapping.

// The settings of the polygons built while cutting: 10 steps, 1 inserted point, segments of 1e-4
// to 10, chord tolerance 0.1, no angle criterion.
KAM_TessellationSettings FaceCuttingSettings();

// Cuts the face along the curve and removes the part that holds the reference point; the faces
// left are appended to out (emptied first). False for an invalid face or curve, a reference point
// unset or outside the surface's parameter box, unbalanced crossings (a cut ending inside the face),
// a cut that neither crosses the outer loop nor is closed, a reference point on the cut or on a
// deciding loop, or a region that cannot be built. The input face is not changed.
[[nodiscard]] bool TrimFaceAlongCurve(const KAM_Face& face, const KAM_NurbsCurve2d& cut, const KAM_Point2d& reference,
                                      KAM_ObjectArray<KAM_Face_ptr>& out);

// Splits the face at the cut's crossings with the outer loop, or adds the closed cut as a loop; the
// k-th registry holds the hole crossings of the k-th face, with the cut trim's position.
[[nodiscard]] bool SplitFaceAlongCurve(const KAM_Face& face, const KAM_NurbsCurve2d& cut, const KAM_Point2d& reference,
                                       const KAM_LoopIntersectionRegistry& registry,
                                       KAM_ObjectArray<KAM_Face_ptr>& faces,
                                       KAM_ObjectArray<KAM_LoopIntersectionRegistry_ptr>& registries);

// Joins the pieces of the cut trim that pass through holes with the holes' boundaries into new
// loops, a face per closed path (appended to faces).
[[nodiscard]] bool ResolveInnerLoopCrossings(const KAM_Face& face, const KAM_LoopIntersectionRegistry& registry,
                                             const KAM_Point2d& reference, KAM_ObjectArray<KAM_Face_ptr>& faces);

// The part of the loop between positions A and B as curves in loop direction, appended to curves
// (emptied first when clear is set). The arc runs forward from A to B unless the reference position
// lies on that arc (then from B to A); forward tells which. A reference trim of KAM_LOOP_INDEX_UNSET
// (on one trim: a reference parameter of KAM_LOOP_INDEX_UNSET) is no reference. False, and curves
// empty, for a missing trim or a failed piece.
[[nodiscard]] bool CollectLoopArc(const KAM_Face& face, int loop, int trimA, double parameterA, int trimB,
                                  double parameterB, KAM_ObjectArray<KAM_NurbsCurve2d_ptr>& curves, bool clear,
                                  bool& forward, int referenceTrim, double referenceParameter);

// The event after event i along the cut (alongCut) or along event i's loop of the face;
// KAM_LOOP_INDEX_UNSET for i out of range or no candidate, 2147483645 for an empty registry.
int NextCrossing(const KAM_Face& face, const KAM_LoopIntersectionRegistry& registry, int i, bool alongCut);
inline constexpr int KAM_NO_CROSSINGS = 2147483645;

// Removes every hole without crossings whose first point lies outside the polygon, from the face
// and from the registry's counts; answers the number removed.
int RemoveUncrossedInnerLoopsOutside(KAM_Face& face, const KAM_PolylineCurve2d& polygon,
                                     KAM_LoopIntersectionRegistry& registry);

// One polygon through the curves in order, each starting within sqrt(jointTolerance) of the previous
// end; false for an empty list, a gap or a curve that gives no points.
[[nodiscard]] bool BuildPolygonFromCurves(const KAM_ObjectArray<KAM_NurbsCurve2d_ptr>& curves,
                                          const KAM_TessellationSettings& settings, KAM_PolylineCurve2d& polygon,
                                          double jointTolerance);

// The point a little to the left of the curve's middle lies outside the polygon (a clockwise closed
// curve about its own polygon); false when the curve cannot be evaluated.
bool LeftSideIsOutside(const KAM_NurbsCurve2d& curve, const KAM_PolylineCurve2d& polygon);
