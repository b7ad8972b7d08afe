// The curve and surface smoothing operators: the fit with fairing weights, the edge version, the
// blend and the deviation.
#include "kernel/fitting/smoothing_operators.h"

#include "kernel/base/numeric_functions.h"
#include "kernel/fitting/curve3d_approx_operator.h"
#include "kernel/fitting/surface_approx_operator.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/control_point_blending.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/curve_deviation.h"
#include "kernel/queries/surface_surface_queries.h"
#include "kernel/strips/control_point_relaxation.h"

namespace {

// The deviation is measured at this many samples at least.
constexpr int kDeviationSamples = 30;
// A seam moved to a kink is placed within this fraction of a span of the requested parameter.
constexpr double kSeamFraction = 0.1;

const KAM_NurbsCurve3d* UsableNurbs(const KAM_Curve3d_ptr& curve) {
    const KAM_NurbsCurve3d* nurbs = curve ? KAM_KindCast<KAM_NurbsCurve3d>(curve.Get()) : nullptr;
    return nurbs && nurbs->IsValid() ? nurbs : nullptr;
}

// The number of control points kept at one end.
int KeptCount(bool clamped, bool periodic, bool keepPoint, bool keepTangent, bool copyRows) {
    if (!clamped || periodic) return 0;
    if (keepTangent) return copyRows ? 2 : 1;
    return keepPoint ? 1 : 0;
}

}  // namespace

void KAM_Curve3dSmoothOperator::SetCurve(const KAM_Curve3d_ptr& curve) {
    Curve = curve;
    SampleParameters.SetCount(0);
    InputSamplePoints.Empty();
    ResultSamplePoints.Empty();
}

bool KAM_Curve3dSmoothOperator::Smooth() {
    const KAM_NurbsCurve3d* input = UsableNurbs(Curve);
    if (!input) {
        SmoothedCurve = KAM_Curve3d_ptr();
        Result = KAM_Curve3d_ptr();
        return false;
    }
    const KAM_NurbsCurveBase& engine = input->Engine();
    const int pc = engine.PeriodicContinuity();
    const bool periodic = pc >= 0;
    const int startCount =
        KeptCount(engine.Knots().IsClamped(0), periodic, KeepStartPoint, KeepStartTangent, CopyTangentRows);
    const int endCount =
        KeptCount(engine.Knots().IsClamped(1), periodic, KeepEndPoint, KeepEndTangent, CopyTangentRows);
    KAM_NurbsCurve3d_ptr edge;
    if ((startCount > 0 || endCount > 0) && EdgeInfluence > 0) {
        edge = CopyNurbsCurve3d(*input);
        if (!RelaxInteriorControlPoints(edge, startCount, endCount)) edge = KAM_NurbsCurve3d_ptr();
    }
    KAM_NurbsCurve3d_ptr fit;
    if (!(startCount > 0 && endCount > 0 && EdgeInfluence >= 1)) {
        const KAM_NurbsCurve3d* start = UsableNurbs(StartCurve);
        const bool compatible = start && start->IsRational() == input->IsRational() && start->Count() == input->Count();
        KAM_NurbsCurve3d_ptr source = CopyNurbsCurve3d(compatible ? *start : *input);
        bool moved = false;
        if (pc >= 1) {
            KAM_Array<double> kinks;
            if (source->Engine().Knots().GetKnotsBelowContinuity(kinks, 1) && kinks.GetCount() > 0)
                moved = source->Engine().ChangeSeam(kinks[0], true, kSeamFraction);
        }
        KAM_Curve3dApproxOperator op;
        op.SetCurve(KAM_Curve3d_ptr(source.Get()));
        op.AlwaysFit = true;
        op.MeasureDeviation = false;
        op.KnotVector = source->Engine().Knots();
        op.Closed = periodic;
        const bool closure = pc >= 1 && !moved;
        op.FairingWeights[0] = closure ? 0.0 : FairingWeights[0];
        op.FairingWeights[1] = closure ? 0.0 : FairingWeights[1];
        op.FairingWeights[2] = closure ? FairingWeights[2] : 0.0;
        op.KeepStartPoint = KeepStartPoint && !periodic;
        op.KeepEndPoint = KeepEndPoint && !periodic;
        op.KeepStartTangent = KeepStartTangent && !periodic;
        op.KeepEndTangent = KeepEndTangent && !periodic;
        if (input->IsRational()) source->Engine().GetWeights(op.Weights);
        if (op.Approximate()) {
            if (const KAM_NurbsCurve3d* made = UsableNurbs(op.ResultCurve())) fit = CopyNurbsCurve3d(*made);
        }
        if (fit && moved && fit->Engine().ChangeSeam(input->Domain().t1, true, kSeamFraction)) {
            KAM_Array<double> knots;
            if (engine.Knots().GetKnots(knots)) {
                // The fit kept the knot count, so the input's values fit; a refusal keeps the fit's own.
                (void)fit->Engine().Knots().SetKnots(knots);
            }
            fit->Engine().InvalidateCache();
        }
        // A refusal means the fit's shape differs from the input's, and the ends stay as fitted.
        if (fit) (void)CopyEndControlPoints(CopyNurbsCurve3d(*input), fit, startCount, endCount);
    }
    if (!edge) {
        SmoothedCurve = fit ? KAM_Curve3d_ptr(fit.Get()) : KAM_Curve3d_ptr();
    } else if (!fit) {
        SmoothedCurve = KAM_Curve3d_ptr(edge.Get());
    } else {
        KAM_NurbsCurve3d_ptr blend = CopyNurbsCurve3d(*input);
        // A refused blend leaves no smoothed curve rather than one of an earlier input.
        SmoothedCurve =
            LerpNurbsCurves(EdgeInfluence, fit, edge, blend) ? KAM_Curve3d_ptr(blend.Get()) : KAM_Curve3d_ptr();
    }
    if (!SmoothedCurve) Result = KAM_Curve3d_ptr();
    if (MeasureDeviation && UsableNurbs(SmoothedCurve)) Measure(SmoothedCurve);
    return bool(SmoothedCurve);
}

bool KAM_Curve3dSmoothOperator::ApplyFactor(double factor) {
    Result = KAM_Curve3d_ptr();
    const KAM_NurbsCurve3d* input = UsableNurbs(Curve);
    const KAM_NurbsCurve3d* smoothed = UsableNurbs(SmoothedCurve);
    if (!input || !smoothed || !KAM_IsNumber(factor)) return false;
    KAM_NurbsCurve3d_ptr r = CopyNurbsCurve3d(*input);
    // Curves of different shapes cannot be blended: the result stays a copy of the input.
    (void)LerpNurbsCurves(factor, CopyNurbsCurve3d(*input), CopyNurbsCurve3d(*smoothed), r);
    Result = KAM_Curve3d_ptr(r.Get());
    if (MeasureDeviation) Measure(Result);
    return true;
}

void KAM_Curve3dSmoothOperator::Measure(const KAM_Curve3d_ptr& compared) {
    if (SampleParameters.GetCount() == 0)
        GetCurve3dSampleParameters(Curve, SampleParameters, nullptr, kDeviationSamples, 0, 0);
    if (InputSamplePoints.GetCount() == 0) EvaluateCurvePoints(Curve, SampleParameters, InputSamplePoints);
    EvaluateCurvePoints(compared, SampleParameters, ResultSamplePoints);
    MaxDeviation = MaxDeviationBetweenCurvesOnCommonParameters3d(
        *Curve, *compared, SampleParameters, InputSamplePoints, ResultSamplePoints, &InputPointAtMax, &ResultPointAtMax,
        &InputParameterAtMax, &ResultParameterAtMax);
}

namespace {

const KAM_NurbsSurface* UsableNurbs(const KAM_Surface_ptr& surface) {
    const KAM_NurbsSurface* nurbs = surface ? KAM_KindCast<KAM_NurbsSurface>(surface.Get()) : nullptr;
    return nurbs && nurbs->IsValid() ? nurbs : nullptr;
}

KAM_NurbsSurface_ptr CopySurface(const KAM_NurbsSurface& s) {
    return KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(s));
}

}  // namespace

void KAM_SurfaceSmoothOperator::SetSurface(const KAM_Surface_ptr& surface) {
    Surface = surface;
    SampleParameters[0].SetCount(0);
    SampleParameters[1].SetCount(0);
    (void)InputSampleGrid.SetSize(0, 0);  // emptying cannot fail
}

bool KAM_SurfaceSmoothOperator::Smooth() {
    const KAM_NurbsSurface* input = UsableNurbs(Surface);
    if (!input) {
        SmoothedSurface = KAM_Surface_ptr();
        Result = KAM_Surface_ptr();
        return false;
    }
    const int pc[2] = {input->PeriodicContinuity(0), input->PeriodicContinuity(1)};
    // Edge e lies across direction 0 for edges 1 and 3, across direction 1 for 0 and 2; its end of
    // that direction is the start for edges 3 and 0.
    int counts[4];
    for (int e = 0; e < 4; ++e) {
        const int direction = e % 2 == 1 ? 0 : 1;
        const int side = e == 0 || e == 3 ? 0 : 1;
        counts[e] = KeptCount(input->Knots(direction).IsClamped(side), pc[direction] >= 0, KeepEdgePoints[e],
                              KeepEdgeTangents[e], CopyTangentRows);
    }
    const bool anyKept = counts[0] > 0 || counts[1] > 0 || counts[2] > 0 || counts[3] > 0;
    const bool allKept = counts[0] > 0 && counts[1] > 0 && counts[2] > 0 && counts[3] > 0;
    KAM_NurbsSurface_ptr edge;
    if (anyKept && EdgeInfluence > 0) {
        edge = CopySurface(*input);
        if (!RelaxInteriorControlNet(edge, counts[3], counts[1], counts[0], counts[2])) edge = KAM_NurbsSurface_ptr();
    }
    KAM_NurbsSurface_ptr fit;
    if (!(allKept && EdgeInfluence >= 1)) {
        const KAM_NurbsSurface* start = UsableNurbs(StartSurface);
        const bool compatible = start && start->IsRational() == input->IsRational() &&
                                start->Count(0) == input->Count(0) && start->Count(1) == input->Count(1);
        KAM_NurbsSurface_ptr source = CopySurface(compatible ? *start : *input);
        bool moved[2] = {false, false};
        for (int d = 0; d < 2; ++d) {
            KAM_Array<double> kinks;
            if (pc[d] >= 1 && source->Knots(d).GetKnotsBelowContinuity(kinks, 1) && kinks.GetCount() > 0)
                moved[d] = source->ChangeSeam(d, kinks[0], true, kSeamFraction);
        }
        KAM_SurfaceApproxOperator op;
        op.Surface = KAM_Surface_ptr(source.Get());
        op.AlwaysFit = true;
        op.MeasureDeviation = false;
        for (int d = 0; d < 2; ++d) {
            op.KnotVectors[d] = source->Knots(d);
            op.Closed[d] = pc[d] >= 0;
        }
        const bool closureU = pc[0] >= 1 && !moved[0], closureV = pc[1] >= 1 && !moved[1];
        for (int k = 0; k < 3; ++k) {
            op.FairingWeights[k].u = (k == 2) == closureU ? FairingWeights[k][0] : 0.0;
            op.FairingWeights[k].v = (k == 2) == closureV ? FairingWeights[k][1] : 0.0;
        }
        for (int e = 0; e < 4; ++e) op.KeepEdgePoints[e] = (KeepEdgePoints[e] || KeepEdgeTangents[e]) && counts[e] > 0;
        // A count above zero means a clamped, open direction across the edge.
        for (int e = 0; e < 4; ++e) op.KeepEdgeTangents[e] = KeepEdgeTangents[e] && counts[e] > 0;
        if (input->IsRational()) (void)source->GetWeights(op.Weights);  // a rational net has its weights
        if (op.Approximate()) {
            if (const KAM_NurbsSurface* made = UsableNurbs(op.ResultSurface())) fit = CopySurface(*made);
        }
        for (int d = 0; d < 2 && fit; ++d) {
            if (!moved[d] || !fit->ChangeSeam(d, input->Domain(d).t1, true, kSeamFraction)) continue;
            KAM_Array<double> knots;
            // The fit kept the knot count, so the input's values fit; a refusal keeps the fit's own.
            if (input->Knots(d).GetKnots(knots)) (void)fit->Knots(d).SetKnots(knots);
        }
        // A refusal means the fit's shape differs from the input's, and the edges stay as fitted.
        if (fit) (void)CopyEdgeControlRows(CopySurface(*input), fit, counts[3], counts[1], counts[0], counts[2]);
    }
    if (!edge) {
        SmoothedSurface = fit ? KAM_Surface_ptr(fit.Get()) : KAM_Surface_ptr();
    } else if (!fit) {
        SmoothedSurface = KAM_Surface_ptr(edge.Get());
    } else {
        KAM_NurbsSurface_ptr blend = CopySurface(*input);
        SmoothedSurface =
            LerpNurbsSurfaces(EdgeInfluence, fit, edge, blend) ? KAM_Surface_ptr(blend.Get()) : KAM_Surface_ptr();
    }
    if (!SmoothedSurface) Result = KAM_Surface_ptr();
    if (MeasureDeviation && UsableNurbs(SmoothedSurface)) Measure(SmoothedSurface);
    return bool(SmoothedSurface);
}

bool KAM_SurfaceSmoothOperator::ApplyFactor(double factor) {
    Result = KAM_Surface_ptr();
    const KAM_NurbsSurface* input = UsableNurbs(Surface);
    const KAM_NurbsSurface* smoothed = UsableNurbs(SmoothedSurface);
    if (!input || !smoothed || !KAM_IsNumber(factor)) return false;
    KAM_NurbsSurface_ptr r = CopySurface(*input);
    // Surfaces of different shapes cannot be blended: the result stays a copy of the input.
    (void)LerpNurbsSurfaces(factor, CopySurface(*input), CopySurface(*smoothed), r);
    Result = KAM_Surface_ptr(r.Get());
    if (MeasureDeviation) Measure(Result);
    return true;
}

void KAM_SurfaceSmoothOperator::Measure(const KAM_Surface_ptr& compared) {
    for (int d = 0; d < 2; ++d)
        if (SampleParameters[d].GetCount() == 0)
            GetSurfaceSampleParameters(d, Surface, SampleParameters[d], nullptr, kDeviationSamples, 0, 0);
    if (InputSampleGrid.Rows() == 0)
        EvaluateSurfacePoints(Surface, SampleParameters[0], SampleParameters[1], InputSampleGrid);
    EvaluateSurfacePoints(compared, SampleParameters[0], SampleParameters[1], ResultSampleGrid);
    KAM_Point2d uvA, uvB;
    MaxDeviation = MaxDeviationBetweenSurfacesOnCommonParameters(Surface, compared, SampleParameters[0],
                                                                 SampleParameters[1], InputSampleGrid, ResultSampleGrid,
                                                                 &InputPointAtMax, &ResultPointAtMax, &uvA, &uvB);
    InputParametersAtMax[0] = uvA.x, InputParametersAtMax[1] = uvA.y;
    ResultParametersAtMax[0] = uvB.x, ResultParametersAtMax[1] = uvB.y;
}
