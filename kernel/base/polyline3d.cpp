#include "kernel/base/polyline3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "kernel/base/xform.h"

namespace {

// A read grows its scratch as the points arrive, so a corrupt count cannot make it allocate.
constexpr int kReadReserve = 1024;

void AppendPointText(const KAM_Point3d& p, KAM_String& text) {
    text += "( ";
    text += KAM_String(p.x);
    text += ", ";
    text += KAM_String(p.y);
    text += ", ";
    text += KAM_String(p.z);
    text += " )";
}

}  // namespace

double NormalizePolylineTolerance(double tolerance) { return KAM_DEFAULT_TOLERANCE_RULE.Apply(tolerance); }

KAM_Polyline3d::KAM_Polyline3d() : m_points(10) {}

KAM_Polyline3d::KAM_Polyline3d(const KAM_Polyline3d& other) : KAM_Geometry3d(other), m_points(10) {
    *m_points = *other.m_points;
}

KAM_Polyline3d& KAM_Polyline3d::operator=(const KAM_Polyline3d& other) {
    if (this != &other) *m_points = *other.m_points;
    return *this;
}

int KAM_Polyline3d::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return -1;
    const KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    const int n = points.GetCount();
    int total = writer.WriteInt(n);
    if (total < 0) return -2;
    for (int i = 0; i < n; ++i) {
        const int bytes = writer.WritePoint3d(points[i]);
        if (bytes < 0) return -3;
        total += bytes;
    }
    return total;
}

int KAM_Polyline3d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return -1;
    int n = 0;
    int total = reader.ReadInt(n);
    if (total < 0 || n <= 0) return -2;
    std::vector<KAM_Point3d> read;
    read.reserve(static_cast<std::size_t>(std::min(n, kReadReserve)));
    for (int i = 0; i < n; ++i) {
        KAM_Point3d p;
        const int bytes = reader.ReadPoint3d(p);
        if (bytes < 0) return -3;
        read.push_back(p);
        total += bytes;
    }
    KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    points.Clear();
    points.SetCount(n);
    for (int i = 0; i < n; ++i) points[i] = read[static_cast<std::size_t>(i)];
    return total;
}

bool KAM_Polyline3d::IsValid() const { return IsValid(KAM_PARAMETER_TOLERANCE); }

KAM_Geometry_ptr KAM_Polyline3d::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_Polyline3d(*this)); }

bool KAM_Polyline3d::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox();
    const KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    for (int i = points.GetCount() - 1; i >= 0; --i) box.Union(points[i]);
    return true;
}

bool KAM_Polyline3d::Transform(const KAM_Xform& xform) {
    for (KAM_Point3d& p : *m_points) xform.TransformPoint(p, p);
    return true;
}

void KAM_Polyline3d::Dump(KAM_String& text, bool append) const {
    if (!append) text = "";
    const KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    text += "Number of Vertices of Polyline = ";
    text += KAM_String(points.GetCount());
    text += "\n";
    for (int i = 0; i < points.GetCount(); ++i) {
        text += "\t";
        text += KAM_String(i);
        text += "\t";
        AppendPointText(points[i], text);
        text += "\n";
    }
}

bool KAM_Polyline3d::IsValid(double tolerance) const {
    const KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    const int n = points.GetCount();
    if (n < 2) return false;
    tolerance = NormalizePolylineTolerance(tolerance);
    if (n <= 3) return Distance3d(points[0], points[n - 1]) >= tolerance;
    for (int i = n - 1; i > 0; --i)
        if (!(Distance3d(points[i], points[i - 1]) >= tolerance)) return false;
    return true;
}

bool KAM_Polyline3d::IsClosed(double tolerance) const {
    const KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    const int n = points.GetCount();
    if (n < 4) return false;
    return Distance3d(points[0], points[n - 1]) <= NormalizePolylineTolerance(tolerance);
}

bool KAM_Polyline3d::IsLinear(double tolerance, double angleTolerance) const {
    if (tolerance < 0.0) tolerance = KAM_ZERO_TOLERANCE;
    if (!IsValid(tolerance)) return false;
    const KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    const int n = points.GetCount();
    if (n == 2) return true;
    angleTolerance = KAM_STRAIGHTNESS_ANGLE_RULE.Apply(angleTolerance);
    double sum = 0.0;
    for (int i = 1; i < n - 1; ++i) {
        const double angle = AngleBetween3d(points[i] - points[i - 1], points[i + 1] - points[i]);
        sum += angle;
        if (!(angle <= angleTolerance) || !(sum <= angleTolerance)) return false;
    }
    return true;
}

bool KAM_Polyline3d::AppendPoint(const KAM_Point3d& p) {
    m_points.Append(p);
    return true;
}

int KAM_Polyline3d::Append(const KAM_Polyline3d& other) {
    if (!other.IsValid(KAM_PARAMETER_TOLERANCE)) return 0;
    const int n = other.PointCount();
    for (int i = 1; i < n; ++i) m_points.Append((*other.m_points)[i]);  // also right when other is this
    return n - 1;
}

int KAM_Polyline3d::RemoveShortSegments(double tolerance) {
    KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    const int n = points.GetCount();
    if (n < 2) return 0;
    tolerance = NormalizePolylineTolerance(tolerance);
    // One forward pass keeps the points that stand farther than the tolerance from their original
    // predecessor: the same points as removing backwards one by one, without the quadratic shifting.
    KAM_Point3d previous = points[0];
    int kept = 1;
    for (int k = 1; k < n; ++k) {
        const KAM_Point3d current = points[k];
        if (!(Distance3d(current, previous) <= tolerance)) points[kept++] = current;
        previous = current;
    }
    for (int k = kept; k < n; ++k) points[k] = KAM_Point3d();
    points.SetCount(kept);
    return n - kept;
}

bool KAM_Polyline3d::Reverse() {
    if (!IsValid(KAM_PARAMETER_TOLERANCE)) return false;
    KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    std::reverse(points.begin(), points.end());
    return true;
}
