// KAM_Curve3dApproxOperator: one fit of a space curve or strip on a prescribed knot vector, with
// its deviation; and the closure tests of the lists its callers pass.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/strip.h"

// Turns any space curve or strip into a NURBS curve on the knot vector the caller prescribes: by
// knot insertion when the input is a NURBS curve whose knots fit into it, else by least squares
// piece by piece between the vector's C0 break points. It does one fit per call; a refinement loop
// runs it repeatedly, and the input's samples for the deviation are cached per knot piece between
// calls. Settings are written into the public fields.
class KAM_Curve3dApproxOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Curve3dApproxOperator)
public:
    // ParameterMode values
    static constexpr int kFollowInputParameter = 0;
    static constexpr int kByArcLength = 1;
    static constexpr int kByAngle = 2;

    // Degree 1 and two control points on the domain 0 .. 1.
    KAM_Curve3dApproxOperator();

    // A strip with a NURBS form is replaced by that form. Empties the cached input points.
    void SetCurve(const KAM_Curve3d_ptr& curve);
    // True when a new result was made. A run that makes none (no input, no span, a failed fit, a
    // two-point result closed within the zero tolerance) empties Result, sets MaxDeviation unset and
    // answers false, so that no earlier result passes for this run's.
    [[nodiscard]] bool Approximate();
    KAM_Curve3d_ptr ResultCurve() const { return Result; }

    // Fields
    KAM_Curve3d_ptr Curve;
    KAM_Interval Interval;                      // either end unset: the input's domain
    KAM_KnotVector KnotVector;                  // mapped onto the approximated interval for each run
    bool Closed = false;                        // the caller declares the input closed
    KAM_Array<double> Weights;                  // a rational result when it has one weight per control point
    int ParameterMode = kFollowInputParameter;  // 1, 2: by arc length or angle; 3, 4: angle laws
    double FairingWeights[3] = {0.0, 0.0, 0.0};
    bool AlwaysFit = false;       // fit a NURBS input too, and restore its tangent-continuous kinks
    bool KeepStartPoint = false;  // either: no closure smoothing
    bool KeepEndPoint = false;
    bool KeepStartTangent = false;
    bool KeepEndTangent = false;
    KAM_Array<double> TangentParameters;  // further result parameters with the input's tangent
    // Parameters (input-parameter mode) where the result passes exactly through the input's point:
    // the fit's control points move least, in the sum of squares, to meet them; the clamped ends of
    // an open result and its points at C0 knots stay. An exact base piece is then not used, as it
    // does not follow the input's parameter.
    KAM_Array<double> PassParameters;
    bool MeasureDeviation = false;

    // Caches, one entry per knot piece.
    KAM_ObjectArray<KAM_Array<double>> InputSampleParameters;
    KAM_ObjectArray<KAM_Array<double>> ResultSampleParameters;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Point3d>> InputSamplePoints;
    KAM_ObjectArray<KAM_Interval> SampledIntervals;  // the input interval the cached points were taken over
    KAM_ObjectArray<KAM_Point3d> ResultSamplePoints;

    // Results
    KAM_Curve3d_ptr Result;
    double MaxDeviation = 0.0;
    KAM_Point3d InputPointAtMax;
    KAM_Point3d ResultPointAtMax;
    double InputParameterAtMax = 0.0;
    double ResultParameterAtMax = 0.0;

    // How often the input was evaluated for the deviation since construction: the cache's measure.
    int InputEvaluations() const { return m_inputEvaluations; }

private:
    bool Run();
    bool ConvertExactly(const KAM_NurbsCurve3d& input, const KAM_KnotVector& knots, const KAM_Interval& interval,
                        double tolerance, int closure);
    void Measure(const KAM_ObjectArray<KAM_KnotVector>& pieces, const KAM_ObjectArray<KAM_Interval>& inputIntervals);
    void MeasureAtMidpoint();
    int m_inputEvaluations = 0;
};
KAM_DECLARE_PTR(KAM_Curve3dApproxOperator);

// The smallest closure continuity of the curves (KAM_NurbsCurveBase::PeriodicContinuity), starting
// from 31; -1 for an empty list, an empty pointer or an open curve.
int MinPeriodicContinuity(const KAM_ObjectArray<KAM_NurbsCurve3d_ptr>& curves);
// The same with KAM_Strip::ClosedContinuity.
int MinStripClosedContinuity(const KAM_ObjectArray<KAM_Strip_ptr>& strips);

// Moves the control points least, in the sum of squares, so that the curve on the knots (weights
// fixed when given) passes through the targets at the parameters: the minimum-norm solution of the
// linear conditions. With closure < 0 the first and last control points stay; with closure c >= 0
// the last c + 1 repeat the first ones and move with them. The points at C0 knots stay. False,
// points unchanged, when the counts disagree or the conditions contradict each other.
[[nodiscard]] bool PassCurveThroughPoints(const KAM_KnotVector& knots, int closure, const KAM_Array<double>* weights,
                                          const KAM_Array<double>& parameters,
                                          const KAM_ObjectArray<KAM_Point3d>& targets,
                                          KAM_ObjectArray<KAM_Point3d>& controlPoints);
