// KAM_SurfaceApproxOperator: any surface fitted as a NURBS surface on prescribed knot vectors.
#pragma once

#include "core/array.h"
#include "core/base_unknown.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/fitting/surface_fit.h"
#include "kernel/nurbs/knot_vector.h"

// One fit per call on the caller's two knot vectors (direction 0 = u, 1 = v); a NURBS input whose
// knots fit into them is converted exactly, on a copy. Edges: 0 v-min, 1 u-max, 2 v-max, 3 u-min.
// The caller writes the fields, calls Approximate and takes ResultSurface.
class KAM_NurbsSurface;

class KAM_SurfaceApproxOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceApproxOperator)
public:
    // Parameter modes: the result follows the input's parameter, or the angle of a rational arc of
    // degree 2 (weights 1, cos(w/2), 1) or of degree 4 (that of half the angle, squared).
    static constexpr int kFollowInput = 0;
    // Arc length along the iso-curve through the middle of the other direction, plain or weighted
    // by curvature.
    static constexpr int kByArcLength = 1;
    static constexpr int kByAngle = 2;
    static constexpr int kQuadraticArcAngle = 3;
    static constexpr int kQuarticArcAngle = 4;

    KAM_SurfaceApproxOperator();
    ~KAM_SurfaceApproxOperator() override;

    // True when this run made a result; a run that makes none empties Result and answers false.
    [[nodiscard]] bool Approximate();
    KAM_Surface_ptr ResultSurface() const { return Result; }

    // Input and settings
    KAM_Surface_ptr Surface;
    KAM_Interval Intervals[2];      // an unset end: the input's whole domain in that direction
    KAM_KnotVector KnotVectors[2];  // mapped onto the approximated intervals for each run
    bool Closed[2] = {false, false};
    KAM_Matrix<double> Weights;  // used when it is u count x v count
    int ParameterModes[2] = {kFollowInput, kFollowInput};
    KAM_WeightPair FairingWeights[3];
    bool AlwaysFit = false;  // fit a NURBS input too
    bool KeepEdgePoints[4] = {false, false, false, false};
    // Impose the input's cross derivative along these edges, and along the further parameter lines
    // (u values, v values); served in open directions of degree 2 or more with 4 control points.
    bool KeepEdgeTangents[4] = {false, false, false, false};
    KAM_Array<double> TangentParameters[2];
    bool MeasureDeviation = false;

    // Measurement caches, per knot piece of each direction (the knot vectors split at their C0
    // break points). A caller that changes the input empties InputSampleGrids and sets every
    // SampledIntervals entry unset (or empties the lists): the operator cannot see the change.
    KAM_ObjectArray<KAM_Array<double>> InputSampleParameters[2];
    KAM_ObjectArray<KAM_Array<double>> ResultSampleParameters[2];
    KAM_Matrix<KAM_Matrix<KAM_Point3d>> InputSampleGrids;  // (u piece, v piece): the input's points
    KAM_ObjectArray<KAM_Interval> SampledIntervals[2];     // the input interval each grid was taken over
    KAM_Matrix<KAM_Point3d> ResultSampleGrid;              // the result's points of the pair measured last

    // Results
    KAM_Surface_ptr Result;
    double MaxDeviation = 0.0;
    KAM_Point3d InputPointAtMax{0, 0, 0};
    KAM_Point3d ResultPointAtMax{0, 0, 0};
    double InputParametersAtMax[2] = {0.0, 0.0};
    double ResultParametersAtMax[2] = {0.0, 0.0};

private:
    bool ConvertExactly(const KAM_Interval intervals[2], const KAM_KnotVector knots[2]);
    bool Fit(const KAM_Interval intervals[2], const KAM_KnotVector knots[2]);
    // The deviation: the surface searches on the cached sample grids of every piece pair
    // (MeasureOnSamples, which resets it), then a climb from the largest gaps of the result's own
    // samples to the input (Measure), which replaces it only when larger.
    void Measure(const KAM_Interval intervals[2]);
    void MeasureOnSamples();
    // The piece's samples and tangent lines, increasing (fit), and their input parameters.
    [[nodiscard]] bool MapToInput(int d, int piece, const KAM_Array<double>& samples, const KAM_Array<double>& lines,
                                  KAM_Array<double>& fit, KAM_Array<double>& input) const;
    // The kept edge tangents made exact where the result's knots along the edge hold the input's.
    void ExactEdgeTangents(const KAM_NurbsSurface& input, const KAM_Interval intervals[2],
                           const KAM_KnotVector knots[2], const bool tangentsAllowed[2],
                           KAM_Matrix<KAM_Point3d>& net) const;
    // The tangent lines of piece `piece` of `pieces` in direction d, increasing.
    void TangentLines(int d, int piece, int pieces, const KAM_Interval& domain, KAM_Array<double>& out) const;

    // The knot domain and the input interval of every knot piece of the last fit, per direction,
    // and the iso-curves of the arc-length modes.
    KAM_ObjectArray<KAM_Interval> m_pieceDomains[2];
    KAM_ObjectArray<KAM_Interval> m_pieceInputs[2];
    KAM_Curve3d_ptr m_iso[2];
};
KAM_DECLARE_PTR(KAM_SurfaceApproxOperator);

// The input parameter at a result parameter t of a piece with domain [d0, d1] whose input interval
// is [i0, i1], for the angle modes (any other mode maps linearly).
double MapFitParameterToInput(int mode, double t, const KAM_Interval& pieceDomain, const KAM_Interval& inputInterval);
