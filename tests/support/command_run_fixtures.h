// A command run for the transaction tests: an operator, its manager and the calling order of the
// command base, and a recorder of the feature modifications the manager announces.
#pragma once

#include <vector>

#include "framework/commands/modeling_cmd_operator_base.h"
#include "framework/commands/transaction_manager.h"
#include "framework/commands/transaction_publisher.h"
#include "framework/parameters/document_access.h"
#include "tests/support/command_fixtures.h"

namespace command_fixture {

// The document access that commits results, in place while the scope lives.
struct DocumentAccessScope {
    DocumentAccessScope() { SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr::Adopt(new KAM_RhinoDocAccess)); }
    ~DocumentAccessScope() { SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr()); }
    DocumentAccessScope(const DocumentAccessScope&) = delete;
    DocumentAccessScope& operator=(const DocumentAccessScope&) = delete;
};

// One announced entry, as the subscribers see it.
struct Entry {
    int type;
    const KAM_BaseUnknown* oldObject;
    const KAM_BaseUnknown* newObject;
    int runId;
    bool fromTransaction;
};

// Collects the entries of every KAM_FeatureModifyEvent published while it lives, event by event.
class Recorder : public KAM_EventSubscriber {
public:
    Recorder() { GetTransactionEventPublisher()->Subscribe(this, KAM_FeatureModifyEvent(), &Recorder::OnEvent); }
    ~Recorder() override { GetTransactionEventPublisher()->Unsubscribe(this); }
    static void OnEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* recorder = static_cast<Recorder*>(self);
        std::vector<Entry> entries;
        for (const KAM_FeatureModificationInfo& info : static_cast<KAM_FeatureModifyEvent*>(event)->GetModifications())
            entries.push_back(
                {info.m_type, info.oldObject.Get(), info.newObject.Get(), info.m_reservedInt, info.m_reservedFlag});
        recorder->events.push_back(entries);
    }
    std::vector<std::vector<Entry>> events;
};

// A plain operator (not a modelling one) whose step answers what the test sets; its outputs are set
// by the test before each step.
class PlainOperator : public KAM_CmdOperatorBase {
public:
    PlainOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = OffsetList(1.0);
        SetInputParameter("Curves");
    }
    int Execute(int) override { return answer; }
    int answer = kStepDone;
    KAM_FeatureList next;  // the outputs of the next step
};

// A modelling operator whose Compute answers what the test sets, appending fill when set; the
// tests set its output features directly where they drive the manager without Execute.
class PlainModellingOperator : public KAM_ModelingCmdOperatorBase {
public:
    PlainModellingOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = OffsetList(1.0);
        SetInputParameter("Curves");
    }
    int Compute(int) override {
        if (fill) m_outputGeometry.Append(fill);
        return answer;
    }
    int answer = kStepDone;
    KAM_Geometry3d_ptr fill;  // appended to the output geometry by each Compute
};

// The run: the manager created with the run id, given the operator, initialised; Finish breaks the
// cycles between them as the command base does.
template <class Operator>
struct CommandRun {
    explicit CommandRun(int id) : runId(id) {
        op = KAM_CmdOperatorBase_ptr::Adopt(new Operator);
        manager = KAM_TransactionManager_ptr::Adopt(new KAM_TransactionManager(runId));
        op->SetTransactionManager(KAM_AbstractTransactionManager_ptr(manager));
        manager->SetOperator(op);
        manager->Initialize(runId);
    }
    ~CommandRun() { Finish(false); }
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

    Operator& Op() { return *static_cast<Operator*>(op.Get()); }
    KAM_ParameterList_ptr List() { return op->GetParameterList(); }

    // Apply in mode 0: begin, refresh, execute; 2 cancels, anything else closes with dispatch.
    int Apply(const char* name = "Apply", bool newStep = true) {
        manager->BeginTransaction(name, runId, newStep);
        op->RefreshInputRecords();
        const int result = op->Execute(KAM_TransactionApply);
        if (result == kStepNothingDone)
            manager->CancelCurrentTransaction();
        else
            manager->CloseCurrentTransaction(List(), KAM_TransactionApply, true);
        return result;
    }
    // Asynchronous step (mode 6): reopen or begin, close without dispatch, then execute.
    int Asynchronous(const char* name = "Background") {
        manager->SetStepPerApply(false);
        KAM_Transaction_ptr current = manager->GetCurrentTransaction();
        if (manager->GetCurrentIndex() > 0 && current && current->GetRunId() == runId) {
            current->SetState(KAM_Transaction::kStateOpen);
            current->SetStep(manager->GetCurrentIndex());
        } else {
            manager->BeginTransaction(name, runId, true);
        }
        manager->CloseCurrentTransaction(List(), KAM_TransactionAsynchronous, false);
        const int result = op->Execute(KAM_TransactionAsynchronous);
        if (result == kStepNothingDone) manager->CancelCurrentTransaction();
        return result;
    }
    // OK: a last step in mode 1, then the commit into the host document and the end of the run.
    int Ok(const wchar_t* commandName) {
        manager->BeginTransaction("Ok", runId, true);
        op->RefreshInputRecords();
        const int result = op->Execute(KAM_TransactionOk);
        if (result == kStepNothingDone) {
            manager->CancelCurrentTransaction();
        } else {
            manager->CloseCurrentTransaction(List(), KAM_TransactionOk, true);
            op->CommitResults(commandName);
        }
        Finish(false);
        return result;
    }
    int Undo() {
        const int r = manager->Step(true);
        op->OnUndoRedo(r);
        return r;
    }
    int Redo() {
        const int r = manager->Step(false);
        op->OnUndoRedo(r);
        return r;
    }
    void Finish(bool cancel) {
        if (!manager) return;
        manager->Close(cancel);
        manager->Reset();
        op->Close();
        manager->SetOperator(KAM_CmdOperatorBase_ptr());
        manager.Reset();
        op.Reset();
    }

    int runId;
    KAM_CmdOperatorBase_ptr op;
    KAM_TransactionManager_ptr manager;
};

}  // namespace command_fixture
