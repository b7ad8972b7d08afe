// CDialog: templates registered control by control (and refused when malformed), modeless dialogs
// that hide on OK and Cancel, modal dialogs answered by their steps or cancelled without them, the
// owner disabled for exactly the modal loop, IsDialogMessage's keys and DDX_Control.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/afx_dialog.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_user_input.h"
#include "platform/windows/win_keyboard.h"

namespace {

constexpr UINT kTemplate = 2016;
constexpr int kEdit = 1001, kCheck = 1002, kApply = 1003, kDisabled = 1004;

// Registers the fixture template in a module of its own, pushed for the test's lifetime.
class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() : m_guard(&m_module) {
        EXPECT_TRUE(m_module.RegisterDialogTemplate(kTemplate, L"Fixture", WS_CAPTION | WS_SYSMENU, 0, 0, 100, 75));
        EXPECT_TRUE(m_module.AddDialogItem(kTemplate, L"Edit", L"", kEdit, WS_TABSTOP | WS_VISIBLE, 10, 20, 40, 14));
        EXPECT_TRUE(m_module.AddDialogItem(kTemplate, L"Static", L"label", kDialogStaticId, WS_VISIBLE, 0, 0, 10, 8));
        EXPECT_TRUE(
            m_module.AddDialogItem(kTemplate, L"Static", L"label 2", kDialogStaticId, WS_VISIBLE, 0, 10, 10, 8));
        EXPECT_TRUE(m_module.AddDialogItem(kTemplate, L"BUTTON", L"Check", kCheck,
                                           WS_TABSTOP | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 40, 40, 10));
        EXPECT_TRUE(m_module.AddDialogItem(kTemplate, L"Button", L"Off", kDisabled,
                                           WS_TABSTOP | WS_VISIBLE | WS_DISABLED, 60, 40, 30, 10));
        EXPECT_TRUE(
            m_module.AddDialogItem(kTemplate, L"Button", L"Apply", kApply, WS_TABSTOP | WS_VISIBLE, 5, 55, 30, 14));
        EXPECT_TRUE(m_module.AddDialogItem(kTemplate, L"Button", L"OK", IDOK,
                                           WS_TABSTOP | WS_VISIBLE | BS_DEFPUSHBUTTON, 40, 55, 25, 14));
        EXPECT_TRUE(
            m_module.AddDialogItem(kTemplate, L"Button", L"Cancel", IDCANCEL, WS_TABSTOP | WS_VISIBLE, 70, 55, 25, 14));
    }
    ~DialogFixture() override { AfxSetModalStep(nullptr, nullptr); }

    AFX_MODULE_STATE m_module{L"fixture"};
    AFX_MAINTAIN_STATE2 m_guard;
};

class FixtureDialog : public CDialog {
public:
    FixtureDialog() : CDialog(kTemplate) {}
    std::vector<std::string> log;
    CWnd edit;
    BOOL OnInitDialog() override {
        log.push_back(edit.m_hWnd ? "init attached" : "init");
        const BOOL r = CDialog::OnInitDialog();
        log.push_back(edit.m_hWnd ? "exchanged" : "not exchanged");
        return r;
    }
    void OnOK() override {
        log.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override {
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    void OnApply() { log.push_back("apply"); }
    void OnDestroy() {
        log.push_back("destroy");
        CDialog::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kEdit, edit); }
};
BEGIN_MESSAGE_MAP(FixtureDialog, CDialog)
ON_BN_CLICKED(kApply, OnApply)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(DialogFixture, TemplatesRefuseWhatWouldBeAmbiguous) {
    EXPECT_FALSE(m_module.RegisterDialogTemplate(kTemplate, L"again", 0, 0, 0, 1, 1));       // id taken
    EXPECT_FALSE(m_module.AddDialogItem(999, L"Button", L"x", 5, 0, 0, 0, 1, 1));            // no such template
    EXPECT_FALSE(m_module.AddDialogItem(kTemplate, L"Button", L"x", kEdit, 0, 0, 0, 1, 1));  // id used twice
    EXPECT_FALSE(m_module.AddDialogItem(kTemplate, L"", L"x", 77, 0, 0, 0, 1, 1));
    EXPECT_EQ(m_module.FindDialogTemplate(kTemplate)->items.size(), 8u);  // nothing of the refusals stays
    AFX_MODULE_STATE other(L"other");
    AFX_MANAGE_STATE(&other);
    CDialog d;
    EXPECT_FALSE(d.Create(kTemplate));  // another module's template is not found
    EXPECT_EQ(d.m_hWnd, nullptr);
    EXPECT_EQ(d.DoModal(), -1);
}

TEST_F(DialogFixture, ControlsArePlacedInDialogUnitsOnFixedBaseUnits) {
    FixtureDialog d;
    ASSERT_TRUE(d.Create(kTemplate));
    RECT r;
    ASSERT_TRUE(::GetWindowRect(::GetDlgItem(d.m_hWnd, kEdit), &r));
    RECT dialog;
    ASSERT_TRUE(::GetWindowRect(d.m_hWnd, &dialog));
    // x * 6 / 4 and y * 13 / 8, rounded: 10,20 40x14 -> 15,33 60x23 (32.5 and 22.75 rounded).
    EXPECT_EQ(r.left - dialog.left, 15);
    EXPECT_EQ(r.top - dialog.top, 33);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, 23);
    EXPECT_EQ(dialog.right - dialog.left, 150);
    EXPECT_EQ(dialog.bottom - dialog.top, 122);  // 75 * 13 / 8 = 121.875
    EXPECT_EQ(AfxDialogUnitsToPixelsY(-3), -5);  // half away from zero on both sides
}

TEST_F(DialogFixture, ModelessInitialisesOnceAndHidesOnOkAndCancel) {
    FixtureDialog d;
    ASSERT_TRUE(d.Create(kTemplate));
    EXPECT_EQ(d.log, (std::vector<std::string>{"init", "exchanged"}));
    EXPECT_TRUE(d.edit.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(d.m_hWnd, kEdit)), &d.edit);
    EXPECT_EQ(::GetFocus(), d.edit.m_hWnd);  // the first tab stop
    EXPECT_FALSE(d.IsWindowVisible());       // the template is not WS_VISIBLE
    d.ShowWindow(SW_SHOW);
    d.log.clear();
    EXPECT_TRUE(WinUserClick(::GetDlgItem(d.m_hWnd, kApply)));
    EXPECT_TRUE(WinUserClick(::GetDlgItem(d.m_hWnd, IDOK)));
    EXPECT_FALSE(d.IsWindowVisible());
    EXPECT_TRUE(::IsWindow(d.m_hWnd));  // hidden, not destroyed
    d.ShowWindow(SW_SHOW);
    EXPECT_TRUE(WinUserClose(d.m_hWnd));  // the close box is Cancel
    EXPECT_EQ(d.log, (std::vector<std::string>{"apply", "ok", "cancel"}));
    EXPECT_FALSE(d.IsWindowVisible());
    // Greyed, the close box does nothing.
    d.ShowWindow(SW_SHOW);
    (void)EnableMenuItem(GetSystemMenu(d.m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_TRUE(WinUserClose(d.m_hWnd));
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(d.log.size(), 3u);
}

TEST_F(DialogFixture, DialogKeysMoveFocusAndAnswerEnterAndEscape) {
    FixtureDialog d;
    ASSERT_TRUE(d.Create(kTemplate));
    d.ShowWindow(SW_SHOW);
    const HWND edit = ::GetDlgItem(d.m_hWnd, kEdit), check = ::GetDlgItem(d.m_hWnd, kCheck),
               apply = ::GetDlgItem(d.m_hWnd, kApply), cancel = ::GetDlgItem(d.m_hWnd, IDCANCEL);
    auto key = [&](int vk) {
        MSG m{::GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0, 0, {0, 0}};
        return d.PreTranslateMessage(&m);
    };
    d.log.clear();
    EXPECT_TRUE(key(VK_TAB));
    EXPECT_EQ(::GetFocus(), check);
    EXPECT_TRUE(key(VK_TAB));  // the disabled button is passed over
    EXPECT_EQ(::GetFocus(), apply);
    WinSetKeyDown(VK_SHIFT, true);
    EXPECT_TRUE(key(VK_TAB));
    WinSetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(::GetFocus(), check);
    (void)::SetFocus(cancel);
    EXPECT_TRUE(key(VK_TAB));  // wraps round
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_TRUE(key(VK_RETURN));  // not on a push button: the default button
    d.ShowWindow(SW_SHOW);
    (void)::SetFocus(apply);
    EXPECT_TRUE(key(VK_RETURN));  // on a push button: that one
    EXPECT_TRUE(key(VK_ESCAPE));
    EXPECT_EQ(d.log, (std::vector<std::string>{"ok", "apply", "cancel"}));
    // Another window's message is not the dialog's.
    MSG other{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(d.IsDialogMessage(&other));
    MSG mouse{edit, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(d.PreTranslateMessage(&mouse));  // only key input goes through the dialog keys
}

struct Steps {
    std::vector<std::function<void()>> actions;
    size_t next = 0;
    static bool Run(void* self) {
        Steps& s = *static_cast<Steps*>(self);
        if (s.next == s.actions.size()) return false;
        s.actions[s.next++]();
        return true;
    }
};

TEST_F(DialogFixture, ModalRunsItsStepsWithTheOwnerDisabledUntilEnded) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr));
    FixtureDialog d;
    d.m_pParentWnd = &owner;
    Steps steps;
    bool owner_enabled_inside = true, visible_inside = false;
    steps.actions.push_back([&] {
        owner_enabled_inside = owner.IsWindowEnabled();
        const HWND dialog = ::WinFindTopLevelWindow(L"Fixture");
        visible_inside = dialog && ::IsWindowVisible(dialog);
        EXPECT_TRUE(WinUserClick(::GetDlgItem(dialog, kApply)));
    });
    steps.actions.push_back(
        [&] { EXPECT_TRUE(WinUserClick(::GetDlgItem(::WinFindTopLevelWindow(L"Fixture"), IDOK))); });
    steps.actions.push_back([&] { ADD_FAILURE() << "a step after the dialog ended"; });
    AfxSetModalStep(&Steps::Run, &steps);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_TRUE(visible_inside);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(d.m_hWnd, nullptr);  // a modal dialog is destroyed when it ends
    EXPECT_EQ(d.log, (std::vector<std::string>{"init", "exchanged", "apply", "ok", "destroy"}));
    EXPECT_EQ(steps.next, 2u);
}

TEST_F(DialogFixture, ModalWithoutAnswersIsCancelled) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    FixtureDialog d;
    d.m_pParentWnd = &owner;
    Steps steps;  // the script ends inside the dialog after one line that does nothing to it
    steps.actions.push_back([] {});
    AfxSetModalStep(&Steps::Run, &steps);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.log, (std::vector<std::string>{"init", "exchanged", "cancel", "destroy"}));
    EXPECT_TRUE(owner.IsWindowEnabled());
    AfxSetModalStep(nullptr, nullptr);  // no host at all: cancelled at once
    FixtureDialog again;
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    // An owner disabled before stays disabled.
    owner.EnableWindow(FALSE);
    FixtureDialog third;
    third.m_pParentWnd = &owner;
    EXPECT_EQ(third.DoModal(), IDCANCEL);
    EXPECT_FALSE(owner.IsWindowEnabled());
}

TEST_F(DialogFixture, MissingControlFailsTheExchange) {
    class Missing : public CDialog {
    public:
        CWnd ghost;
        void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 4242, ghost); }
    } d;
    ASSERT_TRUE(d.Create(kTemplate));
    EXPECT_EQ(d.ghost.m_hWnd, nullptr);
    EXPECT_FALSE(d.UpdateData(TRUE));
}

}  // namespace
