// KAM_Transaction: one step of a command run as recorded for undo, redo and cancel.
#pragma once

#include "core/array.h"
#include "core/base_unknown.h"
#include "core/string.h"
#include "framework/commands/operator_input_record.h"
#include "framework/parameters/parameter_list.h"

// A passive record: name, state, step, run, a clone of the operator's parameters, the step's result
// features, the reference objects they stand for and a copy of the operator's input records.
class KAM_Transaction : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Transaction)

public:
    // States
    static constexpr int kStateOpen = 0;
    static constexpr int kStateClosed = 1;
    static constexpr int kStateNew = 3;

    explicit KAM_Transaction(const KAM_String& name);
    ~KAM_Transaction() override;

    // Same step and same run.
    virtual bool IsSameStep(const KAM_Transaction& other) const;
    virtual bool IsDifferentStep(const KAM_Transaction& other) const { return !IsSameStep(other); }

    KAM_ParameterList_ptr GetParameterSnapshot() const { return m_snapshot; }
    // The snapshot becomes a clone of the list; an empty list leaves it as it is. Always 0.
    int StoreParameterSnapshot(const KAM_ParameterList_ptr& list);
    // Emptied, then the serial number of every reference object in order.
    void GetReferenceSerialNumbers(KAM_Array<int>& out) const;

    const KAM_String& GetName() const { return m_name; }
    void SetName(const KAM_String& name) { m_name = name; }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetStep() const { return m_step; }
    void SetStep(int step) { m_step = step; }
    int GetRunId() const { return m_runId; }
    void SetRunId(int runId) { m_runId = runId; }
    KAM_FeatureList& GetResults() { return m_results; }
    const KAM_FeatureList& GetResults() const { return m_results; }
    KAM_FeatureList& GetReferences() { return m_references; }
    const KAM_FeatureList& GetReferences() const { return m_references; }
    KAM_OperatorInputRecordList& GetInputRecords() { return m_inputRecords; }
    const KAM_OperatorInputRecordList& GetInputRecords() const { return m_inputRecords; }

private:
    KAM_String m_name;
    int m_state = kStateNew;
    int m_step = -1;
    int m_runId = -1;
    KAM_ParameterList_ptr m_snapshot;
    KAM_FeatureList m_results{10};
    KAM_FeatureList m_references{10};
    KAM_OperatorInputRecordList m_inputRecords;
};
KAM_DECLARE_PTR(KAM_Transaction);

using KAM_TransactionList = KAM_ObjectArray<KAM_Transaction_ptr>;
