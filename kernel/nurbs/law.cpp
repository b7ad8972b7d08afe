// Scalar laws through samples and the reparametrization laws (speed balancing, midpoint, thirds).
#include "kernel/nurbs/law.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/base/matrix.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"

namespace {

// The alternating sum of the secant slopes of a periodic quadratic counts as zero below this
// fraction of the mean slope: the balanced solution is then periodic enough.
constexpr double kAlternatingSlopeFraction = 1e-4;

bool SamplesOk(const KAM_Array<double>& parameters, const KAM_Array<double>& values) {
    const int n = parameters.GetCount();
    if (n < 2 || values.GetCount() != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!KAM_IsNumber(parameters[i]) || !KAM_IsNumber(values[i])) return false;
        if (i > 0 && !(parameters[i - 1] < parameters[i])) return false;
    }
    return true;
}

// The law goes to the output only when it is valid.
bool Publish(KAM_NurbsCurve1d* curve, KAM_Curve1d_ptr& law) {
    KAM_NurbsCurve1d_ptr held;
    held = curve;
    if (!held || !held->IsValid()) return false;
    law = held;
    return true;
}

bool LinearLaw(const KAM_Array<double>& parameters, const KAM_Array<double>& values, KAM_Curve1d_ptr& law) {
    const KAM_KnotVector knots(1, parameters, false);
    if (!knots.IsValid(false)) return false;
    return Publish(new KAM_NurbsCurve1d(knots, values), law);
}

bool Monotone(const KAM_Array<double>& c) {
    bool up = true, down = true;
    for (int i = 1; i < c.GetCount(); ++i) {
        up = up && c[i] >= c[i - 1];
        down = down && c[i] <= c[i - 1];
    }
    return up || down;
}

// Interior control values c1 .. cn-1 of the quadratic as the mean, weighted by span length, of the
// interpolants that put span K's control value at the mean of its samples.
void BalancedQuadratic(const KAM_Array<double>& p, const KAM_Array<double>& v, KAM_Array<double>& c) {
    const int n = p.GetCount();
    const double total = p[n - 1] - p[0];
    KAM_Array<double> particular(n + 1);
    particular.SetCount(n + 1);
    for (int j = 1; j <= n - 1; ++j) c[j] = 0.0;
    auto dt = [&](int i) { return p[i + 1] - p[i]; };
    for (int k = 0; k <= n - 2; ++k) {
        double* q = particular.GetData();
        q[k + 1] = (v[k] + v[k + 1]) / 2;
        for (int j = k; j >= 1; --j) q[j] = ((dt(j - 1) + dt(j)) * v[j] - dt(j - 1) * q[j + 1]) / dt(j);
        for (int j = k + 1; j <= n - 2; ++j) q[j + 1] = ((dt(j - 1) + dt(j)) * v[j] - dt(j) * q[j]) / dt(j - 1);
        const double weight = dt(k) / total;
        for (int j = 1; j <= n - 1; ++j) c[j] += weight * q[j];
    }
}

// The periodic quadratic for an even sample count: the interior interpolation conditions and equal
// end slopes, a square system in c1 .. cn-1.
bool PeriodicQuadratic(const KAM_Array<double>& p, const KAM_Array<double>& v, KAM_Array<double>& c) {
    const int n = p.GetCount();
    const int m = n - 1;
    auto dt = [&](int i) { return p[i + 1] - p[i]; };
    KAM_Matrix<double> a(m, m), b(m, 1), x(m, 1);
    if (a.Rows() != m || b.Rows() != m || x.Rows() != m) return false;
    for (int i = 1; i <= n - 2; ++i) {
        a(i - 1, i - 1) += dt(i);
        a(i - 1, i) += dt(i - 1);
        b(i - 1, 0) = (dt(i - 1) + dt(i)) * v[i];
    }
    a(m - 1, 0) += dt(n - 2);
    a(m - 1, m - 1) += dt(0);
    b(m - 1, 0) = dt(n - 2) * v[0] + dt(0) * v[n - 1];
    if (!a.SolveLeastSquares(b, x)) return false;
    for (int j = 1; j <= m; ++j) c[j] = x(j - 1, 0);
    return true;
}

// The slope third q of the cubic at a sample between spans with rises dv0, dv1 over dt0, dt1,
// limited by half of each secant slope in turn.
double LimitedSlopeThird(double dv0, double dt0, double dv1, double dt1) {
    double q = (dv0 + dv1) / (3 * (dt0 + dt1));
    const double s0 = dv0 / dt0, s1 = dv1 / dt1;
    if (std::fabs(q) > std::fabs(s0 / 2)) q = s0 / 2;
    if (std::fabs(q) > std::fabs(s1 / 2)) q = s1 / 2;
    return q;
}

bool UsableInterval(const KAM_Interval& interval) {
    return KAM_IsNumber(interval.t0) && KAM_IsNumber(interval.t1) && interval.t0 < interval.t1;
}

// A rational single span of the degree over the interval, first and last value at its ends, the
// middle values given; then the weights, each refused one (not positive) left at 1.0.
bool ReparametrizationLaw(const KAM_Interval& interval, int degree, const double* middle, const double* weights,
                          KAM_Curve1d_ptr& law) {
    const KAM_KnotVector knots(degree, interval);
    if (!knots.IsValid(false)) return false;
    KAM_NurbsCurve1d_ptr curve;
    curve = new KAM_NurbsCurve1d(knots, true);
    if (!curve || curve->Count() != degree + 1) return false;
    bool ok = curve->SetValue(0, interval.t0) && curve->SetValue(degree, interval.t1);
    for (int i = 1; i < degree; ++i) ok = ok && curve->SetValue(i, middle[i - 1]);
    if (!ok) return false;
    for (int i = 0; i <= degree; ++i) (void)curve->Engine().SetWeight(i, weights[i]);  // a refused weight stays 1.0
    if (!curve->IsValid()) return false;
    law = curve;
    return true;
}

}  // namespace

bool InterpolateLawCurve(const KAM_Array<double>& parameters, const KAM_Array<double>& values, KAM_Curve1d_ptr& law) {
    if (!SamplesOk(parameters, values)) return false;
    return LinearLaw(parameters, values, law);
}

bool InterpolateLawQuadratic(const KAM_Array<double>& parameters, const KAM_Array<double>& values, bool periodic,
                             KAM_Curve1d_ptr& law) {
    if (!SamplesOk(parameters, values)) return false;
    KAM_Array<double> params(parameters), vals(values);
    int count = params.GetCount();
    bool solvePeriodic = false;
    if (periodic) {
        if (count % 2 == 1) {
            double alternating = 0.0;
            for (int i = 0; i <= count - 2; ++i) {
                const double slope = (vals[i + 1] - vals[i]) / (params[i + 1] - params[i]);
                alternating += (i % 2 == 0) ? slope : -slope;
            }
            const double mean = (vals[count - 1] - vals[0]) / (params[count - 1] - params[0]);
            if (std::fabs(alternating) >= kAlternatingSlopeFraction * std::fabs(mean)) {
                int steepest = 0;
                for (int i = 1; i <= count - 2; ++i)
                    if (std::fabs(vals[i + 1] - vals[i]) > std::fabs(vals[steepest + 1] - vals[steepest])) steepest = i;
                params.Insert(steepest + 1, params[steepest] + (params[steepest + 1] - params[steepest]) / 2);
                vals.Insert(steepest + 1, vals[steepest] + (vals[steepest + 1] - vals[steepest]) / 2);
                count = params.GetCount();
                solvePeriodic = true;
            }
        } else {
            solvePeriodic = true;
        }
    }
    KAM_Array<double> coefficients(count + 1);
    coefficients.SetCount(count + 1);
    coefficients[0] = vals[0];
    coefficients[count] = vals[count - 1];
    if (solvePeriodic) {
        if (!PeriodicQuadratic(params, vals, coefficients)) return false;
    } else {
        BalancedQuadratic(params, vals, coefficients);
    }
    for (const double x : coefficients)
        if (!std::isfinite(x)) return false;
    const KAM_KnotVector knots(2, params, false);
    if (!knots.IsValid(false) || !Publish(new KAM_NurbsCurve1d(knots, coefficients), law)) return false;
    return Monotone(coefficients);
}

bool InterpolateLawCubic(const KAM_Array<double>& parameters, const KAM_Array<double>& values, bool periodic,
                         KAM_Curve1d_ptr& law) {
    if (!SamplesOk(parameters, values)) return false;
    const KAM_Array<double>& params = parameters;
    const KAM_Array<double>& vals = values;
    const int count = params.GetCount();
    auto dt = [&](int i) { return params[i + 1] - params[i]; };
    auto dv = [&](int i) { return vals[i + 1] - vals[i]; };

    KAM_Array<int> multiplicities(count);
    multiplicities.SetCount(count);
    for (int i = 0; i < count; ++i) multiplicities[i] = (i == 0 || i == count - 1) ? 3 : 2;
    const KAM_KnotVector knots(3, params, multiplicities);
    if (!knots.IsValid(false) || knots.Count() != 2 * count) return false;

    KAM_Array<double> coefficients(2 * count);
    coefficients.SetCount(2 * count);
    coefficients[0] = vals[0];
    coefficients[2 * count - 1] = vals[count - 1];
    for (int i = 1; i <= count - 2; ++i) {
        const double slope = LimitedSlopeThird(dv(i - 1), dt(i - 1), dv(i), dt(i));
        coefficients[2 * i] = vals[i] - dt(i - 1) * slope;
        coefficients[2 * i + 1] = vals[i] + dt(i) * slope;
    }
    if (periodic) {
        const double slope = LimitedSlopeThird(dv(count - 2), dt(count - 2), dv(0), dt(0));
        coefficients[2 * count - 2] = vals[count - 1] - dt(count - 2) * slope;
        coefficients[1] = vals[0] + dt(0) * slope;
    } else if (count == 2) {
        // One span without interior samples: the two end rules together give the straight line.
        coefficients[1] = (2 * vals[0] + vals[1]) / 3;
        coefficients[2] = (vals[0] + 2 * vals[1]) / 3;
    } else {
        coefficients[1] = (vals[0] + coefficients[2]) / 2;
        coefficients[2 * count - 2] = (coefficients[2 * count - 3] + vals[count - 1]) / 2;
    }
    for (const double x : coefficients)
        if (!std::isfinite(x)) return false;
    return Publish(new KAM_NurbsCurve1d(knots, coefficients), law);
}

bool InterpolateLaw(const KAM_Array<double>& parameters, const KAM_Array<double>& values, bool periodic, bool cubicOnly,
                    KAM_Curve1d_ptr& law) {
    if (!SamplesOk(parameters, values)) return false;
    if (parameters.GetCount() == 2) return LinearLaw(parameters, values, law);
    KAM_Curve1d_ptr result;
    if (cubicOnly || !InterpolateLawQuadratic(parameters, values, periodic, result)) {
        if (!InterpolateLawCubic(parameters, values, periodic, result)) return false;
    }
    law = result;
    return true;
}

namespace {

// Pieces of a law meet where their end values agree to the parameter tolerance.
constexpr double kJoinTolerance = KAM_PARAMETER_TOLERANCE;

KAM_Array<double> Slice(const KAM_Array<double>& list, int from, int to) {
    KAM_Array<double> out(to - from + 1);
    for (int i = from; i <= to; ++i) out.Append(list[i]);
    return out;
}

// A new law holding a copy of the NURBS law.
KAM_NurbsCurve1d_ptr CopyLaw(const KAM_Curve1d_ptr& law) {
    KAM_NurbsCurve1d_ptr copy;
    if (const KAM_NurbsCurve1d* nurbs = KAM_KindCast<KAM_NurbsCurve1d>(law)) copy = new KAM_NurbsCurve1d(*nurbs);
    return copy;
}

// b joined after a, where a ends with b's first value and both are clamped: the common degree is
// the larger one and the joint a knot of full multiplicity (C0). Empty when that cannot be built.
KAM_NurbsCurve1d_ptr JoinLaws(const KAM_NurbsCurve1d& a, const KAM_NurbsCurve1d& b) {
    KAM_NurbsCurve1d_ptr joined;
    KAM_NurbsCurve1d first(a), second(b);
    if (first.Engine().IsRational() || second.Engine().IsRational()) return joined;
    const int d = std::max(first.Degree(), second.Degree());
    if (!first.Engine().IncreaseDegree(d) || !second.Engine().IncreaseDegree(d)) return joined;
    if (!first.Engine().Knots().IsClamped(1) || !second.Engine().Knots().IsClamped(0)) return joined;
    KAM_Array<double> ka, kb, va, vb;
    if (!first.Engine().Knots().GetKnots(ka) || !second.Engine().Knots().GetKnots(kb) || !first.GetValues(va) ||
        !second.GetValues(vb))
        return joined;
    if (std::fabs(va[va.GetCount() - 1] - vb[0]) > kJoinTolerance) return joined;
    const double shift = first.Domain().t1 - second.Domain().t0;
    for (int i = d; i < kb.GetCount(); ++i) ka.Append(kb[i] + shift);
    for (int i = 1; i < vb.GetCount(); ++i) va.Append(vb[i]);
    KAM_KnotVector knots;
    knots.SetDegree(d);
    knots.SetCount(va.GetCount());
    if (!knots.Allocate() || !knots.SetKnots(ka)) return joined;
    joined = new KAM_NurbsCurve1d(knots, va);
    if (!joined->IsValid()) joined.Reset();
    return joined;
}

// The laws through the samples between consecutive breaks, each open, joined at the breaks.
bool FitPieces(const KAM_Array<double>& p, const KAM_Array<double>& v, const KAM_Array<int>& breaks, bool cubicOnly,
               KAM_NurbsCurve1d_ptr& result) {
    for (int k = 0; k + 1 < breaks.GetCount(); ++k) {
        KAM_Curve1d_ptr piece;
        if (!InterpolateLaw(Slice(p, breaks[k], breaks[k + 1]), Slice(v, breaks[k], breaks[k + 1]), false, cubicOnly,
                            piece))
            return false;
        if (k == 0) {
            result = CopyLaw(piece);
            if (!result) return false;
        } else {
            result = JoinLaws(*result, static_cast<const KAM_NurbsCurve1d&>(*piece));
            if (!result) return false;
        }
    }
    return result && result->IsValid();
}

}  // namespace

bool FitLawCurve(const KAM_Array<double>& parameters, const KAM_Array<int>& marks, int threshold,
                 const KAM_Array<double>& values, bool periodic, bool cubicOnly, KAM_Curve1d_ptr& law) {
    const int sampleCount = parameters.GetCount();
    if (marks.GetCount() != sampleCount || !SamplesOk(parameters, values)) return false;
    KAM_Array<int> breaks;
    breaks.Append(0);
    for (int i = 1; i <= sampleCount - 2; ++i)
        if (marks[i] >= threshold) breaks.Append(i);
    breaks.Append(sampleCount - 1);
    if (breaks.GetCount() == 2) return InterpolateLaw(parameters, values, periodic, cubicOnly, law);
    if (breaks.GetCount() == sampleCount) return InterpolateLawCurve(parameters, values, law);
    const KAM_Array<double>& params = parameters;
    const KAM_Array<double>& vals = values;
    if (!periodic) {
        KAM_NurbsCurve1d_ptr result;
        if (!FitPieces(params, vals, breaks, cubicOnly, result)) return false;
        law = result;
        return true;
    }

    // One period from the first interior break on: the samples after it, then those up to it
    // moved on by a period. The old seam is no break of its own.
    const int seamBreak = breaks[1];
    const double period = params[sampleCount - 1] - params[0], rise = vals[sampleCount - 1] - vals[0];
    KAM_Array<double> rotatedParams(sampleCount), rotatedValues(sampleCount);
    KAM_Array<int> rotatedMarks(sampleCount);
    for (int i = seamBreak; i <= sampleCount - 1; ++i) {
        rotatedParams.Append(params[i]);
        rotatedValues.Append(vals[i]);
        rotatedMarks.Append(i == sampleCount - 1 ? 1 : marks[i]);
    }
    for (int i = 1; i <= seamBreak; ++i) {
        rotatedParams.Append(params[i] + period);
        rotatedValues.Append(vals[i] + rise);
        rotatedMarks.Append(marks[i]);
    }
    KAM_Curve1d_ptr rotated;
    if (!FitLawCurve(rotatedParams, rotatedMarks, threshold, rotatedValues, false, cubicOnly, rotated)) return false;
    const KAM_NurbsCurve1d_ptr fit = CopyLaw(rotated);
    if (!fit) return false;

    // Cut at the old seam; the part above it moves back by one period in front of the part below.
    KAM_NurbsCurve1d_ptr lower, upper;
    lower = new KAM_NurbsCurve1d(*fit);
    upper = new KAM_NurbsCurve1d(*fit);
    if (!KAM_NurbsCurveBase::Split(fit->Engine(), params[sampleCount - 1], lower->Engine(), upper->Engine(),
                                   kJoinTolerance))
        return false;
    if (!lower->SetValue(lower->Count() - 1, vals[sampleCount - 1])) return false;
    KAM_Array<double> coefficients;
    if (!upper->GetValues(coefficients)) return false;
    const int count = coefficients.GetCount();
    for (int i = 1; i + 1 < count; ++i) coefficients[i] -= rise;
    coefficients[0] = vals[0];
    coefficients[count - 1] = vals[seamBreak];
    for (int i = 0; i < count; ++i)
        if (!upper->SetValue(i, coefficients[i])) return false;
    KAM_Array<double> knots;
    KAM_KnotVector& upperKnots = upper->Engine().Knots();
    if (!upperKnots.GetKnots(knots)) return false;
    int j = 0;
    for (int k = 0; k < knots.GetCount(); ++k) {
        knots[k] -= period;
        // Rounding of the shift must not leave a knot beside the sample it belongs to.
        while (j <= seamBreak && params[j] < knots[k] - KAM_ZERO_TOLERANCE) ++j;
        if (j <= seamBreak && std::fabs(knots[k] - params[j]) <= KAM_ZERO_TOLERANCE) knots[k] = params[j];
        if (k > 0 && knots[k] < knots[k - 1]) return false;
    }
    if (!upperKnots.SetKnots(knots)) return false;
    upper->Engine().InvalidateCache();
    const KAM_NurbsCurve1d_ptr joined = JoinLaws(*upper, *lower);
    if (!joined) return false;
    law = joined;
    return true;
}

bool CreateSpeedBalancingLaw(const KAM_Interval& interval, double s0, double s1, KAM_Curve1d_ptr& law) {
    if (!UsableInterval(interval) || !KAM_IsNumber(s0) || !KAM_IsNumber(s1) || !(s0 > 0) || !(s1 > 0)) return false;
    const double weights[2] = {std::sqrt(s0), std::sqrt(s1)};
    return ReparametrizationLaw(interval, 1, nullptr, weights, law);
}

bool CreateMidpointLaw(const KAM_Interval& interval, double m, KAM_Curve1d_ptr& law) {
    if (!UsableInterval(interval) || !KAM_IsNumber(m) || !(interval.t0 < m && m < interval.t1)) return false;
    const double weights[2] = {interval.t1 - m, m - interval.t0};
    return ReparametrizationLaw(interval, 1, nullptr, weights, law);
}

bool CreateThirdPointsLaw(const KAM_Interval& interval, double a, double b, KAM_Curve1d_ptr& law) {
    const double t0 = interval.t0, t1 = interval.t1;
    if (!UsableInterval(interval) || !KAM_IsNumber(a) || !KAM_IsNumber(b) || !(t0 < a && a < b && b < t1)) return false;
    const double middle[1] = {(a + b) / 2};
    const double weights[3] = {2 * (b - a) * (5 * t1 - a - 4 * b), 15 * (t1 - b) * (a - t0) - (t1 - t0) * (b - a),
                               2 * (b - a) * (4 * a + b - 5 * t0)};
    return ReparametrizationLaw(interval, 2, middle, weights, law);
}
