// The tessellation loop of plane and space curves (curve3d_tessellate.cpp, curve2d_operations.cpp):
// even samples, then refinement of the segments that fail a criterion, once for both point types.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point_dimension.h"
#include "kernel/base/tessellation_settings.h"

namespace curve_tessellation {

// Refinement stops growing the output here: settings that can never be met (a tiny maximum length on a
// long curve, a snap tolerance of zero) would otherwise refine without end.
constexpr int kMaximumTessellationVertices = 1 << 18;
// The validity tolerance of polylines, 2^-23: closer points would make the output invalid.
constexpr double kTessellationPointSpacing = KAM_PARAMETER_TOLERANCE;

template <class Point>
Point Unitized(Point v) {
    if (v.SquaredLength() > 0.0) v.UnitizeAndGetLength();
    return v;
}

// The even steps of the first sampling, held below the vertex cap so that a huge count costs no more
// than the refinement may.
inline int InitialSegmentCount(const KAM_TessellationSettings& s) {
    return std::min(s.initialSegmentCount, kMaximumTessellationVertices - 1);
}

inline bool MaximumLengthInForce(const KAM_TessellationSettings& s) {
    return s.maximumLength > 0.0 && s.maximumLength > s.minimumLength;
}

// A vertex of the tessellation with its unit tangent (when the angle criterion is on).
template <class Point>
struct Vertex {
    double t;
    Point point, tangent;
};

// Makes out the polyline of the vertices in one step: the arrays grow by a fixed step, so that
// vertex after vertex they would be copied over and over, quadratic in the count.
template <class PolylineCurve, class Point>
void AssignVertices(PolylineCurve& out, const std::vector<Vertex<Point>>& vertices) {
    const int n = int(vertices.size());
    KAM_ObjectArray<Point> points(n);
    KAM_Array<double> parameters(n);
    for (const Vertex<Point>& v : vertices) {
        points.Append(v.point);
        parameters.Append(v.t);
    }
    out = PolylineCurve(points, parameters, out.SnapTolerance());
}

// acos of a dot product of unit vectors that rounding may push just outside [-1, 1].
inline double AngleOfDot(double dot) { return std::acos(std::fmax(-1.0, std::fmin(1.0, dot))); }

// Samples [a, b] (a < b) into the emptied out in segmentCount equal steps, skipping a sample within the
// minimum length of the one before; only the two ends, from endPoint(true) and endPoint(false), when a step
// is not longer than the minimum length. tangents gets one unit tangent per vertex when the angle
// criterion is on. False when a sample fails, with the vertices so far.
template <class Curve, class PolylineCurve, class Point, class EndPoint>
bool SampleEvenly(const Curve& curve, const KAM_TessellationSettings& settings, double a, double b, EndPoint endPoint,
                  PolylineCurve& out, KAM_Array<Point>& tangents) {
    const int segmentCount = InitialSegmentCount(settings);
    const bool angle = settings.angleTolerance > 0.0;
    const double step = std::fabs(b - a) / segmentCount;
    const double minimum = settings.minimumLength;
    out.Empty();
    if (minimum > 0.0 && step <= minimum) {
        const bool appended = out.Append(a, endPoint(true)) && out.Append(b, endPoint(false));
        if (!angle) return appended;
        Point endSample, d0, d1;
        const bool ok0 = curve.Ev1Der(a, endSample, d0, 0);
        const bool ok1 = curve.Ev1Der(b, endSample, d1, 0);
        tangents.Append(Unitized(d0));
        tangents.Append(Unitized(d1));
        return ok0 && ok1 && appended;
    }
    // Collected first and made into out in one step: appending vertex after vertex is quadratic.
    std::vector<Vertex<Point>> samples;
    samples.reserve(size_t(segmentCount) + 1);
    Point previous;
    bool havePrevious = false;
    bool ok = true;
    for (int i = 0; i <= segmentCount; ++i) {
        // The last sample is the domain end itself, not a rounded sum of steps.
        const double t = i == segmentCount ? b : a + i * step;
        Point point, d1;
        if (!(angle ? curve.Ev1Der(t, point, d1, 0) : curve.EvPoint(t, point, 0))) {
            ok = false;
            break;
        }
        if (minimum > 0.0 && havePrevious && (point - previous).SquaredLength() <= minimum * minimum) {
            if (i < segmentCount) continue;
            if (samples.size() > 1) samples.pop_back();
        }
        // The spacing rule of the polyline: a sample too close to the one before is dropped.
        if (!samples.empty() && !(t - samples.back().t > 2.0 * out.SnapTolerance())) continue;
        samples.push_back({t, point, angle ? Unitized(d1) : Point()});
        previous = point;
        havePrevious = true;
    }
    AssignVertices(out, samples);
    if (angle)
        for (const Vertex<Point>& v : samples) tangents.Append(v.tangent);
    return ok;
}

// Refines segment after segment while a criterion is in force; refineSegment(j) answers whether
// it inserted points into segment j of out. tangents holds one per vertex when the angle criterion
// is on; it is scratch space, left empty. out holds only the vertices still being refined, its
// segment 0 always the one refined next: the finished ones leave from its front and the waiting
// ones join at its back, so that no insertion moves more than that short window. The whole is put
// back into out at the end, in one step.
template <class PolylineCurve, class Point, class RefineSegment>
void RefineAll(const KAM_TessellationSettings& settings, PolylineCurve& out, KAM_Array<Point>& tangents,
               RefineSegment refineSegment) {
    const bool refine = settings.insertCount > 0 && (MaximumLengthInForce(settings) || settings.chordTolerance > 0.0 ||
                                                     settings.angleTolerance > 0.0);
    if (!refine || out.PointCount() < 2) return;
    const bool withTangents = settings.angleTolerance > 0.0 && tangents.GetCount() == out.PointCount();
    const int count = out.PointCount();
    std::vector<Vertex<Point>> waiting(static_cast<size_t>(count));
    std::vector<Vertex<Point>> done;
    for (int i = 0; i < count; ++i)
        waiting[size_t(count - 1 - i)] = {out.Parameters()[i], out.Polyline().Points()[i],
                                          withTangents ? tangents[i] : Point()};
    done.reserve(size_t(count));
    out.Empty();
    tangents.SetCount(0);
    auto take = [&] {
        const Vertex<Point>& v = waiting.back();
        // Each waiting vertex follows the last of out in parameter, as it did before.
        if (out.Append(v.t, v.point) && withTangents) tangents.Append(v.tangent);
        waiting.pop_back();
    };
    auto finishFirst = [&] {
        done.push_back({out.Parameters()[0], out.Polyline().Points()[0], withTangents ? tangents[0] : Point()});
        out.Remove(0);
        if (withTangents) tangents.Remove(0);
    };
    take();
    while (int(done.size()) + out.PointCount() + int(waiting.size()) < kMaximumTessellationVertices) {
        if (out.PointCount() < 2) {
            if (waiting.empty()) break;
            take();
        }
        if (!refineSegment(0)) finishFirst();
    }
    while (out.PointCount() > 0) finishFirst();
    while (!waiting.empty()) {
        done.push_back(waiting.back());
        waiting.pop_back();
    }
    tangents.SetCount(0);
    AssignVertices(out, done);
}

// Inserts settings.insertCount samples into segment j of out when it is longer than the maximum
// length, its middle is farther from the curve than the chord tolerance, or it turns from a vertex
// tangent by more than the angle tolerance. True when points were inserted.
template <class Curve, class PolylineCurve, class Point>
bool RefineSegment(const Curve& curve, int j, const KAM_TessellationSettings& settings, PolylineCurve& out,
                   KAM_Array<Point>& tangents) {
    const int count = out.PointCount();
    if (j < 0 || j >= count - 1) return false;
    const KAM_ObjectArray<Point>& points = out.Polyline().Points();
    const KAM_Array<double>& parameters = out.Parameters();
    const Point pj = points[j], pk = points[j + 1];
    const Point chord = pk - pj;
    const double length = chord.Length();
    const double minimum = settings.minimumLength;
    if (minimum > 0.0 && length < minimum) return false;

    const int insertCount = settings.insertCount;
    if (insertCount <= 0) return false;
    // Points closer than this would make the output an invalid polyline; without a snap tolerance
    // nothing else stops a criterion that cannot be met.
    if (length < (insertCount + 1) * kTessellationPointSpacing) return false;
    const double segmentStart = j < parameters.GetCount() ? parameters[j] : KAM_UNSET_VALUE;
    const double segmentEnd = j + 1 < parameters.GetCount() ? parameters[j + 1] : KAM_UNSET_VALUE;
    if (!KAM_IsSet(segmentStart) || !KAM_IsSet(segmentEnd)) return false;
    const double step = (segmentEnd - segmentStart) / (insertCount + 1);
    // Also stops a segment whose step has shrunk to nothing or become NaN.
    if (!(2.0 * out.SnapTolerance() <= step)) return false;

    const bool angle = settings.angleTolerance > 0.0;
    bool fails = MaximumLengthInForce(settings) && length > settings.maximumLength;
    if (!fails && settings.chordTolerance > 0.0) {
        Point mid;
        if (!curve.EvPoint((segmentStart + segmentEnd) * 0.5, mid, 0)) return false;
        fails = (pj + 0.5 * chord - mid).Length() > settings.chordTolerance;
    }
    if (!fails && angle && length > 0.0 && j + 1 < tangents.GetCount()) {
        const Point direction = chord * (1.0 / length);
        fails = AngleOfDot(kam_point::Dot(direction, tangents[j])) > settings.angleTolerance ||
                AngleOfDot(kam_point::Dot(direction, tangents[j + 1])) > settings.angleTolerance;
    }
    if (!fails) return false;

    Point previous = pj;
    for (int i = 1; i <= insertCount; ++i) {
        const double t = segmentStart + i * step;
        Point point, d1;
        if (!(angle ? curve.Ev1Der(t, point, d1, 0) : curve.EvPoint(t, point, 0))) return false;
        if (minimum > 0.0 && ((point - previous).Length() <= minimum || (point - pk).Length() <= minimum)) return false;
        if (!out.Insert(j + i, t, point)) return false;
        if (angle) tangents.Insert(j + i, Unitized(d1));
        previous = point;
    }
    return true;
}

}  // namespace curve_tessellation
