// KAM_CmdOperatorBase: the model side of one interactive command (parameters, inputs, steps, results,
// input records and the commit on OK).
#pragma once

#include "core/array.h"
#include "core/event_classes.h"
#include "core/event_subscriber.h"
#include "core/object_array.h"
#include "core/thread_progress_info.h"
#include "core/wstring.h"
#include "document/model/doc_element.h"
#include "framework/commands/operator_input_record.h"
#include "framework/commands/result_check.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_list.h"
#include "framework/parameters/value_parameter.h"

class KAM_AbstractTransactionManager;
KAM_DECLARE_PTR(KAM_AbstractTransactionManager);
// The update handler's request for one run; the operator only passes it on.
struct KAM_UpdateRequest;

// Transaction modes.
enum KAM_TransactionMode : int {
    KAM_TransactionApply = 0,
    KAM_TransactionOk = 1,
    KAM_TransactionDynamicStart = 2,
    KAM_TransactionDynamicStep = 3,
    KAM_TransactionDynamicEnd = 4,
    KAM_TransactionExternalUpdate = 5,
    KAM_TransactionAsynchronous = 6,
    KAM_TransactionUndefined = 7,
};

// Step results: 0 done, 2 nothing done (the run then cancels the step's transaction).
constexpr int kStepDone = 0;
constexpr int kStepNothingDone = 2;

class KAM_CmdOperatorBase : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_CmdOperatorBase, "KAM_EventSubscriber")

public:
    KAM_CmdOperatorBase();
    ~KAM_CmdOperatorBase() override;

    // Empties the input records and results, drops the input list and switch, invalidates and drops
    // the parameter list and drops the transaction manager.
    virtual void Close();
    virtual int Execute(int mode) = 0;
    virtual void DefineParameters() = 0;
    virtual bool CanExecute(const char* stepName, int mode);
    // Applies the infos to every object list of the parameter tree (array elements included); true when
    // an input list changed through an edit of another run. During an asynchronous step the change is
    // remembered instead and the answer is false.
    virtual bool HandleInputModification(int runId, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                         KAM_ObjectArray<KAM_FeatureModificationInfo>& applied);
    // Not handled here: the run then executes mode 5.
    virtual int ExternalUpdate(int mode, const KAM_UpdateRequest* request, bool& handled);
    // Writes the results into the host document inside one undo record named after the command.
    virtual void CommitResults(const KAM_WString& commandName);
    virtual void ClearResults();
    virtual void OnUndoRedo(int stepResult);

    // Parameters and inputs
    void SetInputParameter(const KAM_String& key);
    void DefineKeepInputParameter(const KAM_String& key);
    KAM_ParameterList_ptr GetParameterList() const { return m_parameterList; }
    // 2 without a parameter list or stored list; else the stored values are copied in: 0.
    int RestoreParameters(KAM_ParameterList_ptr stored);
    void GetInputSerialNumbers(KAM_Array<int>& out) const;
    KAM_ObjListParameter_ptr GetInputParameter() const { return m_inputList; }
    KAM_ValueParameter_ptr GetKeepInputSwitch() const { return m_keepInputSwitch; }

    // Input records
    void RegisterInputRecord(const KAM_String& key, double tolerance);
    // Refreshes every record and rebuilds the owners of those in state 2: true when a rebuild ran.
    bool RefreshInputRecords();
    // Pairs owner breps with their rebuilt copies (records in state 3), leaving out the excluded
    // features' host objects and owners already listed: the number of pairs appended.
    int CollectReplacedFeatures(KAM_FeatureList& oldFeatures, KAM_FeatureList& newFeatures,
                                const KAM_FeatureList& excluded) const;
    KAM_OperatorInputRecordList& GetInputRecords() { return m_inputRecords; }
    // Copies the current transaction's results into the outputs and resets the manager.
    void TakeResultsFromCurrentTransaction();

    // Analyses shown while the command runs
    void ToggleAnalysis(int runId, int analysisId);  // its run id, or negative for any run

    // Progress records of background work
    KAM_ThreadProgressInfo_ptr GetProgressInfo(const KAM_String& name) const;
    bool AddProgressInfo(const KAM_String& name);

    // Results
    KAM_FeatureList& GetOutputFeatures() { return m_outputFeatures; }
    const KAM_FeatureList& GetOutputFeatures() const { return m_outputFeatures; }
    const KAM_FeatureList& GetSurplusFeatures() const { return m_surplusFeatures; }
    KAM_FeatureObj_ptr GetResultFeature() const { return m_resultFeature; }
    void SetResultFeature(const KAM_FeatureObj_ptr& feature) { m_resultFeature = feature; }

    // What the user asked of the last step's result and what it achieved, and why it failed: the
    // operator fills it at each step (Reset first); OK prints its misses and, when the step fails or
    // commits nothing, its failure (a failure recorded here fails the step whatever Execute answered).
    KAM_ResultCheck& GetResultCheck() { return m_resultCheck; }
    const KAM_ResultCheck& GetResultCheck() const { return m_resultCheck; }
    // Whether OK is meant to commit results, so that an OK committing none ends the run with nothing;
    // operators whose OK keeps a state instead (analyses) answer false.
    virtual bool MakesResults() const { return true; }
    // Whether the result OK would commit is the input itself, unchanged (the copy a new selection
    // shows, kept when a later step failed): OK then commits nothing.
    virtual bool HoldsOnlyInput() const { return false; }

    // The run's transaction manager
    void SetTransactionManager(const KAM_AbstractTransactionManager_ptr& manager);
    KAM_AbstractTransactionManager_ptr GetTransactionManager() const;

    // Background steps
    bool IsAsynchronousStep() const { return m_asynchronousStep; }
    void SetAsynchronousStep(bool on) { m_asynchronousStep = on; }
    bool InputsChangedMeanwhile() const { return m_inputsChangedMeanwhile; }
    void SetInputsChangedMeanwhile(bool on) { m_inputsChangedMeanwhile = on; }
    void SetTrace(bool on) { m_trace = on; }

protected:
    KAM_ParameterList_ptr m_parameterList;
    KAM_ObjListParameter_ptr m_inputList;
    KAM_ValueParameter_ptr m_keepInputSwitch;
    bool m_asynchronousStep = false;
    bool m_inputsChangedMeanwhile = false;
    KAM_ObjectArray<KAM_ThreadProgressInfo_ptr> m_progressInfos{10};
    KAM_FeatureList m_outputFeatures{10};
    KAM_FeatureList m_surplusFeatures{10};
    KAM_OperatorInputRecordList m_inputRecords;
    KAM_AbstractTransactionManager_ptr m_transactionManager;
    KAM_FeatureObj_ptr m_resultFeature;
    bool m_trace = false;
    KAM_ResultCheck m_resultCheck;
};
KAM_DECLARE_PTR(KAM_CmdOperatorBase);
