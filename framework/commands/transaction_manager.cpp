// KAM_AbstractTransactionManager and KAM_TransactionManager: the run's transaction list, apply, dynamic
// steps, undo and redo, cancel and close.
#include "framework/commands/transaction_manager.h"

#include "document/events/tmp_cmd_results.h"

KAM_AbstractTransactionManager::KAM_AbstractTransactionManager(int runId) : m_runId(runId) {}

KAM_AbstractTransactionManager::~KAM_AbstractTransactionManager() = default;

void KAM_AbstractTransactionManager::Reset() {
    m_currentIndex = 0;
    m_current.Reset();
    m_previous.Reset();
    m_transactions.Clear();
}

KAM_Transaction_ptr KAM_AbstractTransactionManager::GetLastTransaction() const {
    return m_transactions.IsEmpty() ? KAM_Transaction_ptr() : m_transactions[m_transactions.GetCount() - 1];
}

KAM_Transaction_ptr KAM_AbstractTransactionManager::GetTransaction(int index) const {
    if (index < 0 || index >= m_transactions.GetCount()) return {};
    return m_transactions[index];
}

void KAM_AbstractTransactionManager::SetCurrentIndex(int index) {
    if (index < 0 || index >= m_transactions.GetCount()) return;
    m_currentIndex = index;
    m_current = m_transactions[index];
}

KAM_TransactionManager::~KAM_TransactionManager() {
    KAM_TmpCmdResults::RemoveResults(m_runId);
    m_current.Reset();
    m_previous.Reset();
    m_transactions.FreeAll();
    m_operator.Reset();
}

void KAM_TransactionManager::Reset() {
    KAM_TmpCmdResults::RemoveResults(m_runId);
    KAM_AbstractTransactionManager::Reset();
}

bool KAM_TransactionManager::IsModelling() const {
    return m_operator && m_operator->IsKindOf("KAM_ModelingCmdOperatorBase");
}

KAM_FeatureList KAM_TransactionManager::OperatorInputs() const {
    KAM_FeatureList inputs;
    if (m_operator && m_operator->GetInputParameter()) inputs = m_operator->GetInputParameter()->GetFeatures();
    return inputs;
}

void KAM_TransactionManager::RemoveTransactionAt(int index) { m_transactions.RemoveAt(index); }

int KAM_TransactionManager::IndexOfTransaction(const KAM_TransactionList& list,
                                               const KAM_Transaction_ptr& transaction) {
    for (int i = 0; i < list.GetCount(); ++i) {
        const KAM_Transaction_ptr& t = list[i];
        if (!t && !transaction) return i;
        if (t && transaction && t->IsSameStep(*transaction)) return i;
    }
    return -1;
}

void KAM_TransactionManager::Initialize(int runId) {
    Reset();
    KAM_Transaction_ptr initial = KAM_Transaction_ptr::Adopt(new KAM_Transaction("Initial"));
    initial->SetStep(m_currentIndex);
    initial->SetRunId(runId);
    if (m_operator) initial->StoreParameterSnapshot(m_operator->GetParameterList());
    initial->SetState(KAM_Transaction::kStateClosed);
    m_transactions.Append(initial);
    m_current = GetTransaction(m_currentIndex);
}

int KAM_TransactionManager::BeginTransaction(const KAM_String& stepName, int runId, bool newStep) {
    m_stepPerApply = newStep;
    if (!newStep) {
        if (m_currentIndex > 0 && m_current && m_current->GetRunId() == runId) {
            m_current->SetState(KAM_Transaction::kStateOpen);
            m_current->SetStep(m_currentIndex);
            return kTransactionDone;
        }
        m_stepPerApply = true;
    }
    ++m_currentIndex;
    for (int i = m_transactions.GetCount() - 1; i >= m_currentIndex; --i) RemoveTransactionAt(i);
    KAM_Transaction_ptr transaction = KAM_Transaction_ptr::Adopt(new KAM_Transaction(stepName));
    transaction->SetState(KAM_Transaction::kStateOpen);
    transaction->SetStep(m_currentIndex);
    transaction->SetRunId(runId);
    m_transactions.Append(transaction);
    m_previous = m_current;
    m_current = GetTransaction(m_currentIndex);
    return kTransactionDone;
}

int KAM_TransactionManager::StoreCurrentState(const KAM_ParameterList_ptr& list, const KAM_String& stepName) {
    if (m_transactions.IsEmpty() || !m_current) return kTransactionNothingDone;
    const KAM_FeatureList results = m_current->GetResults();
    const KAM_FeatureList references = m_current->GetReferences();
    const KAM_OperatorInputRecordList records = m_current->GetInputRecords();
    const int begun = BeginTransaction(stepName, m_current->GetRunId(), true);
    if (begun == kTransactionDone && m_current) {
        m_current->StoreParameterSnapshot(list);
        m_current->GetResults() = results;
        m_current->SetState(KAM_Transaction::kStateClosed);
        m_current->GetReferences() = references;
        m_current->GetInputRecords() = records;
    }
    return begun;
}

void KAM_TransactionManager::CancelCurrentTransaction() {
    const int index = IndexOfTransaction(m_transactions, m_current);
    if (index < 0) return;
    // An open transaction holds results only when dynamic steps recorded (and announced) them: the
    // rest of the program is told the way back, or it would keep features no transaction holds.
    const KAM_Transaction_ptr cancelled = m_current;
    const bool announced =
        cancelled && cancelled->GetState() == KAM_Transaction::kStateOpen && !cancelled->GetResults().IsEmpty();
    RemoveTransactionAt(index);
    --m_currentIndex;
    m_previous.Reset();
    if (m_currentIndex >= 0 && m_currentIndex < m_transactions.GetCount()) m_current = m_transactions[m_currentIndex];
    if (announced) {
        const KAM_FeatureList back = m_current && m_current != cancelled ? m_current->GetResults() : KAM_FeatureList();
        DispatchModification(back, cancelled->GetResults());
        KAM_TmpCmdResults::SetResults(m_runId, back);
    }
}

int KAM_TransactionManager::Step(bool undo) {
    const int target = undo ? m_currentIndex - 1 : m_currentIndex + 1;
    if (target < 0 || target >= m_transactions.GetCount()) return kTransactionNothingDone;
    KAM_Transaction_ptr transaction = GetTransaction(target);
    if (!transaction) return kTransactionNothingDone;
    const int restored = RestoreTransaction(transaction);
    if (restored == kTransactionDone) SetCurrentIndex(target);
    return restored;
}

void KAM_TransactionManager::Close(bool cancel) {
    if (m_current) {
        if (!IsModelling()) {
            if (cancel)
                DispatchDeletedResult(m_current);
            else if (m_operator)
                DispatchModification(m_operator->GetOutputFeatures(), m_current->GetResults());
        } else if (cancel) {
            DispatchModification(m_current->GetReferences(), m_current->GetResults());
        } else {
            KAM_FeatureList inputs = OperatorInputs();
            for (KAM_FeatureObj_ptr& input : inputs)
                if (input) input->ResolveInstancePart();
            if (!inputs.IsEmpty())
                DispatchModification(inputs, m_current->GetResults());
            else
                DispatchModification(m_operator->GetOutputFeatures(), m_current->GetResults());
        }
    }
    Reset();
}

int KAM_TransactionManager::CloseCurrentTransaction(const KAM_ParameterList_ptr& list, int mode, bool dispatch) {
    if (!m_current || m_current->GetState() != KAM_Transaction::kStateOpen) return kTransactionNothingDone;
    m_current->SetState(KAM_Transaction::kStateClosed);
    if (!m_stepPerApply) {
        // A reopened transaction keeps what it recorded before.
        m_stepPerApply = true;
        return kTransactionDone;
    }
    const int result = m_current->StoreParameterSnapshot(list);
    const KAM_FeatureList newResults = m_operator ? m_operator->GetOutputFeatures() : KAM_FeatureList();
    KAM_FeatureList oldResults;
    if (mode == KAM_TransactionDynamicEnd && !m_current->GetResults().IsEmpty())
        oldResults = m_current->GetResults();
    else if (m_previous)
        oldResults = m_previous->GetResults();
    m_current->GetResults() = newResults;
    if (m_operator) m_current->GetInputRecords() = m_operator->GetInputRecords();
    if (!RecordTransactionReferences(newResults, oldResults, dispatch) && dispatch)
        DispatchModification(newResults, oldResults);
    KAM_TmpCmdResults::SetResults(m_runId, newResults);
    return result;
}

int KAM_TransactionManager::UpdateCurrentTransaction(const KAM_ParameterList_ptr& list, int runId, bool) {
    if (!m_stepPerApply || !m_current || m_current->GetState() != KAM_Transaction::kStateClosed ||
        m_current->GetRunId() != runId)
        return kTransactionNothingDone;
    const int result = m_current->StoreParameterSnapshot(list);
    const KAM_FeatureList oldResults = m_current->GetResults();
    const KAM_FeatureList newResults = m_operator ? m_operator->GetOutputFeatures() : KAM_FeatureList();
    if (!oldResults.IsEmpty() || !newResults.IsEmpty()) {
        m_current->GetResults() = newResults;
        DispatchModification(newResults, oldResults);
    }
    KAM_TmpCmdResults::SetResults(m_runId, newResults);
    return result;
}

int KAM_TransactionManager::RecordDynamicStep(const KAM_String& stepName, const KAM_ParameterList_ptr& list,
                                              bool rename) {
    if (!m_current) return kTransactionNothingDone;
    KAM_FeatureList oldResults;
    if (rename) {
        m_current->SetName(stepName);
        m_current->StoreParameterSnapshot(list);
        if (m_previous) oldResults = m_previous->GetResults();
    } else {
        oldResults = m_current->GetResults();
    }
    const KAM_FeatureList newResults = m_operator ? m_operator->GetOutputFeatures() : KAM_FeatureList();
    if (!oldResults.IsEmpty() || !newResults.IsEmpty()) {
        m_current->GetResults() = newResults;
        DispatchModification(newResults, oldResults);
    }
    return kTransactionNothingDone;
}
