// KAM_SurfaceMatchingControl: the user-interface side of one Surface Matching run. It adds the
// command's UI-only parameters, ranges and enabled states, runs the three selections (matching edge,
// reference edges, reference surfaces), keeps the middle and end point tools on the parameters,
// owns the instant analyses (a matching analysis and a deviation analysis on each surface) and turns
// each parameter change into a selection, an adjustment or a new step "Matching".
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "commands/matching/surface_matching_operator.h"
#include "core/wstring.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_SurfaceMatchingControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_SurfaceMatchingControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    void RestartMatchingEdgeSelection();
    void RestartReferenceEdgeSelection();
    void RecalculateAnalyses();
    void UpdateAnalysisUI(const KAM_String& key);
    // "Edge" and the suffix of the continuity: " (P)", " (T)", " (C)", " (F)", " (S)"; " (P)" for a
    // free-curve reference.
    KAM_WString MakeContinuityLabel() const;
    KAM_WString MakeEndToolLabel(int end) const;
    void UpdateTools();
    void UpdateMidToolLabel();
    void UpdateEndToolLabel(int end);
    void UpdateMatchingEdgeState();
    void UpdateReferenceSurface(const KAM_FeatureList& references);
    // end: 0 start, 1 end, -1 both; partial: the partial flags changed; average: average mode changed.
    void UpdateEndPositions(int end, bool partial, bool average);
    void ReferenceCurveFromSurfaces();
    void SetToolReferenceGeometry();
    // True when it changed "SMD_DiagMode".
    bool SyncDiagnosisMode();

    // Read by the dialog and the tests.
    const KAM_SurfaceMatchingAnalysisDefinition_ptr& GetMatchingAnalysis() const { return m_matchingAnalysis; }
    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis(int i) const { return m_deviation[i & 1]; }
    int GetCurrentEnd() const { return m_currentEnd; }

private:
    KAM_ValueParameterUI_ptr UI(const char* key) const;
    KAM_ValueParameterUI_ptr UI(const KAM_String& key) const { return UI(key.c_str()); }
    bool IsOn(const char* key) const;
    int IntOf(const char* key) const;
    KAM_Point3d PointOf(const char* key) const;
    void SetBool(const char* key, bool value) const;
    void Apply(int mode);
    bool CanRun();
    bool AverageOn() const;
    void ApplyDeviationDirectionRule();
    void TakeFeatures(const KAM_SelectionParameter_ptr& target, const KAM_FeatureList& features) const;
    void AfterReferenceChange(bool canRun);
    void RefreshAnalyses(bool applyFollows, const KAM_String& key);
    void SetSubObjectKinds(bool edges);
    KAM_String DeviationKey(int i, const char* key) const;

    // The reactions to edits: the model's, the UI's by key (a table in HandleParameterDependencies)
    // and the instant analyses' keys.
    void ModelReaction(const KAM_String& key);
    void StartMatchingEdgeSelection(const KAM_String& key, bool can);
    void StartReferenceEdgesSelection(const KAM_String& key, bool can);
    void StartReferenceSurfacesSelection(const KAM_String& key, bool can);
    void OnMatchingEdge(const KAM_String& key, bool can);
    void OnReferenceEdge(const KAM_String& key, bool can);
    void OnReferenceSurfaces(const KAM_String& key, bool can);
    void OnChainSetting(const KAM_String& key, bool can);
    void OnAverage(const KAM_String& key, bool can);
    void OnPartial(const KAM_String& key, bool can);
    void OnPartialEnd(const KAM_String& key, bool can);
    void OnContinuity(const KAM_String& key, bool can);
    void OnEndContinuity(const KAM_String& key, bool can);
    void OnToolSelectReferenceEdge(const KAM_String& key, bool can);
    void OnToolMatching(const KAM_String& key, bool can);
    void OnToolAdjustScale(const KAM_String& key, bool can);
    void OnToolEndContinuity(const KAM_String& key, bool can);
    void OnToolEndFixLength(const KAM_String& key, bool can);
    void OnToolEndPartial(const KAM_String& key, bool can);
    void OnMiddleTool(const KAM_String& key, bool can);
    void OnEndTool(const KAM_String& key, bool can);
    void OnFactor(const KAM_String& key, bool can);
    void AnalysisReaction(const KAM_String& key);

    KAM_SurfaceMatchingOperator_ptr m_matching;
    KAM_SelectionParameter_ptr m_matchingEdge, m_referenceEdge, m_matchingSurface, m_referenceSurface,
        m_referenceSurfaces, m_modifiedEdge, m_matchingReference;
    KAM_UiPointToolParameterAccess_ptr m_endTools[2];
    KAM_UiPointToolParameterAccess_ptr m_midTool;
    int m_currentEnd = 0;
    bool m_selectionRunning = false;
    bool m_inHandler = false;
    KAM_SurfaceMatchingAnalysisDefinition_ptr m_matchingAnalysis;
    KAM_DeviationAnalysisDefinition_ptr m_deviation[2];
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingControl);
