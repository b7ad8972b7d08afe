// The user-interface event hub: one object for the process, events delivered only to subscribers of
// their own class, the consumed flag coming back to the publisher.
#include "core/ui_event_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ui_listener.h"

namespace {

using ui_fixture::Listener;

TEST(UIEventHandler, OneHubThatNoPointerDestroys) {
    KAM_UIEventHandler* first = nullptr;
    {
        const KAM_UIEventHandler_ptr a;
        first = a.Get();
        const int count = a->RefCount();
        std::vector<KAM_UIEventHandler_ptr> many(50);
        for (const KAM_UIEventHandler_ptr& p : many) EXPECT_EQ(p.Get(), first);
        EXPECT_EQ(a->RefCount(), count + 50);
        const KAM_UIEventHandler_ptr copy(a);
        EXPECT_EQ(copy.Get(), first);
    }
    const KAM_UIEventHandler_ptr again;
    EXPECT_EQ(again.Get(), first);
    EXPECT_GE(again->RefCount(), 2);  // the process-wide reference and this one
    EXPECT_TRUE(again->IsKindOf("KAM_UIEventHandler") && again->IsKindOf("KAM_EventSubscriber"));
}

TEST(UIEventHandler, EventsReachOnlyTheirOwnSubscribers) {
    const KAM_UIEventHandler_ptr hub;
    KAM_UIToolEvent nobody(KAM_UIEvent::LeftButtonDown, 1, 2);
    hub->Publish(nobody);
    EXPECT_FALSE(nobody.m_consumed);
    KAM_Ptr<Listener> tools = KAM_Ptr<Listener>::Adopt(new Listener), picks = KAM_Ptr<Listener>::Adopt(new Listener);
    tools->takeTools = picks->takeSelection = true;
    hub->Subscribe(tools.Get(), KAM_UIToolEvent(), &Listener::OnTool);
    hub->Subscribe(picks.Get(), KAM_UISelEvent(), &Listener::OnSelection);
    KAM_UIToolEvent tool(KAM_UIEvent::MouseMove, 3, 4);
    KAM_UISelEvent selection(KAM_UIEvent::LeftButtonDown, 5, 6);
    hub->Publish(tool);
    hub->Publish(selection);
    EXPECT_TRUE(tool.m_consumed && selection.m_consumed);
    EXPECT_EQ(tools->heard, std::vector<std::string>{"tool 11 3 4"});
    EXPECT_EQ(picks->heard, std::vector<std::string>{"sel 12 5 6"});
    EXPECT_FALSE(KAM_UIToolEvent().IsKindOf("KAM_UIEvent"));
    hub->Unsubscribe(tools.Get());
    hub->Unsubscribe(picks.Get());
    EXPECT_FALSE(hub->HasSubscribers());
}

}  // namespace
