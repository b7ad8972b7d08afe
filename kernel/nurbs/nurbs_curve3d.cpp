// KAM_NurbsCurve3d: the space-curve interface over a dimension-3 engine, and CopyNurbsCurve3d (shared parts in
// nurbs_curve_common.h).
#include "kernel/nurbs/nurbs_curve3d.h"

#include <utility>

#include "core/string.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve_common.h"

KAM_NurbsCurve3d::KAM_NurbsCurve3d() : m_engine(std::make_unique<KAM_NurbsCurveBase>(3, 0, 0, false)) {}

KAM_NurbsCurve3d::KAM_NurbsCurve3d(int degree, int count, bool rational)
    : m_engine(std::make_unique<KAM_NurbsCurveBase>(3, degree, count, rational)) {}

KAM_NurbsCurve3d::KAM_NurbsCurve3d(const KAM_KnotVector& knots, bool rational)
    : m_engine(std::make_unique<KAM_NurbsCurveBase>(3, knots.Degree(), knots.Count(), rational)) {
    NurbsCurveInitFromKnots(*m_engine, knots);
}

KAM_NurbsCurve3d::KAM_NurbsCurve3d(const KAM_KnotVector& knots, const KAM_Array<KAM_Point3d>* points,
                                   const KAM_Array<double>* weights)
    : KAM_NurbsCurve3d(knots, weights != nullptr) {
    NurbsCurveSetPointsAndWeights(*this, *m_engine, points, weights);
}

KAM_NurbsCurve3d::KAM_NurbsCurve3d(const KAM_NurbsCurve3d& other)
    : KAM_Curve3d(other), m_engine(std::make_unique<KAM_NurbsCurveBase>(*other.m_engine)) {}

KAM_NurbsCurve3d& KAM_NurbsCurve3d::operator=(const KAM_NurbsCurve3d& other) {
    if (this != &other) *m_engine = *other.m_engine;
    return *this;
}

KAM_NurbsCurve3d::~KAM_NurbsCurve3d() = default;

int KAM_NurbsCurve3d::Write(KAM_BinaryWriter& writer) const { return NurbsCurveWrite(*this, *m_engine, writer); }

int KAM_NurbsCurve3d::Read(KAM_BinaryReader& reader) { return NurbsCurveRead(*this, *m_engine, reader); }

bool KAM_NurbsCurve3d::IsValid() const { return m_engine->IsValid(); }

KAM_Geometry_ptr KAM_NurbsCurve3d::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_NurbsCurve3d(*this)); }

bool KAM_NurbsCurve3d::GetBoundingBox(KAM_BoundingBox& box) const {
    return NurbsCurveBoundingBox<KAM_Point3d>(*this, box);
}

bool KAM_NurbsCurve3d::Transform(const KAM_Xform& xform) { return m_engine->Transform(xform); }

bool KAM_NurbsCurve3d::IsClosed(double tolerance) const { return NurbsCurveIsClosed(*m_engine, tolerance); }

bool KAM_NurbsCurve3d::IsPeriodic() const { return m_engine->IsPeriodic(); }

bool KAM_NurbsCurve3d::IsLinear(double distanceTolerance, double angleTolerance) const {
    if (!IsValid()) return false;
    if (Degree() == 1 && std::as_const(*m_engine).Knots().SpanCount() == 1) return true;
    KAM_Array<KAM_Point3d> points;
    if (!GetCVs(points)) return false;
    return IsControlPolygonLinear(points.GetData(), points.GetCount(), distanceTolerance, angleTolerance);
}

KAM_Interval KAM_NurbsCurve3d::Domain() const { return m_engine->Domain(); }

bool KAM_NurbsCurve3d::SetDomain(const KAM_Interval& domain) { return NurbsCurveSetDomain(*m_engine, domain); }

bool KAM_NurbsCurve3d::Evaluate(double t, double* values, int n, int side) const {
    return m_engine->Evaluate(t, values, n, side);
}

bool KAM_NurbsCurve3d::Reverse() { return NurbsCurveReverse(*m_engine); }

bool KAM_NurbsCurve3d::Trim(const KAM_Interval& domain, double tolerance) {
    return NurbsCurveTrim(*m_engine, domain, tolerance);
}

void KAM_NurbsCurve3d::Dump(KAM_String& text, bool append) const { NurbsCurveDump(*m_engine, text, append); }

bool KAM_NurbsCurve3d::GetCV(int i, KAM_Point3d& point) const { return NurbsCurveGetCV(*m_engine, i, point); }

bool KAM_NurbsCurve3d::GetCVs(KAM_Array<KAM_Point3d>& points) const { return NurbsCurveGetCVs(*this, points); }

bool KAM_NurbsCurve3d::SetCV(int i, const KAM_Point3d& point) { return NurbsCurveSetCV(*m_engine, i, point); }

void KAM_NurbsCurve3d::SetCVs(const KAM_Array<KAM_Point3d>& points) {
    if (points.GetCount() != Count()) return;
    for (int i = 0; i < Count(); ++i)
        if (!SetCV(i, points[i])) return;
}

bool KAM_NurbsCurve3d::ReparametrizeAtKinks(double angleTolerance, KAM_Array<double>* oldParameters,
                                            KAM_Array<double>* newParameters) {
    KAM_Array<double> kinks;
    if (IsValid()) {
        KAM_Array<double> candidates;
        (void)m_engine->Knots().GetKnotsBelowContinuity(candidates, 1);  // an unusable vector gives an empty list
        for (double t : candidates)
            if (AngleBetween3d(DerivativeAt(t, 0), DerivativeAt(t, 1)) > angleTolerance) kinks.Append(t);
    }
    return KAM_NurbsCurveBase::SetUnitSegmentLengths(*m_engine, kinks, oldParameters, newParameters);
}

KAM_NurbsCurve3d_ptr CopyNurbsCurve3d(const KAM_NurbsCurve3d& curve) {
    return KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(curve));
}
