// The model event source and its host form.
#include "document/events/model_event_watcher.h"

#include "document/events/rh_event_watcher.h"

bool KAM_ModelEventWatcher::HasSubscribers() const {
    const int count = SubscriberCount();
    if (count != 1) return count > 0;
    const KAM_EventSubscriber_ptr only = GetFirstSubscriber();
    return only && only->HasSubscribers();
}

void KAM_ModelEventWatcher::PublishGlobalUndoRedo(KAM_GlobalUndoRedoEvent& event) { Publish(event); }
void KAM_ModelEventWatcher::PublishCloseDocument(KAM_CloseDocumentEvent& event) { Publish(event); }
void KAM_ModelEventWatcher::PublishSaveDocument(KAM_SaveDocumentEvent& event) { Publish(event); }
void KAM_ModelEventWatcher::OnStepRecorded(const KAM_String&, int) {}
void KAM_ModelEventWatcher::PublishFeatureModify(KAM_FeatureModifyEvent& event) { Publish(event); }

KAM_RhModelEventHandler::KAM_RhModelEventHandler() : m_watcher(std::make_unique<KAM_RhEventWatcher>(this)) {}

KAM_RhModelEventHandler::~KAM_RhModelEventHandler() {
    m_watcher->UnRegister();
    m_watcher.reset();
}
