// KAM_CurveOnSurfaceApproxOperator: the parameter curve of a curve on a surface refitted, with its 3D deviation.
#pragma once

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"
#include "kernel/fitting/curve2d_approx_operator.h"
#include "kernel/queries/curve_on_surface.h"

// Refits the parameter-plane curve of a curve on a surface with an owned plane-curve approximation
// operator, puts the fit on the same surface and measures the largest distance in space between the
// new curve and the old one, each way. One fit per run; the driver writes the inner operator's knot
// vector before each.
class KAM_CurveOnSurfaceApproxOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_CurveOnSurfaceApproxOperator)
public:
    KAM_CurveOnSurfaceApproxOperator();
    ~KAM_CurveOnSurfaceApproxOperator() override;

    // Settings: each makes sure the inner operator exists first. Setting the input or the interval
    // empties the inner caches.
    void SetCurveOnSurface(const KAM_CurveOnSurface_ptr& input);
    void SetInterval(const KAM_Interval& interval);
    void SetClosed(bool closed);
    void SetParameterMode(int mode);
    void SetFairingWeights(double first, double second);
    void SetMeasureDeviation();
    void SetAlwaysFit();
    void SetKeepEndPoints();
    void SetKeepEndTangents();
    // The inner interval, or the inner curve's domain for an unset end; unset without either.
    KAM_Interval ApproximatedInterval() const;

    // True when this run made a valid result; otherwise Result is empty.
    [[nodiscard]] bool Approximate();
    KAM_CurveOnSurface_ptr ResultCurveOnSurface() const { return Result; }
    // Releases the result and sets every deviation output unset.
    void Reset();

    KAM_Curve2dApproxOperator_ptr Approximator;
    KAM_CurveOnSurface_ptr CurveOnSurface;
    KAM_CurveOnSurface_ptr Result;
    KAM_ObjectArray<KAM_Point3d> ResultPoints;
    double MaxDeviation = KAM_UNSET_VALUE;
    KAM_Point3d InputPointAtMax = KAM_UNSET_POINT;
    KAM_Point3d ResultPointAtMax = KAM_UNSET_POINT;
    double InputParameterAtMax = KAM_UNSET_VALUE;
    double ResultParameterAtMax = KAM_UNSET_VALUE;
    KAM_Surface_ptr SurfaceCopy;  // the input's surface, extended where the measurement needs it

private:
    KAM_Curve2dApproxOperator& Inner();
    void MeasureDeviation3d();
    // True when the largest gap lies there.
    bool MeasureInputToResult(const KAM_Interval& interval);
    void ClearDeviation();
};
KAM_DECLARE_PTR(KAM_CurveOnSurfaceApproxOperator);
