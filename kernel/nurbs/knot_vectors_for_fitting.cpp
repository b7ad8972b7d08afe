// KAM_KnotVector's merging and intersecting constructors and the fitted knot sets (rest: knot_vector.cpp).
#include "kernel/nurbs/knot_vectors_for_fitting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/nurbs/arc_length.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// Snapping never reaches half of a span, so that a value cannot merge across its neighbour.
constexpr double kMaxMergeFraction = 0.499;
// Stands for the length ratio of a step that has no length: it saturates the snapping fraction.
constexpr double kNoCost = DBL_MAX;

bool IsSetValue(double x) { return x != KAM_UNSET_VALUE; }

// Position of v in the domain (lo, hi), with the ends mapped exactly.
double Normalized(double v, double lo, double hi) {
    if (!IsSetValue(lo) || !IsSetValue(hi) || !IsSetValue(v)) return KAM_UNSET_VALUE;
    if (lo == hi) return lo;
    if (v == lo) return 0.0;
    if (v == hi) return 1.0;
    return (v - lo) / (hi - lo);
}

double Denormalized(double u, double lo, double hi) {
    if (!IsSetValue(lo) || !IsSetValue(hi) || !IsSetValue(u)) return KAM_UNSET_VALUE;
    return (1.0 - u) * lo + u * hi;
}

// lengthTolerance / step, saturating for a step without length.
double LengthRatio(double lengthTolerance, double step) { return step > 0.0 ? lengthTolerance / step : kNoCost; }

// A copy whose end knots are pulled onto the domain ends that are set.
KAM_KnotVector ClampedCopy(const KAM_KnotVector& source) {
    KAM_KnotVector w(source);
    const int n = w.KnotCount();
    if (n == 0) return w;
    const int d = w.Degree(), c = w.Count();
    const double start = w.Knot(d - 1), end = w.Knot(c - 1);
    if (IsSetValue(start))
        for (int i = 0; i < d - 1; ++i) *w.KnotPtr(i) = start;
    if (IsSetValue(end))
        for (int i = c; i < n; ++i) *w.KnotPtr(i) = end;
    return w;
}

void BringToDegree(KAM_KnotVector& w, int degree) {
    // Only the distinct knots are read next: a vector that keeps its degree keeps its multiplicities.
    if (w.Degree() < degree)
        (void)w.IncreaseDegree(degree);
    else if (w.Degree() > degree)
        (void)w.DecreaseDegree(degree);
}

void ResetMaps(KAM_ObjectArray<KAM_Array<double>>& maps, int inputs) {
    maps.Clear();
    maps.SetCount(inputs);
    for (int j = 0; j < inputs; ++j) maps[j].SetCount(0);
}

// Domain ends of a clamped working copy; unset when the copy has no knots.
void DomainEnds(const KAM_KnotVector& w, double& lo, double& hi) {
    const KAM_Interval domain = w.Domain();
    lo = domain.t0;
    hi = domain.t1;
}

void RemoveMergedEntry(int k, KAM_Array<double>& values, KAM_Array<int>& multiplicities,
                       KAM_ObjectArray<KAM_Array<double>>& maps, int lastMap) {
    values.Remove(k);
    multiplicities.Remove(k);
    for (int j = 0; j <= lastMap && j < maps.GetCount(); ++j) maps[j].Remove(k);
}

// The final vector on [0, 1], periodic when asked and the spans allow it.
void BuildFromMerged(KAM_KnotVector& out, int degree, const KAM_Array<double>& values,
                     const KAM_Array<int>& multiplicities, int periodicContinuity) {
    out = KAM_KnotVector(degree, values, multiplicities);
    // Spans that cannot wrap leave the vector clamped, as for periodicContinuity 0.
    if (periodicContinuity > 0 && out.Count() - out.Degree() > 2) (void)out.MakePeriodic(periodicContinuity);
}

}  // namespace

KAM_KnotVector::KAM_KnotVector(const KAM_ObjectArray<KAM_KnotVector>& vectors,
                               const KAM_ObjectArray<KAM_Array<double>>& knotLengths, int periodicContinuity,
                               KAM_Array<double>& mergedValues, KAM_Array<int>& mergedMultiplicities,
                               KAM_ObjectArray<KAM_Array<double>>& parameterMaps, double* maxMergeDistance,
                               double mergeFraction, double lengthTolerance, int degree)
    : KAM_KnotVector() {
    if (maxMergeDistance) *maxMergeDistance = 0.0;
    mergedValues.SetCount(0);
    mergedMultiplicities.SetCount(0);
    const int inputs = vectors.GetCount();
    ResetMaps(parameterMaps, inputs);
    if (inputs == 0) return;
    if (degree == 0)
        for (const KAM_KnotVector& input : vectors) degree = std::max(degree, input.Degree());
    const bool useLengths = lengthTolerance > 0.0;

    KAM_Array<double> lengths;  // arc length of the first input at every merged value
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int j = 0; j < inputs; ++j) {
        KAM_KnotVector clamped = ClampedCopy(vectors[j]);
        double lo, hi;
        DomainEnds(clamped, lo, hi);
        BringToDegree(clamped, degree);
        clamped.GetDistinctKnots(values, multiplicities);
        KAM_Array<double>& map = parameterMaps[j];
        if (j == 0) {
            for (int i = 0; i < values.GetCount(); ++i) {
                map.Append(values[i]);
                mergedMultiplicities.Append(multiplicities[i]);
                mergedValues.Append(Normalized(values[i], lo, hi));
            }
            if (useLengths && knotLengths.GetCount() > 0) lengths = knotLengths[0];
            continue;
        }
        for (int i = 0; i < mergedValues.GetCount(); ++i) map.Append(Denormalized(mergedValues[i], lo, hi));
        const KAM_Array<double>* own = useLengths && j < knotLengths.GetCount() ? &knotLengths[j] : nullptr;
        auto ownLength = [&](int i) { return own && i >= 0 && i < own->GetCount() ? (*own)[i] : 0.0; };
        auto mergedLength = [&](int x) { return x >= 0 && x < lengths.GetCount() ? lengths[x] : 0.0; };
        const double width = std::fabs(hi - lo);
        const int valueCount = values.GetCount();
        int searchFrom = 1;
        for (int i = 1; i + 1 < valueCount; ++i) {
            const double value = Normalized(values[i], lo, hi);
            int insertAt = -1;
            bool merged = false;
            for (int slot = searchFrom; slot + 1 < mergedValues.GetCount(); ++slot) {
                const double known = mergedValues[slot];
                double ownGap, gap, ownRatio = 0.0, ratio = 0.0;
                if (KAM_IsExactly(known, value)) {  // a value already merged
                    ownGap = gap = 1.0;
                    ownRatio = ratio = KAM_DOUBLE_EPSILON;
                } else if (known < value) {
                    ownGap = (values[i] - values[i - 1]) / width;
                    gap = mergedValues[slot + 1] - known;
                    if (useLengths) {
                        ownRatio = LengthRatio(lengthTolerance, ownLength(i) - ownLength(i - 1));
                        ratio = LengthRatio(lengthTolerance, mergedLength(slot + 1) - mergedLength(slot));
                    }
                } else {
                    ownGap = (values[i + 1] - values[i]) / width;
                    gap = known - mergedValues[slot - 1];
                    if (useLengths) {
                        ownRatio = LengthRatio(lengthTolerance, ownLength(i + 1) - ownLength(i));
                        ratio = LengthRatio(lengthTolerance, mergedLength(slot) - mergedLength(slot - 1));
                    }
                }
                const double reach = gap <= ownGap
                                         ? std::min(std::max(mergeFraction, ratio), kMaxMergeFraction) * gap
                                         : std::min(std::max(mergeFraction, ownRatio), kMaxMergeFraction) * ownGap;
                if (std::fabs(value - known) <= reach) {
                    if (maxMergeDistance) *maxMergeDistance = std::max(*maxMergeDistance, std::fabs(value - known));
                    mergedValues[slot] = (value + known) * 0.5;
                    mergedMultiplicities[slot] = std::max(mergedMultiplicities[slot], multiplicities[i]);
                    map[slot] = values[i];
                    searchFrom = slot + 1;
                    merged = true;
                    break;
                }
                if (value < known) {
                    insertAt = slot;
                    break;
                }
            }
            if (merged) continue;
            if (insertAt < 0) insertAt = mergedValues.GetCount() - 1;
            if (insertAt < 1) continue;  // no domain end to insert before
            const int slot = insertAt;
            if (useLengths && slot < lengths.GetCount()) {
                const double below = mergedValues[slot - 1], span = mergedValues[slot] - below;
                const double share = span != 0.0 ? (value - below) / span : 0.0;
                lengths.Insert(slot, lengths[slot - 1] + (lengths[slot] - lengths[slot - 1]) * share);
            }
            mergedValues.Insert(slot, value);
            mergedMultiplicities.Insert(slot, multiplicities[i]);
            map.Insert(slot, values[i]);
            for (int earlier = 0; earlier < j; ++earlier) {
                double elo, ehi;
                DomainEnds(ClampedCopy(vectors[earlier]), elo, ehi);
                parameterMaps[earlier].Insert(slot, Denormalized(value, elo, ehi));
            }
            searchFrom = slot + 1;
        }
    }
    BuildFromMerged(*this, degree, mergedValues, mergedMultiplicities, periodicContinuity);
}

KAM_KnotVector::KAM_KnotVector(const KAM_ObjectArray<KAM_NurbsCurve3d_ptr>& curves, int periodicContinuity,
                               KAM_Array<double>& mergedValues, KAM_Array<int>& mergedMultiplicities,
                               KAM_ObjectArray<KAM_Array<double>>& parameterMaps, double* maxMergeDistance,
                               double mergeFraction, double lengthTolerance)
    : KAM_KnotVector() {
    const int inputs = curves.GetCount();
    KAM_ObjectArray<KAM_KnotVector> vectors(inputs);
    KAM_ObjectArray<KAM_Array<double>> lengths(inputs);
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int j = 0; j < inputs; ++j) {
        const KAM_NurbsCurve3d_ptr& curve = curves[j];
        vectors.Append(curve ? ClampedCopy(curve->Engine().Knots()) : KAM_KnotVector());
        lengths.Append(KAM_Array<double>());
        if (lengthTolerance > 0.0 && curve) {
            vectors[j].GetDistinctKnots(values, multiplicities);
            (void)CurveLengthsAtParameters(KAM_Curve3d_ptr(curve), values, lengths[j]);  // fails only for no curve
        }
    }
    *this = KAM_KnotVector(vectors, lengths, periodicContinuity, mergedValues, mergedMultiplicities, parameterMaps,
                           maxMergeDistance, mergeFraction, lengthTolerance, 0);
}

KAM_KnotVector::KAM_KnotVector(const KAM_ObjectArray<KAM_KnotVector>& vectors, int periodicContinuity,
                               KAM_Array<double>& mergedValues, KAM_Array<int>& mergedMultiplicities,
                               KAM_ObjectArray<KAM_Array<double>>& parameterMaps, double mergeFraction)
    : KAM_KnotVector() {
    mergedValues.SetCount(0);
    mergedMultiplicities.SetCount(0);
    const int inputs = vectors.GetCount();
    ResetMaps(parameterMaps, inputs);
    if (inputs == 0) return;
    int degree = vectors[0].Degree();
    for (const KAM_KnotVector& input : vectors) degree = std::min(degree, input.Degree());
    const double fraction = std::min(mergeFraction, kMaxMergeFraction);

    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int j = 0; j < inputs; ++j) {
        KAM_KnotVector clamped = ClampedCopy(vectors[j]);
        double lo, hi;
        DomainEnds(clamped, lo, hi);
        BringToDegree(clamped, degree);
        clamped.GetDistinctKnots(values, multiplicities);
        KAM_Array<double>& map = parameterMaps[j];
        if (j == 0) {
            for (int i = 0; i < values.GetCount(); ++i) {
                map.Append(values[i]);
                mergedMultiplicities.Append(multiplicities[i]);
                mergedValues.Append(Normalized(values[i], lo, hi));
            }
            continue;
        }
        for (int i = 0; i < mergedValues.GetCount(); ++i) map.Append(Denormalized(mergedValues[i], lo, hi));
        const double width = std::fabs(hi - lo);
        const int mCount = values.GetCount();
        int searchFrom = 1;
        for (int k = 1; k + 1 < mergedValues.GetCount();) {
            const double known = mergedValues[k];
            bool kept = false;
            bool removed = false;
            for (int own = searchFrom; own + 1 < mCount; ++own) {
                const double knot = Normalized(values[own], lo, hi);
                double limit;
                if (knot < known)
                    limit = fraction * std::min(known - mergedValues[k - 1], (values[own + 1] - values[own]) / width);
                else if (knot > known)
                    limit = fraction * std::min(mergedValues[k + 1] - known, (values[own] - values[own - 1]) / width);
                else
                    limit = fraction;
                if (std::fabs(knot - known) < limit) {
                    mergedValues[k] = (knot + known) * 0.5;
                    mergedMultiplicities[k] = std::min(mergedMultiplicities[k], multiplicities[own]);
                    map[k] = values[own];
                    searchFrom = own + 1;
                    kept = true;
                    break;
                }
                if (knot > known) {
                    // The known value has no partner here; the next one starts at the same own value.
                    searchFrom = own;
                    removed = true;
                    break;
                }
            }
            if (kept) {
                ++k;
                continue;
            }
            (void)removed;
            RemoveMergedEntry(k, mergedValues, mergedMultiplicities, parameterMaps, j);
        }
    }
    BuildFromMerged(*this, degree, mergedValues, mergedMultiplicities, periodicContinuity);
}

void AdjustSpanCount(int targetSpans, int& spans, KAM_Array<double>& values, KAM_Array<int>& multiplicities,
                     KAM_ObjectArray<KAM_Array<double>>& maps) {
    spans = values.GetCount() - 1;
    if (targetSpans < 1 || spans < 1) return;
    auto removeEntry = [&](int i) {
        values.Remove(i);
        multiplicities.Remove(i);
        for (KAM_Array<double>& map : maps) map.Remove(i);
        --spans;
    };
    auto insertEntry = [&](int at, double value, double share) {
        values.Insert(at, value);
        multiplicities.Insert(at, 1);
        for (KAM_Array<double>& map : maps) {
            if (at < 1 || at >= map.GetCount()) continue;
            map.Insert(at, map[at - 1] + (map[at] - map[at - 1]) * share);
        }
        ++spans;
    };

    while (spans > targetSpans) {
        int chosen = 1;
        for (int i = 2; i <= spans - 1; ++i) {
            if (multiplicities[i] < multiplicities[chosen]) {
                chosen = i;
            } else if (multiplicities[i] == multiplicities[chosen] &&
                       values[i + 1] - values[i - 1] < values[chosen + 1] - values[chosen - 1]) {
                chosen = i;
            }
        }
        removeEntry(chosen);
    }

    if (spans < targetSpans) {
        double largest = 0.0;
        for (int i = 0; i < spans; ++i) largest = std::max(largest, values[i + 1] - values[i]);
        if (largest > 0.0) {
            double spacing = largest / (targetSpans - spans + 1);
            // Each pass grows the spacing by at least the ratio of a gap to its next whole count; the pass
            // limit only guards against a ratio that rounding keeps at 1.
            constexpr int kMaxPasses = 1000;
            for (int pass = 0; pass < kMaxPasses; ++pass) {
                double extra = 0.0, growth = DBL_MAX;
                for (int i = 0; i < spans; ++i) {
                    const double ratio = (values[i + 1] - values[i]) / spacing;
                    if (ratio < 2.0) continue;
                    extra += std::trunc(ratio - 1.0);
                    const double whole = std::floor(ratio);
                    const double divisor = whole == ratio ? ratio - 1.0 : whole;
                    growth = std::min(growth, ratio / divisor);
                }
                if (targetSpans - spans >= extra || growth == DBL_MAX) break;
                spacing *= growth;
            }
            for (int i = spans - 1; i >= 0; --i) {
                const double gap = values[i + 1] - values[i];
                const double ratio = gap / spacing;
                if (ratio < 2.0) continue;
                const int pieces = int(std::trunc(ratio));
                const double lo = values[i], step = gap / pieces;
                for (int piece = pieces - 1; piece >= 1; --piece) {
                    values.Insert(i + 1, lo + piece * step);
                    multiplicities.Insert(i + 1, 1);
                }
                for (KAM_Array<double>& map : maps) {
                    if (i + 1 >= map.GetCount()) continue;
                    const double from = map[i], to = map[i + 1];
                    for (int piece = pieces - 1; piece >= 1; --piece)
                        map.Insert(i + 1, from + piece * ((to - from) / pieces));
                }
                spans += pieces - 1;
            }
        }
    }

    while (spans < targetSpans) {
        int widest = 0;
        for (int i = 1; i < spans; ++i)
            if (values[i + 1] - values[i] > values[widest + 1] - values[widest]) widest = i;
        insertEntry(widest + 1, (values[widest] + values[widest + 1]) * 0.5, 0.5);
    }
}

namespace {

// Cost of dropping interior value i of the distinct knots (see RemoveKnotsOnShortSpans).
double RemovalCost(int i, int degree, const KAM_Array<int>& multiplicities, const KAM_Array<double>& lengths,
                   const KAM_Array<double>& jumps, const KAM_Array<double>& turns, double minSpanLength,
                   bool keepFullMultiplicity) {
    const int last = lengths.GetCount() - 1;
    if (i <= 0 || i >= last) return kNoCost;
    if (keepFullMultiplicity && multiplicities[i] >= degree) return kNoCost;
    const double after = lengths[i + 1] - lengths[i], before = lengths[i] - lengths[i - 1];
    if (minSpanLength <= std::min(after, before)) return kNoCost;
    const double l = std::max(after, before);
    return l * 0.5 * l * jumps[i] + l * turns[i];
}

KAM_Point3d CurvatureVectorOrOrigin(const KAM_CurveDerivatives& rec) {
    if (rec.order < 2) return KAM_Point3d{0, 0, 0};
    const KAM_Point3d k = rec.CurvatureVector();
    return IsSetValue(k.x) ? k : KAM_Point3d{0, 0, 0};
}

}  // namespace

int RemoveKnotsOnShortSpans(const KAM_Curve3d_ptr& curve, double maxCost, double minSpanLength,
                            bool keepFullMultiplicity, KAM_KnotVector& knots) {
    if (!curve) return 0;
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    if (!knots.GetDistinctKnots(values, multiplicities)) return 0;
    const KAM_Interval domain = knots.Domain();
    if (!domain.IsSet()) return 0;
    while (values.GetCount() > 0 && values[values.GetCount() - 1] > domain.t1) {
        values.Remove(values.GetCount() - 1);
        multiplicities.Remove(multiplicities.GetCount() - 1);
    }
    while (values.GetCount() > 0 && values[0] < domain.t0) {
        values.Remove(0);
        multiplicities.Remove(0);
    }
    const int count = values.GetCount();
    if (count < 3) return 0;
    KAM_Array<double> lengths;
    if (!CurveLengthsAtParameters(curve, values, lengths) || lengths.GetCount() != count) return 0;

    const int degree = knots.Degree();
    KAM_Array<double> jumps(count), turns(count), costs(count);
    jumps.SetCount(count);
    turns.SetCount(count);
    costs.SetCount(count);
    for (int i = 0; i < count; ++i) {
        jumps[i] = turns[i] = 0.0;
        if (i == 0 || i == count - 1 || degree - multiplicities[i] >= 2) continue;
        const KAM_CurveDerivatives below = curve->DerivativesAt(values[i], 2, 0);
        const KAM_CurveDerivatives above = curve->DerivativesAt(values[i], 2, 1);
        jumps[i] = Distance3d(CurvatureVectorOrOrigin(below), CurvatureVectorOrOrigin(above));
        if (degree - multiplicities[i] < 1) turns[i] = AngleBetween3d(below.d1, above.d1);
    }
    for (int i = 0; i < count; ++i)
        costs[i] = RemovalCost(i, degree, multiplicities, lengths, jumps, turns, minSpanLength, keepFullMultiplicity);
    if (maxCost <= 0.0) maxCost = lengths[count - 1];

    int removed = 0;
    while (values.GetCount() >= 3) {
        const int n = values.GetCount();
        int best = 1;
        for (int i = 2; i <= n - 2; ++i) {
            if (costs[i] < costs[best] ||
                (costs[i] == costs[best] && lengths[i + 1] - lengths[i - 1] < lengths[best + 1] - lengths[best - 1]))
                best = i;
        }
        if (costs[best] > maxCost) break;
        if (!knots.RemoveKnot(values[best])) break;
        values.Remove(best);
        multiplicities.Remove(best);
        lengths.Remove(best);
        jumps.Remove(best);
        turns.Remove(best);
        costs.Remove(best);
        ++removed;
        for (int i = best - 1; i <= best; ++i)
            if (i >= 0 && i < costs.GetCount())
                costs[i] =
                    RemovalCost(i, degree, multiplicities, lengths, jumps, turns, minSpanLength, keepFullMultiplicity);
    }
    return removed;
}

namespace {

// Samples of HaveSimilarParameterization: enough to see every span of a NURBS curve.
constexpr int kOtherCurveSamples = 30;

int SimilaritySampleCount(const KAM_Curve3d_ptr& curve) {
    if (!curve) return 2;
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve)) return nurbs->Count() + 2;
    if (KAM_KnotVector knots; curve->BreakKnots(knots)) return knots.Count() + 2;
    return kOtherCurveSamples;
}

}  // namespace

bool HaveSimilarParameterization(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, double fraction) {
    const int count = curves.GetCount();
    int n = 2;
    for (int j = 1; j < count; ++j) n = std::max(n, SimilaritySampleCount(curves[j]));
    KAM_Array<double> reference(n), parameters(n), lengths(n);
    for (int j = 0; j < count; ++j) {
        const KAM_Curve3d_ptr& curve = curves[j];
        if (!curve) return false;
        const KAM_Interval domain = curve->Domain();
        if (!domain.IsSet()) return false;
        const double t0 = domain.t0, t1 = domain.t1;
        parameters.SetCount(n);
        for (int i = 0; i < n; ++i) {
            const double s = double(i) / (n - 1);
            parameters[i] = (1.0 - s) * t0 + s * t1;
        }
        parameters[0] = domain.Min();
        parameters[n - 1] = domain.Max();
        if (!CurveLengthsAtParameters(curve, parameters, lengths) || lengths.GetCount() != n) return false;
        const double total = lengths[n - 1];
        if (!(total > 0.0)) return false;
        for (double& h : lengths) h /= total;
        if (j == 0) {
            reference = lengths;
            continue;
        }
        for (int i = 1; i <= n - 2; ++i) {
            const double r = reference[i], h = lengths[i];
            if (r > h && r - h > fraction * (r - reference[i - 1])) return false;
            if (r < h && h - r > fraction * (reference[i + 1] - r)) return false;
        }
    }
    return true;
}

bool AreKnotVectorsCompatible(const KAM_ObjectArray<KAM_KnotVector>& vectors, double tolerance) {
    if (vectors.GetCount() < 2) return true;
    auto unitCopy = [](const KAM_KnotVector& v) {
        KAM_KnotVector w(v);
        if (w.Degree() > 0) (void)w.SetDomain(0.0, 1.0);  // an invalid vector compares unequal anyway
        return w;
    };
    KAM_KnotVector reference = unitCopy(vectors[0]);
    for (int i = 1; i < vectors.GetCount(); ++i) {
        KAM_KnotVector other = unitCopy(vectors[i]);
        // A vector whose degree cannot be raised stays of another degree and compares unequal.
        if (reference.Degree() < other.Degree())
            (void)reference.IncreaseDegree(other.Degree());
        else if (other.Degree() < reference.Degree())
            (void)other.IncreaseDegree(reference.Degree());
        if (!other.IsEqual(reference, tolerance)) return false;
    }
    return true;
}
