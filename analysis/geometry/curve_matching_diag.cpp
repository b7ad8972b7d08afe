// KAM_ON_CurveMatchingDiagBase and its two kinds, against a curve or a point; see curve_matching_diag.h.
#include "analysis/geometry/curve_matching_diag.h"

#include <cmath>

#include "analysis/geometry/continuity_measures.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_interval.h"

namespace {

bool NearDomainEnd(const ON_Curve* curve, double t) {
    if (!curve || t == KAM_UNSET_VALUE) return false;
    return std::fabs(t - curve->Domain().Max()) <= 1e-5;
}

bool TangentOf(KAM_CurveDerivatives& record, ON_3dVector& tangent) {
    record.ComputeTangentDirection();
    const KAM_Point3d& t = record.tangent;
    if (t.x == KAM_UNSET_VALUE || t.y == KAM_UNSET_VALUE || t.z == KAM_UNSET_VALUE) return false;
    tangent = ON_3dVector(t.x, t.y, t.z);
    return true;
}

bool NormalOf(const KAM_CurveDerivatives& record, ON_3dVector& normal) {
    if (record.order < 2) return false;
    KAM_Point3d k = record.CurvatureVector();
    if (k.x == KAM_UNSET_VALUE || k.y == KAM_UNSET_VALUE || k.z == KAM_UNSET_VALUE) return false;
    const double length = k.Length();
    if (!(length > KAM_DOUBLE_EPSILON)) return false;
    k *= 1.0 / length;
    normal = ON_3dVector(k.x, k.y, k.z);
    return true;
}

}  // namespace

void KAM_ON_CurveMatchingDiagBase::Reset() {
    m_curve = nullptr;
    m_parameter = KAM_UNSET_VALUE;
}

bool KAM_ON_CurveMatchingDiagBase::IsAtDomainEnd() const { return NearDomainEnd(m_curve, m_parameter); }

KAM_ON_Curve2CurveMatchingDiag::KAM_ON_Curve2CurveMatchingDiag(const ON_Curve* curve, const ON_Curve* reference,
                                                               double parameter, double referenceParameter)
    : KAM_ON_CurveMatchingDiagBase(curve, parameter),
      m_reference(reference),
      m_referenceParameter(referenceParameter) {}

bool KAM_ON_Curve2CurveMatchingDiag::EvaluateBoth(int order) {
    if (!m_curve || !m_reference) return false;
    return EvaluateCurveDerivatives(*m_curve, m_parameter, order, m_derivatives) &&
           EvaluateCurveDerivatives(*m_reference, m_referenceParameter, order, m_referenceDerivatives);
}

bool KAM_ON_Curve2CurveMatchingDiag::Measure(int order,
                                             double (*measure)(const KAM_CurveDerivatives&,
                                                               const KAM_CurveDerivatives&),
                                             double& cache, double& value) {
    if (!EvaluateBoth(order)) return false;
    const double v = measure(m_derivatives, m_referenceDerivatives);
    if (v == KAM_UNSET_VALUE || !std::isfinite(v)) return false;
    cache = v;
    value = v;
    return true;
}

bool KAM_ON_Curve2CurveMatchingDiag::GetPositionDeviation(double& value) {
    if (m_position != KAM_UNSET_VALUE) {
        value = m_position;
        return true;
    }
    return Measure(0, ComputeG0Deviation, m_position, value);
}

bool KAM_ON_Curve2CurveMatchingDiag::GetTangentDeviation(double& value) {
    return Measure(1, ComputeG1Deviation, m_tangency, value);
}
bool KAM_ON_Curve2CurveMatchingDiag::GetCurvatureDeviation(double& value) {
    return Measure(2, ComputeG2Deviation, m_curvature, value);
}
bool KAM_ON_Curve2CurveMatchingDiag::GetFlowDeviation(double& value) {
    return Measure(3, ComputeG3Deviation, m_flow, value);
}
bool KAM_ON_Curve2CurveMatchingDiag::GetSpeedDeviation(double& value) {
    return Measure(4, ComputeG4Deviation, m_speed, value);
}

void KAM_ON_Curve2CurveMatchingDiag::Reset() {
    KAM_ON_CurveMatchingDiagBase::Reset();
    m_reference = nullptr;
    m_referenceParameter = KAM_UNSET_VALUE;
    m_derivatives = KAM_CurveDerivatives();
    m_referenceDerivatives = KAM_CurveDerivatives();
    m_position = m_tangency = m_curvature = m_flow = m_speed = KAM_UNSET_VALUE;
}

bool KAM_ON_Curve2CurveMatchingDiag::GetTangent(ON_3dVector& tangent) {
    return m_curve && EvaluateCurveDerivatives(*m_curve, m_parameter, 1, m_derivatives) &&
           TangentOf(m_derivatives, tangent);
}
bool KAM_ON_Curve2CurveMatchingDiag::GetReferenceTangent(ON_3dVector& tangent) {
    return m_reference && EvaluateCurveDerivatives(*m_reference, m_referenceParameter, 1, m_referenceDerivatives) &&
           TangentOf(m_referenceDerivatives, tangent);
}
bool KAM_ON_Curve2CurveMatchingDiag::GetNormal(ON_3dVector& normal) {
    return m_curve && EvaluateCurveDerivatives(*m_curve, m_parameter, 2, m_derivatives) &&
           NormalOf(m_derivatives, normal);
}
bool KAM_ON_Curve2CurveMatchingDiag::GetReferenceNormal(ON_3dVector& normal) {
    return m_reference && EvaluateCurveDerivatives(*m_reference, m_referenceParameter, 2, m_referenceDerivatives) &&
           NormalOf(m_referenceDerivatives, normal);
}
bool KAM_ON_Curve2CurveMatchingDiag::IsReferenceAtDomainEnd() const {
    return NearDomainEnd(m_reference, m_referenceParameter);
}

bool KAM_ON_Curve2PointMatchingDiag::GetPositionDeviation(double& value) {
    if (m_position != KAM_UNSET_VALUE) {
        value = m_position;
        return true;
    }
    if (!m_curve || m_parameter == KAM_UNSET_VALUE) return false;
    ON_3dPoint p;
    if (!m_curve->EvPoint(m_parameter, p)) return false;
    m_position = p.DistanceTo(m_point);
    value = m_position;
    return true;
}

void KAM_ON_Curve2PointMatchingDiag::Reset() {
    KAM_ON_CurveMatchingDiagBase::Reset();
    m_position = KAM_UNSET_VALUE;
}
