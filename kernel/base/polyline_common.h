// The body of the plane and space polylines (polyline2d.cpp, polyline3d.cpp), once for KAM_Point2d
// and KAM_Point3d.
#pragma once

#include <algorithm>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/object_array.h"
#include "core/string.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point_dimension.h"
#include "kernel/base/polyline3d.h"

namespace polyline_common {

using kam_point::kDimension;

// A read grows its scratch as the points arrive, so a corrupt count cannot make it allocate.
constexpr int kReadReserve = 1024;

// Int count n, then n points: the bytes; -2 for the count, -3 when a coordinate fails.
template <class Point>
int Write(const KAM_ObjectArray<Point>& points, KAM_BinaryWriter& writer) {
    const int n = points.GetCount();
    int total = writer.WriteInt(n);
    if (total < 0) return KAM_Polyline3d::kCountFailed;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < kDimension<Point>; ++k) {
            const int bytes = writer.WriteDouble(points[i][k]);
            if (bytes < 0) return KAM_Polyline3d::kCoordinateFailed;
            total += bytes;
        }
    }
    return total;
}

// The bytes read; -2 for an unreadable count or n <= 0, -3 when a coordinate fails, and then the
// points stay as they were.
template <class Point>
int Read(KAM_ObjectArray<Point>& points, KAM_BinaryReader& reader) {
    int n = 0;
    int total = reader.ReadInt(n);
    if (total < 0 || n <= 0) return KAM_Polyline3d::kCountFailed;
    std::vector<Point> read;
    read.reserve(static_cast<std::size_t>(std::min(n, kReadReserve)));
    for (int i = 0; i < n; ++i) {
        Point p;
        for (int k = 0; k < kDimension<Point>; ++k) {
            const int bytes = reader.ReadDouble(p[k]);
            if (bytes < 0) return KAM_Polyline3d::kCoordinateFailed;
            total += bytes;
        }
        read.push_back(p);
    }
    points.Clear();
    points.SetCount(n);
    for (int i = 0; i < n; ++i) points[i] = read[static_cast<std::size_t>(i)];
    return total;
}

template <class Point>
void Dump(const KAM_ObjectArray<Point>& points, KAM_String& text, bool append) {
    if (!append) text = "";
    text += "Number of Vertices of Polyline = ";
    text += KAM_String(points.GetCount());
    text += "\n";
    for (int i = 0; i < points.GetCount(); ++i) {
        text += "\t";
        text += KAM_String(i);
        text += "\t";
        kam_point::AppendText(points[i], text);
        text += "\n";
    }
}

// At least 2 points; with 2 or 3 the ends, with more every pair of consecutive points, farther apart
// than the tolerance, or as far as it too when atTolerancePasses.
template <class Point>
bool IsValid(const KAM_ObjectArray<Point>& points, double tolerance, bool atTolerancePasses) {
    const int n = points.GetCount();
    if (n < 2) return false;
    tolerance = NormalizePolylineTolerance(tolerance);
    auto apart = [&](const Point& a, const Point& b) {
        const double d = (a - b).Length();
        return atTolerancePasses ? d >= tolerance : d > tolerance;
    };
    if (n <= 3) return apart(points[0], points[n - 1]);
    for (int i = n - 1; i > 0; --i)
        if (!apart(points[i], points[i - 1])) return false;
    return true;
}

template <class Point>
bool IsClosed(const KAM_ObjectArray<Point>& points, double tolerance) {
    const int n = points.GetCount();
    if (n < 4) return false;
    return (points[0] - points[n - 1]).Length() <= NormalizePolylineTolerance(tolerance);
}

template <class Point>
bool IsLinear(const KAM_ObjectArray<Point>& points, double tolerance, double angleTolerance, bool atTolerancePasses) {
    if (tolerance < 0.0) tolerance = KAM_ZERO_TOLERANCE;
    if (!IsValid(points, tolerance, atTolerancePasses)) return false;
    const int n = points.GetCount();
    if (n == 2) return true;
    angleTolerance = KAM_STRAIGHTNESS_ANGLE_RULE.Apply(angleTolerance);
    double sum = 0.0;
    for (int i = 1; i < n - 1; ++i) {
        const double angle = kam_point::AngleBetween(points[i] - points[i - 1], points[i + 1] - points[i]);
        sum += angle;
        if (!(angle <= angleTolerance) || !(sum <= angleTolerance)) return false;
    }
    return true;
}

template <class Point>
int RemoveShortSegments(KAM_ObjectArray<Point>& points, double tolerance) {
    const int n = points.GetCount();
    if (n < 2) return 0;
    tolerance = NormalizePolylineTolerance(tolerance);
    // One forward pass keeps the points that stand farther than the tolerance from their original
    // predecessor: the same points as removing backwards one by one, without the quadratic shifting.
    Point previous = points[0];
    int kept = 1;
    for (int k = 1; k < n; ++k) {
        const Point current = points[k];
        if (!((current - previous).Length() <= tolerance)) points[kept++] = current;
        previous = current;
    }
    for (int k = kept; k < n; ++k) points[k] = Point();
    points.SetCount(kept);
    return n - kept;
}

template <class Point>
bool Reverse(KAM_ObjectArray<Point>& points, bool atTolerancePasses) {
    if (!IsValid(points, KAM_PARAMETER_TOLERANCE, atTolerancePasses)) return false;
    std::reverse(points.begin(), points.end());
    return true;
}

}  // namespace polyline_common
