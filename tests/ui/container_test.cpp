// The container's relay of its parts' notifications, the lock button's click order and settings, and
// the separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "platform/mfc/afx_module_state.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/lock_button.h"

namespace {

using ui_fixture::ChangeCounter;
using ui_fixture::FixtureDialog;
using ui_fixture::ListHolder;

TEST(Container, IsAChildOfTheDialogWithItsWidth) {
    FixtureDialog dialog;
    KAM_Container narrow, wide;
    ASSERT_TRUE(narrow.Create(&dialog, -1));
    ASSERT_TRUE(wide.Create(&dialog, 120, narrow.GetControlId()));
    CRect r;
    narrow.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 40);
    EXPECT_EQ(r.Height(), 21);
    wide.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 120);
    EXPECT_EQ(wide.GetParent(), &dialog);  // the parent item is only recorded
    EXPECT_EQ(wide.GetParentItemId(), narrow.GetControlId());
    EXPECT_TRUE(wide.GetExStyle() & WS_EX_CONTROLPARENT);
}

// A part's click reaches the dialog with the part's own id and window, and is routed there as the
// composite's click; it reaches the part's reflected handler only afterwards.
TEST(Container, RelaysCommandsAndNotifiesUnchanged) {
    FixtureDialog dialog;
    KAM_Container box;
    ASSERT_TRUE(box.Create(&dialog, 200));
    dialog.Register(box);
    KAM_Button part;
    ASSERT_TRUE(part.Create(&dialog, L"Part", -1, box.GetControlId()));
    ASSERT_EQ(part.GetParent(), &box);
    ASSERT_TRUE(WinUserClick(part.GetSafeHwnd()));
    ASSERT_EQ(dialog.m_received.size(), 1u);
    EXPECT_EQ(dialog.m_received[0].message, WM_COMMAND);
    EXPECT_EQ(dialog.m_received[0].wParam, MAKEWPARAM(part.GetControlId(), BN_CLICKED));
    EXPECT_EQ(dialog.m_received[0].lParam, reinterpret_cast<LPARAM>(part.GetSafeHwnd()));
    NMHDR header{part.GetSafeHwnd(), static_cast<UINT_PTR>(part.GetControlId()), 77u};
    (void)box.SendMessage(WM_NOTIFY, static_cast<WPARAM>(part.GetControlId()), reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(dialog.m_received.size(), 2u);
    EXPECT_EQ(dialog.m_received[1].message, WM_NOTIFY);
    EXPECT_EQ(dialog.m_received[1].lParam, reinterpret_cast<LPARAM>(&header));
}

// A scroll the part does not take goes on to the dialog; one of the container's own bars (no control
// window) does not.
TEST(Container, ForwardsScrollsOfControlsOnly) {
    FixtureDialog dialog;
    KAM_Container box;
    ASSERT_TRUE(box.Create(&dialog, 200));
    KAM_Button part;
    ASSERT_TRUE(part.Create(&dialog, L"Part", -1, box.GetControlId()));
    (void)box.SendMessage(WM_HSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(part.GetSafeHwnd()));
    (void)box.SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
    ASSERT_EQ(dialog.m_received.size(), 1u);
    EXPECT_EQ(dialog.m_received[0].message, WM_HSCROLL);
    EXPECT_EQ(dialog.m_received[0].lParam, reinterpret_cast<LPARAM>(part.GetSafeHwnd()));
}

// The dialog routes the click first (writing the state from before it: no change), the reflected
// handler then toggles and writes the new state: each click one write, with notification.
TEST(LockButton, DialogRoutingFirstThenTheToggleIsWritten) {
    AfxGetModuleState()->RegisterIcon(KAM_LockButton::kLockedIcon, 26, 20);
    AfxGetModuleState()->RegisterIcon(KAM_LockButton::kUnlockedIcon, 26, 20);
    ChangeCounter changes;
    ListHolder h;
    KAM_ParameterBase_ptr locked = KAM_ParFactory::CreateBoolParameter(h.list, "Lock", false, 1);
    changes.Watch(locked);
    FixtureDialog dialog;
    KAM_LockButton lock;
    ASSERT_TRUE(lock.Create(&dialog));
    EXPECT_EQ(lock.GetIcon(), nullptr);  // no state yet
    CRect r;
    lock.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 26);
    EXPECT_EQ(r.Height(), 20);
    lock.SetName("Lock");
    dialog.Register(lock);
    dialog.Attach(h.list);
    EXPECT_FALSE(lock.IsLocked());
    const HICON unlocked = lock.GetIcon();
    EXPECT_TRUE(unlocked);
    std::vector<bool> atRouting;  // the state the dialog's routing sees: the one before the click
    dialog.m_onRoute = [&](KAM_UIComponent&) { atRouting.push_back(lock.IsLocked()); };
    for (bool expected : {true, false}) {
        ASSERT_TRUE(WinUserClick(lock.GetSafeHwnd()));
        EXPECT_EQ(lock.IsLocked(), expected);
        EXPECT_EQ(KAM_ValueParameter_ptr(locked)->GetBoolValue(), expected);
    }
    EXPECT_EQ(changes.m_count, 2);
    EXPECT_EQ(atRouting, (std::vector<bool>{false, true}));
    EXPECT_EQ(lock.GetIcon(), unlocked);
    lock.SetState(true);
    EXPECT_NE(lock.GetIcon(), unlocked);
}

TEST(LockButton, RemembersItsStateInTheSettings) {
    KAM_TestFolder folder;
    CreateSettingsStore();
    struct Drop {
        ~Drop() { KAM_Settings::DeleteInstance(); }
    } drop;
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    ASSERT_TRUE(store);
    FixtureDialog dialog;
    dialog.m_settingsFile = L"LockTest.ini";
    {
        KAM_LockButton keyless;
        ASSERT_TRUE(keyless.Create(&dialog));
        EXPECT_FALSE(keyless.ReadFromSettings());
        EXPECT_FALSE(keyless.WriteToSettings());
        EXPECT_FALSE(keyless.IsLocked());
    }
    ASSERT_TRUE(store->SetInt(L"Lock.State", 2, L"LockTest.ini", L"Blend"));
    KAM_LockButton lock;
    lock.SetSettingsKey(L"Lock.State", L"Blend");
    lock.SetOwnerWindow(&dialog);
    ASSERT_TRUE(lock.Create(&dialog));
    EXPECT_TRUE(lock.IsLocked());  // 2 reads as locked
    lock.SetState(false);
    ASSERT_TRUE(lock.WriteToSettings());
    int stored = -1;
    ASSERT_TRUE(store->GetInt(L"Lock.State", stored, -1, L"LockTest.ini", L"Blend"));
    EXPECT_EQ(stored, 0);
    KAM_LockButton missing;
    missing.SetSettingsKey(L"Other.State", L"Blend");
    ASSERT_TRUE(missing.Create(&dialog));
    EXPECT_FALSE(missing.ReadFromSettings());
}

TEST(Separator, StartsAsALineOfItsDirection) {
    FixtureDialog dialog;
    KAM_Separator across, down;
    ASSERT_TRUE(across.Create(&dialog, true));
    ASSERT_TRUE(down.Create(&dialog, false));
    CRect r;
    across.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 21);
    EXPECT_EQ(r.Height(), 1);
    EXPECT_EQ(across.GetStyle() & 0x1F, SS_ETCHEDHORZ);
    down.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 1);
    EXPECT_EQ(r.Height(), 21);
    EXPECT_EQ(down.GetStyle() & 0x1F, SS_ETCHEDVERT);
}

}  // namespace
