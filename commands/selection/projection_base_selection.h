// The hidden command that picks the document-wide projection base: no dialog; its control keeps a
// selection running in the views, copies each change of it into KAM_GlobalProjectionBase and keeps
// the highlight in step with the base and its display flag. The options page starts it.
#pragma once

#include "display/displayables/display_parameter.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/command_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"

class KAM_GlobalProjectionBaseEvent;

class KAM_ProjectionBaseSelOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_ProjectionBaseSelOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    // The base is written by the control; there is nothing to compute.
    int Execute(int) override { return kStepDone; }
    bool CanExecute(const char*, int) override { return true; }
    bool MakesResults() const override { return false; }
    void DefineParameters() override;
};
KAM_DECLARE_PTR(KAM_ProjectionBaseSelOperator);

class KAM_ProjectionBaseSelControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_ProjectionBaseSelControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    // Feature kinds with a highlight of their own.
    static constexpr int kMeshKind = 5;
    static constexpr int kSurfaceKind = 6;
    static constexpr int kBrepKind = 7;

    KAM_ProjectionBaseSelControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override {}
    void OnApply() override {}
    void OnOk() override {}
    void OnCancel() override {}

    void UpdateFeedbackDisplay();
    void OnGlobalProjectionBaseEvent(const KAM_GlobalProjectionBaseEvent& event);

    const KAM_SelectionParameter_ptr& GetSelection() const { return m_selection; }
    const KAM_DisplayParameter_ptr& GetCurrentHighlight() const { return m_currentHighlight; }
    int GetCurrentHighlightKind() const { return m_currentKind; }

private:
    static void OnBaseEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);
    void ShowByDisplayFlag();

    KAM_ValueParameterUI_ptr m_startButton;
    KAM_SelectionParameter_ptr m_selection;
    KAM_DisplayParameterMesh_ptr m_meshHighlight;
    KAM_DisplayParameterSurface_ptr m_surfaceHighlight;
    KAM_DisplayParameterBrep_ptr m_brepHighlight;
    KAM_DisplayParameter_ptr m_currentHighlight;
    int m_currentKind = kMeshKind;
};
KAM_DECLARE_PTR(KAM_ProjectionBaseSelControl);

class KAM_ProjectionBaseSelCommand : public KAM_CommandBase {
    KAM_DECLARE_KIND(KAM_ProjectionBaseSelCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    static constexpr int kCommandTypeId = 999;

    ~KAM_ProjectionBaseSelCommand() override;
    KAM_CmdOperatorBase_ptr CreateOperator() override;
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override;
    void CloseDialog(bool) override {}
    void ShowDialog(const KAM_ControlBase_ptr&) override {}

    // The process's command; null before the first start and after the release.
    static KAM_ProjectionBaseSelCommand* Existing();
};
KAM_DECLARE_PTR(KAM_ProjectionBaseSelCommand);

// Makes the process's command on first use and starts it unless it runs.
void StartProjectionBaseSelection();
// At unload: the run ends and the command goes, before the document's objects do.
void ReleaseProjectionBaseSelection();
