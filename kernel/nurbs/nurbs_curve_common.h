// The operations the 1D, 2D and 3D NURBS curves share: binary form, domain, trim, dump.
#pragma once

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"
#include "kernel/base/point_dimension.h"
#include "kernel/nurbs/nurbs_curve_base.h"

class KAM_BinaryReader;
class KAM_BinaryWriter;
class KAM_KnotVector;
class KAM_NurbsCurveBase;
class KAM_Serializable;
class KAM_String;

// The operations the NURBS curves of every dimension share: they touch only the engine.

// The element body of a NURBS curve is the engine's binary form. -1 when the curve's class cannot
// be registered; the engine's codes otherwise. A failed read leaves the engine as it was.
int NurbsCurveWrite(const KAM_Serializable& curve, const KAM_NurbsCurveBase& engine, KAM_BinaryWriter& writer);
int NurbsCurveRead(const KAM_Serializable& curve, KAM_NurbsCurveBase& engine, KAM_BinaryReader& reader);

[[nodiscard]] bool NurbsCurveIsClosed(KAM_NurbsCurveBase& engine, double tolerance);
// Maps the knots linearly onto the domain; the curve's shape stays.
[[nodiscard]] bool NurbsCurveSetDomain(KAM_NurbsCurveBase& engine, const KAM_Interval& domain);
bool NurbsCurveReverse(KAM_NurbsCurveBase& engine);
[[nodiscard]] bool NurbsCurveTrim(KAM_NurbsCurveBase& engine, const KAM_Interval& domain, double tolerance);
void NurbsCurveDump(const KAM_NurbsCurveBase& engine, KAM_String& text, bool append);

// An engine of the dimension on the knot vector's degree and count with its knots copied; the
// control values stay unset (weights 1.0). Inconsistent knots leave the knot vector unset.
void NurbsCurveInitFromKnots(KAM_NurbsCurveBase& engine, const KAM_KnotVector& knots);

// Straightness of a control polygon by the polyline rules: coincident consecutive points dropped
// (distance tolerance), the rest at least the tolerance apart, and the turning angles, one by one
// and summed, within the angle tolerance. Plane points pass z = 0.
bool IsControlPolygonLinear(KAM_Point3d* points, int count, double distanceTolerance, double angleTolerance);

// The plane and space curves' control points: Point is KAM_Point2d or KAM_Point3d, Curve the
// matching NURBS curve.

// Control point i; false, with the point untouched, when the engine refuses it.
template <class Point>
bool NurbsCurveGetCV(const KAM_NurbsCurveBase& engine, int i, Point& point) {
    double v[kam_point::kDimension<Point>];
    if (!engine.GetCV(i, v)) return false;
    for (int k = 0; k < kam_point::kDimension<Point>; ++k) point[k] = v[k];
    return true;
}

template <class Point>
bool NurbsCurveSetCV(KAM_NurbsCurveBase& engine, int i, const Point& point) {
    double v[kam_point::kDimension<Point>];
    for (int k = 0; k < kam_point::kDimension<Point>; ++k) v[k] = point[k];
    return engine.SetCV(i, v);
}

// The list sized to the count; false at the first refused point.
template <class Curve, class Point>
bool NurbsCurveGetCVs(const Curve& curve, KAM_Array<Point>& points) {
    const int count = curve.Count() > 0 ? curve.Count() : 0;
    points.SetCount(count);
    for (int i = 0; i < count; ++i)
        if (!curve.GetCV(i, points[i])) return false;
    return true;
}

// As many points, then weights, as both lists and the count allow, stopping at the first refused one.
template <class Curve, class Point>
void NurbsCurveSetPointsAndWeights(Curve& curve, KAM_NurbsCurveBase& engine, const KAM_Array<Point>* points,
                                   const KAM_Array<double>* weights) {
    const int count = engine.Count();
    if (points) {
        for (int i = 0; i < count && i < points->GetCount(); ++i)
            if (!curve.SetCV(i, (*points)[i])) break;
    }
    if (weights) {
        for (int i = 0; i < count && i < weights->GetCount(); ++i)
            if (!engine.SetWeight(i, (*weights)[i])) break;
    }
}

// The box of the control points; false for an invalid curve or a refused point.
template <class Point, class Curve, class Box>
bool NurbsCurveBoundingBox(const Curve& curve, Box& box) {
    if (!curve.IsValid()) return false;
    box = Box();
    for (int i = 0; i < curve.Count(); ++i) {
        Point p;
        if (!curve.GetCV(i, p)) return false;
        box.Union(p);
    }
    return true;
}
