// KAM_AnalysisAdminToolControl: the control of the background run. It keeps one label (an element of
// "AnalysisAdminToolArray") per persistent analysis in step with the analysis manager's events,
// writes label moves into "ToolPos" and label hovers into the manager's selection, and carries out
// the labels' context-menu commands.
#pragma once

#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/tool_parameter_access.h"

class KAM_AnalysisDefinition;

class KAM_AnalysisAdminToolControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_AnalysisAdminToolControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    // Sets AnalysisBackgroundRunning.
    KAM_AnalysisAdminToolControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    // Clears AnalysisBackgroundRunning and ends the subscription to the manager.
    void Close() override;
    // A save keeps the labels.
    bool QueryFinishOnSave(bool&) override { return false; }
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    // The reaction to one manager event (serial number, kind); nothing once closed.
    void OnAnalysisModify(int serialNumber, int kind);

    const KAM_ParameterArrayUI_ptr& GetToolArray() const { return m_toolArray; }

private:
    static void OnAnalysisModifyCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);
    void HandleToolEvents();
    // True when a label was made.
    bool CreateLabel(const KAM_AnalysisDefinition& definition);
    bool CreateMissingLabels(int serialNumber);
    bool RemoveLabels(int serialNumber);
    // Every analysis, or the selected ones, whose "ToolVis" differs from show; then kind 13/14 or 15/16.
    void ShowLabels(bool show, bool selectedOnly);
    void RunTableRow(int id);

    KAM_ParameterArrayUI_ptr m_toolArray;
    KAM_ValueParameterUI_ptr m_headerText;
    KAM_ValueParameterUI_ptr m_edit, m_startAdmin, m_delete, m_activate, m_deactivate, m_hideTool, m_resetTool;
    bool m_subscribed = false;
};
KAM_DECLARE_PTR(KAM_AnalysisAdminToolControl);
