// The label run's control over the analysis manager: the flag of the run, one label per analysis at
// its stored place (or the reset place when none is usable), the reaction to each kind of the
// manager's events, label moves and hovers from the point tools, and the context-menu commands with
// their enable states.
#include "analysis/management/analysis_admin_tool_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/management/analyses_in_document.h"
#include "analysis/management/analysis_admin_command.h"
#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "tests/analysis/management/analysis_document_fixture.h"
#include "tests/analysis/management/deviation_definitions.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"
#include "ui/shell/kam_cmds.h"

namespace {

// The manager's events as "serial,kind".
class EventLog : public KAM_EventSubscriber {
public:
    static void OnModify(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        if (const auto* e = KAM_KindCast<KAM_AnalysisModifyEvent>(event))
            static_cast<EventLog*>(self)->events.push_back(std::to_string(e->m_serialNumber) + "," +
                                                           std::to_string(e->m_changeKind));
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

class AnalysisLabelsTest : public KAM_AnalysisDocumentTest {
protected:
    void SetUp() override {
        KAM_AnalysisDocumentTest::SetUp();
        log = KAM_Ptr<EventLog>::Adopt(new EventLog);
        KAM_AnalysisManager::Instance()->Subscribe(log.Get(), KAM_AnalysisModifyEvent(), &EventLog::OnModify);
    }
    void TearDown() override {
        Stop();
        KAM_AnalysisManager::Instance()->Unsubscribe(log.Get());
        KAM_AnalysisDocumentTest::TearDown();
    }
    // The run's control over the operator's list, with its labels made.
    void Start() {
        auto command = KAM_AnalysisAdminCommand_ptr::Adopt(new KAM_AnalysisAdminCommand);
        command->SetMode(KAM_AnalysisAdminCommand::kBackgroundMode);
        op = command->CreateOperator();
        ASSERT_TRUE(op);
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_AnalysisAdminToolControl_ptr(command->CreateControl(9, op, list));
        ASSERT_TRUE(control);
        control->SetImpl(KAM_ControlBaseImpl_ptr::Adopt(new command_fixture::RecordingControlImpl));
        control->CreateParameterUI();
        control->Refresh();
        ASSERT_TRUE(control->GetToolArray());
        log->Take();
    }
    void Stop() {
        if (control) control->Close();
        if (op) op->Close();
        if (list) list->Invalidate();
        control.Reset();
        op.Reset();
        list.Reset();
    }
    // A listed deviation analysis of the plane against its offset.
    KAM_AnalysisDefinition_ptr Listed(const KAM_Point3d& place, bool visible) {
        auto d = NewDeviationDefinition();
        for (auto [key, object] : {std::pair{"SelectedObjects", plane}, std::pair{"SelectedReferences", offset}}) {
            auto* objects = KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(key, true));
            EXPECT_TRUE(objects && objects->AddObject(KAM_FeatureObj_ptr(Wrap(object)), false));
        }
        d->SetActive(true);
        d->SetCommandId(52);
        d->SetBitmapId(122);
        d->SetTemporary(false);
        d->SetToolPosition(place);
        d->SetToolVisible(visible);
        KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
        (void)d->SetExternalName(KAM_WString((L"Deviation_" + std::to_wstring(d->GetSerialNumber())).c_str()));
        KAM_AnalysisDefinition_ptr result;
        result = d;
        return result;
    }
    KAM_UiPointToolParameterAccess_ptr Label(const KAM_AnalysisDefinition_ptr& d) const {
        return GetPointToolAccessById(control->GetToolArray(), d->GetSerialNumber());
    }
    KAM_Point3d Place(const KAM_AnalysisDefinition_ptr& d) const {
        KAM_Point3d p(KAM_UNSET_VALUE, 0, 0);
        if (const auto label = Label(d)) label->GetToolPosition()->GetPointValue(p);
        return p;
    }
    // Both bits of the tool attributes: 0 hidden, 3 shown.
    int Shown(const KAM_AnalysisDefinition_ptr& d) const {
        const auto label = Label(d);
        return label ? label->GetUiTool()->GetAttributes()->GetIntValue() & 3 : -1;
    }
    KAM_AnalysisDefinition_ptr Stored(const KAM_AnalysisDefinition_ptr& d) const { return d; }
    void User(const char* key) { control->HandleParameterDependencies(key, true); }
    bool Enabled(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(list->GetValueParameterUI(key, p)) << key;
        return p && p->GetAttributes().m_enabled;
    }
    void Select(std::initializer_list<KAM_AnalysisDefinition_ptr> ds) {
        KAM_Array<int> ids;
        for (const auto& d : ds) ids.Append(d->GetSerialNumber());
        (void)KAM_AnalysisManager::Instance()->SelectByIds(ids);
    }
    static void ExpectPoint(const KAM_Point3d& p, const KAM_Point3d& q) {
        EXPECT_DOUBLE_EQ(p.x, q.x);
        EXPECT_DOUBLE_EQ(p.y, q.y);
        EXPECT_DOUBLE_EQ(p.z, q.z);
    }

    KAM_Ptr<EventLog> log;
    KAM_CmdOperatorBase_ptr op;
    KAM_ParameterListUI_ptr list;
    KAM_AnalysisAdminToolControl_ptr control;
};

}  // namespace

TEST_F(AnalysisLabelsTest, TheRunsFlagOneLabelPerAnalysisAtItsPlaceAndClose) {
    const KAM_AnalysisDefinition_ptr shown = Listed(KAM_Point3d(1, 2, 3), true);
    const KAM_AnalysisDefinition_ptr unset = Listed(KAM_Point3d(KAM_UNSET_VALUE, KAM_UNSET_VALUE, 0), false);
    const KAM_AnalysisDefinition_ptr temporary = Listed(KAM_Point3d(0, 0, 0), true);
    temporary->SetTemporary(true);
    EXPECT_FALSE(AnalysisBackgroundRunning);
    Start();
    EXPECT_TRUE(AnalysisBackgroundRunning);
    bool ok = true;
    EXPECT_FALSE(control->QueryFinishOnSave(ok)) << "a save keeps the labels";

    EXPECT_EQ(control->GetToolArray()->GetElementCount(), 2) << "no label for a temporary analysis";
    EXPECT_FALSE(Label(temporary));
    ExpectPoint(Place(shown), KAM_Point3d(1, 2, 3));
    // A place that is no point gives the place a reset gives an analysis without inputs.
    ExpectPoint(Place(unset), KAM_Point3d(-5.0 * unset->GetSerialNumber(), 0, 0));
    EXPECT_EQ(Shown(shown), 3);
    EXPECT_EQ(Shown(unset), 0);
    for (const auto& d : {shown, unset}) {
        const auto label = Label(d);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->GetText(), d->GetExternalName());
        EXPECT_EQ(label->GetTextParameter()->GetWStringValue(), d->GetExternalName());
        const KAM_UIAttributes& a = label->GetUiTool()->GetItemUI()->GetAttributes();
        EXPECT_EQ(a.m_index, 122);
        EXPECT_TRUE(a.m_toolState);
        EXPECT_FALSE(label->GetUiTool()->IsSelected());
        // The model array holds the same elements.
        EXPECT_GE(control->GetToolArray()->GetModel()->IndexOfElementId(d->GetSerialNumber()), 0);
    }
    // A second refresh makes nothing new.
    control->Refresh();
    EXPECT_EQ(control->GetToolArray()->GetElementCount(), 2);

    // Closed: the flag goes, the manager lets the control go, and later events reach nothing.
    const KAM_AnalysisAdminToolControl_ptr held = control;
    Stop();
    EXPECT_FALSE(AnalysisBackgroundRunning);
    EXPECT_FALSE(KAM_AnalysisManager::Instance()->FindSubscriberInfo(held.Get()));
    held->OnAnalysisModify(-1, 17);
    (void)Listed(KAM_Point3d(0, 0, 0), true);
}

TEST_F(AnalysisLabelsTest, EachKindOfTheManagersEvents) {
    const KAM_AnalysisDefinition_ptr a = Listed(KAM_Point3d(1, 0, 0), true);
    const KAM_AnalysisDefinition_ptr b = Listed(KAM_Point3d(2, 0, 0), false);
    Start();
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    KAM_ValueParameterUI_ptr header;
    ASSERT_TRUE(list->GetValueParameterUI("AnalysisHeaderText", header));
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
        // The manager's events of the act, the control's own included; not checked when empty.
        std::vector<std::string> events;
    };
    KAM_AnalysisDefinition_ptr added;
    const std::string as = std::to_string(a->GetSerialNumber()), bs = std::to_string(b->GetSerialNumber());
    const Case cases[] = {
        {"0 and 5: renamed",
         [&] {
             (void)a->SetExternalName(L"First");
             KAM_AnalysisModifyEvent::Publish(a->GetSerialNumber(), 5);
             (void)b->SetExternalName(L"Second");
             KAM_AnalysisModifyEvent::Publish(b->GetSerialNumber(), 0);
         },
         [&] {
             EXPECT_EQ(Label(a)->GetText(), KAM_WString(L"First"));
             EXPECT_EQ(Label(b)->GetText(), KAM_WString(L"Second"));
         },
         {as + ",5", bs + ",0"}},
        {"1: added",
         [&] { added = Listed(KAM_Point3d(0, 7, 0), true); },
         [&] {
             ExpectPoint(Place(added), KAM_Point3d(0, 7, 0));
             EXPECT_EQ(Shown(added), 3);
         },
         {}},
        {"7: selection, the last selected named",
         [&] {
             Select({a, b});
         },
         [&] { EXPECT_EQ(header->GetWStringValue(), KAM_WString(L"Second")); },
         {}},
        {"7: nothing selected keeps the name",
         [&] { (void)manager->DeselectAll(true); },
         [&] { EXPECT_EQ(header->GetWStringValue(), KAM_WString(L"Second")); },
         {}},
        {"10: place reset",
         [&] {
             a->SetToolPosition(KAM_Point3d(4, 5, 6));
             KAM_AnalysisModifyEvent::Publish(a->GetSerialNumber(), 10);
         },
         [&] { ExpectPoint(Place(a), KAM_Point3d(4, 5, 6)); },
         {}},
        {"11: shown",
         [&] { KAM_AnalysisModifyEvent::Publish(b->GetSerialNumber(), 11); },
         [&] {
             EXPECT_EQ(Shown(b), 3);
             EXPECT_TRUE(b->IsToolVisible());
         },
         {}},
        {"12: inputs lost hides and deselects",
         [&] {
             Label(b)->GetUiTool()->SetSelected(true);
             KAM_AnalysisModifyEvent::Publish(b->GetSerialNumber(), 12);
         },
         [&] {
             EXPECT_EQ(Shown(b), 0);
             EXPECT_FALSE(Label(b)->GetUiTool()->IsSelected());
             EXPECT_FALSE(b->IsToolVisible());
         },
         {}},
        {"13: all shown, announced once",
         [&] { KAM_AnalysisModifyEvent::Publish(-1, 13); },
         [&] {
             for (const auto& d : {a, b, added}) EXPECT_EQ(Shown(d), 3);
             EXPECT_TRUE(b->IsToolVisible());
         },
         {"-1,13", "-1,13"}},
        {"16: the selected hidden",
         [&] {
             Select({a});
             log->Take();
             KAM_AnalysisModifyEvent::Publish(-1, 16);
         },
         [&] {
             EXPECT_EQ(Shown(a), 0);
             EXPECT_EQ(Shown(b), 3);
             EXPECT_FALSE(a->IsToolVisible());
         },
         {"-1,16", "-1,16"}},
        {"14: all hidden",
         [&] { KAM_AnalysisModifyEvent::Publish(-1, 14); },
         [&] {
             for (const auto& d : {a, b, added}) EXPECT_EQ(Shown(d), 0);
         },
         {"-1,14", "-1,14"}},
        {"15: the selected shown",
         [&] { KAM_AnalysisModifyEvent::Publish(-1, 15); },
         [&] {
             EXPECT_EQ(Shown(a), 3);
             EXPECT_EQ(Shown(b), 0);
         },
         {"-1,15", "-1,15"}},
        {"4: removed",
         [&] { manager->RemoveDefinition(added); },
         [&] {
             EXPECT_FALSE(Label(added));
             EXPECT_LT(control->GetToolArray()->GetModel()->IndexOfElementId(added->GetSerialNumber()), 0);
         },
         {}},
        {"4 for all: the labels of analyses gone",
         [&] {
             b->SetTemporary(true);
             KAM_AnalysisModifyEvent::Publish(-1, 4);
         },
         [&] {
             EXPECT_FALSE(Label(b));
             EXPECT_TRUE(Label(a));
         },
         {}},
        {"17: refresh makes the missing ones",
         [&] {
             b->SetTemporary(false);
             KAM_AnalysisModifyEvent::Publish(-1, 17);
         },
         [&] { EXPECT_TRUE(Label(b)); },
         {}},
        {"other kinds change nothing",
         [&] {
             for (int kind : {2, 3, 6, 8, 9, 18}) KAM_AnalysisModifyEvent::Publish(a->GetSerialNumber(), kind);
             KAM_AnalysisModifyEvent::Publish(12345, 10);
             KAM_AnalysisModifyEvent::Publish(12345, 5);
         },
         [&] {
             ExpectPoint(Place(a), KAM_Point3d(4, 5, 6));
             EXPECT_EQ(control->GetToolArray()->GetElementCount(), 2);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Take();
        c.act();
        c.check();
        // A change of labels is announced once more by the control, whose second pass changes nothing.
        const std::vector<std::string> events = log->Take();
        if (!c.events.empty()) EXPECT_EQ(events, c.events);
    }
}

TEST_F(AnalysisLabelsTest, LabelMovesAreStoredAndAHoveredLabelSelectsItsAnalysisAlone) {
    const KAM_AnalysisDefinition_ptr a = Listed(KAM_Point3d(1, 0, 0), true);
    const KAM_AnalysisDefinition_ptr b = Listed(KAM_Point3d(2, 0, 0), true);
    Start();
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    auto selected = [&] {
        KAM_AnalysisDefinitionArray out;
        manager->GetSelectedAnalyses(out);
        std::vector<int> ids;
        for (const auto& d : out) ids.push_back(d->GetSerialNumber());
        return ids;
    };
    // The point tool wrote the moved point, then its event.
    auto move = [&](const KAM_AnalysisDefinition_ptr& d, const KAM_Point3d& p) {
        Label(d)->GetToolPosition()->SetPointValue(p, false);
        Label(d)->GetUiTool()->GetEvent()->SetIntValue(0x10000000, false);
    };
    auto hover = [&](const KAM_AnalysisDefinition_ptr& d, int code) {
        Label(d)->GetUiTool()->SetSelected(true);
        Label(d)->GetUiTool()->GetEvent()->SetIntValue(code, false);
    };

    // Not from the user interface: nothing read.
    move(a, KAM_Point3d(7, 8, 9));
    control->HandleParameterDependencies("AnalysisAdminToolArray", false);
    KAM_Point3d stored(0, 0, 0);
    a->GetToolPosition(stored);
    ExpectPoint(stored, KAM_Point3d(1, 0, 0));
    User("AnalysisAdminToolArray");
    a->GetToolPosition(stored);
    ExpectPoint(stored, KAM_Point3d(7, 8, 9));
    EXPECT_EQ(GetToolEventIds(control->GetToolArray()).GetCount(), 0) << "the events are taken";
    EXPECT_TRUE(selected().empty()) << "a move alone selects nothing";

    // Hot, then a drag's start: each makes the hovered analysis the only selected one.
    for (int code : {0x20000000, 0x30000000}) {
        SCOPED_TRACE(code);
        Select({a});
        Label(a)->GetUiTool()->SetSelected(false);
        hover(b, code);
        User("AnalysisAdminToolArray");
        EXPECT_EQ(selected(), std::vector<int>{b->GetSerialNumber()});
        Label(b)->GetUiTool()->SetSelected(false);
    }
    // The steps and the end of a drag leave the selection alone, and still take their events.
    for (int mode : {KAM_TransactionDynamicStep, KAM_TransactionDynamicEnd}) {
        SCOPED_TRACE(mode);
        Select({b});
        control->setTransactionMode(mode);
        hover(a, 0x30000000);
        User("AnalysisAdminToolArray");
        EXPECT_EQ(selected(), std::vector<int>{b->GetSerialNumber()});
        EXPECT_EQ(GetToolEventIds(control->GetToolArray()).GetCount(), 0);
        Label(a)->GetUiTool()->SetSelected(false);
    }
    control->setTransactionMode(KAM_TransactionApply);
    // A moved label whose analysis is no longer listed changes nothing.
    b->SetTemporary(true);
    move(b, KAM_Point3d(-1, -1, -1));
    User("AnalysisAdminToolArray");
    b->GetToolPosition(stored);
    ExpectPoint(stored, KAM_Point3d(2, 0, 0));
}

TEST_F(AnalysisLabelsTest, ContextMenuCommandsAndTheirEnableStates) {
    const KAM_AnalysisDefinition_ptr a = Listed(KAM_Point3d(1, 0, 0), true);
    const KAM_AnalysisDefinition_ptr b = Listed(KAM_Point3d(2, 0, 0), true);
    Start();
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    struct States {
        bool edit, admin, remove, activate, deactivate;
    };
    auto states = [&] {
        control->UpdateEnableStates();
        return States{Enabled("EditAnalysis"), Enabled("StartAdmin"), Enabled("DeleteAnalysis"),
                      Enabled("ActivateAnalysis"), Enabled("DeactivateAnalysis")};
    };
    struct Case {
        const char* name;
        std::function<void()> set;
        States expected;
    };
    const Case cases[] = {
        {"nothing selected", [&] { (void)manager->DeselectAll(false); }, {false, true, false, false, false}},
        {"one active", [&] { Select({a}); }, {true, true, true, false, true}},
        {"one inactive", [&] { a->SetActive(false); }, {true, true, true, true, false}},
        {"two, one of each",
         [&] {
             Select({a, b});
         },
         {false, true, true, true, true}},
        {"one edited", [&] { Select({a}), a->SetEdited(true); }, {false, true, false, false, false}},
        {"another of its kind edited",
         [&] { a->SetEdited(false), b->SetEdited(true); },
         {false, true, true, true, false}},
        {"the management dialog open",
         [&] { b->SetEdited(false), AnalysisManagementRunning = true; },
         {true, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        const States s = states();
        EXPECT_EQ(s.edit, c.expected.edit);
        EXPECT_EQ(s.admin, c.expected.admin);
        EXPECT_EQ(s.remove, c.expected.remove);
        EXPECT_EQ(s.activate, c.expected.activate);
        EXPECT_EQ(s.deactivate, c.expected.deactivate);
    }

    // "Management..." while the dialog is open runs nothing; without it the menu's row.
    scripts.clear();
    User("StartAdmin");
    EXPECT_TRUE(scripts.empty());
    AnalysisManagementRunning = false;
    User("StartAdmin");
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], FindKAMCmd(46)->script);

    // "Edit..." makes the analysis current and runs its command's row; an id beyond the analysis rows
    // runs nothing.
    scripts.clear();
    User("EditAnalysis");
    EXPECT_TRUE(manager->GetCurrentDefinition() == a);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], FindKAMCmd(52)->script);
    a->SetCommandId(90);
    User("EditAnalysis");
    EXPECT_EQ(scripts.size(), 1u);
    a->SetCommandId(52);

    // Activate and Deactivate announce a change only.
    log->Take();
    const std::string as = std::to_string(a->GetSerialNumber());
    User("ActivateAnalysis");
    EXPECT_TRUE(a->IsActive());
    User("ActivateAnalysis");
    User("DeactivateAnalysis");
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(log->Take(), (std::vector<std::string>{as + ",8", as + ",9"}));

    // Hide Handle: the label and "ToolVis", announced as the selected labels hidden.
    User("HideTool");
    EXPECT_EQ(Shown(a), 0);
    EXPECT_EQ(Shown(b), 3);
    EXPECT_FALSE(a->IsToolVisible());
    EXPECT_EQ(log->Take(), (std::vector<std::string>{"-1,16"})) << "its own event changes nothing more";

    // Reset Position: the middle of the test objects' box (the plane at z = 0), the label with it.
    User("ResetTool");
    KAM_Point3d stored(0, 0, 0);
    a->GetToolPosition(stored);
    ExpectPoint(stored, KAM_Point3d(2, 1.5, 0));
    ExpectPoint(Place(a), KAM_Point3d(2, 1.5, 0));

    // Delete keeps an edited analysis and removes the others with their labels.
    Select({a, b});
    b->SetEdited(true);
    User("DeleteAnalysis");
    EXPECT_EQ(manager->GetAnalysisCount(), 1);
    EXPECT_FALSE(Label(a));
    EXPECT_TRUE(Label(b));
}

TEST_F(AnalysisLabelsTest, ADocumentsAnalysesComeBackWithTheirLabelsWhereTheyWere) {
    const KAM_AnalysisDefinition_ptr shown = Listed(KAM_Point3d(1.25, -2.5, 3), true);
    const KAM_AnalysisDefinition_ptr hidden = Listed(KAM_Point3d(-7, 0.5, 0), false);
    ON_MemoryArchive out(ON::write3dm);
    ASSERT_TRUE(WriteAnalysesToDocument(*doc, out));
    const std::vector<unsigned char> bytes = out.Bytes();
    KAM_AnalysisManager::Instance()->Unsubscribe(log.Get());
    KAM_AnalysisManager::ReleaseInstance();
    KAM_AnalysisManager::Instance()->Subscribe(log.Get(), KAM_AnalysisModifyEvent(), &EventLog::OnModify);
    scripts.clear();

    ON_MemoryArchive in(bytes.data(), bytes.size());
    ASSERT_TRUE(ReadAnalysesFromDocument(*doc, in, 2, 0));
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], std::wstring(kAnalysisBackgroundScript));
    // The script's run: one label shown at its stored place, the other made hidden at its own.
    Start();
    KAM_AnalysisDefinitionArray restored;
    KAM_AnalysisManager::Instance()->GetAnalyses(restored);
    ASSERT_EQ(restored.GetCount(), 2);
    ExpectPoint(Place(restored[0]), KAM_Point3d(1.25, -2.5, 3));
    EXPECT_EQ(Shown(restored[0]), 3);
    ExpectPoint(Place(restored[1]), KAM_Point3d(-7, 0.5, 0));
    EXPECT_EQ(Shown(restored[1]), 0);
    // Showing every label then shows the second and stores its visibility.
    KAM_AnalysisModifyEvent::Publish(-1, KAM_AnalysisManager::kShowAllLabels);
    EXPECT_EQ(Shown(restored[1]), 3);
    EXPECT_TRUE(restored[1]->IsToolVisible());
}
