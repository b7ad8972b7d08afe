#include "kernel/nurbs/straight_end_run.h"

#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"

namespace {

// Whether the points lie on the line from `from` along the unit direction (dx, dy) within the
// tolerances, each leg running forward along it.
bool OnLine(const std::vector<KAM_Point2d>& points, const KAM_Point2d& from, double dx, double dy, double distance,
            double angle) {
    for (size_t i = 0; i < points.size(); ++i) {
        const double px = points[i].x - from.x, py = points[i].y - from.y;
        if (std::fabs(px * dy - py * dx) > distance) return false;
        if (i == 0) continue;
        const double lx = points[i].x - points[i - 1].x, ly = points[i].y - points[i - 1].y;
        const double length = std::hypot(lx, ly);
        if (length <= distance) continue;  // a repeated point bends nothing
        const double along = (lx * dx + ly * dy) / length;
        if (along < std::cos(angle)) return false;
    }
    return true;
}

}  // namespace

KAM_Interval FindStraightEndRun(const KAM_NurbsCurve2d& curve, const KAM_Interval& interval, bool forward,
                                double distanceTolerance, double angleTolerance) {
    const KAM_Interval unset(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    if (!curve.IsValid() || curve.IsRational()) return unset;
    const KAM_KnotVector& kv = curve.Engine().Knots();
    const KAM_Interval domain = curve.Domain();
    const double a = interval.Min(), b = interval.Max();
    if (!KAM_IsNumber(a) || !KAM_IsNumber(b) || a < domain.Min() || b > domain.Max() || !(a < b)) return unset;
    const int p = curve.Degree();
    // Span i runs over knots [k(p - 1 + i), k(p + i)] and is shaped by control points i .. i + p.
    std::vector<int> spans;
    for (int i = 0; i + p < kv.KnotCount(); ++i) {
        const double lo = kv.Knot(p - 1 + i), hi = kv.Knot(p + i);
        if (hi > lo && lo >= a && hi <= b) spans.push_back(i);
    }
    if (!forward) spans = std::vector<int>(spans.rbegin(), spans.rend());
    const double end = forward ? a : b;
    double reach = end;
    KAM_Point2d from = curve.PointAt(end, forward ? 1 : 0);
    std::vector<KAM_Point2d> points;
    for (const int i : spans) {
        const double lo = kv.Knot(p - 1 + i), hi = kv.Knot(p + i);
        if ((forward ? lo : hi) != reach) break;  // the run must stay contiguous from the end
        std::vector<KAM_Point2d> span;
        for (int j = i; j <= i + p; ++j) {
            KAM_Point2d q;
            if (!curve.GetCV(j, q)) return unset;
            span.push_back(q);
        }
        if (!forward) span = std::vector<KAM_Point2d>(span.rbegin(), span.rend());
        const KAM_Point2d to = curve.PointAt(forward ? hi : lo, forward ? 0 : 1);
        const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
        if (!(length > distanceTolerance)) break;
        // Neighbouring spans share all but one control point: each adds its new one.
        std::vector<KAM_Point2d> all = points;
        if (all.empty())
            all = span;
        else
            all.push_back(span.back());
        if (!OnLine(all, from, dx / length, dy / length, distanceTolerance, angleTolerance)) break;
        points = all;
        reach = forward ? hi : lo;
    }
    return forward ? KAM_Interval(a, reach) : KAM_Interval(reach, b);
}
