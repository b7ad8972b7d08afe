// Context menus: the popup built from the entries by kind, the ids of radio groups, entries bound to
// parameters through the dialog (ticks, titles, writes), the chosen entry sent to the owner as
// WM_NOTIFY, the default entry, and the lifetime of entries and menus.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/rhino/host/session.h"
#include "platform/windows/user/win_menu.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/menu_fixtures.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/menu.h"

using namespace menu_fixture;

namespace {

// The popup answers: a path of item texts, or none to dismiss; every showing is counted.
std::vector<std::wstring> g_path;
int g_shown = 0;
std::vector<std::wstring> Answer(const std::vector<WinMenuItem>&, void*) {
    ++g_shown;
    return g_path;
}

KAM_ContextMenuItem* Item(const KAM_UIComponent_ptr& p) { return KAM_KindCast<KAM_ContextMenuItem>(p.RawObject()); }

class ContextMenuTest : public ::testing::Test {
protected:
    ContextMenuTest() : m_guard(&m_module), m_app(L"ContextMenuTest") {
        EXPECT_TRUE(m_module.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog",
                                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 75));
        EXPECT_TRUE(m_module.RegisterDialogTemplate(KAM_Dialog::kResizableTemplate, L"Dialog",
                                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 78, 63));
        WinSetPopupAnswerer(&Answer, nullptr);
        g_path.clear();
        g_shown = 0;
    }
    ~ContextMenuTest() override {
        WinSetPopupAnswerer(nullptr, nullptr);
        if (m_list) m_list->Invalidate();
    }
    KAM_ControlBase_ptr MakeControl() {
        if (m_list) m_list->Invalidate();
        m_op = KAM_CmdOperatorBase_ptr::Adopt(new MenuOperator);
        m_list = KAM_ParameterListUI_ptr::Adopt(
            new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), m_op->GetParameterList()));
        return KAM_ControlBase_ptr::Adopt(new MenuControl(m_op, m_list));
    }
    // A dialog with its window, attached to a new control.
    void Open(MenuDialog& dialog) {
        ASSERT_TRUE(dialog.Create(false));
        dialog.AttachControl(MakeControl());
        ASSERT_TRUE(dialog.menu);
    }
    int Pick(MenuDialog& dialog, std::vector<std::wstring> path) {
        g_path = std::move(path);
        return dialog.menu->TrackAndNotify(10, 20, 4321, 1500);
    }

    AFX_MODULE_STATE m_module{L"context menu fixture"};
    AFX_MAINTAIN_STATE2 m_guard;
    CWinApp m_app;
    KAM_CmdOperatorBase_ptr m_op;
    KAM_ParameterListUI_ptr m_list;
};

const WinMenuItem* Find(const std::vector<WinMenuItem>& level, const wchar_t* text) {
    for (const WinMenuItem& i : level)
        if (i.text == text) return &i;
    return nullptr;
}

}  // namespace

TEST(ContextMenuItem, KindsAndIds) {
    KAM_ContextMenuItem item(KAM_ContextMenuItem::kCommand, L"Go");
    EXPECT_EQ(item.GetControlId(), -1);
    EXPECT_TRUE(item.IsEnabled());
    EXPECT_FALSE(item.IsChecked() || item.IsDefault());
    EXPECT_TRUE(item.IsKindOf("KAM_ContextMenuItem") && item.IsKindOf("KAM_UIComponent") &&
                item.IsKindOf("KAM_BaseUnknown"));
    EXPECT_FALSE(item.IsKindOf("KAM_2DUIComponent"));
    KAM_ContextMenu menu;
    EXPECT_TRUE(menu.IsKindOf("KAM_ContextMenu") && menu.IsKindOf("KAM_AbstractContextMenu") &&
                menu.IsKindOf("KAM_BaseUnknown"));

    // Drawn ids: -1 and 2147483647 draw; a radio group reserves sixteen; an explicit id stays.
    struct Case {
        int kind, id;
        bool drawn;
        int reserved;
    } cases[] = {{KAM_ContextMenuItem::kCommand, -1, true, 1},
                 {KAM_ContextMenuItem::kCheck, INT_MAX, true, 1},
                 {KAM_ContextMenuItem::kRadioGroup, -1, true, 16},
                 {KAM_ContextMenuItem::kRadioGroup, 555, false, 0},
                 {KAM_ContextMenuItem::kCommand, 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.id));
        const int before = KAM_NextControlId();
        item.Set(nullptr, c.kind, L"X", false, 0, c.id, true, false);
        EXPECT_EQ(item.GetControlId(), c.drawn ? before + 1 : c.id);
        EXPECT_EQ(KAM_NextControlId(), before + 1 + c.reserved);
    }
}

TEST(ContextMenuItem, RadioGroupHandsOutTheIdsAfterItsOwnAndClaimsThem) {
    KAM_ContextMenu menu;
    KAM_ContextMenuItem group(KAM_ContextMenuItem::kRadioGroup, L"");
    group.Set(nullptr, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    const int g = group.GetControlId();
    EXPECT_EQ(KAM_NextControlId(), g + 16) << "the group's id and the fifteen after it are reserved";
    for (int k = 1; k <= 15; ++k) {
        KAM_UIComponent_ptr entry = menu.AddRadioItem(group, L"R", k * 10);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->GetControlId(), g + k);
        EXPECT_EQ(Item(entry)->GetKind(), KAM_ContextMenuItem::kRadio);
        EXPECT_EQ(group.GetRadioCount(), k);
    }
    EXPECT_FALSE(menu.AddRadioItem(group, L"R", 0)) << "a sixteenth entry would take an id of someone else";
    EXPECT_EQ(group.GetRadioCount(), 15);
    EXPECT_EQ(menu.GetItems().size(), 15u);
    struct Claim {
        int id;
        bool claimed;
    } claims[] = {{g - 1, false}, {g, true}, {g + 1, true}, {g + 15, true}, {g + 16, false}};
    for (const Claim& c : claims) EXPECT_EQ(group.HasControlId(c.id), c.claimed) << c.id - g;
    EXPECT_TRUE(menu.GetItems()[0]->HasControlId(g + 1));
    EXPECT_FALSE(menu.GetItems()[0]->HasControlId(g + 2)) << "an entry claims only its own id";

    // An id that comes out as -1 or 2147483647 is drawn afresh; near the top nothing wraps.
    for (int groupId : {-2, INT_MAX - 1}) {
        KAM_ContextMenuItem odd(KAM_ContextMenuItem::kRadioGroup, L"");
        odd.Set(nullptr, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, groupId, true, false);
        const int next = KAM_NextControlId() + 1;
        KAM_UIComponent_ptr entry = menu.AddRadioItem(odd, L"R", 1);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->GetControlId(), next);
        EXPECT_TRUE(odd.HasControlId(groupId));
        EXPECT_FALSE(odd.HasControlId(INT_MIN));
    }
    KAM_ContextMenuItem notAGroup(KAM_ContextMenuItem::kCommand, L"");
    EXPECT_FALSE(menu.AddRadioItem(notAGroup, L"R", 1));
}

TEST(ContextMenuItem, ShowsAndWritesItsParameterByKind) {
    ui_fixture::ListHolder holder;
    KAM_ParFactory::CreateWStringParameter(holder.list, "Title", L"Heading", 1);
    KAM_ParFactory::CreateBoolParameter(holder.list, "Flag", true, 1);
    KAM_ParFactory::CreateIntParameter(holder.list, "Mode", 2, 1);
    KAM_ParFactory::CreateDoubleParameter(holder.list, "Length", 1.0, 1);
    struct Case {
        int kind;
        const char* key;
        int value;
        const wchar_t* text;  // after the update
        bool checked;         // after the update
        bool flag;            // after a write
        int mode;             // after a write
    } cases[] = {
        {KAM_ContextMenuItem::kTitle, "Title", 0, L"Heading", false, true, 2},
        {KAM_ContextMenuItem::kCheck, "Flag", 0, L"T", true, false, 2},
        {KAM_ContextMenuItem::kCommand, "Flag", 0, L"T", false, false, 2},
        {KAM_ContextMenuItem::kRadio, "Mode", 2, L"T", true, true, 2},
        {KAM_ContextMenuItem::kRadio, "Mode", 5, L"T", false, true, 5},
        {KAM_ContextMenuItem::kRadioGroup, "Mode", 2, L"T", true, true, 2},
        {KAM_ContextMenuItem::kSeparator, "Flag", 0, L"T", false, true, 2},
        {KAM_ContextMenuItem::kCheck, "Mode", 0, L"T", false, true, 2},   // an int is no bool: unchecked
        {KAM_ContextMenuItem::kTitle, "Length", 0, L"", false, true, 2},  // no wide text: empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + c.key + std::to_string(c.value));
        holder.list->SetBoolValue("Flag", true, false);
        holder.list->SetIntValue("Mode", 2);
        KAM_ContextMenuItem item(c.kind, L"T");
        item.Set(nullptr, c.kind, L"T", false, c.value, -1, true, false);
        item.SetName(c.key);
        ASSERT_TRUE(KAM_BindByName(item, *holder.list, KAM_ControlBase_ptr()));
        item.UpdateFromParameter();
        EXPECT_EQ(std::wstring(item.GetText().c_str()), c.text);
        EXPECT_EQ(item.IsChecked(), c.checked);
        item.WriteToParameter(0, nullptr);
        EXPECT_EQ(holder.list->GetBoolValue("Flag"), c.flag);
        EXPECT_EQ(holder.list->GetIntValue("Mode"), c.mode);
    }
    // A parameter that is no value parameter leaves the entry alone.
    KAM_ParameterList_ptr sub = KAM_ParFactory::CreateParameterList(holder.list, "Sub", 1);
    KAM_ContextMenuItem item(KAM_ContextMenuItem::kCheck, L"T");
    item.Bind(KAM_ParameterBase_ptr(sub), KAM_ControlBase_ptr());
    item.UpdateFromParameter();
    item.WriteToParameter(0, nullptr);
    EXPECT_FALSE(item.IsChecked());
}

TEST(Menu, BuildsLevelsAndOwnsItsItemData) {
    ui_fixture::FixtureDialog owner;
    KAM_Menu menu;
    EXPECT_FALSE(menu.AppendItem(L"A", 1, 1, true, false)) << "nothing before a popup";
    ASSERT_TRUE(menu.CreatePopup(&owner));
    EXPECT_EQ(menu.GetOwner(), &owner);
    EXPECT_FALSE(menu.EndSubMenu()) << "the popup itself is no sub-menu";
    EXPECT_TRUE(menu.AppendItem(L"A", 101, 7, true, true));
    EXPECT_TRUE(menu.BeginSubMenu(L"Sub", 102, false));
    EXPECT_EQ(menu.GetDepth(), 2);
    EXPECT_TRUE(menu.AppendCheckItem(L"B", 103, 8, false, false, true));
    EXPECT_TRUE(menu.BeginSubMenu(L"Inner", 104, true));
    EXPECT_TRUE(menu.AppendRadioItem(L"C", 105, 9, true, true));
    EXPECT_TRUE(menu.EndSubMenu());
    EXPECT_TRUE(menu.AppendSeparator());
    EXPECT_TRUE(menu.EndSubMenu());
    EXPECT_EQ(menu.GetCurrentLevel(), menu.GetSafeHmenu());
    for (int id : {101, 103, 105}) {
        int value = -1;
        EXPECT_TRUE(menu.GetItemValue(id, value));
        EXPECT_EQ(value, id == 101 ? 7 : id == 103 ? 8 : 9);
    }
    int value = -1;
    EXPECT_FALSE(menu.GetItemValue(102, value)) << "a sub-menu item carries no data";
    EXPECT_EQ(value, -1);

    // An attached menu: items go into it; data this menu did not make is not read.
    const HMENU foreign = CreatePopupMenu();
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_DATA | MIIM_STRING;
    info.wID = 201;
    info.dwItemData = 0xBEEF;
    info.dwTypeData = const_cast<LPWSTR>(L"Old");
    ASSERT_TRUE(InsertMenuItemW(foreign, 0, TRUE, &info));
    const int live = WinLiveMenuCount();
    {
        KAM_Menu attached;
        ASSERT_TRUE(attached.AttachPopup(&owner, foreign));
        EXPECT_FALSE(attached.AttachPopup(&owner, foreign)) << "one menu per builder";
        EXPECT_TRUE(attached.AppendItem(L"New", 202, 3, true, false));
        EXPECT_EQ(GetMenuItemCount(foreign), 2);
        EXPECT_FALSE(attached.GetItemValue(201, value));
        EXPECT_TRUE(attached.GetItemValue(202, value));
        EXPECT_EQ(value, 3);
    }
    EXPECT_EQ(WinLiveMenuCount(), live - 1) << "the attached menu goes with the builder";
    KAM_Menu none;
    EXPECT_FALSE(none.AttachPopup(&owner, foreign));
}

TEST_F(ContextMenuTest, ThePopupFollowsTheEntriesByKindAndTheBoundParameters) {
    MenuDialog dialog;
    Open(dialog);
    for (const KAM_UIComponent_ptr& r : dialog.radios) EXPECT_TRUE(r->GetParameter()) << "bound by key on attach";
    const int live = WinLiveMenuCount();
    g_path.clear();
    int id = -5, value = -5;
    EXPECT_EQ(dialog.menu->Track(0, 0, id, value), 0) << "dismissed";
    EXPECT_EQ(id, 0);
    EXPECT_EQ(value, -5);
    EXPECT_EQ(dialog.adjusted, 1);
    EXPECT_EQ(dialog.adjustedMenu, dialog.menu.Get());

    const std::vector<WinMenuItem> shown = WinLastPopupMenu();
    std::vector<std::wstring> texts;
    for (const WinMenuItem& i : shown) texts.push_back(i.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Blend", L"", L"Flag", L"Reset", L"Zero", L"One", L"Two", L"More"}))
        << "the radio group itself is not shown";
    const WinMenuItem& title = shown[0];
    EXPECT_EQ(title.id, 0u);
    EXPECT_TRUE(title.state & MFS_GRAYED);
    EXPECT_EQ(title.data, 0u);
    EXPECT_TRUE(shown[1].type & MFT_SEPARATOR);
    const WinMenuItem* flag = Find(shown, L"Flag");
    EXPECT_TRUE(flag->state & MFS_CHECKED) << "the bool parameter ticks the check entry";
    EXPECT_NE(flag->data, 0u);
    const WinMenuItem* reset = Find(shown, L"Reset");
    EXPECT_TRUE(reset->state & MFS_DEFAULT);
    EXPECT_FALSE(reset->state & MFS_CHECKED);
    for (const wchar_t* name : {L"Zero", L"One", L"Two"}) {
        const WinMenuItem* r = Find(shown, name);
        EXPECT_TRUE(r->type & MFT_RADIOCHECK);
        EXPECT_EQ((r->state & MFS_CHECKED) != 0, std::wstring(name) == L"One") << "Mode is 1";
    }
    EXPECT_EQ(Find(shown, L"One")->id, static_cast<UINT>(dialog.group->GetControlId() + 2));
    const WinMenuItem* more = Find(shown, L"More");
    ASSERT_TRUE(more->has_submenu);
    ASSERT_EQ(more->submenu.size(), 1u);
    EXPECT_EQ(more->submenu[0].text, L"Deeper");
    ASSERT_TRUE(more->submenu[0].has_submenu);
    ASSERT_EQ(more->submenu[0].submenu.size(), 1u);
    EXPECT_EQ(more->submenu[0].submenu[0].text, L"Deep");

    // The title follows its wide-text parameter; the pick gives the entry's value too.
    KAM_ValueParameterUI_ptr t;
    ASSERT_TRUE(m_list->GetValueParameterUI("Title", t));
    t->SetWStringValue(L"Fillet", true);
    g_path = {L"More", L"Deeper", L"Deep"};
    EXPECT_EQ(dialog.menu->Track(0, 0, id, value), dialog.deep->GetControlId());
    EXPECT_EQ(id, dialog.deep->GetControlId());
    EXPECT_EQ(value, 0);
    EXPECT_EQ(WinLastPopupMenu()[0].text, L"Fillet");
    dialog.extraId = 999;
    g_path = {L"Extra"};
    EXPECT_EQ(dialog.menu->Track(0, 0, id, value), 999) << "the owner may add to the built popup";
    EXPECT_EQ(value, 77);
    EXPECT_EQ(WinLiveMenuCount(), live) << "every popup went with its showing";
}

TEST_F(ContextMenuTest, AnEndWithoutAStartShowsNothing) {
    MenuDialog dialog;
    Open(dialog);
    dialog.menu->EndSubMenu();
    dialog.menu->EndSubMenu();
    dialog.menu->EndSubMenu();  // one more than the starts
    g_path = {L"Reset"};
    int id = -5, value = -5;
    EXPECT_EQ(dialog.menu->Track(0, 0, id, value), 0);
    EXPECT_EQ(g_shown, 0);
    EXPECT_EQ(dialog.adjusted, 0);
    EXPECT_EQ(dialog.menu->TrackAndNotify(0, 0, 1, 2), 0);
    EXPECT_TRUE(dialog.notes.empty());
}

TEST_F(ContextMenuTest, TheChosenEntryReachesTheOwnerAndWritesItsParameter) {
    MenuDialog dialog;
    Open(dialog);
    ui_fixture::ChangeCounter changes;
    KAM_ValueParameterUI_ptr mode;
    ASSERT_TRUE(m_list->GetValueParameterUI("Mode", mode));
    changes.Watch(KAM_ParameterBase_ptr(mode));

    const int two = dialog.radios[2]->GetControlId();
    EXPECT_EQ(Pick(dialog, {L"Two"}), two);
    ASSERT_EQ(dialog.notes.size(), 1u);
    EXPECT_EQ(dialog.notes[0].chosen, two);
    EXPECT_EQ(dialog.notes[0].from, dialog.GetSafeHwnd()) << "the owner is the sender";
    EXPECT_EQ(dialog.notes[0].notifier, 4321);
    EXPECT_EQ(dialog.notes[0].code, 1500);
    EXPECT_EQ(m_list->GetIntValue("Mode"), 2);
    EXPECT_EQ(changes.m_count, 1);
    EXPECT_TRUE(Item(dialog.radios[2])->IsChecked()) << "the other entries of the key are refreshed";
    EXPECT_FALSE(Item(dialog.radios[1])->IsChecked());

    EXPECT_EQ(Pick(dialog, {L"Two"}), two);
    EXPECT_EQ(changes.m_count, 1) << "the checked entry again writes an unchanged value";

    EXPECT_EQ(Pick(dialog, {L"Reset"}), dialog.menu->GetItems()[3]->GetControlId());
    EXPECT_TRUE(m_list->GetBoolValue("Trigger")) << "a command entry flips its bool at every pick";
    (void)Pick(dialog, {L"Reset"});
    EXPECT_FALSE(m_list->GetBoolValue("Trigger"));
    (void)Pick(dialog, {L"Flag"});
    EXPECT_FALSE(m_list->GetBoolValue("Flag"));
    EXPECT_FALSE(Item(dialog.menu->GetItems()[2])->IsChecked());

    const size_t sent = dialog.notes.size();
    EXPECT_EQ(Pick(dialog, {}), 0);
    EXPECT_EQ(Pick(dialog, {L"Blend"}), 0) << "the greyed title";
    EXPECT_EQ(dialog.notes.size(), sent) << "no choice sends nothing";
    mode->Unsubscribe(&changes);
}

TEST_F(ContextMenuTest, ARegisteredGroupDoesNotTakeThePickOfItsEntries) {
    MenuDialog dialog;
    dialog.registerGroup = true;
    Open(dialog);
    EXPECT_TRUE(dialog.group->GetParameter());
    EXPECT_EQ(dialog.FindComponentById(dialog.radios[0]->GetControlId()).Get(), dialog.radios[0].Get());
    (void)Pick(dialog, {L"Zero"});
    EXPECT_EQ(m_list->GetIntValue("Mode"), 0) << "the entry's value, not the group's";
    (void)Pick(dialog, {L"Two"});
    EXPECT_EQ(m_list->GetIntValue("Mode"), 2);
}

TEST_F(ContextMenuTest, TheDefaultEntryIsSentWithoutShowingTheMenu) {
    MenuDialog dialog;
    Open(dialog);
    EXPECT_TRUE(dialog.menu->SendDefaultItem(7, 8));
    EXPECT_EQ(g_shown, 0);
    ASSERT_EQ(dialog.notes.size(), 1u);
    EXPECT_EQ(dialog.notes[0].chosen, dialog.menu->GetItems()[3]->GetControlId());
    EXPECT_EQ(dialog.notes[0].notifier, 7);
    EXPECT_EQ(dialog.notes[0].code, 8);
    EXPECT_TRUE(m_list->GetBoolValue("Trigger"));

    // A disabled default is not taken; without any the answer is false and nothing is sent.
    dialog.menu->GetItems()[3]->SetEnabled(false);
    EXPECT_FALSE(dialog.menu->SendDefaultItem(7, 8));
    KAM_ContextMenuItem later(KAM_ContextMenuItem::kCheck, L"Later");
    later.Set(nullptr, KAM_ContextMenuItem::kCheck, L"Later", true, 0, -1, true, false);
    const int laterId = dialog.menu->AddItemCopy(later)->GetControlId();
    EXPECT_EQ(laterId, later.GetControlId()) << "a copy keeps the source's id";
    EXPECT_TRUE(dialog.menu->SendDefaultItem(7, 8));
    EXPECT_EQ(dialog.notes.back().chosen, laterId);
    // A default with no id is found but sends nothing.
    KAM_ContextMenu bare;
    bare.SetOwner(&dialog);
    KAM_ContextMenuItem zero(KAM_ContextMenuItem::kCommand, L"Z");
    zero.Set(nullptr, KAM_ContextMenuItem::kCommand, L"Z", true, 0, 0, true, false);
    (void)bare.AddItemCopy(zero);
    const size_t sent = dialog.notes.size();
    EXPECT_TRUE(bare.SendDefaultItem(7, 8));
    EXPECT_EQ(dialog.notes.size(), sent);
    // Without an owner nothing can be sent.
    KAM_ContextMenu orphan;
    (void)orphan.AddItemCopy(later);
    EXPECT_TRUE(orphan.SendDefaultItem(7, 8));
    EXPECT_EQ(dialog.notes.size(), sent);
}

TEST_F(ContextMenuTest, EntriesOutliveTheMenuWhileHeldAndTheMenuItsOwnPick) {
    MenuDialog dialog;
    Open(dialog);
    KAM_UIComponent_ptr kept = dialog.radios[1];
    for (KAM_UIComponent_ptr& r : dialog.radios) r.Reset();
    dialog.group.Reset();
    dialog.deep.Reset();
    dialog.menu->SetOwner(&dialog);
    EXPECT_TRUE(dialog.menu->GetItems().empty()) << "a new owner empties the menu";
    EXPECT_EQ(kept->GetControlId(), dialog.FindComponentById(kept->GetControlId())->GetControlId())
        << "an entry still held, or still registered, stays whole";
    g_path = {L"One"};
    EXPECT_EQ(dialog.menu->TrackAndNotify(0, 0, 1, 2), 0) << "an empty menu shows nothing to pick";

    // Detach unregisters and unbinds the entries before the tools go.
    dialog.Detach();
    EXPECT_FALSE(kept->GetParameter());
    for (KAM_UIComponent* c : dialog.GetComponents()) EXPECT_FALSE(c->IsKindOf("KAM_ContextMenuItem"));
    EXPECT_EQ(kept->RefCount(), 1) << "only this test holds it now";

    // A pick that ends the run and releases the menu while it is being routed still finishes cleanly.
    dialog.AttachControl(MakeControl());
    dialog.dropMenuOnPick = true;
    for (KAM_UIComponent_ptr& r : dialog.radios) r.Reset();
    dialog.group.Reset();
    dialog.deep.Reset();
    KAM_ContextMenu* shown = dialog.menu.Get();
    g_path = {L"Reset"};
    EXPECT_GT(shown->TrackAndNotify(0, 0, 1, 2), 0);
    EXPECT_FALSE(dialog.menu);
    EXPECT_TRUE(m_list->GetBoolValue("Trigger"));
    EXPECT_TRUE(dialog.GetComponents().empty());
}

namespace {

// What the popup of a list of entries must be, built straight from the kinds' rules.
struct Expected {
    std::wstring text;
    UINT id = 0;
    bool separator = false, radio = false, greyed = false, checked = false, isDefault = false, data = false,
         sub = false;
    int value = 0;
    std::vector<Expected> children;
};

void ExpectSame(const std::vector<Expected>& want, const std::vector<WinMenuItem>& got, const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t k = 0; k < want.size(); ++k) {
        const Expected& w = want[k];
        const WinMenuItem& g = got[k];
        const std::string at = where + "/" + std::to_string(k);
        EXPECT_EQ(g.text, w.text) << at;
        EXPECT_EQ((g.type & MFT_SEPARATOR) != 0, w.separator) << at;
        if (w.separator) continue;
        EXPECT_EQ(g.id, w.id) << at;
        EXPECT_EQ((g.type & MFT_RADIOCHECK) != 0, w.radio) << at;
        EXPECT_EQ((g.state & MF_GRAYED) != 0, w.greyed) << at;
        EXPECT_EQ((g.state & MFS_CHECKED) != 0, w.checked) << at;
        EXPECT_EQ((g.state & MFS_DEFAULT) != 0, w.isDefault) << at;
        EXPECT_EQ(g.data != 0, w.data) << at;
        ASSERT_EQ(g.has_submenu, w.sub) << at;
        if (w.sub) ExpectSame(w.children, g.submenu, at);
    }
}

// The text paths of the entries a person can pick, with their ids and values.
void Pickable(const std::vector<Expected>& level, std::vector<std::wstring> path,
              std::vector<std::pair<std::vector<std::wstring>, const Expected*>>& out) {
    for (const Expected& e : level) {
        if (e.separator || e.greyed) continue;
        path.push_back(e.text);
        if (e.sub)
            Pickable(e.children, path, out);
        else
            out.push_back({path, &e});
        path.pop_back();
    }
}

}  // namespace

TEST_F(ContextMenuTest, RandomEntryListsBuildThePopupTheirKindsDescribe) {
    MenuDialog owner;
    ASSERT_TRUE(owner.Create(false));
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const int live = WinLiveMenuCount();
    int built = 0, refused = 0;
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE(run);
        KAM_ContextMenu menu;
        menu.SetOwner(&owner);
        std::vector<Expected> top;
        std::vector<std::vector<Expected>*> open{&top};
        bool invalid = false;
        const int count = 1 + static_cast<int>(next(24));
        for (int k = 0; k < count; ++k) {
            // Ends are drawn less often than starts, and sometimes one too many.
            static const int kinds[] = {0, 1, 1, 2, 3, 4, 4, 5, 5, 6, 7, 7};
            int kind = kinds[next(std::size(kinds))];
            if (kind == 0 && open.size() > 4) kind = 4;
            if (kind == 1 && open.size() == 1 && next(4) != 0) kind = 5;
            const std::wstring text = L"I" + std::to_wstring(k);
            const bool enabled = next(5) != 0, checked = next(2) != 0, isDefault = next(6) == 0;
            const int value = static_cast<int>(next(1000)) - 500, id = 60000 + run * 100 + k;
            KAM_ContextMenuItem source(kind, text.c_str());
            source.Set(nullptr, kind, text.c_str(), isDefault, value, id, enabled, checked);
            (void)menu.AddItemCopy(source);
            if (invalid) continue;
            Expected e;
            e.text = text;
            e.id = static_cast<UINT>(id);
            e.value = value;
            switch (kind) {
                case 0:
                    e.greyed = !enabled;
                    e.sub = true;
                    open.back()->push_back(e);
                    open.push_back(&open.back()->back().children);
                    continue;
                case 1:
                    if (open.size() == 1)
                        invalid = true;
                    else
                        open.pop_back();
                    continue;
                case 2: e.id = 0, e.greyed = true; break;
                case 3: e = Expected{}, e.separator = true; break;
                case 4: e.greyed = !enabled, e.isDefault = isDefault, e.data = true; break;
                case 5: e.greyed = !enabled, e.isDefault = isDefault, e.checked = checked, e.data = true; break;
                case 6: continue;
                default: e.radio = true, e.greyed = !enabled, e.checked = checked, e.data = true; break;
            }
            open.back()->push_back(e);
        }
        std::vector<std::pair<std::vector<std::wstring>, const Expected*>> picks;
        Pickable(top, {}, picks);
        const Expected* pick = nullptr;
        g_path.clear();
        if (!picks.empty()) {
            const auto& p = picks[next(static_cast<unsigned>(picks.size()))];
            g_path = p.first;
            pick = p.second;
        }
        const int shownBefore = g_shown;
        int id = -7, value = -7;
        const int chosen = menu.Track(0, 0, id, value);
        EXPECT_EQ(WinLiveMenuCount(), live);
        if (invalid) {
            ++refused;
            EXPECT_EQ(g_shown, shownBefore) << "nothing is shown";
            EXPECT_EQ(chosen, 0);
            continue;
        }
        ++built;
        ASSERT_EQ(g_shown, shownBefore + 1);
        ExpectSame(top, WinLastPopupMenu(), "");
        if (!pick) continue;
        EXPECT_EQ(chosen, static_cast<int>(pick->id));
        EXPECT_EQ(id, chosen);
        EXPECT_EQ(value, pick->value);
    }
    EXPECT_GT(built, 100) << refused;
    EXPECT_GT(refused, 20) << built;
}

// In the host: a script answers the popup with @popup, and the pick reaches the entry's parameter
// through the dialog's routing.
TEST(ContextMenuSession, AScriptPicksAnEntryOfTheShownMenu) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.gl = false;
    options.plugins = {KAM_UI_MENU_PLUGIN};
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    const std::string script =
        "TestMenuOpen\n"
        "TestMenuPick\n@popup \"Two\"\n"
        "TestMenuPick\n@popup \"more > DEEPER > Deep\"\n"
        "TestMenuPick\n@popup dismiss\n"
        "TestMenuPick\n@popup \"Blend\"\n"
        "TestMenuPick\n@popup \"Reset\"\n"
        "TestMenuDefault\n";
    EXPECT_EQ(session.RunScriptText(script, "menu.kam", folder.Path()), kamhost::kExitOk) << session.CommandWindow();
    const std::string window = session.CommandWindow();
    const char* shown[] = {
        "picked Two: Mode 2 Flag 1 Trigger 0",
        "picked Deep: Mode 2 Flag 1 Trigger 0",  // an entry bound to nothing writes nothing
        "picked none: Mode 2 Flag 1 Trigger 0",  // dismissed
        "picked none: Mode 2 Flag 1 Trigger 0",  // the greyed title
        "picked Reset: Mode 2 Flag 1 Trigger 1",
        "default sent: Mode 2 Flag 1 Trigger 0",  // the default entry without a popup
    };
    size_t at = 0;
    for (const char* line : shown) {
        at = window.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << window;
        ++at;
    }
    EXPECT_EQ(session.Finish(), kamhost::kExitOk) << session.CommandWindow();
    std::ifstream transcript(options.run_dir + "/transcript.jsonl");
    std::string record;
    int popups = 0;
    while (std::getline(transcript, record))
        if (record.find("\"kind\": \"popup\"") != std::string::npos ||
            record.find("\"kind\":\"popup\"") != std::string::npos)
            ++popups;
    EXPECT_EQ(popups, 5) << "one record a showing; the default entry shows none";
}
