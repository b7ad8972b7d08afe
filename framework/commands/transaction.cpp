// KAM_Transaction: construction, step identity, the parameter snapshot and the reference serials.
#include "framework/commands/transaction.h"

KAM_Transaction::KAM_Transaction(const KAM_String& name) : m_name(name) {}

KAM_Transaction::~KAM_Transaction() = default;

bool KAM_Transaction::IsSameStep(const KAM_Transaction& other) const {
    return m_step == other.m_step && m_runId == other.m_runId;
}

int KAM_Transaction::StoreParameterSnapshot(const KAM_ParameterList_ptr& list) {
    if (!list) return 0;
    // A clone's children keep the original's father, not the clone: the snapshot is no cycle and goes
    // with its last reference.
    KAM_ParameterList_ptr clone = list->Clone();
    m_snapshot = clone;
    return 0;
}

void KAM_Transaction::GetReferenceSerialNumbers(KAM_Array<int>& out) const {
    out.SetCount(0);
    for (const KAM_FeatureObj_ptr& reference : m_references)
        out.Append(reference ? static_cast<int>(reference->GetSerialNumber()) : 0);
}
