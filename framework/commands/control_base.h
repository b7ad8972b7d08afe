// KAM_ControlBase: the user-interface side of one command run. It turns parameter changes into steps
// (ForceApply, Apply) that reach the run as KAM_ApplyEvent, keeps the dialog's buttons right, drives
// the selection, shows the operator's outputs as display objects "Res_<run id>" and keeps persistent
// parameters in the settings store. KAM_CmdControlBase: the control of modelling and tool commands.
#pragma once

#include "core/event_subscriber.h"
#include "core/object_array.h"
#include "core/string.h"
#include "core/thread_progress_info.h"
#include "core/wstring.h"
#include "display/displayables/display_object.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base_impl.h"
#include "framework/commands/selector.h"
#include "framework/parameters/parameter_ui.h"

// A kind of KAM_EventSubscriber by name as well: the publishers hold their subscribers through
// kind-checked pointers, which would drop a control that denied it.
class KAM_ControlBase : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_ControlBase, "KAM_EventSubscriber")

public:
    // States
    static constexpr int kRunning = 0;
    static constexpr int kOkRequested = 1;
    static constexpr int kCancelRequested = 2;
    static constexpr int kClosedAfterCancel = 3;
    static constexpr int kClosedAfterOk = 4;

    KAM_ControlBase(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);
    ~KAM_ControlBase() override;

    virtual void Close();
    virtual void StartDynamic(const KAM_String& toolName);
    virtual void EndDynamic(const KAM_String& toolName);
    virtual bool QueryFinishOnSave(bool& ok);
    virtual KAM_DisplayParameter_ptr CreateDisplayParameter(const KAM_FeatureObj_ptr& feature);
    virtual void OnSelectionDone() {}
    virtual void CreateAnalyses() {}
    virtual void CreateParameterUI() {}
    virtual void HandleParameterDependencies(const KAM_String& key, bool fromUI) {
        (void)key;
        (void)fromUI;
    }
    virtual void Refresh() {}
    virtual void UpdateEnableStates() = 0;
    virtual void OnApplyButton() {}
    virtual void OnApply() {}
    virtual void OnOk() {}
    virtual void OnCancel() {}
    virtual bool AutoSelect(const KAM_SelectionParameter_ptr& selection);
    virtual KAM_ControlBaseImpl_ptr CreateControlImpl() = 0;
    virtual KAM_Selector_ptr CreateSelector() = 0;
    virtual KAM_DisplayObjectContainer_ptr CreateDisplayObjectContainer() = 0;
    virtual bool ShowSelectionFeedback(bool redraw);
    virtual bool UpdateDisplayObjects(bool redraw);
    virtual void RedrawDisplayObjects(const char* name);
    virtual void AttachDisplayContainer();

    void SetUp();
    void ForceApply(const KAM_String& stepName, int mode);
    void ApplyPending();
    void Apply(int mode, const KAM_String& stepName);
    void UndoRedo(bool undo);
    void OnDialogClose(bool cancel);
    bool UpdateSelection();
    bool StartSelection(const KAM_SelectionParameter_ptr& selection, bool restart);
    bool StopSelection(const KAM_SelectionParameter_ptr& selection);
    KAM_SelectionParameter_ptr GetActiveSelectionParameter() const;
    void TakeReferenceFeature();
    void StoreParameterState();
    void UpdateUndoRedoButtons();
    void SetButtonEnabled(int kind, bool enabled);
    void ShowSelectionFeedbackFor(const KAM_SelectionParameter_ptr& selection);
    KAM_ParameterBase_ptr FindParameter(const KAM_String& key) const;
    KAM_ThreadProgressInfo_ptr GetProgressInfo(const KAM_String& name) const;
    void EnableSettingsPersistence();
    void LoadPersistentParameters();
    void SavePersistentParameters();
    static void ReadSetting(KAM_ValueParameterUI& parameter, const KAM_WString& file);
    static void WriteSetting(const KAM_ValueParameterUI& parameter, const KAM_WString& file);
    void OnParameterChange(KAM_Event* event);
    void OnModelParameterChangeCB(KAM_Event* event);

    // State read and written by the run, the dialog and the 3D tools
    int GetRunId() const { return m_runId; }
    int GetCommandTypeId() const { return m_commandTypeId; }
    void SetCommandTypeId(int id) { m_commandTypeId = id; }
    const KAM_WString& GetHelpTopic() const { return m_helpTopic; }
    void SetHelpTopic(const KAM_WString& topic) { m_helpTopic = topic; }
    const KAM_String& GetResultDisplayName() const { return m_resultDisplayName; }
    const KAM_CmdOperatorBase_ptr& GetOperator() const { return m_operator; }
    const KAM_ParameterListUI_ptr& GetParameterListUI() const { return m_listUI; }
    const KAM_DisplayObjectContainer_ptr& GetDisplayObjectContainer() const { return m_container; }
    void SetDisplayObjectContainer(const KAM_DisplayObjectContainer_ptr& c) { m_container = c; }
    const KAM_ControlBaseImpl_ptr& GetImpl() const { return m_impl; }
    void SetImpl(const KAM_ControlBaseImpl_ptr& impl) { m_impl = impl; }
    const KAM_Selector_ptr& GetSelector() const { return m_selector; }
    void SetSelector(const KAM_Selector_ptr& selector) { m_selector = selector; }
    int GetState() const { return m_state; }
    bool IsSetUp() const { return m_setUp; }
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }
    bool GetSeparateSteps() const { return m_separateSteps; }
    void SetSeparateSteps(bool on) { m_separateSteps = on; }
    bool GetDynamicStepDone() const { return m_dynamicStepDone; }
    void SetDynamicStepDone(bool on) { m_dynamicStepDone = on; }
    bool IsPersistent() const { return m_persistence; }
    const KAM_WString& GetSettingsFile() const { return m_settingsFile; }
    void SetSettingsFile(const KAM_WString& file) { m_settingsFile = file; }
    bool IsSelectionBusy() const { return m_selectionBusy; }

    // The mode of the next apply a parameter change causes (a KAM_TransactionMode), set by the dialog
    // and the 3D tools before a write.
    void setTransactionMode(int mode) { m_ForcedTransactionMode = mode; }
    int GetForcedTransactionMode() const { return m_ForcedTransactionMode; }

    int m_CurrentTransactionMode = 0;
    bool m_applyOnDemand = false;
    bool m_needsApply = true;
    bool m_storeStateRequest = false;
    bool m_dynamicSuppressed = false;

protected:
    static void OnParameterChangeCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);
    static void OnModelParameterChangeStatic(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&,
                                             int);
    void UnsubscribeParameters();

    int m_runId;
    int m_commandTypeId = -1;
    KAM_CmdOperatorBase_ptr m_operator;
    KAM_ParameterListUI_ptr m_listUI;
    KAM_ParameterList_ptr m_modelList;  // the list whose change events reach OnModelParameterChangeCB
    KAM_String m_resultDisplayName;
    bool m_separateSteps = true;
    KAM_WString m_helpTopic;
    KAM_WString m_settingsFile;
    bool m_persistence = false;
    bool m_dynamicStepDone = false;
    KAM_String m_currentStepName;
    KAM_DisplayObjectContainer_ptr m_container;
    KAM_ObjectArray<KAM_ThreadProgressInfo_ptr> m_progressInfos{10};
    KAM_ControlBaseImpl_ptr m_impl;
    KAM_Selector_ptr m_selector;
    int m_state = kRunning;
    bool m_selectionBusy = false;
    bool m_selectionStarted = false;
    bool m_setUp = false;
    bool m_busy = true;
    bool m_internalChange = false;
    bool m_pendingApply = false;
    KAM_String m_pendingStepName;
    int m_ForcedTransactionMode = KAM_TransactionApply;

private:
    // After a change of one key; while a model change is brought into the UI, only after its first
    // key and once at its end.
    void RefreshEnableStates();

    int m_syncDepth = 0;
    bool m_syncRefreshed = false;
    bool m_syncRefreshPending = false;
};
KAM_DECLARE_PTR(KAM_ControlBase);

// The control of modelling and tool commands. The host control implementation and the host selector
// come from factories the host bindings install at start-up; without them the control runs without
// its host sides (no host display, no host picking).
class KAM_CmdControlBase : public KAM_ControlBase {
    KAM_DECLARE_KIND(KAM_CmdControlBase, "KAM_ControlBase", "KAM_EventSubscriber")

public:
    using ImplFactory = KAM_ControlBaseImpl_ptr (*)(KAM_ControlBase& control);
    using SelectorFactory = KAM_Selector_ptr (*)(KAM_ControlBase& control);
    // Null factories take the host sides away again.
    static void SetHostFactories(ImplFactory impl, SelectorFactory selector);
    // What the installed factories make for a control (empty without them); controls of other bases
    // that take the command controls' host sides call these.
    static KAM_ControlBaseImpl_ptr CreateHostControlImpl(KAM_ControlBase& control);
    static KAM_Selector_ptr CreateHostSelector(KAM_ControlBase& control);

    using KAM_ControlBase::KAM_ControlBase;
    KAM_ControlBaseImpl_ptr CreateControlImpl() override;
    KAM_Selector_ptr CreateSelector() override;
    KAM_DisplayObjectContainer_ptr CreateDisplayObjectContainer() override;
};
KAM_DECLARE_PTR(KAM_CmdControlBase);
