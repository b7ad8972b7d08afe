// KAM_AnalysisAdminControl: the control of the analysis management run. It keeps the dialog's list
// in step with the analysis manager, turns each button and list change into a management action and
// enables the buttons for the current selection.
#pragma once

#include "framework/parameters/parameter_values.h"
#include "framework/analysis/analysis_definition.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_ui.h"

inline constexpr const char* kAnalysisAdminEdit = "EditAnalysis";
inline constexpr const char* kAnalysisAdminDelete = "DeleteAnalysis";
inline constexpr const char* kAnalysisAdminActivate = "ActivateAnalysis";
inline constexpr const char* kAnalysisAdminDeactivate = "DeactivateAnalysis";
inline constexpr const char* kAnalysisAdminShowTools = "ShowTools";
inline constexpr const char* kAnalysisAdminHideTools = "HideTools";

// The ids of command-table rows that the buttons may run.
inline constexpr int kFirstTableCommandId = 1;
inline constexpr int kLastTableCommandId = 82;

class KAM_AnalysisAdminControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_AnalysisAdminControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_CmdControlBase::KAM_CmdControlBase;
    ~KAM_AnalysisAdminControl() override;

    void Close() override;
    // A save of the document does not end the management run.
    bool QueryFinishOnSave(bool& ok) override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override { UpdateButtons(); }
    void UpdateButtons();
    // The list's names, images, selection and attributes from the manager, then the widget told.
    void RebuildList();

    const KAM_ValueParameterUI_ptr& GetCreationParameter(int n) const { return m_creation[n]; }

private:
    static void OnAnalysisModifyCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
                                   int reserved);
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    // The persistent analyses in manager order, without one whose removal is being announced.
    void GetListedAnalyses(KAM_AnalysisDefinitionArray& out) const;
    void Edit();
    void UnsubscribeManager();

    KAM_ValueParameterUI_ptr m_edit, m_delete, m_activate, m_deactivate, m_showTools, m_hideTools;
    KAM_ObjectArray<KAM_ValueParameterUI_ptr> m_creation{10};
    KAM_ParameterListUI_ptr m_registered;
    KAM_ValueParameterUI_ptr m_itemList, m_selItems, m_delItems, m_itemRsc, m_itemDblClick, m_itemAttr, m_attrModified;
    KAM_EventSubscriber_ptr m_subscribedManager;
    int m_leavingSerial = -1;
};
KAM_DECLARE_PTR(KAM_AnalysisAdminControl);
