// Knot vector lookups.
#include "platform/opennurbs/on_knot.h"

#include "platform/opennurbs/on_nurbs_math.h"

int ON_NurbsSpanIndex(int order, int cv_count, const double* knot, double t, int side, int hint) {
    (void)hint;  // the search is cheap enough without a starting span
    if (order < 2 || cv_count < order || !knot) return 0;
    return on_nurbs::FindSpan(order - 1, cv_count, knot, t, side) - (order - 1);
}
