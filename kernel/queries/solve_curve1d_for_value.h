// SolveCurve1dForValue: the parameter at which a scalar curve takes a given value.
#pragma once

#include "kernel/base/interval.h"
#include "kernel/nurbs/curve1d.h"

// The parameter at which a scalar function takes the target value, by Newton's method from start,
// the iterates clamped into the interval (the function's domain when the interval is unset). False,
// with the parameter unset, for an invalid function, a start outside the interval, a vanishing
// derivative or no convergence.
[[nodiscard]] bool SolveCurve1dForValue(double target, const KAM_Curve1d& curve, double start,
                                        const KAM_Interval& interval, double& parameter);
