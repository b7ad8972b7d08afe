// Surface conversions between the kernel's and the host's NURBS surfaces, surfaces of revolution and sum
// surfaces. The rules of curve_conversions.h hold: the source is read only, the target is written only
// on success unless a declaration says otherwise, no state is kept between calls.
#pragma once

#include "kernel/base/surface.h"

class KAM_NurbsSurface;
class KAM_RevolutionSurface;
class KAM_SumSurface;
class ON_NurbsSurface;
class ON_RevSurface;
class ON_SumSurface;
class ON_Surface;

// Per direction degree d (order d + 1), count n and d + n - 1 knots, knot i to knot i; control point
// (i, j) to (i, j); Euclidean points and weights kept. From the host: false unless 1 <= d <= 32 and
// d < n with matching knot counts in both directions, for decreasing knots and weights <= 0.
[[nodiscard]] bool ConvertONNurbsSurfaceToNurbsSurface(const ON_NurbsSurface& surface, KAM_NurbsSurface& out);
// To the host: false for inconsistent counts, unset knots and zero or unset weights.
[[nodiscard]] bool ConvertNurbsSurfaceToONNurbsSurface(const KAM_NurbsSurface& surface, ON_NurbsSurface& out);

// The profile goes through the curve dispatchers; the axis, the angle interval, the angle parameter
// interval and the transposed flag are kept.
[[nodiscard]] bool ConvertONRevSurfaceToRevolutionSurface(const ON_RevSurface& surface, KAM_RevolutionSurface& out);
// The host wants increasing angles and angle parameters: the kernel's angle over its angle domain's
// increasing ends goes to the host as it is when it rises, and negated about the reversed axis when it
// falls, so the host surface has the same points at the same parameters. False, out untouched, for a
// sweep of more than a turn or a profile that does not convert.
[[nodiscard]] bool ConvertRevolutionSurfaceToONRevSurface(const KAM_RevolutionSurface& surface, ON_RevSurface& out);

// S = C1(u) + C2(v) - B on the kernel side, first(s) + second(t) + V on the host's: B = -V. The kernel's
// transposed flag is neither read nor set. From the host: out keeps its flag and is changed only when
// both curves convert; the result is out's validity.
[[nodiscard]] bool ConvertONSumSurfaceToSumSurface(const ON_SumSurface& surface, KAM_SumSurface& out);
// To the host: the base vector and the box are written first and the curves one by one, so a curve
// that does not convert leaves out partly filled.
[[nodiscard]] bool ConvertSumSurfaceToONSumSurface(const KAM_SumSurface& surface, ON_SumSurface& out);

// The surface a proxy shows (brep faces are proxies of their brep's surface), through nested proxies;
// any other surface itself.
const ON_Surface* ShownONSurface(const ON_Surface* surface);

// Dispatchers by class, for the curve-on-surface and face conversions. From the host: surfaces of
// revolution, sum surfaces and valid NURBS surfaces, proxies (brep faces among them) through the
// surface they show; with nurbs_form_fallback, any other class through its NURBS form when that is
// valid (used_nurbs_form then says so). On success out
// holds a new kernel surface; on failure it is left as it was.
[[nodiscard]] bool ConvertONSurfaceToSurface(const ON_Surface& surface, KAM_Surface_ptr& out, bool nurbs_form_fallback,
                                             bool* used_nurbs_form = nullptr);
// To the host: valid NURBS surfaces, surfaces of revolution and sum surfaces; any other kind fails.
// On success out holds a new host surface owned by the caller (the one there before is deleted); on
// failure out is left as it was.
[[nodiscard]] bool ConvertSurfaceToONSurface(const KAM_Surface_ptr& surface, ON_Surface*& out);
