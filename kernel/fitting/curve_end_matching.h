// Matching of the ends of section curves: common direction and corresponding seams.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"

// Makes the curves run like the first one and, when all are closed, puts each seam where the
// previous curve's seam lies (after a reference step that moves every seam to the knot nearest the
// reference point, when one is set). The curves are changed in place; reversed and seamMoved get
// one byte per curve, 1 where the curve was reversed or its domain start moved. Only NURBS curves
// and strips can be closed and have their seams moved; other kinds are only reversed. keepKnots and
// spanFraction go to the seam change; unitizeKinks gives each NURBS piece between kinks (tangent
// angle above kinkAngle) unit parameter length after a seam change. reference: KAM_UNSET_POINT for none.
void MatchCurveEnds(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, KAM_Array<char>& reversed,
                    KAM_Array<char>& seamMoved, bool keepKnots, double spanFraction, bool unitizeKinks,
                    double kinkAngle, const KAM_Point3d& reference);
// Members that are no space curves become empty pointers; keep knots, unitized kinks and the origin
// as reference point.
void MatchCurveEndsOfCurves(const KAM_ObjectArray<KAM_Geometry_ptr>& geometry, KAM_Array<char>& reversed,
                            KAM_Array<char>& seamMoved, double spanFraction, double kinkAngle);
// The same list building; no kink unitizing and no reference point.
void MatchCurveEndsWithCondition(const KAM_ObjectArray<KAM_Geometry_ptr>& geometry, KAM_Array<char>& reversed,
                                 KAM_Array<char>& seamMoved, bool keepKnots, double spanFraction, double kinkAngle);

// For a valid curve closed within 0.001 with a usable knot vector: the mean point of samples at its
// knots (at least 9), the seam point, and the unit normal of their plane oriented so that the
// curve runs counter-clockwise about it. False, outputs untouched, otherwise.
[[nodiscard]] bool ClosedCurvePlane(const KAM_Curve3d_ptr& curve, KAM_Point3d& mean, KAM_Point3d& seam,
                                    KAM_Point3d& normal);
