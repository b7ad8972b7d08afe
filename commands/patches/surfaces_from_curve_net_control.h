// KAM_SurfacesFromCurveNetControl: the Surfaces From Curve Net command's control. Changes mark the run
// as changed (the net is filled on Apply and OK); the reference objects follow the global projection
// base while the user asks for it and it is active and holds objects, and a change of the base then
// computes at once. The run's shaded deviation analysis compares the patches with the reference.
#pragma once

#include "analysis/shaded/shaded_deviation_definition.h"
#include "commands/patches/surfaces_from_curve_net_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"

class KAM_SurfacesFromCurveNetControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_SurfacesFromCurveNetControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_CmdControlBase::KAM_CmdControlBase;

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

    // The base is active, holds objects and "SCN_UseProjectionBase" is on.
    bool ProjectionBaseInUse() const;
    // The reference selection follows the base (or leaves it) and "ProjectOnReference" says so.
    void SyncProjectionBaseUse();
    const KAM_ShadedDistanceAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviation; }

private:
    static void OnProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);
    void HandleProjectionBaseEvent();
    bool CanRun() const { return m_operator && m_operator->CanExecute(nullptr, 0); }

    KAM_SelectionParameter_ptr m_curveSelection, m_referenceSelection;
    KAM_ValueParameterUI_ptr m_selectButton, m_useProjectionBase, m_projectOnReference, m_showButton, m_deviationSwitch,
        m_activityFlag;
    KAM_ShadedDistanceAnalysisDefinition_ptr m_deviation;
    bool m_subscribed = false;
};
KAM_DECLARE_PTR(KAM_SurfacesFromCurveNetControl);
