// KAM_Curve3dSmoothOperator and KAM_SurfaceSmoothOperator: a smoother version of a NURBS curve or
// surface and the blend between input and smoothed object.
#pragma once

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/matrix.h"
#include "kernel/base/surface.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point3d.h"

// Smoothing re-fits the curve on its own knot vector with fairing weights, restores the ends the
// user keeps, and may pull the result towards an edge version whose inner control points follow from
// the kept ends alone. ApplyFactor then blends the input (0) and the smoothed curve (1) control point
// by control point without re-fitting. Settings are written into the public fields; whoever changes
// Curve empties the sample caches (SetCurve does).
class KAM_Curve3dSmoothOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Curve3dSmoothOperator)
public:
    KAM_Curve3dSmoothOperator() = default;

    // Sets Curve and empties the sample caches.
    void SetCurve(const KAM_Curve3d_ptr& curve);
    // True when SmoothedCurve is set. An empty, invalid or non-NURBS Curve, or a failed fit without
    // an edge version, empties SmoothedCurve and Result and answers false, so that no earlier
    // input's result passes for this one's.
    [[nodiscard]] bool Smooth();
    // True when Result is set: (1 - factor) Curve + factor SmoothedCurve on the control points.
    // Result is emptied first; false without a usable Curve and SmoothedCurve or for a factor that
    // is not a number.
    [[nodiscard]] bool ApplyFactor(double factor);
    KAM_Curve3d_ptr SmoothedCurveRef() const { return SmoothedCurve; }
    KAM_Curve3d_ptr ResultCurve() const { return Result; }

    // Settings
    KAM_Curve3d_ptr Curve;
    KAM_Curve3d_ptr StartCurve;                  // fit from it when it matches Curve's shape
    double FairingWeights[3] = {0.0, 0.0, 0.0};  // first, second, closure
    bool KeepStartPoint = false;
    bool KeepEndPoint = false;
    bool KeepStartTangent = false;
    bool KeepEndTangent = false;
    bool CopyTangentRows = false;  // a kept tangent restores the first two control points
    double EdgeInfluence = 0.0;    // weight of the edge version in the smoothed curve
    bool MeasureDeviation = false;

    // Caches, valid for one Curve.
    KAM_Array<double> SampleParameters;
    KAM_ObjectArray<KAM_Point3d> InputSamplePoints;
    KAM_ObjectArray<KAM_Point3d> ResultSamplePoints;

    // Results
    KAM_Curve3d_ptr SmoothedCurve;
    KAM_Curve3d_ptr Result;
    double MaxDeviation = 0.0;
    KAM_Point3d InputPointAtMax;
    KAM_Point3d ResultPointAtMax;
    double InputParameterAtMax = KAM_UNSET_VALUE;
    double ResultParameterAtMax = KAM_UNSET_VALUE;

private:
    void Measure(const KAM_Curve3d_ptr& compared);
};
KAM_DECLARE_PTR(KAM_Curve3dSmoothOperator);

// The same in two directions. Edges: 0 v-minimum, 1 u-maximum, 2 v-maximum, 3 u-minimum; an edge
// across a periodic direction keeps nothing. Kept tangents restore the edge's first control row
// (two with CopyTangentRows) after the fit.
class KAM_SurfaceSmoothOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceSmoothOperator)
public:
    KAM_SurfaceSmoothOperator() = default;

    // Sets Surface and empties the sample caches.
    void SetSurface(const KAM_Surface_ptr& surface);
    // As the curve operator's, with SmoothedSurface and Result.
    [[nodiscard]] bool Smooth();
    [[nodiscard]] bool ApplyFactor(double factor);
    KAM_Surface_ptr SmoothedSurfaceRef() const { return SmoothedSurface; }
    KAM_Surface_ptr ResultSurface() const { return Result; }

    // Settings
    KAM_Surface_ptr Surface;
    KAM_Surface_ptr StartSurface;
    double FairingWeights[3][2] = {{0, 0}, {0, 0}, {0, 0}};  // first, second, closure; (u, v) each
    bool KeepEdgePoints[4] = {false, false, false, false};
    bool KeepEdgeTangents[4] = {false, false, false, false};
    bool CopyTangentRows = false;
    double EdgeInfluence = 0.0;
    bool MeasureDeviation = false;

    // Caches, valid for one Surface.
    KAM_Array<double> SampleParameters[2];
    KAM_Matrix<KAM_Point3d> InputSampleGrid;
    KAM_Matrix<KAM_Point3d> ResultSampleGrid;

    // Results
    KAM_Surface_ptr SmoothedSurface;
    KAM_Surface_ptr Result;
    double MaxDeviation = 0.0;
    KAM_Point3d InputPointAtMax;
    KAM_Point3d ResultPointAtMax;
    double InputParametersAtMax[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    double ResultParametersAtMax[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};

private:
    void Measure(const KAM_Surface_ptr& compared);
};
KAM_DECLARE_PTR(KAM_SurfaceSmoothOperator);
