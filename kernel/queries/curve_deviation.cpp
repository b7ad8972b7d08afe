// The largest deviation between two curves, from samples refined to a facing pair of points.
#include "kernel/queries/curve_deviation.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/newton.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/curve_query_ops.h"
#include "kernel/queries/query_conventions.h"

using namespace kam_query;

namespace {

constexpr double kStepBound = 0.25;
constexpr double kSmallGradient = 1e-5;
// Half width, as a fraction of the sample range, of the windows of the parameter-matched seedings.
constexpr double kMatchedWindow = 0.05;

void Scan(const KAM_Point3d& p, const KAM_Point3d* v, int n, double& s, double& d) {
    KAM_Point3d q;
    ClosestPointOnPolyline3d(p, v, n, q, &s, &d);
}
void Scan(const KAM_Point2d& p, const KAM_Point2d* v, int n, double& s, double& d) {
    KAM_Point2d q;
    ClosestPointOnPolyline2d(p, v, n, q, &s, &d);
}

template <class P>
struct Deviation {
    P pa{}, pb{};
    double a = KAM_UNSET_VALUE, b = KAM_UNSET_VALUE, value = KAM_UNSET_VALUE;
    Deviation() { SetUnset(pa), SetUnset(pb); }
};

template <class P>
double Write(const Deviation<P>& d, P* pointA, P* pointB, double* a, double* b) {
    if (pointA) *pointA = d.pa;
    if (pointB) *pointB = d.pb;
    if (a) *a = d.a;
    if (b) *b = d.b;
    return d.value;
}

// The nearest point of a curve to p from t0 in a window; false when nothing evaluates.
template <class Ops, class P>
bool Project(const Ops& ops, const P& p, double t0, KAM_Interval& window, P& q, double& t, double& distance) {
    if (!Refine(ops, p, t0, window, PointTolerance(ops), q, t)) return false;
    distance = Norm(p - q);
    return true;
}

template <class Ops, class P>
Deviation<P> RefineDeviation(const Ops& opsA, const Ops& opsB, double a0, double b0, KAM_Interval& wA,
                             KAM_Interval& wB) {
    Deviation<P> out;
    if (!opsA.curve.IsValid() || !opsB.curve.IsValid()) return out;
    if (!WindowHolds(wA, a0)) opsA.Span(a0, wA);
    if (!WindowHolds(wB, b0)) opsB.Span(b0, wB);
    const double lA = wA.Length(), lB = wB.Length();
    if (!KAM_IsSet(lA) || !KAM_IsSet(lB)) return out;
    P A{}, A1{}, A2{}, B{}, B1{}, B2{};
    if (!opsA.Ev2(a0, A, A1, A2, 0) || !opsB.Ev2(b0, B, B1, B2, 0)) return out;
    const P A0 = A, B0 = B;
    P f1{}, f2{};
    double b1 = KAM_UNSET_VALUE, a2 = KAM_UNSET_VALUE, e1 = -1.0, e2 = -1.0;
    if (!Project(opsB, A0, b0, wB, f1, b1, e1)) e1 = -1.0;
    if (!Project(opsA, B0, a0, wA, f2, a2, e2)) e2 = -1.0;
    double a = a0, b = b0;
    struct Iterate {
        P A, A1, A2, B, B1, B2;
    } at{A, A1, A2, B, B1, B2};
    kam_newton::Refine2d(
        wA, wB, KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, KAM_QUERY_PARAMETER_FRACTION * lA,
        KAM_QUERY_PARAMETER_FRACTION * lB, a, b, at,
        [&](double atA, double atB, const Iterate& it, double& an, double& bn) {
            const P d = it.B - it.A;
            const double w = Dot(it.A1, it.B1), sa = Dot(d, it.A1), sb = Dot(d, it.B1);
            const double haa = Dot(it.A1, it.A1) - Dot(d, it.A2), hbb = Dot(it.B1, it.B1) + Dot(d, it.B2);
            const double x = haa * hbb - w * w;
            if (std::fabs(x) > 0.0) {
                const double da = (sa * hbb - sb * w) / x, db = -(sb * haa - sa * w) / x;
                if ((std::fabs(w) * kSmallGradient * lA > std::fabs(sb) || da * sb * w >= 0.0) &&
                    (std::fabs(w) * kSmallGradient * lB > std::fabs(sa) || db * sa * w <= 0.0) &&
                    std::fabs(da) < kStepBound * lA && std::fabs(db) < kStepBound * lB) {
                    an = atA + da, bn = atB + db;
                    return kam_newton::Proposal::kStep;
                }
            }
            if (!(std::fabs(w) > 0.0)) return kam_newton::Proposal::kNone;
            // Half-way towards the pair whose connecting vector has no component along the curves.
            an = atA + sb / (2.0 * w), bn = atB - sa / (2.0 * w);
            return kam_newton::Proposal::kStep;
        },
        [&](double an, double bn, Iterate& to) {
            return opsA.Ev2(an, to.A, to.A1, to.A2, 0) && opsB.Ev2(bn, to.B, to.B1, to.B2, 0);
        },
        // Converged when both points moved by at most the tolerance: the larger motion, NaN kept.
        [](const Iterate& from, const Iterate& to) {
            const double mA = Norm(to.A - from.A), mB = Norm(to.B - from.B);
            return std::isnan(mA + mB) ? mA + mB : std::max(mA, mB);
        });
    A = at.A, B = at.B;
    const double facing = Norm(A - B);
    if (e1 > facing && e1 >= e2) {
        out.pa = A0, out.pb = f1, out.a = a0, out.b = b1, out.value = e1;
    } else if (e2 > facing && e2 >= e1) {
        out.pa = f2, out.pb = B0, out.a = a2, out.b = b0, out.value = e2;
    } else {
        out.pa = A, out.pb = B, out.a = a, out.b = b, out.value = facing;
    }
    return out;
}

template <class Ops, class P>
Deviation<P> Unconstrained(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                           const P* PA, int nA, const P* PB, int nB) {
    Deviation<P> out;
    if (!opsA.curve.IsValid() || !opsB.curve.IsValid() || nA <= 0 || nB <= 0 || pA.GetCount() != nA ||
        pB.GetCount() != nB)
        return out;
    double maximum = -1.0, aStar = KAM_UNSET_VALUE, bStar = KAM_UNSET_VALUE;
    P atA{}, atB{};
    KAM_Interval wA, wB;
    // A sample within the largest deviation so far of the other polyline cannot raise it: such
    // samples are passed over before the full scan, searched from the last foot outward.
    int near = 0;
    for (int i = 0; i < nA; ++i) {
        if (maximum >= 0.0 && PolylineWithin(PA[i], PB, nB, near, maximum)) continue;
        double k = 0.0, e = 0.0;
        Scan(PA[i], PB, nB, k, e);
        near = int(k);
        if (!(e > maximum)) continue;
        KAM_Interval window = ParameterWindowAtSample(pB, k, 1);
        P f{};
        double t = 0.0, g = 0.0;
        if (!Project(opsB, PA[i], ParameterAtSamplePosition(pB, k), window, f, t, g) || !(g > maximum)) continue;
        maximum = g, atA = PA[i], atB = f, aStar = pA[i], bStar = t;
        wA = ParameterWindowAtSampleIndex(pA, i), wB = window;
    }
    near = 0;
    for (int j = 0; j < nB; ++j) {
        if (maximum >= 0.0 && PolylineWithin(PB[j], PA, nA, near, maximum)) continue;
        double k = 0.0, e = 0.0;
        Scan(PB[j], PA, nA, k, e);
        near = int(k);
        if (!(e > maximum)) continue;
        KAM_Interval window = ParameterWindowAtSample(pA, k, 1);
        P f{};
        double t = 0.0, g = 0.0;
        if (!Project(opsA, PB[j], ParameterAtSamplePosition(pA, k), window, f, t, g) || !(g > maximum)) continue;
        maximum = g, atA = f, atB = PB[j], aStar = t, bStar = pB[j];
        wA = window, wB = ParameterWindowAtSampleIndex(pB, j);
    }
    if (!KAM_IsSet(aStar)) return out;
    // The winner stands when the connecting vector is stationary along both curves from both sides.
    const P d = atB - atA;
    P c{}, am{}, ap{}, bm{}, bp{}, unused{};
    if (opsA.Ev2(aStar, c, am, unused, 0) && opsA.Ev2(aStar, c, ap, unused, 1) && opsB.Ev2(bStar, c, bm, unused, 0) &&
        opsB.Ev2(bStar, c, bp, unused, 1) && Dot(d, am) <= KAM_ZERO_TOLERANCE && Dot(d, ap) >= -KAM_ZERO_TOLERANCE &&
        Dot(d, bm) >= -KAM_ZERO_TOLERANCE && Dot(d, bp) <= KAM_ZERO_TOLERANCE) {
        out.pa = atA, out.pb = atB, out.a = aStar, out.b = bStar, out.value = maximum;
        return out;
    }
    return RefineDeviation<Ops, P>(opsA, opsB, aStar, bStar, wA, wB);
}

KAM_Interval MatchedWindow(const KAM_Interval& range, double s) {
    return KAM_Interval(range.ParameterAt(std::max(s - kMatchedWindow, 0.0)),
                        range.ParameterAt(std::min(s + kMatchedWindow, 1.0)));
}

// The parameter-matched seedings: sample i of A (at parameter pA[i]) is projected onto B from the
// matching parameter, and the other way round; projections onto a domain end do not count.
template <class Ops, class P>
Deviation<P> Matched(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                     const P* PA, int nA, const P* PB, int nB) {
    Deviation<P> out;
    if (!opsA.curve.IsValid() || !opsB.curve.IsValid()) return out;
    const bool useA = nA > 0 && pA.GetCount() == nA, useB = nB > 0 && pB.GetCount() == nB;
    if (pA.GetCount() == 0 || pB.GetCount() == 0) return out;
    const KAM_Interval rA(pA[0], pA[pA.GetCount() - 1]), rB(pB[0], pB[pB.GetCount() - 1]);
    const KAM_Interval domainA = opsA.Domain(), domainB = opsB.Domain();
    double maximum = -1.0, aStar = KAM_UNSET_VALUE, bStar = KAM_UNSET_VALUE;
    for (int i = 0; useA && i < nA; ++i) {
        const double s = rA.NormalizedParameterAt(pA[i]);
        KAM_Interval window = MatchedWindow(rB, s);
        P f{};
        double t = 0.0, g = 0.0;
        if (!Project(opsB, PA[i], rB.ParameterAt(s), window, f, t, g)) continue;
        if (DomainEndFlag(domainB, t) == KAM_NOT_DOMAIN_END && g > maximum)
            maximum = g, aStar = pA[i], bStar = t;
    }
    for (int j = 0; useB && j < nB; ++j) {
        const double s = rB.NormalizedParameterAt(pB[j]);
        KAM_Interval window = MatchedWindow(rA, s);
        P f{};
        double t = 0.0, g = 0.0;
        if (!Project(opsA, PB[j], rA.ParameterAt(s), window, f, t, g)) continue;
        if (DomainEndFlag(domainA, t) == KAM_NOT_DOMAIN_END && g > maximum)
            maximum = g, aStar = t, bStar = pB[j];
    }
    if (!KAM_IsSet(aStar)) return out;
    KAM_Interval wA = MatchedWindow(rA, rA.NormalizedParameterAt(aStar));
    KAM_Interval wB = MatchedWindow(rB, rB.NormalizedParameterAt(bStar));
    return RefineDeviation<Ops, P>(opsA, opsB, aStar, bStar, wA, wB);
}

}  // namespace

double RefineDeviationPointsBetweenCurves3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB, double a0,
                                            double b0, KAM_Interval& windowA, KAM_Interval& windowB,
                                            KAM_Point3d* pointA, KAM_Point3d* pointB, double* a, double* b) {
    return Write(RefineDeviation<Ops3d, KAM_Point3d>(Ops3d{curveA}, Ops3d{curveB}, a0, b0, windowA, windowB), pointA,
                 pointB, a, b);
}

double RefineDeviationPointsBetweenCurves2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB, double a0,
                                            double b0, KAM_Interval& windowA, KAM_Interval& windowB,
                                            KAM_Point2d* pointA, KAM_Point2d* pointB, double* a, double* b) {
    return Write(RefineDeviation<Ops2d, KAM_Point2d>(Ops2d{curveA}, Ops2d{curveB}, a0, b0, windowA, windowB), pointA,
                 pointB, a, b);
}

double MaxDeviationBetweenCurves3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB, const KAM_Array<double>& pA,
                                   const KAM_Array<double>& pB, const KAM_ObjectArray<KAM_Point3d>& PA,
                                   const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA, KAM_Point3d* pointB,
                                   double* a, double* b) {
    return Write(Unconstrained(Ops3d{curveA}, Ops3d{curveB}, pA, pB, PA.GetData(), PA.GetCount(), PB.GetData(),
                               PB.GetCount()),
                 pointA, pointB, a, b);
}

double MaxDeviationBetweenCurves2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB, const KAM_Array<double>& pA,
                                   const KAM_Array<double>& pB, const KAM_ObjectArray<KAM_Point2d>& PA,
                                   const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA, KAM_Point2d* pointB,
                                   double* a, double* b) {
    return Write(Unconstrained(Ops2d{curveA}, Ops2d{curveB}, pA, pB, PA.GetData(), PA.GetCount(), PB.GetData(),
                               PB.GetCount()),
                 pointA, pointB, a, b);
}

double MaxDeviationBetweenCurves(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB) {
    if (!curveA || !curveB || !curveA->IsValid() || !curveB->IsValid()) return KAM_UNSET_VALUE;
    KAM_Array<double> pA, pB;
    KAM_ObjectArray<KAM_Point3d> PA, PB;
    SampleCurve3d(curveA, pA, PA);
    SampleCurve3d(curveB, pB, PB);
    return MaxDeviationBetweenCurves3d(*curveA, *curveB, pA, pB, PA, PB, nullptr, nullptr, nullptr, nullptr);
}

double MaxDeviationBetweenCurvesByDomainMap3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB,
                                              const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                                              const KAM_ObjectArray<KAM_Point3d>& PA,
                                              const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA,
                                              KAM_Point3d* pointB, double* a, double* b) {
    return Write(
        Matched(Ops3d{curveA}, Ops3d{curveB}, pA, pB, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()),
        pointA, pointB, a, b);
}

double MaxDeviationBetweenCurvesByDomainMap2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB,
                                              const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                                              const KAM_ObjectArray<KAM_Point2d>& PA,
                                              const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA,
                                              KAM_Point2d* pointB, double* a, double* b) {
    return Write(
        Matched(Ops2d{curveA}, Ops2d{curveB}, pA, pB, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()),
        pointA, pointB, a, b);
}

double MaxDeviationBetweenCurvesOnCommonParameters3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB,
                                                     const KAM_Array<double>& p,
                                                     const KAM_ObjectArray<KAM_Point3d>& PA,
                                                     const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA,
                                                     KAM_Point3d* pointB, double* a, double* b) {
    return Write(Matched(Ops3d{curveA}, Ops3d{curveB}, p, p, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()),
                 pointA, pointB, a, b);
}

double MaxDeviationBetweenCurvesOnCommonParameters2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB,
                                                     const KAM_Array<double>& p,
                                                     const KAM_ObjectArray<KAM_Point2d>& PA,
                                                     const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA,
                                                     KAM_Point2d* pointB, double* a, double* b) {
    return Write(Matched(Ops2d{curveA}, Ops2d{curveB}, p, p, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()),
                 pointA, pointB, a, b);
}
