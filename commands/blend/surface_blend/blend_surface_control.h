// KAM_BlendSurfaceControl: the user-interface side of one Surface Blend run. It mirrors the
// operator's list with the interface-only parameters of the dialog and the tool menus, prepares the
// two curve selections and the six vector tools, keeps the run's instant analyses (one surface
// matching per side, one curvature), and creates, places, pairs and removes the coupling and scaling
// tools of both sides. Every change reaches it by key: it keeps the six tools' labels, frames and
// states, turns tool gestures into values, and asks for the step "Blend" or only marks the result out
// of date.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "commands/blend/surface_blend/blend_surface_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_BlendSurfaceControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_BlendSurfaceControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static const char* const kInstance[2];  // "Edge0", "Edge1"

    KAM_BlendSurfaceControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void CreateAnalyses() override;
    void Refresh() override;
    // Widgets, tool bits and the Ok and Apply buttons from the current values.
    void UpdateEnableStates() override;
    // The one reaction to every change: parameters that follow, tools and labels, analyses, and the
    // step "Blend" requested, only marked out of date, or left alone.
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;

    // Edge tools and labels
    void MakeEdgeToolLabel(int side, KAM_WString& label) const;
    void MakeEndToolLabel(int side, int end, KAM_WString& label) const;
    void UpdateEdgeToolLabel(int side);
    void UpdateEndToolLabels(int side);
    void UpdateToolLabelsAndStates();
    void NotifyToolsModified();
    void UpdateSideSurface(int side, const KAM_FeatureList& boundary);
    // side 0 or 1, any other value both; end 0, 1 or -1 both; partial re-places partial ends only.
    void UpdateEdgeTools(int side, int end, bool partial);
    void ShiftEdgeToIsoCurve(int side);
    void UpdateToolReferenceGeometry(int side);

    // Instant analyses
    void ToggleAnalyses();
    void ForwardKeyToAnalyses(const KAM_String& key);
    // The side's diagram mode from its effective continuity; true when it changed.
    bool SyncMatchingDiagMode(int side);
    const KAM_SurfaceMatchingAnalysisDefinition_ptr& GetMatchingAnalysis(int side) const {
        return m_matching[side & 1];
    }
    const KAM_CurvatureAnalysisDefinition_ptr& GetCurvatureAnalysis() const { return m_curvature; }

    // Coupling and scaling tools; a tool number of -1 means next to the side's edge tool.
    void PlaceNextToolOnEdge(int side, KAM_Point3d& point, KAM_Point3d& direction);
    void AddCoupling(int side, int toolNumber);
    void AddCouplingPair(int side, const KAM_Point3d& point, const KAM_Point3d& direction);
    void AutoCoupling();
    void RemoveCoupling(int side, int toolNumber);
    void RemoveAllCouplings();
    void ProjectPartner(int side, const KAM_Point3d& p, KAM_Point3d& q);
    void UpdateCouplingPartner(int side, int toolNumber);
    void AddScaling(int side, int toolNumber);
    void AddScalingTool(int side, const KAM_Point3d& point);
    // A tool number without list entries or tool removes nothing and announces nothing.
    void RemoveScaling(int side, int toolNumber);
    void RemoveAllScalings(int side);

    // Read-outs for the dialog and the tests
    const KAM_BlendSurfaceOperator_ptr& GetBlendOperator() const { return m_blend; }
    const KAM_UiVectorToolParameterAccess_ptr& GetEndTool(int side, int end) const {
        return m_endTools[side & 1][end & 1];
    }
    const KAM_UiVectorToolParameterAccess_ptr& GetEdgeTool(int side) const { return m_edgeTools[side & 1]; }
    const KAM_ParameterArrayUI_ptr& GetCouplingArray(int side) const { return m_couplingArrays[side & 1]; }
    const KAM_ParameterArrayUI_ptr& GetScalingArray(int side) const { return m_scalingArrays[side & 1]; }
    const KAM_SelectionParameter_ptr& GetCurveSelection(int side) const { return m_selectedCurves[side & 1]; }
    KAM_ValueParameterUI_ptr UI(const KAM_String& key) const;

    int m_currentSide = 0, m_currentEnd = 0, m_currentTool = 0;
    KAM_Array<int> m_selectedToolNumbers{10};

    // The label suffix of a continuity code; a code outside 0 to 4 is taken to the nearer end.
    static const wchar_t* ContinuitySuffix(int code);

private:
    // Reactions (blend_surface_reactions.cpp) and tool gestures (blend_surface_gestures.cpp).
    struct Edit;
    void HandleModelChange(const KAM_String& key);
    bool HandleToolGesture(const KAM_String& key);
    void HandleAnalysisKey(const KAM_String& key);
    // Reactions several keys share, and the fallbacks for keys of the analyses.
    void SetChainTolerances();
    void EndFactorEdited(Edit& edit);
    void ContinuityEdited(int side, const KAM_String& key);
    void ReactToAnalysisKey(Edit& edit);
    void EndEdit(const Edit& edit);
    void EdgeToolGesture(int side);
    void EndToolGesture(int side, int end);
    void ScalingArrayGesture(int side);
    void CouplingArrayGesture(int side);
    void ScalingToolsFollowFactors(int side);
    // The side's edge tool and average factor after its end factors changed.
    void EdgeToolFollowsFactors(int side);
    void ScalingToolsFollowTangents(int side);
    // A step when Shift is held (mode 3) or the tool released its drag (mode 4); else nothing.
    void DragDecision();
    void RequestStep(int mode);
    void CoupleFrom(int side);
    void ShowDeviationLabel(int side);
    int EffectiveContinuity(int side) const;
    double Mean(int side) const;
    double Weighted(int side) const;

    // The side's boundary chained into one curve; empty without a boundary.
    KAM_Curve3d_ptr SideStrip(int side) const;
    // Appends a coupling tool at p to the side's array (its number: the count before).
    void AppendCouplingTool(int side, const KAM_Point3d& p);
    void DispatchArray(const KAM_ParameterArrayUI_ptr& array);

    KAM_UiVectorToolParameterAccess_ptr m_endTools[2][2];
    KAM_UiVectorToolParameterAccess_ptr m_edgeTools[2];
    KAM_ParameterArrayUI_ptr m_couplingArrays[2], m_scalingArrays[2];
    KAM_SelectionParameter_ptr m_selectedCurves[2], m_selectedSurface[2], m_blendEdgeCurve[2], m_crossIsoCurve[2],
        m_snapObjects[2];
    KAM_ValueParameterUI_ptr m_gapTolerance, m_angleTolerance, m_scaleFactors[2], m_scaleLimits[2], m_scaleTangents[2],
        m_positionMid[2], m_autoCouplingFlag, m_isCurve[2], m_continuity[2];
    // Per side: activity flag, diagram mode, invert graph, adjust-scale button, scaling factor, number
    // of points, show minimum, show maximum.
    KAM_ValueParameterUI_ptr m_analysisUI[8][2];
    KAM_ValueParameterUI_ptr m_curvatureAdjustScale;
    KAM_SurfaceMatchingAnalysisDefinition_ptr m_matching[2];
    KAM_CurvatureAnalysisDefinition_ptr m_curvature;
    KAM_BlendSurfaceOperator_ptr m_blend;
};
KAM_DECLARE_PTR(KAM_BlendSurfaceControl);
