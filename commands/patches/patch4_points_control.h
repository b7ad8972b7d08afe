// KAM_Patch4PointsControl: the Surface from Points command's control. Four positions picked in the
// views place four corner tools; every change of a corner, a degree or the projection base's use
// recomputes at once. The reference objects follow the global projection base while the user asks
// for it and it is active and holds objects; the tools then keep to those objects. One instant
// deviation analysis compares the patch with the reference.
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/patches/patch4_points_operator.h"
#include "commands/patches/projection_base_control.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/selection_parameter.h"

class KAM_Patch4PointsControl : public KAM_ProjectionBaseControl {
    KAM_DECLARE_KIND(KAM_Patch4PointsControl, "KAM_ProjectionBaseControl", "KAM_CmdControlBase", "KAM_ControlBase",
                     "KAM_EventSubscriber")

public:
    using KAM_ProjectionBaseControl::KAM_ProjectionBaseControl;

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    // A corner tool's drag (the tools carry no name of their own) is one "ChangePoint" step.
    void StartDynamic(const KAM_String& toolName) override;

    virtual void UpdateAnalysisUI();
    // fromSwitch: the analysis follows the user's switch; otherwise the switch follows the analysis.
    virtual void UpdateDeviationActivity(bool fromSwitch);
    // True when the key was the analysis'.
    virtual bool HandleAnalysisParameter(const KAM_String& key);

    // The tools keep to the references while the base is in use.
    void UpdateToolReferences();
    // The tools are shown and enabled exactly when they were placed.
    void UpdateToolStates();
    // The tools placed on the four picked points; "PointsInitialized" follows.
    void PlaceToolsFromPoints();

    const KAM_DeviationAnalysisDefinition_ptr& GetDeviationAnalysis() const { return m_deviation; }
    const KAM_SelectionParameter_ptr& GetPointSelection() const { return m_pointSelection; }
    const KAM_ParameterArrayUI_ptr& GetToolArray() const { return m_tools; }

private:
    // The reactions to the dialog's edits; each answers false when the edit is not one to follow.
    bool StartPointPick();
    bool TakePickedPoints();
    bool TakeProjectionBaseUse();
    bool TakeDegree();
    bool TakeToolEvents();

    static void OnProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);
    void HandleProjectionBaseEvent();
    bool IsInitialized() const { return m_initialized && m_initialized->GetBoolValue(); }
    // The step's transaction mode from the one the tools and the dialog set.
    int StepMode() const;
    void ApplyStep(const char* step);
    bool PointSelectionRuns() const;

    KAM_ValueParameterUI_ptr m_startSelection, m_degrees[2], m_initialized, m_showButton, m_deviationSwitch,
        m_activityFlag;
    KAM_ParameterArrayUI_ptr m_tools;
    KAM_SelectionParameter_ptr m_pointSelection;
    KAM_DeviationAnalysisDefinition_ptr m_deviation;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_Patch4PointsControl);
