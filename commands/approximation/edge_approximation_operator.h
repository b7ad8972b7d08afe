// KAM_EdgeApproximationOperator: the model side of the Edge Approximation command. Its list
// "KAM_EdgeReApproximation_ParamList" holds the naked edge picked, the brep that owns it and the fit
// options; a computation cuts the edge's trim curve where it crosses creases of its surface, fits
// every piece (straight end runs kept as exact lines) on an adaptively grown knot vector of rising
// degree until the deviation in space is met, joins the pieces and builds a copy of the brep with the
// new trim. The host brep is replaced on OK only.
#pragma once

#include <memory>

#include "commands/approximation/approximation_deviation_line.h"
#include "commands/approximation/edge_approximation_keys.h"
#include "core/array.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "framework/commands/modeling_cmd_operator_base.h"
#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/queries/curve_on_surface.h"

class ON_Brep;
class ON_BrepEdge;
class ON_Curve;
class ON_Surface;
class KAM_CurveOnSurfaceApproxOperator;
class KAM_NurbsCurve2d;

class KAM_EdgeApproximationOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_EdgeApproximationOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    // The dialog's ranges; stored values outside them are clamped when read.
    static constexpr int kMinDegree = edge_approximation::kLowestDegree;
    static constexpr int kMaxDegree = edge_approximation::kHighestDegree;
    static constexpr int kMinSegments = edge_approximation::kFewestSegments;
    static constexpr int kMaxSegments = edge_approximation::kMostSegments;
    static constexpr double kMinDeviation = edge_approximation::kLeastDeviation;
    static constexpr double kMaxDeviation = edge_approximation::kMostDeviation;
    static constexpr int kMinMode = edge_approximation::kFirstMode;
    static constexpr int kMaxMode = edge_approximation::kLastMode;
    // Parameters of the trim curve closer than this are one break.
    static constexpr double kBreakTolerance = 1e-4;
    static constexpr double kStraightDistance = 1e-5;
    static constexpr double kStraightAngle = 1e-4;
    static constexpr double kJoinTolerance = 1.1920928955078125e-07;  // 2^-23
    static constexpr double kMaxRebuildTolerance = 0.005;

    KAM_EdgeApproximationOperator();
    ~KAM_EdgeApproximationOperator() override;

    void Close() override;
    // 0 with the result brep in the output list (for an edge that needs work); 2 when nothing was done.
    int Execute(int mode) override;
    void DefineParameters() override;
    bool CanExecute(const char* stepName, int mode) override;
    // On OK: the host brep replaced by the result brep in one undo record named after the command.
    void CommitResults(const KAM_WString& commandName) override;
    // 0 when a result curve on surface was made, 2 otherwise.
    int Compute(int mode) override;

    void FetchParameters();
    // The input from the first selected element; true when it could be made. The host document is
    // not touched: an edge whose tolerance is above the rebuild tolerance is rebuilt on a copy.
    bool PrepareInput(bool notify);
    // Trim-curve parameters where the trim crosses C0 knot lines of a NURBS surface, sorted, without
    // those near the domain ends or each other, snapped to knots of the trim curve nearby.
    bool ComputeBreakParameters(KAM_Array<double>& out, double tolerance) const;
    void UpdateOriginalStatistics(bool notify);
    // Removes the deviation line; with show, draws it again scaled by `scale`.
    void UpdateMaxDeviationDisplay(bool show, double scale);
    // The new edge of the result brep as a feature, with its display parameter; their count.
    int GetResultEdgeDisplay(KAM_FeatureList& features, KAM_ObjectArray<KAM_DisplayParameter_ptr>& parameters);
    void CreateDisplayParameters();

    // Fits [a, b] of the input's trim curve; straight end runs come back as exact lines.
    bool ApproximateSegment(KAM_CurveOnSurfaceApproxOperator& approx, const KAM_Interval& interval,
                            KAM_CurveOnSurface_ptr& out);
    // The lowest degree and the fewest spans that meet the tolerance, or the best seen.
    bool ApproximateAdaptively(KAM_CurveOnSurfaceApproxOperator& approx, int spanLimit);
    // A copy of the edge's brep with the new trim curve; null when none can be made.
    ON_Brep* BuildResultBrep(int& trimIndex) const;

    // The settings as the fit uses them, clamped to the dialog's ranges.
    int Degree() const;
    int MaxSegments() const;
    double DeviationTolerance() const;
    int DiscretizationMode() const;
    // Whether the old trim curve needs work (above degree 3 or more than one span).
    bool NeedsWork() const;

    // State, for the control and the checks.
    const KAM_CurveOnSurface_ptr& InputCurveOnSurface() const { return m_input; }
    const KAM_CurveOnSurface_ptr& ResultCurveOnSurface() const { return m_resultCurve; }
    const KAM_Array<double>& BreakParameters() const { return m_breaks; }
    const KAM_Array<double>& KinkParameters() const { return m_kinks; }
    int GetTrimIndex() const { return m_trimIndex; }
    bool HasMaxDeviationLine() const { return m_line.IsShown(); }
    void RemoveMaxDeviationLine(bool redraw);
    const KAM_RhinoDisplayContainer_ptr& GetDisplayContainer() const { return m_container; }
    KAM_ValueParameter_ptr Value(const char* key) const;

private:
    const ON_BrepEdge* SelectedBrepEdge() const;
    void UpdateMaxDeviation(KAM_CurveOnSurfaceApproxOperator& approx);
    void UpdateResultStatistics();
    void ShowMaxDeviationLine(double scale);
    void SetInt(const KAM_ValueParameter_ptr& p, int value) const;

    KAM_ObjListParameter_ptr m_selectedEdge, m_selectedBrep;
    KAM_ValueParameter_ptr m_degree, m_impliedSegments, m_maxSegments, m_tolerance, m_mode, m_deviation, m_exact,
        m_resultPosition, m_originalDegree, m_resultDegree, m_originalSegments, m_resultSegments;
    bool m_fetched = false;
    KAM_CurveOnSurface_ptr m_input;
    KAM_CurveOnSurface_ptr m_resultCurve;
    KAM_Array<double> m_breaks{10};
    KAM_Array<double> m_kinks{10};
    std::unique_ptr<KAM_CurveOnSurfaceApproxOperator> m_approx;
    // The last segment was two straight runs that meet: exact, no fit ran, at this point.
    bool m_segmentExact = false;
    KAM_Point3d m_exactJoint;
    // The edge's brep with its face's edges rebuilt, when the edge's tolerance asked for it; the
    // host's brep stays as it was.
    std::unique_ptr<ON_Brep> m_rebuiltBrep;
    int m_trimIndex = -1;
    KAM_DisplayParameterBrepEdge_ptr m_edgeParameter;
    KAM_ApproximationDeviationLine m_line;
    KAM_RhinoDisplayContainer_ptr m_container;
};
KAM_DECLARE_PTR(KAM_EdgeApproximationOperator);

// The knot refinements of the adaptive fit. Each answers the value inserted (or, for the parameter
// refinement, the knot index) and leaves the vector unchanged when it inserts nothing.
// The priority knot nearest to u while any remain, else the candidate nearest to u, inserted with
// its target multiplicity (or an existing knot raised to it); the candidate is then used up.
double InsertNearestOriginalKnot(KAM_KnotVector& knots, KAM_Array<double>& candidates, KAM_Array<int>& targets,
                                 KAM_Array<int>& priority, double u);
// One simple knot near u, kept 1e-4 from the knots of its span; kEdgeApproxUnsetInt when none.
int InsertKnotNearParameter(KAM_KnotVector& knots, double u);
// The next of 1/2, 1/4, 3/4, 1/8, ... of the domain that is no knot of multiplicity m yet.
double InsertBisectionKnot(KAM_KnotVector& knots, int& counter, int multiplicity);

// Makes the curve (taken over) the trim's 2D curve, optionally puts a copy of the surface under the
// trim's face, compacts the brep and rebuilds the face's edges.
bool ReplaceTrimCurve(ON_Brep& brep, ON_Curve* curve, int trimIndex, const ON_Surface* surface);
// The tolerance edges are rebuilt with: the document's chord tolerance, at most 0.005.
double EdgeRebuildTolerance();
