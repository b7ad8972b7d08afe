// Smooth spans of the NURBS kinds: the stretch between the nearest discontinuities around a parameter.
#pragma once

#include "kernel/base/interval.h"
#include "kernel/nurbs/nurbs_curve_base.h"

// The engine's span around t: unset outside its domain; at a discontinuity itself the span above it,
// which the evaluation side rule of the query refinements reads.
void NurbsCurveSpan(const KAM_NurbsCurveBase& engine, double t, KAM_Interval& window);
