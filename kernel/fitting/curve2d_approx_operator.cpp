// KAM_Curve2dApproxOperator: the least-squares fit of a plane curve between C0 breaks, and its joints.
#include "kernel/fitting/curve2d_approx_operator.h"

#include <cmath>

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/fitting/fitting_parameters.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/nurbs_curve2d.h"

namespace {

// Knot comparisons are relative to the length of the working interval.
constexpr double kKnotToleranceFactor = KAM_ZERO_TOLERANCE;
// Joints and closures whose legs turn by less than half a degree count as tangent continuous.
constexpr double kTangentAngle = 0.008726646259971648;
// Accuracies of the redistribution of the piece boundaries along the input.
constexpr double kLengthAccuracy = 0.001;
constexpr double kCurvatureAccuracy = KAM_TENTH_DEGREE;
// Weights of the fit rows: end points, interior points, end derivatives, interior derivatives.
constexpr double kEndPointWeight = 10.0;
constexpr double kInteriorPointWeight = 1.0;
constexpr double kEndDerivativeWeight = 1.0;
constexpr double kInteriorDerivativeWeight = 0.1;
// A two-point result whose ends lie this close is no curve.
constexpr double kDegenerateLength = KAM_ZERO_TOLERANCE;

bool IsUsable(const KAM_Point2d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y); }

// Makes the legs around joint i collinear, as the tangent-continuous input has them.
void RestoreJoint(KAM_ObjectArray<KAM_Point2d>& p, int i, int degree) {
    const double h = Distance2d(p[i], p[i - 1]), m = Distance2d(p[i], p[i + 1]), v = h + m;
    if (!(v > 0.0)) return;
    if (degree >= 3) {
        const KAM_Point2d d = p[i + 1] - p[i - 1];
        p[i - 1] = p[i] - d * (h / v);
        p[i + 1] = p[i] + d * (m / v);
    } else {
        p[i] = (m * p[i - 1] + h * p[i + 1]) * (1.0 / v);
    }
}

// One averaged end point for a closed input; from degree 2 on the end legs become parallel too.
void CloseEnds(KAM_ObjectArray<KAM_Point2d>& p, int degree) {
    const int n = p.GetCount();
    if (n < 4) return;
    const KAM_Point2d mid = 0.5 * (p[0] + p[n - 1]);
    p[0] = p[n - 1] = mid;
    const double e = Distance2d(p[n - 1], p[n - 2]), f = Distance2d(p[0], p[1]), s = e + f;
    if (!(s > 0.0)) return;
    if (degree >= 3) {
        const KAM_Point2d d = p[1] - p[n - 2];
        p[n - 2] = p[n - 1] - d * (e / s);
        p[1] = p[0] + d * (f / s);
    } else if (degree == 2) {
        const KAM_Point2d q = (e * p[1] + f * p[n - 2]) * (1.0 / s);
        p[0] = p[n - 1] = q;
    }
}

}  // namespace

KAM_Curve2dApproxOperator::KAM_Curve2dApproxOperator() : m_knots(1, KAM_Interval(0.0, 1.0)) {}

void KAM_Curve2dApproxOperator::SetCurve(const KAM_Curve2d_ptr& curve) { m_input = curve; }

KAM_Interval KAM_Curve2dApproxOperator::EffectiveInterval() const {
    if (m_interval.IsSet()) return m_interval;
    return m_input ? m_input->Domain() : KAM_Interval();
}

bool KAM_Curve2dApproxOperator::Approximate() {
    if (!m_input) return !m_result.IsEmpty();
    const KAM_Interval working = EffectiveInterval();
    if (!working.IsSet() || !(working.t0 != working.t1)) return !m_result.IsEmpty();
    const KAM_Interval increasing(working.Min(), working.Max());
    KAM_KnotVector knots(m_knots);
    if (knots.Degree() >= 1 && !knots.SetDomain(increasing.t0, increasing.t1)) return !m_result.IsEmpty();
    const double knotTolerance = std::fabs(working.t1 - working.t0) * kKnotToleranceFactor;
    if (knots.SpanCount() == 0) return !m_result.IsEmpty();

    const int degree = knots.Degree(), count = knots.Count();
    const int seam = m_closed && count > 3 ? knots.PeriodicContinuity() : KAM_KnotVector::kNotPeriodic;
    KAM_ObjectArray<KAM_KnotVector> pieces;
    if (!knots.SplitAtBreakpoints(pieces) || pieces.GetCount() == 0) return !m_result.IsEmpty();
    const int pieceCount = pieces.GetCount();
    const int pieceSeam = pieceCount == 1 ? seam : KAM_KnotVector::kNotPeriodic;

    // Where each piece lies on the input.
    KAM_ObjectArray<KAM_Interval> ranges(pieceCount);
    if (m_samplingMode == kSampleByParameter) {
        for (int k = 0; k < pieceCount; ++k) ranges.Append(pieces[k].Domain());
    } else if (pieceCount == 1) {
        ranges.Append(increasing);
    } else {
        // The break points sit on the input at the length fractions they have of the knot domain.
        KAM_Array<double> ends(pieceCount + 1), fractions, parameters;
        for (int k = 0; k < pieceCount; ++k) ends.Append(pieces[k].Domain().t0);
        ends.Append(pieces[pieceCount - 1].Domain().t1);
        NormalizeParameters(ends, fractions);
        const bool byLength = m_samplingMode == kSampleByArcLength;
        if (!ArcLengthParameters2d(byLength ? KAM_ARC_LENGTH : KAM_CURVATURE_WEIGHTED_LENGTH, m_input, fractions,
                                   parameters, &increasing, byLength ? kLengthAccuracy : kCurvatureAccuracy) ||
            parameters.GetCount() != pieceCount + 1)
            return !m_result.IsEmpty();
        for (int k = 0; k < pieceCount; ++k) ranges.Append(KAM_Interval(parameters[k], parameters[k + 1]));
    }

    KAM_ObjectArray<KAM_Point2d> controlPoints(count);
    controlPoints.SetCount(count);
    int next = 0;
    const KAM_ArrayHolder<KAM_Point2d> noTangents;
    const KAM_Array<double> noParameters;
    for (int k = 0; k < pieceCount; ++k) {
        const KAM_KnotVector& piece = pieces[k];
        const KAM_Interval domain = piece.Domain();
        KAM_Array<double> parameters, at;
        piece.GetSpanParameters(parameters, pieceSeam, 2);
        if (m_samplingMode == kSampleByParameter)
            at = parameters;
        else
            ReparameterizeSamples2d(m_samplingMode, m_input, ranges[k], parameters, domain, at);
        KAM_ArrayHolder<KAM_Point2d> samples;
        EvaluateCurve2dPoints(m_input, at, *samples);
        if (samples.GetCount() != parameters.GetCount()) return !m_result.IsEmpty();
        // Samples the input cannot give make no fit.
        for (int i = 0; i < samples.GetCount(); ++i)
            if (!IsUsable(samples[i])) return !m_result.IsEmpty();

        KAM_Array<double> tangentParameters;
        if (m_startTangent && k == 0) tangentParameters.Append(domain.t0);
        if (m_endTangent && k == pieceCount - 1) tangentParameters.Append(domain.t1);

        const int mode = samples.GetCount() > 0 ? 2 : 0;
        KAM_ArrayHolder<KAM_Point2d> fitted;
        fitted.SetCount(piece.Count());
        bool ok =
            SolveCurveFit2d(mode, samples, parameters, noTangents, noParameters, piece, pieceSeam, nullptr, fitted,
                            m_fairingWeights[0], m_fairingWeights[1], m_fairingWeights[2], kEndPointWeight,
                            kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight);
        if (ok && seam < 1 && count >= 4 && degree >= 2 && tangentParameters.GetCount() > 0) {
            // Again with the input's tangent directions at the length the first fit has there.
            KAM_Array<KAM_Point2d> firstPoints;
            for (int i = 0; i < fitted.GetCount(); ++i) firstPoints.Append(fitted[i]);
            const KAM_NurbsCurve2d first(piece, &firstPoints, nullptr);
            KAM_ArrayHolder<KAM_Point2d> tangents;
            for (const double t : tangentParameters) {
                const int side = KAM_IsExactly(t, domain.t0) ? 1 : 0;
                KAM_Point2d d = m_input->DerivativeAt(t, side);
                const double length = d.Length();
                if (!IsUsable(d)) return !m_result.IsEmpty();
                if (length > 0.0) d = d * (first.DerivativeAt(t, side).Length() / length);
                tangents.Append(d);
            }
            ok = SolveCurveFit2d(mode, samples, parameters, tangents, tangentParameters, piece, pieceSeam, nullptr,
                                 fitted, m_fairingWeights[0], m_fairingWeights[1], m_fairingWeights[2], kEndPointWeight,
                                 kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight);
        }
        if (!ok || next + fitted.GetCount() > count) return !m_result.IsEmpty();
        for (int i = 0; i < fitted.GetCount(); ++i) controlPoints[next + i] = fitted[i];
        next += fitted.GetCount() - 1;
    }

    if (m_closed && !m_closureOffAtStart && !m_closureOffAtEnd && seam == 0) CloseEnds(controlPoints, degree);

    const KAM_NurbsCurve2d* input = KAM_KindCast<KAM_NurbsCurve2d>(m_input);
    if (m_jointTangents && input && degree >= 2 && knots.IsEqual(input->Engine().Knots(), knotTolerance)) {
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        knots.GetDistinctKnots(values, multiplicities);
        for (int j = 1; j + 1 < values.GetCount(); ++j) {
            if (multiplicities[j] != degree) continue;
            const int span = knots.FindSpanFromAbove(values[j]);
            if (span == KAM_KnotVector::kOutside) continue;
            const int i = span - degree;
            KAM_Point2d before, joint, after;
            if (i < 1 || i + 1 >= count || !input->GetCV(i - 1, before) || !input->GetCV(i, joint) ||
                !input->GetCV(i + 1, after))
                continue;
            if (AngleBetween2d(joint - before, after - joint) < kTangentAngle) RestoreJoint(controlPoints, i, degree);
        }
    }

    KAM_Array<KAM_Point2d> points;
    for (int i = 0; i < count; ++i) points.Append(controlPoints[i]);
    KAM_NurbsCurve2d_ptr result = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(knots, &points, nullptr));
    if (!result->IsValid()) return !m_result.IsEmpty();
    if (count == 2 && result->IsClosed(kDegenerateLength)) return !m_result.IsEmpty();
    m_result = result;
    return true;
}
