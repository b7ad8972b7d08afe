// KAM_NewtonSolver: Newton steps clamped to the interval, plain and periodic.
#include "kernel/queries/newton_solver.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"

namespace {

// Also refuses NaN and infinities, so that no iterate leaves the bounded loop as garbage.
bool IsDefined(double value) { return std::fabs(value) < KAM_EQUATION_UNDEFINED; }

// Wraps a periodic iterate back into [a, b]; the extra 2^-52 moves an iterate barely above b down.
constexpr double kWrapEpsilon = KAM_DOUBLE_EPSILON;

}  // namespace

bool KAM_NewtonSolver::Solve(double x0, double& root, double* lastValue) const {
    KAM_NLEBoundedDifferentiableEquation* f = Equation;
    if (!f || std::isnan(x0)) return false;
    const double a = f->IntervalMin, b = f->IntervalMax;
    double x = x0;
    double v = KAM_UNSET_VALUE;
    bool clamped = x0 < a || x0 > b;
    bool converged = false;
    if (!clamped) {
        v = f->Value(x, 0);
        if (!IsDefined(v)) return false;
        converged = std::fabs(v) < Tolerance;
    }
    int i = 0;
    bool twoClamps = false;
    while (!converged && i < IterationLimit) {
        const double d = f->Derivative(x, i);
        if (!IsDefined(d) || std::fabs(d) < KAM_ZERO_TOLERANCE) return false;
        x = x - v / d;
        if (std::isnan(x)) return false;
        const bool wasClamped = clamped;
        clamped = false;
        if (x < a) {
            x = a;
            clamped = true;
        } else if (x > b) {
            x = b;
            clamped = true;
        }
        ++i;
        v = f->Value(x, i);
        if (!IsDefined(v)) return false;
        converged = std::fabs(v) < Tolerance;
        if (clamped && wasClamped) {
            twoClamps = true;
            break;
        }
    }
    if (lastValue) *lastValue = v;
    // A root reached on the last allowed step, or at an end by clamping, is still a root.
    if (!converged && (twoClamps || i >= IterationLimit)) {
        root = KAM_UNSET_VALUE;
        return false;
    }
    root = x;
    return true;
}

bool KAM_NewtonSolver::SolvePeriodic(double x0, double& root, double* lastValue) const {
    KAM_NLEBoundedDifferentiableEquation* f = Equation;
    if (!f || std::isnan(x0)) return false;
    const double a = f->IntervalMin, b = f->IntervalMax;
    const double period = b - a;
    if (!(period > 0.0) || !std::isfinite(period)) return false;
    double x = x0;
    double v = f->Value(x, 0);
    if (!IsDefined(v)) return false;
    bool converged = std::fabs(v) < Tolerance;
    int i = 0;
    while (!converged && i < IterationLimit) {
        const double d = f->Derivative(x, i);
        if (!IsDefined(d) || std::fabs(d) < KAM_ZERO_TOLERANCE) return false;
        x = x - v / d;
        if (!std::isfinite(x)) return false;
        if (x < a)
            x += period * std::ceil((a - x) / period);
        else if (x > b)
            x -= period * std::ceil((x - b + kWrapEpsilon) / period);
        ++i;
        v = f->Value(x, i);
        if (!IsDefined(v)) return false;
        converged = std::fabs(v) < Tolerance;
    }
    if (lastValue) *lastValue = v;
    if (!converged) {
        root = KAM_UNSET_VALUE;
        return false;
    }
    root = x;
    return true;
}
