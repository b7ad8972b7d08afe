// KAM_AnalysisControlBase: the control of every analysis command (its external name kept in step
// with the manager, one transaction for all applies, the edited analysis dropped on Cancel, the
// background analysis started on Apply and OK); KAM_AnalysisCmdControlBase with the command
// controls' host sides.
#pragma once

#include "framework/analysis/analysis_cmd_operator.h"
#include "framework/commands/control_base.h"

// True while the background run that shows the analysis labels exists; false at load.
extern bool AnalysisBackgroundRunning;
// True while the analysis management dialog is open; false at load.
extern bool AnalysisManagementRunning;

class KAM_AnalysisControlBase : public KAM_ControlBase {
    KAM_DECLARE_KIND(KAM_AnalysisControlBase, "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_AnalysisControlBase(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);
    ~KAM_AnalysisControlBase() override;

    // Overrides of the control
    void Close() override;
    void OnSelectionDone() override;
    void Refresh() override;
    void OnApply() override { RunInBackground(); }
    void OnOk() override { RunInBackground(); }
    void OnCancel() override;

    // What each analysis control adds
    virtual void OnNewAnalysis() {}
    // Every shown selection feedback of the list UI taken off the screen.
    virtual void UpdateSelectionFeedback();

    void RunInBackground();
    // True for "ExternalName", whose text then names the analysis and its document element.
    bool HandleExternalNameChange(const KAM_String& key);
    void OnAnalysisModify(KAM_Event* event);

    const KAM_AnalysisCmdOperator_ptr& GetAnalysisOperator() const { return m_analysisOperator; }
    bool IsEditing() const { return m_editing; }

private:
    void UnsubscribeManager();

    KAM_AnalysisCmdOperator_ptr m_analysisOperator;
    KAM_ValueParameterUI_ptr m_externalName;
    KAM_AnalysisManager_ptr m_subscribedManager;
    bool m_editing = false;
};
KAM_DECLARE_PTR(KAM_AnalysisControlBase);

class KAM_AnalysisCmdControlBase : public KAM_AnalysisControlBase {
    KAM_DECLARE_KIND(KAM_AnalysisCmdControlBase, "KAM_AnalysisControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using KAM_AnalysisControlBase::KAM_AnalysisControlBase;
    KAM_ControlBaseImpl_ptr CreateControlImpl() override { return KAM_CmdControlBase::CreateHostControlImpl(*this); }
    KAM_Selector_ptr CreateSelector() override { return KAM_CmdControlBase::CreateHostSelector(*this); }
    KAM_DisplayObjectContainer_ptr CreateDisplayObjectContainer() override {
        return KAM_DisplayObjectContainer_ptr::Adopt(new KAM_DisplayObjectContainer);
    }
};
KAM_DECLARE_PTR(KAM_AnalysisCmdControlBase);
