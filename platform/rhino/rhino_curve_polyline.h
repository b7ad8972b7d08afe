// RhinoConvertCurveToPolyline: a curve as a polyline within angle and chord tolerances, for the
// export's wires and the viewport estimate.
#pragma once

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

// The pair of numbers is the angle tolerance, in radians, then the chord tolerance, a distance: each
// span of the curve (between its knots) is halved until, on every segment, the tangent turns by at
// most the angle (end to middle plus middle to end) and the curve's midpoint lies within the chord
// tolerance of the segment
// (0 or less: no such bound). A tolerance above 0 bounds
// the distance of the curve's quarter and three-quarter points from the segment in the same way; a
// minimum edge length above 0 stops halving where the halves would be shorter (measured through the
// midpoint); a maximum edge length above 0 halves longer segments. Each span is halved at most 16 times deep, and the
// whole takes at most 2^16 segments. The segment counts: at least min_segments (segments are halved, longest first,
// until there are), at most max_segments when above 0 (the angle and chord bounds may then fail). The reserved number
// means nothing here. With no bound at all (angle, chord, tolerance and maximum edge 0 or less) each span gives 8 equal
// segments of its parameter. The polyline's vertices lie on the curve, its parameters are the curve's; with
// drop_zero_length, points that repeat the one before are left out. The sub-domain (null: the whole domain) must lie in
// the curve's domain. Answers the polyline's point count; 0, with the polyline left alone, for an invalid curve, a
// sub-domain outside it or tolerances that are not finite.
KAM_PLATFORM_API int RhinoConvertCurveToPolyline(const ON_Curve& curve, int min_segments, int max_segments,
                                                 double angle_tolerance, double chord_tolerance, double tolerance,
                                                 double min_edge_length, double max_edge_length, int reserved,
                                                 ON_PolylineCurve& polyline, bool drop_zero_length,
                                                 const ON_Interval* sub_domain);
