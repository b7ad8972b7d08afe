#include "framework/commands/control_base.h"

#include <string>

#include "core/event_classes.h"
#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "display/displayables/feature_display.h"
#include "framework/commands/abstract_analysis_manager.h"
#include "framework/commands/selection_access.h"
#include "framework/commands/transaction_manager.h"

namespace {

// Every value parameter UI of the list, at all levels, in iteration order.
void CollectValueParametersUI(const KAM_ParameterListUI_ptr& list, KAM_ObjectArray<KAM_ValueParameterUI_ptr>& out) {
    KAM_ObjectArray<KAM_ParameterBase_ptr> all{10};
    kam_selection::CollectParameters(KAM_ParameterList_ptr(list), all);
    for (const KAM_ParameterBase_ptr& p : all)
        if (p && p->IsKindOf("KAM_ValueParameterUI")) out.Append(KAM_ValueParameterUI_ptr(p));
}

KAM_WString Widen(const KAM_String& text) { return KAM_WString(text.c_str()); }

}  // namespace

KAM_ControlBase::KAM_ControlBase(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
    : m_runId(runId), m_operator(op), m_listUI(list), m_resultDisplayName(("Res_" + std::to_string(runId)).c_str()) {}

KAM_ControlBase::~KAM_ControlBase() = default;

void KAM_ControlBase::OnParameterChangeCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    KAM_ControlBase_ptr keep(static_cast<KAM_ControlBase*>(self));
    keep->OnParameterChange(event);
}

void KAM_ControlBase::OnModelParameterChangeStatic(KAM_EventSubscriber* self, KAM_Event* event,
                                                   KAM_EventSubscriber_ptr&, int) {
    KAM_ControlBase_ptr keep(static_cast<KAM_ControlBase*>(self));
    keep->OnModelParameterChangeCB(event);
}

void KAM_ControlBase::SetUp() {
    if (m_setUp) return;
    CreateParameterUI();
    CreateAnalyses();
    if (m_listUI && !m_listUI->IsLocked()) m_listUI->SetLocked(true);
    LoadPersistentParameters();
    if (m_selector) m_selector->Initialize(m_runId, m_listUI);
    AttachDisplayContainer();
    if (m_listUI) {
        KAM_ObjectArray<KAM_ParameterBase_ptr> all{10};
        kam_selection::CollectParameters(KAM_ParameterList_ptr(m_listUI), all);
        m_listUI->Subscribe(this, KAM_ParameterChangeEvent(), &OnParameterChangeCB);
        for (const KAM_ParameterBase_ptr& p : all) p->Subscribe(this, KAM_ParameterChangeEvent(), &OnParameterChangeCB);
    }
    if (m_operator) {
        m_modelList = m_operator->GetParameterList();
        if (m_modelList) m_modelList->Subscribe(this, KAM_ParameterChangeEvent(), &OnModelParameterChangeStatic);
        m_progressInfos.Clear();
        // The operator hands its records out by name only; the control asks for them when needed.
    }
    m_setUp = true;
}

void KAM_ControlBase::UnsubscribeParameters() {
    if (m_listUI) {
        KAM_ObjectArray<KAM_ParameterBase_ptr> all{10};
        kam_selection::CollectParameters(KAM_ParameterList_ptr(m_listUI), all);
        for (const KAM_ParameterBase_ptr& p : all) p->Unsubscribe(this);
        m_listUI->Unsubscribe(this);
    }
    if (m_modelList) {
        m_modelList->Unsubscribe(this);
        m_modelList.Reset();
    }
}

void KAM_ControlBase::OnModelParameterChangeCB(KAM_Event*) {
    const bool was = m_internalChange;
    m_internalChange = true;
    if (m_listUI && m_listUI->GetModel()) {
        ++m_syncDepth;
        m_listUI->SyncData(*m_listUI->GetModel());
        m_listUI->DispatchModified();
        --m_syncDepth;
    }
    if (m_syncDepth == 0) {
        const bool pending = m_syncRefreshPending;
        m_syncRefreshed = m_syncRefreshPending = false;
        if (pending && m_state == kRunning) UpdateEnableStates();
    }
    m_internalChange = was;
}

void KAM_ControlBase::RefreshEnableStates() {
    // Every value of a model change is copied before its first key is dispatched, so the states
    // computed after that key hold for the later keys; the end of the change computes them once
    // more, for what the reactions wrote.
    if (m_syncDepth > 0 && m_syncRefreshed) {
        m_syncRefreshPending = true;
        return;
    }
    if (m_syncDepth > 0) m_syncRefreshed = true;
    UpdateEnableStates();
}

void KAM_ControlBase::OnParameterChange(KAM_Event* event) {
    auto* change = dynamic_cast<KAM_ParameterChangeEvent*>(event);
    if (!change || !m_setUp || !m_listUI) return;
    const KAM_String key = change->m_key;
    if (!FindParameter(key) || m_busy) return;
    const bool fromUI = !m_internalChange;
    m_busy = true;
    if (m_state == kRunning) {
        HandleParameterDependencies(key, fromUI);
        RefreshEnableStates();
    }
    m_busy = false;
    if (m_state == kRunning && fromUI) {
        ApplyPending();
        if (m_storeStateRequest) StoreParameterState();
        (void)UpdateSelection();
    }
    if (m_state == kOkRequested || m_state == kCancelRequested) {
        m_busy = true;
        KAM_CloseEvent close(m_state != kOkRequested);
        Publish(close);
        Close();
    }
}

void KAM_ControlBase::ForceApply(const KAM_String& stepName, int mode) {
    if (!m_operator || !m_operator->CanExecute(stepName.c_str(), mode)) return;
    m_pendingApply = true;
    m_pendingStepName = stepName;
    m_ForcedTransactionMode = mode;
}

void KAM_ControlBase::ApplyPending() {
    if (m_state != kRunning || m_internalChange || !m_pendingApply) return;
    m_pendingApply = false;
    m_storeStateRequest = false;
    Apply(m_ForcedTransactionMode, m_pendingStepName);
    if (m_ForcedTransactionMode == KAM_TransactionDynamicEnd) m_ForcedTransactionMode = KAM_TransactionApply;
}

void KAM_ControlBase::Apply(int mode, const KAM_String& stepName) {
    if (m_state != kRunning && m_state != kOkRequested) return;
    KAM_ControlBase_ptr keep(this);
    m_currentStepName = stepName;
    m_CurrentTransactionMode = mode;
    m_internalChange = true;
    OnApply();
    // A control that asked for an asynchronous step in its OnApply gets one for this plain apply.
    if (mode == KAM_TransactionApply && m_ForcedTransactionMode == KAM_TransactionAsynchronous) {
        mode = KAM_TransactionAsynchronous;
        m_CurrentTransactionMode = mode;
        m_ForcedTransactionMode = KAM_TransactionApply;
    }
    if (m_dynamicSuppressed) {
        if (mode == KAM_TransactionDynamicEnd) {
            m_dynamicSuppressed = false;
        } else if (mode == KAM_TransactionDynamicStart || mode == KAM_TransactionDynamicStep) {
            m_internalChange = false;
            return;
        }
    }
    m_dynamicSuppressed = false;
    m_dynamicStepDone = false;
    if (m_listUI) m_listUI->ResetModifiedFlags();
    KAM_ApplyEvent apply;
    apply.m_mode = mode;
    apply.m_stepName = stepName;
    apply.m_execute = true;
    Publish(apply);
    if (mode == KAM_TransactionApply || mode == KAM_TransactionDynamicEnd || mode == KAM_TransactionAsynchronous)
        m_needsApply = false;
    HandleParameterDependencies("TransactionDone", false);
    if (!(mode == KAM_TransactionDynamicStart || (mode == KAM_TransactionDynamicStep && !m_dynamicStepDone))) {
        UpdateEnableStates();
        (void)UpdateDisplayObjects(true);
        UpdateUndoRedoButtons();
        (void)UpdateSelection();
    }
    m_internalChange = false;
}

void KAM_ControlBase::StartDynamic(const KAM_String&) { Apply(KAM_TransactionDynamicStart, ""); }

void KAM_ControlBase::EndDynamic(const KAM_String&) { Apply(KAM_TransactionDynamicEnd, ""); }

bool KAM_ControlBase::QueryFinishOnSave(bool& ok) {
    ok = true;
    m_applyOnDemand = true;
    m_needsApply = false;
    return true;
}

void KAM_ControlBase::UndoRedo(bool undo) {
    KAM_ControlBase_ptr keep(this);
    m_internalChange = true;
    KAM_UndoRedoEvent event(undo ? KAM_UndoRedoEvent::Undo : KAM_UndoRedoEvent::Redo, m_runId);
    Publish(event);
    m_busy = true;
    HandleParameterDependencies("UndoRedoDone", false);
    m_busy = false;
    const bool displays = UpdateDisplayObjects(false);
    const bool feedback = ShowSelectionFeedback(false);
    if (displays || feedback) RedrawDisplayObjects("");
    UpdateEnableStates();
    UpdateUndoRedoButtons();
    (void)UpdateSelection();
    m_internalChange = false;
}

void KAM_ControlBase::OnDialogClose(bool cancel) {
    KAM_ControlBase_ptr keep(this);
    m_state = cancel ? kCancelRequested : kOkRequested;
    if (cancel) {
        OnCancel();
    } else {
        OnOk();
        SavePersistentParameters();
        const bool execute = m_needsApply || !m_applyOnDemand;
        if (execute) TakeReferenceFeature();
        KAM_ApplyEvent ok;
        ok.m_mode = KAM_TransactionOk;
        ok.m_stepName = "OK";
        ok.m_execute = execute;
        Publish(ok);
    }
    m_selectionBusy = m_selector ? m_selector->Cancel() : false;
    if (!m_selectionBusy) {
        KAM_CloseEvent close(cancel);
        Publish(close);
        Close();
    }
}

void KAM_ControlBase::Close() {
    if (m_state == kClosedAfterCancel || m_state == kClosedAfterOk) return;
    KAM_ControlBase_ptr keep(this);
    GetAnalysisManager()->RemoveByRunId(m_runId);
    if (m_selector) (void)m_selector->RemoveSelectionFeedback(m_listUI);
    m_selectionBusy = m_selector ? m_selector->Cancel() : false;
    const KAM_SelectorImpl_ptr selectorImpl = m_selector ? m_selector->GetImpl() : KAM_SelectorImpl_ptr();
    if (m_selectionBusy || (selectorImpl && selectorImpl->IsSelectionInProgress())) return;
    m_state = m_state == kOkRequested ? kClosedAfterOk : kClosedAfterCancel;
    if (m_container) {
        (void)m_container->RemoveAll(true);
        m_container.Reset();
    }
    if (m_impl) {
        m_impl->DetachContainer();
        m_impl.Reset();
    }
    m_selector.Reset();
    UnsubscribeParameters();
    m_operator.Reset();
    if (m_listUI) {
        m_listUI->Invalidate();
        m_listUI.Reset();
        m_setUp = false;
    }
    PublishInvalidate();
}

bool KAM_ControlBase::UpdateSelection() {
    if (!m_selector || m_selectionBusy || !m_selectionStarted) return false;
    m_selectionStarted = false;
    const KAM_SelectionParameter_ptr before = m_selector->GetCurrentSelectionParameter();
    KAM_FeatureList copy{10};
    if (before) copy = before->GetFeatures();
    KAM_Selector_ptr selector = m_selector;
    selector->RunCurrentSelection();
    if (m_selectionBusy) {
        const KAM_SelectorImpl_ptr impl = selector->GetImpl();
        if (!impl || !impl->IsSelectionInProgress()) m_selector.Reset();
        return false;
    }
    m_busy = false;
    KAM_SelectionParameter_ptr current = selector->GetCurrentSelectionParameter();
    if (!current) return false;
    if (before && current->IsSame(*before) && current->IsModified() && IsEqual(current->GetFeatures(), copy))
        current->ResetModifiedFlags();
    if (!current->IsModified()) return false;
    OnSelectionDone();
    (void)AutoSelect(current);
    current->DispatchModified();
    return true;
}

bool KAM_ControlBase::StartSelection(const KAM_SelectionParameter_ptr& selection, bool restart) {
    if (!m_selector) return false;
    m_selectionStarted = m_selector->StartSelection(selection, restart);
    return m_selectionStarted;
}

bool KAM_ControlBase::StopSelection(const KAM_SelectionParameter_ptr& selection) {
    if (!m_selector) return false;
    const bool stopped = m_selector->StopSelection(selection);
    if (stopped) m_selectionStarted = false;
    return stopped;
}

KAM_SelectionParameter_ptr KAM_ControlBase::GetActiveSelectionParameter() const {
    return m_selector ? m_selector->GetCurrentSelectionParameter() : KAM_SelectionParameter_ptr();
}

bool KAM_ControlBase::AutoSelect(const KAM_SelectionParameter_ptr& selection) {
    return m_selector ? m_selector->AutoComplete(selection) : false;
}

bool KAM_ControlBase::ShowSelectionFeedback(bool redraw) {
    return m_selector ? m_selector->UpdateSelectionFeedback(m_listUI, redraw) : false;
}

KAM_DisplayParameter_ptr KAM_ControlBase::CreateDisplayParameter(const KAM_FeatureObj_ptr& feature) {
    if (!feature) return KAM_DisplayParameter_ptr();
    switch (KAM_FeatureDisplayOf(feature->GetFeatureKind()).drawing) {
        case KAM_FeatureDrawing::kPoint: {
            auto* p = new KAM_DisplayParameterPoint;
            p->m_color = 0xFF0000;
            p->m_size = 5;
            p->m_style = 3;
            return KAM_DisplayParameter_ptr::Adopt(p);
        }
        case KAM_FeatureDrawing::kPolyline: {
            auto* p = new KAM_DisplayParameterPolyline;
            p->m_color = 0xFF0000;
            p->m_width = 3;
            return KAM_DisplayParameter_ptr::Adopt(p);
        }
        case KAM_FeatureDrawing::kMesh: {
            auto* p = new KAM_DisplayParameterMesh;
            p->m_shaded = false;
            p->m_wires = true;
            return KAM_DisplayParameter_ptr::Adopt(p);
        }
        case KAM_FeatureDrawing::kSurface: {
            auto* p = new KAM_DisplayParameterSurface;
            p->m_borderColor = 0x00FF00;
            p->m_borderWidth = 4;
            p->m_polygonColor = 0xFFFFFF;
            p->m_polygonWidth = 1;
            p->m_controlPointColor = 0xFFFFFF;
            p->m_controlPointSize = 1;
            p->m_showControlPointPoints = false;
            p->m_showControlPoints = true;
            p->m_shaded = true;
            return KAM_DisplayParameter_ptr::Adopt(p);
        }
        case KAM_FeatureDrawing::kBrep: {
            auto* p = new KAM_DisplayParameterBrep;
            p->m_color = 0x00FF00;
            p->m_width = 4;
            p->m_shaded = true;
            return KAM_DisplayParameter_ptr::Adopt(p);
        }
        case KAM_FeatureDrawing::kCurve:
        case KAM_FeatureDrawing::kEdge: {
            auto* p = new KAM_DisplayParameterCurve;
            p->m_color = 0xFF0000;
            p->m_width = 3;
            p->m_controlPointColor = 0xFFFFFF;
            p->m_controlPointSize = 2;
            p->m_showControlPoints = true;
            p->m_showEndPoints = true;
            return KAM_DisplayParameter_ptr::Adopt(p);
        }
        default: return KAM_DisplayParameter_ptr();
    }
}

bool KAM_ControlBase::UpdateDisplayObjects(bool redraw) {
    if (!m_container) return false;
    const bool removed = m_container->RemoveByName(m_resultDisplayName.c_str(), false);
    if (!m_operator) return removed;
    const KAM_FeatureList& outputs = m_operator->GetOutputFeatures();
    for (const KAM_FeatureObj_ptr& feature : outputs)
        (void)m_container->Add(KAM_DisplayObject_ptr::Adopt(new KAM_DisplayObject(
            m_resultDisplayName.c_str(), KAM_BaseUnknown_ptr(feature), CreateDisplayParameter(feature), false)));
    if (outputs.IsEmpty() && !removed) return false;
    TakeReferenceFeature();
    m_container->PublishChange(m_resultDisplayName.c_str(), redraw);
    return true;
}

void KAM_ControlBase::RedrawDisplayObjects(const char* name) {
    if (m_container) m_container->RequestRedraw(name);
}

void KAM_ControlBase::AttachDisplayContainer() {
    if (!m_container || !m_impl) return;
    m_impl->AttachContainer(m_container);
    if (m_selector) m_selector->AttachFeedbackContainer(m_listUI, m_container);
    m_impl->CreateAnalysisDisplay();
}

void KAM_ControlBase::TakeReferenceFeature() {
    if (!m_operator || !m_listUI) return;
    const KAM_ObjListParameter_ptr input = m_operator->GetInputParameter();
    KAM_ObjectArray<KAM_SelectionParameter_ptr> selections{10};
    kam_selection::CollectSelectionParameters(KAM_ParameterList_ptr(m_listUI), selections);
    for (const KAM_SelectionParameter_ptr& p : selections) {
        if (!p->IsReferenceSelection() && !(input && p->GetKey() == input->GetKey())) continue;
        for (const KAM_FeatureObj_ptr& f : p->GetFeatures()) {
            const int kind = f ? f->GetFeatureKind() : 0;
            if (kind < 4 || kind > 7) continue;
            m_operator->SetResultFeature(f);
            if (m_impl) m_impl->SetReferenceFeature(f);
            break;
        }
    }
}

void KAM_ControlBase::StoreParameterState() {
    if (!m_pendingApply && m_operator) {
        KAM_AbstractTransactionManager_ptr manager = m_operator->GetTransactionManager();
        if (auto* m = dynamic_cast<KAM_TransactionManager*>(manager.Get())) {
            (void)m->StoreCurrentState(m_operator->GetParameterList(), m_pendingStepName);
            UpdateUndoRedoButtons();
        }
    }
    m_storeStateRequest = false;
}

void KAM_ControlBase::UpdateUndoRedoButtons() {
    if (!m_operator || m_state != kRunning) return;
    const KAM_AbstractTransactionManager_ptr manager = m_operator->GetTransactionManager();
    SetButtonEnabled(2, manager && manager->GetCurrentIndex() > 0);
    SetButtonEnabled(3, manager && manager->GetCurrentIndex() + 1 < manager->GetTransactionCount());
}

void KAM_ControlBase::SetButtonEnabled(int kind, bool enabled) {
    if (m_state != kRunning) return;
    KAM_UIAttributes attributes;
    KAM_UIAttributes wanted;
    wanted.m_enabled = enabled;
    attributes = wanted;  // marks the record changed when it differs from the default
    KAM_ParameterChangeAttributeEvent event(attributes, kind);
    event.m_attributes.m_changed = attributes.m_changed;
    Publish(event);
}

void KAM_ControlBase::ShowSelectionFeedbackFor(const KAM_SelectionParameter_ptr& selection) {
    if (!m_container || !selection) return;
    if (const KAM_SelectionFeedback_ptr feedback = selection->GetSelectionFeedback()) (void)feedback->Show(true);
}

KAM_ParameterBase_ptr KAM_ControlBase::FindParameter(const KAM_String& key) const {
    KAM_ParameterBase_ptr found;
    if (m_listUI) (void)m_listUI->FindParameter(key, found, true);
    return found;
}

KAM_ThreadProgressInfo_ptr KAM_ControlBase::GetProgressInfo(const KAM_String& name) const {
    return m_operator ? m_operator->GetProgressInfo(name) : KAM_ThreadProgressInfo_ptr();
}

void KAM_ControlBase::EnableSettingsPersistence() {
    m_persistence = true;
    if (m_settingsFile.IsEmpty() && m_listUI) m_settingsFile = Widen(m_listUI->GetKey());
    if (m_listUI) (void)m_listUI->SetPersistent("KeepInputSwitch");
}

void KAM_ControlBase::LoadPersistentParameters() {
    if (!m_persistence) return;
    KAM_ObjectArray<KAM_ValueParameterUI_ptr> values{10};
    CollectValueParametersUI(m_listUI, values);
    for (const KAM_ValueParameterUI_ptr& p : values)
        if (p->GetSettingsFlag()) ReadSetting(*p, m_settingsFile);
}

void KAM_ControlBase::SavePersistentParameters() {
    if (!m_persistence) return;
    KAM_ObjectArray<KAM_ValueParameterUI_ptr> values{10};
    CollectValueParametersUI(m_listUI, values);
    for (const KAM_ValueParameterUI_ptr& p : values)
        if (p->GetSettingsFlag()) WriteSetting(*p, m_settingsFile);
}

void KAM_ControlBase::ReadSetting(KAM_ValueParameterUI& p, const KAM_WString& file) {
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    if (store && !file.IsEmpty()) p.ReadSetting(*store, Widen(p.GetKey()).c_str(), file.c_str());
}

void KAM_ControlBase::WriteSetting(const KAM_ValueParameterUI& p, const KAM_WString& file) {
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    if (store && !file.IsEmpty()) p.WriteSetting(*store, Widen(p.GetKey()).c_str(), file.c_str());
}

namespace {

KAM_CmdControlBase::ImplFactory g_implFactory = nullptr;
KAM_CmdControlBase::SelectorFactory g_selectorFactory = nullptr;

}  // namespace

void KAM_CmdControlBase::SetHostFactories(ImplFactory impl, SelectorFactory selector) {
    g_implFactory = impl;
    g_selectorFactory = selector;
}

KAM_ControlBaseImpl_ptr KAM_CmdControlBase::CreateHostControlImpl(KAM_ControlBase& control) {
    return g_implFactory ? g_implFactory(control) : KAM_ControlBaseImpl_ptr();
}

KAM_Selector_ptr KAM_CmdControlBase::CreateHostSelector(KAM_ControlBase& control) {
    return g_selectorFactory ? g_selectorFactory(control) : KAM_Selector_ptr();
}

KAM_ControlBaseImpl_ptr KAM_CmdControlBase::CreateControlImpl() { return CreateHostControlImpl(*this); }

KAM_Selector_ptr KAM_CmdControlBase::CreateSelector() { return CreateHostSelector(*this); }

KAM_DisplayObjectContainer_ptr KAM_CmdControlBase::CreateDisplayObjectContainer() {
    return KAM_DisplayObjectContainer_ptr::Adopt(new KAM_DisplayObjectContainer);
}
