// Nearest pairs and crossings of two curves: polyline candidates refined by Newton steps.
#include "kernel/queries/closest_points_between_curves.h"

#include <algorithm>
#include <cmath>

#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/curve_query_ops.h"
#include "kernel/queries/query_conventions.h"

using namespace kam_query;

namespace {

// Step bound, small-gradient threshold and parameter tolerance of the pair refinement, as fractions
// of the window lengths.
constexpr double kStepBound = 0.25;
constexpr double kSmallGradient = 1e-5;

constexpr double kLargest = 1.7976931348623157e308;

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
};

template <class Ops, class P>
Pair RefinePair(const Ops& opsA, const Ops& opsB, double a0, double b0, KAM_Interval& wA, KAM_Interval& wB, P& pa,
                P& pb, double pointTolerance = KAM_QUERY_POINT_TOLERANCE) {
    Pair out;
    if (!WindowHolds(wA, a0)) opsA.Span(a0, wA);
    if (!WindowHolds(wB, b0)) opsB.Span(b0, wB);
    const double lA = wA.Length(), lB = wB.Length();
    if (!KAM_IsSet(lA) || !KAM_IsSet(lB)) return out;
    P A{}, A1{}, A2{}, B{}, B1{}, B2{};
    double a = a0, b = b0;
    if (!opsA.Ev2(a, A, A1, A2, 0) || !opsB.Ev2(b, B, B1, B2, 0)) return out;
    for (int step = 1; step <= KAM_QUERY_MAX_STEPS; ++step) {
        const P d = B - A;
        const double na = Dot(A1, A1), nb = Dot(B1, B1), w = Dot(A1, B1), sa = Dot(d, A1), sb = Dot(d, B1);
        const double haa = na - Dot(d, A2), hbb = nb + Dot(d, B2);
        const double x = haa * hbb - w * w;
        double an = a, bn = b;
        bool joint = false;
        if (std::fabs(x) > 0.0) {
            const double da = (sa * hbb - sb * w) / x, db = -(sb * haa - sa * w) / x;
            if ((na * kSmallGradient * lA > std::fabs(sa) || da * sa >= 0.0) &&
                (nb * kSmallGradient * lB > std::fabs(sb) || db * sb <= 0.0) && std::fabs(da) < kStepBound * lA &&
                std::fabs(db) < kStepBound * lB) {
                an = a + da, bn = b + db;
                wA.Clamp(an), wB.Clamp(bn);
                joint = true;
            }
        }
        if (!joint) {
            if (haa > 0.0 && haa > 0.5 * na)
                an = a + sa / haa;
            else if (na > 0.0)
                an = a + sa / (2.0 * na);
            if (hbb > 0.0 && hbb > 0.5 * nb)
                bn = b - sb / hbb;
            else if (nb > 0.0)
                bn = b - sb / (2.0 * nb);
            if (an != a) wA.Clamp(an);
            if (bn != b) wB.Clamp(bn);
        }
        if (std::isnan(an) || std::isnan(bn)) break;
        P NA{}, NA1{}, NA2{}, NB{}, NB1{}, NB2{};
        if (!opsA.Ev2(an, NA, NA1, NA2, 0) || !opsB.Ev2(bn, NB, NB1, NB2, 0)) break;
        const double mA = Norm(NA - A), mB = Norm(NB - B);
        const double stepA = std::fabs(an - a), stepB = std::fabs(bn - b);
        a = an, b = bn, A = NA, A1 = NA1, A2 = NA2, B = NB, B1 = NB1, B2 = NB2;
        if ((mA <= pointTolerance && mB <= pointTolerance) ||
            (stepA <= KAM_QUERY_PARAMETER_FRACTION * lA && stepB <= KAM_QUERY_PARAMETER_FRACTION * lB))
            break;
    }
    pa = A, pb = B;
    out.a = a, out.b = b, out.distance = Norm(B - A);
    return out;
}

template <class Ops, class P>
double RefinePairQuery(const Ops& opsA, const Ops& opsB, double a0, double b0, KAM_Interval& wA, KAM_Interval& wB,
                       P* pointA, P* pointB, double* a, double* b) {
    P pa{}, pb{};
    SetUnset(pa), SetUnset(pb);
    Pair r;
    if (opsA.curve.IsValid() && opsB.curve.IsValid()) r = RefinePair(opsA, opsB, a0, b0, wA, wB, pa, pb);
    if (!KAM_IsSet(r.distance)) SetUnset(pa), SetUnset(pb);
    if (pointA) *pointA = pa;
    if (pointB) *pointB = pb;
    if (a) *a = r.a;
    if (b) *b = r.b;
    return r.distance;
}

// Polishes a pair by projecting each point onto the other curve in turn, pieces and kinks
// respected, while the distance keeps falling: what the joint step cannot do at a corner.
template <class Ops, class P>
void PolishPair(const Ops& opsA, const Ops& opsB, const KAM_Interval& wA, const KAM_Interval& wB, double fine, P& pa,
                P& pb, Pair& pair) {
    constexpr int kPolishSteps = 20;
    for (int i = 0; i < kPolishSteps; ++i) {
        const double before = pair.distance;
        Result onB;
        onB.t = pair.b, onB.distance = pair.distance;
        RefineInPieces(opsB, pa, pair.b, wB, fine, pb, onB);
        pair.b = onB.t, pair.distance = onB.distance;
        Result onA;
        onA.t = pair.a, onA.distance = pair.distance;
        RefineInPieces(opsA, pb, pair.a, wA, fine, pa, onA);
        pair.a = onA.t, pair.distance = onA.distance;
        if (!(pair.distance < before - KAM_ZERO_TOLERANCE * std::max(1.0, before))) break;
    }
}

// A candidate pair of the sample scans: positions on A and B and their polyline distance.
struct Candidate {
    double sa, sb, distance;
};

// Local minima of the vertex-to-polyline distance along one curve's vertices (each descent gives one
// candidate, its lowest vertex), appended to the list; fromA says whose vertices are scanned.
template <class P>
void AppendLocalMinima(const P* scanned, int n, const P* other, int m, bool fromA, KAM_ObjectArray<Candidate>& out) {
    double previous = kLargest;
    bool descending = false;
    for (int i = 0; i < n; ++i) {
        double k = 0.0, e = 0.0;
        Scan(scanned[i], other, m, k, e);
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

template <class P>
void Candidates(const P* pa, int na, const P* pb, int nb, KAM_ObjectArray<Candidate>& out) {
    out.Empty();
    AppendLocalMinima(pa, na, pb, nb, true, out);
    AppendLocalMinima(pb, nb, pa, na, false, out);
    // Near candidates (within two samples on both curves): the nearer one stays.
    for (int m = 0; m < out.GetCount(); ++m) {
        for (int g = m + 1; g < out.GetCount();) {
            if (std::fabs(out[m].sa - out[g].sa) < 2.0 && std::fabs(out[m].sb - out[g].sb) < 2.0) {
                if (out[m].distance > out[g].distance) {
                    out.Remove(m);
                    g = m + 1;
                    continue;
                }
                out.Remove(g);
                continue;
            }
            ++g;
        }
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
    // Pairs found inside their windows (or on a curve's end): they cover the sample stretches
    // around them.
    KAM_ObjectArray<Candidate> found;
    const KAM_Interval rangeA(pA[0], pA[nA - 1]), rangeB(pB[0], pB[nB - 1]);
    auto settled = [](const KAM_Interval& w, const KAM_Interval& range, double t) {
        return (w.Min() < t && t < w.Max()) || t == range.Min() || t == range.Max();
    };
    auto refineAt = [&](double positionA, double positionB) {
        KAM_Interval wA = ParameterWindowAtSample(pA, positionA, 1), wB = ParameterWindowAtSample(pB, positionB, 1);
        const KAM_Interval windowA = wA, windowB = wB;
        const double a0 = ParameterAtSamplePosition(pA, positionA), b0 = ParameterAtSamplePosition(pB, positionB);
        P qa{}, qb{};
        Pair r = RefinePair(opsA, opsB, a0, b0, wA, wB, qa, qb, fine);
        if (!KAM_IsSet(r.distance)) return;
        // From near the answer the joint step is short enough to be taken: one more pass converges.
        P ra{}, rb{};
        const Pair again = RefinePair(opsA, opsB, r.a, r.b, wA, wB, ra, rb, fine);
        if (again.distance < r.distance) r = again, qa = ra, qb = rb;
        // The polish may follow the pair one sample further on each side.
        const KAM_Interval polishA = ParameterWindowAtSample(pA, positionA, 2),
                           polishB = ParameterWindowAtSample(pB, positionB, 2);
        PolishPair(opsA, opsB, polishA, polishB, fine, qa, qb, r);
        if (settled(windowA, rangeA, r.a) && settled(windowB, rangeB, r.b)) found.Append(Candidate{r.a, r.b, r.distance});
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
    }
    return finish();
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
    KAM_Array<double> as, bs;
    KAM_ObjectArray<P> qas, qbs;
    for (int c = 0; c < candidates.GetCount(); ++c) {
        const Candidate& k = candidates[c];
        KAM_Interval wA = ParameterWindowAtSample(pA, k.sa, 1), wB = ParameterWindowAtSample(pB, k.sb, 1);
        P qa{}, qb{};
        Pair r = RefinePair(opsA, opsB, ParameterAtSamplePosition(pA, k.sa), ParameterAtSamplePosition(pB, k.sb), wA,
                            wB, qa, qb, fine);
        if (!KAM_IsSet(r.distance)) continue;
        P ra{}, rb{};
        const Pair again = RefinePair(opsA, opsB, r.a, r.b, wA, wB, ra, rb, fine);
        if (again.distance < r.distance) r = again, qa = ra, qb = rb;
        PolishPair(opsA, opsB, wA, wB, fine, qa, qb, r);
        distances.Append(r.distance), as.Append(r.a), bs.Append(r.b), qas.Append(qa), qbs.Append(qb);
    }
    // Pairs that refined onto one another: the nearer one stays.
    const double toleranceA = KAM_PARAMETER_TOLERANCE * (pA[nA - 1] - pA[0]);
    const double toleranceB = KAM_PARAMETER_TOLERANCE * (pB[nB - 1] - pB[0]);
    for (int m = 0; m < distances.GetCount(); ++m) {
        for (int g = m + 1; g < distances.GetCount();) {
            if (std::fabs(as[m] - as[g]) < toleranceA && std::fabs(bs[m] - bs[g]) < toleranceB) {
                const int removed = distances[m] > distances[g] ? m : g;
                distances.Remove(removed), as.Remove(removed), bs.Remove(removed);
                qas.Remove(removed), qbs.Remove(removed);
                if (removed == m) {
                    g = m + 1;
                    continue;
                }
                continue;
            }
            ++g;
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
