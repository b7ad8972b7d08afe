// KAM_QuickSurfacingControl: the Surface on Mesh command's control. The submesh selection control it
// owns handles the picks and the region; its own part is the fit's three settings, which only mark
// the run modified (the fit waits for Apply or OK), the OK and Apply states, and the run's instant
// deviation analysis of the fitted surface against the region.
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/selection/quick_surfacing_operator.h"
#include "commands/selection/submesh_selection_control.h"
#include "framework/commands/control_base.h"

class KAM_QuickSurfacingControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_QuickSurfacingControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr int kGrey = 0xC0C0C0;

    using KAM_CmdControlBase::KAM_CmdControlBase;

    void Close() override;
    // The deviation of the step's result from "SubmeshCreation_ResultSubmesh", computed after each
    // step while its activity flag is on; it leaves with the run.
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    const KAM_SubmeshSelectionControl_ptr& GetSelectionControl() const { return m_selection; }
    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviation; }
    // "QuickSrfDeviationFromReferenceShowButton" (the analysis' Options button) is enabled exactly
    // while the deviation analysis exists and is active.
    virtual void UpdateAnalysisButton();
    // A key the deviation analysis depends on: computed again (or cleared) for the current step.
    virtual void HandleAnalysisChange(const KAM_String& key);

private:
    KAM_ValueParameterUI_ptr m_maxDegreeUI, m_extrapolateUI, m_smoothFactorUI, m_showButtonUI;
    KAM_SubmeshSelectionControl_ptr m_selection;
    KAM_DeviationAnalysisDefinition_ptr m_deviation;
};
KAM_DECLARE_PTR(KAM_QuickSurfacingControl);
