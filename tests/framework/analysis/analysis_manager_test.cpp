// The analysis manager: the (serial, kind) events a probe subscriber records for each operation,
// counts and serial reuse, selection, names (the overflow at the largest 32-bit number included),
// toggle groups, updates after host edits, and the close of the document.
#include "framework/analysis/analysis_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "document/events/model_event_handler.h"
#include "framework/host/host_framework.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/obj_list_parameter.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/framework/analysis/analysis_definition_fixtures.h"

using namespace analysis_test;

namespace {

using Events = std::vector<std::pair<int, int>>;

class EventProbe : public KAM_EventSubscriber {
public:
    static void OnModify(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
        auto* probe = static_cast<EventProbe*>(self);
        probe->m_events.emplace_back(e->m_serialNumber, e->m_changeKind);
        if (probe->m_onEvent) probe->m_onEvent(*e);
    }
    Events Take() { return std::exchange(m_events, {}); }
    Events m_events;
    std::function<void(const KAM_AnalysisModifyEvent&)> m_onEvent;
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KAM_AnalysisManager::ReleaseInstance();
        KAM_AnalysisDefinition::ResetSerialCounter();
        manager = KAM_AnalysisManager::Instance();
        probe = KAM_Ptr<EventProbe>::Adopt(new EventProbe);
        manager->Subscribe(probe.Get(), KAM_AnalysisModifyEvent(), &EventProbe::OnModify);
    }
    void TearDown() override {
        manager.Reset();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
    }
    // A persistent probe with its own list, of the command id, active or not.
    ProbeDefinition_ptr Persistent(int commandId, bool active, const wchar_t* name = L"Analysis") {
        ProbeDefinition_ptr d = BuiltProbe();
        d->SetTemporary(false);
        d->SetCommandId(commandId);
        d->SetActive(active);
        d->SetExternalName(name);
        return d;
    }
    KAM_AnalysisManager_ptr manager;
    KAM_Ptr<EventProbe> probe;
};

}  // namespace

TEST_F(ManagerTest, OperationsAndTheirEvents) {
    ProbeDefinition_ptr a = Persistent(49, true), b = Persistent(49, false), c = Persistent(50, true);
    ProbeDefinition_ptr t = BuiltProbe();  // temporary: listed without an event
    t->SetRunId(7);
    t->SetActive(true);
    ProbeDefinition_ptr replacement = Persistent(49, true);
    const int sa = a->GetSerialNumber(), sb = b->GetSerialNumber(), sc = c->GetSerialNumber(),
              st = t->GetSerialNumber();
    KAM_Array<int> ab(2);
    ab.Append(sa);
    ab.Append(sb);
    struct Step {
        const char* name;
        std::function<void()> run;
        Events events;
    };
    const std::vector<Step> steps = {
        {"add a", [&] { manager->AddDefinition(a); }, {{sa, 1}}},
        {"add a again", [&] { manager->AddDefinition(a); }, {}},
        {"add b, c", [&] { manager->AddDefinition(b), manager->AddDefinition(c); }, {{sb, 1}, {sc, 1}}},
        {"add temporary", [&] { manager->AddDefinition(t); }, {}},
        {"embedded of run 7", [&] { manager->UpdateEmbeddedAnalysesOfRun(7, KAM_Transaction_ptr()); }, {{st, 6}}},
        {"embedded of run 8", [&] { manager->UpdateEmbeddedAnalysesOfRun(8, KAM_Transaction_ptr()); }, {}},
        {"one embedded, on", [&] { manager->UpdateEmbeddedAnalysis(-1, st, KAM_Transaction_ptr()); }, {{st, 6}}},
        {"one embedded, off",
         [&] {
             t->SetActive(false);
             manager->UpdateEmbeddedAnalysis(7, st, KAM_Transaction_ptr());
         },
         {{st, 9}}},
        {"select a, b", [&] { manager->SelectByIds(ab); }, {{-1, 7}}},
        {"select a, b again", [&] { manager->SelectByIds(ab); }, {{-1, 7}}},
        {"deselect", [&] { manager->DeselectAll(true); }, {{-1, 7}}},
        {"deselect none", [&] { manager->DeselectAll(true); }, {}},
        {"select nothing", [&] { manager->SelectByIds(KAM_Array<int>()); }, {}},
        {"all on", [&] { manager->ActivateAll(true); }, {{-1, 8}}},
        {"all on again", [&] { manager->ActivateAll(true); }, {}},
        {"reset positions", [&] { manager->ResetToolPositions(); }, {{sa, 10}, {sb, 10}, {sc, 10}}},
        {"toggle 49 off", [&] { manager->ToggleType(49, false); }, {{sa, 9}, {sb, 9}, {-1, 9}}},
        {"toggle 49 on", [&] { manager->ToggleType(49, false); }, {{sa, 8}, {sb, 8}, {-1, 8}}},
        {"replace a", [&] { manager->ReplaceDefinition(a, replacement); }, {{sa, 9}, {sa, 8}}},
        {"remove by run 7", [&] { manager->RemoveByRunId(7); }, {{st, 4}}},
        {"remove c", [&] { manager->RemoveDefinition(c); }, {{sc, 4}}},
        {"remove c again", [&] { manager->RemoveDefinition(c); }, {}},
        {"delete all", [&] { manager->DeleteAll(); }, {{sb, 4}, {sa, 4}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        EXPECT_EQ(probe->Take(), s.events);
    }
    EXPECT_EQ(replacement->GetSerialNumber(), sa) << "the replacement took the old number";
    EXPECT_FALSE(a->IsActive()) << "the replaced one was switched off";
    EXPECT_EQ(manager->GetDefinitions().GetCount(), 0);
    EXPECT_EQ(KAM_AnalysisDefinition::GetNextSerialNumber(), 0) << "the empty list resets the counter";
    EXPECT_EQ(NewProbe()->GetSerialNumber(), 0);
}

TEST_F(ManagerTest, QueriesConsiderPersistentDefinitions) {
    ProbeDefinition_ptr t = BuiltProbe(), a = Persistent(49, true, L"A"), b = Persistent(50, false, L"B");
    b->SetBitmapId(121);
    for (const ProbeDefinition_ptr& d : {t, a, b}) manager->AddDefinition(d);
    EXPECT_EQ(manager->GetAnalysisCount(), 2);
    EXPECT_EQ(manager->GetAnalysisAt(0).Get(), a.Get());
    EXPECT_EQ(manager->GetAnalysisAt(1).Get(), b.Get());
    EXPECT_FALSE(manager->GetAnalysisAt(2));
    EXPECT_FALSE(manager->GetAnalysisAt(-1));
    EXPECT_EQ(manager->FindById(t->GetSerialNumber()).Get(), t.Get()) << "FindById looks at every definition";
    EXPECT_FALSE(manager->FindById(99));
    EXPECT_EQ(manager->CountByCommandId(49), 1);
    EXPECT_FALSE(manager->Select(t->GetSerialNumber())) << "a temporary one is not selectable";
    EXPECT_TRUE(manager->Select(b->GetSerialNumber()));
    KAM_AnalysisDefinition_ptr first;
    EXPECT_EQ(manager->GetFirstSelected(first), 1);
    EXPECT_EQ(first.Get(), b.Get());
    KAM_ObjectArray<KAM_WString> names;
    names.Append(KAM_WString(L"stale"));
    KAM_Array<int> ids(4);
    ids.Append(-7);
    manager->GetNamesAndBitmapIds(names, ids);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(names[1], L"B");
    ASSERT_EQ(ids.GetCount(), 3) << "ids are appended";
    EXPECT_EQ(ids[2], 121);
    a->SetEdited(true);
    EXPECT_TRUE(manager->IsEditedByCommand(49));
    EXPECT_FALSE(manager->IsEditedByCommand(50));
    manager->DeleteAll();
    EXPECT_EQ(manager->GetAnalysisCount(), 1) << "the edited one stays";
    // The temporary one stays listed, so the counter is not reset.
    manager->RemoveDefinition(a);
    EXPECT_GT(KAM_AnalysisDefinition::GetNextSerialNumber(), 0);
}

TEST_F(ManagerTest, MakeUniqueExternalName) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> listed;
        const wchar_t* proposed;
        const wchar_t* answer;
    };
    const Case cases[] = {
        {"unused", {L"Curvature_1"}, L"Curvature_2", L"Curvature_2"},
        {"used", {L"Curvature_1"}, L"Curvature_1", L"Curvature_1(1)"},
        {"used and numbered", {L"X", L"X(3)"}, L"X", L"X(4)"},
        {"only numbered is a conflict", {L"X(2)"}, L"X", L"X(3)"},
        {"another stem's number counts", {L"X", L"Y(9)"}, L"X", L"X(10)"},
        {"no closing parenthesis", {L"X", L"X(7"}, L"X", L"X(1)"},
        {"spaces and sign", {L"X", L"X( 5)", L"X(-8)"}, L"X", L"X(6)"},
        {"no digits", {L"X", L"X(a)"}, L"X", L"X(1)"},
        {"case-sensitive", {L"x"}, L"X", L"X"},
        {"largest 32-bit number", {L"X", L"X(2147483647)"}, L"X", L"X(2147483648)"},
        {"and its successor", {L"X", L"X(2147483647)", L"X(2147483648)"}, L"X", L"X(2147483649)"},
        {"beyond 64 bits is ignored", {L"X", L"X(99999999999999999999)", L"X(2)"}, L"X", L"X(3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_AnalysisManager::ReleaseInstance();
        KAM_AnalysisManager_ptr m = KAM_AnalysisManager::Instance();
        std::vector<ProbeDefinition_ptr> keep;
        for (const wchar_t* n : c.listed) {
            keep.push_back(Persistent(49, false, n));
            m->AddDefinition(keep.back());
        }
        // Another command's analysis and a temporary one of the same command are not compared.
        ProbeDefinition_ptr other = Persistent(50, false, c.proposed), temporary = BuiltProbe();
        temporary->SetCommandId(49);
        temporary->SetExternalName(c.proposed);
        m->AddDefinition(other);
        m->AddDefinition(temporary);
        EXPECT_EQ(m->MakeUniqueExternalName(-1, 49, c.proposed), c.answer);
    }
    // An analysis's own name is no conflict with itself.
    KAM_AnalysisManager_ptr m = KAM_AnalysisManager::Instance();
    const KAM_AnalysisDefinition_ptr own = m->GetAnalysisAt(0);
    EXPECT_EQ(m->MakeUniqueExternalName(own->GetSerialNumber(), 49, L"X"), L"X(3)")
        << "X itself ignored; the numbered names still conflict";
    EXPECT_EQ(m->MakeUniqueExternalName(own->GetSerialNumber(), 49, L"Z"), L"Z");
}

TEST_F(ManagerTest, ToggleTypeRestoresExactlyTheSwitchedOffSet) {
    ProbeDefinition_ptr on1 = Persistent(49, true), off = Persistent(49, false), on2 = Persistent(49, true);
    ProbeDefinition_ptr edited = Persistent(49, true), otherType = Persistent(50, true);
    edited->SetEdited(true);
    for (const ProbeDefinition_ptr& d : {on1, off, on2, edited, otherType}) manager->AddDefinition(d);
    probe->Take();
    manager->ToggleType(49, false);
    EXPECT_FALSE(on1->IsActive() || on2->IsActive());
    EXPECT_TRUE(edited->IsActive() && otherType->IsActive());
    manager->ToggleType(49, false);
    EXPECT_TRUE(on1->IsActive() && on2->IsActive());
    EXPECT_FALSE(off->IsActive()) << "off before, off after";
    EXPECT_EQ(probe->Take(), (Events{{on1->GetSerialNumber(), 9},
                                     {on2->GetSerialNumber(), 9},
                                     {-1, 9},
                                     {on1->GetSerialNumber(), 8},
                                     {on2->GetSerialNumber(), 8},
                                     {-1, 8}}));

    // A remembered definition removed meanwhile is not switched on; ActivateAll forgets the groups.
    manager->ToggleType(49, false);
    manager->RemoveDefinition(on2);
    probe->Take();
    manager->ToggleType(49, false);
    EXPECT_FALSE(on2->IsActive());
    EXPECT_EQ(probe->Take(), (Events{{on1->GetSerialNumber(), 8}, {-1, 8}}));
    manager->ToggleType(49, false);
    manager->ActivateAll(false);
    EXPECT_TRUE(manager->GetToggleGroup(49).m_on) << "a new group starts on";
    // With all, switching on reaches every listed definition.
    manager->ToggleType(49, false);  // nothing active of 49 any more: stays on
    EXPECT_TRUE(manager->GetToggleGroup(49).m_on);
    otherType->SetActive(true);
    manager->ToggleType(50, false);
    manager->ToggleType(50, true);
    EXPECT_TRUE(on1->IsActive() && off->IsActive() && otherType->IsActive());
}

TEST_F(ManagerTest, CloseOfTheDocumentDropsEverything) {
    ProbeDefinition_ptr a = Persistent(49, true), b = Persistent(49, true);
    manager->AddDefinition(a);
    manager->AddDefinition(b);
    manager->SetCurrentDefinition(a);
    manager->ToggleType(49, false);
    probe->Take();
    probe->m_onEvent = [&](const KAM_AnalysisModifyEvent& e) {
        // Subscribers see the list as it was when the event is published.
        if (e.m_changeKind == 4) EXPECT_EQ(manager->GetDefinitions().GetCount(), 2);
    };
    KAM_CloseDocumentEvent close;
    KAM_ModelEventHandler::Instance()->Publish(close);
    EXPECT_EQ(probe->Take(), (Events{{-1, 4}}));
    EXPECT_EQ(manager->GetDefinitions().GetCount(), 0);
    EXPECT_FALSE(manager->GetCurrentDefinition());
    EXPECT_FALSE(a->GetParameterList()) << "deactivated";
    EXPECT_EQ(KAM_AnalysisDefinition::GetNextSerialNumber(), 0);
    EXPECT_TRUE(manager->GetToggleGroup(49).m_on);
}

// A definition that leaves the manager is let go at once, also after the list has outgrown its
// first storage (more than ten definitions): one kept on past the document's close would release its
// host objects after the document has freed them.
TEST_F(ManagerTest, DefinitionsThatLeaveAreLetGoAfterTheListGrew) {
    const struct {
        const char* name;
        std::function<void(std::vector<ProbeDefinition_ptr>&)> leave;
        int kept;  // the first definitions still listed afterwards
    } cases[] = {
        {"close",
         [](std::vector<ProbeDefinition_ptr>&) {
             KAM_CloseDocumentEvent close;
             KAM_ModelEventHandler::Instance()->Publish(close);
         },
         0},
        {"close after a toggle remembered them",
         [&](std::vector<ProbeDefinition_ptr>&) {
             manager->ToggleType(49, false);
             KAM_CloseDocumentEvent close;
             KAM_ModelEventHandler::Instance()->Publish(close);
         },
         0},
        {"delete all", [&](std::vector<ProbeDefinition_ptr>&) { manager->DeleteAll(); }, 0},
        {"remove each",
         [&](std::vector<ProbeDefinition_ptr>& all) {
             for (size_t i = 4; i < all.size(); ++i) manager->RemoveDefinition(all[i]);
         },
         4},
        {"a run's temporaries",
         [&](std::vector<ProbeDefinition_ptr>& all) {
             for (size_t i = 4; i < all.size(); ++i) {
                 all[i]->SetTemporary(true);
                 all[i]->SetRunId(7);
             }
             manager->RemoveByRunId(7);
         },
         4},
    };
    for (const auto& c : cases) {
        std::vector<ProbeDefinition_ptr> all;
        for (int i = 0; i < 13; ++i) {
            all.push_back(Persistent(49, true));
            manager->AddDefinition(all.back());
        }
        ASSERT_EQ(manager->GetDefinitions().GetCount(), 13) << c.name;
        c.leave(all);
        ASSERT_EQ(manager->GetDefinitions().GetCount(), c.kept) << c.name;
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i]->RefCount(), i < size_t(c.kept) ? 2 : 1) << c.name << ": definition " << i;
        KAM_CloseDocumentEvent close;
        KAM_ModelEventHandler::Instance()->Publish(close);
        for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->RefCount(), 1) << c.name << ": " << i;
    }
}

TEST_F(ManagerTest, UpdateForChangedFeaturesRecalculatesOnlyPersistentUneditedHits) {
    CRhinoDoc* doc = RhinoApp().NewDocument();
    // The wrappers go before the document does.
    {
        const KAM_FeatureObj_ptr curve(
            CreateRhinoObjectWrapper(doc->AddCurveObject(wrapper_test::Cubic()), nullptr, nullptr, 0, nullptr, false));
        const KAM_FeatureObj_ptr other(
            CreateRhinoObjectWrapper(doc->AddPointObject(ON_3dPoint(1, 2, 3)), nullptr, nullptr, 0, nullptr, false));
        struct Case {
            const char* name;
            bool temporary, edited, active, visibleLabel, inputIsCurve;
            int calculations;
            Events events;
        };
        const Case cases[] = {
            {"persistent, active, label visible", false, false, true, true, true, 1, {{0, 6}, {0, 12}}},
            {"persistent, active, label hidden", false, false, true, false, true, 1, {{0, 6}}},
            {"persistent, inactive, label visible", false, false, false, true, true, 0, {{0, 12}}},
            {"edited", false, true, true, true, true, 0, {}},
            {"temporary", true, false, true, true, true, 0, {}},
            {"inputs untouched", false, false, true, true, false, 0, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            KAM_AnalysisDefinition::ResetSerialCounter();
            ProbeDefinition_ptr d = Persistent(49, c.active);
            d->SetTemporary(c.temporary);
            d->SetEdited(c.edited);
            d->SetToolVisible(c.visibleLabel);
            auto* objects =
                KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(kSelectedObjects, true));
            objects->AddObject(c.inputIsCurve ? curve : other, false);
            manager->AddDefinition(d);
            probe->Take();
            // The curve deleted: its group loses its only input.
            KAM_ObjectArray<KAM_FeatureModificationInfo> infos;
            KAM_FeatureModificationInfo info;
            info.m_type = kModificationDeleted;
            info.oldObject = curve;
            infos.Append(info);
            manager->UpdateForChangedFeatures(infos);
            EXPECT_EQ(d->m_calculations, c.calculations);
            EXPECT_EQ(probe->Take(), c.events);
            EXPECT_EQ(objects->GetCount(), c.inputIsCurve && !c.edited && !c.temporary ? 0 : 1);
            manager->RemoveDefinition(d);
        }
    }
    RhinoApp().CloseDocument();
}

TEST_F(ManagerTest, InstalledByTheHostFramework) {
    KAM_InstallHostFramework();
    EXPECT_EQ(GetAnalysisManager().Get(), manager.Get());
    ProbeDefinition_ptr t = BuiltProbe();
    t->SetRunId(3);
    manager->AddDefinition(t);
    GetAnalysisManager()->RemoveByRunId(3);
    EXPECT_EQ(probe->Take(), (Events{{t->GetSerialNumber(), 4}}));
    EXPECT_EQ(GetAnalysisManager()->FindById(t->GetSerialNumber()).Get(), nullptr);
    // The event's own Publish reaches the manager's subscribers.
    KAM_AnalysisModifyEvent::Publish(5, 13);
    EXPECT_EQ(probe->Take(), (Events{{5, 13}}));
    KAM_RemoveHostFramework();
    EXPECT_NE(GetAnalysisManager().Get(), manager.Get());
}

TEST_F(ManagerTest, SerialResetWhileACommandHoldsAnUnlistedDefinition) {
    // A running command's working definition is not listed; emptying the list resets the counter
    // all the same, so a later definition can take the held one's number.
    ProbeDefinition_ptr listed = Persistent(49, true);
    ProbeDefinition_ptr held = NewProbe();
    manager->AddDefinition(listed);
    manager->RemoveDefinition(listed);
    ProbeDefinition_ptr first = NewProbe(), second = NewProbe();
    EXPECT_EQ(first->GetSerialNumber(), 0);
    EXPECT_EQ(second->GetSerialNumber(), held->GetSerialNumber()) << "two live definitions share a serial number";
    // The manager's lookup then keeps the first one listed and refuses the second.
    manager->AddDefinition(second);
    manager->AddDefinition(held);
    EXPECT_EQ(manager->GetDefinitions().GetCount(), 1);
}

TEST_F(ManagerTest, AnInstantAnalysisIsEnlistedAsTheRunsTemporaryOnceAndWithoutAnEvent) {
    // A persistent-looking definition (the state a control forgot to change) still ends temporary.
    ProbeDefinition_ptr d = Persistent(49, true);
    const int serial = d->GetSerialNumber();
    EXPECT_TRUE(KAM_AnalysisManager::EnlistInstantAnalysis(d, 7));
    EXPECT_TRUE(d->IsTemporary());
    EXPECT_EQ(d->GetRunId(), 7);
    EXPECT_EQ(manager->FindById(serial).Get(), d.Get());
    EXPECT_EQ(manager->GetAnalysisCount(), 0) << "listed as no persistent analysis";
    EXPECT_TRUE(probe->Take().empty()) << "no event for an instant analysis";

    // Again, from a later step of the same run: still listed once.
    EXPECT_TRUE(KAM_AnalysisManager::EnlistInstantAnalysis(d, 7));
    manager->RemoveByRunId(7);
    EXPECT_EQ(probe->Take(), (Events{{serial, KAM_AnalysisManager::kRemoved}})) << "one entry removed";
    EXPECT_FALSE(manager->FindById(serial));

    EXPECT_FALSE(KAM_AnalysisManager::EnlistInstantAnalysis(KAM_AnalysisDefinition_ptr(), 7));
}
