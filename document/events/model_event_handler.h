// KAM_ModelEventHandler (the program's model events), the event hub KAM_EventHandler and KAM_DocumentEvent.
#pragma once

#include <vector>

#include "core/event_classes.h"
#include "core/event_subscriber.h"
#include "document/events/model_event_watcher.h"
#include "document/model/doc_element.h"
#include "document/model/doc_iterator.h"

class KAM_ModelEventHandler;
KAM_DECLARE_PTR(KAM_ModelEventHandler);

// The one process-wide publisher of the model events: it re-publishes what its source publishes
// (undo/redo, close, close-document, save-document and feature-modification events, the same event
// objects) and carries the transaction manager's feature modifications.
class KAM_ModelEventHandler : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_ModelEventHandler, "KAM_EventSubscriber")

public:
    // The singleton, made on first use without a source.
    static KAM_ModelEventHandler_ptr Instance();
    // The singleton when it exists; empty otherwise (nothing is made).
    static KAM_ModelEventHandler_ptr Existing();
    // Subscribes the singleton to its source's model events; nothing without a source.
    static void SubscribeToWatcher();
    // When the plug-in unloads: the singleton's subscriptions are cleared and its own reference goes;
    // the next use makes a new one.
    static void ReleaseInstance();

    // The source's subscriptions are cleared and the source let go, then the handler's own
    // subscribers are dropped.
    void ClearSubscriptions() override;

    const KAM_ModelEventWatcher_ptr& GetWatcher() const { return m_watcher; }
    void SetWatcher(const KAM_ModelEventWatcher_ptr& watcher) { m_watcher = watcher; }

private:
    KAM_ModelEventHandler() = default;
    KAM_ModelEventWatcher_ptr m_watcher;
};

// The meeting point of user-interface notifications between dialogs.
class KAM_EventHandler : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_EventHandler, "KAM_EventSubscriber")

public:
    static KAM_Ptr<KAM_EventHandler> Instance();

private:
    KAM_EventHandler() = default;
};
KAM_DECLARE_PTR(KAM_EventHandler);

// A change of document elements. Controls subscribe to it; nothing here publishes one.
class KAM_DocumentEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_DocumentEvent, "KAM_Event")

public:
    KAM_DocumentEvent() = default;
    // The first element; empty without elements.
    KAM_DocElement_ptr GetElement() const;

    int m_kind = 0;
    std::vector<KAM_DocElement_ptr> m_elements;
    KAM_Document_ptr m_document;
};
KAM_DECLARE_PTR(KAM_DocumentEvent);

// The host adapter's event start-up: a new host model event source with its watcher registered and
// enabled. A model event handler without a source (made on first use before the start-up) gets this
// one and is subscribed to it, so that no host event is lost; a handler that has a source keeps it
// and the new source is released again. Answers the source the handler listens to.
KAM_ModelEventWatcher_ptr StartHostModelEvents();
