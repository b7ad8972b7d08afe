// The body of the plane and space polyline curves, once for KAM_Point2d and KAM_Point3d; the classes
// (polyline_curve2d.cpp, polyline_curve3d.cpp) keep their checks of validity and registration.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/object_array.h"
#include "core/string.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point_dimension.h"
#include "kernel/base/polyline_curve3d.h"

namespace polyline_curve {

inline double NormalizeTrimTolerance(double tolerance) { return KAM_EDIT_TOLERANCE_RULE.Apply(tolerance); }

inline bool StrictlyIncreasing(const double* p, int n) {
    for (int i = 1; i < n; ++i)
        if (!(p[i] > p[i - 1])) return false;  // also refuses NaN
    return true;
}

// The spacing rule: consecutive parameters more than twice the snap tolerance apart (NaN fails).
inline bool Spaced(double lower, double upper, double snap) { return upper - lower > 2.0 * snap; }

inline bool KeepsSpacing(const double* p, int n, double snap) {
    for (int i = 1; i < n; ++i)
        if (!Spaced(p[i - 1], p[i], snap)) return false;
    return true;
}

inline void FillIndexParameters(KAM_Array<double>& parameters, int n) {
    parameters.SetCount(n);
    for (int i = 0; i < n; ++i) parameters[i] = i;
}

// The given parameters when they fit the points and keep the spacing rule, else 0, 1, ..., n - 1.
template <class Point>
void InitParameters(KAM_Array<double>& parameters, const KAM_ObjectArray<Point>& points, const KAM_Array<double>& given,
                    double snap) {
    if (given.GetCount() == points.GetCount() && KeepsSpacing(given.GetData(), given.GetCount(), snap))
        parameters = given;
    else
        FillIndexParameters(parameters, points.GetCount());
}

// A snap tolerance that is not negative, not NaN and finite; an infinite one would refuse every step.
inline bool UsableSnapTolerance(double snap) { return snap >= 0.0 && std::isfinite(snap); }

// The default snap tolerance when the parameters keep the spacing rule under it; otherwise a quarter
// of their smallest step, so that samples of a curve on a short domain keep their own parameters.
// The default for parameters that do not strictly increase: no snap tolerance spaces them.
inline double SnapToleranceFor(const KAM_Array<double>& parameters, double defaultSnap) {
    const double* p = parameters.GetData();
    const int n = parameters.GetCount();
    if (KeepsSpacing(p, n, defaultSnap) || !StrictlyIncreasing(p, n)) return defaultSnap;
    double smallest = p[1] - p[0];
    for (int i = 2; i < n; ++i) smallest = std::min(smallest, p[i] - p[i - 1]);
    return 0.25 * smallest;
}

// False, and nothing changes, when the parameters break the spacing rule under the new tolerance.
inline bool SetSnapTolerance(double& snap, const KAM_Array<double>& parameters, double tolerance) {
    if (!UsableSnapTolerance(tolerance) || !KeepsSpacing(parameters.GetData(), parameters.GetCount(), tolerance))
        return false;
    snap = tolerance;
    return true;
}

template <class Polyline>
bool IsValid(const Polyline& polyline, const KAM_Array<double>& parameters) {
    return polyline.IsValid(KAM_PARAMETER_TOLERANCE) && parameters.GetCount() == polyline.PointCount() &&
           StrictlyIncreasing(parameters.GetData(), parameters.GetCount());
}

// The snap tolerance and the parameters after the polyline's `total` bytes.
inline int WriteAfterPolyline(int total, const KAM_Array<double>& parameters, int pointCount, double snap,
                              KAM_BinaryWriter& writer) {
    const int bytes = writer.WriteDouble(snap);
    if (bytes < 0) return KAM_PolylineCurve3d::kSnapToleranceFailed;
    total += bytes;
    for (int i = 0; i < pointCount; ++i) {
        if (i >= parameters.GetCount() || KAM_IsUnset(parameters[i])) return KAM_PolylineCurve3d::kParameterFailed;
        const int b = writer.WriteDouble(parameters[i]);
        if (b < 0) return KAM_PolylineCurve3d::kParameterFailed;
        total += b;
    }
    return total;
}

// False, and nothing changes, unless there is one parameter per vertex, each step more than twice
// the snap tolerance.
inline bool SetParameters(KAM_Array<double>& parameters, int pointCount, double snap, const KAM_Array<double>& given) {
    if (given.GetCount() != pointCount || !KeepsSpacing(given.GetData(), given.GetCount(), snap)) return false;
    parameters = given;
    return true;
}

inline int ReadAfterPolyline(int total, KAM_Array<double>& parameters, int pointCount, double& snap,
                             KAM_BinaryReader& reader) {
    double readSnap = 0.0;
    const int bytes = reader.ReadDouble(readSnap);
    if (bytes < 0) return KAM_PolylineCurve3d::kSnapToleranceFailed;
    snap = readSnap;
    total += bytes;
    KAM_Array<double> read(std::min(pointCount, 1024));
    for (int i = 0; i < pointCount; ++i) {
        double t = 0.0;
        const int b = reader.ReadDouble(t);
        if (b < 0) return KAM_PolylineCurve3d::kParameterFailed;
        // An unset parameter could not be written again; the spacing rule lets it through at the end.
        if (KAM_IsUnset(t)) return KAM_PolylineCurve3d::kBadParameters;
        read.Append(t);
        total += b;
    }
    if (!SetParameters(parameters, pointCount, snap, read)) return KAM_PolylineCurve3d::kBadParameters;
    return total;
}

inline KAM_Interval Domain(const KAM_Array<double>& parameters) {
    const int n = parameters.GetCount();
    if (n < 2) return KAM_Interval();
    return KAM_Interval(parameters[0], parameters[n - 1]);
}

inline bool SetDomain(KAM_Array<double>& parameters, double snap, const KAM_Interval& domain) {
    const int count = parameters.GetCount();
    const double newStart = domain.t0, newEnd = domain.t1;
    if (count < 2 || !domain.IsSet() || !(newStart < newEnd)) return false;
    const double* params = parameters.GetData();
    const double span = std::fabs(params[count - 1] - params[0]);
    if (!(span > 0.0)) return false;
    const bool shrinks = snap > 0.0 && (newEnd - newStart) / span < 1.0;
    if (newStart == params[0] && newEnd == params[count - 1]) return true;
    KAM_Array<double> mapped(parameters);
    const double p0 = params[0], p1 = params[count - 1];
    for (int i = 1; i < count - 1; ++i) {
        const double fraction = (params[i] - p0) / (p1 - p0);
        mapped[i] = (1.0 - fraction) * newStart + fraction * newEnd;
    }
    mapped[0] = newStart;
    mapped[count - 1] = newEnd;
    // A shrinking domain must leave every gap above twice the snap tolerance as mapped, not only as
    // estimated: a gap of exactly that, or one rounded onto it, is refused by the reader.
    if (shrinks && !KeepsSpacing(mapped.GetData(), count, snap)) return false;
    parameters = mapped;
    return true;
}

// Index of the first parameter above t; noSegment when t < p(0) or t >= p(n-1).
inline int FindSegment(const KAM_Array<double>& parameters, double t, int noSegment) {
    const int n = parameters.GetCount();
    if (n == 0 || !(t >= parameters[0]) || !(t < parameters[n - 1])) return noSegment;
    const double* p = parameters.GetData();
    return static_cast<int>(std::upper_bound(p, p + n, t) - p);
}

// Point and n derivatives of a valid curve into values (dimension doubles each).
template <class Point>
bool Evaluate(const KAM_ObjectArray<Point>& points, const KAM_Array<double>& parameters, double snap, int noSegment,
              double t, double* values, int n, int side) {
    const int count = parameters.GetCount();
    const double* params = parameters.GetData();
    if (snap > 0.0) {
        // Parameters increase, so the first one within the tolerance is the first at or above t - snap.
        const double* nearest = std::lower_bound(params, params + count, t - snap);
        if (nearest != params + count && std::fabs(t - *nearest) <= snap) t = *nearest;
    }
    if (t == params[0])
        side = 1;
    else if (t == params[count - 1])
        side = 0;
    else if (!(t > params[0] && t < params[count - 1]))
        return false;  // outside the domain, or NaN

    const int j = FindSegment(parameters, t, noSegment);
    int from, to;
    Point point;
    if (j == noSegment) {
        point = points[count - 1];
        from = count - 2;
        to = count - 1;
    } else if (t > params[j - 1]) {
        const double fraction = (t - params[j - 1]) / (params[j] - params[j - 1]);
        point = (1.0 - fraction) * points[j - 1] + fraction * points[j];
        from = j - 1;
        to = j;
    } else {
        point = points[j - 1];
        if (side != 0 || j - 1 == 0) {
            from = j - 1;
            to = j;
        } else {
            from = j - 2;
            to = j - 1;
        }
    }
    constexpr int dimension = kam_point::kDimension<Point>;
    for (int k = 0; k < dimension; ++k) values[k] = point[k];
    if (n > 0) {
        const Point slope = (points[to] - points[from]) * (1.0 / (params[to] - params[from]));
        for (int k = 0; k < dimension; ++k) values[dimension + k] = slope[k];
        std::fill(values + 2 * dimension, values + dimension * (n + 1), 0.0);
    }
    return true;
}

// p(i) becomes -p(n-1-i) and the vertex order is reversed.
template <class Polyline>
bool Reverse(Polyline& polyline, KAM_Array<double>& parameters) {
    double* p = parameters.GetData();
    const int n = parameters.GetCount();
    std::reverse(p, p + n);
    for (int i = 0; i < n; ++i) p[i] = -p[i];
    return polyline.Reverse();
}

template <class Curve, class Point>
bool Trim(const Curve& curve, KAM_ObjectArray<Point>& points, KAM_Array<double>& parameters, const KAM_Interval& domain,
          double tolerance) {
    const KAM_Interval whole = curve.Domain();
    const double trimStart = domain.t0, trimEnd = domain.t1;
    if (!whole.IsSet() || !domain.IsSet() || trimStart == trimEnd) return false;
    if (!whole.Includes(trimStart) || !whole.Includes(trimEnd)) return false;
    const int count = points.GetCount();
    if (count < 2 || parameters.GetCount() != count) return false;
    if (trimStart == whole.t0 && trimEnd == whole.t1) return true;
    // A decreasing interval would turn the curve around; callers pass increasing ones.
    if (!(trimStart < trimEnd)) return false;
    // The spacing rule the reader holds every curve to: two vertices no more than twice the snap
    // tolerance apart would evaluate as a jump, and the curve could be written but not read back.
    const double snap = curve.SnapTolerance();
    if (!Spaced(trimStart, trimEnd, snap)) return false;
    tolerance = NormalizeTrimTolerance(tolerance);

    const double* params = parameters.GetData();
    int start = -1, end = -1;
    bool startMoves = false, endMoves = false;
    for (int i = 0; i < count; ++i) {
        if (std::fabs(trimStart - params[i]) < tolerance) {
            start = i;
            break;
        }
        if (params[i] > trimStart) {
            start = i - 1;
            startMoves = true;
            break;
        }
    }
    for (int i = count - 1; i >= 0; --i) {
        if (std::fabs(trimEnd - params[i]) < tolerance) {
            end = i;
            break;
        }
        if (params[i] < trimEnd) {
            end = i + 1;
            endMoves = true;
            break;
        }
    }
    // Both ends snapped onto one vertex, or their new parameters would not increase: nothing usable.
    if (start < 0 || end < 0 || end >= count || !(start < end)) return false;
    if ((start + 1 < end && !(trimStart < params[start + 1])) || (end - 1 > start && !(params[end - 1] < trimEnd)))
        return false;

    // An inner vertex within the spacing of a new end goes: the end keeps its point, and the vertex
    // was no more than a jump of the evaluation away from it.
    int first = start + 1, last = end - 1;
    while (first <= last && !Spaced(trimStart, params[first], snap)) ++first;
    while (last >= first && !Spaced(params[last], trimEnd, snap)) --last;

    Point startPoint = points[start], endPoint = points[end];
    if (startMoves && !curve.EvPoint(trimStart, startPoint, 1)) return false;
    if (endMoves && !curve.EvPoint(trimEnd, endPoint, 0)) return false;

    // Every kept vertex moves down or stays, so one forward pass packs them in place.
    int kept = 0;
    points[kept] = startPoint;
    parameters[kept++] = trimStart;
    for (int i = first; i <= last; ++i) {
        points[kept] = points[i];
        parameters[kept++] = params[i];
    }
    points[kept] = endPoint;
    parameters[kept++] = trimEnd;
    points.SetCount(kept);
    parameters.SetCount(kept);
    return true;
}

template <class Point>
void Dump(const KAM_ObjectArray<Point>& points, const KAM_Array<double>& parameters, double snap, KAM_String& text,
          bool append) {
    if (!append) text = "";
    text += "Parameter snap tolerance = ";
    text += KAM_String(snap);
    text += "\n";
    const int n = points.GetCount();
    text += "Number of Vertices of Polyline Curve = ";
    text += KAM_String(n);
    text += "\n";
    for (int i = 0; i < n; ++i) {
        text += "\t";
        text += KAM_String(i);
        text += "\t";
        text += KAM_String(i < parameters.GetCount() ? parameters[i] : KAM_UNSET_VALUE);
        text += "\t";
        kam_point::AppendText(points[i], text);
        text += "\n";
    }
}

inline bool GetParameters(const KAM_Array<double>& parameters, KAM_Array<double>& out) {
    out.SetCount(0);
    if (parameters.GetCount() < 2) return false;
    out = parameters;
    return true;
}

// The degree-1 NURBS curve of a valid polyline curve; empty when a knot or a point is refused.
template <class NurbsCurve, class NurbsCurvePtr, class Point>
NurbsCurvePtr ToNurbsCurve(const KAM_ObjectArray<Point>& points, const KAM_Array<double>& parameters) {
    NurbsCurvePtr result;
    const int n = points.GetCount();
    NurbsCurvePtr curve = NurbsCurvePtr::Adopt(new NurbsCurve(1, n, false));
    auto& engine = curve->Engine();
    // A degree-1 curve of n control points has exactly n knots, one per vertex.
    if (!engine.Knots().SetKnots(parameters.GetData(), n)) return result;
    engine.InvalidateCache();
    for (int i = 0; i < n; ++i)
        if (!curve->SetCV(i, points[i])) return result;
    return curve;
}

// Appends the vertex with the parameter 0, p(0) + 1 or the last step repeated.
template <class Point>
bool AppendPoint(KAM_ObjectArray<Point>& points, KAM_Array<double>& parameters, const Point& point) {
    const int m = parameters.GetCount();
    double t = 0.0;
    if (m == 1)
        t = parameters[0] + 1.0;
    else if (m >= 2)
        t = parameters[m - 1] + (parameters[m - 1] - parameters[m - 2]);
    points.Append(point);
    parameters.Append(t);
    return true;
}

template <class Point>
bool Append(KAM_ObjectArray<Point>& points, KAM_Array<double>& parameters, double snap, double t, const Point& point) {
    const int m = parameters.GetCount();
    if (std::isnan(t) || (m > 0 && !Spaced(parameters[m - 1], t, snap))) return false;
    points.Append(point);
    parameters.Append(t);
    return true;
}

template <class Point>
bool Insert(KAM_ObjectArray<Point>& points, KAM_Array<double>& parameters, double snap, int index, double t,
            const Point& point) {
    const int m = parameters.GetCount();
    const int b = index < 0 ? 0 : std::min(index, m);
    if (std::isnan(t)) return false;
    if (b > 0 && !Spaced(parameters[b - 1], t, snap)) return false;
    if (b < m && !Spaced(t, parameters[b], snap)) return false;
    points.Insert(std::min(b, points.GetCount()), point);
    parameters.Insert(b, t);
    return true;
}

template <class Point>
bool Remove(KAM_ObjectArray<Point>& points, KAM_Array<double>& parameters, int index) {
    if (index < 0 || index >= points.GetCount()) return false;
    points.RemoveAt(index);
    parameters.Remove(index);
    return true;
}

// The points with the parameters 0, 1, ..., n - 1; the points may be the curve's own.
template <class Point>
bool SetPoints(KAM_ObjectArray<Point>& own, KAM_Array<double>& parameters, const KAM_ObjectArray<Point>& points) {
    if (&own == &points) {
        parameters.SetCount(0);
        for (int i = 0; i < own.GetCount(); ++i) parameters.Append(i);
        return true;
    }
    own.SetCount(0);
    parameters.SetCount(0);
    for (int i = 0; i < points.GetCount(); ++i) {
        own.Append(points[i]);
        parameters.Append(i);
    }
    return true;
}

// Joins the other curve's vertices from i0 on: the first joined one takes the parameter
// AppendPoint would give it, the later ones keep the other's spacing, the smaller snap tolerance
// holds. The number of vertices added; 0, and nothing changes, when the joined parameters would break
// the spacing rule (shifted far from their own values, the other's steps can round away).
template <class Curve, class Point>
int AppendCurve(KAM_ObjectArray<Point>& points, KAM_Array<double>& parameters, double& snap, const Curve& other,
                int i0) {
    const int m = parameters.GetCount();
    const int k = other.PointCount() - i0;
    if (k <= 0) return 0;
    const KAM_Array<double>& q = other.Parameters();
    double shift = 0.0;
    if (m == 1)
        shift = parameters[0] + 1.0 - q[i0];
    else if (m >= 2)
        shift = parameters[m - 1] + (parameters[m - 1] - parameters[m - 2]) - q[i0];
    // This curve's own steps keep the spacing under the smaller tolerance; the join and the shifted
    // steps are checked.
    const double joinedSnap = std::min(snap, other.SnapTolerance());
    KAM_Array<double> shifted(k);
    for (int i = i0; i < other.PointCount(); ++i) shifted.Append(q[i] + shift);
    if (!KeepsSpacing(shifted.GetData(), k, joinedSnap) ||
        (m > 0 && !Spaced(parameters[m - 1], shifted[0], joinedSnap)))
        return 0;
    const KAM_ObjectArray<Point>& others = other.Polyline().Points();
    for (int i = 0; i < k; ++i) {
        points.Append(others[i0 + i]);
        parameters.Append(shifted[i]);
    }
    snap = joinedSnap;
    return k;
}

}  // namespace polyline_curve
