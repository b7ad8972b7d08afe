// KAM_CurveMatchingControl: the Curve Matching command's control. It sets up the matching-curve and
// reference selections and the vector tool at the matched end, creates the instant matching,
// deviation and curvature analyses, and turns every parameter change into a new selection, a new
// tool placement, a step "Matching" or a refresh of the analyses.
#pragma once

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/matching/curve_matching_analysis_definition.h"
#include "commands/matching/curve_matching_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_CurveMatchingControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_CurveMatchingControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_CurveMatchingControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    void UpdateAnalysesUI(const KAM_String& key);
    void MakeEndToolLabel(KAM_WString& label) const;
    void UpdateEndToolLabel();
    void SyncEndTool();
    void UpdateReferenceAndEndTool(bool sync);
    void UpdateToolReferenceGeometry();
    bool SyncAnalysisDiagMode();

    // Index 0 to 4 of the label suffix and the diagnosis mode: 0 for a point reference, else the continuity.
    int ContinuityIndex() const;

    const KAM_CurveMatchingAnalysisDefinition_ptr& GetMatchingAnalysis() const { return m_matchingAnalysis; }
    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviationAnalysis; }
    const KAM_CurvatureAnalysisDefinition_ptr& GetCurvatureAnalysis() const { return m_curvatureAnalysis; }
    const KAM_UiVectorToolParameterAccess_ptr& GetEndTool() const { return m_tool; }

private:
    KAM_CurveMatchingOperator* Operator() const { return m_curveOperator.Get(); }
    bool HasOutput() const;
    void RefreshEmbeddedAnalyses();
    void HandleToolEvent();
    void ApplyStep(int mode);
    void UpdatePolylineFlag();

    // The reactions to edits: the model's, the UI's by key (a table in HandleParameterDependencies)
    // and the instant analyses' keys.
    void ModelReaction(const KAM_String& key);
    void StartMatchingCurveSelection(const KAM_String& key, bool can);
    void StartReferenceSelection(const KAM_String& key, bool can);
    void OnMatchingCurve(const KAM_String& key, bool can);
    void OnReference(const KAM_String& key, bool can);
    void OnContinuity(const KAM_String& key, bool can);
    void OnAverage(const KAM_String& key, bool can);
    void OnMergeOrTrim(const KAM_String& key, bool can);
    void OnToolEvent(const KAM_String& key, bool can);
    void OnBlendFactor(const KAM_String& key, bool can);
    void AnalysisReaction(const KAM_String& key);

    KAM_CurveMatchingOperator_ptr m_curveOperator;
    KAM_UiVectorToolParameterAccess_ptr m_tool;
    KAM_SelectionParameter_ptr m_matchingSelection, m_referenceSelection, m_modifiedMatchingCurve, m_modifiedReference;
    KAM_ValueParameterUI_ptr m_referenceGeoType, m_referenceEdgeSide;
    KAM_ValueParameterUI_ptr m_validPickPos, m_isPolyline, m_pickPosOnMatchingCurve, m_pickPosOnReference, m_continuity,
        m_keepOppositeEnd, m_continuityFix, m_blendFlag, m_blendFactor, m_endPosition, m_endTangent, m_averageFlag,
        m_invertFlag, m_mergeCurves, m_trimReference, m_startMatchingSelection, m_startReferenceSelection,
        m_analysisShowButton, m_deviationShowButton, m_curvatureShowButton, m_autoApply, m_analysisActivity, m_diagMode,
        m_adjustScaleButton, m_curvatureAdjustScale;
    KAM_CurveMatchingAnalysisDefinition_ptr m_matchingAnalysis;
    KAM_DeviationAnalysisDefinition_ptr m_deviationAnalysis;
    KAM_CurvatureAnalysisDefinition_ptr m_curvatureAnalysis;
};
KAM_DECLARE_PTR(KAM_CurveMatchingControl);
