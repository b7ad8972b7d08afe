// KAM_NurbsCurve2d: the plane-curve interface over a dimension-2 engine (shared parts in nurbs_curve_common.h).
#include "kernel/nurbs/nurbs_curve2d.h"

#include <cmath>
#include <utility>

#include "core/string.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/nurbs/nurbs_curve_common.h"

namespace {

// The tolerance of a line segment's squared end distance: the zero tolerance by default, at most 0.1.
constexpr KAM_ToleranceRule kSegmentRule{KAM_ZERO_TOLERANCE, 0.0, 0.1};

}  // namespace

KAM_NurbsCurve2d::KAM_NurbsCurve2d() : m_engine(std::make_unique<KAM_NurbsCurveBase>(2, 0, 0, false)) {}

KAM_NurbsCurve2d::KAM_NurbsCurve2d(int degree, int count, bool rational)
    : m_engine(std::make_unique<KAM_NurbsCurveBase>(2, degree, count, rational)) {}

KAM_NurbsCurve2d::KAM_NurbsCurve2d(const KAM_KnotVector& knots)
    : m_engine(std::make_unique<KAM_NurbsCurveBase>(2, knots.Degree(), knots.Count(), false)) {
    NurbsCurveInitFromKnots(*m_engine, knots);
}

KAM_NurbsCurve2d::KAM_NurbsCurve2d(const KAM_KnotVector& knots, const KAM_Array<KAM_Point2d>* points,
                                   const KAM_Array<double>* weights)
    : m_engine(std::make_unique<KAM_NurbsCurveBase>(2, knots.Degree(), knots.Count(), weights != nullptr)) {
    NurbsCurveInitFromKnots(*m_engine, knots);
    NurbsCurveSetPointsAndWeights(*this, *m_engine, points, weights);
}

KAM_NurbsCurve2d::KAM_NurbsCurve2d(const KAM_NurbsCurve2d& other)
    : KAM_Curve2d(other), m_engine(std::make_unique<KAM_NurbsCurveBase>(*other.m_engine)) {}

KAM_NurbsCurve2d& KAM_NurbsCurve2d::operator=(const KAM_NurbsCurve2d& other) {
    if (this != &other) *m_engine = *other.m_engine;
    return *this;
}

KAM_NurbsCurve2d::~KAM_NurbsCurve2d() = default;

int KAM_NurbsCurve2d::Write(KAM_BinaryWriter& writer) const { return NurbsCurveWrite(*this, *m_engine, writer); }

int KAM_NurbsCurve2d::Read(KAM_BinaryReader& reader) { return NurbsCurveRead(*this, *m_engine, reader); }

bool KAM_NurbsCurve2d::IsValid() const { return m_engine->IsValid(); }

KAM_Geometry_ptr KAM_NurbsCurve2d::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_NurbsCurve2d(*this)); }

bool KAM_NurbsCurve2d::GetBoundingBox(KAM_BoundingBox2d& box) const {
    return NurbsCurveBoundingBox<KAM_Point2d>(*this, box);
}

bool KAM_NurbsCurve2d::Transform(const KAM_Matrix3x3& map) { return m_engine->Transform2d(map); }

bool KAM_NurbsCurve2d::IsClosed(double tolerance) const { return NurbsCurveIsClosed(*m_engine, tolerance); }

bool KAM_NurbsCurve2d::IsPeriodic() const { return m_engine->IsPeriodic(); }

bool KAM_NurbsCurve2d::IsLinear(double distanceTolerance, double angleTolerance) const {
    if (!IsValid()) return false;
    if (Degree() == 1 && std::as_const(*m_engine).Knots().SpanCount() == 1) return true;
    KAM_Array<KAM_Point3d> points(Count());
    for (int i = 0; i < Count(); ++i) {
        KAM_Point2d p;
        if (!GetCV(i, p)) return false;
        points.Append(KAM_Point3d(p.x, p.y, 0.0));
    }
    return IsControlPolygonLinear(points.GetData(), points.GetCount(), distanceTolerance, angleTolerance);
}

KAM_Interval KAM_NurbsCurve2d::Domain() const { return m_engine->Domain(); }

bool KAM_NurbsCurve2d::SetDomain(const KAM_Interval& domain) { return NurbsCurveSetDomain(*m_engine, domain); }

bool KAM_NurbsCurve2d::Evaluate(double t, double* values, int n, int side) const {
    return m_engine->Evaluate(t, values, n, side);
}

bool KAM_NurbsCurve2d::Reverse() { return NurbsCurveReverse(*m_engine); }

bool KAM_NurbsCurve2d::Trim(const KAM_Interval& domain, double tolerance) {
    return NurbsCurveTrim(*m_engine, domain, tolerance);
}

KAM_NurbsCurve2d_ptr KAM_NurbsCurve2d::ToNurbsCurve() const {
    return KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(*this));
}

void KAM_NurbsCurve2d::Dump(KAM_String& text, bool append) const { NurbsCurveDump(*m_engine, text, append); }

bool KAM_NurbsCurve2d::GetCV(int i, KAM_Point2d& point) const { return NurbsCurveGetCV(*m_engine, i, point); }

bool KAM_NurbsCurve2d::GetCVs(KAM_Array<KAM_Point2d>& points) const { return NurbsCurveGetCVs(*this, points); }

bool KAM_NurbsCurve2d::SetCV(int i, const KAM_Point2d& point) { return NurbsCurveSetCV(*m_engine, i, point); }

bool KAM_NurbsCurve2d::MakeLineSegment(const KAM_Point2d& p0, const KAM_Point2d& p1, const KAM_Interval& domain,
                                       double tolerance) {
    tolerance = kSegmentRule.Apply(tolerance);
    // The tolerance bounds the squared distance; a NaN distance is refused as well.
    if (!((p1 - p0).SquaredLength() >= tolerance)) return false;
    if (KAM_IsUnset(domain.t0) || KAM_IsUnset(domain.t1) || KAM_IsExactly(domain.t0, domain.t1)) return false;
    // Built apart, so that a refused point or domain leaves this curve as it was.
    auto segment = std::make_unique<KAM_NurbsCurveBase>(2, 1, 2, false);
    if (!segment->SetRational(false) || !segment->Knots().SetUniformKnots(domain)) return false;
    segment->InvalidateCache();
    const double a[2] = {p0.x, p0.y}, b[2] = {p1.x, p1.y};
    if (!segment->SetCV(0, a) || !segment->SetCV(1, b)) return false;
    segment->SetTolerance(m_engine->Tolerance());
    m_engine = std::move(segment);
    return true;
}
