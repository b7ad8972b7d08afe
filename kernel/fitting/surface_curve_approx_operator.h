// KAM_SurfaceCurveApproxOperator and ApproximateSurfaceCurve: a curve on or over a surface refitted
// in the surface's parameter plane on a given knot vector, with its deviation in space.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/knot_vector.h"

// Replaces a KAM_CurveOnSurface or KAM_CurveOverSurface by a KAM_CurveOnSurface on the same surface
// whose parameter curve is a non-rational plane NURBS curve on the given knot vector. The fit runs
// on parameter points, so the result lies on the surface. Fields are written directly between runs.
class KAM_SurfaceCurveApproxOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceCurveApproxOperator)
public:
    // The closure test's largest angle between the end tangents: half a degree.
    static constexpr double kClosureAngle = 0.008726646259971648;

    KAM_SurfaceCurveApproxOperator();

    // True when this run made a result. A run that makes none (an input of another kind, no span,
    // failed samples or fit, a deviation that cannot be measured) empties the result, sets the
    // deviation unset and answers false, so that no earlier run's result passes for this one's.
    // LastRunProducedResult answers the same.
    [[nodiscard]] bool Approximate();
    bool LastRunProducedResult() const { return m_produced; }
    // New reference; empty when there is none.
    KAM_Curve3d_ptr ResultCurve() const { return m_result; }
    // Empties the input-point caches, so that the next measurement samples the input again.
    void ClearInputCaches();

    // Fields
    KAM_Curve3d_ptr m_input;  // a KAM_CurveOnSurface or a KAM_CurveOverSurface
    KAM_Interval m_interval;  // unset end: the input's domain
    KAM_KnotVector m_knots;   // of the result's parameter curve, mapped onto the working interval
    bool m_closed = false;    // enables the closure test
    double m_fairingWeights[3] = {0.0, 0.0, 0.0};
    bool m_measureDeviation = false;
    double m_maxDeviation = 0.0;

private:
    bool Run();
    bool Measure(const KAM_ObjectArray<KAM_KnotVector>& pieces, int inputDegree, int resultDegree);

    KAM_ObjectArray<KAM_Array<double>> m_inputParameters;
    KAM_ObjectArray<KAM_Array<double>> m_resultParameters;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Point3d>> m_inputPoints;
    KAM_ObjectArray<KAM_Interval> m_sampleIntervals;
    KAM_ObjectArray<KAM_Point3d> m_resultPoints;
    KAM_Curve3d_ptr m_result;
    bool m_produced = false;
};
KAM_DECLARE_PTR(KAM_SurfaceCurveApproxOperator);

// Fits the curve on the knots again and again with fairing weights (weightA, weightB, 0) halved
// between passes and keeps the pass of smallest deviation: knots, result and deviation receive it.
// Only a pass that made a result of its own counts. A curve of another kind touches no output;
// without any successful pass result and knots stay and deviation is the largest double.
void ApproximateSurfaceCurve(const KAM_Curve3d_ptr& curve, KAM_KnotVector& knots, KAM_Curve3d_ptr& result,
                             double& deviation, bool closed, double tolerance, double& weightA, double& weightB);
