// KAM_ON_CurveMatchingDiagBase and its two kinds: a curve at one parameter (normally an end) against
// a reference curve at one parameter (all orders) or against a point (position only).
#pragma once

#include "core/base_unknown.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_point.h"

class ON_Curve;

class KAM_ON_CurveMatchingDiagBase : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ON_CurveMatchingDiagBase)

public:
    KAM_ON_CurveMatchingDiagBase(const ON_Curve* curve, double parameter) : m_curve(curve), m_parameter(parameter) {}

    virtual bool GetPositionDeviation(double& value) = 0;
    virtual void Reset();

    // The parameter lies within 1e-5 of the curve domain's maximum.
    bool IsAtDomainEnd() const;

    const ON_Curve* m_curve = nullptr;  // not owned
    double m_parameter = KAM_UNSET_VALUE;
};
KAM_DECLARE_PTR(KAM_ON_CurveMatchingDiagBase);

class KAM_ON_Curve2CurveMatchingDiag : public KAM_ON_CurveMatchingDiagBase {
    KAM_DECLARE_KIND(KAM_ON_Curve2CurveMatchingDiag, "KAM_ON_CurveMatchingDiagBase")

public:
    KAM_ON_Curve2CurveMatchingDiag(const ON_Curve* curve, const ON_Curve* reference, double parameter,
                                   double referenceParameter);

    // Position is answered from its cache once computed; the others always recompute (each record
    // is evaluated once per order) and overwrite their cache. A failure leaves the cache.
    bool GetPositionDeviation(double& value) override;
    bool GetTangentDeviation(double& value);
    bool GetCurvatureDeviation(double& value);
    bool GetFlowDeviation(double& value);
    bool GetSpeedDeviation(double& value);
    void Reset() override;

    bool GetTangent(ON_3dVector& tangent);
    bool GetReferenceTangent(ON_3dVector& tangent);
    // The unit curvature vector; false where it is shorter than 2^-52.
    bool GetNormal(ON_3dVector& normal);
    bool GetReferenceNormal(ON_3dVector& normal);
    bool IsReferenceAtDomainEnd() const;

    const ON_Curve* m_reference = nullptr;  // not owned
    double m_referenceParameter = KAM_UNSET_VALUE;
    KAM_CurveDerivatives m_derivatives;
    KAM_CurveDerivatives m_referenceDerivatives;
    double m_position = KAM_UNSET_VALUE;
    double m_tangency = KAM_UNSET_VALUE;
    double m_curvature = KAM_UNSET_VALUE;
    double m_flow = KAM_UNSET_VALUE;
    double m_speed = KAM_UNSET_VALUE;

private:
    // Both records raised to the order.
    bool EvaluateBoth(int order);
    bool Measure(int order, double (*measure)(const KAM_CurveDerivatives&, const KAM_CurveDerivatives&), double& cache,
                 double& value);
};
KAM_DECLARE_PTR(KAM_ON_Curve2CurveMatchingDiag);

class KAM_ON_Curve2PointMatchingDiag : public KAM_ON_CurveMatchingDiagBase {
    KAM_DECLARE_KIND(KAM_ON_Curve2PointMatchingDiag, "KAM_ON_CurveMatchingDiagBase")

public:
    KAM_ON_Curve2PointMatchingDiag(const ON_Curve* curve, double parameter, const ON_3dPoint& point)
        : KAM_ON_CurveMatchingDiagBase(curve, parameter), m_point(point) {}

    bool GetPositionDeviation(double& value) override;
    // The point stays.
    void Reset() override;

    ON_3dPoint m_point;
    double m_position = KAM_UNSET_VALUE;
};
KAM_DECLARE_PTR(KAM_ON_Curve2PointMatchingDiag);
