// The blend surface's common knot vector along the blend and both boundaries approximated on it
// (part of KAM_BlendSurfaceCreator; see blend_surface_creator.cpp).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/base/bounding_box.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/creators/blend_surface_creator.h"
#include "kernel/fitting/curve3d_approx_operator.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/curve1d.h"
#include "kernel/nurbs/knot_vectors_for_fitting.h"
#include "kernel/nurbs/law.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_on_curve.h"

namespace {

// Coupling points farther than this from their side are ignored.
constexpr double kCouplingDistance = 0.01;
// A coupling parameter this fraction of a span from a knot snaps to it.
constexpr double kCouplingSnap = 0.02;
// Interior knots closer than this fraction of the domain to a neighbour are merged.
constexpr double kCloseKnotFraction = 0.001;
// Normalised knots and arc lengths that differ by less than this need no reparametrisation.
constexpr double kArcLengthAgreement = 0.01;
// A parametrisation mismatch of the common knot vector above this reparametrises the sides.
constexpr double kMismatchLimit = 0.001;
// A refinement step must gain this fraction of the tolerance over one of the last three.
constexpr double kMinimalGain = 0.01;
// Fairing weights are halved down to this value, then dropped.
constexpr double kFairingFloor = 0.01;
// Tolerance of the parameter at a length fraction.
constexpr double kLengthFractionTolerance = 0.001;
// Knot vectors closer than this fraction of the domain are the same.
constexpr double kKnotEqualityFraction = 1.490116119385e-8;

void InsertSorted(KAM_Array<double>& list, double value) {
    int at = 0;
    while (at < list.GetCount() && list[at] < value) ++at;
    list.Insert(at, value);
}

bool Contains(const KAM_Array<double>& list, double value) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (KAM_IsExactly(list[i], value)) return true;
    return false;
}

// The knot vector rebuilt from distinct values and multiplicities, periodic again when asked.
KAM_KnotVector Rebuild(int degree, const KAM_Array<double>& values, const KAM_Array<int>& multiplicities,
                       int periodic) {
    KAM_KnotVector k(degree, values, multiplicities);
    if (periodic > 0 && k.Count() > degree + 2) (void)k.MakePeriodic(periodic);  // stays clamped when refused
    return k;
}

// Per side, the distinct knots' cumulative arc lengths normalised by the total and the knots
// normalised over their range; false when they cannot be measured.
bool NormalisedLengths(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& knots, KAM_Array<double>& lengths,
                       KAM_Array<double>& normalisedKnots) {
    KAM_Array<double> at;
    const KAM_Interval d = curve->Domain();
    for (int i = 0; i < knots.GetCount(); ++i)
        at.Append(d.ParameterAt(KAM_Interval(knots[0], knots[knots.GetCount() - 1]).NormalizedParameterAt(knots[i])));
    if (!CurveLengthsAtParameters(curve, at, lengths) || lengths.GetCount() < 2) return false;
    const double total = lengths[lengths.GetCount() - 1];
    if (!(total > 0.0)) return false;
    normalisedKnots.SetCount(0);
    for (int i = 0; i < lengths.GetCount(); ++i) {
        lengths[i] /= total;
        normalisedKnots.Append((knots[i] - knots[0]) / (knots[knots.GetCount() - 1] - knots[0]));
    }
    return true;
}

// Adds a knot near the approximation's worst point, by the rules of the refinement; false when K
// cannot change.
bool RefineNear(KAM_KnotVector& k, double x, double fraction, int maxMultiplicity, int spanLimit) {
    const KAM_Interval d = k.Domain();
    double g = k.KnotForGrevilleAbscissa(d.ParameterAt(x));
    if (!KAM_IsNumber(g)) g = d.ParameterAt(x);
    KAM_Array<double> values;
    KAM_Array<int> mult;
    if (!k.GetDistinctKnots(values, mult)) return false;
    const int spans = k.SpanCount();
    auto raise = [&](double t) {
        const int m = k.MultiplicityAt(t);
        if (spans > spanLimit || m + 1 > maxMultiplicity || KAM_IsExactly(t, d.t0) || KAM_IsExactly(t, d.t1))
            return false;
        return k.InsertKnotToMultiplicity(t, m + 1);
    };
    auto insert = [&](double t) { return spans < spanLimit && t > d.t0 && t < d.t1 && k.InsertKnot(t, 1); };
    int j = 0;
    while (j + 1 < values.GetCount() && values[j + 1] <= g) ++j;
    if (KAM_IsExactly(values[j], g) && j > 0 && j + 1 < values.GetCount()) {
        const double u = values[j - 1], w = values[j + 1];
        if (k.MultiplicityAt(g) + 1 <= maxMultiplicity) return raise(g);
        return w - g < g - u ? insert(g - fraction * (g - u)) : insert(g + fraction * (w - g));
    }
    if (j + 1 >= values.GetCount()) return false;
    const double u = values[j], w = values[j + 1];
    const double a = fraction * (w - u);
    if (g - u < a / 2) return (j > 0 && k.MultiplicityAt(u) + 1 <= maxMultiplicity) ? raise(u) : insert(u + a);
    if (w - g < a / 2)
        return (j + 2 < values.GetCount() && k.MultiplicityAt(w) + 1 <= maxMultiplicity) ? raise(w) : insert(w - a);
    if (g - u < a) return insert(u + a);
    if (w - g < a) return insert(w - a);
    return insert(g);
}

// Without a new knot: the multiplicity of the span end nearer to the worst point's Greville
// abscissa (the upper one in the middle, the knot itself on a knot) is raised.
bool RaiseNearestEnd(KAM_KnotVector& k, double x, int maxMultiplicity, int spanLimit) {
    const KAM_Interval d = k.Domain();
    double g = k.KnotForGrevilleAbscissa(d.ParameterAt(x));
    if (!KAM_IsNumber(g)) g = d.ParameterAt(x);
    KAM_Array<double> values;
    KAM_Array<int> mult;
    if (!k.GetDistinctKnots(values, mult) || values.GetCount() < 2) return false;
    int j = 0;
    while (j + 2 < values.GetCount() && values[j + 1] <= g) ++j;
    double t = g;
    if (!KAM_IsExactly(values[j], g)) t = g - values[j] < values[j + 1] - g ? values[j] : values[j + 1];
    if (KAM_IsExactly(t, d.t0) || KAM_IsExactly(t, d.t1)) return false;
    const int m = k.MultiplicityAt(t);
    if (k.SpanCount() > spanLimit || m + 1 > maxMultiplicity) return false;
    return k.InsertKnotToMultiplicity(t, m + 1);
}

// The span of K whose length sets the short-edge fraction of a refinement at x (normalised over
// the domain): the span the new knot goes into, that of the nearest Greville abscissa's knot, or
// the longer neighbour when that knot is a distinct knot itself; -1 when there is none.
int SpanConcerned(const KAM_KnotVector& k, double x) {
    const KAM_Interval d = k.Domain();
    double g = k.KnotForGrevilleAbscissa(d.ParameterAt(x));
    if (!KAM_IsNumber(g)) g = d.ParameterAt(x);
    KAM_Array<double> values;
    KAM_Array<int> mult;
    if (!k.GetDistinctKnots(values, mult) || values.GetCount() < 2) return -1;
    int j = 0;
    while (j + 2 < values.GetCount() && values[j + 1] <= g) ++j;
    if (j > 0 && KAM_IsExactly(values[j], g) && values[j + 1] - g <= g - values[j - 1]) return j - 1;
    return j;
}

// After a knot was added inside a span of `before`, that span's length is split between the two
// new spans in proportion to their parameter lengths.
void SplitSpanLength(const KAM_KnotVector& before, const KAM_KnotVector& after, KAM_Array<double>& lengths) {
    KAM_Array<double> b, a;
    KAM_Array<int> bm, am;
    if (!before.GetDistinctKnots(b, bm) || !after.GetDistinctKnots(a, am)) return;
    if (a.GetCount() != b.GetCount() + 1 || lengths.GetCount() + 1 != b.GetCount()) return;
    // The first distinct value that differs is the new knot; it splits the span below b[span + 1].
    int span = 0;
    while (span + 1 < b.GetCount() && KAM_IsExactly(a[span + 1], b[span + 1])) ++span;
    if (span + 1 >= b.GetCount()) return;
    const double whole = b[span + 1] - b[span];
    if (!(whole > 0.0)) return;
    const double share = (a[span + 1] - a[span]) / whole;
    const double total = lengths[span];
    lengths[span] = share * total;
    lengths.Insert(span + 1, (1.0 - share) * total);
}

}  // namespace

void ComputeCouplingParameters(const KAM_BlendSurfaceCreator& creator,
                               const KAM_ObjectArray<KAM_KnotVector>& knotVectors,
                               KAM_ObjectArray<KAM_Array<double>>& couplings) {
    couplings.SetCount(2);
    for (int i = 0; i < 2; ++i) {
        KAM_Array<double>& list = couplings[i];
        list.SetCount(0);
        if (i >= creator.m_strips.GetCount() || i >= knotVectors.GetCount()) continue;
        const KAM_KnotVector& kv = knotVectors[i];
        const KAM_Interval domain = kv.Domain();
        if (!domain.IsSet()) continue;
        KAM_Array<double> values;
        KAM_Array<int> mult;
        if (!kv.GetDistinctKnots(values, mult)) continue;
        const KAM_ObjectArray<KAM_Point3d>& points = *creator.m_couplingPoints[i];
        for (int c = 0; c < points.GetCount(); ++c) {
            KAM_Point3d foot;
            double h = KAM_UNSET_VALUE, distance = KAM_UNSET_VALUE;
            ClosestPointOnCurve(points[c], *creator.m_strips[i], foot, &h, &distance);
            if (!(distance <= kCouplingDistance) || !(h > domain.t0 && h < domain.t1)) continue;
            double alternative = KAM_UNSET_VALUE;
            for (int s = 0; s + 1 < values.GetCount(); ++s) {
                const double a = values[s], b = values[s + 1];
                if (!(h > a && h < b)) continue;
                const double u = kCouplingSnap * (b - a);
                if (h - a < u) {
                    h = a;
                    alternative = a + u;
                } else if (b - h < u) {
                    h = b;
                    alternative = b - u;
                }
                break;
            }
            if (!(h > domain.t0 && h < domain.t1)) continue;
            if (!Contains(list, h))
                InsertSorted(list, h);
            else if (KAM_IsSet(alternative) && !Contains(list, alternative))
                InsertSorted(list, alternative);
        }
    }
    const int n = std::min(couplings[0].GetCount(), couplings[1].GetCount());
    couplings[0].SetCount(n);
    couplings[1].SetCount(n);
}

namespace {

// What the stages of the common knot vector share.
struct BlendKnotBuild {
    explicit BlendKnotBuild(KAM_BlendSurfaceCreator& c) : creator(c) {
        kv.SetCount(2);
        knotLengths.SetCount(2);
    }

    KAM_BlendSurfaceCreator& creator;
    // Per side: its knot vector, the curve its boundary approximates, the parameters where the
    // boundary must pass its coupling points, its knots' arc-length fractions and fixed weights.
    KAM_ObjectArray<KAM_KnotVector> kv;
    KAM_Curve3d_ptr sideCurve[2];
    KAM_Array<double> passAt[2];
    KAM_ObjectArray<KAM_Array<double>> knotLengths;
    KAM_Array<double> fixedWeights[2];
    bool followsK[2] = {false, false};
    int p = 0;         // closed continuity
    double o = 0.001;  // merge fraction of the common knots
    double shortEdge = 0.0;
    // The common knot vector K: its distinct knots and multiplicities, their maps onto the sides,
    // the sides' mismatch and the lengths of its spans.
    KAM_Array<double> values;
    KAM_Array<int> mult;
    KAM_ObjectArray<KAM_Array<double>> maps;
    double mismatch = 0.0;
    KAM_KnotVector k;
    KAM_Array<double> spanLengths;
};

// Per side the knot vector, close knots merged and petty spans dropped when asked, and its curve.
void SetUpSides(BlendKnotBuild& b) {
    KAM_BlendSurfaceCreator& creator = b.creator;
    for (int i = 0; i < 2; ++i) {
        const KAM_Strip_ptr& strip = creator.m_strips[i];
        b.kv[i] = strip->GetKnotVector();
        const KAM_Interval d = b.kv[i].Domain();
        if (d.IsSet())
            (void)b.kv[i].MergeCloseKnots(kCloseKnotFraction * std::fabs(d.t1 - d.t0));  // none close: nothing to do
        if (creator.m_skipPettySegments) {
            KAM_BoundingBox box;
            const double diagonal =
                strip->GetBoundingBox(box) && !box.IsEmpty() ? Distance3d(box.m_min, box.m_max) : 1.0;
            KAM_Curve3d_ptr curve;
            curve = strip;
            (void)RemoveKnotsOnShortSpans(curve, creator.m_deviationTolerance,
                                          std::max(0.05 * diagonal, 100 * creator.m_deviationTolerance),
                                          creator.m_keepLinkKnots, b.kv[i]);  // the count removed is not needed
        }
        if (strip->HasNurbsForm())
            b.sideCurve[i] = strip->GetNurbsCurve();
        else
            b.sideCurve[i] = strip;
    }
    b.p = MinStripClosedContinuity(creator.m_strips);
    b.o = creator.m_mergeKnots ? std::clamp(creator.m_mergeKnotsTolerance, 0.001, 0.25) : 0.001;
}

// Couplings: per side the common parameters where its boundary must pass its coupling points; the
// sides follow the common parameters through a law, their knots mapped along.
void ApplyCouplings(BlendKnotBuild& b) {
    KAM_BlendSurfaceCreator& creator = b.creator;
    creator.m_hasCouplings = false;
    creator.m_couplingParameters.SetCount(0);
    if (creator.m_couplingPoints[0].GetCount() <= 0) return;
    KAM_ObjectArray<KAM_Array<double>> couplings;
    ComputeCouplingParameters(creator, b.kv, couplings);
    for (int i = 0; i < 2; ++i) {
        const KAM_Interval d = creator.m_strips[i]->Domain();
        couplings[i].Insert(0, d.t0);
        couplings[i].Append(d.t1);
    }
    creator.m_hasCouplings = couplings[0].GetCount() > 2;
    if (!creator.m_hasCouplings) return;
    const int q = couplings[0].GetCount();
    KAM_Array<double> common;
    for (int k = 0; k < q; ++k) {
        if (k == 0 || k == q - 1) {
            common.Append(k == 0 ? 0.0 : 1.0);
            continue;
        }
        double sum = 0.0;
        for (int i = 0; i < 2; ++i) sum += b.sideCurve[i]->Domain().NormalizedParameterAt(couplings[i][k]);
        common.Append(0.5 * sum);
    }
    for (int k = 1; k + 1 < q; ++k) creator.m_couplingParameters.Append(common[k]);
    for (int i = 0; i < 2; ++i) {
        KAM_Curve1d_ptr law;
        if (!InterpolateLaw(common, couplings[i], b.p > 0, creator.m_forceCubicCouplingMapping, law)) continue;
        b.sideCurve[i] = KAM_Curve3d_ptr::Adopt(new KAM_CurveOnCurve3d(law, b.sideCurve[i]));
        const KAM_Interval cd = b.sideCurve[i]->Domain();
        for (int c = 1; c + 1 < q; ++c) b.passAt[i].Append(cd.ParameterAt(common[c]));
        KAM_Array<double> values;
        KAM_Array<int> mult;
        if (!b.kv[i].GetDistinctKnots(values, mult)) continue;
        for (int v = 0; v < values.GetCount(); ++v) {
            int match = -1;
            for (int k = 0; k < q; ++k)
                if (KAM_IsExactly(values[v], couplings[i][k])) match = k;
            if (match >= 0) {
                values[v] = common[match];
            } else {
                double value = KAM_UNSET_VALUE, t = KAM_UNSET_VALUE;
                ClosestPointOnCurve1d(values[v], law, value, &t);
                values[v] = t;
            }
        }
        if (creator.m_forceKnotAtCoupling)
            for (int k = 1; k + 1 < q; ++k) {
                if (Contains(values, common[k])) continue;
                int at = 0;
                while (at < values.GetCount() && values[at] < common[k]) ++at;
                values.Insert(at, common[k]);
                mult.Insert(at, creator.m_avoidMultipleKnots ? 1 : std::max(1, b.kv[i].Degree() - 1));
            }
        b.kv[i] = Rebuild(b.kv[i].Degree(), values, mult, b.p);
    }
}

// Arc-length correlation: sides parametrised unlike each other get their knots at arc-length
// fractions; the short-edge rules need those lengths in any case.
void CorrelateArcLengths(BlendKnotBuild& b) {
    KAM_BlendSurfaceCreator& creator = b.creator;
    creator.m_reparametrize[0] = creator.m_reparametrize[1] = false;
    if (!creator.m_hasCouplings && creator.m_arcLengthCorrelation &&
        !AreKnotVectorsCompatible(b.kv, KAM_PARAMETER_TOLERANCE)) {
        KAM_ObjectArray<KAM_Curve3d_ptr> curves;
        curves.Append(b.sideCurve[0]);
        curves.Append(b.sideCurve[1]);
        if (!HaveSimilarParameterization(curves, 0.02))
            for (int i = 0; i < 2; ++i) {
                KAM_Array<double> values, lengths, normalised;
                KAM_Array<int> mult;
                if (!b.kv[i].GetDistinctKnots(values, mult) ||
                    !NormalisedLengths(b.sideCurve[i], values, lengths, normalised))
                    continue;
                b.knotLengths[i] = lengths;
                bool agree = lengths.GetCount() == normalised.GetCount();
                for (int k = 0; agree && k < lengths.GetCount(); ++k)
                    if (std::fabs(lengths[k] - normalised[k]) > kArcLengthAgreement) agree = false;
                if (agree) continue;
                creator.m_reparametrize[i] = true;
                b.kv[i] = Rebuild(b.kv[i].Degree(), lengths, mult, b.p);
            }
    } else if (creator.m_shortEdgeTolerance > 0.0) {
        // The short-edge rules need the lengths at the knots; nothing is rebuilt.
        for (int i = 0; i < 2; ++i) {
            KAM_Array<double> values, lengths, normalised;
            KAM_Array<int> mult;
            if (b.kv[i].GetDistinctKnots(values, mult) &&
                NormalisedLengths(b.sideCurve[i], values, lengths, normalised))
                b.knotLengths[i] = lengths;
        }
    }
    b.shortEdge = creator.m_shortEdgeTolerance > 0.0 ? creator.m_shortEdgeTolerance : 0.0;
}

// The common knot vector, its span count and continuity; false when it is not valid.
bool BuildCommonKnots(BlendKnotBuild& b) {
    KAM_BlendSurfaceCreator& creator = b.creator;
    KAM_Array<double>& values = b.values;
    KAM_Array<int>& mult = b.mult;
    b.k =
        KAM_KnotVector(b.kv, b.knotLengths, b.p, values, mult, b.maps, &b.mismatch, b.o, b.shortEdge, creator.m_degree);
    if (!b.k.IsValid(false)) return false;
    if (creator.m_avoidMultipleKnots && values.GetCount() > 2)
        for (int v = 1; v + 1 < values.GetCount(); ++v) mult[v] = std::min(mult[v], 1);
    const int n = values.GetCount() - 1;
    int target = 0;
    if (creator.m_segments > 0 && creator.m_segments != n)
        target = creator.m_segments;
    else if (creator.m_maxSegments > 0 && creator.m_maxSegments < n)
        target = creator.m_maxSegments;
    else if (creator.m_segmentLimit > 0 && creator.m_segmentLimit < n)
        target = creator.m_segmentLimit;
    int spans = n;
    if (target > 0 && target < n) AdjustSpanCount(target, spans, values, mult, b.maps);
    b.k = Rebuild(b.k.Degree(), values, mult, b.p);
    if (!b.k.IsValid(false)) return false;
    if (creator.m_forceC1Approximation && b.k.Degree() >= 2)
        (void)b.k.CapInteriorMultiplicity();  // refused: stays as it was
    b.p = std::min(b.p, b.k.PeriodicContinuity());
    creator.m_refined = b.mismatch > kMismatchLimit && b.k.SpanCount() > 1;
    return true;
}

// A high mismatch: the sides whose knots were arc-length fractions follow K's knots through a law.
void FollowCommonKnots(BlendKnotBuild& b) {
    KAM_BlendSurfaceCreator& creator = b.creator;
    if (!creator.m_refined) return;
    KAM_Array<double> kValues;
    KAM_Array<int> kMult;
    const bool haveKnots = b.k.GetDistinctKnots(kValues, kMult);
    for (int i = 0; haveKnots && i < 2; ++i) {
        if (!creator.m_reparametrize[i] || i >= b.maps.GetCount() || b.maps[i].GetCount() == 0 ||
            b.maps[i].GetCount() != kValues.GetCount())
            continue;
        KAM_Array<double> parameters;
        const KAM_Interval sd = b.sideCurve[i]->Domain();
        for (int j = 0; j < b.maps[i].GetCount(); ++j) {
            const double fraction = std::clamp(b.maps[i][j], 0.0, 1.0);
            parameters.Append(CurveParameterAtLengthFraction(b.sideCurve[i], fraction, &sd, kLengthFractionTolerance));
        }
        KAM_Curve1d_ptr law;
        if (!InterpolateLaw(kValues, parameters, b.p > 0, b.k.Degree() >= 3, law)) continue;
        b.sideCurve[i] = KAM_Curve3d_ptr::Adopt(new KAM_CurveOnCurve3d(law, b.sideCurve[i]));
        creator.m_reparametrize[i] = false;
        b.followsK[i] = true;
    }
}

// Short edges: each span of K is as long as the shorter side makes it.
void MeasureSpanLengths(BlendKnotBuild& b) {
    if (!(b.shortEdge > 0.0)) return;
    const KAM_Array<double>& values = b.values;
    const int spanCount = values.GetCount() - 1;
    for (int s = 0; s < spanCount; ++s) {
        double shortest = DBL_MAX;
        for (int i = 0; i < 2 && i < b.maps.GetCount(); ++i) {
            if (b.maps[i].GetCount() != values.GetCount()) continue;
            const KAM_Interval piece =
                b.followsK[i] ? KAM_Interval(values[s], values[s + 1]) : KAM_Interval(b.maps[i][s], b.maps[i][s + 1]);
            const KAM_Interval sd = b.sideCurve[i]->Domain();
            // Arc-length fractions stand for parameters of a side still reparametrised by length.
            const KAM_Interval at =
                b.creator.m_reparametrize[i] ? KAM_Interval(sd.ParameterAt(piece.t0), sd.ParameterAt(piece.t1)) : piece;
            shortest = std::min(shortest, at.t1 > at.t0 ? CurveLength3d(b.sideCurve[i], &at) : 0.0);
        }
        b.spanLengths.Append(shortest < DBL_MAX ? shortest : 0.0);
    }
}

// A rational side keeps its weights: brought onto K, its weights are fixed in the fit.
void TakeWeights(BlendKnotBuild& b, int i) {
    const KAM_KnotVector& k = b.k;
    const int p = b.p;
    b.fixedWeights[i].SetCount(0);
    const KAM_NurbsCurve3d* side = dynamic_cast<const KAM_NurbsCurve3d*>(b.sideCurve[i].operator->());
    if (!side || !side->IsRational()) return;
    KAM_Ptr<KAM_NurbsCurve3d> onK = KAM_Ptr<KAM_NurbsCurve3d>::Adopt(new KAM_NurbsCurve3d(*side));
    const KAM_Interval kd = k.Domain();
    const double equal = std::fabs(kd.t1 - kd.t0) * kKnotEqualityFraction;
    if (!onK->Engine().Knots().IsEqual(k, equal)) {
        if (!onK->SetDomain(kd)) return;
        if (onK->Degree() < k.Degree() && !onK->Engine().IncreaseDegree(k.Degree())) return;
        if (onK->Engine().PeriodicContinuity() > p && p >= 0 && !onK->Engine().SetPeriodicContinuity(p)) return;
        KAM_Array<double> kv2;
        KAM_Array<int> km;
        if (!k.GetDistinctKnots(kv2, km)) return;
        for (int j = 1; j + 1 < kv2.GetCount(); ++j) {
            const int missing = km[j] - onK->Engine().Knots().MultiplicityAt(kv2[j]);
            double t = kv2[j];
            if (missing > 0 && !onK->Engine().InsertKnotAt(t, missing, 0.0, true)) return;
        }
        if (!onK->Engine().Knots().IsEqual(k, equal)) return;
    }
    for (int j = 0; j < onK->Count(); ++j) b.fixedWeights[i].Append(onK->Engine().Weight(j));
    b.sideCurve[i] = onK;
}

// A finished side's deviation is kept when it is the first or the largest.
void RecordDeviation(KAM_BlendSurfaceCreator& creator, int i, double deviation,
                     const KAM_Curve3dApproxOperator& approx) {
    if (creator.m_maxDeviation[i] == 0.0 || creator.m_maxDeviation[i] < deviation) {
        creator.m_maxDeviation[i] = deviation;
        creator.m_deviationPointOnSide[i] = approx.InputPointAtMax;
        creator.m_deviationPointOnResult[i] = approx.ResultPointAtMax;
    }
}

// Refinement of K until both boundaries are within tolerance.
void RefineCommonKnots(BlendKnotBuild& b, KAM_ObjectArray<KAM_Curve3d_ptr>& boundaryCurves) {
    KAM_BlendSurfaceCreator& creator = b.creator;
    KAM_KnotVector& k = b.k;
    const int p = b.p;
    const double o = b.o, shortEdge = b.shortEdge;
    const int maxMultiplicity =
        creator.m_avoidMultipleKnots ? 1 : k.Degree() - (creator.m_forceC1Approximation ? 1 : 0);
    const int spanLimit = creator.m_segments > 0      ? creator.m_segments
                          : creator.m_maxSegments > 0 ? creator.m_maxSegments
                                                      : creator.m_segmentLimit;
    const double tolerance = creator.m_deviationTolerance;
    KAM_Curve3dApproxOperator approx;
    approx.MeasureDeviation = true;
    double history[2][3], deviation[2], w1[2], w2[2];
    bool finished[2] = {false, false};
    KAM_KnotVector recorded[2];
    for (int i = 0; i < 2; ++i) {
        for (double& h : history[i]) h = DBL_MAX;
        deviation[i] = DBL_MAX;
        w1[i] = creator.m_fairingWeight;
        w2[i] = creator.m_fairingWeight2;
    }
    // Each pass either finishes a side, relaxes its fairing or changes K; K has at most spanLimit
    // spans and each knot at most maxMultiplicity, so the loop ends.
    for (int guard = 0; guard < 100000 && !(finished[0] && finished[1]); ++guard) {
        const int i = finished[0] ? 1 : 0;
        approx.SetCurve(b.sideCurve[i]);
        approx.KnotVector = k;
        approx.Closed = p >= 0;
        approx.FairingWeights[0] = w1[i];
        approx.FairingWeights[1] = w2[i];
        approx.FairingWeights[2] = 0.0;
        approx.Weights = b.fixedWeights[i];
        approx.PassParameters = b.passAt[i];
        approx.ParameterMode = creator.m_reparametrize[i] ? KAM_Curve3dApproxOperator::kByArcLength
                                                          : KAM_Curve3dApproxOperator::kFollowInputParameter;
        if (!approx.Approximate()) {
            // A failed fit fails this side: its boundary never takes another side's curve.
            boundaryCurves[i].Reset();
            finished[i] = true;
            recorded[i] = k;
            continue;
        }
        boundaryCurves[i] = approx.ResultCurve();
        history[i][0] = history[i][1];
        history[i][1] = history[i][2];
        history[i][2] = deviation[i] - kMinimalGain * tolerance;
        deviation[i] = approx.MaxDeviation;
        const bool stalled =
            deviation[i] > history[i][0] && deviation[i] > history[i][1] && deviation[i] > history[i][2];
        if (tolerance <= 0.0 || deviation[i] <= tolerance || stalled) {
            finished[i] = true;
            recorded[i] = k;
            RecordDeviation(creator, i, deviation[i], approx);
            continue;
        }
        if (w2[i] > kFairingFloor) {
            w2[i] *= 0.5;
            continue;
        }
        if (w1[i] > kFairingFloor) {
            w1[i] *= 0.5;
            continue;
        }
        if (w2[i] > 0.0) {
            w2[i] = 0.0;
            continue;
        }
        if (w1[i] > 0.0) {
            w1[i] = 0.0;
            continue;
        }
        const KAM_Interval rd = boundaryCurves[i]->Domain();
        const double x = rd.NormalizedParameterAt(approx.ResultParameterAtMax);
        const KAM_KnotVector before = k;
        double fraction = o;
        if (shortEdge > 0.0 && b.spanLengths.GetCount() > 0) {
            // x is normalised, so that K's span is found on K's own domain, not the result's.
            const int span = SpanConcerned(k, x);
            if (span >= 0 && span < b.spanLengths.GetCount())
                fraction = b.spanLengths[span] > 0.0 ? std::max(shortEdge / b.spanLengths[span], o) : DBL_MAX;
        }
        const bool refined = fraction > 0.5 ? RaiseNearestEnd(k, x, maxMultiplicity, spanLimit)
                                            : RefineNear(k, x, fraction, maxMultiplicity, spanLimit);
        if (!refined || k.Compare(before)) {
            k = before;
            finished[i] = true;
            recorded[i] = k;
            RecordDeviation(creator, i, deviation[i], approx);
            continue;
        }
        // K changed: every side is approximated again on it, without fixed weights.
        b.fixedWeights[0].SetCount(0);
        b.fixedWeights[1].SetCount(0);
        if (shortEdge > 0.0 && k.SpanCount() > before.SpanCount()) SplitSpanLength(before, k, b.spanLengths);
        for (int s = 0; s < 2; ++s) {
            creator.m_maxDeviation[s] = 0.0;
            if (finished[s] && !recorded[s].Compare(k)) finished[s] = false;
        }
    }
}

}  // namespace

void CreateBlendKnotVector(KAM_BlendSurfaceCreator& creator, KAM_KnotVector& knotVector,
                           KAM_ObjectArray<KAM_Curve3d_ptr>& boundaryCurves) {
    boundaryCurves.Empty();
    boundaryCurves.SetCount(2);
    if (creator.m_strips.GetCount() != 2) return;
    BlendKnotBuild b(creator);
    SetUpSides(b);
    ApplyCouplings(b);
    CorrelateArcLengths(b);
    if (!BuildCommonKnots(b)) return;
    FollowCommonKnots(b);
    MeasureSpanLengths(b);
    TakeWeights(b, 0);
    TakeWeights(b, 1);
    RefineCommonKnots(b, boundaryCurves);
    knotVector = b.k;
}
