// KAM_Polyline3d: binary form, validity, appending, short segment removal; the tolerance rule (bodies in
// polyline_common.h).
#include "kernel/base/polyline3d.h"

#include "kernel/base/polyline_common.h"
#include "kernel/base/xform.h"

namespace {

// Space polylines accept points exactly the tolerance apart.
constexpr bool kAtTolerancePasses = true;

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
    if (!EnsureRegistered()) return kNotRegistered;
    return polyline_common::Write(*m_points, writer);
}

int KAM_Polyline3d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    return polyline_common::Read(*m_points, reader);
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

void KAM_Polyline3d::Dump(KAM_String& text, bool append) const { polyline_common::Dump(*m_points, text, append); }

bool KAM_Polyline3d::IsValid(double tolerance) const {
    return polyline_common::IsValid(*m_points, tolerance, kAtTolerancePasses);
}

bool KAM_Polyline3d::IsClosed(double tolerance) const { return polyline_common::IsClosed(*m_points, tolerance); }

bool KAM_Polyline3d::IsLinear(double tolerance, double angleTolerance) const {
    return polyline_common::IsLinear(*m_points, tolerance, angleTolerance, kAtTolerancePasses);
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
    return polyline_common::RemoveShortSegments(*m_points, tolerance);
}

int KAM_Polyline3d::RemoveClosePoints(double x) {
    KAM_ObjectArray<KAM_Point3d>& points = *m_points;
    const int n = points.GetCount();
    if (n < 3) return 0;
    KAM_ObjectArray<KAM_Point3d> kept(n);
    kept.Append(points[0]);
    for (int i = 1; i + 1 < n; ++i)
        if (Distance3d(points[i], kept[kept.GetCount() - 1]) >= x) kept.Append(points[i]);
    kept.Append(points[n - 1]);
    const int m = kept.GetCount();
    // Never the first point: a chain of two keeps both ends.
    if (m >= 3 && Distance3d(kept[m - 1], kept[m - 2]) < x) kept.RemoveAt(m - 2);
    const int removed = n - kept.GetCount();
    points = kept;
    return removed;
}

bool KAM_Polyline3d::Reverse() { return polyline_common::Reverse(*m_points, kAtTolerancePasses); }
