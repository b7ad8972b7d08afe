// KAM_AnalysisControlBase: refresh with the external name, the manager's rename events, Cancel and
// the background analysis.
#include "framework/analysis/analysis_control_base.h"

#include "framework/commands/selection_access.h"
#include "framework/parameters/selection_parameter.h"

bool AnalysisBackgroundRunning = false;
bool AnalysisManagementRunning = false;

namespace {

void OnAnalysisModifyCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    static_cast<KAM_AnalysisControlBase*>(self)->OnAnalysisModify(event);
}

}  // namespace

KAM_AnalysisControlBase::KAM_AnalysisControlBase(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                 const KAM_ParameterListUI_ptr& list)
    : KAM_ControlBase(runId, op, list), m_analysisOperator(op) {
    // Every apply of one analysis run updates the run's one transaction: one undo step.
    m_separateSteps = false;
}

KAM_AnalysisControlBase::~KAM_AnalysisControlBase() { UnsubscribeManager(); }

void KAM_AnalysisControlBase::UnsubscribeManager() {
    if (m_subscribedManager) m_subscribedManager->Unsubscribe(this);
    m_subscribedManager.Reset();
}

void KAM_AnalysisControlBase::Close() {
    UnsubscribeManager();
    m_externalName.Reset();
    KAM_ControlBase::Close();
    if (m_state == kClosedAfterCancel || m_state == kClosedAfterOk) m_analysisOperator.Reset();
}

void KAM_AnalysisControlBase::OnSelectionDone() {
    if (m_analysisOperator) m_analysisOperator->SetInputsSelected(true);
}

void KAM_AnalysisControlBase::Refresh() {
    m_externalName.Reset();
    if (m_listUI) (void)m_listUI->GetValueParameterUI(kAnalysisExternalName, m_externalName);
    m_editing = m_analysisOperator && m_analysisOperator->CreatePersistentAnalysis();
    UpdateEnableStates();
    if (!m_editing && m_analysisOperator) {
        const KAM_WString name = m_analysisOperator->MakeExternalName();
        if (m_externalName) m_externalName->SetWStringValue(name.c_str(), true);
        m_analysisOperator->UpdateDocumentElement(name);
    }
    if (!m_subscribedManager) {
        m_subscribedManager = KAM_AnalysisManager::Instance();
        m_subscribedManager->Subscribe(this, KAM_AnalysisModifyEvent(), &OnAnalysisModifyCB);
    }
    if (m_editing) {
        // The values of an existing analysis are not the defaults of new ones.
        m_persistence = false;
        UpdateSelectionFeedback();
    } else {
        OnNewAnalysis();
    }
}

void KAM_AnalysisControlBase::OnCancel() {
    UnsubscribeManager();
    if (m_analysisOperator) m_analysisOperator->RemoveAnalysis();
}

void KAM_AnalysisControlBase::UpdateSelectionFeedback() {
    if (!m_listUI) return;
    KAM_ObjectArray<KAM_ParameterBase_ptr> all{10};
    kam_selection::CollectParameters(KAM_ParameterList_ptr(m_listUI), all);
    for (const KAM_ParameterBase_ptr& p : all) {
        auto* selection = KAM_KindCast<KAM_SelectionParameter>(p);
        if (!selection) continue;
        const KAM_SelectionFeedback_ptr feedback = selection->GetSelectionFeedback();
        if (!feedback || !feedback->IsShown()) continue;
        feedback->SetShown(false);
        feedback->SetSkipMeshes(true);
        (void)feedback->Hide(true);
    }
}

void KAM_AnalysisControlBase::RunInBackground() {
    if (!m_analysisOperator || !m_analysisOperator->IsPersistent() || AnalysisBackgroundRunning) return;
    if (m_impl) m_impl->RunBackgroundAnalysis();
}

bool KAM_AnalysisControlBase::HandleExternalNameChange(const KAM_String& key) {
    if (key != kAnalysisExternalName) return false;
    if (m_externalName && m_analysisOperator)
        m_analysisOperator->UpdateDocumentElement(m_externalName->GetWStringValue());
    return true;
}

void KAM_AnalysisControlBase::OnAnalysisModify(KAM_Event* event) {
    const auto* modify = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
    if (!modify || modify->m_changeKind != KAM_AnalysisManager::kRenamed) return;
    if (!m_externalName || !m_analysisOperator) return;
    const KAM_AnalysisDefinition_ptr definition = m_analysisOperator->GetDefinition();
    if (!definition) return;
    // An equal value changes nothing, so the name does not go back to the manager again.
    m_externalName->SetWStringValue(definition->GetExternalName().c_str(), true);
}
