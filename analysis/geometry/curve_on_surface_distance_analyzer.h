// KAM_CurveOnSurfaceDistanceAnalyzer: a Newton refinement of the closest point of a space point on a
// kernel curve (usually a curve on surface), seeded by a coarser search; and its equation.
#pragma once

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/point3d.h"
#include "kernel/queries/newton_solver.h"

class KAM_Curve3d;

// f(t) = (C(t) - P) . C'(t), the derivative of half the squared distance, on the curve's domain.
// Value and derivative at one evaluation index share one curve evaluation.
class KAM_COSDistanceDerivFunction : public KAM_NLEBoundedDifferentiableEquation {
public:
    KAM_COSDistanceDerivFunction(const KAM_Curve3d& curve, const KAM_Point3d& point);

    double Value(double t, int index) override;       // (C - P) . C'
    double Derivative(double t, int index) override;  // (C - P) . C'' + |C'|^2

private:
    void Update(double t, int index);

    const KAM_Curve3d& m_curve;
    KAM_Point3d m_point;
    int m_index = -1;
    bool m_hasIndex = false;
    KAM_Point3d m_offset, m_d1, m_d2;
    double m_speed2 = 0.0;
};

class KAM_CurveOnSurfaceDistanceAnalyzer : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_CurveOnSurfaceDistanceAnalyzer)

public:
    // The curve is borrowed and must outlive the analyzer.
    explicit KAM_CurveOnSurfaceDistanceAnalyzer(const KAM_Curve3d* curve) : m_curve(curve) {}

    // The stationary point of the distance to P nearest the seed (the domain's middle for an unset
    // seed or one outside), at most 10 Newton steps to |f| <= 1e-6. On success Q and *t (when given)
    // are written; on failure both stay.
    bool ClosestPoint(const KAM_Point3d& P, KAM_Point3d& Q, double seed, double* t) const;

    const KAM_Curve3d* Curve() const { return m_curve; }

private:
    const KAM_Curve3d* m_curve = nullptr;
};
KAM_DECLARE_PTR(KAM_CurveOnSurfaceDistanceAnalyzer);
using KAM_CurveOnSurfaceDistanceAnalyzerArray = KAM_ObjectArray<KAM_CurveOnSurfaceDistanceAnalyzer_ptr>;
