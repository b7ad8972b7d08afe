// KAM_EventSubscriber (publisher and subscriber at once), its KAM_SubscriberInfo and KAM_EventInfo.
#pragma once

#include "core/event.h"
#include "core/object_array.h"
#include "core/string.h"

class KAM_EventSubscriber;
class KAM_SubscriberInfo;
KAM_DECLARE_PTR(KAM_EventSubscriber);
KAM_DECLARE_PTR(KAM_SubscriberInfo);

// A handler receives the subscribing object, the event, the publisher (empty while the publisher is being
// destroyed) and a reserved integer that is always 0.
using KAM_EventHandlerFn = void (*)(KAM_EventSubscriber* subscriber, KAM_Event* event,
                                    KAM_EventSubscriber_ptr& publisher, int reserved);

// One registration: an event class, matched by the kind test, and its handler.
class KAM_EventInfo {
public:
    KAM_EventInfo() = default;
    KAM_EventInfo(const KAM_EventInfo&) = default;
    KAM_EventInfo& operator=(const KAM_EventInfo&) = default;
    virtual ~KAM_EventInfo() = default;

    KAM_String m_eventClassName;
    KAM_EventHandlerFn m_handler = nullptr;
};

// Publisher and subscriber at once. Publish calls, synchronously and on the calling thread, the handler of
// every subscriber registered for a kind of the event: newest subscriber first, each with its newest
// matching registration. A publisher holds a counted reference to each of its subscribers.
class KAM_EventSubscriber : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_EventSubscriber)

public:
    KAM_EventSubscriber();
    KAM_EventSubscriber(const KAM_EventSubscriber&) = delete;
    KAM_EventSubscriber& operator=(const KAM_EventSubscriber&) = delete;
    // Announces KAM_InvalidateEvent with an empty publisher pointer, then drops every subscriber.
    ~KAM_EventSubscriber() override;

    // Drops every subscriber entry and frees the list's storage.
    void ClearSubscriptions() override;
    virtual bool HasSubscribers() const;

    // Registers subscriber; with a prototype also its handler for the prototype's class, unless a
    // registration that the prototype is a kind of exists already (the earlier handler then stays).
    // A null subscriber is ignored.
    void Subscribe(KAM_EventSubscriber* subscriber, const KAM_Event* prototype, KAM_EventHandlerFn handler);
    void Subscribe(KAM_EventSubscriber* subscriber, const KAM_Event& prototype, KAM_EventHandlerFn handler) {
        Subscribe(subscriber, &prototype, handler);
    }
    // With a prototype, removes the newest registration that the prototype is a kind of, and the
    // subscriber once it has none left; without one, removes the subscriber altogether.
    void Unsubscribe(KAM_EventSubscriber* subscriber, const KAM_Event* prototype = nullptr);
    void Unsubscribe(KAM_EventSubscriber* subscriber, const KAM_Event& prototype) {
        Unsubscribe(subscriber, &prototype);
    }
    void Publish(KAM_Event* event);
    void Publish(KAM_Event& event) { Publish(&event); }
    // Publishes KAM_InvalidateEvent, then clears the subscriptions.
    void PublishInvalidate();

    // Queries
    KAM_SubscriberInfo_ptr FindSubscriberInfo(const KAM_BaseUnknown* subscriber) const;  // empty when absent
    KAM_EventSubscriber_ptr GetFirstSubscriber() const;                                  // empty when none
    int SubscriberCount() const;

private:
    void PublishTo(KAM_Event* event, bool publisherDying);
    void DropSubscriptions();

    KAM_ObjectArray<KAM_SubscriberInfo_ptr> m_subscribers{10};  // oldest first
};

// What a publisher knows of one subscriber: the subscriber (counted) and its registrations, oldest first.
class KAM_SubscriberInfo : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SubscriberInfo)

public:
    explicit KAM_SubscriberInfo(KAM_EventSubscriber* subscriber);
    KAM_SubscriberInfo(const KAM_SubscriberInfo&) = delete;
    KAM_SubscriberInfo& operator=(const KAM_SubscriberInfo&) = delete;
    ~KAM_SubscriberInfo() override;

    // Takes the other's subscriber and a copy of its registrations.
    virtual void Assign(const KAM_SubscriberInfo& other);
    // True when both subscribers are the same object, or both are empty.
    virtual bool IsSameSubscriber(const KAM_SubscriberInfo& other) const;

    // Queries
    KAM_EventSubscriber_ptr GetSubscriber() const;
    KAM_EventSubscriber* GetSubscriberObject() const { return m_subscriber.Get(); }
    // The index of the newest registration whose class the event is a kind of; kNoEvent when none.
    static constexpr int kNoEvent = -1;
    int FindEventIndex(const KAM_BaseUnknown* event) const;
    KAM_EventHandlerFn GetHandler(const KAM_BaseUnknown* event) const;  // null when none matches
    int EventInfoCount() const;
    const KAM_EventInfo& GetEventInfo(int index) const;

    // Edits
    void AddEventInfo(const KAM_BaseUnknown* prototype, KAM_EventHandlerFn handler);
    void RemoveEventInfo(int index);

private:
    KAM_ObjectArray<KAM_EventInfo> m_eventInfos{10};
    KAM_EventSubscriber_ptr m_subscriber;
};
