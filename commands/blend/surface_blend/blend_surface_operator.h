// KAM_BlendSurfaceOperator: the model side of the Surface Blend command. Its list "KAMSurfaceBlend"
// holds the two sides (edges or curves), their continuity and shape settings, the 3D tools' positions
// and the results; each step chains both sides, runs the blend surface creator, writes degree, spans,
// tool frames and deviations back, and can show the largest deviation per side as a labelled line.
// The side geometry the control needs between steps is in blend_surface_side_geometry.h.
#pragma once

#include "commands/blend/shared/max_deviation_labels.h"
#include "display/displayables/container_displayable_id.h"
#include "framework/commands/command_id.h"
#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/plane.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"

class KAM_BlendSurfaceCreator;

class KAM_BlendSurfaceOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_BlendSurfaceOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr double kGoldenSection = 0.6180339887498949;
    // The command table's row of Surface Blend.
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kSurfaceBlend;

    KAM_BlendSurfaceOperator();

    // Builds the 125 parameters of "KAMSurfaceBlend", locks the list and fetches the references.
    void DefineParameters() override;
    // Both selections hold a feature; the step and mode are not looked at.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the blend in the output list and the results written back; 2 when nothing was made.
    int Execute(int mode) override;

    // Binds the typed references once.
    void FetchParameters();
    // Stores the edge of the single output surface on side edgeSides[i] into "BlendSurfaceEdge<i>".
    void SetBlendSurfaceEdges(const int edgeSides[2]);

    // Deviation labels: a line from R + (E - R) factor to R labelled "Max " and the side's deviation.
    void ShowMaxDeviationLabel(int side, double factor);
    void RemoveMaxDeviationLabel(int side) { m_labels.Remove(side); }
    void UpdateMaxDeviationLabel(int side, bool show, double factor) {
        RemoveMaxDeviationLabel(side);
        if (show) ShowMaxDeviationLabel(side, factor);
    }
    bool HasMaxDeviationLabel(int side) const { return m_labels.Has(side); }
    // "Max " and the value with 4 decimals, or as many up to 6 as its first digit needs in
    // [1e-7, 1e-4).
    static KAM_WString MaxDeviationText(double value);
    const KAM_RhinoDisplayContainer_ptr& GetDisplayContainer() const { return m_labels.Container(); }

    // Side geometry (blend_surface_side_geometry.cpp).
    // Clears "CrossIsoCurve<side>" and, for a single NURBS surface on the side, makes the iso curve
    // across the side through the surface point nearest to point; features gets what the list holds.
    void MakeCrossIsoCurve(int side, const KAM_Point3d& point, KAM_FeatureList& features);
    // The creator's boundary samples of both sides; both empty unless both sides chain.
    void SampleBlendBoundaries(KAM_ArrayHolder<KAM_Point3d>& points0, KAM_ArrayHolder<KAM_Point3d>& points1);

    // The side set-up shared by Execute and the side geometry: the strips of "BlendEdgeCurve<i>" (or,
    // with the selection's modified flag in mode 5, of "SelectedCurvesEdge<i>"), each converted to
    // NURBS form, chained by the creator with the list's tolerances. True when it holds two strips.
    bool SetUpSides(KAM_BlendSurfaceCreator& creator, int mode);

    // Typed references, public for the side geometry and the control.
    struct Side {
        KAM_ObjListParameter_ptr selectedCurves, selectedSurface, blendEdgeCurve, crossIsoCurve, blendSurfaceEdge;
        KAM_ValueParameter_ptr surfaceEdgeSide, surfaceEdgeReverse, initialInvert;
        KAM_ValueParameter_ptr continuity, continuityEnd[2], scaleFactor[2], lengthRatio, partial[2], limit[2], invert,
            angleFlag[2], angle[2], smoothFlag, smoothFactor, raiseDegree;
        KAM_ValueParameter_ptr deviationValue, deviationExact, deviationResult;
        KAM_ValueParameter_ptr position[3], tangent[3], rotPlane[2];  // start, end, inner
        KAM_ValueParameter_ptr scaleFactors, scaleLimits, scaleTangents;
        KAM_ParameterArray_ptr couplingArray, scalingArray;
    };
    Side m_side[2];
    KAM_ValueParameter_ptr m_gapTolerance, m_angleTolerance, m_matching, m_shaping, m_crossDirection, m_orthogonal,
        m_join, m_deviationFlag, m_deviationTolerance, m_fixParameterization, m_maxSegmentsFlag, m_degree, m_segments,
        m_avoidMultipleKnots, m_arcLengthCorrelation, m_seamShift, m_forceC1, m_mergeKnots, m_mergeKnotsTolerance,
        m_shortEdgeFlag, m_shortEdgeTolerance, m_skipPettySegments, m_keepLinkKnots, m_forceLinkCoupling,
        m_forceCubicCouplingMapping, m_forceKnotAtCoupling, m_resultDegree, m_resultSegments;

    // The creator input the last Execute passed (for checks of the set-up table).
    struct CreatorInputs {
        double approximationTolerance = 0.0;
        double mergeKnotsTolerance = 0.0;
        int continuity[2] = {0, 0};
        bool continuityMissed = false;
    };
    const CreatorInputs& LastCreatorInputs() const { return m_lastInputs; }

private:
    void SetUpCreator(KAM_BlendSurfaceCreator& creator, int mode);
    void WriteBack(const KAM_Surface_ptr& surface, KAM_BlendSurfaceCreator& creator);
    // The result check of a step: the side the creator found missing its order (the step then
    // fails), a collapsed side, and each side's order measured on the result.
    void CheckResult(const KAM_BlendSurfaceCreator& creator, const KAM_ArrayHolder<KAM_Surface_ptr>& surfaces);

    bool m_fetched = false;
    KAM_MaxDeviationLabels m_labels;
    KAM_ArrayHolder<KAM_Point3d> m_scalingPositions[2];
    KAM_Array<double> m_scaleFactorCopy[2];
    CreatorInputs m_lastInputs;
};
KAM_DECLARE_PTR(KAM_BlendSurfaceOperator);

// The plane of an angle tool at a side's start (end 0) or end (end 1) from the strip's surface record
// there: x axis the side's tangent (reversed at the end), second direction T x N (reversed at the end
// and for an inverted side). False when degenerate.
bool EndRotationPlane(KAM_SurfaceDerivatives& record, int end, bool inverted, KAM_Plane& plane);
