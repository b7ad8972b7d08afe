// Curves on surfaces between kernel and host, and the brep-edge functions: an edge's curve on its
// face, its neighbours' derivatives in the loop, and views of an edge's trims on their faces.
//
// The rules of curve_conversions.h hold (source read only, no state between calls), except where a
// declaration says that a target is changed on failure.
#pragma once

#include "kernel/base/curve_derivatives2d.h"
#include "kernel/queries/curve_on_surface.h"
#include "platform/opennurbs/on_array.h"

class ON_Brep;
class ON_BrepEdge;
class ON_Curve;
class ON_CurveOnSurface;

class KAM_NurbsCurve2d;
class ON_NurbsCurve;

// A kernel parameter curve as a host curve of dimension 2, as curves on surfaces and trims hold them.
[[nodiscard]] bool ConvertNurbsCurve2dToONParameterCurve(const KAM_NurbsCurve2d& curve, ON_NurbsCurve& out);

// A valid host curve on surface: its parameter curve (NURBS, or any curve through its NURBS form) on
// its surface (through a proxy's or a brep face's own surface; revolution, sum and NURBS surfaces by
// kind, any other through its NURBS form). When the NURBS form is parameterised otherwise than the
// surface, the parameter curve's control points are mapped into its parameters (knots and weights
// stay). The space curve is not read. On success out is assigned a kernel curve on surface.
[[nodiscard]] bool ConvertONCurveOnSurfaceToCurveOnSurface(const ON_CurveOnSurface& curve, KAM_CurveOnSurface& out);

// A valid kernel curve on surface to the host. Not transactional: out's previous parts are deleted
// first, and after a failure out may hold a new parameter curve only. Parameter curves: NURBS and
// polyline curves (degree 1); surfaces: NURBS, revolution and sum surfaces. A straight iso-parametric
// parameter curve also gets its space curve, the iso curve over the parameter curve's run in its
// direction; a failure there only leaves the space curve empty.
[[nodiscard]] bool ConvertCurveOnSurfaceToONCurveOnSurface(const KAM_CurveOnSurface& curve, ON_CurveOnSurface& out);

// The first trim of the edge (in order) whose parameter curve and face surface convert gives out a
// new kernel curve on surface (the surface extended over the curve where it is NURBS); with remap, a
// face whose NURBS form is parameterised otherwise has the parameter curve mapped into it. The
// edge's trim count, or 0 with out untouched.
int ConvertONBrepEdgeToCurveOnSurface(const ON_BrepEdge& edge, KAM_CurveOnSurface_ptr& out, bool remap);

// The point and four derivatives of the loop neighbours at the edge's start (out[0]) and end (out[1]),
// from the first trim of the edge whose loop holds a trim starting or ending within
// kAdjacencyDistance of them. Both records start at order -1. The edge's trim count when both sides
// were found, else 0.
constexpr double kAdjacencyDistance = 0.001;
int GetEdgeAdjacency(const ON_BrepEdge& edge, KAM_CurveDerivatives2d out[2]);

// Borrowed views: the first trim of the edge that has a face becomes view's parameter curve and that
// face its surface, both still the brep's (the caller clears those two pointers before the view is
// destroyed); view's previous space curve is deleted and replaced by a new copy of the edge. The
// edge's trim count, 0 (view untouched) when no trim has a face.
int GetEdgeCurveOnSurfaceView(const ON_BrepEdge& edge, ON_CurveOnSurface& view);
// For an edge of exactly two trims with faces: view_a from trim 0, then view_b from trim 1. False when
// the edge has another trim count (nothing filled) or a trim has no face (view_a may be filled).
[[nodiscard]] bool GetEdgeCurveOnSurfaceViews(const ON_BrepEdge& edge, ON_CurveOnSurface& view_a,
                                              ON_CurveOnSurface& view_b);
// out is assigned a curve on surface of proxies of the first trim with a face, of the edge and of the
// face; the brep must outlive it. The edge's trim count, 0 when no trim has a face.
int GetEdgeCurveOnSurface(const ON_BrepEdge& edge, ON_CurveOnSurface& out);
// Appends, for every boundary trim whose loop has a face and which has an edge, a new curve on
// surface of proxies of the trim, the edge and the face (the caller owns the new curves; the brep must
// outlive them).
void CollectBrepTrimCurvesOnSurface(const ON_Brep& brep, ON_SimpleArray<ON_Curve*>& out);
