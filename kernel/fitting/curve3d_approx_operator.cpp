// KAM_Curve3dApproxOperator: exact conversion, the piecewise least-squares fit and its deviation.
#include "kernel/fitting/curve3d_approx_operator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/fitting/bezier_interpolation.h"
#include "kernel/fitting/fitting_parameters.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/fit_system.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/curve_deviation.h"
#include "kernel/strips/curve_on_curve.h"
#include "kernel/strips/curve_on_strip.h"

namespace {

bool FiniteValues(const KAM_NurbsCurveBase& engine) {
    const double* v = engine.Values();
    const int n = engine.Count() * engine.Stride();
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return v != nullptr;
}

// Knot comparisons of a run are relative to the length of the approximated interval.
constexpr double kKnotToleranceFactor = KAM_ZERO_TOLERANCE;
// End derivatives and kink legs that turn by less than half a degree count as tangent continuous.
constexpr double kTangentAngle = 0.008726646259971648;
// Accuracies of the placement of the piece boundaries along the input.
constexpr double kLengthAccuracy = 0.001;
constexpr double kAngleAccuracy = 0.0017453292519943296;
// Weights of the fit rows: end points, interior points, end derivatives, interior derivatives.
constexpr double kEndPointWeight = 10.0;
constexpr double kInteriorPointWeight = 1.0;
constexpr double kEndDerivativeWeight = 1.0;
constexpr double kInteriorDerivativeWeight = 0.1;
// A two-point result whose ends lie this close is no curve.
constexpr double kDegenerateLength = KAM_ZERO_TOLERANCE;
// Deviation sampling: at least this many input samples per piece; the result's Greville gaps cut
// into four, at most 400 values.
constexpr int kInputSampleMinimum = 30;
constexpr int kResultValuesPerGap = 3;
constexpr int kResultSampleMaximum = 400;
// The Bezier interpolation serves single spans up to this degree.
constexpr int kBezierModeMaxDegree = 5;

bool Usable(const KAM_Point3d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y) && KAM_IsNumber(p.z); }

double Length(const KAM_Point3d& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

bool SameInterval(const KAM_Interval& a, const KAM_Interval& b) {
    return KAM_IsExactly(a.t0, b.t0) && KAM_IsExactly(a.t1, b.t1);
}

// Both end legs of a closed result become collinear and keep the ratio of their lengths; below
// degree 3 the shared end point moves onto the line between its neighbours instead.
void SmoothClosure(KAM_ObjectArray<KAM_Point3d>& p, int degree) {
    const int n = p.GetCount();
    const double a = Length(p[n - 1] - p[n - 2]), b = Length(p[0] - p[1]), s = a + b;
    if (!(s > 0.0)) return;
    if (degree < 3) {
        const KAM_Point3d q = (p[n - 2] * b + p[1] * a) * (1.0 / s);
        p[0] = p[n - 1] = q;
    } else {
        const KAM_Point3d w = p[1] - p[n - 2];
        p[n - 2] = p[n - 1] - w * (a / s);
        p[1] = p[0] + w * (b / s);
    }
}

// Makes the legs around control point j collinear again.
void RestoreKink(KAM_ObjectArray<KAM_Point3d>& v, int j, int degree) {
    const double e = Length(v[j] - v[j - 1]), f = Length(v[j] - v[j + 1]), s = e + f;
    if (!(s > 0.0)) return;
    if (degree < 3) {
        v[j] = (v[j - 1] * f + v[j + 1] * e) * (1.0 / s);
    } else {
        const KAM_Point3d w = v[j + 1] - v[j - 1];
        v[j - 1] = v[j] - w * (e / s);
        v[j + 1] = v[j] + w * (f / s);
    }
}

// Golden-section steps of the polish below: the bracket shrinks to 0.618^30 (about 1e-6) of its width.
constexpr int kPolishSteps = 30;
constexpr double kGoldenRatio = 0.6180339887498949;

// The gap from curve `from` at x to curve `to`, its foot refined from `foot` (updated) inside the
// window around it.
double GapFrom(const KAM_Curve3d& from, const KAM_Curve3d& to, const KAM_Interval& toRange, double x, double& foot) {
    KAM_Interval window = toRange;
    KAM_Point3d q;
    double t = KAM_UNSET_VALUE, d = KAM_UNSET_VALUE;
    RefineClosestPointOnCurve(from.PointAt(x, 0), to, foot, window, q, &t, &d, nullptr);
    if (!KAM_IsNumber(d) || !KAM_IsNumber(t)) return -1.0;
    foot = t;
    return d;
}

// The sampled measure refines its best sample to a facing pair, which can stop short of the largest
// gap where a curve is only C1; a golden-section search of the one-sided gap around the reported
// parameter, within a sample step on either side, finishes it. Answers the larger gap found and
// moves x and foot there; answers -1 when the local gap found is below `below` or `atMost` (the
// global gap is never larger than the local one, so it could not count).
double PolishGap(const KAM_Curve3d& from, const KAM_Curve3d& to, const KAM_Interval& fromRange,
                 const KAM_Interval& toRange, double step, double& x, double& foot, double below = -1.0,
                 double atMost = -1.0) {
    double lo = std::max(fromRange.Min(), x - step), hi = std::min(fromRange.Max(), x + step);
    double f1 = foot, f2 = foot;
    double x1 = hi - kGoldenRatio * (hi - lo), x2 = lo + kGoldenRatio * (hi - lo);
    double g1 = GapFrom(from, to, toRange, x1, f1), g2 = GapFrom(from, to, toRange, x2, f2);
    for (int i = 0; i < kPolishSteps; ++i) {
        if (g1 > g2) {
            hi = x2;
            x2 = x1, g2 = g1, f2 = f1;
            x1 = hi - kGoldenRatio * (hi - lo);
            g1 = GapFrom(from, to, toRange, x1, f1 = f2);
        } else {
            lo = x1;
            x1 = x2, g1 = g2, f1 = f2;
            x2 = lo + kGoldenRatio * (hi - lo);
            g2 = GapFrom(from, to, toRange, x2, f2 = f1);
        }
    }
    x = g1 > g2 ? x1 : x2;
    const double local = std::max(g1, g2);
    if (local < below || local < atMost) return -1.0;
    // A local foot may be a nearer point's rival: the gap at the end point is the global one.
    KAM_Point3d q;
    double d = KAM_UNSET_VALUE, t = KAM_UNSET_VALUE;
    ClosestPointOnCurve(from.PointAt(x, 0), to, q, &t, &d);
    if (!KAM_IsNumber(d) || !KAM_IsNumber(t)) return -1.0;
    foot = t;
    return d;
}

// A pair that a measure reports at gap d faces: one of its points lies d from the other curve (its
// global closest point), within this share of d.
constexpr double kFacingShare = 1e-6;

bool FacingPair(const KAM_Curve3d& input, const KAM_Curve3d& result, double ta, double tb, double d) {
    KAM_Point3d q;
    double t = KAM_UNSET_VALUE, dA = KAM_UNSET_VALUE, dB = KAM_UNSET_VALUE;
    ClosestPointOnCurve(input.PointAt(ta, 0), result, q, &t, &dA);
    ClosestPointOnCurve(result.PointAt(tb, 0), input, q, &t, &dB);
    if (!KAM_IsNumber(dA) || !KAM_IsNumber(dB)) return true;
    return std::max(dA, dB) >= d * (1.0 - kFacingShare) - KAM_ZERO_TOLERANCE;
}

// A peak is skipped only when its bound falls this fraction below the gap it must beat.
constexpr double kSkipMargin = 1e-9;

// Bounds the one-sided gap of `from` over [u[k], u[k + 1]] from the samples' gaps g and feet f:
// the gap is at most |E| with E(t) = from(t) - to(phi(t)), phi running linearly between the feet,
// and |E| grows no faster than |E'|, itself bounded by the ends' |E'| and |E''| (with a margin).
// Answers +infinity where a sample failed.
double SpanGapBound(const KAM_Curve3d& from, const KAM_Curve3d& to, const KAM_Array<double>& u,
                    const std::vector<double>& g, const std::vector<double>& f, int k) {
    const std::size_t a = std::size_t(k), b = std::size_t(k + 1);
    const double inf = std::numeric_limits<double>::infinity();
    if (!(g[a] >= 0.0) || !(g[b] >= 0.0)) return inf;
    const double h = u[k + 1] - u[k];
    if (!(h > 0.0)) return std::max(g[a], g[b]);
    const double rate = (f[b] - f[a]) / h;
    double c[2][9], r[2][9];
    if (!from.Evaluate(u[k], c[0], 2, 0) || !from.Evaluate(u[k + 1], c[1], 2, 0) || !to.Evaluate(f[a], r[0], 2, 0) ||
        !to.Evaluate(f[b], r[1], 2, 0))
        return inf;
    double slope[2], bend[2];
    for (int e = 0; e < 2; ++e) {
        double s = 0.0, q = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double d1 = c[e][3 + i] - r[e][3 + i] * rate;
            const double d2 = c[e][6 + i] - r[e][6 + i] * rate * rate;
            s += d1 * d1, q += d2 * d2;
        }
        slope[e] = std::sqrt(s), bend[e] = std::sqrt(q);
    }
    const double m = 2.0 * std::max(bend[0], bend[1]);
    const double lipschitz = 1.25 * 0.5 * (slope[0] + slope[1] + m * h);
    const double bound = 0.5 * (g[a] + g[b] + lipschitz * h);
    return KAM_IsNumber(bound) ? bound : inf;
}

// The sampled measure refines only its largest sample; a peak of the gap whose samples fell lower
// can hold the larger gap (on a fit, peaks of nearly equal height recur span after span). The gap
// of every sample of `from` in u, its foot taken from the same parameter of `to`, is computed and
// the local peaks of these polished, highest first; a peak whose window's bound cannot beat the
// largest gap found so far, nor exceed `floor` (the caller's gap), is skipped. Answers the largest
// gap found (-1 for none) and its pair.
double PolishPeaks(const KAM_Curve3d& from, const KAM_Curve3d& to, const KAM_Array<double>& u,
                   const KAM_Interval& fromRange, const KAM_Interval& toRange, double floor, double& x, double& foot) {
    const int n = u.GetCount();
    double best = -1.0;
    if (n < 2) return best;
    std::vector<double> g(std::size_t(n), -1.0), f(std::size_t(n), 0.0);
    for (int j = 0; j < n; ++j) {
        double t = std::clamp(u[j], toRange.Min(), toRange.Max());
        g[std::size_t(j)] = GapFrom(from, to, toRange, u[j], t);
        f[std::size_t(j)] = t;
    }
    std::vector<int> peaks;
    for (int j = 0; j < n; ++j) {
        const double here = g[std::size_t(j)];
        if (!(here >= 0.0)) continue;
        if (j > 0 && g[std::size_t(j - 1)] > here) continue;
        if (j + 1 < n && g[std::size_t(j + 1)] > here) continue;
        peaks.push_back(j);
    }
    std::stable_sort(peaks.begin(), peaks.end(), [&g](int l, int r) { return g[std::size_t(l)] > g[std::size_t(r)]; });
    // Bounds of the sample spans, filled when a peak's window first needs them.
    std::vector<double> spanBound(std::size_t(n - 1), -1.0);
    int bestIndex = n;
    for (const int j : peaks) {
        const double step = std::max(j > 0 ? u[j] - u[j - 1] : 0.0, j + 1 < n ? u[j + 1] - u[j] : 0.0);
        const double lo = std::max(fromRange.Min(), u[j] - step), hi = std::min(fromRange.Max(), u[j] + step);
        // The local and global feet agree only to the refinement's tolerance: skip with a margin.
        const double lowBest = best * (1.0 - kSkipMargin), lowFloor = floor * (1.0 - kSkipMargin);
        if (best >= 0.0 || floor >= 0.0) {
            double bound = lo < u[0] || hi > u[n - 1] ? std::numeric_limits<double>::infinity() : 0.0;
            int k0 = j, k1 = j;
            while (k0 > 0 && u[k0] > lo) --k0;
            while (k1 < n - 1 && u[k1] < hi) ++k1;
            for (int k = k0; k < k1 && bound < std::numeric_limits<double>::infinity(); ++k) {
                double& s = spanBound[std::size_t(k)];
                if (s < 0.0) s = SpanGapBound(from, to, u, g, f, k);
                bound = std::max(bound, s);
            }
            if (bound < lowBest || bound < lowFloor) continue;
        }
        double px = u[j], pf = std::clamp(u[j], toRange.Min(), toRange.Max());
        const double gap = PolishGap(from, to, fromRange, toRange, step, px, pf, lowBest, lowFloor);
        if (gap > best || (gap == best && j < bestIndex)) best = gap, x = px, foot = pf, bestIndex = j;
    }
    return best;
}

// Chains of curves on curves or strips end after at most this many maps; a longer chain is fitted.
constexpr int kMaxMapChain = 64;
// The base's knots are trimmed to the mapped piece within this fraction of its length.
constexpr double kMappedTrimFraction = 0.001;

// A curve on a curve or on a strip whose base chain ends in a polynomial NURBS curve (or a strip
// with such a form) gives the control points of that base over the mapped piece, when its knots
// fit into the piece's. False when this does not apply; then the piece is fitted.
bool ExactPiece(const KAM_Curve3d_ptr& input, const KAM_KnotVector& piece, int pieceOrder, double tolerance,
                KAM_ArrayHolder<KAM_Point3d>& out) {
    const KAM_Interval d = piece.Domain();
    double lo = d.t0, hi = d.t1;
    bool reversed = false, mapped = false;
    KAM_Curve3d_ptr current = input;
    for (int step = 0; step < kMaxMapChain; ++step) {
        KAM_Curve1d_ptr map;
        KAM_Curve3d_ptr base;
        if (const KAM_CurveOnCurve3d* onCurve = KAM_KindCast<KAM_CurveOnCurve3d>(current.Get())) {
            map = onCurve->ParameterMap();
            base = onCurve->BaseCurve();
        } else if (const KAM_CurveOnStrip* onStrip = KAM_KindCast<KAM_CurveOnStrip>(current.Get())) {
            map = onStrip->ParameterMap();
            base = onStrip->BaseStrip();
        } else {
            break;
        }
        if (!map || !base) return false;
        double m0 = map->PointAt(lo, 1), m1 = map->PointAt(hi, 0);
        if (!KAM_IsNumber(m0) || !KAM_IsNumber(m1)) return false;
        if (m0 > m1) {
            std::swap(m0, m1);
            reversed = !reversed;
        }
        lo = m0, hi = m1;
        current = base;
        mapped = true;
    }
    if (!mapped || !(lo < hi)) return false;
    KAM_NurbsCurve3d_ptr nurbs = current;
    if (!nurbs) {
        const KAM_Strip* strip = KAM_KindCast<KAM_Strip>(current.Get());
        if (strip && strip->HasNurbsForm()) nurbs = strip->GetNurbsCurve();
    }
    // The fitted pieces carry no weights: a rational base would lose its own.
    if (!nurbs || nurbs->IsRational()) return false;
    const KAM_Interval range(lo, hi);
    const double trimTolerance = kMappedTrimFraction * (hi - lo);
    KAM_KnotVector n(nurbs->Engine().Knots());
    if (!n.Trim(range, trimTolerance)) return false;
    if (reversed && !n.Reverse()) return false;
    if (n.Degree() > 0 && !n.SetDomain(d.t0, d.t1)) return false;
    if (n.Degree() < piece.Degree() && !n.IncreaseDegree(piece.Degree())) return false;
    if (pieceOrder >= 0 && pieceOrder < n.PeriodicContinuity() && !n.MakePeriodic(pieceOrder)) return false;
    KAM_Array<double> missing;
    const bool equal = piece.IsEqual(n, tolerance);
    if (!equal && !piece.GetMissingKnots(n, missing, tolerance)) return false;

    KAM_NurbsCurve3d_ptr copy = CopyNurbsCurve3d(*nurbs);
    KAM_NurbsCurveBase& e = copy->Engine();
    if (!e.Trim(range, trimTolerance)) return false;
    if (reversed && !e.Reverse()) return false;
    if (!copy->SetDomain(d)) return false;
    if (!equal) {
        if (e.Degree() < piece.Degree() && !e.IncreaseDegree(piece.Degree())) return false;
        if (e.PeriodicContinuity() > pieceOrder && pieceOrder >= 0 && !e.SetPeriodicContinuity(pieceOrder))
            return false;
        if (!InsertKnotsAt(e, missing, tolerance)) return false;
    }
    if (e.Count() != piece.Count() || e.Degree() != piece.Degree()) return false;
    out.SetCount(e.Count());
    for (int i = 0; i < e.Count(); ++i)
        if (!copy->GetCV(i, out[i])) return false;
    return true;
}

}  // namespace

bool PassCurveThroughPoints(const KAM_KnotVector& knots, int closure, const KAM_Array<double>* weights,
                            const KAM_Array<double>& parameters, const KAM_ObjectArray<KAM_Point3d>& targets,
                            KAM_ObjectArray<KAM_Point3d>& controlPoints) {
    const int m = parameters.GetCount(), count = controlPoints.GetCount(), d = knots.Degree();
    if (m == 0) return true;
    if (targets.GetCount() != m || count != knots.Count()) return false;
    const int period = closure >= 0 ? count - closure - 1 : count;
    if (period < 1) return false;
    // The points the curve passes at its C0 knots stay, as the pieces' fits put them on the input.
    std::vector<char> fixed(std::size_t(count), 0);
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    KAM_Array<int> first;
    KAM_Matrix<double> basis;
    if (knots.GetDistinctKnots(values, multiplicities)) {
        KAM_Array<double> breaks;
        for (int v = 1; v + 1 < values.GetCount(); ++v)
            if (multiplicities[v] >= d) breaks.Append(values[v]);
        EvaluateBasisMatrix(knots, breaks, first, basis);
        for (int b = 0; b < breaks.GetCount() && b < first.GetCount(); ++b)
            for (int c = 0; c <= d; ++c)
                // Compared exactly: a lone basis function of a full-multiplicity knot is 1.
                if (basis.Row(b)[c] == 1.0 && first[b] + c < count) fixed[std::size_t(first[b] + c)] = 1;
    }
    auto variable = [&](int j) {
        if (fixed[std::size_t(j)]) return -1;
        return closure >= 0 ? j % period : (j == 0 || j == count - 1 ? -1 : j);
    };
    EvaluateBasisMatrix(knots, parameters, first, basis);
    if (first.GetCount() != m) return false;
    // Row k of the conditions over the variables, and the residual at parameter k.
    KAM_Matrix<double> a(m, period), residual(m, 3);
    if (a.Rows() != m || residual.Rows() != m) return false;
    for (int k = 0; k < m; ++k) {
        const double* row = basis.Row(k);
        double sum = 0.0;
        for (int c = 0; c <= d; ++c) sum += row[c] * (weights ? (*weights)[first[k] + c] : 1.0);
        if (!(sum > 0.0)) return false;
        KAM_Point3d at(0, 0, 0);
        for (int c = 0; c <= d; ++c) {
            const int j = first[k] + c;
            const double rj = row[c] * (weights ? (*weights)[j] : 1.0) / sum;
            at += rj * controlPoints[j];
            const int v = variable(j);
            if (v >= 0) a(k, v) += rj;
        }
        const KAM_Point3d r = targets[k] - at;
        residual(k, 0) = r.x, residual(k, 1) = r.y, residual(k, 2) = r.z;
    }
    // (A A^T) lambda = r; the change is A^T lambda.
    KAM_Matrix<double> n(m, m);
    if (n.Rows() != m) return false;
    for (int k = 0; k < m; ++k)
        for (int l = k; l < m; ++l) {
            double s = 0.0;
            for (int v = 0; v < period; ++v) s += a(k, v) * a(l, v);
            n(k, l) = n(l, k) = s;
        }
    if (!kam_fit::SolveNormalEquations(n, residual)) return false;
    for (int j = 0; j < count; ++j) {
        const int v = variable(j);
        if (v < 0) continue;
        KAM_Point3d change(0, 0, 0);
        for (int k = 0; k < m; ++k) change += a(k, v) * KAM_Point3d(residual(k, 0), residual(k, 1), residual(k, 2));
        controlPoints[j] += change;
    }
    return true;
}

KAM_Curve3dApproxOperator::KAM_Curve3dApproxOperator()
    : KnotVector(1, KAM_Interval(0.0, 1.0)),
      InputSampleParameters(10),
      ResultSampleParameters(10),
      InputSamplePoints(10),
      SampledIntervals(10),
      ResultSamplePoints(10) {}

void KAM_Curve3dApproxOperator::SetCurve(const KAM_Curve3d_ptr& curve) {
    const KAM_Strip* strip = KAM_KindCast<KAM_Strip>(curve.Get());
    if (strip && strip->HasNurbsForm()) {
        Curve = strip->GetNurbsCurve();
    } else {
        Curve = curve;
    }
    for (int i = 0; i < InputSamplePoints.GetCount(); ++i) InputSamplePoints[i]->SetCount(0);
    for (int i = 0; i < SampledIntervals.GetCount(); ++i) SampledIntervals[i] = KAM_Interval();
}

bool KAM_Curve3dApproxOperator::Approximate() {
    if (Run()) return true;
    Result.Reset();
    MaxDeviation = KAM_UNSET_VALUE;
    InputParameterAtMax = ResultParameterAtMax = KAM_UNSET_VALUE;
    InputPointAtMax = ResultPointAtMax = KAM_UNSET_POINT;
    return false;
}

void KAM_Curve3dApproxOperator::MeasureAtMidpoint() {
    const KAM_Interval d = Result->Domain();
    const double t = 0.5 * (d.t0 + d.t1);
    MaxDeviation = 0.0;
    InputParameterAtMax = ResultParameterAtMax = t;
    InputPointAtMax = ResultPointAtMax = Result->PointAt(t, 0);
}

bool KAM_Curve3dApproxOperator::ConvertExactly(const KAM_NurbsCurve3d& input, const KAM_KnotVector& knots,
                                               const KAM_Interval& interval, double tolerance, int closure) {
    const KAM_KnotVector& own = input.Engine().Knots();
    KAM_KnotVector n(own);
    const bool trim = !SameInterval(n.Domain(), interval);
    if (trim && !n.Trim(interval, tolerance)) return false;
    if (n.Degree() < knots.Degree() && !n.IncreaseDegree(knots.Degree())) return false;
    if (closure < n.PeriodicContinuity() && !n.MakePeriodic(closure)) return false;
    KAM_Array<double> missing;
    if (!knots.IsEqual(n, tolerance) && !knots.GetMissingKnots(n, missing, tolerance)) return false;

    if (own.IsEqual(knots, tolerance)) {
        Result = Curve;
    } else {
        KAM_NurbsCurve3d_ptr copy = CopyNurbsCurve3d(input);
        KAM_NurbsCurveBase& e = copy->Engine();
        if (trim && !e.Trim(interval, tolerance)) return false;
        if (e.Degree() < knots.Degree() && !e.IncreaseDegree(knots.Degree())) return false;
        if (e.PeriodicContinuity() > closure && !e.SetPeriodicContinuity(closure)) return false;
        if (!InsertKnotsAt(e, missing, tolerance)) return false;
        if (e.Count() != knots.Count() || !copy->IsValid()) return false;
        Result = copy;
    }
    if (MeasureDeviation) MeasureAtMidpoint();
    return true;
}

bool KAM_Curve3dApproxOperator::Run() {
    if (!Curve) return false;
    const KAM_Interval domain = Curve->Domain();
    const KAM_Interval interval = Interval.IsSet() ? Interval : domain;
    if (!interval.IsSet() || !KAM_IsNumber(interval.t0) || !KAM_IsNumber(interval.t1) || interval.t0 == interval.t1)
        return false;
    const KAM_Interval increasing(interval.Min(), interval.Max());
    KAM_KnotVector k(KnotVector);
    if (k.Degree() >= 1 && !k.SetDomain(increasing.t0, increasing.t1)) return false;
    const int closure = k.PeriodicContinuity();
    const double tolerance = std::fabs(interval.t1 - interval.t0) * kKnotToleranceFactor;

    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(Curve.Get());
    // A NaN control value would pass the exact path unchanged, reported at deviation 0.
    if (nurbs && !FiniteValues(nurbs->Engine())) return false;
    if (nurbs && !AlwaysFit && ConvertExactly(*nurbs, k, increasing, tolerance, closure)) return true;

    if (k.SpanCount() == 0 || !k.IsValid(false)) return false;
    const int degree = k.Degree(), count = k.Count();
    const bool weighted = Weights.GetCount() == count;
    bool smoothClose =
        Closed && count > 3 && closure == 0 && SameInterval(interval, domain) && !KeepStartPoint && !KeepEndPoint;
    if (smoothClose) {
        const KAM_Point3d d0 = Curve->DerivativeAt(interval.t0, 1), d1 = Curve->DerivativeAt(interval.t1, 0);
        smoothClose = Usable(d0) && Usable(d1) && AngleBetween3d(d1, d0) < kTangentAngle;
    }
    const int closureOrder = Closed && count > 3 ? closure : KAM_KnotVector::kNotPeriodic;
    const bool bezierMode = k.SpanCount() == 1 && degree <= kBezierModeMaxDegree && !weighted && !smoothClose &&
                            closureOrder < 0 && !AlwaysFit && !KeepStartTangent && !KeepEndTangent;

    KAM_ObjectArray<KAM_KnotVector> pieces;
    if (!k.SplitAtBreakpoints(pieces) || pieces.GetCount() == 0) return false;
    const int pieceCount = pieces.GetCount();
    const int pieceOrder = pieceCount == 1 ? closureOrder : KAM_KnotVector::kNotPeriodic;

    KAM_ObjectArray<KAM_Interval> inputIntervals(pieceCount);
    const bool byLength = ParameterMode == kByArcLength || ParameterMode == kByAngle;
    if (byLength && pieceCount == 1) {
        inputIntervals.Append(increasing);
    } else if (byLength) {
        KAM_Array<double> ends(pieceCount + 1), fractions, parameters;
        for (int i = 0; i < pieceCount; ++i) ends.Append(pieces[i].Domain().t0);
        ends.Append(pieces[pieceCount - 1].Domain().t1);
        NormalizeParameters(ends, fractions);
        const int measure = ParameterMode == kByArcLength ? KAM_ARC_LENGTH : KAM_CURVATURE_WEIGHTED_LENGTH;
        if (!ArcLengthParameters3d(measure, Curve, fractions, parameters, &increasing,
                                   ParameterMode == kByArcLength ? kLengthAccuracy : kAngleAccuracy) ||
            parameters.GetCount() != pieceCount + 1)
            return false;
        for (int i = 0; i < pieceCount; ++i) inputIntervals.Append(KAM_Interval(parameters[i], parameters[i + 1]));
    } else {
        for (int i = 0; i < pieceCount; ++i) inputIntervals.Append(pieces[i].Domain());
    }

    KAM_ObjectArray<KAM_Point3d> controlPoints(count);
    controlPoints.SetCount(count);
    int offset = 0;
    const KAM_ArrayHolder<KAM_Point3d> noTangents;
    const KAM_Array<double> noParameters;
    for (int p = 0; p < pieceCount; ++p) {
        const KAM_KnotVector& piece = pieces[p];
        const KAM_Interval d = piece.Domain();
        const int pieceCountPoints = piece.Count();
        if (offset + pieceCountPoints > count) return false;

        KAM_Array<double> tangentAt;
        if (KeepStartTangent && p == 0) tangentAt.Append(d.t0);
        for (const double t : TangentParameters)
            if (KAM_IsSet(t) && d.t0 <= t && t <= d.t1) tangentAt.Append(t);
        if (KeepEndTangent && p == pieceCount - 1) tangentAt.Append(d.t1);

        KAM_Array<double> pieceWeights;
        const KAM_Array<double>* rational = nullptr;
        if (weighted) {
            for (int i = 0; i < pieceCountPoints; ++i) pieceWeights.Append(Weights[offset + i]);
            rational = &pieceWeights;
        }

        KAM_ArrayHolder<KAM_Point3d> exact;
        if (!AlwaysFit && !weighted && PassParameters.IsEmpty() &&
            ExactPiece(Curve, piece, pieceOrder, tolerance, exact)) {
            for (int i = 0; i < pieceCountPoints; ++i) controlPoints[offset + i] = exact[i];
            offset += pieceCountPoints - 1;
            continue;
        }

        KAM_Array<double> u, at;
        piece.GetSpanParameters(u, pieceOrder, bezierMode ? 0 : 2);
        if (ParameterMode != kFollowInputParameter)
            ReparameterizeSamples3d(ParameterMode, Curve, inputIntervals[p], u, d, at);
        else
            at = u;
        KAM_ArrayHolder<KAM_Point3d> samples;
        EvaluateCurvePoints(Curve, at, *samples);
        if (samples.GetCount() != u.GetCount()) return false;
        for (int i = 0; i < samples.GetCount(); ++i)
            if (!Usable(samples[i])) return false;

        KAM_ArrayHolder<KAM_Point3d> fitted;
        fitted.SetCount(pieceCountPoints);
        for (int i = 0; i < pieceCountPoints; ++i) fitted[i] = KAM_Point3d(0, 0, 0);
        bool ok = false;
        const int dimension = samples.GetCount() > 0 ? 3 : 0;
        if (bezierMode) {
            ok = BezierFromInterpolationPoints(samples, fitted);
        } else {
            ok = SolveCurveFit(dimension, samples, u, noTangents, noParameters, piece, pieceOrder, rational, fitted,
                               FairingWeights[0], FairingWeights[1], FairingWeights[2], kEndPointWeight,
                               kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight);
        }
        if (ok && closureOrder < 1 && count >= 4 && degree >= 2 && tangentAt.GetCount() > 0) {
            // Again with the input's tangents, at the speed the first fit has there.
            KAM_Array<KAM_Point3d> first;
            for (int i = 0; i < fitted.GetCount(); ++i) first.Append(fitted[i]);
            const KAM_NurbsCurve3d trial(piece, &first, rational);
            KAM_ArrayHolder<KAM_Point3d> tangents;
            for (const double t : tangentAt) {
                const int side = t < d.t1 ? 1 : 0;
                KAM_Point3d v = Curve->DerivativeAt(t, side);
                if (!Usable(v)) return false;
                const double length = Length(v);
                if (length > 0.0) v = v * (Length(trial.DerivativeAt(t, side)) / length);
                tangents.Append(v);
            }
            ok = SolveCurveFit(dimension, samples, u, tangents, tangentAt, piece, pieceOrder, rational, fitted,
                               FairingWeights[0], FairingWeights[1], FairingWeights[2], kEndPointWeight,
                               kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight);
        }
        if (!ok || fitted.GetCount() != pieceCountPoints) return false;
        for (int i = 0; i < pieceCountPoints; ++i) controlPoints[offset + i] = fitted[i];
        offset += pieceCountPoints - 1;
    }

    if (smoothClose) SmoothClosure(controlPoints, degree);

    if (nurbs && AlwaysFit && degree > 1 && k.IsEqual(nurbs->Engine().Knots(), tolerance)) {
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        if (k.GetDistinctKnots(values, multiplicities)) {
            for (int v = 1; v + 1 < values.GetCount(); ++v) {
                if (multiplicities[v] != degree) continue;
                const int span = k.FindSpanFromAbove(values[v]);
                if (span == KAM_KnotVector::kOutside) continue;
                const int j = span - degree;
                KAM_Point3d before, joint, after;
                if (j < 1 || j + 1 >= count || !nurbs->GetCV(j - 1, before) || !nurbs->GetCV(j, joint) ||
                    !nurbs->GetCV(j + 1, after))
                    continue;
                if (AngleBetween3d(joint - before, after - joint) < kTangentAngle)
                    RestoreKink(controlPoints, j, degree);
            }
        }
    }

    if (!PassParameters.IsEmpty() && ParameterMode == kFollowInputParameter) {
        KAM_Array<double> at;
        for (const double t : PassParameters)
            if (KAM_IsNumber(t) && (closureOrder >= 0 ? increasing.t0 <= t : increasing.t0 < t) && t < increasing.t1)
                at.Append(t);
        KAM_ObjectArray<KAM_Point3d> targets;
        EvaluateCurvePoints(Curve, at, targets);
        for (int i = 0; i < targets.GetCount(); ++i)
            if (!Usable(targets[i])) return false;
        if (!PassCurveThroughPoints(k, closureOrder, weighted ? &Weights : nullptr, at, targets, controlPoints))
            return false;
    }

    KAM_Array<KAM_Point3d> points;
    for (int i = 0; i < count; ++i) points.Append(controlPoints[i]);
    KAM_NurbsCurve3d_ptr result =
        KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(k, &points, weighted ? &Weights : nullptr));
    if (!result->IsValid()) return false;
    if (count == 2 && result->IsClosed(kDegenerateLength)) return false;
    Result = result;
    if (MeasureDeviation) Measure(pieces, inputIntervals);
    return true;
}

void KAM_Curve3dApproxOperator::Measure(const KAM_ObjectArray<KAM_KnotVector>& pieces,
                                        const KAM_ObjectArray<KAM_Interval>& inputIntervals) {
    const int p = pieces.GetCount();
    MaxDeviation = 0.0;
    bool stale = false;
    if (SampledIntervals.GetCount() != p || InputSamplePoints.GetCount() != p) {
        InputSampleParameters.SetCount(p);
        ResultSampleParameters.SetCount(p);
        InputSamplePoints.SetCount(p);
        SampledIntervals.SetCount(p);
        for (int i = 0; i < p; ++i) SampledIntervals[i] = KAM_Interval();
        stale = true;
    } else {
        InputSampleParameters.SetCount(p);
        ResultSampleParameters.SetCount(p);
    }
    const KAM_Curve3d& input = *Curve;
    const KAM_Curve3d& result = *Result;
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(Curve.Get());
    const bool separate = ParameterMode != kFollowInputParameter || KAM_KindCast<KAM_PolylineCurve3d>(Curve.Get()) ||
                          (nurbs && nurbs->Degree() == 1) || pieces[0].Degree() == 1;
    const bool onBase = KAM_KindCast<KAM_CurveOnCurve3d>(Curve.Get()) || KAM_KindCast<KAM_CurveOnStrip>(Curve.Get());
    for (int i = 0; i < p; ++i) {
        const KAM_Interval range = inputIntervals[i];
        GetCurve3dSampleParameters(Curve, InputSampleParameters[i], &range, kInputSampleMinimum, 0, 0);
        pieces[i].GetSampleParameters(ResultSampleParameters[i], nullptr, 0, kResultValuesPerGap, kResultSampleMaximum);
        KAM_ObjectArray<KAM_Point3d>& inputPoints = *InputSamplePoints[i];
        const bool changed = stale || !SameInterval(SampledIntervals[i], range);
        KAM_Point3d a, b;
        double ta = KAM_UNSET_VALUE, tb = KAM_UNSET_VALUE, deviation = KAM_UNSET_VALUE;
        if (separate) {
            if (changed || inputPoints.GetCount() != InputSampleParameters[i].GetCount()) {
                EvaluateCurvePoints(Curve, InputSampleParameters[i], inputPoints);
                ++m_inputEvaluations;
                SampledIntervals[i] = range;
            }
            EvaluateCurvePoints(Result, ResultSampleParameters[i], ResultSamplePoints);
            if (ParameterMode != kFollowInputParameter)
                deviation =
                    MaxDeviationBetweenCurves3d(input, result, InputSampleParameters[i], ResultSampleParameters[i],
                                                inputPoints, ResultSamplePoints, &a, &b, &ta, &tb);
            else
                deviation = MaxDeviationBetweenCurvesByDomainMap3d(input, result, InputSampleParameters[i],
                                                                   ResultSampleParameters[i], inputPoints,
                                                                   ResultSamplePoints, &a, &b, &ta, &tb);
        } else {
            const bool useResult = ResultSampleParameters[i].GetCount() > InputSampleParameters[i].GetCount();
            const KAM_Array<double>& common = useResult ? ResultSampleParameters[i] : InputSampleParameters[i];
            if (changed || useResult || inputPoints.GetCount() != common.GetCount()) {
                EvaluateCurvePoints(Curve, common, inputPoints);
                ++m_inputEvaluations;
                SampledIntervals[i] = useResult ? KAM_Interval() : range;
            }
            if (onBase)
                ResultSamplePoints.SetCount(0);
            else
                EvaluateCurvePoints(Result, common, ResultSamplePoints);
            deviation = MaxDeviationBetweenCurvesOnCommonParameters3d(input, result, common, inputPoints,
                                                                      ResultSamplePoints, &a, &b, &ta, &tb);
        }
        if (ParameterMode == kFollowInputParameter && !onBase && KAM_IsNumber(deviation) && KAM_IsNumber(ta) &&
            KAM_IsNumber(tb) && !FacingPair(input, result, ta, tb, deviation)) {
            // The windowed measure found each foot near the sample's own parameter, and its pair lies
            // farther apart than either point lies from the other curve: on a fit that strays from
            // the input's parameter its figure is no gap. Measured again without windows.
            KAM_ObjectArray<KAM_Point3d> inputSamples, resultSamples;
            EvaluateCurvePoints(Curve, InputSampleParameters[i], inputSamples);
            EvaluateCurvePoints(Result, ResultSampleParameters[i], resultSamples);
            deviation = MaxDeviationBetweenCurves3d(input, result, InputSampleParameters[i], ResultSampleParameters[i],
                                                    inputSamples, resultSamples, &a, &b, &ta, &tb);
        }
        if (KAM_IsNumber(deviation) && KAM_IsNumber(ta) && KAM_IsNumber(tb)) {
            const KAM_Interval resultRange = pieces[i].Domain();
            const int samples = std::max(InputSampleParameters[i].GetCount(), ResultSampleParameters[i].GetCount());
            const double inputStep = range.Length() / std::max(samples - 1, 1);
            const double resultStep = resultRange.Length() / std::max(samples - 1, 1);
            double x = ta, foot = tb;
            const double forward = PolishGap(input, result, range, resultRange, inputStep, x, foot);
            double y = tb, back = ta;
            const double backward = onBase ? -1.0 : PolishGap(result, input, resultRange, range, resultStep, y, back);
            if (forward > deviation && forward >= backward) {
                deviation = forward, ta = x, tb = foot;
            } else if (backward > deviation) {
                deviation = backward, ta = back, tb = y;
            }
            if (ParameterMode == kFollowInputParameter) {
                // The fit's parameter follows the input's: a sample's foot starts at its own parameter.
                double px = ta, pf = tb;
                const double peak =
                    PolishPeaks(input, result, InputSampleParameters[i], range, resultRange, deviation, px, pf);
                if (peak > deviation) deviation = peak, ta = px, tb = pf;
                if (!onBase) {
                    const double back2 =
                        PolishPeaks(result, input, ResultSampleParameters[i], resultRange, range, deviation, px, pf);
                    if (back2 > deviation) deviation = back2, ta = pf, tb = px;
                }
            }
            a = input.PointAt(ta, 0);
            b = result.PointAt(tb, 0);
        }
        if (KAM_IsNumber(deviation) && deviation > MaxDeviation) {
            MaxDeviation = deviation;
            InputPointAtMax = a;
            ResultPointAtMax = b;
            InputParameterAtMax = ta;
            ResultParameterAtMax = tb;
        }
    }
}

int MinPeriodicContinuity(const KAM_ObjectArray<KAM_NurbsCurve3d_ptr>& curves) {
    if (curves.GetCount() == 0) return -1;
    int m = 31;
    for (int i = 0; i < curves.GetCount() && m >= 0; ++i)
        m = curves[i] ? std::min(m, curves[i]->Engine().PeriodicContinuity()) : -1;
    return m;
}

int MinStripClosedContinuity(const KAM_ObjectArray<KAM_Strip_ptr>& strips) {
    if (strips.GetCount() == 0) return -1;
    int m = 31;
    for (int i = 0; i < strips.GetCount() && m >= 0; ++i)
        m = strips[i] ? std::min(m, strips[i]->ClosedContinuity()) : -1;
    return m;
}
