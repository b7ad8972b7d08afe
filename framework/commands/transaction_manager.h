// KAM_AbstractTransactionManager and KAM_TransactionManager: the transactions of one command run with
// apply, undo, redo, cancel and close, and the feature modifications they announce.
#pragma once

#include "core/array.h"
#include "core/base_unknown.h"
#include "core/event_classes.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/transaction.h"

// Return codes: 0 done, 2 nothing done (no transaction, wrong state, index out of range).
constexpr int kTransactionDone = 0;
constexpr int kTransactionNothingDone = 2;

class KAM_AbstractTransactionManager : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_AbstractTransactionManager)

public:
    explicit KAM_AbstractTransactionManager(int runId);
    ~KAM_AbstractTransactionManager() override;

    virtual void Reset();
    virtual void Close(bool cancel) = 0;
    virtual int CloseCurrentTransaction(const KAM_ParameterList_ptr& list, int mode, bool dispatch) = 0;
    virtual int UpdateCurrentTransaction(const KAM_ParameterList_ptr& list, int runId, bool ignored) = 0;
    virtual int RecordDynamicStep(const KAM_String& stepName, const KAM_ParameterList_ptr& list, bool rename) = 0;
    virtual int RestoreTransaction(const KAM_Transaction_ptr& transaction) = 0;

    KAM_Transaction_ptr GetLastTransaction() const;
    KAM_Transaction_ptr GetTransaction(int index) const;  // empty outside the list
    KAM_Transaction_ptr GetCurrentTransaction() const { return GetTransaction(m_currentIndex); }
    void SetCurrentIndex(int index);  // ignored outside the list
    int GetCurrentIndex() const { return m_currentIndex; }
    int GetTransactionCount() const { return m_transactions.GetCount(); }
    int GetRunId() const { return m_runId; }
    bool GetStepPerApply() const { return m_stepPerApply; }
    void SetStepPerApply(bool on) { m_stepPerApply = on; }
    KAM_TransactionList& GetTransactions() { return m_transactions; }
    KAM_Transaction_ptr GetPreviousTransaction() const { return m_previous; }
    void SetOperator(const KAM_CmdOperatorBase_ptr& op) { m_operator = op; }
    KAM_CmdOperatorBase_ptr GetOperator() const { return m_operator; }

protected:
    int m_currentIndex = 0;
    int m_runId;
    bool m_stepPerApply = true;
    KAM_TransactionList m_transactions{10};
    KAM_Transaction_ptr m_current;
    KAM_Transaction_ptr m_previous;
    KAM_CmdOperatorBase_ptr m_operator;
};

class KAM_TransactionManager : public KAM_AbstractTransactionManager {
    KAM_DECLARE_KIND(KAM_TransactionManager, "KAM_AbstractTransactionManager")

public:
    explicit KAM_TransactionManager(int runId) : KAM_AbstractTransactionManager(runId) {}
    // Drops the run's temporary results first.
    ~KAM_TransactionManager() override;

    // Empties the manager and drops the run's temporary results.
    void Reset() override;
    // Ends the run: OK keeps the last state, cancel announces the way back to the first one.
    void Close(bool cancel) override;
    int CloseCurrentTransaction(const KAM_ParameterList_ptr& list, int mode, bool dispatch) override;
    int UpdateCurrentTransaction(const KAM_ParameterList_ptr& list, int runId, bool ignored) override;
    // Always 2, so that the caller redraws without closing anything.
    int RecordDynamicStep(const KAM_String& stepName, const KAM_ParameterList_ptr& list, bool rename) override;
    // Makes the transaction the operator's state: 2 without a parameter snapshot, else the operator's
    // restore result.
    int RestoreTransaction(const KAM_Transaction_ptr& transaction) override;

    // Transaction 0 "Initial", closed, holding the operator's parameters.
    void Initialize(int runId);
    // Always 0.
    int BeginTransaction(const KAM_String& stepName, int runId, bool newStep);
    int StoreCurrentState(const KAM_ParameterList_ptr& list, const KAM_String& stepName);
    void CancelCurrentTransaction();
    // Undo or redo: the restore result, 2 outside the list; the index moves only on 0.
    int Step(bool undo);

    // The first element that IsSameStep the transaction (two empty pointers match); -1.
    static int IndexOfTransaction(const KAM_TransactionList& list, const KAM_Transaction_ptr& transaction);

    // Announcements
    void DispatchModification(const KAM_FeatureList& newList, const KAM_FeatureList& oldList);
    void DispatchDeletedResult(const KAM_Transaction_ptr& transaction);
    bool RecordTransactionReferences(const KAM_FeatureList& newResults, const KAM_FeatureList& oldResults,
                                     bool dispatch);
    bool SetModificationReferences(const KAM_FeatureList& newResults, const KAM_FeatureList& oldResults,
                                   const KAM_Array<int>& previousIds, const KAM_Array<int>& inputIds,
                                   const KAM_FeatureList& previousReferences, const KAM_FeatureList& inputs,
                                   KAM_FeatureList& references, bool dispatch);

private:
    bool IsModelling() const;
    KAM_FeatureList OperatorInputs() const;
    void RemoveTransactionAt(int index);
};
KAM_DECLARE_PTR(KAM_TransactionManager);
