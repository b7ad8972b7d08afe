// KAM_SurfaceCurveApproxOperator: exact refinement, the piecewise parameter-plane fit, the closure
// treatment and the deviation in space; ApproximateSurfaceCurve, the fairing-weight driver.
#include "kernel/fitting/surface_curve_approx_operator.h"

#include <cfloat>
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/fitting/bezier_interpolation.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/curve_deviation.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/curve_over_surface.h"

namespace {

// Knot comparisons are relative to the length of the working interval.
constexpr double kKnotToleranceFactor = KAM_ZERO_TOLERANCE;
// Weights of the fit rows: end points, interior points, end derivatives, interior derivatives.
constexpr double kEndPointWeight = 10.0;
constexpr double kInteriorPointWeight = 1.0;
constexpr double kEndDerivativeWeight = 1.0;
constexpr double kInteriorDerivativeWeight = 0.1;
// Single-span interpolation handles Bezier spans up to this degree.
constexpr int kMaxInterpolationDegree = 5;
// A two-point result whose ends lie this close is no curve.
constexpr double kDegenerateLength = KAM_ZERO_TOLERANCE;
// Deviation samples: at least 30 of the input; the result's knots with every gap cut in four, at most 400.
constexpr int kMinimumInputSamples = 30;
constexpr int kResultCutsPerGap = 4;
constexpr int kMaximumResultSamples = 400;
constexpr int kNoMaximum = 2147483647;
// The driver's start deviation and the improvement a pass must make: 1 % of the tolerance.
constexpr double kNoDeviation = DBL_MAX;
constexpr double kImprovementFraction = 0.01;
// Fairing weights above this are halved; below it they drop to 0.
constexpr double kWeightFloor = 0.01;

bool IsUsable(const KAM_Point2d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y); }

// The surface and, for a curve on surface with a NURBS parameter curve, that curve.
bool ReadInput(const KAM_Curve3d_ptr& input, KAM_Surface_ptr& surface, const KAM_NurbsCurve2d** curve2d,
               KAM_Curve2d_ptr& parameterCurve, const KAM_CurveOverSurface** over) {
    *curve2d = nullptr;
    *over = nullptr;
    if (!input) return false;
    if (const KAM_CurveOnSurface* on = KAM_KindCast<KAM_CurveOnSurface>(input)) {
        surface = on->Surface();
        parameterCurve = on->Curve2d();
        *curve2d = KAM_KindCast<KAM_NurbsCurve2d>(parameterCurve);
        return surface && parameterCurve;
    }
    if (const KAM_CurveOverSurface* o = KAM_KindCast<KAM_CurveOverSurface>(input)) {
        surface = o->Surface();
        *over = o;
        return surface && o->IsValid();
    }
    return false;
}

// Sample parameters of the input over an interval: curves on and over surfaces through their
// underlying curves, whose own sampling rule the kernel's sampler does not know.
void InputSampleParameters(const KAM_Curve3d_ptr& input, const KAM_Interval& interval, KAM_Array<double>& out) {
    out.SetCount(0);
    if (const KAM_CurveOnSurface* on = KAM_KindCast<KAM_CurveOnSurface>(input))
        GetCurve2dSampleParameters(on->Curve2d(), out, &interval, kMinimumInputSamples, 0, kNoMaximum);
    else if (const KAM_CurveOverSurface* over = KAM_KindCast<KAM_CurveOverSurface>(input))
        GetCurve3dSampleParameters(over->Curve(), out, &interval, kMinimumInputSamples, 0, kNoMaximum);
    if (out.GetCount() >= 2) return;
    // Evenly spaced when the underlying curve gives nothing.
    out.SetCount(0);
    for (int i = 0; i < kMinimumInputSamples; ++i) out.Append(interval.ParameterAt(i / (kMinimumInputSamples - 1.0)));
}

bool AllPointsUsable(const KAM_ObjectArray<KAM_Point3d>& points) {
    for (int i = 0; i < points.GetCount(); ++i)
        if (!KAM_IsNumber(points[i].x) || !KAM_IsNumber(points[i].y) || !KAM_IsNumber(points[i].z)) return false;
    return true;
}

}  // namespace

KAM_SurfaceCurveApproxOperator::KAM_SurfaceCurveApproxOperator() : m_knots(1, KAM_Interval(0.0, 1.0)) {}

void KAM_SurfaceCurveApproxOperator::ClearInputCaches() {
    m_inputPoints.SetCount(0);
    m_sampleIntervals.SetCount(0);
}

bool KAM_SurfaceCurveApproxOperator::Approximate() {
    m_produced = Run();
    if (!m_produced) {
        m_result = KAM_Curve3d_ptr();
        m_maxDeviation = KAM_UNSET_VALUE;
    }
    return m_produced;
}

bool KAM_SurfaceCurveApproxOperator::Run() {
    KAM_Surface_ptr surface;
    KAM_Curve2d_ptr parameterCurve;
    const KAM_NurbsCurve2d* curve2d = nullptr;
    const KAM_CurveOverSurface* over = nullptr;
    if (!ReadInput(m_input, surface, &curve2d, parameterCurve, &over)) return false;

    const bool intervalSet = m_interval.IsSet();
    const KAM_Interval working = intervalSet ? m_interval : m_input->Domain();
    KAM_KnotVector knots(m_knots);
    if (knots.Degree() >= 1 && working.IsSet() && !knots.SetDomain(working.Min(), working.Max())) return false;
    const int W0 = knots.PeriodicContinuity();
    const double X = (working.IsSet() ? std::fabs(working.t1 - working.t0) : KAM_UNSET_VALUE) * kKnotToleranceFactor;
    const KAM_Interval increasing(working.Min(), working.Max());

    if (curve2d && working.IsSet()) {
        KAM_KnotVector own = curve2d->Engine().Knots();
        KAM_KnotVector adjusted(own);
        bool possible = true;
        const KAM_Interval ownDomain = adjusted.Domain();
        if (!(KAM_IsExactly(ownDomain.t0, increasing.t0) && KAM_IsExactly(ownDomain.t1, increasing.t1)))
            possible = adjusted.Trim(increasing, X);
        if (possible && adjusted.Degree() < knots.Degree()) possible = adjusted.IncreaseDegree(knots.Degree());
        if (possible && adjusted.PeriodicContinuity() > W0) possible = adjusted.MakePeriodic(W0);
        KAM_Array<double> missing;
        if (possible) possible = knots.IsEqual(adjusted, X) || knots.GetMissingKnots(adjusted, missing, X);
        if (possible) {
            KAM_Curve3d_ptr exact;
            if (own.IsEqual(knots, X)) {
                exact = m_input;
            } else {
                KAM_NurbsCurve2d_ptr copy = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(*curve2d));
                KAM_NurbsCurveBase& engine = copy->Engine();
                bool ok = true;
                const KAM_Interval d = copy->Domain();
                if (!(KAM_IsExactly(d.t0, increasing.t0) && KAM_IsExactly(d.t1, increasing.t1)))
                    ok = engine.Trim(increasing, X);
                if (ok && engine.Knots().Degree() < knots.Degree()) ok = engine.IncreaseDegree(knots.Degree());
                if (ok && engine.PeriodicContinuity() > W0) ok = engine.SetPeriodicContinuity(W0);
                if (ok && missing.GetCount() > 0) ok = InsertKnotsAt(engine, missing, X);
                if (ok && copy->IsValid())
                    exact = KAM_Curve3d_ptr::Adopt(new KAM_CurveOnSurface(copy, surface, false, false));
            }
            if (exact && exact->IsValid()) {
                m_result = exact;
                if (m_measureDeviation) m_maxDeviation = 0.0;
                return true;
            }
            // An exact refinement that could not be built falls through to the fit.
        }
    }

    if (!working.IsSet() || knots.SpanCount() == 0) return false;
    const int degree = knots.Degree(), count = knots.Count();

    int W = W0;
    bool treatClosed = false;
    if (m_closed && count > 3) {
        if (W == 0) {
            const KAM_Interval domain = m_input->Domain();
            const bool whole = KAM_IsExactly(domain.t0, working.t0) && KAM_IsExactly(domain.t1, working.t1);
            treatClosed = whole && AngleBetween3d(m_input->DerivativeAt(working.Max(), 0),
                                                  m_input->DerivativeAt(working.Min(), 0)) < kClosureAngle;
        }
    } else {
        W = KAM_KnotVector::kNotPeriodic;
    }
    const bool singleSpan = knots.SpanCount() == 1 && degree <= kMaxInterpolationDegree && W < 0 && !treatClosed;

    KAM_ObjectArray<KAM_KnotVector> pieces;
    if (!knots.SplitAtBreakpoints(pieces) || pieces.GetCount() == 0) return false;
    const int pieceCount = pieces.GetCount();
    const int seam = pieceCount == 1 ? W : KAM_KnotVector::kNotPeriodic;

    KAM_Array<KAM_Point2d> controlPoints;
    controlPoints.SetCount(count);
    int next = 0;
    const KAM_ArrayHolder<KAM_Point2d> noTangents;
    const KAM_Array<double> noParameters;
    for (int k = 0; k < pieceCount; ++k) {
        const KAM_KnotVector& piece = pieces[k];
        KAM_Array<double> parameters;
        piece.GetSpanParameters(parameters, seam, singleSpan ? 0 : 2);
        KAM_ArrayHolder<KAM_Point2d> samples;
        if (over) {
            KAM_Array<KAM_Point2d> feet;
            if (!over->ProjectPoints(parameters, feet)) return false;
            for (int i = 0; i < feet.GetCount(); ++i) samples.Append(feet[i]);
        } else {
            EvaluateCurve2dPoints(parameterCurve, parameters, *samples);
        }
        if (samples.GetCount() != parameters.GetCount()) return false;
        for (int i = 0; i < samples.GetCount(); ++i)
            if (!IsUsable(samples[i])) return false;
        KAM_ArrayHolder<KAM_Point2d> fitted;
        bool ok = false;
        if (singleSpan) {
            // The interpolation adds into its output, which starts at zero.
            fitted.SetCount(samples.GetCount());
            for (int i = 0; i < fitted.GetCount(); ++i) fitted[i] = KAM_Point2d(0.0, 0.0);
            ok = BezierFromInterpolationPoints2d(samples, fitted) && fitted.GetCount() == piece.Count();
        } else {
            fitted.SetCount(piece.Count());
            const int mode = samples.GetCount() > 0 ? 2 : 0;
            ok = SolveCurveFit2d(mode, samples, parameters, noTangents, noParameters, piece, seam, nullptr, fitted,
                                 m_fairingWeights[0], m_fairingWeights[1], m_fairingWeights[2], kEndPointWeight,
                                 kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight);
        }
        // A failed fit leaves control points that describe nothing: no result from this run.
        if (!ok || next + fitted.GetCount() > count) return false;
        for (int i = 0; i < fitted.GetCount(); ++i) {
            if (!IsUsable(fitted[i])) return false;
            controlPoints[next + i] = fitted[i];
        }
        next += fitted.GetCount() - 1;
    }

    if (treatClosed && count >= 4) {
        KAM_Point2d* P = controlPoints.GetData();
        const int n = count;
        const double e = Distance2d(P[n - 1], P[n - 2]), f = Distance2d(P[0], P[1]), s = e + f;
        if (s > 0.0) {
            if (degree >= 3) {
                const KAM_Point2d D = P[1] - P[n - 2];
                P[n - 2] = P[n - 1] - D * (e / s);
                P[1] = P[0] + D * (f / s);
            } else {
                const KAM_Point2d Q = (e * P[1] + f * P[n - 2]) * (1.0 / s);
                P[0] = P[n - 1] = Q;
            }
        }
    }

    KAM_NurbsCurve2d_ptr curve = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(knots, &controlPoints, nullptr));
    if (!curve->IsValid()) return false;
    if (count == 2 && curve->IsClosed(kDegenerateLength)) return false;
    KAM_Surface_ptr carrier;
    if (const KAM_Geometry_ptr copy = surface->Duplicate()) carrier = KAM_Surface_ptr(KAM_KindCast<KAM_Surface>(copy));
    if (!carrier) return false;
    KAM_Curve3d_ptr result = KAM_Curve3d_ptr::Adopt(new KAM_CurveOnSurface(curve, carrier, true, false));
    if (!result->IsValid()) return false;

    m_result = result;
    // A result whose distance from the input cannot be told is no result.
    return !m_measureDeviation || Measure(pieces, curve2d ? curve2d->Engine().Knots().Degree() : 0, degree);
}

bool KAM_SurfaceCurveApproxOperator::Measure(const KAM_ObjectArray<KAM_KnotVector>& pieces, int inputDegree,
                                             int resultDegree) {
    m_maxDeviation = 0.0;
    const int n = pieces.GetCount();
    m_inputParameters.SetCount(n);
    m_resultParameters.SetCount(n);
    if (m_inputPoints.GetCount() != n || m_sampleIntervals.GetCount() != n) {
        m_inputPoints.SetCount(n);
        m_sampleIntervals.SetCount(n);
        for (int k = 0; k < n; ++k) m_sampleIntervals[k] = KAM_Interval();
    }
    const bool isOver = KAM_KindCast<KAM_CurveOverSurface>(m_input) != nullptr;
    for (int k = 0; k < n; ++k) {
        const KAM_Interval domain = pieces[k].Domain();
        KAM_Array<double>& pIn = m_inputParameters[k];
        KAM_Array<double>& pOut = m_resultParameters[k];
        InputSampleParameters(m_input, domain, pIn);
        pOut.SetCount(0);
        pieces[k].GetSampleParameters(pOut, nullptr, 0, kResultCutsPerGap, kMaximumResultSamples);
        if (pIn.GetCount() < 2 || pOut.GetCount() < 2) return false;
        const KAM_Interval& cached = m_sampleIntervals[k];
        const bool cacheHolds =
            cached.IsSet() && KAM_IsExactly(cached.t0, domain.t0) && KAM_IsExactly(cached.t1, domain.t1);
        double d = KAM_UNSET_VALUE;
        if (inputDegree == 1 || resultDegree == 1) {
            if (!cacheHolds) EvaluateCurvePoints(m_input, pIn, *m_inputPoints[k]);
            m_sampleIntervals[k] = domain;
            EvaluateCurvePoints(m_result, pOut, m_resultPoints);
            d = MaxDeviationBetweenCurvesByDomainMap3d(*m_input, *m_result, pIn, pOut, *m_inputPoints[k],
                                                       m_resultPoints, nullptr, nullptr, nullptr, nullptr);
        } else {
            const bool useResult = pOut.GetCount() > pIn.GetCount();
            const KAM_Array<double>& p = useResult ? pOut : pIn;
            if (!cacheHolds || useResult) EvaluateCurvePoints(m_input, p, *m_inputPoints[k]);
            m_sampleIntervals[k] = useResult ? KAM_Interval() : domain;
            m_resultPoints.SetCount(0);
            if (!isOver) EvaluateCurvePoints(m_result, p, m_resultPoints);
            d = MaxDeviationBetweenCurvesOnCommonParameters3d(*m_input, *m_result, p, *m_inputPoints[k], m_resultPoints,
                                                              nullptr, nullptr, nullptr, nullptr);
        }
        if (!AllPointsUsable(*m_inputPoints[k]) || !KAM_IsNumber(d) || d < 0.0) return false;
        if (d > m_maxDeviation) m_maxDeviation = d;
    }
    return true;
}

void ApproximateSurfaceCurve(const KAM_Curve3d_ptr& curve, KAM_KnotVector& knots, KAM_Curve3d_ptr& result,
                             double& deviation, bool closed, double tolerance, double& weightA, double& weightB) {
    if (!curve || (!KAM_KindCast<KAM_CurveOnSurface>(curve) && !KAM_KindCast<KAM_CurveOverSurface>(curve))) return;
    // NaN settings would spoil every pass: refused with the outputs untouched.
    if (!KAM_IsNumber(weightA) || !KAM_IsNumber(weightB) || std::isnan(tolerance)) return;
    deviation = kNoDeviation;
    double history[3] = {kNoDeviation, kNoDeviation, kNoDeviation};
    KAM_SurfaceCurveApproxOperator op;
    op.m_input = curve;
    op.m_interval = knots.Domain();
    op.m_closed = closed;
    op.m_measureDeviation = true;
    op.ClearInputCaches();
    double previous = kNoDeviation;
    for (;;) {
        op.m_knots = knots;
        op.m_fairingWeights[0] = weightA;
        op.m_fairingWeights[1] = weightB;
        op.m_fairingWeights[2] = 0.0;
        if (!op.Approximate()) return;
        history[0] = history[1];
        history[1] = history[2];
        history[2] = previous - kImprovementFraction * tolerance;
        const double d = op.m_maxDeviation;
        previous = d;
        const bool done = tolerance <= 0.0 || d <= tolerance || (d > history[0] && d > history[1] && d > history[2]);
        if (d < deviation) {
            result = op.ResultCurve();
            deviation = d;
        }
        if (done) return;
        if (weightB > kWeightFloor)
            weightB *= 0.5;
        else if (weightA > kWeightFloor)
            weightA *= 0.5;
        else if (weightB > 0.0)
            weightB = 0.0;
        else if (weightA > 0.0)
            weightA = 0.0;
        else
            return;
    }
}
