// Nearest pairs and crossings of two curves: polyline candidates refined by a safeguarded Newton
// minimisation of the squared distance.
#include "kernel/queries/closest_points_between_curves.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/bezier_spans.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/curve_query_ops.h"
#include "kernel/queries/query_conventions.h"

using namespace kam_query;

namespace {

constexpr double kLargest = 1.7976931348623157e308;

// The pair minimisation: trial steps (each two evaluations) per refinement, changes of smooth piece,
// the Levenberg-Marquardt damping (as a multiple of each parameter's squared speed), the relative
// determinant below which the 2 x 2 system counts as singular, and the converged parameter step as
// a fraction of the window length.
constexpr int kMaxTrials = 200;
constexpr int kMaxPieceChanges = 8;
constexpr double kDampingStart = 1e-3;
constexpr double kDampingGrowth = 10.0;
constexpr double kDampingMax = 1e10;
constexpr double kSingular = 1e-10;
constexpr double kParameterFraction = 1e-10;
// A step out of a saddle starts at this fraction of the box and is halved until it descends.
constexpr double kStepOut = 0.25;
constexpr int kMaxHalvings = 30;
// Sample windows a refinement may slide through when its answer lies against a window end.
constexpr int kMaxSlides = 8;

void Scan(const KAM_Point3d& p, const KAM_Point3d* v, int n, double& s, double& d) {
    KAM_Point3d q;
    ClosestPointOnPolyline3d(p, v, n, q, &s, &d);
}
void Scan(const KAM_Point2d& p, const KAM_Point2d* v, int n, double& s, double& d) {
    KAM_Point2d q;
    ClosestPointOnPolyline2d(p, v, n, q, &s, &d);
}

struct Pair {
    double a = KAM_UNSET_VALUE, b = KAM_UNSET_VALUE, distance = KAM_UNSET_VALUE;
    // The answer lies against a window end (not a domain end) with the distance falling outward:
    // not a local minimum of the curves, only of the windows.
    bool blocked = false;
};

// A curve's point and first two derivatives at t.
template <class P>
struct Sample {
    double t = KAM_UNSET_VALUE;
    P c{}, c1{}, c2{};
};

// Evaluates from inside the box, so that a parameter on a piece end reads that piece.
template <class Ops, class P>
bool At(const Ops& ops, double t, const KAM_Interval& box, Sample<P>& s) {
    s.t = t;
    return ops.Ev2(t, s.c, s.c1, s.c2, WindowSide(box, t));
}

const KAM_NurbsCurveBase* EngineOf(const KAM_Curve3d& c) {
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&c);
    return nurbs ? &nurbs->Engine() : nullptr;
}
const KAM_NurbsCurveBase* EngineOf(const KAM_Curve2d& c) {
    const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(&c);
    return nurbs ? &nurbs->Engine() : nullptr;
}

// Whether the window [lo, hi) inside a NURBS curve's domain holds t and no knot where the curve
// could break (a run as long as the degree): the smooth piece there is then the window, as the span
// search finds it, without that search's walk over the knots beyond the window.
bool SmoothAcross(const KAM_NurbsCurveBase& engine, double t, const KAM_Interval& window) {
    const KAM_KnotVector& knots = engine.Knots();
    const double* k = knots.Knots();
    const int n = knots.KnotCount(), p = engine.Degree(), c = engine.Count();
    if (!k || p < 1 || c <= p || n != p + c - 1 || !window.IsSet()) return false;
    const double lo = window.Min(), hi = window.Max();
    if (!(k[p - 1] <= lo && hi <= k[c - 1] && lo <= t && t < hi)) return false;
    // The first knot above lo, by bisection.
    int first = 0, last = n;
    while (first < last) {
        const int mid = first + (last - first) / 2;
        if (k[mid] <= lo)
            first = mid + 1;
        else
            last = mid;
    }
    for (int i = first; i < n && k[i] < hi;) {
        int j = i;
        while (j + 1 < n && k[j + 1] == k[i]) ++j;
        if (j - i + 1 >= p) return false;
        i = j + 1;
    }
    return true;
}

// The smooth piece of the curve at t inside the window (the window where the curve has none).
template <class Ops>
KAM_Interval PieceAt(const Ops& ops, double t, const KAM_Interval& window) {
    if (const KAM_NurbsCurveBase* engine = EngineOf(ops.curve))
        if (SmoothAcross(*engine, t, window)) return window;
    KAM_Interval span;
    ops.Span(t, span);
    if (!span.IsSet()) return window;
    const KAM_Interval piece(std::max(span.Min(), window.Min()), std::min(span.Max(), window.Max()));
    return piece.t0 <= piece.t1 ? piece : window;
}

struct Tolerances {
    double a, b, point;
};

// Minimises the squared distance over boxA x boxB from the pair (A, B). Each step solves the Newton
// system of the free parameters (one held on a box end where descent leads out of the box is not
// free), damped until the matrix is positive definite and the step, projected into the box, lowers
// the distance; each accepted step relaxes the damping. Stops on a step within the parameter or
// point tolerance, when no damping gives a decrease, or when the trial budget is spent.
template <class Ops, class P>
void MinimiseInBox(const Ops& opsA, const Ops& opsB, const KAM_Interval& boxA, const KAM_Interval& boxB,
                   const Tolerances& tol, Sample<P>& A, Sample<P>& B, int& budget) {
    P d = B.c - A.c;
    double f = Dot(d, d);
    double lambda = 0.0;
    auto raise = [&lambda]() {
        lambda = lambda == 0.0 ? kDampingStart : lambda * kDampingGrowth;
        return lambda <= kDampingMax;
    };
    // Tries a pair; takes it when it lowers the distance.
    auto tryPair = [&](double an, double bn) {
        --budget;
        Sample<P> NA, NB;
        if (!At(opsA, an, boxA, NA) || !At(opsB, bn, boxB, NB)) return false;
        const P nd = NB.c - NA.c;
        if (!(Dot(nd, nd) < f)) return false;
        A = NA, B = NB, d = nd, f = Dot(nd, nd);
        return true;
    };
    // Leaves a region of negative curvature (around a saddle between two crossings close
    // together) along the direction of least curvature, downhill first: a long step halved until
    // the distance falls, where damped steps would crawl. False when the curvature is not negative
    // or no step descends.
    auto leave = [&](bool freeA, bool freeB, double haa, double hbb, double hab, double gA, double gB) {
        double va = 0.0, vb = 0.0;
        if (freeA && freeB) {
            const double half = 0.5 * (haa - hbb);
            const double lowest = 0.5 * (haa + hbb) - std::sqrt(half * half + hab * hab);
            if (!(lowest < -kSingular * (std::fabs(haa) + std::fabs(hbb)))) return false;
            va = hab, vb = lowest - haa;
            if (std::fabs(lowest - hbb) + std::fabs(hab) > std::fabs(va) + std::fabs(vb)) va = lowest - hbb, vb = hab;
        } else if (freeA) {
            if (!(haa < 0.0)) return false;
            va = 1.0;
        } else {
            if (!(hbb < 0.0)) return false;
            vb = 1.0;
        }
        if (va * gA + vb * gB > 0.0) va = -va, vb = -vb;
        const double reach = std::max(std::fabs(va) / boxA.Length(), std::fabs(vb) / boxB.Length());
        if (!(reach > 0.0) || !std::isfinite(reach)) return false;
        for (int sign = 1; sign >= -1; sign -= 2) {
            double step = sign * kStepOut / reach;
            for (int half = 0; half < kMaxHalvings && budget > 0; ++half, step *= 0.5) {
                double an = A.t + step * va, bn = B.t + step * vb;
                boxA.Clamp(an), boxB.Clamp(bn);
                if (an == A.t && bn == B.t) break;
                if (tryPair(an, bn)) return true;
            }
        }
        return false;
    };
    bool settled = false;
    while (budget > 0) {
        // Gradient and Hessian of half the squared distance.
        const double gA = -Dot(d, A.c1), gB = Dot(d, B.c1);
        const double na = Dot(A.c1, A.c1), nb = Dot(B.c1, B.c1);
        const double haa = na - Dot(d, A.c2), hbb = nb + Dot(d, B.c2), hab = -Dot(A.c1, B.c1);
        const bool freeA = !((A.t <= boxA.Min() && gA >= 0.0) || (A.t >= boxA.Max() && gA <= 0.0));
        const bool freeB = !((B.t <= boxB.Min() && gB >= 0.0) || (B.t >= boxB.Max() && gB <= 0.0));
        if (!freeA && !freeB) return;
        if (settled || (gA == 0.0 && gB == 0.0)) {
            // A stationary point: the answer unless it is a saddle.
            if (!leave(freeA, freeB, haa, hbb, hab, gA, gB)) return;
            settled = false, lambda = 0.0;
            continue;
        }
        if (lambda == 0.0 && leave(freeA, freeB, haa, hbb, hab, gA, gB)) continue;
        const double sa = na > 0.0 ? na : 1.0, sb = nb > 0.0 ? nb : 1.0;
        double da = 0.0, db = 0.0;
        bool definite = false;
        while (!definite) {
            const double maa = haa + lambda * sa, mbb = hbb + lambda * sb;
            if (freeA && freeB) {
                const double det = maa * mbb - hab * hab;
                definite = maa > 0.0 && det > kSingular * maa * mbb;
                if (definite) da = -(mbb * gA - hab * gB) / det, db = -(maa * gB - hab * gA) / det;
            } else if (freeA) {
                definite = maa > 0.0;
                if (definite) da = -gA / maa, db = 0.0;
            } else {
                definite = mbb > 0.0;
                if (definite) da = 0.0, db = -gB / mbb;
            }
            if (!definite && !raise()) break;
        }
        if (!definite) {
            settled = true;
            continue;
        }
        double an = A.t + da, bn = B.t + db;
        boxA.Clamp(an), boxB.Clamp(bn);
        if (std::isnan(an) || std::isnan(bn)) return;
        if (an == A.t && bn == B.t) {
            // The step pointed out of the box or vanished in rounding: a shorter, steeper one may not.
            if (!raise()) settled = true;
            continue;
        }
        // Within the tolerances in parameter, or in point by the first-order move.
        const double stepA = std::fabs(an - A.t), stepB = std::fabs(bn - B.t);
        const bool small = (stepA <= tol.a && stepB <= tol.b) ||
                           (std::sqrt(na) * stepA <= tol.point && std::sqrt(nb) * stepB <= tol.point);
        if (tryPair(an, bn)) {
            if (small && lambda == 0.0) settled = true;
            lambda = lambda / kDampingGrowth < kDampingStart ? 0.0 : lambda / kDampingGrowth;
        } else if (small || !raise()) {
            // A step within the tolerances that does not lower the distance: converged to rounding.
            settled = true;
        }
    }
}

// The pair refinement of both public forms and the queries: windows in-out as the header says, the
// minimisation run inside the smooth pieces of the windows, moving to a neighbouring piece when the
// answer lies on a piece end inside the window with the distance falling beyond it. The point
// tolerance, when not given, is the fine fraction of the curves' extent across the windows.
template <class Ops, class P>
Pair RefinePair(const Ops& opsA, const Ops& opsB, double a0, double b0, KAM_Interval& wA, KAM_Interval& wB, P& pa,
                P& pb, double pointTolerance = KAM_UNSET_VALUE) {
    Pair out;
    if (!WindowHolds(wA, a0)) opsA.Span(a0, wA);
    if (!WindowHolds(wB, b0)) opsB.Span(b0, wB);
    const double lA = wA.Length(), lB = wB.Length();
    if (!KAM_IsSet(lA) || !KAM_IsSet(lB) || !KAM_IsSet(a0) || !KAM_IsSet(b0)) return out;
    KAM_Interval pieceA = PieceAt(opsA, a0, wA), pieceB = PieceAt(opsB, b0, wB);
    Sample<P> A, B;
    if (!At(opsA, a0, pieceA, A) || !At(opsB, b0, pieceB, B)) return out;
    if (!KAM_IsSet(pointTolerance))
        pointTolerance = std::min(KAM_QUERY_POINT_TOLERANCE, kFinePointFraction * (Norm(A.c1) * lA + Norm(B.c1) * lB));
    const Tolerances tol{kParameterFraction * lA, kParameterFraction * lB, pointTolerance};
    const KAM_Interval domainA = opsA.Domain(), domainB = opsB.Domain();
    int budget = kMaxTrials, lastA = 0, lastB = 0;
    for (int change = 0;; ++change) {
        MinimiseInBox(opsA, opsB, pieceA, pieceB, tol, A, B, budget);
        const P d = B.c - A.c;
        const double gA = -Dot(d, A.c1), gB = Dot(d, B.c1);
        // Descent out of the piece across a discontinuity inside the window: the next piece, never
        // back into the one just left (a minimum on the discontinuity itself).
        int moveA = 0, moveB = 0;
        if (A.t == pieceA.Min() && pieceA.Min() > wA.Min() && gA > 0.0 && lastA != 1) moveA = -1;
        if (A.t == pieceA.Max() && pieceA.Max() < wA.Max() && gA < 0.0 && lastA != -1) moveA = 1;
        if (B.t == pieceB.Min() && pieceB.Min() > wB.Min() && gB > 0.0 && lastB != 1) moveB = -1;
        if (B.t == pieceB.Max() && pieceB.Max() < wB.Max() && gB < 0.0 && lastB != -1) moveB = 1;
        out.blocked = (A.t == wA.Min() && A.t > domainA.Min() && gA > 0.0) ||
                      (A.t == wA.Max() && A.t < domainA.Max() && gA < 0.0) ||
                      (B.t == wB.Min() && B.t > domainB.Min() && gB > 0.0) ||
                      (B.t == wB.Max() && B.t < domainB.Max() && gB < 0.0);
        if ((moveA == 0 && moveB == 0) || change == kMaxPieceChanges || budget <= 0) break;
        if (moveA != 0) {
            const double inside = moveA < 0 ? std::nextafter(pieceA.Min(), -kLargest) : pieceA.Max();
            pieceA = PieceAt(opsA, inside, wA), lastA = moveA;
            if (!At(opsA, A.t, pieceA, A)) break;
        }
        if (moveB != 0) {
            const double inside = moveB < 0 ? std::nextafter(pieceB.Min(), -kLargest) : pieceB.Max();
            pieceB = PieceAt(opsB, inside, wB), lastB = moveB;
            if (!At(opsB, B.t, pieceB, B)) break;
        }
    }
    pa = A.c, pb = B.c;
    out.a = A.t, out.b = B.t, out.distance = Norm(B.c - A.c);
    return out;
}

template <class Ops, class P>
double RefinePairQuery(const Ops& opsA, const Ops& opsB, double a0, double b0, KAM_Interval& wA, KAM_Interval& wB,
                       P* pointA, P* pointB, double* a, double* b) {
    P pa{}, pb{};
    SetUnset(pa), SetUnset(pb);
    Pair r;
    if (opsA.curve.IsValid() && opsB.curve.IsValid()) r = RefinePair(opsA, opsB, a0, b0, wA, wB, pa, pb);
    if (!KAM_IsSet(r.distance)) SetUnset(pa), SetUnset(pb), r = Pair{};
    if (pointA) *pointA = pa;
    if (pointB) *pointB = pb;
    if (a) *a = r.a;
    if (b) *b = r.b;
    return r.distance;
}

// The valley of two curves running side by side: along it the distance barely changes, across it
// steeply, so that joint Newton steps overshoot into the walls and the damped ones crawl. There the
// pair is minimised along the valley floor instead: for each a the foot of A(a) on B, and a over
// the root of the reduced slope (B - A) . A', each by Newton steps kept inside a bracket.
constexpr int kMaxValleySteps = 60;
constexpr double kValleyFraction = 1e-14;
// A pair counts as in a valley when its Hessian's determinant is below this share of its diagonal's
// product (the cosine of the curves' angle near one).
constexpr double kValleyShare = 0.1;

// The foot of p on B inside box, from the sample B (inside box): Newton on (B - p) . B' kept inside
// the bracket of its sign change, a box end when the slope points out of the box there.
template <class Ops, class P>
bool FootInBox(const Ops& ops, const P& p, const KAM_Interval& box, Sample<P>& B) {
    double lo = box.Min(), hi = box.Max();
    const double span = hi - lo;
    bool loKnown = false, hiKnown = false;
    for (int step = 0; step < kMaxValleySteps; ++step) {
        const P d = B.c - p;
        const double f = Dot(d, B.c1), df = Dot(B.c1, B.c1) + Dot(d, B.c2);
        if (f == 0.0) return true;
        if (f < 0.0)
            lo = B.t, loKnown = true;
        else
            hi = B.t, hiKnown = true;
        if (B.t == box.Min() && f > 0.0) return true;  // held by the box end
        if (B.t == box.Max() && f < 0.0) return true;
        double next = df > 0.0 ? B.t - f / df : KAM_UNSET_VALUE;
        if (!(next > lo && next < hi)) {
            // Outside the bracket: an unknown side is its box end, a known one halves it.
            if (f > 0.0 && !loKnown)
                next = box.Min();
            else if (f < 0.0 && !hiKnown)
                next = box.Max();
            else
                next = 0.5 * (lo + hi);
        }
        if (std::fabs(next - B.t) <= kValleyFraction * span || hi - lo <= kValleyFraction * span) return true;
        Sample<P> N;
        if (!At(ops, next, box, N)) return false;
        B = N;
    }
    return true;
}

// The pair minimised along the valley inside boxA x boxB from (A, B), both inside their boxes;
// the new pair only when nearer. A box end holds a where the reduced slope points out of the box.
template <class Ops, class P>
bool ValleyInBoxes(const Ops& opsA, const Ops& opsB, const KAM_Interval& boxA, const KAM_Interval& boxB, Sample<P>& A,
                   Sample<P>& B) {
    Sample<P> a = A, b = B;
    if (!FootInBox(opsB, a.c, boxB, b)) return false;
    double lo = boxA.Min(), hi = boxA.Max();
    const double span = hi - lo;
    bool loKnown = false, hiKnown = false;
    Sample<P> bestA = a, bestB = b;
    double best = Norm2(b.c - a.c);
    for (int step = 0; step < kMaxValleySteps; ++step) {
        const P d = b.c - a.c;
        // The slope of half the squared distance along the floor, and its rate (the Schur complement
        // of the Hessian where the foot is free, the a-a entry where a box end holds it).
        const double h = -Dot(d, a.c1);
        const double haa = Dot(a.c1, a.c1) - Dot(d, a.c2), hbb = Dot(b.c1, b.c1) + Dot(d, b.c2);
        const double hab = -Dot(a.c1, b.c1);
        const bool footHeld = (b.t == boxB.Min() && Dot(d, b.c1) > 0.0) || (b.t == boxB.Max() && Dot(d, b.c1) < 0.0);
        const double rate = footHeld || !(hbb > 0.0) ? haa : haa - hab * hab / hbb;
        if (h == 0.0) break;
        if (h < 0.0)
            lo = a.t, loKnown = true;
        else
            hi = a.t, hiKnown = true;
        if ((a.t == boxA.Min() && h > 0.0) || (a.t == boxA.Max() && h < 0.0)) break;
        double next = rate > 0.0 ? a.t - h / rate : KAM_UNSET_VALUE;
        if (!(next > lo && next < hi)) {
            if (h > 0.0 && !loKnown)
                next = std::max(boxA.Min(), a.t - 0.25 * span);
            else if (h < 0.0 && !hiKnown)
                next = std::min(boxA.Max(), a.t + 0.25 * span);
            else
                next = 0.5 * (lo + hi);
            if (!(next >= lo && next <= hi)) next = 0.5 * (lo + hi);
        }
        if (std::fabs(next - a.t) <= kValleyFraction * span || hi - lo <= kValleyFraction * span) break;
        Sample<P> na;
        if (!At(opsA, next, boxA, na)) return false;
        Sample<P> nb = b;
        if (!FootInBox(opsB, na.c, boxB, nb)) return false;
        a = na, b = nb;
        const double f = Norm2(b.c - a.c);
        if (f < best) best = f, bestA = a, bestB = b;
    }
    if (!(best < Norm2(B.c - A.c))) return false;
    A = bestA, B = bestB;
    return true;
}

// Whether the pair lies in a valley: a nearly singular Hessian of the squared distance.
template <class P>
bool InValley(const Sample<P>& A, const Sample<P>& B) {
    const P d = B.c - A.c;
    const double haa = Dot(A.c1, A.c1) - Dot(d, A.c2), hbb = Dot(B.c1, B.c1) + Dot(d, B.c2);
    const double hab = Dot(A.c1, B.c1);
    return haa > 0.0 && hbb > 0.0 && haa * hbb - hab * hab < kValleyShare * haa * hbb;
}

// The valley polish of a pair inside the smooth pieces of the spans holding it, first along A,
// then along B; the pair replaced only when nearer.
template <class Ops, class P>
void PolishAlongValley(const Ops& opsA, const Ops& opsB, Pair& best, P& bestA, P& bestB) {
    if (!KAM_IsSet(best.distance) || !KAM_IsSet(best.a) || !KAM_IsSet(best.b)) return;
    KAM_Interval wA, wB;
    opsA.Span(best.a, wA), opsB.Span(best.b, wB);
    if (!wA.IsSet() || !wB.IsSet()) return;
    const KAM_Interval pieceA = PieceAt(opsA, best.a, wA), pieceB = PieceAt(opsB, best.b, wB);
    Sample<P> A, B;
    if (!At(opsA, best.a, pieceA, A) || !At(opsB, best.b, pieceB, B) || !InValley(A, B)) return;
    bool moved = ValleyInBoxes(opsA, opsB, pieceA, pieceB, A, B);
    moved = ValleyInBoxes(opsB, opsA, pieceB, pieceA, B, A) || moved;
    if (!moved) return;
    const double distance = Norm(B.c - A.c);
    if (!(distance < best.distance)) return;
    best.a = A.t, best.b = B.t, best.distance = distance, best.blocked = false;
    bestA = A.c, bestB = B.c;
}

// The fractional sample position of parameter t in an ascending parameter list.
double SamplePosition(const KAM_Array<double>& p, double t) {
    const int n = p.GetCount();
    if (n < 2) return 0.0;
    const double* v = p.GetData();
    const int k = std::clamp(int(std::upper_bound(v, v + n, t) - v) - 1, 0, n - 2);
    const double gap = v[k + 1] - v[k];
    return k + (gap > 0.0 ? std::clamp((t - v[k]) / gap, 0.0, 1.0) : 0.0);
}

// The pair refinement from sample positions inside their one-sample windows; an answer held by a
// window end moves the windows to it and goes on, so that a minimum a little beyond the seed's
// windows is still reached. blocked stays set when it is never freed.
template <class Ops, class P>
Pair RefineAtSamples(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                     double sa, double sb, double fine, P& qa, P& qb) {
    double a = ParameterAtSamplePosition(pA, sa), b = ParameterAtSamplePosition(pB, sb);
    KAM_Interval wA = ParameterWindowAtSample(pA, sa, 1), wB = ParameterWindowAtSample(pB, sb, 1);
    Pair r;
    for (int slide = 0; slide <= kMaxSlides; ++slide) {
        r = RefinePair(opsA, opsB, a, b, wA, wB, qa, qb, fine);
        if (!KAM_IsSet(r.distance) || !r.blocked) break;
        a = r.a, b = r.b;
        wA = ParameterWindowAtSample(pA, SamplePosition(pA, a), 1);
        wB = ParameterWindowAtSample(pB, SamplePosition(pB, b), 1);
    }
    return r;
}

// A candidate pair of the sample scans: positions on A and B and their polyline distance.
struct Candidate {
    double sa, sb, distance;
};

// Each vertex's projection onto the other polyline: fractional position there and distance.
struct Projection {
    double at, distance;
};

template <class P>
void Project(const P* scanned, int n, const P* other, int m, KAM_Array<Projection>& out) {
    out.SetCount(0);
    for (int i = 0; i < n; ++i) {
        Projection r{0.0, 0.0};
        Scan(scanned[i], other, m, r.at, r.distance);
        out.Append(r);
    }
}

// Local minima of the vertex-to-polyline distance along one curve's vertices (each descent gives one
// candidate, its lowest vertex), appended to the list; fromA says whose vertices are scanned.
void AppendLocalMinima(const KAM_Array<Projection>& projections, bool fromA, KAM_ObjectArray<Candidate>& out) {
    double previous = kLargest;
    bool descending = false;
    for (int i = 0; i < projections.GetCount(); ++i) {
        const double k = projections[i].at, e = projections[i].distance;
        if (e < previous) {
            const Candidate c = fromA ? Candidate{double(i), k, e} : Candidate{k, double(i), e};
            if (!descending)
                out.Append(c);
            else
                out[out.GetCount() - 1] = c;
            descending = true;
        } else if (e > previous) {
            descending = false;
        }
        previous = e;
    }
}

// The nearest points of segments p0 p1 and q0 q1 as fractions s and t; false unless both lie
// strictly inside their segments (parallel or degenerate segments give none).
template <class P>
bool SegmentApproach(const P& p0, const P& p1, const P& q0, const P& q1, double& s, double& t) {
    const P u = p1 - p0, v = q1 - q0, w = p0 - q0;
    const double uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v), uw = Dot(u, w), vw = Dot(v, w);
    const double det = uu * vv - uv * uv;
    if (!(det > kSingular * uu * vv)) return false;
    s = (uv * vw - vv * uw) / det;
    t = (uu * vw - uv * uw) / det;
    return s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0;
}

// Crossings (in space nearest approaches) of the polyline segments of one curve that come within a
// chord of the other polyline with the segments of the other around their projections: so that two
// crossings within a sample or two of each other each have a seed of their own. fromA as above.
template <class P>
void AppendSegmentCrossings(const P* scanned, int n, const P* other, int m, const KAM_Array<Projection>& projections,
                            bool fromA, int firstSeed, KAM_ObjectArray<Candidate>& out) {
    for (int i = 0; i + 1 < n; ++i) {
        const double chord = Norm(scanned[i + 1] - scanned[i]);
        const Projection& p0 = projections[i];
        const Projection& p1 = projections[i + 1];
        if (!(std::min(p0.distance, p1.distance) <= chord)) continue;
        const int j0 = std::max(0, int(std::floor(std::min(p0.at, p1.at))) - 1);
        const int j1 = std::min(m - 2, int(std::floor(std::max(p0.at, p1.at))) + 1);
        for (int j = j0; j <= j1; ++j) {
            double s = 0.0, t = 0.0;
            if (!SegmentApproach(scanned[i], scanned[i + 1], other[j], other[j + 1], s, t)) continue;
            const double gap =
                Norm((other[j] + t * (other[j + 1] - other[j])) - (scanned[i] + s * (scanned[i + 1] - scanned[i])));
            if (!(gap <= chord)) continue;
            const Candidate c = fromA ? Candidate{i + s, j + t, gap} : Candidate{j + t, i + s, gap};
            bool known = false;
            for (int k = firstSeed; k < out.GetCount() && !known; ++k)
                known = std::fabs(out[k].sa - c.sa) < 1e-9 && std::fabs(out[k].sb - c.sb) < 1e-9;
            if (!known) out.Append(c);
        }
    }
}

// The candidates: local minima of the vertex distances along both curves, then the segment
// crossings.
template <class P>
void Candidates(const P* pa, int na, const P* pb, int nb, KAM_ObjectArray<Candidate>& out) {
    out.Empty();
    KAM_Array<Projection> fromA, fromB;
    Project(pa, na, pb, nb, fromA);
    Project(pb, nb, pa, na, fromB);
    AppendLocalMinima(fromA, true, out);
    AppendLocalMinima(fromB, false, out);
    const int firstSeed = out.GetCount();
    AppendSegmentCrossings(pa, na, pb, nb, fromA, true, firstSeed, out);
    AppendSegmentCrossings(pb, nb, pa, na, fromB, false, firstSeed, out);
}

// Points per sample interval of the local polylines, and the most sample intervals a local pass
// spans (two samples either side of a candidate's stretch).
constexpr int kFineSteps = 8;
constexpr int kFineIntervals = 5;
constexpr int kFinePoints = kFineSteps * kFineIntervals + 1;

// The sample interval range [first, last] of a local pass around fractional position s.
void FineRange(int n, double s, int& first, int& last) {
    first = std::max(0, int(std::floor(s)) - 2);
    last = std::min(n - 1, int(std::ceil(s)) + 2);
    if (last == first && last + 1 < n) ++last;
}

// Where two crossings lie closer together than the samples resolve, the polylines cross in the
// wrong places or not at all: around a near candidate both curves are sampled again, kFineSteps
// times finer over the candidate's windows, and the crossings of these local polylines are added.
template <class Ops, class P>
void AppendFineCrossings(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const P* PA,
                         const KAM_Array<double>& pB, const P* PB, int firstA, int lastA, int firstB, int lastB,
                         double fine, int firstSeed, KAM_ObjectArray<Candidate>& out) {
    P fa[kFinePoints], fb[kFinePoints];
    const int ma = (lastA - firstA) * kFineSteps, mb = (lastB - firstB) * kFineSteps;
    // How far the curves stray from their polylines: where neither does (straight stretches,
    // degree-1 curves), the polyline crossings are already seeds.
    auto sample = [fine](const Ops& ops, const KAM_Array<double>& p, const P* coarse, int first, int m, P* f) {
        double sag = 0.0;
        for (int i = 0; i <= m; ++i) {
            f[i] = ops.curve.PointAt(ParameterAtSamplePosition(p, first + double(i) / kFineSteps), 0);
            const int k = first + i / kFineSteps, r = i % kFineSteps;
            const P along = r == 0 ? coarse[k] : coarse[k] + (double(r) / kFineSteps) * (coarse[k + 1] - coarse[k]);
            sag = std::max(sag, Norm(f[i] - along));
        }
        return sag > fine;
    };
    const bool strayA = sample(opsA, pA, PA, firstA, ma, fa), strayB = sample(opsB, pB, PB, firstB, mb, fb);
    if (!strayA && !strayB) return;
    for (int i = 0; i < ma; ++i) {
        const double chord = Norm(fa[i + 1] - fa[i]);
        for (int j = 0; j < mb; ++j) {
            double s = 0.0, t = 0.0;
            if (!SegmentApproach(fa[i], fa[i + 1], fb[j], fb[j + 1], s, t)) continue;
            const double gap = Norm((fb[j] + t * (fb[j + 1] - fb[j])) - (fa[i] + s * (fa[i + 1] - fa[i])));
            if (!(gap <= std::max(chord, Norm(fb[j + 1] - fb[j])))) continue;
            const Candidate c{firstA + (i + s) / kFineSteps, firstB + (j + t) / kFineSteps, gap};
            bool known = false;
            for (int k = firstSeed; k < out.GetCount() && !known; ++k)
                known = std::fabs(out[k].sa - c.sa) < 1e-9 && std::fabs(out[k].sb - c.sb) < 1e-9;
            if (!known) out.Append(c);
        }
    }
}

// The local passes around every candidate within a chord of the other curve, each pair of sample
// stretches once.
template <class Ops, class P>
void AppendFinePasses(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const P* PA, int nA,
                      const KAM_Array<double>& pB, const P* PB, int nB, double fine, KAM_ObjectArray<Candidate>& out) {
    if (nA < 2 || nB < 2) return;
    const int count = out.GetCount();
    // The passes made, four sample indices each: a candidate whose one-sample windows lie inside
    // one has been covered.
    KAM_Array<int> done;
    for (int c = 0; c < count; ++c) {
        const Candidate k = out[c];
        int firstA = 0, lastA = 0, firstB = 0, lastB = 0;
        FineRange(nA, k.sa, firstA, lastA), FineRange(nB, k.sb, firstB, lastB);
        const double chord = std::max(Norm(PA[lastA] - PA[firstA]), Norm(PB[lastB] - PB[firstB]));
        if (!(k.distance <= chord)) continue;
        const int coreA0 = std::max(0, int(std::floor(k.sa)) - 1), coreA1 = std::min(nA - 1, int(std::ceil(k.sa)) + 1);
        const int coreB0 = std::max(0, int(std::floor(k.sb)) - 1), coreB1 = std::min(nB - 1, int(std::ceil(k.sb)) + 1);
        bool seen = false;
        for (int d = 0; d + 3 < done.GetCount() && !seen; d += 4)
            seen = done[d] <= coreA0 && coreA1 <= done[d + 1] && done[d + 2] <= coreB0 && coreB1 <= done[d + 3];
        if (seen) continue;
        done.Append(firstA), done.Append(lastA), done.Append(firstB), done.Append(lastB);
        AppendFineCrossings<Ops, P>(opsA, opsB, pA, PA, pB, PB, firstA, lastA, firstB, lastB, fine, count, out);
    }
}

// The chord of the sample polyline at a fractional position: how far the curve may stray from it.
template <class P>
double ChordAt(const P* v, int n, double s) {
    if (n < 2 || !std::isfinite(s)) return 0.0;
    const int k = std::clamp(int(s), 0, n - 2);
    return Norm(v[k + 1] - v[k]);
}

template <class Ops, class P>
void BoundNearestPair(const Ops& opsA, const Ops& opsB, double fine, Pair& best, P& bestA, P& bestB);

template <class Ops, class P>
double ClosestFromSamples(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const P* PA, int nA,
                          const KAM_Array<double>& pB, const P* PB, int nB, P* pointA, P* pointB, double* a,
                          double* b) {
    P bestA{}, bestB{};
    SetUnset(bestA), SetUnset(bestB);
    Pair best;
    auto finish = [&]() {
        if (pointA) *pointA = bestA;
        if (pointB) *pointB = bestB;
        if (a) *a = best.a;
        if (b) *b = best.b;
        return best.distance;
    };
    if (!opsA.curve.IsValid() || !opsB.curve.IsValid() || nA <= 0 || nB <= 0 || pA.GetCount() != nA ||
        pB.GetCount() != nB)
        return finish();
    // Each vertex's projection onto the other polyline, kept for the candidate pass below.
    KAM_ObjectArray<Candidate> projections(nA + nB);
    double bestSeed = Norm(PA[0] - PB[0]) + 1.0, sA = 0.0, sB = 0.0;
    for (int i = 0; i < nA; ++i) {
        double k = 0.0, g = 0.0;
        Scan(PA[i], PB, nB, k, g);
        projections.Append(Candidate{double(i), k, g});
        if (g < bestSeed) bestSeed = g, sA = i, sB = k;
    }
    for (int j = 0; j < nB; ++j) {
        double k = 0.0, h = 0.0;
        Scan(PB[j], PA, nA, k, h);
        projections.Append(Candidate{k, double(j), h});
        if (h < bestSeed) bestSeed = h, sA = k, sB = j;
    }
    const double fine = std::min(FinePointTolerance(PA, nA), FinePointTolerance(PB, nB));
    // Local minima of the curves (not held by a window end): they cover the sample stretches around
    // them.
    KAM_ObjectArray<Candidate> found;
    auto refineAt = [&](double positionA, double positionB) {
        P qa{}, qb{};
        const Pair r = RefineAtSamples(opsA, opsB, pA, pB, positionA, positionB, fine, qa, qb);
        if (!KAM_IsSet(r.distance)) return;
        if (!r.blocked) found.Append(Candidate{r.a, r.b, r.distance});
        if (!(r.distance >= best.distance)) best = r, bestA = qa, bestB = qb;
    };
    refineAt(sA, sB);
    // Every other vertex pair of the samples that could hide a nearer pair: closer than the best
    // distance plus the two chords there (how far the curves may stray from their polylines).
    for (int c = 0; c < projections.GetCount(); ++c) {
        const Candidate& k = projections[c];
        const double margin = ChordAt(PA, nA, k.sa) + ChordAt(PB, nB, k.sb);
        if (KAM_IsSet(best.distance) && !(k.distance < best.distance + margin)) continue;
        const KAM_Interval wA = ParameterWindowAtSample(pA, k.sa, 1), wB = ParameterWindowAtSample(pB, k.sb, 1);
        bool covered = false;
        for (int f = 0; f < found.GetCount() && !covered; ++f)
            covered = wA.Min() <= found[f].sa && found[f].sa <= wA.Max() && wB.Min() <= found[f].sb &&
                      found[f].sb <= wB.Max();
        if (!covered) refineAt(k.sa, k.sb);
    }
    // A long narrow valley of the distance (curves running nearly parallel) needs more room than
    // the sample windows give: the winner is refined once more inside its smooth spans.
    if (KAM_IsSet(best.distance)) {
        KAM_Interval wA, wB;
        P qa{}, qb{};
        const Pair r = RefinePair(opsA, opsB, best.a, best.b, wA, wB, qa, qb, fine);
        if (r.distance < best.distance) best = r, bestA = qa, bestB = qb;
        PolishAlongValley(opsA, opsB, best, bestA, bestB);
        // The samples bound nothing between them: the Bezier pieces of NURBS curves do.
        BoundNearestPair(opsA, opsB, fine, best, bestA, bestB);
    }
    return finish();
}

// Seeds by Bezier subdivision of two NURBS curves, so that crossings closer together than the samples
// resolve each get one: pieces whose boxes of control points meet (a piece lies in the hull of its
// points) are halved, each down to kSeedDepth halvings of its span, and every meeting pair of
// leaves seeds a refinement at the middle of its pieces. Curves that run together give leaf pairs
// without end: past kMaxSeedPairs the sample candidates alone stand.
constexpr int kSeedDepth = 6;
constexpr int kMaxSeedPairs = 2048;
constexpr double kFlatShare = 1e-3;

template <int D>
struct SubdivisionSeeds {
    const BezierSpans<D>& A;
    const BezierSpans<D>& B;
    double margin;              // boxes this close count as meeting
    std::vector<double> seeds;  // parameter pairs
    bool overflow = false;

    struct Box {
        double lo[D], hi[D];
    };
    static Box BoxOf(const BezierSpans<D>& c, int k, double a, double b) {
        double h[(KAM_KnotVector::kMaxDegree + 1) * (D + 1)];
        c.Piece(k, a, b, h);
        Box box;
        for (int x = 0; x < D; ++x) box.lo[x] = std::numeric_limits<double>::infinity(), box.hi[x] = -box.lo[x];
        for (int j = 0; j <= c.degree; ++j) {
            const double* p = h + j * (D + 1);
            for (int x = 0; x < D; ++x) {
                const double v = p[x] / p[D];
                box.lo[x] = std::min(box.lo[x], v), box.hi[x] = std::max(box.hi[x], v);
            }
        }
        return box;
    }
    bool Meet(const Box& a, const Box& b) const {
        for (int x = 0; x < D; ++x)
            if (!(a.lo[x] <= b.hi[x] + margin && b.lo[x] <= a.hi[x] + margin)) return false;
        return true;
    }
    // Whether the piece of c over [a, b] keeps within kFlatShare of its chord's length of the chord:
    // two such pieces at a crossing meet once, so their pair needs no further halving.
    static bool Flat(const BezierSpans<D>& c, int k, double a, double b) {
        double h[(KAM_KnotVector::kMaxDegree + 1) * (D + 1)];
        c.Piece(k, a, b, h);
        double e[KAM_KnotVector::kMaxDegree + 1][D];
        for (int j = 0; j <= c.degree; ++j)
            for (int x = 0; x < D; ++x) e[j][x] = h[j * (D + 1) + x] / h[j * (D + 1) + D];
        double chord2 = 0.0;
        for (int x = 0; x < D; ++x) chord2 += (e[c.degree][x] - e[0][x]) * (e[c.degree][x] - e[0][x]);
        if (!(chord2 > 0.0)) return false;
        for (int j = 1; j < c.degree; ++j) {
            // Distance of point j from the chord line, squared, times the chord's squared length.
            double along = 0.0, off2 = 0.0;
            for (int x = 0; x < D; ++x) along += (e[j][x] - e[0][x]) * (e[c.degree][x] - e[0][x]);
            for (int x = 0; x < D; ++x) {
                const double r = (e[j][x] - e[0][x]) * chord2 - along * (e[c.degree][x] - e[0][x]);
                off2 += r * r;
            }
            if (!(off2 <= kFlatShare * kFlatShare * chord2 * chord2 * chord2)) return false;
        }
        return true;
    }
    void Pieces(int ka, double a0, double a1, const Box& boxA, int kb, double b0, double b1, const Box& boxB,
                int depth) {
        if (overflow || !Meet(boxA, boxB)) return;
        if (depth == kSeedDepth || (Flat(A, ka, a0, a1) && Flat(B, kb, b0, b1))) {
            if (int(seeds.size()) >= 2 * kMaxSeedPairs) {
                overflow = true;
                return;
            }
            seeds.push_back(0.5 * (a0 + a1)), seeds.push_back(0.5 * (b0 + b1));
            return;
        }
        const double am = 0.5 * (a0 + a1), bm = 0.5 * (b0 + b1);
        const Box a[2] = {BoxOf(A, ka, a0, am), BoxOf(A, ka, am, a1)};
        const Box b[2] = {BoxOf(B, kb, b0, bm), BoxOf(B, kb, bm, b1)};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                Pieces(ka, i ? am : a0, i ? a1 : am, a[i], kb, j ? bm : b0, j ? b1 : bm, b[j], depth + 1);
    }
    void Run() {
        std::vector<Box> boxesB(B.Spans());
        for (int kb = 0; kb < B.Spans(); ++kb) boxesB[kb] = BoxOf(B, kb, B.ends[kb], B.ends[kb + 1]);
        for (int ka = 0; ka < A.Spans(); ++ka) {
            const Box boxA = BoxOf(A, ka, A.ends[ka], A.ends[ka + 1]);
            for (int kb = 0; kb < B.Spans(); ++kb)
                Pieces(ka, A.ends[ka], A.ends[ka + 1], boxA, kb, B.ends[kb], B.ends[kb + 1], boxesB[kb], 0);
        }
    }
};

// The nearest pair bounded over pairs of pieces of two NURBS curves, nearest bound first. A Bezier
// piece lies in the hull of its points, so in their box, within its reach (the farthest point's
// distance) of its chord, and between its points' extremes along any direction: two pieces are no
// nearer than their boxes, than their chords less both reaches, nor than the gap between their
// points along the line joining the chords' nearest points. A run of whole spans is bounded by its
// spans' boxes, so that the spans of long curves far apart are passed over a run at a time. A pair
// whose bound is not below the best distance less the fine tolerance is passed over, so that no
// pair of curve points is nearer than the answer by more than that tolerance. A pair of flat
// pieces (within a hundredth of their chords, or at the depth limit) is minimised inside its own
// ranges, along the valley where the pieces run side by side; every other pair is halved along its
// runs, or else along its pieces that are not flat. Within the pair budget.
constexpr int kBoundDepth = 24;
constexpr int kMaxBoundPairs = 1 << 14;
constexpr double kBoundFlatShare = 1e-2;

template <class P>
struct BoundPiece {
    int span = -1;  // -1: a run of whole spans
    int level = 0;  // halvings below its span
    double lo = 0.0, hi = 0.0;
    P first{}, last{}, boxLo{}, boxHi{};
    double reach = 0.0;
    bool flat = false;
    int child[2] = {-1, -1};
    size_t points = 0;  // a Bezier piece's first point in its tree's point lists
};

// One curve's pieces, each made once however many pairs it enters: its spans, the runs above them
// (halves of halves of the whole), and the halves of spans as the search asks for them.
template <int D, class P>
struct BoundTree {
    static constexpr int H = D + 1;
    const BezierSpans<D>& curve;
    std::vector<BoundPiece<P>> pieces;
    std::vector<double> homogeneous;  // (degree + 1) x H per Bezier piece
    std::vector<P> euclidean;         // degree + 1 per Bezier piece
    int root = -1;

    explicit BoundTree(const BezierSpans<D>& c) : curve(c) {}
    int Points() const { return curve.degree + 1; }
    const P* PointsOf(const BoundPiece<P>& piece) const { return euclidean.data() + piece.points; }

    // A Bezier piece from its homogeneous points; false when one is not finite.
    bool AddBezier(int span, int level, double lo, double hi, const double* h) {
        BoundPiece<P> out;
        out.span = span, out.level = level, out.lo = lo, out.hi = hi, out.points = euclidean.size();
        const int n = Points();
        homogeneous.insert(homogeneous.end(), h, h + n * H);
        for (int j = 0; j < n; ++j) {
            P e{};
            for (int x = 0; x < D; ++x) e[x] = h[j * H + x] / h[j * H + D];
            euclidean.push_back(e);
        }
        const P* e = euclidean.data() + out.points;
        out.first = e[0], out.last = e[n - 1], out.boxLo = out.boxHi = e[0];
        double reach2 = 0.0;
        for (int j = 0; j < n; ++j) {
            for (int x = 0; x < D; ++x)
                out.boxLo[x] = std::min(out.boxLo[x], e[j][x]), out.boxHi[x] = std::max(out.boxHi[x], e[j][x]);
            reach2 = std::max(reach2, ChordDistance2(e[j], e[0], e[n - 1]));
        }
        out.reach = std::sqrt(reach2);
        out.flat = out.reach <= kBoundFlatShare * Norm(e[n - 1] - e[0]);
        for (int x = 0; x < D; ++x)
            if (!std::isfinite(out.boxLo[x]) || !std::isfinite(out.boxHi[x])) return false;
        if (!std::isfinite(out.reach)) return false;
        pieces.push_back(out);
        return true;
    }
    // The run of spans [k0, k1) as a piece (a span itself when it is one), its index or -1.
    int Run(int k0, int k1) {
        if (k1 - k0 == 1) return k0;
        const int mid = k0 + (k1 - k0) / 2, left = Run(k0, mid), right = Run(mid, k1);
        if (left < 0 || right < 0) return -1;
        BoundPiece<P> out;
        const BoundPiece<P>&l = pieces[size_t(left)], &r = pieces[size_t(right)];
        out.lo = l.lo, out.hi = r.hi, out.boxLo = l.boxLo, out.boxHi = l.boxHi;
        for (int x = 0; x < D; ++x)
            out.boxLo[x] = std::min(out.boxLo[x], r.boxLo[x]), out.boxHi[x] = std::max(out.boxHi[x], r.boxHi[x]);
        out.child[0] = left, out.child[1] = right;
        pieces.push_back(out);
        return int(pieces.size()) - 1;
    }
    bool Build() {
        const int spans = curve.Spans(), n = Points();
        for (int k = 0; k < spans; ++k)
            if (!AddBezier(k, 0, curve.ends[k], curve.ends[k + 1], curve.points.data() + size_t(k) * n * H))
                return false;
        root = Run(0, spans);
        return root >= 0;
    }
    bool Splits(int index) const {
        const BoundPiece<P>& p = pieces[size_t(index)];
        return p.span < 0 || (!p.flat && p.level < kBoundDepth);
    }
    // Halves a Bezier piece at its middle by one de Casteljau pass (once); false when a half fails.
    bool Split(int index) {
        if (pieces[size_t(index)].child[0] >= 0) return true;
        const BoundPiece<P> p = pieces[size_t(index)];
        const int degree = curve.degree;
        double w[(KAM_KnotVector::kMaxDegree + 1) * H], left[(KAM_KnotVector::kMaxDegree + 1) * H],
            right[(KAM_KnotVector::kMaxDegree + 1) * H];
        std::copy(homogeneous.begin() + std::ptrdiff_t(p.points * H),
                  homogeneous.begin() + std::ptrdiff_t((p.points + size_t(degree) + 1) * H), w);
        std::copy(w, w + H, left);
        std::copy(w + degree * H, w + (degree + 1) * H, right + degree * H);
        for (int r = 1; r <= degree; ++r) {
            for (int j = 0; j + r <= degree; ++j)
                for (int c = 0; c < H; ++c) w[j * H + c] = 0.5 * (w[j * H + c] + w[(j + 1) * H + c]);
            std::copy(w, w + H, left + r * H);
            std::copy(w + (degree - r) * H, w + (degree - r + 1) * H, right + (degree - r) * H);
        }
        const double mid = 0.5 * (p.lo + p.hi);
        if (!AddBezier(p.span, p.level + 1, p.lo, mid, left)) return false;
        if (!AddBezier(p.span, p.level + 1, mid, p.hi, right)) return false;
        const int n = int(pieces.size());
        pieces[size_t(index)].child[0] = n - 2, pieces[size_t(index)].child[1] = n - 1;
        return true;
    }
};

// The nearest points of segments p0 p1 and q0 q1 as clamped fractions s and t; their distance.
template <class P>
double SegmentSegment(const P& p0, const P& p1, const P& q0, const P& q1, double& s, double& t) {
    const P u = p1 - p0, v = q1 - q0, w = p0 - q0;
    const double uu = Dot(u, u), vv = Dot(v, v), uv = Dot(u, v), uw = Dot(u, w), vw = Dot(v, w);
    s = 0.0, t = 0.0;
    if (uu > 0.0 && vv > 0.0) {
        const double det = uu * vv - uv * uv;
        s = det > kSingular * uu * vv ? std::clamp((uv * vw - vv * uw) / det, 0.0, 1.0) : 0.0;
        t = (uv * s + vw) / vv;
        if (t < 0.0 || t > 1.0) t = std::clamp(t, 0.0, 1.0), s = std::clamp((uv * t - uw) / uu, 0.0, 1.0);
    } else if (uu > 0.0) {
        s = std::clamp(-uw / uu, 0.0, 1.0);
    } else if (vv > 0.0) {
        t = std::clamp(vw / vv, 0.0, 1.0);
    }
    return Norm((q0 + t * v) - (p0 + s * u));
}

// The lower bound of the pair's distance; the boxes alone for a run or when they already reach
// `enough`. The chords' nearest fractions come out in s and t (unset when the boxes sufficed).
template <int D, class P>
double PieceBound(const BoundTree<D, P>& treeA, const BoundPiece<P>& a, const BoundTree<D, P>& treeB,
                  const BoundPiece<P>& b, double enough, double& s, double& t) {
    double gap2 = 0.0;
    for (int x = 0; x < D; ++x) {
        const double g = std::max({a.boxLo[x] - b.boxHi[x], b.boxLo[x] - a.boxHi[x], 0.0});
        gap2 += g * g;
    }
    s = t = KAM_UNSET_VALUE;
    const double gap = std::sqrt(gap2);
    if (gap2 >= enough * enough || a.span < 0 || b.span < 0) return gap;
    const double chords = SegmentSegment(a.first, a.last, b.first, b.last, s, t);
    double bound = std::max(gap, chords - a.reach - b.reach);
    if (bound >= enough || !(chords > 0.0)) return bound;
    // The points' extremes along the line between the chords' nearest points.
    const P across = (1.0 / chords) * ((b.first + t * (b.last - b.first)) - (a.first + s * (a.last - a.first)));
    const P *ea = treeA.PointsOf(a), *eb = treeB.PointsOf(b);
    double highA = Dot(across, ea[0]), lowB = Dot(across, eb[0]);
    for (int j = 1; j < treeA.Points(); ++j) highA = std::max(highA, Dot(across, ea[j]));
    for (int j = 1; j < treeB.Points(); ++j) lowB = std::min(lowB, Dot(across, eb[j]));
    return std::max(bound, lowB - highA);
}

template <class Ops, class P>
void BoundNearestPair(const Ops& opsA, const Ops& opsB, double fine, Pair& best, P& bestA, P& bestB) {
    constexpr int D = int(sizeof(P) / sizeof(double));
    const KAM_NurbsCurveBase *engineA = EngineOf(opsA.curve), *engineB = EngineOf(opsB.curve);
    // Nothing can be nearer than a crossing by more than the tolerance.
    if (!KAM_IsSet(best.distance) || !(best.distance > fine) || !engineA || !engineB) return;
    BezierSpans<D> spansA, spansB;
    if (!spansA.Build(*engineA) || !spansB.Build(*engineB)) return;
    BoundTree<D, P> A(spansA), B(spansB);
    if (!A.Build() || !B.Build()) return;
    struct Node {
        double bound, s, t;
        int a, b, depth;
        // Nearest bound first; of equal bounds (boxes that meet), the deeper pair, so that the search
        // dives to flat pairs instead of widening over every meeting pair.
        bool operator>(const Node& o) const { return bound > o.bound || (bound == o.bound && depth < o.depth); }
    };
    std::vector<Node> heap;
    auto push = [&](int a, int b, int depth) {
        double s = 0.0, t = 0.0;
        const double bound = PieceBound(A, A.pieces[size_t(a)], B, B.pieces[size_t(b)], best.distance - fine, s, t);
        if (!(bound < best.distance - fine)) return;
        heap.push_back(Node{bound, s, t, a, b, depth});
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    };
    push(A.root, B.root, 0);
    for (int examined = 0; !heap.empty() && examined < kMaxBoundPairs; ++examined) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        const Node n = heap.back();
        heap.pop_back();
        // Every pair left lies at least this far apart.
        if (!(n.bound < best.distance - fine)) break;
        // Runs are halved first; Bezier pieces once no run is left.
        const bool runA = A.pieces[size_t(n.a)].span < 0, runB = B.pieces[size_t(n.b)].span < 0;
        const bool splitA = runA || (!runB && A.Splits(n.a)), splitB = runB || (!runA && B.Splits(n.b));
        if (!splitA && !splitB) {
            // A pair of flat pieces: its own minimum, from the curve points at the chords' nearest
            // pair, along the valley where the pieces run side by side.
            const BoundPiece<P>&a = A.pieces[size_t(n.a)], &b = B.pieces[size_t(n.b)];
            const KAM_Interval wA(a.lo, a.hi), wB(b.lo, b.hi);
            double s = n.s, t = n.t;
            if (!KAM_IsSet(s)) (void)SegmentSegment(a.first, a.last, b.first, b.last, s, t);
            Sample<P> SA, SB;
            if (!At(opsA, wA.ParameterAt(s), wA, SA) || !At(opsB, wB.ParameterAt(t), wB, SB)) continue;
            if (InValley(SA, SB)) {
                // Along A with the foot on B covers the box: the pair stays when no nearer one is found.
                // The floor can fall to one minimum where an end of B's piece holds the foot and to
                // another where it is free, so the walk also starts from both ends of A's piece.
                const Sample<P> startB = SB;
                (void)ValleyInBoxes(opsA, opsB, wA, wB, SA, SB);
                for (const double end : {wA.Min(), wA.Max()}) {
                    Sample<P> EA, EB = startB;
                    if (!At(opsA, end, wA, EA)) continue;
                    (void)ValleyInBoxes(opsA, opsB, wA, wB, EA, EB);
                    if (Norm2(EB.c - EA.c) < Norm2(SB.c - SA.c)) SA = EA, SB = EB;
                }
            } else {
                int budget = kMaxTrials;
                const Tolerances tol{kParameterFraction * wA.Length(), kParameterFraction * wB.Length(), fine};
                MinimiseInBox(opsA, opsB, wA, wB, tol, SA, SB, budget);
            }
            const double d = Norm(SB.c - SA.c);
            if (d < best.distance)
                best.a = SA.t, best.b = SB.t, best.distance = d, best.blocked = false, bestA = SA.c, bestB = SB.c;
            continue;
        }
        if ((splitA && !runA && !A.Split(n.a)) || (splitB && !runB && !B.Split(n.b))) continue;
        const int a[2] = {splitA ? A.pieces[size_t(n.a)].child[0] : n.a, A.pieces[size_t(n.a)].child[1]};
        const int b[2] = {splitB ? B.pieces[size_t(n.b)].child[0] : n.b, B.pieces[size_t(n.b)].child[1]};
        for (int i = 0; i < (splitA ? 2 : 1); ++i)
            for (int j = 0; j < (splitB ? 2 : 1); ++j) push(a[i], b[j], n.depth + 1);
    }
}

// The subdivision seeds of two NURBS curves as sample-position candidates; none for other kinds.
template <class Ops, class P>
void AppendSubdivisionCandidates(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA,
                                 const KAM_Array<double>& pB, double fine, KAM_ObjectArray<Candidate>& out) {
    constexpr int D = int(sizeof(P) / sizeof(double));
    const KAM_NurbsCurveBase *engineA = EngineOf(opsA.curve), *engineB = EngineOf(opsB.curve);
    BezierSpans<D> A, B;
    if (!engineA || !engineB || !A.Build(*engineA) || !B.Build(*engineB)) return;
    // Two polylines: the sample candidates hold every crossing of their segments already.
    if (A.degree == 1 && B.degree == 1) return;
    SubdivisionSeeds<D> s{A, B, fine, {}, false};
    s.Run();
    if (s.overflow) return;
    for (size_t i = 0; i + 1 < s.seeds.size(); i += 2)
        out.Append(Candidate{SamplePosition(pA, s.seeds[i]), SamplePosition(pB, s.seeds[i + 1]), 0.0});
}

template <class Ops, class P>
int Intersect(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const P* PA, int nA,
              const KAM_Array<double>& pB, const P* PB, int nB, KAM_Array<double>& distances,
              KAM_ObjectArray<P>* pointsA, KAM_ObjectArray<P>* pointsB, KAM_Array<double>* paramsA,
              KAM_Array<double>* paramsB) {
    if (nA <= 0 || nB <= 0 || pA.GetCount() != nA || pB.GetCount() != nB) return 0;
    KAM_ObjectArray<Candidate> candidates;
    Candidates(PA, nA, PB, nB, candidates);
    const double fine = std::min(FinePointTolerance(PA, nA), FinePointTolerance(PB, nB));
    AppendFinePasses(opsA, opsB, pA, PA, nA, pB, PB, nB, fine, candidates);
    AppendSubdivisionCandidates<Ops, P>(opsA, opsB, pA, pB, fine, candidates);
    // Two refinements found the same pair when they agree to the kernel's parameter tolerance on
    // both curves, or their points agree to the fine point tolerance.
    const double toleranceA = KAM_PARAMETER_TOLERANCE * (pA[nA - 1] - pA[0]);
    const double toleranceB = KAM_PARAMETER_TOLERANCE * (pB[nB - 1] - pB[0]);
    KAM_Array<double> as, bs;
    KAM_ObjectArray<P> qas, qbs;
    for (int c = 0; c < candidates.GetCount(); ++c) {
        const Candidate& k = candidates[c];
        P qa{}, qb{};
        const Pair r = RefineAtSamples(opsA, opsB, pA, pB, k.sa, k.sb, fine, qa, qb);
        // A pair held by a window end is no local minimum of the curves.
        if (!KAM_IsSet(r.distance) || r.blocked) continue;
        int same = -1;
        for (int m = 0; m < distances.GetCount() && same < 0; ++m)
            if ((std::fabs(as[m] - r.a) < toleranceA && std::fabs(bs[m] - r.b) < toleranceB) ||
                (Norm(qas[m] - qa) <= fine && Norm(qbs[m] - qb) <= fine))
                same = m;
        if (same < 0) {
            distances.Append(r.distance), as.Append(r.a), bs.Append(r.b), qas.Append(qa), qbs.Append(qb);
        } else if (r.distance < distances[same]) {
            distances[same] = r.distance, as[same] = r.a, bs[same] = r.b, qas[same] = qa, qbs[same] = qb;
        }
    }
    if (pointsA) *pointsA = qas;
    if (pointsB) *pointsB = qbs;
    if (paramsA) *paramsA = as;
    if (paramsB) *paramsB = bs;
    return distances.GetCount();
}

}  // namespace

double RefineClosestPairOnCurves3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB, double a0, double b0,
                                   KAM_Interval& windowA, KAM_Interval& windowB, KAM_Point3d* pointA,
                                   KAM_Point3d* pointB, double* a, double* b) {
    return RefinePairQuery(Ops3d{curveA}, Ops3d{curveB}, a0, b0, windowA, windowB, pointA, pointB, a, b);
}

double RefineClosestPairOnCurves2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB, double a0, double b0,
                                   KAM_Interval& windowA, KAM_Interval& windowB, KAM_Point2d* pointA,
                                   KAM_Point2d* pointB, double* a, double* b) {
    return RefinePairQuery(Ops2d{curveA}, Ops2d{curveB}, a0, b0, windowA, windowB, pointA, pointB, a, b);
}

double ClosestPointsBetweenCurvesFromPolylines(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB,
                                               const KAM_Array<double>& paramsA,
                                               const KAM_ObjectArray<KAM_Point3d>& pointsA,
                                               const KAM_Array<double>& paramsB,
                                               const KAM_ObjectArray<KAM_Point3d>& pointsB, KAM_Point3d* pointA,
                                               KAM_Point3d* pointB, double* a, double* b) {
    return ClosestFromSamples(Ops3d{curveA}, Ops3d{curveB}, paramsA, pointsA.GetData(), pointsA.GetCount(), paramsB,
                              pointsB.GetData(), pointsB.GetCount(), pointA, pointB, a, b);
}

double ClosestPointsBetweenCurves(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB, KAM_Point3d* pointA,
                                  KAM_Point3d* pointB, double* a, double* b) {
    KAM_Array<double> pA, pB;
    KAM_ObjectArray<KAM_Point3d> PA, PB;
    if (curveA && curveB && curveA->IsValid() && curveB->IsValid()) {
        SampleCurve3d(curveA, pA, PA);
        SampleCurve3d(curveB, pB, PB);
        return ClosestPointsBetweenCurvesFromPolylines(*curveA, *curveB, pA, PA, pB, PB, pointA, pointB, a, b);
    }
    if (pointA) *pointA = KAM_UNSET_POINT;
    if (pointB) *pointB = KAM_UNSET_POINT;
    if (a) *a = KAM_UNSET_VALUE;
    if (b) *b = KAM_UNSET_VALUE;
    return KAM_UNSET_VALUE;
}

namespace {

// The tessellation starts with as many equal steps as the sample rule gives the curve samples and
// splits every segment that turns by more than this angle (radians) in two, so that each vertex
// pair seeds the basin of its own local minimum.
constexpr double kTessellationAngle = 0.5;

bool TessellateForNearestPair(const KAM_Curve3d& curve, const KAM_Curve3d_ptr& pointer, KAM_PolylineCurve3d& out) {
    KAM_Array<double> parameters;
    KAM_ObjectArray<KAM_Point3d> points;
    SampleCurve3d(pointer, parameters, points);
    KAM_TessellationSettings settings;
    settings.initialSegmentCount = std::max(1, parameters.GetCount() - 1);
    settings.insertCount = 1;
    settings.angleTolerance = kTessellationAngle;
    return curve.Tessellate(settings, out, nullptr) && out.Parameters().GetCount() == out.PointCount() &&
           out.PointCount() > 0;
}

}  // namespace

double ClosestPointsBetweenCurves3dTessellated(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB) {
    if (!curveA || !curveB || !curveA->IsValid() || !curveB->IsValid()) return KAM_UNSET_VALUE;
    KAM_PolylineCurve3d polyA, polyB;
    if (!TessellateForNearestPair(*curveA, curveA, polyA) || !TessellateForNearestPair(*curveB, curveB, polyB))
        return KAM_UNSET_VALUE;
    return ClosestPointsBetweenCurvesFromPolylines(*curveA, *curveB, polyA.Parameters(), polyA.Polyline().Points(),
                                                   polyB.Parameters(), polyB.Polyline().Points(), nullptr, nullptr,
                                                   nullptr, nullptr);
}

int IntersectCurves3d(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB, KAM_Array<double>& distances,
                      KAM_ObjectArray<KAM_Point3d>* pointsA, KAM_ObjectArray<KAM_Point3d>* pointsB,
                      KAM_Array<double>* paramsA, KAM_Array<double>* paramsB) {
    distances.SetCount(0);
    if (pointsA) pointsA->Empty();
    if (pointsB) pointsB->Empty();
    if (paramsA) paramsA->SetCount(0);
    if (paramsB) paramsB->SetCount(0);
    if (!curveA || !curveB || !curveA->IsValid() || !curveB->IsValid()) return 0;
    KAM_Array<double> pA, pB;
    KAM_ObjectArray<KAM_Point3d> PA, PB;
    SampleCurve3d(curveA, pA, PA);
    SampleCurve3d(curveB, pB, PB);
    return Intersect(Ops3d{*curveA}, Ops3d{*curveB}, pA, PA.GetData(), PA.GetCount(), pB, PB.GetData(), PB.GetCount(),
                     distances, pointsA, pointsB, paramsA, paramsB);
}

int IntersectCurves2d(const KAM_Curve2d_ptr& curveA, const KAM_Curve2d_ptr& curveB, KAM_Array<double>& distances,
                      KAM_Array<double>* paramsA) {
    distances.SetCount(0);
    if (paramsA) paramsA->SetCount(0);
    if (!curveA || !curveB || !curveA->IsValid() || !curveB->IsValid()) return 0;
    KAM_Array<double> pA, pB;
    KAM_ObjectArray<KAM_Point2d> PA, PB;
    SampleCurve2d(curveA, pA, PA, 30, 0, 0);
    SampleCurve2d(curveB, pB, PB, 30, 0, 0);
    return Intersect<Ops2d, KAM_Point2d>(Ops2d{*curveA}, Ops2d{*curveB}, pA, PA.GetData(), PA.GetCount(), pB,
                                         PB.GetData(), PB.GetCount(), distances, nullptr, nullptr, paramsA, nullptr);
}
