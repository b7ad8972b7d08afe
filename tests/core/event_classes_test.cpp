// Tests of the event classes: kind chains, defaults, undo/redo kinds, owned modifications.
#include "core/event_classes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/event_subscriber.h"
#include "core/thread_progress_info.h"

namespace {

TEST(EventClasses, ChainsOfKinds) {
    std::vector<std::unique_ptr<KAM_Event>> events;
    events.emplace_back(new KAM_InvalidateEvent);
    events.emplace_back(new KAM_FeatureModifyEvent);
    events.emplace_back(new KAM_CloseEvent);
    events.emplace_back(new KAM_CloseDocumentEvent);
    events.emplace_back(new KAM_SaveDocumentEvent);
    events.emplace_back(new KAM_ApplyEvent);
    events.emplace_back(new KAM_UndoRedoEvent);
    events.emplace_back(new KAM_GlobalUndoRedoEvent);
    events.emplace_back(new KAM_TimerEvent);
    events.emplace_back(new KAM_HardwareInfoEvent);
    events.emplace_back(new KAM_AddEnvironmentEvent);
    events.emplace_back(new KAM_DisplayEvent);
    events.emplace_back(new KAM_SelectionEvent);
    events.emplace_back(new KAM_AnalysisModifyEvent);
    events.emplace_back(new KAM_UIToolEvent);
    events.emplace_back(new KAM_UISelEvent);
    events.emplace_back(new KAM_ProgressInfoEvent);
    const char* const names[] = {"KAM_InvalidateEvent",    "KAM_FeatureModifyEvent",  "KAM_CloseEvent",
                                 "KAM_CloseDocumentEvent", "KAM_SaveDocumentEvent",   "KAM_ApplyEvent",
                                 "KAM_UndoRedoEvent",      "KAM_GlobalUndoRedoEvent", "KAM_TimerEvent",
                                 "KAM_HardwareInfoEvent",  "KAM_AddEnvironmentEvent", "KAM_DisplayEvent",
                                 "KAM_SelectionEvent",     "KAM_AnalysisModifyEvent", "KAM_UIToolEvent",
                                 "KAM_UISelEvent",         "KAM_ProgressInfoEvent"};
    ASSERT_EQ(events.size(), std::size(names));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const KAM_Event& e = *events[i];
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(e.GetClassName(), names[i]);
        EXPECT_TRUE(e.IsKindOf("KAM_Event"));
        EXPECT_TRUE(e.IsKindOf("KAM_BaseUnknown"));
        EXPECT_FALSE(e.IsKindOf("KAM_UIEvent"));
        EXPECT_FALSE(e.IsKindOf("KAM_EventSubscriber"));
        for (std::size_t j = 0; j < events.size(); ++j) EXPECT_EQ(e.IsKindOf(names[j]), i == j) << names[j];
    }
}

// Registers with a prototype of class "KAM_UIEvent", which no view input event names.
struct UIEventPrototype : KAM_UIEvent {};

int g_uiCalls = 0;
void CountUI(KAM_EventSubscriber*, KAM_Event*, KAM_EventSubscriber_ptr&, int) { ++g_uiCalls; }

TEST(EventClasses, RegistrationForTheViewInputBaseMatchesNoInput) {
    KAM_EventSubscriber publisher;
    KAM_EventSubscriber_ptr viaBase = KAM_EventSubscriber_ptr::Adopt(new KAM_EventSubscriber);
    KAM_EventSubscriber_ptr viaTool = KAM_EventSubscriber_ptr::Adopt(new KAM_EventSubscriber);
    publisher.Subscribe(viaBase.Get(), UIEventPrototype(), &CountUI);
    publisher.Subscribe(viaTool.Get(), KAM_UIToolEvent(), &CountUI);
    EXPECT_STREQ(publisher.FindSubscriberInfo(viaBase.Get())->GetEventInfo(0).m_eventClassName.c_str(), "KAM_UIEvent");
    g_uiCalls = 0;
    KAM_UIToolEvent move(KAM_UIEvent::MouseMove, 10, 20);
    KAM_UISelEvent pick(KAM_UIEvent::LeftButtonDown, 10, 20);
    publisher.Publish(move);
    publisher.Publish(pick);
    EXPECT_EQ(g_uiCalls, 1);  // the tool registration only
}

TEST(EventClasses, Defaults) {
    KAM_ApplyEvent apply;
    EXPECT_EQ(apply.m_mode, 0);
    EXPECT_TRUE(apply.m_stepName.IsEmpty());
    EXPECT_TRUE(apply.m_execute);

    KAM_FeatureModificationInfo info;
    EXPECT_EQ(info.m_reservedInt, -1);
    EXPECT_TRUE(info.oldObject.IsEmpty());
    EXPECT_TRUE(info.newObject.IsEmpty());
    EXPECT_FALSE(info.m_reservedFlag);
    EXPECT_EQ(info.m_type, 1);

    KAM_SelectionEvent selection;
    EXPECT_FALSE(selection.m_flag);
    EXPECT_TRUE(selection.m_text.IsEmpty());
    EXPECT_EQ(selection.m_text.GetCapacity(), 30u);
    EXPECT_EQ(selection.m_kind, 0);

    KAM_UndoRedoEvent undo;
    EXPECT_EQ(undo.m_kind, 2);
    EXPECT_EQ(undo.m_runId, -1);
    KAM_AnalysisModifyEvent analysis;
    EXPECT_EQ(analysis.m_serialNumber, -1);
    KAM_UIToolEvent tool;
    EXPECT_FALSE(tool.m_consumed);
    KAM_GlobalUndoRedoEvent global;
    EXPECT_EQ(global.m_kind, 2);
}

TEST(EventClasses, UndoOrRedoByKind) {
    struct Case {
        int kind;
        bool undo;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {0, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(KAM_UndoRedoEvent(c.kind, 7).IsUndo(), c.undo);
    }
}

class Document : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(Document)
};

TEST(EventClasses, FeatureModifyEventOwnsItsModifications) {
    KAM_BaseUnknown_ptr before = KAM_BaseUnknown_ptr::Adopt(new Document);
    KAM_BaseUnknown_ptr after = KAM_BaseUnknown_ptr::Adopt(new Document);
    KAM_FeatureModifyEvent_ptr event;
    event = new KAM_FeatureModifyEvent;
    EXPECT_EQ(event->RefCount(), 1);
    EXPECT_EQ(event->GetModifications().GetCount(), 0);
    EXPECT_EQ(event->GetModifications().GetCapacity(), 10);

    for (int type : {KAM_FeatureModificationInfo::Modified, KAM_FeatureModificationInfo::Deleted,
                     KAM_FeatureModificationInfo::Created}) {
        KAM_FeatureModificationInfo info;
        info.m_type = type;
        if (type != KAM_FeatureModificationInfo::Created) info.oldObject = before;
        if (type != KAM_FeatureModificationInfo::Deleted) info.newObject = after;
        event->GetModifications().Append(info);
    }
    // Copies share the objects.
    KAM_FeatureModificationInfo copy = event->GetModifications()[0];
    EXPECT_EQ(copy.oldObject.RawObject(), before.RawObject());
    EXPECT_EQ(copy.m_reservedInt, -1);
    EXPECT_EQ(before->RefCount(), 4);
    EXPECT_EQ(after->RefCount(), 4);

    // A handler takes the event with a typed pointer; the publisher's pointer keeps it.
    KAM_FeatureModifyEvent_ptr taken(event.Get());
    EXPECT_EQ(event->RefCount(), 2);
    taken = nullptr;
    event = nullptr;
    EXPECT_EQ(before->RefCount(), 2);  // the remaining copy
    EXPECT_EQ(after->RefCount(), 2);
}

}  // namespace
