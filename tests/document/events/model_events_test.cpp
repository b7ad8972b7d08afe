// Tests of the host event watcher's batches, the model event source and handler, and their start-up.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "document/events/model_event_handler.h"
#include "document/events/rh_event_watcher.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_layer.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_tables.h"

namespace {

ON_NurbsCurve Cubic(double z0) {
    ON_NurbsCurve c(3, false, 4, 4);
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 4; ++i) (void)c.SetCV(i, ON_3dPoint(i, (i % 2) * 0.7, z0));
    return c;
}

// A subscriber of the model event handler that keeps what it hears.
class Listener : public KAM_EventSubscriber {
public:
    std::vector<KAM_FeatureModifyEvent_ptr> modifications;
    std::vector<KAM_FeatureModifyEvent*> modificationObjects;
    int closes = 0, saves = 0, globalUndos = 0;
    std::vector<int> globalKinds;

    static void OnModify(KAM_EventSubscriber* s, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        auto* self = static_cast<Listener*>(s);
        auto* m = KAM_KindCast<KAM_FeatureModifyEvent>(e);
        KAM_FeatureModifyEvent_ptr p;
        m->AddRef();
        p = m;
        self->modifications.push_back(p);
        self->modificationObjects.push_back(m);
    }
    static void OnClose(KAM_EventSubscriber* s, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<Listener*>(s)->closes;
    }
    static void OnSave(KAM_EventSubscriber* s, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<Listener*>(s)->saves;
    }
    static void OnGlobal(KAM_EventSubscriber* s, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        static_cast<Listener*>(s)->globalKinds.push_back(KAM_KindCast<KAM_GlobalUndoRedoEvent>(e)->m_kind);
    }
    void Listen(KAM_EventSubscriber& publisher) {
        publisher.Subscribe(this, KAM_FeatureModifyEvent(), &OnModify);
        publisher.Subscribe(this, KAM_CloseDocumentEvent(), &OnClose);
        publisher.Subscribe(this, KAM_SaveDocumentEvent(), &OnSave);
        publisher.Subscribe(this, KAM_GlobalUndoRedoEvent(), &OnGlobal);
    }
};
KAM_DECLARE_PTR(Listener);

class TestCommand : public CRhinoTestCommand {
public:
    explicit TestCommand(const char* id) { (void)ON_UuidFromString(id, m_id); }
    ON_UUID CommandUUID() const override { return m_id; }
    const wchar_t* EnglishCommandName() override { return L"EventsTestCommand"; }

private:
    ON_UUID m_id;
};

unsigned int SerialOf(const KAM_BaseUnknown_ptr& p) {
    const auto* w = KAM_KindCast<KAM_Rhino_Object>(p);
    return w ? w->GetSerialNumber() : 0;
}

// "type old-serial new-serial" per entry, serial 0 for none.
std::vector<std::string> Entries(const KAM_FeatureModifyEvent& e) {
    std::vector<std::string> out;
    const auto& m = e.GetModifications();
    for (int i = 0; i < m.GetCount(); ++i)
        out.push_back(std::to_string(m[i].m_type) + " " + std::to_string(SerialOf(m[i].oldObject)) + " " +
                      std::to_string(SerialOf(m[i].newObject)));
    return out;
}

std::string Entry(int type, unsigned int oldSerial, unsigned int newSerial) {
    return std::to_string(type) + " " + std::to_string(oldSerial) + " " + std::to_string(newSerial);
}

// A fresh document, the host event start-up and one listener on the model event handler.
class ModelEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        source = StartHostModelEvents();
        listener = ListenerPtr();
        listener->Listen(*KAM_ModelEventHandler::Instance());
    }
    void TearDown() override {
        // The kept events hold wrappers of the document's objects: they go before the document.
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        listener.Reset();
        source.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    static Listener_ptr ListenerPtr() { return Listener_ptr::Adopt(new Listener); }
    KAM_RhEventWatcher& Watcher() { return *KAM_KindCast<KAM_RhModelEventHandler>(source)->GetWatcher(); }
    CRhinoObject* AddCurve(double z = 0.0) { return doc->AddCurveObject(Cubic(z)); }

    CRhinoDoc* doc = nullptr;
    KAM_ModelEventWatcher_ptr source;
    Listener_ptr listener;
};

}  // namespace

// What one host record publishes, as the host reports its edits.
TEST_F(ModelEventsTest, RecordsBecomeOneBatchEach) {
    CRhinoObject* kept = AddCurve(0);
    CRhinoObject* other = AddCurve(1);
    const unsigned int keptSerial = kept->RuntimeSerialNumber(), otherSerial = other->RuntimeSerialNumber();
    ASSERT_TRUE(listener->modifications.empty());  // edits outside records publish nothing

    // An add and a delete of the same object cancel; the other add stays.
    unsigned int r = doc->BeginUndoRecord(L"add and delete");
    CRhinoObject* gone = AddCurve(2);
    CRhinoObject* added = AddCurve(3);
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(gone)));
    ASSERT_TRUE(doc->EndUndoRecord(r));
    ASSERT_EQ(listener->modifications.size(), 1u);
    EXPECT_EQ(Entries(*listener->modifications[0]),
              (std::vector<std::string>{Entry(3, 0, added->RuntimeSerialNumber())}));

    // A replacement: one type-1 entry although the host also reports a deletion and an addition.
    r = doc->BeginUndoRecord(L"replace");
    CRhinoObject* fresh = doc->ReplaceObject(CRhinoObjRef(kept), Cubic(5));
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(doc->EndUndoRecord(r));
    ASSERT_EQ(listener->modifications.size(), 2u);
    EXPECT_EQ(Entries(*listener->modifications[1]),
              (std::vector<std::string>{Entry(1, keptSerial, fresh->RuntimeSerialNumber())}));
    EXPECT_EQ(Watcher().PendingReplacementCount(), 0);

    // Hiding and showing inside one record cancel; hiding alone gives type 6, showing type 5.
    r = doc->BeginUndoRecord(L"hide show");
    ASSERT_TRUE(doc->HideObject(CRhinoObjRef(other)));
    ASSERT_TRUE(doc->ShowObject(CRhinoObjRef(other)));
    ASSERT_TRUE(doc->HideObject(CRhinoObjRef(fresh)));
    ASSERT_TRUE(doc->EndUndoRecord(r));
    ASSERT_EQ(listener->modifications.size(), 3u);
    EXPECT_EQ(Entries(*listener->modifications[2]),
              (std::vector<std::string>{Entry(6, fresh->RuntimeSerialNumber(), fresh->RuntimeSerialNumber())}));
    r = doc->BeginUndoRecord(L"show");
    ASSERT_TRUE(doc->ShowObject(CRhinoObjRef(fresh)));
    ASSERT_TRUE(doc->EndUndoRecord(r));
    EXPECT_EQ(Entries(*listener->modifications[3]),
              (std::vector<std::string>{Entry(5, fresh->RuntimeSerialNumber(), fresh->RuntimeSerialNumber())}));

    // A record without changes publishes nothing.
    r = doc->BeginUndoRecord(L"empty");
    ASSERT_TRUE(doc->EndUndoRecord(r));
    EXPECT_EQ(listener->modifications.size(), 4u);
    EXPECT_FALSE(Watcher().HasBatch());

    // The host's undo: its own replacement events come outside any record and are published at
    // once (the replacement undone: new replaced by old), then the global undo event, which the
    // handler does not pass on.
    ASSERT_TRUE(doc->Undo());  // the show
    ASSERT_TRUE(doc->Undo());  // the hide
    ASSERT_TRUE(doc->Undo());  // the replacement
    const size_t n = listener->modifications.size();
    ASSERT_GE(n, 5u);
    EXPECT_EQ(Entries(*listener->modifications[n - 1]),
              (std::vector<std::string>{Entry(1, fresh->RuntimeSerialNumber(), keptSerial)}));
    EXPECT_TRUE(listener->globalKinds.empty());
    (void)otherSerial;
}

TEST_F(ModelEventsTest, LayerSwitchedOffGivesHiddenEntriesForItsObjects) {
    ON_Layer layer;
    layer.SetLayerName(L"Second");
    const int index = doc->m_layer_table.AddLayer(layer);
    ASSERT_GE(index, 0);
    ON_3dmObjectAttributes onSecond;
    onSecond.m_layer_index = index;
    CRhinoObject* a = doc->AddCurveObject(Cubic(0), &onSecond);
    CRhinoObject* b = doc->AddCurveObject(Cubic(1), &onSecond);
    AddCurve(2);  // on the default layer: not mentioned
    ASSERT_TRUE(a && b);
    const unsigned int r = doc->BeginUndoRecord(L"layer off");
    ON_Layer off = doc->m_layer_table[index];
    off.SetVisible(false);
    ASSERT_TRUE(doc->m_layer_table.ModifyLayer(off, index));
    ASSERT_TRUE(doc->EndUndoRecord(r));
    ASSERT_EQ(listener->modifications.size(), 1u);
    EXPECT_EQ(Entries(*listener->modifications[0]),
              (std::vector<std::string>{Entry(6, a->RuntimeSerialNumber(), a->RuntimeSerialNumber()),
                                        Entry(6, b->RuntimeSerialNumber(), b->RuntimeSerialNumber())}));
}

TEST_F(ModelEventsTest, BlockInstancesStandForTheirParts) {
    const ON_NurbsCurve a = Cubic(0), c = Cubic(2);
    ON_SimpleArray<const ON_Geometry*> parts;
    parts.Append(&a);
    parts.Append(&c);
    const unsigned int r = doc->BeginUndoRecord(L"block");
    CRhinoInstanceObject* block = doc->AddInstanceObject(parts, ON_Xform::Translation(ON_3dVector(0, 0, 5)));
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(doc->EndUndoRecord(r));
    ASSERT_EQ(listener->modifications.size(), 1u);
    const auto& m = listener->modifications[0]->GetModifications();
    ASSERT_EQ(m.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m[i].m_type, 3);
        const auto* w = KAM_KindCast<KAM_Rhino_Object>(m[i].newObject);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsInstancePart());
    }
}

// The batch operations driven directly, with the host objects the host would report.
TEST_F(ModelEventsTest, PurgeTurnsReplacementsIntoDeletionsOrAdditions) {
    CRhinoObject* a = AddCurve(0);
    CRhinoObject* b = AddCurve(1);
    CRhinoObject* c = AddCurve(2);
    CRhinoObject* d = AddCurve(3);
    KAM_RhEventWatcher& w = Watcher();
    w.initModificationEvent(nullptr);
    w.OnReplaceObject(*doc, *a, *b);  // pending: completed by the add of b
    w.OnDeleteObject(*doc, *a);
    w.OnAddObject(*doc, *b);
    w.OnReplaceObject(*doc, *c, *d);
    w.OnDeleteObject(*doc, *c);
    w.OnAddObject(*doc, *d);
    w.OnAddObject(*doc, *c);    // an entry of another type that mentions c
    w.OnPurgeObject(*doc, *b);  // the replacing object of the first entry: a deletion of a
    w.OnPurgeObject(*doc, *c);  // the replaced object of the second: an addition of d; the add goes
    w.publishModificationEvent();
    ASSERT_EQ(listener->modifications.size(), 1u);
    EXPECT_EQ(Entries(*listener->modifications[0]),
              (std::vector<std::string>{Entry(2, a->RuntimeSerialNumber(), 0), Entry(3, 0, d->RuntimeSerialNumber())}));
}

TEST_F(ModelEventsTest, CompactionRemovesCancellingPairs) {
    CRhinoObject* objects[3] = {AddCurve(0), AddCurve(1), AddCurve(2)};
    auto wrap = [&](int i) {
        KAM_BaseUnknown_ptr p;
        p = CreateRhinoObjectWrapper(objects[i], nullptr, nullptr, 0, nullptr, false);
        return p;
    };
    auto entry = [&](int type, int oldIndex, int newIndex) {
        KAM_FeatureModificationInfo e;
        e.m_type = type;
        if (oldIndex >= 0) e.oldObject = wrap(oldIndex);
        if (newIndex >= 0) e.newObject = wrap(newIndex);
        return e;
    };
    struct Case {
        const char* what;
        std::vector<KAM_FeatureModificationInfo> in;
        std::vector<int> keptTypes;
    } cases[] = {
        {"delete then add", {entry(2, 0, -1), entry(3, -1, 0)}, {}},
        {"add then delete", {entry(3, -1, 0), entry(2, 0, -1)}, {}},
        {"delete then undelete", {entry(2, 0, -1), entry(4, -1, 0)}, {}},
        {"delete then replaced in", {entry(2, 0, -1), entry(1, 1, 0)}, {}},
        {"other objects stay", {entry(3, -1, 1), entry(2, 0, -1), entry(5, 2, 2)}, {3, 2, 5}},
        {"a pair around others", {entry(3, -1, 0), entry(6, 1, 1), entry(2, 0, -1), entry(3, -1, 2)}, {6, 3}},
        {"replacement first stays", {entry(1, 1, 0), entry(2, 0, -1)}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KAM_ObjectArray<KAM_FeatureModificationInfo> list(10);
        for (const auto& e : c.in) list.Append(e);
        EXPECT_EQ(KAM_RhEventWatcher::CompactModifications(list), c.keptTypes.size() != c.in.size());
        std::vector<int> types;
        for (int i = 0; i < list.GetCount(); ++i) types.push_back(list[i].m_type);
        EXPECT_EQ(types, c.keptTypes);
    }
}

// The rule as stated: after each removal the scan starts again from the first entry.
bool RestartingCompaction(std::vector<std::array<int, 3>>& e) {
    bool removed = false;
    for (size_t i = 0; i < e.size();) {
        size_t partner = e.size();
        for (size_t j = i + 1; j < e.size() && partner == e.size(); ++j) {
            if (e[i][0] == 2 && e[i][1] >= 0 && (e[j][0] == 1 || e[j][0] == 3 || e[j][0] == 4) && e[j][2] == e[i][1])
                partner = j;
            if ((e[i][0] == 3 || e[i][0] == 4) && e[i][2] >= 0 && e[j][0] == 2 && e[j][1] == e[i][2]) partner = j;
        }
        if (partner == e.size()) {
            ++i;
            continue;
        }
        e.erase(e.begin() + long(partner));
        e.erase(e.begin() + long(i));
        removed = true;
        i = 0;
    }
    return removed;
}

// Random batches over four objects: the compaction gives what restarting from the first entry gives.
TEST_F(ModelEventsTest, CompactionMatchesTheRestartingRule) {
    CRhinoObject* objects[4] = {AddCurve(0), AddCurve(1), AddCurve(2), AddCurve(3)};
    KAM_BaseUnknown_ptr wrappers[4];
    for (int i = 0; i < 4; ++i) wrappers[i] = CreateRhinoObjectWrapper(objects[i], nullptr, nullptr, 0, nullptr, false);
    std::mt19937 rng(161);
    std::uniform_int_distribution<int> type(1, 6), object(-1, 3), length(0, 24);
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<std::array<int, 3>> reference;
        KAM_ObjectArray<KAM_FeatureModificationInfo> list(10);
        for (int n = length(rng), k = 0; k < n; ++k) {
            const std::array<int, 3> e = {type(rng), object(rng), object(rng)};
            reference.push_back(e);
            KAM_FeatureModificationInfo info;
            info.m_type = e[0];
            if (e[1] >= 0) info.oldObject = wrappers[e[1]];
            if (e[2] >= 0) info.newObject = wrappers[e[2]];
            list.Append(info);
        }
        const bool expected = RestartingCompaction(reference);
        ASSERT_EQ(KAM_RhEventWatcher::CompactModifications(list), expected) << "trial " << trial;
        ASSERT_EQ(size_t(list.GetCount()), reference.size()) << "trial " << trial;
        for (int i = 0; i < list.GetCount(); ++i) {
            EXPECT_EQ(list[i].m_type, reference[i][0]);
            EXPECT_TRUE(list[i].oldObject ==
                        (reference[i][1] >= 0 ? wrappers[reference[i][1]] : KAM_BaseUnknown_ptr()));
            EXPECT_TRUE(list[i].newObject ==
                        (reference[i][2] >= 0 ? wrappers[reference[i][2]] : KAM_BaseUnknown_ptr()));
        }
    }
}

TEST_F(ModelEventsTest, IgnoredCommandAndOpeningRecordNothing) {
    TestCommand ignored(KAM_RhEventWatcher::kIgnoredCommandId), plain("0b3c2a6e-1111-4222-8333-944455556666");
    RhinoApp().SetRunningCommand(&ignored);
    unsigned int r = doc->BeginUndoRecord(L"ignored");
    CRhinoObject* a = AddCurve(0);
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(AddCurve(1))));
    (void)doc->ReplaceObject(CRhinoObjRef(a), Cubic(4));
    ASSERT_TRUE(doc->EndUndoRecord(r));
    EXPECT_TRUE(listener->modifications.empty());
    RhinoApp().SetRunningCommand(&plain);
    r = doc->BeginUndoRecord(L"plain");
    CRhinoObject* b = AddCurve(2);
    ASSERT_TRUE(doc->EndUndoRecord(r));
    RhinoApp().SetRunningCommand(nullptr);
    ASSERT_EQ(listener->modifications.size(), 1u);
    EXPECT_EQ(Entries(*listener->modifications[0]), (std::vector<std::string>{Entry(3, 0, b->RuntimeSerialNumber())}));

    // Opening: a close, and the objects read meanwhile are not recorded; a merge closes nothing.
    KAM_RhEventWatcher& w = Watcher();
    w.OnBeginOpenDocument(*doc, L"/tmp/x.3dm", true, false);
    EXPECT_EQ(listener->closes, 0);
    w.OnBeginOpenDocument(*doc, L"/tmp/x.3dm", false, false);
    EXPECT_EQ(listener->closes, 1);
    w.initModificationEvent(nullptr);
    w.OnAddObject(*doc, *b);
    w.OnEndOpenDocument(*doc, L"/tmp/x.3dm", false, false);
    w.publishModificationEvent();
    EXPECT_EQ(listener->modifications.size(), 1u);
}

TEST(AutomaticSave, FolderAndBaseNameComparison) {
    struct Case {
        const wchar_t* autosave;
        const wchar_t* saved;
        bool automatic;
    } cases[] = {
        {L"/run/appdata/AutoSave.k3dm", L"/run/appdata/AutoSave.k3dm", true},
        {L"/run/appdata/AutoSave.k3dm", L"/RUN/APPDATA/autosave.K3DM", true},
        {L"/run/appdata/AutoSave.k3dm", L"/run/appdata/MyAutoSave2.k3dm", true},
        {L"/run/appdata/AutoSave.k3dm", L"/run/other/AutoSave.k3dm", false},
        {L"/run/appdata/AutoSave.k3dm", L"/run/appdata/Model.k3dm", false},
        {L"C:\\data\\AutoSave.3dm", L"C:\\data\\autosave.3dm", true},
        // Empty base names (no separator, or nothing after it) never match.
        {L"AutoSave.k3dm", L"Model.k3dm", false},
        {L"", L"/run/appdata/Model.k3dm", false},
        {L"/run/appdata/", L"/run/appdata/Model.k3dm", false},
        {L"/run/appdata/.k3dm", L"/run/appdata/Model.k3dm", false},
        {L"/run/appdata/AutoSave.k3dm", L"Model", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KAM_RhEventWatcher::IsAutomaticSave(c.autosave, c.saved), c.automatic)
            << std::wstring(c.autosave).size() << " " << std::wstring(c.saved).size();
}

TEST_F(ModelEventsTest, SavesButNotAutomaticOnes) {
    ON_wString& autosave = RhinoApp().AppSettings().FileSettings().m_autosave_file;
    const ON_wString before = autosave;
    autosave = L"/tmp/kam/AutoSave.k3dm";
    Watcher().OnBeginSaveDocument(*doc, L"/tmp/kam/autosave.k3dm", false);
    EXPECT_EQ(listener->saves, 0);
    Watcher().OnBeginSaveDocument(*doc, L"/tmp/kam/Model.k3dm", false);
    EXPECT_EQ(listener->saves, 1);
    autosave = L"";
    Watcher().OnBeginSaveDocument(*doc, L"/tmp/kam/Model.k3dm", false);
    EXPECT_EQ(listener->saves, 2);
    autosave = before;
}

TEST_F(ModelEventsTest, NothingWithoutListeners) {
    KAM_ModelEventHandler::Instance()->Unsubscribe(listener.Get());
    EXPECT_FALSE(source->HasSubscribers());  // the handler alone does not count
    const unsigned int r = doc->BeginUndoRecord(L"unheard");
    EXPECT_FALSE(Watcher().HasBatch());
    AddCurve(0);
    ASSERT_TRUE(doc->EndUndoRecord(r));
    EXPECT_TRUE(listener->modifications.empty());
    listener->Listen(*KAM_ModelEventHandler::Instance());
    EXPECT_TRUE(source->HasSubscribers());
}

TEST_F(ModelEventsTest, HandlerPassesOnTheSameEventsButNotGlobalUndo) {
    Listener_ptr second = ListenerPtr(), direct = ListenerPtr();
    second->Listen(*KAM_ModelEventHandler::Instance());
    direct->Listen(*source);
    const unsigned int r = doc->BeginUndoRecord(L"add");
    AddCurve(0);
    ASSERT_TRUE(doc->EndUndoRecord(r));
    ASSERT_EQ(listener->modificationObjects.size(), 1u);
    ASSERT_EQ(second->modificationObjects.size(), 1u);
    ASSERT_EQ(direct->modificationObjects.size(), 1u);
    EXPECT_EQ(listener->modificationObjects[0], second->modificationObjects[0]);
    EXPECT_EQ(listener->modificationObjects[0], direct->modificationObjects[0]);
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(direct->globalKinds, (std::vector<int>{1, 3}));
    EXPECT_TRUE(listener->globalKinds.empty());
    source->OnStepRecorded(KAM_String("step"), 3);  // no effect
    for (Listener* l : {listener.Get(), second.Get(), direct.Get()}) l->modifications.clear();
    RhinoApp().CloseDocument();
    EXPECT_EQ(listener->closes, 1);
    doc = RhinoApp().NewDocument();
}

// The handler gets the host source whichever of the two comes first; a second start-up keeps the
// first source.
TEST(ModelEventStartUp, BothOrdersPassHostEventsOn) {
    for (const bool handlerFirst : {true, false}) {
        SCOPED_TRACE(handlerFirst ? "handler first" : "start-up first");
        CRhinoDoc* doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        KAM_ModelEventHandler::ReleaseInstance();  // no handler yet
        if (handlerFirst) EXPECT_FALSE(KAM_ModelEventHandler::Instance()->GetWatcher());
        EXPECT_EQ(bool(KAM_ModelEventHandler::Existing()), handlerFirst);
        KAM_ModelEventWatcher_ptr source = StartHostModelEvents();
        ASSERT_TRUE(source);
        EXPECT_TRUE(KAM_ModelEventHandler::Instance()->GetWatcher() == source);
        KAM_ModelEventWatcher_ptr again = StartHostModelEvents();
        EXPECT_TRUE(again == source);
        Listener_ptr listener = Listener_ptr::Adopt(new Listener);
        listener->Listen(*KAM_ModelEventHandler::Instance());
        const unsigned int r = doc->BeginUndoRecord(L"add");
        (void)doc->AddCurveObject(Cubic(0));
        ASSERT_TRUE(doc->EndUndoRecord(r));
        EXPECT_EQ(listener->modifications.size(), 1u);
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        listener.Reset();
        EXPECT_FALSE(KAM_ModelEventHandler::Instance()->GetWatcher());
        source.Reset();
        again.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    EXPECT_EQ(CRhinoEventWatcher::RegisteredCount(), 0);
}

TEST(EventHub, OneInstanceAndDocumentEvents) {
    EXPECT_EQ(KAM_EventHandler::Instance().Get(), KAM_EventHandler::Instance().Get());
    EXPECT_TRUE(KAM_EventHandler::Instance()->IsKindOf("KAM_EventSubscriber"));
    KAM_DocumentEvent e;
    EXPECT_FALSE(e.GetElement());
    EXPECT_TRUE(e.IsKindOf("KAM_Event"));
}
