// KAM_BlendSurfaceCreator: the blend surface between two chains of boundary edges (side chaining here
// and in blend_surface_creator.cpp, the common knot vector in blend_surface_knots.cpp, the surface in
// blend_surface_construction.cpp).
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/strip.h"

// Builds one NURBS surface whose two boundaries (v = 0 and v = 1) run along the chained strips of
// sides 0 and 1 with the requested continuity; direction u runs along the sides. Write the fields,
// call SetBoundaries, write the rest, call Create, copy the results out. Per side arrays are indexed
// by the side, per end arrays then by the end (0 at the side strip's lower parameter).
class KAM_BlendSurfaceCreator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_BlendSurfaceCreator)
public:
    KAM_BlendSurfaceCreator();
    ~KAM_BlendSurfaceCreator() override;

    // Chains each side's strips (copies: the caller's strips are never changed) and makes both
    // chains run alike; a side that does not chain is left out, so that Create fails.
    void SetBoundaries(const KAM_ObjectArray<KAM_ArrayHolder<KAM_Strip_ptr>>& sides);
    // Matching link points of both sides and their strip parameters, one entry per chained strip;
    // empty entries unless there are two strips with junctions or tangent kinks.
    void SampleBoundaries(KAM_ObjectArray<KAM_ArrayHolder<KAM_Point3d>>& points,
                          KAM_ObjectArray<KAM_Array<double>>& parameters) const;
    // Appends the blend surface to the results; true when the results are not empty afterwards.
    [[nodiscard]] bool Create();
    // New references to the results.
    KAM_ArrayHolder<KAM_Surface_ptr> ResultSurfaces() const;

    // Tolerances and parametrisation
    double m_gapTolerance = 0.01;
    double m_angleTolerance = 0.008726646259971648;  // half a degree
    double m_deviationTolerance = 0.001;             // 0: the first approximation of each boundary
    bool m_discreteSeamShift = true;
    int m_degree = 0;       // along the blend; 0: from the boundaries
    int m_crossDegree = 0;  // across; set by Create
    int m_segments = 0;
    int m_maxSegments = 0;
    int m_segmentLimit = 100;
    double m_fairingWeight = 0.02;
    double m_fairingWeight2 = 0.02;
    bool m_avoidMultipleKnots = false;
    bool m_arcLengthCorrelation = false;
    bool m_forceC1Approximation = false;
    // Continuity and shape, per side (and per end)
    int m_continuity[2] = {0, 0};
    int m_endContinuity[2][2] = {{0, 0}, {0, 0}};
    double m_endAngle[2][2] = {{0.0, 0.0}, {0.0, 0.0}};  // radians from the side's tangent; unset: none
    double m_endScale[2][2] = {{1.0, 1.0}, {1.0, 1.0}};
    bool m_limit[2][2] = {{false, false}, {false, false}};
    KAM_Array<double> m_scaleValues[2];
    KAM_Array<char> m_scaleLimits[2];
    KAM_ArrayHolder<KAM_Point3d> m_scalePoints[2];
    bool m_invert[2] = {false, false};
    double m_lengthRatio[2] = {1.0, 1.0};
    double m_smoothFactor[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    bool m_raiseDegree[2] = {false, false};
    bool m_partial[2] = {false, false};
    bool m_allowSeamChange = true;
    KAM_Point3d m_limitPoints[2][2] = {{KAM_UNSET_POINT, KAM_UNSET_POINT}, {KAM_UNSET_POINT, KAM_UNSET_POINT}};
    KAM_ArrayHolder<KAM_Point3d> m_couplingPoints[2];
    bool m_mergeKnots = false;
    double m_mergeKnotsTolerance = 0.1;
    // State written by the knot vector step
    bool m_refined = false;
    bool m_hasCouplings = false;
    KAM_Array<double> m_couplingParameters;  // interior couplings, normalised along the blend
    bool m_reparametrize[2] = {false, false};
    double m_shortEdgeTolerance = -KAM_UNSET_VALUE;  // negative: short-edge rules off
    bool m_skipPettySegments = false;
    bool m_keepLinkKnots = false;
    bool m_forceCubicCouplingMapping = false;
    bool m_forceKnotAtCoupling = false;
    bool m_forceLinkCoupling = false;
    bool m_matching = true;
    bool m_shaping = true;
    bool m_crossDirection = true;
    bool m_orthogonal = true;
    // Outputs
    double m_cornerAngles[2][2] = {{KAM_UNSET_VALUE, KAM_UNSET_VALUE}, {KAM_UNSET_VALUE, KAM_UNSET_VALUE}};
    KAM_ObjectArray<KAM_Strip_ptr> m_strips;
    KAM_ObjectArray<KAM_Array<double>> m_junctionParameters;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Point3d>> m_junctionPoints;
    KAM_ObjectArray<KAM_Surface_ptr> m_results;
    double m_maxDeviation[2] = {0.0, 0.0};
    // The order each side of the last result meets, measured along its contact after the alignment
    // (-1: not even in position), and the mark of a result that misses the order asked of a side
    // (min(m_continuity, the strip's order)); such a result is still appended.
    int m_reachedContinuity[2] = {-1, -1};
    bool m_continuityMissed = false;
    KAM_Point3d m_deviationPointOnSide[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};
    KAM_Point3d m_deviationPointOnResult[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};
};
KAM_DECLARE_PTR(KAM_BlendSurfaceCreator);

// The construction steps of Create, exposed for their tests.
// Fixes the range and orientation of both strips (trimming them in place) and builds the end curve
// at each end between the two corners; an end curve stays empty when its corners lie closer than
// 0.001 or its blend curve fails.
void PrepareBlendBoundaries(KAM_BlendSurfaceCreator& creator, KAM_NurbsCurve3d_ptr (&endCurves)[2]);
// The common knot vector along the blend and both boundaries approximated on it; a boundary whose
// approximation never succeeded stays empty.
void CreateBlendKnotVector(KAM_BlendSurfaceCreator& creator, KAM_KnotVector& knotVector,
                           KAM_ObjectArray<KAM_Curve3d_ptr>& boundaryCurves);
// Per side, the strip parameters of the coupling points that fall inside its domain, increasing and
// as many on both sides.
void ComputeCouplingParameters(const KAM_BlendSurfaceCreator& creator,
                               const KAM_ObjectArray<KAM_KnotVector>& knotVectors,
                               KAM_ObjectArray<KAM_Array<double>>& couplings);
// Appends zero or one surface to the creator's results.
void CreateBlendSurface(KAM_BlendSurfaceCreator& creator, const KAM_KnotVector& knotVector,
                        const KAM_ObjectArray<KAM_Curve3d_ptr>& boundaryCurves,
                        const KAM_NurbsCurve3d_ptr (&endCurves)[2]);
