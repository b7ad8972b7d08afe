// KAM_TransactionManager: the reference objects of each transaction, the feature modifications it
// announces, and the restore of a transaction on undo and redo.
#include "document/events/tmp_cmd_results.h"
#include "document/wrappers/rhino_object.h"
#include "framework/commands/transaction_manager.h"
#include "framework/commands/transaction_publisher.h"

namespace {

bool SameOrBothEmpty(const KAM_BaseUnknown_ptr& a, const KAM_BaseUnknown_ptr& b) {
    if (!a || !b) return !a && !b;
    return a->IsSame(b.Get());
}

// Appends the entry unless one of the same kind with the same objects is there.
void AddEntry(KAM_FeatureModifyEvent& event, int runId, const KAM_FeatureObj_ptr& oldObject,
              const KAM_FeatureObj_ptr& newObject, int type) {
    KAM_ObjectArray<KAM_FeatureModificationInfo>& entries = event.GetModifications();
    const KAM_BaseUnknown_ptr oldBase(oldObject), newBase(newObject);
    for (const KAM_FeatureModificationInfo& e : entries)
        if (e.m_type == type && SameOrBothEmpty(e.oldObject, oldBase) && SameOrBothEmpty(e.newObject, newBase)) return;
    KAM_FeatureModificationInfo info;
    info.m_reservedInt = runId;  // the run that made the change
    info.m_reservedFlag = true;  // made by a command's transactions, not by a host event
    info.oldObject = oldBase;
    info.newObject = newBase;
    info.m_type = type;
    entries.Append(info);
}

bool EqualIds(const KAM_Array<int>& a, const KAM_Array<int>& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

int FirstIndexOf(const KAM_Array<int>& ids, int id) {
    for (int i = 0; i < ids.GetCount(); ++i)
        if (ids[i] == id) return i;
    return -1;
}

}  // namespace

void KAM_TransactionManager::DispatchModification(const KAM_FeatureList& newList, const KAM_FeatureList& oldList) {
    KAM_FeatureModifyEvent_ptr event = KAM_FeatureModifyEvent_ptr::Adopt(new KAM_FeatureModifyEvent);
    for (int j = 0; j < newList.GetCount(); ++j) {
        const KAM_FeatureObj_ptr& created = newList[j];
        if (!created) continue;
        // Features outside the document are told apart by a temporary serial number.
        if (created->GetSerialNumber() == 0) created->SetStoredSerialNumber(NextTemporarySerialNumber());
        const KAM_FeatureObj_ptr old = j < oldList.GetCount() ? oldList[j] : KAM_FeatureObj_ptr();
        AddEntry(*event, m_runId, old, created,
                 old ? KAM_FeatureModificationInfo::Modified : KAM_FeatureModificationInfo::Created);
    }
    for (int j = newList.GetCount(); j < oldList.GetCount(); ++j)
        if (oldList[j])
            AddEntry(*event, m_runId, oldList[j], KAM_FeatureObj_ptr(), KAM_FeatureModificationInfo::Deleted);
    if (!event->GetModifications().IsEmpty()) PublishTransactionModifications(*event);
}

void KAM_TransactionManager::DispatchDeletedResult(const KAM_Transaction_ptr& transaction) {
    if (!transaction) return;
    KAM_FeatureModifyEvent_ptr event = KAM_FeatureModifyEvent_ptr::Adopt(new KAM_FeatureModifyEvent);
    for (const KAM_FeatureObj_ptr& result : transaction->GetResults())
        if (result) AddEntry(*event, m_runId, result, KAM_FeatureObj_ptr(), KAM_FeatureModificationInfo::Deleted);
    if (!event->GetModifications().IsEmpty()) PublishTransactionModifications(*event);
}

bool KAM_TransactionManager::RecordTransactionReferences(const KAM_FeatureList& newResults,
                                                         const KAM_FeatureList& oldResults, bool dispatch) {
    if (!IsModelling() || !m_current) return false;
    const KAM_FeatureList inputs = OperatorInputs();
    KAM_FeatureList references;
    bool published = false;
    if (!m_previous) {
        references = inputs;
    } else {
        KAM_Array<int> previousIds, inputIds;
        m_previous->GetReferenceSerialNumbers(previousIds);
        m_operator->GetInputSerialNumbers(inputIds);
        published = SetModificationReferences(newResults, oldResults, previousIds, inputIds,
                                              m_previous->GetReferences(), inputs, references, dispatch);
    }
    m_current->GetReferences() = references;
    return published;
}

bool KAM_TransactionManager::SetModificationReferences(
    const KAM_FeatureList& newResults, const KAM_FeatureList& oldResults, const KAM_Array<int>& previousIds,
    const KAM_Array<int>& inputIds, const KAM_FeatureList& previousReferences, const KAM_FeatureList& inputs,
    KAM_FeatureList& references, bool dispatch) {
    KAM_FeatureList announceOld, announceNew;
    references.Clear();
    if (EqualIds(previousIds, inputIds)) {
        references = previousReferences;
        return false;
    }
    if (oldResults.IsEmpty()) {
        references = inputs;
        if (inputs.GetCount() == newResults.GetCount()) {
            announceOld = inputs;
            announceNew = newResults;
        }
    } else if (newResults.IsEmpty()) {
        references = inputs;
        if (previousReferences.GetCount() == oldResults.GetCount()) {
            announceOld = oldResults;
            announceNew = previousReferences;
        }
    } else if (previousIds.GetCount() == oldResults.GetCount() && inputIds.GetCount() == newResults.GetCount() &&
               inputIds.GetCount() == inputs.GetCount()) {
        for (int i = 0; i < previousIds.GetCount(); ++i) {
            const int k = FirstIndexOf(inputIds, previousIds[i]);
            announceOld.Append(oldResults[i]);
            if (k >= 0) {
                // Modified again.
                announceNew.Append(newResults[k]);
                references.Append(inputs[k]);
            } else {
                // Back to its state before.
                announceNew.Append(previousReferences[i]);
            }
        }
        for (int j = 0; j < inputIds.GetCount(); ++j) {
            if (FirstIndexOf(previousIds, inputIds[j]) >= 0) continue;
            // Modified for the first time.
            announceOld.Append(inputs[j]);
            announceNew.Append(newResults[j]);
            references.Append(inputs[j]);
        }
    }
    if (!dispatch) return false;
    DispatchModification(announceNew, announceOld);
    return true;
}

int KAM_TransactionManager::RestoreTransaction(const KAM_Transaction_ptr& target) {
    if (!target || !target->GetParameterSnapshot()) return kTransactionNothingDone;
    const KAM_FeatureList& newFeatures = target->GetResults();
    const KAM_FeatureList oldFeatures = m_current ? m_current->GetResults() : KAM_FeatureList();
    if (IsModelling()) {
        KAM_Array<int> targetIds, currentIds;
        target->GetReferenceSerialNumbers(targetIds);
        if (m_current) m_current->GetReferenceSerialNumbers(currentIds);
        if (EqualIds(targetIds, currentIds)) {
            DispatchModification(newFeatures, oldFeatures);
        } else {
            const KAM_FeatureList& targetReferences = target->GetReferences();
            const KAM_FeatureList currentReferences = m_current ? m_current->GetReferences() : KAM_FeatureList();
            KAM_FeatureList announceOld, announceNew;
            if (!oldFeatures.IsEmpty() && newFeatures.IsEmpty()) {
                if (oldFeatures.GetCount() == targetReferences.GetCount()) {
                    announceOld = oldFeatures;
                    announceNew = targetReferences;
                } else if (targetReferences.IsEmpty()) {
                    announceOld = oldFeatures;
                    announceNew = currentReferences;
                }
            } else if (!oldFeatures.IsEmpty()) {
                if (currentIds.GetCount() == oldFeatures.GetCount() &&
                    currentIds.GetCount() == currentReferences.GetCount() &&
                    targetIds.GetCount() == newFeatures.GetCount() &&
                    targetIds.GetCount() == targetReferences.GetCount()) {
                    for (int i = 0; i < currentIds.GetCount(); ++i) {
                        const int j = FirstIndexOf(targetIds, currentIds[i]);
                        announceOld.Append(oldFeatures[i]);
                        announceNew.Append(j >= 0 ? newFeatures[j] : currentReferences[i]);
                    }
                    for (int i = 0; i < targetIds.GetCount(); ++i) {
                        if (FirstIndexOf(currentIds, targetIds[i]) >= 0) continue;
                        announceOld.Append(targetReferences[i]);
                        announceNew.Append(newFeatures[i]);
                    }
                }
            } else if (currentReferences.GetCount() == newFeatures.GetCount()) {
                announceOld = currentReferences;
                announceNew = newFeatures;
            } else if (currentReferences.IsEmpty()) {
                announceOld = targetReferences;
                announceNew = newFeatures;
            }
            DispatchModification(announceNew, announceOld);
        }
    } else {
        DispatchModification(newFeatures, oldFeatures);
    }
    if (!m_operator) return kTransactionNothingDone;
    m_operator->GetOutputFeatures() = newFeatures;
    m_operator->GetInputRecords().Clear();
    m_operator->GetInputRecords() = target->GetInputRecords();
    const int restored = m_operator->RestoreParameters(target->GetParameterSnapshot());
    KAM_TmpCmdResults::SetResults(m_runId, newFeatures);
    return restored;
}
