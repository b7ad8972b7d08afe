// KAM_CmdOperatorBase: parameters and inputs, input records and edge rebuilds, progress records, the
// commit of the results on OK.
#include "framework/commands/cmd_operator_base.h"

#include "core/trace.h"
#include "framework/commands/abstract_analysis_manager.h"
#include "framework/commands/transaction_manager.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_array.h"

namespace {

// Applies the infos to every object list inside the list (array elements walked the same way).
bool ApplyToObjectLists(KAM_ParameterList& list, int runId, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                        KAM_ObjectArray<KAM_FeatureModificationInfo>& applied) {
    bool changed = false;
    KAM_ParameterBase_ptr child;
    // The list's own iterator is shared: collect first, then apply (an apply may iterate too).
    KAM_ObjectArray<KAM_ParameterBase_ptr> children;
    for (bool more = list.GetFirst(child, true); more; more = list.GetNext(child)) children.Append(child);
    for (const KAM_ParameterBase_ptr& p : children) {
        if (!p) continue;
        if (p->IsKindOf("KAM_ObjListParameter")) {
            KAM_ObjListParameter_ptr objects(p);
            if (objects && objects->ApplyModificationInfos(runId, infos, applied, false)) changed = true;
        } else if (p->IsKindOf("KAM_ParameterArray")) {
            KAM_ParameterArray_ptr array(p);
            for (int e = 0; array && e < array->GetElementCount(); ++e)
                if (KAM_ParameterList_ptr element = array->GetElementList(e))
                    if (ApplyToObjectLists(*element, runId, infos, applied)) changed = true;
        }
    }
    return changed;
}

bool SameSerialListed(const KAM_FeatureList& list, const KAM_FeatureObj_ptr& feature) {
    if (!feature) return false;
    for (const KAM_FeatureObj_ptr& f : list)
        if (f && f->GetSerialNumber() == feature->GetSerialNumber()) return true;
    return false;
}

}  // namespace

KAM_CmdOperatorBase::KAM_CmdOperatorBase() = default;

KAM_CmdOperatorBase::~KAM_CmdOperatorBase() {
    if (m_parameterList) m_parameterList->Invalidate();
}

void KAM_CmdOperatorBase::Close() {
    m_inputRecords.Clear();
    ClearResults();
    m_inputList.Reset();
    m_keepInputSwitch.Reset();
    if (m_parameterList) m_parameterList->Invalidate();
    m_parameterList.Reset();
    m_transactionManager.Reset();
}

bool KAM_CmdOperatorBase::CanExecute(const char*, int) { return true; }

bool KAM_CmdOperatorBase::HandleInputModification(int runId, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                                  KAM_ObjectArray<KAM_FeatureModificationInfo>& applied) {
    if (!m_parameterList) return false;
    const bool changed = ApplyToObjectLists(*m_parameterList, runId, infos, applied);
    if (changed && m_asynchronousStep) {
        // The owner of the background step decides when to recompute.
        m_inputsChangedMeanwhile = true;
        return false;
    }
    return changed;
}

int KAM_CmdOperatorBase::ExternalUpdate(int, const KAM_UpdateRequest*, bool& handled) {
    handled = false;
    return kStepNothingDone;
}

void KAM_CmdOperatorBase::CommitResults(const KAM_WString& commandName) {
    KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    if (!access) return;
    const wchar_t* undoName = commandName.c_str();
    KAM_FeatureList toReplace;
    const bool keepInputs = m_keepInputSwitch && m_keepInputSwitch->GetBoolValue();
    if (m_inputList && !keepInputs) toReplace = m_inputList->GetFeatures();
    if (toReplace.IsEmpty() && m_outputFeatures.IsEmpty()) return;

    // Inputs that results replace anyway are not rebuilt, unless the result is a curve.
    KAM_FeatureList excluded;
    for (int i = 0; i < toReplace.GetCount() && i < m_outputFeatures.GetCount(); ++i) {
        const KAM_FeatureObj_ptr& output = m_outputFeatures[i];
        if (!output || output->GetFeatureKind() != KAM_FeatureObj::kFeatureCurve) excluded.Append(toReplace[i]);
    }
    KAM_FeatureList oldBreps, newBreps;
    bool recordOpen = false;
    if (CollectReplacedFeatures(oldBreps, newBreps, excluded) > 0 && oldBreps.GetCount() == newBreps.GetCount()) {
        KAM_FeatureList rebuiltOut;
        access->ReplaceResultFeatures(oldBreps, newBreps, rebuiltOut, false, undoName, true, false);
        recordOpen = true;
    }
    const bool select = KAM_FeatureOptions::Instance()->GetSelectResults() != 0;
    KAM_FeatureList committed;
    if (toReplace.IsEmpty())
        access->AddResults(m_outputFeatures, committed, KAM_BaseUnknown_ptr(m_resultFeature), select, undoName,
                           !recordOpen, true);
    else
        access->ReplaceResultFeatures(toReplace, m_outputFeatures, committed, select, undoName, !recordOpen, true);
    m_outputFeatures = committed;
}

void KAM_CmdOperatorBase::ClearResults() { m_outputFeatures.Clear(); }

void KAM_CmdOperatorBase::OnUndoRedo(int) {
    if (m_parameterList) m_parameterList->DispatchModified();
}

void KAM_CmdOperatorBase::SetInputParameter(const KAM_String& key) {
    if (!m_parameterList) return;
    KAM_ParameterBase_ptr found;
    m_inputList.Reset();
    if (m_parameterList->FindParameter(key, found, true) && found && found->IsKindOf("KAM_ObjListParameter"))
        m_inputList = found;
}

void KAM_CmdOperatorBase::DefineKeepInputParameter(const KAM_String& key) {
    if (!m_parameterList) return;
    m_keepInputSwitch = KAM_ParFactory::CreateBoolParameter(m_parameterList, "KeepInputSwitch", true, 1);
    SetInputParameter(key);
}

int KAM_CmdOperatorBase::RestoreParameters(KAM_ParameterList_ptr stored) {
    if (!m_parameterList || !stored) return kStepNothingDone;
    if (m_trace) {
        TraceText("before updateParameter : ", true);
        m_parameterList->Dump(0, KAM_ParameterBase::kDumpChildren);
        TraceText("from : ", true);
        stored->Dump(0, KAM_ParameterBase::kDumpChildren);
    }
    m_parameterList->CopyData(*stored, false);
    if (m_trace) {
        TraceText("*m_parameter : ", true);
        m_parameterList->Dump(0, KAM_ParameterBase::kDumpChildren);
        TraceText("after updateParameter : ", true);
        m_parameterList->Dump(0, KAM_ParameterBase::kDumpChildren);
    }
    return kStepDone;
}

void KAM_CmdOperatorBase::GetInputSerialNumbers(KAM_Array<int>& out) const {
    out.SetCount(0);
    if (!m_inputList) return;
    for (const KAM_FeatureObj_ptr& f : m_inputList->GetFeatures())
        out.Append(f ? static_cast<int>(f->GetSerialNumber()) : 0);
}

void KAM_CmdOperatorBase::RegisterInputRecord(const KAM_String& key, double tolerance) {
    if (!m_parameterList) return;
    KAM_ParameterBase_ptr found;
    if (!m_parameterList->FindParameter(key, found, true) || !found || !found->IsKindOf("KAM_ObjListParameter")) return;
    KAM_OperatorInputRecord record;
    record.m_tolerance = tolerance;
    record.m_parameter = found;
    if (m_inputRecords.Find(record) >= 0) return;
    m_inputRecords.Append(record);
}

bool KAM_CmdOperatorBase::RefreshInputRecords() {
    bool rebuilt = false;
    for (KAM_OperatorInputRecord& record : m_inputRecords) {
        record.Refresh();
        if (record.m_state == KAM_OperatorInputRecord::kStateCollected && record.RebuildOwners()) rebuilt = true;
    }
    return rebuilt;
}

int KAM_CmdOperatorBase::CollectReplacedFeatures(KAM_FeatureList& oldFeatures, KAM_FeatureList& newFeatures,
                                                 const KAM_FeatureList& excluded) const {
    int pairs = 0;
    for (const KAM_OperatorInputRecord& record : m_inputRecords) {
        if (record.m_state != KAM_OperatorInputRecord::kStateRebuilt) continue;
        const int count = record.m_owners.GetCount();
        if (count == 0 || count != record.m_rebuilt.GetCount()) continue;
        for (int k = 0; k < count; ++k) {
            const KAM_FeatureObj_ptr& owner = record.m_owners[k];
            if (!owner || SameSerialListed(excluded, owner) || SameSerialListed(oldFeatures, owner)) continue;
            oldFeatures.Append(owner);
            newFeatures.Append(record.m_rebuilt[k]);
            ++pairs;
        }
    }
    return pairs;
}

void KAM_CmdOperatorBase::TakeResultsFromCurrentTransaction() {
    if (!m_transactionManager) return;
    if (KAM_Transaction_ptr current = m_transactionManager->GetCurrentTransaction())
        m_outputFeatures = current->GetResults();
    m_transactionManager->Reset();
}

void KAM_CmdOperatorBase::ToggleAnalysis(int runId, int analysisId) {
    if (!m_transactionManager) return;
    GetAnalysisManager()->UpdateEmbeddedAnalysis(runId, analysisId, m_transactionManager->GetCurrentTransaction());
}

KAM_ThreadProgressInfo_ptr KAM_CmdOperatorBase::GetProgressInfo(const KAM_String& name) const {
    for (const KAM_ThreadProgressInfo_ptr& info : m_progressInfos)
        if (info && info->GetName() == name) return info;
    return {};
}

bool KAM_CmdOperatorBase::AddProgressInfo(const KAM_String& name) {
    if (GetProgressInfo(name)) return false;
    m_progressInfos.Append(KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo(name)));
    return true;
}

void KAM_CmdOperatorBase::SetTransactionManager(const KAM_AbstractTransactionManager_ptr& manager) {
    m_transactionManager = manager;
}

KAM_AbstractTransactionManager_ptr KAM_CmdOperatorBase::GetTransactionManager() const { return m_transactionManager; }
