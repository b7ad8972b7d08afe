// KAM_PolylineCurve2d: binary form, evaluation, trim and NURBS form (bodies in polyline_curve_common.h; editing in
// polyline_curve2d_editing.cpp).
#include "kernel/nurbs/polyline_curve2d.h"

#include "kernel/base/polyline_curve_common.h"
#include "kernel/nurbs/nurbs_curve2d.h"

// The shared body answers with the space curve's codes.
static_assert(KAM_PolylineCurve2d::kSnapToleranceFailed == KAM_PolylineCurve3d::kSnapToleranceFailed &&
              KAM_PolylineCurve2d::kParameterFailed == KAM_PolylineCurve3d::kParameterFailed &&
              KAM_PolylineCurve2d::kBadParameters == KAM_PolylineCurve3d::kBadParameters);

KAM_PolylineCurve2d::KAM_PolylineCurve2d() : m_parameters(10) {}

KAM_PolylineCurve2d::KAM_PolylineCurve2d(const KAM_ObjectArray<KAM_Point2d>& points) : m_parameters(10) {
    m_polyline.Points() = points;
    polyline_curve::FillIndexParameters(m_parameters, points.GetCount());
}

KAM_PolylineCurve2d::KAM_PolylineCurve2d(const KAM_ObjectArray<KAM_Point2d>& points,
                                         const KAM_Array<double>& parameters)
    : KAM_PolylineCurve2d(points, parameters, kDefaultSnapTolerance) {}

KAM_PolylineCurve2d::KAM_PolylineCurve2d(const KAM_ObjectArray<KAM_Point2d>& points,
                                         const KAM_Array<double>& parameters, double snapTolerance)
    : m_parameters(10) {
    m_polyline.Points() = points;
    if (polyline_curve::UsableSnapTolerance(snapTolerance)) m_snapTolerance = snapTolerance;
    polyline_curve::InitParameters(m_parameters, points, parameters, m_snapTolerance);
}

double KAM_PolylineCurve2d::SnapToleranceFor(const KAM_Array<double>& parameters) {
    return polyline_curve::SnapToleranceFor(parameters, kDefaultSnapTolerance);
}

bool KAM_PolylineCurve2d::SetSnapTolerance(double tolerance) {
    return polyline_curve::SetSnapTolerance(m_snapTolerance, m_parameters, tolerance);
}

KAM_PolylineCurve2d::KAM_PolylineCurve2d(const KAM_PolylineCurve2d& other)
    : KAM_Curve2d(other),
      m_polyline(other.m_polyline),
      m_parameters(other.m_parameters),
      m_snapTolerance(other.m_snapTolerance) {}

KAM_PolylineCurve2d& KAM_PolylineCurve2d::operator=(const KAM_PolylineCurve2d& other) {
    if (this != &other) {
        m_polyline = other.m_polyline;
        m_parameters = other.m_parameters;
        m_snapTolerance = other.m_snapTolerance;
    }
    return *this;
}

int KAM_PolylineCurve2d::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int total = m_polyline.Write(writer);
    if (total < 0) return total;
    return polyline_curve::WriteAfterPolyline(total, m_parameters, m_polyline.PointCount(), m_snapTolerance, writer);
}

int KAM_PolylineCurve2d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int total = m_polyline.Read(reader);
    if (total < 0) return kPolylineFailed;
    return polyline_curve::ReadAfterPolyline(total, m_parameters, m_polyline.PointCount(), m_snapTolerance, reader);
}

bool KAM_PolylineCurve2d::ParametersIncrease() const {
    return polyline_curve::StrictlyIncreasing(m_parameters.GetData(), m_parameters.GetCount());
}

bool KAM_PolylineCurve2d::IsValid() const { return polyline_curve::IsValid(m_polyline, m_parameters); }

KAM_Geometry_ptr KAM_PolylineCurve2d::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_PolylineCurve2d(*this));
}

bool KAM_PolylineCurve2d::GetBoundingBox(KAM_BoundingBox2d& box) const { return m_polyline.GetBoundingBox(box); }

bool KAM_PolylineCurve2d::Transform(const KAM_Matrix3x3& map) { return m_polyline.Transform(map); }

bool KAM_PolylineCurve2d::IsClosed(double tolerance) const { return m_polyline.IsClosed(tolerance); }

bool KAM_PolylineCurve2d::IsLinear(double distanceTolerance, double angleTolerance) const {
    return m_polyline.IsLinear(distanceTolerance, angleTolerance);
}

KAM_Interval KAM_PolylineCurve2d::Domain() const { return polyline_curve::Domain(m_parameters); }

bool KAM_PolylineCurve2d::SetDomain(const KAM_Interval& domain) {
    return polyline_curve::SetDomain(m_parameters, m_snapTolerance, domain);
}

int KAM_PolylineCurve2d::FindSegment(double t) const {
    return polyline_curve::FindSegment(m_parameters, t, kNoSegment);
}

bool KAM_PolylineCurve2d::Evaluate(double t, double* values, int n, int side) const {
    if (!values || n < 0 || !IsValid()) return false;
    return polyline_curve::Evaluate(m_polyline.Points(), m_parameters, m_snapTolerance, kNoSegment, t, values, n, side);
}

bool KAM_PolylineCurve2d::Reverse() {
    if (!IsValid()) return false;
    return polyline_curve::Reverse(m_polyline, m_parameters);
}

bool KAM_PolylineCurve2d::Trim(const KAM_Interval& domain, double tolerance) {
    return polyline_curve::Trim(*this, m_polyline.Points(), m_parameters, domain, tolerance);
}

void KAM_PolylineCurve2d::Dump(KAM_String& text, bool append) const {
    polyline_curve::Dump(m_polyline.Points(), m_parameters, m_snapTolerance, text, append);
}

bool KAM_PolylineCurve2d::GetParameters(KAM_Array<double>& out) const {
    return polyline_curve::GetParameters(m_parameters, out);
}

bool KAM_PolylineCurve2d::SetParameters(const KAM_Array<double>& parameters) {
    return polyline_curve::SetParameters(m_parameters, m_polyline.PointCount(), m_snapTolerance, parameters);
}

KAM_NurbsCurve2d_ptr KAM_PolylineCurve2d::ToNurbsCurve() const {
    if (!IsValid()) return KAM_NurbsCurve2d_ptr();
    return polyline_curve::ToNurbsCurve<KAM_NurbsCurve2d, KAM_NurbsCurve2d_ptr>(m_polyline.Points(), m_parameters);
}

bool KAM_PolylineCurve2d::AppendPoint(const KAM_Point2d& point) {
    return polyline_curve::AppendPoint(m_polyline.Points(), m_parameters, point);
}

bool KAM_PolylineCurve2d::Append(double t, const KAM_Point2d& point) {
    return polyline_curve::Append(m_polyline.Points(), m_parameters, m_snapTolerance, t, point);
}

bool KAM_PolylineCurve2d::Insert(int index, double t, const KAM_Point2d& point) {
    return polyline_curve::Insert(m_polyline.Points(), m_parameters, m_snapTolerance, index, t, point);
}

bool KAM_PolylineCurve2d::Remove(int index) { return polyline_curve::Remove(m_polyline.Points(), m_parameters, index); }

void KAM_PolylineCurve2d::Empty() {
    m_polyline.Points().SetCount(0);
    m_parameters.SetCount(0);
}
