// KAM_Polyline2d: binary form, validity, appending, short segment removal and reversal (bodies in polyline_common.h).
#include "kernel/base/polyline2d.h"

#include "kernel/base/matrix3x3.h"
#include "kernel/base/polyline_common.h"

// The shared body answers with the space polyline's codes.
static_assert(KAM_Polyline2d::kCountFailed == KAM_Polyline3d::kCountFailed &&
              KAM_Polyline2d::kCoordinateFailed == KAM_Polyline3d::kCoordinateFailed);

namespace {

// Plane polylines need their points strictly farther apart than the tolerance.
constexpr bool kAtTolerancePasses = false;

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
    if (!EnsureRegistered()) return kNotRegistered;
    return polyline_common::Write(*m_points, writer);
}

int KAM_Polyline2d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    return polyline_common::Read(*m_points, reader);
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

void KAM_Polyline2d::Dump(KAM_String& text, bool append) const { polyline_common::Dump(*m_points, text, append); }

bool KAM_Polyline2d::IsValid(double tolerance) const {
    return polyline_common::IsValid(*m_points, tolerance, kAtTolerancePasses);
}

bool KAM_Polyline2d::IsClosed(double tolerance) const { return polyline_common::IsClosed(*m_points, tolerance); }

bool KAM_Polyline2d::IsLinear(double tolerance, double angleTolerance) const {
    return polyline_common::IsLinear(*m_points, tolerance, angleTolerance, kAtTolerancePasses);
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
    return polyline_common::RemoveShortSegments(*m_points, tolerance);
}

bool KAM_Polyline2d::Reverse() { return polyline_common::Reverse(*m_points, kAtTolerancePasses); }
