// KAM_EdgeApproximationControl: the Edge Approximation command's control. It sets up the pick of one
// naked edge and the option ranges, prepares the operator when the edge changes (the "Original"
// statistics fill at once), enables OK and Apply only for an edge that needs work, previews the new
// edge and drives the curve deviation analysis with the operator's line at the largest deviation.
// Nothing computes before Apply or OK.
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/approximation/edge_approximation_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"

class KAM_EdgeApproximationControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_EdgeApproximationControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_EdgeApproximationControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    bool UpdateDisplayObjects(bool publish) override;

    // Exactly one edge picked, and it needs work.
    bool CanApply() const;
    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviationAnalysis; }

private:
    bool EdgeComplete() const;
    void ShowFeedback(bool show);
    void UpdateDeviationLine();

    KAM_SelectionParameter_ptr m_edge;
    KAM_ValueParameterUI_ptr m_selectButton, m_degree, m_impliedSegments, m_maxSegments, m_tolerance, m_mode,
        m_originalDegree, m_originalSegments, m_optionsButton;
    KAM_DeviationAnalysisDefinition_ptr m_deviationAnalysis;
    KAM_EdgeApproximationOperator_ptr m_approx;
    bool m_selectionRuns = false;
};
KAM_DECLARE_PTR(KAM_EdgeApproximationControl);
