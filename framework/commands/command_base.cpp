#include "framework/commands/command_base.h"

#include <string>
#include <vector>

#include "core/event_classes.h"
#include "document/events/model_event_handler.h"
#include "framework/commands/abstract_analysis_manager.h"
#include "framework/commands/update_handler.h"
#include "platform/rhino/rhino_app.h"

namespace {

// Every started run takes the counter plus one; never reset.
int g_runCounter = 0;
KAM_Array<int>& Registry() {
    static KAM_Array<int> registry;
    return registry;
}

template <void (KAM_CommandBase::*Handler)(KAM_Event*)>
void Forward(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    KAM_CommandBase_ptr keep(static_cast<KAM_CommandBase*>(self));
    (static_cast<KAM_CommandBase*>(self)->*Handler)(event);
}

}  // namespace

KAM_CommandBase::KAM_CommandBase() = default;
KAM_CommandBase::~KAM_CommandBase() = default;

const KAM_Array<int>& KAM_CommandBase::GetRunningCommands() { return Registry(); }
void KAM_CommandBase::ClearRunningCommands() { Registry().SetCount(0); }

KAM_TransactionManager* KAM_CommandBase::Manager() const {
    return dynamic_cast<KAM_TransactionManager*>(m_transactionManager.Get());
}

bool KAM_CommandBase::Start(int commandTypeId, const KAM_WString& helpTopic) {
    KAM_CommandBase_ptr keep(this);
    m_commandTypeId = commandTypeId;
    if (RegisterRunningCommand()) {
        CloseDialog(true);
        if (!RestartAfterClose()) return false;
    }
    if (m_started) return true;
    m_runId = ++g_runCounter;
    m_hostCommand = RhinoApp().RunningCommand();
    m_runResult = CRhinoCommand::nothing;
    m_operator = CreateOperator();
    if (!m_operator) {
        // The kind was registered for this run: a run that never started must not keep it.
        UnregisterRunningCommand();
        return false;
    }
    CreateTransactionManager();
    KAM_ParameterListUI_ptr listUI = KAM_ParameterListUI_ptr::Adopt(
        new KAM_ParameterListUI(KAM_EventSubscriber_ptr(this), m_operator->GetParameterList()));
    m_control = CreateControl(m_runId, m_operator, listUI);
    if (m_control) {
        m_control->SetHelpTopic(helpTopic);
        m_control->SetCommandTypeId(m_commandTypeId);
        SetUpControl();
        ShowDialog(m_control);
        m_control->UpdateEnableStates();
    }
    if (!m_operator || !m_control || !Manager()) {
        if (m_control) m_control->Close();
        if (listUI) listUI->Invalidate();
        m_control.Reset();
        if (m_operator) m_operator->Close();
        m_operator.Reset();
        if (Manager()) Manager()->SetOperator(KAM_CmdOperatorBase_ptr());
        m_transactionManager.Reset();
        UnregisterRunningCommand();
        return false;
    }
    m_name = KAM_WString(m_operator->GetParameterList() ? m_operator->GetParameterList()->GetKey().c_str() : "");
    SubscribeEvents();
    Manager()->SetOperator(m_operator);
    Manager()->Initialize(m_runId);
    m_started = true;
    m_control->Refresh();
    m_control->SetBusy(false);
    m_control->ApplyPending();
    if (m_control) (void)m_control->UpdateSelection();
    const KAM_Selector_ptr selector = m_control ? m_control->GetSelector() : KAM_Selector_ptr();
    const KAM_SelectorImpl_ptr impl = selector ? selector->GetImpl() : KAM_SelectorImpl_ptr();
    m_endable = !(impl && impl->IsSelectionInProgress());
    if (m_control) {
        // A run finished inside its first selection (the dialog's OK or Cancel while the get ran)
        // could not end then: it ends now, or it would hold its operator and list for good.
        const int state = m_control->GetState();
        if (state == KAM_ControlBase::kOkRequested || state == KAM_ControlBase::kClosedAfterOk)
            End(false);
        else if (state != KAM_ControlBase::kRunning)
            End(true);
    }
    return true;
}

KAM_ControlBaseImpl_ptr KAM_CommandBase::CreateControlImpl() {
    return m_control ? m_control->CreateControlImpl() : KAM_ControlBaseImpl_ptr();
}

KAM_Selector_ptr KAM_CommandBase::CreateSelector() {
    return m_control ? m_control->CreateSelector() : KAM_Selector_ptr();
}

KAM_DisplayObjectContainer_ptr KAM_CommandBase::CreateDisplayObjectContainer() {
    return m_control ? m_control->CreateDisplayObjectContainer() : KAM_DisplayObjectContainer_ptr();
}

void KAM_CommandBase::SetUpControl() {
    if (!m_control) return;
    m_control->SetImpl(CreateControlImpl());
    m_control->SetSelector(CreateSelector());
    m_control->SetDisplayObjectContainer(CreateDisplayObjectContainer());
    m_control->SetUp();
}

void KAM_CommandBase::CreateTransactionManager() {
    if (!m_operator) return;
    m_transactionManager = KAM_AbstractTransactionManager_ptr::Adopt(new KAM_TransactionManager(m_runId));
    m_operator->SetTransactionManager(m_transactionManager);
}

void KAM_CommandBase::SubscribeEvents() {
    if (m_subscribed) return;
    if (m_control) {
        m_control->Subscribe(this, KAM_CloseEvent(), &Forward<&KAM_CommandBase::OnCloseEvent>);
        m_control->Subscribe(this, KAM_ApplyEvent(), &Forward<&KAM_CommandBase::OnApplyEvent>);
        m_control->Subscribe(this, KAM_UndoRedoEvent(), &Forward<&KAM_CommandBase::OnUndoRedoEvent>);
    }
    KAM_ModelEventHandler_ptr model = KAM_ModelEventHandler::Instance();
    model->Subscribe(this, KAM_CloseEvent(), &Forward<&KAM_CommandBase::OnCloseEvent>);
    model->Subscribe(this, KAM_UndoRedoEvent(), &Forward<&KAM_CommandBase::OnUndoRedoEvent>);
    model->Subscribe(this, KAM_CloseDocumentEvent(), &Forward<&KAM_CommandBase::OnCloseDocumentEvent>);
    m_subscribed = true;
}

void KAM_CommandBase::UnsubscribeEvents() {
    if (!m_subscribed) return;
    KAM_CommandBase_ptr keep(this);
    if (m_control) m_control->Unsubscribe(this);
    if (KAM_ModelEventHandler_ptr model = KAM_ModelEventHandler::Existing()) model->Unsubscribe(this);
    PublishInvalidate();
    m_subscribed = false;
}

void KAM_CommandBase::CommitResults() {
    if (m_operator) m_operator->CommitResults(m_name);
}

bool KAM_CommandBase::RegisterRunningCommand() {
    KAM_Array<int>& registry = Registry();
    for (int i = 0; i < registry.GetCount(); ++i)
        if (registry[i] == m_commandTypeId) return true;
    registry.Append(m_commandTypeId);
    m_registered = true;
    GetUpdateHandler()->AddCommand(KAM_CommandBase_ptr(this));
    return false;
}

void KAM_CommandBase::UnregisterRunningCommand() {
    KAM_Array<int>& registry = Registry();
    if (m_registered) {
        for (int i = 0; i < registry.GetCount(); ++i)
            if (registry[i] == m_commandTypeId) {
                registry.Remove(i);
                break;
            }
        m_registered = false;
    }
    GetUpdateHandler()->RemoveCommand(m_runId);
}

KAM_UpdateHandler_ptr KAM_CommandBase::GetUpdateHandler() { return KAM_UpdateHandler::Instance(); }

void KAM_CommandBase::OnApplyEvent(KAM_Event* event) {
    auto* apply = dynamic_cast<KAM_ApplyEvent*>(event);
    m_idle = false;
    if (apply) {
        const int m = apply->m_mode;
        const bool timed = m == KAM_TransactionApply || m == KAM_TransactionOk || m == KAM_TransactionDynamicEnd;
        if (m == KAM_TransactionOk) {
            UnsubscribeEvents();
            UnregisterRunningCommand();
        }
        if (timed && m_control) {
            KAM_TimerEvent start(200, 0);
            m_control->Publish(start);
        }
        (void)HandleApply(m, apply->m_stepName, apply->m_execute);
        if (timed && m_control) {
            KAM_TimerEvent stop(100, 1);
            m_control->Publish(stop);
        }
        if (m == KAM_TransactionOk) End(false);
    }
    m_idle = true;
}

int KAM_CommandBase::HandleApply(int mode, const KAM_String& stepName, bool execute) {
    KAM_TransactionManager* manager = Manager();
    if (!manager || !m_operator) return kStepNothingDone;
    const KAM_ParameterList_ptr list = m_operator->GetParameterList();
    const bool separate = m_control ? m_control->GetSeparateSteps() : true;
    int result = kStepNothingDone;
    bool recorded = false;
    const KAM_Transaction_ptr current = manager->GetCurrentTransaction();
    const bool open = current && current->GetState() == KAM_Transaction::kStateOpen;
    switch (mode) {
        case KAM_TransactionApply:
        case KAM_TransactionOk:
        case KAM_TransactionExternalUpdate:
            result = manager->BeginTransaction(stepName, m_runId, separate);
            if (execute) {
                (void)m_operator->RefreshInputRecords();
                m_operator->GetResultCheck().Reset();
                result = m_operator->Execute(mode);
            }
            // A failure the step recorded (a degenerate result) fails it whatever it answered.
            if (execute && m_operator->GetResultCheck().HasFailure()) result = kStepNothingDone;
            if (execute) m_lastStepFailed = result == kStepNothingDone;
            if (result == kStepNothingDone) {
                manager->CancelCurrentTransaction();
                if (mode == KAM_TransactionOk) ReportOk(false, true);
            } else if (mode == KAM_TransactionOk && m_operator->HoldsOnlyInput()) {
                // Committing the input unchanged makes nothing; after a failed step it is that failure.
                manager->CancelCurrentTransaction();
                ReportOk(false, m_lastStepFailed);
            } else if (mode == KAM_TransactionOk) {
                (void)manager->CloseCurrentTransaction(list, KAM_TransactionOk, execute);
                CommitResults();
                ReportOk(true, false);
            } else {
                (void)manager->CloseCurrentTransaction(list, mode, true);
                recorded = true;
            }
            break;
        case KAM_TransactionDynamicStart:
            if (open) {
                if (m_dynamicStartPending) {
                    result = kStepNothingDone;
                    break;
                }
                manager->CancelCurrentTransaction();
            }
            result = manager->BeginTransaction(stepName, m_runId, separate);
            m_dynamicStartPending = true;
            break;
        case KAM_TransactionDynamicStep:
            if (open) {
                if (m_dynamicStartPending) (void)m_operator->RefreshInputRecords();
                m_operator->GetResultCheck().Reset();
                result = m_operator->Execute(KAM_TransactionDynamicStep);
                m_lastStepFailed = result == kStepNothingDone;
                if (result == kStepNothingDone) {
                    manager->CancelCurrentTransaction();
                } else {
                    (void)manager->RecordDynamicStep(stepName, list, m_dynamicStartPending);
                    recorded = true;
                }
                if (m_control) m_control->SetDynamicStepDone(true);
            }
            m_dynamicStartPending = false;
            break;
        case KAM_TransactionDynamicEnd:
            if (!open) break;
            result = kStepDone;
            if (execute) {
                if (m_dynamicStartPending) (void)m_operator->RefreshInputRecords();
                m_operator->GetResultCheck().Reset();
                result = m_operator->Execute(KAM_TransactionDynamicEnd);
                m_lastStepFailed = result == kStepNothingDone;
                if (result == kStepNothingDone) {
                    manager->CancelCurrentTransaction();
                    if (m_control) m_control->setTransactionMode(KAM_TransactionUndefined);
                    break;
                }
            }
            (void)manager->CloseCurrentTransaction(list, KAM_TransactionDynamicEnd, true);
            recorded = true;
            if (m_control) m_control->setTransactionMode(KAM_TransactionUndefined);
            break;
        case KAM_TransactionAsynchronous:
            manager->SetStepPerApply(false);
            if (manager->GetCurrentIndex() > 0 && current && current->GetRunId() == m_runId) {
                current->SetState(KAM_Transaction::kStateOpen);
                current->SetStep(manager->GetCurrentIndex());
            } else {
                (void)manager->BeginTransaction(stepName, m_runId, true);
            }
            (void)manager->CloseCurrentTransaction(list, KAM_TransactionAsynchronous, false);
            if (execute) {
                m_operator->SetAsynchronousStep(true);
                m_operator->GetResultCheck().Reset();
                result = m_operator->Execute(KAM_TransactionAsynchronous);
            }
            break;
        default: break;
    }
    if (mode != KAM_TransactionOk && mode != KAM_TransactionAsynchronous && m_operator) {
        if (KAM_ParameterList_ptr l = m_operator->GetParameterList()) l->DispatchModified();
    }
    if (recorded) RecalculateAnalyses();
    return result;
}

// A readable name from a parameter list's key, for an operator that names itself nowhere else:
// "KAMCreateSymmetry" and "KAM_HelixSurf_ParamList" read "Create Symmetry" and "Helix Surf".
static std::wstring NameFromListKey(const wchar_t* key) {
    std::wstring k = key ? key : L"";
    if (k.rfind(L"KAM", 0) == 0) k.erase(0, 3);
    const std::wstring tail = L"_ParamList";
    if (k.size() > tail.size() && k.compare(k.size() - tail.size(), tail.size(), tail) == 0)
        k.erase(k.size() - tail.size());
    std::wstring out;
    for (size_t i = 0; i < k.size(); ++i) {
        const wchar_t c = k[i];
        if (c == L'_') {
            if (!out.empty() && out.back() != L' ') out += L' ';
            continue;
        }
        if (c >= L'A' && c <= L'Z' && i > 0 && k[i - 1] >= L'a' && k[i - 1] <= L'z') out += L' ';
        out += c;
    }
    return out;
}

void KAM_CommandBase::ReportOk(bool committed, bool stepFailed) {
    if (!m_operator) return;
    KAM_ResultCheck& check = m_operator->GetResultCheck();
    if (check.GetCommandName().empty()) check.SetCommandName(NameFromListKey(m_name.c_str()).c_str());
    const bool made = committed && (!m_operator->MakesResults() || !m_operator->GetOutputFeatures().IsEmpty());
    // OK that makes nothing says so once, with the step's cause where it gave one; a cause (of the OK
    // step, or of the last step when OK ran none) makes it a failure.
    const bool failed = stepFailed || check.HasFailure();
    if (!made && !check.HasFailure()) check.Fail(nullptr);
    std::vector<std::wstring> lines = check.Lines();
    // A committed result is the last good step's: a later step's failure is not its word.
    if (made && check.HasFailure()) lines.pop_back();
    for (const std::wstring& line : lines) RhinoApp().Print(L"%s\n", line.c_str());
    m_runResult = made ? CRhinoCommand::success : failed ? CRhinoCommand::failure : CRhinoCommand::nothing;
}

void KAM_CommandBase::RecalculateAnalyses() {
    if (!m_transactionManager) return;
    if (KAM_Transaction_ptr current = m_transactionManager->GetCurrentTransaction())
        GetAnalysisManager()->UpdateEmbeddedAnalysesOfRun(m_runId, current);
}

void KAM_CommandBase::OnUndoRedoEvent(KAM_Event* event) {
    m_idle = false;
    auto* undoRedo = dynamic_cast<KAM_UndoRedoEvent*>(event);
    if (undoRedo && undoRedo->m_runId == m_runId) (void)HandleUndoRedo(undoRedo->IsUndo());
    m_idle = true;
}

int KAM_CommandBase::HandleUndoRedo(bool undo) {
    KAM_TransactionManager* manager = Manager();
    if (!manager || !m_operator) return kTransactionNothingDone;
    const int result = manager->Step(undo);
    m_lastStepFailed = false;
    m_operator->OnUndoRedo(result);
    RecalculateAnalyses();
    return result;
}

void KAM_CommandBase::OnCloseEvent(KAM_Event* event) {
    m_idle = false;
    if (auto* close = dynamic_cast<KAM_CloseEvent*>(event)) End(close->m_cancel);
}

void KAM_CommandBase::OnCloseDocumentEvent(KAM_Event* event) {
    if (dynamic_cast<KAM_CloseDocumentEvent*>(event)) {
        OnCloseDocument();
        End(true);
    }
    ClearRunningCommands();
}

void KAM_CommandBase::End(bool cancel) {
    if (!m_endable) return;
    KAM_CommandBase_ptr keep(this);
    m_endable = false;
    // The host heard success when the run started; the run's own result is decided here.
    RhinoApp().EndCommandRun(m_hostCommand, cancel ? CRhinoCommand::cancel : m_runResult);
    m_hostCommand = nullptr;
    UnsubscribeEvents();
    UnregisterRunningCommand();
    KAM_TransactionManager* manager = Manager();
    if (manager) manager->Close(cancel);
    if (m_operator) {
        m_operator->Close();
        m_operator.Reset();
    }
    if (m_control) {
        m_control->Close();
        m_control.Reset();
    }
    if (manager) {
        manager->Reset();
        manager->SetOperator(KAM_CmdOperatorBase_ptr());
    }
    m_transactionManager.Reset();
    m_started = false;
}

KAM_WString KAM_CommandBase::GetHelpTopic() const {
    std::string name = GetClassName();
    const std::size_t cut = name.find("Command");
    if (cut != std::string::npos) name.resize(cut);
    return KAM_WString((name + ".htm").c_str());
}

bool KAM_CommandBase::IsInputModified(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                      KAM_ObjectArray<KAM_FeatureModificationInfo>& out, bool& pending) {
    pending = false;
    if (!m_idle || !m_operator || !m_transactionManager) return false;
    if (!m_operator->HandleInputModification(m_runId, infos, out)) return false;
    pending = m_transactionManager->GetCurrentIndex() > 0 || (m_control && !m_control->GetSeparateSteps());
    return true;
}

bool KAM_CommandBase::ExternalUpdate(const KAM_UpdateRequest& request) {
    if (!m_idle || !m_operator) return false;
    bool handled = false;
    (void)m_operator->ExternalUpdate(KAM_TransactionExternalUpdate, &request, handled);
    if (handled) return true;
    m_operator->GetResultCheck().Reset();
    (void)m_operator->Execute(KAM_TransactionExternalUpdate);
    return false;
}

void KAM_CommandBase::AfterExternalUpdate(bool update, bool) {
    if (!m_idle || !update) return;
    KAM_CommandBase_ptr keep(this);
    if (m_control && m_operator) {
        if (KAM_ParameterList_ptr list = m_operator->GetParameterList()) list->DispatchModified();
        if (m_control) (void)m_control->UpdateDisplayObjects(true);
        if (m_control) (void)m_control->ShowSelectionFeedback(true);
    }
    KAM_TransactionManager* manager = Manager();
    if (manager && m_operator && manager->GetCurrentIndex() > 0) {
        KAM_TransactionList& transactions = manager->GetTransactions();
        for (int i = manager->GetCurrentIndex() - 1; i >= 1; --i) transactions.RemoveAt(i);
        manager->SetCurrentIndex(1);
        if (KAM_Transaction_ptr current = manager->GetCurrentTransaction()) current->SetStep(1);
        (void)manager->UpdateCurrentTransaction(m_operator->GetParameterList(), m_runId, false);
    }
    RecalculateAnalyses();
}
