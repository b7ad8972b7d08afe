// The command dialog: the header column by flags, binding by name to an attached control, routing of
// notifications into parameters with the forced transaction modes, refresh by name, the wait cursor
// on the virtual clock, settings of descendant widgets on OK, and progress routed from a worker.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "document/events/model_event_handler.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_thread.h"
#include "platform/windows/win_time.h"
#include "platform/windows/user/win_message_box.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "platform/windows/user/win_user_input.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/slider.h"
#include "ui/slider_edit.h"
#include "tests/support/temp_folder.h"

namespace {

// A widget without a window of its own: it writes its value into the bound double and counts what the
// dialog asks of it, with the control's forced mode at each write.
class ValueWidget : public KAM_2DUIComponent {
public:
    ValueWidget() { m_controlId = KAM_NextControlId(); }
    void WriteToParameter(int, NMHDR*) override {
        auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
        modes.push_back(m_control ? m_control->GetForcedTransactionMode() : -1);
        if (p) p->SetDoubleValue(value, true);
    }
    void UpdateFromParameter() override {
        ++updates;
        if (auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get())) shown = p->GetDoubleValue();
    }
    void SetEnabled(bool on) override { enabled = on; }
    double value = 0, shown = 0;
    int updates = 0;
    bool enabled = true;
    std::vector<int> modes;
};

// A window that keeps its state in the settings, named as the check box or the slider is.
template <const char* Kind>
class PersistingWindow : public CWnd, public KAM_2DUIComponent {
public:
    using CObject::IsKindOf;
    bool IsKindOf(const char* name) const override {
        return std::string(name) == Kind || KAM_2DUIComponent::IsKindOf(name);
    }
    bool Make(CWnd* parent) {
        return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), parent,
                            static_cast<UINT>(KAM_NextControlId()));
    }
    bool WriteToSettings() override {
        ++writes;
        return true;
    }
    int writes = 0;
};
constexpr char kCheckKind[] = "KAM_CheckBox";
constexpr char kSliderKind[] = "KAM_Slider";

class RecordingControl : public KAM_CmdControlBase {
public:
    RecordingControl(const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
        : KAM_CmdControlBase(1, op, list) {}
    void UpdateEnableStates() override {}
    void StartDynamic(const KAM_String& name) override { log.push_back(std::string("start ") + name.c_str()); }
    void EndDynamic(const KAM_String& name) override {
        log.push_back(std::string("end ") + name.c_str() + " mode " + std::to_string(GetForcedTransactionMode()));
    }
    bool QueryFinishOnSave(bool& ok) override {
        ok = true;
        return true;
    }
    std::vector<std::string> log;
};

class WorkOperator : public KAM_CmdOperatorBase {
public:
    WorkOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("Work", 1);
        KAM_ParFactory::CreateDoubleParameter(m_parameterList, "Distance", 1.0, 1);
        KAM_ParFactory::CreateIntParameter(m_parameterList, "Count", 3, 1);
        KAM_ParFactory::CreateBoolParameter(m_parameterList, "Flag", true, 1);
        (void)AddProgressInfo("Work");
    }
    int Execute(int) override { return 0; }
};

class ProgressWidget : public KAM_2DUIComponent, public KAM_ProgressDisplay {
public:
    const KAM_String& GetProgressName() const override { return m_progressName; }
    void SetProgressName(const KAM_String& name) override { m_progressName = name; }
    const KAM_ThreadProgressInfo_ptr& GetProgressInfo() const override { return m_info; }
    void SetProgressInfo(const KAM_ThreadProgressInfo_ptr& info) override { m_info = info; }
    void ShowProgress(int code) override {
        threads.push_back(GetCurrentThreadId());
        codes.push_back(code);
        if (code == KAM_ProgressInfoEvent::TextChanged) text = m_info->GetText();
    }
    KAM_String m_progressName;
    KAM_ThreadProgressInfo_ptr m_info;
    std::vector<DWORD> threads;
    std::vector<int> codes;
    KAM_WString text;
};

class TestDialog : public KAM_Dialog {
public:
    TestDialog(int flags, const wchar_t* title = L"Test") : KAM_Dialog(nullptr, title, flags) {}
    void CreateControls(ETSLayoutPane& pane) override {
        AddComponent(&distance, "Distance");
        AddComponent(&twin, "Distance");
        AddComponent(&count, "Count");
        AddComponent(&unknown, "NoSuchKey");
        AddProgress(&progress, "Work");
        (void)check.Make(this);
        (void)container.Create(this, 60);
        (void)slider.Make(&container);  // a grandchild, as inside a slider edit
        pane.AddGrowingGap(40);
    }
    void OnOkHook() override { ++okHooks; }
    KAM_Bitmap& Picture() { return m_headerBitmap; }
    ValueWidget distance, twin, count, unknown;
    ProgressWidget progress;
    PersistingWindow<kCheckKind> check;
    PersistingWindow<kSliderKind> slider;
    KAM_Container container;
    int okHooks = 0;
};

class DialogTest : public ::testing::Test {
protected:
    DialogTest() : m_guard(&m_module), m_app(L"DialogTest") {
        EXPECT_TRUE(m_module.RegisterDialogTemplate(KAM_Dialog::kResizableTemplate, L"Dialog",
                                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 78, 63));
        EXPECT_TRUE(m_module.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog",
                                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 75));
        EXPECT_TRUE(m_module.RegisterBitmap(KAM_Dialog::kHeaderBitmap, 66, 43));
        EXPECT_TRUE(m_module.RegisterIcon(KAM_Dialog::kUndoIcon, 16, 16));
        EXPECT_TRUE(m_module.RegisterIcon(KAM_Dialog::kRedoIcon, 16, 16));
        // One folder per process: ctest runs the cases of this fixture side by side, and a shared
        // profile would be removed under a case that is between writing and reading it.
        m_folder = ::testing::TempDir() + "dialog_test." + std::to_string(::getpid());
        std::filesystem::create_directories(m_folder);
        m_profile = std::wstring(m_folder.begin(), m_folder.end()) + L"/profile.ini";
        std::filesystem::remove(m_folder + "/profile.ini");
        m_app.m_pszProfileName = m_profile.c_str();
    }

    KAM_Ptr<RecordingControl> MakeControl() {
        m_op = KAM_CmdOperatorBase_ptr::Adopt(new WorkOperator);
        m_list = KAM_ParameterListUI_ptr::Adopt(
            new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), m_op->GetParameterList()));
        return KAM_Ptr<RecordingControl>::Adopt(new RecordingControl(m_op, m_list));
    }
    static CRect Rect(CWnd& dialog, CWnd& child) {
        CRect r;
        child.GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        return r;
    }
    ~DialogTest() override {
        if (m_list) m_list->Invalidate();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    AFX_MODULE_STATE m_module{L"dialog fixture"};
    AFX_MAINTAIN_STATE2 m_guard;
    CWinApp m_app;
    std::string m_folder;
    std::wstring m_profile;
    KAM_CmdOperatorBase_ptr m_op;
    KAM_ParameterListUI_ptr m_list;
};

TEST_F(DialogTest, HeaderColumnByFlags) {
    struct Case {
        int flags;
        bool header;
        int gap;  // between the Undo row and the picture
    } cases[] = {{30, true, 4}, {62, true, 0}, {0, false, 0}, {6, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TestDialog dialog(c.flags);
        ASSERT_TRUE(dialog.Create(false));
        EXPECT_EQ(dialog.m_nIDTemplate, KAM_Dialog::kFixedTemplate);
        KAM_Button& ok = dialog.HeaderButton(KAM_Dialog::kOk);
        EXPECT_EQ(ok.GetSafeHwnd() != nullptr, c.header);
        if (!c.header) continue;
        (void)dialog.SetWindowPos(nullptr, 0, 0, 400, 360, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(ok.GetDlgCtrlID(), IDOK);
        EXPECT_EQ(dialog.HeaderButton(KAM_Dialog::kCancel).GetDlgCtrlID(), IDCANCEL);
        CRect client;
        dialog.GetClientRect(&client);
        const CRect okRect = Rect(dialog, ok), cancel = Rect(dialog, dialog.HeaderButton(KAM_Dialog::kCancel));
        EXPECT_LT(cancel.bottom, okRect.top + 1);
        EXPECT_GE(okRect.left, client.Width() / 2) << "the column sits on the right";
        const CRect picture = Rect(dialog, dialog.Picture());
        EXPECT_LE(picture.bottom, cancel.top);
        if (!(c.flags & KAM_Dialog::kUndoRedo)) {
            EXPECT_EQ(dialog.HeaderButton(KAM_Dialog::kUndoRedo).GetSafeHwnd(), nullptr);
            continue;
        }
        const CRect undo = Rect(dialog, dialog.HeaderButton(KAM_Dialog::kUndoRedo));
        const CRect redo = Rect(dialog, dialog.HeaderButton(KAM_Dialog::kNoGap));
        EXPECT_EQ(undo.top, redo.top);
        EXPECT_LE(undo.right, redo.left);
        EXPECT_EQ(picture.top - undo.bottom, c.gap);
        const CRect apply = Rect(dialog, dialog.HeaderButton(KAM_Dialog::kApply));
        EXPECT_GT(apply.top, picture.bottom + 10) << "free space above Apply";
        EXPECT_LE(apply.bottom, cancel.top);
    }
}

// A dialog that logs what reaches its command hook.
class HookDialog : public KAM_Dialog {
public:
    HookDialog() : KAM_Dialog(nullptr, L"Hooks", 0) {}
    void OnCommandHook(int code, int id, NMHDR* record) override { hooks.push_back({code, id, record}); }
    struct Hook {
        int code, id;
        NMHDR* record;
    };
    std::vector<Hook> hooks;
};

// The list kit's messages that a table widget forwards (a cell click, the ends of its in-place edits
// and its own message before a combo cell) reach the command routing with the message as the code;
// the kit's others, and their neighbours, do not.
TEST_F(DialogTest, ListKitMessagesReachTheCommandHookByTheirNumber) {
    HookDialog dialog;
    ASSERT_TRUE(dialog.Create(false));
    NMHDR record{nullptr, 0, 0};
    for (UINT message = 3002; message <= 3012; ++message) {
        SCOPED_TRACE(message);
        dialog.hooks.clear();
        (void)dialog.SendMessage(message, MAKEWPARAM(77, 5), reinterpret_cast<LPARAM>(&record));
        const bool forwarded = message == 3005 || (message >= 3008 && message <= 3011);
        ASSERT_EQ(dialog.hooks.size(), forwarded ? 1u : 0u);
        if (!forwarded) continue;
        EXPECT_EQ(dialog.hooks[0].code, static_cast<int>(message));
        EXPECT_EQ(dialog.hooks[0].id, 77) << "the low word of wParam";
        EXPECT_EQ(dialog.hooks[0].record, &record);
    }
}

TEST_F(DialogTest, AttachBindsByNameRoutesWritesAndRefreshesTheOthersOfTheKey) {
    TestDialog dialog(30);
    ASSERT_TRUE(dialog.Create(false));
    KAM_Ptr<RecordingControl> control = MakeControl();
    control->setTransactionMode(9);
    dialog.AttachControl(KAM_ControlBase_ptr(control));
    EXPECT_TRUE(dialog.distance.GetParameter());
    EXPECT_TRUE(dialog.count.GetParameter());
    EXPECT_FALSE(dialog.unknown.GetParameter()) << "an unknown name stays unbound";
    EXPECT_EQ(dialog.unknown.updates, 0);
    EXPECT_DOUBLE_EQ(dialog.distance.shown, 1.0);
    EXPECT_FALSE(dialog.HeaderButton(KAM_Dialog::kUndoRedo).IsWindowEnabled());
    EXPECT_FALSE(dialog.HeaderButton(KAM_Dialog::kNoGap).IsWindowEnabled());

    const int twinBefore = dialog.twin.updates, distanceBefore = dialog.distance.updates;
    dialog.distance.value = 2.5;
    (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(dialog.distance.GetControlId(), EN_CHANGE), 0);
    EXPECT_EQ(dialog.distance.modes, (std::vector<int>{0}));
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 2.5);
    EXPECT_EQ(dialog.twin.updates, twinBefore + 1);
    EXPECT_DOUBLE_EQ(dialog.twin.shown, 2.5);
    EXPECT_EQ(dialog.distance.updates, distanceBefore + 1) << "the writer refreshes as an ordinary key member";

    // A drag: the phases come as notification records.
    dialog.distance.modes.clear();
    for (int phase : {846, 847, 847, 848}) {
        NMHDR record{nullptr, static_cast<UINT_PTR>(dialog.distance.GetControlId()), static_cast<UINT>(phase)};
        dialog.distance.value += 1;
        dialog.HandleCommand(phase, dialog.distance.GetControlId(), &record);
    }
    EXPECT_EQ(dialog.distance.modes, (std::vector<int>{2, 3, 3, 3}));
    EXPECT_EQ(control->log, (std::vector<std::string>{"start Distance", "end Distance mode 4"}));

    // The control's button events and a parameter's attributes.
    control->SetButtonEnabled(kAttributeUndoButton, true);
    EXPECT_TRUE(dialog.HeaderButton(KAM_Dialog::kUndoRedo).IsWindowEnabled());
    control->SetButtonEnabled(kAttributeCancelButton, false);
    EXPECT_FALSE(dialog.HeaderButton(KAM_Dialog::kCancel).IsWindowEnabled());
    EXPECT_TRUE(GetMenuState(GetSystemMenu(dialog.GetSafeHwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    (void)dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(dialog.GetAttachedControl()) << "the greyed close box does nothing";
    KAM_ValueParameterUI_ptr count;
    ASSERT_TRUE(m_list->GetValueParameterUI("Count", count));
    KAM_UIAttributes off;
    off.m_enabled = false;
    dialog.ApplyAttributeChange(KAM_ParameterBase_ptr(count), off);
    EXPECT_FALSE(dialog.count.enabled);
    EXPECT_TRUE(dialog.distance.enabled);

    dialog.Detach();
    EXPECT_FALSE(dialog.distance.GetParameter());
    EXPECT_FALSE(dialog.GetAttachedControl());
    EXPECT_EQ(dialog.GetComponents().size(), 4u) << "registrations stay for the next run";
}

TEST_F(DialogTest, RegistrationIgnoresASecondComponentOfOneIdButNeverIdMinusOne) {
    TestDialog dialog(0);
    ValueWidget a, b;
    b.SetControlId(a.GetControlId());
    const std::string before = b.GetName().c_str();
    dialog.AddComponent(&a, "A");
    dialog.AddComponent(&b, "B");
    EXPECT_EQ(dialog.GetComponents().size(), 1u);
    EXPECT_EQ(b.GetName().c_str(), before) << "the ignored one keeps its name";
    a.SetControlId(-1);
    ValueWidget c;
    c.SetControlId(-1);
    dialog.AddComponent(&c, "C");
    EXPECT_EQ(dialog.GetComponents().size(), 2u);
    EXPECT_EQ(dialog.FindComponentById(-1).Get(), &a);
}

TEST_F(DialogTest, ASecondAttachFinishesTheFirstRunWithOkAndOkWritesDescendantSettings) {
    TestDialog dialog(30);
    ASSERT_TRUE(dialog.Create(false));
    KAM_Ptr<RecordingControl> first = MakeControl();
    dialog.AttachControl(KAM_ControlBase_ptr(first));
    dialog.SetClosed(false);
    KAM_Ptr<RecordingControl> second = MakeControl();
    dialog.AttachControl(KAM_ControlBase_ptr(second));
    EXPECT_EQ(first->GetState(), KAM_ControlBase::kClosedAfterOk);
    EXPECT_EQ(dialog.okHooks, 1);
    EXPECT_EQ(dialog.check.writes, 1);
    EXPECT_EQ(dialog.slider.writes, 1) << "a slider inside a composite is a grandchild of the dialog";
    EXPECT_EQ(dialog.GetAttachedControl().Get(), second.Get());
    EXPECT_TRUE(dialog.IsClosed());

    dialog.OnCancel();
    EXPECT_EQ(second->GetState(), KAM_ControlBase::kClosedAfterCancel);
    EXPECT_EQ(dialog.check.writes, 1) << "Cancel writes no settings";
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_TRUE(dialog.GetSafeHwnd()) << "hidden, not destroyed";
}

TEST_F(DialogTest, AChildDialogBindsThroughItsParentButNeverClosesTheControlNorWatchesItsTimer) {
    TestDialog parent(30), child(0, L"Child");
    ASSERT_TRUE(parent.Create(false));
    child.SetParentDialog(&parent);
    parent.AddChildDialog(&child);
    parent.AddChildDialog(&child);
    ASSERT_TRUE(child.Create(false));
    KAM_Ptr<RecordingControl> control = MakeControl();
    parent.AttachControl(KAM_ControlBase_ptr(control));
    EXPECT_EQ(child.GetAttachedControl().Get(), control.Get());
    EXPECT_TRUE(child.distance.GetParameter());
    WinUseVirtualClock(1000);
    KAM_TimerEvent start(200, 0);
    control->Publish(start);
    WinAdvanceVirtualClock(300);
    (void)WinRunIdleStep();
    EXPECT_TRUE(parent.IsBusy());
    EXPECT_FALSE(child.IsBusy()) << "only the command dialog watches the timer";
    KAM_TimerEvent stop(100, 1);
    control->Publish(stop);
    WinUseWallClock();
    child.OnOK();
    EXPECT_EQ(control->GetState(), KAM_ControlBase::kRunning) << "the child leaves the control to its parent";
    EXPECT_TRUE(parent.GetAttachedControl());
    parent.OnOK();
    EXPECT_EQ(control->GetState(), KAM_ControlBase::kClosedAfterOk);
    EXPECT_FALSE(child.distance.GetParameter()) << "the parent detaches its children";
}

TEST_F(DialogTest, DocumentEventsEndTheRunOnceAndNeverReachADialogThatLetItGo) {
    struct Drop {
        ~Drop() { KAM_ModelEventHandler::ReleaseInstance(); }
    } drop;
    KAM_ModelEventHandler_ptr handler = KAM_ModelEventHandler::Instance();
    {
        TestDialog dialog(30);
        ASSERT_TRUE(dialog.Create(false));
        KAM_Ptr<RecordingControl> first = MakeControl();
        dialog.AttachControl(KAM_ControlBase_ptr(first));
        (void)dialog.ShowWindow(SW_SHOW);
        KAM_SaveDocumentEvent save;
        handler->Publish(save);
        EXPECT_EQ(first->GetState(), KAM_ControlBase::kClosedAfterOk) << "the control asked to finish with OK";
        EXPECT_FALSE(dialog.IsWindowVisible());
        EXPECT_EQ(dialog.okHooks, 1);

        KAM_Ptr<RecordingControl> second = MakeControl();
        dialog.AttachControl(KAM_ControlBase_ptr(second));
        KAM_CloseDocumentEvent close;
        handler->Publish(close);
        EXPECT_EQ(second->GetState(), KAM_ControlBase::kClosedAfterCancel);
        handler->Publish(save);
        EXPECT_EQ(dialog.okHooks, 1) << "without a control a save does nothing";
        EXPECT_EQ(handler->SubscriberCount(), 0) << "no stale subscriptions from the two runs";
        dialog.AttachControl(KAM_ControlBase_ptr(MakeControl()));
    }
    KAM_CloseDocumentEvent close;
    handler->Publish(close);  // the dialog is gone
    EXPECT_EQ(handler->SubscriberCount(), 0);
}

TEST_F(DialogTest, WaitCursorOnlyForAStepLongerThanTheTimer) {
    WinUseVirtualClock(1000);
    TestDialog dialog(30);
    ASSERT_TRUE(dialog.Create(false));
    KAM_Ptr<RecordingControl> control = MakeControl();
    dialog.AttachControl(KAM_ControlBase_ptr(control));
    for (DWORD step : {150u, 250u}) {
        SCOPED_TRACE(step);
        KAM_TimerEvent start(200, 0);
        control->Publish(start);
        WinAdvanceVirtualClock(step);
        (void)WinRunIdleStep();
        EXPECT_EQ(dialog.IsBusy(), step > 200);
        if (dialog.IsBusy()) EXPECT_TRUE(dialog.SendMessage(WM_SETCURSOR, 0, 0));
        KAM_TimerEvent stop(100, 1);
        control->Publish(stop);
        EXPECT_FALSE(dialog.IsBusy());
        WinAdvanceVirtualClock(400);
        (void)WinRunIdleStep();
        EXPECT_FALSE(dialog.IsBusy());
    }
    WinUseWallClock();
}

TEST_F(DialogTest, ProgressFromAWorkerOnlyPostsTheDisplayIsUpdatedOnTheDialogThread) {
    TestDialog dialog(0);
    ASSERT_TRUE(dialog.Create(false));
    KAM_Ptr<RecordingControl> control = MakeControl();
    dialog.AttachControl(KAM_ControlBase_ptr(control));
    KAM_ThreadProgressInfo_ptr record = m_op->GetProgressInfo("Work");
    ASSERT_TRUE(record);
    ASSERT_EQ(dialog.progress.GetProgressInfo().Get(), record.Get());
    std::thread worker([&] { record->SetText(L"half way"); });
    worker.join();
    EXPECT_TRUE(dialog.progress.codes.empty()) << "nothing touched from the worker";
    (void)WinRunIdleStep();
    ASSERT_EQ(dialog.progress.codes, (std::vector<int>{KAM_ProgressInfoEvent::TextChanged}));
    EXPECT_EQ(dialog.progress.threads[0], GetCurrentThreadId());
    EXPECT_EQ(dialog.progress.text, KAM_WString(L"half way"));
    record->SetState(KAM_ThreadProgressInfo::Running);  // on this thread: at once
    EXPECT_EQ(dialog.progress.codes.size(), 2u);
    dialog.Detach();
    EXPECT_FALSE(dialog.progress.GetProgressInfo());
}

TEST_F(DialogTest, PlacementIsWrittenOnCancelAndRestoredUnderTheSameTitle) {
    CRect moved;
    {
        TestDialog dialog(31, L"Placement");
        ASSERT_TRUE(dialog.Create(false));
        EXPECT_EQ(dialog.m_nIDTemplate, KAM_Dialog::kResizableTemplate);
        (void)dialog.SetWindowPos(nullptr, 120, 80, 300, 240, SWP_NOZORDER);
        dialog.GetWindowRect(&moved);
        dialog.OnCancel();
    }
    TestDialog again(31, L"Placement");
    ASSERT_TRUE(again.Create(false));
    CRect restored;
    again.GetWindowRect(&restored);
    EXPECT_EQ(restored, moved);
}

class EditDialog : public KAM_Dialog {
public:
    EditDialog() : KAM_Dialog(nullptr, L"Edits", 6) {}
    void CreateControls(ETSLayoutPane& pane) override {
        (void)real.Create(this);
        (void)integer.Create(this);
        AddComponent(&real, "Distance");
        AddComponent(&twin, "Distance");
        AddComponent(&integer, "Count");
        (void)AddItem(pane, &real);
        (void)AddItem(pane, &integer);
    }
    KAM_Edit real, integer;
    ValueWidget twin;
};

CString TextOf(CWnd& w) {
    CString text;
    w.GetWindowText(text);
    return text;
}

TEST_F(DialogTest, EditFieldFiltersWritesValidNumbersOnlyAndRestoresOnLeaving) {
    EditDialog dialog;
    ASSERT_TRUE(dialog.Create(false));
    (void)dialog.ShowWindow(SW_SHOW);
    KAM_Ptr<RecordingControl> control = MakeControl();
    KAM_ValueParameterUI_ptr distance;
    ASSERT_TRUE(m_list->GetValueParameterUI("Distance", distance));
    distance->GetAttributes().m_minimum = 0;
    distance->GetAttributes().m_maximum = 10;
    distance->GetAttributes().m_step = 0.5;
    dialog.AttachControl(KAM_ControlBase_ptr(control));
    EXPECT_EQ(TextOf(dialog.real), L"1.0");
    EXPECT_STREQ(static_cast<const wchar_t*>(GetPropW(dialog.real.GetSafeHwnd(), L"KAM_Key")), L"Distance")
        << "the host's scripts find it as key:Distance";
    CWnd& elsewhere = dialog.HeaderButton(KAM_Dialog::kOk);

    // Past the range: the 2 of 12 is not taken, so the field shows the 1 in force. A lone minus is
    // never written, and leaving restores the last good text, all selected.
    dialog.real.SetSel(0, -1);
    ASSERT_TRUE(WinUserType(dialog.real.GetSafeHwnd(), L"12"));
    EXPECT_EQ(TextOf(dialog.real), L"1");
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 1.0);
    (void)elsewhere.SetFocus();
    EXPECT_EQ(TextOf(dialog.real), L"1.0");
    dialog.real.SetSel(0, -1);
    ASSERT_TRUE(WinUserType(dialog.real.GetSafeHwnd(), L"-"));
    EXPECT_EQ(TextOf(dialog.real), L"-");
    (void)elsewhere.SetFocus();
    EXPECT_EQ(TextOf(dialog.real), L"1.0");
    int start = -1, end = -1;
    dialog.real.GetSel(start, end);
    EXPECT_EQ(end - start, 3);

    // A comma counts as the point; a second separator is refused; leaving shows the canonical text.
    dialog.real.SetSel(0, -1);
    ASSERT_TRUE(WinUserType(dialog.real.GetSafeHwnd(), L"1,5.,"));
    EXPECT_EQ(TextOf(dialog.real), L"1,5");
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 1.5);
    EXPECT_DOUBLE_EQ(dialog.twin.shown, 1.5) << "the other widget of the key follows";
    (void)elsewhere.SetFocus();
    EXPECT_EQ(TextOf(dialog.real), L"1.5");

    // A lone minus sign is never written; letters and spaces are swallowed.
    dialog.real.SetSel(0, -1);
    ASSERT_TRUE(WinUserType(dialog.real.GetSafeHwnd(), L"a -"));
    EXPECT_EQ(TextOf(dialog.real), L"-");
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 1.5);
    (void)elsewhere.SetFocus();
    EXPECT_EQ(TextOf(dialog.real), L"1.5");

    // A text set without notification writes nothing; a value outside the range is not shown.
    dialog.real.SetText(L"7", false);
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 1.5);
    distance->SetDoubleValue(20, true);
    EXPECT_EQ(TextOf(dialog.real), L"7");
    dialog.real.SetRealValue(1.23432101234321e308, true, false);
    EXPECT_EQ(TextOf(dialog.real), L"7");

    // Int mode: '-' only at the start of a text without one.
    EXPECT_EQ(TextOf(dialog.integer), L"3");
    dialog.integer.SetSel(0, -1);
    ASSERT_TRUE(WinUserType(dialog.integer.GetSafeHwnd(), L"5-"));
    EXPECT_EQ(TextOf(dialog.integer), L"5");
    dialog.integer.SetSel(0, 0);
    ASSERT_TRUE(WinUserType(dialog.integer.GetSafeHwnd(), L"-"));
    EXPECT_EQ(TextOf(dialog.integer), L"-5");
    EXPECT_EQ(m_list->GetIntValue("Count"), -5);
}

TEST(EditRanges, RealEndsCompareRoundedToSixDecimals) {
    KAM_Edit edit;  // no window: the text is empty
    double lo = 0.0000001, hi = 1, step = 0.1;
    edit.SetRealRange(lo, hi, step);
    EXPECT_EQ(edit.ValidateText(), KAM_Edit::kValid) << "an empty text reads 0, inside the rounded range";
    lo = 0.5;
    edit.SetRealRange(lo, hi, step);
    EXPECT_EQ(edit.ValidateText(), KAM_Edit::kOutOfRange);
    int ilo = 0, ihi = 5, istep = 1;
    edit.SetIntRange(ilo, ihi, istep);
    EXPECT_EQ(edit.GetMode(), KAM_Edit::kReal) << "the first range fixes the mode";
}

class SliderDialog : public KAM_Dialog {
public:
    SliderDialog() : KAM_Dialog(nullptr, L"Sliders", 0) {}
    void CreateControls(ETSLayoutPane&) override {
        slider.SetControlId(drag.GetControlId());  // the slider's phases reach the widget of its id
        (void)slider.Create(this);
        (void)edit.Create(this);
        (void)spinner.Create(this);
        (void)spinner.SetBuddy(&edit);
        AddComponent(&drag, "Distance");
        AddComponent(&edit, "Count");
    }
    ValueWidget drag;
    KAM_Slider slider;
    KAM_Edit edit;
    KAM_Spinner spinner;
};

TEST_F(DialogTest, SliderMapsItsRealRangeOntoAThousandPositionsAndKeepsTheValueOverARangeChange) {
    SliderDialog dialog;
    ASSERT_TRUE(dialog.Create(false));
    const double lo = 0, hi = 10, wide = 100;
    dialog.slider.SetRange(&lo, &hi);
    const struct {
        double value;
        int position;
    } cases[] = {{2.5, 250}, {-1, 0}, {11, 1000}, {10, 1000}, {0.004, 0}, {0.006, 1}};
    for (const auto& c : cases) {
        dialog.slider.SetPos(c.value);
        EXPECT_EQ(dialog.slider.GetPos(), c.position) << c.value;
    }
    dialog.slider.SetPos(2.5);
    dialog.slider.SetRange(&lo, &wide);
    EXPECT_EQ(dialog.slider.GetPos(), 25);
    EXPECT_DOUBLE_EQ(dialog.slider.GetValue(), 2.5);
}

TEST_F(DialogTest, SliderDragGivesModesTwoThreeThreeAndEndsInFourWithOneDynamicRun) {
    SliderDialog dialog;
    ASSERT_TRUE(dialog.Create(false));
    (void)dialog.ShowWindow(SW_SHOW);
    KAM_Ptr<RecordingControl> control = MakeControl();
    dialog.AttachControl(KAM_ControlBase_ptr(control));
    const int values[] = {100, 200, 300};
    ASSERT_TRUE(WinUserDragTrackbar(dialog.slider.GetSafeHwnd(), values, 3));
    EXPECT_EQ(dialog.drag.modes, (std::vector<int>{2, 3, 3, 3}));
    EXPECT_EQ(control->log, (std::vector<std::string>{"start Distance", "end Distance mode 4"}));
    EXPECT_EQ(dialog.slider.GetDragPhase(), KAM_Dialog::kDragEnd);
    (void)dialog.edit.SetFocus();  // the drag ended already: losing the focus sends nothing
    EXPECT_EQ(dialog.drag.modes.size(), 4u);
    // A single keyboard step is a drag of its own.
    (void)dialog.slider.SendMessage(WM_REFLECT_BASE + WM_HSCROLL, MAKEWPARAM(1, 0), 0);
    (void)dialog.slider.SendMessage(WM_REFLECT_BASE + WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), 0);
    EXPECT_EQ(dialog.drag.modes.size(), 6u);
    EXPECT_EQ(control->log.size(), 4u);
    // A run that ends while the thumb is held: the next run's first drag starts one of its own.
    const int held[] = {400};
    ASSERT_TRUE(WinUserHoldTrackbar(dialog.slider.GetSafeHwnd(), held, 1));
    dialog.OnCancel();
    KAM_Ptr<RecordingControl> next = MakeControl();
    dialog.AttachControl(KAM_ControlBase_ptr(next));
    (void)dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WinUserDragTrackbar(dialog.slider.GetSafeHwnd(), values, 1));
    EXPECT_EQ(next->log, (std::vector<std::string>{"start Distance", "end Distance mode 4"}));
}

TEST_F(DialogTest, SpinnerStepsItsBuddyWithinTheRangeAndNeverRunsIntoItsEnds) {
    SliderDialog dialog;
    ASSERT_TRUE(dialog.Create(false));
    (void)dialog.ShowWindow(SW_SHOW);
    KAM_Ptr<RecordingControl> control = MakeControl();
    KAM_ValueParameterUI_ptr count;
    ASSERT_TRUE(m_list->GetValueParameterUI("Count", count));
    count->GetAttributes().m_minimum = 0;
    count->GetAttributes().m_maximum = 5;
    count->GetAttributes().m_step = 1;
    dialog.AttachControl(KAM_ControlBase_ptr(control));
    EXPECT_EQ(TextOf(dialog.edit), L"3");
    ASSERT_TRUE(WinUserSpin(dialog.spinner.GetSafeHwnd(), 1));
    EXPECT_EQ(dialog.spinner.GetPos32(), 501) << "moved off the end first";
    EXPECT_EQ(m_list->GetIntValue("Count"), 4);
    ASSERT_TRUE(WinUserSpin(dialog.spinner.GetSafeHwnd(), 5));
    EXPECT_EQ(m_list->GetIntValue("Count"), 5) << "clamped by the buddy's range";
    ASSERT_TRUE(WinUserSpin(dialog.spinner.GetSafeHwnd(), -2));
    EXPECT_EQ(m_list->GetIntValue("Count"), 3);
}

TEST(RangeLine, InfinitiesDifferBetweenSliderAndSpinner) {
    KAM_Edit edit;
    int lo = -2147483647, hi = 2147483647, step = 1;
    edit.SetIntRange(lo, hi, step);
    EXPECT_EQ(KAM_RangeLine(edit, false), L"Min: -\u221E   Max: \u221E   Step: 1");
    KAM_Edit real;
    double rlo = -1.7976931348623157e308, rhi = 2, rstep = 0.25;
    real.SetRealRange(rlo, rhi, rstep);
    EXPECT_EQ(KAM_RangeLine(real, true), L"Min: -\u221E   Max: 2.0   Step: 0.25");
    EXPECT_EQ(KAM_RangeLine(real, false).Find(L"\u221E"), -1) << "the slider shows the number";
}

class PersistDialog : public KAM_Dialog {
public:
    PersistDialog() : KAM_Dialog(nullptr, L"Persist", 6) { SetSettingsFile(L"SliderTest.ini"); }
    void CreateControls(ETSLayoutPane&) override {
        editor.GetSlider().SetSettingsKey(L"Slider.Value", L"Test");
        (void)editor.Create(this);
    }
    KAM_SliderEdit editor;
    KAM_Slider& slider = editor.GetSlider();
};

TEST_F(DialogTest, OkKeepsTheStateOfASliderInsideACompositeAndTheNextDialogReadsIt) {
    KAM_TestFolder folder;
    CreateSettingsStore();
    struct Drop {
        ~Drop() { KAM_Settings::DeleteInstance(); }
    } drop;
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    ASSERT_TRUE(store);
    {
        PersistDialog dialog;
        ASSERT_TRUE(dialog.Create(false));
        ASSERT_EQ(dialog.slider.GetParent(), &dialog.editor) << "a grandchild of the dialog";
        dialog.AttachControl(KAM_ControlBase_ptr(MakeControl()));
        dialog.slider.SetPos(250);
        dialog.OnOK();
        dialog.AttachControl(KAM_ControlBase_ptr(MakeControl()));
        dialog.slider.SetPos(700);
        dialog.OnCancel();
    }
    double stored = -1;
    ASSERT_TRUE(store->GetDouble(L"Slider.Value", stored, -1, L"SliderTest.ini", L"Test"));
    EXPECT_DOUBLE_EQ(stored, 250) << "written on OK, not on Cancel";
    PersistDialog again;
    ASSERT_TRUE(again.Create(false));
    EXPECT_EQ(again.slider.GetPos(), 250);
}

class ChoiceDialog : public KAM_Dialog {
public:
    ChoiceDialog() : KAM_Dialog(nullptr, L"Choices", 6) { SetSettingsFile(L"ChoiceTest.ini"); }
    void CreateControls(ETSLayoutPane&) override {
        radio.Place(this);
        for (int v : {1, 2, 8, 16}) (void)radio.AddButton(L"choice", v);
        AddComponent(&radio, "Count");
        indexed.Place(this);
        for (int k = 0; k < 3; ++k) (void)indexed.AddButton(L"", KAM_RadioBox::kIndexValue);
        check.SetSettingsKey(L"Check.State", L"Test");
        (void)check.Create(this, L"Flag");
        shownBeforeBinding = check.GetCheck();
        AddComponent(&check, "Flag");
    }
    KAM_RadioBox radio, indexed;
    KAM_CheckBox check;
    int shownBeforeBinding = -1;
};

int CountBox(const std::wstring& text, const std::wstring&, UINT, void* context) {
    static_cast<std::vector<std::wstring>*>(context)->push_back(text);
    return 0;
}

TEST_F(DialogTest, RadioBoxWritesTheCheckedButtonsValueAndCheckBoxSettingsGiveWayToTheBoundValue) {
    KAM_TestFolder folder;
    CreateSettingsStore();
    struct Drop {
        ~Drop() {
            KAM_Settings::DeleteInstance();
            WinSetMessageBoxAnswerer(nullptr, nullptr);
        }
    } drop;
    ASSERT_TRUE(KAM_Settings::GetRhinoStore()->SetInt(L"Check.State", 0, L"ChoiceTest.ini", L"Test"));
    std::vector<std::wstring> boxes;
    WinSetMessageBoxAnswerer(&CountBox, &boxes);
    ChoiceDialog dialog;
    ASSERT_TRUE(dialog.Create(false));
    (void)dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.shownBeforeBinding, BST_UNCHECKED) << "the stored 0 shows before binding";
    EXPECT_EQ(dialog.indexed.GetButtonValue(2), 2);
    EXPECT_EQ(dialog.indexed.GetControlId() - dialog.radio.GetControlId(), 9) << "eight ids each, after the first";

    KAM_Ptr<RecordingControl> control = MakeControl();
    dialog.AttachControl(KAM_ControlBase_ptr(control));
    EXPECT_EQ(dialog.check.GetCheck(), BST_CHECKED) << "the bound value wins";
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dialog.radio.Button(k).GetCheck(), BST_UNCHECKED) << "3 is no button's value";

    KAM_ValueParameterUI_ptr count;
    ASSERT_TRUE(m_list->GetValueParameterUI("Count", count));
    count->SetIntValue(8, true);
    EXPECT_EQ(dialog.radio.Button(2).GetCheck(), BST_CHECKED);
    ASSERT_TRUE(WinUserClick(dialog.radio.Button(3).GetSafeHwnd()));
    EXPECT_EQ(m_list->GetIntValue("Count"), 16);
    EXPECT_EQ(dialog.radio.Button(2).GetCheck(), BST_UNCHECKED);
    ASSERT_TRUE(WinUserClick(dialog.check.GetSafeHwnd()));
    EXPECT_FALSE(m_list->GetBoolValue("Flag"));

    for (int v = 0; v < 4; ++v) EXPECT_TRUE(dialog.radio.AddButton(L"more", v));
    EXPECT_FALSE(dialog.radio.AddButton(L"ninth", 99));
    EXPECT_EQ(dialog.radio.GetButtonCount(), 8);
    EXPECT_EQ(
        boxes,
        (std::vector<std::wstring>{L"Achtung: Es sind keine weiteren Buttons f\u00fcr diese KAM_RadioBox erlaubt!"}));

    ASSERT_TRUE(WinUserClick(dialog.check.GetSafeHwnd()));
    dialog.OnOK();
    int stored = -1;
    ASSERT_TRUE(KAM_Settings::GetRhinoStore()->GetInt(L"Check.State", stored, -1, L"ChoiceTest.ini", L"Test"));
    EXPECT_EQ(stored, 1);
}

class ComboDialog : public KAM_Dialog {
public:
    explicit ComboDialog(bool sorted) : KAM_Dialog(nullptr, L"Combo", 6), m_sorted(sorted) {}
    void CreateControls(ETSLayoutPane&) override {
        (void)combo.Create(this, m_sorted);
        combo.AddItem(L"Tangency", 1);
        combo.AddItem(L"Position", 0);
        combo.AddItem(L"Curvature", 2);
        combo.AddItem(L"Also curvature", 2);
        combo.AddItem(L"Flow", 3);
        AddComponent(&combo, "Count");
    }
    KAM_ComboBox combo;
    bool m_sorted;
};

TEST_F(DialogTest, ComboBoxBindsTheItemDataNotTheIndexSortedOrNot) {
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        ComboDialog dialog(sorted);
        ASSERT_TRUE(dialog.Create(false));
        (void)dialog.ShowWindow(SW_SHOW);
        KAM_Ptr<RecordingControl> control = MakeControl();
        KAM_ValueParameterUI_ptr count;
        ASSERT_TRUE(m_list->GetValueParameterUI("Count", count));
        count->SetIntValue(2, true);
        dialog.AttachControl(KAM_ControlBase_ptr(control));
        CString text;
        dialog.combo.GetLBText(dialog.combo.GetCurSel(), text);
        EXPECT_EQ(text, sorted ? L"Also curvature" : L"Curvature") << "the first item of the data, in list order";
        count->SetIntValue(7, true);
        EXPECT_EQ(static_cast<int>(dialog.combo.GetItemData(dialog.combo.GetCurSel())), 2) << "no item of 7: unchanged";
        EXPECT_EQ(m_list->GetIntValue("Count"), 7);
        int flow = -1;
        for (int k = 0; k < dialog.combo.GetCount(); ++k)
            if (static_cast<int>(dialog.combo.GetItemData(k)) == 3) flow = k;
        ASSERT_TRUE(WinUserPickComboItem(dialog.combo.GetSafeHwnd(), flow));
        EXPECT_EQ(m_list->GetIntValue("Count"), 3);
        (void)dialog.combo.SetCurSel(-1);
        count->SetIntValue(5, true);
        (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(dialog.combo.GetControlId(), CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(dialog.combo.GetSafeHwnd()));
        EXPECT_EQ(m_list->GetIntValue("Count"), 5) << "nothing selected: nothing written";
        dialog.OnCancel();
        m_list->Invalidate();
        m_list = KAM_ParameterListUI_ptr();
    }
}

}  // namespace
