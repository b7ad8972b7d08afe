// KAM_SurfaceAlignControl: the Surface Align command's control. It sets up the selections of the surface
// and of the four reference chains, the twelve point tools at the start, end and middle of the four
// sides, one instant matching analysis per side and a deviation analysis of the surface; it keeps
// modes, labels, tools and enable states in step and applies the step "Matching".
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "commands/matching/surface_align_operator.h"
#include "core/wstring.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_SurfaceAlignControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_SurfaceAlignControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr const char* kStepName = surface_align::kStepName;

    KAM_SurfaceAlignControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void CreateAnalyses() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    void StartPendingReferenceSelection();
    void RefreshEdge(int side);
    void OnAlignSurfaceChanged(bool full);
    void PlaceToolsOnSurfaceEdges();
    void OnReferenceChanged(int side);
    void UpdateToolReferenceGeometry(int side);
    void UpdateAllTools();
    void UpdateMidToolLabel(int side);
    void UpdateEndToolLabels(int side);
    void UpdateToolStates(int side);
    // True when the analysis's diagnosis mode changed.
    bool UpdateMatchingContinuity(int side);
    void ToggleAnalyses();
    void UpdateAnalysesUI(const KAM_String& key);
    // "#1 (T)", "#3 (Keep C)", ...; nothing for a negative side.
    void MakeContinuityLabel(int side, KAM_WString& out) const;
    // "Start 2 (C)", "End 4 (P)", ...
    void MakeEndToolLabel(int side, int end, KAM_WString& out) const;

    // Read-outs for the dialog and the tests.
    int CurrentSide() const { return m_side; }
    int CurrentEnd() const { return m_end; }
    bool NewSurface() const { return m_newSurface; }
    const KAM_SurfaceMatchingAnalysisDefinition_ptr& MatchingAnalysis(int side) const { return m_matching[side & 3]; }
    const KAM_DeviationAnalysisDefinition_ptr& DeviationAnalysis() const { return m_deviation; }
    // Tool i: 0 .. 7 start and end of sides 0 .. 3, 8 .. 11 the middles.
    const KAM_UiPointToolParameterAccess_ptr& Tool(int i) const { return m_tools[i]; }
    static bool ToolIsActive(const KAM_UiPointToolParameterAccess_ptr& tool);

private:
    int Mode(int side) const;
    bool IsAligned(int side) const { return KAM_SurfaceAlignCmdOperator::IsAligned(Mode(side)); }
    bool IsFree(int side) const { return Mode(side) == KAM_SurfaceAlignCmdOperator::kFree; }
    bool CurveFlag(int side) const;
    bool HasReferences(int side) const;
    bool SurfaceSelected() const;
    void ApplyStep();
    // The first-step rule: true when the step can run now.
    bool FirstStepRule();
    void SetChainSettings();
    void SetToolActive(const KAM_UiPointToolParameterAccess_ptr& tool, bool active);
    void ApplyActivityRule(int side);
    void WriteLabel(const KAM_UiPointToolParameterAccess_ptr& tool, const KAM_WString& text);
    void SetModeWithNotice(int side, int mode);

    // The reactions to edits: the model's, the UI's by key (a table in HandleParameterDependencies;
    // each is given the side and end of its key) and the instant analyses' keys.
    struct Reaction;
    void ModelReaction(const KAM_String& key);
    void StartSurfaceSelection(int side, int end, bool canExecute);
    void StartReferenceSelection(int side, int end, bool canExecute);
    void StartCurrentReferenceSelection(int side, int end, bool canExecute);
    void OnSurfacePicked(int side, int end, bool canExecute);
    void OnChainSetting(int side, int end, bool canExecute);
    void OnToolMatching(int side, int end, bool canExecute);
    void OnToolAdjustScale(int side, int end, bool canExecute);
    void OnToolMode(int side, int end, bool canExecute);
    void OnModeChanged(int side, int end, bool canExecute);
    void OnToolAdopt(int side, int end, bool canExecute);
    void OnToolEndContinuity(int side, int end, bool canExecute);
    void OnReferencePicked(int side, int end, bool canExecute);
    void OnEndContinuity(int side, int end, bool canExecute);
    void OnMiddleTool(int side, int end, bool canExecute);
    void OnEndTool(int side, int end, bool canExecute);
    void OnFactor(int side, int end, bool canExecute);
    void AnalysisReaction(const KAM_String& key);

    KAM_SurfaceAlignCmdOperator_ptr m_align;
    KAM_UiPointToolParameterAccess_ptr m_tools[12];
    int m_side = 0;
    int m_end = 0;
    bool m_newSurface = false;

    KAM_SelectionParameter_ptr m_surface;
    KAM_SelectionParameter_ptr m_references[4];
    KAM_SelectionParameter_ptr m_edges[4];

    KAM_ValueParameterUI_ptr m_alignMode[4], m_continuity[4][2], m_adopt[4], m_curveFlag[4], m_position[4][3];
    KAM_ValueParameterUI_ptr m_adapt, m_projection, m_raiseDegree, m_slotTolerance, m_gapTolerance, m_angleTolerance,
        m_blendFlag, m_blendFactor, m_smoothFlag, m_smoothFactor;
    KAM_ValueParameterUI_ptr m_startSurface, m_startReference[4], m_deviationShow, m_matchingActivity,
        m_matchingOptions, m_matchingAdjust, m_matchingShow[4], m_toolMidContinuity, m_toolMidHeader, m_toolAdopt,
        m_toolMatching, m_toolOptions, m_toolAdjustScale, m_toolSelectReference, m_toolEndContinuity, m_toolEndHeader;

    KAM_SurfaceMatchingAnalysisDefinition_ptr m_matching[4];
    KAM_DeviationAnalysisDefinition_ptr m_deviation;
    // Per side: activity, diagnosis mode, invert, adjust scale, show minimum.
    KAM_ValueParameterUI_ptr m_analysisActivity[4], m_diagMode[4], m_invertGraph[4], m_adjustScale[4], m_showMin[4];
};
KAM_DECLARE_PTR(KAM_SurfaceAlignControl);
