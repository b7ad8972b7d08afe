// KAM_SurfaceApproximationControl: the Surface Approximation command's control. Picking the reference
// computes at once; degree, deviation and parameterisation changes wait for Apply or OK.
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/approximation/surface_approximation_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"

class KAM_SurfaceApproximationControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_SurfaceApproximationControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_SurfaceApproximationControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    void RestartReferenceSelection();

    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviation; }

private:
    bool ReferenceComplete() const;
    void UpdateDeviationLabel();

    KAM_SelectionParameter_ptr m_reference;
    KAM_ValueParameterUI_ptr m_selectButton, m_showButton;
    KAM_SurfaceApproximationOperator_ptr m_approx;
    KAM_DeviationAnalysisDefinition_ptr m_deviation;
};
KAM_DECLARE_PTR(KAM_SurfaceApproximationControl);
