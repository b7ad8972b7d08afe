// KAM_SurfacesFromCurveNetControl: the Surfaces From Curve Net command's control. Changes mark the run
// as changed (the net is filled on Apply and OK); the reference objects follow the global projection
// base while the user asks for it and it is active and holds objects, and a change of the base then
// computes at once. The run's shaded deviation analysis compares the patches with the reference.
#pragma once

#include "analysis/shaded/shaded_deviation_definition.h"
#include "commands/patches/surfaces_from_curve_net_operator.h"
#include "commands/patches/projection_base_control.h"
#include "framework/parameters/selection_parameter.h"

class KAM_SurfacesFromCurveNetControl : public KAM_ProjectionBaseControl {
    KAM_DECLARE_KIND(KAM_SurfacesFromCurveNetControl, "KAM_ProjectionBaseControl", "KAM_CmdControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_ProjectionBaseControl::KAM_ProjectionBaseControl;

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    virtual void UpdateAnalysisUI();
    // fromSwitch: the analysis follows the user's switch; otherwise the switch follows the analysis.
    virtual void UpdateDeviationActivity(bool fromSwitch);
    virtual void HandleAnalysisParameter(const KAM_String& key);

    const KAM_ShadedDistanceAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviation; }

private:
    // The reactions to the dialog's edits.
    void StartCurveSelection();
    void TakeProjectionBaseUse();
    void FollowDeviationSwitch();

    static void OnProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);
    void HandleProjectionBaseEvent();

    KAM_SelectionParameter_ptr m_curveSelection;
    KAM_ValueParameterUI_ptr m_selectButton, m_showButton, m_deviationSwitch, m_activityFlag;
    KAM_ShadedDistanceAnalysisDefinition_ptr m_deviation;
};
KAM_DECLARE_PTR(KAM_SurfacesFromCurveNetControl);
