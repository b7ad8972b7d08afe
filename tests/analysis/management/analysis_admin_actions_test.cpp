// The management actions on the analysis manager: list positions among the persistent analyses,
// selection by positions, switching and deleting with edited analyses refused, renaming from the
// list made unique, and the events each publishes.
#include "analysis/management/analysis_admin_operator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "tests/analysis/management/deviation_definitions.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

namespace {

using Event = std::pair<int, int>;  // serial, kind

class Recorder : public KAM_EventSubscriber {
public:
    static void OnModify(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* m = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
        if (m) static_cast<Recorder*>(self)->events.emplace_back(m->m_serialNumber, m->m_changeKind);
    }
    std::vector<Event> events;
};

class AdminActionsTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        recorder = KAM_Ptr<Recorder>::Adopt(new Recorder);
        KAM_AnalysisManager::Instance()->Subscribe(recorder.Get(), KAM_AnalysisModifyEvent(), &Recorder::OnModify);
    }
    void TearDown() override {
        KAM_AnalysisManager::Instance()->Unsubscribe(recorder.Get());
        KAM_AnalysisManager::ReleaseInstance();
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    // A listed analysis of the deviation kind (id 52) without inputs.
    KAM_AnalysisDefinition_ptr Add(const wchar_t* name, bool active = true, bool temporary = false) {
        auto d = NewDeviationDefinition();
        d->SetCommandId(52);
        d->SetExternalName(name);
        d->SetActive(active);
        d->SetTemporary(temporary);
        KAM_AnalysisDefinition_ptr listed(d);
        KAM_AnalysisManager::Instance()->AddDefinition(listed);
        return listed;
    }
    std::vector<std::wstring> Names() const {
        KAM_AnalysisDefinitionArray all;
        KAM_AnalysisManager::Instance()->GetAnalyses(all);
        std::vector<std::wstring> out;
        for (const KAM_AnalysisDefinition_ptr& d : all) out.emplace_back(d->GetExternalName().c_str());
        return out;
    }
    static KAM_Array<int> Ints(std::initializer_list<int> values) {
        KAM_Array<int> a;
        for (int v : values) a.Append(v);
        return a;
    }
    static std::vector<int> Vector(const KAM_Array<int>& a) {
        std::vector<int> v;
        for (int i = 0; i < a.GetCount(); ++i) v.push_back(a[i]);
        return v;
    }
    KAM_Ptr<Recorder> recorder;
};

}  // namespace

TEST_F(AdminActionsTest, PositionsCountPersistentAnalysesAndSelectionPublishesOnce) {
    const auto a = Add(L"A");
    Add(L"scratch", true, true);  // temporary: no list position
    const auto b = Add(L"B", false);
    const auto c = Add(L"C");
    c->SetEdited(true);
    recorder->events.clear();

    const struct {
        const char* name;
        std::vector<int> positions;
        std::vector<int> selected;
        std::vector<Event> events;
    } cases[] = {
        {"two positions", {0, 2}, {0, 2}, {{-1, 7}}},
        {"the same again still announces", {0, 2}, {0, 2}, {{-1, 7}}},
        {"a missing position is skipped", {1, 9}, {1}, {{-1, 7}}},
        {"only missing positions deselect quietly", {9, -1}, {}, {}},
        {"empty deselects all", {}, {}, {}},
    };
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.name);
        recorder->events.clear();
        KAM_Array<int> positions;
        for (int p : c2.positions) positions.Append(p);
        SelectAnalysesByIndices(positions);
        KAM_Array<int> selected;
        GetSelectedAnalysisIndices(selected);
        EXPECT_EQ(Vector(selected), c2.selected);
        EXPECT_EQ(recorder->events, c2.events);
    }
    // Empty with something selected publishes the deselection.
    SelectAnalysesByIndices(Ints({0}));
    recorder->events.clear();
    SelectAnalysesByIndices(KAM_Array<int>());
    EXPECT_EQ(recorder->events, (std::vector<Event>{{-1, 7}}));

    KAM_Array<int> attributes;
    GetAnalysisItemAttributes(attributes);
    EXPECT_EQ(Vector(attributes), (std::vector<int>{0, 1, 4})) << "active, inactive, edited";

    EXPECT_EQ(MakeFirstSelectedCurrent(), 0) << "nothing selected";
    SelectAnalysesByIndices(Ints({1, 0}));
    EXPECT_EQ(MakeFirstSelectedCurrent(), 52);
    EXPECT_EQ(KAM_AnalysisManager::Instance()->GetCurrentDefinition().Get(), a.Get()) << "the first in list order";
    (void)b;
}

TEST_F(AdminActionsTest, SwitchingAndDeletingSkipEditedAndUnchangedAnalyses) {
    const auto on = Add(L"On");
    const auto off = Add(L"Off", false);
    const auto edited = Add(L"Edited", false);
    edited->SetEdited(true);
    SelectAnalysesByIndices(Ints({0, 1, 2}));
    recorder->events.clear();
    EXPECT_TRUE(SetSelectedAnalysesActive(true));
    EXPECT_EQ(recorder->events, (std::vector<Event>{{off->GetSerialNumber(), 8}})) << "one kind-8 event";
    EXPECT_FALSE(edited->IsActive());
    recorder->events.clear();
    EXPECT_FALSE(SetSelectedAnalysesActive(true)) << "nothing left to switch";
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(SetSelectedAnalysesActive(false));
    EXPECT_EQ(recorder->events, (std::vector<Event>{{on->GetSerialNumber(), 9}, {off->GetSerialNumber(), 9}}));
    EXPECT_FALSE(SetAnalysisActive(KAM_AnalysisDefinition_ptr(), true));

    recorder->events.clear();
    ShowSelectedAnalysisTools(true);
    ShowSelectedAnalysisTools(false);
    EXPECT_EQ(recorder->events, (std::vector<Event>{{-1, 15}, {-1, 16}}));

    recorder->events.clear();
    EXPECT_TRUE(DeleteSelectedAnalyses());
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Edited"}) << "the edited one stays";
    EXPECT_EQ(recorder->events, (std::vector<Event>{{on->GetSerialNumber(), 4}, {off->GetSerialNumber(), 4}}));
    EXPECT_FALSE(DeleteSelectedAnalyses());
}

TEST_F(AdminActionsTest, DeletingAtPositionsTakesTheAnalysesBeforeAnyGoes) {
    for (const wchar_t* n : {L"P", L"Q", L"R", L"S"}) Add(n);
    EXPECT_TRUE(DeleteAnalysesAtIndices(Ints({0, 2, 7})));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Q", L"S"}));
    EXPECT_FALSE(DeleteAnalysesAtIndices(Ints({5})));
    EXPECT_FALSE(DeleteAnalysesAtIndices(KAM_Array<int>()));
}

TEST_F(AdminActionsTest, RenamingFromTheListMakesTheNameUniqueAndAnUnchangedNamePublishesNothing) {
    Add(L"Deviation_1");
    const auto second = Add(L"Deviation_2");
    auto op = KAM_AnalysisAdminOperator_ptr::Adopt(new KAM_AnalysisAdminOperator);
    op->DefineParameters();
    auto* items =
        KAM_KindCast<KAM_ValueParameter>(op->GetRegisteredAnalyses()->FindChild(kAnalysisAdminItemList, false));
    ASSERT_TRUE(items);
    auto write = [&](std::initializer_list<const wchar_t*> texts) {
        KAM_ObjectArray<KAM_WString> list;
        for (const wchar_t* t : texts) list.Append(KAM_WString(t));
        items->SetWStringListValue(list, false);
    };
    recorder->events.clear();
    write({L"Deviation_1", L"Deviation_1"});
    op->RenameFromList();
    EXPECT_TRUE(recorder->events.empty()) << "nothing selected";

    SelectAnalysesByIndices(Ints({1}));
    recorder->events.clear();
    op->RenameFromList();
    EXPECT_EQ(second->GetExternalName(), L"Deviation_1(1)");
    EXPECT_EQ(recorder->events, (std::vector<Event>{{second->GetSerialNumber(), 5}}));

    recorder->events.clear();
    write({L"Deviation_1", L"Deviation_1(1)"});
    op->RenameFromList();
    EXPECT_TRUE(recorder->events.empty()) << "the same name";
    write({L"only one row"});
    op->RenameFromList();
    EXPECT_EQ(second->GetExternalName(), L"Deviation_1(1)") << "its position lies beyond the list";

    // The list as the dialogs bind it.
    const KAM_ParameterList_ptr list = op->GetParameterList();
    EXPECT_EQ(list->GetKey(), KAM_String("KAM_AnalysisAdmin"));
    EXPECT_TRUE(list->IsLocked());
    EXPECT_TRUE(op->GetRegisteredAnalyses()->IsLocked());
    for (const char* key :
         {kAnalysisAdminCurrentIndex, kAnalysisAdminSelItems, kAnalysisAdminDelItems, kAnalysisAdminItemRsc,
          kAnalysisAdminItemDblClick, kAnalysisAdminItemAttr, kAnalysisAdminAttrModified, kAnalysisAdminToolArray})
        EXPECT_TRUE(list->FindChild(key, true)) << key;
    EXPECT_EQ(op->Execute(0), kStepDone);
    op->Close();
    EXPECT_FALSE(op->GetRegisteredAnalyses());
}

TEST(AnalysisCreationTable, NamesByCommandId) {
    EXPECT_EQ(GetAnalysisCreationName(49), KAM_String("CreateCurvature"));
    EXPECT_EQ(GetAnalysisCreationName(56), KAM_String("CreateShadedDeviation"));
    EXPECT_EQ(GetAnalysisCreationName(46), KAM_String());
}
