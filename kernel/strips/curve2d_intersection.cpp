// Crossings of two parameter-plane NURBS curves: subdivision of working copies, chord crossings and
// Newton refinement (KAM_NurbsCurve2d::RefineIntersection lives here too).
#include "kernel/strips/curve2d_intersection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernel/base/kernel_constants.h"
#include "kernel/queries/closest_point_on_curve.h"

namespace {

constexpr int kMaxDepth = 255;
constexpr int kMaxNewtonSteps = 20;
// A piece this short in parameter is flat whatever its polygon.
constexpr double kFlatRange = 1e-7;
// Total turning of a control polygon above which it is split.
constexpr double kMaxTurning = 0.04908738521234052;  // pi / 64
// Crossings closer than 1e-7 are one (compared squared).
constexpr double kDuplicateDistance2 = 9.999999999999998e-15;
constexpr double kMinSizeThreshold = 0.001;
constexpr double kRelativeSizeThreshold = 1e-4;
// Newton determinants at or below this times both speeds (the sine of the crossing angle) mark a
// tangential or degenerate crossing; relative, so that short curves over long domains still cross.
constexpr double kMinDeterminant = 1e-5;
constexpr double kRefinePointTolerance = 1e-7;
constexpr double kRefineParameterTolerance = 1e-7;
// Chord crossings this far outside both chords' coordinate ranges still count.
constexpr double kChordMargin = 1e-5;
constexpr double kSlopeTolerance = 1e-5;
constexpr double kParallelDeterminant = 0x1p-52;

double SizeThreshold(const KAM_NurbsCurve2d& curve) {
    const KAM_Interval d = curve.Domain();
    const double length = d.IsSet() ? std::fabs(d.t1 - d.t0) : KAM_UNSET_VALUE;
    return std::max(kRelativeSizeThreshold * length, kMinSizeThreshold);
}

// Length and total turning of the control polygon, walked from the last leg to the first.
void MeasurePolygon(const KAM_CurveSegment2d& segment, double& length, double& turning) {
    length = 0;
    turning = 0;
    KAM_Point2d next;
    if (!segment.curve->GetCV(segment.lastCv, next)) {
        turning = KAM_UNSET_VALUE;  // a zero weight: keep splitting until the depth limit
        return;
    }
    double dx = 0, dy = 0;
    bool haveDirection = false;
    for (int i = segment.lastCv - 1; i >= segment.firstCv; --i) {
        KAM_Point2d p;
        if (!segment.curve->GetCV(i, p)) {
            turning = KAM_UNSET_VALUE;
            return;
        }
        const double ex = next.x - p.x, ey = next.y - p.y;
        const double leg = std::hypot(ex, ey);
        next = p;
        length += leg;
        if (!(leg > 0)) continue;  // a zero leg keeps the previous direction
        const double ux = ex / leg, uy = ey / leg;
        if (haveDirection) {
            const double c = std::fabs(dx * ux + dy * uy);
            if (c < 1) turning += std::acos(c);
        }
        dx = ux, dy = uy;
        haveDirection = true;
    }
}

bool NeedsSplit(const KAM_CurveSegment2d& segment, double threshold, int depth) {
    if (depth == kMaxDepth) return false;
    const KAM_Interval r = segment.Range();
    if (!(std::fabs(r.t1 - r.t0) >= kFlatRange)) return false;
    double length = 0, turning = 0;
    MeasurePolygon(segment, length, turning);
    return turning > kMaxTurning || length > threshold || !std::isfinite(length);
}

// Splits side x and recurses with the other side first and each half second, right half first (its
// insertions do not shift the left half's indices).
int SplitAndRecurse(KAM_IntersectionSide2d& x, KAM_IntersectionSide2d& other, KAM_Array<KAM_Point2d>& points,
                    int depth) {
    KAM_IntersectionSide2d left{{}, x.parameters, x.insertedKnots};
    KAM_IntersectionSide2d right{{}, x.parameters, x.insertedKnots};
    int inserted = 0;
    if (!x.segment.SplitAtMiddle(left.segment, right.segment, inserted)) return KAM_CROSSING_FAILED;
    *x.insertedKnots += inserted;
    if (depth + 1 > kMaxDepth) return KAM_CROSSING_FAILED;
    int status = 0;
    for (KAM_IntersectionSide2d* half : {&right, &left}) {
        if (half == &left && status == KAM_CROSSING_FAILED) break;
        const int before = *x.insertedKnots;
        status |= IntersectNurbsSegments2d(other, *half, points, depth + 1);
        const int added = *x.insertedKnots - before;
        x.segment.lastCv += added;
        x.segment.lastKnot += added;
    }
    return status;
}

double Gap2(const KAM_NurbsCurve2d& a, double t, const KAM_NurbsCurve2d& b, double s) {
    const KAM_Point2d p = a.PointAt(t, 0), q = b.PointAt(s, 0);
    return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
}

bool Clamp(const KAM_Interval& d, double& t) {
    const double lo = d.Min(), hi = d.Max();
    if (t < lo) return t = lo, true;
    if (t > hi) return t = hi, true;
    return false;
}

}  // namespace

KAM_CurveSegment2d KAM_CurveSegment2d::Whole(KAM_NurbsCurve2d& curve) {
    return {&curve, 0, curve.Count() - 1, 0, std::as_const(curve).Engine().Knots().KnotCount() - 1};
}

KAM_Interval KAM_CurveSegment2d::Range() const {
    const KAM_KnotVector& k = std::as_const(*curve).Engine().Knots();
    return KAM_Interval(k.Knot(firstKnot), k.Knot(lastKnot));
}

bool KAM_CurveSegment2d::ControlBox(KAM_BoundingBox2d& box) const {
    box = KAM_BoundingBox2d();
    bool ok = true;
    for (int i = firstCv; i <= lastCv; ++i) {
        KAM_Point2d p;
        if (curve->GetCV(i, p))
            (void)box.Union(p);  // whether the box grew is of no interest
        else
            ok = false;
    }
    return ok;
}

bool KAM_CurveSegment2d::SplitAtMiddle(KAM_CurveSegment2d& left, KAM_CurveSegment2d& right, int& inserted) {
    inserted = 0;
    KAM_NurbsCurveBase& engine = curve->Engine();
    const int degree = engine.Degree();
    const int before = engine.Knots().KnotCount();
    double m = Range().Mid();
    if (!engine.InsertKnotAt(m, degree, KAM_PARAMETER_TOLERANCE, false)) return false;
    inserted = engine.Knots().KnotCount() - before;
    lastCv += inserted;
    lastKnot += inserted;
    // The span of the (possibly snapped) middle: the knots before it did not move.
    const int s = engine.Knots().FindSpanFromBelow(m);
    if (s < firstKnot || s >= lastKnot || !curve->IsValid()) return false;
    left = {curve, firstCv, firstCv + s - firstKnot + 1, firstKnot, degree + s};
    right = {curve, degree + s + lastCv - lastKnot, lastCv, s + 1, lastKnot};
    return left.lastCv > left.firstCv && right.lastCv > right.firstCv && left.lastKnot <= lastKnot &&
           right.firstCv >= firstCv;
}

int IntersectSegments2d(const KAM_Point2d& a0, const KAM_Point2d& a1, const KAM_Point2d& b0, const KAM_Point2d& b1,
                        bool linesOnly, KAM_Point2d& point) {
    const double d = (b0.y - b1.y) * (a0.x - a1.x) - (a0.y - a1.y) * (b0.x - b1.x);
    int result = 0;
    if (std::fabs(d) <= kParallelDeterminant) {
        const double sa = std::fabs((a0.y - a1.y) / (a0.x - a1.x));
        const double sb = std::fabs((b0.y - b1.y) / (b0.x - b1.x));
        // Two vertical chords have equal (infinite) slopes.
        const bool equal = (std::isinf(sa) && std::isinf(sb)) || std::fabs(sa - sb) <= kSlopeTolerance;
        result = equal ? KAM_CROSSING_PARALLEL_EQUAL_SLOPES : KAM_CROSSING_PARALLEL;
    } else {
        const double g = a1.y * a0.x - a0.y * a1.x, h = b1.y * b0.x - b0.y * b1.x;
        point = {(g * (b0.x - b1.x) - h * (a0.x - a1.x)) / d, (g * (b0.y - b1.y) - h * (a0.y - a1.y)) / d};
        result = KAM_CROSSING_FOUND;
    }
    if (linesOnly) return result;
    if (result != KAM_CROSSING_FOUND) {
        const double ux = a1.x - a0.x, uy = a1.y - a0.y;
        const double pa0 = 0, pa1 = ux * ux + uy * uy;
        const double pb0 = (b0.x - a0.x) * ux + (b0.y - a0.y) * uy;
        const double pb1 = (b1.x - a0.x) * ux + (b1.y - a0.y) * uy;
        const double lo = std::min(pa0, pa1), hi = std::max(pa0, pa1);
        if ((pb0 > hi && pb1 > hi) || (pb0 < lo && pb1 < lo)) return 0;
        return result;
    }
    auto within = [&](const KAM_Point2d& p, const KAM_Point2d& q) {
        return point.x >= std::min(p.x, q.x) - kChordMargin && point.x <= std::max(p.x, q.x) + kChordMargin &&
               point.y >= std::min(p.y, q.y) - kChordMargin && point.y <= std::max(p.y, q.y) + kChordMargin;
    };
    return within(a0, a1) && within(b0, b1) ? KAM_CROSSING_FOUND : 0;
}

int IntersectNurbsSegments2d(KAM_IntersectionSide2d& a, KAM_IntersectionSide2d& b, KAM_Array<KAM_Point2d>& points,
                             int depth) {
    KAM_BoundingBox2d boxA, boxB;
    // A zero weight leaves its point out of the box; the polygon measure then keeps splitting.
    (void)a.segment.ControlBox(boxA);
    (void)b.segment.ControlBox(boxB);
    if (!boxA.Intersects(boxB)) return 0;
    if (NeedsSplit(a.segment, SizeThreshold(*a.segment.curve), depth)) return SplitAndRecurse(a, b, points, depth);
    if (NeedsSplit(b.segment, SizeThreshold(*b.segment.curve), depth)) return SplitAndRecurse(b, a, points, depth);

    KAM_Point2d a0, a1, b0, b1;
    if (!a.segment.curve->GetCV(a.segment.firstCv, a0) || !a.segment.curve->GetCV(a.segment.lastCv, a1) ||
        !b.segment.curve->GetCV(b.segment.firstCv, b0) || !b.segment.curve->GetCV(b.segment.lastCv, b1))
        return KAM_CROSSING_FAILED;
    KAM_Point2d p;
    const int result = IntersectSegments2d(a0, a1, b0, b1, false, p);
    int status = result;
    if (result != KAM_CROSSING_FOUND) return status;
    for (int i = 0; i < points.GetCount(); ++i) {
        const double dx = points[i].x - p.x, dy = points[i].y - p.y;
        if (dx * dx + dy * dy < kDuplicateDistance2) return status;
    }
    points.Append(p);
    for (KAM_IntersectionSide2d* side : {&a, &b}) {
        KAM_Point2d c0, c1;
        (void)side->segment.curve->GetCV(side->segment.firstCv, c0);  // read above
        (void)side->segment.curve->GetCV(side->segment.lastCv, c1);
        const double ex = c1.x - c0.x, ey = c1.y - c0.y;
        const double len2 = ex * ex + ey * ey;
        const double f = len2 > 0 ? ((p.x - c0.x) * ex + (p.y - c0.y) * ey) / len2 : 0.5;
        const KAM_Interval r = side->segment.Range();
        side->parameters->Append(r.t0 + f * (r.t1 - r.t0));
    }
    return status | KAM_CROSSING_FOUND;
}

bool KAM_NurbsCurve2d::RefineIntersection(const KAM_NurbsCurve2d& other, double t, double s, double& tOut, double& sOut,
                                          double pointTolerance, double parameterTolerance) const {
    const KAM_Interval da = Domain(), db = other.Domain();
    tOut = t;
    sOut = s;
    if (!da.IsSet() || !db.IsSet() || !std::isfinite(t) || !std::isfinite(s)) return false;
    bool clampedBefore = Clamp(da, tOut);
    clampedBefore = Clamp(db, sOut) || clampedBefore;
    bool converged = false, regular = false;
    for (int step = 0; step < kMaxNewtonSteps && !converged; ++step) {
        KAM_Point2d p, dp, q, dq;
        if (!Ev1Der(tOut, p, dp, 0) || !other.Ev1Der(sOut, q, dq, 0)) return false;
        const double gx = p.x - q.x, gy = p.y - q.y;
        const double h = dq.x * dp.y - dq.y * dp.x;
        regular = std::fabs(h) > kMinDeterminant * std::hypot(dp.x, dp.y) * std::hypot(dq.x, dq.y);
        const double gap = std::max(std::fabs(gx), std::fabs(gy));
        if (pointTolerance > std::sqrt(2.0) * gap) converged = true;
        // Checked before the step so that a tangential touch never divides by a vanishing determinant.
        if (!regular) return false;
        if (!(gap > 0)) break;
        const double stepT = (gy * dq.x - gx * dq.y) / h, stepS = (dp.x * gy - dp.y * gx) / h;
        if (converged) {
            // One more step at a converged regular crossing costs little and squares the error; it is
            // kept only when it stays in the domains and shrinks the gap.
            const double t1 = tOut - stepT, s1 = sOut - stepS;
            if (da.Includes(t1) && db.Includes(s1)) {
                const KAM_Point2d p1 = PointAt(t1, 0), q1 = other.PointAt(s1, 0);
                if (std::max(std::fabs(p1.x - q1.x), std::fabs(p1.y - q1.y)) < gap) tOut = t1, sOut = s1;
            }
            break;
        }
        tOut -= stepT;
        sOut -= stepS;
        bool clamped = Clamp(da, tOut);
        clamped = Clamp(db, sOut) || clamped;
        if (clamped && clampedBefore) return false;  // stuck against a domain end
        clampedBefore = clamped;
        converged = std::fabs(stepT) < parameterTolerance && std::fabs(stepS) < parameterTolerance;
    }
    return converged && regular;
}

int IntersectNurbsCurves2d(const KAM_NurbsCurve2d& first, const KAM_NurbsCurve2d& second,
                           KAM_Array<KAM_Point2d>& points, KAM_Array<double>& firstParameters,
                           KAM_Array<double>& secondParameters) {
    points.SetCount(0);
    firstParameters.SetCount(0);
    secondParameters.SetCount(0);
    if (!first.IsValid() || !second.IsValid()) return KAM_CROSSING_FAILED;
    KAM_NurbsCurve2d copyA(first), copyB(second);
    int insertedA = 0, insertedB = 0;
    KAM_IntersectionSide2d a{KAM_CurveSegment2d::Whole(copyA), &firstParameters, &insertedA};
    KAM_IntersectionSide2d b{KAM_CurveSegment2d::Whole(copyB), &secondParameters, &insertedB};
    const int status = IntersectNurbsSegments2d(a, b, points, 0);

    bool failed = false;
    for (int i = 0; i < points.GetCount(); ++i) {
        const double a0 = firstParameters[i], b0 = secondParameters[i];
        double a1 = a0, b1 = b0;
        KAM_Interval windowA = first.Domain(), windowB = second.Domain();
        KAM_Point2d q;
        RefineClosestPointOnCurve2d(points[i], first, a0, windowA, q, &a1, nullptr, nullptr);
        RefineClosestPointOnCurve2d(points[i], second, b0, windowB, q, &b1, nullptr, nullptr);
        if (!KAM_IsSet(a1)) a1 = a0;
        if (!KAM_IsSet(b1)) b1 = b0;
        double a2 = a1, b2 = b1;
        if (!first.RefineIntersection(second, a1, b1, a2, b2, kRefinePointTolerance, kRefineParameterTolerance))
            failed = true;
        // The nearest of the three pairs, the refined one on a tie: a refined pair is never given up
        // for a coarser one merely because the projections moved away from the chord crossing.
        double ta = a2, tb = b2, best = Gap2(first, a2, second, b2);
        const double d1 = Gap2(first, a1, second, b1), d0 = Gap2(first, a0, second, b0);
        if (!(best <= d1)) ta = a1, tb = b1, best = d1;
        if (!(best <= d0)) ta = a0, tb = b0;
        firstParameters[i] = ta;
        secondParameters[i] = tb;
        points[i] = first.PointAt(ta, 0);
    }
    // Adjacent pieces can find one crossing twice farther apart than the subdivision's duplicate
    // distance (the chords' own error); refined, the two coincide and only the first is kept.
    int kept = 0;
    for (int i = 0; i < points.GetCount(); ++i) {
        bool duplicate = false;
        for (int j = 0; j < kept && !duplicate; ++j)
            duplicate = std::fabs(firstParameters[j] - firstParameters[i]) < kRefineParameterTolerance &&
                        std::fabs(secondParameters[j] - secondParameters[i]) < kRefineParameterTolerance;
        if (duplicate) continue;
        points[kept] = points[i];
        firstParameters[kept] = firstParameters[i];
        secondParameters[kept] = secondParameters[i];
        ++kept;
    }
    points.SetCount(kept);
    firstParameters.SetCount(kept);
    secondParameters.SetCount(kept);
    return failed ? KAM_CROSSING_FAILED : status;
}
