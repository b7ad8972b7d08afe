// KAM_NurbsCurve1d: the scalar interface over a dimension-1 engine.
#include "kernel/nurbs/nurbs_curve1d.h"

#include "core/string.h"
#include "kernel/nurbs/nurbs_curve_common.h"

KAM_NurbsCurve1d::KAM_NurbsCurve1d() : m_engine(std::make_unique<KAM_NurbsCurveBase>(1, 0, 0, false)) {}

KAM_NurbsCurve1d::KAM_NurbsCurve1d(const KAM_KnotVector& knots, bool rational)
    : m_engine(std::make_unique<KAM_NurbsCurveBase>(1, knots.Degree(), knots.Count(), rational)) {
    NurbsCurveInitFromKnots(*m_engine, knots);
}

KAM_NurbsCurve1d::KAM_NurbsCurve1d(const KAM_KnotVector& knots, const KAM_Array<double>& values)
    : KAM_NurbsCurve1d(knots, false) {
    for (int i = 0; i < Count() && i < values.GetCount(); ++i)
        if (!SetValue(i, values[i])) break;
}

KAM_NurbsCurve1d::KAM_NurbsCurve1d(const KAM_NurbsCurve1d& other)
    : KAM_Curve1d(other), m_engine(std::make_unique<KAM_NurbsCurveBase>(*other.m_engine)) {}

KAM_NurbsCurve1d& KAM_NurbsCurve1d::operator=(const KAM_NurbsCurve1d& other) {
    if (this != &other) *m_engine = *other.m_engine;
    return *this;
}

KAM_NurbsCurve1d::~KAM_NurbsCurve1d() = default;

int KAM_NurbsCurve1d::Write(KAM_BinaryWriter& writer) const { return NurbsCurveWrite(*this, *m_engine, writer); }

int KAM_NurbsCurve1d::Read(KAM_BinaryReader& reader) { return NurbsCurveRead(*this, *m_engine, reader); }

bool KAM_NurbsCurve1d::IsValid() const { return m_engine->IsValid(); }

KAM_Geometry_ptr KAM_NurbsCurve1d::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_NurbsCurve1d(*this)); }

bool KAM_NurbsCurve1d::IsClosed(double tolerance) const { return NurbsCurveIsClosed(*m_engine, tolerance); }

bool KAM_NurbsCurve1d::IsPeriodic() const { return m_engine->IsPeriodic(); }

KAM_Interval KAM_NurbsCurve1d::Domain() const { return m_engine->Domain(); }

bool KAM_NurbsCurve1d::SetDomain(const KAM_Interval& domain) { return NurbsCurveSetDomain(*m_engine, domain); }

bool KAM_NurbsCurve1d::Evaluate(double t, double* values, int n, int side) const {
    return m_engine->Evaluate(t, values, n, side);
}

bool KAM_NurbsCurve1d::Reverse() { return NurbsCurveReverse(*m_engine); }

bool KAM_NurbsCurve1d::Trim(const KAM_Interval& domain, double tolerance) {
    return NurbsCurveTrim(*m_engine, domain, tolerance);
}

void KAM_NurbsCurve1d::Dump(KAM_String& text, bool append) const { NurbsCurveDump(*m_engine, text, append); }

bool KAM_NurbsCurve1d::GetValues(KAM_Array<double>& values) const {
    const int count = Count() > 0 ? Count() : 0;
    values.SetCount(count);
    for (int i = 0; i < count; ++i)
        if (!m_engine->GetCV(i, &values[i])) return false;
    return true;
}
