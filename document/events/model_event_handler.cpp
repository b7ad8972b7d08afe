// The model event handler, the event hub and the document event.
#include "document/events/model_event_handler.h"

#include "document/events/rh_event_watcher.h"

namespace {

// The singletons' own references, held until process end.
KAM_ModelEventHandler* g_modelEventHandler = nullptr;
KAM_EventHandler* g_eventHandler = nullptr;

// Passes an event of the class on, the same object, to the handler's subscribers.
template <class Event>
void PassOn(KAM_EventSubscriber* subscriber, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    if (subscriber && event && event->IsKindOf(Event::KindName())) subscriber->Publish(event);
}

}  // namespace

KAM_ModelEventHandler_ptr KAM_ModelEventHandler::Instance() {
    if (!g_modelEventHandler) g_modelEventHandler = new KAM_ModelEventHandler;
    KAM_ModelEventHandler_ptr p;
    g_modelEventHandler->AddRef();
    p = g_modelEventHandler;
    return p;
}

KAM_ModelEventHandler_ptr KAM_ModelEventHandler::Existing() {
    if (!g_modelEventHandler) return KAM_ModelEventHandler_ptr();
    return Instance();
}

void KAM_ModelEventHandler::SubscribeToWatcher() {
    KAM_ModelEventHandler* self = g_modelEventHandler;
    if (!self || !self->m_watcher) return;
    KAM_ModelEventWatcher& source = *self->m_watcher;
    source.Subscribe(self, KAM_UndoRedoEvent(), &PassOn<KAM_UndoRedoEvent>);
    source.Subscribe(self, KAM_CloseEvent(), &PassOn<KAM_CloseEvent>);
    source.Subscribe(self, KAM_CloseDocumentEvent(), &PassOn<KAM_CloseDocumentEvent>);
    source.Subscribe(self, KAM_SaveDocumentEvent(), &PassOn<KAM_SaveDocumentEvent>);
    source.Subscribe(self, KAM_FeatureModifyEvent(), &PassOn<KAM_FeatureModifyEvent>);
}

void KAM_ModelEventHandler::ReleaseInstance() {
    KAM_ModelEventHandler* self = g_modelEventHandler;
    if (!self) return;
    g_modelEventHandler = nullptr;
    self->ClearSubscriptions();
    self->Release();
}

void KAM_ModelEventHandler::ClearSubscriptions() {
    // The source holds a reference to this handler as its subscriber: clearing it first breaks the
    // cycle, so that letting go of the source destroys it (and its host watcher).
    if (m_watcher) m_watcher->ClearSubscriptions();
    m_watcher.Reset();
    KAM_EventSubscriber::ClearSubscriptions();
}

KAM_EventHandler_ptr KAM_EventHandler::Instance() {
    if (!g_eventHandler) g_eventHandler = new KAM_EventHandler;
    g_eventHandler->AddRef();
    KAM_EventHandler_ptr p;
    p = g_eventHandler;
    return p;
}

KAM_DocElement_ptr KAM_DocumentEvent::GetElement() const {
    return m_elements.empty() ? KAM_DocElement_ptr() : m_elements.front();
}

KAM_ModelEventWatcher_ptr StartHostModelEvents() {
    KAM_RhModelEventHandler_ptr source = KAM_RhModelEventHandler_ptr::Adopt(new KAM_RhModelEventHandler);
    source->GetWatcher()->Register();
    source->GetWatcher()->Enable(true);
    KAM_ModelEventHandler_ptr handler = KAM_ModelEventHandler::Instance();
    if (handler->GetWatcher()) return handler->GetWatcher();  // the new source goes with `source`
    KAM_ModelEventWatcher_ptr watcher;
    watcher = source;
    handler->SetWatcher(watcher);
    KAM_ModelEventHandler::SubscribeToWatcher();
    return watcher;
}
