#include "framework/commands/selector.h"

#include "core/event.h"
#include "core/event_classes.h"
#include "document/events/model_event_handler.h"
#include "document/events/tmp_cmd_results.h"
#include "framework/commands/selection_access.h"

// KAM_SelectionRequest

void KAM_SelectionRequest::Add(const KAM_ParameterBase_ptr& parameter) {
    if (parameter && !Contains(parameter)) m_parameters.Append(parameter);
}

bool KAM_SelectionRequest::Contains(const KAM_ParameterBase_ptr& parameter) const {
    if (!parameter) return false;
    for (const KAM_ParameterBase_ptr& p : m_parameters)
        if (p && p->IsSame(*parameter)) return true;
    return false;
}

bool KAM_SelectionRequest::IsObjectAllowed(const KAM_ParameterBase_ptr& parameter, const CRhinoObject* object) const {
    (void)parameter;
    (void)object;
    // Without a distinct-from-others flag every object is allowed.
    return true;
}

void KAM_SelectionRequest::CollectSelectedFeatures(const KAM_ParameterBase_ptr& parameter, bool excludeSelf,
                                                   KAM_FeatureList& out) const {
    if (!parameter) return;
    for (const KAM_ParameterBase_ptr& p : m_parameters) {
        if (!p || (excludeSelf && p->IsSame(*parameter))) continue;
        auto* list = dynamic_cast<KAM_ObjListParameter*>(p.Get());
        if (!list) continue;
        for (const KAM_FeatureObj_ptr& f : list->GetFeatures()) out.Append(f);
    }
}

// KAM_AutoSelector

void KAM_AutoSelector::SetSelectionParameter(const KAM_ParameterBase_ptr& parameter) {
    if (parameter) m_selectionParameter = parameter;
    if (!m_selectionParameter) return;
    if (m_temporaryResults)
        KAM_TmpCmdResults::GetResults(m_runId, m_temporaryCandidates);
    else
        m_temporaryCandidates.Clear();
}

// KAM_SelectorImpl

void KAM_SelectorImpl::SetCurrentSelectionParameter(const KAM_ParameterBase_ptr& parameter) {
    if (!parameter && !m_current) return;
    if (parameter && m_current && !parameter->IsDifferent(*m_current)) return;
    if (m_current) kam_selection::ResetStartParameter(m_current);
    m_current = parameter;
}

// KAM_Selector

KAM_Selector::KAM_Selector(const KAM_SelectorImpl_ptr& impl)
    : m_request(KAM_SelectionRequest_ptr::Adopt(new KAM_SelectionRequest)), m_impl(impl) {}

void KAM_Selector::CollectSelectionParameters(const KAM_ParameterListUI_ptr& list,
                                              KAM_ObjectArray<KAM_ParameterBase_ptr>& out) {
    KAM_ObjectArray<KAM_ParameterBase_ptr> all{10};
    kam_selection::CollectParameters(KAM_ParameterList_ptr(list), all);
    for (const KAM_ParameterBase_ptr& p : all)
        if (kam_selection::IsSelectionParameter(p)) out.Append(p);
}

bool KAM_Selector::UpdateSelectionFeedback(const KAM_ParameterListUI_ptr& list, bool redraw) {
    KAM_ObjectArray<KAM_ParameterBase_ptr> selections{10};
    CollectSelectionParameters(list, selections);
    bool reached = false;
    for (const KAM_ParameterBase_ptr& p : selections) reached = kam_selection::ShowFeedback(p, redraw);
    return reached;
}

bool KAM_Selector::RemoveSelectionFeedback(const KAM_ParameterListUI_ptr& list) {
    KAM_ObjectArray<KAM_ParameterBase_ptr> selections{10};
    CollectSelectionParameters(list, selections);
    bool reached = false;
    for (const KAM_ParameterBase_ptr& p : selections) reached = kam_selection::RemoveFeedback(p);
    return reached;
}

void KAM_Selector::AttachFeedbackContainer(const KAM_ParameterListUI_ptr& list,
                                           const KAM_DisplayObjectContainer_ptr& container) {
    KAM_ObjectArray<KAM_ParameterBase_ptr> selections{10};
    CollectSelectionParameters(list, selections);
    for (const KAM_ParameterBase_ptr& p : selections) kam_selection::AttachFeedbackContainer(p, container);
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
    KAM_ObjectArray<KAM_ParameterBase_ptr> selections{10};
    CollectSelectionParameters(list, selections);
    for (const KAM_ParameterBase_ptr& p : selections) AddSelectionParameter(p);
    if (m_impl) m_impl->SetRequest(m_request);
}

bool KAM_Selector::StartSelection(const KAM_ParameterBase_ptr& parameter, bool restart) {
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

bool KAM_Selector::StopSelection(const KAM_ParameterBase_ptr& parameter) {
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
        kam_selection::ReleaseStartAndPartner(m_current);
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
        running.m_text = kam_selection::Prompt(m_current);
        running.m_flag = kam_selection::ChainHasRoom(m_current);
        events->Publish(running);
    }
    if (m_impl) m_impl->RunSelection();
    KAM_SelectionEvent done;
    done.m_kind = 4;
    events->Publish(done);
    m_started = false;
}

bool KAM_Selector::AutoComplete(const KAM_ParameterBase_ptr& parameter) {
    if (!m_impl) return false;
    KAM_AutoSelector_ptr automatic = m_impl->CreateAutoSelector();
    if (!automatic) return false;
    automatic->m_runId = m_request->GetRunId();
    automatic->m_feedback = true;
    automatic->SetSelectionParameter(parameter);
    return automatic->Run();
}
