// KAM_GlobalProjectionBase (the objects commands may project onto) and its KAM_GlobalProjectionBaseEvent.
#pragma once

#include "core/event.h"
#include "core/event_subscriber.h"
#include "core/object_array.h"
#include "document/model/doc_element.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_base.h"

// A change of the projection base; kinds below.
class KAM_GlobalProjectionBaseEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_GlobalProjectionBaseEvent, "KAM_Event")

public:
    enum Kind {
        kActiveChanged = 0,
        kDisplayChanged = 1,
        kPickRequested = 2,
        kSetFromDialog = 3,
        kSetOtherwise = 4,
        kDocumentClosed = 5,
        kUsersChanged = 6,
    };
    KAM_GlobalProjectionBaseEvent() = default;
    explicit KAM_GlobalProjectionBaseEvent(int kind) : m_kind(kind) {}
    int m_kind = 0;
};

// The host objects the user picked once as the target of projecting commands, and the object lists
// that follow them. One per process; closing the host document empties it and every follower.
class KAM_GlobalProjectionBase : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_GlobalProjectionBase, "KAM_EventSubscriber")

public:
    ~KAM_GlobalProjectionBase() override;

    // The singleton, made on first use.
    static KAM_Ptr<KAM_GlobalProjectionBase> Instance();
    // The singleton's own reference goes: it is reset and unsubscribed from the model events, and
    // destroyed once no pointer holds it. The next use makes a new one.
    static void ReleaseInstance();
    // Subscribes to the close-document events of the model event handler (done at construction;
    // again after the handler dropped its subscribers).
    void SubscribeToModelEvents();

    KAM_ObjListParameter_ptr GetBaseList() const { return m_baseList; }
    bool GetDisplay() const { return m_display; }
    void SetDisplay(bool display) { m_display = display; }
    bool GetActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    int GetUserCount() const { return m_userCount; }
    void SetUserCount(int count) { m_userCount = count; }
    int GetFollowerCount() const { return m_followers.GetCount(); }

    // The base and every follower take the features where they differ; publishes the kind.
    void SetBaseObjects(const KAM_FeatureList& features, int kind);
    // Adds a follower (once), which takes the base objects; true when the base holds objects.
    bool RegisterList(const KAM_ParameterBase_ptr& list);
    void UnregisterList(const KAM_ParameterBase_ptr& list);
    // Empties the base and the followers (dropping them) and switches the display off.
    void Reset();

    void PublishKind(int kind);

private:
    KAM_GlobalProjectionBase();
    int FindFollower(const KAM_ParameterBase& list) const;

    bool m_display = true;
    bool m_active = true;
    KAM_ObjectArray<KAM_ParameterBase_ptr> m_followers{10};
    int m_userCount = 0;
    KAM_ObjListParameter_ptr m_baseList;
};

KAM_DECLARE_PTR(KAM_GlobalProjectionBase);

// Makes the list hold exactly the features (when it does not already) and marks it modified.
void SetObjListFeatures(KAM_ObjListParameter& list, const KAM_FeatureList& features, bool notify);
