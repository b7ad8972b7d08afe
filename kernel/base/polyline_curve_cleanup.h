// The clean-up steps shared by the plane and space polyline curves; Point is KAM_Point2d or
// KAM_Point3d, Curve the matching polyline curve.
#pragma once

#include <cmath>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point_dimension.h"

namespace polyline_cleanup {

// A vertex where the chain turns back by less than this angle (degrees) is a hairpin.
constexpr double kHairpinDegrees = 0.1;
constexpr double kDegreesPerRadian = 57.29577951308232;

using kam_point::Dot;

// Distance from p to the polyline through the n points.
template <class Point>
double DistanceToPolyline(const Point& p, const Point* points, int n) {
    double best = (p - points[0]).Length();
    for (int i = 1; i < n; ++i) {
        const Point s = points[i] - points[i - 1];
        const double ss = s.SquaredLength();
        double f = ss > 0.0 ? Dot(p - points[i - 1], s) / ss : 0.0;
        f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
        const double d = (p - (points[i - 1] + f * s)).Length();
        if (d < best) best = d;
    }
    return best;
}

// Removes every vertex not farther than the tolerance from its predecessor, with its parameter
// when there is one per vertex; the number removed.
template <class Point>
int RemoveShortSegments(KAM_ObjectArray<Point>& points, KAM_Array<double>& parameters, double tolerance) {
    const int n = points.GetCount();
    if (n == 0) return 0;
    const bool withParameters = parameters.GetCount() == n;
    // Each vertex is compared with its predecessor as the two stood before the walk, so a run of close
    // vertices collapses onto its first; the first vertex always stays.
    Point previous = points[0];
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        const Point current = points[i];
        if (!((current - previous).Length() <= tolerance)) {
            if (withParameters) parameters[kept] = parameters[i];
            points[kept++] = current;
        }
        previous = current;
    }
    points.SetCount(kept);
    if (withParameters) parameters.SetCount(kept);
    return n - kept;
}

// After the short segments are gone: end vertices lying on the rest of the curve, then hairpins.
// The number removed.
template <class Curve, class Point>
int RemoveEndsOnCurveAndHairpins(Curve& curve, const KAM_ObjectArray<Point>& points, double tolerance) {
    int removed = 0;
    const int n = curve.PointCount();
    if (n < 3) return removed;
    if (n == 3) {
        if ((points[0] - points[2]).Length() < tolerance) {
            curve.Remove(2);
            ++removed;
        }
        return removed;
    }
    // End vertices lying on the rest of the curve, both measured to the same inner part.
    const KAM_Array<double>& parameters = curve.Parameters();
    KAM_ObjectArray<Point> innerPoints;
    KAM_Array<double> innerParameters;
    for (int i = 1; i + 1 < n; ++i) {
        innerPoints.Append(points[i]);
        if (i < parameters.GetCount()) innerParameters.Append(parameters[i]);
    }
    const Curve inner(innerPoints, innerParameters);
    auto distanceToInner = [&](const Point& p) {
        if (!inner.IsValid()) return KAM_UNSET_VALUE;
        return DistanceToPolyline(p, innerPoints.GetData(), innerPoints.GetCount());
    };
    const double last = distanceToInner(points[n - 1]), first = distanceToInner(points[0]);
    if (KAM_IsSet(last) && last < tolerance) {
        curve.Remove(n - 1);
        ++removed;
    }
    if (KAM_IsSet(first) && first < tolerance) {
        curve.Remove(0);
        ++removed;
    }
    // Hairpins: the chain doubles back at vertex i.
    for (int i = 1; i <= curve.PointCount() - 2; ++i) {
        const Point u = points[i] - points[i - 1], w = points[i] - points[i + 1];
        const double uu = u.SquaredLength(), ww = w.SquaredLength();
        if (!(uu > KAM_ZERO_TOLERANCE && ww > KAM_ZERO_TOLERANCE)) continue;
        double c = Dot(u, w) / std::sqrt(uu * ww);
        c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
        if (std::acos(c) * kDegreesPerRadian < kHairpinDegrees) {
            curve.Remove(i);
            ++removed;
        }
    }
    return removed;
}

}  // namespace polyline_cleanup
