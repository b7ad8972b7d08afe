#include "kernel/base/polyline2d.h"

#include <algorithm>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/base/polyline3d.h"

namespace {

// A read grows its scratch as the points arrive, so a corrupt count cannot make it allocate.
constexpr int kReadReserve = 1024;

}  // namespace

KAM_Polyline2d::KAM_Polyline2d() : m_points(10) {}

KAM_Polyline2d::KAM_Polyline2d(const KAM_Polyline2d& other) : KAM_Geometry2d(other), m_points(10) {
    *m_points = *other.m_points;
}

KAM_Polyline2d& KAM_Polyline2d::operator=(const KAM_Polyline2d& other) {
    if (this != &other) *m_points = *other.m_points;
    return *this;
}

int KAM_Polyline2d::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return -1;
    const KAM_ObjectArray<KAM_Point2d>& points = *m_points;
    const int n = points.GetCount();
    int total = writer.WriteInt(n);
    if (total < 0) return -2;
    for (int i = 0; i < n; ++i) {
        const int x = writer.WriteDouble(points[i].x);
        const int y = x < 0 ? x : writer.WriteDouble(points[i].y);
        if (y < 0) return -3;
        total += x + y;
    }
    return total;
}

int KAM_Polyline2d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return -1;
    int n = 0;
    int total = reader.ReadInt(n);
    if (total < 0 || n <= 0) return -2;
    std::vector<KAM_Point2d> read;
    read.reserve(static_cast<std::size_t>(std::min(n, kReadReserve)));
    for (int i = 0; i < n; ++i) {
        KAM_Point2d p;
        const int x = reader.ReadDouble(p.x);
        const int y = x < 0 ? x : reader.ReadDouble(p.y);
        if (y < 0) return -3;
        read.push_back(p);
        total += x + y;
    }
    KAM_ObjectArray<KAM_Point2d>& points = *m_points;
    points.Clear();
    points.SetCount(n);
    for (int i = 0; i < n; ++i) points[i] = read[static_cast<std::size_t>(i)];
    return total;
}

bool KAM_Polyline2d::IsValid() const { return IsValid(KAM_PARAMETER_TOLERANCE); }

KAM_Geometry_ptr KAM_Polyline2d::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_Polyline2d(*this)); }

bool KAM_Polyline2d::GetBoundingBox(KAM_BoundingBox2d& box) const {
    box = KAM_BoundingBox2d();
    for (const KAM_Point2d& p : *m_points) box.Union(p);
    return true;
}

bool KAM_Polyline2d::Transform(const KAM_Matrix3x3& map) {
    for (KAM_Point2d& p : *m_points) {
        const double u = p.x, v = p.y;
        p.x = map.a[0][0] * u + map.a[0][1] * v + map.a[0][2];
        p.y = map.a[1][0] * u + map.a[1][1] * v + map.a[1][2];
    }
    return true;
}

void KAM_Polyline2d::Dump(KAM_String& text, bool append) const {
    if (!append) text = "";
    const KAM_ObjectArray<KAM_Point2d>& points = *m_points;
    text += "Number of Vertices of Polyline = ";
    text += KAM_String(points.GetCount());
    text += "\n";
    for (int i = 0; i < points.GetCount(); ++i) {
        text += "\t";
        text += KAM_String(i);
        text += "\t";
        AppendPoint2dText(points[i], text);
        text += "\n";
    }
}

bool KAM_Polyline2d::IsValid(double tolerance) const {
    const KAM_ObjectArray<KAM_Point2d>& points = *m_points;
    const int n = points.GetCount();
    if (n < 2) return false;
    tolerance = NormalizePolylineTolerance(tolerance);
    if (n <= 3) return Distance2d(points[0], points[n - 1]) > tolerance;
    for (int i = n - 1; i > 0; --i)
        if (!(Distance2d(points[i], points[i - 1]) > tolerance)) return false;
    return true;
}

bool KAM_Polyline2d::IsClosed(double tolerance) const {
    const KAM_ObjectArray<KAM_Point2d>& points = *m_points;
    const int n = points.GetCount();
    if (n < 4) return false;
    return Distance2d(points[0], points[n - 1]) <= NormalizePolylineTolerance(tolerance);
}

bool KAM_Polyline2d::IsLinear(double tolerance, double angleTolerance) const {
    if (tolerance < 0.0) tolerance = KAM_ZERO_TOLERANCE;
    if (!IsValid(tolerance)) return false;
    const KAM_ObjectArray<KAM_Point2d>& points = *m_points;
    const int n = points.GetCount();
    if (n == 2) return true;
    angleTolerance = KAM_STRAIGHTNESS_ANGLE_RULE.Apply(angleTolerance);
    double sum = 0.0;
    for (int i = 1; i < n - 1; ++i) {
        const double angle = AngleBetween2d(points[i] - points[i - 1], points[i + 1] - points[i]);
        sum += angle;
        if (!(angle <= angleTolerance) || !(sum <= angleTolerance)) return false;
    }
    return true;
}

int KAM_Polyline2d::Append(const KAM_Polyline2d& other, int start) {
    if (!other.IsValid(KAM_PARAMETER_TOLERANCE)) return 0;
    const int n = other.PointCount();
    if (start < 0 || start >= n) start = 0;
    // Read through an index bound taken before the loop, so that appending a polyline to itself
    // copies its points once.
    for (int i = start; i < n; ++i) m_points.Append((*other.m_points)[i]);
    return n - start;
}

int KAM_Polyline2d::RemoveShortSegments(double tolerance) {
    KAM_ObjectArray<KAM_Point2d>& points = *m_points;
    const int n = points.GetCount();
    if (n < 2) return 0;
    tolerance = NormalizePolylineTolerance(tolerance);
    // One forward pass against each point's original predecessor removes the same points as the
    // backward walk, without the quadratic shifting.
    KAM_Point2d previous = points[0];
    int kept = 1;
    for (int k = 1; k < n; ++k) {
        const KAM_Point2d current = points[k];
        if (!(Distance2d(current, previous) <= tolerance)) points[kept++] = current;
        previous = current;
    }
    for (int k = kept; k < n; ++k) points[k] = KAM_Point2d();
    points.SetCount(kept);
    return n - kept;
}

bool KAM_Polyline2d::Reverse() {
    if (!IsValid(KAM_PARAMETER_TOLERANCE)) return false;
    KAM_ObjectArray<KAM_Point2d>& points = *m_points;
    std::reverse(points.begin(), points.end());
    return true;
}
