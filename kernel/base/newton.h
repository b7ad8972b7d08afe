// The safeguarded Newton iteration the kernel's refinements share: steps clamped into the search
// window, a step limit, and the stopping rule on the point's motion and the parameter steps.
#pragma once

#include <cmath>

#include "kernel/base/interval.h"

namespace kam_newton {

// How a proposal ends: a step to take, a last step taken without clamping and without the stopping
// rule (the caller knows the iterate cannot improve), or no usable step.
enum class Proposal { kStep, kLastStep, kNone };

// How the iteration ended. kConverged: the stopping rule held (or a last step was taken);
// kStepLimit: every step was taken; kNoStep: no usable step at the current iterate; kFailed: the
// step was not a number or did not evaluate. In every case t (u, v) and `at` hold the last
// accepted iterate.
enum class End { kConverged, kStepLimit, kNoStep, kFailed };

// The Newton step newton / hessianDet where it agrees in sign with the Gauss-Newton step
// gaussNewton / metricDet and is at most twice as long, else the Gauss-Newton step; both
// determinants are positive. A Newton step that points
// elsewhere or overshoots comes from a Hessian the quadratic model does not trust.
inline double GuardedNewtonStep(double gaussNewton, double newton, double hessianDet, double metricDet) {
    return newton * gaussNewton > 0.0 && std::fabs(gaussNewton) * hessianDet > std::fabs(newton) * metricDet * 0.5
               ? newton / hessianDet
               : gaussNewton / metricDet;
}

// One parameter in a window. propose(t, at, next) writes the next parameter, starting from t;
// evaluate(next, to) fills the iterate there; moved(at, to) is how far the point moved. Stops when
// the point moved by at most pointTolerance or the step was at most parameterTolerance.
template <class Iterate, class Propose, class Evaluate, class Moved>
End Refine1d(const KAM_Interval& window, int maxSteps, double pointTolerance, double parameterTolerance, double& t,
             Iterate& at, const Propose& propose, const Evaluate& evaluate, const Moved& moved) {
    for (int step = 0; step < maxSteps; ++step) {
        double next = t;
        const Proposal kind = propose(t, at, next);
        if (kind == Proposal::kNone) return End::kNoStep;
        if (kind == Proposal::kStep) window.Clamp(next);
        Iterate to{};
        if (!std::isfinite(next) || !evaluate(next, to)) return End::kFailed;
        const double distance = moved(at, to), length = std::fabs(next - t);
        t = next;
        at = to;
        if (kind == Proposal::kLastStep || distance <= pointTolerance || length <= parameterTolerance)
            return End::kConverged;
    }
    return End::kStepLimit;
}

// Two parameters, each in its own window. propose(u, v, at, nextU, nextV) and evaluate(nextU,
// nextV, to) as above. Stops when the point moved by at most pointTolerance or both steps were at
// most their tolerances.
template <class Iterate, class Propose, class Evaluate, class Moved>
End Refine2d(const KAM_Interval& windowU, const KAM_Interval& windowV, int maxSteps, double pointTolerance,
             double toleranceU, double toleranceV, double& u, double& v, Iterate& at, const Propose& propose,
             const Evaluate& evaluate, const Moved& moved) {
    for (int step = 0; step < maxSteps; ++step) {
        double nextU = u, nextV = v;
        const Proposal kind = propose(u, v, at, nextU, nextV);
        if (kind == Proposal::kNone) return End::kNoStep;
        if (kind == Proposal::kStep) {
            windowU.Clamp(nextU);
            windowV.Clamp(nextV);
        }
        Iterate to{};
        if (!std::isfinite(nextU) || !std::isfinite(nextV) || !evaluate(nextU, nextV, to)) return End::kFailed;
        const double distance = moved(at, to), stepU = std::fabs(nextU - u), stepV = std::fabs(nextV - v);
        u = nextU;
        v = nextV;
        at = to;
        if (kind == Proposal::kLastStep || distance <= pointTolerance || (stepU <= toleranceU && stepV <= toleranceV))
            return End::kConverged;
    }
    return End::kStepLimit;
}

}  // namespace kam_newton
