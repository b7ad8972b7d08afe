// Tests of KAM_EventSubscriber: order and matching, unsubscribing, lifetimes, changes during a publish.
#include "core/event_subscriber.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class TestBaseEvent : public KAM_Event {
    KAM_DECLARE_KIND(TestBaseEvent, "KAM_Event")
public:
    TestBaseEvent() = default;
};
class TestDerivedEvent : public TestBaseEvent {
    KAM_DECLARE_KIND(TestDerivedEvent, "TestBaseEvent", "KAM_Event")
public:
    TestDerivedEvent() = default;
};
class TestOtherEvent : public KAM_Event {
    KAM_DECLARE_KIND(TestOtherEvent, "KAM_Event")
public:
    TestOtherEvent() = default;
};

// Every handler call, as "<subscriber>.<handler>:<event class>".
std::vector<std::string> g_calls;
std::vector<std::string> g_destroyed;

class Listener : public KAM_EventSubscriber {
public:
    explicit Listener(std::string name) : m_name(std::move(name)) {}
    ~Listener() override { g_destroyed.push_back(m_name); }

    std::string m_name;
    // What the next handler call does after logging, on the calling publisher.
    std::function<void(KAM_EventSubscriber_ptr& publisher)> m_action;
    bool m_publisherWasEmpty = false;
    KAM_BaseUnknown* m_publisherSeen = nullptr;
};

void Record(KAM_EventSubscriber* subscriber, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
            const char* handler) {
    auto* listener = static_cast<Listener*>(subscriber);
    g_calls.push_back(listener->m_name + "." + handler + ":" + event->GetClassName());
    listener->m_publisherWasEmpty = publisher.IsEmpty();
    listener->m_publisherSeen = publisher.RawObject();
    if (listener->m_action) listener->m_action(publisher);
}
void HandlerA(KAM_EventSubscriber* s, KAM_Event* e, KAM_EventSubscriber_ptr& p, int reserved) {
    EXPECT_EQ(reserved, 0);
    Record(s, e, p, "a");
}
void HandlerB(KAM_EventSubscriber* s, KAM_Event* e, KAM_EventSubscriber_ptr& p, int) { Record(s, e, p, "b"); }

KAM_DECLARE_PTR(Listener);

class EventSubscriberTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_destroyed.clear();
    }
    // A new listener held by the test (count 1).
    Listener_ptr Make(const char* name) { return Listener_ptr::Adopt(new Listener(name)); }
};

using Calls = std::vector<std::string>;

TEST_F(EventSubscriberTest, NewestSubscriberFirstAndMatchingByKind) {
    KAM_EventSubscriber publisher;
    Listener_ptr first = Make("first"), second = Make("second"), derivedOnly = Make("derived"), all = Make("all");
    publisher.Subscribe(first.Get(), TestBaseEvent(), &HandlerA);
    publisher.Subscribe(second.Get(), TestBaseEvent(), &HandlerA);
    publisher.Subscribe(derivedOnly.Get(), TestDerivedEvent(), &HandlerA);
    publisher.Subscribe(all.Get(), TestOtherEvent(), &HandlerB);
    publisher.Subscribe(all.Get(), KAM_InvalidateEvent(), &HandlerB);

    struct Case {
        const char* name;
        std::function<void()> publish;
        Calls expected;
    };
    const Case cases[] = {
        {"base",
         [&] {
             TestBaseEvent e;
             publisher.Publish(e);
         },
         {"second.a:TestBaseEvent", "first.a:TestBaseEvent"}},
        {"derived reaches the base registrations",
         [&] {
             TestDerivedEvent e;
             publisher.Publish(e);
         },
         {"derived.a:TestDerivedEvent", "second.a:TestDerivedEvent", "first.a:TestDerivedEvent"}},
        {"other",
         [&] {
             TestOtherEvent e;
             publisher.Publish(e);
         },
         {"all.b:TestOtherEvent"}},
        {"null event", [&] { publisher.Publish(nullptr); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        c.publish();
        EXPECT_EQ(g_calls, c.expected);
    }
    EXPECT_EQ(second->m_publisherSeen, &publisher);
    EXPECT_FALSE(second->m_publisherWasEmpty);
}

TEST_F(EventSubscriberTest, NewestMatchingRegistrationWins) {
    // Registrations made in order, then the event published: which handler answers.
    struct Reg {
        bool derived;
        KAM_EventHandlerFn handler;
    };
    struct Case {
        const char* name;
        std::vector<Reg> regs;
        bool publishDerived;
        const char* expected;
        int registrations;
    };
    const Case cases[] = {
        {"same class twice keeps the first", {{false, &HandlerA}, {false, &HandlerB}}, false, "x.a:TestBaseEvent", 1},
        {"derived then base: both kept, base answers the derived event",
         {{true, &HandlerA}, {false, &HandlerB}},
         true,
         "x.b:TestDerivedEvent",
         2},
        {"derived then base: base event", {{true, &HandlerA}, {false, &HandlerB}}, false, "x.b:TestBaseEvent", 2},
        {"base then derived: the derived one is not added",
         {{false, &HandlerA}, {true, &HandlerB}},
         true,
         "x.a:TestDerivedEvent",
         1},
        {"a null handler registers but calls nothing", {{false, nullptr}, {false, &HandlerB}}, false, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        KAM_EventSubscriber publisher;
        Listener_ptr x = Make("x");
        for (const Reg& r : c.regs) {
            if (r.derived)
                publisher.Subscribe(x.Get(), TestDerivedEvent(), r.handler);
            else
                publisher.Subscribe(x.Get(), TestBaseEvent(), r.handler);
        }
        ASSERT_FALSE(publisher.FindSubscriberInfo(x.Get()).IsEmpty());
        EXPECT_EQ(publisher.FindSubscriberInfo(x.Get())->EventInfoCount(), c.registrations);
        EXPECT_EQ(publisher.SubscriberCount(), 1);
        if (c.publishDerived) {
            TestDerivedEvent e;
            publisher.Publish(e);
        } else {
            TestBaseEvent e;
            publisher.Publish(e);
        }
        EXPECT_EQ(g_calls, c.expected ? Calls{c.expected} : Calls{});
    }
}

TEST_F(EventSubscriberTest, UnsubscribeRules) {
    struct Case {
        const char* name;
        std::function<void(KAM_EventSubscriber&, Listener*, Listener*)> act;
        int remainingEntries;  // of x
        bool xStillSubscribed;
        Calls derivedEventCalls;
    };
    const Case cases[] = {
        {"derived prototype removes the base registration and the entry",
         [](KAM_EventSubscriber& p, Listener* x, Listener*) { p.Unsubscribe(x, TestDerivedEvent()); },
         0,
         false,
         {"y.a:TestDerivedEvent"}},
        {"base prototype does not remove a derived registration",
         [](KAM_EventSubscriber& p, Listener* x, Listener*) {
             p.Unsubscribe(x, nullptr);
             p.Subscribe(x, TestDerivedEvent(), &HandlerB);
             p.Unsubscribe(x, TestBaseEvent());
         },
         1,
         true,
         {"x.b:TestDerivedEvent", "y.a:TestDerivedEvent"}},
        {"non-matching prototype keeps an entry with registrations",
         [](KAM_EventSubscriber& p, Listener* x, Listener*) { p.Unsubscribe(x, TestOtherEvent()); },
         1,
         true,
         {"x.a:TestDerivedEvent", "y.a:TestDerivedEvent"}},
        {"any prototype drops an entry without registrations",
         [](KAM_EventSubscriber& p, Listener* x, Listener*) {
             p.Unsubscribe(x, nullptr);
             p.Subscribe(x, nullptr, nullptr);
             p.Unsubscribe(x, TestOtherEvent());
         },
         0,
         false,
         {"y.a:TestDerivedEvent"}},
        {"without prototype the whole entry goes",
         [](KAM_EventSubscriber& p, Listener* x, Listener*) { p.Unsubscribe(x); },
         0,
         false,
         {"y.a:TestDerivedEvent"}},
        {"an unregistered subscriber changes nothing",
         [](KAM_EventSubscriber& p, Listener*, Listener*) {
             Listener stranger("stranger");
             p.Unsubscribe(&stranger);
             p.Unsubscribe(&stranger, TestBaseEvent());
             p.Unsubscribe(nullptr);
         },
         1,
         true,
         {"x.a:TestDerivedEvent", "y.a:TestDerivedEvent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_EventSubscriber publisher;
        Listener_ptr y = Make("y"), x = Make("x");
        publisher.Subscribe(y.Get(), TestBaseEvent(), &HandlerA);
        publisher.Subscribe(x.Get(), TestBaseEvent(), &HandlerA);
        c.act(publisher, x.Get(), y.Get());
        KAM_SubscriberInfo_ptr info = publisher.FindSubscriberInfo(x.Get());
        EXPECT_EQ(!info.IsEmpty(), c.xStillSubscribed);
        if (info) {
            EXPECT_EQ(info->EventInfoCount(), c.remainingEntries);
        }
        EXPECT_EQ(publisher.SubscriberCount(), c.xStillSubscribed ? 2 : 1);
        g_calls.clear();
        TestDerivedEvent e;
        publisher.Publish(e);
        EXPECT_EQ(g_calls, c.derivedEventCalls);
    }
}

TEST_F(EventSubscriberTest, HasSubscribersAndFirstSubscriber) {
    KAM_EventSubscriber publisher;
    EXPECT_FALSE(publisher.HasSubscribers());
    EXPECT_TRUE(publisher.GetFirstSubscriber().IsEmpty());
    Listener_ptr a = Make("a"), b = Make("b");
    publisher.Subscribe(a.Get(), TestBaseEvent(), &HandlerA);
    publisher.Subscribe(b.Get(), nullptr, nullptr);
    publisher.Subscribe(a.Get(), TestOtherEvent(), &HandlerA);  // same entry
    EXPECT_EQ(publisher.SubscriberCount(), 2);
    EXPECT_EQ(publisher.GetFirstSubscriber().RawObject(), a.Get());
    publisher.Unsubscribe(a.Get(), TestBaseEvent());
    EXPECT_EQ(publisher.GetFirstSubscriber().RawObject(), a.Get());  // still registered for the other event
    publisher.Unsubscribe(a.Get(), TestOtherEvent());
    EXPECT_EQ(publisher.GetFirstSubscriber().RawObject(), b.Get());
    publisher.Unsubscribe(b.Get());
    EXPECT_FALSE(publisher.HasSubscribers());
}

TEST_F(EventSubscriberTest, PublisherHoldsItsSubscribers) {
    KAM_EventSubscriber publisher;
    Listener* held = new Listener("held");
    EXPECT_EQ(held->RefCount(), 1);
    publisher.Subscribe(held, TestBaseEvent(), &HandlerA);
    publisher.Subscribe(held, TestOtherEvent(), &HandlerA);
    EXPECT_EQ(held->RefCount(), 2);  // one entry, one reference
    held->Release();                 // only the publisher holds it now
    EXPECT_TRUE(g_destroyed.empty());
    TestBaseEvent e;
    publisher.Publish(e);
    EXPECT_EQ(g_calls, Calls{"held.a:TestBaseEvent"});
    publisher.ClearSubscriptions();
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"held"});
    EXPECT_FALSE(publisher.HasSubscribers());
    // The list works again after it was freed.
    Listener_ptr again = Make("again");
    publisher.Subscribe(again.Get(), TestBaseEvent(), &HandlerB);
    g_calls.clear();
    publisher.Publish(e);
    EXPECT_EQ(g_calls, Calls{"again.b:TestBaseEvent"});
}

TEST_F(EventSubscriberTest, MutualSubscribersLiveUntilOneClears) {
    Listener_ptr a = Make("a");
    Listener* b = new Listener("b");
    a->Subscribe(b, TestBaseEvent(), &HandlerA);
    b->Subscribe(a.Get(), TestBaseEvent(), &HandlerA);
    b->Release();
    EXPECT_TRUE(g_destroyed.empty());
    a->ClearSubscriptions();  // drops b, whose destruction drops a's entry and invalidates
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"b"});
    EXPECT_EQ(a->RefCount(), 1);
    a = nullptr;
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"b", "a"}));
}

TEST_F(EventSubscriberTest, DestructionAnnouncesInvalidateWithoutPublisher) {
    Listener_ptr watcher = Make("watcher"), deaf = Make("deaf");
    KAM_EventSubscriber_ptr kept;
    // A handler that tries to keep the dying publisher gets nothing to keep.
    watcher->m_action = [&](KAM_EventSubscriber_ptr& p) { kept = p; };
    for (bool onHeap : {true, false}) {
        SCOPED_TRACE(onHeap ? "heap" : "stack");
        g_calls.clear();
        {
            Listener onStack("stack publisher");
            Listener* publisher = onHeap ? new Listener("heap publisher") : &onStack;
            publisher->Subscribe(deaf.Get(), TestBaseEvent(), &HandlerA);
            publisher->Subscribe(watcher.Get(), KAM_InvalidateEvent(), &HandlerB);
            EXPECT_EQ(watcher->RefCount(), 2);
            if (onHeap) publisher->Release();
        }
        EXPECT_EQ(g_calls, Calls{"watcher.b:KAM_InvalidateEvent"});
        EXPECT_TRUE(watcher->m_publisherWasEmpty);
        EXPECT_TRUE(kept.IsEmpty());
        EXPECT_EQ(watcher->RefCount(), 1);
        EXPECT_EQ(deaf->RefCount(), 1);
    }
}

TEST_F(EventSubscriberTest, PublishInvalidateKeepsThePublisherUsable) {
    Listener_ptr publisher = Make("publisher"), watcher = Make("watcher");
    publisher->Subscribe(watcher.Get(), KAM_InvalidateEvent(), &HandlerA);
    publisher->PublishInvalidate();
    EXPECT_EQ(g_calls, Calls{"watcher.a:KAM_InvalidateEvent"});
    EXPECT_FALSE(watcher->m_publisherWasEmpty);
    EXPECT_EQ(watcher->m_publisherSeen, publisher.Get());
    EXPECT_FALSE(publisher->HasSubscribers());
    EXPECT_EQ(watcher->RefCount(), 1);
}

TEST_F(EventSubscriberTest, SubscriberInfoAssignAndSameness) {
    Listener_ptr a = Make("a"), b = Make("b");
    KAM_SubscriberInfo_ptr ia = KAM_SubscriberInfo_ptr::Adopt(new KAM_SubscriberInfo(a.Get()));
    KAM_SubscriberInfo_ptr ib = KAM_SubscriberInfo_ptr::Adopt(new KAM_SubscriberInfo(b.Get()));
    KAM_SubscriberInfo_ptr none = KAM_SubscriberInfo_ptr::Adopt(new KAM_SubscriberInfo(nullptr));
    KAM_SubscriberInfo_ptr none2 = KAM_SubscriberInfo_ptr::Adopt(new KAM_SubscriberInfo(nullptr));
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_FALSE(ia->IsSameSubscriber(*ib));
    EXPECT_FALSE(ia->IsSameSubscriber(*none));
    EXPECT_FALSE(none->IsSameSubscriber(*ia));
    EXPECT_TRUE(none->IsSameSubscriber(*none2));

    ib->AddEventInfo(&static_cast<const KAM_Event&>(TestBaseEvent()), &HandlerB);
    ia->AddEventInfo(&static_cast<const KAM_Event&>(TestOtherEvent()), &HandlerA);
    ia->Assign(*ib);
    EXPECT_TRUE(ia->IsSameSubscriber(*ib));
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(b->RefCount(), 3);
    EXPECT_EQ(ia->EventInfoCount(), 1);
    TestDerivedEvent derived;
    TestOtherEvent other;
    EXPECT_EQ(ia->GetHandler(&derived), &HandlerB);
    EXPECT_EQ(ia->GetHandler(&other), nullptr);
    EXPECT_EQ(ia->FindEventIndex(&other), KAM_SubscriberInfo::kNoEvent);
    ia->Assign(*ia);
    EXPECT_EQ(b->RefCount(), 3);
}

// Changes of the list while a publish walks it

class ReentrantPublishTest : public EventSubscriberTest {
protected:
    void SetUp() override {
        EventSubscriberTest::SetUp();
        publisher = Listener_ptr::Adopt(new Listener("publisher"));
        for (const char* name : {"s0", "s1", "s2", "s3"}) {
            subs.push_back(Make(name));
            publisher->Subscribe(subs.back().Get(), TestBaseEvent(), &HandlerA);
        }
    }
    Calls PublishOnce() {
        g_calls.clear();
        TestBaseEvent e;
        publisher->Publish(e);
        return g_calls;
    }
    Listener_ptr publisher;
    std::vector<Listener_ptr> subs;  // s0 oldest
};

TEST_F(ReentrantPublishTest, HandlerUnsubscribesItself) {
    subs[2]->m_action = [&](KAM_EventSubscriber_ptr& p) { p->Unsubscribe(subs[2].Get()); };
    EXPECT_EQ(PublishOnce(),
              (Calls{"s3.a:TestBaseEvent", "s2.a:TestBaseEvent", "s1.a:TestBaseEvent", "s0.a:TestBaseEvent"}));
    EXPECT_EQ(PublishOnce(), (Calls{"s3.a:TestBaseEvent", "s1.a:TestBaseEvent", "s0.a:TestBaseEvent"}));
}

TEST_F(ReentrantPublishTest, SubscriberHeldOnlyByThePublisherUnsubscribesItself) {
    Listener* lone = new Listener("lone");
    publisher->Subscribe(lone, TestBaseEvent(), &HandlerA);
    lone->Release();
    lone->m_action = [lone](KAM_EventSubscriber_ptr& p) {
        p->Unsubscribe(lone);
        EXPECT_TRUE(g_destroyed.empty());  // the running step still holds it
        lone->m_name = "lone (after)";
    };
    EXPECT_EQ(PublishOnce(), (Calls{"lone.a:TestBaseEvent", "s3.a:TestBaseEvent", "s2.a:TestBaseEvent",
                                    "s1.a:TestBaseEvent", "s0.a:TestBaseEvent"}));
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"lone (after)"});
}

TEST_F(ReentrantPublishTest, SubscriptionDuringPublishWaitsForTheNext) {
    Listener_ptr late = Make("late");
    subs[1]->m_action = [&](KAM_EventSubscriber_ptr& p) { p->Subscribe(late.Get(), TestBaseEvent(), &HandlerB); };
    EXPECT_EQ(PublishOnce(),
              (Calls{"s3.a:TestBaseEvent", "s2.a:TestBaseEvent", "s1.a:TestBaseEvent", "s0.a:TestBaseEvent"}));
    EXPECT_EQ(PublishOnce().front(), "late.b:TestBaseEvent");
}

TEST_F(ReentrantPublishTest, EachSubscriberStillSubscribedIsCalledOnceWhateverTheHandlersRemove) {
    // The handler of `at` removes the listed subscribers during the first publish; the others are
    // called exactly once, newest first, and the second publish reaches only those left.
    const struct {
        const char* name;
        int at;
        std::vector<int> removes;
        Calls first, second;
    } cases[] = {
        {"an older entry", 2, {0}, {"s3", "s2", "s1"}, {"s3", "s2", "s1"}},
        {"two older entries", 3, {1, 0}, {"s3", "s2"}, {"s3", "s2"}},
        {"itself and the next older ones", 3, {3, 2, 1}, {"s3", "s0"}, {"s0"}},
        {"a newer entry and an older one", 1, {3, 0}, {"s3", "s2", "s1"}, {"s2", "s1"}},
        {"the oldest from the oldest", 0, {0}, {"s3", "s2", "s1", "s0"}, {"s3", "s2", "s1"}},
        {"every entry", 2, {3, 2, 1, 0}, {"s3", "s2"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        subs.clear();
        SetUp();
        bool once = true;
        subs[size_t(c.at)]->m_action = [&](KAM_EventSubscriber_ptr& p) {
            if (once)
                for (const int r : c.removes) p->Unsubscribe(subs[size_t(r)].Get());
            once = false;
        };
        auto names = [](const Calls& calls) {
            Calls out;
            for (const std::string& call : calls) out.push_back(call.substr(0, call.find('.')));
            return out;
        };
        EXPECT_EQ(names(PublishOnce()), c.first);
        EXPECT_EQ(names(PublishOnce()), c.second);
    }
}

TEST_F(ReentrantPublishTest, APublishInsideAHandlerKeepsBothWalksOnTheirEntries) {
    // s2's handler publishes again and, inside, s1 removes s0: the outer walk still calls s1 once.
    bool inner = false;
    subs[2]->m_action = [&](KAM_EventSubscriber_ptr& p) {
        if (inner) return;
        inner = true;
        TestBaseEvent e;
        p->Publish(e);
    };
    subs[1]->m_action = [&](KAM_EventSubscriber_ptr& p) { p->Unsubscribe(subs[0].Get()); };
    g_calls.clear();
    TestBaseEvent e;
    publisher->Publish(e);
    EXPECT_EQ(g_calls, (Calls{"s3.a:TestBaseEvent", "s2.a:TestBaseEvent", "s3.a:TestBaseEvent", "s2.a:TestBaseEvent",
                              "s1.a:TestBaseEvent", "s1.a:TestBaseEvent"}));
}

TEST_F(ReentrantPublishTest, HandlerDropsTheLastReferenceToThePublisher) {
    subs[2]->m_action = [&](KAM_EventSubscriber_ptr&) { publisher = nullptr; };
    EXPECT_EQ(PublishOnce(),
              (Calls{"s3.a:TestBaseEvent", "s2.a:TestBaseEvent", "s1.a:TestBaseEvent", "s0.a:TestBaseEvent"}));
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"publisher"});  // once the walk is over
    for (const Listener_ptr& s : subs) EXPECT_EQ(s->RefCount(), 1);
}

// Unsubscribes from its publisher while it is being destroyed.
class Clinger : public Listener {
public:
    Clinger(const char* name, KAM_EventSubscriber* publisher) : Listener(name), m_publisher(publisher) {}
    ~Clinger() override {
        m_publisher->Unsubscribe(this);
        m_publisher->Unsubscribe(this, TestBaseEvent());
    }
    KAM_EventSubscriber* m_publisher;
};

TEST_F(EventSubscriberTest, SubscribersDyingInsideTheListCallBack) {
    for (bool destroyPublisher : {false, true}) {
        SCOPED_TRACE(destroyPublisher ? "publisher destroyed" : "subscriptions cleared");
        g_destroyed.clear();
        Listener_ptr publisher = Make("publisher");
        // Twelve entries grow the list once; the first one, unsubscribed, then lives only in the storage
        // that the growth replaced.
        for (int i = 0; i < 12; ++i) {
            Clinger* c = new Clinger(("c" + std::to_string(i)).c_str(), publisher.Get());
            publisher->Subscribe(c, TestBaseEvent(), &HandlerA);
            c->Release();
        }
        KAM_SubscriberInfo_ptr firstInfo = publisher->FindSubscriberInfo(publisher->GetFirstSubscriber().RawObject());
        KAM_EventSubscriber* first = firstInfo->GetSubscriberObject();
        firstInfo = nullptr;
        publisher->Unsubscribe(first);
        EXPECT_TRUE(g_destroyed.empty());  // kept by the replaced storage
        EXPECT_EQ(publisher->SubscriberCount(), 11);
        if (destroyPublisher)
            publisher = nullptr;
        else
            publisher->ClearSubscriptions();
        EXPECT_EQ(g_destroyed.size(), destroyPublisher ? 13u : 12u);
        if (publisher) {
            EXPECT_FALSE(publisher->HasSubscribers());
        }
    }
}

}  // namespace
