// KAM_NewtonSolver and KAM_NLEBoundedDifferentiableEquation: scalar f(x) = 0 on an interval.
#pragma once

// A scalar equation f(x) = 0 on [IntervalMin, IntervalMax] with its derivative. The counter is the
// solver's evaluation number: an equation recomputes its cached state when the counter differs from
// the last one it saw (or is negative), so that the value and the derivative at one iterate share
// one evaluation. Where the equation is undefined it answers KAM_EQUATION_UNDEFINED.
class KAM_NLEBoundedDifferentiableEquation {
public:
    virtual ~KAM_NLEBoundedDifferentiableEquation() = default;
    virtual double Value(double x, int counter) = 0;
    virtual double Derivative(double x, int counter) = 0;

    double IntervalMin = 0.0;
    double IntervalMax = 1.0;
};

// Half the unset value.
inline constexpr double KAM_EQUATION_UNDEFINED = 6.17160506171605e307;

// Newton's method on one equation, every loop bounded by the iteration limit.
struct KAM_NewtonSolver {
    KAM_NLEBoundedDifferentiableEquation* Equation = nullptr;  // not owned
    double Tolerance = 1e-6;                                   // on |f|
    int IterationLimit = 10;
    bool Periodic = false;  // tells the caller to use SolvePeriodic

    // Iterates are clamped into the interval. False, writing nothing, on an undefined (or not finite)
    // value or derivative, a derivative below the zero tolerance, or a missing equation. False with
    // the root unset and the last value written after two clamped steps in a row or at the
    // iteration limit without convergence. A start outside the interval counts as a clamped step.
    [[nodiscard]] bool Solve(double x0, double& root, double* lastValue = nullptr) const;
    // Iterates are wrapped into the interval by whole periods instead; no clamping. An empty or
    // unusable period fails like an undefined value.
    [[nodiscard]] bool SolvePeriodic(double x0, double& root, double* lastValue = nullptr) const;
};
