// KAM_CurveOnSurfaceDistanceAnalyzer: the Newton closest point on a kernel curve; see
// curve_on_surface_distance_analyzer.h.
#include "analysis/geometry/curve_on_surface_distance_analyzer.h"

#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"

KAM_COSDistanceDerivFunction::KAM_COSDistanceDerivFunction(const KAM_Curve3d& curve, const KAM_Point3d& point)
    : m_curve(curve), m_point(point) {
    const KAM_Interval d = curve.Domain();
    IntervalMin = d.t0 <= d.t1 ? d.t0 : d.t1;
    IntervalMax = d.t0 <= d.t1 ? d.t1 : d.t0;
}

void KAM_COSDistanceDerivFunction::Update(double t, int index) {
    if (index >= 0 && m_hasIndex && index == m_index) return;
    KAM_Point3d p, d1, d2;
    if (m_curve.Ev2Der(t, p, d1, d2, 0)) {
        m_offset = p - m_point;
        m_d1 = d1;
        m_d2 = d2;
        m_speed2 = d1.SquaredLength();
    }
    m_index = index;
    m_hasIndex = true;
}

double KAM_COSDistanceDerivFunction::Value(double t, int index) {
    Update(t, index);
    return DotProduct3d(m_offset, m_d1);
}

double KAM_COSDistanceDerivFunction::Derivative(double t, int index) {
    Update(t, index);
    return DotProduct3d(m_offset, m_d2) + m_speed2;
}

bool KAM_CurveOnSurfaceDistanceAnalyzer::ClosestPoint(const KAM_Point3d& P, KAM_Point3d& Q, double seed,
                                                      double* t) const {
    if (!m_curve) return false;
    const KAM_Interval d = m_curve->Domain();
    if (d.t0 == KAM_UNSET_VALUE || d.t1 == KAM_UNSET_VALUE) return false;
    const double lo = d.Min(), hi = d.Max();
    const double start = seed != KAM_UNSET_VALUE && seed >= lo && seed <= hi ? seed : (lo + hi) / 2;

    KAM_COSDistanceDerivFunction f(*m_curve, P);
    KAM_NewtonSolver solver;
    solver.Equation = &f;
    solver.Tolerance = 1e-6;
    solver.IterationLimit = 10;
    double root = KAM_UNSET_VALUE;
    const bool ok =
        m_curve->IsClosed(KAM_ZERO_TOLERANCE) ? solver.SolvePeriodic(start, root) : solver.Solve(start, root);
    if (!ok) return false;
    KAM_Point3d q;
    if (!m_curve->EvPoint(root, q, 0)) return false;
    if (t) *t = root;
    Q = q;
    return true;
}
