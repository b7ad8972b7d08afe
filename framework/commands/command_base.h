// KAM_CommandBase: one run of an interactive command, from Start to OK, Cancel or the document's
// close: the registry of running command kinds, the apply cycle of the operator inside the run's
// transactions, undo and redo inside the run, and the services of the update handler.
#pragma once

#include "core/array.h"
#include "core/event_subscriber.h"
#include "core/object_array.h"
#include "core/wstring.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/commands/transaction_manager.h"
#include "platform/rhino/rhino_command.h"

class KAM_UpdateHandler;
KAM_DECLARE_PTR(KAM_UpdateHandler);
struct KAM_UpdateRequest;

class KAM_CommandBase : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_CommandBase, "KAM_EventSubscriber")

public:
    KAM_CommandBase();
    ~KAM_CommandBase() override;

    virtual bool Start(int commandTypeId, const KAM_WString& helpTopic);
    virtual bool IsInputModified(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                 KAM_ObjectArray<KAM_FeatureModificationInfo>& out, bool& pending);
    virtual bool ExternalUpdate(const KAM_UpdateRequest& request);
    virtual void AfterExternalUpdate(bool update, bool executed);
    virtual void CloseDialog(bool ok) = 0;
    virtual KAM_CmdOperatorBase_ptr CreateOperator() = 0;
    virtual KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                              const KAM_ParameterListUI_ptr& list) = 0;
    virtual void ShowDialog(const KAM_ControlBase_ptr& control) = 0;
    virtual KAM_ControlBaseImpl_ptr CreateControlImpl();
    virtual KAM_Selector_ptr CreateSelector();
    virtual KAM_DisplayObjectContainer_ptr CreateDisplayObjectContainer();
    virtual void SetUpControl();
    virtual void CreateTransactionManager();
    virtual bool RestartAfterClose() { return false; }
    virtual void SubscribeEvents();
    virtual void UnsubscribeEvents();
    virtual void OnCloseDocument() {}
    virtual void CommitResults();
    // True when a run of the same kind is running already (nothing is then registered).
    virtual bool RegisterRunningCommand();
    virtual KAM_UpdateHandler_ptr GetUpdateHandler();

    void End(bool cancel);
    int HandleApply(int mode, const KAM_String& stepName, bool execute);
    int HandleUndoRedo(bool undo);
    void UnregisterRunningCommand();
    void RecalculateAnalyses();
    // The class name cut at "Command", then ".htm".
    KAM_WString GetHelpTopic() const;

    void OnApplyEvent(KAM_Event* event);
    void OnUndoRedoEvent(KAM_Event* event);
    void OnCloseEvent(KAM_Event* event);
    void OnCloseDocumentEvent(KAM_Event* event);

    // Queries
    int GetCommandTypeId() const { return m_commandTypeId; }
    int GetRunId() const { return m_runId; }
    bool IsStarted() const { return m_started; }
    bool IsIdle() const { return m_idle; }
    bool IsSubscribed() const { return m_subscribed; }
    const KAM_WString& GetName() const { return m_name; }
    const KAM_CmdOperatorBase_ptr& GetOperator() const { return m_operator; }
    const KAM_ControlBase_ptr& GetControl() const { return m_control; }
    const KAM_AbstractTransactionManager_ptr& GetTransactionManager() const { return m_transactionManager; }

    // The process-wide registry of running command kinds, in registration order.
    static const KAM_Array<int>& GetRunningCommands();
    static void ClearRunningCommands();

protected:
    KAM_TransactionManager* Manager() const;
    // After the OK step: prints the result check's lines (a miss each, the failure or "nothing made"
    // when nothing was committed) and decides the run's result; stepFailed: a step failed and left
    // nothing to commit.
    void ReportOk(bool committed, bool stepFailed);

    int m_commandTypeId = -1;
    bool m_subscribed = false;
    bool m_started = false;
    bool m_idle = true;
    bool m_dynamicStartPending = false;
    bool m_endable = false;
    bool m_lastStepFailed = false;  // the last step that ran failed (OK then may run none)
    int m_runId = -1;
    KAM_WString m_name;
    KAM_AbstractTransactionManager_ptr m_transactionManager;
    KAM_CmdOperatorBase_ptr m_operator;
    KAM_ControlBase_ptr m_control;
    bool m_registered = false;  // this run put its kind into the registry
    // The host command that started the run, and the result the run reports when it ends.
    const CRhinoCommand* m_hostCommand = nullptr;
    int m_runResult = CRhinoCommand::nothing;
};
KAM_DECLARE_PTR(KAM_CommandBase);
