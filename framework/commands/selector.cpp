#include "framework/commands/selector.h"

#include "core/event.h"
#include "core/event_classes.h"
#include "document/events/model_event_handler.h"
#include "document/events/tmp_cmd_results.h"
#include "framework/commands/selection_access.h"

// KAM_SelectionRequest

void KAM_SelectionRequest::Add(const KAM_SelectionParameter_ptr& parameter) {
    if (parameter && !Contains(parameter)) m_parameters.Append(parameter);
}

bool KAM_SelectionRequest::Contains(const KAM_SelectionParameter_ptr& parameter) const {
    if (!parameter) return false;
    for (const KAM_SelectionParameter_ptr& p : m_parameters)
        if (p && p->IsSame(*parameter)) return true;
    return false;
}

bool KAM_SelectionRequest::IsObjectAllowed(const KAM_SelectionParameter_ptr& parameter,
                                           const KAM_FeatureObj_ptr& object) const {
    if (!parameter) return true;
    const KAM_SelectionInfo_ptr info = parameter->GetSelectionInfo();
    if (!info || !info->m_distinctFromOthers) return true;
    if (KAM_SelectionParameter_ptr exclusion = KAM_SelectionParameter_ptr(parameter->GetExclusionList()))
        return !exclusion->ContainsHostObject(object);
    for (const KAM_SelectionParameter_ptr& p : m_parameters)
        if (p && p->ContainsHostObject(object)) return false;
    return true;
}

void KAM_SelectionRequest::CollectSelectedFeatures(const KAM_SelectionParameter_ptr& parameter, bool excludeSelf,
                                                   KAM_FeatureList& out) const {
    if (!parameter) return;
    if (const KAM_ObjListParameter_ptr exclusion = parameter->GetExclusionList()) {
        out = exclusion->GetFeatures();
        return;
    }
    for (const KAM_SelectionParameter_ptr& p : m_parameters) {
        if (!p || (excludeSelf && !p->IsDifferent(*parameter))) continue;
        for (const KAM_FeatureObj_ptr& f : p->GetFeatures()) out.Append(f);
    }
}

// KAM_AutoSelector

void KAM_AutoSelector::SetSelectionParameter(const KAM_SelectionParameter_ptr& parameter) {
    if (parameter) m_selectionParameter = parameter;
    if (!m_selectionParameter) return;
    m_partnerParameter = m_selectionParameter->GetChainPartner();
    m_overlapTolerance = m_selectionParameter->GetChainSearchDistance();
    m_endTolerance = m_selectionParameter->GetChainGapTolerance();
    m_angleTolerance = m_selectionParameter->GetChainAngleTolerance();
    m_ownSurface = m_selectionParameter->AreChainTolerancesSet();
    const KAM_SelectionInfo_ptr info = m_selectionParameter->GetSelectionInfo();
    m_temporaryResults = info && info->m_allowTemporaryResults;
    if (m_temporaryResults)
        KAM_TmpCmdResults::GetResults(m_runId, m_temporaryCandidates);
    else
        m_temporaryCandidates.Clear();
}

// KAM_SelectorImpl

void KAM_SelectorImpl::SetCurrentSelectionParameter(const KAM_SelectionParameter_ptr& parameter) {
    if (!parameter && !m_current) return;
    if (parameter && m_current && !parameter->IsDifferent(*m_current)) return;
    if (m_current)
        if (KAM_ValueParameter_ptr start = m_current->GetStartParameter()) start->SetBoolValue(false, true);
    m_current = parameter;
}

// KAM_Selector

KAM_Selector::KAM_Selector(const KAM_SelectorImpl_ptr& impl)
    : m_request(KAM_SelectionRequest_ptr::Adopt(new KAM_SelectionRequest)), m_impl(impl) {}

void KAM_Selector::CollectSelectionParameters(const KAM_ParameterListUI_ptr& list,
                                              KAM_ObjectArray<KAM_SelectionParameter_ptr>& out) {
    kam_selection::CollectSelectionParameters(KAM_ParameterList_ptr(list), out);
}

bool KAM_Selector::UpdateSelectionFeedback(const KAM_ParameterListUI_ptr& list, bool redraw) {
    KAM_ObjectArray<KAM_SelectionParameter_ptr> selections{10};
    CollectSelectionParameters(list, selections);
    bool reached = false;
    for (const KAM_SelectionParameter_ptr& p : selections) {
        const KAM_SelectionFeedback_ptr feedback = p->GetSelectionFeedback();
        reached = feedback ? feedback->Show(redraw) : false;
    }
    return reached;
}

bool KAM_Selector::RemoveSelectionFeedback(const KAM_ParameterListUI_ptr& list) {
    KAM_ObjectArray<KAM_SelectionParameter_ptr> selections{10};
    CollectSelectionParameters(list, selections);
    bool reached = false;
    for (const KAM_SelectionParameter_ptr& p : selections) {
        const KAM_SelectionFeedback_ptr feedback = p->GetSelectionFeedback();
        reached = feedback ? feedback->Hide(false) : false;
        if (feedback) p->ReleaseFeedback();
    }
    return reached;
}

void KAM_Selector::AttachFeedbackContainer(const KAM_ParameterListUI_ptr& list,
                                           const KAM_DisplayObjectContainer_ptr& container) {
    KAM_ObjectArray<KAM_SelectionParameter_ptr> selections{10};
    CollectSelectionParameters(list, selections);
    for (const KAM_SelectionParameter_ptr& p : selections)
        if (const KAM_SelectionFeedback_ptr feedback = p->GetSelectionFeedback()) feedback->SetContainer(container);
}

void KAM_Selector::Reset() {
    if (m_impl) m_impl->PublishInvalidate();
    (void)Cancel();
    m_request->Clear();
    m_current.Reset();
}

void KAM_Selector::Initialize(int runId, const KAM_ParameterListUI_ptr& list) {
    Reset();
    m_request->SetRunId(runId);
    KAM_ObjectArray<KAM_SelectionParameter_ptr> selections{10};
    CollectSelectionParameters(list, selections);
    for (const KAM_SelectionParameter_ptr& p : selections) AddSelectionParameter(p);
    if (m_impl) m_impl->SetRequest(m_request);
}

bool KAM_Selector::StartSelection(const KAM_SelectionParameter_ptr& parameter, bool restart) {
    if (!m_request->Contains(parameter)) return m_started;
    if (m_current && !parameter->IsDifferent(*m_current)) {
        m_started = restart || !m_impl || !m_impl->m_running;
        return m_started;
    }
    m_current = parameter;
    if (m_impl) m_impl->SetCurrentSelectionParameter(parameter);
    m_started = true;
    return true;
}

bool KAM_Selector::StopSelection(const KAM_SelectionParameter_ptr& parameter) {
    if (!parameter || !m_current || !m_current->IsSame(*parameter)) return false;
    if (m_impl) m_impl->StopSelection(parameter);
    if (m_current && m_current->IsSame(*parameter)) {
        m_current.Reset();
        m_started = false;
    }
    return true;
}

bool KAM_Selector::Cancel() {
    const bool busy = m_impl ? m_impl->CancelSelection() : false;
    if (m_current) {
        m_current->ReleaseStartParameter();
        m_current->ReleaseChainPartner();
        m_current.Reset();
    }
    m_started = busy;
    return busy;
}

void KAM_Selector::RunCurrentSelection() {
    if (!m_started) return;
    KAM_ModelEventHandler_ptr events = KAM_ModelEventHandler::Instance();
    if (m_current) {
        KAM_SelectionEvent running;
        running.m_kind = 3;
        const KAM_SelectionInfo_ptr info = m_current->GetSelectionInfo();
        if (info) running.m_text = info->m_prompt;
        running.m_flag = (m_current->GetChainModeFlags() & 4) != 0 && info &&
                         (info->m_maximumCount == 0 || info->m_maximumCount > m_current->GetCount());
        events->Publish(running);
    }
    if (m_impl) m_impl->RunSelection();
    KAM_SelectionEvent done;
    done.m_kind = 4;
    events->Publish(done);
    m_started = false;
}

bool KAM_Selector::AutoComplete(const KAM_SelectionParameter_ptr& parameter) {
    if (!m_impl) return false;
    KAM_AutoSelector_ptr automatic = m_impl->CreateAutoSelector();
    if (!automatic) return false;
    automatic->m_runId = m_request->GetRunId();
    automatic->m_feedback = true;
    automatic->SetSelectionParameter(parameter);
    return automatic->Run();
}
