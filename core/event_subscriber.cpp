// KAM_EventSubscriber and KAM_SubscriberInfo: subscription, unsubscription and publishing.
#include "core/event_subscriber.h"

#include <utility>

namespace {

// A publish's place in its walk. A removal below that place moves the entry it is at down by one, and
// the walk follows it, so that each subscriber is called at most once a publish and none still
// subscribed is skipped; entries appended during a publish lie above the walk and wait for the next.
// Kept per thread: the walks of a thread are the only ones its removals can meet.
struct Walk {
    const KAM_EventSubscriber* publisher;
    int index;
    Walk* outer;
};
thread_local Walk* t_walks = nullptr;

}  // namespace

// KAM_EventSubscriber

KAM_EventSubscriber::KAM_EventSubscriber() = default;

KAM_EventSubscriber::~KAM_EventSubscriber() {
    // The count may still be above 0 here (objects built on the stack or inside others), so the dying
    // state is passed on explicitly: no handler may take a reference to a publisher in destruction.
    KAM_InvalidateEvent invalidate;
    PublishTo(&invalidate, true);
    DropSubscriptions();
}

void KAM_EventSubscriber::ClearSubscriptions() { DropSubscriptions(); }

void KAM_EventSubscriber::DropSubscriptions() {
    // Subscribers released here may be destroyed and call back into this publisher: the list is empty
    // before the first of them goes.
    // Both storages move out at once (the previous one may hold the last references of unsubscribed
    // entries); the list is left with capacity 0, as after FreeAll.
    KAM_ObjectArray<KAM_SubscriberInfo_ptr> dropped(std::move(m_subscribers));
}

bool KAM_EventSubscriber::HasSubscribers() const { return m_subscribers.GetCount() > 0; }

int KAM_EventSubscriber::SubscriberCount() const { return m_subscribers.GetCount(); }

void KAM_EventSubscriber::Subscribe(KAM_EventSubscriber* subscriber, const KAM_Event* prototype,
                                    KAM_EventHandlerFn handler) {
    if (!subscriber) return;
    KAM_SubscriberInfo_ptr entry = FindSubscriberInfo(subscriber);
    if (!entry) {
        entry = new KAM_SubscriberInfo(subscriber);
        m_subscribers.Append(entry);
    }
    if (prototype) entry->AddEventInfo(prototype, handler);
}

void KAM_EventSubscriber::Unsubscribe(KAM_EventSubscriber* subscriber, const KAM_Event* prototype) {
    if (!subscriber) return;
    auto removeAt = [this](int index) {
        // The walks are moved first: releasing the entry can run destructors that remove further entries.
        for (Walk* w = t_walks; w; w = w->outer)
            if (w->publisher == this && index < w->index) --w->index;
        m_subscribers.RemoveAt(index);
    };
    for (int i = m_subscribers.GetCount() - 1; i >= 0; --i) {
        // Releasing an entry can destroy a subscriber that unsubscribes itself from here in turn.
        if (i >= m_subscribers.GetCount()) continue;
        KAM_SubscriberInfo_ptr entry = m_subscribers[i];
        if (!entry) continue;
        KAM_EventSubscriber* object = entry->GetSubscriberObject();
        if (!object || !object->IsSame(subscriber)) continue;
        if (prototype) {
            const int index = entry->FindEventIndex(prototype);
            if (index >= 0) entry->RemoveEventInfo(index);
            if (entry->EventInfoCount() == 0) removeAt(i);
        } else {
            removeAt(i);
        }
    }
}

void KAM_EventSubscriber::Publish(KAM_Event* event) { PublishTo(event, RefCount() <= 0); }

void KAM_EventSubscriber::PublishInvalidate() {
    KAM_EventSubscriber_ptr self;  // a handler may drop the last outside reference
    if (RefCount() > 0) self = KAM_EventSubscriber_ptr(this);
    KAM_InvalidateEvent invalidate;
    Publish(&invalidate);
    ClearSubscriptions();
}

void KAM_EventSubscriber::PublishTo(KAM_Event* event, bool publisherDying) {
    if (!event) return;
    // Held for the whole walk, so that a handler releasing the last outside reference does not destroy
    // the publisher while its list is still being read.
    KAM_EventSubscriber_ptr self;
    if (!publisherDying) self = KAM_EventSubscriber_ptr(this);

    Walk walk{this, m_subscribers.GetCount() - 1, t_walks};
    struct Scope {
        Walk& walk;
        explicit Scope(Walk& w) : walk(w) { t_walks = &w; }
        ~Scope() { t_walks = walk.outer; }
    } scope(walk);
    for (; walk.index >= 0; --walk.index) {
        // Handlers may clear the list; the walk ends when its place lies beyond it.
        if (walk.index >= m_subscribers.GetCount()) break;
        KAM_SubscriberInfo_ptr entry = m_subscribers[walk.index];
        if (!entry || entry->FindEventIndex(event) < 0) continue;
        KAM_EventSubscriber_ptr subscriber = entry->GetSubscriber();
        if (!subscriber) continue;
        KAM_EventSubscriber_ptr publisher;
        if (!publisherDying) publisher = self;
        if (KAM_EventHandlerFn handler = entry->GetHandler(event)) handler(subscriber.Get(), event, publisher, 0);
    }
}

KAM_SubscriberInfo_ptr KAM_EventSubscriber::FindSubscriberInfo(const KAM_BaseUnknown* subscriber) const {
    if (!subscriber) return KAM_SubscriberInfo_ptr();
    for (int i = 0; i < m_subscribers.GetCount(); ++i) {
        const KAM_SubscriberInfo_ptr& entry = m_subscribers[i];
        if (!entry) continue;
        KAM_EventSubscriber* object = entry->GetSubscriberObject();
        if (object && object->IsSame(subscriber)) return entry;
    }
    return KAM_SubscriberInfo_ptr();
}

KAM_EventSubscriber_ptr KAM_EventSubscriber::GetFirstSubscriber() const {
    if (m_subscribers.GetCount() == 0 || !m_subscribers[0]) return KAM_EventSubscriber_ptr();
    return m_subscribers[0]->GetSubscriber();
}

// KAM_SubscriberInfo

KAM_SubscriberInfo::KAM_SubscriberInfo(KAM_EventSubscriber* subscriber) : m_subscriber(subscriber) {}

KAM_SubscriberInfo::~KAM_SubscriberInfo() {
    m_eventInfos.FreeAll();
    m_subscriber.Reset();
}

void KAM_SubscriberInfo::Assign(const KAM_SubscriberInfo& other) {
    if (&other == this) return;
    m_subscriber = other.m_subscriber;
    m_eventInfos = other.m_eventInfos;
}

bool KAM_SubscriberInfo::IsSameSubscriber(const KAM_SubscriberInfo& other) const {
    if (!m_subscriber || !other.m_subscriber) return m_subscriber.IsEmpty() && other.m_subscriber.IsEmpty();
    return m_subscriber->IsSame(other.m_subscriber.Get());
}

KAM_EventSubscriber_ptr KAM_SubscriberInfo::GetSubscriber() const { return m_subscriber; }

int KAM_SubscriberInfo::FindEventIndex(const KAM_BaseUnknown* event) const {
    if (!event) return kNoEvent;
    for (int i = m_eventInfos.GetCount() - 1; i >= 0; --i)
        if (event->IsKindOf(m_eventInfos[i].m_eventClassName.c_str())) return i;
    return kNoEvent;
}

KAM_EventHandlerFn KAM_SubscriberInfo::GetHandler(const KAM_BaseUnknown* event) const {
    const int index = FindEventIndex(event);
    return index < 0 ? nullptr : m_eventInfos[index].m_handler;
}

int KAM_SubscriberInfo::EventInfoCount() const { return m_eventInfos.GetCount(); }

const KAM_EventInfo& KAM_SubscriberInfo::GetEventInfo(int index) const { return m_eventInfos[index]; }

void KAM_SubscriberInfo::AddEventInfo(const KAM_BaseUnknown* prototype, KAM_EventHandlerFn handler) {
    if (!prototype || FindEventIndex(prototype) >= 0) return;
    KAM_EventInfo info;
    info.m_eventClassName = prototype->GetClassName();
    info.m_handler = handler;
    m_eventInfos.Append(info);
}

void KAM_SubscriberInfo::RemoveEventInfo(int index) {
    if (index >= 0 && index < m_eventInfos.GetCount()) m_eventInfos.RemoveAt(index);
}
