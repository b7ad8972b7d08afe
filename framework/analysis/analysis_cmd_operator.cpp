// KAM_AnalysisCmdOperator: parameters, steps, take-over for editing, OK and Cancel of an analysis command.
#include "framework/analysis/analysis_cmd_operator.h"

#include <cwctype>

#include "framework/commands/update_handler.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"

KAM_AnalysisCmdOperator::KAM_AnalysisCmdOperator() : m_manager(KAM_AnalysisManager::Instance()) {}

KAM_AnalysisCmdOperator::~KAM_AnalysisCmdOperator() { KAM_AnalysisCmdOperator::Close(); }

void KAM_AnalysisCmdOperator::PublishModify(int serialNumber, int kind) const {
    if (!m_manager) return;
    KAM_AnalysisModifyEvent event(serialNumber, kind);
    m_manager->Publish(event);
}

void KAM_AnalysisCmdOperator::SetMenuText(const KAM_WString& text) {
    for (std::size_t i = 0; i < text.GetLength(); ++i) {
        if (std::iswalpha(static_cast<wint_t>(text[i]))) {
            m_commandText = text.Mid(static_cast<int>(i));
            return;
        }
    }
}

void KAM_AnalysisCmdOperator::SetCommandIds(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    auto* command = KAM_KindCast<KAM_ValueParameter>(list->FindChild(kAnalysisCommandId, true));
    auto* bitmap = KAM_KindCast<KAM_ValueParameter>(list->FindChild(kAnalysisBitmapId, true));
    if (!command || !bitmap) return;
    command->SetIntValue(m_commandId, false);
    bitmap->SetIntValue(m_bitmapId, false);
}

void KAM_AnalysisCmdOperator::StoreExternalNamePrefix() {
    if (!m_parameterList) return;
    auto* prefix = KAM_KindCast<KAM_ValueParameter>(m_parameterList->FindChild(kAnalysisExternalNamePrefix, true));
    if (prefix) prefix->SetWStringValue(GetDisplayName().c_str(), true);
}

void KAM_AnalysisCmdOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(KAM_String(m_commandText), 1);
    CreateDefinition();
    if (!m_definition) return;
    KAM_ParameterList_ptr own = m_definition->CreateParameters(m_parameterList, m_definitionName, false);
    m_definition->AddBaseParameters(own);
    m_definition->SetTemporary(false);
    m_definition->SetEdited(true);
    m_definition->SetParameterList(m_parameterList);
    BindParameters();
    if (!m_parameterList->IsLocked()) m_parameterList->SetLocked(true);
    m_definition->SetCommandId(m_commandId);
    m_definition->SetBitmapId(m_bitmapId);
    StoreExternalNamePrefix();
}

KAM_WString KAM_AnalysisCmdOperator::MakeExternalName() const {
    KAM_WString name(m_commandText);
    if (m_parameterList) {
        const auto* prefix =
            KAM_KindCast<KAM_ValueParameter>(m_parameterList->FindChild(kAnalysisExternalNamePrefix, true));
        if (prefix && prefix->GetStorageType() == ParTypewStringValue) name = prefix->GetWStringValue();
    }
    if (m_manager) {
        KAM_WString number;
        number.Format(L"_%d", m_manager->CountByCommandId(m_commandId));
        name += number;
    }
    return name;
}

void KAM_AnalysisCmdOperator::UpdateDocumentElement(const KAM_WString& text) {
    if (!m_definition || !m_manager) return;
    const int serial = m_definition->GetSerialNumber();
    (void)m_definition->SetExternalName(m_manager->MakeUniqueExternalName(serial, m_commandId, text));
    PublishModify(serial, KAM_AnalysisManager::kRenamed);
}

bool KAM_AnalysisCmdOperator::CreatePersistentAnalysis() {
    if (!m_persistent || !m_manager || !m_definition) return false;
    if (TakeOverForEditing(m_manager->GetCurrentDefinition())) {
        PublishModify(m_definition->GetSerialNumber(), KAM_AnalysisManager::kTakenOver);
        return true;
    }
    m_definition->SetToolVisible(false);
    m_manager->AddDefinition(m_definition);
    return false;
}

bool KAM_AnalysisCmdOperator::TakeOverForEditing(const KAM_AnalysisDefinition_ptr& definition) {
    if (!m_manager || !definition || !definition->IsKindOf(KAM_AnalysisDefinition::KindName()) || !m_definition)
        return false;
    const KAM_AnalysisDefinition_ptr d = definition;
    if (!d->IsActive()) {
        d->SetActive(true);
        (void)d->Calculate(KAM_TransactionApply);
        PublishModify(d->GetSerialNumber(), KAM_AnalysisManager::kRecalculated);
    }
    d->CopyParameterValues(m_parameterList);
    m_backup = m_definition;
    m_backup->BuildParameterList(m_parameterList, m_definitionName);
    m_backup->SetActive(false);
    (void)m_backup->Calculate(KAM_TransactionApply);
    m_definition = d;
    m_definition->SetEdited(true);
    m_definition->SetRunId(m_backup->GetRunId());
    if (const KAM_ParameterList_ptr previous = m_definition->GetParameterList();
        previous && previous != m_parameterList)
        previous->Invalidate();
    m_definition->SetParameterList(m_parameterList);
    m_manager->SetCurrentDefinition(KAM_AnalysisDefinition_ptr());
    m_labelPlaced = true;
    return true;
}

int KAM_AnalysisCmdOperator::Execute(int mode) {
    if (!m_definition) return kStepDone;
    const KAM_AnalysisDefinition_ptr d = m_definition;
    d->ApplySelectAllOption(mode);
    d->SetActive(true);
    const bool ok = d->Calculate(mode);
    if (mode == KAM_TransactionAsynchronous) return kStepDone;
    const int serial = d->GetSerialNumber();
    PublishModify(serial, KAM_AnalysisManager::kRecalculated);
    const bool place =
        ok && m_persistent && m_inputsSelected && (mode == KAM_TransactionApply || mode == KAM_TransactionOk);
    if (place || !m_labelPlaced) {
        if (d->ResetToolPosition()) {
            PublishModify(serial, KAM_AnalysisManager::kToolPositionReset);
            PublishModify(serial, KAM_AnalysisManager::kShowLabel);
            if (!m_labelPlaced) {
                m_labelPlaced = true;
                d->SetToolVisible(true);
            }
            m_inputsSelected = false;
        }
    }
    const bool committing = mode != KAM_TransactionOk && mode != KAM_TransactionDynamicStart &&
                            mode != KAM_TransactionDynamicStep && mode != KAM_TransactionExternalUpdate;
    if (ok && m_commitRequest && committing) {
        m_commitRequest = false;
        d->GetResultFeatures(m_outputFeatures);
        if (!m_outputFeatures.IsEmpty()) {
            KAM_CmdOperatorBase::CommitResults(L"Analysis");
            m_outputFeatures.Empty();
        }
    }
    return kStepDone;
}

bool KAM_AnalysisCmdOperator::HandleInputModification(int, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                                      KAM_ObjectArray<KAM_FeatureModificationInfo>& applied) {
    if (!m_definition) return false;
    const bool changed = m_definition->updateInput(infos, applied);
    if (m_backup) {
        KAM_ObjectArray<KAM_FeatureModificationInfo> ignored;
        (void)m_backup->updateInput(infos, ignored);  // the backup only follows; the step is the working one's
    }
    if (changed && m_asynchronousStep) {
        m_inputsChangedMeanwhile = true;
        return false;
    }
    return changed;
}

int KAM_AnalysisCmdOperator::ExternalUpdate(int mode, const KAM_UpdateRequest* request, bool& handled) {
    if (!m_definition) {
        handled = false;
        return kStepNothingDone;
    }
    static const KAM_ObjectArray<KAM_FeatureModificationInfo> kNone;
    handled = m_definition->CalculateIncremental(mode, request ? request->m_infos : kNone);
    return kStepDone;
}

void KAM_AnalysisCmdOperator::CommitResults(const KAM_WString& commandName) {
    FinishAnalysis();
    if (const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess()) access->RefreshHostDocument();
    KAM_CmdOperatorBase::CommitResults(commandName);
}

void KAM_AnalysisCmdOperator::FinishAnalysis() {
    if (!m_persistent || !m_definition) return;
    const KAM_AnalysisDefinition_ptr d = m_definition;
    d->SetTemporary(false);
    d->SetEdited(false);
    d->SetRunId(-1);
    d->BuildParameterList(m_parameterList, m_definitionName);
    d->ClearObjectListReferenceIds();
    if (m_backup) {
        m_backup->Deactivate();
        m_backup.Reset();
    }
    PublishModify(d->GetSerialNumber(), KAM_AnalysisManager::kCommitted);
    m_definition.Reset();
}

void KAM_AnalysisCmdOperator::RemoveAnalysis() {
    if (!m_persistent || !m_manager || !m_definition) return;
    const KAM_AnalysisDefinition_ptr working = m_definition;
    if (m_backup) {
        const KAM_AnalysisDefinition_ptr backup = m_backup;
        const bool oldVisible = working->IsToolVisible();
        working->SetTemporary(false);
        working->SetEdited(false);
        working->SetRunId(-1);
        working->SetActive(false);
        (void)working->Calculate(KAM_TransactionApply);
        backup->SetTemporary(false);
        backup->SetEdited(false);
        backup->SetRunId(-1);
        backup->SetActive(true);
        backup->SetCalculationNeeded(true);
        backup->ApplySelectAllOption(KAM_TransactionApply);
        (void)backup->Calculate(KAM_TransactionApply);
        const bool newVisible = backup->IsToolVisible();
        if (newVisible != oldVisible) {
            backup->SetToolVisible(newVisible);
            PublishModify(backup->GetSerialNumber(), newVisible ? KAM_AnalysisManager::kShowSelectedLabels
                                                                : KAM_AnalysisManager::kHideSelectedLabels);
        }
        PublishModify(backup->GetSerialNumber(), KAM_AnalysisManager::kToolPositionReset);
        m_manager->ReplaceDefinition(working, backup);
        m_backup.Reset();
        working->Deactivate();
    } else {
        m_manager->RemoveDefinition(working);
    }
    m_definition.Reset();
}

void KAM_AnalysisCmdOperator::Close() {
    if (m_definition) {
        if (m_manager) m_manager->RemoveDefinition(m_definition);
        m_definition->Deactivate();
        m_definition.Reset();
    }
    if (m_backup) {
        m_backup->Deactivate();
        m_backup.Reset();
    }
    m_manager.Reset();
    KAM_CmdOperatorBase::Close();
}
