// KAM_ModelEventWatcher, the model event source, and KAM_RhModelEventHandler, its host form.
#pragma once

#include <memory>

#include "core/event_classes.h"
#include "core/event_subscriber.h"
#include "core/string.h"

class KAM_RhEventWatcher;

// The source of the model events. The rest of the program hears them through the model event
// handler, which subscribes here; another source could stand in for the host's.
class KAM_ModelEventWatcher : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_ModelEventWatcher, "KAM_EventSubscriber")

public:
    KAM_ModelEventWatcher() = default;

    // With exactly one subscriber (the model event handler) the source is listened to only while
    // somebody listens to that subscriber.
    bool HasSubscribers() const override;
    virtual void PublishGlobalUndoRedo(KAM_GlobalUndoRedoEvent& event);
    virtual void PublishCloseDocument(KAM_CloseDocumentEvent& event);
    virtual void PublishSaveDocument(KAM_SaveDocumentEvent& event);
    // Called by the command base after a step was recorded for a control that records every apply.
    virtual void OnStepRecorded(const KAM_String& stepName, int runId);
    virtual void PublishFeatureModify(KAM_FeatureModifyEvent& event);
};

// The host's model event source: owns the host event watcher, which publishes through it.
class KAM_RhModelEventHandler : public KAM_ModelEventWatcher {
    KAM_DECLARE_KIND(KAM_RhModelEventHandler, "KAM_ModelEventWatcher", "KAM_EventSubscriber")

public:
    // Makes the host watcher, linked to this source; it hears nothing until registered.
    KAM_RhModelEventHandler();
    // Unregisters the host watcher from the host and deletes it.
    ~KAM_RhModelEventHandler() override;

    KAM_RhEventWatcher* GetWatcher() const { return m_watcher.get(); }

private:
    std::unique_ptr<KAM_RhEventWatcher> m_watcher;
};

KAM_DECLARE_PTR(KAM_ModelEventWatcher);
KAM_DECLARE_PTR(KAM_RhModelEventHandler);
