// KAM_SurfaceMatchingAnalysisControl: the control of one surface matching analysis run. It sets up the
// three selections (an interior edge is its own reference), remembers one graph scale per order,
// rounds the suggested scale, keeps the evaluation point tool on the edge and enables what the
// inputs allow (curve references allow position only).
#pragma once

#include <map>

#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_SurfaceMatchingAnalysisDefinition;
KAM_DECLARE_PTR(KAM_SurfaceMatchingAnalysisDefinition);

class KAM_SurfaceMatchingAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr const char* kStepName = "SurfaceMatchingAnalysis";
    static constexpr const char* kToolKey = "SMD_ToolEvaluateAtPoint";

    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    // A new analysis starts with the edge selection.
    void OnNewAnalysis() override;

    KAM_SurfaceMatchingAnalysisDefinition_ptr GetDefinition() const;
    // The remembered scale of an order mask value (1, 2, 4, 8, 16, 32); 0 for another value.
    double GetRememberedScale(int mode) const;

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const;
    int Mode() const { return m_diagMode ? m_diagMode->GetIntValue() : 0; }
    bool SelectionChanged(bool edge);
    // The reactions of the dialog's edits; false when the computation does not follow.
    bool PressSelectEdge();
    bool PressSelectReference();
    bool PressSelectReferenceSurface();
    bool TakeSelection(bool edge);
    bool TakeEdgeSelection() { return TakeSelection(true); }
    bool TakeReferenceSelection() { return TakeSelection(false); }
    bool ChangeMode();
    bool RememberScale();
    bool AdjustScale();
    bool RedrawGraphs();
    bool ShowEvaluationPoint(bool fromTool);
    bool MoveEvaluationPoint() { return ShowEvaluationPoint(false); }
    bool MoveEvaluationPointByTool() { return ShowEvaluationPoint(true); }
    bool ShowCurrentPoint();
    bool ShowCurvatureGraph();
    void StartEdgeSelection();
    void StartReferenceSelection(bool surfaces);
    void UpdateEvaluationPoint(bool fromTool);
    void UpdateToolReference();
    void ApplyRememberedScale();
    void RefreshGraphs();
    bool HasCurveReferences() const;
    void SetToolShown(bool shown);

    std::map<int, double> m_scales{{1, 1.0}, {2, 3.0}, {4, 2.0}, {8, 2.0}, {16, 3.0}, {32, 2.0}};
    KAM_ValueParameterUI_ptr m_selectEdgeButton, m_selectReferenceButton, m_selectSurfaceButton, m_detailsButton,
        m_refInnerSurf, m_diagMode, m_numberOfPoints, m_scalingFactor, m_adjustScale, m_invertGraph, m_showMin,
        m_showMax, m_nominal, m_showCurrentPoint, m_showCurvatureGraph, m_evaluateAt;
    KAM_ValueParameterUI_ptr m_results[15];
    KAM_SelectionParameter_ptr m_edges, m_referenceEdges, m_referenceSurfaces;
    KAM_ParameterListUI_ptr m_toolList;
    KAM_UiPointToolParameterAccess_ptr m_tool;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingAnalysisControl);

// The result keys: at point, minimum, maximum for position, tangency, curvature, G3 and G4.
extern const char* const kSurfaceMatchingResultKeys[15];
