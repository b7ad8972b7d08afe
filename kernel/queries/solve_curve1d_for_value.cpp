// SolveCurve1dForValue: the parameter where a scalar curve takes a value, by the Newton solver.
#include "kernel/queries/solve_curve1d_for_value.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/queries/newton_solver.h"

namespace {

// Convergence on |f(x) - target|, relative to the size of the target.
constexpr double kValueTolerance = 1e-13;
constexpr int kIterationLimit = 50;

class ValueEquation : public KAM_NLEBoundedDifferentiableEquation {
public:
    ValueEquation(const KAM_Curve1d& curve, double target) : m_curve(curve), m_target(target) {}
    double Value(double x, int counter) override {
        return Update(x, counter) ? m_value - m_target : KAM_EQUATION_UNDEFINED;
    }
    double Derivative(double x, int counter) override { return Update(x, counter) ? m_d1 : KAM_EQUATION_UNDEFINED; }

private:
    bool Update(double x, int counter) {
        if (counter < 0 || counter != m_counter || x != m_x) {
            m_x = x;
            m_counter = counter;
            m_ok = m_curve.Ev1Der(x, m_value, m_d1, 0);
        }
        return m_ok;
    }
    const KAM_Curve1d& m_curve;
    double m_target;
    double m_x = KAM_UNSET_VALUE, m_value = 0.0, m_d1 = 0.0;
    int m_counter = -1;
    bool m_ok = false;
};

}  // namespace

bool SolveCurve1dForValue(double target, const KAM_Curve1d& curve, double start, const KAM_Interval& interval,
                          double& parameter) {
    parameter = KAM_UNSET_VALUE;
    if (!curve.IsValid() || !KAM_IsSet(target) || !KAM_IsSet(start)) return false;
    const KAM_Interval window = interval.IsSet() ? interval : curve.Domain();
    if (!window.IsSet() || !(start >= window.Min() && start <= window.Max())) return false;
    ValueEquation equation(curve, target);
    equation.IntervalMin = window.Min();
    equation.IntervalMax = window.Max();
    KAM_NewtonSolver solver;
    solver.Equation = &equation;
    solver.Tolerance = kValueTolerance * std::max(1.0, std::fabs(target));
    solver.IterationLimit = kIterationLimit;
    double root = KAM_UNSET_VALUE;
    if (!solver.Solve(start, root) || !KAM_IsSet(root)) return false;
    parameter = root;
    return true;
}
